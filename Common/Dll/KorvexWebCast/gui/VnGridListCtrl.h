#pragma once
// A list that looks and behaves like a grid: every cell has its own colours
// and image, column 0 can serve as a row header with a marker for the
// focused row, cells reading "TRUE" or "FALSE" can show as check boxes,
// grid lines run between cells, a current cell moves with Tab and the
// arrow keys, and texts too wide for their cell show in a tooltip. The
// list never edits a cell itself: a derived grid opens an in-place editor
// in EditCell through one of the five factories, and hears the result in
// OnEndEdit; the cell text is never written by an edit.
// User-interface thread.

#include <QDateTime>
#include <QPixmap>
#include <QTableView>
#include <memory>
#include <optional>
#include <vector>

#include "Common/Dll/KorvexWebCast/KorvexWebCastTypes.h"
#include "Common/Dll/KorvexWebCast/gui/ItemData.h"

class CFlatHdrCtrl;
class CVnGridModel;
class CVnGridDelegate;
class CComboBoxIPE;
class CEditIPE;
class CSpinnerIPE;
class CButtonIPE;
class CDateTimeIPE;

// The bits of the grid's flag word.
enum : uint32_t {
    GLC_ROWHEADER = 0x001,              // column 0 drawn as a button face; key moves skip it
    GLC_ROWMARKER = 0x002,              // a triangle in column 0 of the focused row
    GLC_FULLROWSELECT = 0x004,          // a selected row is highlighted whole
    GLC_FIRSTCOLUMNSELECTSROW = 0x008,  // ... while column 0 is the highlighted one
    GLC_EDITABLE = 0x010,               // clicks may start editing; the factories make editors
    GLC_CHECKBOXES = 0x020,             // "TRUE" / "FALSE" drawn as check boxes
    GLC_NOHORZLINES = 0x040,            // horizontal lines only below the last row
    GLC_NOVERTLINES = 0x080,            // vertical lines only right of the last column
    GLC_TEXTCALLBACK = 0x100,           // the list's texts come from GetCellText
    GLC_EDITONFIRSTCLICK = 0x200,       // the first click on a cell edits it
    GLC_ENTEREDITS = 0x400,             // Enter edits, before the dialog sees it
};

// Column alignments.
enum : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };

// Row states passed to the state hooks.
enum : unsigned { LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2 };

// Styles the factories add to an editor.
enum : unsigned {
    kIpeDropDown = 0x1,  // a combo box that also takes typed text
    kIpeDigits = 0x2,    // an edit that takes digits only
    kIpePassword = 0x4,  // an edit that shows bullets
};

class CVnGridListCtrl : public QTableView {
    Q_OBJECT

public:
    explicit CVnGridListCtrl(QWidget* parent = nullptr);
    ~CVnGridListCtrl() override;

    // Tooltip texts, the cells' and the header's, are cut as the list's
    // fixed buffers cut them.
    static constexpr int kTipChars = 79;

    // The flag word; the owner sets it before filling the grid.
    uint32_t m_flags = 0;
    // Added to the font's height for each row.
    int m_extraRowHeight = 4;

    // ---- The list ----
    int InsertColumn(int column, const QString& heading, int format = LVCFMT_LEFT, int width = -1);
    // A new row (before `row`; at the end when past it) with its cells'
    // default colours; its index.
    int InsertItem(int row, const QString& text, int image = -1);
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    bool DeleteItem(int row);
    void DeleteAllItems();
    int GetItemCount() const;
    bool SetItemData(int row, int value);
    int GetItemData(int row) const;
    CItemData* GetItemDataPtr(int row) const;
    // Groups are switched on for the look of the list; none are defined.
    void EnableGroupView(bool on) { m_groupView = on; }
    bool IsGroupViewEnabled() const { return m_groupView; }
    // The small images cells may show (by index).
    void SetImageList(std::vector<QPixmap> images);
    // Selected rows stay highlighted while the grid lacks the focus.
    void SetShowSelectionAlways(bool on);
    CFlatHdrCtrl* GetHeaderCtrl() const { return m_header; }

