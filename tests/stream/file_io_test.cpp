#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdexcept>
#include <string>

#include "failing_write.h"
#include "stream/file_io.h"

using namespace quelta;
using test::FailingWrite;
using test::WriteFailure;

namespace {

std::string big() { return std::string(5 * test::kSizeLimitBytes, 'n'); }

}  // namespace

// Every plain writer of the program goes through writeFileAtomic: a failure
// mid-write leaves the earlier file whole and no temporary file behind.
TEST(WriteFileAtomic, FailureKeepsTheEarlierFile) {
    for (const WriteFailure how : test::kWriteFailures) {
        FailingWrite f(how, "out.bin", "the earlier file");
        EXPECT_THROW(f.run([&] { stream::writeFileAtomic(f.target, big()); }), std::runtime_error)
            << describe(how);
        EXPECT_EQ(f.contents(), how == WriteFailure::FileForFolder ? "" : "the earlier file") << describe(how);
        EXPECT_EQ(f.entries(), f.entriesBefore()) << describe(how);
    }
}

TEST(WriteFileAtomic, ReplacesTheFileKeepingItsPermissions) {
    FailingWrite f(WriteFailure::SizeLimit, "out.bin", "old");
    ::chmod(f.target.c_str(), 0640);
    stream::writeFileAtomic(f.target, big());
    EXPECT_EQ(f.contents(), big());
    struct stat st {};
    ASSERT_EQ(::stat(f.target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(f.entries(), f.entriesBefore());
}

TEST(ReadFileBytes, MissingFilesAndFoldersThrow) {
    FailingWrite f(WriteFailure::SizeLimit, "out.bin", "abc");
    EXPECT_EQ(stream::readFileBytes(f.target), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    EXPECT_THROW(stream::readFileBytes(f.target + ".missing"), std::runtime_error);
    EXPECT_THROW(stream::readFileBytes(f.folder()), std::runtime_error);
}
