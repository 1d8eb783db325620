// The main window: its creation, the services it offers the child windows
// and the engine, and the child windows it holds. Its menus are built in
// tsimform_menus.cpp, its commands routed in tsimform_routing.cpp.
#include "shell/tsimform.h"
#include "stream/ascii.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

#include <algorithm>
#include <vector>

#include "graph/graph_data.h"
#include "platform/child_window.h"
#include "shell/browser_pane.h"
#include "shell/find_dialog.h"
#include "shell/icons.h"
#include "shell/info_windows.h"

namespace quelta::shell {

using platform::ChildWindow;
using platform::kOperationPanel;
using platform::kSizePanel1;
using platform::kSizePanel2;
using platform::kWorkingTimePanel;

namespace {

// A request for the speed bar's top: the bar's range holds it at kTopSpeed.
constexpr int kSpeedBarTopRequest = 100;
// Interval of Timer1, which runs from construction until the destructor stops it.
constexpr int kTimerIntervalMs = 1000;
// Applied as the last step of the constructor.
constexpr QSize kInitialSize(1100, 720);
// progress() fills 0..1000 and repaints at every 200th value: at 200, 400, 600, 800 and 1000.
constexpr int kProgressSteps = 1000;
constexpr int kProgressRepaintEvery = 200;
// A new child window: a step further down and right than the one before, in
// a cycle of this many.
constexpr int kCascadeStep = 24;
// With a step of 24 and a cycle of 6, windows get offsets 0, 24, 48, 72, 96 and 120, and the
// seventh starts again at 0.
constexpr int kCascadeCycle = 6;

// 7 gives "07" and 12 gives "12"; a negative value gets no padding, so -3 stays "-3".
QString twoDigits(int v) { return v <= 9 ? QStringLiteral("0") + QString::number(v) : QString::number(v); }

}  // namespace

// Joins every argument after the program name with single spaces, so a path split at its spaces
// comes back whole, then drops at most four leading spaces: {"quelta", "", "my model.ptm"} joins
// to " my model.ptm" and returns "my model.ptm". With no arguments past the program name the
// result is empty.
QString commandLineFileName(const QStringList& arguments) {
    QString rest = arguments.mid(1).join(QLatin1Char(' '));
    for (int i = 0; i < 4 && rest.startsWith(QLatin1Char(' ')); ++i) rest.remove(0, 1);
    return rest;
}

// Only the file name is searched, so a dot in a folder name is ignored; the last dot wins and the
// result keeps the dot: "/a.b/x.tar.gz" yields ".gz" before lowering, and a name with no dot
// yields an empty string.
QString lowerExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return {};
    return QString::fromStdString(stream::lowerAscii(name.mid(dot).toStdString()));
}

// workingTimeText(1, 5, 9) gives "Working time: 01:05:09"; hours past 99 print in full.
QString workingTimeText(int hours, int minutes, int seconds) {
    return QStringLiteral("Working time: ") + twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes) +
           QLatin1Char(':') + twoDigits(seconds);
}

