#pragma once
// What a kind of child window brings to the main window, and the registry of
// the kinds a program has. The program lists its kinds (apps/quelta/main.cpp);
// the main window builds its create menus, the kinds' menu commands, the
// shared file-type list, File > Open and the command-line open from them,
// without knowing any window class.
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <vector>

namespace quelta::platform {

class ChildWindow;
class MainWindowServices;

// The main window's shared file types (OpenDialog1 / SaveDialog1), by their
// 1-based index in the list of a program with every kind; the save list reads
// "Plain text (*.txt)" at kTypePlainTextOnly.
enum MainFileType : int {
    kTypeScheme = 1,
    kTypeGraph = 2,
    kTypeTable = 3,
    kTypeBitmap = 4,
    kTypeGraphOrBitmap = 5,
    kTypeSchemeOrBitmap = 6,
    kTypeTextModel = 7,
    kTypePlainTextAll = 8,
    kTypePlainTextOnly = 9,
    kTypeExcel = 10,
    kTypeRichText = 11,
    kTypeAllFiles = 12,
};

// One entry of the main window's shared file-type list (OpenDialog1 and
// SaveDialog1). `type` (a MainFileType) places it in the list and names it
// to openDialog / saveDialog.
struct FileFilter {
    int type = 0;
    QString text;
    QString saveText;  // the save dialog's text, where it differs from the open dialog's
};

// When a kind's menu command is enabled.
enum class CommandEnabled {
    Always,
    WhileActive,  // switched by the kind's windows through setMenuCommandsEnabled
    AfterRun,     // from the first successful run on (enableDrawGraphCommands)
};

// A command a kind adds to a menu of the main window: its own menu, or one of
// the main window's ("File", "Execute").
struct KindCommand {
    QString menu;
    QString objectName;  // of the menu item
    QString caption;
    // What it does: on the main window...
    std::function<void(MainWindowServices&)> run;
    // ...or on the active child window when that is of the kind.
    std::function<void(ChildWindow&)> onActive;
    bool checkReady = true;  // the busy check first
    CommandEnabled enabled = CommandEnabled::Always;
    // A button of the main tool bar that runs the command too, after the busy check.
    QString toolButton;
};

// The results file of a run, as the Run command's dialog named it.
struct ResultsFile {
    bool save = false;
    QString path;
    bool askBeforeReplacing = true;  // false: the Run command asked already
    QString modelFile;               // the text model file run; empty for a scheme's run
};

// An entry without `create` brings commands only (a feature with no window of
// its own, such as the multi-run analysis).
struct ChildWindowKind {
    QString kind;  // the word ChildWindow::kind() returns
    std::function<ChildWindow*(MainWindowServices&)> create;
    QStringList openExtensions;         // File > Open, lower case with the dot
    QStringList commandLineExtensions;  // the command line
    std::vector<FileFilter> filters;

    // The kind's menu with "Create New Window" and "Create New Window/Open"
    // (none when `menu` is empty), their menu items' object names, and the
    // file type "Create New Window/Open" preselects.
    QString menu;
    QString createName, createOpenName;
    int openFileType = 0;
    // "Create New Window/Open": a window whose file could not be read
    // (createopenerror) is closed again; a window that opened it is activated.
    bool closeOnOpenError = false;
    bool activateAfterOpen = false;
    // "Create New Window": before the window is made, and with the new window.
    std::function<void(MainWindowServices&)> beforeCreate;
    std::function<void(ChildWindow&)> afterCreate;

    std::vector<KindCommand> commands;
    // The results transfer of a finished run (storedata); one kind takes it.
    std::function<void(MainWindowServices&, const ResultsFile&)> takeRunResults;
    // A failed run's model file is shown in a window of this kind, at the
    // line of the mistake (ChildWindow::showLine); one kind does it.
    bool showsModelMistakes = false;
};

class ChildWindowRegistry {
public:
    ChildWindowRegistry() = default;
    ChildWindowRegistry(std::initializer_list<ChildWindowKind> kinds);

    void add(ChildWindowKind kind);  // replaces a kind of the same word
    const std::vector<ChildWindowKind>& kinds() const { return kinds_; }
    const ChildWindowKind* byKind(const QString& kind) const;
    const ChildWindowKind* forOpenExtension(const QString& lowerExtension) const;
    const ChildWindowKind* forCommandLineExtension(const QString& lowerExtension) const;
    const ChildWindowKind* takingRunResults() const;
    const ChildWindowKind* showingModelMistakes() const;

    // The shared file-type list of the kinds and `extra` (the main window's
    // own entries), ordered by type; the save dialog's texts with `forSave`.
    QStringList filters(const std::vector<FileFilter>& extra, bool forSave) const;
    // The 1-based index of `type` in that list (the last entry when absent).
    int filterIndex(const std::vector<FileFilter>& extra, int type) const;

private:
    std::vector<FileFilter> allFilters(const std::vector<FileFilter>& extra) const;

    std::vector<ChildWindowKind> kinds_;
};

}  // namespace quelta::platform
