/*
 * Defines the cell editors, each a Qt widget joined with CInPlaceEdit, which holds the grid, the
 * cell and the edit's flags. The line edit, combo box and spin box let the base widget paint, then
 * draw a two-line flat border over it; the button paints itself whole. Each editor that ends its
 * own edit does it through FocusGrid: the combo box when its list closes, the date picker when its
 * calendar hides, and the button on a click or on Enter, Return or Escape. Result gives the
 * editor's text, or none for the button.
 */
#include "Common/Dll/KorvexWebCast/gui/InPlaceEditors.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QTimer>

#include "Common/Dll/KorvexWebCast/gui/VnGridListCtrl.h"

namespace {

// A flat border: an outer and an inner line on the widget's edge.
void DrawFlatBorder(QWidget* w, const QRect& r, const QColor& outer, const QColor& inner) {
    QPainter p(w);
    p.setPen(outer);
    // Shrunk by one pixel so the one-pixel outline stays inside the widget: for 100 by 20 it
    // covers x 0 to 99, and the inner line x 1 to 98.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(inner);
    p.drawRect(r.adjusted(1, 1, -2, -2));
}

}  // namespace

void CInPlaceEdit::FocusGrid() const {
    if (m_grid) m_grid->setFocus(Qt::OtherFocusReason);
}

CEditIPE::CEditIPE(CVnGridListCtrl* grid, QWidget* parent, int row, int column)
    : QLineEdit(parent), CInPlaceEdit(grid, row, column) {
    setTextMargins(3, 0, 3, 0);
}

void CEditIPE::paintEvent(QPaintEvent* e) {
    QLineEdit::paintEvent(e);
    DrawFlatBorder(this, rect(), palette().color(QPalette::Button), palette().color(QPalette::Dark));
}

CComboBoxIPE::CComboBoxIPE(CVnGridListCtrl* grid, QWidget* parent, int row, int column)
    : QComboBox(parent), CInPlaceEdit(grid, row, column) {
    // The list starts with nothing chosen, also once the caller fills it.
    setPlaceholderText(QStringLiteral(" "));
}

std::optional<QString> CComboBoxIPE::Result() const {
    // An editable combo box with "Alpha" chosen but "Alp" typed returns "Alp"; one that is not
    // editable returns the chosen item's text.
    if (currentIndex() >= 0 && (!isEditable() || currentText() == itemText(currentIndex())))
        return itemText(currentIndex());
    return currentText();
}

void CComboBoxIPE::hidePopup() {
    QComboBox::hidePopup();
    // Once the list has closed: the grid takes the focus and the edit ends.
    QTimer::singleShot(0, this, [this] { FocusGrid(); });
}

void CComboBoxIPE::paintEvent(QPaintEvent* e) {
    QComboBox::paintEvent(e);
    const QColor light = palette().color(QPalette::Light), shadow = palette().color(QPalette::Dark);
    DrawFlatBorder(this, rect(), light, shadow);
    // The drop-down button's area, inside the outer line.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    // The arrow area is trimmed by one pixel at the top, right and bottom before its own border is
    // drawn.
    if (arrow.isValid()) DrawFlatBorder(this, arrow.adjusted(0, 1, -1, -1), light, shadow);
}

CSpinnerIPE::CSpinnerIPE(CVnGridListCtrl* grid, QWidget* parent, int row, int column)
    : QSpinBox(parent), CInPlaceEdit(grid, row, column) {
    // Without the separator, 1000 shows as "1000", and Result's text carries no separator.
    setGroupSeparatorShown(false);
}

void CSpinnerIPE::paintEvent(QPaintEvent* e) {
    QSpinBox::paintEvent(e);
    DrawFlatBorder(this, rect(), palette().color(QPalette::Light), palette().color(QPalette::Dark));
}

CDateTimeIPE::CDateTimeIPE(CVnGridListCtrl* grid, QWidget* parent, int row, int column)
    : QDateTimeEdit(parent), CInPlaceEdit(grid, row, column) {
    setCalendarPopup(true);
    // The calendar is made now, so its closing can be heard.
    if (QCalendarWidget* calendar = calendarWidget()) calendar->window()->installEventFilter(this);
}

bool CDateTimeIPE::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Hide && calendarWidget() && watched == calendarWidget()->window()) {
        // The calendar closed: the picker has the focus again, then the
        // grid takes it and the edit ends.
        setFocus(Qt::PopupFocusReason);
        QTimer::singleShot(0, this, [this] { FocusGrid(); });
    }
    return QDateTimeEdit::eventFilter(watched, e);
}

CButtonIPE::CButtonIPE(CVnGridListCtrl* grid, QWidget* parent, int row, int column)
    : QPushButton(parent), CInPlaceEdit(grid, row, column) {
    // Set to false so that Enter, handled below, ends the edit instead of the button acting as a
    // dialog's default.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { FocusGrid(); });
}

void CButtonIPE::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // These keys end the edit without clicking the button.
            FocusGrid();
            e->accept();
            return;
        default:
            QPushButton::keyPressEvent(e);
    }
}

void CButtonIPE::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect r = rect();
    p.fillRect(r, pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Dark));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    QRect text = r;
    // A pressed button moves its text 1 pixel right; a raised one moves it 1 pixel up.
    text.translate(isDown() ? 1 : 0, isDown() ? 0 : -1);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    // Disabled text is drawn twice, a light copy offset by (1, 1) under a dark one, for an etched
    // look.
    if (!isEnabled()) {
        p.setPen(pal.color(QPalette::Light));
        p.drawText(text.translated(1, 1), flags, this->text());
        p.setPen(pal.color(QPalette::Dark));
    } else {
        p.setPen(pal.color(QPalette::ButtonText));
    }
    p.drawText(text, flags, this->text());
}
