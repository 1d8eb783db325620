// quelta-run's scheme commands, run as a user runs them.
#include <gtest/gtest.h>
#include <sstream>

#include "run_process.h"

#include <array>
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "scheme_fixture.h"

using namespace quelta::scheme;
using namespace quelta::scheme::test;

namespace {

using RunResult = quelta::testing::CombinedResult;

// Each call starts the quelta-run binary whose path comes from the build as QUELTA_RUN and returns
// its exit code and output.
RunResult runner(const std::string& args) { return quelta::testing::runWords(QUELTA_RUN, args); }

}  // namespace

TEST(SchemeRunner, CheckPrintsTheLinesAndExitsByTheResult) {
    TempDir dir;
    Scheme good;
    // A constant k feeding state x through link 0 -> 1, so each element has a link and x's
    // equation names its input.
    add(good, kConstKind, 10, 10, "k", "0", "2");
    add(good, kStateKind, 90, 10, "x", "k", "1");
    link(good, 0, 1);
    const std::string goodPath = dir.file("good.vec");
    ASSERT_TRUE(good.save(goodPath, {}).ok);
    RunResult r = runner("check " + goodPath);
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "All the affecting variables are used\nDid not find mistakes in simulation scheme\n");

    Scheme bad;
    add(bad, kVarKind, 10, 10, "v", "");
    const std::string badPath = dir.file("bad.vec");
    ASSERT_TRUE(bad.save(badPath, {}).ok);
    r = runner("check " + badPath);
    EXPECT_EQ(r.exit, 1);
    // The unlinked variable, added as "v", is reported upper-cased, with one line for the missing
    // link and one for the empty expression; the exit code is 1 whenever a mistake is found.
    EXPECT_EQ(r.out, "Element \"V\" does not have a link\nMissing expresssion of \"V\"\n");

    r = runner("check " + dir.file("missing.vec"));
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, "Error while opening file!\n");
}

