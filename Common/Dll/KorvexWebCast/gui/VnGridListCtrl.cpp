/*
 * A table view that behaves like a list control: an owned model holds rows of CItemData, a
 * delegate paints each cell through DrawCell and builds in-place editors, and virtual hooks let a
 * derived grid react. A Create...Editor call stores what it wants in the delegate's request, then
 * OpenEditor asks the view to edit the cell, which makes the delegate build that kind of editor
 * and hand it back. An edit ends through setModelData, which passes the result on, or through
 * closeEditor, which counts as cancelled; FinishEdit lets only the first of these reach OnEndEdit.
 */
#include "Common/Dll/KorvexWebCast/gui/VnGridListCtrl.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "Common/Dll/KorvexWebCast/gui/FlatHdrCtrl.h"
#include "Common/Dll/KorvexWebCast/gui/InPlaceEditors.h"
#include "Common/Dll/KorvexWebCast/gui/VnGridModel.h"

namespace {

// The colour SetRowBackground writes into every cell of a row.
const QColor kRowBackground(0, 191, 255);

}  // namespace

// A null cell leaves any earlier cell for the column in place and returns 0; otherwise the cell is
// copied, so the caller may pass a local.
int CItemData::SetSubItemData(int column, const CSubItemData* cell) {
    if (!cell) return 0;
    m_cells[column] = std::make_unique<CSubItemData>(*cell);
    return 1;
}

// The pointer stays owned by the map and is valid until the column's cell is replaced or the
// CItemData is destroyed.
CSubItemData* CItemData::GetSubItemData(int column) const {
    auto it = m_cells.find(column);
    return it == m_cells.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------------
// Draws every cell through the grid, and makes the editor the grid's
// factories ask for; an ended edit goes to the grid, never to the model.

struct SEditorRequest {
    enum EKind { kCombo, kEdit, kSpin, kButton, kDateTime };
    // Used with brace initialisation by the Create...Editor methods; the other fields keep their
    // defaults until set.
    SEditorRequest(EKind k, unsigned s, int w) : kind(k), style(s), width(w) {}
    SEditorRequest() = default;
    EKind kind = kEdit;
    unsigned style = 0;
    int width = 0;
    QString text;
    int lower = 0, upper = 0;
    int id = 0;
    QDateTime time;
    QString format;
};

class CVnGridDelegate : public QStyledItemDelegate {
public:
    explicit CVnGridDelegate(CVnGridListCtrl* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // The style option is ignored: colours, images and selection all come from the grid, and
    // save/restore keeps DrawCell's painter changes out of the next cell.
    void paint(QPainter* painter, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        painter->save();
        m_grid->DrawCell(index.row(), index.column(), *painter);
        painter->restore();
    }

    // Builds the editor for whatever request was stored last; the grid, row and column go into the
    // editor so it can report back.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int row = index.row(), column = index.column();
        const SEditorRequest& r = m_request;
        CInPlaceEdit* edit = nullptr;
        QWidget* made = nullptr;
        switch (r.kind) {
            case SEditorRequest::kCombo: {
                auto* combo = new CComboBoxIPE(m_grid, parent, row, column);
                // Text can be typed only with kIpeDropDown; otherwise the combo acts as a pick
                // list.
                combo->setEditable((r.style & kIpeDropDown) != 0);
                combo->setMaxVisibleItems(10);
                made = combo, edit = combo;
                break;
            }
            case SEditorRequest::kEdit: {
                auto* line = new CEditIPE(m_grid, parent, row, column);
                if (r.style & kIpePassword) line->setEchoMode(QLineEdit::Password);
                // The validator is parented to the line edit, which deletes it.
                if (r.style & kIpeDigits)
                    line->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), line));
                line->setText(r.text);
                made = line, edit = line;
                break;
            }
            case SEditorRequest::kSpin: {
                auto* spin = new CSpinnerIPE(m_grid, parent, row, column);
                spin->setRange(r.lower, r.upper);
                bool number = false;
                const int value = r.text.toInt(&number);
                // Non-numeric text leaves the spinner's value as setRange left it.
                if (number) spin->setValue(value);
                made = spin, edit = spin;
                break;
            }
            case SEditorRequest::kButton: {
                auto* button = new CButtonIPE(m_grid, parent, row, column);
                button->setText(r.text);
                // The control id travels with the button as a Qt property.
                button->setProperty("controlId", r.id);
                made = button, edit = button;
                break;
            }
            case SEditorRequest::kDateTime: {
                auto* picker = new CDateTimeIPE(m_grid, parent, row, column);
                if (!r.format.isEmpty()) picker->setDisplayFormat(r.format);
                picker->setDateTime(r.time);
                made = picker, edit = picker;
                break;
            }
        }
        // Read back by updateEditorGeometry: 0 or less keeps the cell's width, or 17 pixels for a
        // button.
        edit->m_width = r.width;
        m_made = made;
        return made;
    }

    // Editors take their start values from the request in createEditor, so nothing is copied from
    // the model.
    void setEditorData(QWidget*, const QModelIndex&) const override {}

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
        // A commit goes to the grid; the model's text is left untouched here.
        m_grid->FinishEdit(editor, false);
    }

    // A button hugs the cell's right edge, a date picker grows a pixel or two past the cell, and
    // other editors shift one pixel up and left.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
        auto* edit = dynamic_cast<CInPlaceEdit*>(editor);
        QRect r = option.rect;
        const int width = edit ? edit->m_width : 0;
        if (dynamic_cast<CButtonIPE*>(editor)) {
            const int w = width > 0 ? width : 17;
            // Example: a cell at x 100, 80 wide and 20 high with the default width gives a button
            // at x 161, one pixel down, 17 wide and 17 high.
            r = QRect(r.x() + r.width() - w - 2, r.y() + 1, w, r.height() - 3);
        } else if (dynamic_cast<CDateTimeIPE*>(editor)) {
            r.adjust(-2, -2, 1, 1);
            if (width > 0) r.setWidth(width);
        } else {
            r.translate(-1, -1);
            if (width > 0) r.setWidth(width);
            // A combo box is as tall as its own line; its list drops below.
            if (dynamic_cast<CComboBoxIPE*>(editor)) r.setHeight(std::max(r.height(), editor->sizeHint().height()));
        }
        editor->setGeometry(r);
    }

    // Set by each Create...Editor call just before edit() and read by createEditor, so only one
    // request is live at a time.
    mutable SEditorRequest m_request;
    // Cleared by OpenEditor before edit() and set by createEditor, so null afterwards means no
    // editor was built.
    mutable QWidget* m_made = nullptr;

