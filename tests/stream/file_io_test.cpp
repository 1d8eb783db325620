/*
 * Checks the program's file layer: writeFileAtomic and the streaming AtomicFileWriter replace a
 * file only as a whole, and readFileBytes and fileExists accept only regular files within a size
 * limit. FailingWrite, one per WriteFailure kind, gives a target that already holds earlier
 * contents, a listing of the folder's entries taken before the write, and run to perform a write
 * under that failure. The later tests use Folder, a temporary folder of their own, to build links,
 * pipes and read-only files. They also check that saveFailureMessage yields the same refusal text
 * as the writer.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "failing_write.h"
#include "stream/file_io.h"

using namespace quelta;
using test::FailingWrite;
using test::WriteFailure;

namespace {

// Content five times test::kSizeLimitBytes long, so it is well past the size that constant names.
std::string big() { return std::string(5 * test::kSizeLimitBytes, 'n'); }

}  // namespace

// Every plain writer of the program goes through writeFileAtomic: a failure
// mid-write leaves the earlier file whole and no temporary file behind.
TEST(WriteFileAtomic, FailureKeepsTheEarlierFile) {
    for (const WriteFailure how : test::kWriteFailures) {
        FailingWrite f(how, "out.bin", "the earlier file");
        EXPECT_THROW(f.run([&] { stream::writeFileAtomic(f.target, big()); }), std::runtime_error)
            << describe(how);
        // With FileForFolder, contents() is expected empty rather than the earlier text; with
        // every other failure the earlier text is kept.
        EXPECT_EQ(f.contents(), how == WriteFailure::FileForFolder ? "" : "the earlier file") << describe(how);
        // An unchanged folder listing shows that no temporary file was left beside the target.
        EXPECT_EQ(f.entries(), f.entriesBefore()) << describe(how);
    }
}

TEST(WriteFileAtomic, ReplacesTheFileKeepingItsPermissions) {
    // The write runs outside f.run, so it is expected to succeed even though the fixture is built
    // with SizeLimit.
    FailingWrite f(WriteFailure::SizeLimit, "out.bin", "old");
    ::chmod(f.target.c_str(), 0640);
    stream::writeFileAtomic(f.target, big());
    EXPECT_EQ(f.contents(), big());
    struct stat st {};
    ASSERT_EQ(::stat(f.target.c_str(), &st), 0);
    // Masking with 07777 compares all the permission bits; a replacement built from a new file
    // must carry the target's 0640 over.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(f.entries(), f.entriesBefore());
}

TEST(ReadFileBytes, MissingFilesAndFoldersThrow) {
    FailingWrite f(WriteFailure::SizeLimit, "out.bin", "abc");
    EXPECT_EQ(stream::readFileBytes(f.target), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    EXPECT_THROW(stream::readFileBytes(f.target + ".missing"), std::runtime_error);
    // A folder is refused on read just as a missing path is.
    EXPECT_THROW(stream::readFileBytes(f.folder()), std::runtime_error);
}

namespace {

// A folder of its own for each test, removed afterwards.
struct Folder {
    // The process id keeps parallel test processes apart, and the static counter keeps apart two
    // Folders in one process.
    Folder() {
        static int counter = 0;
        path = std::filesystem::temp_directory_path() /
               ("quelta-files-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

std::string slurp(const std::string& path) {
    const auto bytes = stream::readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Anything but a regular file is refused before it is opened: a named pipe
// without a writer, an endless device and a folder all end at once. A file
// over the limit is refused before it is read.
TEST(ReadFileBytes, RefusesWhatIsNotARegularFileAndFilesOverTheLimit) {
    Folder dir;
    // A FIFO with no writer would block a reader that opened it, so this case can end only if the
    // type is checked before opening.
    ASSERT_EQ(::mkfifo(dir.file("pipe.ptm").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("dir.txt"));
    stream::writeFileAtomic(dir.file("four.bin"), std::string("abcd"));
    // A link to a regular file is read through (checked further down), while link.ptm leads to the
    // pipe and is refused, so the type check follows links.
    std::filesystem::create_symlink("four.bin", dir.file("link.bin"));
    std::filesystem::create_symlink("pipe.ptm", dir.file("link.ptm"));
    using Kind = stream::FileReadError::Kind;
    const struct {
        std::string path;
        std::uint64_t limit;
        Kind kind;
        const char* reason;
    } cases[] = {
        {dir.file("pipe.ptm"), stream::kMaxInputFileBytes, Kind::NotRegular, "Not a regular file"},
        {dir.file("link.ptm"), stream::kMaxInputFileBytes, Kind::NotRegular, "Not a regular file"},
        {"/dev/zero", stream::kMaxInputFileBytes, Kind::NotRegular, "Not a regular file"},
        {dir.file("dir.txt"), stream::kMaxInputFileBytes, Kind::NotRegular, "Not a regular file"},
        {dir.file("none.bin"), stream::kMaxInputFileBytes, Kind::CannotOpen, "No such file or directory"},
        {dir.file("four.bin"), 3, Kind::TooLarge, "The file is larger than 0 MB"},
    };
    for (const auto& c : cases) {
        try {
            stream::readFileBytes(c.path, c.limit);
            // Reached only if no FileReadError was thrown.
            ADD_FAILURE() << c.path << " was read";
        } catch (const stream::FileReadError& e) {
            EXPECT_EQ(e.kind, c.kind) << c.path;
            EXPECT_STREQ(e.what(), c.reason) << c.path;
        }
    }
    EXPECT_EQ(slurp(dir.file("link.bin")), "abcd");
    // A limit equal to the size is allowed: 4 bytes against a limit of 4 is read.
    EXPECT_EQ(stream::readFileBytes(dir.file("four.bin"), 4).size(), 4u);
    // 512u << 20 is 536870912 bytes, that is 512 MiB.
    EXPECT_EQ(stream::kMaxInputFileBytes, 512u << 20);
    // fileExists follows the same rule as reading: false for a pipe or a folder, true for a link
    // to a regular file.
    EXPECT_FALSE(stream::fileExists(dir.file("pipe.ptm")));
    EXPECT_FALSE(stream::fileExists(dir.file("dir.txt")));
    EXPECT_TRUE(stream::fileExists(dir.file("link.bin")));
}

// A save over a symbolic link replaces the file it points to, atomically, and
// the link stays a link; a dangling link gets its target made. A read-only
// file or a named pipe in the way is refused, naming the file, and stays.
TEST(WriteFileAtomic, FollowsLinksAndRefusesReadOnlyTargets) {
    Folder dir;
    std::filesystem::create_directory(dir.file("real"));
    stream::writeFileAtomic(dir.file("real/model.ptm"), std::string("old"));
    std::filesystem::create_symlink("real/model.ptm", dir.file("near.ptm"));
    // far.ptm is an absolute link to near.ptm, which is a relative link to real/model.ptm, so a
    // write has to follow two hops.
    std::filesystem::create_symlink(dir.file("near.ptm"), dir.file("far.ptm"));
    std::filesystem::create_symlink("real/new.ptm", dir.file("dangling.ptm"));
    ::chmod(dir.file("real/model.ptm").c_str(), 0640);

    stream::writeFileAtomic(dir.file("far.ptm"), std::string("through two links"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("far.ptm")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("near.ptm")));
    EXPECT_EQ(slurp(dir.file("real/model.ptm")), "through two links");
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("real/model.ptm").c_str(), &st), 0);
    // The 0640 set before the write survives the replacement at the link's final target.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    stream::writeFileAtomic(dir.file("dangling.ptm"), std::string("made"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("dangling.ptm")));
    EXPECT_EQ(slurp(dir.file("real/new.ptm")), "made");
    // real holds only model.ptm and new.ptm, so neither write left a temporary file there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("real")), {}), 2);

    ::chmod(dir.file("real/model.ptm").c_str(), 0444);
    ASSERT_EQ(::mkfifo(dir.file("pipe.csv").c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string message;
    } refused[] = {
        {dir.file("near.ptm"), "Cannot create file \"" + dir.file("near.ptm") + "\". The file is read-only."},
        {dir.file("real/model.ptm"),
         "Cannot create file \"" + dir.file("real/model.ptm") + "\". The file is read-only."},
        {dir.file("pipe.csv"), "Cannot create file \"" + dir.file("pipe.csv") + "\". It is not a regular file."},
    };
    for (const auto& c : refused) {
        try {
            stream::writeFileAtomic(c.path, std::string("new"));
            ADD_FAILURE() << c.path << " was written";
        } catch (const stream::WriteRefused& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        // For a refused path, saveFailureMessage returns the same text as the exception and
        // ignores the fallback it is given.
        EXPECT_EQ(stream::saveFailureMessage(c.path, "other"), c.message);
    }
    EXPECT_EQ(slurp(dir.file("real/model.ptm")), "through two links");
    EXPECT_EQ(std::filesystem::status(dir.file("pipe.csv")).type(), std::filesystem::file_type::fifo);
    // For a writable path, saveFailureMessage returns the fallback unchanged.
    EXPECT_EQ(stream::saveFailureMessage(dir.file("real/new.ptm"), "other"), "other");
}

// The streaming form: the pieces make the file only once committed; a failure
// on the way, or no commit at all, leaves the earlier file and nothing beside it.
TEST(AtomicFileWriter, PiecesReplaceTheFileOnlyWhenCommitted) {
    // Pieces of 1, 70000, 0, 65535 and 1 bytes, so the writer sees an empty piece as well as
    // pieces just over and just under 65536.
    const std::string pieces[] = {"a", std::string(70000, 'b'), "", std::string(65535, 'c'), "d"};
    std::string whole;
    for (const auto& p : pieces) whole += p;
    auto writeAll = [&](const std::string& path, bool commit) {
        stream::AtomicFileWriter w(path);
        for (const auto& p : pieces) w.write(p);
        // With no commit, the writer is destroyed uncommitted; the checks below expect the old
        // file kept and no file left beside it.
        if (commit) w.commit();
    };
    for (const WriteFailure how : test::kWriteFailures) {
        FailingWrite f(how, "out.bin", "the earlier file");
        EXPECT_THROW(f.run([&] { writeAll(f.target, true); }), std::runtime_error) << describe(how);
        EXPECT_EQ(f.contents(), how == WriteFailure::FileForFolder ? "" : "the earlier file") << describe(how);
        EXPECT_EQ(f.entries(), f.entriesBefore()) << describe(how);
    }
    FailingWrite f(WriteFailure::SizeLimit, "out.bin", "old");
    writeAll(f.target, false);
    EXPECT_EQ(f.contents(), "old");
    EXPECT_EQ(f.entries(), f.entriesBefore());
    writeAll(f.target, true);
    EXPECT_EQ(f.contents(), whole);
}
