/*
 * Encodes and decodes the tagged value stream. ValueWriter appends a tag byte and a little-endian
 * payload to a byte buffer, picking the narrowest tag that holds each value. Once a sink is set,
 * the buffer is handed to it after any value that brings it to kSinkBytes. ValueReader reads
 * either a whole in-memory vector or a file through a sliding window. Every read first calls
 * need(), which checks the length against what is left and refills the window, so a short stream
 * throws StreamError. Typed reads reject a wrong tag with kInvalidPropertyValue, while readVariant
 * takes any known tag.
 */
#include "stream/value_stream.h"

#include <bit>
#include <algorithm>
#include <cstring>

#include "stream/extended.h"
#include "stream/file_io.h"
#include "stream/text_codec.h"

namespace quelta::stream {

// Writes the low n bytes of v, least significant first: v = 0x1234 with n = 2 gives 0x34 then
// 0x12.
void ValueWriter::putLE(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) put(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ValueWriter::setSink(Sink sink) {
    sink_ = std::move(sink);
    // One value may push the buffer past kSinkBytes before written() flushes it, so a little
    // headroom is reserved to avoid reallocating between flushes.
    buffer_.reserve(kSinkBytes + 1024);
    // Bytes gathered before the sink was set are handed over at once if they already reach the
    // threshold.
    written();
}

void ValueWriter::flush() {
    // Without a sink the bytes stay in buffer_ for bytes() or take().
    if (!sink_ || buffer_.empty()) return;
    sink_(buffer_.data(), buffer_.size());
    buffer_.clear();
}

void ValueWriter::writeInteger(std::int32_t v) {
    // Negative values keep their two's complement in the low bytes: 200 becomes vaInt16 with 0xC8
    // 0x00, and -1 becomes vaInt8 with 0xFF.
    if (v >= -128 && v <= 127) {
        put(vaInt8);
        putLE(static_cast<std::uint32_t>(v), 1);
    } else if (v >= -32768 && v <= 32767) {
        put(vaInt16);
        putLE(static_cast<std::uint32_t>(v), 2);
    } else {
        put(vaInt32);
        putLE(static_cast<std::uint32_t>(v), 4);
    }
    written();
}

void ValueWriter::writeString(std::string_view text) {
    // Plain ASCII (every number text) needs no conversion: one byte per unit.
    bool ascii = !text.empty();
    for (const char c : text) ascii = ascii && !(static_cast<unsigned char>(c) & 0x80);
    if (ascii) {
        // A length over 255 does not fit the 1-byte length of vaString, so the 4-byte vaLString is
        // used.
        if (text.size() > 255) {
            put(vaLString);
            putLE(text.size(), 4);
        } else {
            put(vaString);
            putLE(text.size(), 1);
        }
        buffer_.insert(buffer_.end(), text.begin(), text.end());
        written();
        return;
    }
    const std::string u = sanitizeUtf8(text);
    const std::u16string units = utf8ToUtf16(u);
    // The shorter encoding wins. "aé" is 3 UTF-8 bytes against 2 units (4 bytes), so it is written
    // as UTF-8. "é" is 2 bytes against 1 unit (2 bytes), which is not shorter, so it is written as
    // vaWString.
    if (u.size() < 2 * units.size()) {
        bool eightBit = false;
        for (const char c : u) eightBit = eightBit || (static_cast<unsigned char>(c) & 0x80);
        // Any byte with its high bit set makes the 4-byte-length vaUTF8String necessary.
        if (eightBit) {
            put(vaUTF8String);
            putLE(u.size(), 4);
        } else if (u.size() > 255) {
            put(vaLString);
            putLE(u.size(), 4);
        } else {
            put(vaString);
            putLE(u.size(), 1);
        }
        buffer_.insert(buffer_.end(), u.begin(), u.end());
        written();
        return;
    }
    put(vaWString);
    putLE(units.size(), 4);
    // Each UTF-16 code unit takes 2 little-endian bytes; the count is in units, so a surrogate
    // pair counts as 2.
    for (const char16_t c : units) putLE(c, 2);
    written();
}

void ValueWriter::writeBoolean(bool v) {
    put(v ? vaTrue : vaFalse);
    written();
}

void ValueWriter::writeFloat(double v) {
    put(vaExtended);
    const ExtendedBytes e = encodeExtended(v);
    buffer_.insert(buffer_.end(), e.begin(), e.end());
    written();
}

// The window starts empty (size_ = pos_ = 0), so the first need() fills it from the file.
ValueReader::ValueReader(InputFile& file) : file_(&file), fileLeft_(file.size()) {}

void ValueReader::need(std::uint64_t n) {
    // size_ - pos_ is what the window still holds unread.
    if (n <= size_ - pos_) return;
    // remaining() adds the file bytes not yet read, so an oversized length throws here before
    // anything is allocated. For a vector reader fileLeft_ is 0, so it never reaches refill().
    if (n > remaining()) throw StreamError(kStreamReadError);
    refill(static_cast<std::size_t>(n));
}

void ValueReader::refill(std::size_t n) {
    constexpr std::size_t kWindow = std::size_t{1} << 16;
    const std::size_t keep = size_ - pos_;
    // The unread tail moves to the front, and base_ advances by the consumed bytes, so position()
    // stays a file offset.
    if (keep > 0) std::memmove(window_.data(), window_.data() + pos_, keep);
    base_ += pos_;
    // The window grows to at least 64 KiB, or to n if larger, capped by what the file has left.
    // With 3 bytes kept and n = 10, it reads 65533 more bytes, or the rest of the file. need() has
    // already ensured keep + fileLeft_ >= n.
    const auto more = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(n, kWindow) - keep, fileLeft_));
    window_.resize(keep + more);
    file_->read(window_.data() + keep, more);
    fileLeft_ -= more;
    // resize may have moved the storage, so data_ is re-pointed after every refill.
    data_ = window_.data();
    size_ = window_.size();
    pos_ = 0;
}

