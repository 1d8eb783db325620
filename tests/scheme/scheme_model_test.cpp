// A scheme exported as a text model, and run straight into the model store.
#include <gtest/gtest.h>

#include "../engine/engine_fixture.h"
#include "engine/listed_lookup.h"
#include "engine/literal_evaluator.h"
#include "scheme/model_export.h"
#include "scheme/scheme_run.h"
#include "scheme_fixture.h"
#include "stream/file_io.h"
#include "table/results_layout.h"

using namespace quelta;
using namespace quelta::scheme;
using namespace quelta::scheme::test;

namespace {

// Point format used for every parse and text in these tests.
const engine::NumberFormat kPoint{'.'};
using Lines = std::vector<std::string>;

// Elements of every kind, interleaved by index, linked and checked: a state
// fed by a listed inflow and drained by an intermediate loss k*stock.
Scheme mixed() {
    // Indices: loss 0, stock 1, inflow 2, k 3, other 4. Later tests change Elements[n] by these
    // numbers. other is an unlinked state whose rate is the constant 0.5.
    Scheme s;
    const auto loss = add(s, kVarKind, 100, 100, "loss", "k*stock");
    const auto stock = add(s, kStateKind, 200, 100, "stock", "inflow-loss", "100");
    const auto inflow = add(s, kListedKind, 300, 100, "inflow");
    s.Elements[inflow].LFCalc = "-+-";
    s.Elements[inflow].LFtime = {0, 5, 10};
    s.Elements[inflow].LFvalue = {1, 3, 2};
    const auto k = add(s, kConstKind, 400, 100, "k", "0", "0.2");
    const auto other = add(s, kStateKind, 500, 100, "other", "0.5", "1.5");
    link(s, k, loss);
    link(s, stock, loss);
    link(s, loss, stock);
    link(s, inflow, stock);
    (void)other;
    s.completenessCheck();
    EXPECT_TRUE(s.SchemaGood);
    return s;
}

// Clears the host's messages before each run, so a test sees only the messages of its latest run.
struct RunFixture : quelta::test::EngineFixture {
    bool runScheme(const Scheme& s, const std::string& start, const std::string& end, const std::string& step) {
        host.messages.clear();
        return RunScheme(s, eng, start, end, step, kPoint);
    }
};

// Every cell of the table in normal form, so tables whose names differ only in that form compare
// equal.
Lines normalised(const table::TableData& t) {
    Lines cells;
    for (std::size_t i = 0; i < t.cellCount(); ++i) cells.push_back(engine::normalForm(t.cell(i)));
    return cells;
}

}  // namespace

// Lines come in a fixed order: the three time lines, then the constant, listed, intermediate and
// state sections, each a header followed by its elements in index order. A state adds a [**] line
// with its rate. A listed element writes /code/ and then time=value pairs.
TEST(SchemeExport, LinesOfTheExampleAndOfMixedKinds) {
    Scheme small;
    add(small, kConstKind, 0, 0, "k", "0", "0.5");
    add(small, kStateKind, 100, 0, "x", "k*x", "100");
    EXPECT_EQ(exportLines(small, "0", "10", "1", kPoint),
              (Lines{"[*]STARTTIME=0", "[*]ENDTIME=10", "[*]TIMESTEP=1", "CONSTANT_ELEMENTS", "[*]k=0.5",
                     "LISTED_ELEMENTS", "INTERMEDIATE_ELEMENTS", "STATE_ELEMENTS", "[*]x=100",
                     "[**]ChangeRateOf_x=k*x"}));

    Scheme s = mixed();
    const auto y = add(s, kListedKind, 600, 0, "y");
    s.Elements[y].LFCalc = "+-+";
    s.Elements[y].LFtime = {0, 10};
    s.Elements[y].LFvalue = {1, 2.5};
    s.InsertElement("other_", 700, 0);  // of no known kind: no line
    // Empty time texts are written as they are; the export does not check them.
    const Lines lines = exportLines(s, "", "", "", kPoint);
    EXPECT_EQ(lines, (Lines{"[*]STARTTIME=", "[*]ENDTIME=", "[*]TIMESTEP=", "CONSTANT_ELEMENTS", "[*]k=0.2",
                            "LISTED_ELEMENTS", "[*]inflow=/-+-/0=1/5=3/10=2", "[*]y=/+-+/0=1/10=2.5",
                            "INTERMEDIATE_ELEMENTS", "[*]loss=k*stock", "STATE_ELEMENTS", "[*]stock=100",
                            "[**]ChangeRateOf_stock=inflow-loss", "[*]other=1.5", "[**]ChangeRateOf_other=0.5"}));
    EXPECT_EQ(exportLines(s, "0", "1", "0.5", {','})[7], "[*]y=/+-+/0=1/10=2,5");
}

