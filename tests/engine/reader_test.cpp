/*
 * Tests how the engine reads model lines into its store: the time lines, the four sections in
 * fixed order, listed elements, the normal form of names and formulas, and the single message of
 * the first failing check. It also checks what a failure leaves or releases. The fixture runs a
 * line list and records the host's messages, transfers and control states. Further tests cover the
 * binary model file, plain text decoding and the shared line buffer.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine_fixture.h"
#include "heap_use.h"
#include "stream/file_io.h"
#include "stream/value_stream.h"

using namespace quelta;
using namespace quelta::engine;
using test::modelLines;
using test::valuesOf;

namespace {

class Reader : public ::testing::Test, public test::EngineFixture {};

// Twelve lines in the fixed order: three time lines, then the constant, listed, intermediate and
// state sections, with each state line followed by its "[**]" rate line. Tests replace lines by
// index, so index 2 is the time step and index 6 the listed element.
std::vector<std::string> sample() {
    return {"[*]STARTTIME=0", "[*]ENDTIME=10", "[*]TIMESTEP=0.5", "CONSTANT_ELEMENTS", "[*]k=0.2",
            "LISTED_ELEMENTS", "[*]inflow=/-+-/0=1/5=3/10=2", "INTERMEDIATE_ELEMENTS", "[*]loss=k*stock",
            "STATE_ELEMENTS", "[*]stock=100", "[**]ChangeRateOf_stock=inflow-loss"};
}

std::vector<std::string> with(std::vector<std::string> l, std::size_t index, const std::string& line) {
    l[index] = line;
    return l;
}

std::vector<std::string> inserted(std::vector<std::string> l, std::size_t index, const std::string& line) {
    l.insert(l.begin() + static_cast<long>(index), line);
    return l;
}

}  // namespace

TEST_F(Reader, ReadsTheSampleIntoTheStore) {
    ASSERT_TRUE(runLines(sample()));
    EXPECT_EQ(host.messages, std::vector<std::string>{});
    EXPECT_EQ(host.transfers, 1);
    EXPECT_EQ(store.np, 1);
    EXPECT_EQ(store.nLF, 1);
    EXPECT_EQ(store.nv, 1);
    EXPECT_EQ(store.ns, 1);
    // (10 - 0) / 0.5 = 20 steps.
    EXPECT_EQ(store.ntime, 20u);
    // Names are stored from index 1, while the listed points in LF_T and LF_V start at index 0.
    EXPECT_EQ(store.paramname[1], "k");
    EXPECT_EQ(store.paramex[1], "0.2");
    EXPECT_EQ(store.LFName[1], "inflow");
    EXPECT_EQ(store.LFex[1], "/-+-/0=1/5=3/10=2");
    EXPECT_EQ(store.LFCalc[1], "-+-");
    EXPECT_EQ(store.LF_T[0], (std::vector<double>{0, 5, 10}));
    EXPECT_EQ(store.LF_V[0], (std::vector<double>{1, 3, 2}));
    EXPECT_EQ(store.varparamname[1], "loss");
    EXPECT_EQ(store.varparamex[1], "k*stock");
    EXPECT_EQ(store.statename[1], "stock");
    EXPECT_EQ(store.ratename[1], "changerateof_stock");
    EXPECT_EQ(store.rateex[1], "inflow-loss");
    // Index 5 is time 5 * 0.5 = 2.5, halfway from (0,1) to (5,3), so the value is 2.
    EXPECT_EQ((*store.LFValue[1])[5], 2.0);  // time 2.5
    // The first step applies the rate 1 - 0.2*100 = -19 over half a step: 100 - 9.5.
    EXPECT_EQ((*store.statevalue[1])[1], 100 + (1 - 20) * 0.5);
}

TEST_F(Reader, RefusesWithTheFirstFailingCheck) {
    const auto s = sample();
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string message;
    };
    // Any '+' in a code needs at least two points, and failing that the message carries the line.
    // This listed check runs before the time frame check, since a bad start line still yields it.
    // Two equal times pass the check and end in the general file message instead.
    const Case cases[] = {
        {"a + code with one point", with(s, 6, "[*]x=/+--/4=7"), "Error in listed element: [*]x=/+--/4=7"},
        {"a + code with no point", with(s, 6, "[*]x=/-+-"), "Error in listed element: [*]x=/-+-"},
        {"listed check before the time frame", with(with(s, 6, "[*]x=/--+/4=7"), 0, "[*]start=0"),
         "Error in listed element: [*]x=/--+/4=7"},
        {"no start time", with(s, 0, "[*]begin=0"), kTimeFrameError},
        {"time lines swapped", with(with(s, 1, "[*]TIMESTEP=1"), 2, "[*]ENDTIME=10"), kTimeFrameError},
        {"too short", {"[*]starttime=0", "[*]endtime=1"}, kTimeFrameError},
        {"a section word missing", with(s, 7, "[*]intermediates"), kModelFormatError},
        {"line 4 not the constants", inserted(s, 3, "[*]x=1"), kModelFormatError},
        {"a line without markers", with(s, 4, "k=0.2"), kElementsDeclarationError},
        {"a time line without markers", with(s, 0, "STARTTIME=0"), kElementsDeclarationError},
        {"a blank line", inserted(s, 9, ""), kElementsDeclarationError},
        {"sections out of order",
         {"[*]STARTTIME=0", "[*]ENDTIME=1", "[*]TIMESTEP=1", "CONSTANT_ELEMENTS", "INTERMEDIATE_ELEMENTS",
          "LISTED_ELEMENTS", "STATE_ELEMENTS"},
         kModelDeclarationError},
        {"a zero time step", with(s, 2, "[*]TIMESTEP=0"), kModelFileError},
        {"end a full step below start", with(s, 1, "[*]ENDTIME=-0.5"), kModelFileError},
        {"a time that is no number", with(s, 0, "[*]STARTTIME=soon"), kModelFileError},
        {"a time line without =", with(s, 0, "[*]STARTTIME0"), kModelFileError},
        {"a listed element without points", with(s, 6, "[*]x=/---"), kModelFileError},
        {"a listed point that is no number", with(s, 6, "[*]x=/---/0=one"), kModelFileError},
        {"a listed element without =/", with(s, 6, "[*]x=5"), kModelFileError},
        {"a + code over two equal times", with(s, 6, "[*]x=/+--/5=1/5=2"), kModelFileError},
    };
    // Messages are cleared for each case, so each refused read must give exactly one message and
    // no transfer.
    for (const auto& c : cases) {
        host.messages.clear();
        EXPECT_FALSE(runLines(c.lines)) << c.what;
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(host.transfers, 0) << c.what;
    }
}

TEST_F(Reader, ChecksLeaveTheStoreAndTheCatchAllReleasesIt) {
    ASSERT_TRUE(runLines(sample()));
    ASSERT_TRUE(store.time);
    // A failed check returns before the store is changed, so the earlier run's time vector and
    // counts survive.
    EXPECT_FALSE(runLines(with(sample(), 4, "k=0.2")));  // a check: nothing touched
    EXPECT_TRUE(store.time);
    EXPECT_EQ(store.ns, 1);

    // The controls are put in the opposite state to the one the catch-all restores, so the checks
    // below show the restore.
    host.spinsEnabled = false;
    host.drawGraphEnabled = true;
    // This model passes every check and then fails on the listed point "one" after the counts are
    // set, which reaches the catch-all.
    auto bigger = modelLines("0", "1", "1", {"a=1", "b=2"}, {"x=/---/0=one"}, {"c=1"}, {"s=1", "r=0", "t=1", "q=0"});
    EXPECT_FALSE(runLines(bigger));  // catch-all after the counts are set
    EXPECT_EQ(host.messages.back(), kModelFileError);
    // Counts return to the values from the sample read, while the time vector and the busy flag
    // are released.
    EXPECT_EQ(store.np, 1);  // counts as they were when the read began
    EXPECT_EQ(store.ns, 1);
    EXPECT_FALSE(store.time);
    EXPECT_FALSE(store.SFBusy);
    EXPECT_TRUE(host.spinsEnabled);
    EXPECT_FALSE(host.drawGraphEnabled);
    EXPECT_EQ(host.operation, "");
}

TEST_F(Reader, TimeFrames) {
    struct Case {
        const char* start;
        const char* end;
        const char* step;
        std::uint32_t ntime;
    };
    // 10/3 rounds up to 4 steps, and the times run past the end to 12. An end half a step below
    // start reads with no steps, while one a full step below is refused.
    const Case cases[] = {
        {"0", "10", "3", 4}, {"0", "1", "0.1", 10}, {"1", "0.5", "1", 0}, {"0", "0", "1", 0},
        {"0", "10", "0.5", 20}, {"-5", "5", "2.5", 4},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(runLines(modelLines(c.start, c.end, c.step, {}, {}, {}, {"s=1", "r=1"}))) << c.step;
        EXPECT_EQ(store.ntime, c.ntime) << c.start << " " << c.end << " " << c.step;
    }
    ASSERT_TRUE(runLines(modelLines("0", "10", "3", {}, {}, {}, {"s=1", "r=1"})));
    EXPECT_EQ(*store.time, (std::vector<double>{0, 3, 6, 9, 12}));
}

// Where the system's decimal separator is a comma, numbers written with it
// read, and so do models written with ".".
TEST_F(Reader, NumbersInTheSystemFormatOrWithAPoint) {
    store.numberFormat = NumberFormat{','};
    ASSERT_TRUE(runLines(with(with(sample(), 2, "[*]TIMESTEP=2,5"), 6, "[*]inflow=/-+-/0=1,5/10=2")));
    EXPECT_EQ(store.timestep, 2.5);
    EXPECT_EQ(store.LF_V[0], (std::vector<double>{1.5, 2}));
    ASSERT_TRUE(runLines(sample()));
    EXPECT_EQ(store.timestep, 0.5);
    // ';' is neither separator, so the time step fails to read.
    EXPECT_FALSE(runLines(with(sample(), 2, "[*]TIMESTEP=0;5")));
}

TEST_F(Reader, LinesAreReadInNormalForm) {
    // Spaces and letter case are removed before matching. The second line reads as the end time
    // though its name has letters around endtime, and y is listed before the a and b it uses.
    const std::vector<std::string> l{"[*]STARTTIME = 0", "[*]xendtimex=2", "[*]TimeStep=1", "Constant_Elements",
                               "[*] K = 2", "LISTED_ELEMENTS", "INTERMEDIATE_ELEMENTS", "[*]Y = A/(1+B)",
                               "[*]A=1", "[*]B=K", "STATE_ELEMENTS", "[*] Stock = 100",
                               "[**]rate of stock = -Stock/10", "[*]odd=1"};
    ASSERT_TRUE(runLines(l)) << (host.messages.empty() ? "" : host.messages[0]);
    EXPECT_EQ(store.paramname[1], "k");
    EXPECT_EQ(store.varparamex[1], "a/(1+b)");
    EXPECT_EQ(store.statename[1], "stock");
    EXPECT_EQ(store.ratename[1], "rateofstock");
    EXPECT_EQ(store.ns, 1);  // the odd last line of the state section is ignored
    // y = a/(1+b) with b = k = 2 is 1/3, seen to four decimals at each of the three times.
    EXPECT_EQ(valuesOf(store, "y"), (std::vector<double>{0.3333, 0.3333, 0.3333}));
}

TEST_F(Reader, EmptySectionsReadAndRun) {
    ASSERT_TRUE(runLines(modelLines("0", "2", "1", {}, {}, {}, {})));
    EXPECT_EQ(store.ntime, 2u);
    ASSERT_TRUE(runLines(modelLines("0", "2", "1", {"k=1"}, {}, {}, {})));
    ASSERT_TRUE(runLines(modelLines("0", "2", "1", {}, {"f=/---/1=4"}, {}, {})));
    EXPECT_EQ(valuesOf(store, "f"), (std::vector<double>{0, 4, 0}));
    // Seven state lines make three state and rate pairs, and the unpaired seventh is dropped.
    auto seven = modelLines("0", "1", "1", {}, {}, {}, {"a=1", "ra=0", "b=2", "rb=0", "c=3", "rc=0", "d=4"});
    ASSERT_TRUE(runLines(seven));
    EXPECT_EQ(store.ns, 3);
}

TEST_F(Reader, ModelFileOnDisk) {
    const std::string path = ::testing::TempDir() + "reader_model.ptm";
    // readtextmodel reads the path in store.modelfile. exitRUN is cleared first so that only a
    // failure sets it.
    stream::writeFileAtomic(path, encodeModelFile(sample()));
    store.modelfile = path;
    store.exitRUN = false;
    eng.readtextmodel();
    EXPECT_FALSE(store.exitRUN);
    EXPECT_EQ(store.ntime, 20u);

    struct Damage {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    auto good = encodeModelFile(sample());
    // Each damaged file, whether cut short, empty or with an out-of-range count or length, must
    // set exitRUN and give just kModelFileError.
    const Damage damages[] = {
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 40)},
        {"wrong tag", {2, 1, 9}},
        {"huge length", {2, 1, 12, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}},
        {"huge count", {4, 0xFF, 0xFF, 0xFF, 0x7F, 6, 1, 'a'}},
        {"negative count", {2, 0xFF}},
        {"empty file", {}},
    };
    for (const auto& d : damages) {
        stream::writeFileAtomic(path, d.bytes);
        host.messages.clear();
        store.exitRUN = false;
        eng.readtextmodel();
        EXPECT_TRUE(store.exitRUN) << d.what;
        EXPECT_EQ(host.messages, std::vector<std::string>{kModelFileError}) << d.what;
    }
    // A missing file gives the same single message.
    store.modelfile = ::testing::TempDir() + "no-such-model.ptm";
    host.messages.clear();
    eng.readtextmodel();
    EXPECT_EQ(host.messages, std::vector<std::string>{kModelFileError});
    std::remove(path.c_str());
}

TEST(ModelFile, EncodesCountThenStrings) {
    const auto bytes = encodeModelFile({"ab", ""});
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{2, 2, 6, 2, 'a', 'b', 18, 0, 0, 0, 0}));
}

// Plain text models as the runner reads them: "\n" or "\r\n" ends a line, a
// last line may go without, and a byte order mark before the first is dropped.
TEST(ModelFile, PlainTextLines) {
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"\n\nb", {"", "", "b"}},
        {"\xEF\xBB\xBF[*]x=1\r", {"[*]x=1"}},
        {"a\rb\n", {"a\rb"}},
    };
    // A "\r" inside a line is kept, while one ending the text is dropped.
    for (const auto& c : cases) EXPECT_EQ(decodePlainTextModel(c.text).strings(), c.lines) << c.text;
}

// The lines of a model are held in one buffer and put into normal form in place.
TEST(ModelFile, LinesInOneBufferTakeTheNormalForm) {
    ModelLines lines(std::vector<std::string>{"[*] Stock = 100", "", "CONSTANT_ELEMENTS", "  "});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "[*] Stock = 100");
    // Normal form strips every space and lowercases, so a line of spaces becomes empty. Encoding
    // and decoding then give the same lines back.
    lines.toNormalForm();
    EXPECT_EQ(lines.strings(), (std::vector<std::string>{"[*]stock=100", "", "constant_elements", ""}));
    EXPECT_EQ(decodeModelLines(encodeModelFile(lines)).strings(), lines.strings());
    // decodeModelLines reports damage by throwing StreamError rather than through a message.
    EXPECT_THROW(decodeModelLines({2, 0xFF}), stream::StreamError);
}

// A model of a million empty lines (two bytes each in the file) is held in
// a small multiple of its file, not as a string object a line.
TEST(ModelFile, ManyEmptyLinesStayWithinAMultipleOfTheFile) {
    const std::int32_t count = 1'000'000;
    std::vector<std::uint8_t> bytes = {4};
    // The million is appended low byte first, as four bytes after the leading byte.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(count >> shift));
    for (std::int32_t i = 0; i < count; ++i) bytes.insert(bytes.end(), {6, 0});
    const auto before = quelta::testing::heapInUse();
    const ModelLines lines = decodeModelLines(bytes);
    const auto after = quelta::testing::heapInUse();
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(lines[count - 1], "");
    // heapInUse may give no reading. The bound, three times a file of about two million bytes, is
    // only checked when both readings exist.
    if (before && after) {
        EXPECT_LT(*after - *before, 3 * bytes.size());
    }
}
