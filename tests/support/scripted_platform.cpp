/*
 * Answers each platform interaction from the front of its own queue and records what was asked, so
 * a test's script is consumed in order. An empty queue goes to fail, which passes a description to
 * `unscripted` when that is set and otherwise aborts. The method then returns a refusal (Cancel,
 * Rejected, nullopt or false), so the caller carries on down its cancel path. Modal dialogs are
 * shown off screen and handed to a handler, usually one made by click or fillThenClick, and the
 * handler's return becomes the dialog's result.
 */
#include "scripted_platform.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QPrinter>

namespace quelta::platform {

namespace {

template <class T>
T takeFront(std::deque<T>& queue) {
    // Every caller checks that the queue is not empty first, since front on an empty deque is
    // undefined.
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

}  // namespace

void ScriptedPlatform::fail(const QString& what) {
    const QString text = QStringLiteral("unscripted interaction: ") + what;
    if (unscripted) {
        unscripted(text);
        return;
    }
    // qFatal ends the process, so without a handler the first unscripted interaction stops the
    // whole test run.
    qFatal("%s", qPrintable(text));
}

void ScriptedPlatform::message(const QString& text) {
    messages.push_back(text);
    // An empty detail is pushed as well, so details stays aligned with messages: details[i]
    // belongs to messages[i].
    details.emplace_back();
}

void ScriptedPlatform::message(const QString& text, const QString& detail) {
    messages.push_back(text);
    details.push_back(detail);
}

QMessageBox::StandardButton ScriptedPlatform::question(const QString& text, QMessageBox::StandardButtons,
                                                       QMessageBox::Icon) {
    // The question is recorded before the answers are checked, so an unscripted question still
    // appears in questions.
    questions.push_back(text);
    if (questionAnswers.empty()) {
        fail(QStringLiteral("question \"%1\"").arg(text));
        // The caller sees Cancel whatever buttons were offered.
        return QMessageBox::Cancel;
    }
    return takeFront(questionAnswers);
}

int ScriptedPlatform::exec(QDialog& dialog) {
    // Recorded before the check, so even an unscripted dialog appears in dialogsShown.
    dialogsShown.push_back(dialog.objectName());
    if (dialogAnswers.empty()) {
        fail(QStringLiteral("dialog \"%1\" (%2)").arg(dialog.objectName(), dialog.windowTitle()));
        return QDialog::Rejected;
    }
    auto handler = takeFront(dialogAnswers);
    // Shown off screen, so its activation code runs as it does for the user.
    dialog.setAttribute(Qt::WA_DontShowOnScreen, true);
    // The handler runs while the dialog is shown, which click relies on because it presses only
    // visible buttons. The value returned is the handler's result, not that of a real exec.
    dialog.show();
    const int result = handler(dialog);
    dialog.hide();
    return result;
}

std::optional<FileChoice> ScriptedPlatform::fileAnswer(const FileDialogRequest& request,
                                                       std::vector<FileDialogRequest>& requests,
                                                       std::deque<std::optional<FileChoice>>& answers,
                                                       const char* kind) {
    // Recorded before the check, as with questions and dialogs.
    requests.push_back(request);
    if (answers.empty()) {
        fail(QStringLiteral("%1 dialog \"%2\"").arg(QLatin1String(kind), request.title));
        return std::nullopt;
    }
    return takeFront(answers);
}

std::optional<FileChoice> ScriptedPlatform::saveFileName(const FileDialogRequest& request) {
    // Save and open dialogs keep separate request lists and queues, so a save dialog never
    // consumes an open answer.
    return fileAnswer(request, saveRequests, saveAnswers, "save");
}

std::optional<FileChoice> ScriptedPlatform::openFileName(const FileDialogRequest& request) {
    return fileAnswer(request, openRequests, openAnswers, "open");
}

std::optional<QFont> ScriptedPlatform::font(const QFont&) {
    if (fontAnswers.empty()) {
        fail(QStringLiteral("font dialog"));
        return std::nullopt;
    }
    return takeFront(fontAnswers);
}

std::optional<QColor> ScriptedPlatform::color(const QColor&) {
    if (colorAnswers.empty()) {
        fail(QStringLiteral("colour dialog"));
        return std::nullopt;
    }
    return takeFront(colorAnswers);
}

bool ScriptedPlatform::printDialog(QPrinter& printer) {
    if (printAnswers.empty()) {
        fail(QStringLiteral("print dialog"));
        return false;
    }
    const auto answer = takeFront(printAnswers);
    if (!answer) return false;
    // A scripted path makes the print go to that PDF file; nullopt stands for a cancelled dialog.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*answer);
    return true;
}

bool ScriptedPlatform::printerSetup(QPrinter&) {
    if (printAnswers.empty()) {
        fail(QStringLiteral("printer setup dialog"));
        return false;
    }
    // Printer setup takes from the same printAnswers queue as printDialog. Any path means accepted
    // and nullopt means cancelled, and the printer is left unchanged.
    const bool accepted = printAnswers.front().has_value();
    printAnswers.pop_front();
    return accepted;
}

QClipboard* ScriptedPlatform::clipboard() { return QGuiApplication::clipboard(); }

void ScriptedPlatform::processEvents() {
    ++processEventsCalls;
    if (onProcessEvents) onProcessEvents();
}

void ScriptedPlatform::wait(int milliseconds) {
    waits.push_back(milliseconds);
    // Never sleeps: each wait counts as one processEvents call and runs onProcessEvents once.
    processEvents();
}

void ScriptedPlatform::busyCursor(bool on) { cursorBusy = on; }

void ScriptedPlatform::terminate() { ++terminateCalls; }

ScriptedPlatform::DialogHandler ScriptedPlatform::click(const QString& buttonText) {
    return [buttonText](QDialog& d) {
        for (auto* b : d.findChildren<QAbstractButton*>()) {
            // Only a visible button whose text matches exactly is clicked. The dialog's result is
            // read after click returns, so it is whatever the button's own handler set.
            if (b->text() == buttonText && b->isVisible()) {
                b->click();
                return d.result();
            }
        }
        // A missing button aborts the process directly rather than going through `unscripted`; the
        // return after it is never reached.
        qFatal("no button \"%s\" in dialog \"%s\"", qPrintable(buttonText), qPrintable(d.objectName()));
        return static_cast<int>(QDialog::Rejected);
    };
}

bool ScriptedPlatform::allAnswersUsed() const {
    // Covers every answer queue; the recorded vectors play no part.
    return questionAnswers.empty() && saveAnswers.empty() && openAnswers.empty() && dialogAnswers.empty() &&
           fontAnswers.empty() && colorAnswers.empty() && printAnswers.empty();
}

std::string ScriptedPlatform::unused() const {
    const std::pair<const char*, std::size_t> left[] = {
        {"question", questionAnswers.size()}, {"save dialog", saveAnswers.size()},
        {"open dialog", openAnswers.size()},  {"dialog", dialogAnswers.size()},
        {"font", fontAnswers.size()},         {"colour", colorAnswers.size()},
        {"print", printAnswers.size()},
    };
    std::string text;
    for (const auto& [what, count] : left) {
        if (count == 0) continue;
        if (!text.empty()) text += ", ";
        // For example, two questions and one font left over give "2 question answers, 1 font
        // answer".
        text += std::to_string(count) + " " + what + " answer" + (count == 1 ? "" : "s");
    }
    return text;
}

}  // namespace quelta::platform
