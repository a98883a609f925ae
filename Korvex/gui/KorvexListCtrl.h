#pragma once
// The lists of the in-game screens: a read-only table of rows and columns
// where each row carries a number of its own (its item data, a player id
// say) and an image index into the list's image list, shown in its first
// cell. One cell is the selected one. Clicks reach the virtual handlers
// OnLButtonUp and OnRButtonUp with the point in the list's viewport.
// User-interface thread.

#include <QIcon>
#include <QTableWidget>
#include <string>
#include <vector>

class CKorvexListCtrl : public QTableWidget {
    Q_OBJECT
public:
    explicit CKorvexListCtrl(QWidget* parent = nullptr);
    ~CKorvexListCtrl() override;

    // ----- columns
    // Appends a column (at the end when col is past it); its index.
    int InsertColumn(int col, const std::string& header, int width);
    int GetColumnCount() const { return columnCount(); }
    void DeleteAllColumns();
    std::string GetColumnHeader(int col) const;
    void SetColumnHeader(int col, const std::string& header);
    int GetColumnWidth(int col) const { return columnWidth(col); }
    void SetColumnWidth(int col, int width) { setColumnWidth(col, width); }

    // ----- rows
    // Inserts a row at row (appended when past the end) with the text of
    // its first cell; its index.
    int InsertItem(int row, const std::string& text);
    int GetItemCount() const { return rowCount(); }
    void DeleteItem(int row);
    void DeleteAllItems();
    void SetItemText(int row, int col, const std::string& text);
    std::string GetItemText(int row, int col) const;
    void SetItemData(int row, unsigned long data);
    unsigned long GetItemData(int row) const;
    // The first row whose item data is data, or -1.
    int FindItemData(unsigned long data) const;

    // ----- images
    void SetImageList(std::vector<QIcon> images);
    const std::vector<QIcon>& GetImageList() const { return m_images; }
    bool HasImageList() const { return !m_images.empty(); }
    // The image index of a row's first cell; -1 for none.
    void SetItemImage(int row, int image);
    int GetItemImage(int row) const;

    // ----- selection
    // Selects a cell (the whole row when the list selects rows); -1 clears.
    void SetSelectedRow(int row, int col = 0);
    int GetSelectedRow() const;
    int GetSelectedColumn() const;
    // The row under a point of the viewport, or -1.
    int HitTest(const QPoint& point) const;

signals:
    // A cell was clicked with the left button (after OnLButtonUp).
    void LeftButtonReleased(int row);

protected:
    virtual void OnLButtonUp(const QPoint& point) { (void)point; }
    virtual void OnRButtonUp(const QPoint& point) { (void)point; }
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTableWidgetItem* Cell(int row, int col);
    std::vector<QIcon> m_images;
};
