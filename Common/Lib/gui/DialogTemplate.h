#pragma once
// Dialogs and property pages laid out the way their resource templates
// describe them. A template gives each control's place in dialog units: a
// quarter of the dialog font's average character width across and an
// eighth of its height down, so the layout grows with the font the system
// has for the dialog's face. The controls are made in template order,
// which is also their tab order; texts keep their "&" mnemonics, and a
// label's mnemonic focuses the control that follows it in that order.
// User-interface thread.

#include <QFont>
#include <QRect>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

// The kinds of control a template names.
enum class EDlgKind {
    Label,       // left-aligned static text, wrapped
    LabelRight,  // right-aligned static text
    GroupBox,    // a titled frame drawn behind its neighbours
    Edit,        // one line, bordered, scrolls horizontally
    CheckBox,    // checks itself when clicked
    Radio,       // one of a group, checks itself when clicked
    PushButton,
    DefPushButton,  // the button Enter presses
    DropList,       // a list to choose from, no typing
    Custom,         // made by the caller (CDialogTemplate's maker)
};

// Styles added to a control, combined with |.
enum : unsigned {
    kDlgDisabled = 0x01,  // created disabled
    kDlgDigits = 0x02,    // an edit that takes digits only
    kDlgPassword = 0x04,  // an edit that shows bullets
    kDlgNoTabStop = 0x08,
};

struct SDlgControl {
    int id;  // 0 when the template gives none
    EDlgKind kind;
    const char* text;
    int x, y, cx, cy;  // dialog units; cx and cy 0: the control's own size
    unsigned style = 0;
};

// Dialog units of one font.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);
    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }
    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;
    QRect ToPixels(int x, int y, int cx, int cy) const;

private:
    int m_baseX, m_baseY;
};

// The dialog font of a face and point size (a sans-serif face stands in
// where the system lacks it).
QFont DialogFont(const char* face, int pointSize);

class CDialogTemplate {
public:
    using CustomMaker = std::function<QWidget*(const SDlgControl& control, QWidget* owner)>;

    // Makes the controls on `owner`, whose font becomes `font` and whose
    // fixed size becomes cx by cy dialog units.
    CDialogTemplate(QWidget* owner, const QFont& font, int cx, int cy, const std::vector<SDlgControl>& controls,
                    const CustomMaker& makeCustom = CustomMaker());

    // The control of an id (null when the template has none).
    QWidget* Control(int id) const;
    template <class T>
    T* Get(int id) const {
        return qobject_cast<T*>(Control(id));
    }
    const CDialogUnits& Units() const { return m_units; }
    QSize Size() const { return m_size; }

private:
    CDialogUnits m_units;
    QSize m_size;
    std::map<int, QWidget*> m_controls;
};
