// The headless runner as a user calls it: exit codes, stdout and stderr.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "failing_write.h"
#include "run_process.h"
#include "stream/file_io.h"
#include "table/table_file.h"

namespace {

using Result = quelta::testing::ProcessResult;
using quelta::testing::readText;

// Each test names its files through `processTemp`, so repeated runs overwrite the same paths.
std::string temp(const std::string& name) { return quelta::testing::processTemp(name); }

// Runs the built runner as a separate process and captures its exit code, stdout and stderr.
Result runner(const std::vector<std::string>& args) { return quelta::testing::runProgram(QUELTA_RUN, args); }

std::string example(const std::string& name) { return std::string(EXAMPLES_DIR) + "/" + name; }

// The temporary stream flushes and closes the file when the statement ends, before any runner
// reads it.
void writeLines(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Counts line breaks. A CSV of N rows, each ending in a line break, therefore counts N.
int lineCount(const std::string& text) {
    int n = 0;
    for (const char c : text) n += c == '\n';
    return n;
}

}  // namespace

// Each example is run without a command word, which the test expects to behave like `run`. The
// text twin is then run with `run` explicitly.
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
        ASSERT_EQ(ptm.exit, 0) << c.name << ": " << ptm.err;
        EXPECT_EQ(ptm.err, "");
        EXPECT_EQ(ptm.out.substr(0, ptm.out.find('\n')), c.header);
        // One header line plus one row for each step from 0 to `steps`: population has 50 steps,
        // giving 52 lines.
        EXPECT_EQ(lineCount(ptm.out), c.steps + 2) << c.name;
        const Result txt = runner({"run", example(std::string(c.name) + ".txt")});
        // The `.txt` form of each model must give byte-identical CSV output.
        EXPECT_TRUE(txt.out == ptm.out) << c.name << ": the .txt twin gives other results";
    }
    const Result pop = runner({example("population.ptm")});
    // The step-0 row of population: step 0, time 0, population 1000, followed by the rate,
    // intermediate and constant values.
    EXPECT_NE(pop.out.find("\n0,0,1000,20,30,10,0.01,0.03\n"), std::string::npos);
}

TEST(Runner, FailuresPrintTheSystemsMessage) {
    writeLines(temp("cycle.txt"),
               "[*]starttime=0\n[*]endtime=1000000\n[*]timestep=1\nconstant_elements\nlisted_elements\n"
               "intermediate_elements\n[*]a=b+1\n[*]b=a+1\nstate_elements\n");
    const auto good = quelta::stream::readFileBytes(example("population.ptm"));
    // The first 50 bytes of a valid `.ptm` file: a file cut off partway.
    quelta::stream::writeFileAtomic(temp("cut.ptm"), std::vector<std::uint8_t>(good.begin(), good.begin() + 50));
    // Hand-made byte files that the binary reader must reject. Each one is expected to give the
    // same unreadable message as the truncated file.
    quelta::stream::writeFileAtomic(temp("tag.ptm"), std::vector<std::uint8_t>{2, 3, 21, 0, 0});
    quelta::stream::writeFileAtomic(temp("huge.ptm"),
                                    std::vector<std::uint8_t>{2, 1, 20, 0xFF, 0xFF, 0xFF, 0xFF, 'x'});
    quelta::stream::writeFileAtomic(temp("count.ptm"), std::vector<std::uint8_t>{4, 0xFF, 0xFF, 0xFF, 0x7F});
    writeLines(temp("toolong.txt"),
               "[*]starttime=0\n[*]endtime=1e12\n[*]timestep=1\nconstant_elements\nlisted_elements\n"
               "intermediate_elements\nstate_elements\n[*]s=1\n[**]r=1\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;  // after the file's name, when there is a file
    };
    const std::string unreadable = ": Model file error!\n    the file cannot be read as a text model\n";
    const Case cases[] = {
        {{temp("cycle.txt")}, ":7: element a: Circular definition: a -> b -> a\n    formula: b+1\n"},
        {{temp("cut.ptm")}, unreadable},
        {{temp("tag.ptm")}, unreadable},
        {{temp("huge.ptm")}, unreadable},
        {{temp("count.ptm")}, unreadable},
        {{temp("toolong.txt")}, ":3: Model file error!\n    the time frame gives no number of steps from 0 to 4294967295\n"},
        {{temp("no-such-file.ptm")}, unreadable},
        {{"eval", "5/0"}, "Algebraic expression error!\n"},
        {{"eval", "sqrt(0-1)"}, "Function calculation error!\n"},
        {{"dump", temp("cut.ptm")}, "Error while opening file!\n"},
    };
    for (const auto& c : cases) {
        const Result r = runner(c.args);
        EXPECT_EQ(r.exit, 1) << c.args[0];
        // Errors about a model file are prefixed with the file path, which is `args[0]` here.
        // `eval` and `dump` print their message without any location.
        const bool located = c.args[0] != "eval" && c.args[0] != "dump";
        EXPECT_EQ(r.err, (located ? c.args[0] : "") + c.message) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
    }
}

