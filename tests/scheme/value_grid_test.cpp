// The listed element's value grid: columns, clipboard text, undo and flags.
#include <gtest/gtest.h>

#include "scheme/value_grid.h"

using namespace quelta::scheme;

namespace {

using Row = std::vector<std::string>;

// A grid with these times and values (as many columns as times).
ValueGrid gridOf(const Row& times, const Row& values) {
    // The length is set before any cell so that columns 1 to n exist to be written, and
    // FormActivate runs last so every grid built here starts with nothing to undo, as the last
    // steps of UndoGoesBackOneStepOnly show.
    ValueGrid g;
    g.setFlistLength(static_cast<std::int32_t>(times.size()));
    for (std::size_t c = 0; c < times.size(); ++c) {
        g.setCell(static_cast<std::int32_t>(c + 1), 1, times[c]);
        // Times without a matching value get an empty value cell, so gridOf(times, {}) gives a
        // blank value row.
        g.setCell(static_cast<std::int32_t>(c + 1), 2, c < values.size() ? values[c] : "");
    }
    g.FormActivate();
    return g;
}

// Reads columns 1 to FlistLength of one row, leaving out the fixed column 0 that holds the row
// names.
Row row(const ValueGrid& g, std::int32_t r) {
    Row cells;
    for (std::int32_t c = 1; c <= g.FlistLength(); ++c) cells.push_back(g.cell(c, r));
    return cells;
}

ValueGrid fiveColumns() { return gridOf({"1", "2", "3", "4", "5"}, {"a", "b", "c", "d", "e"}); }

}  // namespace

TEST(ValueGrid, FixedCellsNumberTheColumnsAndNameTheRows) {
    // Row 0 holds the column numbers and column 0 the row names: row 1 is always "Time" and row 2
    // takes the name given to TenBienChange.
    ValueGrid g = gridOf({"0", "5"}, {"1", "3"});
    g.TenBienChange("inflow");
    EXPECT_EQ(g.cell(0, 0), "0");
    EXPECT_EQ(g.cell(2, 0), "2");
    EXPECT_EQ(g.cell(0, 1), "Time");
    EXPECT_EQ(g.cell(0, 2), "inflow");
    g.setCell(0, 1, "x");  // fixed cells are not editable
    EXPECT_EQ(g.cell(0, 1), "Time");
    // A refused write to a fixed cell also leaves no undo step.
    EXPECT_FALSE(g.undo0());
}

TEST(ValueGrid, InsertColumns) {
    struct Case {
        std::int32_t count, after;
        Row times;
    };
    // Each case inserts count empty columns after column after: after 0 puts them in front, and
    // after 9, beyond the last of three columns, appends them at the end. A count of 0 changes
    // nothing.
    const Case cases[] = {
        {2, 0, {"", "", "1", "2", "3"}},
        {2, 1, {"1", "", "", "2", "3"}},
        {1, 3, {"1", "2", "3", ""}},
        {2, 9, {"1", "2", "3", "", ""}},
        {0, 1, {"1", "2", "3"}},
    };
    for (const Case& c : cases) {
        ValueGrid g = gridOf({"1", "2", "3"}, {"a", "b", "c"});
        g.insertColumns({c.count, c.after});
        EXPECT_EQ(row(g, 1), c.times) << c.count << " after " << c.after;
        // There is an undo step only when columns were really inserted, and one click restores
        // both rows.
        EXPECT_EQ(g.undo0(), c.count > 0);
        g.undobttnClick();
        EXPECT_EQ(row(g, 1), (Row{"1", "2", "3"}));
        EXPECT_EQ(row(g, 2), (Row{"a", "b", "c"}));
    }

    // The spins never go below 0; no more columns than the number of values allows.
    ChenCotValues dialog{-2, -1};
    // Each change handler raises its own spin to 0, so both negative starting values end at 0.
    dialog.SoCotCanChenChange();
    dialog.ChenVaoSauCotChange();
    EXPECT_EQ(dialog.SoCotCanChen, 0);
    EXPECT_EQ(dialog.ChenVaoSauCot, 0);
    ValueGrid full;
    // One column below the maximum, asking for five more adds just one, so the length stops at
    // kMaxListLength.
    full.setFlistLength(kMaxListLength - 1);
    full.insertColumns({5, 0});
    EXPECT_EQ(full.FlistLength(), kMaxListLength);
    // Undo is cleared here so the second, refused insert can be seen to leave no undo step of its
    // own.
    full.FormActivate();
    full.insertColumns({1, 0});
    EXPECT_EQ(full.FlistLength(), kMaxListLength);
    EXPECT_FALSE(full.undo0());
}

