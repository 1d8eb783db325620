/*
 * Builds the element dialogs that the scheme windows show on a double-click. The state and
 * intermediate dialogs share FormulaDialog's layout: name fields, a formula box with a keypad and
 * a function list, and the two influence lists. The constant dialog builds its own smaller form.
 * Each setValues copies an ElementDialogValues into the controls, and getValues copies back only
 * the editable text fields. Keypad keys, function entries and influencing names reach the formula
 * through the system clipboard. FormulaDialog's event filter records in mytab the field code of
 * the last tracked control pressed, and keeps the formula's selection while the formula is
 * unfocused, so a later paste replaces it.
 */
#include "scheme/gui/element_forms.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/platform.h"
#include "scheme/element_edit.h"

namespace quelta::scheme {

namespace {

// QString::fromStdString and toStdString both use UTF-8, so names with non-ASCII letters survive
// the trip between the values and the controls.
QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// A pixel size rather than a point size keeps the keypad captions the same height on every screen
// resolution.
QFont keypadFont(const char* face) {
    QFont f(QString::fromLatin1(face));
    f.setPixelSize(13);
    return f;
}

// The object names given here and in the helpers below let the controls be looked up by name with
// findChild.
QLabel* label(QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QListWidget* list(QWidget* parent, const char* name) {
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// "Close" ends the dialog with OK; the edits are taken however it closes.
QPushButton* makeCloseButton(QDialog* dialog, const char* name) {
    auto* b = new QPushButton(QStringLiteral("Close"), dialog);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefault(true);
    QObject::connect(b, &QPushButton::clicked, dialog, &QDialog::accept);
    return b;
}

// A label above the widget it names.
QVBoxLayout* titled(QLabel* title, QWidget* w) {
    auto* box = new QVBoxLayout;
    box->setSpacing(2);
    box->addWidget(title);
    box->addWidget(w);
    return box;
}

// The dialog font set here reaches only children without a font of their own; the keypad keys set
// theirs explicitly and keep it.
void fixedDialog(QDialog* d, const char* name, const char* caption, int width, int height) {
    d->setObjectName(QString::fromLatin1(name));
    d->setWindowTitle(QString::fromUtf8(caption));
    d->setModal(true);
    d->setFont(elementDialogFont());
    d->setFixedSize(width, height);
}

// Only the first selected line counts; with none selected the result is empty, which every caller
// treats as nothing to insert.
QString selectedLine(const QListWidget& l) {
    const QList<QListWidgetItem*> items = l.selectedItems();
    return items.isEmpty() ? QString() : items.front()->text();
}

}  // namespace

QFont elementDialogFont() {
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(16);
    return f;
}

// WindowText colours the labels and Text colours the edits and lists, so every piece of text in
// the dialog takes the new colour.
void setDialogTextColor(QDialog& dialog, const QColor& color) {
    QPalette p = dialog.palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    dialog.setPalette(p);
}

// Clearing first matters because the dialogs are reused: lines from the previous element would
// otherwise stay in the list.
void setListLines(QListWidget& l, const std::vector<std::string>& lines) {
    l.clear();
    for (const auto& line : lines) l.addItem(qs(line));
}

// ------------------------------------------------------------- FormulaDialog

FormulaDialog::FormulaDialog(const Layout& layout, QWidget* parent)
    : QDialog(parent), formulaCode_(layout.formulaCode) {
    TenYeuTo = edit(this, "TenYeuTo");
    TenBien = edit(this, "TenBien");
    STT = edit(this, "STT");
    // The order is shown only; getValues never reads it back.
    STT->setReadOnly(true);
    QLabel* Label1 = label(this, "Label1", layout.elementLabel);
    QLabel* Label2 = label(this, "Label2", layout.variableLabel);
    QLabel* Label3 = label(this, "Label3", layout.orderLabel);
    // topGrid_ stays a member so TstateForm can add its initial-value row (row 2) below these two
    // rows.
    topGrid_ = new QGridLayout;
    topGrid_->addWidget(Label1, 0, 0);
    topGrid_->addWidget(TenYeuTo, 0, 1, 1, 3);
    topGrid_->addWidget(Label2, 1, 0);
    topGrid_->addWidget(TenBien, 1, 1);
    topGrid_->addWidget(Label3, 1, 2);
    topGrid_->addWidget(STT, 1, 3);
    // With stretches 3 and 1, spare width goes three parts to the name column for every one part
    // to the order column.
    topGrid_->setColumnStretch(1, 3);
    topGrid_->setColumnStretch(3, 1);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    formula_ = edit(GroupBox1, layout.formulaName);
    QLabel* formulaLabel = label(GroupBox1, layout.formulaLabelName, layout.formulaLabel);

    // The keypad, in three rows: signs and logic, the conditional words and
    // comparisons, the digits.
    auto* keys = new QGridLayout;
    keys->setSpacing(3);
    int column = 0;
    for (std::size_t i = 0; i < std::size(kKeypad); ++i) {
        const KeypadKey& k = kKeypad[i];
        // The column restarts at 0 whenever a key's row differs from the previous key's. For
        // example, after row-0 keys in columns 0, 1 and 2, the first row-1 key lands in column 0.
        // This assumes kKeypad lists its keys grouped by row.
        column = i > 0 && kKeypad[i - 1].row != k.row ? 0 : column;
        QPushButton* b = key(k);
        // These keys use the layout's own face: "MS Sans Serif" in the state dialog and "Arial
        // Narrow" in the intermediate one.
        if (k.ownFont) b->setFont(keypadFont(layout.andFont));
        keys->addWidget(b, k.row, column++);
    }

    HamSo = list(GroupBox1, "HamSo");
    QLabel* functionsLabel = label(GroupBox1, layout.functionsLabelName, "Functions");
    auto* keypadAndFunctions = new QHBoxLayout;
    keypadAndFunctions->addLayout(keys, 4);
    keypadAndFunctions->addLayout(titled(functionsLabel, HamSo), 1);
    auto* frame = new QVBoxLayout(GroupBox1);
    frame->addLayout(titled(formulaLabel, formula_));
    frame->addLayout(keypadAndFunctions);

    influencedBy_ = list(this, layout.influencedByName);
    influences_ = list(this, layout.influencesName);
    QLabel* byLabel = label(this, layout.influencedByLabelName, "Being influenced by");
    QLabel* toLabel = label(this, layout.influencesLabelName, "Elements to be influenced");
    auto* lists = new QHBoxLayout;
    lists->addLayout(titled(byLabel, influencedBy_));
    lists->addLayout(titled(toLabel, influences_));

    close_ = makeCloseButton(this, layout.closeName);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close_);

    auto* main = new QVBoxLayout(this);
    main->addLayout(topGrid_);
    main->addWidget(GroupBox1, 3);
    main->addLayout(lists, 2);
    main->addLayout(buttons);

    connect(HamSo, &QListWidget::itemDoubleClicked, this, &FormulaDialog::HamSoDblClick);
    HamSo->installEventFilter(this);
    // HamSo is filtered for its key presses and formula_ for its focus changes; both also reach
    // the mytab tracking only if passed to track.
    formula_->installEventFilter(this);
    // A selection remembered from before a new text means nothing in it.
    connect(formula_, &QLineEdit::textChanged, this, [this] { savedSelection_.reset(); });

    // The controls whose mouse-down mytab remembers; the background, the
    // labels, the frame and the influenced list count as "none".
    track(TenYeuTo, kElementNameField);
    track(TenBien, kVariableNameField);
    track(STT, layout.orderCode);
    track(formula_, layout.formulaCode);
    track(this, kNoField);
    track(GroupBox1, kNoField);
    // A press on a list lands on its viewport rather than on the list itself, so the viewport is
    // the widget tracked.
    track(influences_->viewport(), kNoField);
    for (QLabel* l : findChildren<QLabel*>()) track(l, kNoField);
}

QPushButton* FormulaDialog::key(const KeypadKey& k) {
    auto* b = new QPushButton(QLatin1String(k.caption), GroupBox1);
    b->setObjectName(QLatin1String(k.name));
    b->setFont(keypadFont("MS Sans Serif"));
    b->setAutoDefault(false);
    b->setMinimumWidth(24);
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The lambda holds a reference into kKeypad, so that array must live at least as long as the
    // button.
    connect(b, &QPushButton::clicked, this, [this, &k] { keypadClick(k); });
    return b;
}

void FormulaDialog::track(QWidget* w, int code) {
    tracked_.insert(w, code);
    w->installEventFilter(this);
}

// The filter only observes: it always returns the base class's answer, so each event still reaches
// its widget.
bool FormulaDialog::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A press on an untracked widget, such as a keypad key, the function list or the
            // influenced-by list, leaves mytab unchanged. So clicking the formula and then a key
            // still counts as a click on the formula.
            if (auto it = tracked_.constFind(watched); it != tracked_.constEnd()) mytab = *it;
            break;
        case QEvent::KeyPress:
            // Any character key does what a double-click does, then reaches the list.
            if (watched == HamSo && !static_cast<QKeyEvent*>(event)->text().isEmpty()) HamSoKeyPress();
            break;
        case QEvent::FocusOut:
            if (watched == formula_ && formula_->hasSelectedText())
                savedSelection_ = std::pair{formula_->selectionStart(), static_cast<int>(formula_->selectedText().size())};
            break;
        case QEvent::FocusIn:
            // Back in the field, the user's own cursor and selection count, so the saved selection
            // is dropped.
            if (watched == formula_) savedSelection_.reset();
            break;
        default: break;
    }
    return QDialog::eventFilter(watched, event);
}

void FormulaDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormActivate runs after the base showEvent, so every showing, including a dialog shown again
    // after a refused name, starts with the focus on the element name.
    FormActivate();
}

void FormulaDialog::FormActivate() { TenYeuTo->setFocus(); }

void FormulaDialog::insertText(const QString& text) {
    // This overwrites whatever the user had on the clipboard before pasteFormula is called.
    platform::current().clipboard()->setText(text);
    pasteFormula();
}

void FormulaDialog::pasteIntoFormula() {
    // The saved selection is restored only when the formula is unfocused, so QLineEdit::insert
    // replaces the selected text. Resetting it afterwards makes the next insert go in at the
    // cursor.
    if (!formula_->hasFocus() && savedSelection_)
        formula_->setSelection(savedSelection_->first, savedSelection_->second);
    savedSelection_.reset();
    formula_->insert(platform::current().clipboard()->text());
}

void FormulaDialog::takeFont(const QFont& font) { setFont(font); }

void FormulaDialog::takeFontColor(const QColor& color) { setDialogTextColor(*this, color); }

void FormulaDialog::keypadClick(const KeypadKey& k) { insertText(QLatin1String(k.inserts)); }

void FormulaDialog::HamSoDblClick() {
    const QString entry = selectedLine(*HamSo);
    if (entry.isEmpty()) return;
    // The line as shown is turned into the text to insert by functionInsertText before it is
    // pasted.
    insertText(qs(functionInsertText(ss(entry))));
}