private:
    CVnGridListCtrl* m_grid;
};

// ---------------------------------------------------------------------------

CVnGridListCtrl::CVnGridListCtrl(QWidget* parent)
    : QTableView(parent), m_model(new CVnGridModel(this)), m_delegate(new CVnGridDelegate(this)) {
    // The system colours, read once.
    const QPalette& pal = palette();
    // Later palette changes do not reach these; new rows keep the values read here.
    m_gridLineColor = pal.color(QPalette::Dark);
    m_defaultHighlightBk = pal.color(QPalette::Highlight);
    m_defaultHighlightText = pal.color(QPalette::HighlightedText);
    m_defaultText = pal.color(QPalette::ButtonText);
    m_defaultBk = pal.color(QPalette::Base);
    m_buttonFace = pal.color(QPalette::Button);
    m_buttonHighlight = pal.color(QPalette::Light);
    m_buttonShadow = pal.color(QPalette::Dark);
    m_buttonText = pal.color(QPalette::ButtonText);

    // The model and delegate are made in the initializer list, parented to this view, so both
    // exist before setModel.
    setModel(m_model);
    setItemDelegate(m_delegate);
    // GetColumnCount returns 0 until m_header is set here.
    m_header = new CFlatHdrCtrl(this);
    setHorizontalHeader(m_header);
    m_header->setStretchLastSection(false);
    // Row heights are fixed and come from UpdateRowHeight.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setWordWrap(false);
    // Whole rows are selected, which lets the selection reporting below find column 0 in each
    // range.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list never starts an edit itself.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setMouseTracking(true);
    UpdateRowHeight();

    // Scrolling by hand takes the focus, which ends an open edit.
    const auto takeFocus = [this] {
        if (!hasFocus()) setFocus(Qt::OtherFocusReason);
    };
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, takeFocus);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, takeFocus);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                // Read once per change, so every reported row's focus bit reflects the current
                // index after the change.
                const int focused = GetFocusedItem();
                const auto report = [&](const QItemSelection& rows, bool nowSelected) {
                    for (const QItemSelectionRange& range : rows)
                        for (int row = range.top(); row <= range.bottom(); ++row) {
                            // With row selection each range starts at column 0; ranges starting
                            // elsewhere are skipped so each row is reported once.
                            if (range.left() != 0) continue;  // once per row
                            const unsigned focus = row == focused ? unsigned(LVIS_FOCUSED) : 0u;
                            const unsigned now = focus | (nowSelected ? unsigned(LVIS_SELECTED) : 0u);
                            // The earlier state is rebuilt as the opposite selection bit with the
                            // same focus bit: a newly selected focused row reports LVIS_FOCUSED
                            // before and LVIS_FOCUSED|LVIS_SELECTED now.
                            const unsigned before = focus | (nowSelected ? 0u : unsigned(LVIS_SELECTED));
                            // Each row calls the three hooks in this order, all with column 0.
                            OnCellStateSet(row, 0, now);
                            OnCellStateChanged(row, 0, before, now);
                            OnCellChanged(row, 0);
                        }
                };
                // Newly selected rows are reported before deselected ones.
                report(selected, true);
                report(deselected, false);
            });
}

