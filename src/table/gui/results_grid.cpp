/*
 * Shows a TableData as a Qt table whose fixed rows and columns stay in place while the rest
 * scrolls. ResultsModel exposes only the cells past fixedRows and fixedCols, shifted by those
 * counts. Two FixedCellsHeader objects paint the fixed cells: the column header stacks each
 * column's fixed rows, and the row header lays each row's fixed columns side by side. ResultsGrid
 * wires the model and headers together, paints the cells that are both fixed row and fixed column
 * into the view's corner button through an event filter, and maps between model indexes and grid
 * coordinates. All three read the same TableData by reference, so after it changes, refreshLayout
 * or cellsChanged must run so the model, headers and corner catch up.
 */
#include "table/gui/results_grid.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <climits>
#include <cstdlib>

namespace quelta::table {

namespace {

const QColor kFixedFill(0xE8, 0xE8, 0xE8);
const QColor kFixedLine(0xA0, 0xA0, 0xA0);
const QColor kFixedLight(0xFA, 0xFA, 0xFA);
constexpr int kTextPadding = 3;

QString cellText(const TableData& d, int r, int c) {
    // Out-of-range coordinates give an empty string, which the tool-tip code treats as nothing to
    // show.
    if (r < 0 || c < 0 || r >= d.rows || c >= d.cols) return {};
    return QString::fromStdString(d.at(r, c));
}

}  // namespace

// ---- ResultsModel ----

int ResultsModel::rowCount(const QModelIndex& parent) const {
    // Only rows past the fixed ones are model rows, e.g. 14 grid rows with 4 fixed give 10; the
    // max keeps the count at 0 if the fixed count exceeds the size.
    return parent.isValid() ? 0 : std::max(0, d_.rows - d_.fixedRows);
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(0, d_.cols - d_.fixedCols);
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Model coordinates are shifted by the fixed counts: with 4 fixed rows and 1 fixed column,
    // model cell (0, 0) shows grid cell (4, 1).
    if (role == Qt::DisplayRole) return cellText(d_, index.row() + d_.fixedRows, index.column() + d_.fixedCols);
    if (role == Qt::ForegroundRole) return color_;
    if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

// Nothing sits between the two calls because the cells live in the shared TableData; the reset
// alone makes attached views reread the counts and every cell.
void ResultsModel::reset() {
    beginResetModel();
    endResetModel();
}

// One signal covers every model cell; it is skipped when the model has no rows or columns, since
// index(-1, -1) would be invalid.
void ResultsModel::cellsChanged() {
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

// ---- FixedCellsHeader ----

FixedCellsHeader::FixedCellsHeader(Qt::Orientation o, const TableData& data, const ResultsModel& model,
                                   QWidget* parent)
    : QHeaderView(o, parent), d_(data), model_(model) {
    // Sections paint fixed cells rather than titles, so they get no selection highlight and ignore
    // clicks.
    setHighlightSections(false);
    setSectionsClickable(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QSize FixedCellsHeader::sizeHint() const {
    // A column header is as tall as its fixed rows (4 rows of 24 give 96), and a row header is as
    // wide as its fixed column widths added up; the other dimension comes from QHeaderView.
    if (orientation() == Qt::Horizontal) return {QHeaderView::sizeHint().width(), d_.fixedRows * rowHeight_};
    int w = 0;
    for (int c = 0; c < d_.fixedCols; ++c) w += fixedColumnWidth(c);
    return {w, QHeaderView::sizeHint().height()};
}

void FixedCellsHeader::setFixedRowHeight(int h) {
    rowHeight_ = h;
    layoutChangedOutside();
}

int FixedCellsHeader::fixedColumnWidth(int col) const {
    if (col < 0) return 0;
    // A column not stored yet is added on first read with the current default width, which is why
    // fixedWidths_ is mutable; any non-negative column therefore has a width.
    if (static_cast<std::size_t>(col) >= fixedWidths_.size()) fixedWidths_.resize(col + 1, defaultFixedWidth_);
    return fixedWidths_[col];
}

void FixedCellsHeader::setFixedColumnWidth(int col, int w) {
    if (col < 0) return;
    // Reading the width first grows the vector so the next line's index is in range.
    fixedColumnWidth(col);
    fixedWidths_[col] = std::max(0, w);
    layoutChangedOutside();
}

void FixedCellsHeader::setAllFixedColumnWidths(int w) {
    defaultFixedWidth_ = std::max(0, w);
    // Every stored width, including ones set one by one, goes back to the new default; columns not
    // stored yet pick it up on first read.
    fixedWidths_.assign(fixedWidths_.size(), defaultFixedWidth_);
    layoutChangedOutside();
}

void FixedCellsHeader::layoutChangedOutside() {
    // A header with no fixed rows or columns to paint is hidden so it takes no room.
    setVisible(orientation() == Qt::Horizontal ? d_.fixedRows > 0 : d_.fixedCols > 0);
    updateGeometry();
    // Lets the table view redo its margins and header placement for the new size.
    emit geometriesChanged();
    viewport()->update();
}

void FixedCellsHeader::paintFixedCell(QPainter* p, const QRect& r, const QString& text, const QColor& textColor,
                                      const QPalette&) {
    // Light top and left edges with dark bottom and right edges give each fixed cell a raised
    // look.
    p->fillRect(r, kFixedFill);
    p->setPen(kFixedLight);
    p->drawLine(r.topLeft(), r.topRight());
    p->drawLine(r.topLeft(), r.bottomLeft());
    p->setPen(kFixedLine);
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->drawLine(r.topRight(), r.bottomRight());
    p->setPen(textColor);
    // Text keeps 3 pixels from each side and is cut with an ellipsis to fit the remaining width.
    const QRect inner = r.adjusted(kTextPadding, 0, -kTextPadding, 0);
    p->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
}

std::pair<int, int> FixedCellsHeader::fixedCellAt(const QPoint& pos) const {
    // logicalIndexAt returns a logical section, so a point over a moved column still maps to its
    // own grid column.
    const int section = logicalIndexAt(orientation() == Qt::Horizontal ? pos.x() : pos.y());
    if (section < 0) return {-1, -1};
    if (orientation() == Qt::Horizontal) {
        // In a column header the fixed row is y divided by the row height, e.g. y = 50 with height
        // 24 gives row 2; rows past fixedRows give (-1, -1).
        const int r = rowHeight_ > 0 ? pos.y() / rowHeight_ : -1;
        if (r < 0 || r >= d_.fixedRows) return {-1, -1};
        return {r, section + d_.fixedCols};
    }
    // In a row header the fixed column is found by adding widths from left to right until they
    // pass x.
    int x = 0;
    for (int c = 0; c < d_.fixedCols; ++c) {
        x += fixedColumnWidth(c);
        if (pos.x() < x) return {section + d_.fixedRows, c};
    }
    return {-1, -1};
}

bool FixedCellsHeader::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto [r, c] = fixedCellAt(help->pos());
        const QString text = r < 0 ? QString() : cellText(d_, r, c);
        // An empty text, including one for a point outside any fixed cell, hides any tool tip
        // shown; the event is consumed either way, so the base handling never sees it.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QHeaderView::viewportEvent(event);
}

void FixedCellsHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // save and restore keep this section's font and pen from carrying over to the next section.
    painter->save();
    painter->setFont(font());
    if (orientation() == Qt::Horizontal) {
        // Each column section paints its fixed rows down from the header's top, one rowHeight_
        // apart, whatever the section rect's own y is.
        const int col = logicalIndex + d_.fixedCols;
        for (int r = 0; r < d_.fixedRows; ++r) {
            const QRect cell(rect.x(), r * rowHeight_, rect.width(), rowHeight_);
            paintFixedCell(painter, cell, cellText(d_, r, col), model_.textColor(), palette());
        }
    } else {
        // Each row section paints its fixed columns from x = 0, using the row header's stored
        // widths.
        const int row = logicalIndex + d_.fixedRows;
        int x = 0;
        for (int c = 0; c < d_.fixedCols; ++c) {
            const int w = fixedColumnWidth(c);
            paintFixedCell(painter, QRect(x, rect.y(), w, rect.height()), cellText(d_, row, c), model_.textColor(),
                           palette());
            x += w;
        }
    }
    painter->restore();
}

// ---- ResultsGrid ----

ResultsGrid::ResultsGrid(TableData& data, QWidget* parent) : QTableView(parent), d_(data) {
    // The model is created first because both headers keep a reference to it.
    model_ = new ResultsModel(d_, this);
    top_ = new FixedCellsHeader(Qt::Horizontal, d_, *model_, this);
    left_ = new FixedCellsHeader(Qt::Vertical, d_, *model_, this);
    setHorizontalHeader(top_);
    setVerticalHeader(left_);
    setModel(model_);
    // Only scrolling columns can be dragged to new places; columnOrder and selectedBlock read
    // those places back.
    top_->setSectionsMovable(true);
    top_->setSectionResizeMode(QHeaderView::Interactive);
    left_->setSectionResizeMode(QHeaderView::Interactive);
    top_->setMinimumSectionSize(4);
    left_->setMinimumSectionSize(4);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setStyleSheet(QStringLiteral("QTableView { gridline-color: #a0a0a0; }"));
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // These setters also pass the row height and column width on to the fixed cells in both
    // headers.
    setDefaultRowHeight(24);
    setDefaultColWidth(90);
    // The view's corner button is filtered by this object so that eventFilter can paint the fixed
    // corner cells and handle the button's tool tips and double-clicks.
    if (auto* corner = findChild<QAbstractButton*>()) corner->installEventFilter(this);
}

void ResultsGrid::refreshLayout() {
    // The model reset covers the scrolling cells; the headers then resize, and show or hide, for
    // the new fixed counts.
    model_->reset();
    top_->layoutChangedOutside();
    left_->layoutChangedOutside();
}

void ResultsGrid::cellsChanged() {
    model_->cellsChanged();
    // dataChanged reaches only model cells, so the header viewports and the corner, which paint
    // the fixed cells, are repainted by hand.
    top_->viewport()->update();
    left_->viewport()->update();
    if (auto* corner = findChild<QAbstractButton*>()) corner->update();
}

void ResultsGrid::setDefaultRowHeight(int h) {
    // The row header's section size and the column header's fixed row height stay equal, so fixed
    // rows line up with scrolling ones.
    left_->setDefaultSectionSize(h);
    top_->setFixedRowHeight(h);
}

int ResultsGrid::defaultRowHeight() const { return left_->defaultSectionSize(); }

void ResultsGrid::setDefaultColWidth(int w) {
    top_->setDefaultSectionSize(w);
    // The fixed columns all take the new default too, replacing widths set one by one.
    left_->setAllFixedColumnWidths(w);
}

int ResultsGrid::defaultColWidth() const { return top_->defaultSectionSize(); }

void ResultsGrid::setColWidth(int gridCol, int w) {
    // Grid columns below fixedCols live in the row header's width list; the others are
    // column-header logical sections, e.g. with 1 fixed column, grid column 3 is section 2.
    if (gridCol < d_.fixedCols)
        left_->setFixedColumnWidth(gridCol, w);
    else
        top_->resizeSection(gridCol - d_.fixedCols, w);
}

int ResultsGrid::colWidth(int gridCol) const {
    if (gridCol < d_.fixedCols) return left_->fixedColumnWidth(gridCol);
    return top_->sectionSize(gridCol - d_.fixedCols);
}

void ResultsGrid::setTextColor(const QColor& c) {
    model_->setTextColor(c);
    cellsChanged();
}

// Fixed columns come first in grid order, then the logical section at each visual position shifted
// by fixedCols: with one fixed column and the last of three scrolling columns dragged to the
// front, the result is 0, 3, 1, 2.
std::vector<std::int32_t> ResultsGrid::columnOrder() const {
    std::vector<std::int32_t> order;
    order.reserve(static_cast<std::size_t>(std::max(d_.cols, 0)));
    for (std::int32_t c = 0; c < d_.fixedCols; ++c) order.push_back(c);
    for (int visual = 0; visual < model_->columnCount(); ++visual)
        order.push_back(top_->logicalIndex(visual) + d_.fixedCols);
    return order;
}

ResultsGrid::Block ResultsGrid::selectedBlock() const {
    Block b;
    const QItemSelection sel = selectionModel() ? selectionModel()->selection() : QItemSelection{};
    if (sel.isEmpty()) {
        // A grid always has a cell chosen: the current one, at first the top
        // left one of the scrolling cells.
        const QModelIndex cur = currentIndex();
        // Without scrolling cells the block stays at -1 on every side.
        if (model_->rowCount() == 0 || model_->columnCount() == 0) return b;
        b.top = b.bottom = (cur.isValid() ? cur.row() : 0) + d_.fixedRows;
        // The current column goes through visualIndex, so it counts screen positions as the
        // selection path does.
        b.left = b.right = (cur.isValid() ? top_->visualIndex(cur.column()) : 0) + d_.fixedCols;
        return b;
    }
    // With moved columns the view keeps a block as one range per column; the
    // columns' places on screen make the rectangle the user sees.
    b.top = b.left = INT_MAX;
    for (const QItemSelectionRange& r : sel) {
        b.top = std::min(b.top, r.top());
        b.bottom = std::max(b.bottom, r.bottom());
        // Each logical column of a range is looked up on screen; e.g. a range over logical columns
        // 0 and 1 shown at positions 2 and 0 sets left to 0 and right to 2.
        for (int c = r.left(); c <= r.right(); ++c) {
            const int visual = top_->visualIndex(c);
            b.left = std::min(b.left, visual);
            b.right = std::max(b.right, visual);
        }
    }
    // Model rows and screen positions shift by the fixed counts into grid rows and columnOrder
    // positions.
    b.top += d_.fixedRows;
    b.bottom += d_.fixedRows;
    b.left += d_.fixedCols;
    b.right += d_.fixedCols;
    return b;
}

bool ResultsGrid::eventFilter(QObject* watched, QEvent* event) {
    auto* corner = qobject_cast<QAbstractButton*>(watched);
    if (!corner) return QTableView::eventFilter(watched, event);
    // The corner holds the fixed rows of the fixed columns.
    auto cellAt = [this](const QPoint& pos) {
        // The row comes from y divided by the fixed row height, and the loop runs only for a row
        // inside fixedRows, so any point outside the fixed cells gives (-1, -1).
        const int r = top_->fixedRowHeight() > 0 ? pos.y() / top_->fixedRowHeight() : -1;
        int x = 0;
        for (int c = 0; c < d_.fixedCols && r >= 0 && r < d_.fixedRows; ++c) {
            x += left_->fixedColumnWidth(c);
            if (pos.x() < x) return std::pair{r, c};
        }
        return std::pair{-1, -1};
    };
    switch (event->type()) {
        case QEvent::Paint:
            paintCorner(corner);
            // Returning true keeps the button's own painting from drawing over the corner cells.
            return true;
        case QEvent::ToolTip: {
            auto* help = static_cast<QHelpEvent*>(event);
            const auto [r, c] = cellAt(help->pos());
            const QString text = r < 0 ? QString() : cellText(d_, r, c);
            if (text.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), text, corner);
            return true;
        }
        case QEvent::MouseButtonDblClick: {
            // On the right edge of a fixed column: that column fits its texts.
            const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
            int edge = 0;
            for (int c = 0; c < d_.fixedCols; ++c) {
                edge += left_->fixedColumnWidth(c);
                // A double-click within 4 pixels of a fixed column's right edge counts as being on
                // that edge.
                if (std::abs(x - edge) <= 4) {
                    left_->setFixedColumnWidth(c, fittedWidth(c));
                    return true;
                }
            }
            // Double-clicks elsewhere on the corner are consumed too, and do nothing.
            return true;
        }
        default:
            return QTableView::eventFilter(watched, event);
    }
}

int ResultsGrid::fittedWidth(int gridCol) const {
    const QFontMetrics fm(font());
    int widest = 0;
    auto take = [&](int row) { widest = std::max(widest, fm.horizontalAdvance(cellText(d_, row, gridCol))); };
    for (int r = 0; r < d_.fixedRows; ++r) take(r);
    // Only the fixed rows and the model rows now in view are measured, so the cost follows the
    // viewport; when the viewport reaches past the last row, rowAt gives -1 and the loop runs to
    // the last model row.
    const int first = rowAt(0), last = rowAt(viewport()->height() - 1);
    if (first >= 0)
        for (int r = first; r <= (last < 0 ? model_->rowCount() - 1 : last); ++r) take(r + d_.fixedRows);
    // Adds the text padding on both sides plus 4 pixels, e.g. a widest text of 50 gives 60.
    return widest + 2 * kTextPadding + 4;
}

int ResultsGrid::sizeHintForColumn(int column) const {
    // The base hint measures scrolling cells only; fittedWidth adds the column's fixed-row texts,
    // with the model column shifted to its grid column.
    return std::max(QTableView::sizeHintForColumn(column), fittedWidth(column + d_.fixedCols));
}

void ResultsGrid::paintCorner(QWidget* corner) {
    QPainter p(corner);
    p.setFont(font());
    // The whole button is filled first, so space past the fixed cells has the fixed colour; each
    // cell then uses the row header's widths and the column header's row height, so it lines up
    // with the cells beside it.
    p.fillRect(corner->rect(), kFixedFill);
    const int h = top_->fixedRowHeight();
    for (int r = 0; r < d_.fixedRows; ++r) {
        int x = 0;
        for (int c = 0; c < d_.fixedCols; ++c) {
            const int w = left_->fixedColumnWidth(c);
            FixedCellsHeader::paintFixedCell(&p, QRect(x, r * h, w, h), cellText(d_, r, c), model_->textColor(),
                                             palette());
            x += w;
        }
    }
}

}  // namespace quelta::table
