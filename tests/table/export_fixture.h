/*
 * Helpers for table export tests: tables with known cells, a temporary folder, and readers that
 * check exported files by their formats rather than through the exporting code. Rich text is read
 * back with editor::readRtf and compared row by row. CSV is parsed by the record grammar alone. An
 * xlsx workbook is unpacked with the external unzip command, and regular expressions then pull out
 * the first sheet's cells and the shared strings they index. A malformed file shows up as a gtest
 * failure or a thrown exception.
 */
#pragma once
// Tables to export, a private folder, and a reader of the exported workbook's
// sheet that goes by the file format rather than by the writer.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/rtf.h"
#include "engine_fixture.h"
#include "table/results_layout.h"
#include "table/table_data.h"

namespace quelta::table::test {

// A row's cells, all of them or those of `columns` in that order.
inline std::vector<std::string> rowCells(const TableData& t, int r, const std::vector<int>& columns = {}) {
    std::vector<std::string> cells;
    // With no columns every cell comes back in order; otherwise only the listed ones, so {2, 0}
    // gives cell 2 and then cell 0.
    if (columns.empty())
        for (int c = 0; c < t.cols; ++c) cells.push_back(t.at(r, c));
    for (const int c : columns) cells.push_back(t.at(r, c));
    return cells;
}

// Declared here because expectRichTextRows uses it before its definition below.
inline std::vector<std::string> split(const std::string& text, const std::string& separator);

// The rich text document holds the table: a paragraph per row, its cells between tabs.
inline void expectRichTextRows(const std::string& document, const TableData& t) {
    std::string text = editor::readRtf(document);
    // Drops a single trailing newline, so the last paragraph's end does not count as an extra
    // empty row.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const auto lines = split(text, "\n");
    // ASSERT leaves this helper on a row-count mismatch before lines[r] could be read out of
    // range.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(t.rows));
    for (int r = 0; r < t.rows; ++r) EXPECT_EQ(split(lines[r], "\t"), rowCells(t, r)) << "row " << r;
}

// The pieces of `text` between the separators.
inline std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
        parts.push_back(text.substr(from, at - from));
    // The last piece is pushed after the loop, so there is always one more piece than separators:
    // "a\t\tb" gives a, an empty piece and b, and an empty text gives one empty piece.
    parts.push_back(text.substr(from));
    return parts;
}

// A run's results table of 14 rows and 7 columns (ten steps of a small model).
inline TableData resultsTable14x7() {
    quelta::test::EngineFixture f;
    f.runLines(quelta::test::modelLines("0", "10", "1", {"c=2"}, {}, {"i1=s*c", "i2=1/3"}, {"s=1", "r=0.5"}));
    // The table is built from the store the engine fixture leaves after running the model.
    return buildResultsTable(f.store, engine::NumberFormat{});
}

// Cells "r<row>c<col>", so every text tells where it came from.
inline TableData namedCells(int rows, int cols) {
    TableData t;
    t.resize(rows, cols);
    // One fixed header row and one fixed header column, except in a single-row or single-column
    // table; a 1x3 table gets no fixed rows and one fixed column.
    t.fixedRows = rows > 1 ? 1 : 0;
    t.fixedCols = cols > 1 ? 1 : 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) t.at(r, c) = "r" + std::to_string(r) + "c" + std::to_string(c);
    return t;
}

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        static int counter = 0;
        // The process id plus a per-process counter keeps folders apart across parallel test
        // processes and across several TempDirs in one process.
        path = std::filesystem::temp_directory_path() /
               ("quelta-export-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        // Owner permissions are restored first, so files in a folder whose permissions were taken
        // away can still be removed. Errors go into ec, so the destructor never throws.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path)) out.push_back(e.path().filename().string());
        // Sorted because directory_iterator gives no particular order.
        std::sort(out.begin(), out.end());
        return out;
    }
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    // A command that cannot be started gives empty output. A command that fails after starting
    // gives whatever it wrote, and its exit status is not checked.
    if (!p) return out;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    ::pclose(p);
    return out;
}

