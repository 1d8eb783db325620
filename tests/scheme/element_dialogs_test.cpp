// The double-click edit through the element dialogs: what each dialog shows,
// what its Close button writes back, the duplicate-name refusals, the formula
// keypad with its clipboard, the function and influence lists.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QSpinBox>
#include <QTest>

#include "controls.h"
#include "fake_main_window.h"
#include "scheme/gui/element_dialogs.h"
#include "scheme/gui/element_forms.h"
#include "scheme/gui/list_function_form.h"
#include "scheme_fixture.h"
#include "scripted_fixture.h"

namespace quelta::scheme {
namespace {

using platform::ScriptedPlatform;
using Lines = std::vector<std::string>;

// Collects the text of each row from top to bottom, so a list's contents can be compared as one
// vector; an empty list gives an empty vector.
Lines lines(const QListWidget& l) {
    Lines v;
    for (int i = 0; i < l.count(); ++i) v.push_back(l.item(i)->text().toStdString());
    return v;
}

// The keypad keys and the list inserts go through the application clipboard, so the keypad tests
// set it to a known text first and read it afterwards.
QClipboard& clipboard() { return *QGuiApplication::clipboard(); }

// A user's double-click on a list line: a click, then the double-click.
void doubleClick(QListWidget* l, int row) {
    // Aims at the centre of the row's visible rectangle. The single click first makes the row
    // current, as a user's first click would, and then the double-click follows at the same point.
    const QPoint at = l->visualItemRect(l->item(row)).center();
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
}

// k -> x -> y -> z <- f: a constant, a state, two intermediates and a listed element.
class ElementDialogTest : public quelta::test::ScriptedTest {
public:
    // The order of the adds fixes the indices: k 0, x 1, y 2, f 3, z 4. The dialogs show these
    // indices as the element's number, so x shows "1".
    ElementDialogTest() {
        k = scheme::test::add(s, kConstKind, 50, 50, "k", "0", "0.5");
        x = scheme::test::add(s, kStateKind, 150, 50, "x", "k*x", "100");
        y = scheme::test::add(s, kVarKind, 250, 50, "y", "x*2");
        f = scheme::test::add(s, kListedKind, 250, 150, "f");
        z = scheme::test::add(s, kVarKind, 350, 50, "z", "y+f");
        // Two points, (0, 1) and (10, 2.5). The middle of the three flags is '+', which the listed
        // dialog shows as TrongKB checked and the other two boxes unchecked.
        s.Elements[f].LFtime = {0, 10};
        s.Elements[f].LFvalue = {1, 2.5};
        s.Elements[f].LFCalc = "-+-";
        // These links fill the dialogs' "influenced by" and "influences" lists; for example, x
        // shows k[K] in one and y[Y] in the other.
        scheme::test::link(s, k, x);
        scheme::test::link(s, x, y);
        scheme::test::link(s, y, z);
        scheme::test::link(s, f, z);
    }

    // Double-clicks element i; `act` works the dialog of type D, then "Close" is clicked.
    template <class D>
    ElementEditOutcome edit(std::int32_t i, std::function<void(D&)> act) {
        // The answer must be queued before the edit starts, because editElementThroughDialog shows
        // the dialog and the scripted platform then consumes the next queued answer for it.
        ui.dialogAnswers.push_back(ScriptedPlatform::fillThenClick<D>(act, QStringLiteral("Close")));
        return editElementThroughDialog(s, i, main);
    }

    // The dialogs are a single shared instance that lives across tests, so a test that changes
    // them has to restore them.
    SchemeDialogs& dialogs() { return SchemeDialogs::instance(); }

