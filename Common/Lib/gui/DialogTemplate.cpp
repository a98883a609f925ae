/*
 * Builds a fixed-size Qt dialog from control descriptions whose places are in dialog units, turned
 * into pixels from the font's average character width and line height. The constructor makes each
 * widget through Make, places and enables it, and records it by id for Control. A second pass then
 * sets the tab order and gives each label with a mnemonic, and each group box, the next focusable
 * control as its buddy. Custom kinds come from the caller's maker; an entry for which no widget is
 * made is skipped.
 */
#include "Common/Lib/gui/DialogTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace {

// Rounded a * b / c, as the system's own conversion rounds.
int MulDiv(int a, int b, int c) {
    // Widened so the product of two ints cannot overflow. Halves round away from zero: MulDiv(3,
    // 7, 4) = (21 + 2) / 4 = 5 and MulDiv(-3, 7, 4) = (-21 - 2) / 4 = -5.
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

// A group box whose mnemonic focuses the control after it.
class CDlgGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;
    // Set by the constructor to the next control that takes focus; while null, the shortcut goes
    // to QGroupBox as usual.
    QWidget* m_buddy = nullptr;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Shortcut && m_buddy) {
            m_buddy->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
        return QGroupBox::event(e);
    }
};

// Labels and group boxes never take focus; every other kind, Custom included, does.
bool TakesFocus(EDlgKind kind) {
    return kind != EDlgKind::Label && kind != EDlgKind::LabelRight && kind != EDlgKind::GroupBox;
}

QWidget* Make(const SDlgControl& c, QWidget* owner, const CDialogTemplate::CustomMaker& makeCustom) {
    // A null text is taken as empty.
    const QString text = QString::fromUtf8(c.text ? c.text : "");
    switch (c.kind) {
        case EDlgKind::Label:
        case EDlgKind::LabelRight: {
            auto* label = new QLabel(text, owner);
            label->setAlignment((c.kind == EDlgKind::LabelRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
            label->setWordWrap(true);
            return label;
        }
        case EDlgKind::GroupBox:
            return new CDlgGroupBox(text, owner);
        case EDlgKind::Edit: {
            auto* edit = new QLineEdit(text, owner);
            if (c.style & kDlgPassword) edit->setEchoMode(QLineEdit::Password);
            if (c.style & kDlgDigits)
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
            return edit;
        }
        case EDlgKind::CheckBox:
            return new QCheckBox(text, owner);
        case EDlgKind::Radio:
            return new QRadioButton(text, owner);
        case EDlgKind::PushButton:
        case EDlgKind::DefPushButton: {
            auto* button = new QPushButton(text, owner);
            // Without auto-default, a focused button does not become the default, so only a
            // DefPushButton is.
            button->setAutoDefault(false);
            button->setDefault(c.kind == EDlgKind::DefPushButton);
            return button;
        }
        case EDlgKind::DropList:
            return new QComboBox(owner);
        case EDlgKind::Custom:
            // Without a maker the result is null and the constructor skips the entry.
            if (makeCustom) return makeCustom(c, owner);
            return nullptr;
    }
    return nullptr;
}

}  // namespace

CDialogUnits::CDialogUnits(const QFont& font) {
    const QFontMetrics m(font);
    const int width = m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The 52 letters divided by 26 give twice the average width; adding 1 before halving rounds
    // it: 364 px gives 14, then 7.
    m_baseX = (width / 26 + 1) / 2;
    m_baseY = m.height();
}

// Four units per average character width, eight per line height: with bases 7 and 16,
// ToPixelsX(10) = (70 + 2) / 4 = 18 and ToPixelsY(10) = (160 + 4) / 8 = 20.
int CDialogUnits::ToPixelsX(int units) const { return MulDiv(units, m_baseX, 4); }
int CDialogUnits::ToPixelsY(int units) const { return MulDiv(units, m_baseY, 8); }

QRect CDialogUnits::ToPixels(int x, int y, int cx, int cy) const {
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(cx), ToPixelsY(cy));
}

QFont DialogFont(const char* face, int pointSize) {
    QFont font(QString::fromLatin1(face), pointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

CDialogTemplate::CDialogTemplate(QWidget* owner, const QFont& font, int cx, int cy,
                                 const std::vector<SDlgControl>& controls, const CustomMaker& makeCustom)
    : m_units(font) {
    owner->setFont(font);
    m_size = QSize(m_units.ToPixelsX(cx), m_units.ToPixelsY(cy));
    owner->setFixedSize(m_size);

    std::vector<std::pair<const SDlgControl*, QWidget*>> made;
    for (const SDlgControl& c : controls) {
        QWidget* w = Make(c, owner, makeCustom);
        if (!w) continue;
        QRect place = m_units.ToPixels(c.x, c.y, c.cx, c.cy);
        const QSize own = w->sizeHint();
        // A zero width or height in the template means the widget's own size hint.
        if (c.cx == 0) place.setWidth(own.width());
        // A drop-down list's height in a template is that of its open list.
        if (c.cy == 0 || c.kind == EDlgKind::DropList) place.setHeight(own.height());
        w->setGeometry(place);
        w->setEnabled(!(c.style & kDlgDisabled));
        // Id 0 is neither named nor recorded; with a repeated id, the later widget replaces the
        // earlier one in the map.
        if (c.id != 0) {
            w->setObjectName(QString::number(c.id));
            m_controls[c.id] = w;
        }
        if (!TakesFocus(c.kind))
            w->setFocusPolicy(Qt::NoFocus);
        else if (c.style & kDlgNoTabStop)
            w->setFocusPolicy(Qt::ClickFocus);
        // Points into `controls`, so it is valid only during this constructor.
        made.emplace_back(&c, w);
    }

    // Tab order is template order; a mnemonic of a label or group box goes
    // to the next control that takes the focus.
    QWidget* previous = nullptr;
    for (size_t i = 0; i < made.size(); ++i) {
        auto [c, w] = made[i];
        if (TakesFocus(c->kind)) {
            if (previous) QWidget::setTabOrder(previous, w);
            previous = w;
            continue;
        }
        QWidget* next = nullptr;
        // Wraps from the entry after i round to i itself, which does not take focus, so `next`
        // stays null only when no control takes focus; a label last in the list gets the first
        // focusable control.
        for (size_t j = 1; j <= made.size() && !next; ++j) {
            auto [nc, nw] = made[(i + j) % made.size()];
            if (TakesFocus(nc->kind)) next = nw;
        }
        // A label without '&' gets no buddy.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->text().contains('&'))
            label->setBuddy(next);
        else if (auto* group = dynamic_cast<CDlgGroupBox*>(w)) {
            group->m_buddy = next;
            // Drawn behind the controls it frames, whatever its place.
            group->lower();
        }
    }
}

// Null for an unknown id and for 0, which is never recorded.
QWidget* CDialogTemplate::Control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}
