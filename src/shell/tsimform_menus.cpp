// The main window's actions, menus, tool bar and status bar. The kinds of
// child window bring their create menus and their commands
// (platform/window_kind.h); the rest is the frame's own.
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QSpinBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>

#include "shell/icons.h"
#include "shell/tsimform.h"

namespace quelta::shell {

using platform::ChildWindow;
using platform::ChildWindowKind;
using platform::CommandEnabled;
using platform::KindCommand;

namespace {

// The smallest width in pixels of each status panel, by panel number, with one entry for each of
// the platform::kStatusPanelCount panels; createStatusBar uses them as minimums, so a longer text
// widens a panel instead of being cut.
constexpr int kPanelWidths[platform::kStatusPanelCount] = {180, 120, 120, 120};
// Both size boxes accept values from -2,000,000 to 2,000,000.
constexpr int kSpinLimit = 2'000'000;
constexpr int kToolIconSize = 24;
constexpr int kSpeedBarWidth = 110;
constexpr int kSpinWidth = 80;

// The main menus the frame has itself, in their order; the kinds' create
// menus come between "File" and "Execute".
const QString kFileMenu = QStringLiteral("File");
// addKindCommands matches a KindCommand's menu field against a menu's title, so renaming either
// caption moves or drops the kinds' commands that name it.
const QString kExecuteMenu = QStringLiteral("Execute");

}  // namespace

// The registry's filters() gets this list together with a flag that is false for the open dialog
// and true for the save dialog.
std::vector<platform::FileFilter> tsimform::ownFilters() {
    return {{platform::kTypeAllFiles, QStringLiteral("All file types (*.*)")}};
}

QStringList tsimform::openFilters() const { return kinds_.filters(ownFilters(), false); }

QStringList tsimform::saveFilters() const { return kinds_.filters(ownFilters(), true); }

// Must run before createMenus and createToolBar, because the action pointers it fills have no
// initial value; the tool buttons must also exist before addKindCommand searches for them by
// objectName.
void tsimform::createActions() {
    // Each action is parented to the frame so that tests can find it by objectName; a shortcut is
    // set only when one is given, and the slot is a member pointer connected to triggered.
    auto action = [this](const char* name, const QString& text, auto slot, const QKeySequence& key = {}) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // The reference to the member pointer lets the loop below assign each new action straight into
    // its field.
    struct Button {
        QAction*& action;
        const char* name;
        const char* icon;
        const char* hint;
        void (tsimform::*slot)();
    };
    // The tool buttons, from the left.
    const Button buttons[] = {
        {OpenButton, "OpenButton", "open", "Open a file", &tsimform::openbuttonclick},
        {SaveButton, "SaveButton", "save", "Save file", &tsimform::savebuttonclick},
        {SelectallButton, "SelectallButton", "selectall", "Select all", &tsimform::selectallbuttonclick},
        {FindButton, "FindButton", "find", "Find", &tsimform::findbuttonclick},
        {ReplaceButton, "ReplaceButton", "replace", "Find and Replace", &tsimform::replacebuttonclick},
        {FontButton, "FontButton", "font", "Font", &tsimform::fontbuttonclick},
        {ColorButton, "ColorButton", "color", "Color", &tsimform::colorbuttonclick},
        {PrintButton, "PrintButton", "print", "Print active child window", &tsimform::printbuttonclick},
        {PrinterSetupButton, "PrinterSetupButton", "printersetup", "Setup printer",
         &tsimform::printersetupbuttonclick},
        {CutButton, "CutButton", "cut", "Cut", &tsimform::cutbuttonclick},
        {DeleteButton, "DeleteButton", "delete", "Delete", &tsimform::deletebuttonclick},
        {PasteButton, "PasteButton", "paste", "Paste", &tsimform::pastebuttonclick},
        {UndoButton, "UndoButton", "undo", "Undo", &tsimform::undobuttonclick},
        {CopyButton, "CopyButton", "copy", "Copy", &tsimform::copybuttonclick},
        {ClearButton, "ClearButton", "clear", "Erase without undo", &tsimform::clearbuttonclick},
        {RunButton, "RunButton", "run", "Run a saved text format model", &tsimform::runbuttonclick},
        // Runs the command a kind offers for it (Draw Graph).
        {GraphBttn, "GraphBttn", "graph", "Draw a graph", nullptr},
    };
    // Each button uses its hint as its text, tool tip and status tip; its icon comes from toolIcon
    // by the short name.
    for (const Button& b : buttons) {
        const QString hint = QLatin1String(b.hint);
        b.action = new QAction(toolIcon(QLatin1String(b.icon)), hint, this);
        b.action->setObjectName(QLatin1String(b.name));
        b.action->setToolTip(hint);
        b.action->setStatusTip(hint);
        // GraphBttn has no slot here; its only triggered handler comes from addKindCommand, when a
        // kind's command names it as its tool button.
        if (b.slot) connect(b.action, &QAction::triggered, this, b.slot);
    }

    cascade2 = action("cascade2", QStringLiteral("Cascade"), &tsimform::cascade2click);
    tile2 = action("tile2", QStringLiteral("Tile"), &tsimform::tile2click);
    arrangeicons2 = action("arrangeicons2", QStringLiteral("Arrange Icons"), &tsimform::arrangeicons2click);
    dangbieutuong = action("dangbieutuong", QStringLiteral("Bring All to Icon"), &tsimform::dangbieutuongClick);
    dangcuaso = action("dangcuaso", QStringLiteral("Bring All to Window"), &tsimform::dangcuasoClick);
    next2 = action("next2", QStringLiteral("Next"), &tsimform::next2click);
    previous1 = action("previous1", QStringLiteral("Previous"), &tsimform::previous1click);
    close2 = action("close2", QStringLiteral("Close Active Child Window"), &tsimform::close2click);
    closeall2 = action("closeall2", QStringLiteral("Close All Child Windows"), &tsimform::closeall2click);
    exit2 = action("exit2", QStringLiteral("Exit"), &tsimform::exit2click);

    // Each menu item shares its slot with the matching tool button, so the two behave the same;
    // F2, F3 and F4 reach Save, Open and Save as from anywhere in the frame.
    Open1 = action("Open1", QStringLiteral("Open"), &tsimform::openbuttonclick, QKeySequence(Qt::Key_F3));
    Save1 = action("Save1", QStringLiteral("Save"), &tsimform::savebuttonclick, QKeySequence(Qt::Key_F2));
    Luvotp1 = action("Luvotp1", QStringLiteral("Save as"), &tsimform::Luvotp1Click, QKeySequence(Qt::Key_F4));
    PrinterSetup1 = action("PrinterSetup1", QStringLiteral("Setup Printer"), &tsimform::printersetupbuttonclick);
    Print1 = action("Print1", QStringLiteral("Print"), &tsimform::printbuttonclick);

    // Execute > Run has its own slot, runmodel1click, separate from the Run tool button's
    // runbuttonclick.
    Runmodel1 = action("Runmodel1", QStringLiteral("Run"), &tsimform::runmodel1click);
    Contents1 = action("Contents1", QStringLiteral("Content"), &tsimform::Contents1Click, QKeySequence(Qt::Key_F1));
    sysinfo1 = action("sysinfo1", QStringLiteral("Computer Info"), &tsimform::sysinfo1click,
                      QKeySequence(Qt::Key_F11));
    about1 = action("about1", QStringLiteral("About Author"), &tsimform::about1click, QKeySequence(Qt::Key_F12));
}

// The menu bar reads, from left to right: Child Windows, File, each kind's menu, Execute, then
// Help. Child Windows is refilled through fillWindowMenu each time it is about to open.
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

