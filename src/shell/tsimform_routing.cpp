// The main window's commands: the start-up requests, the File and edit
// commands routed to the active child window, Execute, the create commands of
// the kinds, the Child Windows menu, Help and the working-time timer.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolTip>

#include "graph/spin_rules.h"
#include "platform/print_image.h"
#include "platform/save_file.h"
#include "shell/browser_pane.h"
#include "shell/find_dialog.h"
#include "shell/info_windows.h"
#include "shell/tsimform.h"
#include "stream/file_io.h"
#include "table/table_file.h"

namespace quelta::shell {

using platform::ChildWindow;
using platform::kSizePanel1;
using platform::kWorkingTimePanel;

// ---------------------------------------------------------------- requests

void tsimform::postRequest(Request code) {
    // Posting puts the request in the queue, so its handler runs from the event loop after the
    // current handler returns. event() maps the type number back to the handler.
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(code)));
}

// The request codes arrive as custom event types. Every other type goes on to QMainWindow, which
// keeps ordinary events working.
bool tsimform::event(QEvent* e) {
    switch (static_cast<int>(e->type())) {
        // Returning true marks the event handled, so QMainWindow never writes the tip into the
        // status bar.
        case QEvent::StatusTip:
            // Tips show as tool tips; the status bar keeps its four panels.
            return true;
        case kOpenRequest:
            doopenrequest();
            return true;
        case kCloseChildRequest:
            doclosechildrequest();
            return true;
        case kAboutRequest:
            doaboutrequest();
            return true;
        case kCreatingRequest:
            docreatingrequest();
            return true;
        default:
            return QMainWindow::event(e);
    }
}

void tsimform::doaboutrequest() { platform().exec(*AboutBox); }

// CMStr is only filled here, so an open request handled before this one finds it empty and opens
// nothing.
void tsimform::docreatingrequest() { CMStr = commandline(); }

QString tsimform::commandline() {
    // RootPath is set once, from the folder of the first argument, and only while it is still
    // empty. An empty argument list leaves it unchanged.
    if (!arguments_.isEmpty() && RootPath.isEmpty()) RootPath = QFileInfo(arguments_.first()).absolutePath();
    return commandLineFileName(arguments_);
}

// An empty CMStr, or an extension no kind claims, opens nothing and shows no message.
void tsimform::doopenrequest() {
    if (CMStr.isEmpty()) return;
    // The extension is compared without regard to case; the path keeps its case.
    const auto* kind = kinds_.forCommandLineExtension(lowerExtension(CMStr));
    if (!kind) return;
    openIntoNewWindow(kind->kind, CMStr);
}

// Runs from the queue after close2click or closeall2click, so the menu and browser pane are
// updated once the close has been processed.
void tsimform::doclosechildrequest() {
    menucuasocon(0);
    updateBrowserPane();
}

// ---------------------------------------------------------------- routed commands

template <class F>
void tsimform::routed(F command, bool checkReady) {
    // A routed command does nothing while Ready() is false (when checkReady is set) or when no
    // child is active; otherwise the lambda gets the active child.
    if (checkReady && !Ready()) return;
    if (ChildWindow* a = activechild()) command(*a);
}

void tsimform::savebuttonclick() {
    routed([](ChildWindow& w) { w.saveFile(); });
}

void tsimform::Luvotp1Click() {
    routed([](ChildWindow& w) { w.saveFileAs(); });
}

void tsimform::printbuttonclick() {
    if (!Ready()) return;
    // With no active child, Print falls back to an image of the whole main window.
    if (ChildWindow* a = activechild())
        a->printWindow();
    else
        printFrame();
}

void tsimform::printFrame() {
    // grab() renders this window into a pixmap, which is turned into an image for printing.
    platform::printImage(*this, grab().toImage(), QStringLiteral("Quelta Studio"));
}

void tsimform::printersetupbuttonclick() {
    if (!Ready()) return;
    platform().printerSetup(printer_);
}