void FormulaDialog::HamSoKeyPress() { HamSoDblClick(); }

void FormulaDialog::insertInfluencingName() {
    const QString line = selectedLine(*influencedBy_);
    if (line.isEmpty()) return;
    // The influencing line is turned into the name to insert by influenceInsertText.
    insertText(qs(influenceInsertText(ss(line))));
}

// ---------------------------------------------------------------- TstateForm

namespace {

// The state dialog's fields after the names: the initial value, the order, the formula.
constexpr int kInitialValueField = 2;
// The last two values are the codes mytab records for the order field and the formula: 3 and 4
// here. The intermediate dialog has no initial value, so its codes follow the variable name.
constexpr FormulaDialog::Layout kStateLayout{
    "Element name", "Variable name", "Order", "Congthuc", "Label10", "Formula of change rate ", "Label5",
    "BiTDboiBox", "Label6", "Tacdonglen", "Label7", "Ok", "MS Sans Serif", kInitialValueField + 1,
    kInitialValueField + 2};

// The intermediate dialog's: the order, the formula.
constexpr FormulaDialog::Layout kVarLayout{
    "Element name:", "Variable name:", "Order:", "CongThuc", "Label8", "Formula of intermediate variable:",
    "Label7", "BiTDBoiBox", "Label5", "TacDongLen", "Label6", "Button1", "Arial Narrow",
    FormulaDialog::kVariableNameField + 1, FormulaDialog::kVariableNameField + 2};

}  // namespace

TstateForm::TstateForm(QWidget* parent) : FormulaDialog(kStateLayout, parent) {
    // This runs after FormulaDialog has built its controls, so the caption, fixed size and dialog
    // font apply to the finished form.
    fixedDialog(this, "TstateForm", "Quelta - Information on State Element", 544, 481);
    Giatribandau = edit(this, "Giatribandau");
    QLabel* Label4 = label(this, "Label4", "Initial value");
    topGrid_->addWidget(Label4, 2, 0);
    topGrid_->addWidget(Giatribandau, 2, 1);
    track(Giatribandau, kInitialValueField);
    track(Label4, kNoField);
    // The aliases name the same widgets as the base members, so code using either name edits the
    // same control.
    Congthuc = formula_;
    BiTDboiBox = influencedBy_;
    Tacdonglen = influences_;
    Ok = close_;
    connect(BiTDboiBox, &QListWidget::itemDoubleClicked, this, &TstateForm::BiTDboiBoxDblClick);
}

void TstateForm::pasteto() {
    // A paste goes into the formula only when a press on the formula was the last tracked click;
    // otherwise it does nothing.
    if (formulaClickedLast()) pasteIntoFormula();
}

void TstateForm::BiTDboiBoxDblClick() { insertInfluencingName(); }

