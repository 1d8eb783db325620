#pragma once
// Rich text (RTF) of plain text: the writer puts lines into one font, one
// paragraph per line; the reader takes the text back out of any RTF document.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelta::editor {

struct RtfFont {
    std::string name = "Times New Roman";  // UTF-8
    int halfPoints = 24;  // 12 pt
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::optional<std::uint32_t> rgb;  // 0xRRGGBB text colour
};

// Paragraphs are separated by \par, so text split at '\n' reads back exactly.
// Lines are UTF-8; characters outside the single-byte code page go as \uN.
std::string writeRtf(const std::vector<std::string>& lines, const RtfFont& font);
// The same document in pieces, for one written as it is made: its opening,
// each line appended to `out` (the first with `first` set), and its end.
std::string rtfBegin(const RtfFont& font);
void rtfLine(std::string& out, std::string_view line, bool first);
std::string rtfEnd();

// Whether the bytes look like an RTF document ("{\rtf" after optional blanks).
bool isRtf(std::string_view bytes);

// The text of an RTF document as UTF-8, paragraphs and line breaks as '\n'.
// Skips font, colour and style tables, pictures, \* destinations and the like.
// Never fails: damaged input yields the text that could be taken out of it.
std::string readRtf(std::string_view bytes);

}  // namespace quelta::editor
