#include "editor/rtf.h"

#include <array>
#include <cstdio>
#include <limits>

#include "stream/text_codec.h"

namespace quelta::editor {

namespace {

// Windows-1252 at 0x80..0x9F; 0 where the code page has no character.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The code page byte of a UTF-16 unit, or -1.
int cp1252Byte(char16_t u) {
    // ASCII and 0xA0..0xFF are the same byte in the code page as their Unicode unit; only the
    // 0x80..0x9F table slots need a lookup.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (std::size_t i = 0; i < kCp1252High.size(); ++i)
        if (kCp1252High[i] == u && u != 0) return static_cast<int>(0x80 + i);
    return -1;
}

char16_t cp1252Unit(unsigned char b) {
    // Bytes outside 0x80..0x9F map to the unit of the same value; a table slot of 0 gives U+FFFD
    // instead.
    if (b < 0x80 || b >= 0xA0) return b;
    const char16_t u = kCp1252High[b - 0x80];
    return u ? u : 0xFFFD;
}

void appendHex(std::string& out, int byte) {
    char buf[8];
    // The mask keeps exactly two hex digits, so a byte of 0xE9 is written as \'e9.
    std::snprintf(buf, sizeof buf, "\\'%02x", byte & 0xFF);
    out += buf;
}

void appendText(std::string& out, std::string_view utf8) {
    const std::u16string units = stream::utf8ToUtf16(utf8);
    for (const char16_t u : units) {
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == '\r' || u == '\n') {
            // CR and LF each become \line, so a CRLF inside one line gives two breaks.
            out += "\\line ";
        } else if (u < 0x20) {
            appendHex(out, u);
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (const int b = cp1252Byte(u); b >= 0) {
            appendHex(out, b);
        } else {
            // Signed 16-bit as RTF wants it, then the one fallback character.
            out += "\\u" + std::to_string(static_cast<std::int16_t>(u)) + "?";
        }
    }
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Destinations whose text is not part of the document.
bool isSkippedDestination(std::string_view w) {
    // Checked only for a control word right after '{' (see controlWord), so the same word
    // elsewhere is just an unknown word and is ignored.
    static constexpr std::string_view kSkipped[] = {
        "fonttbl",   "colortbl",     "stylesheet",  "info",         "pict",       "object",
        "header",    "headerl",      "headerr",     "headerf",      "footer",     "footerl",
        "footerr",   "footerf",      "footnote",    "fldinst",      "listtable",  "listoverridetable",
        "revtbl",    "rsidtbl",      "generator",   "themedata",    "colorschememapping",
        "latentstyles", "datastore", "xmlnstbl",    "filetbl",      "pgdsctbl",   "mmathPr",
        "bkmkstart", "bkmkend",      "nonshppict",  "shpinst",      "private",    "annotation",
        "atnid",     "atnauthor",    "template",    "userprops",    "docvar",     "passwordhash",
        "ftnsep",    "ftnsepc",      "aftnsep",     "aftnsepc",     "blipuid",    "wgrffmtfilter"};
    for (const auto& s : kSkipped)
        if (w == s) return true;
    return false;
}

// Pushed at each '{' and popped at '}', so skip and uc reach only the group that set them and the
// groups inside it.
struct GroupState {
    bool skip = false;
    int uc = 1;  // fallback characters after \uN
};

class RtfReader {
public:
    explicit RtfReader(std::string_view in) : in_(in) {}

    std::string run() {
        std::vector<GroupState> stack;
        GroupState state;
        bool groupStart = false;  // the previous token opened a group
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                stack.push_back(state);
                groupStart = true;
                continue;
            }
            if (c == '}') {
                ++pos_;
                // An unmatched '}' is ignored, and the current state stays as it is.
                if (!stack.empty()) {
                    state = stack.back();
                    stack.pop_back();
                }
                groupStart = false;
                continue;
            }
            if (c == '\\') {
                controlToken(state, groupStart);
                groupStart = false;
                continue;
            }
            ++pos_;
            groupStart = false;
            // Raw line ends in RTF source are only layout; breaks come from \par, \line and the
            // like.
            if (c == '\r' || c == '\n') continue;
            emitByte(state, static_cast<unsigned char>(c));
        }
        return stream::utf16ToUtf8(out_);
    }

private:
    void emitUnit(const GroupState& s, char16_t u) {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        if (!s.skip) out_ += u;
    }
    void emitByte(const GroupState& s, unsigned char b) { emitUnit(s, cp1252Unit(b)); }

    void controlToken(GroupState& state, bool groupStart) {
        ++pos_;  // the backslash
        // A backslash as the last byte is dropped.
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        if (!isLetter(c)) {
            ++pos_;
            controlSymbol(state, c, groupStart);
            return;
        }
        // A control word stops at 32 letters; any letters after that are read as plain text.
        const std::size_t start = pos_;
        while (pos_ < in_.size() && isLetter(in_[pos_]) && pos_ - start < 32) ++pos_;
        const std::string_view word = in_.substr(start, pos_ - start);
        bool hasNumber = false;
        long long number = 0;
        bool negative = false;
        if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && isDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && isDigit(in_[pos_])) {
            hasNumber = true;
            // Digits after the value passes 10^9 are still consumed but not added, so huge
            // parameters stop growing instead of overflowing.
            if (number < 1'000'000'000LL) number = number * 10 + (in_[pos_] - '0');
            ++pos_;
        }
        if (negative) number = -number;
        // One space after a control word is its delimiter and is not text.
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        controlWord(state, word, hasNumber, number, groupStart);
    }

