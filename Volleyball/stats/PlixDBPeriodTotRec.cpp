/*
 * Maps one PERIODTOTALS row to and from the record's fields. GetRecord reads the row that
 * GetFilterString selects, and GetFields and SetFields move its six columns. SetFields checks the
 * three totals against the two-byte column range before it writes any of them.
 */
#include "Volleyball/stats/PlixDBPeriodTotRec.h"

#include "Platform/Format.h"
#include "Platform/UIService.h"

int CPlixDBPeriodTotRec::GetRecord() {
    int found = IKorvexDBRecord::GetRecord();
    if (!found) TEAM_KILLS = TEAM_ERRORS = TEAM_ATTEMPTS = 0;
    return found;
}

void CPlixDBPeriodTotRec::Reset() {
    // Unlike a GetRecord that finds no row, Reset clears the keys too, so HasRequiredData is false
    // until COMPID and TMID are set again.
    COMPID = TMID = 0;
    PERIODNUM = TEAM_KILLS = TEAM_ERRORS = TEAM_ATTEMPTS = 0;
}

int CPlixDBPeriodTotRec::GetFields(const CKorvexDBRow& rs) {
    COMPID = static_cast<unsigned long>(rs.GetInt("COMPID"));
    TMID = static_cast<unsigned long>(rs.GetInt("TMID"));
    PERIODNUM = rs.GetInt32("PERIODNUM");
    TEAM_ATTEMPTS = rs.GetInt("TEAM_ATTEMPTS");
    TEAM_ERRORS = rs.GetInt("TEAM_ERRORS");
    TEAM_KILLS = rs.GetInt("TEAM_KILLS");
    return 1;
}

int CPlixDBPeriodTotRec::SetFields(CKorvexDBRow& rs) const {
    const struct {
        const char* what;
        int64_t value;
    } totals[] = {{"attempts", TEAM_ATTEMPTS}, {"errors", TEAM_ERRORS}, {"kills", TEAM_KILLS}};
    for (const auto& t : totals) {
        // All three totals are checked before any column is set, so a refusal leaves the row
        // untouched. Attempts are tested first: with attempts 40000 and kills 50000, the message
        // names attempts.
        if (t.value < kMinTotal || t.value > kMaxTotal) {
            GetUIService().ShowExceptionMessage(
                Format("The team's %s in game %d (%lld) cannot be stored: a game total must lie between %d and %d. "
                       "Correct the total and save again.",
                       t.what, PERIODNUM, static_cast<long long>(t.value), kMinTotal, kMaxTotal));
            return 0;
        }
    }
    rs.Set("COMPID", COMPID);
    rs.Set("TMID", TMID);
    rs.Set("PERIODNUM", PERIODNUM);
    rs.Set("TEAM_ATTEMPTS", TEAM_ATTEMPTS);
    rs.Set("TEAM_ERRORS", TEAM_ERRORS);
    rs.Set("TEAM_KILLS", TEAM_KILLS);
    return 1;
}

std::string CPlixDBPeriodTotRec::GetFilterString() const {
    return Format("[%s]=%lu AND [%s]=%d AND [%s]=%lu", "COMPID", COMPID, "PERIODNUM", PERIODNUM, "TMID", TMID);
}
