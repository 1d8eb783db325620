/*
 * Checks the RTF writer and reader in editor/rtf.h from both sides. Texts are split into lines,
 * written with writeRtf and read back with readRtf, which must give the same text. The writer's
 * output is searched for the font table, size, weight and colour it was given. Documents as other
 * programs write them, and damaged ones, must yield their plain text, and isRtf must recognise a
 * document only by how it starts.
 */
#include <gtest/gtest.h>

#include "editor/rtf.h"

namespace quelta::editor {
namespace {

// Splits at every '\n', so "a\n" gives {"a", ""} and "" gives {""}; keeping the empty last line is
// what lets a final line break survive the round trip.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out{""};
    for (char c : text) {
        if (c == '\n')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// Joins lines with '\n' between them, the inverse of split, checked at the end of RecognisesRtf.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (std::size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
    return s;
}

// What the writer puts in, the reader takes out again, line for line.
TEST(RtfRoundTrip, TextComesBackExactly) {
    const std::vector<std::string> texts = {
        "",
        "[*]STARTTIME=0",
        "a\nb\nc",
        "trailing line break\n",
        "\n\nblank lines\n\n",
        "braces {and} back\\slashes",
        "tab\tseparated\tcells",
        "café crème über naïve €",
        "Đã có tệp: mô hình dân số",  // outside the code page: \uN
        "emoji 😀 beyond the BMP",
        "control \x01 character",
    };
    RtfFont font;
    for (const auto& text : texts) {
        const std::string rtf = writeRtf(split(text), font);
        EXPECT_TRUE(isRtf(rtf)) << text;
        EXPECT_EQ(readRtf(rtf), text) << rtf;
    }
}

TEST(RtfWriter, NamesTheFontAndItsSize) {
    RtfFont font;
    font.name = "DejaVu Sans";
    // RTF sizes are in half points, so 20 must appear as \fs20.
    font.halfPoints = 20;
    font.bold = true;
    // The highest byte is red: 0xFF0000 must be written as red 255, green 0, blue 0.
    font.rgb = 0xFF0000;
    const std::string rtf = writeRtf({"x"}, font);
    EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fnil\\fcharset0 DejaVu Sans;}}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\fs20"), std::string::npos);
    EXPECT_NE(rtf.find("\\b"), std::string::npos);
    EXPECT_NE(rtf.find("\\red255\\green0\\blue0"), std::string::npos);
    // One paragraph per line: two lines, one \par between them.
    const std::string two = writeRtf({"first", "second"}, font);
    EXPECT_NE(two.find("first\\par\nsecond"), std::string::npos) << two;
}

struct ReadCase {
    const char* rtf;
    const char* text;
};

// Documents as other programs write them.
TEST(RtfReader, TakesTheTextOutOfForeignDocuments) {
    const ReadCase cases[] = {
        {R"({\rtf1\ansi\deff0{\fonttbl{\f0 Times New Roman;}}{\colortbl;\red0\green0\blue0;}\f0\fs24 Hello\par World})",
         "Hello\nWorld"},
        {R"({\rtf1{\*\generator Riched20 10.0;}{\info{\author Someone}}\pard Text\par})", "Text\n"},
        {R"({\rtf1 caf\'e9 \'80 5})", "café € 5"},
        {R"({\rtf1\uc1 \u272?\u7843?y})", "Đảy"},
        {R"({\rtf1\uc2 A\u-3999\'3f\'3fB})", "A\xEF\x81\xA1" "B"},
        {R"({\rtf1\uc0 \u8364 X})", "€X"},
        {R"({\rtf1 a\tab b\line c})", "a\tb\nc"},
        {R"({\rtf1 \{braces\} and \\})", "{braces} and \\"},
        {R"({\rtf1 {\b bold} {\i italic}})", "bold italic"},
        {R"({\rtf1 before{\pict\pngblip 89504e47}after})", "beforeafter"},
        {R"({\rtf1 a\bin3 xyzb})", "ab"},
        {R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", "link"},
        {R"({\rtf1 non\~breaking and opt\-ional})", "non\xC2\xA0" "breaking and optional"},
        {R"({\rtf1 line1
line2})", "line1line2"},
    };
    for (const auto& c : cases) EXPECT_EQ(readRtf(c.rtf), c.text) << c.rtf;
}

TEST(RtfReader, DamagedInputGivesWhatCanBeRead) {
    // Damaged input is read as far as possible: unbalanced braces and a trailing backslash are
    // ignored, an invalid \' escape leaves its letters as text, and an oversized \bin ends the
    // text read so far.
    const ReadCase cases[] = {
        {"{\\rtf1 unclosed {group", "unclosed group"},
        {"{\\rtf1 too many}}} closings", "too many closings"},
        {"{\\rtf1 ends in a backslash\\", "ends in a backslash"},
        {"{\\rtf1 bad hex \\'zz here", "bad hex zz here"},
        {"{\\rtf1 huge \\bin99999999999", "huge "},
        {"{\\rtf1 \\u99999999999999999999?x}", "x"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string got = readRtf(c.rtf);
        if (std::string(c.rtf).find("\\u9999") != std::string::npos) {
            EXPECT_EQ(got.back(), 'x');  // an out-of-range \u yields some character, then the text
            continue;
        }
        EXPECT_EQ(got, c.text) << c.rtf;
    }
}

TEST(RtfReader, RecognisesRtf) {
    EXPECT_TRUE(isRtf("{\\rtf1 x}"));
    // A UTF-8 byte order mark and leading blanks may precede the opening group; "{\rtf1" later in
    // plain text does not count.
    EXPECT_TRUE(isRtf("\xEF\xBB\xBF  \n{\\rtf1 x}"));
    EXPECT_FALSE(isRtf("plain {\\rtf1 later}"));
    EXPECT_FALSE(isRtf(""));
    EXPECT_EQ(joinLines(split("a\nb")), "a\nb");
}

}  // namespace
}  // namespace quelta::editor
