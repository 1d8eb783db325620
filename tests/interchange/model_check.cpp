// One model file of the test-model collection through `quelta-run run`,
// compared with the collection's reference output: every variable of the
// reference at every reference time. A model either matches or is refused with
// a message naming the construct; a model listed as matching must match.
//
//   interchange_model_check QUELTA_RUN MODEL COLLECTION_DIR EXPECTED_LIST [KNOWN_DIFFERENCES] [--precision P] [--round-trip]
//
// --round-trip: the model is also written as XMILE, read back and run again;
// the two CSVs must be the same.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "interchange/model_description.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so a CRLF file keeps its '\r' characters for readTable to
// drop; a file that cannot be opened yields an empty string.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Wraps an argument in single quotes for the POSIX shell that std::system uses; each embedded
// quote becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
std::string quote(const std::string& a) {
    std::string q = "'";
    for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Sends the command's stderr to err so the caller can read the runner's message afterwards; the
// result is the exit code when the shell exited normally and -1 otherwise, for instance on a
// signal.
int run(const std::string& cmd, const fs::path& err) {
    const int status = std::system((cmd + " 2>" + quote(err.string())).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Splits one CSV row on sep, honouring double quotes: separators inside quotes stay in the cell, a
// doubled quote inside quotes becomes one literal quote, and the quote marks themselves are
// dropped. For a,"b,""c""" the cells are a and b,"c". The last cell is always pushed, so a
// trailing separator gives an empty last cell.
std::vector<std::string> splitRow(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                cell += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == sep && !quoted) {
            out.push_back(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    out.push_back(cell);
    return out;
}

struct Table {
    std::vector<std::string> names;          // column names (first: time)
    std::vector<std::vector<std::string>> rows;
};

// Splits on both '\n' and '\r' and skips empty lines, so CRLF files and blank lines produce no
// empty rows. The first line becomes the column names; empty text gives an empty table.
Table readTable(const std::string& text, char sep) {
    Table t;
    std::string line;
    std::vector<std::string> lines;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            if (!line.empty()) lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    if (lines.empty()) return t;
    t.names = splitRow(lines[0], sep);
    for (std::size_t i = 1; i < lines.size(); ++i) t.rows.push_back(splitRow(lines[i], sep));
    // A table written with time across (names down the first column) is turned.
    auto isNumber = [](const std::string& s) {
        char* e = nullptr;
        std::strtod(s.c_str(), &e);
        return !s.empty() && e && *e == 0;
    };
    // A header whose second and third cells are both numbers is read as time across. It is
    // transposed: the new names are the first header cell plus the first cell of each row. Each
    // later column becomes a row that starts with its time. For example, Time,0,1 over x,5,6
    // becomes names [Time, x] with rows [0,5] and [1,6]. Short rows are padded with empty cells.
    if (t.names.size() > 2 && isNumber(t.names[1]) && isNumber(t.names[2])) {
        Table turned;
        turned.names.push_back(t.names[0]);
        for (const auto& r : t.rows) turned.names.push_back(r.empty() ? "" : r[0]);
        for (std::size_t c = 1; c < t.names.size(); ++c) {
            std::vector<std::string> row{t.names[c]};
            for (const auto& r : t.rows) row.push_back(c < r.size() ? r[c] : "");
            turned.rows.push_back(row);
        }
        return turned;
    }
    return t;
}

// Spaces are removed before parsing, and the whole text must parse to a finite value. Empty text
// returns false and leaves v untouched, while other failures still overwrite v with strtod's
// result.
bool number(const std::string& s, double& v) {
    std::string t = s;
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    if (t.empty()) return false;
    char* e = nullptr;
    v = std::strtod(t.c_str(), &e);
    return e && *e == 0 && std::isfinite(v);
}

// Looks only at the first eight characters, case-insensitively, and accepts time or "time" at the
// start.
bool startsWithTime(const fs::path& p) {
    const std::string head = readText(p).substr(0, 8);
    std::string lower;
    for (char c : head) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.rfind("time", 0) == 0 || lower.rfind("\"time", 0) == 0;
}

// Prefers a file named after the model (.csv before .tab) whose header starts with time, so a
// same-named file of another kind is passed over. Otherwise it takes output.csv or output.tab from
// the same folder without checking the header. An empty path means there is no reference.
fs::path referenceFor(const fs::path& model) {
    const fs::path dir = model.parent_path();
    for (const char* ext : {".csv", ".tab"}) {
        fs::path own = dir / (model.stem().string() + ext);
        if (fs::exists(own) && startsWithTime(own)) return own;
    }
    for (const char* name : {"output.csv", "output.tab"})
        if (fs::exists(dir / name)) return dir / name;
    return {};
}

// The key of a column name: quotes of the table format and of the source
// dropped; letters beyond ASCII dropped too, since some reference files were
// written in another encoding than their model.
std::string columnKey(std::string name) {
    // Only one pair of quotes that encloses the whole name is removed; each byte of 0x80 or above
    // becomes a space before nameKey is applied.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    std::string ascii;
    for (char c : name) ascii += static_cast<unsigned char>(c) < 0x80 ? c : ' ';
    return quelta::interchange::nameKey(ascii);
}

// Half a unit of the last digit a reference number is printed with: a
// reference printed with fewer digits than the comparison asks for cannot
// hold more than that.
double printedHalfUnit(const std::string& text) {
    // Spaces are ignored and the exponent is read with atoi, so the unit is 10^(exponent −
    // decimals). For 1.25e3: exponent 3, two decimals, giving 0.5·10^1 = 5. For 12 the result is
    // 0.5.
    std::string t;
    for (char c : text)
        if (c != ' ') t += c;
    int exponent = 0;
    const auto e = t.find_first_of("eE");
    if (e != std::string::npos) {
        exponent = std::atoi(t.c_str() + e + 1);
        t = t.substr(0, e);
    }
    const auto dot = t.find('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(t.size() - dot - 1);
    return 0.5 * std::pow(10.0, exponent - decimals);
}

// The sim specs of .mdl files appear as columns of the references; models
// of other formats hold them as sim specs, not variables.
bool isControlColumn(const std::string& key) {
    // Reference columns whose key is one of these four are not reported as missing when the run's
    // CSV has no such column.
    return key == "initial_time" || key == "final_time" || key == "time_step" || key == "saveper";
}

}  // namespace

int main(int argc, char** argv) {
    // Wrong usage exits with 2, which keeps it apart from a model failure (1) and a pass (0).
    if (argc < 5) {
        std::cerr << "usage: interchange_model_check QUELTA_RUN MODEL COLLECTION_DIR EXPECTED_LIST [KNOWN_DIFFERENCES] [--precision P] [--round-trip]\n";
        return 2;
    }
    const std::string runner = argv[1];
    const fs::path model = argv[2];
    const fs::path collection = argv[3];
    std::string precision = "double";
    bool roundTrip = false;
    // argv[5] is the known-differences file unless it starts with "--", so the loop skips it. A
    // trailing --precision with no value is ignored, and the precision text is passed to the
    // runner unquoted.
    for (int i = 5; i < argc; ++i) {
        if (i == 5 && std::string(argv[i]).rfind("--", 0) != 0) continue;
        const std::string a = argv[i];
        if (a == "--precision" && i + 1 < argc) precision = argv[++i];
        if (a == "--round-trip") roundTrip = true;
    }
    // The model's path relative to the collection, with forward slashes, is the key looked up in
    // both the expected list and the known-differences list.
    const std::string rel = fs::relative(model, collection).generic_string();
    std::set<std::string> expected;
    {
        // One relative path per line; lines starting with # and empty lines are skipped, and a
        // trailing '\r' is removed so CRLF lists still match.
        std::istringstream in(readText(argv[4]));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line[0] != '#') expected.insert(line);
        }
    }
    // Models whose reference output is known to differ from what the model file
    // says, with the reason: "path<TAB>reason".
    std::map<std::string, std::string> knownDifferences;
    if (argc >= 6 && std::string(argv[5]).rfind("--", 0) != 0) {
        std::istringstream in(readText(argv[5]));
        for (std::string line; std::getline(in, line);) {
            // Lines without a tab are ignored; when a path appears more than once, the last reason
            // wins.
            if (line.empty() || line[0] == '#') continue;
            const auto tab = line.find('\t');
            if (tab != std::string::npos) knownDifferences[line.substr(0, tab)] = line.substr(tab + 1);
        }
    }
    // The process id in the directory name keeps checks that run at the same time from sharing
    // files.
    const fs::path work = fs::temp_directory_path() / ("quelta-model-" + std::to_string(getpid()));
    fs::create_directories(work);
    const fs::path csv = work / "got.csv", err = work / "err.txt";
    const int code = run(quote(runner) + " run " + quote(model.string()) + " --precision " + precision + " --csv " +
                             quote(csv.string()),
                         err);
    const std::string message = readText(err);
    // A non-zero exit counts as a refusal only when stderr starts with "Refused: " and contains a
    // '('. A refusal passes unless the model is in the expected list, while any other failed run
    // passes only as a known difference.
    if (code != 0) {
        fs::remove_all(work);
        if (message.rfind("Refused: ", 0) == 0 && message.find('(') != std::string::npos) {
            std::cout << rel << ": refused: " << message;
            if (expected.count(rel)) {
                std::cout << "FAIL: this model is listed as matching\n";
                return 1;
            }
            return 0;
        }
        const auto known = knownDifferences.find(rel);
        if (known != knownDifferences.end()) {
            std::cout << rel << ": known difference: the run stops: " << message
                      << "the reference output is known to differ: " << known->second << "\n";
            return 0;
        }
        std::cout << rel << ": FAIL: exit " << code << " without a refusal: " << message;
        return 1;
    }
    // Reaching this point means the run succeeded; a model without a reference output passes on
    // that alone.
    const fs::path refPath = referenceFor(model);
    if (refPath.empty()) {
        std::cout << rel << ": runs (the collection has no reference output for it)\n";
        fs::remove_all(work);
        return 0;
    }
    const Table got = readTable(readText(csv), ',');
    const std::string refText = readText(refPath);
    const Table ref = readTable(refText, refPath.extension() == ".tab" ? '\t' : ',');
    std::map<std::string, std::size_t> gotColumn;
    // emplace keeps the first column when two names give the same key.
    for (std::size_t c = 0; c < got.names.size(); ++c) gotColumn.emplace(columnKey(got.names[c]), c);
    // Our rows by time (column 1 is the time; column 0 the step).
    std::vector<double> times;
    // times stays index-aligned with got.rows, so even a row with no time cell gets an entry (0).
    for (const auto& r : got.rows) {
        double t = 0;
        number(r.size() > 1 ? r[1] : "", t);
        times.push_back(t);
    }
    const bool doubles = precision == "double";
    std::size_t compared = 0, failures = 0;
    std::vector<std::string> missing;
    std::ostringstream details;
    // Column 0 of the reference is its time, so comparison starts at 1.
    for (std::size_t c = 1; c < ref.names.size(); ++c) {
        const std::string key = columnKey(ref.names[c]);
        const auto it = gotColumn.find(key);
        if (it == gotColumn.end()) {
            if (!isControlColumn(key)) missing.push_back(ref.names[c]);
            continue;
        }
        for (const auto& row : ref.rows) {
            double t = 0, want = 0;
            // Reference rows with an unreadable time or value are skipped and not counted as
            // compared.
            if (row.empty() || !number(row[0], t) || c >= row.size() || !number(row[c], want)) continue;
            // The nearest step time.
            std::size_t best = 0;
            // Linear search for the step whose time is nearest to the reference time; the first of
            // equally near steps is kept.
            for (std::size_t i = 1; i < times.size(); ++i)
                if (std::fabs(times[i] - t) < std::fabs(times[best] - t)) best = i;
            // The step is accepted within the larger of 1e-6·max(1, |t|) and just over half a unit
            // of the printed time. For a reference time printed as 2.3, that is 0.0505, so a step
            // at 2.3125 (0.0125 away) still matches. Every miss is counted, but only the first
            // five are described.
            if (times.empty() || std::fabs(times[best] - t) > std::max(1e-6 * std::max(1.0, std::fabs(t)), printedHalfUnit(row[0]) * 1.01)) {
                if (++failures <= 5) details << "  no step at time " << row[0] << "\n";
                continue;
            }
            double value = 0;
            // An empty or non-numeric cell in the run's CSV counts as a failure rather than a
            // mismatch.
            if (!number(got.rows[best][it->second], value)) {
                if (++failures <= 5) details << "  " << ref.names[c] << " at " << row[0] << ": no value\n";
                continue;
            }
            // In double precision the tolerance is max(1e-5·|want|, 1e-6); otherwise it is
            // max(1e-3·|want|, 2e-3). Either way it is raised to half the printed unit of the
            // reference. For want printed as 12.3 in double, 1.23e-4 is raised to 0.05.
            const double tol = std::max(doubles ? std::max(1e-5 * std::fabs(want), 1e-6) : std::max(1e-3 * std::fabs(want), 2e-3),
                                        printedHalfUnit(row[c]) * 1.000001);
            ++compared;
            if (!(std::fabs(value - want) <= tol)) {
                if (++failures <= 8)
                    details << "  " << ref.names[c] << " at time " << row[0] << ": got " << value << ", expected " << want
                            << "\n";
            }
        }
    }
    // All missing columns together count as a single failure, listed on one line.
    if (!missing.empty()) {
        ++failures;
        details << "  reference columns without a counterpart:";
        for (const auto& m : missing) details << " [" << m << "]";
        details << "\n";
    }
    // A check that compared no cells fails too, unless the model has a known difference, which
    // turns the failure into a pass after printing the reason.
    if (failures || compared == 0) {
        const auto known = knownDifferences.find(rel);
        std::cout << rel << ": " << (known != knownDifferences.end() ? "known difference" : "FAIL") << ": " << failures
                  << " differences in " << compared << " compared cells\n"
                  << details.str();
        fs::remove_all(work);
        if (known != knownDifferences.end()) {
            std::cout << "the reference output is known to differ: " << known->second << "\n";
            return 0;
        }
        return 1;
    }
    std::cout << rel << ": matched (" << compared << " cells)\n";
    if (roundTrip) {
        const fs::path xmile = work / "back.xmile", ptm = work / "model.ptm", csv2 = work / "back.csv", csv1 = work / "first.csv";
        // Five steps run in order: import the model to .ptm, run it, export it as XMILE, import
        // the XMILE back, and run that. The && chain stops at the first step that fails. Each step
        // overwrites err, so the printed message is the one from the failing step. The comparison
        // is between the two runs of imported models, not against the first run's got.csv.
        bool ok = run(quote(runner) + " import " + quote(model.string()) + " " + quote(ptm.string()) + " --report " +
                          quote((work / "report.txt").string()),
                      err) == 0 &&
                  run(quote(runner) + " run " + quote(ptm.string()) + " --precision " + precision + " --csv " +
                          quote(csv1.string()),
                      err) == 0 &&
                  run(quote(runner) + " export-xmile " + quote(ptm.string()) + " " + quote(xmile.string()), err) == 0 &&
                  run(quote(runner) + " import " + quote(xmile.string()) + " " + quote((work / "back.ptm").string()) +
                          " --report " + quote((work / "report2.txt").string()),
                      err) == 0 &&
                  run(quote(runner) + " run " + quote((work / "back.ptm").string()) + " --precision " + precision +
                          " --csv " + quote(csv2.string()),
                      err) == 0;
        if (!ok) {
            std::cout << "FAIL: the XMILE round trip did not run: " << readText(err);
            fs::remove_all(work);
            return 1;
        }
        // Every column of the first run has the same values in the second (the
        // second may hold more: a change rate written as a flow of its own).
        const Table a = readTable(readText(csv1), ','), b = readTable(readText(csv2), ',');
        std::map<std::string, std::size_t> bColumn;
        // Columns of the second run are matched by exact header text, not by columnKey.
        for (std::size_t c = 0; c < b.names.size(); ++c) bColumn.emplace(b.names[c], c);
        for (std::size_t c = 0; c < a.names.size(); ++c) {
            const auto it = bColumn.find(a.names[c]);
            // Both runs must have the same number of rows, and each cell must match as printed
            // text; no numeric tolerance applies here.
            bool same = it != bColumn.end() && a.rows.size() == b.rows.size();
            for (std::size_t r = 0; same && r < a.rows.size(); ++r)
                same = c < a.rows[r].size() && it->second < b.rows[r].size() && a.rows[r][c] == b.rows[r][it->second];
            // A change rate: the flow of the same name carries it.
            if (!same && a.names[c].rfind("d_", 0) == 0) continue;
            if (!same) {
                std::cout << "FAIL: the model written as XMILE and read back runs to other values of " << a.names[c] << "\n";
                fs::remove_all(work);
                return 1;
            }
        }
        std::cout << "round trip: the same values\n";
    }
    // The work directory is removed on every exit path after the first run, including this pass.
    fs::remove_all(work);
    return 0;
}
