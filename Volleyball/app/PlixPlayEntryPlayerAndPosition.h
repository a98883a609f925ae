#pragma once
// The play-entry panel's defensive field. Usually a player field; while a
// starter is entered (a substitution play with the starter detail) it holds
// the rotation position 1 to 6 instead, pre-filled with a position still
// open in the team's lineup, and the play carries the position minus one in
// its defender slot. For substitutions and starters it takes players of the
// team whose lineup is entered. User-interface thread only.

#include "Korvex/gui/KorvexPlayEntryEdit.h"

class CPlixPlayEntryPlayerAndPosition : public CKorvexPlayEntryPlayer {
public:
    explicit CPlixPlayEntryPlayerAndPosition(int id, QWidget* parent = nullptr);

    void SwitchState(int type, int sub) override;
    // In position mode an id below 6 is a position index (0-5).
    int ShowPlayer(const TPlrID& player, int flag) override;
    // In position mode: the id whose value is the shown position minus one.
    TPlrID GetPlayerID(int flag) const override;
    void ShowCurrentPlayer() override;
    // A position 1 to 6 in position mode; else a resolved player.
    bool HoldsEntry() const override;
    // Writes position index n (0-5) as n + 1; nothing outside position mode.
    void ShowPosition(int n);
    int IsPositionMode() const { return m_positionMode; }

private:
    int m_positionMode = 0;
};
