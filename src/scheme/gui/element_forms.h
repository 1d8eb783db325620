#pragma once
// The dialogs of constant, intermediate and state elements. Each is a single
// instance that keeps what its controls hold from one showing to the next; the
// double-click (element_dialogs.h) copies an element's values in and out.
// The state and intermediate dialogs insert text into their formula with a
// keypad, a function list and the list of influencing elements; every
// insertion goes through the clipboard, so it replaces what the user had there.
#include <QDialog>
#include <QHash>
#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QColor;
class QFont;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quelta::scheme {

struct ElementDialogValues;

// Times New Roman, 16 pixels: the element dialogs' texts.
QFont elementDialogFont();

// A dialog's text colour (labels, fields and lists), as the Colour command sets it.
void setDialogTextColor(QDialog& dialog, const QColor& color);

// What the state and intermediate dialogs share: the name fields, the formula
// frame with its keypad and function list, the two influence lists.
class FormulaDialog : public QDialog {
    Q_OBJECT
public:
    // The tracked control that last had a mouse-down (codes per dialog); kept
    // between showings, and not changed by keyboard focus moves.
    int mytab = 0;

    QLineEdit* TenYeuTo = nullptr;
    QLineEdit* TenBien = nullptr;
    QLineEdit* STT = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QListWidget* HamSo = nullptr;

    // The keypad.
    QPushButton *b0 = nullptr, *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *b4 = nullptr, *b5 = nullptr,
                *b6 = nullptr, *b7 = nullptr, *b8 = nullptr, *b9 = nullptr;
    QPushButton *phay = nullptr, *Cong = nullptr, *Tru = nullptr, *Nhan = nullptr, *Chia = nullptr;
    QPushButton *Neu = nullptr, *Thi = nullptr, *BangKhong = nullptr, *MoNgoac = nullptr, *DongNgoac = nullptr;
    QPushButton *NhoHon = nullptr, *LonHon = nullptr, *Bang = nullptr, *va = nullptr, *hoac = nullptr,
                *bxor = nullptr;

    // The formula edit and the lists under their common roles.
    QLineEdit* formulaEdit() const { return formula_; }
    QListWidget* influencedByList() const { return influencedBy_; }
    QListWidget* influencesList() const { return influences_; }
    QPushButton* closeButton() const { return close_; }

    // The Font and Colour commands of a scheme window; the keypad keeps its own font.
    void takeFont(const QFont& font);
    void takeFontColor(const QColor& color);

    // The captions and object names of the parts that differ between the two dialogs.
    struct Layout {
        const char* elementLabel;
        const char* variableLabel;
        const char* orderLabel;
        const char* formulaName;
        const char* formulaLabelName;
        const char* formulaLabel;
        const char* functionsLabelName;
        const char* influencedByName;
        const char* influencedByLabelName;
        const char* influencesName;
        const char* influencesLabelName;
        const char* closeName;
        const char* andFont;  // the "and" button's face
        int orderCode;        // mytab of the order field and of the formula
        int formulaCode;
    };

public slots:
    void b0Click();
    void b1Click();
    void b2Click();
    void b3Click();
    void b4Click();
    void b5Click();
    void b6Click();
    void b7Click();
    void b8Click();
    void b9Click();
    void phayClick();
    void CongClick();
    void TruClick();
    void NhanClick();
    void ChiaClick();
    void NeuClick();
    void ThiClick();
    void BangKhongClick();
    void MoNgoacClick();
    void DongNgoacClick();
    void NhoHonClick();
    void LonHonClick();
    void BangClick();
    void vaClick();
    void hoacClick();
    void bxorClick();
    void HamSoDblClick();
    void HamSoKeyPress();
    void FormActivate();

protected:
    FormulaDialog(const Layout& layout, QWidget* parent);

    // A mouse-down on `w` sets mytab to `code`.
    void track(QWidget* w, int code);
    // Puts the text on the clipboard and lets the formula take it (pasteto / PasteTo).
    void insertText(const QString& text);
    virtual void pasteFormula() = 0;
    // The paste itself, for pasteto / PasteTo once mytab says the formula was clicked.
    void pasteIntoFormula();
    // The text a double-click on the influencing-elements list inserts.
    void insertInfluencingName();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // The name fields' grid, where a dialog adds its own fields.
    QGridLayout* topGrid_ = nullptr;
    QLineEdit* formula_ = nullptr;
    QListWidget* influencedBy_ = nullptr;
    QListWidget* influences_ = nullptr;
    QPushButton* close_ = nullptr;

private:
    QPushButton* key(const QString& name, const QString& caption, void (FormulaDialog::*slot)());
    QHash<QObject*, int> tracked_;
    // The formula's selection when it lost the focus: an edit loses its
    // selection with the focus, but a keypad click still replaces it.
    std::optional<std::pair<int, int>> savedSelection_;
};

// "Quelta - Information on State Element".
class TstateForm : public FormulaDialog {
    Q_OBJECT
public:
    explicit TstateForm(QWidget* parent = nullptr);

    QLineEdit* Giatribandau = nullptr;
    QLineEdit* Congthuc = nullptr;
    QListWidget* BiTDboiBox = nullptr;
    QListWidget* Tacdonglen = nullptr;
    QPushButton* Ok = nullptr;

    void setValues(const ElementDialogValues& v);
    void getValues(ElementDialogValues& v) const;

public slots:
    void pasteto();
    void BiTDboiBoxDblClick();

protected:
    void pasteFormula() override { pasteto(); }
};

// "Quelta - Information on Intermediate Element".
class TVarForm : public FormulaDialog {
    Q_OBJECT
public:
    explicit TVarForm(QWidget* parent = nullptr);

    QLineEdit* CongThuc = nullptr;
    QListWidget* BiTDBoiBox = nullptr;
    QListWidget* TacDongLen = nullptr;
    QPushButton* Button1 = nullptr;

    void setValues(const ElementDialogValues& v);
    void getValues(ElementDialogValues& v) const;

public slots:
    void PasteTo();
    void BiTDBoiBoxDblClick();

protected:
    void pasteFormula() override { PasteTo(); }
};

// "Quelta - Information on Constant Element".
class TConstForm : public QDialog {
    Q_OBJECT
public:
    explicit TConstForm(QWidget* parent = nullptr);

    QLineEdit* TenYeuTo = nullptr;
    QLineEdit* TenHang = nullptr;
    QLineEdit* Value = nullptr;
    QLineEdit* sothutu = nullptr;
    QListWidget* TacDongLen = nullptr;
    QPushButton* Button1 = nullptr;

    void setValues(const ElementDialogValues& v);
    void getValues(ElementDialogValues& v) const;
    void takeFont(const QFont& font) { setFont(font); }
    void takeFontColor(const QColor& color) { setDialogTextColor(*this, color); }

public slots:
    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;
};

// Fills a list box with these lines.
void setListLines(QListWidget& list, const std::vector<std::string>& lines);

}  // namespace quelta::scheme
