// The scheme window inside the main window: the create and open commands for
// .vec, and the frame's Save, Save as, Copy, Print, Font, Colour and size
// boxes routed to it, with the frame's own "Có"/"Không" and "Save File?" dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>

#include "controls.h"
#include "scheme/gui/TSchemaWindow.h"
#include "scheme/gui/element_dialogs.h"
#include "scheme/gui/element_forms.h"
#include "scheme/scheme_file.h"
#include "shell_fixture.h"

namespace quelta::scheme {
namespace {

using platform::FileChoice;
using platform::ScriptedPlatform;

class SchemeInShellTest : public test::ShellTest {
protected:
    TSchemaWindow* active() { return qobject_cast<TSchemaWindow*>(w->activechild()); }

    // A new scheme window with a state element and a constant.
    TSchemaWindow* newScheme() {
        quelta::test::trigger(*w, "NewSchemaWindow");
        TSchemaWindow* s = active();
        if (!s) return nullptr;
        s->StatebuttonClick();
        s->PaintBox1MouseDown(100, 100, false);
        s->PaintBox1MouseUp(100, 100, false);
        s->ConstButtonClick();
        s->PaintBox1MouseDown(300, 100, false);
        s->PaintBox1MouseUp(300, 100, false);
        return s;
    }
    QString schemeFile(const QString& name, int elements) {
        Scheme s;
        for (int i = 0; i < elements; ++i) s.InsertElement(kStateKind, 60 + 80 * i, 60);
        const QString p = path(name);
        s.save(p.toStdString(), {});
        return p;
    }
    void closeAll() {
        w->closeall2click();
        QCoreApplication::sendPostedEvents();
    }
};

TEST_F(SchemeInShellTest, CreateCommandsMakeSchemeWindows) {
    EXPECT_TRUE(quelta::test::action(*w, "NewSchemaWindow")->isEnabled());
    EXPECT_TRUE(quelta::test::action(*w, "NewOpenSchemaWindow")->isEnabled());
    TSchemaWindow* s = newScheme();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->windowTitle(), "Quelta - Simulation Scheme Child Window - Noname");
    EXPECT_TRUE(quelta::test::action(*w, "SaveButton")->isEnabled());  // unsaved changes
    EXPECT_TRUE(quelta::test::action(*w, "CopyButton")->isEnabled());
    for (auto* b : {quelta::test::action(*w, "CutButton"), quelta::test::action(*w, "DeleteButton"), quelta::test::action(*w, "ClearButton"), quelta::test::action(*w, "UndoButton"), quelta::test::action(*w, "SelectallButton")})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(w->spinsShown());
    EXPECT_EQ(quelta::test::control<QSpinBox>(*w, "SpinEdit1")->toolTip(), "Change the graph height");
    EXPECT_TRUE(w->statusText(1).startsWith("x:"));

    // Create New Window/Open: a damaged file closes the new window again.
    const QString good = schemeFile(QStringLiteral("good.vec"), 3);
    QFile::copy(good, path("bad.vec"));
    QFile bad(path("bad.vec"));
    bad.resize(bad.size() - 3);
    ui.openAnswers.push_back(FileChoice{path("bad.vec"), 1});
    quelta::test::trigger(*w, "NewOpenSchemaWindow");
    EXPECT_EQ(platform::selectedFilter(ui.openRequests.back()), "Quelta simulation diagram (*.vec)");
    EXPECT_EQ(ui.messages, std::vector<QString>{"Error while opening file!"});
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w->childWindows().size(), 1);

    ui.openAnswers.push_back(FileChoice{good, 1});
    quelta::test::trigger(*w, "NewOpenSchemaWindow");
    ASSERT_EQ(w->childWindows().size(), 2);
    ASSERT_NE(active(), s);
    EXPECT_EQ(active()->scheme.Elements.size(), 3u);
    EXPECT_EQ(active()->windowTitle(), "Quelta - Simulation Scheme - good.vec");
    EXPECT_FALSE(quelta::test::action(*w, "SaveButton")->isEnabled());