// exportModel writes a file only for a scheme that passed completenessCheck, and always gives the
// file the .ptm extension.
TEST(SchemeExport, WritesTheFileOfACheckedSchemeOnly) {
    TempDir dir;
    Scheme empty;
    empty.completenessCheck();
    ExportResult r = exportModel(empty, dir.file("model.txt"), "0", "10", "1", kPoint);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.path, dir.file("model.ptm"));
    const Lines seven = engine::readModelFileLines(r.path);
    EXPECT_EQ(seven, (Lines{"[*]STARTTIME=0", "[*]ENDTIME=10", "[*]TIMESTEP=1", "CONSTANT_ELEMENTS",
                            "LISTED_ELEMENTS", "INTERMEDIATE_ELEMENTS", "STATE_ELEMENTS"}));
    EXPECT_EQ(stream::readFileBytes(r.path), engine::encodeModelFile(seven));  // the Integer is the line count

    EXPECT_EQ(exportFileName("model"), "model.ptm");
    // Only the file name's extension is replaced; a dot in a folder name is left alone, and ".PTM"
    // becomes ".ptm".
    EXPECT_EQ(exportFileName("a.dir/model"), "a.dir/model.ptm");
    EXPECT_EQ(exportFileName("model.PTM"), "model.ptm");

    Scheme unchecked = mixed();
    unchecked.SchemaGood = false;
    r = exportModel(unchecked, dir.file("no.ptm"), "0", "1", "1", kPoint);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Simulation scheme is not completed");
    // A refused export must not create the file.
    EXPECT_FALSE(stream::fileExists(dir.file("no.ptm")));

    // A folder that does not exist makes the write fail, and the message names the path.
    r = exportModel(mixed(), dir.file("missing/m.ptm"), "0", "1", "1", kPoint);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("missing/m.ptm"), std::string::npos);
}

// Running the scheme directly and running its exported text must give the same results table.
TEST(SchemeExport, ExportedModelRunsToTheTableOfTheSchemeRun) {
    TempDir dir;
    const Scheme s = mixed();
    RunFixture direct;
    ASSERT_TRUE(direct.runScheme(s, "0", "12", "0.5"));
    const table::TableData fromScheme = table::buildResultsTable(direct.store, kPoint);

    const ExportResult r = exportModel(s, dir.file("mixed.ptm"), "0", "12", "0.5", kPoint);
    ASSERT_TRUE(r.ok);
    RunFixture read;
    ASSERT_TRUE(read.runLines(engine::readModelFileLines(r.path))) << read.host.messages.front();
    const table::TableData fromText = table::buildResultsTable(read.store, kPoint);
    // The reader holds every name in normal form, so compare in it (ChangeRateOf_stock).
    EXPECT_EQ(normalised(fromText), normalised(fromScheme));
    EXPECT_EQ(fromText.rows, 24 + 4);
}

