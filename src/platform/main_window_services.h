#pragma once
// The main window as its child windows see it: the shared services of the
// frame (busy check, tool buttons, child-window menu, progress flash, status
// bar, question dialogs, size spin boxes) and the one model store. The main window `tsimform` implements it; a child window can be
// built in a test against a small fake of it, without the whole shell.
#include <QColor>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <array>
#include <optional>

#include "engine/number_text.h"
#include "platform/graph_services.h"
#include "platform/platform.h"
#include "platform/window_kind.h"

class QPrinter;
class QWidget;

namespace quelta::engine {
struct ModelStore;
class Engine;
}  // namespace quelta::engine

namespace quelta::platform {

class ChildWindow;

// Status bar panels, from the left.
enum StatusPanel : int {
    kWorkingTimePanel = 0,
    kSizePanel1 = 1,
    kSizePanel2 = 2,
    kOperationPanel = 3,
};
inline constexpr int kStatusPanelCount = 4;

// The size spin boxes of the tool bar.
enum SizeSpin : int {
    kHeightSpin = 1,  // SpinEdit1
    kWidthSpin = 2,   // SpinEdit2
};

class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;

    Platform& platform() const { return current(); }
    virtual engine::ModelStore& store() = 0;
    virtual engine::Engine& engine() = 0;
    // The main window itself, as the parent of dialogs.
    virtual QWidget* frame() = 0;
    // The system's number format (decimal separator) for tables and dialogs.
    virtual engine::NumberFormat numberFormat() const = 0;
    // The folder of the program, without a trailing separator.
    virtual QString rootPath() const = 0;

    // Busy check: false (after the busy window) while SFBusy, RFBusy or BFBusy is set.
    virtual bool Ready() = 0;

    // Tool buttons from a comma-separated word list; menucuasocon ("child-window
    // menu"): the Child Windows menu items from the number of child windows +
    // adjust (-1 from a closing window).
    virtual void buttonvisible(const QString& list) = 0;
    virtual void menucuasocon(int adjust) = 0;
    // The short flash in the status bar after a file operation.
    virtual void progress() = 0;
    virtual void setStatusText(int panel, const QString& text) = 0;
    virtual QString statusText(int panel) const = 0;
    virtual void setBusyCursor(bool on) = 0;
    virtual void setPrintHint(const QString& hint) = 0;
    // The menu commands of `kind` that are enabled while one of its windows is
    // active (the table's exports).
    virtual void setMenuCommandsEnabled(const QString& kind, bool on) = 0;

    // Set by a child window whose open routine could not read its file.
    virtual bool createopenerror() const = 0;
    virtual void setCreateopenerror(bool on) = 0;

    // TCoKhong: "file exists, overwrite?" with the file name; true for "Có".
    virtual bool confirmOverwrite(const QString& fileName) = 0;
    // TCoKhongThoibo: Yes, No or Cancel.
    virtual QMessageBox::StandardButton askYesNoCancel(const QString& question) = 0;
    // TSetTime: the start, end and step texts, or nothing when cancelled.
    virtual std::optional<std::array<QString, 3>> askTimeFrame() = 0;
    // The main window's OpenDialog1 / SaveDialog1 (filter list of MainFileType).
    virtual std::optional<FileChoice> openDialog(int fileType, const QString& title, const QString& fileName) = 0;
    virtual std::optional<FileChoice> saveDialog(int fileType, const QString& title, const QString& fileName) = 0;
    // The folder a file dialog starts in: that of the active child window's
    // file, else that of the file last chosen in a dialog, else the user's
    // documents folder.
    virtual QString dialogFolder() { return rootPath(); }
    // A file chosen in a dialog: its folder becomes the one last used.
    virtual void fileChosen(const QString& path) { (void)path; }
    // The platform's file dialogs, started in dialogFolder() unless the request
    // names a folder, noting the file chosen.
    std::optional<FileChoice> askSaveFileName(FileDialogRequest request) {
        if (request.directory.isEmpty()) request.directory = dialogFolder();
        auto choice = platform().saveFileName(request);
        if (choice) fileChosen(choice->path);
        return choice;
    }
    std::optional<FileChoice> askOpenFileName(FileDialogRequest request) {
        if (request.directory.isEmpty()) request.directory = dialogFolder();
        auto choice = platform().openFileName(request);
        if (choice) fileChosen(choice->path);
        return choice;
    }
    // The printer shared by the print and printer-setup commands.
    virtual QPrinter& printer() = 0;

    // The size spin boxes (SizeSpin).
    virtual int spinValue(int spin) const = 0;
    virtual void setSpinValue(int spin, int value) = 0;
    virtual void setSpinsEnabled(bool on) = 0;
    virtual void setSpinsVisible(bool on) = 0;
    virtual void setSpinHints(const QString& spin1, const QString& spin2) = 0;
    // The commands that need a run's results (Draw Graph: the menu item and
    // GraphBttn), from the first successful run on.
    virtual void enableDrawGraphCommands() = 0;
    // The graph side of the main window.
    virtual GraphServices& graphServices() = 0;

    // Child windows: the active one (nullptr when none), all of them in the
    // frame's order, and a new one of a registered kind (nullptr when the kind
    // is not in this program). The new window is shown, active, and has run FormCreate.
    virtual ChildWindow* activechild() = 0;
    virtual QList<ChildWindow*> childWindows() const = 0;
    virtual ChildWindow* createChild(const QString& kind) = 0;
};

}  // namespace quelta::platform