// RFC 4180 records, read by the grammar alone.
inline std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"') {
            // A quoted field: a doubled quote becomes one quote, commas and line breaks inside
            // stay as text, and the closing quote ends the quoted part.
            for (++i; i < text.size(); ++i) {
                if (text[i] != '"') {
                    field += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        }
        // Unquoted text runs to the next comma or CRLF. A quote, CR or LF in it is a grammar
        // error, so a file with bare LF line endings throws rather than being split.
        while (i < text.size() && text[i] != ',' && text.compare(i, 2, "\r\n") != 0) {
            if (text[i] == '"' || text[i] == '\r' || text[i] == '\n')
                throw std::runtime_error("bare quote or line break at " + std::to_string(i));
            field += text[i++];
        }
        record.push_back(std::move(field));
        field.clear();
        if (i < text.size() && text[i] == ',') {
            ++i;
            if (i == text.size()) record.push_back({});
            continue;
        }
        // Steps past the CRLF, or past the end for a last record without one. For example,
        // "a,b\r\n" gives the single record [a, b], and an empty text gives no records.
        i += 2;
        records.push_back(std::move(record));
        record.clear();
    }
    return records;
}

struct SheetCell {
    bool number = false;
    std::string text;  // the number's text or the string
    // The defaulted equality compares both number and text, so tests can compare cells directly.
    bool operator==(const SheetCell&) const = default;
};

struct Sheet {
    std::string dimension;
    // Keyed by addresses such as "B3"; std::map orders them as strings, so "A10" comes before
    // "A2".
    std::map<std::string, SheetCell> cells;  // by address
};

inline std::string unescapeXml(std::string s) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    // &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and not "<". Each search resumes one
    // character past the last replacement.
    for (const auto& [from, to] : entities)
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
            s.replace(at, std::strlen(from), to);
    return s;
}

// The first worksheet's cells: numbers (<v>), inline strings (<is><t>) and
// shared strings (<v> indexing sharedStrings.xml).
inline Sheet readSheet(const std::string& xlsx) {
    // The single quotes keep a path that contains spaces as one shell word.
    const std::string quoted = "'" + xlsx + "'";
    const std::string xml = commandOutput("unzip -p " + quoted + " xl/worksheets/sheet1.xml");
    // A workbook without shared strings prints nothing, with the error muted, which leaves the
    // strings list empty.
    const std::string shared = commandOutput("unzip -p " + quoted + " xl/sharedStrings.xml 2>/dev/null");
    std::vector<std::string> strings;
    // Each <si> that holds one <t> gives one string, in document order, so position n answers
    // shared-string index n.
    const std::regex si("<si><t[^>]*>([^<]*)</t></si>");
    for (auto it = std::sregex_iterator(shared.begin(), shared.end(), si); it != std::sregex_iterator(); ++it)
        strings.push_back(unescapeXml((*it)[1]));

    Sheet sheet;
    std::smatch m;
    if (std::regex_search(xml, m, std::regex("<dimension ref=\"([^\"]*)\"/>"))) sheet.dimension = m[1];
    // Group 1 is the address, group 2 the attribute list, and group 3 the body, which is empty for
    // a self-closing cell; the lazy body stops at the first </c>.
    const std::regex cell("<c r=\"([A-Z]+[0-9]+)\"((?: [a-z]+=\"[^\"]*\")*)(?:/>|>(.*?)</c>)");
    const std::regex value("<v>([^<]*)</v>");
    const std::regex inlineText("<is><t[^>]*>([^<]*)</t></is>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), cell); it != std::sregex_iterator(); ++it) {
        const std::string attributes = (*it)[2];
        const std::string body = (*it)[3];
        SheetCell c;
        std::smatch part;
        // t="inlineStr" reads the <is><t> text, and t="s" looks up the shared string whose index
        // is in <v>, where at throws on a bad index. Any other cell with a <v> is a number kept as
        // its text, and a cell with no value stays an empty non-number.
        if (attributes.find("t=\"inlineStr\"") != std::string::npos) {
            if (std::regex_search(body, part, inlineText)) c.text = unescapeXml(part[1]);
        } else if (attributes.find("t=\"s\"") != std::string::npos) {
            if (std::regex_search(body, part, value)) c.text = strings.at(std::stoul(part[1]));
        } else if (std::regex_search(body, part, value)) {
            c.number = true;
            c.text = part[1];
        }
        // A later cell with the same address replaces the earlier one.
        sheet.cells[(*it)[1]] = c;
    }
    return sheet;
}

}  // namespace quelta::table::test
