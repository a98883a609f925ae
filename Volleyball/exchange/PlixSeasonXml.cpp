// The season statistics XML: the team's totals, its opponents' and its
// players', each from a two-level query (per match, then over the season).

#include <libxml/xpath.h>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Volleyball/exchange/PlixImportExportFile.h"
#include "Volleyball/exchange/PlixSeasonColumns.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

namespace K = PlixStatKey;

// Index 0 is the record columns, which go into no named group. The other indices follow the same
// order as SeasonColumnLists and the local arrays in BuildSeasonXmlColumns.
const char* const kGroups[] = {"", "attack", "set", "serve", "defense", "block", "misc"};

// Returns the first node that the XPath finds, or null. The node belongs to doc, so it stays valid
// after the XPath object and context are freed.
xmlNode* FindNode(xmlDoc* doc, const std::string& path) {
    if (!doc) return nullptr;
    xmlXPathContextPtr context = xmlXPathNewContext(doc);
    if (!context) return nullptr;
    xmlXPathObjectPtr found = xmlXPathEvalExpression(BAD_CAST path.c_str(), context);
    xmlNode* node = nullptr;
    if (found && found->nodesetval && found->nodesetval->nodeNr > 0) node = found->nodesetval->nodeTab[0];
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(context);
    return node;
}

}  // namespace

