// The listed element's dialog as the user works it: the column dialogs,
// copy and paste through the clipboard, typing with its one-level undo, the
// number of values and the flags.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "scheme/gui/list_function_form.h"
#include "scripted_fixture.h"

namespace quelta::scheme {
namespace {

using platform::ScriptedPlatform;
using Row = std::vector<std::string>;

// The application's clipboard, read and set directly; the copy and paste cases put a known text on
// it first, so an unchanged "kept" shows that a command wrote nothing.
QClipboard& clipboard() { return *QGuiApplication::clipboard(); }

class ListFunctionFormTest : public quelta::test::ScriptedTest {
protected:
    // Each test gets a fresh grid and form. Showing the form, even off screen, lets the view
    // create cell editors and receive the mouse and key events that QTest sends.
    ListFunctionFormTest() {
        form.setAttribute(Qt::WA_DontShowOnScreen);
        form.show();
    }

    // The grid as the dialog shows it: the times (1) or the values (2).
    Row row(int r) const {
        // The row number is 1-based like the grid's own (1 times, 2 values) and maps to model row
        // r - 1; every column is read, so the result's length follows the current number of
        // values.
        Row v;
        const ValueGridModel& m = *form.gridModel();
        for (int c = 0; c < m.columnCount(); ++c) v.push_back(m.index(r - 1, c).data().toString().toStdString());
        return v;
    }
    // Fills the grid with these times and values, as typed.
    void fill(const Row& times, const Row& values) {
        // The number of values is set before any cell is written so that the model already has
        // times.size() columns; values must be at least as long as times.
        form.FlistLength->setValue(static_cast<int>(times.size()));
        ValueGridModel& m = *form.gridModel();
        for (int c = 0; c < static_cast<int>(times.size()); ++c) {
            m.setData(m.index(0, c), QString::fromStdString(times[c]));
            m.setData(m.index(1, c), QString::fromStdString(values[c]));
        }
    }
    // Both the selection and the current index are set, with 1-based arguments as in row(); the
    // paste tests take this cell as the anchor.
    void select(int gridRow, int gridColumn) {
        const QModelIndex i = form.gridModel()->index(gridRow - 1, gridColumn - 1);
        form.FValue->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect);
        form.FValue->setCurrentIndex(i);
    }
    // The next column dialog gets these two spin values and this button.
    template <class D>
    void answer(int first, int second, const char* button = "OK") {
        // Queues a reply for the next dialog of type D, so it must be pushed before the click that
        // opens the dialog. The spins are set in findChildren order; the cases take the first as
        // the count and the second as the column.
        ui.dialogAnswers.push_back(ScriptedPlatform::fillThenClick<D>(
            [=](D& d) {
                auto spins = d.template findChildren<QSpinBox*>();
                spins[0]->setValue(first);
                spins[1]->setValue(second);
            },
            QString::fromLatin1(button)));
    }