void tsimform::selectallbuttonclick() {
    routed([](ChildWindow& w) { w.selectAll(); });
}
void tsimform::cutbuttonclick() {
    routed([](ChildWindow& w) { w.cut(); });
}
void tsimform::copybuttonclick() {
    routed([](ChildWindow& w) { w.copyToClipboard(); });
}
void tsimform::pastebuttonclick() {
    routed([](ChildWindow& w) { w.paste(); });
}
void tsimform::deletebuttonclick() {
    routed([](ChildWindow& w) { w.deleteSelection(); });
}
void tsimform::clearbuttonclick() {
    routed([](ChildWindow& w) { w.clearAll(); });
}
void tsimform::undobuttonclick() {
    routed([](ChildWindow& w) { w.undo(); });
}

void tsimform::findbuttonclick() {
    if (!Ready()) return;
    FindDialog1->move(200, 300);
    // show() opens the dialog without blocking; its find and replace actions come back through the
    // handlers below, and raise() brings an already open dialog to the front.
    FindDialog1->show();
    FindDialog1->raise();
}

void tsimform::replacebuttonclick() {
    if (!Ready()) return;
    ReplaceDialog1->move(200, 300);
    ReplaceDialog1->show();
    ReplaceDialog1->raise();
}

void tsimform::finddialog1find() {
    // The dialog handlers do not check Ready(). With no active child the request is dropped.
    if (ChildWindow* a = activechild()) a->find(FindDialog1->request());
}

void tsimform::replacedialog1find() {
    if (ChildWindow* a = activechild()) a->replaceFind(ReplaceDialog1->request());
}

void tsimform::replacedialog1replace() {
    // Replace and Replace All make the same call and differ only in the flag.
    if (ChildWindow* a = activechild()) a->replaceReplace(ReplaceDialog1->request(), false);
}

void tsimform::replacedialog1replaceall() {
    if (ChildWindow* a = activechild()) a->replaceReplace(ReplaceDialog1->request(), true);
}

void tsimform::fontbuttonclick() {
    if (!Ready()) return;
    ChildWindow* a = activechild();
    // With no active child the dialog starts from the frame's font; with one it starts from the
    // last font chosen.
    if (!a) FontDialog1 = font();
    const auto chosen = platform().font(FontDialog1);
    // An empty result means the dialog was cancelled, and nothing changes.
    if (!chosen) return;
    FontDialog1 = *chosen;
    if (a) {
        a->applyFont(*chosen);
        return;
    }
    // The frame's font and the application's menu, hint, caption and message fonts.
    setFont(*chosen);
    menuBar()->setFont(*chosen);
    // A font set with a class name becomes the application's default for widgets of that class.
    QApplication::setFont(*chosen, "QMenu");
    QApplication::setFont(*chosen, "QMenuBar");
    QApplication::setFont(*chosen, "QMessageBox");
    QApplication::setFont(*chosen, "QMdiSubWindow");
    QToolTip::setFont(*chosen);
}

void tsimform::colorbuttonclick() {
    if (!Ready()) return;
    const auto chosen = platform().color(ColorDialog1);
    if (!chosen) return;
    ColorDialog1 = *chosen;
    // The chosen colour is kept as penColor even when it goes to a child. With no child, it paints
    // the MDI area's background.
    penColor = *chosen;
    if (ChildWindow* a = activechild()) {
        a->applyColor(*chosen);
        return;
    }
    mdiArea->setBackground(*chosen);
    update();
}

// ---------------------------------------------------------------- execute

void tsimform::runbuttonclick() {
    if (Ready()) runmodel1click();
}

