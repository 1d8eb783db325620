/*
 * Checks the two readers on hand-written texts: readMdl on equations, a control section and a
 * sketch; readXmile on sim specs, a behaviour default, a graphical function and a view. Damaged
 * inputs of both formats must come back with problems reported rather than stopping the test.
 */
#include <gtest/gtest.h>

#include "interchange/readers.h"

using namespace quelta::interchange;

TEST(Readers, MdlEquationsCommentsAndSketch) {
    const std::string text =
        "{UTF-8}\n"
        "Stock= INTEG (\n\tflow,\n\t\t5)\n\t~\tunits\n\t~\ta comment with \"odd quote\n\t|\n\n"
        "flow=\n\t0.5 * \\\n\t\tStock\n\t~\t~\t|\n\n"
        "********************************************************\n\t.Control\n***~\n\t|\n"
        "FINAL TIME  = 30\n\t~\t~\t|\nINITIAL TIME = 2 ~ ~ |\nTIME STEP = 0.25 ~ ~ |\n"
        "\\\\\\---/// Sketch information - do not modify anything except names\nV300  Do not put anything below\n"
        "*View 1\n10,1,Stock,307,224,40,20,3,3,0,0,0,0,0,0\n10,2,flow,150,100,40,20,3,3,0,0,0,0,0,0\n"
        "1,3,2,1,0,0,0,0,0,0,0,-1--1--1,,1|(0,0)|\n";
    const ModelDescription m = readMdl(text, "m.mdl");
    EXPECT_TRUE(m.problems.empty()) << (m.problems.empty() ? "" : m.problems[0].text + " " + m.problems[0].location);
    ASSERT_EQ(m.variables.size(), 5u);
    EXPECT_EQ(m.variables[0].kind, VariableKind::Stock);
    EXPECT_EQ(m.variables[0].location, "line 2");
    EXPECT_EQ(m.variables[1].name, "flow");
    EXPECT_EQ(m.variables[1].location, "line 9");
    ASSERT_TRUE(m.variables[0].position.has_value());
    EXPECT_EQ(m.variables[0].position->x, 307);
    // The arrow record names sketch objects by number, and the test expects the end numbered 2,
    // flow, as its first name.
    ASSERT_EQ(m.connectors.size(), 1u);
    EXPECT_EQ(m.connectors[0].first, "flow");
    EXPECT_EQ(m.specs.stopName, "FINAL TIME");
}

TEST(Readers, XmileSpecsGraphicalFunctionsAndViews) {
    const std::string text =
        "<xmile version=\"1.0\" xmlns=\"http://docs.oasis-open.org/xmile/ns/XMILE/v1.0\">"
        "<sim_specs method=\"RK4\"><start>1</start><stop>9</stop><dt reciprocal=\"true\">8</dt></sim_specs>"
        "<behavior><non_negative/></behavior>"
        "<model><variables><stock name=\"S\"><eqn>1</eqn><non_negative>false</non_negative></stock>"
        "<flow name=\"f\"><eqn>1</eqn></flow>"
        "<gf name=\"g\" type=\"discrete\"><xscale min=\"0\" max=\"1\"/><ypts sep=\";\">1;2;3</ypts></gf></variables>"
        "<views><view><stock name=\"S\" x=\"5\" y=\"6\"/><connector><from>f</from><to>S</to></connector></view></views>"
        "</model></xmile>";
    const ModelDescription m = readXmile(text, "m.xmile");
    EXPECT_TRUE(m.problems.empty());
    // With reciprocal="true", the dt value 8 means 1/8 = 0.125.
    EXPECT_EQ(m.specs.dt, 0.125);
    EXPECT_EQ(m.specs.method, "RK4");
    ASSERT_EQ(m.variables.size(), 3u);
    EXPECT_FALSE(m.variables[0].nonNegative);  // its own "false" overrides the behaviour
    // The flow has no non_negative of its own, so the <behavior> default applies to it.
    EXPECT_TRUE(m.variables[1].nonNegative);
    ASSERT_TRUE(m.variables[2].gf.has_value());
    EXPECT_EQ(m.variables[2].gf->type, GraphicalFunction::Type::Discrete);
    ASSERT_EQ(m.variables[2].gf->points.size(), 3u);
    // Three discrete y points over an xscale from 0 to 1 are spaced evenly, at x = 0, 0.5 and 1.
    EXPECT_EQ(m.variables[2].gf->points[1].x, 0.5);
    EXPECT_EQ(m.variables[0].position->y, 6);
    ASSERT_EQ(m.connectors.size(), 1u);
}

TEST(Readers, DamagedInputIsAProblemNotACrash) {
    const char* inputs[] = {"", "<", "<xmile>", "<xmile><model><variables><aux name=\"a\"><eqn>(</eqn></aux></variables></model></xmile>",
                            "<xmile><model><variables><gf name=\"g\"><ypts>1,x</ypts><xscale min=\"0\" max=\"1\"/></gf></variables></model></xmile>"};
    // Each input, from empty text to a graphical function with a non-numeric point, must yield at
    // least one problem.
    for (const char* in : inputs) EXPECT_FALSE(readXmile(in, "m.xmile").problems.empty()) << in;
    const char* mdls[] = {"a = ( ~ ~ |", "a ~ ~ |", "t((0,1),(2 ~ ~ |", "\"open = 1 ~ ~ |"};
    for (const char* in : mdls) EXPECT_FALSE(readMdl(in, "m.mdl").problems.empty()) << in;
}
