// The headless runner as a user calls it: exit codes, stdout and stderr.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "stream/file_io.h"
#include "table/table_file.h"

namespace {

struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string quote(const std::string& arg) {
    std::string q = "'";
    for (const char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Tests run as parallel processes: every file name carries the process id.
std::string temp(const std::string& name) { return ::testing::TempDir() + std::to_string(getpid()) + "-" + name; }

Result runner(const std::vector<std::string>& args) {
    std::string cmd = QUELTA_RUN;
    for (const auto& a : args) cmd += " " + quote(a);
    cmd += " >" + temp("runner.out") + " 2>" + temp("runner.err");
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(temp("runner.out")), slurp(temp("runner.err"))};
}

std::string example(const std::string& name) { return std::string(EXAMPLES_DIR) + "/" + name; }

void writeLines(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

int lineCount(const std::string& text) {
    int n = 0;
    for (const char c : text) n += c == '\n';
    return n;
}

}  // namespace

TEST(Runner, ExamplesRunAndTheirTextTwinsAgree) {
    struct Case {
        const char* name;
        const char* header;
        int steps;
    };
    const Case cases[] = {
        {"population", "step,time,population,changerateof_population,births,deaths,deathrate,birthrate", 50},
        {"epidemic", "step,time,susceptible,changerateof_susceptible,infected,changerateof_infected,recovered,"
                     "changerateof_recovered,infection,recovery,contactrate,recoveryrate,total",
         200},
        {"predator_prey", "step,time,prey,changerateof_prey,predator,changerateof_predator,preybirths,eaten,"
                          "predatorbirths,predatordeaths,harvest,preybirth,predation,predatorgain,predatordeath,"
                          "harvestlevel",
         2000},
    };
    for (const auto& c : cases) {
        const Result ptm = runner({example(std::string(c.name) + ".ptm")});
        ASSERT_EQ(ptm.code, 0) << c.name << ": " << ptm.err;
        EXPECT_EQ(ptm.err, "");
        EXPECT_EQ(ptm.out.substr(0, ptm.out.find('\n')), c.header);
        EXPECT_EQ(lineCount(ptm.out), c.steps + 2) << c.name;
        const Result txt = runner({"run", example(std::string(c.name) + ".txt")});
        EXPECT_TRUE(txt.out == ptm.out) << c.name << ": the .txt twin gives other results";
    }
    const Result pop = runner({example("population.ptm")});
    EXPECT_NE(pop.out.find("\n0,0,1000,20,30,10,0.01,0.03\n"), std::string::npos);
}

TEST(Runner, FailuresPrintTheSystemsMessage) {
    writeLines(temp("cycle.txt"),
               "[*]starttime=0\n[*]endtime=1000000\n[*]timestep=1\nconstant_elements\nlisted_elements\n"
               "intermediate_elements\n[*]a=b+1\n[*]b=a+1\nstate_elements\n");
    const auto good = quelta::stream::readFileBytes(example("population.ptm"));
    quelta::stream::writeFileAtomic(temp("cut.ptm"), std::vector<std::uint8_t>(good.begin(), good.begin() + 50));
    quelta::stream::writeFileAtomic(temp("tag.ptm"), std::vector<std::uint8_t>{2, 3, 21, 0, 0});
    quelta::stream::writeFileAtomic(temp("huge.ptm"),
                                    std::vector<std::uint8_t>{2, 1, 20, 0xFF, 0xFF, 0xFF, 0xFF, 'x'});
    quelta::stream::writeFileAtomic(temp("count.ptm"), std::vector<std::uint8_t>{4, 0xFF, 0xFF, 0xFF, 0x7F});
    writeLines(temp("toolong.txt"),
               "[*]starttime=0\n[*]endtime=1e12\n[*]timestep=1\nconstant_elements\nlisted_elements\n"
               "intermediate_elements\nstate_elements\n[*]s=1\n[**]r=1\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{temp("cycle.txt")}, "Circular definition: a -> b -> a\n"},
        {{temp("cut.ptm")}, "Model file error!\n"},
        {{temp("tag.ptm")}, "Model file error!\n"},
        {{temp("huge.ptm")}, "Model file error!\n"},
        {{temp("count.ptm")}, "Model file error!\n"},
        {{temp("toolong.txt")}, "Model file error!\n"},
        {{temp("no-such-file.ptm")}, "Model file error!\n"},
        {{"eval", "5/0"}, "Algebraic expression error!\n"},
        {{"eval", "sqrt(0-1)"}, "Function calculation error!\n"},
        {{"dump", temp("cut.ptm")}, "Error while opening file!\n"},
    };
    for (const auto& c : cases) {
        const Result r = runner(c.args);
        EXPECT_EQ(r.code, 1) << c.args[0];
        EXPECT_EQ(r.err, c.message) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
    }
}

TEST(Runner, UsageErrorsExitWithTwo) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"run"}, {"run", "a", "b"}, {"eval"}, {"run", "x.ptm", "--bogus"},
          {"run", "x.ptm", "--csv"}, {"dump", "x.unknown"}}) {
        const Result r = runner(args);
        EXPECT_EQ(r.code, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
}

TEST(Runner, EvalConvertDumpAndTables) {
    EXPECT_EQ(runner({"eval", "1/3*3"}).out, "0.9999\n");
    EXPECT_EQ(runner({"eval", "time+runstep+starttime"}).out, "0\n");

    ASSERT_EQ(runner({"convert", example("population.ptm"), temp("pop.txt")}).code, 0);
    EXPECT_EQ(slurp(temp("pop.txt")), slurp(example("population.txt")));
    ASSERT_EQ(runner({"convert", temp("pop.txt"), temp("pop.ptm")}).code, 0);
    EXPECT_EQ(slurp(temp("pop.ptm")), slurp(example("population.ptm")));
    EXPECT_EQ(runner({"dump", temp("pop.ptm")}).out, slurp(example("population.txt")));

    const Result r = runner({"run", example("population.ptm"), "--csv", temp("pop.csv"), "--tbl", temp("pop")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(lineCount(slurp(temp("pop.csv"))), 52);
    const auto t = quelta::table::readTableFile(temp("pop.tbl"));
    EXPECT_EQ(t.rows, 54);
    EXPECT_EQ(t.cols, 8);
    EXPECT_EQ(t.at(1, 2), "population");
    EXPECT_EQ(t.at(3, 0), "Initial values =>");
    EXPECT_EQ(t.at(3, 2), "1000");
    const Result dump = runner({"dump", temp("pop.tbl")});
    EXPECT_NE(dump.out.find("Calculation step\tTime\tpopulation"), std::string::npos);
}
