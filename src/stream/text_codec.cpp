/*
 * Converts between UTF-8, UTF-16 and Windows-1252 without a library. decodeOne is the one UTF-8
 * reader: a malformed, truncated, overlong, surrogate or out-of-range sequence becomes U+FFFD and
 * consumes one byte, so every loop over it advances. appendUtf8 writes code points back as UTF-8.
 * The UTF-16 routines split and join surrogate pairs, and utf8PrefixBytesForUnits counts UTF-16
 * units the same way utf8ToUtf16 produces them.
 */
#include "stream/text_codec.h"

#include <array>
#include <cstdint>

namespace quelta::stream {

namespace {

// Decodes one code point at `i`; advances `i`. Returns U+FFFD for malformed input.
char32_t decodeOne(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    // Lead bytes 110xxxxx, 1110xxxx and 11110xxx start sequences of two, three and four bytes. A
    // stray continuation byte, or a byte from 0xF8 up, falls to the else branch.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the input yields U+FFFD for its lead byte; each remaining
    // byte is then read on its own.
    if (i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum per length rejects overlong forms. For example, C0 80 decodes to 0, below 0x80,
    // so it yields U+FFFD for C0 and then another for the lone 80.
    static constexpr std::array<char32_t, 5> minimum{0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // The input size is an upper bound, because no UTF-8 sequence gives more UTF-16 units than it
    // has bytes.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = decodeOne(utf8, i);
        // For example, U+1F600 gives v = 0xF600, so the pair is 0xD83D, 0xDE00.
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A high surrogate not followed by a low one, or a low one on its own, becomes U+FFFD.
            cp = 0xFFFD;  // lone surrogate
        }
        appendUtf8(out, cp);
    }
    return out;
}

std::string sanitizeUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // The output is valid UTF-8 and equals the input wherever the input was already valid.
    for (std::size_t i = 0; i < utf8.size();) appendUtf8(out, decodeOne(utf8, i));
    return out;
}

std::string cp1252ToUtf8(std::string_view bytes) {
    // 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes (kept as C1 controls).
    static constexpr std::array<char16_t, 32> high{
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        char32_t cp = b;
        // Bytes outside 0x80..0x9F, and the unassigned ones marked 0, are taken as the same code
        // point. For example, 0xE9 becomes U+00E9, two UTF-8 bytes.
        if (b >= 0x80 && b <= 0x9F && high[b - 0x80] != 0) cp = high[b - 0x80];
        appendUtf8(out, cp);
    }
    return out;
}

// Returns the byte length of the longest prefix whose UTF-16 length reaches `units`, never
// splitting a code point. For example, for "a" followed by a four-byte character, 2 units give 5
// bytes. A limit that falls inside a surrogate pair keeps the whole character, so for the
// character alone, 1 unit gives 4 bytes.
std::size_t utf8PrefixBytesForUnits(std::string_view utf8, std::size_t units) {
    std::size_t i = 0;
    std::size_t counted = 0;
    while (i < utf8.size() && counted < units) {
        const char32_t cp = decodeOne(utf8, i);
        counted += cp >= 0x10000 ? 2 : 1;
    }
    return i;
}

}  // namespace quelta::stream
