#include "shell/tsimform.h"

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
#include <algorithm>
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

#include "graph/spin_rules.h"
#include "platform/child_window.h"
#include "platform/print_image.h"
#include "platform/save_file.h"
#include "shell/browser_pane.h"
#include "shell/find_dialog.h"
#include "shell/icons.h"
#include "shell/info_windows.h"
#include "stream/file_io.h"
#include "table/gui/TResultsForm.h"
#include "table/results_layout.h"
#include "table/table_export.h"
#include "table/table_file.h"

namespace quelta::shell {

using platform::ChildWindow;
using platform::ChildWindowRegistry;
using platform::kOperationPanel;
using platform::kSizePanel1;
using platform::kSizePanel2;
using platform::kWorkingTimePanel;

namespace {

constexpr int kPanelWidths[4] = {180, 120, 120, 120};
constexpr int kSpinLimit = 2'000'000;

ChildWindow* childOf(QMdiSubWindow* sub) { return sub ? qobject_cast<ChildWindow*>(sub->widget()) : nullptr; }

QMdiSubWindow* subOf(ChildWindow* w) { return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr; }

QString twoDigits(int v) { return v <= 9 ? QStringLiteral("0") + QString::number(v) : QString::number(v); }

}  // namespace

QString commandLineFileName(const QStringList& arguments) {
    QString rest = arguments.mid(1).join(QLatin1Char(' '));
    for (int i = 0; i < 4 && rest.startsWith(QLatin1Char(' ')); ++i) rest.remove(0, 1);
    return rest;
}

QString lowerExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return {};
    QString ext = name.mid(dot);
    for (QChar& c : ext)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() - 'A' + 'a');
    return ext;
}

QString workingTimeText(int hours, int minutes, int seconds) {
    return QStringLiteral("Working time: ") + twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes) +
           QLatin1Char(':') + twoDigits(seconds);
}

QStringList tsimform::openFilters() {
    return {QStringLiteral("Quelta simulation diagram (*.vec)"),
            QStringLiteral("Quelta graph (*.stm)"),
            QStringLiteral("Quelta table (*.tbl)"),
            QStringLiteral("Bitmap (*.bmp)"),
            QStringLiteral("Graph (*.bmp; *.stm)"),
            QStringLiteral("Diagram (*.bmp; *.vec)"),
            QStringLiteral("Quelta plain text model (*.ptm)"),
            QStringLiteral("Plain text all (*.ptm; *.txt)"),
            QStringLiteral("Plain text only (*.txt)"),
            QStringLiteral("MS excel (*.xlsx)"),  // the workbook format the table export writes
            QStringLiteral("Rich text (*.rtf)"),
            QStringLiteral("All file types (*.*)")};
}

QStringList tsimform::saveFilters() {
    QStringList f = openFilters();
    f[8] = QStringLiteral("Plain text (*.txt)");
    return f;
}

// ---------------------------------------------------------------- creation

tsimform::tsimform(Options options) {
    setObjectName(QStringLiteral("tsimform"));
    setWindowTitle(QStringLiteral("Quelta Studio"));
    setWindowIcon(toolIcon(QStringLiteral("app")));
    platform::registerChildWindowKinds();
    RootPath = options.rootPath.isEmpty() ? QCoreApplication::applicationDirPath() : options.rootPath;
    while (RootPath.size() > 1 && RootPath.endsWith(QLatin1Char('/'))) RootPath.chop(1);
    FontDialog1 = QFont(QStringLiteral("Times New Roman"));
    FontDialog1.setPixelSize(16);

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setActivationOrder(QMdiArea::CreationOrder);
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    WebBrowser1 = new BrowserPane(this);
    client_ = new QStackedWidget(this);
    client_->addWidget(mdiArea);
    client_->addWidget(WebBrowser1);
    setCentralWidget(client_);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &tsimform::subWindowActivated);

    createActions();
    createMenus();
    createToolBar();
    createStatusBar();

    // The single-instance dialogs, in the order of program start.
    AboutBox = new AboutWindow(this);
    AboutBox->closeAfter(0);
    files.modelfile = QStringLiteral("*.ptm");
    files.storefile = QStringLiteral("Results.tbl");
    DefineFileIO = new TDefineFileIO(*this, files, this);
    ComputerInfo = new ComputerInfoWindow(this);
    SetTime = new TSetTime(this);
    CoKhong = new TCoKhong(this);
    CoKhongThoibo = new TCoKhongThoibo(this);
    CloseQuelta = new TCloseQuelta(this);
    FindDialog1 = new FindReplaceDialog(FindReplaceDialog::FindMode, this);
    ReplaceDialog1 = new FindReplaceDialog(FindReplaceDialog::ReplaceMode, this);
    connect(FindDialog1, &FindReplaceDialog::find, this, &tsimform::finddialog1find);
    connect(ReplaceDialog1, &FindReplaceDialog::find, this, &tsimform::replacedialog1find);
    connect(ReplaceDialog1, &FindReplaceDialog::replace, this, &tsimform::replacedialog1replace);
    connect(ReplaceDialog1, &FindReplaceDialog::replaceAll, this, &tsimform::replacedialog1replaceall);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &tsimform::timer1timer);
    Timer1->start();

    // formcreate
    store_.run = false;
    sensipause = false;
    store_.sensisimulating = false;
    buttonvisible(QString());
    menucuasocon(0);
    setTableCommandsEnabled(false);
    Graph1->setEnabled(false);
    GraphBttn->setEnabled(false);
    setStatusText(kWorkingTimePanel, workingTimeText(0, 0, 0));
    if (options.startupRequests) {
        AboutBox->closeAfter(options.aboutAutoCloseMs);
        postRequest(kAboutRequest);
        postRequest(kCreatingRequest);
        postRequest(kOpenRequest);
    }
    CMStr.clear();
    arguments_ = options.arguments;
    store_.SFBusy = store_.BFBusy = store_.RFBusy = false;
    store_.numberFormat = numberFormat();
    resize(1100, 720);
}

