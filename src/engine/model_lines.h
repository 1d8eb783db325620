#pragma once
// The lines of a text model in one buffer: a model of many short lines costs
// its text and four bytes a line, not a string object each, so that reading
// a large file stays within a small multiple of the file's size.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelta::engine {

class ModelLines {
public:
    ModelLines() = default;
    explicit ModelLines(const std::vector<std::string>& lines);

    void reserve(std::size_t lines, std::size_t textBytes);
    // Throws std::length_error when the text would pass 4 GiB.
    void push_back(std::string_view line);
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t i) const {
        const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }
    std::vector<std::string> strings() const;

    // Every line in the normal form (ASCII capitals lowered, blanks removed), in place.
    void toNormalForm();

private:
    std::string text_;
    std::vector<std::uint32_t> ends_;  // where each line's text ends in text_
};

}  // namespace quelta::engine
