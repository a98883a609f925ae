/*
 * Sets up the core's report tests. Each test gets a temporary data and settings root and the
 * season "Test", opened and filled with two teams, two matches and their per-game rows, while a
 * scripted UI service is in scope. CTestReport runs ExportFile and then WriteReport around a body
 * the test supplies, so a test writes only the report's contents. Helpers read the page back, list
 * the report folder, and build a player query and column set for team 1.
 */
#pragma once
// The small season the core's report tests work on, and a report of the
// core alone whose body each test gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Korvex/core/report/KorvexPOReportFactory.h"
#include "Korvex/core/report/KorvexPrint.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"

namespace report_test {

namespace fs = std::filesystem;

// Attack percentage as SQL: kills minus errors over all attempts, or 0 when there are none. For
// Ana (K 8, E 1, OA 1) it is (8 - 1) / (1 + 8 + 1) = .700.
const char kAttacksPct[] = "IIf((SUM(OA) + SUM(K) + SUM(E))=0,0,((SUM(K) - SUM(E))/(SUM(OA) + SUM(K) + SUM(E))))";
// Team 2's location, built from characters that mean something in HTML: markup, an ampersand and
// double quotes.
const char kHostile[] = "<script>alert(1)</script> & \"Co\"";

// A report of the core alone: its body is the test's; its file is named by
// the core's catalogue ("report7.html", "report7_2.html" for team 2).
class CTestReport : public CKorvexPrint {
public:
    explicit CTestReport(int id = 7) : CKorvexPrint(id) {}
    std::string GetReportTitle() override { return "Test Report"; }
    std::string GetGeneratorString() override { return "Korvex Test, 1.0"; }
    std::string GetErrorPrefix() const override { return "Unable To Create Test Report:"; }
    // Gives 0 when ExportFile refuses. Otherwise it gives WriteReport's result, with the file name
    // taken from the factory by report id and team number and the test's body run on this report.
    int Export(
        std::function<void(CTestReport&)> body = [](CTestReport&) {}, TTmID team = TTmID()) {
        if (!ExportFile(0, team)) return 0;
        return WriteReport(
            CKorvexPOReportFactory().GetReportFileName(GetReportID(), static_cast<int>(team.GetValue()), -1, ""),
            [&] { body(*this); });
    }
};

// Team 1 (Home U) and team 2 (the hostile name); match 1 (2 games) and
// match 2 (1 game). Team 1's players: Ana #7, Bea #12 and the team player.
//   Ana: PLAYED 3, K 8, E 1, OA 1;  Bea: PLAYED 2, K 4, E 2, OA 3;  TM: PLAYED 3
class ReportTest : public ::testing::Test {
protected:
    // Both roots are pointed at the temporary folder before OpenSeason, because season paths are
    // built from the data root; a result other than 1 stops the test. The registry then selects
    // season Test and matches 1 and 2.
    void SetUp() override {
        GKorvexNameGenerator::SetDataRoot(dir.Path().string());
        GKorvexNameGenerator::SetConfigRoot((dir.Path() / "config").string());
        ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Test"), 1);
        Fill(*GKorvexSeasonDBClient::GetDatabase());
        CKvRegistry options;
        options.PoSetSelSeason("Test");
        options.PoSetSelCompIdArray({1, 2});
    }
    // The season is closed before the roots are cleared; clearing a root returns it to the
    // environment.
    void TearDown() override {
        GKorvexSeasonDBClient::CloseSeason();
        GKorvexNameGenerator::SetDataRoot("");
        GKorvexNameGenerator::SetConfigRoot("");
    }
    // Both team names are bound as parameters, so the hostile text reaches the table unchanged.
    // Each SEASON row is one player in one game of a match. Match 1 has games 1 and 2 and match 2
    // has game 1, which gives the totals above. Cy of team 2 has one row, in game 1 of match 1.
    static void Fill(CKorvexDatabase& db, const std::string& homeName = "Home U") {
        CKorvexStatement team(db, "INSERT INTO TEAMS (TMID, LOCATION, TEAMSHORT) VALUES (1, ?, 'HU'), (2, ?, 'V')");
        team.Bind(1, homeName).Bind(2, kHostile);
        team.Run();
        db.ExecuteRaw(
            "INSERT INTO ROSTERS (PLRID, TMID, NUMBER, FIRSTNAME, LASTNAME) VALUES"
            " (1, 1, '7', 'Ana', 'Smith'), (2, 1, '12', 'Bea', 'Jones'), (3, 1, 'TM', '', 'TEAM'),"
            " (4, 2, '3', 'Cy', 'Park');"
            "INSERT INTO COMPETITIONS (COMPID, V_TMID, H_TMID, DATE, NUMPERIODS) VALUES"
            " (1, 2, 1, '2024-09-14 00:00:00', 2), (2, 1, 2, '2024-09-20 00:00:00', 1);"
            "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, K, E, OA) VALUES"
            " (1, 1, 1, 1, 2, 1, 1), (1, 2, 1, 1, 1, 0, 0), (2, 1, 1, 1, 5, 0, 0),"
            " (1, 1, 2, 1, 4, 0, 2), (1, 2, 2, 1, 0, 2, 1),"
            " (1, 1, 3, 1, 0, 0, 0), (1, 2, 3, 1, 0, 0, 0), (2, 1, 3, 1, 0, 0, 0),"
            " (1, 1, 4, 1, 3, 1, 0);");
    }
    static std::string ReportFolder(const char* season = "Test") { return GKorvexNameGenerator::GetReportPath(season); }
    static std::string Page() { return (fs::path(ReportFolder()) / "report7.html").string(); }
    // Binary mode keeps the bytes as written, line ends included.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The files of the report folder (temporary ones included).
    static std::vector<std::string> Files() {
        std::vector<std::string> out;
        std::error_code ec;
        // The error code keeps a missing folder from throwing, and the list is then empty. Sorting
        // makes the result independent of directory order.
        for (const auto& e : fs::directory_iterator(ReportFolder(), ec)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // The players of team 1 over the selected matches, one row each.
    static void PlayerQuery(CKorvexRecordSet& rs, const CKorvexPOColumnArray& columns, const std::string& ids) {
        const std::string db = GKorvexNameGenerator::GetSeasonDBPath(rs.GetSeason());
        columns.FormatSQLBasic(rs, 1);
        rs.AddTable(db, "ROSTERS");
        rs.AddTable(db, "SEASON", "PLRID", "ROSTERS", "PLRID");
        rs.AddWhereCriteria("ROSTERS.TMID", "=", 1, 1, 0);
        rs.AddWhereCriteria("SEASON.COMPID in (" + ids + ")", 1);
    }
    // NUMBER and LASTNAME take the first value and PLAYED and K a sum. PCT is computed from the
    // kAttacksPct expression instead of a stored field. The last column, the player id, has no
    // heading.
    static CKorvexPOColumnArray PlayerColumns() {
        CKorvexPOColumnArray c;
        c.AddColumn("NUMBER", "#", eSQLFirst, "", ePOJustifyLeft, 0, 1, 0, -100, "");
        c.AddColumn("LASTNAME", "Name", eSQLFirst, "", ePOJustifyLeft, 0, 1, 0, -100, "");
        c.AddColumn("PLAYED", "SP", eSQLSum, "", ePOJustifyRight, 0, 1, 0, -100, "");
        c.AddColumn("K", "K", eSQLSum, "", ePOJustifyRight, 0, 1, 0, -100, "");
        c.AddColumn("AttacksPct", "PCT", eSQLNone, kAttacksPct, ePOJustifyRight, 3, 1, 1, -100, "");
        c.AddColumn("ROSTERS.PLRID", "", eSQLNone, "", ePOJustifyLeft, 0, 0, 0, -100, "");
        return c;
    }

    // scope is declared after ui, so it is built after ui and destroyed before it.
    TempFolder dir;
    CScriptedUIService ui;
    CUIServiceScope scope{ui};
};

}  // namespace report_test
