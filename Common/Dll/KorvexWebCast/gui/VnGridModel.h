/*
 * Declares a Qt table model that keeps the grid's content in two vectors: one of columns, each
 * with a heading and a format number, and one of rows, each with one text per column and its own
 * item data. The Qt overrides answer the view's questions about counts, cell data, headings and
 * flags. The capitalized methods are how the grid inserts, changes, reads and removes rows and
 * columns.
 */
#pragma once
// The rows and columns behind the grid: each row's texts and its item data,
// each column's heading and alignment. Only the grid's own files use it.

#include <QAbstractTableModel>
#include <memory>
#include <vector>

#include "Common/Dll/KorvexWebCast/gui/ItemData.h"
#include "Common/Dll/KorvexWebCast/gui/VnGridListCtrl.h"

class CVnGridModel : public QAbstractTableModel {
public:
    struct SColumn {
        QString heading;
        int format;
    };
    struct SRow {
        std::vector<QString> texts;
        // Held through unique_ptr, so the row owns its item data and SRow can be moved but not
        // copied.
        std::unique_ptr<CItemData> data;
    };

    // The grid is both the Qt parent, which deletes the model along with itself, and the pointer
    // kept in m_grid.
    explicit CVnGridModel(CVnGridListCtrl* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Qt::Alignment Alignment(int column) const;
    QString Text(int row, int column) const;
    bool Has(int row) const;
    int InsertColumn(int column, const QString& heading, int format);
    int InsertRow(int row, std::unique_ptr<CItemData> data);
    bool SetText(int row, int column, const QString& text);
    bool RemoveRow(int row);
    void Clear();
    CItemData* Data(int row) const;

private:
    CVnGridListCtrl* m_grid;
    std::vector<SColumn> m_columns;
    std::vector<SRow> m_rows;
};