void tsimform::runmodel1click() {
    if (!Ready()) return;
    // cancel is set before the dialog runs, so the run goes on only if the dialog clears it.
    files.cancel = true;
    platform().exec(*DefineFileIO);
    if (files.cancel) return;
    // Looked at, not opened: a named pipe would wait for a writer.
    if (!stream::fileExists(platform::fsName(files.modelfile))) {
        platform().message(QStringLiteral("Can not read model file!"));
        return;
    }
    // Asks about the file the results will really be written to.
    const QString results = QString::fromStdString(table::withTableExtension(files.storefile.toStdString()));
    // Declining the replacement only turns off saving results for this run; the run itself goes
    // on.
    if (files.saveresults && !platform::mayReplaceFile(platform(), results)) files.saveresults = false;
    store_.exitRUN = false;
    store_.modelfile = files.modelfile.toStdString();
    // resultsFileAsked_ is true only while readtextmodel runs.
    resultsFileAsked_ = true;
    engine_.readtextmodel();
    resultsFileAsked_ = false;
    // exitRUN still false means the model was read without error: the run is marked and the graph
    // commands enabled. Otherwise the line with the mistake is shown.
    if (!store_.exitRUN) {
        store_.run = true;
        enableDrawGraphCommands();
        return;
    }
    showMistakeLine(files.modelfile);
}

void tsimform::spinedit1change() { spinChanged(platform::kHeightSpin); }
void tsimform::spinedit2change() { spinChanged(platform::kWidthSpin); }

void tsimform::spinChanged(int spin) {
    QSpinBox* changed = spinBox(spin);
    QSpinBox* other = spinBox(spin == platform::kHeightSpin ? platform::kWidthSpin : platform::kHeightSpin);
    const int value = changed->value();
    // spinValue gives the value the changed box may hold, given the other box. The child hears
    // only a value that passed this check.
    const int held = graph::spinValue(value, other->value());
    if (held != value) {
        changed->setValue(held);  // runs this handler again with the held value
        return;
    }
    if (ChildWindow* a = activechild()) a->spinChanged(spin, value);
}

// ---------------------------------------------------------------- create and open

void tsimform::openIntoNewWindow(const QString& kind, const QString& path) {
    if (ChildWindow* w = createChild(kind)) w->openFile(path);
}

void tsimform::openbuttonclick() {
    if (!Ready()) return;
    ChildWindow* active = activechild();
    // The dialog's filter starts from the active child's kind, or from all files when no child is
    // active.
    const int type = active ? active->openFilterIndex() : platform::kTypeAllFiles;
    const auto choice = openDialog(type, QStringLiteral("Open file"), openDialogFileName_);
    if (!choice) return;
    const QString path = choice->path;
    const QString ext = lowerExtension(path);
    const auto* kind = kinds_.forOpenExtension(ext);
    // A file of no kind is shown in the browser pane once every child window is closed.
    if (!kind) {
        const QList<ChildWindow*> list = childWindows();
        for (auto it = list.rbegin(); it != list.rend(); ++it) closeChild(*it);
        menucuasocon(0);
        // Pending events are processed so that closes finishing in the event loop are done before
        // the list is checked. A child whose close was refused keeps the file out of the browser
        // pane.
        platform().processEvents();
        if (!childWindows().isEmpty()) {
            platform().message(QStringLiteral("Please close all the child windows and reopen!"));
            return;
        }
        WebBrowser1->showFile(path);
        updateBrowserPane();
        return;
    }
    // A file of the active child's own kind is reopened in that window; any other kind gets a new
    // window.
    if (active && active->kind() == kind->kind)
        active->reopen(path);
    else
        openIntoNewWindow(kind->kind, path);
}

void tsimform::createWindowClick(const QString& kind) {
    if (!Ready()) return;
    const auto* k = kinds_.byKind(kind);
    if (!k) return;
    // beforeCreate runs even if createChild then fails; afterCreate runs only when a window was
    // made.
    if (k->beforeCreate) k->beforeCreate(*this);
    ChildWindow* w = createChild(kind);
    if (w && k->afterCreate) k->afterCreate(*w);
}

