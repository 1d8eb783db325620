/*
 * Declares the Platform that serves the user through Qt's dialogs, message boxes, clipboard and
 * event loop. Also declares the filter-index lookup that its file dialogs use.
 */
#pragma once
// The platform for the user: Qt's own dialogs, message boxes and clipboard.
#include <QElapsedTimer>

#include "platform/platform.h"

namespace quelta::platform {

// An instance of this class is what current() returns when no other platform is installed.
class QtPlatform : public Platform {
public:
    QtPlatform();

    void message(const QString& text) override;
    void message(const QString& text, const QString& detail) override;
    QMessageBox::StandardButton question(const QString& text, QMessageBox::StandardButtons buttons,
                                         QMessageBox::Icon icon) override;
    int exec(QDialog& dialog) override;
    std::optional<FileChoice> saveFileName(const FileDialogRequest& request) override;
    std::optional<FileChoice> openFileName(const FileDialogRequest& request) override;
    std::optional<QFont> font(const QFont& initial) override;
    std::optional<QColor> color(const QColor& initial) override;
    bool printDialog(QPrinter& printer) override;
    bool printerSetup(QPrinter& printer) override;
    QClipboard* clipboard() override;
    void processEvents() override;
    void wait(int milliseconds) override;
    void busyCursor(bool on) override;
    void terminate() override;

private:
    // The one routine behind saveFileName and openFileName; `save` picks the accept mode and the
    // file mode.
    std::optional<FileChoice> fileDialog(const FileDialogRequest& request, bool save);
    // Time since the last real pump or wait; processEvents and wait both restart it.
    QElapsedTimer sincePump_;
    // Whether this platform has pushed the wait cursor; busyCursor touches Qt's override only when
    // this flag flips.
    bool busy_ = false;
};

// Filter index (from 1) of `filter` in `filters`, 1 when absent.
int filterIndexOf(const QStringList& filters, const QString& filter);

}  // namespace quelta::platform
