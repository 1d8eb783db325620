#pragma once
// The platform layer: every interaction that would block a test or reach the
// desktop passes through one Platform. QtPlatform serves the user;
// ScriptedPlatform answers from queues in tests.
#include <QColor>
#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <optional>

class QClipboard;
class QDialog;
class QPrinter;

namespace quelta::platform {

// A file dialog as the windows ask for it. Filter indexes count from 1, as the
// windows' filter lists are numbered.
struct FileDialogRequest {
    QString title;
    QString fileName;  // offered name (may hold a folder)
    QString directory;  // initial folder when the name holds none
    QStringList filters;  // "Quelta table (*.tbl)", ...
    int filterIndex = 1;
};

struct FileChoice {
    QString path;
    int filterIndex = 1;  // the filter chosen, from 1
};

class Platform {
public:
    virtual ~Platform() = default;

    virtual void message(const QString& text) = 0;  // box with OK
    // A box with OK that shows the message, then where it happened; the
    // message stays the first line. Without a detail, message(text).
    virtual void message(const QString& text, const QString& detail) {
        (void)detail;
        message(text);
    }
    virtual QMessageBox::StandardButton question(const QString& text, QMessageBox::StandardButtons buttons,
                                                 QMessageBox::Icon icon) = 0;
    // Every modal dialog of ours; the dialog's result code.
    virtual int exec(QDialog& dialog) = 0;
    virtual std::optional<FileChoice> saveFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<FileChoice> openFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<QFont> font(const QFont& initial) = 0;
    virtual std::optional<QColor> color(const QColor& initial) = 0;
    // The print dialog: false when the user cancels. Where no printer exists
    // the printer is preset to a PDF file the user can choose.
    virtual bool printDialog(QPrinter& printer) = 0;
    virtual bool printerSetup(QPrinter& printer) = 0;
    virtual QClipboard* clipboard() = 0;
    // The long loops' pump; calls within ~20 ms of the last one may be skipped.
    virtual void processEvents() = 0;
    // A timed wait that keeps handling window messages (an animation's pause
    // between segments, a paused drawing waiting for the click that resumes it).
    virtual void wait(int milliseconds) = 0;
    virtual void busyCursor(bool on) = 0;
    // Ends the program at once, asking no window and saving nothing.
    virtual void terminate() = 0;
};

// The platform in use: QtPlatform unless a program or test installs another.
Platform& current();
// Installs `p` (not owned); nullptr goes back to the default QtPlatform.
void install(Platform* p);

}  // namespace quelta::platform
