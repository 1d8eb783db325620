#pragma once
// The table window's grid: a QTableView over the window's TableData. Only the
// scrolling cells are model cells; the fixed rows are painted in the column
// header and the fixed columns in the row header (the corner in the corner
// button), so they stay in view while the values scroll, and a table of any
// number of rows opens at once.
#include <QAbstractTableModel>
#include <QColor>
#include <QHeaderView>
#include <QTableView>
#include <memory>
#include <utility>
#include <vector>

#include "table/table_data.h"

namespace quelta::table {

class ResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultsModel(TableData& data, QObject* parent = nullptr) : QAbstractTableModel(parent), d_(data) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setTextColor(const QColor& c) { color_ = c; }
    QColor textColor() const { return color_; }
    // After the grid's size or fixed counts changed.
    void reset();
    // After cells changed in place.
    void cellsChanged();

private:
    TableData& d_;
    QColor color_ = Qt::black;
};

// Paints the fixed cells beside the scrolling ones: as a column header, each
// section holds the fixed rows of its column; as a row header, each section
// holds the fixed columns of its row.
class FixedCellsHeader : public QHeaderView {
    Q_OBJECT
public:
    FixedCellsHeader(Qt::Orientation o, const TableData& data, const ResultsModel& model, QWidget* parent);

    QSize sizeHint() const override;
    // Row height of the fixed rows (the grid's row height).
    void setFixedRowHeight(int h);
    int fixedRowHeight() const { return rowHeight_; }
    // Widths of the fixed columns (row header only).
    void setFixedColumnWidth(int col, int w);
    int fixedColumnWidth(int col) const;
    void setAllFixedColumnWidths(int w);
    void layoutChangedOutside();

    // Paints one fixed cell; shared with the corner.
    static void paintFixedCell(QPainter* p, const QRect& r, const QString& text, const QColor& textColor,
                               const QPalette& pal);

    // The grid cell (row, column) of a fixed cell at a point of the header, or (-1, -1).
    std::pair<int, int> fixedCellAt(const QPoint& pos) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    // A cut header text reads whole in its tool tip.
    bool viewportEvent(QEvent* event) override;

private:
    const TableData& d_;
    const ResultsModel& model_;
    int rowHeight_ = 24;
    mutable std::vector<int> fixedWidths_;
    int defaultFixedWidth_ = 90;
};

class ResultsGrid : public QTableView {
    Q_OBJECT
public:
    explicit ResultsGrid(TableData& data, QWidget* parent = nullptr);

    ResultsModel& model() { return *model_; }
    // After TableData's size or fixed counts changed / cells changed in place.
    void refreshLayout();
    void cellsChanged();

    void setDefaultRowHeight(int h);
    int defaultRowHeight() const;
    void setDefaultColWidth(int w);
    int defaultColWidth() const;
    void setColWidth(int gridCol, int w);
    int colWidth(int gridCol) const;
    void setTextColor(const QColor& c);
    QColor textColor() const { return model_->textColor(); }

    // Grid column indexes left to right as shown: the fixed columns, then the
    // scrolling ones in the order the user has moved them into.
    std::vector<std::int32_t> columnOrder() const;
    // The selected block: rows in grid coordinates, columns as positions in
    // columnOrder() (fixed rows and columns counted).
    struct Block {
        int top = -1, left = -1, bottom = -1, right = -1;
    };
    Block selectedBlock() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Fitting a column (a double-click on its edge) counts its header texts too.
    int sizeHintForColumn(int column) const override;

private:
    void paintCorner(QWidget* corner);
    // The width that shows every text of grid column `gridCol` in the header
    // rows and the rows in view.
    int fittedWidth(int gridCol) const;

    TableData& d_;
    ResultsModel* model_;
    FixedCellsHeader* top_;
    FixedCellsHeader* left_;
};

}  // namespace quelta::table
