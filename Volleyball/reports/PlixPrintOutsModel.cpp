#include "Volleyball/reports/PlixPrintOutsModel.h"

#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/db/KorvexTableRecordSet.h"
#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/report/KorvexPrint.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/stats/PlixConstants.h"

const char* const CPlixPrintOutsModel::kAddFailed = "Problem ADDING string";
const char* const CPlixPrintOutsModel::kDataFailed = "Problem setting DATA";

namespace {

const char kSumTeam[] = "SUM_TEAM";

// The summed statistics of SUM_TEAM; the first eighteen also as OPP_ sums.
const char* const kTeamSums[] = {"K",  "E",       "OA",      "OASSIST", "EASSIST",  "ASSIST",   "SA",
                                 "SE", "SO",      "REC",     "RE",      "DIG",      "BS",       "BA",
                                 "BE", "OBLOCKS", "OBLOCKA", "BHE",     "USERDEF1", "USERDEF2", "USERDEF3"};
constexpr int kOpponentSums = 18;

// A query's rows: the season's ROSTERS and the players' match sums over the
// selected matches (matches: their criterion).
void FromSelectedMatchSums(CKorvexRecordSet& rs, const std::string& season, const std::string& matches) {
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(season);
    rs.AddTable(db, "ROSTERS");
    rs.AddTableMatchSums(db, "PLRID", "ROSTERS", "PLRID");
    rs.AddWhereCriteria(matches, 1);
}

// A query of those rows with every statistic summed.
void SumQuery(CKorvexRecordSet& rs, const std::string& season, const std::string& matches, bool withTeam) {
    for (const char* column : kTeamSums) rs.AddField(column, eSQLSum);
    if (withTeam) rs.AddField("TMID", eSQLNone);
    FromSelectedMatchSums(rs, season, matches);
}

// One team's sums of the first N statistics: each column's total and
// whether a value was met (a sum of no value is NULL).
template <int N>
struct SSums {
    int64_t sum[N] = {};
    bool any[N] = {};
    // False when the value is not a whole number or the total would overflow.
    bool Add(int i, const CKorvexVariant& value) {
        if (value.IsNull()) return true;
        if (!value.IsInt() || __builtin_add_overflow(sum[i], value.AsInt64(), &sum[i])) return false;
        any[i] = true;
        return true;
    }
    CKorvexVariant Get(int i) const {
        return any[i] ? CKorvexVariant(static_cast<long long>(sum[i])) : CKorvexVariant();
    }
};
constexpr int kAllSums = static_cast<int>(std::size(kTeamSums));

// Every team's own sums and its opponents' sums, by team.
struct STeamSums {
    std::map<int64_t, SSums<kAllSums>> own;
    std::map<int64_t, SSums<kOpponentSums>> opponents;
};

enum class EOnePass { Summed, NotWhole, Failed };

// Every team's sums in one pass over the selected players' match sums: a
// row of a player of one team, in a match of two, counts for the player's
// team and, as its opponents', for each team of the match other than the
// player's own, as a query per team would sum it (that query read most of
// the season again for each team). Every selected match must be one of the
// season's (the pass joins each row's match). NotWhole when a value is not
// a whole number or a total would overflow: SQLite's own sum must give those.
EOnePass SumTeamsInOnePass(const std::string& season, const std::string& common, const std::string& matches,
                           STeamSums& out) {
    CKorvexRecordSet rows(season, common);
    for (const char* column : kTeamSums) rows.AddField(column, eSQLNone);
    rows.AddField("TMID", eSQLNone, "ROSTERS.TMID");
    rows.AddField("V_TMID", eSQLNone);
    rows.AddField("H_TMID", eSQLNone);
    FromSelectedMatchSums(rows, season, matches);
    rows.AddTableComp();
    if (!rows.OpenBuildString(EKorvexRead::ForwardOnly)) return EOnePass::Failed;
    for (; !rows.IsEOF(); rows.MoveNext()) {
        const CKorvexVariant& teamValue = rows.GetColumnValue(kAllSums);
        const CKorvexVariant& visitor = rows.GetColumnValue(kAllSums + 1);
        const CKorvexVariant& home = rows.GetColumnValue(kAllSums + 2);
        if (!teamValue.IsInt() || !visitor.IsInt() || !home.IsInt()) return EOnePass::NotWhole;
        const int64_t team = teamValue.AsInt64();
        SSums<kAllSums>& own = out.own[team];
        for (int i = 0; i < kAllSums; ++i)
            if (!own.Add(i, rows.GetColumnValue(i))) return EOnePass::NotWhole;
        const int64_t sides[2] = {visitor.AsInt64(), home.AsInt64()};
        const int count = sides[0] == sides[1] ? 1 : 2;
        for (int s = 0; s < count; ++s) {
            if (sides[s] == team) continue;
            SSums<kOpponentSums>& sums = out.opponents[sides[s]];
            for (int i = 0; i < kOpponentSums; ++i)
                if (!sums.Add(i, rows.GetColumnValue(i))) return EOnePass::NotWhole;
        }
    }
    return EOnePass::Summed;
}

// Whether every selected match is a match of the season.
bool AllAreMatches(const std::vector<unsigned long>& selected) {
    const std::set<unsigned long> distinct(selected.begin(), selected.end());
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db || distinct.empty()) return false;
    CKorvexStatement st(*db, "SELECT COUNT(*) FROM COMPETITIONS WHERE COMPID IN (" +
                                 BuildCompIdArrayString(std::vector<unsigned long>(distinct.begin(), distinct.end())) +
                                 ")");
    return st.Step() && st.ColumnInt(0) == static_cast<int64_t>(distinct.size());
}

