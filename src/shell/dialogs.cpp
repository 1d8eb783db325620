/*
 * Builds the main window's dialogs in code. ButtonOnlyDialog refuses done() and close events until
 * finish() sets click. The two question dialogs reset click on every show and end with QMessageBox
 * codes. TCloseQuelta ends with its own Wait or ExitAnyway codes. TDefineFileIO writes to the
 * shared RunFiles from its Find buttons and from Execute. TSetTime empties its three fields each
 * time it is shown.
 */
#include "shell/dialogs.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/main_window_services.h"

namespace quelta::shell {

namespace {

QLabel* boldLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (auto* b : buttons) row->addWidget(b);
    return row;
}

}  // namespace

// ---- ButtonOnlyDialog ----

void ButtonOnlyDialog::done(int result) {
    // reject(), which Escape triggers, ends in done(), so returning here while click is false also
    // makes Escape do nothing.
    if (!click) return;
    QDialog::done(result);
}

void ButtonOnlyDialog::closeEvent(QCloseEvent* e) {
    // The close box is ignored until a button has set click.
    if (!click) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void ButtonOnlyDialog::finish(int result) {
    // click must be true before done(), or done() would return without closing.
    click = true;
    done(result);
}

// ---- TCoKhong ----

TCoKhong::TCoKhong(QWidget* parent) : ButtonOnlyDialog(parent) {
    setObjectName(QStringLiteral("TCoKhong"));
    setWindowTitle(QStringLiteral("Quelta Studio"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(true);
    edit_ten = new QLineEdit(this);
    edit_ten->setObjectName(QStringLiteral("edit_ten"));
    edit_ten->setMinimumWidth(360);
    CoButton = new QPushButton(QStringLiteral("Có"), this);
    KhongButton = new QPushButton(QStringLiteral("Không"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Đã có tệp:"), this));
    layout->addWidget(edit_ten);
    layout->addWidget(boldLabel(QStringLiteral("Ghi chèn?"), this));
    layout->addLayout(buttonRow({CoButton, KhongButton}));
    // Có ends with QMessageBox::Ok rather than Yes, so callers compare the result with Ok.
    connect(CoButton, &QPushButton::clicked, this, [this] { finish(QMessageBox::Ok); });
    connect(KhongButton, &QPushButton::clicked, this, [this] { finish(QMessageBox::No); });
}

void TCoKhong::showEvent(QShowEvent* e) {
    // Reset on every show, because click stays true after the previous button press and would
    // otherwise let the close box end the dialog.
    click = false;
    edit_ten->setFocus();
    ButtonOnlyDialog::showEvent(e);
}

// ---- TCoKhongThoibo ----

TCoKhongThoibo::TCoKhongThoibo(QWidget* parent) : ButtonOnlyDialog(parent) {
    setObjectName(QStringLiteral("TCoKhongThoibo"));
    setWindowTitle(QStringLiteral("Quelta"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(true);
    Question = new QLineEdit(this);
    Question->setObjectName(QStringLiteral("Question"));
    // Read-only, frameless, unfocusable and transparent, so the question looks like a label while
    // its text is still set through the line edit.
    Question->setReadOnly(true);
    Question->setFrame(false);
    Question->setFocusPolicy(Qt::NoFocus);
    Question->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    Question->setMinimumWidth(260);
    YesButton = new QPushButton(QStringLiteral("Yes"), this);
    NoButton = new QPushButton(QStringLiteral("No"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Question);
    layout->addLayout(buttonRow({YesButton, NoButton, CancelButton}));
    connect(YesButton, &QPushButton::clicked, this, [this] { finish(QMessageBox::Yes); });
    connect(NoButton, &QPushButton::clicked, this, [this] { finish(QMessageBox::No); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { finish(QMessageBox::Cancel); });
}

void TCoKhongThoibo::showEvent(QShowEvent* e) {
    click = false;
    YesButton->setFocus();
    ButtonOnlyDialog::showEvent(e);
}

// ---- TCloseQuelta ----

TCloseQuelta::TCloseQuelta(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TCloseQuelta"));
    setWindowTitle(QStringLiteral("Quelta"));
    setModal(true);
    WaitButton = new QPushButton(QStringLiteral("Wait"), this);
    ExitButton = new QPushButton(QStringLiteral("Exit anyway (All unsaved data will be lost)"), this);
    WaitButton->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    auto* text = boldLabel(QStringLiteral("The program is busy!"), this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addLayout(buttonRow({WaitButton, ExitButton}));
    // A plain QDialog, so the close box or Escape gives done(Rejected), which is 0, a result
    // distinct from Wait = 1 and ExitAnyway = 2.
    connect(WaitButton, &QPushButton::clicked, this, [this] { done(Wait); });
    connect(ExitButton, &QPushButton::clicked, this, [this] { done(ExitAnyway); });
}

// ---- TDefineFileIO ----

TDefineFileIO::TDefineFileIO(platform::MainWindowServices& main, RunFiles& files, QWidget* parent)
    : QDialog(parent), main_(main), files_(files) {
    setObjectName(QStringLiteral("TDefineFileIO"));
    setWindowTitle(QStringLiteral("Quelta - File Specification"));
    setModal(true);

    ModelPanel = new QFrame(this);
    ModelPanel->setFrameShape(QFrame::StyledPanel);
    Label1 = new QLabel(QStringLiteral("Read text model from file:"), ModelPanel);
    // Initial texts are only suggestions; Execute reads whatever the two fields hold at that
    // moment.
    Edit1 = new QLineEdit(QStringLiteral("*.ptm"), ModelPanel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Search = new QPushButton(QStringLiteral("Find"), ModelPanel);
    Search->setObjectName(QStringLiteral("Search"));
    auto* modelLayout = new QGridLayout(ModelPanel);
    modelLayout->addWidget(Label1, 0, 0, 1, 2);
    modelLayout->addWidget(Edit1, 1, 0);
    modelLayout->addWidget(Search, 1, 1);

    StorePanel = new QFrame(this);
    StorePanel->setFrameShape(QFrame::StyledPanel);
    Label2 = new QLabel(QStringLiteral("Save results in:"), StorePanel);
    Edit2 = new QLineEdit(QStringLiteral("Results.tbl"), StorePanel);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Store = new QPushButton(QStringLiteral("Find"), StorePanel);
    Store->setObjectName(QStringLiteral("Store"));
    RadioGroup1 = new QGroupBox(QStringLiteral("Save Results"), StorePanel);
    RadioButton1 = new QRadioButton(QStringLiteral("Yes"), RadioGroup1);
    RadioButton2 = new QRadioButton(QStringLiteral("No"), RadioGroup1);
    RadioButton1->setChecked(true);
    auto* radioLayout = new QHBoxLayout(RadioGroup1);
    radioLayout->addWidget(RadioButton1);
    radioLayout->addWidget(RadioButton2);
    auto* storeLayout = new QGridLayout(StorePanel);
    storeLayout->addWidget(Label2, 0, 0, 1, 2);
    storeLayout->addWidget(Edit2, 1, 0);
    storeLayout->addWidget(Store, 1, 1);
    storeLayout->addWidget(RadioGroup1, 2, 0, 1, 2);

    OKButton = new QPushButton(QStringLiteral("Execute"), this);
    OKButton->setDefault(true);
    CancelBttn = new QPushButton(QStringLiteral("Cancel"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ModelPanel);
    layout->addWidget(StorePanel);
    layout->addLayout(buttonRow({OKButton, CancelBttn}));
    setMinimumWidth(440);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Search, &QPushButton::clicked, this, &TDefineFileIO::SearchClick);
    connect(Store, &QPushButton::clicked, this, &TDefineFileIO::StoreClick);
    connect(OKButton, &QPushButton::clicked, this, &TDefineFileIO::OKButtonClick);
    connect(CancelBttn, &QPushButton::clicked, this, &QDialog::reject);
}

void TDefineFileIO::SearchClick() {
    const auto choice = main_.openDialog(platform::kTypeTextModel, QStringLiteral("Select a text format model file"),
                                         QStringLiteral("*.ptm"));
    if (!choice) return;
    // The chosen path goes into files_ at once, so it stays there even if the dialog is then
    // cancelled; a cancelled file dialog changes nothing.
    files_.modelfile = choice->path;
    Edit1->setText(choice->path);
}

void TDefineFileIO::StoreClick() {
    const auto choice =
        main_.saveDialog(platform::kTypeTable, QStringLiteral("Define file to save results"), QStringLiteral("*.tbl"));
    if (!choice) return;
    files_.storefile = choice->path;
    Edit2->setText(choice->path);
}

void TDefineFileIO::OKButtonClick() {
    // Text typed into the fields after using Find overrides the path that Find stored.
    files_.modelfile = Edit1->text();
    files_.storefile = Edit2->text();
    // Only Execute clears cancel; the Cancel button rejects without touching files_.
    files_.cancel = false;
    files_.saveresults = RadioButton1->isChecked();
    accept();
}

// ---- TSetTime ----

TSetTime::TSetTime(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TSetTime"));
    setWindowTitle(QStringLiteral("Quelta - Set Time Frame of the Model"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(true);
    StartT = new QLineEdit(this);
    EndT = new QLineEdit(this);
    StepT = new QLineEdit(this);
    StartT->setObjectName(QStringLiteral("StartT"));
    EndT->setObjectName(QStringLiteral("EndT"));
    StepT->setObjectName(QStringLiteral("StepT"));
    ContinueButton = new QPushButton(QStringLiteral("Continue"), this);
    ContinueButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Start at:"), StartT);
    form->addRow(QStringLiteral("End at:"), EndT);
    form->addRow(QStringLiteral("Time Step:"), StepT);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({ContinueButton, CancelButton}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Continue accepts without checking the three fields.
    connect(ContinueButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

void TSetTime::FormCreate() {
    StartT->clear();
    EndT->clear();
    StepT->clear();
}

// Each showing clears the fields, so earlier entries never reappear.
void TSetTime::FormActivate() { FormCreate(); }

void TSetTime::showEvent(QShowEvent* e) {
    FormActivate();
    StartT->setFocus();
    QDialog::showEvent(e);
}

}  // namespace quelta::shell
