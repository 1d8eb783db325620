/*
 * Shows a listed element's two-row value grid in a modal dialog and edits the shared ValueGrid in
 * place. ValueGridModel presents the grid to a QTableView. ValueCellDelegate writes each keystroke
 * into the model and reports typed characters beforehand, so the grid can record an undo state
 * first. Button, spin, checkbox and clipboard handlers each call one grid operation and then
 * showGrid, which reloads the table and resyncs the length spin, the three flags and Undo. The
 * insert, delete and copy column buttons first run a small modal spin dialog. Pasting asks the
 * grid for a plan, may ask the user whether to grow, then applies the plan.
 */
#include "scheme/gui/list_function_form.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "platform/platform.h"
#include "scheme/element_edit.h"
#include "scheme/gui/element_forms.h"

namespace quelta::scheme {

namespace {

// Conversions between std::string and QString go through UTF-8, the encoding
// QString::fromStdString and toStdString use.
QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// The clipboard as plain text, empty when it holds none (paste1), and replaced by a text (copy1).
QString paste1() { return platform::current().clipboard()->text(); }
// Replaces the whole clipboard text. Both the copy-columns and the copy-all buttons end here.
void copy1(const QString& text) { platform::current().clipboard()->setText(text); }

// Column dialog spin limits beyond the core's floors.
constexpr int kColumnSpinMax = 10000;

// The range is set before the value, so the starting value is clamped into the range.
QSpinBox* spin(QWidget* parent, const char* name, int minimum, int maximum, int value) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(minimum, maximum);
    s->setValue(value);
    return s;
}

// A small centred dialog of two labelled spins with OK and Cancel.
void columnDialog(QDialog* d, const char* name, const char* caption, const char* firstLabel, QSpinBox* first,
                  const char* secondLabel, QSpinBox* second, QPushButton*& ok, QPushButton*& cancel) {
    // Both buttons are wired to accept and reject. Callers compare exec's result with
    // QDialog::Accepted and read the spins only when it is Accepted.
    d->setObjectName(QString::fromLatin1(name));
    d->setWindowTitle(QString::fromUtf8(caption));
    d->setModal(true);
    ok = new QPushButton(QStringLiteral("OK"), d);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), d);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8(firstLabel), first);
    form->addRow(QString::fromUtf8(secondLabel), second);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(d);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // A fixed size constraint makes the dialog exactly as large as its rows need and stops the
    // user resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Sets a spin to what its change rule made of its value.
void holdSpin(QSpinBox* s, int held) {
    // Runs inside a valueChanged slot. Writing a different value emits valueChanged again and
    // re-enters the same change slot with the held value. The guard skips the write when the rule
    // kept the value.
    if (s->value() != held) s->setValue(held);
}

}  // namespace

// ------------------------------------------------------------ ValueGridModel

ValueGridModel::ValueGridModel(ValueGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

// Always two rows for a top-level index. Child indices have no rows, as a flat table needs.
int ValueGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

int ValueGridModel::columnCount(const QModelIndex& parent) const {
    // One column per listed value. The count is read from the grid on every call, so a reload
    // picks up any new length.
    return parent.isValid() ? 0 : grid_.FlistLength();
}

QVariant ValueGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    // The grid is 1-based and takes the column before the row. Row 0 and column 0 hold the labels.
    // For example, view cell (row 1, column 3) reads grid cell (4, 2).
    return qs(grid_.cell(index.column() + 1, index.row() + 1));
}

bool ValueGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const std::string text = ss(value.toString());
    // Unchanged text returns true with no write and no dataChanged. So re-committing the same text
    // neither touches the grid nor re-evaluates the Undo button.
    if (grid_.cell(index.column() + 1, index.row() + 1) == text) return true;
    grid_.setCell(index.column() + 1, index.row() + 1, text);
    // The dataChanged signal feeds the form's handler that enables or disables Undo from
    // grid_.undo0().
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags ValueGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant ValueGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Column titles come from grid row 0 and row titles from grid column 0. Both shift the 0-based
    // section by one.
    if (orientation == Qt::Horizontal) return qs(grid_.cell(section + 1, 0));
    return qs(grid_.cell(0, section + 1));
}

void ValueGridModel::reload() {
    // An empty reset. The grid has already changed, and the reset makes views query the counts,
    // cells and headers again, including a new column count.
    beginResetModel();
    endResetModel();
}