// The teams of the selected matches that have no figures of their own
// there while their opponents have (a box score typed, or sent by the
// remote-stats station, for one side only): their opponents' figures are
// theirs to show all the same. matches: the criterion on SEASON.COMPID.
std::set<int64_t> TeamsWithOpponentsOnly(CKorvexDatabase& db, const std::string& matches) {
    std::set<int64_t> teams;
    CKorvexStatement st(db,
                        "SELECT DISTINCT SIDE.TMID FROM (SELECT COMPID, V_TMID AS TMID FROM COMPETITIONS UNION "
                        "SELECT COMPID, H_TMID FROM COMPETITIONS) AS SIDE "
                        "JOIN SEASON ON SEASON.COMPID = SIDE.COMPID JOIN ROSTERS ON ROSTERS.PLRID = SEASON.PLRID "
                        "WHERE ROSTERS.TMID <> SIDE.TMID AND (" +
                            matches + ")");
    while (st.Step()) teams.insert(st.ColumnInt(0));
    return teams;
}

struct SConfTable {
    int id;
    const char* const* keys;
    const char* const* titles;
    std::vector<int> percent;
};

}  // namespace

std::map<int64_t, int64_t> PlixSetsPlayedByTeam(CKorvexDatabase& db, const std::string& ids) {
    const std::string underWay = Format("STATUS = %d AND FORFEIT = 0", static_cast<int>(eCompInProgress));
    const std::string sql =
        "WITH SIDE (COMPID, TMID, OTHER, UNDERWAY) AS ("
        "SELECT COMPID, H_TMID, V_TMID, " +
        underWay + " FROM COMPETITIONS WHERE COMPID IN (" + ids +
        ") UNION ALL "
        "SELECT COMPID, V_TMID, H_TMID, " +
        underWay + " FROM COMPETITIONS WHERE COMPID IN (" + ids +
        ")), "
        "ENTRY (COMPID, TMID, SETS) AS (SELECT SEASON.COMPID, ROSTERS.TMID, SUM(SEASON.PLAYED) FROM SEASON "
        "JOIN ROSTERS ON ROSTERS.PLRID = SEASON.PLRID WHERE ROSTERS.NUMBER = 'TM' AND SEASON.COMPID IN (" +
        ids +
        ") GROUP BY SEASON.COMPID, ROSTERS.TMID) "
        "SELECT SIDE.TMID, SUM(CASE WHEN SIDE.UNDERWAY THEN (SELECT COUNT(*) FROM (SELECT PERIODNUM FROM PERIODS "
        "WHERE PERIODS.COMPID = SIDE.COMPID AND PERIODS.TMID IN (SIDE.TMID, SIDE.OTHER) GROUP BY PERIODNUM "
        "HAVING COUNT(DISTINCT PERIODS.TMID) = 2)) ELSE COALESCE(OWN.SETS, OTHER.SETS, 0) END) FROM SIDE "
        "LEFT JOIN ENTRY AS OWN ON OWN.COMPID = SIDE.COMPID AND OWN.TMID = SIDE.TMID "
        "LEFT JOIN ENTRY AS OTHER ON OTHER.COMPID = SIDE.COMPID AND OTHER.TMID = SIDE.OTHER GROUP BY SIDE.TMID";
    std::map<int64_t, int64_t> sets;
    CKorvexStatement st(db, sql);
    while (st.Step()) sets[st.ColumnInt(0)] = st.ColumnInt(1);
    return sets;
}

