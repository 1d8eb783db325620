#pragma once
// A child window of the main window, and the registry through which kinds of
// child window plug in.
//
// How a new kind plugs in (the scheme and graph windows do it this way):
//  1. Derive the window from ChildWindow. Give kind() its word ("scheme",
//     "graph"), and override what the main window routes to it: openFile /
//     reopen (File > Open, the create commands, the command line), saveFile,
//     saveFileAs, printWindow, copyToClipboard, paste, applyFont, applyColor,
//     spinChanged, checkSaveFile, openFilterIndex. What a kind does not
//     override does nothing, as the routing table says for kinds without an
//     entry.
//  2. Put the window's creation code (menucuasocon(0), buttonvisible, ...) in
//     FormCreate, its activation in FormActivate / FormDeactivate, its close
//     question in FormCloseQuery and its clean-up in FormClose. The main window
//     calls them: FormCreate after the window is placed in the frame, the
//     others as the frame activates and closes it.
//  3. Register the kind: a global function that calls
//     ChildWindowRegistry::instance().add({...}) with the kind, the extensions
//     it opens and a factory, and announce the function in the library's
//     CMakeLists.txt (see src/platform/CMakeLists.txt). Commands of the main
//     window that belong to the kind register through addCommand: the main
//     window's Draw Graph (menu and GraphBttn) runs the command "graph1click".
// The main window then creates the kind for its extensions, menus and
// commands without knowing the class.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QFont;
class QColor;

namespace quelta::platform {

class MainWindowServices;

// The Find and Replace dialogs' request.
struct SearchRequest {
    QString text;
    QString replacement;
    bool matchCase = false;
    bool wholeWord = false;
};

class ChildWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChildWindow(MainWindowServices& main, QWidget* parent = nullptr);

    virtual QString kind() const = 0;
    MainWindowServices& mainWindow() const { return main_; }
    // Set once the window has agreed to close (it still exists until the frame removes it).
    bool isClosing() const { return closing_; }

    // Window events, called by the main window.
    virtual void FormCreate() {}
    virtual void FormActivate() {}
    virtual void FormDeactivate() {}
    // Whether the window may close (default: the main window is ready).
    virtual bool FormCloseQuery();
    virtual void FormClose() {}

    // Opening: into a new window of this kind, and into this window when it is
    // active and the File > Open command picks a file of its kind.
    virtual void openFile(const QString& path) = 0;
    virtual void reopen(const QString& path) { openFile(path); }
    // The window's file, empty while it has none (file dialogs start beside it).
    virtual QString filePath() const { return {}; }
    // The Open dialog's file type (1-based) preselected while this window is active.
    virtual int openFilterIndex() const { return 12; }
    // Asks about unsaved work; false: stop.
    virtual bool checkSaveFile() { return true; }

    // Commands routed by the main window.
    virtual void saveFile() {}
    virtual void saveFileAs() {}
    virtual void printWindow() {}
    virtual void copyToClipboard() {}
    virtual void paste() {}
    virtual void cut() {}
    virtual void deleteSelection() {}
    virtual void clearAll() {}
    virtual void undo() {}
    virtual void selectAll() {}
    virtual void find(const SearchRequest&) {}
    virtual void replaceFind(const SearchRequest&) {}
    virtual void replaceReplace(const SearchRequest&, bool all) { (void)all; }
    virtual void applyFont(const QFont&) {}
    virtual void applyColor(const QColor&) {}
    // A size spin box changed (1: SpinEdit1, 2: SpinEdit2), value already held
    // to the spins' common rules.
    virtual void spinChanged(int spin, int value) { (void)spin, (void)value; }
    // Table menu commands.
    virtual void exportToText() {}
    virtual void exportToExcel() {}
    virtual void copyAll() {}
    virtual void exportToCsv() {}
    // A failing evaluation during a sensitivity analysis.
    virtual void sensitivityFailed() {}
    // The line (from 1) of the window's file brought into view with the
    // cursor at its start: where a model's mistake is.
    virtual void showLine(int line) { (void)line; }

    // The size the frame gives the window when it is placed, also the size
    // Cascade gives it back (the frame's arrangements size windows by their hints).
    void setDefaultSize(const QSize& size) { defaultSize_ = size; }
    QSize sizeHint() const override { return defaultSize_.isValid() ? defaultSize_ : QWidget::sizeHint(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MainWindowServices& main_;
    bool closing_ = false;
    QSize defaultSize_;
};

struct ChildWindowKind {
    QString kind;
    QStringList openExtensions;  // File > Open, lower case with the dot
    QStringList commandLineExtensions;  // the command line
    std::function<ChildWindow*(MainWindowServices&)> create;
};

class ChildWindowRegistry {
public:
    static ChildWindowRegistry& instance();

    void add(ChildWindowKind kind);  // replaces a kind of the same word
    const ChildWindowKind* byKind(const QString& kind) const;
    const ChildWindowKind* forOpenExtension(const QString& lowerExtension) const;
    const ChildWindowKind* forCommandLineExtension(const QString& lowerExtension) const;

    // Main window commands that a kind brings (e.g. "graph1click").
    using Command = std::function<void(MainWindowServices&)>;
    void addCommand(const QString& name, Command command);
    const Command* command(const QString& name) const;

private:
    std::vector<ChildWindowKind> kinds_;
    std::map<QString, Command> commands_;
};

// Registers every kind linked into the program (generated by
// quelta_link_child_windows, see src/platform/CMakeLists.txt).
void registerChildWindowKinds();

}  // namespace quelta::platform