tsimform::~tsimform() {
    // Child windows go first, while the services they may call still exist.
    disconnect(mdiArea, nullptr, this, nullptr);
    Timer1->stop();
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) delete sub;
}

void tsimform::createActions() {
    auto action = [this](const QString& text, auto slot, const QKeySequence& key = {}) {
        auto* a = new QAction(text, this);
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto button = [this](const QString& name, const QString& icon, const QString& hint, auto slot) {
        auto* a = new QAction(toolIcon(icon), hint, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    OpenButton = button(QStringLiteral("OpenButton"), QStringLiteral("open"), QStringLiteral("Open a file"),
                        &tsimform::openbuttonclick);
    SaveButton = button(QStringLiteral("SaveButton"), QStringLiteral("save"), QStringLiteral("Save file"),
                        &tsimform::savebuttonclick);
    SelectallButton = button(QStringLiteral("SelectallButton"), QStringLiteral("selectall"),
                             QStringLiteral("Select all"), &tsimform::selectallbuttonclick);
    FindButton = button(QStringLiteral("FindButton"), QStringLiteral("find"), QStringLiteral("Find"),
                        &tsimform::findbuttonclick);
    ReplaceButton = button(QStringLiteral("ReplaceButton"), QStringLiteral("replace"),
                           QStringLiteral("Find and Replace"), &tsimform::replacebuttonclick);
    FontButton = button(QStringLiteral("FontButton"), QStringLiteral("font"), QStringLiteral("Font"),
                        &tsimform::fontbuttonclick);
    ColorButton = button(QStringLiteral("ColorButton"), QStringLiteral("color"), QStringLiteral("Color"),
                         &tsimform::colorbuttonclick);
    PrintButton = button(QStringLiteral("PrintButton"), QStringLiteral("print"),
                         QStringLiteral("Print active child window"), &tsimform::printbuttonclick);
    PrinterSetupButton = button(QStringLiteral("PrinterSetupButton"), QStringLiteral("printersetup"),
                                QStringLiteral("Setup printer"), &tsimform::printersetupbuttonclick);
    CutButton = button(QStringLiteral("CutButton"), QStringLiteral("cut"), QStringLiteral("Cut"),
                       &tsimform::cutbuttonclick);
    DeleteButton = button(QStringLiteral("DeleteButton"), QStringLiteral("delete"), QStringLiteral("Delete"),
                          &tsimform::deletebuttonclick);
    PasteButton = button(QStringLiteral("PasteButton"), QStringLiteral("paste"), QStringLiteral("Paste"),
                         &tsimform::pastebuttonclick);
    UndoButton = button(QStringLiteral("UndoButton"), QStringLiteral("undo"), QStringLiteral("Undo"),
                        &tsimform::undobuttonclick);
    CopyButton = button(QStringLiteral("CopyButton"), QStringLiteral("copy"), QStringLiteral("Copy"),
                        &tsimform::copybuttonclick);
    ClearButton = button(QStringLiteral("ClearButton"), QStringLiteral("clear"), QStringLiteral("Erase without undo"),
                         &tsimform::clearbuttonclick);
    RunButton = button(QStringLiteral("RunButton"), QStringLiteral("run"),
                       QStringLiteral("Run a saved text format model"), &tsimform::runbuttonclick);
    GraphBttn = button(QStringLiteral("GraphBttn"), QStringLiteral("graph"), QStringLiteral("Draw a graph"),
                       &tsimform::graphbttnclick);

    cascade2 = action(QStringLiteral("Cascade"), &tsimform::cascade2click);
    tile2 = action(QStringLiteral("Tile"), &tsimform::tile2click);
    arrangeicons2 = action(QStringLiteral("Arrange Icons"), &tsimform::arrangeicons2click);
    dangbieutuong = action(QStringLiteral("Bring All to Icon"), &tsimform::dangbieutuongClick);
    dangcuaso = action(QStringLiteral("Bring All to Window"), &tsimform::dangcuasoClick);
    next2 = action(QStringLiteral("Next"), &tsimform::next2click);
    previous1 = action(QStringLiteral("Previous"), &tsimform::previous1click);
    close2 = action(QStringLiteral("Close Active Child Window"), &tsimform::close2click);
    closeall2 = action(QStringLiteral("Close All Child Windows"), &tsimform::closeall2click);
    exit2 = action(QStringLiteral("Exit"), &tsimform::exit2click);

    Open1 = action(QStringLiteral("Open"), &tsimform::openbuttonclick, QKeySequence(Qt::Key_F3));
    Save1 = action(QStringLiteral("Save"), &tsimform::savebuttonclick, QKeySequence(Qt::Key_F2));
    Luvotp1 = action(QStringLiteral("Save as"), &tsimform::Luvotp1Click, QKeySequence(Qt::Key_F4));
    PrinterSetup1 = action(QStringLiteral("Setup Printer"), &tsimform::printersetupbuttonclick);
    Print1 = action(QStringLiteral("Print"), &tsimform::printbuttonclick);

    const QString create = QStringLiteral("Create New Window");
    const QString createOpen = QStringLiteral("Create New Window/Open");
    newtextwindow = action(create, &tsimform::newtextwindowclick);
    newopentextwindow = action(createOpen, &tsimform::newopentextwindowclick);
    newgraphwindow = action(create, &tsimform::newgraphwindowclick);
    newopengraphwindow = action(createOpen, &tsimform::newopengraphwindowclick);
    NewSchemaWindow = action(create, &tsimform::NewSchemaWindowClick);
    NewOpenSchemaWindow = action(createOpen, &tsimform::NewOpenSchemaWindowClick);
    newtablewindow = action(create, &tsimform::newtablewindowclick);
    newopentablewindow = action(createOpen, &tsimform::newopentablewindowclick);
    // Kinds not built into this program have nothing to create.
    const auto& registry = ChildWindowRegistry::instance();
    for (auto [kind, items] : {std::pair{QStringLiteral("text"), std::pair{newtextwindow, newopentextwindow}},
                               std::pair{QStringLiteral("graph"), std::pair{newgraphwindow, newopengraphwindow}},
                               std::pair{QStringLiteral("scheme"), std::pair{NewSchemaWindow, NewOpenSchemaWindow}},
                               std::pair{QStringLiteral("table"), std::pair{newtablewindow, newopentablewindow}}}) {
        const bool present = registry.byKind(kind) != nullptr;
        items.first->setEnabled(present);
        items.second->setEnabled(present);
    }

    exporttotext = action(QStringLiteral("Save in Text Format"), &tsimform::exporttotextClick);
    Exporttoexcel = action(QStringLiteral("Save in Excel Format"), &tsimform::ExporttoexcelClick);
    exporttocsv = action(QString::fromLatin1(table::kCsvMenuCaption), &tsimform::exporttocsvClick);
    saotoanbo = action(QStringLiteral("Copy All to Clipboard"), &tsimform::saotoanboClick);
    Runmodel1 = action(QStringLiteral("Run"), &tsimform::runmodel1click);
    Graph1 = action(QStringLiteral("Draw Graph"), &tsimform::graph1click);
    Multirun1 = action(QStringLiteral("Multi-run Analysis..."), &tsimform::multirun1click);
    Multirun1->setObjectName(QStringLiteral("Multirun1"));
    Multirun1->setEnabled(registry.command(QStringLiteral("multirun1click")) != nullptr);
    Contents1 = action(QStringLiteral("Content"), &tsimform::Contents1Click, QKeySequence(Qt::Key_F1));
    sysinfo1 = action(QStringLiteral("Computer Info"), &tsimform::sysinfo1click, QKeySequence(Qt::Key_F11));
    about1 = action(QStringLiteral("About Author"), &tsimform::about1click, QKeySequence(Qt::Key_F12));
}

void tsimform::createMenus() {
    Childwindows2 = menuBar()->addMenu(QStringLiteral("Child Windows"));
    Childwindows2->setObjectName(QStringLiteral("Childwindows2"));
    Childwindows2->addActions({cascade2, tile2, arrangeicons2});
    Childwindows2->addSeparator();
    Childwindows2->addActions({dangbieutuong, dangcuaso});
    Childwindows2->addSeparator();
    Childwindows2->addActions({next2, previous1});
    Childwindows2->addSeparator();
    Childwindows2->addActions({close2, closeall2});
    Childwindows2->addSeparator();
    Childwindows2->addAction(exit2);
    connect(Childwindows2, &QMenu::aboutToShow, this, &tsimform::fillWindowMenu);

    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->addActions({Open1, Save1, Luvotp1});
    // Models of other tools as schemes, when the program has the importer.
    if (const auto* openAsScheme = ChildWindowRegistry::instance().command(QStringLiteral("openasscheme"))) {
        QAction* item = file->addAction(QStringLiteral("Open as Scheme"));
        item->setObjectName(QStringLiteral("OpenAsScheme1"));
        connect(item, &QAction::triggered, this, [this, openAsScheme] { (*openAsScheme)(*this); });
    }
    file->addSeparator();
    file->addActions({PrinterSetup1, Print1});
    menuBar()->addMenu(QStringLiteral("Text Model"))->addActions({newtextwindow, newopentextwindow});
    menuBar()->addMenu(QStringLiteral("Graph"))->addActions({newgraphwindow, newopengraphwindow});
    menuBar()->addMenu(QStringLiteral("Simulation Scheme"))->addActions({NewSchemaWindow, NewOpenSchemaWindow});
    menuBar()
        ->addMenu(QStringLiteral("Table"))
        ->addActions({newtablewindow, newopentablewindow, exporttotext, Exporttoexcel, exporttocsv, saotoanbo});
    QMenu* execute = menuBar()->addMenu(QStringLiteral("Execute"));
    execute->addActions({Runmodel1, Graph1, Multirun1});
    addPrecisionItem(*execute);
    menuBar()->addMenu(QStringLiteral("Help"))->addActions({Contents1, sysinfo1, about1});
}

// Beyond the four-decimal arithmetic of the model language: runs in double
// precision, for models brought from tools that compute so.
void tsimform::addPrecisionItem(QMenu& execute) {
    execute.addSeparator();
    DoublePrecision1 = execute.addAction(QStringLiteral("Double-Precision Arithmetic"));
    DoublePrecision1->setCheckable(true);
    connect(DoublePrecision1, &QAction::toggled, this, [this](bool on) {
        store().arithmetic = on ? engine::Arithmetic::Double : engine::Arithmetic::FourDecimal;
    });
    // An imported model switches it on: the item shows the store's arithmetic.
    connect(&execute, &QMenu::aboutToShow, this,
            [this] { DoublePrecision1->setChecked(store().arithmetic == engine::Arithmetic::Double); });
}

void tsimform::createToolBar() {
    Panel2 = addToolBar(QStringLiteral("Tools"));
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setMovable(false);
    Panel2->setIconSize(QSize(24, 24));
    Panel2->addActions({OpenButton, SaveButton});
    Panel2->addSeparator();
    Panel2->addActions({SelectallButton, FindButton, ReplaceButton});
    Panel2->addSeparator();
    Panel2->addActions({FontButton, ColorButton});
    Panel2->addSeparator();
    Panel2->addActions({PrintButton, PrinterSetupButton});
    Panel2->addSeparator();
    Panel2->addActions({CutButton, DeleteButton, PasteButton, UndoButton, CopyButton, ClearButton});
    Panel2->addSeparator();
    Panel2->addAction(RunButton);
    Panel2->addSeparator();

    TrackBar1 = new QSlider(Qt::Horizontal, Panel2);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, 10);
    TrackBar1->setValue(10);
    TrackBar1->setEnabled(false);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setFixedWidth(110);
    TrackBar1->setToolTip(QStringLiteral("Change the graph drawing speed"));
    Panel2->addWidget(TrackBar1);
    Panel2->addAction(GraphBttn);

    // The scale labels and size spins sit in one panel that is shown or hidden
    // as a whole; a hidden tool bar item is also disabled, which must not
    // overwrite the spins' own enabled state.
    auto* spinPanel = new QWidget(Panel2);
    spinPanel->setObjectName(QStringLiteral("SpinPanel"));
    auto* spinLayout = new QHBoxLayout(spinPanel);
    spinLayout->setContentsMargins(4, 0, 0, 0);
    spinLayout->setSpacing(4);
    auto spin = [spinPanel](const QString& name, const QString& hint) {
        auto* s = new QSpinBox(spinPanel);
        s->setObjectName(name);
        s->setRange(-kSpinLimit, kSpinLimit);
        s->setToolTip(hint);
        s->setFixedWidth(80);
        return s;
    };
    auto label = [spinPanel](const QString& name) {
        auto* l = new QLabel(spinPanel);
        l->setObjectName(name);
        l->setMinimumWidth(10);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    YScale = label(QStringLiteral("YScale"));
    XScale = label(QStringLiteral("XScale"));
    SpinEdit1 = spin(QStringLiteral("SpinEdit1"), QStringLiteral("Change the graph height"));
    SpinEdit2 = spin(QStringLiteral("SpinEdit2"), QStringLiteral("Change the graph width"));
    for (QWidget* item : {static_cast<QWidget*>(YScale), static_cast<QWidget*>(SpinEdit1),
                          static_cast<QWidget*>(XScale), static_cast<QWidget*>(SpinEdit2)})
        spinLayout->addWidget(item);
    spinPanelAction_ = Panel2->addWidget(spinPanel);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &tsimform::spinedit1change);
    connect(SpinEdit2, &QSpinBox::valueChanged, this, &tsimform::spinedit2change);
}

void tsimform::createStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // At least the panel's width; a longer text widens it rather than being cut.
        panel->setMinimumWidth(kPanelWidths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setContentsMargins(3, 0, 3, 0);
        bar->addWidget(panel);
        StatusPanels[i] = panel;
    }
    // The share of a run's steps done, beside the panels while a run is under way.
    runProgress = new QProgressBar(bar);
    runProgress->setObjectName(QStringLiteral("RunProgress"));
    runProgress->setRange(0, kRunProgressRange);
    runProgress->setMaximumWidth(200);
    bar->addPermanentWidget(runProgress);
    runProgress->hide();
}

// ---------------------------------------------------------------- requests

void tsimform::postRequest(Request code) {
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(code)));
}

