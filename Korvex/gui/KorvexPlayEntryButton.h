#pragma once
// The play buttons of the play-entry panel and the rows they stand in.
// A button selects a play (or, as an event button, an entry state), carries
// a caption and a short caption for narrow rows, and a hot key: the letter
// that presses it while it is offered. User-interface thread only.

#include <QColor>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <vector>

#include "Korvex/gui/KorvexPlayEntryItem.h"

// A pair of button colours.
struct SKorvexButtonColors {
    QColor back;
    QColor text;
};

class CKorvexPlayEntryButton : public QPushButton, public IKorvexPlayEntryItem {
public:
    // A play button is offered in the rally state when it names no state:
    // the state in which the ball is in play.
    static constexpr int kStatelessButtonState = 2;

    // id: the control id the panel knows the button by; caption: the text it
    // shows until SetButtonText gives it its own.
    CKorvexPlayEntryButton(int id, const QString& caption, QWidget* parent = nullptr);

    int GetControlID() const { return m_id; }

    // The play the button selects; type 0 keeps the play type being entered
    // and sets only the sub-play type, sub-play type 0 keeps the sub-play
    // type. An event button gives the entry state as type and a sub-play
    // type that is not used.
    void AddPlayTypes(int type, int sub) {
        m_selType = type;
        m_selSub = sub;
    }
    int GetSelectedType() const { return m_selType; }
    int GetSelectedSub() const { return m_selSub; }
    // A play-type button stands for its play type: it shows checked while a
    // play of that type is entered, whatever its sub-play type. Any other
    // play button shows checked only for its exact play.
    void SetPlayTypeButton(int flag) { m_playTypeButton = flag ? 1 : 0; }
    int IsPlayTypeButton() const { return m_playTypeButton; }
    // An event button enters an entry state instead of selecting a play.
    void SetEventButton(int flag) { m_eventButton = flag ? 1 : 0; }
    int IsEventButton() const { return m_eventButton; }
    // Whether the button shows checked for this state and play.
    bool IsSelectedFor(int state, int type, int sub) const;
    int IsDisabledEvent(int state) const override;

    // Captions; "&" marks the letter shown underlined. The short caption is
    // shown when the caption does not fit the button.
    void SetButtonText(const QString& caption, const QString& shortCaption);
    const QString& GetCaption() const { return m_caption; }
    const QString& GetShortCaption() const { return m_shortCaption; }
    // The hot key: an upper-case letter, or 0 for none.
    void SetChar(char key) { m_key = key; }
    char GetChar() const { return m_key; }
    // Places the button and picks the caption that fits.
    void SetRectangle(const QRect& rect);

    // Colours: the scorer's colours from the settings, or those of an edit
    // field (the Cancel button).
    void SetRegColorsToBtn(int on);
    void SetDefaultColorsEditToBtn();
    void SetColors(const SKorvexButtonColors& colors);

    void EnableItem(int enable) override { setEnabled(enable != 0); }
    int IsItemEnabled() const override { return isEnabled() ? 1 : 0; }
    void ShowItem(int show) override { setVisible(show != 0); }

    // The colours of play buttons while no settings give others.
    static SKorvexButtonColors DefaultColors();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitCaption();

    int m_id;
    QString m_caption;
    QString m_shortCaption;
    char m_key = 0;
    int m_selType = 0;
    int m_selSub = 0;
    int m_playTypeButton = 0;
    int m_eventButton = 0;
};

// One row of buttons: laid out side by side across a row of the panel.
class CKorvexPlayEntryButtonSet {
public:
    void AddButton(CKorvexPlayEntryButton* button, int flag);
    const std::vector<CKorvexPlayEntryButton*>& GetButtons() const { return m_buttons; }
    // spread 1: the buttons share the row's width in the order added, gap
    // pixels apart, as tall as the row less a gap above and below; 0: the
    // row is kept and the buttons are placed one by one. align is unused.
    void SetRowRect(const QRect& row, int spread, int align, int gap);
    const QRect& GetRowRect() const { return m_row; }
    void EnableButtons(int enable);
    void Uncheck();
    void SetRegColorsToBtn(int on);

private:
    std::vector<CKorvexPlayEntryButton*> m_buttons;
    QRect m_row;
};
