#include "Volleyball/reports/season/PlixPOSeasonServe.h"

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
    // not they have rows of it yet: those are added outside the per-match sums.
    const bool opponents = !ownTeam && !perPlayer;
    const std::string teamSets =
        opponents ? Format("(coalesce(sum(noPlayed), 0) + %d)", GetSetsInProgress(GetTeam())) : std::string();
    const std::string sets = perPlayer ? "sum(sumPlayed)" : (opponents ? teamSets : "sum(noPlayed)");
    const bool setWord = GetShowSetsRule() == 1;
    CKorvexPOColumnArray inner;
    auto both = [&](int outerAggregate, const std::string& outerFormula, const std::string& field,
                    const std::string& heading, int innerAggregate, const std::string& innerFormula, int justification,
                    int decimals, int printable, int flag) {
        inner.AddColumnSubQry(outerAggregate, outerFormula, field, heading, innerAggregate, innerFormula, justification,
                              decimals, printable, flag, -100, "");
    };
    auto stat = [&](const std::string& field, const std::string& heading, int innerAggregate,
                    const std::string& innerFormula, const std::string& outerFormula, int decimals, int flag = 0) {
        both(outerFormula.empty() ? eSQLSum : eSQLNone, outerFormula, field, heading, innerAggregate, innerFormula,
             ePOJustifyRight, decimals, 1, flag);
    };
    inner.AddColumn("COMPID", kKorvexInnerOnly, eSQLNone, "", ePOJustifyRight, 0, 1, 0, -100, "");
    const std::string playerId = Format("%s.%s", "ROSTERS", "PLRID");
    if (perPlayer) {
        both(eSQLFirst, "", "NUMBER", "NO", eSQLFirst, "", ePOJustifyLeft, 0, 1, 0);
        both(eSQLFirst, "", PlixStatKey::NameLastFirst, "Player", eSQLNone, GetStatFormula(PlixStatKey::NameLastFirst),
             ePOJustifyLeft, 0, 1, 0);
        both(eSQLFirst, "", playerId, "did", eSQLNone, "", ePOJustifyLeft, 0, 0, 0);
        stat("PLAYED", setWord ? "SP" : "GP", eSQLSum, "", "", 0);
    } else {
        // In the totals rows the label stands over these two.
        stat("fld1", "na", eSQLNone, "1", "", 0);
        stat("fld2", "na", eSQLNone, "2", "", 0);
        stat("PLAYED", setWord ? "SP" : "GP", eSQLNone, TeamSetsFormula(GetTeam(), !opponents), teamSets, 0);
    }
    inner.AddColumn("SO", kKorvexInnerOnly, eSQLSum, "", ePOJustifyRight, 0, 1, 0, -100, "");
    stat("SA", "SA", eSQLSum, "", "", 0);
    stat("SE", "SE", eSQLSum, "", "", 0);
    stat(PlixStatKey::TotServes, "TA", eSQLNone, GetStatFormula(PlixStatKey::TotServes), "", 0);
    stat(PlixStatKey::ServePct, "Pct", eSQLNone, GetStatFormula(PlixStatKey::ServePct),
         Guarded("sum(sumSA) + sum(sumSO)", kAllServes), 3, 1);
    stat(PlixStatKey::TotServesPerGame, setWord ? "TA/Set" : "TA/Gm", eSQLNone,
         GetStatFormula(PlixStatKey::TotServesPerGame), Guarded(kAllServes, sets), 2);
    stat(PlixStatKey::AcesPerGame, setWord ? "SA/Set" : "SA/Gm", eSQLNone, GetStatFormula(PlixStatKey::AcesPerGame),
         Guarded("sum(sumSA)", sets), 2);
    stat(PlixStatKey::SerrPerGame, setWord ? "SE/Set" : "SE/Gm", eSQLNone, GetStatFormula(PlixStatKey::SerrPerGame),
         Guarded("sum(sumSE)", sets), 2);
    stat(PlixStatKey::AcesPerErr, "SA/SE", eSQLNone, GetStatFormula(PlixStatKey::AcesPerErr),
         Guarded("sum(sumSA)", "sum(sumSE)"), 2);
    stat("AcePerAtt", "SA/TA", eSQLNone, "1", Guarded("sum(sumSA)", kAllServes), 2);
    stat("SErPerAtt", "SE/TA", eSQLNone, "1", Guarded("sum(sumSE)", kAllServes), 2);

    // The inner query reads the season the report is for.
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    CKorvexRecordSet in;
    inner.FormatSQLBasic(in, 1);
    in.AddTable(db, "ROSTERS");
    // Every column is a sum over whole matches: one row a player and match.
    in.AddTableMatchSums(db, "PLRID", "ROSTERS", "PLRID");
    in.AddWhereCriteria("TMID", ownTeam ? "=" : "<>", static_cast<double>(GetTeam().GetValue()), 1, 0);
    if (perPlayer) in.AddGroupByField("PLRID", "ROSTERS");
    in.AddGroupByField("COMPID");
    // The opponents are the other players of the team's own matches.
    const std::string matches = GetTeamCompIDString(GetTeam());
    in.AddWhereCriteria(ownTeam ? PlixOwnMatchesCriterion(*this, matches)
                                : Format("%s.%s in (%s)", "SEASON", "COMPID", matches.c_str()),
                        1);

    m_columns.RemoveAll();
    CKorvexImportExportFile::AddPoColumnsToOuter(m_columns, inner);
    m_columns.FormatSQLBasic(outer, 1);
    outer.AddTableSubQuery(in);
    if (perPlayer) {
        outer.AddOrderByField(CKorvexRecordSet::BuildAggrName("NUMBER", inner.GetSQLType("NUMBER")), 1);
        outer.AddGroupByField(CKorvexRecordSet::BuildAggrName(playerId, inner.GetSQLType(playerId)));
    }
    outer.OpenBuildString(4, 8);
}