    // The grid is declared before the form because members are built in declaration order and the
    // form is constructed on it.
    ValueGrid grid;
    TListFunctionForm form{grid};
};

TEST_F(ListFunctionFormTest, InsertAndDeleteColumnsThroughTheirDialogs) {
    struct Case {
        const char* name;
        bool insert;
        int count, column;
        const char* button;
        Row times;
    };
    // Worked cases on four columns: "insert 2 after 0" puts two empty columns in front; "delete 10
    // from 3" can only remove columns 3 and 4; deleting from column 5 removes nothing; deleting
    // all four still leaves one column with its text "1".
    const Case cases[] = {
        {"insert 2 after 0", true, 2, 0, "OK", {"", "", "1", "2", "3", "4"}},
        {"insert 1 after 2", true, 1, 2, "OK", {"1", "2", "", "3", "4"}},
        {"insert after the last", true, 2, 9, "OK", {"1", "2", "3", "4", "", ""}},
        {"insert none", true, 0, 1, "OK", {"1", "2", "3", "4"}},
        {"insert cancelled", true, 3, 1, "Cancel", {"1", "2", "3", "4"}},
        {"delete 10 from 3", false, 10, 3, "OK", {"1", "2"}},
        {"delete the last", false, 1, 4, "OK", {"1", "2", "3"}},
        {"delete beyond the last", false, 2, 5, "OK", {"1", "2", "3", "4"}},
        {"delete every column", false, 4, 1, "OK", {"1"}},  // one value stays, with its text
        {"delete cancelled", false, 1, 1, "Cancel", {"1", "2", "3", "4"}},
    };
    for (const Case& c : cases) {
        fill({"1", "2", "3", "4"}, {"a", "b", "c", "d"});
        // Activation comes after fill because changing the number of values in fill enables Undo,
        // while an activated form starts with Undo off (see the typing test), so the check below
        // sees only the column command.
        form.FormActivate();
        if (c.insert) {
            answer<TChenCotForm>(c.count, c.column, c.button);
            form.ChenBttn->click();
        } else {
            answer<TXoaCotForm>(c.count, c.column, c.button);
            form.XoaBttn->click();
        }
        // After an insert or delete the last column's header must equal its 1-based position, so
        // the headers are renumbered rather than carried over with the moved columns.
        EXPECT_EQ(row(1), c.times) << c.name;
        EXPECT_EQ(form.FlistLength->value(), static_cast<int>(c.times.size())) << c.name;
        EXPECT_EQ(form.FValue->model()->headerData(form.FlistLength->value() - 1, Qt::Horizontal).toString(),
                  QString::number(form.FlistLength->value()))
            << c.name << ": row 0 renumbered";
        // Cases that leave the times as filled (nothing inserted, beyond the last, cancelled) must
        // also leave Undo disabled.
        const bool changed = c.times != Row{"1", "2", "3", "4"};
        EXPECT_EQ(form.undobttn->isEnabled(), changed) << c.name;
        if (changed) {
            // Undo is one level deep: a single click brings back both rows of the fill and
            // disables the button again.
            form.undobttn->click();
            EXPECT_EQ(row(1), (Row{"1", "2", "3", "4"})) << c.name << ": undone";
            EXPECT_EQ(row(2), (Row{"a", "b", "c", "d"})) << c.name << ": undone";
            EXPECT_FALSE(form.undobttn->isEnabled());
        }
    }
    // Dialog class names are recorded in the order shown; the first case inserts and the last one
    // deletes.
    EXPECT_EQ(ui.dialogsShown.front(), "TChenCotForm");
    EXPECT_EQ(ui.dialogsShown.back(), "TXoaCotForm");

    // The column dialogs keep their values from one use to the next.
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Cancel")));
    form.XoaBttn->click();
    // The delete dialog still shows count 1 from the last delete case, and the insert dialog shows
    // 3 from "insert cancelled", so values typed in a cancelled dialog are kept as well.
    EXPECT_EQ(form.XoaCotForm->SoCotCanXoa->value(), 1);
    EXPECT_EQ(form.ChenCotForm->SoCotCanChen->value(), 3);
    EXPECT_EQ(form.ChenCotForm->windowTitle(), "Quelta - Chèn cột");
    EXPECT_EQ(form.XoaCotForm->windowTitle(), "Quelta-Xoá cột");
    EXPECT_EQ(form.Form1->windowTitle(), "Quelta - Copy Column");
    // And hold their floors.
    form.ChenCotForm->ChenVaoSauCot->setValue(-3);
    form.XoaCotForm->XoaTuCot->setValue(0);
    EXPECT_EQ(form.ChenCotForm->ChenVaoSauCot->value(), 0);
    EXPECT_EQ(form.XoaCotForm->XoaTuCot->value(), 1);
}

TEST_F(ListFunctionFormTest, CopyColumnsAndCopyAllPutTabSeparatedRowsOnTheClipboard) {
    fill({"1", "2", "3", "4"}, {"a", "b", "c", "d"});
    struct Case {
        int count, from;
        const char* button;
        QString clipboard;
    };
    // Columns are joined by tabs and the two rows by "\r " with no line end after the last row.
    // Copying three from column 3 of four reaches one missing column, which gives an empty cell
    // and so a trailing tab on each row. A count of 0 or Cancel leaves the clipboard alone.
    const Case cases[] = {
        {2, 2, "OK", "2\t3\r b\tc"},
        {3, 3, "OK", "3\t4\t\r c\td\t"},  // beyond the last column: empty cells
        {0, 1, "OK", "kept"},
        {2, 1, "Cancel", "kept"},
    };
    for (const Case& c : cases) {
        clipboard().setText("kept");
        answer<TForm1>(c.count, c.from, c.button);
        form.SaoCotBttn->click();
        EXPECT_EQ(clipboard().text(), c.clipboard) << c.count << " from " << c.from;
    }
    // The button and the label copy the whole grid in the same format; the clipboard is cleared in
    // between so the second result can only come from the label.
    form.Copybttn->click();
    EXPECT_EQ(clipboard().text(), "1\t2\t3\t4\r a\tb\tc\td");
    clipboard().clear();
    QTest::mouseClick(form.copylabel, Qt::LeftButton);
    EXPECT_EQ(clipboard().text(), "1\t2\t3\t4\r a\tb\tc\td");
}

TEST_F(ListFunctionFormTest, CopyAllThenPasteGivesTheSameGrid) {
    // Times and values mix decimals, an exponent, text and an empty cell, so the round trip keeps
    // cells as text.
    fill({"0", "2.5", "5", "1e3"}, {"1", "-2", "x", ""});
    form.Copybttn->click();
    const Row times = row(1), values = row(2);
    // Shrinking to two columns means pasting four copied columns at column 1 must ask to grow; Yes
    // restores the full width.
    form.FlistLength->setValue(2);
    fill({"9", "9"}, {"9", "9"});
    select(1, 1);
    ui.questionAnswers.push_back(QMessageBox::Yes);
    QTest::mouseClick(form.PasteLabel, Qt::LeftButton);
    EXPECT_EQ(ui.questions, std::vector<QString>{"Increase the number of columns?"});
    EXPECT_EQ(row(1), times);
    EXPECT_EQ(row(2), values);
}

TEST_F(ListFunctionFormTest, PasteAtTheSelectionAsksWhetherToGrow) {
    struct Case {
        const char* name;
        QString text;
        int anchorRow, anchorColumn;
        bool asked;
        QMessageBox::StandardButton answer;
        Row times, values;
    };
    // Five cells per line with CRLF line ends and a third line. Anchored at row 1, column 3 of
    // four columns, the cells would reach column 7: Yes grows the grid to seven, while No and
    // Cancel paste only t1 and t2 into columns 3 and 4.
    const QString five = QStringLiteral("t1\tt2\tt3\tt4\tt5\r\nv1\tv2\tv3\tv4\tv5\r\nthird");
    // Anchored on the value row, only the first line goes in, cut to the columns there without a
    // question. A lone line feed does not split rows, so "8\n9" becomes one cell, and an empty
    // clipboard empties only the anchor cell.
    const Case cases[] = {
        {"yes grows", five, 1, 3, true, QMessageBox::Yes,
         {"1", "2", "t1", "t2", "t3", "t4", "t5"}, {"a", "b", "v1", "v2", "v3", "v4", "v5"}},
        {"no fills what is there", five, 1, 3, true, QMessageBox::No, {"1", "2", "t1", "t2"}, {"a", "b", "v1", "v2"}},
        {"cancel as no", five, 1, 3, true, QMessageBox::Cancel, {"1", "2", "t1", "t2"}, {"a", "b", "v1", "v2"}},
        {"value row: first line only", five, 2, 2, false, QMessageBox::NoButton,
         {"1", "2", "3", "4"}, {"a", "t1", "t2", "t3"}},
        {"fits", QStringLiteral("8\t9"), 1, 2, false, QMessageBox::NoButton,
         {"1", "8", "9", "4"}, {"a", "b", "c", "d"}},
        {"line feeds alone stay in the cells", QStringLiteral("8\n9\t7"), 1, 3, false, QMessageBox::NoButton,
         {"1", "2", "8\n9", "7"}, {"a", "b", "c", "d"}},
        {"empty clipboard empties the anchor", QString(), 2, 4, false, QMessageBox::NoButton,
         {"1", "2", "3", "4"}, {"a", "b", "c", ""}},
    };
    for (const Case& c : cases) {
        fill({"1", "2", "3", "4"}, {"a", "b", "c", "d"});
        clipboard().setText(c.text);
        select(c.anchorRow, c.anchorColumn);
        ui.questions.clear();
        // An answer is queued only for cases that expect the question; the count check that
        // follows catches a question asked when none was expected.
        if (c.asked) ui.questionAnswers.push_back(c.answer);
        form.Pastebttn->click();
        EXPECT_EQ(ui.questions.size(), c.asked ? 1u : 0u) << c.name;
        EXPECT_EQ(row(1), c.times) << c.name;
        EXPECT_EQ(row(2), c.values) << c.name;
        EXPECT_TRUE(form.undobttn->isEnabled()) << c.name;
    }
}

// Typing goes into the grid at every keystroke, so Undo takes back the last character only.
TEST_F(ListFunctionFormTest, UndoAfterTypingRemovesTheLastCharacter) {
    fill({"1", "2"}, {"a", "b"});
    form.FormActivate();
    EXPECT_FALSE(form.undobttn->isEnabled());
    select(2, 2);
    // The first key starts the editor and replaces the cell's old text; the following keys go to
    // the editor widget that the view holds for that index.
    QTest::keyClick(form.FValue, Qt::Key_7);  // starts editing; the typed key replaces the cell
    const QModelIndex cell = form.gridModel()->index(1, 1);
    QWidget* editor = form.FValue->indexWidget(cell);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, ".5");
    EXPECT_EQ(row(2), (Row{"a", "7.5"})) << "the grid holds what is typed while the cell is edited";
    EXPECT_TRUE(form.undobttn->isEnabled());

