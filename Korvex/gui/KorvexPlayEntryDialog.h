#pragma once
// The base of the play-entry panel: the bar on which the scorer enters each
// play of a match with buttons, hot keys and jersey numbers. It keeps the
// entry state and the play being entered, shows and enables the buttons and
// fields registered for them, presses a button by its hot key, moves along
// the fields with Tab, and on Enter builds the play and hands it to the play
// mediator (or, while a play is shown for editing, changes that play). The
// sport's panel derives from it, builds its controls and registrations and
// overrides the virtual operations. User-interface thread only.

#include <QRect>
#include <QString>
#include <QWidget>
#include <map>
#include <vector>

#include "Korvex/gui/KorvexPlayEntryButton.h"
#include "Korvex/gui/KorvexPlayEntryEdit.h"

class CKorvexSegment;
class CKorvexPlaybyPlayMediator;
class IKorvexEditableObject;
class QKeyEvent;

class CKorvexPlayEntryDialog : public QWidget {
public:
    // The control ids of the base's own buttons.
    enum : int { kIdFind = 3, kIdChange = 4, kIdChangeFind = 5, kIdEnter = 1168, kIdCancel = 1169 };

    explicit CKorvexPlayEntryDialog(int flag, QWidget* parent = nullptr);
    ~CKorvexPlayEntryDialog() override;

    // ---- Building (the sport's InitializeEntryItems).
    virtual void InitializeEntryItems() {}
    // Gives every control its id; the base binds its own buttons.
    virtual void DoDataExchange();
    void BindControl(int id, QWidget* control);
    QWidget* GetDlgItem(int id) const;
    // The player fields in slot order: the i-th fills player slot i.
    void SetPlayerFields(const std::vector<CKorvexPlayEntryPlayer*>& fields);
    const std::vector<CKorvexPlayEntryPlayer*>& GetPlayerFields() const { return m_fields; }
    // The list of all play buttons, which the base shows, enables, checks
    // and presses by hot key.
    void AddToButtonList(CKorvexPlayEntryButton* button);
    const std::vector<CKorvexPlayEntryButton*>& GetButtonList() const { return m_buttons; }
    CKorvexPlayEntryButton* GetButton(int id) const;
    CKorvexPlayEntryButton* GetEnterButton() const { return m_enter; }
    CKorvexPlayEntryButton* GetCancelButton() const { return m_cancel; }
    CKorvexPlayEntryButton* GetFindButton() const { return m_find; }
    CKorvexPlayEntryButton* GetChangeButton() const { return m_change; }
    CKorvexPlayEntryButton* GetChangeFindButton() const { return m_changeFind; }

    // ---- Layout: the panel is cut into rows of equal height.
    void SetRowCount(int rows) { m_rowCount = rows; }
    int GetRowCount() const { return m_rowCount; }
    QRect GetRowRect(int row) const;
    // Computes the row rectangles from the panel's size and places the
    // Change, Find and Chg/Fnd buttons on the last row. The sport's override
    // places the rest.
    virtual void CalculateLayout();
    void ReleaseRowRects() { m_rows.clear(); }
    QSize sizeHint() const override;

    // ---- The entry state and the play being entered.
    int GetEntryState() const { return m_state; }
    int GetPlayType() const { return m_type; }
    int GetSubPlayType() const { return m_sub; }
    // Sets the play being entered without telling the controls.
    void SetPlayType(int type, int sub) {
        m_type = type;
        m_sub = sub;
    }
    // Enters an entry state; 1.
    virtual int SwitchState(int state);
    // Selects the play being entered: the fields take their titles for it,
    // the controls offered for it are shown and Enter follows. 1.
    virtual int SwitchState(int type, int sub);
    // The state after a play was entered, and the one a play is entered in.
    virtual void SwitchStateAfterPlay(CKorvexSegment* play);
    virtual void SwitchStateForPlay(CKorvexSegment* play) { (void)play; }
    // Shows a play in the fields and buttons. 1 when shown.
    virtual int ShowSegment(CKorvexSegment* play);
    // Shows, enables and checks every control for the state and play.
    void UpdateItems();

    void EnablePlayEntry(int enable);
    int IsPlayEntryEnabled() const { return m_entryEnabled; }
    // Enables Enter exactly when the play is complete.
    void CheckPlayFinished();
    // Complete: entry is open, a play is selected, every field that takes
    // part and may not stay empty holds a player, and no field holds a
    // number that resolves to nobody.
    bool IsPlayFinished() const;
    void ClearPlayers();
    // Resolves every field again (the rosters or the active team changed).
    void RefreshPlayers();
    void SetTeamNames(const QString& home, const QString& visitor);
    const QString& GetHomeName() const { return m_homeName; }
    const QString& GetVisitorName() const { return m_visitorName; }

