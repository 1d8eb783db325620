#pragma once
// Letter case in ASCII only: model names, file extensions and the file
// formats' keywords compare without case for A-Z, and every other byte (the
// code page's letters, UTF-8) is kept as it is.
#include <string>
#include <string_view>

namespace quelta::stream {

constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lowerAscii(std::string text) {
    for (char& c : text) c = lowerAscii(c);
    return text;
}

// The extension of the file name in `path`, with its dot, in lower case: from
// the last dot after the last '/'; empty when there is none.
inline std::string lowerExtension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return lowerAscii(std::string(path.substr(dot)));
}

}  // namespace quelta::stream