    QMenu* file = menuBar()->addMenu(kFileMenu);
    file->addActions({Open1, Save1, Luvotp1});
    // The kind commands whose menu is "File" go between Save as and the printer items.
    addKindCommands(*file);
    file->addSeparator();
    file->addActions({PrinterSetup1, Print1});
    // Called between File and Execute so the kinds' create menus sit between those two.
    addKindMenus();
    QMenu* execute = menuBar()->addMenu(kExecuteMenu);
    execute->addAction(Runmodel1);
    addKindCommands(*execute);
    // Added after the kind commands, so the precision item always ends the Execute menu.
    addPrecisionItem(*execute);
    menuBar()->addMenu(QStringLiteral("Help"))->addActions({Contents1, sysinfo1, about1});
}

// A kind with an empty menu caption gets no menu and no create commands. Each kind's menu gets two
// create items named from the kind, then any of its commands whose menu equals that caption.
void tsimform::addKindMenus() {
    for (const ChildWindowKind& k : kinds_.kinds()) {
        if (k.menu.isEmpty()) continue;
        QMenu* menu = menuBar()->addMenu(k.menu);
        // The lambdas capture a copy of the kind word, not a reference into the registry.
        const QString kind = k.kind;
        QAction* create = menu->addAction(QStringLiteral("Create New Window"));
        create->setObjectName(k.createName);
        connect(create, &QAction::triggered, this, [this, kind] { createWindowClick(kind); });
        QAction* createOpen = menu->addAction(QStringLiteral("Create New Window/Open"));
        createOpen->setObjectName(k.createOpenName);
        connect(createOpen, &QAction::triggered, this, [this, kind] { createOpenWindowClick(kind); });
        addKindCommands(*menu);
    }
}