    // The command line opens a scheme too.
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("No")));  // the unsaved one
    closeAll();
    ASSERT_TRUE(w->childWindows().isEmpty());
    w->arguments_ = QStringList{"quelta", good};
    w->docreatingrequest();
    w->doopenrequest();
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->scheme.Elements.size(), 3u);
}

TEST_F(SchemeInShellTest, OpenIntoAModifiedSchemeAsksFirst) {
    TSchemaWindow* s = newScheme();
    const QString other = schemeFile(QStringLiteral("other.vec"), 1);

    ui.openAnswers.push_back(FileChoice{other, 1});
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Cancel")));
    w->openbuttonclick();
    EXPECT_EQ(platform::selectedFilter(ui.openRequests.back()), "Quelta simulation diagram (*.vec)");  // the scheme type while a scheme is active
    EXPECT_EQ(w->CoKhongThoibo->Question->text(), "Save File?");
    EXPECT_EQ(s->scheme.Elements.size(), 2u);
    EXPECT_TRUE(s->scheme.Modified);

    ui.openAnswers.push_back(FileChoice{other, 1});
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("No")));
    w->openbuttonclick();
    EXPECT_EQ(w->childWindows().size(), 1);  // into the same window
    EXPECT_EQ(s->scheme.Elements.size(), 1u);
    EXPECT_EQ(s->pathName(), other);
    EXPECT_TRUE(ui.allAnswersUsed());
}

TEST_F(SchemeInShellTest, FileCommandsReachTheSchemeWindow) {
    TSchemaWindow* s = newScheme();
    ui.saveAnswers.push_back(FileChoice{path("first"), 1});
    w->savebuttonclick();  // never saved: Save as
    EXPECT_TRUE(QFileInfo::exists(path("first.vec")));
    EXPECT_FALSE(quelta::test::action(*w, "SaveButton")->isEnabled());

    // Save as onto an existing file: the frame's "Có"/"Không" question.
    ui.saveAnswers.push_back(FileChoice{path("first.vec"), 2});
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Không")));
    w->Luvotp1Click();
    EXPECT_EQ(ui.dialogsShown.back(), w->CoKhong->objectName());
    EXPECT_TRUE(w->CoKhong->edit_ten->text().endsWith("first.vec"));
    ui.saveAnswers.push_back(FileChoice{path("first.vec"), 2});
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Có")));
    s->scheme.Elements[0].Name = "renamed";
    w->Luvotp1Click();
    Scheme back;
    ASSERT_TRUE(back.open(path("first.vec").toStdString(), {}).ok);
    EXPECT_EQ(back.Elements[0].Name, "renamed");

    // Copy: the picture of the drawing.
    QApplication::clipboard()->clear();
    w->copybuttonclick();
    EXPECT_EQ(QApplication::clipboard()->image().size(), s->BMP.size());

    // The edit commands a scheme does not have change nothing.
    const Scheme before = s->scheme;
    for (auto command : {&shell::tsimform::cutbuttonclick, &shell::tsimform::deletebuttonclick,
                         &shell::tsimform::clearbuttonclick, &shell::tsimform::undobuttonclick,
                         &shell::tsimform::selectallbuttonclick, &shell::tsimform::pastebuttonclick})
        (w.get()->*command)();
    EXPECT_EQ(s->scheme.Elements, before.Elements);

    ui.printAnswers.push_back(path("printed.pdf"));
    w->printbuttonclick();
    EXPECT_GT(QFileInfo(path("printed.pdf")).size(), 0);
    EXPECT_TRUE(ui.messages.empty()) << test::joined(ui.messages);
}