std::uint8_t ValueReader::readTag() {
    need(1);
    return data_[pos_++];
}

std::uint64_t ValueReader::readLE(int n) {
    need(static_cast<std::uint64_t>(n));
    std::uint64_t v = 0;
    // Assembles from the highest byte down: bytes 0x34 0x12 give 0x1234.
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | data_[pos_ + i];
    pos_ += n;
    return v;
}

std::string ValueReader::readBytes(std::uint64_t n) {
    // The length is checked against what is left before anything is allocated.
    need(n);
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
}

std::int32_t ValueReader::readInteger() {
    const std::uint8_t tag = readTag();
    switch (tag) {
        // The narrowing signed casts sign-extend: a payload of 0xFF reads as -1.
        case vaInt8: return static_cast<std::int8_t>(readLE(1));
        case vaInt16: return static_cast<std::int16_t>(readLE(2));
        case vaInt32: return static_cast<std::int32_t>(readLE(4));
        default: throw StreamError(kInvalidPropertyValue);
    }
}

std::string ValueReader::readString() {
    const std::uint8_t tag = readTag();
    switch (tag) {
        // Short and long strings are decoded as Windows-1252. The writer puts only ASCII under
        // these tags, and ASCII reads the same either way.
        case vaString: return cp1252ToUtf8(readBytes(readLE(1)));
        case vaLString: return cp1252ToUtf8(readBytes(readLE(4)));
        case vaUTF8String: return sanitizeUtf8(readBytes(readLE(4)));
        case vaWString: {
            const std::uint64_t count = readLE(4);
            // The whole payload is checked before the u16string is allocated. count is at most
            // 2^32 - 1, so count * 2 cannot overflow.
            need(count * 2);
            std::u16string units(count, u'\0');
            for (std::uint64_t i = 0; i < count; ++i) units[i] = static_cast<char16_t>(readLE(2));
            return utf16ToUtf8(units);
        }
        default: throw StreamError(kInvalidPropertyValue);
    }
}

bool ValueReader::readBoolean() {
    const std::uint8_t tag = readTag();
    if (tag == vaTrue) return true;
    if (tag == vaFalse) return false;
    throw StreamError(kInvalidPropertyValue);
}

// The tag has already been consumed by the caller. Unlike readInteger, this also accepts vaInt64,
// and it is shared by readFloat and readVariant.
std::int64_t ValueReader::readInt64Payload(std::uint8_t tag) {
    switch (tag) {
        case vaInt8: return static_cast<std::int8_t>(readLE(1));
        case vaInt16: return static_cast<std::int16_t>(readLE(2));
        case vaInt32: return static_cast<std::int32_t>(readLE(4));
        case vaInt64: return static_cast<std::int64_t>(readLE(8));
        default: throw StreamError(kInvalidPropertyValue);
    }
}

double ValueReader::readFloat() {
    const std::uint8_t tag = readTag();
    if (tag == vaExtended) {
        need(10);
        // The 10 bytes are decoded in place, and pos_ moves past them only when decoding succeeds.
        const auto v = decodeExtended(data_ + pos_);
        if (!v) throw StreamError(kInvalidPropertyValue);
        pos_ += 10;
        return *v;
    }
    // A double is its 8 raw bytes read little-endian and reinterpreted.
    if (tag == vaDouble) return std::bit_cast<double>(readLE(8));
    // Integer tags are widened to double; any other tag throws inside readInt64Payload.
    return static_cast<double>(readInt64Payload(tag));
}

Variant ValueReader::readVariant() {
    const std::uint8_t tag = readTag();
    switch (tag) {
        case vaInt8:
        case vaInt16:
        case vaInt32:
        case vaInt64: return readInt64Payload(tag);
        case vaExtended: {
            need(10);
            const auto v = decodeExtended(data_ + pos_);
            if (!v) throw StreamError(kStreamReadError);
            pos_ += 10;
            return *v;
        }
        // Four raw bytes are reinterpreted as a float, then widened to double.
        case vaSingle: return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(readLE(4))));
        case vaDouble: return std::bit_cast<double>(readLE(8));
        case vaString:
        case vaLString:
        case vaWString:
        case vaUTF8String:
            // Steps back over the tag so that readString reads it again and picks the matching
            // length width.
            --pos_;
            return readString();
        case vaFalse: return false;
        case vaTrue: return true;
        case vaNull:
        case vaNil: return Empty{};
        default: throw StreamError(kStreamReadError);
    }
}

}  // namespace quelta::stream