// buttonvisible, menucuasocon, GraphBttn and setStatusText further down dereference tool-bar, menu
// and status members, so they run only after the four builders have been called.
tsimform::tsimform(Options options, platform::ChildWindowRegistry kinds) : kinds_(std::move(kinds)) {
    setObjectName(QStringLiteral("tsimform"));
    setWindowTitle(QStringLiteral("Quelta Studio"));
    setWindowIcon(toolIcon(QStringLiteral("app")));
    // The root is the given path or the executable's folder, with trailing slashes removed except
    // a lone "/": "/opt/q//" becomes "/opt/q". helpDocumentPath appends "/help/index.html" to it.
    RootPath = options.rootPath.isEmpty() ? QCoreApplication::applicationDirPath() : options.rootPath;
    while (RootPath.size() > 1 && RootPath.endsWith(QLatin1Char('/'))) RootPath.chop(1);
    FontDialog1 = QFont(QStringLiteral("Times New Roman"));
    FontDialog1.setPixelSize(16);

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // Next and previous follow creation order, the same order childWindows() lists.
    mdiArea->setActivationOrder(QMdiArea::CreationOrder);
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    WebBrowser1 = new BrowserPane(this);
    // The stack holds the MDI area and the browser pane; updateBrowserPane chooses which one is
    // shown.
    client_ = new QStackedWidget(this);
    client_->addWidget(mdiArea);
    client_->addWidget(WebBrowser1);
    setCentralWidget(client_);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &tsimform::subWindowActivated);

    createActions();
    createToolBar();
    createMenus();
    createStatusBar();

    // The single-instance dialogs, in the order of program start.
    AboutBox = new AboutWindow(this);
    // No automatic close by default; only the startup branch below sets a delay.
    AboutBox->closeAfter(0);
    files.modelfile = QStringLiteral("*.ptm");
    files.storefile = QStringLiteral("Results.tbl");
    DefineFileIO = new TDefineFileIO(*this, files, this);
    ComputerInfo = new ComputerInfoWindow(this);
    SetTime = new TSetTime(this);
    CoKhong = new TCoKhong(this);
    CoKhongThoibo = new TCoKhongThoibo(this);
    CloseQuelta = new TCloseQuelta(this);
    // Find and Replace are separate instances, so each keeps its own text and options.
    FindDialog1 = new FindReplaceDialog(FindReplaceDialog::FindMode, this);
    ReplaceDialog1 = new FindReplaceDialog(FindReplaceDialog::ReplaceMode, this);
    connect(FindDialog1, &FindReplaceDialog::find, this, &tsimform::finddialog1find);
    connect(ReplaceDialog1, &FindReplaceDialog::find, this, &tsimform::replacedialog1find);
    connect(ReplaceDialog1, &FindReplaceDialog::replace, this, &tsimform::replacedialog1replace);
    connect(ReplaceDialog1, &FindReplaceDialog::replaceAll, this, &tsimform::replacedialog1replaceall);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimerIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &tsimform::timer1timer);
    Timer1->start();

    // formcreate
    store_.run = false;
    sensipause = false;
    store_.sensisimulating = false;
    // With an empty list no word matches, so every edit button starts disabled and the spin panel
    // hidden; menucuasocon(0) with no child windows disables the window items.
    buttonvisible(QString());
    menucuasocon(0);
    // GraphBttn follows the command a kind gives it: until a run, disabled.
    GraphBttn->setEnabled(false);
    setStatusText(kWorkingTimePanel, workingTimeText(0, 0, 0));
    // Only when the options ask for it does About get its auto-close delay, and then the three
    // requests follow in this order.
    if (options.startupRequests) {
        AboutBox->closeAfter(options.aboutAutoCloseMs);
        postRequest(kAboutRequest);
        postRequest(kCreatingRequest);
        postRequest(kOpenRequest);
    }
    CMStr.clear();
    arguments_ = options.arguments;
    // With all three flags false, Ready() returns true until a run sets one of them.
    store_.SFBusy = store_.BFBusy = store_.RFBusy = false;
    // Taken from the locale once, at construction.
    store_.numberFormat = numberFormat();
    resize(kInitialSize);
}

tsimform::~tsimform() {
    // Child windows go first, while the services they may call still exist.
    disconnect(mdiArea, nullptr, this, nullptr);
    Timer1->stop();
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) delete sub;
}

// ---------------------------------------------------------------- services

ChildWindow* tsimform::childOf(QMdiSubWindow* sub) { return sub ? qobject_cast<ChildWindow*>(sub->widget()) : nullptr; }

// A window added through addSubWindow has its QMdiSubWindow as parent; a null window, or one with
// another parent, gives null.
QMdiSubWindow* tsimform::subOf(ChildWindow* w) {
    return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
}

void tsimform::closeChild(ChildWindow* w) {
    // Closing goes through the sub-window, which showChild marked WA_DeleteOnClose, so it is also
    // deleted.
    if (QMdiSubWindow* sub = subOf(w)) sub->close();
}

// The separator is copied only when the locale's decimal point is one ASCII character, such as ','
// in a German locale; otherwise the NumberFormat default stays.
engine::NumberFormat tsimform::numberFormat() const {
    const QString point = QLocale().decimalPoint();
    engine::NumberFormat f;
    if (point.size() == 1 && point.at(0).unicode() < 0x80) f.decimalSeparator = static_cast<char>(point.at(0).unicode());
    return f;
}

