#pragma once
// The fields of the play-entry panel: a number field with a title that
// changes with the play, and the player field, which resolves a typed
// jersey number to the one player of its team and shows the name.
// User-interface thread only.

#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QString>
#include <vector>

#include "Korvex/gui/KorvexPlayEntryItem.h"

// A caption of the panel: a field's title or a player's name.
// A title's underlined letter is drawn, but is no Alt key of the window:
// Alt and a letter open the menus ("Re&ception By:" took Alt+C from the
// Configure menu every other time, and the menu's letter typed next went
// into the panel as a play key).
class CKorvexPlayEntryStatic : public QLabel {
public:
    CKorvexPlayEntryStatic(int id, const QString& text, QWidget* parent = nullptr);
    int GetControlID() const { return m_id; }
    // A field's title: its "&" marks the letter underlined (a name shows
    // its "&" as it is).
    void SetTitleOf(QWidget* field) { m_titleOf = field; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_id;
    QWidget* m_titleOf = nullptr;
};

// A field that takes digits only (typed or pasted).
class CKorvexPlayEntryEdit : public QLineEdit, public IKorvexPlayEntryItem {
public:
    explicit CKorvexPlayEntryEdit(int id, QWidget* parent = nullptr);
    int GetControlID() const { return m_id; }

    // Plays the field takes part in but may stay empty for; SetOptional(1)
    // lets it stay empty for every play.
    void AddOptionalPlay(int type, int sub) { m_optionalPlays.Add(type, sub); }
    const CKorvexPlaySet& GetOptionalPlays() const { return m_optionalPlays; }
    void SetOptional(int optional) { m_optional = optional ? 1 : 0; }
    bool IsOptionalFor(int type, int sub) const { return m_optional || m_optionalPlays.Contains(type, sub); }
    // A field takes part in a play it is registered for (required or
    // optional) and not disabled for, in every entry state.
    bool IsOffered(int state, int type, int sub) const override;
    // Whether the field holds what the play needs from it.
    virtual bool HoldsEntry() const { return !text().trimmed().isEmpty(); }

    // The title shown beside the field: one per play, else the default.
    void AddTitle(const QString& title, int type, int sub);
    void SetDefaultTitle(const QString& title) { m_defaultTitle = title; }
    QString GetTitleFor(int type, int sub) const;
    // The title's marked letter (Alt and the letter) moves to the field.
    void SetTitleWindow(CKorvexPlayEntryStatic* title);
    CKorvexPlayEntryStatic* GetTitleWindow() const { return m_title; }

    // The field Tab goes to.
    void SetNextEdit(CKorvexPlayEntryEdit* next) { m_next = next; }
    CKorvexPlayEntryEdit* GetNextEdit() const { return m_next; }
    // The next (previous) field of the chain that is shown and enabled;
    // nullptr when no other is.
    CKorvexPlayEntryEdit* TabNextItem() const;
    CKorvexPlayEntryEdit* TabPrevItem() const;
    // Takes the focus and becomes the panel's current field.
    virtual void SetItemFocus();

    // Places the title, the field and what follows it on a row: the title
    // from the row's left (plus margin) over titleShare of the row's width,
    // the field gap pixels after it, editWidth wide, centred in the row.
    virtual void SetRowRect(const QRect& row, int editWidth, int gap, double titleShare, int margin);

    void SwitchState(int type, int sub) override;
    void EmptyItem() override { clear(); }
    void EnableItem(int enable) override;
    int IsItemEnabled() const override { return isEnabled() ? 1 : 0; }
    void ShowItem(int show) override;

protected:
    // The scorer changed the text.
    virtual void OnTextEdited();

private:
    int m_id;
    CKorvexPlaySet m_optionalPlays;
    int m_optional = 0;
    std::vector<std::pair<CKorvexPlaySet, QString>> m_titles;
    QString m_defaultTitle;
    CKorvexPlayEntryStatic* m_title = nullptr;
    CKorvexPlayEntryEdit* m_next = nullptr;
};

// A field for a player of one team, by jersey number.
class CKorvexPlayEntryPlayer : public CKorvexPlayEntryEdit {
public:
    explicit CKorvexPlayEntryPlayer(int id, QWidget* parent = nullptr);

    void SetNameWindow(CKorvexPlayEntryStatic* name) { m_name = name; }
    CKorvexPlayEntryStatic* GetNameWindow() const { return m_name; }
    // Plays for which the name is not shown.
    void AddHideNamePlay(int type, int sub) { m_hideName.Add(type, sub); }
    bool IsNameHiddenFor(int type, int sub) const { return m_hideName.Contains(type, sub); }

    // Shows a player: his jersey number in the field and his name. An
    // invalid id empties the field. 1 when shown.
    virtual int ShowPlayer(const TPlrID& player, int flag);
    // The player the field holds; invalid when it resolves to nobody.
    virtual TPlrID GetPlayerID(int flag) const;
    // Resolves the text to the one player of the field's team with that
    // jersey number; nobody when none or more than one has it.
    virtual void ResolvePlayer();
    // Resolves and shows the field's content again.
    virtual void ShowCurrentPlayer();
    bool HoldsEntry() const override { return GetPlayerID(0).IsValid(); }
    void EmptyItem() override;

    void SetRowRect(const QRect& row, int editWidth, int gap, double titleShare, int margin) override;
    void SwitchState(int type, int sub) override;
    void ShowItem(int show) override;
    void EnableItem(int enable) override;

    // The team's active players whose jersey number is number (blanks
    // around either ignored).
    static std::vector<TPlrID> FindByNumber(TTmID team, const QString& number);

protected:
    void OnTextEdited() override { ShowCurrentPlayer(); }
    void UpdateName();

private:
    CKorvexPlayEntryStatic* m_name = nullptr;
    CKorvexPlaySet m_hideName;
    TPlrID m_player;
};