bool tsimform::event(QEvent* e) {
    switch (static_cast<int>(e->type())) {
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

void tsimform::docreatingrequest() { CMStr = commandline(); }

QString tsimform::commandline() {
    if (!arguments_.isEmpty() && RootPath.isEmpty()) RootPath = QFileInfo(arguments_.first()).absolutePath();
    return commandLineFileName(arguments_);
}

void tsimform::doopenrequest() {
    if (CMStr.isEmpty()) return;
    // The extension is compared without regard to case; the path keeps its case.
    const auto* kind = ChildWindowRegistry::instance().forCommandLineExtension(lowerExtension(CMStr));
    if (!kind) return;
    openIntoNewWindow(kind->kind, CMStr);
}

void tsimform::doclosechildrequest() {
    menucuasocon(0);
    updateBrowserPane();
}

// ---------------------------------------------------------------- services

engine::NumberFormat tsimform::numberFormat() const {
    const QString point = QLocale().decimalPoint();
    engine::NumberFormat f;
    if (point.size() == 1 && point.at(0).unicode() < 0x80) f.decimalSeparator = static_cast<char>(point.at(0).unicode());
    return f;
}

bool tsimform::Ready() {
    if (!store_.SFBusy && !store_.RFBusy && !store_.BFBusy) return true;
    if (platform().exec(*CloseQuelta) == TCloseQuelta::ExitAnyway) platform().terminate();
    return false;
}

void tsimform::buttonvisible(const QString& list) {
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
    if (has("spin1") || has("spin2")) {
        setSpinsVisible(true);
        setScaleLabels(QStringLiteral("y"), QStringLiteral("x"));
        ChildWindow* a = activechild();
        if (a && a->kind() == QLatin1String("graph"))
            TrackBar1->setEnabled(true);
        else
            setTrackBar(100, false);
    } else {
        setSpinsVisible(false);
        setScaleLabels(QString(), QString());
        setTrackBar(100, false);
    }
}

void tsimform::menucuasocon(int adjust) {
    const int n = static_cast<int>(childWindows().size()) + adjust;
    for (QAction* a : {cascade2, tile2, arrangeicons2, dangbieutuong, dangcuaso, close2, Save1, Luvotp1})
        a->setEnabled(n > 0);
    for (QAction* a : {closeall2, next2, previous1}) a->setEnabled(n > 1);
}

void tsimform::progress() {
    auto* bar = new QProgressBar(statusBar());
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->setGeometry(statusBar()->rect());
    bar->show();
    for (int i = 1; i <= 1001; ++i) {
        bar->setValue(std::min(i, 1000));
        if (i % 200 == 0) bar->repaint();
    }
    delete bar;
}

void tsimform::setStatusText(int panel, const QString& text) {
    if (panel < 0 || panel > 3) return;
    StatusPanels[panel]->setText(text);
}

QString tsimform::statusText(int panel) const {
    if (panel < 0 || panel > 3) return {};
    return StatusPanels[panel]->text();
}

void tsimform::setBusyCursor(bool on) { platform().busyCursor(on); }

void tsimform::setPrintHint(const QString& hint) {
    PrintButton->setToolTip(hint);
    PrintButton->setStatusTip(hint);
}

void tsimform::setTableCommandsEnabled(bool on) {
    exporttotext->setEnabled(on);
    Exporttoexcel->setEnabled(on);
    exporttocsv->setEnabled(on);
    saotoanbo->setEnabled(on);
}

bool tsimform::confirmOverwrite(const QString& fileName) {
    CoKhong->edit_ten->setText(QDir::toNativeSeparators(fileName));
    return platform().exec(*CoKhong) == QMessageBox::Ok;
}

QMessageBox::StandardButton tsimform::askYesNoCancel(const QString& question) {
    CoKhongThoibo->Question->setText(question);
    const int r = platform().exec(*CoKhongThoibo);
    if (r == QMessageBox::Yes || r == QMessageBox::No) return static_cast<QMessageBox::StandardButton>(r);
    return QMessageBox::Cancel;
}

std::optional<std::array<QString, 3>> tsimform::askTimeFrame() {
    if (platform().exec(*SetTime) != QDialog::Accepted) return std::nullopt;
    return std::array<QString, 3>{SetTime->StartT->text(), SetTime->EndT->text(), SetTime->StepT->text()};
}

QString tsimform::dialogFolder() {
    if (ChildWindow* a = activechild(); a && !a->filePath().isEmpty()) {
        const QString folder = QFileInfo(a->filePath()).absolutePath();
        if (QFileInfo(folder).isDir()) return folder;
    }
    if (!lastFolder_.isEmpty()) return lastFolder_;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void tsimform::fileChosen(const QString& path) { lastFolder_ = QFileInfo(path).absolutePath(); }

std::optional<platform::FileChoice> tsimform::openDialog(int fileType, const QString& title,
                                                         const QString& fileName) {
    platform::FileDialogRequest r;
    r.title = title;
    r.fileName = fileName;
    r.filters = openFilters();
    r.filterIndex = fileType;
    openDialogFileName_ = fileName;
    auto choice = askOpenFileName(r);
    if (choice) openDialogFileName_ = choice->path;
    return choice;
}

std::optional<platform::FileChoice> tsimform::saveDialog(int fileType, const QString& title,
                                                         const QString& fileName) {
    platform::FileDialogRequest r;
    r.title = title;
    r.fileName = fileName;
    r.filters = saveFilters();
    r.filterIndex = fileType;
    return askSaveFileName(r);
}

int tsimform::spinValue(int spin) const { return (spin == 1 ? SpinEdit1 : SpinEdit2)->value(); }

void tsimform::setSpinValue(int spin, int value) { (spin == 1 ? SpinEdit1 : SpinEdit2)->setValue(value); }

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
    if (on && spinWithFocus_) {
        QSpinBox* spin = spinWithFocus_;
        spinWithFocus_.clear();
        if (!QApplication::focusWidget() && spin->isVisible()) spin->setFocus(Qt::OtherFocusReason);
    }
}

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
        for (int steps = 0; !target && w && w != a && steps < 10000; ++steps, w = w->nextInFocusChain())
            if (a->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                target = w;
        (target ? target : a)->setFocus(reason);
        return true;
    }
    if (!stops.empty()) stops[next ? 0 : stops.size() - 1]->setFocus(reason);
    return true;
}

void tsimform::setSpinsVisible(bool on) { spinPanelAction_->setVisible(on); }

bool tsimform::spinsShown() const { return spinPanelAction_->isVisible(); }

bool tsimform::spinsEnabled() const { return SpinEdit1->isEnabledTo(SpinEdit1->parentWidget()); }

void tsimform::setSpinHints(const QString& spin1, const QString& spin2) {
    SpinEdit1->setToolTip(spin1);
    SpinEdit2->setToolTip(spin2);
}

int tsimform::trackBarPosition() const { return TrackBar1->value(); }

void tsimform::setTrackBar(int position, bool enabled) {
    TrackBar1->setValue(std::clamp(position, TrackBar1->minimum(), TrackBar1->maximum()));
    TrackBar1->setEnabled(enabled);
}

void tsimform::setScaleLabels(const QString& y, const QString& x) {
    YScale->setText(y);
    XScale->setText(x);
}

void tsimform::setDrawGraphEnabled(bool on) { GraphBttn->setEnabled(on); }

void tsimform::enableDrawGraphCommands() {
    Graph1->setEnabled(true);
    GraphBttn->setEnabled(true);
}

QList<ChildWindow*> tsimform::childWindows() const {
    QList<ChildWindow*> list;
    for (QMdiSubWindow* sub : mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (ChildWindow* w = childOf(sub); w && !w->isClosing()) list.push_back(w);
    return list;
}

ChildWindow* tsimform::activechild() {
    const QList<ChildWindow*> list = childWindows();
    if (active_ && list.contains(active_.data())) return active_;
    if (ChildWindow* w = childOf(mdiArea->currentSubWindow()); w && list.contains(w)) return w;
    return nullptr;
}

ChildWindow* tsimform::createChild(const QString& kind) {
    const auto* k = ChildWindowRegistry::instance().byKind(kind);
    if (!k) return nullptr;
    ChildWindow* w = k->create(*this);
    showChild(w);
    return w;
}

void tsimform::showChild(ChildWindow* w) {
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
    const QSize frameSize = sub->sizeHint() - probe;
    const QSize most = (area * 0.75).expandedTo(QSize(200, 150));
    const QSize wanted = (w->size() + frameSize).expandedTo(area * 2 / 3).boundedTo(most);
    w->setDefaultSize(wanted - frameSize);
    const int step = 24 * (static_cast<int>(childWindows().size() - 1) % 6);
    const QPoint at(std::clamp(step, 0, std::max(0, area.width() - wanted.width())),
                    std::clamp(step, 0, std::max(0, area.height() - wanted.height())));
    sub->setGeometry(QRect(at, wanted));
}

void tsimform::activateChild(ChildWindow* w) {
    if (!w || active_ == w) return;
    if (active_ && !active_->isClosing()) active_->FormDeactivate();
    active_ = w;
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
    const int fixed = static_cast<int>(actions.indexOf(exit2)) + 1;
    for (int i = static_cast<int>(actions.size()) - 1; i >= fixed; --i) {
        Childwindows2->removeAction(actions[i]);
        if (actions[i]->parent() == Childwindows2) actions[i]->deleteLater();
    }
    const QList<ChildWindow*> list = childWindows();
    if (list.isEmpty()) return;
    Childwindows2->addSeparator()->setParent(Childwindows2);
    ChildWindow* active = activechild();
    for (int i = 0; i < list.size(); ++i) {
        ChildWindow* w = list[i];
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(w->windowTitle()), Childwindows2);
        a->setCheckable(true);
        a->setChecked(w == active);
        connect(a, &QAction::triggered, this, [this, w = QPointer<ChildWindow>(w)] {
            if (w && subOf(w)) mdiArea->setActiveSubWindow(subOf(w));
        });
        Childwindows2->addAction(a);
    }
}

void tsimform::updateBrowserPane() {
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
    if (!error || error->where.line == 0) return;
    const QString wanted = QFileInfo(modelFile).absoluteFilePath();
    ChildWindow* window = nullptr;
    for (ChildWindow* w : childWindows())
        if (w->kind() == QLatin1String("text") && !w->filePath().isEmpty() &&
            QFileInfo(w->filePath()).absoluteFilePath() == wanted)
            window = w;
    if (!window) {
        window = createChild(QStringLiteral("text"));
        if (!window) return;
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
        const std::uint64_t done = store_.ntime == 0 ? 1 : store_.runstep;
        const int value = static_cast<int>(done * kRunProgressRange / std::max<std::uint64_t>(store_.ntime, 1));
        if (runProgress->value() != value) runProgress->setValue(value);
        if (!runProgress->isVisible()) runProgress->show();
    }
    platform().processEvents();
}

void tsimform::sensitivityCleanup() {
    if (ChildWindow* a = activechild(); a && a->kind() == QLatin1String("graph")) a->sensitivityFailed();
    setSpinsVisible(false);
    setScaleLabels(QString(), QString());
    setTrackBar(100, false);
}

table::TResultsForm* tsimform::newTableWindow() {
    return qobject_cast<table::TResultsForm*>(createChild(QStringLiteral("table")));
}

void tsimform::storedata() {
    setStatusText(kOperationPanel, QStringLiteral("Transfering results to table window..."));
    platform().processEvents();
    row = static_cast<quint32>(table::resultRows(store_));
    col = static_cast<quint32>(table::resultCols(store_));
    table::TResultsForm* t = newTableWindow();
    if (!t) {
        platform().message(QStringLiteral("Error displaying results in table!"));
        store_.exitRUN = true;
        setStatusText(kOperationPanel, QString());
        return;
    }
    t->Modified = true;
    t->empty = false;
    store_.RFBusy = true;
    setSpinsEnabled(false);
    setBusyCursor(true);
    const engine::NumberFormat fmt = numberFormat();
    try {
        t->setGridSize(static_cast<std::int32_t>(row), static_cast<std::int32_t>(col));
        setStatusText(kSizePanel1, QStringLiteral("Row count: %1").arg(row));
        setStatusText(kSizePanel2, QStringLiteral("Column count %1").arg(col));
        t->StringGrid1->setColWidth(0, 80);
        table::fillResultHeader(store_, fmt, t->grid());
        for (std::uint32_t s = 0; s <= store_.ntime; ++s) {
            platform().processEvents();
            table::fillResultRow(store_, fmt, s, t->grid());
        }
        t->gridChanged();
    } catch (const std::exception&) {
        // The rows filled so far stay in the window.
        t->gridChanged();
        platform().message(QStringLiteral("Error displaying results in table!"));
        store_.exitRUN = true;
        store_.RFBusy = false;
        setSpinsEnabled(true);
        setBusyCursor(false);
        setStatusText(kOperationPanel, QString());
        return;
    }
    // A scheme run asks here: it has no file dialog of its own.
    if (files.saveresults && (resultsFileAsked_ || resultsFileMayBeWritten())) {
        setStatusText(kOperationPanel, QStringLiteral("Saving results to file..."));
        platform().processEvents();
        t->PathName = files.storefile;
        t->Save();
    }
    t->empty = false;
    t->Toolbarmanagement();
    store_.RFBusy = false;
    setSpinsEnabled(true);
    setBusyCursor(false);
    setStatusText(kOperationPanel, QString());
}

bool tsimform::resultsFileMayBeWritten() {
    // Asks about the file the results will really be written to.
    const QString target = QString::fromStdString(table::withTableExtension(files.storefile.toStdString()));
    // Looked at, not opened: a named pipe would wait for a writer.
    if (!QFileInfo::exists(target)) return true;
    const auto answer = platform().question(QStringLiteral("File exists: \"%1\"! Replace?").arg(target),
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning);
    return answer == QMessageBox::Yes;
}

// ---------------------------------------------------------------- routed commands

template <class F>
void tsimform::routed(F command, bool checkReady) {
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
    if (ChildWindow* a = activechild())
        a->printWindow();
    else
        printFrame();
}

void tsimform::printFrame() {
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

void tsimform::exporttotextClick() {
    routed([](ChildWindow& w) { w.exportToText(); });
}
void tsimform::ExporttoexcelClick() {
    routed([](ChildWindow& w) { w.exportToExcel(); });
}
void tsimform::exporttocsvClick() {
    routed([](ChildWindow& w) { w.exportToCsv(); });
}
void tsimform::saotoanboClick() {
    routed([](ChildWindow& w) { w.copyAll(); }, false);
}

void tsimform::findbuttonclick() {
    if (!Ready()) return;
    FindDialog1->move(200, 300);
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
    if (ChildWindow* a = activechild()) a->find(FindDialog1->request());
}

void tsimform::replacedialog1find() {
    if (ChildWindow* a = activechild()) a->replaceFind(ReplaceDialog1->request());
}

void tsimform::replacedialog1replace() {
    if (ChildWindow* a = activechild()) a->replaceReplace(ReplaceDialog1->request(), false);
}

void tsimform::replacedialog1replaceall() {
    if (ChildWindow* a = activechild()) a->replaceReplace(ReplaceDialog1->request(), true);
}

void tsimform::fontbuttonclick() {
    if (!Ready()) return;
    ChildWindow* a = activechild();
    if (!a) FontDialog1 = font();
    const auto chosen = platform().font(FontDialog1);
    if (!chosen) return;
    FontDialog1 = *chosen;
    if (a) {
        a->applyFont(*chosen);
        return;
    }
    // The frame's font and the application's menu, hint, caption and message fonts.
    setFont(*chosen);
    menuBar()->setFont(*chosen);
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
    files.cancel = true;
    platform().exec(*DefineFileIO);
    if (files.cancel) return;
    // Looked at, not opened: a named pipe would wait for a writer.
    if (!stream::fileExists(platform::fsName(files.modelfile))) {
        platform().message(QStringLiteral("Can not read model file!"));
        return;
    }
    if (files.saveresults && !resultsFileMayBeWritten()) files.saveresults = false;
    store_.exitRUN = false;
    store_.modelfile = files.modelfile.toStdString();
    resultsFileAsked_ = true;
    engine_.readtextmodel();
    resultsFileAsked_ = false;
    if (!store_.exitRUN) {
        store_.run = true;
        enableDrawGraphCommands();
        return;
    }
    showMistakeLine(files.modelfile);
}

void tsimform::graph1click() {
    if (const auto* command = ChildWindowRegistry::instance().command(QStringLiteral("graph1click"))) (*command)(*this);
}

void tsimform::multirun1click() {
    if (const auto* command = ChildWindowRegistry::instance().command(QStringLiteral("multirun1click")))
        (*command)(*this);
}

void tsimform::graphbttnclick() {
    if (Ready()) graph1click();
}

void tsimform::spinedit1change() { spinChanged(1); }
void tsimform::spinedit2change() { spinChanged(2); }

void tsimform::spinChanged(int spin) {
    QSpinBox* changed = spin == 1 ? SpinEdit1 : SpinEdit2;
    QSpinBox* other = spin == 1 ? SpinEdit2 : SpinEdit1;
    const int value = changed->value();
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
    const int type = active ? active->openFilterIndex() : platform::kTypeAllFiles;
    const auto choice = openDialog(type, QStringLiteral("Open file"), openDialogFileName_);
    if (!choice) return;
    const QString path = choice->path;
    const QString ext = lowerExtension(path);
    static const QStringList known = {QStringLiteral(".bmp"), QStringLiteral(".stm"), QStringLiteral(".vec"),
                                      QStringLiteral(".ptm"), QStringLiteral(".txt"), QStringLiteral(".tbl")};
    // Kinds beyond these (models of other tools) open through their registry entry.
    const bool added = ChildWindowRegistry::instance().forOpenExtension(ext) != nullptr;
    if (!known.contains(ext) && !added) {
        const QList<ChildWindow*> list = childWindows();
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (QMdiSubWindow* sub = subOf(*it)) sub->close();
        menucuasocon(0);
        platform().processEvents();
        if (!childWindows().isEmpty()) {
            platform().message(QStringLiteral("Please close all the child windows and reopen!"));
            return;
        }
        WebBrowser1->showFile(path);
        updateBrowserPane();
        return;
    }
    const auto* kind = ChildWindowRegistry::instance().forOpenExtension(ext);
    if (!kind) return;
    if (active && active->kind() == kind->kind)
        active->reopen(path);
    else
        openIntoNewWindow(kind->kind, path);
}

void tsimform::createAndOpen(const QString& kind, int fileType, bool activateAfter) {
    if (!Ready()) return;
    const auto choice = openDialog(fileType, QStringLiteral("Open file"), QString());
    if (!choice) return;
    ChildWindow* w = createChild(kind);
    if (!w) return;
    createopenerror_ = false;
    w->openFile(choice->path);
    if (createopenerror_) {
        if (QMdiSubWindow* sub = subOf(w)) sub->close();
        return;
    }
    if (activateAfter) w->FormActivate();
}

void tsimform::newtextwindowclick() {
    if (Ready()) createChild(QStringLiteral("text"));
}

void tsimform::newopentextwindowclick() {
    if (!Ready()) return;
    const auto choice = openDialog(platform::kTypeTextModel, QStringLiteral("Open file"), QString());
    if (!choice) return;
    openIntoNewWindow(QStringLiteral("text"), choice->path);
}

void tsimform::newgraphwindowclick() {
    if (!Ready()) return;
    phaseortime_.clear();
    createChild(QStringLiteral("graph"));
}

void tsimform::newopengraphwindowclick() { createAndOpen(QStringLiteral("graph"), platform::kTypeGraph, true); }

void tsimform::NewSchemaWindowClick() {
    if (Ready()) createChild(QStringLiteral("scheme"));
}

void tsimform::NewOpenSchemaWindowClick() { createAndOpen(QStringLiteral("scheme"), platform::kTypeScheme, false); }

void tsimform::newtablewindowclick() {
    if (!Ready()) return;
    if (table::TResultsForm* t = newTableWindow()) t->numberCells();
}

void tsimform::newopentablewindowclick() { createAndOpen(QStringLiteral("table"), platform::kTypeTable, true); }

// ---------------------------------------------------------------- child windows menu

void tsimform::cascade2click() { mdiArea->cascadeSubWindows(); }

void tsimform::tile2click() { mdiArea->tileSubWindows(); }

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
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->showMinimized();
}

void tsimform::dangcuasoClick() {
    for (QMdiSubWindow* sub : mdiArea->subWindowList(QMdiArea::CreationOrder)) sub->showNormal();
}

void tsimform::next2click() { mdiArea->activateNextSubWindow(); }

void tsimform::previous1click() { mdiArea->activatePreviousSubWindow(); }

void tsimform::close2click() {
    if (!Ready()) return;
    if (QMdiSubWindow* sub = subOf(activechild())) sub->close();
    postRequest(kCloseChildRequest);
}

void tsimform::closeall2click() {
    if (!Ready()) return;
    const QList<ChildWindow*> list = childWindows();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (QMdiSubWindow* sub = subOf(*it)) sub->close();
    setStatusText(kSizePanel1, QString());
    postRequest(kCloseChildRequest);
}

void tsimform::exit2click() {
    if (Ready()) close();
}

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
    WebBrowser1->showFile(helpDocumentPath());
    closeall2click();
    updateBrowserPane();
}

void tsimform::sysinfo1click() { platform().exec(*ComputerInfo); }

void tsimform::about1click() { platform().exec(*AboutBox); }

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
