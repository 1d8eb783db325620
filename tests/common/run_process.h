#pragma once
// Runs a program as a user would from a shell and captures what it prints.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quelta::testing {

struct ProcessResult {
    int exit = -1;
    std::string out;
    std::string err;
};

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string shellQuote(const std::string& arg) {
    std::string q = "'";
    for (const char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Tests run as parallel processes: every file name carries the process id.
inline std::string processTemp(const std::string& name) {
    return ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
}

inline ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args) {
    std::string cmd = shellQuote(program);
    for (const auto& a : args) cmd += " " + shellQuote(a);
    const std::string out = processTemp("process.out"), err = processTemp("process.err");
    cmd += " >" + shellQuote(out) + " 2>" + shellQuote(err);
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out), readText(err)};
}

// What a run printed on stdout and then stderr, in one text.
struct CombinedResult {
    int exit = -1;
    std::string out;
};

// `args` as a shell would split them: words separated by blanks.
inline CombinedResult runWords(const std::string& program, const std::string& args) {
    std::vector<std::string> words;
    std::istringstream in(args);
    for (std::string w; in >> w;) words.push_back(w);
    const ProcessResult r = runProgram(program, words);
    return {r.exit, r.out + r.err};
}

}  // namespace quelta::testing