    // The fake main window's storeData.BFBusy decides whether an edit may start at all.
    quelta::test::FakeMainWindow main;
    Scheme s;
    std::int32_t k, x, y, f, z;
};

TEST_F(ElementDialogTest, StateDialogShowsTheElementAndWritesBackThroughClose) {
    // The lambda runs while the dialog is shown. Its checks see the dialog as it opens, and its
    // edits are what Close writes back.
    const auto outcome = edit<TstateForm>(x, [](TstateForm& d) {
        EXPECT_EQ(d.windowTitle(), "Quelta - Information on State Element");
        EXPECT_EQ(d.size(), QSize(544, 481));
        EXPECT_EQ(d.TenYeuTo->text(), "X");
        EXPECT_EQ(d.TenBien->text(), "x");
        EXPECT_EQ(d.STT->text(), "1");
        EXPECT_TRUE(d.STT->isReadOnly());
        EXPECT_EQ(d.Giatribandau->text(), "100");
        EXPECT_EQ(d.Congthuc->text(), "k*x");
        EXPECT_EQ(lines(*d.BiTDboiBox), Lines{"k[K]"});
        EXPECT_EQ(lines(*d.Tacdonglen), Lines{"y[Y]"});
        EXPECT_EQ(lines(*d.HamSo), (Lines{"Abs", "Arccos", "Arcsin", "Arctan", "Cos", "Cotg", "Exp", "Int", "Lg",
                                          "Ln", "Sin", "Sqr", "Sqrt", "Tg", "Trunc"}));
        EXPECT_EQ(d.font().family(), "Times New Roman");
        EXPECT_EQ(d.font().pixelSize(), 16);
        EXPECT_EQ(quelta::test::control<QPushButton>(d, "Cong")->font().pixelSize(), 13);
        // The element name is stored exactly as typed, spaces included. The variable name and the
        // formula are lowercased and stripped of spaces, so "Stock" becomes "stock" and "K * X"
        // becomes "k*x" before the rename.
        d.TenYeuTo->setText(" Stock X ");
        d.TenBien->setText("Stock");
        d.Giatribandau->setText(" 50 ");
        d.Congthuc->setText("K * X");
    });
    EXPECT_EQ(outcome, ElementEditOutcome::Done);
    EXPECT_EQ(ui.dialogsShown, std::vector<QString>{"TstateForm"});
    const TElement& e = s.Elements[x];
    EXPECT_EQ(e.Name, " Stock X ");
    EXPECT_EQ(e.VarName, "stock");
    EXPECT_EQ(e.InitialValue, " 50 ");
    // The rename from x to stock reaches every formula that uses x, its own included. z's formula
    // does not use x and stays as it was.
    EXPECT_EQ(e.Equation, "k*stock");  // its own formula renamed
    EXPECT_EQ(s.Elements[y].Equation, "stock*2");
    EXPECT_EQ(s.Elements[z].Equation, "y+f");
    EXPECT_TRUE(ui.messages.empty()) << quelta::test::joined(ui.messages);
}

TEST_F(ElementDialogTest, IntermediateAndConstantDialogsWriteBackTheirFields) {
    edit<TVarForm>(y, [](TVarForm& d) {
        EXPECT_EQ(d.windowTitle(), "Quelta - Information on Intermediate Element");
        EXPECT_EQ(d.size(), QSize(535, 481));
        EXPECT_EQ(d.STT->text(), "2");
        EXPECT_EQ(d.CongThuc->text(), "x*2");
        EXPECT_EQ(lines(*d.BiTDBoiBox), Lines{"x[X]"});
        EXPECT_EQ(lines(*d.TacDongLen), Lines{"z[Z]"});
        EXPECT_EQ(quelta::test::control<QPushButton>(d, "va")->font().family(), "Arial Narrow");
        // "Out Flow" becomes "outflow" and "X / 2" becomes "x/2". z's formula then follows the
        // rename of y.
        d.TenBien->setText("Out Flow");
        d.CongThuc->setText("X / 2");
    });
    EXPECT_EQ(s.Elements[y].VarName, "outflow");
    EXPECT_EQ(s.Elements[y].Equation, "x/2");
    EXPECT_EQ(s.Elements[z].Equation, "outflow+f");

    // Closed with the close box: the edits count just the same.
    ui.dialogAnswers.push_back([](QDialog& dialog) {
        auto& d = dynamic_cast<TConstForm&>(dialog);
        EXPECT_EQ(d.windowTitle(), "Quelta - Information on Constant Element");
        EXPECT_EQ(d.size(), QSize(434, 313));
        EXPECT_EQ(d.TenHang->text(), "k");
        EXPECT_EQ(d.Value->text(), "0.5");
        // k was added first, so its number is 0.
        EXPECT_EQ(d.sothutu->text(), "0");
        EXPECT_EQ(lines(*d.TacDongLen), Lines{"x[X]"});
        d.Value->setText("0.25");
        // Renaming the constant rewrites the formulas that use it: x's "k*x" becomes "rate*x".
        d.TenHang->setText("Rate");
        d.close();
        return d.result();
    });
    EXPECT_EQ(editElementThroughDialog(s, k, main), ElementEditOutcome::Done);
    EXPECT_EQ(s.Elements[k].InitialValue, "0.25");
    EXPECT_EQ(s.Elements[k].VarName, "rate");
    EXPECT_EQ(s.Elements[x].Equation, "rate*x");
}

TEST_F(ElementDialogTest, DuplicateNamesAreRefusedWithTheListOfClashes) {
    // Elements 2 and 5 share a variable name and an element name.
    Scheme more;
    // Six intermediates at indices 0 to 5, and only indices 2 and 5 share "rate". The refusal
    // messages list the clashing indices joined by '/'.
    for (const char* v : {"a", "b", "rate", "c", "d", "rate"}) scheme::test::add(more, kVarKind, 0, 0, v);
    // The fixture's scheme is replaced, so its k to z indices no longer apply; only element 0 is
    // edited here.
    s = more;
    struct Case {
        const char* element;
        const char* variable;
        const char* message;
    };
    // In the second case the variable "a" is element 0's own name and is not reported, so the
    // edited element is left out of the clash check. In the third case both names clash with index
    // 1, but only the variable message appears.
    const Case cases[] = {
        {"A", " Ra te", "The variable name is the same like: 2/5"},
        {"rate", "a", "The element name is the same like: 2/5"},
        // The variable name is checked first.
        {"b", "b", "The variable name is the same like: 1"},
    };
    // Each case queues two dialogs. The first Close is refused and the dialog reopens with the
    // entries kept; the second Close is refused again. That gives the two identical messages,
    // after which the edit ends as Refused.
    for (const Case& c : cases) {
        // Cleared so that each case counts only its own messages.
        ui.messages.clear();
        // The refused dialog comes back with every entry; closed again without
        // a change of names, the edit ends with nothing written back.
        ui.dialogAnswers.push_back(ScriptedPlatform::fillThenClick<TVarForm>(
            [&](TVarForm& d) {
                d.TenYeuTo->setText(QString::fromLatin1(c.element));
                d.TenBien->setText(QString::fromLatin1(c.variable));
                // The formula is changed too, to show that a refused edit writes back no field at
                // all.
                d.CongThuc->setText("changed");
            },
            QStringLiteral("Close")));
        ui.dialogAnswers.push_back(ScriptedPlatform::fillThenClick<TVarForm>(
            [&](TVarForm& d) {
                EXPECT_EQ(d.TenYeuTo->text(), QString::fromLatin1(c.element)) << c.variable;
                EXPECT_EQ(d.TenBien->text(), QString::fromLatin1(c.variable)) << c.variable;
                EXPECT_EQ(d.CongThuc->text(), "changed") << c.variable;
            },
            QStringLiteral("Close")));
        const auto outcome = editElementThroughDialog(s, 0, main);
        EXPECT_EQ(outcome, ElementEditOutcome::Refused) << c.variable;
        EXPECT_EQ(ui.messages, std::vector<QString>(2, QString::fromLatin1(c.message)));
        EXPECT_EQ(s.Elements, more.Elements) << "nothing is written back";
        // This confirms that both queued dialogs were actually shown.
        EXPECT_TRUE(ui.allAnswersUsed());
    }
}

TEST_F(ElementDialogTest, NothingOpensWhileAGraphIsBusyOrOnEmptySpace) {
    main.storeData.BFBusy = true;
    // While a graph is busy, the edit returns Busy before any dialog is shown.
    EXPECT_EQ(editElementThroughDialog(s, x, main), ElementEditOutcome::Busy);
    main.storeData.BFBusy = false;
    // Index -1 stands for a double-click on empty space. It ends as Done and shows nothing.
    EXPECT_EQ(editElementThroughDialog(s, -1, main), ElementEditOutcome::Done);
    EXPECT_TRUE(ui.dialogsShown.empty());
}

// A grid that cannot show the points: the message, no dialog, the element as it was, and the program goes on.
TEST_F(ElementDialogTest, DataErrorLeavesTheElementAndTheProgram) {
    // Two times but only one value, so the points cannot be laid out in the grid.
    s.Elements[f].LFvalue = {1};
    // A copy is kept so that the elements can be compared unchanged after the refusal.
    const Scheme before = s;
    EXPECT_EQ(editElementThroughDialog(s, f, main), ElementEditOutcome::Done);
    EXPECT_EQ(ui.messages, std::vector<QString>{"Data error!"});
    EXPECT_TRUE(ui.dialogsShown.empty());
    // Showing the message does not end the program.
    EXPECT_EQ(ui.terminateCalls, 0);
    EXPECT_EQ(s.Elements, before.Elements);
}

// Laid out so that every text reads whole and both grid rows stay in view
// with many columns, at the dialog's smallest size.
TEST_F(ElementDialogTest, ListedDialogKeepsItsTextsAndBothGridRowsInView) {
    // Seven columns, more than fit at the smallest size, so the grid needs its horizontal scroll
    // bar.
    s.Elements[f].LFtime = {0, 10, 20, 30, 40, 50, 60};
    s.Elements[f].LFvalue = {1, 2, 3, 4, 5, 6, 7};
    edit<TListFunctionForm>(f, [](TListFunctionForm& d) {
        d.resize(d.minimumSize());
        // Lets the layout apply the new size before the widgets are measured.
        QCoreApplication::processEvents();
        for (QCheckBox* box : {d.TruocKB, d.TrongKB, d.SauKB}) {
            EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
            EXPECT_GE(box->height(), box->sizeHint().height()) << box->text().toStdString();
        }
        EXPECT_EQ(d.gridModel()->columnCount(), 7);
        // The bottom of the second row must lie within the viewport; otherwise the value row would
        // be cut off.
        EXPECT_LE(d.FValue->rowViewportPosition(1) + d.FValue->rowHeight(1), d.FValue->viewport()->height());
        EXPECT_TRUE(d.FValue->horizontalScrollBar()->isVisible());
    });
}

TEST_F(ElementDialogTest, ListedDialogShowsThePointsAndRebuildsThemFromTheGrid) {
    edit<TListFunctionForm>(f, [](TListFunctionForm& d) {
        EXPECT_EQ(d.windowTitle(), "Quelta - Information on Listed Element ");
        EXPECT_NE(d.minimumSize(), d.maximumSize()) << "the dialog can be made larger";
        // FlistLength holds the number of points, which is the number of grid columns.
        EXPECT_EQ(d.FlistLength->value(), 2);
        const ValueGridModel& m = *d.gridModel();
        EXPECT_EQ(m.columnCount(), 2);
        // Row 0 holds the times and row 1 the values, so column 1 is the point (10, 2.5). The
        // vertical header names row 1 after the variable, and the horizontal headers count from 1.
        EXPECT_EQ(m.index(0, 1).data().toString(), "10");
        EXPECT_EQ(m.index(1, 1).data().toString(), "2.5");
        EXPECT_EQ(m.headerData(0, Qt::Vertical).toString(), "Time");
        EXPECT_EQ(m.headerData(1, Qt::Vertical).toString(), "f");
        EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "2");
        EXPECT_FALSE(d.TruocKB->isChecked());
        EXPECT_TRUE(d.TrongKB->isChecked());
        EXPECT_FALSE(d.SauKB->isChecked());
        EXPECT_FALSE(d.undobttn->isEnabled());
        EXPECT_EQ(lines(*d.TacDongLen), Lines{"z[Z]"});
        // A third column whose value does not convert is dropped.
        d.FlistLength->setValue(3);
        d.gridModel()->setData(d.gridModel()->index(0, 2), "20");
        d.gridModel()->setData(d.gridModel()->index(1, 2), "many");
        d.gridModel()->setData(d.gridModel()->index(1, 0), "1.5");
        d.SauKB->click();
        d.TenBien->setText("Price");
        // The value row's header follows the variable name edit at once, before Close.
        EXPECT_EQ(m.headerData(1, Qt::Vertical).toString(), "Price");
    });
    const TElement& e = s.Elements[f];
    EXPECT_EQ(e.LFtime, (std::vector<double>{0, 10}));
    EXPECT_EQ(e.LFvalue, (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(e.LFCalc, "-++");
    EXPECT_EQ(e.VarName, "price");
    EXPECT_EQ(s.Elements[z].Equation, "y+price");

    // Nothing that converts: the single point (0, 0), and its flags cleared.
    edit<TListFunctionForm>(f, [](TListFunctionForm& d) {
        EXPECT_TRUE(d.SauKB->isChecked());
        // This sets the time of both remaining points to "t". A point whose time does not convert
        // is dropped as well, so nothing is left, and the element falls back to the single point
        // (0, 0) with every flag cleared.
        for (int c = 0; c < 2; ++c) d.gridModel()->setData(d.gridModel()->index(0, c), "t");
    });
    EXPECT_EQ(s.Elements[f].LFtime, std::vector<double>{0});
    EXPECT_EQ(s.Elements[f].LFvalue, std::vector<double>{0});
    EXPECT_EQ(s.Elements[f].LFCalc, "---");
}

// ------------------------------------------------------------------ keypad

// The formula dialogs side by side: a step runs on either, with its formula edit.
struct FormulaCase {
    // name gives each parameterised test its suffix. element picks the fixture index of the
    // dialog's element, and state selects the expected field number for the formula edit.
    const char* name;
    std::int32_t ElementDialogTest::*element;
    bool state;
};
const FormulaCase kFormulaDialogs[] = {{"TstateForm", &ElementDialogTest::x, true},
                                       {"TVarForm", &ElementDialogTest::y, false}};

// The same keypad steps run once on the state dialog and once on the intermediate dialog, both
// reached through FormulaDialog.
class KeypadTest : public ElementDialogTest, public ::testing::WithParamInterface<FormulaCase> {
protected:
    // Shows the parameter's dialog; `act` works it; then Close.
    void work(std::function<void(FormulaDialog&)> act) {
        // act is captured by value for the queued answer. After act has run, Close is pressed, so
        // the formula is written back.
        ui.dialogAnswers.push_back([act](QDialog& d) {
            act(dynamic_cast<FormulaDialog&>(d));
            return ScriptedPlatform::click(QStringLiteral("Close"))(d);
        });
        // The member pointer from the parameter picks x or y on this fixture.
        editElementThroughDialog(s, this->*GetParam().element, main);
    }
    // Reads the formula as stored after Close, which is normalised to lower case.
    std::string formula() const {
        const TElement& e = s.Elements[this->*GetParam().element];
        return e.Equation;
    }
};

TEST_P(KeypadTest, KeysInsertIntoTheFormulaOnlyWhenItWasTheLastFieldClicked) {
    // A known text, so the check after the key shows that the key replaced it.
    clipboard().setText("the user's text");
    work([](FormulaDialog& d) {
        const QString name = d.TenBien->text(), formula = d.formulaEdit()->text();
        QTest::mouseClick(d.formulaEdit(), Qt::LeftButton);
        // The last field clicked is now the element name, not the formula, so the key below only
        // copies "+" to the clipboard and leaves both edits unchanged.
        QTest::mouseClick(d.TenBien, Qt::LeftButton);
        quelta::test::control<QPushButton>(d, "Cong")->click();
        EXPECT_EQ(clipboard().text(), "+");
        EXPECT_EQ(d.TenBien->text(), name);
        EXPECT_EQ(d.formulaEdit()->text(), formula);
        QTest::mouseClick(d.formulaEdit(), Qt::LeftButton);
        // STT is read-only, but a click on it still makes it the last field clicked, so "-" is not
        // inserted either.
        QTest::mouseClick(d.STT, Qt::LeftButton);  // shown only, but tracked
        quelta::test::control<QPushButton>(d, "Tru")->click();
        EXPECT_EQ(clipboard().text(), "-");
        EXPECT_EQ(d.formulaEdit()->text(), formula);
    });

    // Clicked in the formula, then Tab to another field: the keypad still writes there.
    work([](FormulaDialog& d) {
        d.formulaEdit()->setText("a");
        QTest::mouseClick(d.formulaEdit(), Qt::LeftButton);
        d.formulaEdit()->setCursorPosition(1);
        // Tab moves the focus but not the last field clicked, so the keys below still insert at
        // the formula's cursor.
        QTest::keyClick(d.formulaEdit(), Qt::Key_Tab);
        quelta::test::control<QPushButton>(d, "phay")->click();  // the comma key writes a point
        quelta::test::control<QPushButton>(d, "b5")->click();
        quelta::test::control<QPushButton>(d, "Neu")->click();
        // The comma key gives ".", b5 gives "5" and Neu gives "If". The clipboard holds the last
        // key's text.
        EXPECT_EQ(d.formulaEdit()->text(), "a.5If");
        EXPECT_EQ(clipboard().text(), "If");
    });
    // Close stores the formula lowercased.
    EXPECT_EQ(formula(), "a.5if");

    // The next showing inserts at once, although the focus is on the element name.
    work([](FormulaDialog& d) {
        // The formula stays the last field clicked from the previous showing, so "(" goes in at
        // once at position 0.
        d.formulaEdit()->setCursorPosition(0);
        quelta::test::control<QPushButton>(d, "MoNgoac")->click();
        EXPECT_EQ(d.formulaEdit()->text(), "(a.5if");
    });
}

TEST_P(KeypadTest, AKeyReplacesTheSelectionEvenAfterTheFormulaLostTheFocus) {
    work([](FormulaDialog& d) {
        d.formulaEdit()->setText("k*x+1");
        QTest::mouseClick(d.formulaEdit(), Qt::LeftButton);
        // Selects the "x" at position 2. The key replaces it with "*" and leaves the cursor after
        // the insert, at 3.
        d.formulaEdit()->setSelection(2, 1);
        quelta::test::control<QPushButton>(d, "Nhan")->click();
        EXPECT_EQ(d.formulaEdit()->text(), "k**+1");
        EXPECT_EQ(d.formulaEdit()->cursorPosition(), 3);

        // Leaving the edit takes its visible selection; the keypad replaces it all the same.
        d.formulaEdit()->setSelection(0, 3);
        // A focus-out by mouse would normally clear the edit's visible selection. The dialog still
        // replaces the three characters "k**" with "and".
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(d.formulaEdit(), &out);
        quelta::test::control<QPushButton>(d, "va")->click();
        EXPECT_EQ(d.formulaEdit()->text(), "and+1");
    });
}

TEST_P(KeypadTest, FunctionAndInfluenceListsInsertThroughTheClipboard) {
    work([](FormulaDialog& d) {
        d.formulaEdit()->clear();
        QTest::mouseClick(d.formulaEdit(), Qt::LeftButton);

        // Nothing selected: nothing inserted, the clipboard left alone.
        clipboard().setText("kept");
        d.HamSo->clearSelection();
        d.HamSoDblClick();
        QTest::keyClick(d.HamSo, Qt::Key_S);
        EXPECT_EQ(clipboard().text(), "kept");
        EXPECT_EQ(d.formulaEdit()->text(), "");

        // Row 8 is "Lg" in the list shown by the state dialog test, yet it inserts "log()". The
        // inserted text can differ from the entry's label.
        doubleClick(d.HamSo, 8);
        EXPECT_EQ(d.formulaEdit()->text(), "log()");
        EXPECT_EQ(clipboard().text(), "log()");
        // Any key in the list inserts the entry selected when it was pressed.
        d.HamSo->setCurrentRow(10);
        QTest::keyClick(d.HamSo, Qt::Key_Q);
        EXPECT_EQ(d.formulaEdit()->text(), "log()Sin()");

        QListWidget* by = d.influencedByList();
        doubleClick(by, 0);
        // Entries read "name[NAME]", and only the part before '[' is inserted.
        EXPECT_EQ(d.formulaEdit()->text(), "log()Sin()" + by->item(0)->text().section('[', 0, 0));
        // mytab is the number of the last field clicked: the formula edit is 4 on the state dialog
        // and 3 on the intermediate one. Using the lists leaves it unchanged.
        EXPECT_EQ(d.mytab, GetParam().state ? 4 : 3) << "the lists do not count as clicked fields";
    });
}

TEST_P(KeypadTest, TheBackgroundAndTheInfluencedListCountAsNoField) {
    work([](FormulaDialog& d) {
        d.formulaEdit()->setText("1");
        QTest::mouseClick(d.formulaEdit(), Qt::LeftButton);
        // A click on the "influences" list sets mytab to -1, so the next key only reaches the
        // clipboard.
        QTest::mouseClick(d.influencesList()->viewport(), Qt::LeftButton);
        EXPECT_EQ(d.mytab, -1);
        quelta::test::control<QPushButton>(d, "b9")->click();
        QTest::mouseClick(d.formulaEdit(), Qt::LeftButton);
        // Clicks on the group box's margin and on the dialog's corner act the same way, so neither
        // 9, 8 nor 7 reaches the formula; the clipboard ends with the last key, 7.
        QTest::mouseClick(d.GroupBox1, Qt::LeftButton, {}, QPoint(2, 2));
        quelta::test::control<QPushButton>(d, "b8")->click();
        QTest::mouseClick(d.formulaEdit(), Qt::LeftButton);
        QTest::mouseClick(&d, Qt::LeftButton, {}, QPoint(d.width() - 2, 2));
        quelta::test::control<QPushButton>(d, "b7")->click();
        EXPECT_EQ(d.formulaEdit()->text(), "1");
        EXPECT_EQ(clipboard().text(), "7");
    });
}

// Tests are named after the dialog class, for example TstateForm.
INSTANTIATE_TEST_SUITE_P(FormulaDialogs, KeypadTest, ::testing::ValuesIn(kFormulaDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ElementDialogTest, SchemeFontAndColourReachTheThreeDialogs) {
    QFont chosen(QStringLiteral("Courier New"));
    chosen.setPixelSize(20);
    // The chosen font and colour reach the state, intermediate and constant dialogs, including
    // their edits' text colour. The keypad keeps 13 pixels and the listed dialog keeps 16.
    takeSchemeFont(chosen, Qt::red);
    for (QDialog* d : std::initializer_list<QDialog*>{dialogs().stateForm, dialogs().varForm, dialogs().constForm}) {
        EXPECT_EQ(d->font().pixelSize(), 20) << d->objectName().toStdString();
        EXPECT_EQ(d->findChild<QLineEdit*>("TenYeuTo")->font().pixelSize(), 20);
        EXPECT_EQ(d->findChild<QLineEdit*>("TenYeuTo")->palette().color(QPalette::Text), Qt::red);
    }
    EXPECT_EQ(quelta::test::control<QPushButton>(*dialogs().stateForm, "b1")->font().pixelSize(), 13)
        << "the keypad keeps its own font";
    EXPECT_EQ(dialogs().listFunctionForm->font().pixelSize(), 16);
    // The dialogs live on; leave them as the other tests expect them.
    takeSchemeFont(elementDialogFont(), QApplication::palette().color(QPalette::Text));
}

}  // namespace
}  // namespace quelta::scheme
