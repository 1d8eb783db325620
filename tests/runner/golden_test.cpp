// The runner's outputs of every example and every model of the test-model
// collection, under both evaluators and both arithmetics, compared byte for
// byte (by a 64-bit hash and the size) with the outputs recorded in
// golden-outputs.txt: the CSV, the .tbl results table, and that table written
// as CSV, rich text and workbook. A model the runner refuses is recorded by its
// exit code.
//
// To record the goldens again (only when an output is meant to change):
//   QUELTA_GOLDEN_WRITE=tests/runner/golden-outputs.txt build/tests/runner/golden_tests
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_process.h"

namespace {

namespace fs = std::filesystem;
using quelta::testing::ProcessResult;
using quelta::testing::readText;

struct Model {
    std::string key;   // the path as recorded: "examples/…" or "collection/…"
    std::string path;  // on disk
};

void PrintTo(const Model& m, std::ostream* os) { *os << m.key; }

std::vector<Model> models() {
    std::vector<Model> out;
    auto add = [&](const fs::path& dir, const std::string& prefix, bool recursive) {
        std::vector<fs::path> files;
        if (recursive) {
            for (const auto& e : fs::recursive_directory_iterator(dir))
                if (e.is_regular_file()) files.push_back(e.path());
        } else {
            for (const auto& e : fs::directory_iterator(dir))
                if (e.is_regular_file()) files.push_back(e.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            std::string ext = f.extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
            if (ext != ".ptm" && ext != ".txt" && ext != ".vec" && ext != ".mdl" && ext != ".xmile" &&
                ext != ".stmx")
                continue;
            out.push_back({prefix + fs::relative(f, dir).string(), f.string()});
        }
    };
    add(EXAMPLES_DIR, "examples/", false);
    add(DATA_DIR, "data/", false);
    add(COLLECTION_DIR, "collection/", true);
    return out;
}

std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string fingerprint(const std::string& bytes) {
    char text[40];
    std::snprintf(text, sizeof text, "%016llx %zu", static_cast<unsigned long long>(fnv1a(bytes)), bytes.size());
    return text;
}

// key -> fingerprint
std::map<std::string, std::string> readGoldens() {
    std::map<std::string, std::string> g;
    std::ifstream in(GOLDEN_FILE);
    for (std::string line; std::getline(in, line);) {
        const std::size_t bar = line.rfind('|');
        const std::size_t space = line.find(' ', bar);
        if (bar == std::string::npos || space == std::string::npos) continue;
        g[line.substr(0, space)] = line.substr(space + 1);
    }
    return g;
}

const std::map<std::string, std::string>& goldens() {
    static const auto g = readGoldens();
    return g;
}

bool writing() { return std::getenv("QUELTA_GOLDEN_WRITE") != nullptr; }

// In writing mode the fingerprints are collected and written at the end.
std::map<std::string, std::string>& recorded() {
    static std::map<std::string, std::string> r;
    return r;
}

void check(const std::string& key, const std::string& print) {
    if (writing()) {
        recorded()[key] = print;
        return;
    }
    const auto it = goldens().find(key);
    ASSERT_NE(it, goldens().end()) << key << " has no recorded output";
    EXPECT_EQ(print, it->second) << key << " differs from its recorded output";
}

ProcessResult runner(const std::vector<std::string>& args) { return quelta::testing::runProgram(QUELTA_RUN, args); }

std::string temp(const std::string& name) { return quelta::testing::processTemp(name); }

std::string quoted(const std::string& s) { return quelta::testing::shellQuote(s); }

// The cells of a workbook (its sheet, which holds the texts inline), without
// the creation time the workbook also carries.
std::string workbookCells(const std::string& path) {
    const std::string out = temp("cells.xml");
    std::remove(out.c_str());
    const std::string cmd = "unzip -p " + quoted(path) + " xl/worksheets/sheet1.xml >" +
                            quoted(out) + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return "no workbook";
    return readText(out);
}

class Golden : public ::testing::TestWithParam<Model> {};

TEST_P(Golden, OutputsAsRecorded) {
    const Model& m = GetParam();
    const bool scheme = m.path.size() > 4 && m.path.substr(m.path.size() - 4) == ".vec";
    std::set<std::string> tables;  // fingerprints of .tbl files already exported
    for (const char* evaluator : {"compiled", "literal"}) {
        for (const char* precision : {"four-decimal", "double"}) {
            const std::string config = std::string(evaluator) + " " + precision;
            const std::string csv = temp("golden.csv"), tbl = temp("golden.tbl");
            std::remove(csv.c_str());
            std::remove(tbl.c_str());
            std::vector<std::string> args = {"run",         m.path, "--evaluator", evaluator, "--precision",
                                             precision,     "--csv", csv,          "--tbl",   tbl};
            if (scheme) args.insert(args.end(), {"--start", "0", "--end", "40", "--step", "0.5"});
            const ProcessResult r = runner(args);
            check(m.key + "|" + config + "|exit", std::to_string(r.exit));
            if (r.exit != 0) continue;
            const std::string csvText = readText(csv), tblBytes = readText(tbl);
            check(m.key + "|" + config + "|csv", fingerprint(csvText));
            check(m.key + "|" + config + "|tbl", fingerprint(tblBytes));
            // Without --csv the same text goes to stdout.
            if (config == "compiled four-decimal") {
                args.erase(args.begin() + 6, args.begin() + 8);
                const ProcessResult out = runner(args);
                EXPECT_EQ(out.exit, 0);
                EXPECT_TRUE(out.out == csvText) << m.key << ": stdout differs from --csv";
            }
            if (!tables.insert(fingerprint(tblBytes)).second) continue;
            for (const char* ext : {".csv", ".rtf", ".xlsx"}) {
                const std::string exported = temp(std::string("golden-export") + ext);
                std::remove(exported.c_str());
                const ProcessResult e = runner({"table", tbl, "--to", exported});
                const std::string key = m.key + "|" + config + "|table" + ext;
                if (e.exit != 0) {
                    check(key, "exit " + std::to_string(e.exit));
                    continue;
                }
                check(key, fingerprint(std::string(ext) == ".xlsx" ? workbookCells(exported) : readText(exported)));
            }
        }
    }
}

std::string testName(const ::testing::TestParamInfo<Model>& info) {
    std::string name;
    for (const char c : info.param.key) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Models, Golden, ::testing::ValuesIn(models()), testName);

// In writing mode, the recorded fingerprints replace the golden file once every test has run.
class GoldenWriter : public ::testing::Environment {
public:
    void TearDown() override {
        if (!writing()) return;
        std::ofstream out(std::getenv("QUELTA_GOLDEN_WRITE"));
        out << "# Outputs of the runner, by model|evaluator precision|artifact: FNV-1a 64 hash and size.\n"
               "# Written by tests/runner/golden_test.cpp (see there).\n";
        for (const auto& [key, print] : recorded()) out << key << ' ' << print << '\n';
    }
};
const auto* const kWriter = ::testing::AddGlobalTestEnvironment(new GoldenWriter);

}  // namespace
