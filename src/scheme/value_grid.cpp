/*
 * Keeps the grid's two data rows as string vectors indexed by column, with slot 0 unused, so the
 * number of values is always the vector size minus one and the constructor's size of 2 gives one
 * empty column. Each change that can be undone first copies both rows into the undo pair and sets
 * undo0_, and undobttnClick copies them back once. NOundo_ lets deleteColumns and undobttnClick
 * resize through setFlistLength without taking a second snapshot over the one they rely on. Text
 * enters and leaves as tab-separated cells, with the two rows joined by a CR and one more
 * character.
 */
#include "scheme/value_grid.h"

#include <algorithm>

namespace quelta::scheme {

namespace {

std::int32_t atLeast(std::int32_t v, std::int32_t floor) { return std::max(v, floor); }
std::int32_t within(std::int32_t v, std::int32_t lo, std::int32_t hi) { return std::clamp(v, lo, hi); }

constexpr std::int32_t kColumnDialogMax = 10000;

}  // namespace

// Each handler pulls its spin back into range. Counts and the insert position stop at 0 and start
// columns at 1, so a start of 0 becomes 1 and a copy count of 20000 becomes 10000.
void ChenCotValues::SoCotCanChenChange() { SoCotCanChen = atLeast(SoCotCanChen, 0); }
void ChenCotValues::ChenVaoSauCotChange() { ChenVaoSauCot = atLeast(ChenVaoSauCot, 0); }
void XoaCotValues::SoCotCanXoaChange() { SoCotCanXoa = atLeast(SoCotCanXoa, 0); }
void XoaCotValues::XoaTuCotChange() { XoaTuCot = within(XoaTuCot, 1, kColumnDialogMax); }
void SaoCotValues::SoCotCanSaoChange() { SoCotCanSao = within(SoCotCanSao, 0, kColumnDialogMax); }
void SaoCotValues::SaoTuCotChange() { SaoTuCot = within(SaoTuCot, 1, kColumnDialogMax); }

ValueGrid::ValueGrid() : times_(2), values_(2) {}

std::string ValueGrid::cell(std::int32_t column, std::int32_t row) const {
    if (column < 0 || column > FlistLength() || row < 0 || row > 2) return {};
    if (row == 0) return std::to_string(column);
    if (column == 0) return row == 1 ? "Time" : varName_;
    return row == 1 ? times_[column] : values_[column];
}

void ValueGrid::setCell(std::int32_t column, std::int32_t row, const std::string& text) {
    // Column 0 holds the fixed labels, so only columns 1 to N are written; a row other than 1 or 2
    // matches neither test and changes nothing.
    if (column < 1 || column > FlistLength()) return;
    if (row == 1) times_[column] = text;
    if (row == 2) values_[column] = text;
}

void ValueGrid::FormActivate() { undo0_ = false; }

void ValueGrid::takeSnapshot() {
    undoT_ = times_;
    undoV_ = values_;
    undo0_ = true;
}

void ValueGrid::resizeOnly(std::int32_t newN) {
    times_.resize(static_cast<std::size_t>(newN) + 1);
    values_.resize(static_cast<std::size_t>(newN) + 1);
    // Extrapolation and interpolation need two points, whatever path left one.
    if (newN == 1) flags_[0] = flags_[1] = flags_[2] = false;
}

void ValueGrid::FlistLengthChange(std::int32_t newN) {
    takeSnapshot();
    // Columns cut off are emptied before they go, so growing again shows empty ones.
    resizeOnly(newN);
}

void ValueGrid::setFlistLength(std::int32_t n) {
    // Clamped first, so 0 becomes 1 and 200000 becomes 100000; an unchanged length takes no
    // snapshot.
    n = within(n, kMinListLength, kMaxListLength);
    if (n == FlistLength()) return;
    // NOundo_ is set by callers that have already taken their snapshot and then changed the rows;
    // a snapshot here would record those changes, and undo would restore them.
    if (NOundo_)
        resizeOnly(n);
    else
        FlistLengthChange(n);
}

void ValueGrid::setFlag(int which, bool checked) {
    if (which < 0 || which > 2) return;
    flags_[which] = checked && FlistLength() > 1;
}

std::string ValueGrid::LFCalc() const {
    std::string code;
    for (const bool f : flags_) code += f ? '+' : '-';
    return code;
}

void ValueGrid::setLFCalc(const std::string& code) {
    // A code shorter than three characters leaves the missing flags unchecked, and any character
    // other than '+' unchecks, so "+" gives "+--"; each flag still obeys setFlag's two-column
    // rule.
    for (int i = 0; i < 3; ++i) setFlag(i, code.size() > static_cast<std::size_t>(i) && code[i] == '+');
}

void ValueGrid::insertColumns(const ChenCotValues& dialog) {
    const std::int32_t N = FlistLength();
    // Insert only as many columns as the number of values can hold.
    const std::int32_t k = std::min(dialog.SoCotCanChen, kMaxListLength - N);
    if (k <= 0) return;
    const std::int32_t p = std::max(dialog.ChenVaoSauCot, 0);
    takeSnapshot();
    setFlistLength(N + k);
    // Columns after p move k places right, walking down from N so that no column is overwritten
    // before it has moved. With N = 5, k = 3 and p = 2, column 5 goes to 8, 4 to 7 and 3 to 6, and
    // columns 3 to 5 are left empty. A p of N or more skips the loop, and the new empty columns
    // end the row.
    for (std::int32_t c = N; c >= p + 1; --c) {
        times_[c + k] = std::move(times_[c]);
        values_[c + k] = std::move(values_[c]);
        times_[c].clear();
        values_[c].clear();
    }
}

void ValueGrid::deleteColumns(const XoaCotValues& dialog) {
    const std::int32_t N = FlistLength();
    const std::int32_t k = dialog.SoCotCanXoa;
    const std::int32_t s = std::max(dialog.XoaTuCot, 1);
    if (k <= 0 || s > N) return;
    takeSnapshot();
    // Set before the rows shift, so that the resize below keeps the snapshot of the rows as they
    // were before the deletion.
    NOundo_ = true;
    // The count is cut to the columns that exist from s on. With N = 6, s = 2 and k = 3, d = 3,
    // columns 5 and 6 move to 2 and 3, and N becomes 3.
    const std::int32_t d = std::min(k, N - s + 1);
    for (std::int32_t c = s + d; c <= N; ++c) {
        times_[c - d] = std::move(times_[c]);
        values_[c - d] = std::move(values_[c]);
    }
    // The number of values cannot go below 1: deleting every column keeps column 1.
    setFlistLength(std::max(N - d, 1));
    NOundo_ = false;
}

std::string ValueGrid::rowText(std::int32_t row, std::int32_t first, std::int32_t count) const {
    const auto& cells = row == 1 ? times_ : values_;
    std::string text;
    for (std::int32_t c = first; c < first + count; ++c) {
        if (c > first) text += '\t';
        // Columns outside 1 to N still get their tab, as empty cells, so the text always has count
        // cells: first 4 and count 3 with N = 5 give t4, t5 and an empty third cell.
        if (c >= 1 && c <= FlistLength()) text += cells[c];
    }
    return text;
}

std::optional<std::string> ValueGrid::copyColumnsText(const SaoCotValues& dialog) const {
    if (dialog.SoCotCanSao <= 0) return std::nullopt;
    const std::int32_t s = std::max(dialog.SaoTuCot, 1);
    return rowText(1, s, dialog.SoCotCanSao) + "\r " + rowText(2, s, dialog.SoCotCanSao);
}

std::string ValueGrid::copyAllText() const {
    return rowText(1, 1, FlistLength()) + "\r " + rowText(2, 1, FlistLength());
}

PastePlan ValueGrid::planPaste(const std::string& text, std::int32_t anchorColumn, std::int32_t anchorRow) const {
    PastePlan plan;
    plan.anchorColumn = within(anchorColumn, 1, FlistLength());
    plan.anchorRow = within(anchorRow, 1, 2);
    // A line ends at a CR, and the character after it is skipped whatever it is
    // (a line feed from other programs, the blank this grid writes).
    std::vector<std::string> line(1);
    bool lineOpen = true;
    for (std::size_t i = 0; i < text.size() && plan.lines.size() < 2; ++i) {
        const char c = text[i];
        if (!lineOpen) {
            // A new line starts only when a character follows the skipped one, so a, tab, b, CR,
            // blank gives one line [a, b], while a trailing c after the blank gives a second line
            // [c].
            line.assign(1, {});
            lineOpen = true;
        }
        if (c == '\r') {
            plan.lines.push_back(std::move(line));
            lineOpen = false;
            ++i;
        } else if (c == '\t') {
            line.emplace_back();
        } else {
            line.back() += c;
        }
    }
    // The first line always counts (an empty text empties the anchor cell); a
    // later one only when something follows the last line end.
    if (lineOpen && plan.lines.size() < 2) plan.lines.push_back(std::move(line));
    const auto firstCells = static_cast<std::int64_t>(plan.lines.front().size());
    // Only a paste into the time row asks to grow. With N = 5, anchor column 4 and four cells, 4
    // exceeds the 2 columns left, so the question is asked. front() is valid because the first
    // line is always pushed.
    plan.askToGrow = plan.anchorRow == 1 && firstCells > FlistLength() - plan.anchorColumn + 1;
    return plan;
}

void ValueGrid::paste(const PastePlan& plan, GrowAnswer answer) {
    takeSnapshot();
    const std::int32_t a = within(plan.anchorColumn, 1, FlistLength());
    // Only a Yes grows the grid, to the anchor plus the first line's cells minus one, capped at
    // kMaxListLength; otherwise the loop below drops any cell past column N.
    if (plan.askToGrow && answer == GrowAnswer::Yes && !plan.lines.empty()) {
        const auto wanted = static_cast<std::int64_t>(a) + static_cast<std::int64_t>(plan.lines.front().size()) - 1;
        setFlistLength(static_cast<std::int32_t>(std::min<std::int64_t>(wanted, kMaxListLength)));
    }
    for (std::size_t l = 0; l < plan.lines.size(); ++l) {
        const std::int32_t row = plan.anchorRow + static_cast<std::int32_t>(l);
        if (row > 2) break;
        std::int32_t column = a;
        for (const auto& text : plan.lines[l]) {
            if (column > FlistLength()) break;
            setCell(column++, row, text);
        }
    }
}

void ValueGrid::undobttnClick() {
    if (!undo0_) return;
    // Without NOundo_, the resize would snapshot the current rows over undoT_ and undoV_ before
    // they are copied back, and undo would restore the present state.
    NOundo_ = true;
    setFlistLength(static_cast<std::int32_t>(undoT_.size()) - 1);
    NOundo_ = false;
    times_ = undoT_;
    values_ = undoV_;
    undo0_ = false;
}

bool ValueGrid::fillFromPoints(const std::vector<double>& times, const std::vector<double>& values,
                               engine::NumberFormat fmt) {
    if (times.size() != values.size() || times.size() > static_cast<std::size_t>(kMaxListLength)) return false;
    const auto n = static_cast<std::int32_t>(times.size());
    setFlistLength(std::max(n, 1));
    if (n == 0) {
        times_[1].clear();
        values_[1].clear();
    }
    for (std::int32_t k = 0; k < n; ++k) {
        times_[k + 1] = engine::formatGeneral(times[k], 15, 0, fmt);
        values_[k + 1] = engine::formatGeneral(values[k], 15, 0, fmt);
    }
    return true;
}

void ValueGrid::points(engine::NumberFormat fmt, std::vector<double>& times, std::vector<double>& values) const {
    times.clear();
    values.clear();
    for (std::int32_t c = 1; c <= FlistLength(); ++c) {
        const auto t = engine::parseUserNumber(times_[c], fmt);
        const auto v = engine::parseUserNumber(values_[c], fmt);
        if (!t || !v) continue;
        times.push_back(*t);
        values.push_back(*v);
    }
    // When no column converts, the result is the single point (0, 0), so the caller always
    // receives at least one point.
    if (times.empty()) {
        times.push_back(0);
        values.push_back(0);
    }
}

}  // namespace quelta::scheme