// The base call builds the document. The team's totals, the opponents' totals and the players are
// then filled in that order. Each step's failure is reported unless quiet is set. A failed save
// returns 0 without this message.
int CPlixImportExportFile::ExportTeamSeasonToDateXml(const std::string& path, TTmID team, int quiet) {
    auto failed = [&](const char* what) {
        if (!quiet)
            GetUIService().MessageBox(
                Format("The season statistics of the team could not be exported to \"%s\": %s.", path.c_str(), what),
                "", MB_OK | MB_ICONERROR);
        return 0;
    };
    if (!ExportKorvexTeamSeasonToDateFileXml(team, quiet)) return 0;
    if (!AddSeasonXmlTeamRecord(1)) return failed("the team's totals could not be read");
    if (!AddSeasonXmlTeamRecord(0)) return failed("the opponents' totals could not be read");
    if (!AddSeasonXmlPlayers()) return failed("the players' statistics could not be read");
    if (!SaveXmlToFile(path)) return 0;
    if (!quiet &&
        GetUIService().MessageBox("Successfully exported file!!!\n\nWould you like to view the file?", "",
                                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES &&
        !GetUIService().OpenWithDesktop(path))
        GetUIService().MessageBox("No program could be started to show the file. It is \"" + path + "\".", "",
                                  MB_OK | MB_ICONINFORMATION);
    return 1;
}

// Member arrays in the kGroups order. Index 0 is the record columns.
std::array<CKorvexPOColumnArray*, 7> CPlixImportExportFile::SeasonColumnLists() {
    return {&m_ColumnArray,    &m_AttackColumns, &m_SetColumns, &m_ServeColumns,
            &m_DefenseColumns, &m_BlockColumns,  &m_MiscColumns};
}

// Each member array is emptied and rebuilt as the outer columns of the matching inner array. inner
// must hold seven arrays in the SeasonColumnLists order.
void CPlixImportExportFile::RebuildSeasonColumnLists(const CKorvexPOColumnArray* const inner[7]) {
    const auto lists = SeasonColumnLists();
    for (size_t g = 0; g < 7; ++g) {
        lists[g]->RemoveAll();
        AddPoColumnsToOuter(*lists[g], *inner[g]);
    }
}

// isTeam 1 fills /totals from rows with TMID equal to the team. isTeam 0 fills /opponent from rows
// with any other TMID. Without player grouping, the outer query yields one season row. The target
// node must already exist in the document.
int CPlixImportExportFile::AddSeasonXmlTeamRecord(int isTeam) {
    const std::string root = GetNcaaSeasonXmlRootText();
    CKorvexRecordSet rs(GKorvexSeasonDBClient::GetOpenSeasonName(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    const std::string path = root + (isTeam ? "/totals" : "/opponent");
    if (!BuildSeasonXmlColumns(rs, isTeam, 0)) return 0;
    xmlNode* node = FindNode(m_pGameDocument.get(), path);
    if (!node) return 0;
    return AddSeasonXmlRecordGroups(node, &rs);
}

// Every row writes all seven groups into the same node. The first failure ends the loop and
// returns 0.
int CPlixImportExportFile::AddSeasonXmlRecordGroups(xmlNode* node, CKorvexRecordSet* rs) {
    if (!node || !rs) return 0;
    const auto lists = SeasonColumnLists();
    for (; !rs->IsEOF(); rs->MoveNext())
        for (size_t g = 0; g < 7; ++g)
            if (!AddRecordToXml(node, *rs, *lists[g], kGroups[g], 1)) return 0;
    return 1;
}

int CPlixImportExportFile::AddSeasonXmlPlayers() {
    CKorvexRecordSet rs(GKorvexSeasonDBClient::GetOpenSeasonName(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    if (!BuildSeasonXmlColumns(rs, 1, 1)) return 0;
    return AddSeasonXmlPlayerRecords(&rs);
}

// Each new player is inserted just before the template. Players therefore keep the recordset's
// order by number, and the template is removed at the end. A row whose node cannot be created or
// linked is skipped. A failed group returns 0 and leaves the template in place.
int CPlixImportExportFile::AddSeasonXmlPlayerRecords(CKorvexRecordSet* rs) {
    if (!rs) return 0;
    const std::string root = GetNcaaSeasonXmlRootText();
    xmlNode* templ = FindNode(m_pGameDocument.get(), root + "/player");
    xmlNode* parent = FindNode(m_pGameDocument.get(), root);
    if (!templ || !parent) return 0;
    const auto lists = SeasonColumnLists();
    for (; !rs->IsEOF(); rs->MoveNext()) {
        xmlNode* player = xmlNewDocNode(m_pGameDocument.get(), nullptr, BAD_CAST "player", nullptr);
        if (!player) continue;
        if (!xmlAddPrevSibling(templ, player)) {
            xmlFreeNode(player);
            continue;
        }
        for (size_t g = 0; g < 7; ++g)
            if (!AddRecordToXml(player, *rs, *lists[g], kGroups[g], 1)) return 0;
    }
    xmlUnlinkNode(templ);
    xmlFreeNode(templ);
    return 1;
}

// The inner query joins ROSTERS to SEASON and groups per match, and also per player when isPlayer
// is set. The outer query aggregates over that inner query's SQL as a subquery. The result is the
// opened outer recordset, ready for the caller to iterate.
int CPlixImportExportFile::BuildSeasonXmlColumns(CKorvexRecordSet& outer, int isTeam, int isPlayer) {
    CKorvexPOColumnArray record, attack, set, serve, defense, block, misc;
    const int left = ePOJustifyLeft, right = ePOJustifyRight;
    record.AddColumn("COMPID", kKorvexInnerOnly, eSQLNone, "", right, 0, 1, 0, -100, "");
    if (isPlayer) {
        record.AddColumnSubQry(eSQLFirst, "", K::NameFirstLast, "name", eSQLNone, GetStatFormula(K::NameFirstLast),
                               left, 0, 1, 0, -100, "");
        record.AddColumnSubQry(eSQLFirst, "", K::NameLastFirst, "checkname", eSQLNone, GetStatFormula(K::NameLastFirst),
                               left, 0, 1, 0, -100, "");
        record.AddColumnSubQry(eSQLFirst, "", "NUMBER", "uni", eSQLFirst, "", left, 0, 1, 0, -100, "");
        record.AddColumnSubQry(eSQLFirst, "", "PLRCODE", "code", eSQLFirst, "", left, 0, 1, 0, -100, "");
        record.AddColumnSubQry(eSQLFirst, "", "YEAR", "year", eSQLFirst, "", left, 0, 1, 0, -100, "");
        record.AddColumnSubQry(eSQLFirst, "", Format("%s.%s", "ROSTERS", "PLRID"), "did", eSQLNone, "", right, 0, 1, 0,
                               -100, "");
        record.AddColumnSubQry(eSQLFirst, "", "LEAGUEID", "lid", eSQLFirst, "", right, 0, 1, 0, -100, "");
        record.AddColumnSubQry(eSQLSum, "", "PLAYED", "gp", eSQLSum, "", right, 0, 1, 0, -100, "");
        // mp is 1 for a match in which anybody played, so summing it counts the matches. ms counts
        // only those matches started in game 1.
        record.AddColumnSubQry(eSQLSum, "", "COMPPLAYED", "mp", eSQLNone, "(IIF(sum(played) > 0, 1, 0))", right, 0, 1,
                               0, -100, "");
        record.AddColumnSubQry(eSQLSum, "", "COMPSTARTED", "ms", eSQLNone, "sum(IIF(started> 0 and periodnum=1, 1, 0))",
                               right, 0, 1, 0, -100, "");
    } else {
        // For a team, gp counts only the team's own row, marked by lastname 'team' and number
        // 'tm'.
        record.AddColumnSubQry(eSQLSum, "", "PLAYED", "gp", eSQLNone,
                               "sum(IIF(played > 0 and lastname='team' and number='tm', played, 0))", right, 0, 1, 0,
                               -100, "");
        record.AddColumnSubQry(eSQLSum, "", "COMPPLAYED", "mp", eSQLNone, "(IIF(sum(played) > 0, 1, 0))", right, 0, 1,
                               0, -100, "");
    }
    CKorvexPOColumnArray* const groups[6] = {&attack, &set, &serve, &defense, &block, &misc};
    PlixAddStatGroups(groups, false, isPlayer != 0);
    // Added after the groups. The outer formula recomputes the percentage from the season sums of
    // K, E and OA, shown with three decimals: K 30, E 6 and OA 24 give 24 / 60 = .400.
    attack.AddColumnSubQry(eSQLNone, PlixAttackPctOuterFormula(), K::AttacksPct, "pct", eSQLNone,
                           GetStatFormula(K::AttacksPct), right, 3, 1, 1, -100, "");

    CKorvexRecordSet inner(GKorvexSeasonDBClient::GetOpenSeasonName(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    record.FormatSQLBasic(inner, 1);
    for (const CKorvexPOColumnArray* g : {&attack, &set, &serve, &defense, &block, &misc}) g->FormatSQLBasic(inner, 0);
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GKorvexSeasonDBClient::GetOpenSeasonName());
    if (!inner.AddTable(db, "ROSTERS", "", "", "", "") ||
        !inner.AddTable(db, "SEASON", "PLRID", "ROSTERS", "PLRID", ""))
        return 0;
    // With no team ids, 0 is compared against TMID.
    const double team = m_TeamIdArray.empty() ? 0.0 : static_cast<double>(m_TeamIdArray.front());
    inner.AddWhereCriteria("TMID", isTeam == 1 ? "=" : "<>", team, 1, 0);
    const std::string matches = m_CompIdArray.empty() ? std::string("0") : BuildCompIdArrayString(m_CompIdArray, ",");
    inner.AddWhereCriteria(Format("%s IN (%s)", "COMPID", matches.c_str()), 1);
    if (isPlayer) inner.AddGroupByField("PLRID", "ROSTERS");
    inner.AddGroupByField("COMPID");

    const CKorvexPOColumnArray* local[] = {&record, &attack, &set, &serve, &defense, &block, &misc};
    // The member arrays are rebuilt from these local arrays and then formatted into the outer
    // query, so the outer columns name the inner ones.
    RebuildSeasonColumnLists(local);
    const auto mine = SeasonColumnLists();
    for (size_t g = 0; g < 7; ++g) mine[g]->FormatSQLBasic(outer, g == 0 ? 1 : 0);
    // The inner query is never opened; its SQL text becomes the outer query's subquery. Empty text
    // returns 0.
    const std::string sql = inner.DebugSQLString(0);
    if (sql.empty() || !outer.AddTableSubQuery(sql)) return 0;
    // Players are sorted by their uniform number and grouped by their player id, both through the
    // names the inner aggregates carry.
    if (isPlayer) {
        outer.AddOrderByField(CKorvexRecordSet::BuildAggrName("NUMBER", record.GetSQLType("NUMBER"), ""), 1);
        outer.AddGroupByField(
            CKorvexRecordSet::BuildAggrName(Format("%s.%s", "ROSTERS", "PLRID"),
                                            record.GetSQLType(Format("%s.%s", "ROSTERS", "PLRID")), ""),
            "");
    }
    return outer.OpenBuildString();
}
