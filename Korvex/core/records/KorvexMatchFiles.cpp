/*
 * Reads and writes one match's MATCHFILES change number: reads run under KorvexGuard, and the
 * write goes through KorvexWrite so that it joins a running action.
 */
#include "Korvex/core/records/KorvexMatchFiles.h"

#include "Korvex/core/db/KorvexSeasonDB.h"

int64_t GetMatchFileChange(unsigned long compId) {
    // Stays -1 when the guarded read does not complete.
    int64_t changeNo = -1;
    KorvexGuard([&] {
        CKorvexStatement& st =
            GKorvexSeasonDBClient::RequireDatabase().Cached("SELECT CHANGENO FROM MATCHFILES WHERE COMPID = ?");
        st.Bind(1, static_cast<int64_t>(compId));
        // No row yields 0.
        changeNo = st.Step() ? st.ColumnInt(0) : 0;
        st.Reset();
        return 1;
    });
    return changeNo;
}

int SetMatchFileChange(unsigned long compId, int64_t changeNo) {
    // Upsert: the first save inserts the row and later saves replace CHANGENO.
    return KorvexWrite([&] {
        CKorvexStatement& st = GKorvexSeasonDBClient::RequireDatabase().Cached(
            "INSERT INTO MATCHFILES (COMPID, CHANGENO) VALUES (?, ?) "
            "ON CONFLICT (COMPID) DO UPDATE SET CHANGENO = excluded.CHANGENO");
        st.Bind(1, static_cast<int64_t>(compId)).Bind(2, changeNo);
        st.Run();
        return 1;
    });
}
