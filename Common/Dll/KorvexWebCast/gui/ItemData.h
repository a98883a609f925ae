#pragma once
// What a grid row carries: the owner's value and, per column, the cell's
// colours and image. A row owns its CItemData, which owns its cells.

#include <QColor>
#include <map>
#include <memory>

class CSubItemData {
public:
    QColor m_textColor, m_bkColor, m_highlightTextColor, m_highlightBkColor;
    int m_image = -1;  // into the grid's small images; -1 for none
};

class CItemData {
public:
    int m_userValue = 0;  // free for the owner

    // Keeps a copy of `cell` for the column, in place of any earlier one;
    // 0 for a null cell, else 1.
    int SetSubItemData(int column, const CSubItemData* cell);
    // The column's cell, or null when it has none.
    CSubItemData* GetSubItemData(int column) const;

private:
    std::map<int, std::unique_ptr<CSubItemData>> m_cells;
};
