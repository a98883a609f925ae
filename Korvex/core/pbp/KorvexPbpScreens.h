#pragma once
// The screens the play-by-play engine talks to while a match is scored. The
// engine sees only these interfaces: the program implements them with its
// windows, tests with scripted fakes. Message boxes go through the UI
// service (UIService.h). What an action tells a screen reaches it once the
// action has landed in the season (never for an action that was refused);
// queries are answered at once. User-interface thread only.

#include <string>

#include "Korvex/core/pbp/KorvexPbpIds.h"

class IKorvexEditableObject;
class CKorvexSegment;

// The play-entry panel.
class IKorvexPlayEntryPanel {
public:
    virtual ~IKorvexPlayEntryPanel() = default;
    // Nonzero while the panel shows an existing play for editing.
    virtual int GetEditMode() const = 0;
    bool InEditMode() const { return GetEditMode() != 0; }
    virtual void SetEditMode(int mode, int redraw) = 0;
    // The play the panel shows, or nullptr.
    virtual CKorvexSegment* GetDisplayedPlay() const = 0;
    // Shows an object for editing; 0 when it cannot be shown.
    virtual int ShowObject(IKorvexEditableObject* obj) = 0;
    virtual void EnablePlayEntry(int enable) = 0;
    // Reloads the player fields (after a new period or lineup change).
    virtual void RefreshPlayers() = 0;
};

// The line score: the score of each period and which team has the serve.
class IKorvexLineScore {
public:
    virtual ~IKorvexLineScore() = default;
    virtual void SetActiveTeam(TPbpTeamID team) = 0;
    // Reads the scores again and redraws.
    virtual void UpdateStatsList() = 0;
};

// One team's list of the players on court.
class IKorvexInGameList {
public:
    virtual ~IKorvexInGameList() = default;
    virtual void ShowPlayers(const TPbpPlayerArray& players) = 0;
    virtual void ClearPlayers() = 0;
    // The selected row, -1 for none.
    virtual int GetSelectedRow() const = 0;
    // The player shown in a row; 0 for an empty row.
    virtual TPbpPlayerID GetPlayer(int row) const = 0;
};

// One team's statistics list.
class IKorvexStatisticsList {
public:
    virtual ~IKorvexStatisticsList() = default;
    // Reads every statistic again.
    virtual void UpdateStats() = 0;
    // Reads again what one object credits.
    virtual void UpdateStats(const IKorvexEditableObject* obj) = 0;
    // 1: match totals; 0: the open period's totals.
    virtual void SetShowCompTotals(int matchTotals) = 0;
};

// The status bar of the main window.
class IKorvexStatusBar {
public:
    virtual ~IKorvexStatusBar() = default;
    virtual void SetPaneText(int pane, const std::string& text, int redraw) = 0;
};

// The bar that holds the text of the next social-media message.
class IKorvexTweetBar {
public:
    virtual ~IKorvexTweetBar() = default;
    virtual void SetTweetText(const std::string& text) = 0;
};

// The play-by-play list (the tree of periods, events and plays on screen).
// It lets go of the match's rows itself when its document is replaced or
// destroyed; Reload shows the match again.
class IKorvexPbpTreeScreen {
public:
    virtual ~IKorvexPbpTreeScreen() = default;
    virtual void ObjectAdded(IKorvexEditableObject* obj) = 0;
    // The object and its subtree have left the match: they are linked
    // nowhere and are freed right after this call. parent held it.
    virtual void ObjectRemoved(IKorvexEditableObject* obj, IKorvexEditableObject* parent) = 0;
    virtual void ObjectUpdated(IKorvexEditableObject* obj) = 0;
    virtual void SelectObject(IKorvexEditableObject* obj) = 0;
    virtual void SetFlag(IKorvexEditableObject* obj, int flagged) = 0;
    // Shows the whole match again.
    virtual void Reload() = 0;
};