// The commands the kinds put into `menu` (matched by its caption), in the
// order of the kinds.
void tsimform::addKindCommands(QMenu& menu) {
    // Commands are added in the order of the kinds, and then in each kind's command order.
    for (const ChildWindowKind& k : kinds_.kinds())
        for (const KindCommand& c : k.commands)
            if (c.menu == menu.title()) addKindCommand(menu, k, c);
}

// Only Always commands start enabled. WhileActive commands are switched by setMenuCommandsEnabled
// and AfterRun commands by enableDrawGraphCommands, both through the kindActions_ entry recorded
// here.
QAction* tsimform::addKindCommand(QMenu& menu, const ChildWindowKind& kind, const KindCommand& c) {
    QAction* a = menu.addAction(c.caption);
    a->setObjectName(c.objectName);
    a->setEnabled(c.enabled == CommandEnabled::Always);
    kindActions_.push_back({kind.kind, c.enabled, a});
    // At trigger time the kind is looked up again by its word, and every command with this
    // objectName is run. If the kind is no longer registered, nothing happens.
    connect(a, &QAction::triggered, this, [this, kindWord = kind.kind, objectName = c.objectName] {
        const ChildWindowKind* k = kinds_.byKind(kindWord);
        if (!k) return;
        for (const KindCommand& command : k->commands)
            if (command.objectName == objectName) runKindCommand(*k, command);
    });
    // A command without a tool button has only its menu item.
    if (c.toolButton.isEmpty()) return a;
    // The tool button runs the same command after the busy check.
    if (auto* button = findChild<QAction*>(c.toolButton, Qt::FindDirectChildrenOnly)) {
        // The button gets its own kindActions_ entry with the same rule, so later switches reach
        // both the menu item and the button.
        button->setEnabled(a->isEnabled());
        kindActions_.push_back({kind.kind, c.enabled, button});
        // The button checks Ready first and then triggers the menu item, which goes through
        // runKindCommand and its own check when checkReady is set.
        connect(button, &QAction::triggered, this, [a, this] {
            if (Ready()) a->trigger();
        });
    }
    return a;
}