TEST(SchemeRunner, DumpShowsSwitchesElementsAndLinks) {
    TempDir dir;
    Scheme s;
    add(s, kStateKind, 10, 20, "x", "y", "1");
    const auto y = add(s, kListedKind, 90, 20, "y");
    s.Elements[y].LFCalc = "+-+";
    s.Elements[y].LFtime = {0, 10};
    s.Elements[y].LFvalue = {1, 2.5};
    link(s, 1, 0);
    s.tenbien = true;
    const std::string path = dir.file("s.vec");
    ASSERT_TRUE(s.save(path, {}).ok);
    // Each expected line is searched for anywhere in the output, so their order is not checked.
    // The link begins at 70 and ends at 30, 20 pixels inside the centres 90 and 10, the half-size
    // the geometry test uses for cross points.
    const RunResult r = runner("dump " + path);
    EXPECT_EQ(r.exit, 0);
    for (const char* line : {"# switches: tenbien on, CrD 3, Selected 1, DiemNoiCuoi off, Sothutu off\n",
                             "element 0: state (state_)\n", "  Name \"X\", VarName \"x\"\n",
                             "  InitialValue \"1\", Equation \"y\"\n", "  centre (10, 20), label offset (-20, 20)\n",
                             "  InVar [1], OutVar []\n", "  LFCalc \"+-+\", points (0, 1) (10, 2.5)\n",
                             "link 0: 1 -> 0, from centre (90, 20), begin (70, 20), end (30, 20)\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin\n" << r.out;
}

namespace {

std::string fileText(const std::string& path) {
    // Reads the whole file in 4096-byte pieces; a file that cannot be opened gives an empty
    // string, so empty stands both for missing and for written empty.
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::array<char, 4096> buf{};
        while (std::size_t n = std::fread(buf.data(), 1, buf.size(), f)) text.append(buf.data(), n);
        std::fclose(f);
    }
    return text;
}

std::string lowered(std::string s) {
    // Each char goes through unsigned char before tolower, since passing a negative char value is
    // undefined.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A tank filled by a listed inflow and drained in proportion to its level.
Scheme tank() {
    // Elements get indexes in the order added (outflow 0, water 1, inflow 2, k 3); k and water
    // feed outflow, and outflow and inflow feed water. The listed inflow has three points, one
    // flag character for each.
    Scheme s;
    const auto out = add(s, kVarKind, 100, 100, "outflow", "k*water");
    const auto water = add(s, kStateKind, 200, 100, "water", "inflow-outflow", "50");
    const auto in = add(s, kListedKind, 300, 100, "inflow");
    s.Elements[in].LFCalc = "-+-";
    s.Elements[in].LFtime = {0, 4, 10};
    s.Elements[in].LFvalue = {5, 11, 2};
    const auto k = add(s, kConstKind, 400, 100, "k", "0", "0.1");
    link(s, k, out);
    link(s, water, out);
    link(s, out, water);
    link(s, in, water);
    return s;
}

}  // namespace

TEST(SchemeRunner, SchemeRunAndItsExportGiveTheSameNumbers) {
    TempDir dir;
    const std::string vec = dir.file("tank.vec");
    // The scheme is saved without a completeness check, so the run below also shows that the
    // runner checks it.
    ASSERT_TRUE(tank().save(vec, {}).ok);  // saved unchecked: the runner checks it itself

    // Given "scheme" with no extension, --tbl writes scheme.tbl. A successful run prints nothing.
    RunResult r = runner("run " + vec + " --start 0 --end 10 --step 0.5 --csv " + dir.file("scheme.csv") +
                         " --tbl " + dir.file("scheme"));
    ASSERT_EQ(r.exit, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fileText(dir.file("scheme.tbl")).empty());
    // Exporting to tank.txt writes tank.ptm, and that text model then runs with no time options,
    // taking its frame from the file.
    r = runner("export " + vec + " " + dir.file("tank.txt") + " --start 0 --end 10 --step 0.5");
    ASSERT_EQ(r.exit, 0) << r.out;
    r = runner("run " + dir.file("tank.ptm") + " --csv " + dir.file("text.csv"));
    ASSERT_EQ(r.exit, 0) << r.out;

    const std::string fromScheme = fileText(dir.file("scheme.csv"));
    // The CSV header lists step, time, the state, its change rate and then the other elements by
    // name.
    EXPECT_EQ(fromScheme.substr(0, fromScheme.find('\n')),
              "step,time,water,ChangeRateOf_water,outflow,k,inflow");
    // Compared lower-cased because the text model reader lowers the rate column's "ChangeRateOf_"
    // name.
    EXPECT_EQ(lowered(fileText(dir.file("text.csv"))), lowered(fromScheme));
    // From 0 to 10 in steps of 0.5 there are 21 time points, plus the header line: 22 line ends.
    EXPECT_EQ(std::count(fromScheme.begin(), fromScheme.end(), '\n'), 22);
}

TEST(SchemeRunner, SchemeRunAndExportRefusals) {
    TempDir dir;
    Scheme lone;
    add(lone, kVarKind, 10, 10, "v", "1");
    const std::string bad = dir.file("bad.vec");
    ASSERT_TRUE(lone.save(bad, {}).ok);
    const std::string good = dir.file("good.vec");
    ASSERT_TRUE(tank().save(good, {}).ok);
    const std::string frame = " --start 0 --end 1 --step 1";

    struct Case {
        std::string args;
        int exit;
        std::string out;  // the whole output, or its start for usage errors
    };
    // Run says "not complete" and export "not completed". Bad time text, a backwards frame and a
    // missing file exit with 1; a missing option, or time options given to a text model, are usage
    // errors with exit 2 and only the start of the output is checked.
    const Case cases[] = {
        {"run " + bad + frame, 1, "Element \"V\" does not have a link\nSimulation scheme is not complete\n"},
        {"export " + bad + " " + dir.file("x.ptm") + frame, 1,
         "Element \"V\" does not have a link\nSimulation scheme is not completed\n"},
        {"run " + good + " --start 0 --end 1 --step x", 1, "Time values are not correct\n"},
        {"run " + good + " --start 2 --end 1 --step 1", 1, "Can not calculate simulation backwards\n"},
        {"run " + dir.file("missing.vec") + frame, 1, "Error while opening file!\n"},
        {"run " + good + " --start 0 --end 1", 2, "quelta-run: --step is required"},
        {"export " + good + " " + dir.file("x.ptm") + " --start 0", 2, "quelta-run: --end is required"},
        {"run " + std::string(QUELTA_EXAMPLES_DIR) + "/population.ptm" + frame, 2, "quelta-run: a text model has"},
    };
    for (const Case& c : cases) {
        const RunResult r = runner(c.args);
        EXPECT_EQ(r.exit, c.exit) << c.args;
        // For exit 2, rfind from position 0 tests that the output starts with the expected text.
        if (c.exit == 2)
            EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << c.args << "\n" << r.out;
        else
            EXPECT_EQ(r.out, c.out) << c.args;
    }
    // None of the refused exports may have created x.ptm.
    EXPECT_TRUE(fileText(dir.file("x.ptm")).empty());
}
