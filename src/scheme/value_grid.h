#pragma once
// The value grid of a listed element's dialog as data: a row of times and a
// row of values, one column per point, with the three missing-value flags,
// column insertion, deletion and copying, copy and paste through tab-separated
// text, and a one-level undo. The dialog (TListFunctionForm) shows this and
// forwards its handlers here; column 0 and row 0 are the grid's fixed labels.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/number_text.h"

namespace quelta::scheme {

inline constexpr const char* kIncreaseColumnsQuestion = "Increase the number of columns?";

// Bounds of the number-of-values spin `FlistLength`.
inline constexpr std::int32_t kMinListLength = 1;
inline constexpr std::int32_t kMaxListLength = 100000;

// The column dialogs' spins; they keep their values between uses, and each
// change handler sets a spin below its floor (or beyond its range) back.
struct ChenCotValues {  // TChenCotForm, insert
    std::int32_t SoCotCanChen = 0;   // number of columns to insert
    std::int32_t ChenVaoSauCot = 0;  // insert after column number
    void SoCotCanChenChange();
    void ChenVaoSauCotChange();
};
struct XoaCotValues {  // TXoaCotForm, delete
    std::int32_t SoCotCanXoa = 0;  // number of columns to delete
    std::int32_t XoaTuCot = 1;     // delete from column, 1 to 10000
    void SoCotCanXoaChange();
    void XoaTuCotChange();
};
struct SaoCotValues {  // TForm1, copy
    std::int32_t SoCotCanSao = 0;  // number of columns to copy, 0 to 10000
    std::int32_t SaoTuCot = 1;     // begin from column, 1 to 10000
    void SoCotCanSaoChange();
    void SaoTuCotChange();
};

enum class GrowAnswer { Yes, No, Cancel };

// A paste read from the clipboard's text, before it is applied: whether the
// question kIncreaseColumnsQuestion must be asked first.
struct PastePlan {
    std::vector<std::vector<std::string>> lines;  // at most two, cells split at TAB
    std::int32_t anchorColumn = 1;
    std::int32_t anchorRow = 1;
    bool askToGrow = false;
};

class ValueGrid {
public:
    ValueGrid();  // FormCreate: one empty column, no undo

    // --- Shape and cells ----------------------------------------------------
    std::int32_t FlistLength() const { return static_cast<std::int32_t>(times_.size()) - 1; }
    std::int32_t columnCount() const { return FlistLength() + 1; }
    // The cell as the grid shows it: row 0 the column numbers, column 0 "Time"
    // and the variable name, otherwise the data text (row 1 time, row 2 value).
    std::string cell(std::int32_t column, std::int32_t row) const;
    // Data cells only (columns 1 to N, rows 1 and 2); anything else is ignored.
    void setCell(std::int32_t column, std::int32_t row, const std::string& text);

    // TenBienChange: the variable name shown as the value row's label.
    void TenBienChange(const std::string& varName) { varName_ = varName; }

    // FormActivate: each showing starts without undo.
    void FormActivate();

    // FValueKeyPress: every typed character first takes a snapshot.
    void FValueKeyPress() { takeSnapshot(); }

    // The spin's new value (clamped to its bounds); FlistLengthChange runs when
    // the value changes.
    void setFlistLength(std::int32_t n);

    // --- Flags ---------------------------------------------------------------
    // TruocKB, TrongKB, SauKB: before, between and after the points.
    bool flag(int which) const { return flags_[which]; }
    // A click (or a programmatic check) of a box; refused while one value is held.
    void setFlag(int which, bool checked);
    // The three flags as `LFCalc` ("+" checked, "-" not) and back.
    std::string LFCalc() const;
    void setLFCalc(const std::string& code);

    // --- Column operations ----------------------------------------------------
    // ChenBttnClick after TChenCotForm closed with OK.
    void insertColumns(const ChenCotValues& dialog);
    // XoaBttnClick after TXoaCotForm closed with OK.
    void deleteColumns(const XoaCotValues& dialog);
    // SaoCotBttnClick after TForm1 closed with OK: the text for the clipboard,
    // or nothing for a count of 0 (the clipboard is then left alone).
    std::optional<std::string> copyColumnsText(const SaoCotValues& dialog) const;
    // CopybttnClick: every column.
    std::string copyAllText() const;

    // PastebttnClick in two steps: read the text at the selection's top-left
    // cell; ask the question when the plan says so; then apply with the answer.
    PastePlan planPaste(const std::string& clipboardText, std::int32_t anchorColumn, std::int32_t anchorRow) const;
    void paste(const PastePlan& plan, GrowAnswer answer = GrowAnswer::No);

    // undobttnClick: back to the snapshot; one level, no redo.
    bool undo0() const { return undo0_; }
    void undobttnClick();

    // --- Points ---------------------------------------------------------------
    // Fills the grid from a listed element's points as the double-click does:
    // the spin set to their number, each time and value written with up to 15
    // significant digits. False (grid untouched) when the points cannot be shown:
    // the two lists differ in length or hold more values than the spin allows.
    bool fillFromPoints(const std::vector<double>& times, const std::vector<double>& values,
                        engine::NumberFormat fmt);
    // The points back: every column whose two cells both convert, in column
    // order; (0, 0) alone when none does.
    void points(engine::NumberFormat fmt, std::vector<double>& times, std::vector<double>& values) const;

    // The snapshot arrays (index 0 unused), for inspection.
    const std::vector<std::string>& FValueTUndoStr() const { return undoT_; }
    const std::vector<std::string>& FValueVUndostr() const { return undoV_; }

private:
    void takeSnapshot();
    void FlistLengthChange(std::int32_t newN);
    void resizeOnly(std::int32_t newN);
    std::string rowText(std::int32_t row, std::int32_t first, std::int32_t count) const;

    // Rows 1 and 2 by column, index 0 unused; the grid always has N + 1 columns.
    std::vector<std::string> times_, values_;
    std::string varName_;
    bool flags_[3] = {false, false, false};
    std::vector<std::string> undoT_, undoV_;
    bool undo0_ = false;
    bool NOundo_ = false;
};

}  // namespace quelta::scheme
