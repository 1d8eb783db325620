/*
 * Implements the checked reads and atomic saves on POSIX calls. InputFile looks at the path with
 * stat, opens it without blocking, checks the open descriptor again with fstat, then restores
 * blocking reads. AtomicFileWriter follows symbolic links to the final target and refuses a target
 * that is read-only or not regular. It writes into a mkstemp file in the same folder through a 64
 * KiB buffer. commit copies the permissions, syncs, closes and renames; a failure, or destruction
 * without commit, unlinks the temporary file. The refusal helpers reuse the same link following
 * and checks to build messages after a save has failed.
 */
#include "stream/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

namespace quelta::stream {

namespace {

using Kind = FileReadError::Kind;

[[noreturn]] void cannotRead(Kind kind, const std::string& reason) { throw FileReadError(kind, reason); }

std::string errnoText(int err) { return std::strerror(err); }

constexpr const char* kNotRegular = "Not a regular file";

// The file a path finally names, its symbolic links followed (also a link
// whose target does not exist yet, which a save then creates).
std::string finalTarget(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path p(path);
    // A chain of more than 40 links is treated as a loop and reported with the ELOOP text.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A failing lstat, for a name that does not exist yet, ends the walk at that name, so the
        // target of a dangling link is what a save creates.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p.string();
        std::error_code ec;
        const fs::path link = fs::read_symlink(p, ec);
        if (ec) throw std::runtime_error(ec.message());
        // A relative link is resolved against the folder holding the link: /a/b pointing to ../c
        // gives /a/../c.
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    throw std::runtime_error(errnoText(ELOOP));
}

enum class Refusal { None, ReadOnly, NotRegular };

// Whether a save over `target` (links already followed) must be refused. A
// file counts as read-only when it has no write permission bit at all (as the
// superuser could write it anyway) or its permissions deny this user.
Refusal refusalFor(const std::string& target) {
    struct stat st {};
    // A target that cannot be looked at, usually because it does not exist yet, is not refused;
    // the save creates it.
    if (::stat(target.c_str(), &st) != 0) return Refusal::None;
    // A folder is left to the rename, which fails on it.
    if (S_ISDIR(st.st_mode)) return Refusal::None;
    if (!S_ISREG(st.st_mode)) return Refusal::NotRegular;
    // For example, mode 0444 has no write bit at all and is refused even for the superuser.
    if ((st.st_mode & 0222) == 0) return Refusal::ReadOnly;
    // Only EACCES counts as read-only here; other access failures are left for the write or rename
    // to report.
    if (::access(target.c_str(), W_OK) != 0 && errno == EACCES) return Refusal::ReadOnly;
    return Refusal::None;
}

std::string refusalReason(Refusal r) {
    switch (r) {
        case Refusal::ReadOnly: return "The file is read-only.";
        case Refusal::NotRegular: return "It is not a regular file.";
        case Refusal::None: break;
    }
    return {};
}

}  // namespace

InputFile::InputFile(const std::string& path, std::uint64_t limit) {
    // Looked at before it is opened: opening a named pipe would wait for a writer.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) cannotRead(Kind::CannotOpen, errnoText(errno));
    if (!S_ISREG(st.st_mode)) cannotRead(Kind::NotRegular, kNotRegular);
    // O_NONBLOCK keeps the open from waiting if the name now names a pipe. O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) cannotRead(Kind::CannotOpen, errnoText(errno));
    auto refuse = [this](Kind kind, const std::string& reason) {
        ::close(fd_);
        fd_ = -1;
        cannotRead(kind, reason);
    };
    // The name may have been given to something else between the two looks.
    if (::fstat(fd_, &st) != 0) refuse(Kind::CannotOpen, errnoText(errno));
    if (!S_ISREG(st.st_mode)) refuse(Kind::NotRegular, kNotRegular);
    const int flags = ::fcntl(fd_, F_GETFL);
    // Blocking mode is restored so that read() waits for data in the normal way.
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    size_ = static_cast<std::uint64_t>(st.st_size);
    if (size_ > limit)
        refuse(Kind::TooLarge, "The file is larger than " + std::to_string(limit >> 20) + " MB");
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

void InputFile::read(void* into, std::uint64_t n) {
    auto* p = static_cast<char*>(into);
    while (n > 0) {
        // read() may return fewer bytes than asked, so the loop continues from where it stopped.
        // EINTR is retried, and end of file before n bytes counts as a failure.
        const ssize_t got = ::read(fd_, p, n);
        if (got < 0) {
            if (errno == EINTR) continue;
            cannotRead(Kind::ReadFailed, errnoText(errno));
        }
        if (got == 0) cannotRead(Kind::ReadFailed, "The file ended early");
        p += got;
        n -= static_cast<std::uint64_t>(got);
    }
}

AtomicFileWriter::AtomicFileWriter(const std::string& path) {
    namespace fs = std::filesystem;
    target_ = finalTarget(path);
    if (const Refusal r = refusalFor(target_); r != Refusal::None)
        throw WriteRefused(refusedSaveMessage(path, refusalReason(r)));
    const fs::path target(target_);
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    // For example, a target /d/x.tbl gets /d/.x.tbl.XXXXXX, whose X's mkstemp replaces. Keeping
    // the file in the same folder keeps the later rename on one file system.
    temp_ = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    fd_ = mkstemp(temp_.data());
    if (fd_ < 0) throw std::runtime_error(errnoText(errno));
    buffer_.reserve(kBufferBytes);
}

AtomicFileWriter::~AtomicFileWriter() {
    // A negative fd_ means commit or fail already ran, and they either renamed the temporary file
    // or removed it.
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(temp_.c_str());
}

void AtomicFileWriter::fail(int err) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
    throw std::runtime_error(errnoText(err));
}

void AtomicFileWriter::write(const void* data, std::size_t size) {
    if (fd_ < 0) throw std::runtime_error(errnoText(EBADF));
    const auto* p = static_cast<const char*>(data);
    // For example, with 60000 bytes already buffered, a piece of 10000 no longer fits. The buffer
    // is flushed and the piece buffered on its own; a piece of 65536 bytes or more is written
    // straight through.
    if (buffer_.size() + size <= kBufferBytes) {
        buffer_.insert(buffer_.end(), p, p + size);
        return;
    }
    flush();
    if (size < kBufferBytes) {
        buffer_.insert(buffer_.end(), p, p + size);
        return;
    }
    writeAll(p, size);
}

void AtomicFileWriter::flush() {
    writeAll(buffer_.data(), buffer_.size());
    buffer_.clear();
}

void AtomicFileWriter::writeAll(const char* p, std::size_t left) {
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void AtomicFileWriter::commit() {
    if (fd_ < 0) throw std::runtime_error(errnoText(EBADF));
    flush();
    // Keep the permissions of a file being replaced; new files get the usual ones.
    struct stat st {};
    // umask can only be read by setting it, so it is set to 0 and restored at once. A mask of 022
    // gives a new file 0644.
    if (::stat(target_.c_str(), &st) == 0) {
        ::fchmod(fd_, st.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }
    // The data is synced before the rename, so the target's name never points at content that has
    // not reached the disk.
    if (::fsync(fd_) != 0) fail(errno);
    // fd_ becomes -1 before close, so neither the destructor nor fail closes the descriptor a
    // second time.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp_.c_str());
        throw std::runtime_error(errnoText(err));
    }
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp_.c_str());
        throw std::runtime_error(errnoText(err));
    }
}

void writeFileAtomic(const std::string& path, const void* data, std::size_t size) {
    AtomicFileWriter out(path);
    out.write(data, size);
    out.commit();
}

std::string refusedSaveReason(const std::string& path) {
    try {
        // Any error while following links gives an empty reason, so saveFailureMessage falls back
        // to the caller's own message.
        return refusalReason(refusalFor(finalTarget(path)));
    } catch (const std::exception&) {
        return {};
    }
}

std::string refusedSaveMessage(const std::string& path, const std::string& reason) {
    return "Cannot create file \"" + path + "\". " + reason;
}

std::string saveFailureMessage(const std::string& path, const std::string& otherwise) {
    const std::string reason = refusedSaveReason(path);
    return reason.empty() ? otherwise : refusedSaveMessage(path, reason);
}

bool fileExists(const std::string& path) {
    struct stat st {};
    // access() checks read permission for the real user ID. A folder, a pipe or an unreadable file
    // counts as not existing.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

}  // namespace quelta::stream
