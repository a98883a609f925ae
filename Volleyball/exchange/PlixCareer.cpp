// The career export: per season, the players' and the team's sums from
// SEASON_TOTALS with their averages; then the report pages.

#include "Korvex/core/db/JetSql.h"
#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Volleyball/exchange/PlixCareerPages.h"
#include "Volleyball/exchange/PlixImportExportFile.h"
#include "Volleyball/exchange/PlixSeasonColumns.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

namespace K = PlixStatKey;

// Adds a right-justified computed column to list, with heading as both its label and its name and
// the given number of decimals. The flag argument is passed through unchanged; it defaults to 0,
// and only the pct columns pass 1.
void Average(CKorvexPOColumnArray& list, const char* heading, const std::string& formula, int decimals, int flag = 0) {
    list.AddColumn(heading, heading, eSQLNone, formula, ePOJustifyRight, decimals, 1, flag, -100, "");
}

}  // namespace

// Runs the base class's career export and then ExportKorvexTeamCareerFile2. Because of &&, the
// second step runs only when the first returns nonzero. The report pages are built only after both
// steps succeed. If only the pages fail, the method still returns 1, because the career file
// exists; the user sees an error box instead.
int CPlixImportExportFile::ExportKorvexTeamCareerFile(const std::string& season, TTmID team) {
    GetUIService().SetWaitCursor(true);
    const int ok =
        CKorvexImportExportFile::ExportKorvexTeamCareerFile(season, team) && ExportKorvexTeamCareerFile2(season, team);
    std::string failed;
    // PlixWriteCareerPages returns an empty string on success, otherwise text naming the failed
    // file and the reason; it reads VB_career.xml from this same season folder.
    if (ok) failed = PlixWriteCareerPages(GKorvexNameGenerator::GetSeasonPath(season));
    // The wait cursor is turned off before any return, so a failed export does not leave it on.
    GetUIService().SetWaitCursor(false);
    if (!ok) return 0;
    if (!failed.empty()) {
        GetUIService().MessageBox("The career file was written, but its report pages were not: " + failed + ".", "",
                                  MB_OK | MB_ICONERROR);
        return 1;
    }
    // m_bPagesShown records only whether the desktop could open the index page; that result does
    // not change the return value.
    m_bPagesShown = GetUIService().OpenWithDesktop(GKorvexNameGenerator::GetSeasonPath(season) +
                                                   "/KorvexCareerReportIndex.html") != 0;
    return 1;
}

