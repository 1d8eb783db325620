// quelta-run's scheme commands, run as a user runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "scheme_fixture.h"

using namespace quelta::scheme;
using namespace quelta::scheme::test;

namespace {

struct RunResult {
    int exit = -1;
    std::string out;
};

RunResult runner(const std::string& args) {
    RunResult r;
    FILE* p = ::popen((std::string(QUELTA_RUN) + " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    const int status = ::pclose(p);
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

TEST(SchemeRunner, CheckPrintsTheLinesAndExitsByTheResult) {
    TempDir dir;
    Scheme good;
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
    const RunResult r = runner("dump " + path);
    EXPECT_EQ(r.exit, 0);
    for (const char* line : {"# switches: tenbien on, CrD 3, Selected 1, DiemNoiCuoi off, Sothutu off\n",
                             "element 0: state (state_)\n", "  Name \"X\", VarName \"x\"\n",
                             "  InitialValue \"1\", Equation \"y\"\n", "  centre (10, 20), label offset (-20, 20)\n",
                             "  InVar [1], OutVar []\n", "  LFCalc \"+-+\", points (0, 1) (10, 2.5)\n",
                             "link 0: 1 -> 0, from centre (90, 20), begin (70, 20), end (30, 20)\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin\n" << r.out;
}
