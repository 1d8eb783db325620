// The rich text reader on arbitrary bytes. The text it takes out, written as
// rich text again, must read back the same (the text window saves what it read).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "editor/rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelta::editor;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)isRtf(bytes);
    const std::string text = readRtf(bytes);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    // A carriage return inside a line is written as a line break.
    std::string expected = text;
    for (char& c : expected)
        if (c == '\r') c = '\n';
    const std::string written = writeRtf(lines, RtfFont{});
    if (!isRtf(written) || readRtf(written) != expected) std::abort();
    return 0;
}
