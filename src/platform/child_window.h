#pragma once
// A child window of the main window. A kind of child window derives from
// ChildWindow, overrides what the main window routes to it (what it does not
// override does nothing, as for kinds without an entry in the routing table),
// and describes itself to the main window through a ChildWindowKind
// (window_kind.h). docs/architecture.md gives the recipe.
//
// The main window calls FormCreate after the window is placed in the frame,
// FormActivate / FormDeactivate as the frame activates it, and
// FormCloseQuery / FormClose when it closes.
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/window_kind.h"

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
    virtual int openFilterIndex() const { return kTypeAllFiles; }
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
    // A size spin box (SizeSpin) changed, value already held to the spins'
    // common rules.
    virtual void spinChanged(int spin, int value) { (void)spin, (void)value; }
    // A failing evaluation during a sensitivity analysis.
    virtual void sensitivityFailed() {}
    // The line (from 1) of the window's file brought into view with the
    // cursor at its start: where a model's mistake is.
    virtual void showLine(int line) { (void)line; }
    // Whether the drawing-speed bar acts on this window (enabled while it shows the size boxes).
    virtual bool usesDrawingSpeed() const { return false; }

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

}  // namespace quelta::platform
