/*
 * Table model behind the grid: it holds the column headings with their formats and the rows, each
 * with one text per column and its own CItemData, and answers the view's text, alignment and flag
 * queries, consulting the grid's flag word for callbacks and editing. Changes go through
 * InsertColumn, InsertRow, SetText, RemoveRow and Clear, each wrapped in the matching begin/end
 * notification or dataChanged so the view stays in step. Every row's texts are kept as long as the
 * column list: a new column adds an empty text to each row, and a new row is sized to the current
 * column count.
 */
#include "Common/Dll/KorvexWebCast/gui/VnGridModel.h"

#include <algorithm>

int CVnGridModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CVnGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CVnGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    if (role == Qt::DisplayRole) {
        // With the text callback the grid's GetCellText supplies the shown text and the stored
        // texts are bypassed.
        if (m_grid->m_flags & GLC_TEXTCALLBACK) {
            QString text;
            m_grid->GetCellText(index.row(), index.column(), text);
            return text;
        }
        return Text(index.row(), index.column());
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Alignment(index.column()));
    return QVariant();
}

QVariant CVnGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal headers have data; the vertical header gets none.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return QVariant();
    if (role == Qt::DisplayRole) return m_columns[section].heading;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Alignment(section) | Qt::AlignVCenter);
    return QVariant();
}

Qt::ItemFlags CVnGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the grid's factories open editors (the view's own triggers
    // are off), and only with the editable flag.
    if (m_grid->m_flags & GLC_EDITABLE) f |= Qt::ItemIsEditable;
    return f;
}

Qt::Alignment CVnGridModel::Alignment(int column) const {
    // Only the low two bits count; the undefined value 3, like a column out of range, falls to
    // left alignment.
    switch (column >= 0 && column < columnCount() ? m_columns[column].format & 3 : LVCFMT_LEFT) {
        case LVCFMT_RIGHT:
            return Qt::AlignRight;
        case LVCFMT_CENTER:
            return Qt::AlignHCenter;
        default:
            return Qt::AlignLeft;
    }
}

QString CVnGridModel::Text(int row, int column) const {
    if (!Has(row) || column < 0 || column >= columnCount()) return QString();
    return m_rows[row].texts[column];
}

bool CVnGridModel::Has(int row) const { return row >= 0 && row < rowCount(); }

int CVnGridModel::InsertColumn(int column, const QString& heading, int format) {
    // A negative index inserts first and one past the end appends: inserting at 5 with 3 columns
    // inserts at 3, the index returned.
    column = std::clamp(column, 0, columnCount());
    beginInsertColumns(QModelIndex(), column, column);
    m_columns.insert(m_columns.begin() + column, SColumn{heading, format});
    for (SRow& r : m_rows) r.texts.insert(r.texts.begin() + column, QString());
    endInsertColumns();
    return column;
}

// The new row takes ownership of data, which may be null.
int CVnGridModel::InsertRow(int row, std::unique_ptr<CItemData> data) {
    row = std::clamp(row, 0, rowCount());
    beginInsertRows(QModelIndex(), row, row);
    SRow r;
    r.texts.resize(m_columns.size());
    r.data = std::move(data);
    m_rows.insert(m_rows.begin() + row, std::move(r));
    endInsertRows();
    return row;
}

bool CVnGridModel::SetText(int row, int column, const QString& text) {
    // A bad row or column changes nothing and emits no signal.
    if (!Has(row) || column < 0 || column >= columnCount()) return false;
    m_rows[row].texts[column] = text;
    emit dataChanged(index(row, column), index(row, column));
    return true;
}

bool CVnGridModel::RemoveRow(int row) {
    if (!Has(row)) return false;
    beginRemoveRows(QModelIndex(), row, row);
    // Erasing the row destroys the CItemData it owns.
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    return true;
}

// Rows go, the columns stay.
void CVnGridModel::Clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// A pointer the model keeps owning, valid until its row is removed or the model cleared; null for
// a row out of range.
CItemData* CVnGridModel::Data(int row) const { return Has(row) ? m_rows[row].data.get() : nullptr; }