CVnGridListCtrl::~CVnGridListCtrl() = default;

void CVnGridListCtrl::UpdateRowHeight() {
    const QFontMetrics m(font());
    // Example: a font 13 pixels high with leading 0 and m_extraRowHeight 2 gives rows 16 pixels
    // high.
    verticalHeader()->setDefaultSectionSize(m.height() + m.leading() + m_extraRowHeight + 1);
    // Lets a small font shrink rows below the style's usual minimum.
    verticalHeader()->setMinimumSectionSize(1);
}

void CVnGridListCtrl::changeEvent(QEvent* e) {
    QTableView::changeEvent(e);
    // Keeps row heights in step with a new font; the base handler runs first.
    if (e->type() == QEvent::FontChange) UpdateRowHeight();
}

// ---- The list ----

int CVnGridListCtrl::InsertColumn(int column, const QString& heading, int format, int width) {
    // The model decides where the column lands; a negative width keeps the default width.
    const int at = m_model->InsertColumn(column, heading, format);
    if (width >= 0) setColumnWidth(at, width);
    return at;
}

int CVnGridListCtrl::InsertItem(int row, const QString& text, int image) {
    auto data = std::make_unique<CItemData>();
    // A row gets a cell for each column existing now; columns inserted later have no cell in it,
    // so the getters fall back to the palette.
    for (int c = 0; c < GetColumnCount(); ++c) {
        CSubItemData cell;
        cell.m_textColor = m_defaultText;
        cell.m_bkColor = m_defaultBk;
        cell.m_highlightTextColor = m_defaultHighlightText;
        cell.m_highlightBkColor = m_defaultHighlightBk;
        // Only column 0 takes the image.
        cell.m_image = c == 0 ? image : -1;
        data->SetSubItemData(c, &cell);
    }
    // The text goes to the index the model returns, which may differ from the one asked for.
    const int at = m_model->InsertRow(row, std::move(data));
    m_model->SetText(at, 0, text);
    return at;
}

bool CVnGridListCtrl::SetItemText(int row, int column, const QString& text) {
    // False when the model refuses the row or column; OnCellChanged runs only when the text was
    // accepted.
    if (!m_model->SetText(row, column, text)) return false;
    OnCellChanged(row, column);
    return true;
}

QString CVnGridListCtrl::GetItemText(int row, int column) const { return m_model->Text(row, column); }
bool CVnGridListCtrl::DeleteItem(int row) { return m_model->RemoveRow(row); }
void CVnGridListCtrl::DeleteAllItems() { m_model->Clear(); }
int CVnGridListCtrl::GetItemCount() const { return m_model->rowCount(); }

// False for a row the model does not have; the value is free for the owner, such as an index into
// its own list.
bool CVnGridListCtrl::SetItemData(int row, int value) {
    CItemData* data = m_model->Data(row);
    if (!data) return false;
    data->m_userValue = value;
    return true;
}

