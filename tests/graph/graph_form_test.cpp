// The draw-graph dialog on its own: its lists, the moves between the time
// page's lists, the sensitivity boxes and the keypad.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "graph/gui/TGraphForm.h"
#include "scripted_fixture.h"

namespace quelta::graph {
namespace {

// Two states with their rates, two intermediates, two constants (names only:
// the dialog reads no values).
engine::ModelStore storeWithNames() {
    // Name arrays hold an empty entry at index 0, so counts of 2 cover entries 1 and 2; no dialog
    // list shows the empty entry.
    engine::ModelStore s;
    s.ns = 2;
    s.nv = 2;
    s.np = 2;
    s.statename = {"", "prey", "pred"};
    s.ratename = {"", "changerateof_prey", "changerateof_pred"};
    s.varparamname = {"", "births", "deaths"};
    s.paramname = {"", "a", "b"};
    return s;
}

class GraphFormTest : public test::ScriptedTest {
protected:
    // WA_DontShowOnScreen lets show() mark the dialog visible without putting it on a screen;
    // graphdlg fills the lists from the store before it is shown.
    GraphFormTest() {
        d.setAttribute(Qt::WA_DontShowOnScreen);
        d.graphdlg(store);
        d.show();
    }

    // Selects these rows of a list as a click does.
    static void select(QListWidget* list, std::initializer_list<int> rows) {
        // Clearing first makes the selection exactly these rows; the dialog reacts to the change
        // as to a click, filling ToPass and enabling the arrow buttons.
        list->clearSelection();
        for (int r : rows) list->item(r)->setSelected(true);
    }

