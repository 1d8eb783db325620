/*
 * Builds the three-page draw-graph dialog in code and wires its widgets to handlers. graphdlg
 * fills and resets it from the model store. The time page moves names between DSTimeList and
 * VeList using the selections kept in ToPass and Pass21. The phase and sensitivity pages copy the
 * selected name, held in the shared SensiStr, into EditY, EditX or SelName. The keypad puts a
 * character on the clipboard and pastes it into the sensitivity field the user last picked, which
 * eventFilter records in LastClick. OK and Cancel only close the dialog with accept or reject.
 */
#include "graph/gui/TGraphForm.h"

#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "graph/graph_data.h"
#include "platform/platform.h"

namespace quelta::graph {

namespace {

// Every arrow button starts disabled; a selection in its list enables it.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setMinimumSize(36, 28);
    b->setEnabled(false);
    return b;
}

QListWidget* list(QWidget* parent, const char* name, QAbstractItemView::SelectionMode mode) {
    auto* l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setSelectionMode(mode);
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

}  // namespace

TGraphForm::TGraphForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TGraphForm"));
    setWindowTitle(QStringLiteral("Quelta - Draw Graph"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The pages are built before the connects below, which dereference the widget pointers these
    // calls set.
    TimeGr = makeTimePage();
    PhaseGr = makePhasePage();
    Sensitivity = makeSensitivityPage();
    PageControl1->addTab(TimeGr, QStringLiteral("Time Graph"));
    PageControl1->addTab(PhaseGr, QStringLiteral("Phase Graph"));
    PageControl1->addTab(Sensitivity, QStringLiteral("Sensitivity Analysis"));

    OKButton = new QPushButton(QStringLiteral("Draw"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    GroupBox2 = new QGroupBox(QStringLiteral("Conduct Sensitivity Analysis"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    SensiYes = new QRadioButton(QStringLiteral("Yes"), GroupBox2);
    SensiYes->setObjectName(QStringLiteral("SensiYes"));
    SensiNo = new QRadioButton(QStringLiteral("No"), GroupBox2);
    SensiNo->setObjectName(QStringLiteral("SensiNo"));
    // No is the default, and several handlers fall back to it.
    SensiNo->setChecked(true);
    auto* sensiLayout = new QHBoxLayout(GroupBox2);
    sensiLayout->addWidget(SensiYes);
    sensiLayout->addWidget(SensiNo);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(OKButton);
    bottom->addWidget(CancelButton);
    bottom->addStretch();
    bottom->addWidget(GroupBox2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(bottom);
    resize(439, 352);

    // Selection changes, not clicks, so keyboard selection also updates ToPass and Pass21;
    // setNames blocks these signals while it rebuilds a list.
    connect(DSTimeList, &QListWidget::itemSelectionChanged, this, &TGraphForm::DSTimeListClick);
    connect(VeList, &QListWidget::itemSelectionChanged, this, &TGraphForm::VeListClick);
    // A double click moves just that item, whatever else is selected.
    connect(DSTimeList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { DSTimeListDblClick(item->text()); });
    connect(VeList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { VeListDblClick(item->text()); });
    connect(pass12Bttn, &QToolButton::clicked, this, &TGraphForm::pass12BttnClick);
    connect(PassBttn, &QToolButton::clicked, this, &TGraphForm::PassBttnClick);
    connect(Pass21Bttn, &QToolButton::clicked, this, &TGraphForm::Pass21BttnClick);
    connect(DSPhaseList, &QListWidget::itemSelectionChanged, this, &TGraphForm::DSPhaseListClick);
    connect(YBttn, &QToolButton::clicked, this, &TGraphForm::YBttnClick);
    connect(XBttn, &QToolButton::clicked, this, &TGraphForm::XBttnClick);
    connect(DSSensiList, &QListWidget::itemSelectionChanged, this, &TGraphForm::DSSensiListClick);
    connect(SelButton, &QToolButton::clicked, this, &TGraphForm::SelButtonClick);
    connect(SensiYes, &QRadioButton::clicked, this, &TGraphForm::SensiYesClick);
    connect(OKButton, &QPushButton::clicked, this, &TGraphForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TGraphForm::CancelButtonClick);
    // Each sensitivity field has its spaces stripped on every change and reports its mouse presses
    // to eventFilter for the keypad.
    for (QLineEdit* e : {SelName, SelMin, SelMax, SelStep}) {
        connect(e, &QLineEdit::textChanged, this, [this, e] { sensitivityTextChange(e); });
        e->installEventFilter(this);
    }
}

QWidget* TGraphForm::makeTimePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TimeGr"));
    Label3 = new QLabel(QStringLiteral("List of Variables:"), page);
    Label4 = new QLabel(QStringLiteral("Selected Variables"), page);
    // Extended selection lets several names move in one step.
    DSTimeList = list(page, "DSTimeList", QAbstractItemView::ExtendedSelection);
    VeList = list(page, "VeList", QAbstractItemView::ExtendedSelection);
    pass12Bttn = speedButton(page, "pass12Bttn", QStringLiteral("→"), QStringLiteral("Move right"));
    PassBttn = speedButton(page, "PassBttn", QStringLiteral("⇄"), QStringLiteral("Exchange"));
    Pass21Bttn = speedButton(page, "Pass21Bttn", QStringLiteral("←"), QStringLiteral("Move left"));
    GroupBox1 = new QGroupBox(QStringLiteral("Scale"), page);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    IndividualScaleBttn = new QRadioButton(QStringLiteral("Individual Scale"), GroupBox1);
    IndividualScaleBttn->setObjectName(QStringLiteral("IndividualScaleBttn"));
    IndividualScaleBttn->setChecked(true);
    CommonScaleBttn = new QRadioButton(QStringLiteral("Common Scale"), GroupBox1);
    CommonScaleBttn->setObjectName(QStringLiteral("CommonScaleBttn"));
    auto* scale = new QHBoxLayout(GroupBox1);
    scale->addWidget(IndividualScaleBttn);
    scale->addWidget(CommonScaleBttn);
    XAxisGroup = new QGroupBox(QStringLiteral("x axis"), page);
    XAxisGroup->setObjectName(QStringLiteral("XAxisGroup"));
    XStepsBttn = new QRadioButton(QStringLiteral("calculation steps"), XAxisGroup);
    XStepsBttn->setObjectName(QStringLiteral("XStepsBttn"));
    XStepsBttn->setChecked(true);
    XTimeBttn = new QRadioButton(QStringLiteral("model time"), XAxisGroup);
    XTimeBttn->setObjectName(QStringLiteral("XTimeBttn"));
    auto* axis = new QHBoxLayout(XAxisGroup);
    axis->addWidget(XStepsBttn);
    axis->addWidget(XTimeBttn);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pass12Bttn);
    buttons->addWidget(PassBttn);
    buttons->addWidget(Pass21Bttn);
    buttons->addStretch();
    auto* g = new QGridLayout(page);
    g->addWidget(Label3, 0, 0);
    g->addWidget(Label4, 0, 2);
    g->addWidget(DSTimeList, 1, 0);
    g->addLayout(buttons, 1, 1);
    g->addWidget(VeList, 1, 2);
    g->addWidget(GroupBox1, 2, 0, 1, 3);
    g->addWidget(XAxisGroup, 3, 0, 1, 3);
    return page;
}

QWidget* TGraphForm::makePhasePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PhaseGr"));
    Label5 = new QLabel(QStringLiteral("List of Variables"), page);
    // Single selection, so the handler's selected.front() is the only selected name.
    DSPhaseList = list(page, "DSPhaseList", QAbstractItemView::SingleSelection);
    YBttn = speedButton(page, "YBttn", QStringLiteral("→ Y"), QStringLiteral("Vertical axis"));
    XBttn = speedButton(page, "XBttn", QStringLiteral("→ X"), QStringLiteral("Horizontal axis"));
    EditY = edit(page, "EditY");
    EditX = edit(page, "EditX");

    auto* axes = new QGridLayout;
    axes->addWidget(YBttn, 0, 0);
    axes->addWidget(new QLabel(QStringLiteral("Y"), page), 0, 1);
    axes->addWidget(EditY, 0, 2);
    axes->addWidget(XBttn, 1, 0);
    axes->addWidget(new QLabel(QStringLiteral("X"), page), 1, 1);
    axes->addWidget(EditX, 1, 2);
    axes->setRowStretch(2, 1);
    auto* g = new QGridLayout(page);
    g->addWidget(Label5, 0, 0);
    g->addWidget(DSPhaseList, 1, 0);
    g->addLayout(axes, 1, 1);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    return page;
}

QWidget* TGraphForm::makeSensitivityPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Sensitivity"));
    Label6 = new QLabel(QStringLiteral("List of Parameters"), page);
    Label7 = new QLabel(QStringLiteral("Selected Parameter"), page);
    DSSensiList = list(page, "DSSensiList", QAbstractItemView::SingleSelection);
    SelButton = speedButton(page, "SelButton", QStringLiteral("→"), QStringLiteral("Select parameter"));
    SelName = edit(page, "SelName");
    SelMin = edit(page, "SelMin");
    SelMax = edit(page, "SelMax");
    SelStep = edit(page, "SelStep");

    // Builds one keypad button whose caption is the character it types.
    auto key = [this, page](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(QLatin1String(name));
        // The box being typed into keeps its caret and selection.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedWidth(30);
        connect(b, &QPushButton::clicked, this, [this, caption] { keypadClick(caption); });
        return b;
    };
    bay = key("bay", QStringLiteral("7"));
    tam = key("tam", QStringLiteral("8"));
    chin = key("chin", QStringLiteral("9"));
    bon = key("bon", QStringLiteral("4"));
    nam = key("nam", QStringLiteral("5"));
    sau = key("sau", QStringLiteral("6"));
    mot = key("mot", QStringLiteral("1"));
    hai = key("hai", QStringLiteral("2"));
    ba = key("ba", QStringLiteral("3"));
    khong = key("khong", QStringLiteral("0"));
    // The comma key types a point; keypadClick swaps it.
    phay = key("phay", QStringLiteral(","));
    phay->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* keypad = new QGridLayout;
    keypad->setSpacing(2);
    QPushButton* rows[3][3] = {{bay, tam, chin}, {bon, nam, sau}, {mot, hai, ba}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) keypad->addWidget(rows[r][c], r, c);
    keypad->addWidget(khong, 3, 0);
    // The comma key spans rows 2 and 3 of the fourth column, beside 3 and 0.
    keypad->addWidget(phay, 2, 3, 2, 1);

    auto* fields = new QGridLayout;
    fields->addWidget(Label7, 0, 0, 1, 2);
    fields->addWidget(SelName, 1, 0, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Min-Value:"), page), 2, 0);
    fields->addWidget(SelMin, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("Max-Value:"), page), 3, 0);
    fields->addWidget(SelMax, 3, 1);
    fields->addWidget(new QLabel(QStringLiteral("Step"), page), 4, 0);
    fields->addWidget(SelStep, 4, 1);
    fields->addLayout(keypad, 5, 0, 1, 2, Qt::AlignHCenter);
    SensiOverlay = new QCheckBox(QStringLiteral("Draw every run on one graph"), page);
    SensiOverlay->setObjectName(QStringLiteral("SensiOverlay"));
    fields->addWidget(SensiOverlay, 6, 0, 1, 2);
    // The empty last row takes the spare height, keeping the fields at the top.
    fields->setRowStretch(7, 1);

    auto* g = new QGridLayout(page);
    g->addWidget(Label6, 0, 0);
    g->addWidget(DSSensiList, 1, 0);
    g->addWidget(SelButton, 1, 1, Qt::AlignTop);
    g->addLayout(fields, 1, 2);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(2, 1);
    return page;
}

// Every item's text, in list order.
QStringList TGraphForm::names(const QListWidget* list) {
    QStringList l;
    for (int i = 0; i < list->count(); ++i) l << list->item(i)->text();
    return l;
}

void TGraphForm::setNames(QListWidget* list, const engine::ArrayOfStr& names) {
    // A rebuilt list is no click of the user's.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const auto& n : names) list->addItem(QString::fromStdString(n));
}

// Names come out in list order, not in the order they were clicked.
engine::ArrayOfStr TGraphForm::selectedNames(const QListWidget* list) {
    engine::ArrayOfStr l;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) l.push_back(list->item(i)->text().toStdString());
    return l;
}

// Resets the whole dialog for a store: all three lists refilled, the selected list emptied, the
// text fields cleared and No checked.
void TGraphForm::graphdlg(const engine::ModelStore& store) {
    const DialogLists lists = graphdlgLists(store);
    setNames(DSSensiList, lists.DSSensiList);
    setNames(DSPhaseList, lists.DSPhaseList);
    setNames(DSTimeList, lists.DSTimeList);
    setNames(VeList, {});
    // Clearing a sensitivity field also runs sensitivityTextChange through textChanged, which
    // checks No as well.
    for (QLineEdit* e : {EditX, EditY, SelName, SelMin, SelMax, SelStep}) e->clear();
    SensiNo->setChecked(true);
}

// ---------------------------------------------------------------- time page

void TGraphForm::DSTimeListClick() {
    // Each selection change replaces ToPass; an empty selection returns before touching the
    // buttons.
    ToPass = selectedNames(DSTimeList);
    if (ToPass.empty()) return;
    pass12Bttn->setEnabled(true);
    // Exchange is enabled only once both lists have a pending selection.
    if (Pass21Bttn->isEnabled()) PassBttn->setEnabled(true);
}

void TGraphForm::VeListClick() {
    Pass21 = selectedNames(VeList);
    if (Pass21.empty()) return;
    Pass21Bttn->setEnabled(true);
    if (pass12Bttn->isEnabled()) PassBttn->setEnabled(true);
}

// Replaces ToPass with this one name before moving it.
void TGraphForm::DSTimeListDblClick(const QString& name) {
    ToPass = {name.toStdString()};
    pass12BttnClick();
}

void TGraphForm::VeListDblClick(const QString& name) {
    Pass21 = {name.toStdString()};
    Pass21BttnClick();
}

void TGraphForm::moveRight() {
    engine::ArrayOfStr from, to;
    // The widgets hold the only copy of the lists, so they are read back as strings.
    for (const QString& n : names(DSTimeList)) from.push_back(n.toStdString());
    for (const QString& n : names(VeList)) to.push_back(n.toStdString());
    BufferArray = from;
    moveNames(from, to, ToPass);
    // setNames blocks signals, so rebuilding DSTimeList does not rerun DSTimeListClick and
    // overwrite ToPass.
    setNames(DSTimeList, from);
    setNames(VeList, to);
}

void TGraphForm::moveLeft() {
    engine::ArrayOfStr from, to;
    for (const QString& n : names(VeList)) from.push_back(n.toStdString());
    for (const QString& n : names(DSTimeList)) to.push_back(n.toStdString());
    BufferArray = from;
    moveNames(from, to, Pass21);
    setNames(VeList, from);
    setNames(DSTimeList, to);
}

void TGraphForm::pass12BttnClick() {
    moveRight();
    pass12Bttn->setEnabled(false);
    PassBttn->setEnabled(false);
    // Cleared so the moved names are no longer pending for a later exchange.
    ToPass.clear();
}

void TGraphForm::Pass21BttnClick() {
    moveLeft();
    Pass21Bttn->setEnabled(false);
    PassBttn->setEnabled(false);
    Pass21.clear();
}

// Right first, then left: moveLeft removes only the Pass21 names, so names just moved right stay
// there. Example: left {a, b}, right {x}, ToPass {a}, Pass21 {x} ends with left {b, x} and right
// {a}.
void TGraphForm::PassBttnClick() {
    moveRight();
    moveLeft();
    pass12Bttn->setEnabled(false);
    PassBttn->setEnabled(false);
    Pass21Bttn->setEnabled(false);
}

// ---------------------------------------------------------------- phase page

void TGraphForm::DSPhaseListClick() {
    const auto selected = selectedNames(DSPhaseList);
    if (selected.empty()) return;
    // SensiStr is shared with the sensitivity list, so the last selection on either page is the
    // one copied.
    SensiStr = QString::fromStdString(selected.front());
    YBttn->setEnabled(true);
    XBttn->setEnabled(true);
}

// Copies whatever SensiStr holds, which may come from the sensitivity page if that list was used
// last.
void TGraphForm::YBttnClick() { EditY->setText(SensiStr); }

void TGraphForm::XBttnClick() { EditX->setText(SensiStr); }

// ---------------------------------------------------------------- sensitivity page

void TGraphForm::DSSensiListClick() {
    const auto selected = selectedNames(DSSensiList);
    if (selected.empty()) return;
    SensiStr = QString::fromStdString(selected.front());
    SelButton->setEnabled(true);
}

void TGraphForm::SelButtonClick() { SelName->setText(SensiStr); }

// A mouse press on any of the four fields makes it the keypad's target; a key press counts only
// for SelStep. The base filter still runs, so the fields get every event.
bool TGraphForm::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool key = event->type() == QEvent::KeyPress;
    if (watched == SelName && press) LastClick = kSelName;
    if (watched == SelMin && press) LastClick = kSelMin;
    if (watched == SelMax && press) LastClick = kSelMax;
    if (watched == SelStep && (press || key)) LastClick = kSelStep;
    return QDialog::eventFilter(watched, event);
}

void TGraphForm::sensitivityTextChange(QLineEdit* edit) {
    QString text = edit->text();
    if (text.contains(QLatin1Char(' '))) {
        // The caret stays after the same character.
        const int before = edit->cursorPosition();
        // Spaces before the caret are counted before they are removed: "1 2 3" with the caret at 5
        // becomes "123" with the caret at 3.
        const int caret = before - static_cast<int>(text.left(before).count(QLatin1Char(' ')));
        text.remove(QLatin1Char(' '));
        // Blocked so setText does not run this handler again.
        const QSignalBlocker quiet(edit);
        edit->setText(text);
        edit->setCursorPosition(caret);
    }
    // Emptying any sensitivity field switches the analysis back to No.
    if (text.isEmpty()) SensiNo->setChecked(true);
}

void TGraphForm::keypadClick(const QString& character) {
    // The keypad's comma is typed as a decimal point.
    const QString put = character == QLatin1String(",") ? QStringLiteral(".") : character;
    // The character goes through the system clipboard and replaces whatever it held.
    if (QClipboard* c = platform::current().clipboard()) c->setText(put);
    PasteToLastEdit();
}

void TGraphForm::PasteToLastEdit() {
    QLineEdit* target = nullptr;
    // With LastClick naming none of the four fields, nothing is pasted.
    switch (LastClick) {
        case kSelName: target = SelName; break;
        case kSelMin: target = SelMin; break;
        case kSelMax: target = SelMax; break;
        case kSelStep: target = SelStep; break;
        default: return;
    }
    const QClipboard* c = platform::current().clipboard();
    if (!c) return;
    // Replaces the selection at the caret, as a paste does.
    target->insert(c->text());
}

// Yes stays checked only when all four fields hold text; otherwise No is checked again.
void TGraphForm::SensiYesClick() {
    for (const QLineEdit* e : {SelName, SelMax, SelMin, SelStep}) {
        if (e->text().isEmpty()) {
            SensiNo->setChecked(true);
            return;
        }
    }
}

// Only closes the dialog as accepted; it reads none of the fields.
void TGraphForm::OKButtonClick() { accept(); }

void TGraphForm::CancelButtonClick() { reject(); }

}  // namespace quelta::graph
