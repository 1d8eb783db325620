#pragma once
// Saves made to fail on purpose: the file stands in a folder made read-only,
// or where the folder should be there is a plain file, or files may not grow
// beyond a few kilobytes (a full disk), or the file itself is read-only (which
// the writer refuses even for the superuser). A save that fails must leave the
// earlier file byte for byte and no temporary file beside it.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quelta::test {

enum class WriteFailure { ReadOnlyFolder, FileForFolder, SizeLimit, ReadOnlyFile };

inline constexpr WriteFailure kWriteFailures[] = {WriteFailure::ReadOnlyFolder, WriteFailure::FileForFolder,
                                                  WriteFailure::SizeLimit, WriteFailure::ReadOnlyFile};

inline const char* describe(WriteFailure how) {
    switch (how) {
        case WriteFailure::ReadOnlyFolder: return "a read-only folder";
        case WriteFailure::FileForFolder: return "a file where the folder should be";
        case WriteFailure::SizeLimit: return "a size limit";
        case WriteFailure::ReadOnlyFile: return "a read-only file";
    }
    return "";
}

// Files written while a SizeLimit save runs may not grow beyond this; the
// content a test saves must be larger. A little larger (below the 16 KB that a
// Qt file buffers) also catches a save that misses a failing last flush.
inline constexpr rlim_t kSizeLimitBytes = 4096;

// One failing save in a folder of its own. `target` is the file to save; for
// ReadOnlyFolder and SizeLimit it already holds `earlier`.
class FailingWrite {
public:
    FailingWrite(WriteFailure how, const std::string& fileName, const std::string& earlier) : how_(how) {
        static int counter = 0;
        folder_ = std::filesystem::temp_directory_path() /
                  ("quelta-failing-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder_);
        if (how == WriteFailure::FileForFolder) {
            std::ofstream(folder_ / "plain") << "a file, not a folder";
            target = (folder_ / "plain" / fileName).string();
        } else {
            target = (folder_ / fileName).string();
            std::ofstream(target, std::ios::binary) << earlier;
        }
    }
    ~FailingWrite() {
        std::error_code ec;
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(folder_, ec);
    }
    FailingWrite(const FailingWrite&) = delete;
    FailingWrite& operator=(const FailingWrite&) = delete;

    // Runs the save with the failure in place, and takes it away again.
    template <class Save>
    auto run(Save&& save) {
        struct Restore {
            WriteFailure how;
            const std::filesystem::path& folder;
            const std::string& target;
            rlimit old{};
            bool switchedUser = false;
            Restore(WriteFailure h, const std::filesystem::path& f, const std::string& t)
                : how(h), folder(f), target(t) {
                if (how == WriteFailure::ReadOnlyFolder) {
                    ::chmod(folder.c_str(), 0555);
                    // The superuser writes into read-only folders: save as an ordinary user.
                    switchedUser = ::geteuid() == 0 && ::seteuid(65534) == 0;
                } else if (how == WriteFailure::ReadOnlyFile) {
                    ::chmod(target.c_str(), 0444);
                } else if (how == WriteFailure::SizeLimit) {
                    std::signal(SIGXFSZ, SIG_IGN);
                    ::getrlimit(RLIMIT_FSIZE, &old);
                    rlimit small = old;
                    small.rlim_cur = kSizeLimitBytes;
                    ::setrlimit(RLIMIT_FSIZE, &small);
                }
            }
            ~Restore() {
                if (switchedUser) [[maybe_unused]] const int ignored = ::seteuid(0);
                if (how == WriteFailure::ReadOnlyFolder) ::chmod(folder.c_str(), 0755);
                if (how == WriteFailure::ReadOnlyFile) ::chmod(target.c_str(), 0644);
                if (how == WriteFailure::SizeLimit) ::setrlimit(RLIMIT_FSIZE, &old);
            }
        } restore(how_, folder_, target);
        return save();
    }

    // The target's bytes ("" when there is none).
    std::string contents() const {
        std::ifstream in(target, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // What the folder holds after the save: no temporary file may be left.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // What the folder held before the save.
    std::vector<std::string> entriesBefore() const {
        return {how_ == WriteFailure::FileForFolder ? std::string("plain")
                                                    : std::filesystem::path(target).filename().string()};
    }
    std::string folder() const { return folder_.string(); }

    // The message a save shows: `otherwise`, except for a read-only file,
    // which the writer refuses naming it.
    std::string message(const std::string& otherwise) const {
        if (how_ != WriteFailure::ReadOnlyFile) return otherwise;
        return "Cannot create file \"" + target + "\". The file is read-only.";
    }

    std::string target;

private:
    WriteFailure how_;
    std::filesystem::path folder_;
};

}  // namespace quelta::test