    // ---- Modes. Edit mode: a play of the document is shown and Enter
    // changes it. Find mode: Find looks for plays like the one shown.
    int GetEditMode() const { return m_editMode; }
    void SetEditMode(int mode, int redraw);
    int GetFindMode() const { return m_findMode; }
    void SetFindMode(int mode);
    int GetFindKind() const { return m_findKind; }
    void SetFindKind(int kind) { m_findKind = kind; }
    // Shows an object of the document for editing; 0 when it holds no play.
    int ShowObject(IKorvexEditableObject* obj);
    CKorvexSegment* GetDisplayedPlay() const { return m_displayed; }

    // ---- The current field (where quick players and shown players go).
    CKorvexPlayEntryEdit* GetCurrentField() const { return m_current; }
    void SetCurrentField(CKorvexPlayEntryEdit* field) { m_current = field; }
    // The keyboard focus to the panel itself (its hot keys still work).
    void SetFocus();

    // ---- Entering.
    // A new, empty play; the caller owns it.
    virtual CKorvexSegment* CreateSegment();
    // Completes a play filled from the panel; 0 when the entry is not
    // complete.
    virtual int GetData(CKorvexSegment** play);
    // Fills a play from the panel: the team, the play, each field's player
    // in its slot (nobody for a field that takes no part).
    void FillSegment(CKorvexSegment& play) const;
    // Enter: the play goes to the mediator; a refused play leaves the
    // fields as they were typed. In edit mode the shown play is changed.
    void OnEnter();
    void OnRadioEnter() { OnEnter(); }
    void OnRadioCancel() { OnCancel(); }
    // Cancel: in edit mode back to entering; otherwise the fields clear.
    virtual void OnCancel();
    void OnButtonChange();
    void OnButtonFind();
    void OnButtonChangeFind();
    // A click or hot key on a play button.
    void PressButton(CKorvexPlayEntryButton* button);

    // ---- Keys. Every key pressed in the panel comes here first; true
    // when it was used.
    virtual bool PreTranslateKey(QKeyEvent* event);
    virtual void TabNextWindow();
    virtual void TabPrevWindow();
    // The one shown, enabled button with the hot key; nullptr for none.
    CKorvexPlayEntryButton* HotKeyButton(char key) const;

    virtual void SetButtonColors() {}

    // The mediator plays go to.
    static CKorvexPlaybyPlayMediator* GetMediator();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The panel given the keyboard hands it to the field being entered.
    void focusInEvent(QFocusEvent* event) override;

private:
    struct SEntry {
        int state = 0, type = 0, sub = 0;
        unsigned long activeTeam = 0;
        std::vector<QString> texts;
        CKorvexPlayEntryEdit* current = nullptr;
    };
    SEntry SaveEntry() const;
    void RestoreEntry(const SEntry& entry);
    // Back from edit mode to entering after the last play.
    void EndEditMode();
    // The focus stays on a field that takes part in the play.
    void KeepFocusOnField();
    // The same, told whether the panel had the keyboard before the change.
    void KeepFocusOnField(bool hadFocus);
    bool HasEntryFocus() const;
    bool IsOffered(const IKorvexPlayEntryItem& item) const;

    int m_state = 0;
    // How often a state was entered: tells whether the mediator chose the
    // state after a play.
    int m_statesEntered = 0;
    int m_type = 0;
    int m_sub = 0;
    int m_entryEnabled = 1;
    int m_editMode = 0;
    int m_findMode = 0;
    int m_findKind = 0;
    int m_rowCount = 1;
    std::vector<QRect> m_rows;
    std::vector<CKorvexPlayEntryPlayer*> m_fields;
    std::vector<CKorvexPlayEntryButton*> m_buttons;
    std::map<int, QWidget*> m_controls;
    CKorvexPlayEntryEdit* m_current = nullptr;
    CKorvexSegment* m_displayed = nullptr;
    QString m_homeName, m_visitorName;
    CKorvexPlayEntryButton* m_enter;
    CKorvexPlayEntryButton* m_cancel;
    CKorvexPlayEntryButton* m_find;
    CKorvexPlayEntryButton* m_change;
    CKorvexPlayEntryButton* m_changeFind;
};