TEST(ValueGrid, DeleteColumns) {
    struct Case {
        std::int32_t count, from;
        Row times, values;
    };
    // Each case deletes count columns starting at column from. For example, 10 from 3 removes
    // columns 3 to 5 of five and keeps two. A request that would remove every column keeps column
    // 1 with its cells.
    const Case cases[] = {
        {10, 3, {"1", "2"}, {"a", "b"}},
        {1, 5, {"1", "2", "3", "4"}, {"a", "b", "c", "d"}},
        {2, 2, {"1", "4", "5"}, {"a", "d", "e"}},
        {1, 6, {"1", "2", "3", "4", "5"}, {"a", "b", "c", "d", "e"}},  // beyond the last: nothing
        {0, 1, {"1", "2", "3", "4", "5"}, {"a", "b", "c", "d", "e"}},
        {5, 1, {"1"}, {"a"}},  // the number of values cannot go below 1
    };
    for (const Case& c : cases) {
        ValueGrid g = fiveColumns();
        g.deleteColumns({c.count, c.from});
        EXPECT_EQ(row(g, 1), c.times) << c.count << " from " << c.from;
        EXPECT_EQ(row(g, 2), c.values) << c.count << " from " << c.from;
    }

    // After deleting the last column a change of the number of values works as usual.
    ValueGrid g = fiveColumns();
    // Deleting the last column and then growing to six columns gives empty cells in columns 5 and
    // 6, numbers the new column 6 in row 0, and leaves an undo step.
    g.deleteColumns({1, 5});
    g.FormActivate();
    g.setFlistLength(6);
    EXPECT_TRUE(g.undo0());
    EXPECT_EQ(row(g, 1), (Row{"1", "2", "3", "4", "", ""}));
    EXPECT_EQ(g.cell(6, 0), "6");

    // The dialog holds the start column at 1 or more and the count at 0 or more.
    XoaCotValues dialog{-1, 0};
    dialog.SoCotCanXoaChange();
    dialog.XoaTuCotChange();
    EXPECT_EQ(dialog.SoCotCanXoa, 0);
    EXPECT_EQ(dialog.XoaTuCot, 1);
}

TEST(ValueGrid, CopyColumnsAndCopyAll) {
    const ValueGrid g = fiveColumns();
    // Cells in a row are joined by tabs and rows by a carriage return followed by a blank. The
    // argument is {count, from}: {2, 2} copies columns 2 and 3, and {3, 4} copies 4, 5 and one
    // empty column past the end. A count of 0 gives no text at all.
    EXPECT_EQ(g.copyColumnsText({2, 2}), "2\t3\r b\tc");
    EXPECT_EQ(g.copyColumnsText({3, 4}), "4\t5\t\r d\te\t");  // columns beyond the last are empty
    EXPECT_EQ(g.copyColumnsText({0, 1}), std::nullopt);
    EXPECT_EQ(g.copyAllText(), "1\t2\t3\t4\t5\r a\tb\tc\td\te");

    // The copy dialog holds the count at 10000 or less and the start column at 1 or more.
    SaoCotValues dialog{20000, 0};
    dialog.SoCotCanSaoChange();
    dialog.SaoTuCotChange();
    EXPECT_EQ(dialog.SoCotCanSao, 10000);
    EXPECT_EQ(dialog.SaoTuCot, 1);
}

TEST(ValueGrid, CopyAllThenPasteGivesTheSameGrid) {
    const ValueGrid source = fiveColumns();
    // The target has the same five columns, so pasting the whole copy at column 1 of the time row
    // needs no growth and overwrites every cell.
    ValueGrid same = gridOf({"x", "y", "z", "", ""}, {});
    same.paste(same.planPaste(source.copyAllText(), 1, 1));
    EXPECT_EQ(row(same, 1), row(source, 1));
    EXPECT_EQ(row(same, 2), row(source, 2));

    // A default grid has fewer columns than the copy, so the plan asks to grow, and answering Yes
    // reproduces the source in full.
    ValueGrid small;
    const PastePlan plan = small.planPaste(source.copyAllText(), 1, 1);
    EXPECT_TRUE(plan.askToGrow);
    small.paste(plan, GrowAnswer::Yes);
    EXPECT_EQ(row(small, 1), row(source, 1));
    EXPECT_EQ(row(small, 2), row(source, 2));
}

TEST(ValueGrid, PasteTextOfOtherPrograms) {
    struct Case {
        const char* name;
        std::string text;
        std::int32_t column, row;
        Row times, values;
    };
    // Only "\r\n" ends a line. Anchored in the time row, the first two lines fill the two rows and
    // any further line is dropped, while a bare "\n" stays inside a cell. Anchored in the value
    // row, only the first line is used. An empty text blanks just the anchor cell.
    const Case cases[] = {
        {"spreadsheet lines: a third is ignored", "1\t2\r\n3\t4\r\n5\t6\r\n", 1, 1, {"1", "2", "-"}, {"3", "4", "-"}},
        {"line feeds alone stay inside the cells", "1\n2\t3", 1, 1, {"1\n2", "3", "-"}, {"-", "-", "-"}},
        {"value row: only the first line", "7\t8\r\n9", 2, 2, {"-", "-", "-"}, {"-", "7", "8"}},
        {"cells beyond the last column are dropped", "7\t8\t9", 3, 2, {"-", "-", "-"}, {"-", "-", "7"}},
        {"an empty clipboard empties the anchor cell", "", 2, 1, {"-", "", "-"}, {"-", "-", "-"}},
        {"one spreadsheet line leaves the row below", "5\r\n", 1, 1, {"5", "-", "-"}, {"-", "-", "-"}},
    };
    for (const Case& c : cases) {
        ValueGrid g = gridOf({"-", "-", "-"}, {"-", "-", "-"});
        const PastePlan plan = g.planPaste(c.text, c.column, c.row);
        EXPECT_FALSE(plan.askToGrow) << c.name;
        g.paste(plan);
        EXPECT_EQ(row(g, 1), c.times) << c.name;
        EXPECT_EQ(row(g, 2), c.values) << c.name;
        // Each paste is one undo step that restores the time row.
        EXPECT_TRUE(g.undo0());
        g.undobttnClick();
        EXPECT_EQ(row(g, 1), (Row{"-", "-", "-"})) << c.name;
    }
}

