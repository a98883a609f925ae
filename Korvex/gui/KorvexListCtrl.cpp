/*
 * Wraps a QTableWidget in an index-based list interface: rows and columns are inserted, addressed
 * and cleared by integer index. Out-of-range indexes are turned into an append on insert and
 * ignored elsewhere. Each row's first cell keeps two values under custom roles, the row's item
 * data and its image index. The image index is resolved against the list's image vector whenever
 * either of them changes. Cells are created on first write, editing is off, and mouse releases
 * reach virtual handlers after the base class has updated the selection.
 */
#include "Korvex/gui/KorvexListCtrl.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace {
// Roles past Qt::UserRole keep these values apart from the cell's text and icon.
constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
}  // namespace

CKorvexListCtrl::CKorvexListCtrl(QWidget* parent) : QTableWidget(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(8);
    setIconSize(QSize(16, 16));
    setWordWrap(false);
}

CKorvexListCtrl::~CKorvexListCtrl() = default;

int CKorvexListCtrl::InsertColumn(int col, const std::string& header, int width) {
    // Any column outside 0..count, -1 included, appends; with 3 columns, col 7 becomes 3.
    if (col < 0 || col > columnCount()) col = columnCount();
    insertColumn(col);
    setHorizontalHeaderItem(col, new QTableWidgetItem(QString::fromStdString(header)));
    // A width of 0 or less keeps the default width.
    if (width > 0) setColumnWidth(col, width);
    return col;
}

void CKorvexListCtrl::DeleteAllColumns() { setColumnCount(0); }

std::string CKorvexListCtrl::GetColumnHeader(int col) const {
    const QTableWidgetItem* item = horizontalHeaderItem(col);
    return item ? item->text().toStdString() : std::string();
}

void CKorvexListCtrl::SetColumnHeader(int col, const std::string& header) {
    // Headers are set only on existing columns; other indexes are ignored.
    if (col < 0 || col >= columnCount()) return;
    setHorizontalHeaderItem(col, new QTableWidgetItem(QString::fromStdString(header)));
}

int CKorvexListCtrl::InsertItem(int row, const std::string& text) {
    // Same clamping as for columns: an out-of-range row is appended.
    if (row < 0 || row > rowCount()) row = rowCount();
    insertRow(row);
    SetItemText(row, 0, text);
    return row;
}

void CKorvexListCtrl::DeleteItem(int row) {
    if (row >= 0 && row < rowCount()) removeRow(row);
}

void CKorvexListCtrl::DeleteAllItems() { setRowCount(0); }

// Returns the cell, creating an empty item when none was set, so setters work on rows made by
// insertRow alone; null for a cell outside the table.
QTableWidgetItem* CKorvexListCtrl::Cell(int row, int col) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return nullptr;
    QTableWidgetItem* cell = item(row, col);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, col, cell);
    }
    return cell;
}

void CKorvexListCtrl::SetItemText(int row, int col, const std::string& text) {
    if (QTableWidgetItem* cell = Cell(row, col)) {
        const QString t = QString::fromStdString(text);
        if (cell->text() != t) cell->setText(t);
    }
}

std::string CKorvexListCtrl::GetItemText(int row, int col) const {
    const QTableWidgetItem* cell = item(row, col);
    return cell ? cell->text().toStdString() : std::string();
}

void CKorvexListCtrl::SetItemData(int row, unsigned long data) {
    // Stored as qulonglong so the full unsigned long range fits.
    if (QTableWidgetItem* cell = Cell(row, 0)) cell->setData(kDataRole, QVariant::fromValue<qulonglong>(data));
}

unsigned long CKorvexListCtrl::GetItemData(int row) const {
    const QTableWidgetItem* cell = item(row, 0);
    // A row with no first cell reads 0, the same as data 0.
    return cell ? static_cast<unsigned long>(cell->data(kDataRole).toULongLong()) : 0;
}

// A linear search where the first match wins, so duplicate data finds the lowest row.
int CKorvexListCtrl::FindItemData(unsigned long data) const {
    for (int row = 0; row < rowCount(); ++row)
        if (GetItemData(row) == data) return row;
    return -1;
}

void CKorvexListCtrl::SetImageList(std::vector<QIcon> images) {
    m_images = std::move(images);
    // Reapplies each row's stored index to the new images: a row whose index falls outside them
    // loses its icon but keeps the index, and gets the icon back from a later, longer list.
    for (int row = 0; row < rowCount(); ++row) SetItemImage(row, GetItemImage(row));
}

void CKorvexListCtrl::SetItemImage(int row, int image) {
    QTableWidgetItem* cell = Cell(row, 0);
    if (!cell) return;
    cell->setData(kImageRole, image);
    // A negative or past-the-end index is stored but shows no icon; index 1 with a one-image list
    // is blank.
    const bool shown = image >= 0 && image < static_cast<int>(m_images.size());
    cell->setIcon(shown ? m_images[static_cast<size_t>(image)] : QIcon());
}

int CKorvexListCtrl::GetItemImage(int row) const {
    const QTableWidgetItem* cell = item(row, 0);
    if (!cell) return -1;
    const QVariant v = cell->data(kImageRole);
    // Rows never given an image read -1.
    return v.isValid() ? v.toInt() : -1;
}

void CKorvexListCtrl::SetSelectedRow(int row, int col) {
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        // An out-of-range row clears both the selection and the current cell.
        setCurrentCell(-1, -1);
        return;
    }
    // An invalid column falls back to column 0.
    if (col < 0 || col >= columnCount()) col = 0;
    setCurrentCell(row, col);
}

int CKorvexListCtrl::GetSelectedRow() const {
    const QList<QTableWidgetItem*> items = selectedItems();
    // Prefers the first selected item, then the selection model, which also covers selected cells
    // that have no item.
    if (!items.isEmpty()) return items.front()->row();
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.front().row();
}

int CKorvexListCtrl::GetSelectedColumn() const {
    const QModelIndexList cells = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    return cells.isEmpty() ? -1 : cells.front().column();
}

// Only the y coordinate counts, so a point right of the last column still hits its row.
int CKorvexListCtrl::HitTest(const QPoint& point) const { return rowAt(point.y()); }

void CKorvexListCtrl::mouseReleaseEvent(QMouseEvent* event) {
    // The base class runs first, so the selection already reflects the click when the handlers
    // run.
    QTableWidget::mouseReleaseEvent(event);
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        OnLButtonUp(point);
        // The signal follows the handler and carries the row under the point, or -1 below the last
        // row.
        emit LeftButtonReleased(HitTest(point));
    } else if (event->button() == Qt::RightButton) {
        OnRButtonUp(point);
    }
}
