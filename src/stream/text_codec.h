#pragma once
// Text held as UTF-8 in the core; the files count UTF-16 code units.
#include <cstddef>
#include <string>
#include <string_view>

namespace quelta::stream {

// Invalid UTF-8 sequences count (and convert) as U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);
// Re-encodes text so that it is valid UTF-8 (invalid bytes become U+FFFD).
std::string sanitizeUtf8(std::string_view utf8);
// Bytes of the single-byte code page (Windows-1252) to UTF-8.
std::string cp1252ToUtf8(std::string_view bytes);

// Number of bytes of the first `units` UTF-16 code units of `utf8` (clamped to its length).
std::size_t utf8PrefixBytesForUnits(std::string_view utf8, std::size_t units);

}  // namespace quelta::stream
