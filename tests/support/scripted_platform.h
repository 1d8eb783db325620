#pragma once
// The platform for tests: records every message and answers questions,
// file dialogs, font, colour and print dialogs and our own modal dialogs from
// queues. A test that meets an interaction it did not script fails loudly
// (the `unscripted` handler; by default the program aborts) instead of hanging.
#include <QDialog>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace quelta::platform {

class ScriptedPlatform : public Platform {
public:
    using DialogHandler = std::function<int(QDialog&)>;

    // What was shown, in order.
    std::vector<QString> messages;
    std::vector<QString> details;  // beside each message: its detail, or empty
    std::vector<QString> questions;
    std::vector<FileDialogRequest> saveRequests, openRequests;
    std::vector<QString> dialogsShown;  // objectName of each dialog run through exec

    // Answers, taken from the front.
    std::deque<QMessageBox::StandardButton> questionAnswers;
    std::deque<std::optional<FileChoice>> saveAnswers, openAnswers;
    std::deque<DialogHandler> dialogAnswers;
    std::deque<std::optional<QFont>> fontAnswers;
    std::deque<std::optional<QColor>> colorAnswers;
    // A PDF file to print to, or nullopt for a cancelled print dialog.
    std::deque<std::optional<QString>> printAnswers;

    // Called for an unscripted interaction, with a description. The default
    // aborts the program with the description.
    std::function<void(const QString&)> unscripted;
    // Called on every processEvents, so a test can act in the middle of a long
    // operation (for example try a command while a run is busy).
    std::function<void()> onProcessEvents;
    int processEventsCalls = 0;
    std::vector<int> waits;  // every timed wait, in milliseconds
    bool cursorBusy = false;
    int terminateCalls = 0;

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
    // Records the wait and pumps once (through onProcessEvents); never sleeps.
    void wait(int milliseconds) override;
    void busyCursor(bool on) override;
    void terminate() override;

    // Dialog handler that clicks the dialog's button with this text (the
    // button's own handler then closes the dialog) and gives the dialog's result.
    static DialogHandler click(const QString& buttonText);
    // Dialog handler that first lets `fill` set the dialog's fields, then clicks.
    template <class D>
    static DialogHandler fillThenClick(std::function<void(D&)> fill, const QString& buttonText) {
        return [fill, buttonText](QDialog& d) {
            if (auto* typed = dynamic_cast<D*>(&d)) fill(*typed);
            return click(buttonText)(d);
        };
    }

    bool allAnswersUsed() const;
    // The answers left, by kind ("2 file dialog answers, 1 question answer").
    std::string unused() const;

private:
    void fail(const QString& what);
    // A file dialog's request recorded and its next answer taken.
    std::optional<FileChoice> fileAnswer(const FileDialogRequest& request, std::vector<FileDialogRequest>& requests,
                                         std::deque<std::optional<FileChoice>>& answers, const char* kind);
};

// The entry of the request's file-type list its index preselects ("" when
// the index is outside the list).
inline QString selectedFilter(const FileDialogRequest& request) {
    const qsizetype i = request.filterIndex - 1;
    return i >= 0 && i < request.filters.size() ? request.filters.at(i) : QString();
}

}  // namespace quelta::platform
