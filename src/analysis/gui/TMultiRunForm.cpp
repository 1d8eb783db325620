/*
 * Implements the dialog where a user picks constants and initial values to vary, gives each a
 * distribution, chooses which elements to record and sets runs, seed, threads and the sampling
 * method. fill() rebuilds the lists from a model store and keeps earlier choices by name, while
 * setVaried() and setRecorded() set single rows. settings() checks the form and returns either a
 * MultiRunSettings or a message, and the Run button closes the dialog only when that check passes.
 * TMultiRunProgress shows finished runs out of the total and sets a cancelled flag when its Cancel
 * button is pressed, leaving any action on it to the code that owns the dialog.
 */
#include "analysis/gui/TMultiRunForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <map>

#include "engine/number_text.h"
#include "platform/platform.h"

namespace quelta::analysis {

namespace {

QString number(double v) { return QString::fromStdString(engine::shortestRoundTrip(v)); }

// uniform(80 %, 120 %) of a value; around 0, uniform(-1,1).
QString defaultDistribution(double v) {
    // Zero and non-finite values get a fixed range, because ±20 % of 0 would be a zero-width
    // range.
    if (!std::isfinite(v) || v == 0) return QStringLiteral("uniform(-1,1)");
    const double a = v * 0.8, b = v * 1.2;
    // min and max keep the bounds in order for negative values. For example, −10 gives
    // uniform(-12,-8), while 100 gives uniform(80,120).
    return QStringLiteral("uniform(%1,%2)").arg(number(std::min(a, b)), number(std::max(a, b)));
}

}  // namespace

TMultiRunForm::TMultiRunForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TMultiRunForm"));
    setWindowTitle(QStringLiteral("Quelta - Multi-run Analysis"));
    resize(640, 420);

    VaryTable = new QTableWidget(0, 2, this);
    VaryTable->setObjectName(QStringLiteral("VaryTable"));
    VaryTable->setHorizontalHeaderLabels({QStringLiteral("Vary"), QStringLiteral("Distribution")});
    VaryTable->horizontalHeader()->setStretchLastSection(true);
    VaryTable->verticalHeader()->hide();
    ElementList = new QListWidget(this);
    ElementList->setObjectName(QStringLiteral("ElementList"));

    RunsEdit = new QSpinBox(this);
    RunsEdit->setObjectName(QStringLiteral("RunsEdit"));
    RunsEdit->setRange(1, 10000000);
    RunsEdit->setValue(200);
    SeedEdit = new QSpinBox(this);
    SeedEdit->setObjectName(QStringLiteral("SeedEdit"));
    // QSpinBox holds an int, so the seed is limited to the largest 32-bit signed value.
    SeedEdit->setRange(0, 2147483647);
    SeedEdit->setValue(1);
    ThreadsEdit = new QSpinBox(this);
    ThreadsEdit->setObjectName(QStringLiteral("ThreadsEdit"));
    ThreadsEdit->setRange(0, 256);
    // The minimum, 0, is displayed as this text; settings() still passes 0 through as the thread
    // count.
    ThreadsEdit->setSpecialValueText(QStringLiteral("every core"));
    MonteCarloBttn = new QRadioButton(QStringLiteral("Monte Carlo"), this);
    MonteCarloBttn->setObjectName(QStringLiteral("MonteCarloBttn"));
    LatinBttn = new QRadioButton(QStringLiteral("Latin hypercube"), this);
    LatinBttn->setObjectName(QStringLiteral("LatinBttn"));
    // Latin hypercube is the sampling method selected by default.
    LatinBttn->setChecked(true);

