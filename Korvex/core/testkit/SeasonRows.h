#pragma once
// Rows the tests put straight into a season: a game's score of both teams.

#include <cstdint>

#include "Korvex/core/db/KorvexDatabase.h"

// Writes the PERIODS rows of one game of a match (home and visitor score) and
// makes the match have at least that many games.
inline void PutGameScore(CKorvexDatabase& db, unsigned long compId, unsigned long homeTeam, unsigned long visitorTeam,
                         int game, int home, int visitor) {
    for (auto [team, score] : {std::pair{homeTeam, home}, std::pair{visitorTeam, visitor}}) {
        CKorvexStatement st(db, "INSERT OR REPLACE INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (?, ?, ?, ?)");
        st.Bind(1, static_cast<int64_t>(compId)).Bind(2, static_cast<int64_t>(team)).Bind(3, game).Bind(4, score);
        st.Run();
    }
    CKorvexStatement st(db, "UPDATE COMPETITIONS SET NUMPERIODS = MAX(NUMPERIODS, ?) WHERE COMPID = ?");
    st.Bind(1, game).Bind(2, static_cast<int64_t>(compId)).Run();
}