CPlixPrintOutsModel::CPlixPrintOutsModel() { GetReportIndex().SetPOFactory(std::make_unique<CPlixPOReportFactory>()); }

void CPlixPrintOutsModel::FillList(IKorvexReportList* list, int first, int last) {
    if (!list) return;
    CPlixPOReportFactory catalogue;
    for (int id = first; id <= last; ++id) {
        // A report whose family is not built is not offered.
        if (!CPlixPOReportFactory::IsRegistered(id)) continue;
        const int index = list->AddString(catalogue.GetReportTitleName(id));
        if (index < 0) GetUIService().MessageBox(kAddFailed, "", MB_OK);
        if (list->SetItemData(index, id) < 0) GetUIService().MessageBox(kDataFailed, "", MB_OK);
    }
}

void CPlixPrintOutsModel::FillInGameReports() { FillList(GetInGameListBoxPointer(), 100, 105); }
void CPlixPrintOutsModel::FillCumulativeReports() { FillList(GetCumulativeListBoxPointer(), 300, 308); }
void CPlixPrintOutsModel::FillCbyCReports() { FillList(GetCbyCListBoxPointer(), 400, 408); }
void CPlixPrintOutsModel::FillSuperlativeReports() { FillList(GetSuperlativeListBoxPointer(), 500, 502); }

void CPlixPrintOutsModel::FillConferenceReports() {
    FillList(GetConferenceListBoxPointer(), 1000, 1008);
    const std::vector<int> highLow = {0, 0, 1, 0, 0, 0, 0, 0};
    const SConfTable tables[] = {
        {1000, ConfTeamCategoryKeys, ConfTeamCategoryTitles, {1, 0, 0, 0, 0, 0}},
        {1001, ConfIndividualCategoryKeys, ConfIndividualCategoryTitles, {0, 1, 0, 0, 0, 0, 0}},
        {1002, ConfOpponentCategoryKeys, ConfOpponentCategoryTitles, {1, 0, 0, 0, 0, 0}},
        {1005, ConfTeamHighLowCategoryKeys, ConfTeamHighLowCategoryTitles, highLow},
        {1006, ConfTeamHighLowCategoryKeys, ConfTeamHighLowCategoryTitles, highLow},
        {1007, ConfIndividualHighLowCategoryKeys, ConfIndividualHighLowCategoryTitles, highLow},
        {1008, ConfIndividualHighLowCategoryKeys, ConfIndividualHighLowCategoryTitles, highLow},
    };
    for (const SConfTable& t : tables) {
        CKorvexPOConfMainReport main(t.id);
        for (size_t i = 0; t.keys[i] && t.keys[i][0]; ++i)
            main.AddSubReport(t.keys[i], i < t.percent.size() ? t.percent[i] : 0, t.titles[i]);
        main.LoadSettings();
        GetConfMainReports().push_back(main);
    }
}

std::unique_ptr<CKorvexPrint> CPlixPrintOutsModel::CreateReport(int id) {
    return CPlixPOReportFactory().CreateNewReport(id);
}

bool CPlixPrintOutsModel::IsInGameReportId(int id) { return CPlixPOReportFactory().IsInGameReport(id); }
bool CPlixPrintOutsModel::IsPlayByPlayReportId(int id) { return CPlixPOReportFactory().IsPlayByPlayReport(id); }