void tsimform::createOpenWindowClick(const QString& kind) {
    if (!Ready()) return;
    const auto* k = kinds_.byKind(kind);
    if (!k) return;
    const auto choice = openDialog(k->openFileType, QStringLiteral("Open file"), QString());
    if (!choice) return;
    ChildWindow* w = createChild(kind);
    if (!w) return;
    // The flag is cleared just before openFile, so only an error raised by this open counts.
    createopenerror_ = false;
    w->openFile(choice->path);
    if (k->closeOnOpenError && createopenerror_) {
        closeChild(w);
        return;
    }
    if (k->activateAfterOpen) w->FormActivate();
}

// ---------------------------------------------------------------- child windows menu

void tsimform::cascade2click() { mdiArea->cascadeSubWindows(); }

void tsimform::tile2click() { mdiArea->tileSubWindows(); }

// For example, three minimised windows 160 wide go to x = 0, 160 and 320, with their bottoms on
// the viewport's bottom edge.
void tsimform::arrangeicons2click() {
    // Minimised windows in a row along the bottom of the frame.
    int x = 0;
    for (QMdiSubWindow* sub : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized()) continue;
        const QSize s = sub->size();
        sub->move(x, mdiArea->viewport()->height() - s.height());
        x += s.width();
    }
}

void tsimform::dangbieutuongClick() {
    const auto list = mdiArea->subWindowList(QMdiArea::CreationOrder);
    // Windows are minimised from the newest to the oldest.
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->showMinimized();
}

void tsimform::dangcuasoClick() {
    for (QMdiSubWindow* sub : mdiArea->subWindowList(QMdiArea::CreationOrder)) sub->showNormal();
}

void tsimform::next2click() { mdiArea->activateNextSubWindow(); }

void tsimform::previous1click() { mdiArea->activatePreviousSubWindow(); }

void tsimform::close2click() {
    if (!Ready()) return;
    closeChild(activechild());
    // Posted, so the menu and browser pane update after the close has been processed.
    postRequest(kCloseChildRequest);
}

void tsimform::closeall2click() {
    if (!Ready()) return;
    const QList<ChildWindow*> list = childWindows();
    for (auto it = list.rbegin(); it != list.rend(); ++it) closeChild(*it);
    // The size panel is cleared, since no child is left to report a size.
    setStatusText(kSizePanel1, QString());
    postRequest(kCloseChildRequest);
}

void tsimform::exit2click() {
    if (Ready()) close();
}

// Each child is asked in turn; the first refusal stops the close without asking the rest. Even
// when all agree, Ready() being false still refuses.
void tsimform::closeEvent(QCloseEvent* e) {
    for (ChildWindow* w : childWindows()) {
        if (!w->FormCloseQuery()) {
            e->ignore();
            return;
        }
    }
    if (!Ready()) {
        e->ignore();
        return;
    }
    // formclose
    if (store_.run) store_.finalizearrays();
    FindDialog1->hide();
    ReplaceDialog1->hide();
    e->accept();
}

// ---------------------------------------------------------------- help and timer

void tsimform::Contents1Click() {
    // The help page is shown first; closeall2click then closes the children, and does nothing when
    // Ready() is false.
    WebBrowser1->showFile(helpDocumentPath());
    closeall2click();
    updateBrowserPane();
}

void tsimform::sysinfo1click() { platform().exec(*ComputerInfo); }

void tsimform::about1click() { platform().exec(*AboutBox); }

// Each tick adds one second. For example, at 0:59:59 a tick gives seconds 0 and minutes 60, which
// then becomes hours 1, minutes 0. Hours have no upper limit.
void tsimform::timer1timer() {
    ++seconds;
    if (seconds > 59) {
        seconds = 0;
        ++minutes;
    }
    if (minutes == 60) {
        minutes = 0;
        ++hours;
    }
    setStatusText(kWorkingTimePanel, workingTimeText(hours, minutes, seconds));
    updateBrowserPane();
}

}  // namespace quelta::shell