// Only vertical header section 1, the second row's label, is refreshed. This is the one header the
// caller updates after TenBienChange.
void ValueGridModel::labelsChanged() { emit headerDataChanged(Qt::Vertical, 1, 1); }

// --------------------------------------------------------- ValueCellDelegate

QWidget* ValueCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    // Only QLineEdit editors get the key filter and per-keystroke commits. Any other editor type
    // is returned as created.
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // createEditor is const, but the filter and the signal receiver must be a non-const QObject,
    // hence the cast.
    auto* self = const_cast<ValueCellDelegate*>(this);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->installEventFilter(self);
        // Every textEdited commits at once, so the grid holds the partial text while the cell is
        // still being edited, not only when editing ends.
        connect(line, &QLineEdit::textEdited, self, [self, line] { emit self->commitData(line); });
    }
    return editor;
}

bool ValueCellDelegate::eventFilter(QObject* editor, QEvent* event) {
    // Before the key reaches the editor, so the snapshot is the grid without it.
    if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->text().isEmpty()) emit characterTyped();
    // Keys without text, such as arrows, Tab and modifiers, emit nothing. The event is always
    // passed on, so the editor still receives it.
    return QStyledItemDelegate::eventFilter(editor, event);
}

// -------------------------------------------------------------- TChenCotForm

TChenCotForm::TChenCotForm(QWidget* parent) : QDialog(parent) {
    // The column count and the "after column" position both start at 0. Range checks beyond these
    // limits come from ChenCotValues' change rules.
    SoCotCanChen = spin(this, "SoCotCanChen", 0, kMaxListLength, 0);
    ChenVaoSauCot = spin(this, "ChenVaoSauCot", 0, kMaxListLength, 0);
    columnDialog(this, "TChenCotForm", "Quelta - Chèn cột", "Số cột cần chèn", SoCotCanChen, "Chèn vào sau cột số",
                 ChenVaoSauCot, OKButton, CancelButton);
    connect(SoCotCanChen, &QSpinBox::valueChanged, this, &TChenCotForm::SoCotCanChenChange);
    connect(ChenVaoSauCot, &QSpinBox::valueChanged, this, &TChenCotForm::ChenVaoSauCotChange);
}

ChenCotValues TChenCotForm::values() const { return {SoCotCanChen->value(), ChenVaoSauCot->value()}; }

// The spins' current pair is passed through ChenCotValues' rule for this field, and only the
// changed field is written back.
void TChenCotForm::SoCotCanChenChange() {
    ChenCotValues v = values();
    v.SoCotCanChenChange();
    holdSpin(SoCotCanChen, v.SoCotCanChen);
}

void TChenCotForm::ChenVaoSauCotChange() {
    ChenCotValues v = values();
    v.ChenVaoSauCotChange();
    holdSpin(ChenVaoSauCot, v.ChenVaoSauCot);
}

// --------------------------------------------------------------- TXoaCotForm

TXoaCotForm::TXoaCotForm(QWidget* parent) : QDialog(parent) {
    SoCotCanXoa = spin(this, "SoCotCanXoa", 0, kMaxListLength, 0);
    // The delete dialog starts from column 1, because there is no column 0 to delete from.
    XoaTuCot = spin(this, "XoaTuCot", 1, kColumnSpinMax, 1);
    columnDialog(this, "TXoaCotForm", "Quelta-Xoá cột", "Số cột cần xoá", SoCotCanXoa, "Xoá từ cột", XoaTuCot,
                 OKButton, CancelButton);
    connect(SoCotCanXoa, &QSpinBox::valueChanged, this, &TXoaCotForm::SoCotCanXoaChange);
    connect(XoaTuCot, &QSpinBox::valueChanged, this, &TXoaCotForm::XoaTuCotChange);
}

XoaCotValues TXoaCotForm::values() const { return {SoCotCanXoa->value(), XoaTuCot->value()}; }

void TXoaCotForm::SoCotCanXoaChange() {
    XoaCotValues v = values();
    v.SoCotCanXoaChange();
    holdSpin(SoCotCanXoa, v.SoCotCanXoa);
}

void TXoaCotForm::XoaTuCotChange() {
    XoaCotValues v = values();
    v.XoaTuCotChange();
    holdSpin(XoaTuCot, v.XoaTuCot);
}

// -------------------------------------------------------------------- TForm1

