#pragma once
// Whole-file reads and atomic whole-file writes: every reader and writer of the
// program's files goes through here, so the checks on what a path names are
// made in one place.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quelta::stream {

// Files larger than this are refused before anything is read: every reader
// holds its file in memory, and nothing the program writes comes near it.
inline constexpr std::uint64_t kMaxInputFileBytes = std::uint64_t{512} << 20;

// Why a file could not be read; what() is a short reason for a message
// ("Not a regular file", "No such file or directory").
class FileReadError : public std::runtime_error {
public:
    enum class Kind { CannotOpen, NotRegular, TooLarge, ReadFailed };
    FileReadError(Kind k, const std::string& reason) : std::runtime_error(reason), kind(k) {}
    Kind kind;
};

// A regular file open for reading. A path that names anything else (a named
// pipe, a device, a folder) is refused before it is opened, so that no read
// can block or run on for ever; a symbolic link counts as what it points to.
class InputFile {
public:
    // Throws FileReadError; TooLarge when the file has more than `limit` bytes.
    explicit InputFile(const std::string& path, std::uint64_t limit = kMaxInputFileBytes);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::uint64_t size() const { return size_; }
    // Reads exactly `n` bytes; throws FileReadError (ReadFailed) when the file ends first.
    void read(void* into, std::uint64_t n);

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The whole file as any container of bytes with resize() and data() (a
// std::vector<std::uint8_t>, a QByteArray). Throws FileReadError.
template <class Bytes>
Bytes readFileAs(const std::string& path, std::uint64_t limit = kMaxInputFileBytes) {
    InputFile file(path, limit);
    Bytes bytes;
    bytes.resize(static_cast<decltype(bytes.size())>(file.size()));
    file.read(bytes.data(), file.size());
    return bytes;
}

inline std::vector<std::uint8_t> readFileBytes(const std::string& path, std::uint64_t limit = kMaxInputFileBytes) {
    return readFileAs<std::vector<std::uint8_t>>(path, limit);
}

// A save that would replace a file the user has marked read-only (no write
// permission bit, or none that lets this user write) or something that is not
// a regular file. what() names the file.
class WriteRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes to a temporary file beside the target, flushes it and renames it over
// the target, so a failure leaves the earlier file whole. A symbolic link is
// followed: its final target is replaced and the link stays. An existing
// target that is read-only or not a regular file is refused (WriteRefused)
// before anything is written. Throws std::runtime_error, whose what() is the
// reason ("No space left on device"); for WriteRefused the whole message.
void writeFileAtomic(const std::string& path, const void* data, std::size_t size);

// The same, written piece by piece: the bytes go to the temporary file as they
// come (through a small buffer), and commit() renames it over the target. An
// object destroyed without commit() removes its temporary file and leaves the
// target as it was. The constructor makes the checks and throws as
// writeFileAtomic does; write() and commit() throw std::runtime_error.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void write(const void* data, std::size_t size);
    void write(std::string_view text) { write(text.data(), text.size()); }
    void commit();

private:
    static constexpr std::size_t kBufferBytes = std::size_t{1} << 16;
    void flush();
    void writeAll(const char* p, std::size_t size);
    [[noreturn]] void fail(int err);

    std::string target_, temp_;
    int fd_ = -1;
    std::vector<char> buffer_;
};
inline void writeFileAtomic(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    writeFileAtomic(path, bytes.data(), bytes.size());
}
inline void writeFileAtomic(const std::string& path, const std::string& text) {
    writeFileAtomic(path, text.data(), text.size());
}

// Why a save over `path` is refused ("The file is read-only."), or empty when
// it is not (the save failed for another reason, which the caller's own
// message covers).
std::string refusedSaveReason(const std::string& path);
// The message of a refused save: "Cannot create file "<path>". " and the reason.
std::string refusedSaveMessage(const std::string& path, const std::string& reason);
// That message when the save was refused, otherwise `otherwise`.
std::string saveFailureMessage(const std::string& path, const std::string& otherwise);

// True when `path` names something (followed through links) that can be read
// as a regular file; never opens it.
bool fileExists(const std::string& path);

}  // namespace quelta::stream
