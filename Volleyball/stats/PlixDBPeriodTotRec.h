#pragma once
// One team's attack totals in one game of a match (PERIODTOTALS): kills,
// attack errors and the other attack attempts, kept apart from the players'
// SEASON rows. Edited on the box-score screen in match-totals entry, read by
// the balance sheet and the game-by-game hitting percentages, and kept in
// step by the match record.

#include <cstdint>
#include <string>

#include "Korvex/core/records/KorvexDBRecord.h"

class CPlixDBPeriodTotRec : public IKorvexDBRecord {
public:
    // The range a game total can hold (the column is two bytes wide).
    static constexpr int kMinTotal = INT16_MIN;
    static constexpr int kMaxTotal = INT16_MAX;

    CPlixDBPeriodTotRec() = default;
    CPlixDBPeriodTotRec(unsigned long compId, unsigned long team, int game)
        : COMPID(compId), TMID(team), PERIODNUM(game) {}
    ~CPlixDBPeriodTotRec() override = default;

    unsigned long COMPID = 0;  // keys
    unsigned long TMID = 0;
    int PERIODNUM = 0;
    int64_t TEAM_KILLS = 0;
    int64_t TEAM_ERRORS = 0;
    int64_t TEAM_ATTEMPTS = 0;  // attempts that were neither kill nor error

    unsigned GetChangeMessage() const override { return 0x800; }
    // Reads the row of the three keys. Without a row the totals become 0,
    // the keys stay, and the result is 0: callers fall back to zero totals or
    // add the row.
    int GetRecord() override;
    bool HasRequiredData() const override { return COMPID != 0 && TMID != 0; }
    void Reset() override;
    int GetFields(const CKorvexDBRow& rs) override;
    // Refuses (0, after telling the user) a total that does not fit the
    // column rather than storing a wrapped value.
    int SetFields(CKorvexDBRow& rs) const override;
    // "[COMPID]=5 AND [PERIODNUM]=2 AND [TMID]=7": match, game, team.
    std::string GetFilterString() const override;
    std::string GetTableName() const override { return "PERIODTOTALS"; }
};