// Missing arguments, extra positional arguments, an unknown option, an option without its value
// and an unknown extension all count as usage errors: exit 2 with a usage text.
TEST(Runner, UsageErrorsExitWithTwo) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"run"}, {"run", "a", "b"}, {"eval"}, {"run", "x.ptm", "--bogus"},
          {"run", "x.ptm", "--csv"}, {"dump", "x.unknown"}}) {
        const Result r = runner(args);
        EXPECT_EQ(r.exit, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
}

TEST(Runner, EvalConvertDumpAndTables) {
    // Under the default four-decimal arithmetic, 1/3 becomes 0.3333, and times 3 gives 0.9999.
    EXPECT_EQ(runner({"eval", "1/3*3"}).out, "0.9999\n");
    // Outside a run, `time`, `runstep` and `starttime` all evaluate to 0.
    EXPECT_EQ(runner({"eval", "time+runstep+starttime"}).out, "0\n");

    // Converting `.ptm` to text and back reproduces both example files byte for byte, and `dump`
    // prints the same text as the `.txt` twin.
    ASSERT_EQ(runner({"convert", example("population.ptm"), temp("pop.txt")}).exit, 0);
    EXPECT_EQ(readText(temp("pop.txt")), readText(example("population.txt")));
    ASSERT_EQ(runner({"convert", temp("pop.txt"), temp("pop.ptm")}).exit, 0);
    EXPECT_EQ(readText(temp("pop.ptm")), readText(example("population.ptm")));
    EXPECT_EQ(runner({"dump", temp("pop.ptm")}).out, readText(example("population.txt")));

    // `--tbl` is given without an extension and the file appears as `pop.tbl`. With `--csv`
    // present, nothing goes to stdout.
    const Result r = runner({"run", example("population.ptm"), "--csv", temp("pop.csv"), "--tbl", temp("pop")});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(lineCount(readText(temp("pop.csv"))), 52);
    const auto t = quelta::table::readTableFile(temp("pop.tbl"));
    // 54 rows are 51 value rows (steps 0 to 50) below three heading rows. The 8 columns match the
    // 8 CSV fields.
    EXPECT_EQ(t.rows, 54);
    EXPECT_EQ(t.cols, 8);
    EXPECT_EQ(t.at(1, 2), "population");
    // Row 3 is the first value row, and its first cell labels the initial values.
    EXPECT_EQ(t.at(3, 0), "Initial values =>");
    EXPECT_EQ(t.at(3, 2), "1000");
    const Result dump = runner({"dump", temp("pop.tbl")});
    EXPECT_NE(dump.out.find("Calculation step\tTime\tpopulation"), std::string::npos);
}

// Every results table the runner writes opens again: in the reader the table
// window uses, in dump and in the table command. A run of one step has four
// rows, three of them fixed; longer runs keep four fixed rows.
TEST(Runner, ResultsTablesOfOneAndManyStepsReopen) {
    // A text model whose start equals its end, so the run has a single value row.
    const std::string model = temp("steps.txt");
    struct Case {
        const char* name;
        std::vector<std::string> run;
        int rows;
    };
    // The row count is three heading rows plus one row per time point: 1 point gives 4 rows, times
    // 0 to 3 give 7, and population's 51 give 54.
    const Case cases[] = {
        {"text one step", {"run", model}, 4},
        {"scheme one step", {"run", example("tank.vec"), "--start", "5", "--end", "5", "--step", "1"}, 4},
        {"scheme many steps", {"run", example("tank.vec"), "--start", "0", "--end", "3", "--step", "1"}, 7},
        {"text many steps", {"run", example("population.ptm")}, 54},
    };
    writeLines(model, "[*]starttime=2\n[*]endtime=2\n[*]timestep=1\nconstant_elements\n[*]k=3\nlisted_elements\n"
                      "intermediate_elements\n[*]v=k*s\nstate_elements\n[*]s=1\n[**]r=v\n");
    for (const Case& c : cases) {
        std::vector<std::string> args = c.run;
        args.insert(args.end(), {"--csv", temp("steps.csv"), "--tbl", temp("steps.tbl")});
        const Result r = runner(args);
        ASSERT_EQ(r.exit, 0) << c.name << ": " << r.err;
        const auto t = quelta::table::readTableFile(temp("steps.tbl"));
        EXPECT_EQ(t.rows, c.rows) << c.name;
        // A one-step table of 4 rows fixes 3 of them, per `min(4, 4-1)`. Longer tables fix 4.
        EXPECT_EQ(t.fixedRows, std::min(4, c.rows - 1)) << c.name;
        EXPECT_EQ(t.fixedCols, 1) << c.name;
        EXPECT_EQ(t.at(3, 0), "Initial values =>") << c.name;

        // Rebuilds every row as tab-separated cells. The dump must contain these rows, in order,
        // as one block.
        std::string rows;
        for (int row = 0; row < t.rows; ++row)
            for (int col = 0; col < t.cols; ++col) rows += t.at(row, col) + (col + 1 < t.cols ? "\t" : "\n");
        const Result dump = runner({"dump", temp("steps.tbl")});
        EXPECT_EQ(dump.exit, 0) << c.name << ": " << dump.err;
        EXPECT_NE(dump.out.find(rows), std::string::npos) << c.name << ": " << dump.out;
        const Result csv = runner({"table", temp("steps.tbl"), "--to", temp("steps-table.csv")});
        EXPECT_EQ(csv.exit, 0) << c.name << ": " << csv.err;
        // Exported through `table --to`, the CSV has one line per table row, fixed rows included.
        EXPECT_EQ(lineCount(readText(temp("steps-table.csv"))), c.rows) << c.name;
    }
}

TEST(Runner, EvaluatorChoiceAndStats) {
    for (const char* name : {"population", "epidemic", "predator_prey"}) {
        const std::string model = example(std::string(name) + ".ptm");
        const Result literal = runner({"run", model, "--evaluator", "literal", "--tbl", temp("lit")});
        const Result compiled = runner({"run", model, "--evaluator", "compiled", "--tbl", temp("comp")});
        ASSERT_EQ(literal.exit, 0) << literal.err;
        ASSERT_EQ(compiled.exit, 0) << compiled.err;
        // The literal and compiled evaluators must agree on both the stdout CSV and the bytes of
        // the results table.
        EXPECT_EQ(literal.out, compiled.out) << name;
        EXPECT_EQ(readText(temp("lit.tbl")), readText(temp("comp.tbl"))) << name;
    }

    const Result stats = runner({"run", example("population.ptm"), "--stats", "--csv", temp("pop.csv")});
    ASSERT_EQ(stats.exit, 0);
    EXPECT_EQ(stats.out, "");
    // One state, its rate and two intermediates for 51 steps, and one constant; the
    // constant, the initial value and three formulas at every step are evaluated.
    EXPECT_NE(stats.err.find("element-steps: 205 ("), std::string::npos) << stats.err;
    EXPECT_NE(stats.err.find("run time: "), std::string::npos) << stats.err;
    // Evaluations are 155: the constant, the initial value, and 3 formulas × 51 steps, giving
    // 1+1+153. Element-steps are 4 × 51 + 1 = 205. With no `--evaluator`, the literal evaluator
    // makes none of the evaluations.
    EXPECT_NE(stats.err.find("evaluations: 155, by the literal evaluator: 0"), std::string::npos) << stats.err;

    // An unknown evaluator name is a usage error.
    const Result bad = runner({"run", example("population.ptm"), "--evaluator", "fast"});
    EXPECT_EQ(bad.exit, 2);
    EXPECT_NE(bad.err.find("--evaluator is literal or compiled"), std::string::npos);
}

// Every file the runner writes keeps the earlier one when the write fails.
TEST(Runner, FailedWritesKeepTheEarlierFile) {
    // Large enough that every output passes the size limit.
    std::string text = "[*]starttime=0\n[*]endtime=300\n[*]timestep=1\nconstant_elements\n";
    // 400 constants make every output file big enough to trip the size-limit failure.
    for (int k = 0; k < 400; ++k) text += "[*]c" + std::to_string(k) + "=" + std::to_string(k) + "\n";
    text += "listed_elements\nintermediate_elements\n[*]y=c7*time\nstate_elements\n[*]s=1\n[**]r=y\n";
    const std::string model = temp("large.txt");
    writeLines(model, text);
    // Each argument list ends with the option that takes the output path. The target chosen by
    // `FailingWrite` is appended after it.
    const std::vector<std::pair<std::string, std::vector<std::string>>> outputs = {
        {"out.csv", {"run", model, "--csv"}},
        {"out.tbl", {"run", model, "--tbl"}},
        {"out.ptm", {"convert", model}},
        {"out.stm", {"plot", model, "--time", "s,y", "--out"}},
    };
    for (const auto& [name, args] : outputs) {
        // Each output is tried under each of the three failure modes set up by `FailingWrite`.
        for (const auto how : {quelta::test::WriteFailure::FileForFolder, quelta::test::WriteFailure::SizeLimit,
                               quelta::test::WriteFailure::ReadOnlyFile}) {
            quelta::test::FailingWrite f(how, name, "the earlier file");
            std::vector<std::string> withTarget = args;
            withTarget.push_back(f.target);
            const Result r = f.run([&] { return runner(withTarget); });
            EXPECT_EQ(r.exit, 1) << name << ", " << describe(how);
            EXPECT_EQ(r.err, f.message("Error while saving file!") + "\n") << name << ", " << describe(how);
            // In the folder-for-file case, `contents` is expected to be empty. In the other two
            // cases the earlier text must survive. In every case the directory keeps exactly the
            // entries it had before.
            EXPECT_EQ(f.contents(), how == quelta::test::WriteFailure::FileForFolder ? "" : "the earlier file")
                << name << ", " << describe(how);
            EXPECT_EQ(f.entries(), f.entriesBefore()) << name << ", " << describe(how);
        }
    }
}

TEST(Runner, MistakesAreLocatedAsCompilersDo) {
    writeLines(temp("mistake.txt"),
               "[*]starttime=0\n[*]endtime=4\n[*]timestep=0.5\nconstant_elements\n[*]k=2\nlisted_elements\n"
               "intermediate_elements\n[*]x=k/(time-1)\n[*]y=x+infectd\nstate_elements\n");
    const Result run = runner({"run", temp("mistake.txt")});
    EXPECT_EQ(run.exit, 1);
    const std::string f = temp("mistake.txt");
    // The unknown name is reported first. Evaluation then fails at `y` as early as step 0, before
    // `x` ever reaches its zero divisor.
    EXPECT_EQ(run.err, f + ":9: unknown name 'infectd' in the formula of 'y'\n" + f +
                           ":9: element y at step 0 (time 0): Algebraic expression error!\n    formula: x+infectd\n");
    writeLines(temp("divide.txt"), "[*]starttime=0\n[*]endtime=4\n[*]timestep=0.5\nconstant_elements\n[*]k=2\n"
                                   "listed_elements\nintermediate_elements\n[*]x=k/(time-1)\nstate_elements\n");
    // Without `y`, the run reaches `x` at step 2. Steps of 0.5 put time 1 there, where `time-1` is
    // 0.
    EXPECT_EQ(runner({temp("divide.txt")}).err, temp("divide.txt") +
              ":8: element x at step 2 (time 1): Algebraic expression error!\n    formula: k/(time-1)\n");
    const Result check = runner({"check", temp("mistake.txt")});
    EXPECT_EQ(check.exit, 1);
    // `check` prints the same located messages as `run`, but to stdout.
    EXPECT_EQ(check.out, run.err);
    writeLines(temp("bad-line.txt"), "[*]starttime=0\n[*]endtime=4\n[*]timestep=0.5\nconstant_elements\nk=2\n"
                                     "listed_elements\nintermediate_elements\nstate_elements\n");
    EXPECT_EQ(runner({"check", temp("bad-line.txt")}).out,
              temp("bad-line.txt") + ":5: Elements declaration error!\n    an element line needs [* and *]\n");
    const Result good = runner({"check", example("epidemic.ptm")});
    EXPECT_EQ(good.exit, 0);
    EXPECT_EQ(good.out, example("epidemic.ptm") + ": no mistakes found\n");
}

// One `check` for every kind of file, chosen by its extension: a text model
// read and run, a scheme's completeness check, a model of another tool's
// import report (which runs nothing).
TEST(Runner, CheckTakesEveryKindOfFile) {
    // A minimal XMILE model: its only auxiliary divides by `TIME-2`, so checking it succeeds but
    // running it fails at time 2.
    writeLines(temp("divide.xmile"),
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<xmile version=\"1.0\" xmlns=\"http://docs.oasis-open.org/xmile/ns/XMILE/v1.0\">\n"
               "<header><vendor>v</vendor><product version=\"1\">p</product></header>\n"
               "<sim_specs><start>0</start><stop>4</stop><dt>1</dt></sim_specs>\n"
               "<model><variables><aux name=\"x\"><eqn>1/(TIME-2)</eqn></aux></variables></model>\n</xmile>\n");
    // A model in the `.mdl` format using a random function. Its import report refuses it, so
    // `check` exits 1.
    writeLines(temp("random.mdl"), "x = RANDOM UNIFORM(0,1,0)\n~~|\nINITIAL TIME = 0\n~~|\nFINAL TIME = 1\n~~|\n"
                                   "TIME STEP = 1\n~~|\n");
    struct Case {
        std::string file;
        int exit;
        std::string out;  // a line of stdout
    };
    const Case cases[] = {
        {example("population.ptm"), 0, example("population.ptm") + ": no mistakes found"},
        {example("population.txt"), 0, example("population.txt") + ": no mistakes found"},
        {example("population.vec"), 0, "Did not find mistakes in simulation scheme"},
        {temp("divide.xmile"), 0, "  x: intermediate element x"},
        {temp("random.mdl"), 1, "Nothing was written: the model uses what the model language cannot express."},
    };
    for (const Case& c : cases) {
        const Result r = runner({"check", c.file});
        EXPECT_EQ(r.exit, c.exit) << c.file << ": " << r.err;
        // Surrounding both sides with line breaks makes the expected text match a whole line of
        // stdout, not just part of one.
        EXPECT_NE(("\n" + r.out).find("\n" + c.out + "\n"), std::string::npos) << c.file << ": " << r.out;
    }
    // Run, the imported model fails where its translation does: located by its
    // element, without a line of the file it was translated from.
    const Result run = runner({"run", temp("divide.xmile")});
    EXPECT_EQ(run.exit, 1);
    // An imported model has no source line to point to, so the location is the file path followed
    // directly by the element.
    EXPECT_EQ(run.err, temp("divide.xmile") + ": element x at step 2 (time 2): Algebraic expression error!\n"
                                              "    formula: 1/(time-2)\n");
}

// --precision of a sweep as of a run: a one-sample sweep gives the run's values.
TEST(Runner, SweepComputesInTheChosenPrecision) {
    // `x=s/k` with `k=3` produces thirds, so the last value of `s` differs between the two
    // arithmetics.
    writeLines(temp("thirds.txt"), "[*]starttime=0\n[*]endtime=3\n[*]timestep=1\nconstant_elements\n[*]k=3\n"
                                   "listed_elements\nintermediate_elements\n[*]x=s/k\nstate_elements\n[*]s=1\n[**]r=x\n");
    for (const std::string precision : {"double", "four-decimal"}) {
        const Result run = runner({"run", temp("thirds.txt"), "--precision", precision});
        ASSERT_EQ(run.exit, 0) << run.err;
        const Result sweep = runner({"sweep", temp("thirds.txt"), "--precision", precision, "--vary", "k=list(3)",
                                     "--runs", "1", "--elements", "s", "--stats", temp("thirds.csv")});
        ASSERT_EQ(sweep.exit, 0) << sweep.err;
        // The last step: run "3,3,s,r,x,k"; statistics "s,3,3,mean,...".
        const std::string last = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
        // The last row starts with `3,3,` (step 3, time 3), so the field starting at offset 4 is
        // `s`.
        const std::string s = last.substr(4, last.find(',', 4) - 4);
        // With a single sample, the mean and minimum columns of `s` at step 3 both equal the run's
        // value.
        EXPECT_NE(readText(temp("thirds.csv")).find("\ns,3,3," + s + "," + s + ","), std::string::npos)
            << precision << ": " << s;
    }
    // `single` is not an accepted precision, so this is a usage error.
    EXPECT_EQ(runner({"sweep", temp("thirds.txt"), "--precision", "single", "--vary", "k=list(3)", "--runs", "1",
                      "--stats", temp("thirds.csv")})
                  .exit,
              2);
}

TEST(Runner, SweepWritesStatisticsRunsAndABandGraph) {
    // 40 runs with `--lhs` and a fixed seed, varying one constant by a uniform distribution and
    // one state over a list of three values.
    const std::vector<std::string> base{"sweep", example("epidemic.ptm"), "--vary", "contactrate=uniform(0.2,0.4)",
                                        "--vary", "infected=list(5,10,20)", "--runs", "40", "--lhs", "--seed", "3"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> a = base;
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    const Result one = runner(with({"--threads", "1", "--stats", temp("one.csv"), "--keep-runs", "2", "--runs-csv",
                                    temp("runs.csv"), "--plot", temp("band.png"), "--element", "Infected"}));
    ASSERT_EQ(one.exit, 0) << one.err;
    EXPECT_EQ(one.err, "");  // no progress line where stderr is no terminal
    // Results with one thread and with two must be identical, so the statistics cannot depend on
    // the thread count.
    const Result two = runner(with({"--threads", "2", "--stats", temp("two.csv")}));
    ASSERT_EQ(two.exit, 0) << two.err;
    const std::string stats = readText(temp("one.csv"));
    EXPECT_EQ(stats, readText(temp("two.csv")));
    EXPECT_EQ(stats.substr(0, stats.find('\n')), "element,step,time,mean,min,p2.5,p12.5,p25,p50,p75,p87.5,p97.5,max");
    // Every element of the model, 201 steps each.
    EXPECT_EQ(lineCount(stats), 1 + 11 * 201);
    const std::string runs = readText(temp("runs.csv"));
    EXPECT_EQ(runs.substr(0, runs.find('\n')).substr(0, 35), "run,contactrate,infected,step,time,");
    // `--keep-runs 2` keeps two runs of 201 rows each, below the header.
    EXPECT_EQ(lineCount(runs), 1 + 2 * 201);
    // A PNG file starts with one byte followed by the letters PNG.
    EXPECT_EQ(readText(temp("band.png")).substr(1, 3), "PNG");

    // No output option, `--keep-runs` or `--plot` in these combinations, an unknown distribution,
    // and a fractional run count: each is refused with exit 2.
    for (const std::vector<std::string>& bad :
         {with({}), with({"--stats", temp("x.csv"), "--keep-runs", "2"}), with({"--stats", temp("x.csv"), "--plot", "p.png"}),
          std::vector<std::string>{"sweep", example("epidemic.ptm"), "--vary", "k=gamma(1)", "--runs", "2", "--stats", "x"},
          std::vector<std::string>{"sweep", example("epidemic.ptm"), "--runs", "2.5", "--stats", "x"}})
        EXPECT_EQ(runner(bad).exit, 2) << bad.back();
    // `infection` is an intermediate element, so it cannot be varied. This is a model error with
    // exit 1, not a usage error.
    const Result unknown = runner({"sweep", example("epidemic.ptm"), "--vary", "infection=list(1)", "--runs", "2",
                                   "--stats", temp("x.csv")});
    EXPECT_EQ(unknown.exit, 1);
    EXPECT_EQ(unknown.err, "'infection' is neither a constant nor a state element of the model.\n");
}

TEST(Runner, SweepReportsTheRunThatFailed) {
    writeLines(temp("inverse.txt"), "[*]starttime=0\n[*]endtime=2\n[*]timestep=1\nconstant_elements\n[*]k=1\n"
                                    "listed_elements\nintermediate_elements\n[*]x=1/k\nstate_elements\n");
    // With `--lhs`, both listed values are used in the two runs. `k=0` makes `1/k` fail at step 0.
    const Result r = runner({"sweep", temp("inverse.txt"), "--vary", "k=list(1,0)", "--lhs", "--runs", "2", "--threads",
                             "1", "--stats", temp("divide.csv")});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find(temp("inverse.txt") + ":8: element x at step 0 (time 0): Algebraic expression error!\n"),
              std::string::npos)
        << r.err;
    // The message names the varied value of the failing run.
    EXPECT_NE(r.err.find(" with k=0\n"), std::string::npos) << r.err;
}

// Inputs that are not regular files, or whose line count is negative: every
// command ends at once with the reader's message and exit 1, and writes
// nothing. A named pipe without a writer would block an open for ever; the
// commands run under a time limit so that such a fault fails the test.
TEST(Runner, HostileInputsEndWithTheReadersMessage) {
    // Inside this folder: a directory named like a model file, named pipes with no writer for each
    // input extension, and a small hand-made `.ptm` file.
    const std::string dir = temp("hostile");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/dir.txt");
    for (const char* name : {"m.ptm", "m.txt", "m.tbl", "m.vec", "m.stm"})
        ASSERT_EQ(::mkfifo((dir + "/" + name).c_str(), 0600), 0) << name;
    quelta::stream::writeFileAtomic(dir + "/negative.ptm", std::vector<std::uint8_t>{2, 0xFF});
    // A scheme needs a time frame to run, so the scheme case gets one. It must still fail at
    // opening.
    const std::string frame[] = {"--start", "0", "--end", "1", "--step", "1"};
    struct Case {
        std::vector<std::string> args;
        std::string message;  // the whole of stderr but its last line break
    };
    // A text model's reader failure is located in its file.
    auto unreadable = [](const std::string& path) {
        return path + ": Model file error!\n    the file cannot be read as a text model";
    };
    const Case cases[] = {
        {{"run", dir + "/m.ptm"}, unreadable(dir + "/m.ptm")},
        {{"run", dir + "/m.txt"}, unreadable(dir + "/m.txt")},
        {{"run", dir + "/dir.txt"}, unreadable(dir + "/dir.txt")},
        {{"run", "/dev/zero"}, unreadable("/dev/zero")},
        {{"run", dir + "/negative.ptm"}, unreadable(dir + "/negative.ptm")},
        {{"check", dir + "/m.txt"}, unreadable(dir + "/m.txt")},
        {{"run", dir + "/m.vec", frame[0], frame[1], frame[2], frame[3], frame[4], frame[5]},
         "Error while opening file!"},
        {{"convert", dir + "/m.txt", dir + "/out.ptm"}, "Error while opening file!"},
        {{"convert", dir + "/dir.txt", dir + "/out.ptm"}, "Error while opening file!"},
        {{"convert", dir + "/m.ptm", dir + "/out.txt"}, "Error while opening file!"},
        {{"dump", dir + "/m.ptm"}, "Error while opening file!"},
        {{"dump", dir + "/negative.ptm"}, "Error while opening file!"},
        {{"dump", dir + "/m.tbl"}, "Error while opening file!"},
        {{"dump", dir + "/m.vec"}, "Error while opening file!"},
        {{"dump", dir + "/m.stm"}, "Error while opening file!"},
        {{"check", dir + "/m.vec"}, "Error while opening file!"},
        {{"table", dir + "/m.tbl", "--to", dir + "/out.csv"}, "Error while opening file!"},
    };
    for (const Case& c : cases) {
        // The runner is started under `timeout` with a 20-second limit. Any case that blocks on a
        // pipe then ends with a different exit code and fails.
        std::vector<std::string> args = {"20", QUELTA_RUN};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = quelta::testing::runProgram("timeout", args);
        EXPECT_EQ(r.exit, 1) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(r.out, "") << c.args[0] << " " << c.args[1];
        EXPECT_EQ(r.err, c.message + "\n") << c.args[0] << " " << c.args[1];
    }
    // None of the commands given an output path may have created its file.
    for (const char* written : {"out.ptm", "out.txt", "out.csv"})
        EXPECT_FALSE(std::filesystem::exists(dir + "/" + written)) << written;
    std::filesystem::remove_all(dir);
}

// Outputs through a symbolic link land in the file it points to; the link stays.
TEST(Runner, OutputsFollowSymbolicLinks) {
    const std::string dir = temp("linked");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/real");
    // `out.csv` is a relative link to `real/results.csv`, which does not exist yet.
    std::filesystem::create_symlink("real/results.csv", dir + "/out.csv");
    const Result r = runner({"run", example("population.ptm"), "--csv", dir + "/out.csv"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/out.csv"));
    // The CSV written through the link equals the stdout of a plain run, and `out.csv` is still a
    // link afterwards.
    EXPECT_EQ(readText(dir + "/real/results.csv"), runner({"run", example("population.ptm")}).out);
    std::filesystem::remove_all(dir);
}
