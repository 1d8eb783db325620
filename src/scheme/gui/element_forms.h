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

// A key of the formula keypad: its button's object name and caption, what it
// writes into the formula, and its row on the keypad.
struct KeypadKey {
    const char* name;
    const char* caption;
    const char* inserts;
    int row;
    bool ownFont = false;  // "and" takes the dialog's keypad font
};

// The keypad, row by row. The buttons keep the form's Vietnamese names: phay (comma),
// Cong (plus), Tru (minus), Nhan (times), Chia (divide), va (and), hoac (or),
// Neu (if), Thi (then), BangKhong (else), MoNgoac / DongNgoac (open / close
// bracket), NhoHon (less), LonHon (greater), Bang (equals).
inline constexpr KeypadKey kKeypad[] = {
    // The comma key writes the decimal point formulas use.
    {"phay", ",", ".", 0},          {"Cong", "+", "+", 0},         {"Tru", "-", "-", 0},
    {"Nhan", "*", "*", 0},          {"Chia", "/", "/", 0},         {"va", "and", "and", 0, true},
    {"hoac", "or", "or", 0},        {"bxor", "xor", "xor", 0},     {"Neu", "If", "If", 1},
    {"Thi", "Then", "Then", 1},     {"BangKhong", "Else", "Else", 1}, {"MoNgoac", "(", "(", 1},
    {"DongNgoac", ")", ")", 1},     {"NhoHon", "<", "<", 1},       {"LonHon", ">", ">", 1},
    {"Bang", "=", "=", 1},          {"b0", "0", "0", 2},           {"b1", "1", "1", 2},
    {"b2", "2", "2", 2},            {"b3", "3", "3", 2},           {"b4", "4", "4", 2},
    {"b5", "5", "5", 2},            {"b6", "6", "6", 2},           {"b7", "7", "7", 2},
    {"b8", "8", "8", 2},            {"b9", "9", "9", 2},
};

// What the state and intermediate dialogs share: the name fields, the formula
// frame with its keypad and function list, the two influence lists.
class FormulaDialog : public QDialog {
    Q_OBJECT
public:
    // `mytab`: the tracked control that last had a mouse-down (codes per
    // dialog: the name fields, then the dialog's own fields in their order);
    // kept between showings, and not changed by keyboard focus moves.
    static constexpr int kNoField = -1;  // the background, the labels, the frame, the influenced list
    static constexpr int kElementNameField = 0;
    static constexpr int kVariableNameField = 1;
    int mytab = kElementNameField;

    QLineEdit* TenYeuTo = nullptr;  // "element name"
    QLineEdit* TenBien = nullptr;  // "variable name"
    QLineEdit* STT = nullptr;  // "order number"
    QGroupBox* GroupBox1 = nullptr;
    QListWidget* HamSo = nullptr;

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

    // Whether the formula is the field clicked last: keypad and list insertions go there.
    bool formulaClickedLast() const { return mytab == formulaCode_; }

public slots:
    // A keypad button (kKeypad): its text goes into the formula.
    void keypadClick(const KeypadKey& key);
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
    QPushButton* key(const KeypadKey& k);
    QHash<QObject*, int> tracked_;
    int formulaCode_;
    // The formula's selection when it lost the focus: an edit loses its
    // selection with the focus, but a keypad click still replaces it.
    std::optional<std::pair<int, int>> savedSelection_;
};

// "Quelta - Information on State Element".
class TstateForm : public FormulaDialog {
    Q_OBJECT
public:
    explicit TstateForm(QWidget* parent = nullptr);

    QLineEdit* Giatribandau = nullptr;  // "initial value"
    QLineEdit* Congthuc = nullptr;  // "formula" of the change rate
    QListWidget* BiTDboiBox = nullptr;  // "influenced by"
    QListWidget* Tacdonglen = nullptr;  // "acts on"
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

    QLineEdit* CongThuc = nullptr;  // "formula"
    QListWidget* BiTDBoiBox = nullptr;  // "influenced by"
    QListWidget* TacDongLen = nullptr;  // "acts on"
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

    QLineEdit* TenYeuTo = nullptr;  // "element name"
    QLineEdit* TenHang = nullptr;  // "constant name"
    QLineEdit* Value = nullptr;
    QLineEdit* sothutu = nullptr;
    QListWidget* TacDongLen = nullptr;  // "acts on"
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