    void controlSymbol(GroupState& state, char c, bool groupStart) {
        switch (c) {
            case '\\':
            case '{':
            case '}':
                emitUnit(state, static_cast<char16_t>(c));
                return;
            case '~':
                emitUnit(state, 0x00A0);
                return;
            case '_':
                emitUnit(state, '-');
                return;
            case '-':  // optional hyphen
                return;
            case '*':
                // \* hides the whole group only when it comes right after '{'.
                if (groupStart) state.skip = true;
                return;
            case '\'': {
                // A \' without two valid hex digits emits nothing, and the characters after it are
                // read as text.
                if (pos_ + 1 < in_.size()) {
                    const int hi = hexValue(in_[pos_]), lo = hexValue(in_[pos_ + 1]);
                    if (hi >= 0 && lo >= 0) {
                        pos_ += 2;
                        emitByte(state, static_cast<unsigned char>(hi * 16 + lo));
                        return;
                    }
                }
                return;
            }
            // A backslash before a raw line end is a paragraph break.
            case '\r':
            case '\n':
                emitUnit(state, '\n');
                return;
            default:
                return;
        }
    }

    void controlWord(GroupState& state, std::string_view w, bool hasNumber, long long n, bool groupStart) {
        if (groupStart && isSkippedDestination(w)) {
            state.skip = true;
            return;
        }
        if (w == "par" || w == "line" || w == "sect" || w == "page") {
            emitUnit(state, '\n');
        } else if (w == "tab") {
            emitUnit(state, '\t');
        } else if (w == "emdash") {
            emitUnit(state, 0x2014);
        } else if (w == "endash") {
            emitUnit(state, 0x2013);
        } else if (w == "bullet") {
            emitUnit(state, 0x2022);
        } else if (w == "lquote") {
            emitUnit(state, 0x2018);
        } else if (w == "rquote") {
            emitUnit(state, 0x2019);
        } else if (w == "ldblquote") {
            emitUnit(state, 0x201C);
        } else if (w == "rdblquote") {
            emitUnit(state, 0x201D);
        } else if (w == "uc" && hasNumber) {
            state.uc = n < 0 ? 0 : static_cast<int>(std::min<long long>(n, 16));
        } else if (w == "u" && hasNumber) {
            pendingSkip_ = 0;
            const long long v = n < 0 ? n + 65536 : n;
            emitUnit(state, static_cast<char16_t>(v & 0xFFFF));
            pendingSkip_ = state.uc;
        } else if (w == "bin" && hasNumber) {
            // Binary data: never text, skipped whole.
            const std::size_t len = n < 0 ? 0 : static_cast<std::size_t>(n);
            // \binN jumps over N bytes, stopping at the end of the input.
            pos_ += std::min(len, in_.size() - pos_);
        }
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    std::u16string out_;
    int pendingSkip_ = 0;  // fallback characters still to drop after \uN
};

}  // namespace

std::string rtfBegin(const RtfFont& font) {
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 ";
    appendText(out, font.name);
    out += ";}}\n";
    // The colour is entry 1 of the table (the empty entry 0 is left to the reader's default) and
    // \cf1 selects it. For example, 0x336699 gives \red51\green102\blue153.
    if (font.rgb) {
        const std::uint32_t c = *font.rgb;
        out += "{\\colortbl ;\\red" + std::to_string((c >> 16) & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) +
               "\\blue" + std::to_string(c & 0xFF) + ";}\n";
    }
    // A size of 0 or less falls back to 24 half-points.
    out += "\\viewkind4\\pard\\plain\\f0\\fs" + std::to_string(font.halfPoints > 0 ? font.halfPoints : 24);
    if (font.rgb) out += "\\cf1";
    if (font.bold) out += "\\b";
    if (font.italic) out += "\\i";
    if (font.underline) out += "\\ul";
    if (font.strikeOut) out += "\\strike";
    // The space ends the last control word, so text that starts with a letter or digit is not read
    // into it.
    out += ' ';
    return out;
}

void rtfLine(std::string& out, std::string_view line, bool first) {
    // \par goes before every line but the first, so n lines give n - 1 breaks and readRtf returns
    // them joined by '\n'. An empty vector gives an empty body.
    if (!first) out += "\\par\n";
    appendText(out, line);
}

std::string rtfEnd() { return "\n}\n"; }

std::string writeRtf(const std::vector<std::string>& lines, const RtfFont& font) {
    std::string out = rtfBegin(font);
    for (std::size_t i = 0; i < lines.size(); ++i) rtfLine(out, lines[i], i == 0);
    out += rtfEnd();
    return out;
}

bool isRtf(std::string_view bytes) {
    std::size_t i = 0;
    // A UTF-8 byte order mark is skipped before the leading blanks.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    return bytes.substr(i, 5) == "{\\rtf";
}

// Each call uses a new reader, so no state carries over between documents.
std::string readRtf(std::string_view bytes) { return RtfReader(bytes).run(); }

}  // namespace quelta::editor