// Returns true when no run is busy. Otherwise it asks through CloseQuelta and calls
// platform().terminate() only on ExitAnyway, and it returns false for any other answer.
bool tsimform::Ready() {
    if (!store_.SFBusy && !store_.RFBusy && !store_.BFBusy) return true;
    if (platform().exec(*CloseQuelta) == TCloseQuelta::ExitAnyway) platform().terminate();
    return false;
}

void tsimform::buttonvisible(const QString& list) {
    // This is a substring test, so "sel" also matches "select". A list of "save copy spin1"
    // enables SaveButton, Save1 and CopyButton and shows the spin panel.
    auto has = [&list](const char* word) { return list.contains(QLatin1String(word)); };
    SaveButton->setEnabled(has("save"));
    Save1->setEnabled(has("save"));
    SelectallButton->setEnabled(has("sel"));
    FindButton->setEnabled(has("find"));
    ReplaceButton->setEnabled(has("replace"));
    CutButton->setEnabled(has("cut"));
    CopyButton->setEnabled(has("copy"));
    PasteButton->setEnabled(has("paste"));
    DeleteButton->setEnabled(has("delete"));
    ClearButton->setEnabled(has("clear"));
    UndoButton->setEnabled(has("undo"));
    // The speed bar is enabled only when the active child draws at a speed; otherwise it is pushed
    // to its top and disabled.
    if (has("spin1") || has("spin2")) {
        setSpinsVisible(true);
        setScaleLabels(QStringLiteral("y"), QStringLiteral("x"));
        ChildWindow* a = activechild();
        if (a && a->usesDrawingSpeed())
            TrackBar1->setEnabled(true);
        else
            setTrackBar(kSpeedBarTopRequest, false);
    } else {
        setSpinsVisible(false);
        setScaleLabels(QString(), QString());
        setTrackBar(kSpeedBarTopRequest, false);
    }
}

// adjust lets a caller count a window about to open or close. One window gives n = 1: the first
// group is enabled, and close all, next and previous are disabled; passing -1 as that last window
// closes disables both groups.
void tsimform::menucuasocon(int adjust) {
    const int n = static_cast<int>(childWindows().size()) + adjust;
    for (QAction* a : {cascade2, tile2, arrangeicons2, dangbieutuong, dangcuaso, close2, Save1, Luvotp1})
        a->setEnabled(n > 0);
    for (QAction* a : {closeall2, next2, previous1}) a->setEnabled(n > 1);
}

// The bar covers the status bar while it counts through its range with no event handling in
// between, so only the explicit repaints show; i reaches 1001, but min keeps the value at 1000.
// The bar is deleted before returning.
void tsimform::progress() {
    auto* bar = new QProgressBar(statusBar());
    bar->setRange(0, kProgressSteps);
    bar->setTextVisible(false);
    bar->setGeometry(statusBar()->rect());
    bar->show();
    for (int i = 1; i <= kProgressSteps + 1; ++i) {
        bar->setValue(std::min(i, kProgressSteps));
        if (i % kProgressRepaintEvery == 0) bar->repaint();
    }
    delete bar;
}

void tsimform::setStatusText(int panel, const QString& text) {
    // An index outside the panels is ignored here and gives an empty string in statusText.
    if (panel < 0 || panel >= platform::kStatusPanelCount) return;
    StatusPanels[panel]->setText(text);
}

QString tsimform::statusText(int panel) const {
    if (panel < 0 || panel >= platform::kStatusPanelCount) return {};
    return StatusPanels[panel]->text();
}

void tsimform::setBusyCursor(bool on) { platform().busyCursor(on); }

void tsimform::setPrintHint(const QString& hint) {
    PrintButton->setToolTip(hint);
    PrintButton->setStatusTip(hint);
}

bool tsimform::confirmOverwrite(const QString& fileName) {
    CoKhong->edit_ten->setText(QDir::toNativeSeparators(fileName));
    // Returns true only when the dialog answers QMessageBox::Ok.
    return platform().exec(*CoKhong) == QMessageBox::Ok;
}