// The order field and all three lists are filled here, but getValues reads back only the two
// names, the initial value and the formula.
void TstateForm::setValues(const ElementDialogValues& v) {
    TenYeuTo->setText(qs(v.TenYeuTo));
    TenBien->setText(qs(v.TenBien));
    STT->setText(qs(v.STT));
    Giatribandau->setText(qs(v.Giatribandau));
    Congthuc->setText(qs(v.Congthuc));
    setListLines(*HamSo, v.HamSo);
    setListLines(*BiTDboiBox, v.BiTDBoiBox);
    setListLines(*Tacdonglen, v.TacDongLen);
}

// STT and the list values in v are left as they were.
void TstateForm::getValues(ElementDialogValues& v) const {
    v.TenYeuTo = ss(TenYeuTo->text());
    v.TenBien = ss(TenBien->text());
    v.Giatribandau = ss(Giatribandau->text());
    v.Congthuc = ss(Congthuc->text());
}

// ------------------------------------------------------------------ TVarForm

TVarForm::TVarForm(QWidget* parent) : FormulaDialog(kVarLayout, parent) {
    // The intermediate dialog keeps only the base rows; it has no initial-value field.
    fixedDialog(this, "TVarForm", "Quelta - Information on Intermediate Element", 535, 481);
    CongThuc = formula_;
    BiTDBoiBox = influencedBy_;
    TacDongLen = influences_;
    Button1 = close_;
    connect(BiTDBoiBox, &QListWidget::itemDoubleClicked, this, &TVarForm::BiTDBoiBoxDblClick);
}

void TVarForm::PasteTo() {
    if (formulaClickedLast()) pasteIntoFormula();
}

void TVarForm::BiTDBoiBoxDblClick() { insertInfluencingName(); }

void TVarForm::setValues(const ElementDialogValues& v) {
    TenYeuTo->setText(qs(v.TenYeuTo));
    TenBien->setText(qs(v.TenBien));
    STT->setText(qs(v.STT));
    CongThuc->setText(qs(v.Congthuc));
    setListLines(*HamSo, v.HamSo);
    setListLines(*BiTDBoiBox, v.BiTDBoiBox);
    setListLines(*TacDongLen, v.TacDongLen);
}

void TVarForm::getValues(ElementDialogValues& v) const {
    v.TenYeuTo = ss(TenYeuTo->text());
    v.TenBien = ss(TenBien->text());
    // Only the two names and the formula are read; the order and the lists are left as they were
    // in v.
    v.Congthuc = ss(CongThuc->text());
}

// ---------------------------------------------------------------- TConstForm

TConstForm::TConstForm(QWidget* parent) : QDialog(parent) {
    fixedDialog(this, "TConstForm", "Quelta - Information on Constant Element", 434, 313);
    TenYeuTo = edit(this, "TenYeuTo");
    TenHang = edit(this, "TenHang");
    Value = edit(this, "Value");
    sothutu = edit(this, "sothutu");
    // The order is shown only and is never read back.
    sothutu->setReadOnly(true);
    TacDongLen = list(this, "TacDongLen");
    Button1 = makeCloseButton(this, "Button1");

    auto* grid = new QGridLayout;
    grid->addWidget(label(this, "Label1", "Element name"), 0, 0);
    grid->addWidget(TenYeuTo, 0, 1, 1, 3);
    grid->addWidget(label(this, "Label2", "Constant name:"), 1, 0);
    grid->addWidget(TenHang, 1, 1);
    grid->addWidget(label(this, "Label6", "Order:"), 1, 2);
    grid->addWidget(sothutu, 1, 3);
    grid->addWidget(label(this, "Label5", "Value:"), 2, 0);
    grid->addWidget(Value, 2, 1);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(titled(label(this, "Label3", "Elements to be influenced"), TacDongLen), 1);
    main->addLayout(buttons);
}

void TConstForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TConstForm::FormActivate() { TenYeuTo->setFocus(); }

// The constant dialog reuses the shared fields: TenBien holds the constant name and Giatribandau
// holds its value.
void TConstForm::setValues(const ElementDialogValues& v) {
    TenYeuTo->setText(qs(v.TenYeuTo));
    TenHang->setText(qs(v.TenBien));
    sothutu->setText(qs(v.STT));
    Value->setText(qs(v.Giatribandau));
    setListLines(*TacDongLen, v.TacDongLen);
}

// The element name, constant name and value are read back; the order and the influence list are
// left as they were in v.
void TConstForm::getValues(ElementDialogValues& v) const {
    v.TenYeuTo = ss(TenYeuTo->text());
    v.TenBien = ss(TenHang->text());
    v.Giatribandau = ss(Value->text());
}

}  // namespace quelta::scheme
