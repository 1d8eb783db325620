#pragma once
// The listed element's dialog: its points in a two-row grid over a ValueGrid
// (one column per point), the column dialogs, copy and paste of the whole grid
// through the clipboard, a one-level undo and the three missing-value flags.
#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>

#include "scheme/value_grid.h"

class QCheckBox;
class QColor;
class QFont;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableView;
class QToolButton;

namespace quelta::scheme {

struct ElementDialogValues;

// The grid's data cells as a table model: model row r and column c are the
// grid's row r + 1 and column c + 1; the fixed row of column numbers and the
// fixed column ("Time" and the variable name) are the headers, so they stay
// in view while the points scroll.
class ValueGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ValueGridModel(ValueGrid& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // After the grid changed its shape or many cells.
    void reload();
    // After the variable name (the value row's label) changed.
    void labelsChanged();

private:
    ValueGrid& grid_;
};

// Cell editors that hand every keystroke to the grid at once, so the one-level
// undo taken before a character takes back that character only.
class ValueCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

signals:
    // A character is about to reach an editor.
    void characterTyped() const;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;
};

// TChenCotForm ("insert columns"), "Quelta - Chèn cột": how many columns to insert, and after which column.
class TChenCotForm : public QDialog {
    Q_OBJECT
public:
    explicit TChenCotForm(QWidget* parent = nullptr);
    QSpinBox* SoCotCanChen = nullptr;
    QSpinBox* ChenVaoSauCot = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    ChenCotValues values() const;

public slots:
    void SoCotCanChenChange();
    void ChenVaoSauCotChange();
};

// TXoaCotForm ("delete columns"), "Quelta-Xoá cột": how many columns to delete, and from which column.
class TXoaCotForm : public QDialog {
    Q_OBJECT
public:
    explicit TXoaCotForm(QWidget* parent = nullptr);
    QSpinBox* SoCotCanXoa = nullptr;  // "number of columns to delete"
    QSpinBox* XoaTuCot = nullptr;  // "delete from column"
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    XoaCotValues values() const;

public slots:
    void SoCotCanXoaChange();
    void XoaTuCotChange();
};

// "Quelta - Copy Column": how many columns to copy, from which column.
class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    QSpinBox* SoCotCanSao = nullptr;
    QSpinBox* SaoTuCot = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    SaoCotValues values() const;
};

// "Quelta - Information on Listed Element ".
class TListFunctionForm : public QDialog {
    Q_OBJECT
public:
    // The dialog shows and edits `grid`, which outlives it.
    explicit TListFunctionForm(ValueGrid& grid, QWidget* parent = nullptr);

    QLineEdit* TenYeuTo = nullptr;  // "element name"
    QLineEdit* TenBien = nullptr;  // "variable name"
    QLineEdit* STT = nullptr;  // "order number"
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* SaoCotBttn = nullptr;
    QPushButton* XoaBttn = nullptr;  // "delete" columns
    QPushButton* ChenBttn = nullptr;
    QPushButton* undobttn = nullptr;
    QTableView* FValue = nullptr;
    QToolButton* Pastebttn = nullptr;
    QLabel* PasteLabel = nullptr;
    QToolButton* Copybttn = nullptr;
    QLabel* copylabel = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* TruocKB = nullptr;
    QCheckBox* TrongKB = nullptr;
    QCheckBox* SauKB = nullptr;
    QSpinBox* FlistLength = nullptr;
    QListWidget* TacDongLen = nullptr;  // "acts on"
    QPushButton* Button1 = nullptr;

    // The column dialogs, single instances kept with this dialog.
    TChenCotForm* ChenCotForm = nullptr;
    TXoaCotForm* XoaCotForm = nullptr;
    TForm1* Form1 = nullptr;

    ValueGrid& grid() { return grid_; }
    ValueGridModel* gridModel() const { return model_; }

    // The fields the double-click fills and reads; the grid and its flags are
    // filled on the ValueGrid itself, then shown by showGrid.
    void setValues(const ElementDialogValues& v);
    void getValues(ElementDialogValues& v) const;
    // Shows what the ValueGrid holds: cells, number of values, flags, Undo.
    void showGrid();

    // The grid's row and column (from 1) of the selection's top-left cell, or
    // of the current cell when nothing is selected.
    std::pair<int, int> selectionAnchor() const;

public slots:
    void FormActivate();
    void TenBienChange();
    void FValueKeyPress();
    void FlistLengthChange();
    void TruocKBClick();
    void TrongKBClick();
    void SauKBClick();
    void ChenBttnClick();
    void XoaBttnClick();
    void SaoCotBttnClick();
    void CopybttnClick();
    void PastebttnClick();
    void undobttnClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void flagClicked(int which, QCheckBox* box);

    ValueGrid& grid_;
    ValueGridModel* model_ = nullptr;
};

}  // namespace quelta::scheme
