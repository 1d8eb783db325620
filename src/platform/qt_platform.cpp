/*
 * Serves each Platform call with Qt's own modal dialogs and message boxes, parented on whichever
 * window is active. Open and save dialogs share one routine that turns the request's 1-based
 * filter index into Qt's filter text and back. Both print dialogs first preset a PDF output file
 * when no printer is installed. The event pump and the timed wait share one elapsed timer, so a
 * pump soon after a wait is skipped. The busy cursor keeps a flag so that Qt's override-cursor
 * stack stays one deep.
 */
#include "platform/qt_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace quelta::platform {

namespace {

// Minimum gap between two real pumps in processEvents; calls that come sooner return at once.
constexpr qint64 kPumpIntervalMs = 20;

// May be null when no window of the program is active, and then dialogs open without a parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }

// Where no printer is installed, print dialogs offer a PDF file.
void presetPdfWhereNoPrinter(QPrinter& printer) {
    // With any printer installed, the dialog's normal choice is left alone.
    if (!QPrinterInfo::availablePrinters().isEmpty()) return;
    // A PDF target chosen earlier is kept, so the user's file name survives between prints.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) return;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The file name is the document name with its suffix replaced: docName "table.tbl" gives
    // "table.pdf", placed in the documents folder, or in the home folder when no documents folder
    // is known.
    const QString name = printer.docName().isEmpty() ? QStringLiteral("quelta-print") : printer.docName();
    printer.setOutputFileName(QDir(folder.isEmpty() ? QDir::homePath() : folder)
                                  .filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".pdf")));
}

}  // namespace

int filterIndexOf(const QStringList& filters, const QString& filter) {
    const int i = filters.indexOf(filter);
    // A filter not in the list yields 1, the first filter; one found at list position 2 yields 3.
    return i < 0 ? 1 : i + 1;
}

// The pump timer starts with the platform, so a processEvents call within 20 ms of construction is
// skipped.
QtPlatform::QtPlatform() { sincePump_.start(); }

void QtPlatform::message(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    dialogParent());
    box.exec();
}

void QtPlatform::message(const QString& text, const QString& detail) {
    // An empty detail falls back to the plain box, as Platform's default does.
    if (detail.isEmpty()) return message(text);
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    dialogParent());
    box.setInformativeText(detail);
    box.exec();
}

QMessageBox::StandardButton QtPlatform::question(const QString& text, QMessageBox::StandardButtons buttons,
                                                 QMessageBox::Icon icon) {
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, buttons, dialogParent());
    // For a box with standard buttons, exec returns the clicked button's value, so the cast needs
    // no mapping.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

int QtPlatform::exec(QDialog& dialog) { return dialog.exec(); }

std::optional<FileChoice> QtPlatform::fileDialog(const FileDialogRequest& request, bool save) {
    QFileDialog dialog(dialogParent(), request.title);
    // Saving accepts a new name; opening accepts only an existing file.
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The windows ask their own overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Qt reads the patterns of a filter separated by blanks only ("*.bmp *.stm").
    QStringList filters = request.filters;
    // The rewritten list is also the one the chosen filter is looked up in at the end, so the
    // returned index keeps the request's numbering.
    for (QString& f : filters) f.replace(QLatin1String("; "), QLatin1String(" "));
    dialog.setNameFilters(filters);
    // An index of 0 or one past the list leaves Qt's default filter selected.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(request.filterIndex - 1));
    const QFileInfo offered(request.fileName);
    QString folder = request.directory;
    // A name holding a '/' replaces the request's folder with its own absolute folder; a bare name
    // keeps request.directory.
    if (!request.fileName.isEmpty() && request.fileName.contains(QLatin1Char('/'))) folder = offered.absolutePath();
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    // Only the name part is preselected, and never a wildcard pattern such as "*.tbl".
    if (!request.fileName.isEmpty() && !offered.fileName().contains(QLatin1Char('*')))
        dialog.selectFile(offered.fileName());
    // Cancel, or an accept with no file, gives nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // The path is the first selected file; the index comes from the filter Qt reports as chosen.
    return FileChoice{dialog.selectedFiles().first(), filterIndexOf(filters, dialog.selectedNameFilter())};
}

std::optional<FileChoice> QtPlatform::saveFileName(const FileDialogRequest& request) {
    return fileDialog(request, true);
}

std::optional<FileChoice> QtPlatform::openFileName(const FileDialogRequest& request) {
    return fileDialog(request, false);
}

std::optional<QFont> QtPlatform::font(const QFont& initial) {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, dialogParent());
    // ok stays false on cancel, and the font returned in that case is discarded.
    if (!ok) return std::nullopt;
    return f;
}

std::optional<QColor> QtPlatform::color(const QColor& initial) {
    const QColor c = QColorDialog::getColor(initial, dialogParent());
    // An invalid colour means the dialog was cancelled.
    if (!c.isValid()) return std::nullopt;
    return c;
}

// Both print dialogs act on the caller's printer object directly, so settings chosen in one remain
// for the other and for later prints.
bool QtPlatform::printDialog(QPrinter& printer) {
    presetPdfWhereNoPrinter(printer);
    QPrintDialog dialog(&printer, dialogParent());
    return dialog.exec() == QDialog::Accepted;
}

bool QtPlatform::printerSetup(QPrinter& printer) {
    presetPdfWhereNoPrinter(printer);
    QPageSetupDialog dialog(&printer, dialogParent());
    return dialog.exec() == QDialog::Accepted;
}

QClipboard* QtPlatform::clipboard() { return QGuiApplication::clipboard(); }

void QtPlatform::processEvents() {
    // Skips unless 20 ms have passed since the last pump or wait, so long loops do not spend their
    // time in the event queue.
    if (sincePump_.elapsed() < kPumpIntervalMs) return;
    QCoreApplication::processEvents();
    sincePump_.restart();
}

void QtPlatform::wait(int milliseconds) {
    // A nested loop that sleeps until the next message or the timer, so a
    // paused drawing costs no processor time.
    QEventLoop loop;
    // Negative waits become 0. The loop then handles window messages until the timer quits it.
    QTimer::singleShot(std::max(0, milliseconds), &loop, &QEventLoop::quit);
    loop.exec();
    // A wait counts as a pump, so the next processEvents within 20 ms is skipped.
    sincePump_.restart();
}

void QtPlatform::busyCursor(bool on) {
    // One screen cursor, set and reset: keep Qt's override stack one deep.
    if (on == busy_) return;
    // Repeating the same value does nothing, so two "on" calls need only one "off".
    busy_ = on;
    if (on)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void QtPlatform::terminate() {
    // C streams are flushed by hand, because _exit skips static destructors, atexit handlers and
    // Qt's shutdown; the exit code is 0.
    std::fflush(nullptr);
    ::_exit(0);
}

}  // namespace quelta::platform