int CVnGridListCtrl::GetItemData(int row) const {
    const CItemData* data = m_model->Data(row);
    // A missing row reads as 0, the same as a stored 0.
    return data ? data->m_userValue : 0;
}

// Null for a missing row; the model keeps ownership.
CItemData* CVnGridListCtrl::GetItemDataPtr(int row) const { return m_model->Data(row); }

// Images are picked by the index each cell keeps in m_image.
void CVnGridListCtrl::SetImageList(std::vector<QPixmap> images) {
    m_images = std::move(images);
    viewport()->update();
}

// Repaints so the highlight can appear or vanish without the focus changing; IsCellHighlighted
// reads this flag.
void CVnGridListCtrl::SetShowSelectionAlways(bool on) {
    m_showSelectionAlways = on;
    viewport()->update();
}

// 0 until the header exists.
int CVnGridListCtrl::GetColumnCount() const { return m_header ? m_header->count() : 0; }

// -1 when there is no current index.
int CVnGridListCtrl::GetFocusedItem() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

// A cell out of range gives an empty rectangle.
QRect CVnGridListCtrl::GetCellRect(int row, int column) const { return visualRect(m_model->index(row, column)); }

// -1 when the point's y lies outside the row's band, taken as the union of its first and last cell
// rectangles.
int CVnGridListCtrl::GetColumnAtPoint(int row, const QPoint& point) const {
    if (!m_model->Has(row)) return -1;
    const QRect rowRect = GetCellRect(row, 0).united(GetCellRect(row, GetColumnCount() - 1));
    if (point.y() < rowRect.top() || point.y() > rowRect.bottom()) return -1;
    return columnAt(point.x());
}

// ---- Cells ----

void CVnGridListCtrl::SetRowBackground(int row) {
    // A negative row means every row; cells a row lacks are skipped.
    for (int r = row < 0 ? 0 : row; r < (row < 0 ? GetItemCount() : row + 1); ++r)
        if (CItemData* data = m_model->Data(r))
            for (int c = 0; c < GetColumnCount(); ++c)
                if (CSubItemData* cell = data->GetSubItemData(c)) cell->m_bkColor = kRowBackground;
}

void CVnGridListCtrl::SetCellImage(int row, int column, int image) {
    // A negative row or column means all of them; each changed cell is repainted at once.
    for (int r = row < 0 ? 0 : row; r < (row < 0 ? GetItemCount() : row + 1); ++r)
        if (CItemData* data = m_model->Data(r))
            for (int c = column < 0 ? 0 : column; c < (column < 0 ? GetColumnCount() : column + 1); ++c)
                if (CSubItemData* cell = data->GetSubItemData(c)) {
                    cell->m_image = image;
                    viewport()->repaint(GetCellRect(r, c));
                }
}

namespace {

// Null for a missing row or a column without a cell; the getters below then use the palette.
const CSubItemData* CellOf(const CVnGridModel* model, int row, int column) {
    const CItemData* data = model->Data(row);
    return data ? data->GetSubItemData(column) : nullptr;
}

}  // namespace

QColor CVnGridListCtrl::GetCellTextColor(int row, int column) const {
    const CSubItemData* cell = CellOf(m_model, row, column);
    // A missing cell falls back to QPalette::Text, while cells made by InsertItem start with the
    // button text colour.
    return cell ? cell->m_textColor : palette().color(QPalette::Text);
}

QColor CVnGridListCtrl::GetCellBkColor(int row, int column) const {
    const CSubItemData* cell = CellOf(m_model, row, column);
    return cell ? cell->m_bkColor : palette().color(QPalette::Base);
}

QColor CVnGridListCtrl::GetCellHighlightTextColor(int row, int column) const {
    const CSubItemData* cell = CellOf(m_model, row, column);
    return cell ? cell->m_highlightTextColor : palette().color(QPalette::HighlightedText);
}

QColor CVnGridListCtrl::GetCellHighlightBkColor(int row, int column) const {
    const CSubItemData* cell = CellOf(m_model, row, column);
    return cell ? cell->m_highlightBkColor : palette().color(QPalette::Highlight);
}

// -1 means no image.
int CVnGridListCtrl::GetCellImage(int row, int column) const {
    const CSubItemData* cell = CellOf(m_model, row, column);
    return cell ? cell->m_image : -1;
}