QMessageBox::StandardButton tsimform::askYesNoCancel(const QString& question) {
    CoKhongThoibo->Question->setText(question);
    const int r = platform().exec(*CoKhongThoibo);
    // Any other result, including dismissing the dialog, becomes Cancel.
    if (r == QMessageBox::Yes || r == QMessageBox::No) return static_cast<QMessageBox::StandardButton>(r);
    return QMessageBox::Cancel;
}

// The result is start, end and step, in that order and as typed, with no check here; it is nullopt
// unless the dialog was accepted.
std::optional<std::array<QString, 3>> tsimform::askTimeFrame() {
    if (platform().exec(*SetTime) != QDialog::Accepted) return std::nullopt;
    return std::array<QString, 3>{SetTime->StartT->text(), SetTime->EndT->text(), SetTime->StepT->text()};
}

// The order is: the active child's file folder if it still exists, then the last folder chosen,
// then Documents if it exists, then home.
QString tsimform::dialogFolder() {
    if (ChildWindow* a = activechild(); a && !a->filePath().isEmpty()) {
        const QString folder = QFileInfo(a->filePath()).absolutePath();
        if (QFileInfo(folder).isDir()) return folder;
    }
    if (!lastFolder_.isEmpty()) return lastFolder_;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Records the chosen file's folder, which dialogFolder uses as its second choice.
void tsimform::fileChosen(const QString& path) { lastFolder_ = QFileInfo(path).absolutePath(); }

std::optional<platform::FileChoice> tsimform::openDialog(int fileType, const QString& title,
                                                         const QString& fileName) {
    // Holds the proposed name while the dialog is open and becomes the chosen path on success; on
    // cancel it keeps the proposed name.
    openDialogFileName_ = fileName;
    auto choice = askOpenFileName({.title = title,
                                   .fileName = fileName,
                                   .filters = openFilters(),
                                   .filterIndex = kinds_.filterIndex(ownFilters(), fileType)});
    if (choice) openDialogFileName_ = choice->path;
    return choice;
}

std::optional<platform::FileChoice> tsimform::saveDialog(int fileType, const QString& title,
                                                         const QString& fileName) {
    return askSaveFileName({.title = title,
                            .fileName = fileName,
                            .filters = saveFilters(),
                            .filterIndex = kinds_.filterIndex(ownFilters(), fileType)});
}

// Any value other than kHeightSpin selects SpinEdit2.
QSpinBox* tsimform::spinBox(int spin) const { return spin == platform::kHeightSpin ? SpinEdit1 : SpinEdit2; }

int tsimform::spinValue(int spin) const { return spinBox(spin)->value(); }

void tsimform::setSpinValue(int spin, int value) { spinBox(spin)->setValue(value); }

void tsimform::setSpinsEnabled(bool on) {
    if (!on) {
        // A disabled widget hands the focus on along the focus chain, which
        // would carry the user's next keys into another child window: the box
        // gives it up here and takes it back when it is enabled again.
        for (QSpinBox* spin : {SpinEdit1, SpinEdit2})
            if (spin->hasFocus() && spin->isEnabled()) {
                spinWithFocus_ = spin;
                spin->clearFocus();
            }
    }
    SpinEdit1->setEnabled(on);
    SpinEdit2->setEnabled(on);
    // On re-enable, focus goes back only if nothing else took it meanwhile and the box is visible;
    // the remembered box is cleared either way.
    if (on && spinWithFocus_) {
        QSpinBox* spin = spinWithFocus_;
        spinWithFocus_.clear();
        if (!QApplication::focusWidget() && spin->isVisible()) spin->setFocus(Qt::OtherFocusReason);
    }
}

// Tab inside Panel2 moves among the visible, enabled, tab-focusable items of TrackBar1, SpinEdit1
// and SpinEdit2, in that order. Outside Panel2 the default behaviour applies.
bool tsimform::focusNextPrevChild(bool next) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !Panel2->isAncestorOf(focus)) return QMainWindow::focusNextPrevChild(next);
    std::vector<QWidget*> stops;
    for (QWidget* item : {static_cast<QWidget*>(TrackBar1), static_cast<QWidget*>(SpinEdit1),
                          static_cast<QWidget*>(SpinEdit2)})
        if (item->isVisible() && item->isEnabled() && (item->focusPolicy() & Qt::TabFocus)) stops.push_back(item);
    const auto at = std::find_if(stops.begin(), stops.end(),
                                 [focus](QWidget* w) { return w == focus || w->isAncestorOf(focus); });
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (at != stops.end()) {
        const auto i = at - stops.begin();
        const auto n = static_cast<std::ptrdiff_t>(stops.size());
        if (next ? i + 1 < n : i > 0) {
            stops[static_cast<std::size_t>(next ? i + 1 : i - 1)]->setFocus(reason);
            return true;
        }
    }
    // Past either end of the tool bar: back into the active child window.
    if (ChildWindow* a = activechild()) {
        QWidget* target = a->focusWidget();
        QWidget* w = a->nextInFocusChain();
        // Looks for the child's first tab-focusable descendant, capped at 10000 steps so the walk
        // ends even if the chain never returns to the child; if nothing is found, the child window
        // itself takes the focus.
        for (int steps = 0; !target && w && w != a && steps < 10000; ++steps, w = w->nextInFocusChain())
            if (a->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                target = w;
        (target ? target : a)->setFocus(reason);
        return true;
    }
    // With no child window, focus wraps to the first stop on Tab or the last on Shift+Tab; with no
    // stops it stays put, but the key is still consumed.
    if (!stops.empty()) stops[next ? 0 : stops.size() - 1]->setFocus(reason);
    return true;
}