    // The grid took each keystroke as a separate change, so one undo restores the value from
    // before the last key ("7.") and not the cell's original text.
    QTest::mouseClick(form.undobttn, Qt::LeftButton);
    EXPECT_EQ(row(2), (Row{"a", "7."}));
    EXPECT_FALSE(form.undobttn->isEnabled());
    // The ValueGrid itself, with 1-based row and column, holds "7.", so undo reaches the data and
    // not just the view.
    EXPECT_EQ(grid.cell(2, 2), "7.");
}

TEST_F(ListFunctionFormTest, FlagsAreRefusedWithOneValue) {
    fill({"1"}, {"a"});
    // With a single value the check boxes refuse to turn on; LFCalc keeps one character per flag,
    // in the order TruocKB, TrongKB, SauKB, as the "++-" below shows.
    form.TruocKB->click();
    form.SauKB->click();
    EXPECT_FALSE(form.TruocKB->isChecked());
    EXPECT_FALSE(form.SauKB->isChecked());
    EXPECT_EQ(grid.LFCalc(), "---");

    // With three values the first two flags take, and going back to one value clears every flag
    // and its character.
    form.FlistLength->setValue(3);
    form.TruocKB->click();
    form.TrongKB->click();
    EXPECT_EQ(grid.LFCalc(), "++-");
    // Back to one value: every flag goes.
    form.FlistLength->setValue(1);
    EXPECT_FALSE(form.TruocKB->isChecked());
    EXPECT_FALSE(form.TrongKB->isChecked());
    EXPECT_EQ(grid.LFCalc(), "---");
}