// Each case starts after a good run of 0 to 1, then sets the stored time values to -7, so the
// table shows which values the failing run parsed and stored before it stopped. Parsing stops at
// the first bad text, "0,5" under a point format included. A zero step is reported before
// direction; a backward run, before a negative time.
TEST(SchemeRun, TimeFrameMessagesInTheirOrder) {
    struct Case {
        const char *start, *end, *step;
        const char* message;
        double storedStart, storedEnd, storedStep;  // -7: left as it was
    };
    const Case cases[] = {
        {"x", "1", "0", "Time values are not correct", -7, -7, -7},
        {"1", "", "0", "Time values are not correct", 1, -7, -7},
        {"1", "2", "0,5", "Time values are not correct", 1, 2, -7},
        {"5", "1", "0", "Error: Timestep is zero!", 5, 1, 0},
        {"5", "1", "-1", "Can not calculate simulation backwards", 5, 1, -1},
        {"1", "-5", "1", "Can not calculate simulation backwards", 1, -5, 1},
        {"-5", "10", "1", "Error: Negative time!", -5, 10, 1},
        {"0", "10", "-1", "Error: Negative time!", 0, 10, -1},
        // A run the store could not hold in reasonable memory.
        {"0", "1e300", "1e-300", "Model file error!", 0, 1e300, 1e-300},
        {"0", "1e12", "1", "Model file error!", 0, 1e12, 1},
        {"0", "1e8", "1", "Model file error!", 0, 1e8, 1},
    };
    const Scheme s = mixed();
    for (const Case& c : cases) {
        RunFixture f;
        ASSERT_TRUE(f.runScheme(s, "0", "1", "1"));
        f.store.starttime = f.store.endtime = f.store.timestep = -7;
        EXPECT_FALSE(f.runScheme(s, c.start, c.end, c.step));
        EXPECT_EQ(f.host.messages, Lines{c.message}) << c.start << " " << c.end << " " << c.step;
        EXPECT_EQ(f.store.starttime, c.storedStart);
        EXPECT_EQ(f.store.endtime, c.storedEnd);
        EXPECT_EQ(f.store.timestep, c.storedStep);
        // The last run stays in the store, and only it was transferred.
        EXPECT_TRUE(f.store.run);
        EXPECT_EQ(f.store.time->size(), 2u);
        EXPECT_EQ(f.host.transfers, 1);
    }

    Scheme unchecked = mixed();
    unchecked.SchemaGood = false;
    RunFixture f;
    // An unchecked scheme is refused before the time texts are read, so "x" gives no time message.
    EXPECT_FALSE(f.runScheme(unchecked, "x", "", ""));
    EXPECT_EQ(f.host.messages, Lines{"Simulation scheme is not complete"});
    EXPECT_FALSE(f.store.run);
}

// ntime is (end - start) / step rounded up: 10 / 3 = 3.33 gives 4, 10 / 2.5 gives exactly 4, and
// an empty span gives 0. Each series holds ntime + 1 values.
TEST(SchemeRun, StepCountIsRoundedUp) {
    struct Case {
        const char *start, *end, *step;
        std::uint32_t ntime;
    };
    const Case cases[] = {{"0", "10", "3", 4}, {"0", "10", "2.5", 4}, {"5", "5", "1", 0}, {"0", "1", "0.1", 10}};
    for (const Case& c : cases) {
        RunFixture f;
        ASSERT_TRUE(f.runScheme(mixed(), c.start, c.end, c.step));
        EXPECT_EQ(f.store.ntime, c.ntime) << c.start << " " << c.end << " " << c.step;
        EXPECT_EQ(f.store.time->size(), c.ntime + 1);
        // Store arrays are indexed from 1: the only listed element is LFValue[1], and other, the
        // second state, is statevalue[2].
        EXPECT_EQ(f.store.LFValue[1]->size(), c.ntime + 1);
        EXPECT_EQ(f.store.statevalue[2]->size(), c.ntime + 1);
    }
}

// The store counts each kind and fills its arrays by element index, with slot 0 left empty. stock
// (index 1) therefore comes before other (index 4).
TEST(SchemeRun, StoreIsFilledFromTheElementsInIndexOrder) {
    RunFixture f;
    ASSERT_TRUE(f.runScheme(mixed(), "0", "2", "1"));
    const engine::ModelStore& st = f.store;
    EXPECT_EQ(st.np, 1);
    EXPECT_EQ(st.nLF, 1);
    EXPECT_EQ(st.nv, 1);
    EXPECT_EQ(st.ns, 2);
    EXPECT_EQ(st.paramname, (Lines{"", "k"}));
    EXPECT_EQ(st.paramex, (Lines{"", "0.2"}));
    EXPECT_EQ(st.varparamex, (Lines{"", "k*stock"}));
    EXPECT_EQ(st.statename, (Lines{"", "stock", "other"}));
    EXPECT_EQ(st.stateex, (Lines{"", "100", "1.5"}));
    EXPECT_EQ(st.ratename, (Lines{"", "ChangeRateOf_stock", "ChangeRateOf_other"}));
    EXPECT_EQ(st.LFex, (Lines{"", "/-+-/0=1/5=3/10=2"}));
    EXPECT_TRUE(st.LF_T.front().empty());  // listed elements reach the run through LFValue only
    const std::vector<double> stock = quelta::test::valuesOf(st, "stock");
    ASSERT_EQ(stock.size(), 3u);
    EXPECT_EQ(stock[1], 81);  // 100 + (1 - 0.2 * 100)
    // With step 1, inflow at t = 1 is 1.4 by the "-+-" lookup between (0, 1) and (5, 3), so the
    // rate is 1.4 - 0.2 * 81.
    EXPECT_NEAR(stock[2], 66.2, 1e-9);  // 81 + (1.4 - 0.2 * 81)
    EXPECT_EQ(quelta::test::valuesOf(st, "other"), (std::vector<double>{1.5, 2, 2.5}));
    EXPECT_TRUE(st.run);
    EXPECT_EQ(f.host.transfers, 1);

    // A second run replaces the store and is transferred again (a second table window).
    ASSERT_TRUE(f.runScheme(mixed(), "0", "4", "2"));
    EXPECT_EQ(f.host.transfers, 2);
    EXPECT_EQ(f.store.ntime, 2u);
    EXPECT_EQ((*f.store.time)[2], 4);
}