void tsimform::setSpinsVisible(bool on) { spinPanelAction_->setVisible(on); }

bool tsimform::spinsShown() const { return spinPanelAction_->isVisible(); }

// isEnabledTo(parent) reports the box's own setting from setSpinsEnabled, unaffected by whether
// the panel around it is shown.
bool tsimform::spinsEnabled() const { return SpinEdit1->isEnabledTo(SpinEdit1->parentWidget()); }

void tsimform::setSpinHints(const QString& spin1, const QString& spin2) {
    SpinEdit1->setToolTip(spin1);
    SpinEdit2->setToolTip(spin2);
}

int tsimform::trackBarPosition() const { return TrackBar1->value(); }

void tsimform::setTrackBar(int position, bool enabled) {
    // Positions outside the bar's range land on its nearest end.
    TrackBar1->setValue(std::clamp(position, TrackBar1->minimum(), TrackBar1->maximum()));
    TrackBar1->setEnabled(enabled);
}

void tsimform::setScaleLabels(const QString& y, const QString& x) {
    YScale->setText(y);
    XScale->setText(x);
}

void tsimform::setDrawGraphEnabled(bool on) { GraphBttn->setEnabled(on); }

// Lists windows in creation order and leaves out those already closing; counts, the window menu's
// numbering and the cascade offsets all use this list.
QList<ChildWindow*> tsimform::childWindows() const {
    QList<ChildWindow*> list;
    for (QMdiSubWindow* sub : mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (ChildWindow* w = childOf(sub); w && !w->isClosing()) list.push_back(w);
    return list;
}

ChildWindow* tsimform::activechild() {
    const QList<ChildWindow*> list = childWindows();
    // active_ is kept only while it is still listed; otherwise the MDI area's current window is
    // used, and null is returned when neither qualifies.
    if (active_ && list.contains(active_.data())) return active_;
    if (ChildWindow* w = childOf(mdiArea->currentSubWindow()); w && list.contains(w)) return w;
    return nullptr;
}

ChildWindow* tsimform::createChild(const QString& kind) {
    const auto* k = kinds_.byKind(kind);
    // Returns null for an unknown kind or a kind with no create function; otherwise the new window
    // is shown and activated.
    if (!k || !k->create) return nullptr;
    ChildWindow* w = k->create(*this);
    showChild(w);
    return w;
}

void tsimform::showChild(ChildWindow* w) {
    // The window is added first, so childWindows() already counts it in placeChild and
    // updateBrowserPane; FormCreate runs before the window is shown, and activation comes last.
    QMdiSubWindow* sub = mdiArea->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(windowIcon());
    placeChild(sub, w);
    updateBrowserPane();
    w->FormCreate();
    sub->show();
    activateChild(w);
}

void tsimform::placeChild(QMdiSubWindow* sub, ChildWindow* w) {
    // Two thirds of the frame's free area at least, never more than fits with
    // room left for a cascade of a few windows; each new window a step further
    // down and right, inside the frame.
    const QSize area = mdiArea->viewport()->size();
    // The frame's border and title bar: what the sub-window adds to its window's hint.
    const QSize probe(1000, 1000);
    w->setDefaultSize(probe);
    // A window hint of 1000x1000 that makes the sub-window's hint 1010x1030 means the frame adds
    // 10x30.
    const QSize frameSize = sub->sizeHint() - probe;
    const QSize most = (area * 0.75).expandedTo(QSize(200, 150));
    // For a 900x600 area the cap is 675x450 and the floor is 600x400, so a 300x200 window with a
    // 10x30 frame (310x230) grows to 600x400.
    const QSize wanted = (w->size() + frameSize).expandedTo(area * 2 / 3).boundedTo(most);
    w->setDefaultSize(wanted - frameSize);
    // The new window is already listed: the first gives (1-1) % 6 = 0 and the second gives 24.
    const int step = kCascadeStep * (static_cast<int>(childWindows().size() - 1) % kCascadeCycle);
    // The offset never pushes the window past the frame: with a 900x600 area and a 600x400 window,
    // x may reach 300 and y 200.
    const QPoint at(std::clamp(step, 0, std::max(0, area.width() - wanted.width())),
                    std::clamp(step, 0, std::max(0, area.height() - wanted.height())));
    sub->setGeometry(QRect(at, wanted));
}

void tsimform::activateChild(ChildWindow* w) {
    // Activating the window that is already active, or null, does nothing; the previous window
    // gets FormDeactivate only if it is not closing.
    if (!w || active_ == w) return;
    if (active_ && !active_->isClosing()) active_->FormDeactivate();
    active_ = w;
    // active_ is set before this call, so the subWindowActivated it triggers re-enters
    // activateChild and returns at once.
    if (QMdiSubWindow* sub = subOf(w); sub && mdiArea->currentSubWindow() != sub) mdiArea->setActiveSubWindow(sub);
    w->FormActivate();
}

void tsimform::subWindowActivated(QMdiSubWindow* sub) {
    ChildWindow* w = childOf(sub);
    if (w && !w->isClosing()) activateChild(w);
}

void tsimform::fillWindowMenu() {
    // The open child windows follow the fixed items.
    const QList<QAction*> actions = Childwindows2->actions();
    // The fixed items run up to and including exit2; every action after it is removed.
    const int fixed = static_cast<int>(actions.indexOf(exit2)) + 1;
    for (int i = static_cast<int>(actions.size()) - 1; i >= fixed; --i) {
        Childwindows2->removeAction(actions[i]);
        // Only actions owned by the menu, the ones made below, are deleted, and deleteLater keeps
        // a triggered action alive until its signal returns.
        if (actions[i]->parent() == Childwindows2) actions[i]->deleteLater();
    }
    const QList<ChildWindow*> list = childWindows();
    if (list.isEmpty()) return;
    // The separator is owned by the menu, so the next fill deletes it along with the window
    // entries.
    Childwindows2->addSeparator()->setParent(Childwindows2);
    ChildWindow* active = activechild();
    for (int i = 0; i < list.size(); ++i) {
        ChildWindow* w = list[i];
        // The number is a mnemonic: "&1 Model" is chosen with 1.
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(w->windowTitle()), Childwindows2);
        a->setCheckable(true);
        a->setChecked(w == active);
        // The weak pointer makes an entry for a window closed after the menu was filled do
        // nothing.
        connect(a, &QAction::triggered, this, [this, w = QPointer<ChildWindow>(w)] {
            if (w && subOf(w)) mdiArea->setActiveSubWindow(subOf(w));
        });
        Childwindows2->addAction(a);
    }
}

