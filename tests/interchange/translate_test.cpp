/*
 * Runs imported models through the engine and checks three things: the values of translated
 * built-ins, refusal reports, element renaming, the import report, lenient XMILE reading, and
 * scheme layout. Each test hands XMILE or .mdl text to importText, then reads the ImportResult:
 * its lines, report, display names and elements. TranslatedRun feeds those lines to an Engine in
 * double arithmetic and looks up an element's value at a step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "interchange/import.h"
#include "interchange/scheme_layout.h"
#include <map>

using namespace quelta;
using namespace quelta::interchange;

namespace {

// The default specs run from time 0 to 4 with dt 1, so a step index equals its time.
std::string xmile(const std::string& variables, const std::string& specs = "<start>0</start><stop>4</stop><dt>1</dt>") {
    return "<xmile version=\"1.0\" xmlns=\"http://docs.oasis-open.org/xmile/ns/XMILE/v1.0\"><sim_specs>" + specs +
           "</sim_specs><model><variables>" + variables + "</variables></model></xmile>";
}

std::string mdl(const std::string& equations) {
    return "{UTF-8}\n" + equations +
           "\nINITIAL TIME = 0 ~ ~ |\nFINAL TIME = 4 ~ ~ |\nTIME STEP = 1 ~ ~ |\nSAVEPER = TIME STEP ~ ~ |\n";
}

bool hasLine(const ImportResult& r, const std::string& line) {
    return std::find(r.lines.begin(), r.lines.end(), line) != r.lines.end();
}

// The translated model run in double precision: the value of an element at a step.
struct TranslatedRun {
    engine::ModelStore store;
    engine::EngineHost host;
    bool ok = false;
    // ok is false when reading the lines left exitRUN set, that is, when the engine stopped the
    // model.
    explicit TranslatedRun(const ImportResult& r) {
        engine::Engine eng(store, host);
        store.arithmetic = engine::Arithmetic::Double;
        store.exitRUN = false;
        eng.readtextmodelLines(r.lines);
        ok = !store.exitRUN;
    }
    // Searches states, then intermediates, then constants, then listed elements, and returns the
    // first name that matches. A constant has a single value, so step is ignored for it. An
    // unknown name records a test failure and returns NaN.
    double value(const std::string& name, std::uint32_t step) const {
        for (int k = 1; k <= store.ns; ++k)
            if (store.statename[k] == name) return (*store.statevalue[k])[step];
        for (int k = 1; k <= store.nv; ++k)
            if (store.varparamname[k] == name) return (*store.varparamvalue[k])[step];
        for (int k = 1; k <= store.np; ++k)
            if (store.paramname[k] == name) return (*store.paramvalue)[k];
        for (int k = 1; k <= store.nLF; ++k)
            if (store.LFName[k] == name) return (*store.LFValue[k])[step];
        ADD_FAILURE() << "no element " << name;
        return NAN;
    }
};

struct ValueCase {
    const char* what;
    std::string text;
    const char* file;  // "m.xmile" or "m.mdl"
    const char* element;
    // Index s holds the expected value at step s; a list shorter than the run checks only its
    // first steps.
    std::vector<double> values;  // steps 0..
};

}  // namespace

TEST(Translate, ValuesOfTranslatedBuiltins) {
    // Worked values: the stock goes 10, 10+2−1 = 11, 11+2−1.1 = 11.9, then 12.71. -2^2 gives −4,
    // so the minus applies after the power. Floored MOD takes −2 to 1, while MODULO keeps −3 mod 2
    // at −1. The extrapolated function continues the last slope, 3, to 4+3·2 = 10 at x = 4. SMTH1
    // moves halfway to 10 each step. XIDZ at time 0 gives 7 and ZIDZ(0, −1) gives 0. The
    // non-negative stock stops at 0 instead of reaching −1.
    const ValueCase cases[] = {
        {"stock and flows", xmile("<stock name=\"S\"><eqn>10</eqn><inflow>i</inflow><outflow>o</outflow></stock>"
                                  "<flow name=\"i\"><eqn>2</eqn></flow><flow name=\"o\"><eqn>S/10</eqn></flow>"),
         "m.xmile", "s", {10, 11, 11.9, 12.71}},
        {"power with whole exponent", xmile("<aux name=\"p\"><eqn>(TIME+1)^3</eqn></aux>"), "m.xmile", "p", {1, 8, 27}},
        {"negative base, sign outside the power", xmile("<aux name=\"p\"><eqn>-2^2 + TIME*0</eqn></aux>"), "m.xmile", "p", {-4, -4}},
        {"power with fractional exponent", xmile("<aux name=\"p\"><eqn>(TIME+1)^1.5</eqn></aux>"), "m.xmile", "p",
         {1, std::exp(1.5 * std::log(2.0))}},
        {"floored MOD", xmile("<aux name=\"m\"><eqn>(TIME - 3) MOD 3</eqn></aux>"), "m.xmile", "m", {0, 1, 2, 0}},
        {"INT rounds down", xmile("<aux name=\"f\"><eqn>INT(TIME - 1.5)</eqn></aux>"), "m.xmile", "f", {-2, -1, 0, 1}},
        {"MIN and MAX inside a sum", xmile("<aux name=\"m\"><eqn>1 + MIN(TIME, 2) + MAX(TIME, 1)</eqn></aux>"), "m.xmile",
         "m", {2, 3, 5, 6}},
        {"IF inside a product", xmile("<aux name=\"c\"><eqn>2 * (IF TIME &gt; 1 THEN 5 ELSE 1)</eqn></aux>"), "m.xmile", "c",
         {2, 2, 10}},
        {"comparison as a number", xmile("<aux name=\"c\"><eqn>TIME &gt;= 2</eqn></aux>"), "m.xmile", "c", {0, 0, 1, 1}},
        {"graphical function of time", xmile("<aux name=\"g\"><eqn>TIME</eqn><gf><xpts>1,3</xpts><ypts>10,30</ypts></gf></aux>"),
         "m.xmile", "g", {10, 10, 20, 30, 30}},
        {"graphical function of a value, extrapolated",
         xmile("<aux name=\"x\"><eqn>TIME*2</eqn></aux><aux name=\"g\"><eqn>x</eqn><gf type=\"extrapolate\"><xscale min=\"0\" max=\"2\"/><ypts>0,1,4</ypts></gf></aux>"),
         "m.xmile", "g", {0, 4, 10}},
        {"discrete graphical function", xmile("<aux name=\"g\"><eqn>TIME + 0.5</eqn><gf type=\"discrete\"><xpts>0,1,2</xpts><ypts>5,6,7</ypts></gf></aux>"),
         "m.xmile", "g", {5, 6, 7, 7}},
        {"SMTH1 as a state", xmile("<aux name=\"s\"><eqn>SMTH1(10, 2, 0)</eqn></aux>"), "m.xmile", "s", {0, 5, 7.5}},
        {"DELAY1", xmile("<aux name=\"d\"><eqn>DELAY1(STEP(4, 1), 2)</eqn></aux>"), "m.xmile", "d", {0, 0, 2, 3}},
        {"non-negative flow", xmile("<flow name=\"f\"><eqn>TIME - 2</eqn><non_negative/></flow>"), "m.xmile", "f", {0, 0, 0, 1}},
        {"non-negative stock", xmile("<stock name=\"S\"><eqn>3</eqn><outflow>o</outflow><non_negative/></stock><flow name=\"o\"><eqn>2</eqn></flow>"),
         "m.xmile", "s", {3, 1, 0, 0}},
        {"INTEG and control variables", mdl("s = INTEG(r, TIME STEP) ~ ~ |\nr = 2 ~ ~ |"), "m.mdl", "s", {1, 3, 5}},
        {"STEP, RAMP and PULSE", mdl("x = STEP(1, 2) + RAMP(1, 1, 3) + PULSE(3, 1) ~ ~ |"), "m.mdl", "x", {0, 0, 2, 4, 3}},
        {"lookup called by name", mdl("tbl((0,0),(4,8)) ~ ~ |\nx = tbl(TIME) * 2 ~ ~ |"), "m.mdl", "x", {0, 4, 8}},
        {"WITH LOOKUP", mdl("x = WITH LOOKUP(TIME, ([(0,0)-(4,4)],(0,1),(4,5))) ~ ~ |"), "m.mdl", "x", {1, 2, 3}},
        {"MODULO keeps the dividend's sign", mdl("x = MODULO(TIME - 3, 2) ~ ~ |"), "m.mdl", "x", {-1, 0, -1, 0}},
        {"XIDZ and ZIDZ", mdl("x = XIDZ(1, TIME, 7) + ZIDZ(TIME, TIME - 1) ~ ~ |"), "m.mdl", "x", {7, 1, 2.5}},
        {"SMOOTH N of order 2", mdl("x = SMOOTH N(8, 2, 0, 2) ~ ~ |"), "m.mdl", "x", {0, 0, 8}},
        {"INITIAL", mdl("x = INITIAL(TIME + 5) ~ ~ |"), "m.mdl", "x", {5, 5, 5}},
        {"ACTIVE INITIAL in an initial value", mdl("a = ACTIVE INITIAL(TIME * 10, 45) ~ ~ |\ns = INTEG(1, a) ~ ~ |"),
         "m.mdl", "s", {45, 46}},
        {"initial value from a time-varying aux", mdl("a = 3 + TIME ~ ~ |\ns = INTEG(0, a * 2) ~ ~ |"), "m.mdl", "s", {6, 6}},
        {"SAMPLE IF TRUE", mdl("x = SAMPLE IF TRUE(TIME = 2, TIME * 10, 7) ~ ~ |"), "m.mdl", "x", {7, 7, 20, 20}},
    };
    for (const auto& c : cases) {
        const ImportResult r = importText(c.text, c.file);
        ASSERT_FALSE(r.refused) << c.what << "\n" << r.report;
        const TranslatedRun run(r);
        ASSERT_TRUE(run.ok) << c.what;
        for (std::size_t s = 0; s < c.values.size(); ++s)
            EXPECT_NEAR(run.value(c.element, static_cast<std::uint32_t>(s)), c.values[s], 1e-12) << c.what << " at step " << s;
    }
}

TEST(Translate, RefusalsNameTheConstructTheVariableAndThePlace) {
    struct Refusal {
        std::string text;
        const char* file;
        std::vector<const char*> words;
    };
    // Each report must contain the construct's name, the variable in quotes and, where given, its
    // place: an XPath-like path for XMILE, a line number for .mdl.
    const Refusal cases[] = {
        {xmile("<aux name=\"d\"><eqn>DELAY(x, 2)</eqn></aux><aux name=\"x\"><eqn>1</eqn></aux>"), "m.xmile",
         {"pipeline delays", "'d'", "aux[@name='d']"}},
        {mdl("x = RANDOM UNIFORM(0, 1, 0) ~ ~ |"), "m.mdl", {"random functions", "'x'", "line 2"}},
        {mdl("x[a] = 1 ~ ~ |"), "m.mdl", {"arrays", "'x'", "line 2"}},
        {"{UTF-8}\n:MACRO: M(a)\nM = a ~ ~ |\n:END OF MACRO:\nx = 1 ~ ~ |\n", "m.mdl", {"macros", "'M'", "line 2"}},
        {xmile("<aux name=\"y\"><dimensions><dim name=\"d\"/></dimensions><eqn>1</eqn></aux>"), "m.xmile", {"arrays", "'y'"}},
        {xmile("<module name=\"sub\"/>"), "m.xmile", {"modules", "'sub'"}},
        {mdl("x = DELAY FIXED(1, 2, 0) ~ ~ |"), "m.mdl", {"pipeline delays", "'x'"}},
        {mdl("x = y + 1 ~ ~ |"), "m.mdl", {"unknown names", "'y'", "'x'"}},
        {mdl("x = y ~ ~ |\ny = x ~ ~ |"), "m.mdl", {"circular definitions"}},
        {mdl("x = GET XLS DATA('a.xls', 'b', 'c', 'd') ~ ~ |"), "m.mdl", {"data functions", "'x'"}},
        {"<xmile><model>", "m.xmile", {"not well-formed XML"}},
    };
    for (const auto& c : cases) {
        const ImportResult r = importText(c.text, c.file);
        EXPECT_TRUE(r.refused) << c.text;
        // A refused import must produce no lines at all, not a partial model.
        EXPECT_TRUE(r.lines.empty());
        for (const char* w : c.words) EXPECT_NE(r.report.find(w), std::string::npos) << w << " in\n" << r.report;
    }
}

// A damaged file can leave a variable without any equation at all.
TEST(Translate, VariableWithoutAnEquationIsRefused) {
    // The description is built directly and passed to translate, bypassing both readers; Aux and
    // Flow are each checked with a variable that has no equation.
    ModelDescription m;
    m.specs.start = 0;
    m.specs.stop = 4;
    m.specs.dt = 1;
    for (VariableKind kind : {VariableKind::Aux, VariableKind::Flow}) {
        m.variables.clear();
        Variable v;
        v.name = "x";
        v.kind = kind;
        m.variables.push_back(v);
        const ImportResult r = translate(m);
        EXPECT_TRUE(r.refused);
        EXPECT_NE(r.report.find("'x'"), std::string::npos) << r.report;
    }
}

TEST(Translate, NamesBecomeValidElementNames) {
    const ImportResult r = importText(
        xmile("<aux name=\"Order Rate\"><eqn>1</eqn></aux><aux name=\"if\"><eqn>Order_Rate + 1</eqn></aux>"
              "<aux name=\"time\"><eqn>TIME</eqn></aux><aux name=\"2nd\"><eqn>\"if\" * 2</eqn></aux>"
              "<aux name=\"e5\"><eqn>3</eqn></aux><aux name=\"Hand-made\"><eqn>e5</eqn></aux>"
              "<aux name=\"Order Size\"><eqn>4</eqn></aux>"
              "<aux name=\"c\"><eqn>IF Order_Rate &gt; 0 THEN Order_Size ELSE 0</eqn></aux>"),
        "m.xmile");
    // A leading digit or e5 gets v_, the word if becomes i_f, and a quoted "if" in an equation
    // refers to that variable. Order Rate is read in c's condition and becomes o_rder_rate; Order
    // Size, read only in a branch, stays order_size.
    ASSERT_FALSE(r.refused) << r.report;
    // "or" is broken only where a condition reads the name; the words of conditionals always.
    for (const char* line : {"[*]o_rder_rate=1", "[*]i_f=o_rder_rate+1", "[*]v_2nd=i_f*2", "[*]v_e5=3", "[*]hand_made=v_e5",
                             "[*]order_size=4", "[*]c=if(o_rder_rate>0)then(order_size)else(0)"})
        EXPECT_TRUE(hasLine(r, line)) << line << "\n" << r.report;
    EXPECT_EQ(r.displayNames.at("o_rder_rate"), "Order Rate");
    EXPECT_NE(r.report.find("Order Rate: constant element o_rder_rate (renamed)"), std::string::npos) << r.report;
    // "time" as a source variable is TIME itself in equations; as an element it is renamed.
    EXPECT_TRUE(hasLine(r, "[*]v_time=time")) << r.report;
}

TEST(Translate, ReportListsSpecsKindsAndExpansions) {
    const ImportResult r = importText(
        xmile("<aux name=\"x\"><eqn>SMTH3(TIME, 3)</eqn></aux>",
              "<start>1</start><stop>5</stop><dt reciprocal=\"true\">4</dt>"),
        "m.xmile");
    ASSERT_FALSE(r.refused) << r.report;
    // dt 4 with reciprocal set gives 0.25, and the report must show the specs, each element's kind
    // and the SMTH3 expansion.
    EXPECT_EQ(r.dt, 0.25);
    for (const char* w : {"Sim specs: start 1, stop 5, dt 0.25", "x: intermediate element x", "SMTH3 as state elements",
                          "x_smooth3: state element for 'x'", "double precision"})
        EXPECT_NE(r.report.find(w), std::string::npos) << w << " in\n" << r.report;
    const std::string withMethod = "<xmile><sim_specs method=\"RK4\"><start>0</start><stop>1</stop><dt>1</dt></sim_specs>"
                                   "<model><variables><aux name=\"x\"><eqn>1</eqn></aux></variables></model></xmile>";
    // An unsupported integration method such as RK4 yields a warning in the report, not a refusal.
    EXPECT_NE(importText(withMethod, "m.xmile").report.find("Warning: the integration method RK4"), std::string::npos);
}

TEST(Translate, LenientXmile) {
    // No namespace, an undeclared isee: prefix, vendor elements, the older layout without <variables>.
    const std::string text =
        "<xmile version=\"1.0\" xmlns=\"http://www.systemdynamics.org/XMILE\"><isee:prefs a=\"1\"/>"
        "<sim_specs><start>0</start><stop>2</stop><dt>1</dt></sim_specs><model>"
        "<stock name=\"S\"><eqn>1</eqn><inflow>f</inflow><display x=\"10\" y=\"20\"/></stock>"
        "<flow name=\"f\"><eqn>S</eqn><isee:thing/></flow></model></xmile>";
    const ImportResult r = importText(text, "m.stmx");
    ASSERT_FALSE(r.refused) << r.report;
    const TranslatedRun run(r);
    // With S starting at 1 and its inflow equal to S, the stock doubles each step: 1, 2, 4.
    EXPECT_EQ(run.value("s", 2), 4);
    // The test expects the last element to carry the stock's display position, x = 10.
    ASSERT_TRUE(r.elements.back().position.has_value());
    EXPECT_EQ(r.elements.back().position->x, 10);
}

// An imported model laid out as a scheme passes the completeness check, and
// its links follow the formulas.
TEST(SchemeLayout, ImportedModelIsACompleteScheme) {
    const char* mdl =
        "Heat Loss = (Teacup Temperature - Room Temperature) / Characteristic Time ~ ~ |\n"
        "Teacup Temperature = INTEG(-Heat Loss, 180) ~ ~ |\n"
        "Room Temperature = 70 ~ ~ |\n"
        "Characteristic Time = 10 ~ ~ |\n"
        "INITIAL TIME = 0 ~ ~ |\nFINAL TIME = 30 ~ ~ |\nTIME STEP = 0.125 ~ ~ |\nSAVEPER = TIME STEP ~ ~ |\n"
        "\\\\\\---/// Sketch information\n*View 1\n"
        "10,1,Teacup Temperature,307,224,40,20,3,3,0,0,0,0,0,0\n"
        "10,2,Heat Loss,500,230,40,20,8,3,0,0,0,0,0,0\n";
    const ImportResult r = importText(mdl, "teacup.mdl");
    ASSERT_FALSE(r.refused) << r.report;
    // The four connections the test expects match the formulas: Heat Loss reads three names, and
    // Teacup Temperature's rate reads Heat Loss.
    scheme::Scheme s = schemeFromImport(r);
    std::map<std::string, const scheme::TElement*> byName;
    for (const auto& e : s.Elements) byName[e.VarName] = &e;
    ASSERT_TRUE(byName.count("teacup_temperature") && byName.count("heat_loss"));
    EXPECT_EQ(byName["teacup_temperature"]->kind(), scheme::ElementKind::State);
    EXPECT_EQ(byName["heat_loss"]->kind(), scheme::ElementKind::Intermediate);
    EXPECT_EQ(byName["room_temperature"]->kind(), scheme::ElementKind::Constant);
    EXPECT_EQ(byName["teacup_temperature"]->InitialValue, "180");
    // Positions from the sketch, in the same arrangement.
    EXPECT_LT(byName["teacup_temperature"]->CenterX, byName["heat_loss"]->CenterX);
    // The control variables name nothing and are left out.
    EXPECT_FALSE(byName.count("final_time"));
    EXPECT_EQ(s.Conections.size(), 4u);
    // completenessCheck sets SchemaGood, so it must run before the flag is read.
    s.completenessCheck();
    EXPECT_TRUE(s.SchemaGood);
}
