// The text of the cross-database statistics queries the core runs for a
// team over a list of matches.

#include <cctype>

#include "Korvex/core/db/JetSql.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Volleyball/exchange/PlixImportExportFile.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

// Accepts 1 to 10 ASCII digits whose value fits in 32 unsigned bits. For example, "4294967295"
// passes, while "4294967296", "", "-1" and " 5" fail.
bool IsWholeNumber(const std::string& text) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return ParseLeadingInteger(text) <= 4294967295ll;
}

// Whole numbers separated by commas, blanks around each allowed.
bool IsIdList(const std::string& text) {
    // Checks each comma-separated item after trimming its blanks and tabs. An empty list, a
    // doubled comma or a trailing comma gives an empty item, which fails. For example, " 3, 5 ,9"
    // passes.
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t a = 0, b = item.size();
        while (a < b && (item[a] == ' ' || item[a] == '\t')) ++a;
        while (b > a && (item[b - 1] == ' ' || item[b - 1] == '\t')) --b;
        if (!IsWholeNumber(item.substr(a, b - a))) return false;
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

}  // namespace

// text holds the request "team list" on input and the SQL on output, and it is cleared first so a
// rejection leaves it empty. Type 2 selects the team's own period totals and type 4 those of the
// other teams. Type 3 sums SEASON rows for players on the team's roster and type 5 for players not
// on it. Returns 1 with the SQL, else 0.
int CPlixImportExportFile::BuildCareerAggregateSql(int type, std::string& text) {
    const size_t blank = text.find(' ');
    const std::string team = blank == std::string::npos ? text : text.substr(0, blank);
    // For a request such as "17 3,5,9", team is "17" and list is " 3,5,9"; the leading blank
    // passes IsIdList and is harmless inside IN ( ).
    const std::string list = blank == std::string::npos ? std::string() : text.substr(blank);
    text.clear();
    if (type < 2 || type > 5) return 0;
    // The request is pasted into SQL: only a team id and a list of ids pass.
    if (!IsWholeNumber(team) || !IsIdList(list)) return 0;

    CKorvexDBTeamRec record{TTmID(static_cast<unsigned long>(ParseLeadingInteger(team)))};
    record.GetRecord();  // LM as built when the team is not found
    const unsigned long lm = record.LM;
    const std::string path = GKorvexNameGenerator::GetSeasonDBPath(GKorvexSeasonDBClient::GetOpenSeasonName());
    // These names point into the open season's database, while TEAMS and ROSTERS are used
    // unprefixed.
    const std::string openPeriodTotals = JetCrossDatabaseName(path, "PERIODTOTALS");
    const std::string openCompetitions = JetCrossDatabaseName(path, "COMPETITIONS");
    const std::string openSeason = JetCrossDatabaseName(path, "SEASON");

    if (type == 2 || type == 4) {
        const char* op = type == 2 ? " = " : " <> ";
        // Competitions with ENTRYMODE 0 are read from PERIODTOTALS. The UNION ALL part sums K, E
        // and OA from player SEASON rows for every other entry mode, per competition, team and
        // period. Type 4 reports TMID as 0 in both parts.
        text = Format(
            "SELECT %s, PERIODTOTALS.COMPID, PERIODNUM, TEAM_KILLS, TEAM_ERRORS, TEAM_ATTEMPTS, %lu as LM, "
            "(TM.LEAGUEID) AS LEAGUEID, (CMP.LEAGUEID) AS CMPLEAGUEID ",
            type == 2 ? " PERIODTOTALS.TMID AS TMID" : " 0 AS TMID", lm);
        text += Format(" FROM %s AS TM, %s, %s AS CMP ", "TEAMS", openPeriodTotals.c_str(), openCompetitions.c_str()) +
                Format(
                    " WHERE TM.%s=%s.%s AND CMP.%s=%s.%s AND [%s.TMID] %s %s AND [%s.%s] in (%s) AND "
                    "CMP.ENTRYMODE = 0 ",
                    "TMID", "PERIODTOTALS", "TMID", "COMPID", "PERIODTOTALS", "COMPID", "PERIODTOTALS", op,
                    team.c_str(), "PERIODTOTALS", "COMPID", list.c_str());
        text += Format(
            " UNION ALL SELECT %s, s.COMPID, PERIODNUM, sum(K), sum(E), sum(OA), %lu as LM, first(T.LEAGUEID), "
            "first(CMP.LEAGUEID) from SEASON as s, ROSTERS as r, TEAMS as t, COMPETITIONS as cmp where "
            "cmp.entrymode <> 0 and s.plrid = r.plrid and r.tmid = t.tmid and cmp.compid = s.compid and r.plrid in "
            "(SELECT ro.PLRID FROM ROSTERS ro where t.TMID %s %s) AND [s.%s] in (%s) GROUP BY s.COMPID, t.TMID, "
            "PERIODNUM ",
            type == 2 ? team.c_str() : "0", lm, op, team.c_str(), "COMPID", list.c_str());
        return 1;
    }

    // Type 3 keeps each PLRID, type 5 reports it as 0, and PERIODNUM is always the constant 1.
    if (type == 3)
        text =
            Format("SELECT %s.%s, %s.%s, 1 AS %s, %lu as LM, ", "SEASON", "PLRID", "SEASON", "COMPID", "PERIODNUM", lm);
    else
        text = Format("SELECT 0 AS %s, %s.%s, 1 AS %s, %lu as LM, ", "PLRID", "SEASON", "COMPID", "PERIODNUM", lm);
    auto sum = [&text](const char* field) { text += std::string(" SUM(") + field + ") AS [" + field + "]" + ", "; };
    for (const char* field : {"PLAYED", "STARTED", "K", "E", "OA"}) sum(field);
    text += GetStatFormula(PlixStatKey::TotAttacks) + " AS TOTATTACKS, ";
    for (const char* field :
         {"OASSIST", "EASSIST", "ASSIST", "SA",       "SE",       "SO",       "REC", "RE", "DIG", "BS",   "BA",  "BE",
          "OBLOCKS", "OBLOCKA", "BHE",    "USERDEF1", "USERDEF2", "USERDEF3", "P1",  "P2", "P3",  "PTOT", "PATT"})
        sum(field);
    text += std::string("FIRST(PLR.") + "LEAGUEID" + ") AS " + "LEAGUEID" + ", ";
    text += std::string("FIRST(CMP.") + "LEAGUEID" + ") AS CMP" + "LEAGUEID";
    const std::string filter = Format("%s.%s %s (SELECT %s FROM %s WHERE %s = %s)", "SEASON", "PLRID",
                                      type == 3 ? "in" : "not in", "PLRID", "ROSTERS", "TMID", team.c_str());
    text += Format(" FROM %s AS PLR, %s, %s AS CMP ", "ROSTERS", openSeason.c_str(), openCompetitions.c_str()) +
            Format(" WHERE PLR.%s=%s.%s AND CMP.%s=%s.%s AND %s AND [%s.%s] in (%s) ", "PLRID", "SEASON", "PLRID",
                   "COMPID", "SEASON", "COMPID", filter.c_str(), "SEASON", "COMPID", list.c_str());
    // Type 3 gives one row per competition and player; type 5 folds all the other players into one
    // row per competition.
    if (type == 3)
        text += Format(" GROUP BY %s.%s, %s.%s", "SEASON", "COMPID", "SEASON", "PLRID");
    else
        text += Format(" GROUP BY %s.%s", "SEASON", "COMPID");
    return 1;
}
