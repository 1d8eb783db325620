/*
 * Keeps all of a model's lines in one text buffer, with ends_ holding the offset where each line
 * stops; line i runs from the previous end to its own. The vector constructor sizes both buffers
 * once before appending.
 */
#include "engine/model_lines.h"
#include "stream/ascii.h"

#include <limits>
#include <stdexcept>

namespace quelta::engine {

ModelLines::ModelLines(const std::vector<std::string>& lines) {
    std::size_t bytes = 0;
    for (const auto& l : lines) bytes += l.size();
    reserve(lines.size(), bytes);
    for (const auto& l : lines) push_back(l);
}

void ModelLines::reserve(std::size_t lines, std::size_t textBytes) {
    ends_.reserve(lines);
    text_.reserve(textBytes);
}

// Comparing against the 32-bit limit minus the current size keeps every end representable; on
// failure it throws before appending, so the buffer is unchanged.
void ModelLines::push_back(std::string_view line) {
    if (line.size() > std::numeric_limits<std::uint32_t>::max() - text_.size())
        throw std::length_error("model text too long");
    text_.append(line);
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
}

std::vector<std::string> ModelLines::strings() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
    return out;
}

void ModelLines::toNormalForm() {
    std::size_t from = 0, to = 0;
    // One forward pass where `to` never passes `from`, so no unread text is overwritten. Example:
    // text "A bC" with ends 3,4 becomes "abc" with ends 2,3.
    for (std::uint32_t& end : ends_) {
        for (; from < end; ++from) {
            char c = text_[from];
            if (c == ' ') continue;
            text_[to++] = stream::lowerAscii(c);
        }
        end = static_cast<std::uint32_t>(to);
    }
    text_.resize(to);
}

}  // namespace quelta::engine
