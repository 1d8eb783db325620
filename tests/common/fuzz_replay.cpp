// Replays a fuzz target's seed corpus and every input that once made it fail
// through the target's own entry point, without the fuzzer runtime, so that
// the normal test suite keeps what fuzzing found. An input that crashes the
// target is named before the test dies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::string current;

extern "C" void nameTheInput(int sig) {
    const char* what = "\nfuzz replay died on ";
    [[maybe_unused]] auto a = ::write(2, what, std::strlen(what));
    [[maybe_unused]] auto b = ::write(2, current.data(), current.size());
    [[maybe_unused]] auto c = ::write(2, "\n", 1);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

std::vector<fs::path> inputsIn(const fs::path& dir) {
    std::vector<fs::path> files;
    if (!fs::is_directory(dir)) return files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

#define QUELTA_STRING2(x) #x
#define QUELTA_STRING(x) QUELTA_STRING2(x)
#define QUELTA_REPLAY_TEST(target) TEST(FuzzReplay, target)

QUELTA_REPLAY_TEST(QUELTA_FUZZ_NAME) {
    std::signal(SIGABRT, nameTheInput);
    std::signal(SIGSEGV, nameTheInput);
    int replayed = 0;
    for (const char* kind : {"corpus", "regressions"}) {
        for (const fs::path& file : inputsIn(fs::path(QUELTA_FUZZ_DIR) / kind / QUELTA_STRING(QUELTA_FUZZ_NAME))) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            current = file.string();
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++replayed;
        }
    }
    std::signal(SIGABRT, SIG_DFL);
    std::signal(SIGSEGV, SIG_DFL);
    EXPECT_GT(replayed, 0) << "no corpus for " QUELTA_STRING(QUELTA_FUZZ_NAME);
}
