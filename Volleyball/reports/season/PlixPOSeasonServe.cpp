#include "Volleyball/reports/season/PlixPOSeasonServe.h"

#include <utility>
#include <vector>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/exchange/KorvexImportExportFile.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Volleyball/reports/season/PlixOwnMatches.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

// The outer rates are computed again from the inner per-match sums.
const char kAllServes[] = "sum(sumSA) + sum(sumSE) + sum(sumSO)";

std::string Guarded(const std::string& numerator, const std::string& denominator) {
    return "IIf((" + denominator + ")=0,0,((" + numerator + ")/(" + denominator + ")))";
}

}  // namespace

CPlixPOSeasonServe::CPlixPOSeasonServe(int reportId) : CPlixPrintOut(reportId) {}

CPlixPOSeasonServe::~CPlixPOSeasonServe() = default;

int CPlixPOSeasonServe::ExportFile(int mode, TTmID team) {
    return RunExport(mode, team, static_cast<int>(team.GetValue()), -1, [&] { PrintTable(); });
}

void CPlixPOSeasonServe::PrintTable() {
    const std::string common = GKorvexNameGenerator::GetCommonKorvexAppPath();
    CKorvexRecordSet players(GetSelSeason(), common), team(GetSelSeason(), common), opponents(GetSelSeason(), common);
    // Which the team's matches are; read with their scores only when one is
    // being played (its games begun count for both sides).
    const STeamMatches matches = TeamMatchList(GetTeam());
    m_withMatchesUnderWay = matches.underWay;
    m_teamMatches = matches.list;
    BuildQuery(players, 1, 1);
    DrawTableStart(m_columns, 0, "95%", 0, 0);
    DrawTable(m_columns, players, 0, "", -1);
    AddHorizontalRule(m_columns.GetPrintableColumns(), 1, 1, 0);
    BuildQuery(team, 1, 0);
    DrawTable(m_columns, team, 1, "<b>Team Totals:</b>", 2);
    BuildQuery(opponents, 0, 0);
    DrawTable(m_columns, opponents, 1, "<b>Opp  Totals:</b>", 2);
    EndTable();
}

