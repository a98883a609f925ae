#pragma once
// One line received from a remote entry station, split into its six fields,
// and the checks it passes before anything of it is applied.
//
// A line is TAB-separated: home team's short name, command, game, player id,
// statistic code, amount. The receive thread only splits it (SetFromLine);
// everything else runs on the user-interface thread. The fields are read
// strictly: nothing of a line ever becomes SQL text, a player id is bound,
// and a field that does not read for its command drops the whole line.

#include <cstddef>
#include <string>

#include "Korvex/core/records/KorvexIds.h"

class CPlixRemoteStatsData {
public:
    CPlixRemoteStatsData() = default;
    virtual ~CPlixRemoteStatsData() = default;
    // Empties all six fields.
    void Clear();
    // Fills the fields from one line: each TAB ends a field (a TAB at the
    // start or two in a row give an empty field, one at the very end adds
    // none); fields after the sixth are dropped; missing ones stay empty.
    void SetFromLine(const char* text, size_t length);

    // 1 when the open match is open for box-score entry (entry mode 0 or
    // 1), Team is the home team's short name (exact) and Command one of the
    // five words (exact); else 0.
    int IsValid() const;
    // The same with the home team's short name as read for a whole batch of
    // lines.
    int IsValid(const std::string& homeShortName) const;
    // The SEASON column of StatCode ("k" K, "dig" DIG, "a" ASSIST, "sa" SA,
    // "bs" BS, "ba" BA); "" for any other code.
    std::string GetStatField() const;

    std::string Team;      // the team's short name
    std::string Command;   // "SET", "INCREMENT", "PERIOD", "SUBIN", "SUBOUT"
    std::string Game;      // game number
    std::string PlayerId;  // PLRID
    std::string StatCode;  // statistic code
    std::string Amount;    // signed amount
    // The remote-stats port that received the line (0 for none): a line is
    // applied only by the view whose port took it, never by the match
    // opened after it.
    unsigned long long Link = 0;
};

// A line that passed the checks for its command, read into numbers.
struct SPlixRemoteCommand {
    enum EKind { kSet, kIncrement, kPeriod, kSubIn, kSubOut };
    EKind kind = kSet;
    // The game as plain decimal digits; 0 for anything else (so it switches
    // no game).
    int game = 0;
    TPlrID player;          // INCREMENT, SUBIN, SUBOUT
    std::string statField;  // INCREMENT: the SEASON column
    int amount = 0;         // INCREMENT
};

// Checks a line for the open match (IsValid) and reads the fields its
// command uses; fields a command does not use are not read. 1 with the
// command filled in; 0 for a line to drop: it fails IsValid, or a field its
// command needs does not read (a player id that is not 1 to 2147483647 in
// digits only; for INCREMENT a statistic code outside the six or an amount
// that is not an optional "-" and 1 to 9 digits; for SUBIN and SUBOUT a
// player of neither team of the open match).
int PlixReadRemoteCommand(const CPlixRemoteStatsData& data, SPlixRemoteCommand& command);
// The same with the home team's short name as read for a whole batch.
int PlixReadRemoteCommand(const CPlixRemoteStatsData& data, const std::string& homeShortName,
                          SPlixRemoteCommand& command);

// 1 when the text is plain decimal digits (1 to 9 of them) with the value in
// range, given in value; else 0.
int PlixReadRemoteNumber(const std::string& text, bool allowMinus, long long maxValue, long long& value);

// The bit USERDEF2 keeps for a player who came on in a game: 2 to the power
// game - 1, at most 31 (so game 6 and above set every bit); 0 below game 1.
int PlixRemoteGameBit(int game);

// SUBOUT: clears INGAME of the player in every game of the open match. One
// action on the open season; 1 on success, 0 after the failure was shown.
[[nodiscard]] int PlixRemoteSubOut(TPlrID player);
// SUBIN, after the view has chosen the game: clears INGAME in every game of
// the open match, sets it in the open game and marks the player as played:
// game by game PLAYED 1 in the open game; match totals adds the game's bit
// to USERDEF2 (unless one of its bits is set already) and sets PLAYED to
// the number of games 1 to 5 marked there. One action; 1 on success, 0
// after the failure was shown and everything was rolled back.
[[nodiscard]] int PlixRemoteSubIn(TPlrID player, int game, bool gameByGame);