TForm1::TForm1(QWidget* parent) : QDialog(parent) {
    // The copy dialog has no change rules. Its values are checked only by grid_.copyColumnsText.
    SoCotCanSao = spin(this, "SoCotCanSao", 0, kColumnSpinMax, 0);
    SaoTuCot = spin(this, "SaoTuCot", 1, kColumnSpinMax, 1);
    columnDialog(this, "TForm1", "Quelta - Copy Column", "Number of Column to be copied:", SoCotCanSao,
                 "Begin From Column", SaoTuCot, OKButton, CancelButton);
}

SaoCotValues TForm1::values() const { return {SoCotCanSao->value(), SaoTuCot->value()}; }

// --------------------------------------------------------- TListFunctionForm

TListFunctionForm::TListFunctionForm(ValueGrid& grid, QWidget* parent) : QDialog(parent), grid_(grid) {
    // The dialog works on the caller's grid by reference. The grid must outlive the dialog.
    setObjectName(QStringLiteral("TListFunctionForm"));
    setWindowTitle(QStringLiteral("Quelta - Information on Listed Element "));
    setModal(true);
    setFont(elementDialogFont());
    // Resizable, never smaller than its contents need: the flags' texts and
    // both grid rows stay readable in any font.
    setSizeGripEnabled(true);

    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto button = [](QWidget* parent, const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), parent);
        b->setObjectName(QString::fromLatin1(name));
        // No push button becomes the dialog's default, so Enter in a cell or a field never fires
        // Copy, Delete, Insert or Undo.
        b->setAutoDefault(false);
        return b;
    };
    TenYeuTo = edit("TenYeuTo");
    TenBien = edit("TenBien");
    STT = edit("STT");
    // The order number can be shown but not edited, and getValues never reads it back.
    STT->setReadOnly(true);
    auto* names = new QGridLayout;
    names->addWidget(new QLabel(QStringLiteral("Element name"), this), 0, 0);
    names->addWidget(TenYeuTo, 0, 1, 1, 3);
    names->addWidget(new QLabel(QStringLiteral("Variable name:"), this), 1, 0);
    names->addWidget(TenBien, 1, 1);
    names->addWidget(new QLabel(QStringLiteral("Order:"), this), 1, 2);
    names->addWidget(STT, 1, 3);
    names->setColumnStretch(1, 3);
    names->setColumnStretch(3, 1);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label8 = new QLabel(QStringLiteral("Listed values"), GroupBox1);
    Label8->setObjectName(QStringLiteral("Label8"));
    SaoCotBttn = button(GroupBox1, "SaoCotBttn", "Copy column");
    XoaBttn = button(GroupBox1, "XoaBttn", "Delete column");
    ChenBttn = button(GroupBox1, "ChenBttn", "Insert column");
    undobttn = button(GroupBox1, "undobttn", "Undo");
    // Undo starts disabled. showGrid and the key and data handlers set it from grid_.undo0().
    undobttn->setEnabled(false);

    model_ = new ValueGridModel(grid_, this);
    FValue = new QTableView(GroupBox1);
    FValue->setObjectName(QStringLiteral("FValue"));
    FValue->setModel(model_);
    // The delegate is parented to the table and is deleted with it.
    auto* delegate = new ValueCellDelegate(FValue);
    FValue->setItemDelegate(delegate);
    // A contiguous selection gives one rectangle, and its top-left cell is where selectionAnchor
    // puts a paste.
    FValue->setSelectionMode(QAbstractItemView::ContiguousSelection);
    FValue->setSelectionBehavior(QAbstractItemView::SelectItems);
    FValue->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                            QAbstractItemView::EditKeyPressed);
    FValue->horizontalHeader()->setDefaultSectionSize(64);
    FValue->horizontalHeader()->setSectionsClickable(false);
    FValue->verticalHeader()->setSectionsClickable(false);
    FValue->setCornerButtonEnabled(false);
    // Both rows always in view, the horizontal scroll bar below them.
    FValue->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FValue->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FValue->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font height plus 12 pixels, fixed so that the table's fixed height fits
    // exactly two rows.
    FValue->verticalHeader()->setDefaultSectionSize(FValue->fontMetrics().height() + 12);
    // Height is the header, two fixed rows, the always-on horizontal scroll bar, two frame widths,
    // and 4 pixels of slack. A font change after construction does not recompute it.
    FValue->setFixedHeight(FValue->horizontalHeader()->sizeHint().height() +
                             2 * FValue->verticalHeader()->defaultSectionSize() +
                             FValue->horizontalScrollBar()->sizeHint().height() + 2 * FValue->frameWidth() + 4);
    // FValueKeyPress runs on a typed character before the editor applies it, so the grid can
    // record its state ahead of the edit.
    connect(delegate, &ValueCellDelegate::characterTyped, this, &TListFunctionForm::FValueKeyPress);
    // An edit that changed a cell may make Undo available.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { undobttn->setEnabled(grid_.undo0()); });

    const QIcon pasteIcon = style()->standardIcon(QStyle::SP_DialogOpenButton);
    const QIcon copyIcon = style()->standardIcon(QStyle::SP_DialogSaveButton);
    Pastebttn = new QToolButton(GroupBox1);
    Pastebttn->setObjectName(QStringLiteral("Pastebttn"));
    Pastebttn->setIcon(pasteIcon);
    Pastebttn->setToolTip(QStringLiteral("Paste from clipboard"));
    PasteLabel = new QLabel(QStringLiteral("Paste from clipboard"), GroupBox1);
    PasteLabel->setObjectName(QStringLiteral("PasteLabel"));
    // A mouse release on either label does what its tool button does, through eventFilter.
    PasteLabel->installEventFilter(this);
    Copybttn = new QToolButton(GroupBox1);
    Copybttn->setObjectName(QStringLiteral("Copybttn"));
    Copybttn->setIcon(copyIcon);
    Copybttn->setToolTip(QStringLiteral("Copy all to clipboard"));
    copylabel = new QLabel(QStringLiteral("Copy all to clipboard"), GroupBox1);
    copylabel->setObjectName(QStringLiteral("copylabel"));
    copylabel->installEventFilter(this);

    GroupBox2 = new QGroupBox(QStringLiteral("Calculation of missing values"), GroupBox1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    TruocKB = new QCheckBox(QStringLiteral("Before first listed element"), GroupBox2);
    TruocKB->setObjectName(QStringLiteral("TruocKB"));
    TrongKB = new QCheckBox(QStringLiteral("Between listed elements"), GroupBox2);
    TrongKB->setObjectName(QStringLiteral("TrongKB"));
    SauKB = new QCheckBox(QStringLiteral("After last listed element"), GroupBox2);
    SauKB->setObjectName(QStringLiteral("SauKB"));
    auto* flags = new QVBoxLayout(GroupBox2);
    flags->addWidget(TruocKB);
    flags->addWidget(TrongKB);
    flags->addWidget(SauKB);

    FlistLength = new QSpinBox(GroupBox1);
    FlistLength->setObjectName(QStringLiteral("FlistLength"));
    // The range limits are kMinListLength to kMaxListLength. showGrid writes the grid's own length
    // back, with signals blocked.
    FlistLength->setRange(kMinListLength, kMaxListLength);
    // Only a finished number counts: an intermediate value on the way to the
    // one typed would cut off (and empty) columns.
    FlistLength->setKeyboardTracking(false);

    auto* columnButtons = new QHBoxLayout;
    columnButtons->addWidget(SaoCotBttn);
    columnButtons->addWidget(XoaBttn);
    columnButtons->addWidget(ChenBttn);
    columnButtons->addWidget(undobttn);
    auto* clip = new QGridLayout;
    clip->addWidget(Pastebttn, 0, 0);
    clip->addWidget(PasteLabel, 0, 1);
    clip->addWidget(Copybttn, 1, 0);
    clip->addWidget(copylabel, 1, 1);
    clip->setColumnStretch(1, 1);
    auto* length = new QHBoxLayout;
    auto* Label4 = new QLabel(QStringLiteral("Number of listed values:"), GroupBox1);
    Label4->setObjectName(QStringLiteral("Label4"));
    length->addWidget(Label4);
    length->addWidget(FlistLength);
    length->addStretch();
    auto* below = new QHBoxLayout;
    below->addLayout(clip, 1);
    below->addWidget(GroupBox2, 1);
    auto* frame = new QVBoxLayout(GroupBox1);
    frame->addWidget(Label8);
    frame->addLayout(columnButtons);
    frame->addWidget(FValue);
    frame->addLayout(below);
    frame->addLayout(length);

    TacDongLen = new QListWidget(this);
    TacDongLen->setObjectName(QStringLiteral("TacDongLen"));
    TacDongLen->setMinimumHeight(60);
    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter finishes a number of values or a cell; it must not close the dialog.
    Button1->setAutoDefault(false);
    auto* Label6 = new QLabel(QStringLiteral("Elements being influenced"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    auto* bottom = new QHBoxLayout;
    auto* influenced = new QVBoxLayout;
    influenced->addWidget(Label6);
    influenced->addWidget(TacDongLen);
    bottom->addLayout(influenced, 1);
    bottom->addWidget(Button1, 0, Qt::AlignBottom);

    auto* main = new QVBoxLayout(this);
    main->addLayout(names);
    main->addWidget(GroupBox1);
    main->addLayout(bottom, 1);

    // The starting size is 525 by 490, enlarged if the layout's minimum size hint needs more.
    resize(QSize(525, 490).expandedTo(minimumSizeHint()));

    // The three column dialogs are children of this form, created once and reused. Their spins
    // keep the last values between uses.
    ChenCotForm = new TChenCotForm(this);
    XoaCotForm = new TXoaCotForm(this);
    Form1 = new TForm1(this);

    connect(TenBien, &QLineEdit::textChanged, this, &TListFunctionForm::TenBienChange);
    connect(FlistLength, &QSpinBox::valueChanged, this, &TListFunctionForm::FlistLengthChange);
    connect(TruocKB, &QCheckBox::clicked, this, &TListFunctionForm::TruocKBClick);
    connect(TrongKB, &QCheckBox::clicked, this, &TListFunctionForm::TrongKBClick);
    connect(SauKB, &QCheckBox::clicked, this, &TListFunctionForm::SauKBClick);
    connect(ChenBttn, &QPushButton::clicked, this, &TListFunctionForm::ChenBttnClick);
    connect(XoaBttn, &QPushButton::clicked, this, &TListFunctionForm::XoaBttnClick);
    connect(SaoCotBttn, &QPushButton::clicked, this, &TListFunctionForm::SaoCotBttnClick);
    connect(Copybttn, &QToolButton::clicked, this, &TListFunctionForm::CopybttnClick);
    connect(Pastebttn, &QToolButton::clicked, this, &TListFunctionForm::PastebttnClick);
    connect(undobttn, &QPushButton::clicked, this, &TListFunctionForm::undobttnClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    // FormCreate: the grid's labels follow the (empty) variable name.
    grid_.TenBienChange(ss(TenBien->text()));
    // showGrid loads the table, length, flags and Undo from the grid as it stands at construction.
    showGrid();
}

void TListFunctionForm::showGrid() {
    model_->reload();
    {
        // Blocking signals stops this programmatic set from calling FlistLengthChange. That slot
        // would call setFlistLength and showGrid again.
        const QSignalBlocker block(FlistLength);
        FlistLength->setValue(grid_.FlistLength());
    }
    // Flag indices: 0 is before the first listed value, 1 is between listed values, 2 is after the
    // last one. The click slots use the same numbers.
    TruocKB->setChecked(grid_.flag(0));
    TrongKB->setChecked(grid_.flag(1));
    SauKB->setChecked(grid_.flag(2));
    undobttn->setEnabled(grid_.undo0());
}

// The element's names, order and influenced list come from v. The grid contents, length and flags
// come from grid_, not from v.
void TListFunctionForm::setValues(const ElementDialogValues& v) {
    TenYeuTo->setText(qs(v.TenYeuTo));
    // setText emits textChanged, so TenBienChange also relabels the grid here.
    TenBien->setText(qs(v.TenBien));
    STT->setText(qs(v.STT));
    setListLines(*TacDongLen, v.TacDongLen);
    showGrid();
}

// Only the two names are written back. Grid edits already live in the shared grid, and the order
// and influenced list are read-only here.
void TListFunctionForm::getValues(ElementDialogValues& v) const {
    v.TenYeuTo = ss(TenYeuTo->text());
    v.TenBien = ss(TenBien->text());
}

void TListFunctionForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing runs FormActivate, so the grid is reshown even when setValues already did so.
    FormActivate();
}

bool TListFunctionForm::eventFilter(QObject* watched, QEvent* event) {
    // The release also goes on to QDialog's filter, so a label click is not consumed here.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == PasteLabel) PastebttnClick();
        if (watched == copylabel) CopybttnClick();
    }
    return QDialog::eventFilter(watched, event);
}

void TListFunctionForm::FormActivate() {
    // Focus goes to the element name first, then the grid gets its activate step, then the form is
    // redrawn from the grid.
    TenYeuTo->setFocus();
    grid_.FormActivate();
    showGrid();
}

void TListFunctionForm::TenBienChange() {
    // textChanged fires on every character, so the grid's labels follow the variable name while it
    // is typed.
    grid_.TenBienChange(ss(TenBien->text()));
    model_->labelsChanged();
}

void TListFunctionForm::FValueKeyPress() {
    // The button state is re-read after the grid handles the key, since that handling may make
    // undo available.
    grid_.FValueKeyPress();
    undobttn->setEnabled(grid_.undo0());
}

void TListFunctionForm::FlistLengthChange() {
    // With keyboard tracking off, this runs only for a finished or stepped value. showGrid then
    // shows the grid's resulting columns and length.
    grid_.setFlistLength(FlistLength->value());
    showGrid();
}

void TListFunctionForm::flagClicked(int which, QCheckBox* box) {
    // The grid may keep a different state than requested. Re-reading it makes the box show what
    // the grid holds, not the click.
    grid_.setFlag(which, box->isChecked());
    box->setChecked(grid_.flag(which));
}

void TListFunctionForm::TruocKBClick() { flagClicked(0, TruocKB); }
void TListFunctionForm::TrongKBClick() { flagClicked(1, TrongKB); }
void TListFunctionForm::SauKBClick() { flagClicked(2, SauKB); }

void TListFunctionForm::ChenBttnClick() {
    // The platform wrapper runs the modal dialog. Any result other than Accepted leaves the grid
    // unchanged.
    if (platform::current().exec(*ChenCotForm) != QDialog::Accepted) return;
    const ChenCotValues v = ChenCotForm->values();
    // A count of 0 inserts nothing and skips the redraw.
    if (v.SoCotCanChen <= 0) return;
    grid_.insertColumns(v);
    showGrid();
}

void TListFunctionForm::XoaBttnClick() {
    if (platform::current().exec(*XoaCotForm) != QDialog::Accepted) return;
    // Unlike insert, a zero count is passed on, and XoaCotValues and the grid decide what deleting
    // means.
    grid_.deleteColumns(XoaCotForm->values());
    showGrid();
}

void TListFunctionForm::SaoCotBttnClick() {
    if (platform::current().exec(*Form1) != QDialog::Accepted) return;
    // An empty optional from the grid leaves the clipboard untouched.
    if (const auto text = grid_.copyColumnsText(Form1->values())) copy1(qs(*text));
}

void TListFunctionForm::CopybttnClick() { copy1(qs(grid_.copyAllText())); }

std::pair<int, int> TListFunctionForm::selectionAnchor() const {
    // INT_MAX marks "no selection range seen". Left and top are minimised on their own over all
    // ranges.
    int column = INT_MAX, row = INT_MAX;
    for (const QItemSelectionRange& r : FValue->selectionModel()->selection()) {
        column = std::min(column, r.left());
        row = std::min(row, r.top());
    }
    // With no selection, the current cell is used, or (0, 0) when there is none.
    if (column == INT_MAX) {
        const QModelIndex current = FValue->currentIndex();
        column = current.isValid() ? current.column() : 0;
        row = current.isValid() ? current.row() : 0;
    }
    // Converted to the grid's 1-based numbering. For example, a selection spanning 0-based columns
    // 2 to 4 on row 1 gives {3, 2}.
    return {column + 1, row + 1};
}

void TListFunctionForm::PastebttnClick() {
    // An empty clipboard or a non-text clipboard gives an empty string, and the grid's plan
    // decides what that pastes.
    const std::string text = ss(paste1());
    const auto [column, row] = selectionAnchor();
    const PastePlan plan = grid_.planPaste(text, column, row);
    // When the plan needs no growing, the answer stays No and no question is shown.
    GrowAnswer answer = GrowAnswer::No;
    if (plan.askToGrow) {
        const auto b = platform::current().question(QString::fromLatin1(kIncreaseColumnsQuestion),
                                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                                    QMessageBox::Question);
        // Yes and No map across directly. Any other button, including a closed box, counts as
        // Cancel.
        answer = b == QMessageBox::Yes ? GrowAnswer::Yes : b == QMessageBox::No ? GrowAnswer::No : GrowAnswer::Cancel;
    }
    // The grid applies the plan with the answer, and the redraw follows whatever it did, including
    // nothing on Cancel.
    grid_.paste(plan, answer);
    showGrid();
    // The anchor stays where the paste went.
    FValue->setCurrentIndex(model_->index(plan.anchorRow - 1, plan.anchorColumn - 1));
}

void TListFunctionForm::undobttnClick() {
    // After undoing, showGrid re-reads length, flags and Undo, since the undone step may have
    // changed any of them.
    grid_.undobttnClick();
    showGrid();
}

}  // namespace quelta::scheme