    engine::ModelStore store = storeWithNames();
    TGraphForm d;
};

// States come each followed by its rate, then intermediates; the phase list adds runstep and time,
// and the sensitivity list holds states then constants. With nothing selected, every move and copy
// button starts disabled.
TEST_F(GraphFormTest, ListsFollowTheStoreInItsOrder) {
    EXPECT_EQ(d.windowTitle(), "Quelta - Draw Graph");
    EXPECT_EQ(TGraphForm::names(d.DSTimeList),
              (QStringList{"prey", "changerateof_prey", "pred", "changerateof_pred", "births", "deaths"}));
    EXPECT_EQ(TGraphForm::names(d.DSPhaseList), (QStringList{"prey", "changerateof_prey", "pred", "changerateof_pred",
                                                             "births", "deaths", "runstep", "time"}));
    EXPECT_EQ(TGraphForm::names(d.DSSensiList), (QStringList{"prey", "pred", "a", "b"}));
    EXPECT_EQ(d.VeList->count(), 0);
    EXPECT_TRUE(d.SensiNo->isChecked());
    EXPECT_TRUE(d.IndividualScaleBttn->isChecked());
    EXPECT_EQ(d.LastClick, TGraphForm::kNoBox);
    for (const QToolButton* b : {d.pass12Bttn, d.PassBttn, d.Pass21Bttn, d.YBttn, d.XBttn, d.SelButton})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

// pass12 moves the selection from the left list to VeList and Pass21 moves it back; each move
// empties ToPass and disables its button until a new selection is made.
TEST_F(GraphFormTest, MovesKeepTheListsInOrder) {
    // Three names right, one of them back: the left list keeps its relative
    // order with the returned name at its end.
    select(d.DSTimeList, {0, 2, 4});
    EXPECT_EQ(d.ToPass, (engine::ArrayOfStr{"prey", "pred", "births"}));
    EXPECT_TRUE(d.pass12Bttn->isEnabled());
    EXPECT_FALSE(d.PassBttn->isEnabled());
    d.pass12BttnClick();
    EXPECT_EQ(TGraphForm::names(d.VeList), (QStringList{"prey", "pred", "births"}));
    EXPECT_EQ(TGraphForm::names(d.DSTimeList), (QStringList{"changerateof_prey", "changerateof_pred", "deaths"}));
    EXPECT_FALSE(d.pass12Bttn->isEnabled());
    EXPECT_TRUE(d.ToPass.empty());

    select(d.VeList, {1});
    EXPECT_TRUE(d.Pass21Bttn->isEnabled());
    d.Pass21BttnClick();
    EXPECT_EQ(TGraphForm::names(d.VeList), (QStringList{"prey", "births"}));
    EXPECT_EQ(TGraphForm::names(d.DSTimeList),
              (QStringList{"changerateof_prey", "changerateof_pred", "deaths", "pred"}));
    EXPECT_FALSE(d.Pass21Bttn->isEnabled());

    // Both ways at once: the right move first, then the left one.
    select(d.DSTimeList, {0});
    select(d.VeList, {0});
    EXPECT_TRUE(d.PassBttn->isEnabled());
    d.PassBttnClick();
    // Each moved name is appended to its new list: changerateof_prey after births, prey after
    // pred.
    EXPECT_EQ(TGraphForm::names(d.VeList), (QStringList{"births", "changerateof_prey"}));
    EXPECT_EQ(TGraphForm::names(d.DSTimeList),
              (QStringList{"changerateof_pred", "deaths", "pred", "prey"}));
    for (const QToolButton* b : {d.pass12Bttn, d.PassBttn, d.Pass21Bttn}) EXPECT_FALSE(b->isEnabled());
}

// Row 7 of the phase list is time and row 2 is pred, in the order checked above; each button
// copies the name selected at the moment of its click.
TEST_F(GraphFormTest, AxisAndParameterButtonsCopyTheClickedName) {
    select(d.DSPhaseList, {7});
    EXPECT_TRUE(d.YBttn->isEnabled());
    EXPECT_TRUE(d.XBttn->isEnabled());
    d.XBttn->click();
    select(d.DSPhaseList, {2});
    d.YBttn->click();
    EXPECT_EQ(d.EditY->text(), "pred");
    EXPECT_EQ(d.EditX->text(), "time");

    select(d.DSSensiList, {3});
    EXPECT_TRUE(d.SelButton->isEnabled());
    d.SelButton->click();
    EXPECT_EQ(d.SelName->text(), "b");
}

// Each pass of the loop empties a different one of the four boxes; SensiYes stays refused while
// any box is empty.
TEST_F(GraphFormTest, YesIsRefusedWhileABoxIsEmpty) {
    QLineEdit* boxes[] = {d.SelName, d.SelMin, d.SelMax, d.SelStep};
    for (QLineEdit* empty : boxes) {
        for (QLineEdit* b : boxes) b->setText(b == empty ? QString() : QStringLiteral("1"));
        d.SensiYes->click();
        EXPECT_TRUE(d.SensiNo->isChecked()) << empty->objectName().toStdString();
    }
    for (QLineEdit* b : boxes) b->setText(QStringLiteral("1"));
    d.SensiYes->click();
    EXPECT_TRUE(d.SensiYes->isChecked());
    // Emptying a box afterwards checks "No" again.
    d.SelStep->clear();
    EXPECT_TRUE(d.SensiNo->isChecked());
}

// Every blank is stripped as text is set, inside a number as well as around it, so " 1 .5 "
// becomes 1.5 and "my k" becomes myk.
TEST_F(GraphFormTest, BlanksAreRemovedFromTheSensitivityBoxes) {
    d.SelMin->setText(QStringLiteral(" 1 .5 "));
    EXPECT_EQ(d.SelMin->text(), "1.5");
    d.SelName->setText(QStringLiteral("my k"));
    EXPECT_EQ(d.SelName->text(), "myk");
}

// A keypad key puts its character on the clipboard and pastes it into the box LastClick names;
// with kNoBox only the clipboard changes.
TEST_F(GraphFormTest, KeypadPastesIntoTheBoxLastClickedThroughTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Before any box was clicked a key changes only the clipboard.
    d.bay->click();
    EXPECT_EQ(clipboard->text(), "7");
    for (const QLineEdit* b : {d.SelName, d.SelMin, d.SelMax, d.SelStep}) EXPECT_TRUE(b->text().isEmpty());

    struct Case {
        QLineEdit* box;
        std::uint16_t code;
    } cases[] = {{d.SelName, 78}, {d.SelMin, 73}, {d.SelMax, 65}, {d.SelStep, 83}};
    for (const auto& c : cases) {
        // A mouse click on a box stores that box's code in LastClick; the three keys then build
        // 1.5 in it.
        QTest::mouseClick(c.box, Qt::LeftButton);
        EXPECT_EQ(d.LastClick, c.code) << c.box->objectName().toStdString();
        d.mot->click();
        d.phay->click();
        d.nam->click();
        EXPECT_EQ(c.box->text(), "1.5") << c.box->objectName().toStdString();
    }
    // The key captioned "," puts a point; the clipboard keeps the last character.
    EXPECT_EQ(clipboard->text(), "5");

    // A paste replaces the box's selection at its caret.
    QTest::mouseClick(d.SelMax, Qt::LeftButton);
    d.SelMax->setText(QStringLiteral("1234"));
    // Selecting two characters from position 1 marks 23 in 1234, so the pasted character replaces
    // them and the box reads 104.
    d.SelMax->setSelection(1, 2);
    d.khong->click();
    EXPECT_EQ(d.SelMax->text(), "104");
    // A key press in the step box makes it the target too.
    d.LastClick = TGraphForm::kSelName;
    QTest::keyClick(d.SelStep, Qt::Key_End);
    EXPECT_EQ(d.LastClick, TGraphForm::kSelStep);
}

// graphdlg again refills the lists from the store and clears the moves, axis edits and sensitivity
// boxes, checking SensiNo, but the scale choice and the current page stay as the user left them.
TEST_F(GraphFormTest, ShowingAgainClearsTheChoicesButNotPageAndScale) {
    select(d.DSTimeList, {0});
    d.pass12BttnClick();
    d.EditY->setText(QStringLiteral("prey"));
    for (QLineEdit* b : {d.SelName, d.SelMin, d.SelMax, d.SelStep}) b->setText(QStringLiteral("1"));
    d.SensiYes->click();
    d.CommonScaleBttn->setChecked(true);
    d.PageControl1->setCurrentWidget(d.PhaseGr);

    d.graphdlg(store);
    EXPECT_EQ(d.VeList->count(), 0);
    EXPECT_EQ(d.DSTimeList->count(), 6);
    for (const QLineEdit* b : {d.EditX, d.EditY, d.SelName, d.SelMin, d.SelMax, d.SelStep})
        EXPECT_TRUE(b->text().isEmpty());
    EXPECT_TRUE(d.SensiNo->isChecked());
    EXPECT_TRUE(d.CommonScaleBttn->isChecked());
    EXPECT_EQ(d.PageControl1->currentWidget(), d.PhaseGr);
}

// OK gives Accepted and Cancel Rejected; showing again in between lets the second click end a
// visible dialog.
TEST_F(GraphFormTest, DrawAndCancelEndTheDialog) {
    d.OKButton->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    d.show();
    d.CancelButton->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace quelta::graph
