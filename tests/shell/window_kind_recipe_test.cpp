// The window-kind recipe of docs/architecture.md followed for a kind the
// workbench does not have: a note window, its folder being this file and its
// line the registry entry the test hands the main window. The shell is not
// changed for it, yet its menu, file type, Open, Save, routed commands and own
// command work as those of the workbench's kinds.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "controls.h"
#include "platform/child_window.h"
#include "platform/main_window_services.h"
#include "shell_fixture.h"

namespace quelta::test {
namespace {

// Test-only window kind: a plain text editor that loads and saves its file as UTF-8, with no code
// of its own in the shell.
class NoteWindow : public platform::ChildWindow {
    Q_OBJECT
public:
    explicit NoteWindow(platform::MainWindowServices& main) : ChildWindow(main), edit_(new QPlainTextEdit(this)) {
        setObjectName(QStringLiteral("NoteWindow"));
        (new QVBoxLayout(this))->addWidget(edit_);
    }
    QString kind() const override { return QStringLiteral("note"); }
    // On a file that cannot be opened it returns with the text, path_ and title unchanged.
    void openFile(const QString& path) override {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return;
        edit_->setPlainText(QString::fromUtf8(f.readAll()));
        path_ = path;
        setWindowTitle(path);
    }
    QString filePath() const override { return path_; }
    // The kind's file type, which the shell preselects in the Open dialog while a note is the
    // active child.
    int openFilterIndex() const override { return kTypeNote; }
    // Writes back to the path of the last successful openFile; if the file cannot be opened for
    // writing, for instance when path_ is still empty, nothing is written and no error is raised.
    void saveFile() override {
        QFile f(path_);
        if (f.open(QIODevice::WriteOnly)) f.write(edit_->toPlainText().toUtf8());
    }
    void selectAll() override { edit_->selectAll(); }
    QString text() const { return edit_->toPlainText(); }
    QString selected() const { return edit_->textCursor().selectedText(); }

    // Must match the filter id and openFileType given in noteKind, or Open cannot match a chosen
    // file to this kind.
    static constexpr int kTypeNote = 50;  // after the workbench's own file types
    // Counts calls of the Shout command's onActive; the test expects exactly one per trigger.
    int shouted = 0;

private:
    QPlainTextEdit* edit_;
    QString path_;
};

// The registry entry: createName and createOpenName are the object names the tests trigger, and
// each command is added to the menu named by its menu field.
platform::ChildWindowKind noteKind() {
    // onActive casts the window it is handed to NoteWindow, so that cast holds only when the
    // window passed is a note window.
    return {.kind = QStringLiteral("note"),
            .create = [](platform::MainWindowServices& main) -> platform::ChildWindow* { return new NoteWindow(main); },
            .openExtensions = {QStringLiteral(".note")},
            .commandLineExtensions = {QStringLiteral(".note")},
            .filters = {{NoteWindow::kTypeNote, QStringLiteral("Note (*.note)"), {}}},
            .menu = QStringLiteral("Notes"),
            .createName = QStringLiteral("newnotewindow"),
            .createOpenName = QStringLiteral("newopennotewindow"),
            .openFileType = NoteWindow::kTypeNote,
            .closeOnOpenError = true,
            .activateAfterOpen = true,
            .commands = {{.menu = QStringLiteral("Notes"),
                          .objectName = QStringLiteral("shoutnote"),
                          .caption = QStringLiteral("Shout"),
                          .onActive = [](platform::ChildWindow& w) { ++static_cast<NoteWindow&>(w).shouted; }}}};
}

// Same fixture as ShellTest, but the main window is built from the workbench kinds plus the note
// kind.
class WindowKindRecipeTest : public ShellTest {
protected:
    // The base constructor has already made a window; reassigning w destroys it first. The kinds
    // must be passed at construction, so a new window is the only way to add one.
    WindowKindRecipeTest() {
        platform::ChildWindowRegistry kinds = workbenchKinds();
        kinds.add(noteKind());
        shell::tsimform::Options o;
        o.startupRequests = false;
        o.rootPath = dir.path();
        w = std::make_unique<shell::tsimform>(o, std::move(kinds));
        w->show();
    }

    // Returns the full path of the note, ready to give as an Open answer.
    QString writeNote(const QString& name, const QByteArray& text) {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    }
};

TEST_F(WindowKindRecipeTest, TheKindsMenuCreatesItsWindow) {
    QMenu* notes = nullptr;
    for (QAction* m : w->menuBar()->actions())
        if (m->text() == QLatin1String("Notes")) notes = m->menu();
    ASSERT_NE(notes, nullptr);
    QStringList items;
    for (QAction* a : notes->actions()) items << a->text();
    // The kind's menu lists the two create commands first, then its own commands in the order of
    // commands.
    EXPECT_EQ(items, (QStringList{"Create New Window", "Create New Window/Open", "Shout"}));

    trigger(*w, "newnotewindow");
    ASSERT_EQ(windowsOf<NoteWindow>().size(), 1);
    // Creating a window also makes it the active child, so the routed commands below reach it.
    EXPECT_EQ(w->activechild(), windowsOf<NoteWindow>().front());
}

TEST_F(WindowKindRecipeTest, OpenFindsTheKindByItsFileType) {
    const QString file = writeNote("a.note", "first line");
    // A queued answer for the next Open dialog; the window opens only if the chosen file's type
    // matches the kind.
    ui.openAnswers.push_back(platform::FileChoice{file, 1});
    trigger(*w, "Open1");
    ASSERT_EQ(windowsOf<NoteWindow>().size(), 1);
    EXPECT_EQ(windowsOf<NoteWindow>().front()->text(), "first line");
    // The kind's file type is in the shared list, preselected while a note is active.
    ASSERT_EQ(ui.openRequests.size(), 1u);
    EXPECT_TRUE(ui.openRequests[0].filters.contains("Note (*.note)"));
    // Cancelling this second Open only serves to record the request, so that its preselected
    // filter can be checked while the note is active.
    ui.openAnswers.push_back(std::nullopt);
    trigger(*w, "Open1");
    EXPECT_EQ(platform::selectedFilter(ui.openRequests[1]), "Note (*.note)");

    // Create New Window/Open asks with the kind's file type.
    ui.openAnswers.push_back(platform::FileChoice{writeNote("b.note", "second"), 1});
    // Asks with the note filter and opens the chosen file in a new window, giving two note
    // windows.
    trigger(*w, "newopennotewindow");
    ASSERT_EQ(windowsOf<NoteWindow>().size(), 2);
    EXPECT_EQ(platform::selectedFilter(ui.openRequests[2]), "Note (*.note)");
}

TEST_F(WindowKindRecipeTest, RoutedAndOwnCommandsReachTheActiveNote) {
    const QString file = writeNote("c.note", "some words");
    ui.openAnswers.push_back(platform::FileChoice{file, 1});
    trigger(*w, "Open1");
    ASSERT_EQ(windowsOf<NoteWindow>().size(), 1);
    NoteWindow* note = windowsOf<NoteWindow>().front();

    // SelectallButton is routed to the active child's selectAll, so the whole text becomes
    // selected.
    trigger(*w, "SelectallButton");
    EXPECT_EQ(note->selected(), "some words");
    trigger(*w, "shoutnote");
    EXPECT_EQ(note->shouted, 1);

    // Removing the file first means that its existence afterwards can only come from the note's
    // saveFile.
    QFile::remove(file);
    trigger(*w, "Save1");
    EXPECT_TRUE(QFile::exists(file)) << "File > Save reaches the note";
}

}  // namespace
}  // namespace quelta::test

#include "window_kind_recipe_test.moc"