// Builds two queries for one season or for the career total row. The inner query sums
// SEASON_TOTALS per player or per team, and the outer query over it adds the per-game averages.
// The column lists are then handed to the XML writer. The unnamed int is ignored. Returns 0 when
// the inner SQL is empty, when it cannot be added as a subquery, or when a season row's outer
// query fails to open.
int CPlixImportExportFile::ExportCareerXml(const SKorvexCareerSeason& entry, int, int isPlayer,
                                           const std::string& criteria, int isTotal) {
    CKorvexRecordSet outer(entry.season, GKorvexNameGenerator::GetCommonKorvexAppPath());
    CKorvexPOColumnArray record, attack, set, serve, defense, block, misc;
    const int right = ePOJustifyRight;
    if (isPlayer)
        record.AddColumnSubQry(eSQLNone, "", K::NameLastFirst, K::NameLastFirst, eSQLNone,
                               GetStatFormula(K::NameLastFirst), ePOJustifyLeft, 0, 0, 0, -100, "");
    // year is the literal 'TOTAL' for the total row; otherwise it is the season's label, quoted as
    // Jet text so it can sit in the SQL as a literal.
    record.AddColumnSubQry(eSQLFirst, "", "year", "year", eSQLNone,
                           isTotal ? std::string("'TOTAL'") : QuoteJetText(entry.label), right, 0, 1, 0, -100, "");
    record.AddColumnSubQry(eSQLFirst, "", "rt", "rt", eSQLNone, "'13'", right, 0, 1, 0, -100, "");
    if (isPlayer) {
        PlixAddSumColumn(record, "PLAYED", "main.gp");
        PlixAddSumColumn(record, "STARTED", "main.gs");
        PlixAddSumColumn(record, "COMPPLAYED", "main.mp");
        PlixAddSumColumn(record, "COMPSTARTED", "main.ms");
    } else {
        // Team rows keep TMID only in the inner query. Games are counted only from rows with
        // lastname 'team', number 'tm' and played > 0, so the players' own games are not added to
        // the team's GP.
        record.AddColumn("TMID", kKorvexInnerOnly, eSQLNone, "", right, 0, 1, 0, -100, "");
        record.AddColumnSubQry(eSQLSum, "", "PLAYED", "main.gp", eSQLNone,
                               "sum(IIF(played > 0 and lastname='team' and number='tm', played, 0))", right, 0, 1, 0,
                               -100, "");
        record.AddColumnSubQry(eSQLSum, "", "COMPPLAYED", "main.mp", eSQLNone,
                               "sum(IIF(compplayed > 0 and lastname='team' and number='tm', compplayed, 0))", right, 0,
                               1, 0, -100, "");
    }
    CKorvexPOColumnArray* const statGroups[6] = {&attack, &set, &serve, &defense, &block, &misc};
    PlixAddStatGroups(statGroups, true, isPlayer != 0);

    CKorvexRecordSet inner(entry.season, GKorvexNameGenerator::GetCommonKorvexAppPath());
    record.FormatSQLBasic(inner, 1);
    for (const CKorvexPOColumnArray* g : {&attack, &set, &serve, &defense, &block, &misc}) g->FormatSQLBasic(inner, 0);
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(entry.season);
    inner.AddTable(db, "ROSTERS", "", "", "", "");
    // Each roster row is joined to its SEASON_TOTALS row by PLRID; the group-by below folds the
    // rows into one per player or one per team.
    inner.AddTable(db, "SEASON_TOTALS", "PLRID", "ROSTERS", "PLRID", "");
    if (!criteria.empty()) inner.AddWhereCriteria(criteria, 1);
    inner.AddGroupByField(isPlayer ? "PLRID" : "TMID", "ROSTERS");

    const CKorvexPOColumnArray* local[] = {&record, &attack, &set, &serve, &defense, &block, &misc};
    RebuildSeasonColumnLists(local);
    const auto mine = SeasonColumnLists();
    // The averages: of the season's sums, or of the total row's values.
    auto perGame = [&](const char* key, const char* field, const CKorvexPOColumnArray& list) {
        // Maps PLAYED through record's field names and then field through the group's names, so
        // the stored per-game formula refers to the inner query's columns.
        return list.ReplaceStatFieldInFormula(record.ReplaceStatFieldInFormula(GetStatFormula(key), "PLAYED", 0), field,
                                              0);
    };
    if (!isTotal) {
        Average(m_AttackColumns, "pct", PlixAttackPctOuterFormula(), 3, 1);
        Average(m_AttackColumns, "kavg", perGame(K::KillsPerGame, "K", attack), 2);
        Average(m_SetColumns, "aavg", perGame(K::AssPerGame, "ASSIST", set), 2);
        Average(m_ServeColumns, "saavg", perGame(K::AcesPerGame, "SA", serve), 2);
        Average(m_DefenseColumns, "digavg", perGame(K::DigsPerGame, "DIG", defense), 2);
        // The block average uses solo and assisted blocks, so BA is mapped through the block list
        // as well as BS.
        Average(m_BlockColumns, "tbavg",
                block.ReplaceStatFieldInFormula(
                    perGame(isPlayer ? K::BlockIndPerGame : K::BlocksTeamPerGame, "BS", block), "BA", 0),
                2);
        // The IIf returns 0 when the summed PLAYED is 0, instead of dividing by zero.
        Average(m_MiscColumns, "ptsavg",
                misc.ReplaceStatFieldInFormula(
                    record.ReplaceStatFieldInFormula(
                        "IIf((SUM(PLAYED))=0,0,((SUM(" + std::string(K::TotRallyPoints) + "))/(SUM(PLAYED))))",
                        "PLAYED", 0),
                    K::TotRallyPoints, 0),
                2);
    } else {
        Average(m_AttackColumns, "pct", "(@atk.k-@atk.e)/@atk.ta", 3, 1);
        Average(m_AttackColumns, "kavg", "@atk.k/@main.gp", 2);
        Average(m_SetColumns, "aavg", "@set.a/@main.gp", 2);
        Average(m_ServeColumns, "saavg", "@srv.sa/@main.gp", 2);
        Average(m_DefenseColumns, "digavg", "@def.dig/@main.gp", 2);
        // Players count each block assist whole and the team counts it as half. For example, BS
        // 40, BA 60 and GP 100 gives (40+60)/100 = 1.00 for a player and (40+30)/100 = 0.70 for
        // the team.
        Average(m_BlockColumns, "tbavg", isPlayer ? "(@blk.bs+@blk.ba)/@main.gp" : "(@blk.bs+(@blk.ba/2))/@main.gp", 2);
        Average(m_MiscColumns, "ptsavg", "@pts/@main.gp", 2);
    }
    for (size_t g = 0; g < 7; ++g) mine[g]->FormatSQLBasic(outer, g == 0 ? 1 : 0);
    // The inner query's SQL text becomes the outer query's FROM subquery, so the averages above
    // are computed over the inner sums.
    const std::string sql = inner.DebugSQLString(0);
    if (sql.empty() || !outer.AddTableSubQuery(sql)) return 0;
    const std::string groupField = isPlayer ? std::string(K::NameLastFirst) : std::string("TMID");
    // The outer query groups by the aggregate name that the inner column got, and that name is
    // built from the column's SQL type.
    outer.AddGroupByField(CKorvexRecordSet::BuildAggrName(groupField, record.GetSQLType(groupField), ""), "");
    // The outer query is opened here only for season rows; the total row reaches the writer
    // unopened.
    if (!isTotal && !outer.OpenBuildString()) return 0;

    // All seven groups read from the one outer record set. The flags are 0 for the main row and 1
    // for each stat group.
    CKorvexRecordSet* sets[7] = {&outer, &outer, &outer, &outer, &outer, &outer, &outer};
    const CKorvexPOColumnArray* lists[7] = {mine[0], mine[1], mine[2], mine[3], mine[4], mine[5], mine[6]};
    const std::vector<std::string> groups = {"", "attack", "set", "serve", "defense", "block", "misc"};
    const std::vector<uint8_t> flags = {0, 1, 1, 1, 1, 1, 1};
    if (isPlayer)
        AddSeasonToCareerXml(sets, lists, groups, flags, isTotal);
    else
        AddSeasonTotalsToCareerXml(sets, lists, groups, flags, isTotal);
    return 1;
}