int CPlixPrintOutsModel::BuildSumTeamTable() {
    std::vector<unsigned long> selected;
    CKvRegistry().PoGetSelCompIdArray(selected);
    // Every team's players' rows of most of a season are read by player.
    const std::string matches = CKorvexPrint::SelectedMatchesCriterion(
        "SEASON", selected.empty() ? std::string("0") : BuildCompIdArrayString(selected), selected.size(),
        CKorvexPrint::CountSeasonMatches());
    const std::string season = GKorvexSeasonDBClient::GetOpenSeasonName();
    const std::string common = GKorvexNameGenerator::GetCommonKorvexAppPath();
    return KorvexWrite([&] {
        CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
        db->Execute(Format("DELETE * FROM %s;", kSumTeam));
        CKorvexRecordSet table(season, common);
        if (!table.Open(Format("SELECT * FROM %s", kSumTeam))) return 0;
        CKorvexTableRecordSet* rows = table.GetRecordSet();
        if (!rows) return 0;

        // The teams' own sums, and their opponents', in one pass when it can give them.
        STeamSums summed;
        const EOnePass onePass =
            AllAreMatches(selected) ? SumTeamsInOnePass(season, common, matches, summed) : EOnePass::NotWhole;
        if (onePass == EOnePass::Failed) return 0;
        if (onePass == EOnePass::Summed) {
            for (const auto& [team, sums] : summed.own) {
                rows->AddNew();
                rows->SetFieldValue("TMID", CKorvexVariant(static_cast<long long>(team)));
                for (int i = 0; i < kAllSums; ++i) rows->SetFieldValue(kTeamSums[i], sums.Get(i));
                rows->Update();
            }
        } else {
            CKorvexRecordSet sums(season, common);
            SumQuery(sums, season, matches, true);
            sums.AddGroupByField("TMID", "ROSTERS");
            if (!sums.OpenBuildString()) return 0;
            for (; !sums.IsEOF(); sums.MoveNext()) {
                rows->AddNew();
                rows->SetFieldValue("TMID", sums.GetFieldValue("TMID"));
                for (const char* column : kTeamSums) rows->SetFieldValue(column, sums.GetFieldValue(column));
                rows->Update();
            }
        }
        std::set<int64_t> withRows;
        for (int moved = rows->IsBOF() ? 0 : rows->MoveFirst(); moved; moved = rows->MoveNext())
            withRows.insert(rows->GetFieldValue("TMID").AsInt64());
        for (int64_t team : TeamsWithOpponentsOnly(*db, matches)) {
            if (withRows.count(team)) continue;
            rows->AddNew();
            rows->SetFieldValue("TMID", CKorvexVariant(static_cast<long long>(team)));
            rows->Update();
        }
        if (rows->IsBOF()) return 1;
        const std::map<int64_t, int64_t> setsPlayed =
            PlixSetsPlayedByTeam(*db, selected.empty() ? std::string("0") : BuildCompIdArrayString(selected));

        // Each team's opponents' sums and its sets played.
        for (int moved = rows->MoveFirst(); moved; moved = rows->MoveNext()) {
            const int team = rows->GetFieldValue("TMID").AsInt();
            CKorvexRecordSet opp(season, common);
            if (onePass != EOnePass::Summed) {
                SumQuery(opp, season, matches, false);
                opp.AddTableComp();
                opp.AddWhereCriteria(
                    Format(" ((%s=%d OR %s=%d) AND %s<>%d) ", "V_TMID", team, "H_TMID", team, "ROSTERS.TMID", team), 1);
                if (!opp.OpenBuildString()) return 0;
            }
            rows->Edit();
            const auto opponents = summed.opponents.find(team);
            for (int i = 0; i < kOpponentSums; ++i) {
                CKorvexVariant value;
                if (onePass != EOnePass::Summed)
                    value = opp.GetFieldValue(kTeamSums[i]);
                else if (opponents != summed.opponents.end())
                    value = opponents->second.Get(i);
                rows->SetFieldValue(std::string("OPP_") + kTeamSums[i], value);
            }
            if (const auto sets = setsPlayed.find(team); sets != setsPlayed.end())
                rows->SetFieldValue("PLAYED", CKorvexVariant(static_cast<long long>(sets->second)));
            rows->Update();
        }
        return 1;
    });
}