    RunButton = new QPushButton(QStringLiteral("Run"), this);
    RunButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    connect(RunButton, &QPushButton::clicked, this, &TMultiRunForm::RunButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* sampling = new QGroupBox(QStringLiteral("Sampling"), this);
    auto* samplingLayout = new QVBoxLayout(sampling);
    samplingLayout->addWidget(LatinBttn);
    samplingLayout->addWidget(MonteCarloBttn);
    auto* numbers = new QGridLayout;
    numbers->addWidget(new QLabel(QStringLiteral("Runs:"), this), 0, 0);
    numbers->addWidget(RunsEdit, 0, 1);
    numbers->addWidget(new QLabel(QStringLiteral("Seed:"), this), 1, 0);
    numbers->addWidget(SeedEdit, 1, 1);
    numbers->addWidget(new QLabel(QStringLiteral("Threads:"), this), 2, 0);
    numbers->addWidget(ThreadsEdit, 2, 1);
    numbers->addWidget(sampling, 3, 0, 1, 2);
    numbers->setRowStretch(4, 1);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Constants and initial values to vary:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Elements to record:"), this), 0, 1);
    grid->addWidget(VaryTable, 1, 0);
    grid->addWidget(ElementList, 1, 1);
    grid->addLayout(numbers, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RunButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void TMultiRunForm::fill(const engine::ModelStore& s) {
    // What was chosen before, by name.
    std::map<QString, std::pair<bool, QString>> vary;
    // The choices are captured by name before the table is cleared. Reopening the dialog for a
    // changed model keeps each choice whose name still exists and resets the rest.
    for (int r = 0; r < VaryTable->rowCount(); ++r)
        vary[VaryTable->item(r, 0)->text()] = {VaryTable->item(r, 0)->checkState() == Qt::Checked,
                                                 VaryTable->item(r, 1)->text()};
    std::map<QString, bool> recorded;
    for (int i = 0; i < ElementList->count(); ++i)
        recorded[ElementList->item(i)->text()] = ElementList->item(i)->checkState() == Qt::Checked;

    VaryTable->setRowCount(0);
    auto addRow = [&](const std::string& name, double value) {
        const QString n = QString::fromStdString(name);
        const int r = VaryTable->rowCount();
        VaryTable->insertRow(r);
        auto* item = new QTableWidgetItem(n);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        const auto before = vary.find(n);
        item->setCheckState(before != vary.end() && before->second.first ? Qt::Checked : Qt::Unchecked);
        VaryTable->setItem(r, 0, item);
        VaryTable->setItem(r, 1, new QTableWidgetItem(before != vary.end() ? before->second.second
                                                                            : defaultDistribution(value)));
    };
    // The store's arrays are indexed from 1. A constant with no stored value is offered as 0,
    // which produces the default uniform(-1,1).
    for (std::size_t k = 1; k < s.paramname.size(); ++k)
        addRow(s.paramname[k], s.paramvalue && k < s.paramvalue->size() ? (*s.paramvalue)[k] : 0);
    // Constants and states share one table; a state is offered with its first stored value as the
    // initial value.
    for (std::size_t k = 1; k < s.statename.size(); ++k)
        addRow(s.statename[k], k < s.statevalue.size() && s.statevalue[k] && !s.statevalue[k]->empty()
                                   ? s.statevalue[k]->front()
                                   : 0);
    VaryTable->resizeColumnToContents(0);

    ElementList->clear();
    const std::vector<std::string> names = recordableElements(s);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QString n = QString::fromStdString(names[i]);
        auto* item = new QListWidgetItem(n, ElementList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        const auto before = recorded.find(n);
        // The states are recorded unless chosen otherwise before.
        const bool on = before != recorded.end() ? before->second : i < 2u * s.ns && i % 2 == 0;
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

void TMultiRunForm::setVaried(const QString& name, const QString& distribution) {
    for (int r = 0; r < VaryTable->rowCount(); ++r)
        if (VaryTable->item(r, 0)->text() == name) {
            // An empty distribution unchecks the row and leaves its text unchanged. The change
            // applies to every row with that name.
            VaryTable->item(r, 0)->setCheckState(distribution.isEmpty() ? Qt::Unchecked : Qt::Checked);
            if (!distribution.isEmpty()) VaryTable->item(r, 1)->setText(distribution);
        }
}

void TMultiRunForm::setRecorded(const QString& name, bool on) {
    for (int i = 0; i < ElementList->count(); ++i)
        if (ElementList->item(i)->text() == name) ElementList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

std::variant<MultiRunSettings, QString> TMultiRunForm::settings() const {
    MultiRunSettings s;
    for (int r = 0; r < VaryTable->rowCount(); ++r) {
        if (VaryTable->item(r, 0)->checkState() != Qt::Checked) continue;
        const QString name = VaryTable->item(r, 0)->text();
        auto d = parseDistribution(VaryTable->item(r, 1)->text().toStdString());
        // Checking stops at the first checked row whose distribution does not parse, and the
        // message is prefixed with that row's name.
        if (auto* why = std::get_if<std::string>(&d)) return name + QStringLiteral(": ") + QString::fromStdString(*why);
        s.vary.push_back({name.toStdString(), std::get<Distribution>(d)});
    }
    for (int i = 0; i < ElementList->count(); ++i)
        if (ElementList->item(i)->checkState() == Qt::Checked) s.elements.push_back(ElementList->item(i)->text().toStdString());
    // Varying nothing is accepted, but recording nothing is not.
    if (s.elements.empty()) return QStringLiteral("Choose at least one element to record.");
    s.runs = static_cast<std::uint64_t>(RunsEdit->value());
    s.seed = static_cast<std::uint64_t>(SeedEdit->value());
    s.threads = static_cast<unsigned>(ThreadsEdit->value());
    s.sampling = LatinBttn->isChecked() ? Sampling::LatinHypercube : Sampling::MonteCarlo;
    return s;
}

void TMultiRunForm::RunButtonClick() {
    const auto s = settings();
    // On an invalid form the message is shown and the dialog stays open. It is accepted only when
    // settings() succeeds, so a caller can read settings() again afterwards and expect a
    // MultiRunSettings.
    if (const auto* why = std::get_if<QString>(&s)) {
        platform::current().message(*why);
        return;
    }
    accept();
}

TMultiRunProgress::TMultiRunProgress(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TMultiRunProgress"));
    setWindowTitle(QStringLiteral("Quelta - Multi-run Analysis"));
    Label1 = new QLabel(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar counts in thousandths for a smoother display than whole percentages would give.
    ProgressBar1->setRange(0, 1000);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(CancelButton, &QPushButton::clicked, this, [this] { cancelled = true; });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(CancelButton, 0, Qt::AlignRight);
    resize(360, 110);
}

void TMultiRunProgress::show(std::uint64_t done, std::uint64_t total) {
    Label1->setText(QStringLiteral("Runs finished: %1 of %2").arg(done).arg(total));
    // For example, 37 runs done of 200 gives 37·1000/200 = 185. A total of 0 shows an empty bar
    // instead of dividing by zero.
    ProgressBar1->setValue(total ? static_cast<int>(done * 1000 / total) : 0);
    // The dialog is shown on the first progress report, so it does not appear before any progress
    // exists.
    if (!isVisible()) QDialog::show();
}

}  // namespace quelta::analysis