TEST(ValueGrid, PasteAsksWhetherToGrow) {
    // Two lines of five cells, using the same carriage return and blank separator that copyAllText
    // writes.
    const std::string text = "1\t2\t3\t4\t5\r 6\t7\t8\t9\t10";
    struct Case {
        GrowAnswer answer;
        Row times;
    };
    // Anchored at column 3 of four, five cells need seven columns. Yes grows the grid to fit,
    // while No and Cancel both keep four columns and paste only the first two cells.
    const Case cases[] = {
        {GrowAnswer::Yes, {"a", "b", "1", "2", "3", "4", "5"}},
        {GrowAnswer::No, {"a", "b", "1", "2"}},
        {GrowAnswer::Cancel, {"a", "b", "1", "2"}},
    };
    for (const Case& c : cases) {
        ValueGrid g = gridOf({"a", "b", "c", "d"}, {});
        const PastePlan plan = g.planPaste(text, 3, 1);
        ASSERT_TRUE(plan.askToGrow);
        g.paste(plan, c.answer);
        EXPECT_EQ(row(g, 1), c.times);
        // The last value cell shows where the second line ended up: "10" at column 7 after
        // growing, otherwise "7" at column 4.
        EXPECT_EQ(g.cell(g.FlistLength(), 2), c.answer == GrowAnswer::Yes ? "10" : "7");
    }
    // With the anchor in the value row nothing is asked.
    const ValueGrid g = gridOf({"a", "b", "c", "d"}, {});
    // In the value row only one line is pasted, and cells past the end are dropped without asking.
    EXPECT_FALSE(g.planPaste(text, 3, 2).askToGrow);
    EXPECT_EQ(kIncreaseColumnsQuestion, std::string("Increase the number of columns?"));
}

TEST(ValueGrid, UndoGoesBackOneStepOnly) {
    // Each key press saves the grid before the edit it announces, and only the latest save is
    // kept, so undo returns to "12", the text before the last edit.
    ValueGrid g = gridOf({"", ""}, {});
    for (const char* typed : {"1", "12", "123"}) {
        g.FValueKeyPress();
        g.setCell(1, 1, typed);
    }
    g.undobttnClick();
    EXPECT_EQ(g.cell(1, 1), "12");
    EXPECT_FALSE(g.undo0());
    g.undobttnClick();  // no second level
    EXPECT_EQ(g.cell(1, 1), "12");

    // A change of the number of values is undone with its cells.
    g.setFlistLength(1);
    EXPECT_EQ(g.FlistLength(), 1);
    g.undobttnClick();
    EXPECT_EQ(g.FlistLength(), 2);
    EXPECT_EQ(g.cell(1, 1), "12");

    // Each showing starts without undo.
    g.FValueKeyPress();
    g.FormActivate();
    EXPECT_FALSE(g.undo0());
}

TEST(ValueGrid, ShrinkingCutsCellsAndOneValueRefusesTheFlags) {
    // LFCalc holds one "+" or "-" for each of the three flag boxes. Shrinking to two values keeps
    // them, but at one value they are reset to "---" and setFlag refuses to set any box.
    ValueGrid g = gridOf({"0", "5", "10"}, {"1", "3", "2"});
    g.setLFCalc("+++");
    EXPECT_EQ(g.LFCalc(), "+++");
    g.setFlistLength(2);
    EXPECT_EQ(g.LFCalc(), "+++");
    g.setFlistLength(1);
    EXPECT_EQ(g.LFCalc(), "---");
    for (int box = 0; box < 3; ++box) {
        g.setFlag(box, true);
        EXPECT_FALSE(g.flag(box));
    }
    // Growing back gives empty cells: the cells cut off by shrinking are not kept.
    g.setFlistLength(3);
    EXPECT_EQ(row(g, 1), (Row{"0", "", ""}));  // not the values cut off
    // A length of 0 is held to 1.
    g.setFlistLength(0);
    EXPECT_EQ(g.FlistLength(), 1);

    // However one value is reached, the flags go with it.
    ValueGrid deleted = gridOf({"0", "5"}, {"1", "3"});
    deleted.setLFCalc("-+-");
    deleted.deleteColumns({1, 2});
    EXPECT_EQ(deleted.LFCalc(), "---");
}
