#include "Common/Dll/KorvexWebCast/gui/VnGridListCtrl.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "Common/Dll/KorvexWebCast/gui/FlatHdrCtrl.h"
#include "Common/Dll/KorvexWebCast/gui/InPlaceEditors.h"

namespace {

const QColor kRowBackground(0, 191, 255);
// The system's edge width, by which column 0 reaches left.
constexpr int kEdge = 2;
constexpr int kCheckBox = 11;

}  // namespace

int CItemData::SetSubItemData(int column, const CSubItemData* cell) {
    if (!cell) return 0;
    m_cells[column] = std::make_unique<CSubItemData>(*cell);
    return 1;
}

CSubItemData* CItemData::GetSubItemData(int column) const {
    auto it = m_cells.find(column);
    return it == m_cells.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------------
// The rows and columns behind the grid.

class CVnGridModel : public QAbstractTableModel {
public:
    struct SColumn {
        QString heading;
        int format;
    };
    struct SRow {
        std::vector<QString> texts;
        std::unique_ptr<CItemData> data;
    };

    explicit CVnGridModel(CVnGridListCtrl* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return QVariant();
        if (role == Qt::DisplayRole) {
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

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return QVariant();
        if (role == Qt::DisplayRole) return m_columns[section].heading;
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Alignment(section) | Qt::AlignVCenter);
        return QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Only the grid's factories open editors (the view's own triggers
        // are off), and only with the editable flag.
        if (m_grid->m_flags & GLC_EDITABLE) f |= Qt::ItemIsEditable;
        return f;
    }

    Qt::Alignment Alignment(int column) const {
        switch (column >= 0 && column < columnCount() ? m_columns[column].format & 3 : LVCFMT_LEFT) {
            case LVCFMT_RIGHT:
                return Qt::AlignRight;
            case LVCFMT_CENTER:
                return Qt::AlignHCenter;
            default:
                return Qt::AlignLeft;
        }
    }

    QString Text(int row, int column) const {
        if (!Has(row) || column < 0 || column >= columnCount()) return QString();
        return m_rows[row].texts[column];
    }

    bool Has(int row) const { return row >= 0 && row < rowCount(); }

    int InsertColumn(int column, const QString& heading, int format) {
        column = std::clamp(column, 0, columnCount());
        beginInsertColumns(QModelIndex(), column, column);
        m_columns.insert(m_columns.begin() + column, SColumn{heading, format});
        for (SRow& r : m_rows) r.texts.insert(r.texts.begin() + column, QString());
        endInsertColumns();
        return column;
    }

    int InsertRow(int row, std::unique_ptr<CItemData> data) {
        row = std::clamp(row, 0, rowCount());
        beginInsertRows(QModelIndex(), row, row);
        SRow r;
        r.texts.resize(m_columns.size());
        r.data = std::move(data);
        m_rows.insert(m_rows.begin() + row, std::move(r));
        endInsertRows();
        return row;
    }

    bool SetText(int row, int column, const QString& text) {
        if (!Has(row) || column < 0 || column >= columnCount()) return false;
        m_rows[row].texts[column] = text;
        emit dataChanged(index(row, column), index(row, column));
        return true;
    }

    bool RemoveRow(int row) {
        if (!Has(row)) return false;
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
        return true;
    }

    void Clear() {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    }

    CItemData* Data(int row) const { return Has(row) ? m_rows[row].data.get() : nullptr; }

private:
    CVnGridListCtrl* m_grid;
    std::vector<SColumn> m_columns;
    std::vector<SRow> m_rows;
};

// ---------------------------------------------------------------------------
// Draws every cell through the grid, and makes the editor the grid's
// factories ask for; an ended edit goes to the grid, never to the model.

struct SEditorRequest {
    enum EKind { kCombo, kEdit, kSpin, kButton, kDateTime };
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

    void paint(QPainter* painter, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        painter->save();
        m_grid->DrawCell(index.row(), index.column(), *painter);
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int row = index.row(), column = index.column();
        const SEditorRequest& r = m_request;
        CInPlaceEdit* edit = nullptr;
        QWidget* made = nullptr;
        switch (r.kind) {
            case SEditorRequest::kCombo: {
                auto* combo = new CComboBoxIPE(m_grid, parent, row, column);
                combo->setEditable((r.style & kIpeDropDown) != 0);
                combo->setMaxVisibleItems(10);
                made = combo, edit = combo;
                break;
            }
            case SEditorRequest::kEdit: {
                auto* line = new CEditIPE(m_grid, parent, row, column);
                if (r.style & kIpePassword) line->setEchoMode(QLineEdit::Password);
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
                if (number) spin->setValue(value);
                made = spin, edit = spin;
                break;
            }
            case SEditorRequest::kButton: {
                auto* button = new CButtonIPE(m_grid, parent, row, column);
                button->setText(r.text);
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
        edit->m_width = r.width;
        m_made = made;
        return made;
    }

    void setEditorData(QWidget*, const QModelIndex&) const override {}

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
        m_grid->FinishEdit(editor, false);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
        auto* edit = dynamic_cast<CInPlaceEdit*>(editor);
        QRect r = option.rect;
        const int width = edit ? edit->m_width : 0;
        if (dynamic_cast<CButtonIPE*>(editor)) {
            const int w = width > 0 ? width : 17;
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

    mutable SEditorRequest m_request;
    mutable QWidget* m_made = nullptr;

private:
    CVnGridListCtrl* m_grid;
};

// ---------------------------------------------------------------------------

CVnGridListCtrl::CVnGridListCtrl(QWidget* parent)
    : QTableView(parent), m_model(new CVnGridModel(this)), m_delegate(new CVnGridDelegate(this)) {
    // The system colours, read once.
    const QPalette& pal = palette();
    m_gridLineColor = pal.color(QPalette::Dark);
    m_defaultHighlightBk = pal.color(QPalette::Highlight);
    m_defaultHighlightText = pal.color(QPalette::HighlightedText);
    m_defaultText = pal.color(QPalette::ButtonText);
    m_defaultBk = pal.color(QPalette::Base);
    m_buttonFace = pal.color(QPalette::Button);
    m_buttonHighlight = pal.color(QPalette::Light);
    m_buttonShadow = pal.color(QPalette::Dark);
    m_buttonText = pal.color(QPalette::ButtonText);

    setModel(m_model);
    setItemDelegate(m_delegate);
    m_header = new CFlatHdrCtrl(this);
    setHorizontalHeader(m_header);
    m_header->setStretchLastSection(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setWordWrap(false);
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
                const int focused = GetFocusedItem();
                const auto report = [&](const QItemSelection& rows, bool nowSelected) {
                    for (const QItemSelectionRange& range : rows)
                        for (int row = range.top(); row <= range.bottom(); ++row) {
                            if (range.left() != 0) continue;  // once per row
                            const unsigned focus = row == focused ? unsigned(LVIS_FOCUSED) : 0u;
                            const unsigned now = focus | (nowSelected ? unsigned(LVIS_SELECTED) : 0u);
                            const unsigned before = focus | (nowSelected ? 0u : unsigned(LVIS_SELECTED));
                            OnCellStateSet(row, 0, now);
                            OnCellStateChanged(row, 0, before, now);
                            OnCellChanged(row, 0);
                        }
                };
                report(selected, true);
                report(deselected, false);
            });
}

CVnGridListCtrl::~CVnGridListCtrl() = default;

void CVnGridListCtrl::UpdateRowHeight() {
    const QFontMetrics m(font());
    verticalHeader()->setDefaultSectionSize(m.height() + m.leading() + m_extraRowHeight + 1);
    verticalHeader()->setMinimumSectionSize(1);
}

void CVnGridListCtrl::changeEvent(QEvent* e) {
    QTableView::changeEvent(e);
    if (e->type() == QEvent::FontChange) UpdateRowHeight();
}

// ---- The list ----

int CVnGridListCtrl::InsertColumn(int column, const QString& heading, int format, int width) {
    const int at = m_model->InsertColumn(column, heading, format);
    if (width >= 0) setColumnWidth(at, width);
    return at;
}

int CVnGridListCtrl::InsertItem(int row, const QString& text, int image) {
    auto data = std::make_unique<CItemData>();
    for (int c = 0; c < GetColumnCount(); ++c) {
        CSubItemData cell;
        cell.m_textColor = m_defaultText;
        cell.m_bkColor = m_defaultBk;
        cell.m_highlightTextColor = m_defaultHighlightText;
        cell.m_highlightBkColor = m_defaultHighlightBk;
        cell.m_image = c == 0 ? image : -1;
        data->SetSubItemData(c, &cell);
    }
    const int at = m_model->InsertRow(row, std::move(data));
    m_model->SetText(at, 0, text);
    return at;
}

bool CVnGridListCtrl::SetItemText(int row, int column, const QString& text) {
    if (!m_model->SetText(row, column, text)) return false;
    OnCellChanged(row, column);
    return true;
}

QString CVnGridListCtrl::GetItemText(int row, int column) const { return m_model->Text(row, column); }
bool CVnGridListCtrl::DeleteItem(int row) { return m_model->RemoveRow(row); }
void CVnGridListCtrl::DeleteAllItems() { m_model->Clear(); }
int CVnGridListCtrl::GetItemCount() const { return m_model->rowCount(); }

bool CVnGridListCtrl::SetItemData(int row, int value) {
    CItemData* data = m_model->Data(row);
    if (!data) return false;
    data->m_userValue = value;
    return true;
}

int CVnGridListCtrl::GetItemData(int row) const {
    const CItemData* data = m_model->Data(row);
    return data ? data->m_userValue : 0;
}

CItemData* CVnGridListCtrl::GetItemDataPtr(int row) const { return m_model->Data(row); }

void CVnGridListCtrl::SetImageList(std::vector<QPixmap> images) {
    m_images = std::move(images);
    viewport()->update();
}

void CVnGridListCtrl::SetShowSelectionAlways(bool on) {
    m_showSelectionAlways = on;
    viewport()->update();
}

int CVnGridListCtrl::GetColumnCount() const { return m_header ? m_header->count() : 0; }

int CVnGridListCtrl::GetFocusedItem() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

QRect CVnGridListCtrl::GetCellRect(int row, int column) const { return visualRect(m_model->index(row, column)); }

int CVnGridListCtrl::GetColumnAtPoint(int row, const QPoint& point) const {
    if (!m_model->Has(row)) return -1;
    const QRect rowRect = GetCellRect(row, 0).united(GetCellRect(row, GetColumnCount() - 1));
    if (point.y() < rowRect.top() || point.y() > rowRect.bottom()) return -1;
    return columnAt(point.x());
}

// ---- Cells ----

void CVnGridListCtrl::SetRowBackground(int row) {
    for (int r = row < 0 ? 0 : row; r < (row < 0 ? GetItemCount() : row + 1); ++r)
        if (CItemData* data = m_model->Data(r))
            for (int c = 0; c < GetColumnCount(); ++c)
                if (CSubItemData* cell = data->GetSubItemData(c)) cell->m_bkColor = kRowBackground;
}

void CVnGridListCtrl::SetCellImage(int row, int column, int image) {
    for (int r = row < 0 ? 0 : row; r < (row < 0 ? GetItemCount() : row + 1); ++r)
        if (CItemData* data = m_model->Data(r))
            for (int c = column < 0 ? 0 : column; c < (column < 0 ? GetColumnCount() : column + 1); ++c)
                if (CSubItemData* cell = data->GetSubItemData(c)) {
                    cell->m_image = image;
                    viewport()->repaint(GetCellRect(r, c));
                }
}

namespace {

const CSubItemData* CellOf(const CVnGridModel* model, int row, int column) {
    const CItemData* data = model->Data(row);
    return data ? data->GetSubItemData(column) : nullptr;
}

}  // namespace

QColor CVnGridListCtrl::GetCellTextColor(int row, int column) const {
    const CSubItemData* cell = CellOf(m_model, row, column);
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

int CVnGridListCtrl::GetCellImage(int row, int column) const {
    const CSubItemData* cell = CellOf(m_model, row, column);
    return cell ? cell->m_image : -1;
}

bool CVnGridListCtrl::IsCellHighlighted(int row, int column) const {
    if (!m_model->Has(row) || !selectionModel()->isRowSelected(row, QModelIndex())) return false;
    // Without the focus a selection shows only when it is always shown.
    if (!m_showSelectionAlways && !hasFocus()) return false;
    return (m_flags & GLC_FULLROWSELECT) || ((m_flags & GLC_FIRSTCOLUMNSELECTSROW) && m_highlightedColumn == 0) ||
           column == m_highlightedColumn;
}

// ---- Tooltips ----

int CVnGridListCtrl::ToolTipIdAt(const QPoint& point) const {
    const int row = rowAt(point.y());
    const int column = GetColumnAtPoint(row, point);
    if (row < 0 || column < 0) return 0;
    QString text;
    GetCellText(row, column, text);
    if (fontMetrics().horizontalAdvance(text) < GetCellRect(row, column).width()) return 0;
    return row * 1024 + column % 1024 + 1;
}

QString CVnGridListCtrl::ToolTipText(int id) const {
    if (id <= 0) return QString();
    const int row = (id - 1) / 1024, column = (id - 1) % 1024;
    if (row >= GetItemCount()) return QString();
    QString text;
    GetCellText(row, column, text);
    return text.left(kTipChars);
}

// ---- Editors ----

QWidget* CVnGridListCtrl::OpenEditor(int row, int column) {
    if (!(m_flags & GLC_EDITABLE)) return nullptr;
    const QModelIndex index = m_model->index(row, column);
    if (!index.isValid()) return nullptr;
    // An editor still open ends first, as it would by losing the focus.
    if (state() == QAbstractItemView::EditingState) setFocus(Qt::OtherFocusReason);
    m_delegate->m_made = nullptr;
    if (!edit(index, QAbstractItemView::AllEditTriggers, nullptr)) return nullptr;
    QWidget* made = m_delegate->m_made;
    if (made) made->setFocus(Qt::OtherFocusReason);
    return made;
}

CComboBoxIPE* CVnGridListCtrl::CreateComboEditor(int row, int column, unsigned style, int width) {
    m_delegate->m_request = SEditorRequest{SEditorRequest::kCombo, style, width};
    auto* combo = static_cast<CComboBoxIPE*>(OpenEditor(row, column));
    if (combo) combo->setCurrentIndex(-1);
    return combo;
}

CEditIPE* CVnGridListCtrl::CreateEditEditor(int row, int column, unsigned style, const QString& text, int width) {
    SEditorRequest r{SEditorRequest::kEdit, style, width};
    r.text = text;
    m_delegate->m_request = r;
    auto* edit = static_cast<CEditIPE*>(OpenEditor(row, column));
    if (edit) {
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
    if (!edit || edit->m_ended) return;
    edit->m_ended = true;
    if (cancelled) edit->m_cancel = 1;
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
    if (cellRight > clientRight) {
        bar->setValue(bar->value() + (cell.width() > client.width() ? cell.x() - client.x() : cellRight - clientRight));
    } else if (cell.x() < client.x()) {
        // Column 1 beside the row header brings the header into view too.
        int by = client.x() - cell.x();
        if ((m_flags & GLC_ROWHEADER) && column == 1) by += columnWidth(0) + 10;
        bar->setValue(bar->value() - by);
    }
    viewport()->repaint();
}

void CVnGridListCtrl::EditCell(int row, int column) { EnsureCellVisible(row, column); }

void CVnGridListCtrl::OnEndEdit(int row, int, const std::optional<QString>&) {
    setFocus(Qt::OtherFocusReason);
    RedrawRow(row);
}

void CVnGridListCtrl::OnEndEditEx(int row, int column, const std::optional<QString>& text, int, int) {
    OnEndEdit(row, column, text);
}

void CVnGridListCtrl::OnColumnClick(int) {}
void CVnGridListCtrl::OnCellStateChanged(int, int, unsigned, unsigned) {}
void CVnGridListCtrl::OnCellStateSet(int, int, unsigned) {}
void CVnGridListCtrl::OnCellChanged(int, int) {}

void CVnGridListCtrl::RedrawRow(int row) {
    if (!m_model->Has(row)) return;
    viewport()->repaint(GetCellRect(row, 0).united(GetCellRect(row, GetColumnCount() - 1)).adjusted(-kEdge, 0, 0, 0));
}

// ---- Drawing ----

void CVnGridListCtrl::paintEvent(QPaintEvent* e) {
    QTableView::paintEvent(e);
    const int row = GetFocusedItem();
    if (row < 0) return;
    QPainter painter(viewport());
    DrawCellFocus(row, painter);
}

void CVnGridListCtrl::DrawCell(int row, int column, QPainter& painter) {
    const QRect rect = GetCellRect(row, column);
    const bool highlighted = IsCellHighlighted(row, column);
    DrawCellBackground(row, column, rect, highlighted, painter);
    DrawCellText(row, column, rect, highlighted, painter);
}

void CVnGridListCtrl::DrawCellBackground(int row, int column, const QRect& rect, bool highlighted, QPainter& painter) {
    QRect fill = rect;
    if (column == 0) fill.setLeft(fill.left() - kEdge);
    painter.fillRect(fill, highlighted ? GetCellHighlightBkColor(row, column) : GetCellBkColor(row, column));

    const bool noHorz = (m_flags & GLC_NOHORZLINES) != 0, noVert = (m_flags & GLC_NOVERTLINES) != 0;
    if (!(noHorz && noVert)) {
        painter.setPen(m_gridLineColor);
        if (!noHorz || row == GetItemCount() - 1)
            painter.drawLine(rect.left() - 1, rect.bottom(), rect.right(), rect.bottom());
        if (!noVert || column == GetColumnCount() - 1)
            painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    }

    if (column == 0 && (m_flags & GLC_ROWHEADER)) {
        painter.fillRect(rect, m_buttonHighlight);
        const QRect face = rect.adjusted(0, 0, -1, -1);
        painter.fillRect(face, m_buttonFace);
        painter.setPen(m_buttonFace);
        painter.drawLine(face.topLeft(), face.topRight());
        painter.drawLine(face.topLeft(), face.bottomLeft());
        painter.setPen(m_buttonShadow);
        painter.drawLine(face.topRight(), face.bottomRight());
        painter.drawLine(face.bottomLeft(), face.bottomRight());
    }

    if (column == 0 && (m_flags & GLC_ROWMARKER) && row == GetFocusedItem()) {
        painter.setPen((m_flags & GLC_ROWHEADER) ? m_buttonText
                       : highlighted             ? GetCellHighlightTextColor(row, column)
                                                 : GetCellTextColor(row, column));
        const QRect in = rect.adjusted(1, 1, -1, -1);
        const int q = in.height() / 4;
        int x = in.x() + in.width() - q - 5;
        int top = in.y() + q, bottom = in.y() + q + in.height() / 2;
        // One-pixel columns, each one shorter at both ends: a triangle
        // pointing right.
        for (; top < bottom; ++x, ++top, --bottom) painter.drawLine(x, top, x, bottom - 1);
    }
}

void CVnGridListCtrl::DrawCellText(int row, int column, const QRect& rect, bool highlighted, QPainter& painter) {
    const QColor color = column == 0 && (m_flags & GLC_ROWHEADER) ? m_buttonText
                         : highlighted                            ? GetCellHighlightTextColor(row, column)
                                                                  : GetCellTextColor(row, column);
    QString text;
    GetCellText(row, column, text);
    QRect area = rect;
    const int image = GetCellImage(row, column);
    if (!m_images.empty() && image >= 0 && image < static_cast<int>(m_images.size())) {
        const QPixmap& pixmap = m_images[image];
        painter.drawPixmap(area.x(), area.y() + (area.height() - pixmap.height()) / 2, pixmap);
        area.setLeft(area.left() + pixmap.width());
    }

    if ((m_flags & GLC_CHECKBOXES) && (text == m_trueText || text == m_falseText)) {
        const QRect box(area.x() + (area.width() - kCheckBox) / 2, area.y() + (area.height() - kCheckBox) / 2,
                        kCheckBox, kCheckBox);
        painter.fillRect(box, Qt::black);
        painter.fillRect(box.adjusted(1, 1, -1, -1),
                         highlighted ? GetCellHighlightBkColor(row, column) : GetCellBkColor(row, column));
        if (text == m_trueText) {
            // Seven strokes three pixels tall: down for three, up for four.
            painter.setPen(color);
            const int x = box.x() + 2, y = box.y() + 4;
            const int drop[7] = {0, 1, 2, 1, 0, -1, -2};
            for (int i = 0; i < 7; ++i) painter.drawLine(x + i, y + drop[i], x + i, y + drop[i] + 2);
        }
        return;
    }

    const QFontMetrics metrics(font());
    const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
    int left = area.x() + blank, right = area.x() + area.width() - 2 * blank;
    if (left > right) {
        std::swap(left, right);
        if (left < rect.x()) return;
    }
    const QRect textArea(left, area.y(), right - left, area.height());
    painter.setFont(font());
    painter.setPen(color);
    painter.drawText(textArea, static_cast<int>(m_model->Alignment(column)) | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, textArea.width()));
}

void CVnGridListCtrl::DrawCellFocus(int row, QPainter& painter) {
    if (!hasFocus() || row != GetFocusedItem()) return;
    const bool header = m_flags & GLC_ROWHEADER;
    QRect rect;
    if ((m_flags & GLC_FULLROWSELECT) || ((m_flags & GLC_FIRSTCOLUMNSELECTSROW) && m_currentColumn == 0)) {
        rect = GetCellRect(row, header ? 1 : 0).united(GetCellRect(row, GetColumnCount() - 1));
        if (!header) rect.setLeft(rect.left() - kEdge);
    } else {
        if (m_currentColumn < 0 || (m_currentColumn == 0 && header)) return;
        rect = GetCellRect(row, m_currentColumn);
    }
    rect.adjust(2, 2, -2, -2);
    if (rect.width() <= 0 || rect.height() <= 0) return;
    QPen pen(palette().color(QPalette::Text));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

// ---- Mouse, keys, focus ----

void CVnGridListCtrl::mousePressEvent(QMouseEvent* e) {
    const QPoint point = e->position().toPoint();
    const int row = rowAt(point.y());
    const int column = GetColumnAtPoint(row, point);

    if (e->button() == Qt::RightButton) {
        QTableView::mousePressEvent(e);
        if (row >= 0 && column >= 0) {
            const bool rowWide =
                (m_flags & GLC_FULLROWSELECT) || ((m_flags & GLC_FIRSTCOLUMNSELECTSROW) && m_highlightedColumn == 0);
            if (!selectionModel()->isRowSelected(row, QModelIndex()) || (!rowWide && column != m_highlightedColumn))
                m_currentColumn = m_highlightedColumn = column;
        }
        viewport()->repaint();
        return;
    }
    if (e->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(e);
        return;
    }
    if (row < 0 || column < 0) {
        m_highlightedColumn = -1;
        QTableView::mousePressEvent(e);
        return;
    }
    const bool wasHighlighted = IsCellHighlighted(row, column);
    if (!(m_flags & GLC_FULLROWSELECT) && column != m_highlightedColumn) ClearSelectionOfAllRows();
    m_currentColumn = m_highlightedColumn = (m_flags & GLC_FULLROWSELECT) ? -1 : column;
    QTableView::mousePressEvent(e);
    RedrawRow(row);
    if (!m_suppressNextEdit && (m_flags & GLC_EDITABLE) && ((m_flags & GLC_EDITONFIRSTCLICK) || wasHighlighted))
        EditCell(row, column);
    m_suppressNextEdit = false;
}

void CVnGridListCtrl::mouseReleaseEvent(QMouseEvent* e) {
    // The hot row the list tracks goes with the button.
    const int row = rowAt(e->position().toPoint().y());
    QTableView::mouseReleaseEvent(e);
    RedrawRow(row);
}

void CVnGridListCtrl::wheelEvent(QWheelEvent* e) {
    if (!hasFocus()) setFocus(Qt::OtherFocusReason);
    QTableView::wheelEvent(e);
}

void CVnGridListCtrl::focusInEvent(QFocusEvent* e) {
    QTableView::focusInEvent(e);
    viewport()->update();
}

void CVnGridListCtrl::focusOutEvent(QFocusEvent* e) {
    QTableView::focusOutEvent(e);
    viewport()->update();
}

void CVnGridListCtrl::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    viewport()->update();
}

void CVnGridListCtrl::ClearSelectionOfAllRows() { selectionModel()->clearSelection(); }

bool CVnGridListCtrl::event(QEvent* e) {
    // Tab moves the current cell, then the focus moves on as usual.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) OnKeyDown(key->key(), key->modifiers());
    }
    return QTableView::event(e);
}

bool CVnGridListCtrl::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int id = ToolTipIdAt(help->pos());
        if (id == 0) {
            QToolTip::hideText();
        } else {
            const int row = (id - 1) / 1024, column = (id - 1) % 1024;
            QToolTip::showText(help->globalPos(), ToolTipText(id), viewport(), GetCellRect(row, column));
        }
        return true;
    }
    return QTableView::viewportEvent(e);
}

void CVnGridListCtrl::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
            OnKeyDown(e->key(), e->modifiers());
            e->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter edits only when the grid takes it before its dialog.
            if (m_flags & GLC_ENTEREDITS) {
                OnKeyDown(e->key(), e->modifiers());
                e->accept();
            } else {
                e->ignore();
            }
            return;
        case Qt::Key_Escape:
            // The selection goes; the dialog then has the key too.
            OnKeyDown(e->key(), e->modifiers());
            e->ignore();
            return;
        default:
            QTableView::keyPressEvent(e);
    }
}

