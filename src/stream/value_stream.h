#pragma once
// Tagged value stream: the byte encoding shared by .ptm, .vec, .tbl and .stm.
// Values follow one another with no header; the owner of each file kind says
// which values come in which order.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quelta::stream {

enum Tag : std::uint8_t {
    vaNull = 0,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaFalse = 8,
    vaTrue = 9,
    vaLString = 12,
    vaNil = 13,
    vaSingle = 15,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

inline constexpr const char* kInvalidPropertyValue = "Invalid property value";
inline constexpr const char* kStreamReadError = "Stream read error";

// Ends the whole read; owners catch it around the entire file.
class StreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ValueWriter {
public:
    void writeInteger(std::int32_t v);
    void writeString(std::string_view utf8);
    void writeBoolean(bool v);
    void writeFloat(double v);

    void reserve(std::size_t bytes) { buffer_.reserve(bytes); }
    const std::vector<std::uint8_t>& bytes() const { return buffer_; }
    std::vector<std::uint8_t> take() { return std::move(buffer_); }

    // From now on the bytes go to `sink` whenever some 64 KiB have gathered,
    // so a long stream is never held whole; flush() hands over the rest.
    using Sink = std::function<void(const std::uint8_t* data, std::size_t size)>;
    void setSink(Sink sink);
    void flush();

private:
    void put(std::uint8_t b) { buffer_.push_back(b); }
    void putLE(std::uint64_t v, int n);
    void written() {
        if (sink_ && buffer_.size() >= kSinkBytes) flush();
    }
    static constexpr std::size_t kSinkBytes = std::size_t{1} << 16;
    std::vector<std::uint8_t> buffer_;
    Sink sink_;
};

struct Empty {
    bool operator==(const Empty&) const = default;
};
using Variant = std::variant<Empty, std::int64_t, double, std::string, bool>;

class InputFile;

class ValueReader {
public:
    explicit ValueReader(const std::vector<std::uint8_t>& data) : data_(data.data()), size_(data.size()) {}
    // Reads the file as it goes, through a window of some 64 KiB (larger only
    // for a longer value): the file is never held whole. Failures of the file
    // throw its FileReadError.
    explicit ValueReader(InputFile& file);

    std::int32_t readInteger();
    std::string readString();  // UTF-8
    bool readBoolean();
    double readFloat();
    Variant readVariant();

    bool atEnd() const { return remaining() == 0; }
    std::size_t remaining() const { return size_ - pos_ + static_cast<std::size_t>(fileLeft_); }
    std::size_t position() const { return base_ + pos_; }

private:
    std::uint8_t readTag();
    std::uint64_t readLE(int n);
    std::string readBytes(std::uint64_t n);
    void need(std::uint64_t n);
    void refill(std::size_t n);
    std::int64_t readInt64Payload(std::uint8_t tag);

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    // Reading a file: the window holds bytes base_ to base_ + size_ of it.
    InputFile* file_ = nullptr;
    std::uint64_t fileLeft_ = 0;
    std::size_t base_ = 0;
    std::vector<std::uint8_t> window_;
};

}  // namespace quelta::stream