    // ---- Cells ----
    // Every cell of the row (every row when row < 0) gets the background
    // RGB(0, 191, 255); nothing is redrawn.
    void SetRowBackground(int row);
    // The image of a cell (every row when row < 0, every column when
    // column < 0), redrawn at once.
    void SetCellImage(int row, int column, int image);
    // The cell's own value, or the list's when the cell has no data.
    QColor GetCellTextColor(int row, int column) const;
    QColor GetCellBkColor(int row, int column) const;
    QColor GetCellHighlightTextColor(int row, int column) const;
    QColor GetCellHighlightBkColor(int row, int column) const;
    int GetCellImage(int row, int column) const;
    bool IsCellHighlighted(int row, int column) const;
    // The column under a point of the viewport in a row; -1 outside it.
    int GetColumnAtPoint(int row, const QPoint& point) const;
    int GetColumnCount() const;
    int GetFocusedItem() const;
    int GetCurrentColumn() const { return m_currentColumn; }
    int GetHighlightedColumn() const { return m_highlightedColumn; }
    // The cell's rectangle in the viewport.
    QRect GetCellRect(int row, int column) const;

    // ---- Tooltips of cut texts ----
    // The tooltip of the cell under a viewport point: 0 when its text fits.
    int ToolTipIdAt(const QPoint& point) const;
    // The text of a tooltip (at most 79 characters); empty for none.
    QString ToolTipText(int id) const;

    // ---- Editors (null without GLC_EDITABLE); the caller places them on a
    // cell from EditCell. Width > 0 replaces the cell's width. ----
    virtual CComboBoxIPE* CreateComboEditor(int row, int column, unsigned style, int width);
    virtual CEditIPE* CreateEditEditor(int row, int column, unsigned style, const QString& text, int width);
    virtual CSpinnerIPE* CreateSpinEditor(int row, int column, unsigned style, int lower, int upper,
                                          const QString& text, int width);
    virtual CButtonIPE* CreateButtonEditor(int row, int column, unsigned style, const QString& text, int width, int id);
    virtual CDateTimeIPE* CreateDateTimeEditor(int row, int column, unsigned style, const QDateTime& time,
                                               const QString& format, int width);

    // ---- What a derived grid changes ----
    virtual void GetCellText(int row, int column, QString& text) const;
    virtual void EnsureCellVisible(int row, int column);
    // Opens the cell's editor; this grid only scrolls the cell into view.
    virtual void EditCell(int row, int column);
    // An edit ended: the text chosen, or none when it was cancelled. The
    // grid takes the focus back and redraws the row.
    virtual void OnEndEdit(int row, int column, const std::optional<QString>& text);
    virtual void OnEndEditEx(int row, int column, const std::optional<QString>& text, int param1, int param2);
    virtual void OnColumnClick(int column);
    virtual void OnCellStateChanged(int row, int column, unsigned oldState, unsigned newState);
    virtual void OnCellStateSet(int row, int column, unsigned newState);
    virtual void OnCellChanged(int row, int column);
    virtual void DrawCell(int row, int column, QPainter& painter);
    virtual void DrawCellBackground(int row, int column, const QRect& rect, bool highlighted, QPainter& painter);
    virtual void DrawCellText(int row, int column, const QRect& rect, bool highlighted, QPainter& painter);
    virtual void DrawCellFocus(int row, QPainter& painter);

    // The texts drawn as check boxes.
    QString m_trueText = QStringLiteral("TRUE");
    QString m_falseText = QStringLiteral("FALSE");

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class CVnGridDelegate;
    friend class CVnGridModel;
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void MoveCurrentCell(bool right, Qt::KeyboardModifiers modifiers);
    void ClearSelectionOfAllRows();
    void UpdateRowHeight();
    void RedrawRow(int row);
    // Ends the edit of an editor once: its result goes to OnEndEdit.
    void FinishEdit(QWidget* editor, bool cancelled);
    // Asks the view to open the pending editor on a cell; the editor made.
    QWidget* OpenEditor(int row, int column);

    CVnGridModel* m_model;
    CVnGridDelegate* m_delegate;
    CFlatHdrCtrl* m_header;
    int m_currentColumn = -1;
    int m_highlightedColumn = -1;
    bool m_suppressNextEdit = false;
    bool m_groupView = false;
    bool m_showSelectionAlways = false;
    std::vector<QPixmap> m_images;
    QColor m_gridLineColor;  // the system colours, read once
    QColor m_defaultHighlightBk, m_defaultHighlightText, m_defaultText, m_defaultBk;
    QColor m_buttonFace, m_buttonHighlight, m_buttonShadow, m_buttonText;
};