// From 1 to 13 in steps of 0.7: 12 / 0.7 = 17.1 rounds up to 18 steps, so 19 values. Each must
// equal the lookup at 1 + l * 0.7 exactly.
TEST(SchemeRun, ListedValuesAreTheLookupAtEveryStep) {
    for (const char* code : {"-+-", "+-+", "+++", "---"}) {
        Scheme s = mixed();
        s.Elements[2].LFCalc = code;
        RunFixture f;
        ASSERT_TRUE(f.runScheme(s, "1", "13", "0.7"));
        const auto& values = *f.store.LFValue[1];
        ASSERT_EQ(values.size(), 19u);
        for (std::uint32_t l = 0; l < values.size(); ++l) {
            const double t = l == 0 ? 1 : 1 + l * 0.7;
            EXPECT_EQ(values[l], engine::TinhLFValue1(code, {0, 5, 10}, {1, 3, 2}, t)) << code << " step " << l;
        }
    }
}

// Bad values go to k (3, "k0"), stock (1, "1+1") and other (4, ""). The run must release the
// store's series and names and make no new transfer, while store.run keeps the earlier run's flag.
TEST(SchemeRun, ValueThatIsNoNumberLeavesTheStoreReleased) {
    struct Case {
        std::int32_t element;
        const char* value;
    };
    for (const Case& c : {Case{3, "k0"}, Case{1, "1+1"}, Case{4, ""}}) {
        for (const bool hadRun : {false, true}) {
            Scheme s = mixed();
            s.Elements[c.element].InitialValue = c.value;
            RunFixture f;
            if (hadRun) {
                ASSERT_TRUE(f.runScheme(mixed(), "0", "1", "1"));
            }
            EXPECT_FALSE(f.runScheme(s, "0", "1", "1"));
            EXPECT_EQ(f.host.messages, Lines{"'" + std::string(c.value) + "' is not a valid number"});
            EXPECT_EQ(f.store.run, hadRun);
            EXPECT_FALSE(f.store.time);
            EXPECT_TRUE(f.store.paramname.empty());
            EXPECT_EQ(f.host.transfers, hadRun ? 1 : 0);
        }
    }
}

TEST(SchemeRun, FailuresOfTheLookupTheRunAndTheTransfer) {
    // Two points at the same time, extrapolated before them.
    Scheme same = mixed();
    // Both points at t = 5, with t = 0 before them, make the lookup divide by zero.
    same.Elements[2].LFCalc = "+--";
    same.Elements[2].LFtime = {5, 5};
    RunFixture lookup;
    EXPECT_FALSE(lookup.runScheme(same, "0", "1", "1"));
    EXPECT_EQ(lookup.host.messages, Lines{"Division by zero!"});
    EXPECT_FALSE(lookup.store.time);
    EXPECT_FALSE(lookup.store.run);

    Scheme bad = mixed();
    // An incomplete formula for loss fails during the run, before any transfer.
    bad.Elements[0].Equation = "k*";
    RunFixture run;
    EXPECT_FALSE(run.runScheme(bad, "0", "1", "1"));
    EXPECT_FALSE(run.host.messages.empty());
    EXPECT_EQ(run.host.transfers, 0);
    EXPECT_FALSE(run.store.run);

    // The hook is declared before `failing`, so the engine is built with a host that already
    // exists. Its resultsReady sets exitRUN, so the transfer fails and the store must not be
    // marked as run.
    struct FailingTransfer : RunFixture {
        FailingTransfer() { hook.store = &store; }
        struct : quelta::test::RecordingHost {
            engine::ModelStore* store = nullptr;
            void resultsReady() override { store->exitRUN = true; }
        } hook;
        engine::Engine failing{store, hook};
    } transfer;
    EXPECT_FALSE(RunScheme(mixed(), transfer.failing, "0", "1", "1", kPoint));
    EXPECT_FALSE(transfer.store.run);
}
