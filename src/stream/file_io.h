#pragma once
// Whole-file reads and atomic whole-file writes.
#include <cstdint>
#include <string>
#include <vector>

namespace quelta::stream {

// Throws std::runtime_error when the file cannot be read.
std::vector<std::uint8_t> readFileBytes(const std::string& path);

// Writes to a temporary file beside `path`, flushes it and renames it over
// `path`, so a failure leaves the earlier file whole. Throws std::runtime_error.
void writeFileAtomic(const std::string& path, const void* data, std::size_t size);
inline void writeFileAtomic(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    writeFileAtomic(path, bytes.data(), bytes.size());
}
inline void writeFileAtomic(const std::string& path, const std::string& text) {
    writeFileAtomic(path, text.data(), text.size());
}

bool fileExists(const std::string& path);

}  // namespace quelta::stream
