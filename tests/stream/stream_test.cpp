/*
 * Checks the tagged value stream. ValueWriter puts a one-byte tag before each integer, string,
 * float or boolean and picks the smallest form that holds the value. ValueReader reads values back
 * from bytes in memory or from an InputFile, and accepts some tags for a type other than the one
 * written. The float form is the 10-byte extended number of extended.h, decoded with rounding to
 * nearest even. Every read failure is a StreamError whose message is kStreamReadError for data cut
 * short and kInvalidPropertyValue for a tag of the wrong kind.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "stream/extended.h"
#include "stream/file_io.h"
#include "stream/value_stream.h"

using namespace quelta::stream;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes integerBytes(std::int32_t v) {
    ValueWriter w;
    w.writeInteger(v);
    return w.take();
}

Bytes stringBytes(const std::string& s) {
    ValueWriter w;
    w.writeString(s);
    return w.take();
}

// Returns the error text, or "no error" when read does not throw, so a case that wrongly succeeds
// shows up as a message mismatch.
std::string readError(const Bytes& b, const std::function<void(ValueReader&)>& read) {
    ValueReader r(b);
    try {
        read(r);
    } catch (const StreamError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

// Tag 2 holds one byte, tag 3 two and tag 4 four, each little-endian. For example, 128 is past the
// signed byte range of -128 to 127, so it takes tag 3 with bytes 0x80, 0x00.
TEST(ValueWriter, IntegerTakesTheSmallestForm) {
    struct Case {
        std::int32_t value;
        Bytes bytes;
    };
    const Case cases[] = {
        {0, {2, 0}},
        {127, {2, 0x7F}},
        {-128, {2, 0x80}},
        {128, {3, 0x80, 0x00}},
        {-129, {3, 0x7F, 0xFF}},
        {32767, {3, 0xFF, 0x7F}},
        {-32768, {3, 0x00, 0x80}},
        {32768, {4, 0x00, 0x80, 0x00, 0x00}},
        {-32769, {4, 0xFF, 0x7F, 0xFF, 0xFF}},
        {std::numeric_limits<std::int32_t>::min(), {4, 0, 0, 0, 0x80}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(integerBytes(c.value), c.bytes) << c.value;
        const Bytes b = integerBytes(c.value);
        ValueReader r(b);
        EXPECT_EQ(r.readInteger(), c.value);
        // atEnd after one readInteger shows the reader took exactly the bytes the writer produced.
        EXPECT_TRUE(r.atEnd());
    }
}

TEST(ValueWriter, StringTagFollowsItsEncodedLengths) {
    struct Case {
        std::string text;
        std::uint8_t tag;
    };
    const Case cases[] = {
        {"", vaWString},
        {"abc", vaString},
        {std::string(255, 'x'), vaString},
        {std::string(256, 'x'), vaLString},
        {"\xC4\x90\xC3\xA3 c\xC3\xB3 t\xE1\xBB\x87p:", vaUTF8String},  // "Đã có tệp:" 15 bytes < 20
        {"\xE1\xBB\x87\xE1\xBB\x87", vaWString},                        // two 3-byte letters: 6 >= 4
        {"\xC3\xA9", vaWString},                                        // one 2-byte letter: 2 >= 2
    };
    for (const auto& c : cases) {
        const Bytes b = stringBytes(c.text);
        ASSERT_FALSE(b.empty());
        EXPECT_EQ(b[0], c.tag) << c.text;
        ValueReader r(b);
        EXPECT_EQ(r.readString(), c.text);
        EXPECT_TRUE(r.atEnd());
    }
    // Tag 18 with a four-byte length of 0, so even an empty string takes five bytes.
    EXPECT_EQ(stringBytes(""), (Bytes{18, 0, 0, 0, 0}));
    // Tag 6 has a one-byte length, so "ab" needs just four bytes in all.
    EXPECT_EQ(stringBytes("ab"), (Bytes{6, 2, 'a', 'b'}));
    const Bytes long256 = stringBytes(std::string(256, 'x'));
    // Tag 12 has a four-byte little-endian length: 256 is 0x00000100, giving the bytes 0, 1, 0, 0.
    EXPECT_EQ(Bytes(long256.begin(), long256.begin() + 5), (Bytes{12, 0, 1, 0, 0}));
    // Under tag 18 the length counts 16-bit units and each unit is stored little-endian: é is one
    // unit, 0xE9 0x00.
    EXPECT_EQ(stringBytes("\xC3\xA9"), (Bytes{18, 1, 0, 0, 0, 0xE9, 0x00}));
}

TEST(ValueReader, SingleByteStringsUseTheCodePage) {
    const Bytes b{6, 3, 'a', 0xE9, 0x80};
    ValueReader r(b);
    EXPECT_EQ(r.readString(), "a\xC3\xA9\xE2\x82\xAC");  // a, é, €
}

TEST(ValueWriter, FloatIsTheTenByteExtendedForm) {
    ValueWriter w;
    w.writeFloat(1.0);
    // 1.0 is stored with an explicit integer bit, a mantissa of 0x8000000000000000, and the
    // exponent 0x3FFF.
    EXPECT_EQ(w.bytes(), (Bytes{5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
    ValueWriter m;
    m.writeFloat(-2.5);
    // -2.5 is -1.25 × 2^1: the mantissa 0xA000000000000000, the exponent 0x3FFF + 1 = 0x4000, and
    // the sign bit set, which gives 0xC000 and the low-first bytes 0x00, 0xC0.
    EXPECT_EQ(m.bytes(), (Bytes{5, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}));
}

TEST(Extended, EveryKindOfDoubleRoundTrips) {
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             0.1,
                             -1e300,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min() * 12345,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (const double v : values) {
        const auto e = encodeExtended(v);
        const auto back = decodeExtended(e.data());
        ASSERT_TRUE(back.has_value()) << v;
        // Comparing bits rather than values keeps -0.0 apart from 0.0 and checks the exact
        // subnormals; NaN is tested apart because NaN never compares equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(v)) << v;
    }
    const auto nan = decodeExtended(encodeExtended(std::nan("")).data());
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));
}

TEST(Extended, ExtraPrecisionRoundsToNearestEven) {
    // 1 + 2^-53 exactly (a tie) rounds down to 1; 1 + 2^-53 + 2^-63 rounds up.
    std::array<std::uint8_t, 10> tie{0x00, 0x04, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(*decodeExtended(tie.data()), 1.0);
    // 0x401 is above the half, so the value rounds up to the next double, 1 + 2^-52.
    std::array<std::uint8_t, 10> above{0x01, 0x04, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(*decodeExtended(above.data()), 1.0 + 0x1p-52);
    // Far beyond the double range, and an unnormal (integer bit clear).
    std::array<std::uint8_t, 10> huge{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F - 1};
    // An exponent far past the double range gives nullopt rather than infinity.
    EXPECT_FALSE(decodeExtended(huge.data()).has_value());
    std::array<std::uint8_t, 10> unnormal{0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x3F};
    // A mantissa with the integer bit clear is refused, which gives nullopt.
    EXPECT_FALSE(decodeExtended(unnormal.data()).has_value());
    // Below the double range flushes to zero.
    std::array<std::uint8_t, 10> tiny{0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00};
    // An exponent of 1 lies far below even the smallest double subnormal, so it flushes to 0.0.
    EXPECT_EQ(*decodeExtended(tiny.data()), 0.0);
}

TEST(ValueReader, FloatAcceptsDoublesAndIntegers) {
    // Tag 21 is a raw double in 8 little-endian bytes; readFloat also turns the integer tags 19,
    // 2, 3 and 4 into doubles.
    Bytes b{21};
    const auto bits = std::bit_cast<std::uint64_t>(2.75);
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    b.insert(b.end(), {19, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00});  // 2^32
    b.insert(b.end(), {2, 0xFB});                                              // -5
    b.insert(b.end(), {3, 0x00, 0x01});                                        // 256
    b.insert(b.end(), {4, 0x00, 0x00, 0x01, 0x00});                            // 65536
    ValueReader r(b);
    EXPECT_EQ(r.readFloat(), 2.75);
    EXPECT_EQ(r.readFloat(), 4294967296.0);
    EXPECT_EQ(r.readFloat(), -5.0);
    EXPECT_EQ(r.readFloat(), 256.0);
    EXPECT_EQ(r.readFloat(), 65536.0);
    EXPECT_TRUE(r.atEnd());
}

TEST(ValueReader, FailuresNameTheirKind) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::function<void(ValueReader&)> read;
        std::string message;
    };
    // A read that runs past the bytes, including a length larger than what is left, gives
    // kStreamReadError; a tag of the wrong kind gives kInvalidPropertyValue. Tag 19, an 8-byte
    // integer, is refused by readInteger.
    const Case cases[] = {
        {"empty integer", {}, [](ValueReader& r) { r.readInteger(); }, kStreamReadError},
        {"cut integer", {3, 0x01}, [](ValueReader& r) { r.readInteger(); }, kStreamReadError},
        {"string as integer", {6, 0}, [](ValueReader& r) { r.readInteger(); }, kInvalidPropertyValue},
        {"int64 as integer", {19, 0, 0, 0, 0, 0, 0, 0, 0}, [](ValueReader& r) { r.readInteger(); },
         kInvalidPropertyValue},
        {"integer as string", {2, 1}, [](ValueReader& r) { r.readString(); }, kInvalidPropertyValue},
        {"cut string", {6, 5, 'a'}, [](ValueReader& r) { r.readString(); }, kStreamReadError},
        {"huge lstring", {12, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, [](ValueReader& r) { r.readString(); },
         kStreamReadError},
        {"huge wstring", {18, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}, [](ValueReader& r) { r.readString(); },
         kStreamReadError},
        {"huge utf8", {20, 0xFF, 0xFF, 0xFF, 0xFF}, [](ValueReader& r) { r.readString(); }, kStreamReadError},
        {"integer as boolean", {2, 1}, [](ValueReader& r) { r.readBoolean(); }, kInvalidPropertyValue},
        {"string as float", {6, 0}, [](ValueReader& r) { r.readFloat(); }, kInvalidPropertyValue},
        {"cut extended", {5, 0, 0, 0}, [](ValueReader& r) { r.readFloat(); }, kStreamReadError},
        {"variant of tag 7", {7}, [](ValueReader& r) { r.readVariant(); }, kStreamReadError},
        {"variant of tag 1", {1}, [](ValueReader& r) { r.readVariant(); }, kStreamReadError},
    };
    for (const auto& c : cases) EXPECT_EQ(readError(c.bytes, c.read), c.message) << c.what;
}

TEST(ValueReader, VariantTellsTheKinds) {
    ValueWriter w;
    w.writeInteger(-7);
    w.writeFloat(0.5);
    w.writeString("abc");
    w.writeBoolean(true);
    w.writeBoolean(false);
    Bytes b = w.take();
    // Raw tags 0 and 13 both read as Empty, and tag 19 followed by eight bytes reads as the int64
    // value 1.
    b.insert(b.end(), {0, 13, 19, 1, 0, 0, 0, 0, 0, 0, 0});
    ValueReader r(b);
    EXPECT_EQ(std::get<std::int64_t>(r.readVariant()), -7);
    EXPECT_EQ(std::get<double>(r.readVariant()), 0.5);
    EXPECT_EQ(std::get<std::string>(r.readVariant()), "abc");
    EXPECT_EQ(std::get<bool>(r.readVariant()), true);
    EXPECT_EQ(std::get<bool>(r.readVariant()), false);
    EXPECT_TRUE(std::holds_alternative<Empty>(r.readVariant()));
    EXPECT_TRUE(std::holds_alternative<Empty>(r.readVariant()));
    EXPECT_EQ(std::get<std::int64_t>(r.readVariant()), 1);
    EXPECT_TRUE(r.atEnd());
}

// A reader over a file reads it through a window: values across the window's
// edges and longer than it read as from the bytes in memory, and a file cut
// short fails where the bytes would.
TEST(ValueReader, FileReadsAsTheBytes) {
    ValueWriter w;
    std::vector<std::string> strings;
    // 3000 strings whose lengths cycle from 0 to 299, then a 200000-byte string and a UTF-8 one,
    // so values fall across the file window's edges and one is longer than it.
    for (int i = 0; i < 3000; ++i) strings.push_back(std::string(static_cast<std::size_t>(i % 300), 'a' + i % 26));
    strings.push_back(std::string(200000, 'L'));
    strings.push_back("t\xE1\xBB\x87p");
    for (const auto& s : strings) {
        w.writeString(s);
        w.writeFloat(static_cast<double>(s.size()) / 7);
        w.writeInteger(static_cast<std::int32_t>(s.size()) * 1000);
    }
    const Bytes bytes = w.take();
    const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "-window.bin";
    // The whole file, a file one byte short, and one cut at 70000 bytes, partway through the
    // values.
    for (const std::size_t cut : {bytes.size(), bytes.size() - 1, std::size_t{70000}}) {
        writeFileAtomic(path, bytes.data(), cut);
        const Bytes head(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        InputFile file(path);
        ValueReader fromFile(file), fromBytes(head);
        auto next = [](ValueReader& r) {
            const std::string s = r.readString();
            return s + "|" + std::to_string(r.readFloat()) + "|" + std::to_string(r.readInteger());
        };
        for (std::size_t i = 0; i < strings.size(); ++i) {
            std::string a, b;
            try {
                b = next(fromBytes);
            } catch (const StreamError&) {
                // Wherever the bytes in memory fail, the file must fail at the same value.
                EXPECT_THROW(next(fromFile), StreamError) << cut;
                break;
            }
            a = next(fromFile);
            ASSERT_EQ(a, b) << "value " << i << ", file of " << cut << " bytes";
            // The position and the bytes remaining must agree after every value, not just the
            // values read.
            ASSERT_EQ(fromFile.position(), fromBytes.position());
            ASSERT_EQ(fromFile.remaining(), fromBytes.remaining());
        }
        EXPECT_EQ(fromFile.atEnd(), fromBytes.atEnd());
    }
    std::remove(path.c_str());
}