TEST_F(SchemeInShellTest, FontAndColourChangeTheSchemeAndItsDialogs) {
    TSchemaWindow* s = newScheme();
    // What TConstForm, TVarForm and TstateForm show.
    auto dialogsShow = [](const QFont& f, const QColor& c) {
        const SchemeDialogs& d = SchemeDialogs::instance();
        for (QWidget* form : std::initializer_list<QWidget*>{d.constForm, d.varForm, d.stateForm}) {
            EXPECT_EQ(form->font(), f);
            EXPECT_EQ(form->palette().color(QPalette::WindowText), c);
        }
    };
    const QColor initialColour = s->style().textColor;
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(22);
    ui.fontAnswers.push_back(f);
    w->fontbuttonclick();
    EXPECT_EQ(s->style().font, f);
    dialogsShow(f, initialColour);
    ui.colorAnswers.push_back(QColor(200, 0, 200));
    w->colorbuttonclick();
    EXPECT_EQ(s->style().textColor, QColor(200, 0, 200));
    dialogsShow(f, QColor(200, 0, 200));
    EXPECT_NE(w->font(), f);  // the frame keeps its own font
    EXPECT_NE(quelta::test::control<QMdiArea>(*w, "mdiArea")->background().color(), QColor(200, 0, 200));  // and its background

    // A cancelled dialog changes nothing.
    ui.fontAnswers.push_back(std::nullopt);
    w->fontbuttonclick();
    ui.colorAnswers.push_back(std::nullopt);
    w->colorbuttonclick();
    dialogsShow(f, QColor(200, 0, 200));
}

// The size boxes follow the active window; coming back from another window
// puts the scheme's own values back, even where the spins' product rule would
// have held one of them against the other window's value.
TEST_F(SchemeInShellTest, SizeBoxesFollowTheActiveScheme) {
    TSchemaWindow* s = newScheme();
    const QSize start = s->BMP.size();
    quelta::test::control<QSpinBox>(*w, "SpinEdit2")->setValue(400);
    quelta::test::control<QSpinBox>(*w, "SpinEdit1")->setValue(5000);
    EXPECT_EQ(s->scheme.lastspinv, 5000);
    EXPECT_EQ(s->scheme.lastspinh, 400);
    EXPECT_EQ(s->BMP.size(), start + QSize(400, 5000));
    EXPECT_EQ(w->statusText(2), QStringLiteral("y:%1").arg(start.height() + 5000));

    quelta::test::trigger(*w, "newtablewindow");
    quelta::test::control<QSpinBox>(*w, "SpinEdit2")->setValue(1000);
    EXPECT_EQ(s->scheme.lastspinh, 400);
    quelta::test::control<QMdiArea>(*w, "mdiArea")->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(s->parentWidget()));
    ASSERT_EQ(active(), s);
    EXPECT_EQ(s->scheme.lastspinv, 5000);
    EXPECT_EQ(s->scheme.lastspinh, 400);
    EXPECT_EQ(quelta::test::control<QSpinBox>(*w, "SpinEdit1")->value(), 5000);
    EXPECT_EQ(quelta::test::control<QSpinBox>(*w, "SpinEdit2")->value(), 400);

    // The product rule: with the width at 400, a height of 6000 is held at 5000.
    quelta::test::control<QSpinBox>(*w, "SpinEdit1")->setValue(6000);
    EXPECT_EQ(s->scheme.lastspinv, 5000);
}

TEST_F(SchemeInShellTest, ClosingAModifiedSchemeAsks) {
    newScheme();
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("Cancel")));
    closeAll();
    EXPECT_EQ(w->childWindows().size(), 1);
    ui.dialogAnswers.push_back(ScriptedPlatform::click(QStringLiteral("No")));
    closeAll();
    EXPECT_TRUE(w->childWindows().isEmpty());
    EXPECT_FALSE(quelta::test::action(*w, "SaveButton")->isEnabled());
    EXPECT_FALSE(w->spinsShown());
    EXPECT_EQ(w->statusText(1), "");
}

}  // namespace
}  // namespace quelta::scheme