void tsimform::updateBrowserPane() {
    // The browser pane shows only when no child window is open and it has a document.
    const bool show = childWindows().isEmpty() && WebBrowser1->hasDocument();
    client_->setCurrentWidget(show ? static_cast<QWidget*>(WebBrowser1) : static_cast<QWidget*>(mdiArea));
}

QString tsimform::helpDocumentPath() const { return RootPath + QStringLiteral("/help/index.html"); }

// ---------------------------------------------------------------- engine host

void tsimform::showMessage(const std::string& text) { platform().message(QString::fromStdString(text)); }

void tsimform::showError(const engine::EngineError& error) {
    platform().message(QString::fromStdString(error.message), QString::fromStdString(error.detail()));
}

void tsimform::reportUnknownNames(const std::vector<engine::UnknownName>& names) {
    QStringList lines;
    for (const auto& n : names) lines << QString::fromStdString(n.text());
    platform().message(lines.join(QLatin1Char('\n')));
}

void tsimform::showMistakeLine(const QString& modelFile) {
    const auto& error = engine_.lastError();
    // Nothing happens without an error or when the error has no line (0).
    if (!error || error->where.line == 0) return;
    const platform::ChildWindowKind* kind = kinds_.showingModelMistakes();
    if (!kind) return;
    const QString wanted = QFileInfo(modelFile).absoluteFilePath();
    ChildWindow* window = nullptr;
    // Paths are compared in absolute form; if several windows show the file, the last one listed
    // is used.
    for (ChildWindow* w : childWindows())
        if (w->kind() == kind->kind && !w->filePath().isEmpty() &&
            QFileInfo(w->filePath()).absoluteFilePath() == wanted)
            window = w;
    if (!window) {
        window = createChild(kind->kind);
        if (!window) return;
        // The flag is cleared before openFile and read after it; when it is set, the new window is
        // closed again.
        createopenerror_ = false;
        window->openFile(modelFile);
        if (createopenerror_) {
            if (QMdiSubWindow* sub = subOf(window)) sub->close();
            return;
        }
    } else {
        activateChild(window);
    }
    window->showLine(static_cast<int>(error->where.line));
}