// run always gets the frame. onActive runs only when an active child exists and is of this kind.
// With no child, or a child of another kind, run has already happened but onActive is skipped.
void tsimform::runKindCommand(const ChildWindowKind& kind, const KindCommand& c) {
    if (c.checkReady && !Ready()) return;
    if (c.run) c.run(*this);
    if (!c.onActive) return;
    if (ChildWindow* a = activechild(); a && a->kind() == kind.kind) c.onActive(*a);
}

// Only the WhileActive entries of the named kind change; Always and AfterRun entries keep their
// state.
void tsimform::setMenuCommandsEnabled(const QString& kind, bool on) {
    for (const KindAction& k : kindActions_)
        if (k.kind == kind && k.enabled == CommandEnabled::WhileActive) k.action->setEnabled(on);
}

// Enables the AfterRun menu items and tool buttons of every kind at once; nothing here disables
// them again.
void tsimform::enableDrawGraphCommands() {
    for (const KindAction& k : kindActions_)
        if (k.enabled == CommandEnabled::AfterRun) k.action->setEnabled(true);
}

// Beyond the four-decimal arithmetic of the model language: runs in double
// precision, for models brought from tools that compute so.
void tsimform::addPrecisionItem(QMenu& execute) {
    execute.addSeparator();
    DoublePrecision1 = execute.addAction(QStringLiteral("Double-Precision Arithmetic"));
    DoublePrecision1->setObjectName(QStringLiteral("DoublePrecision1"));
    DoublePrecision1->setCheckable(true);
    // QAction::toggled fires both on a click and on setChecked. The refresh below emits it only
    // when the state changes, and then it writes back the value it just read.
    connect(DoublePrecision1, &QAction::toggled, this, [this](bool on) {
        store().arithmetic = on ? engine::Arithmetic::Double : engine::Arithmetic::FourDecimal;
    });
    // An imported model switches it on: the item shows the store's arithmetic.
    connect(&execute, &QMenu::aboutToShow, this,
            [this] { DoublePrecision1->setChecked(store().arithmetic == engine::Arithmetic::Double); });
}

// The groups follow the order of the buttons in createActions, with separators between them. The
// speed bar, Draw Graph and the size panel come last.
void tsimform::createToolBar() {
    Panel2 = addToolBar(QStringLiteral("Tools"));
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setMovable(false);
    Panel2->setIconSize(QSize(kToolIconSize, kToolIconSize));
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

    // The speed bar starts disabled at top speed, platform::kTopSpeed, with 0 as its slowest end.
    TrackBar1 = new QSlider(Qt::Horizontal, Panel2);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, platform::kTopSpeed);
    TrackBar1->setValue(platform::kTopSpeed);
    TrackBar1->setEnabled(false);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setFixedWidth(kSpeedBarWidth);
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
    // Both boxes share the range and width; only their names and hints differ.
    auto spin = [spinPanel](const QString& name, const QString& hint) {
        auto* s = new QSpinBox(spinPanel);
        s->setObjectName(name);
        s->setRange(-kSpinLimit, kSpinLimit);
        s->setToolTip(hint);
        s->setFixedWidth(kSpinWidth);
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
    // Left to right: the Y scale, the height box, the X scale, the width box.
    for (QWidget* item : {static_cast<QWidget*>(YScale), static_cast<QWidget*>(SpinEdit1),
                          static_cast<QWidget*>(XScale), static_cast<QWidget*>(SpinEdit2)})
        spinLayout->addWidget(item);
    spinPanelAction_ = Panel2->addWidget(spinPanel);
    // valueChanged is emitted for programmatic setValue calls as well as user edits, so each call
    // reaches its box's slot.
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &tsimform::spinedit1change);
    connect(SpinEdit2, &QSpinBox::valueChanged, this, &tsimform::spinedit2change);
}

void tsimform::createStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    // StatusPanels[i] holds panel i, named StatusPanel0 onward, and the panels are laid out in
    // index order from left to right.
    for (int i = 0; i < platform::kStatusPanelCount; ++i) {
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

}  // namespace quelta::shell
