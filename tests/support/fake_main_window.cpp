/*
 * Implements the fake frame's services that need more than a stored field. The readiness check
 * refuses and counts while any of the store's three busy flags is set. The question and file
 * dialogs record what they ask and pass it on to platform(), so a test scripts answers there
 * before the call and reads the recorded vectors afterwards. createChild builds a window from the
 * registered kinds, takes ownership of it and makes it the active one.
 */
#include "fake_main_window.h"

#include "scripted_platform.h"

namespace quelta::test {

FakeMainWindow::FakeMainWindow() = default;

FakeMainWindow::~FakeMainWindow() {
    // Only windows made by createChild are in this list, so only those are deleted with the fake.
    for (auto* c : children) delete c;
}

bool FakeMainWindow::Ready() {
    // Ready only when none of the three busy flags is set; each refusal is counted, so a test can
    // check that a command was turned away during a busy run.
    if (!storeData.SFBusy && !storeData.RFBusy && !storeData.BFBusy) return true;
    ++readyRefusals;
    return false;
}

// The question dialogs go through the platform as questions, so a test
// answers them from the scripted platform's question queue.
bool FakeMainWindow::confirmOverwrite(const QString& fileName) {
    overwriteQuestions.push_back(fileName);
    // Only an Ok answer is consent; No, or the Cancel returned for an unscripted question when the
    // handler does not abort, both mean do not overwrite.
    return platform().question(QStringLiteral("Đã có tệp: %1 Ghi chèn?").arg(fileName),
                               QMessageBox::Ok | QMessageBox::No, QMessageBox::Question) == QMessageBox::Ok;
}

QMessageBox::StandardButton FakeMainWindow::askYesNoCancel(const QString& question) {
    yesNoCancelQuestions.push_back(question);
    return platform().question(question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                               QMessageBox::Question);
}

std::optional<platform::FileChoice> FakeMainWindow::openDialog(int fileType, const QString& title,
                                                               const QString& fileName) {
    // fileType passes through unchanged as filterIndex, which selectedFilter in
    // scripted_platform.h reads as one-based.
    return platform().openFileName({.title = title, .fileName = fileName, .filterIndex = fileType});
}

std::optional<platform::FileChoice> FakeMainWindow::saveDialog(int fileType, const QString& title,
                                                               const QString& fileName) {
    return platform().saveFileName({.title = title, .fileName = fileName, .filterIndex = fileType});
}

void FakeMainWindow::sensitivityRunFailed() {
    if (active) active->sensitivityFailed();
    spinsVisible = false;
    // setTrackBar clamps the position, so the bar ends at its top position and disabled.
    setTrackBar(platform::kTopSpeed, false);
}

QList<platform::ChildWindow*> FakeMainWindow::childWindows() const {
    QList<platform::ChildWindow*> l;
    for (auto* c : children) l.push_back(c);
    return l;
}

platform::ChildWindow* FakeMainWindow::createChild(const QString& kind) {
    const auto* k = kinds.byKind(kind);
    if (!k) return nullptr;
    // Order matters: the window is listed before FormCreate, so childWindows already includes it
    // during its own creation, and it is made active before FormActivate, so activechild returns
    // it while it activates. An unknown kind returns nullptr with nothing recorded.
    auto* w = k->create(*this);
    children.push_back(w);
    w->FormCreate();
    active = w;
    w->FormActivate();
    return w;
}

}  // namespace quelta::test