bool CVnGridListCtrl::IsCellHighlighted(int row, int column) const {
    // Nothing is highlighted in a row that is not selected.
    if (!m_model->Has(row) || !selectionModel()->isRowSelected(row, QModelIndex())) return false;
    // Without the focus a selection shows only when it is always shown.
    if (!m_showSelectionAlways && !hasFocus()) return false;
    // Full-row selection highlights every cell; otherwise only m_highlightedColumn, or the whole
    // row when GLC_FIRSTCOLUMNSELECTSROW is set and that column is 0.
    return (m_flags & GLC_FULLROWSELECT) || ((m_flags & GLC_FIRSTCOLUMNSELECTSROW) && m_highlightedColumn == 0) ||
           column == m_highlightedColumn;
}

// ---- Tooltips ----

int CVnGridListCtrl::ToolTipIdAt(const QPoint& point) const {
    const int row = rowAt(point.y());
    const int column = GetColumnAtPoint(row, point);
    // No tooltip outside a cell.
    if (row < 0 || column < 0) return 0;
    QString text;
    GetCellText(row, column, text);
    // Text that fits inside its cell needs no tooltip; id 0 means none.
    if (fontMetrics().horizontalAdvance(text) < GetCellRect(row, column).width()) return 0;
    // Packs row and column into one positive id: row 2, column 3 gives 2*1024 + 3 + 1 = 2052,
    // which ToolTipText unpacks.
    return row * 1024 + column % 1024 + 1;
}

QString CVnGridListCtrl::ToolTipText(int id) const {
    if (id <= 0) return QString();
    // Unpacking 2052: 2051 / 1024 = 2 for the row and 2051 % 1024 = 3 for the column.
    const int row = (id - 1) / 1024, column = (id - 1) % 1024;
    // A row deleted since the id was made gives empty text.
    if (row >= GetItemCount()) return QString();
    QString text;
    GetCellText(row, column, text);
    // Long text is cut to kTipChars characters.
    return text.left(kTipChars);
}

// ---- Editors ----

QWidget* CVnGridListCtrl::OpenEditor(int row, int column) {
    // Nothing opens unless the grid is editable.
    if (!(m_flags & GLC_EDITABLE)) return nullptr;
    const QModelIndex index = m_model->index(row, column);
    if (!index.isValid()) return nullptr;
    // An editor still open ends first, as it would by losing the focus.
    if (state() == QAbstractItemView::EditingState) setFocus(Qt::OtherFocusReason);
    // Cleared so a refused edit cannot return the previous editor.
    m_delegate->m_made = nullptr;
    // AllEditTriggers lets this call open an editor even though the view's own triggers are off.
    if (!edit(index, QAbstractItemView::AllEditTriggers, nullptr)) return nullptr;
    QWidget* made = m_delegate->m_made;
    // Focus moves into the new editor so keys go to it.
    if (made) made->setFocus(Qt::OtherFocusReason);
    return made;
}

CComboBoxIPE* CVnGridListCtrl::CreateComboEditor(int row, int column, unsigned style, int width) {
    m_delegate->m_request = SEditorRequest{SEditorRequest::kCombo, style, width};
    // The static_cast holds because createEditor builds the kind just stored in the request.
    auto* combo = static_cast<CComboBoxIPE*>(OpenEditor(row, column));
    // No item starts chosen.
    if (combo) combo->setCurrentIndex(-1);
    return combo;
}

CEditIPE* CVnGridListCtrl::CreateEditEditor(int row, int column, unsigned style, const QString& text, int width) {
    SEditorRequest r{SEditorRequest::kEdit, style, width};
    r.text = text;
    m_delegate->m_request = r;
    auto* edit = static_cast<CEditIPE*>(OpenEditor(row, column));
    if (edit) {
        // The text ends fully selected with the cursor placed after it.
        edit->selectAll();
        edit->setCursorPosition(static_cast<int>(text.size()));
        edit->selectAll();
    }
    return edit;
}

