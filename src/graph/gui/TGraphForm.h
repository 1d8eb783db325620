#pragma once
// The draw-graph dialog: a time graph of chosen elements, a phase graph of one
// element against another, and the settings of a sensitivity analysis. Made
// once and reused, so what its controls hold survives between uses, except what
// graphdlg refills.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "engine/model_store.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace quelta::graph {

class TGraphForm : public QDialog {
    Q_OBJECT
public:
    explicit TGraphForm(QWidget* parent = nullptr);

    // The sensitivity box last clicked (LastClick).
    enum : std::uint16_t { kNoBox = 32, kSelName = 78, kSelMin = 73, kSelMax = 65, kSelStep = 83 };

    // Controls.
    QTabWidget* PageControl1 = nullptr;
    QWidget *TimeGr = nullptr, *PhaseGr = nullptr, *Sensitivity = nullptr;
    QLabel *Label3, *Label4, *Label5, *Label6, *Label7;
    QListWidget *DSTimeList, *VeList, *DSPhaseList, *DSSensiList;
    QToolButton *pass12Bttn, *PassBttn, *Pass21Bttn, *YBttn, *XBttn, *SelButton;
    QGroupBox *GroupBox1, *GroupBox2;
    QRadioButton *IndividualScaleBttn, *CommonScaleBttn, *SensiYes, *SensiNo;
    // Beyond the form: the time graph's x axis in calculation steps (the
    // default) or in model time. Kept between uses like the scale.
    QGroupBox* XAxisGroup = nullptr;
    QRadioButton *XStepsBttn = nullptr, *XTimeBttn = nullptr;
    QLineEdit *EditY, *EditX, *SelName, *SelMin, *SelMax, *SelStep;
    // Beyond the dialog's own controls: the analysis draws every run on one
    // graph instead of one run after another (off at first; kept between uses).
    QCheckBox* SensiOverlay = nullptr;
    QPushButton *bay, *tam, *chin, *bon, *nam, *sau, *mot, *hai, *ba, *khong, *phay;
    QPushButton *OKButton, *CancelButton;

    // Fields.
    engine::ArrayOfStr ToPass, Pass21, BufferArray;
    QString SensiStr;
    std::uint16_t LastClick = kNoBox;

    // Refills the lists from the store and empties the boxes; called before every showing.
    void graphdlg(const engine::ModelStore& store);

    // The names a list holds, top to bottom.
    static QStringList names(const QListWidget* list);

public slots:
    void DSTimeListClick();
    void VeListClick();
    // A double-click on a name moves it to the other list, as the arrow buttons do.
    void DSTimeListDblClick(const QString& name);
    void VeListDblClick(const QString& name);
    void pass12BttnClick();
    void Pass21BttnClick();
    void PassBttnClick();
    void DSPhaseListClick();
    void YBttnClick();
    void XBttnClick();
    void DSSensiListClick();
    void SelButtonClick();
    void SensiYesClick();
    void OKButtonClick();
    void CancelButtonClick();
    // A keypad key: its character through the clipboard into the box last clicked.
    void keypadClick(const QString& character);
    void PasteToLastEdit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeTimePage();
    QWidget* makePhasePage();
    QWidget* makeSensitivityPage();
    // Blanks removed from a sensitivity box; an empty box unchecks "Yes".
    void sensitivityTextChange(QLineEdit* edit);
    void moveRight();
    void moveLeft();
    static void setNames(QListWidget* list, const engine::ArrayOfStr& names);
    static engine::ArrayOfStr selectedNames(const QListWidget* list);
};

}  // namespace quelta::graph