TEST_F(ListFunctionFormTest, NumberOfValuesEmptiesWhatItCutsOffAndCanBeUndone) {
    fill({"1", "2", "3"}, {"a", "b", "c"});
    // Shrinking drops the cut-off cells: growing back to three gives empty columns, not the old
    // "2" and "3". The undo step is the last change only, so undo returns to one value.
    form.FlistLength->setValue(1);
    EXPECT_TRUE(form.undobttn->isEnabled());
    form.FlistLength->setValue(3);
    EXPECT_EQ(row(1), (Row{"1", "", ""}));
    form.undobttn->click();
    EXPECT_EQ(form.FlistLength->value(), 1);
    EXPECT_EQ(row(1), Row{"1"});
    // Only a finished number counts: typing "12" does not pass through 1.
    EXPECT_FALSE(form.FlistLength->keyboardTracking());
}

// Column headers are 1-based numbers; the row headers are "Time" and whatever TenBien holds,
// updated as it is typed. The window title ends with a space.
TEST_F(ListFunctionFormTest, FixedRowAndColumnLabelTheGrid) {
    fill({"1", "2", "3"}, {"a", "b", "c"});
    const QAbstractItemModel& m = *form.FValue->model();
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "1");
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), "3");
    EXPECT_EQ(m.headerData(0, Qt::Vertical).toString(), "Time");
    form.TenBien->setText("price");
    EXPECT_EQ(m.headerData(1, Qt::Vertical).toString(), "price");
    EXPECT_EQ(form.windowTitle(), "Quelta - Information on Listed Element ");
}

}  // namespace
}  // namespace quelta::scheme
