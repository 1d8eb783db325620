#pragma once
// Execute > Multi-run Analysis...: the dialog that chooses what to vary and how
// (a distribution per constant or initial value), the number of runs, the
// sampling and the elements whose statistics are kept; and the progress window
// with its Cancel button while the runs go.
#include <QDialog>
#include <QString>
#include <variant>

#include "analysis/multirun.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace quelta::analysis {

class TMultiRunForm : public QDialog {
    Q_OBJECT
public:
    explicit TMultiRunForm(QWidget* parent = nullptr);

    // Varied elements: name (checked to vary) and distribution text.
    QTableWidget* VaryTable = nullptr;
    // Elements whose statistics are kept (checked).
    QListWidget* ElementList = nullptr;
    QSpinBox *RunsEdit = nullptr, *SeedEdit = nullptr, *ThreadsEdit = nullptr;
    QRadioButton *MonteCarloBttn = nullptr, *LatinBttn = nullptr;
    QPushButton *RunButton = nullptr, *CancelButton = nullptr;

    // Refills the lists from the model; choices made before for names that
    // are still there stay. A new row offers uniform(80 %, 120 %) of the value.
    void fill(const engine::ModelStore& store);
    // The settings, or what is wrong with them.
    std::variant<MultiRunSettings, QString> settings() const;

    // Checks or unchecks a row or an element by name; sets a distribution.
    void setVaried(const QString& name, const QString& distribution);
    void setRecorded(const QString& name, bool on);

    void RunButtonClick();
};

class TMultiRunProgress : public QDialog {
    Q_OBJECT
public:
    explicit TMultiRunProgress(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* CancelButton = nullptr;
    bool cancelled = false;
    void show(std::uint64_t done, std::uint64_t total);
};

}  // namespace quelta::analysis