void CPlixPOSeasonServe::BuildQuery(CKorvexRecordSet& outer, int ownTeam, int perPlayer) {
    // The opponents played the sets begun of a match in progress whether or
    // not they have rows of it yet: those are added outside the sums.
    const bool opponents = !ownTeam && !perPlayer;
    const std::string teamSetsOfRows =
        m_withMatchesUnderWay ? TeamSetsFormula(GetTeam(), !opponents) : TeamPlayerSetsFormula();
    const int setsUnderWay = m_withMatchesUnderWay ? GetSetsInProgress(GetTeam()) : 0;
    const std::string teamSets = opponents ? Format("(coalesce(sum(noPlayed), 0) + %d)", setsUnderWay) : std::string();
    const std::string sets = perPlayer ? "sum(sumPlayed)" : (opponents ? teamSets : "sum(noPlayed)");
    const bool setWord = GetShowSetsRule() == 1;
    // The columns are those of a table of per-match sums summed again (what
    // the page shows); the rows are summed once: every figure is a sum over
    // the kept per-match rows or a ratio of such sums, and the sum of a
    // player's (or a side's) match sums is the sum of the rows themselves.
    CKorvexPOColumnArray inner;
    std::vector<std::pair<std::string, std::string>> rowSums;  // a column's name, its figure over the rows
    auto flat = [&](const std::string& outerFormula) {
        std::string out = outerFormula;
        auto replace = [&](const std::string& from, const std::string& to) {
            for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
                out.replace(at, from.size(), to);
        };
        replace("sum(noPlayed)", teamSetsOfRows);
        replace("sum(sum", "sum(SEASON.");
        return out;
    };
    auto both = [&](int outerAggregate, const std::string& outerFormula, const std::string& field,
                    const std::string& heading, int innerAggregate, const std::string& innerFormula, int justification,
                    int decimals, int printable, int flag, const std::string& rows) {
        inner.AddColumnSubQry(outerAggregate, outerFormula, field, heading, innerAggregate, innerFormula, justification,
                              decimals, printable, flag, -100, "");
        rowSums.emplace_back(CKorvexRecordSet::BuildAggrName(field, innerAggregate),
                             outerFormula.empty() ? rows : flat(outerFormula));
    };
    auto stat = [&](const std::string& field, const std::string& heading, int innerAggregate,
                    const std::string& innerFormula, const std::string& outerFormula, int decimals, int flag,
                    const std::string& rows) {
        both(outerFormula.empty() ? eSQLSum : eSQLNone, outerFormula, field, heading, innerAggregate, innerFormula,
             ePOJustifyRight, decimals, 1, flag, rows);
    };
    inner.AddColumn("COMPID", kKorvexInnerOnly, eSQLNone, "", ePOJustifyRight, 0, 1, 0, -100, "");
    const std::string playerId = Format("%s.%s", "ROSTERS", "PLRID");
    if (perPlayer) {
        // A player's roster values are the same in each of the player's rows.
        both(eSQLFirst, "", "NUMBER", "NO", eSQLFirst, "", ePOJustifyLeft, 0, 1, 0, "ROSTERS.NUMBER");
        both(eSQLFirst, "", PlixStatKey::NameLastFirst, "Player", eSQLNone, GetStatFormula(PlixStatKey::NameLastFirst),
             ePOJustifyLeft, 0, 1, 0, "(ROSTERS.LASTNAME + ', ' + ROSTERS.FIRSTNAME)");
        both(eSQLFirst, "", playerId, "did", eSQLNone, "", ePOJustifyLeft, 0, 0, 0, playerId);
        stat("PLAYED", setWord ? "SP" : "GP", eSQLSum, "", "", 0, 0, "sum(SEASON.PLAYED)");
    } else {
        // In the totals rows the label stands over these two: never read.
        stat("fld1", "na", eSQLNone, "1", "", 0, 0, "1");
        stat("fld2", "na", eSQLNone, "2", "", 0, 0, "2");
        stat("PLAYED", setWord ? "SP" : "GP", eSQLNone, teamSetsOfRows, teamSets, 0, 0,
             opponents ? flat(teamSets) : teamSetsOfRows);
    }
    inner.AddColumn("SO", kKorvexInnerOnly, eSQLSum, "", ePOJustifyRight, 0, 1, 0, -100, "");
    stat("SA", "SA", eSQLSum, "", "", 0, 0, "sum(SEASON.SA)");
    stat("SE", "SE", eSQLSum, "", "", 0, 0, "sum(SEASON.SE)");
    stat(PlixStatKey::TotServes, "TA", eSQLNone, GetStatFormula(PlixStatKey::TotServes), "", 0, 0,
         GetStatFormula(PlixStatKey::TotServes));
    stat(PlixStatKey::ServePct, "Pct", eSQLNone, GetStatFormula(PlixStatKey::ServePct),
         Guarded("sum(sumSA) + sum(sumSO)", kAllServes), 3, 1, "");
    stat(PlixStatKey::TotServesPerGame, setWord ? "TA/Set" : "TA/Gm", eSQLNone,
         GetStatFormula(PlixStatKey::TotServesPerGame), Guarded(kAllServes, sets), 2, 0, "");
    stat(PlixStatKey::AcesPerGame, setWord ? "SA/Set" : "SA/Gm", eSQLNone, GetStatFormula(PlixStatKey::AcesPerGame),
         Guarded("sum(sumSA)", sets), 2, 0, "");
    stat(PlixStatKey::SerrPerGame, setWord ? "SE/Set" : "SE/Gm", eSQLNone, GetStatFormula(PlixStatKey::SerrPerGame),
         Guarded("sum(sumSE)", sets), 2, 0, "");
    stat(PlixStatKey::AcesPerErr, "SA/SE", eSQLNone, GetStatFormula(PlixStatKey::AcesPerErr),
         Guarded("sum(sumSA)", "sum(sumSE)"), 2, 0, "");
    stat("AcePerAtt", "SA/TA", eSQLNone, "1", Guarded("sum(sumSA)", kAllServes), 2, 0, "");
    stat("SErPerAtt", "SE/TA", eSQLNone, "1", Guarded("sum(sumSE)", kAllServes), 2, 0, "");

    m_columns.RemoveAll();
    CKorvexImportExportFile::AddPoColumnsToOuter(m_columns, inner);
    // Each printed column is read under its name.
    for (const auto& [name, rows] : rowSums) outer.AddField(name, eSQLNone, rows);
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    outer.AddTable(db, "ROSTERS");
    // One row a player and match.
    outer.AddTableMatchSums(db, "PLRID", "ROSTERS", "PLRID");
    outer.AddWhereCriteria("TMID", ownTeam ? "=" : "<>", static_cast<double>(GetTeam().GetValue()), 1, 0);
    // The opponents are the other players of the team's own matches.
    outer.AddWhereCriteria(ownTeam ? PlixOwnMatchesCriterion(*this, m_teamMatches)
                                   : Format("%s.%s in (%s)", "SEASON", "COMPID", m_teamMatches.c_str()),
                           1);
    if (perPlayer) {
        outer.AddGroupByField("PLRID", "ROSTERS");
        outer.AddOrderByField("ROSTERS.NUMBER", 1);
    }
    outer.OpenBuildString();
}