void tsimform::setOperationText(const std::string& text) {
    setStatusText(kOperationPanel, QString::fromStdString(text));
    // Every end of a run, normal or failed, empties the panel.
    if (text.empty()) runProgress->hide();
}

// The run lets pending messages be handled once per step: the step it has
// reached is shown then.
void tsimform::processMessages() {
    if (store_.SFBusy) {
        // A zero-step run shows the full range at once; otherwise the bar shows runstep/ntime
        // scaled to kRunProgressRange, and setValue runs only when that value changes.
        const std::uint64_t done = store_.ntime == 0 ? 1 : store_.runstep;
        const int value = static_cast<int>(done * kRunProgressRange / std::max<std::uint64_t>(store_.ntime, 1));
        if (runProgress->value() != value) runProgress->setValue(value);
        if (!runProgress->isVisible()) runProgress->show();
    }
    platform().processEvents();
}

void tsimform::runStarted() {
    setSpinsEnabled(false);
    setBusyCursor(true);
}

void tsimform::runEnded(engine::RunEnd end) {
    // Only a failed run disables the graph button; other ends leave it as it was.
    if (end == engine::RunEnd::Failed) setDrawGraphEnabled(false);
    setSpinsEnabled(true);
    setBusyCursor(false);
}

void tsimform::sensitivityRunFailed() {
    if (ChildWindow* a = activechild()) a->sensitivityFailed();
    // Leaves the tool bar as buttonvisible does without a spin word: spins hidden, labels empty,
    // speed bar at the top and disabled.
    setSpinsVisible(false);
    setScaleLabels(QString(), QString());
    setTrackBar(kSpeedBarTopRequest, false);
}

// The kind that takes a run's results (the table window) fills a window with them.
void tsimform::storedata() {
    const platform::ChildWindowKind* k = kinds_.takingRunResults();
    // When no kind takes results, the run's results go nowhere; the model file is passed only once
    // the results file has been asked for.
    if (!k) return;
    k->takeRunResults(*this, {files.saveresults, files.storefile, !resultsFileAsked_,
                              resultsFileAsked_ ? files.modelfile : QString()});
}

}  // namespace quelta::shell