CSpinnerIPE* CVnGridListCtrl::CreateSpinEditor(int row, int column, unsigned style, int lower, int upper,
                                               const QString& text, int width) {
    SEditorRequest r{SEditorRequest::kSpin, style, width};
    r.text = text;
    r.lower = lower;
    r.upper = upper;
    m_delegate->m_request = r;
    auto* spin = static_cast<CSpinnerIPE*>(OpenEditor(row, column));
    // The value starts selected so typing replaces it.
    if (spin) spin->selectAll();
    return spin;
}

CButtonIPE* CVnGridListCtrl::CreateButtonEditor(int row, int column, unsigned style, const QString& text, int width,
                                                int id) {
    SEditorRequest r{SEditorRequest::kButton, style, width};
    r.text = text;
    r.id = id;
    m_delegate->m_request = r;
    return static_cast<CButtonIPE*>(OpenEditor(row, column));
}

CDateTimeIPE* CVnGridListCtrl::CreateDateTimeEditor(int row, int column, unsigned style, const QDateTime& time,
                                                    const QString& format, int width) {
    SEditorRequest r{SEditorRequest::kDateTime, style, width};
    r.time = time;
    r.format = format;
    m_delegate->m_request = r;
    return static_cast<CDateTimeIPE*>(OpenEditor(row, column));
}

void CVnGridListCtrl::FinishEdit(QWidget* editor, bool cancelled) {
    auto* edit = dynamic_cast<CInPlaceEdit*>(editor);
    // Only the first end counts: a commit arrives through setModelData and then closeEditor, and
    // the second call is ignored.
    if (!edit || edit->m_ended) return;
    edit->m_ended = true;
    // A cancel already set on the editor stays; this only adds one.
    if (cancelled) edit->m_cancel = 1;
    // nullopt when cancelled, otherwise the editor's Result.
    OnEndEdit(edit->m_row, edit->m_column, edit->m_cancel ? std::nullopt : edit->Result());
}

void CVnGridListCtrl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint) {
    // Closed without its result taken: the edit was cancelled.
    FinishEdit(editor, true);
    // A key that ends an edit never moves on to edit another cell.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// ---- What a derived grid changes ----

void CVnGridListCtrl::GetCellText(int row, int column, QString& text) const { text = m_model->Text(row, column); }

void CVnGridListCtrl::EnsureCellVisible(int row, int column) {
    const QRect client = viewport()->rect();
    const QRect cell = GetCellRect(row, column);
    QScrollBar* bar = horizontalScrollBar();
    const int cellRight = cell.x() + cell.width(), clientRight = client.x() + client.width();
    // Example: client 0..200 and a cell at x 150, 100 wide: its right edge 250 passes 200, so the
    // bar moves 50; a cell wider than the client instead scrolls its left edge to the client's
    // left.
    if (cellRight > clientRight) {
        bar->setValue(bar->value() + (cell.width() > client.width() ? cell.x() - client.x() : cellRight - clientRight));
    } else if (cell.x() < client.x()) {
        // Column 1 beside the row header brings the header into view too.
        int by = client.x() - cell.x();
        // The scroll also covers column 0's width plus a margin.
        if ((m_flags & GLC_ROWHEADER) && column == 1) by += columnWidth(0) + 10;
        bar->setValue(bar->value() - by);
    }
    // Repaints even when nothing scrolled; only horizontal scrolling is done here.
    viewport()->repaint();
}

// The base only scrolls the cell into view; no editor opens.
void CVnGridListCtrl::EditCell(int row, int column) { EnsureCellVisible(row, column); }

// The base returns focus to the grid and redraws the row; the text is dropped.
void CVnGridListCtrl::OnEndEdit(int row, int, const std::optional<QString>&) {
    setFocus(Qt::OtherFocusReason);
    RedrawRow(row);
}

// The two extra values are ignored and the call acts as OnEndEdit.
void CVnGridListCtrl::OnEndEditEx(int row, int column, const std::optional<QString>& text, int, int) {
    OnEndEdit(row, column, text);
}

// Empty hooks for a derived grid; the selection handler in the constructor calls the last three.
void CVnGridListCtrl::OnColumnClick(int) {}
void CVnGridListCtrl::OnCellStateChanged(int, int, unsigned, unsigned) {}
void CVnGridListCtrl::OnCellStateSet(int, int, unsigned) {}
void CVnGridListCtrl::OnCellChanged(int, int) {}