void CVnGridListCtrl::OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
        case Qt::Key_Tab:
            MoveCurrentCell(!(modifiers & Qt::ShiftModifier), modifiers);
            break;
        case Qt::Key_Backtab:
            MoveCurrentCell(false, modifiers);
            break;
        case Qt::Key_Right:
        case Qt::Key_Left:
            MoveCurrentCell(key == Qt::Key_Right, modifiers);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (GetFocusedItem() >= 0 && m_currentColumn >= 0) EditCell(GetFocusedItem(), m_currentColumn);
            break;
        case Qt::Key_Escape:
            ClearSelectionOfAllRows();
            break;
        default:
            break;
    }
}

void CVnGridListCtrl::MoveCurrentCell(bool right, Qt::KeyboardModifiers modifiers) {
    const int row = GetFocusedItem();
    const int column = m_currentColumn;
    // From no cell (always so when whole rows are selected) the move only
    // clears the selection.
    if (row < 0 || column < 0) {
        ClearSelectionOfAllRows();
        return;
    }
    const bool header = m_flags & GLC_ROWHEADER;
    if (right ? column >= GetColumnCount() - 1 : column <= (header ? 1 : 0)) return;
    const QRect cell = GetCellRect(row, column);
    const QPoint beside =
        right ? QPoint(cell.x() + cell.width() + 2, cell.y() + 2) : QPoint(cell.x() - 2, cell.y() + 2);
    const int target = GetColumnAtPoint(row, beside);
    if (target < 0 || (header && target == 0)) return;
    ClearSelectionOfAllRows();
    EnsureCellVisible(row, target);
    // A click on the cell, which must not start an edit.
    m_suppressNextEdit = true;
    const QRect to = GetCellRect(row, target);
    const QPoint at(to.x() + std::min(2, std::max(0, to.width() - 1)), to.y() + 2);
    const Qt::KeyboardModifiers keys = modifiers & (Qt::ControlModifier | Qt::ShiftModifier);
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        keys);
    QCoreApplication::sendEvent(viewport(), &release);
    m_suppressNextEdit = false;
}
