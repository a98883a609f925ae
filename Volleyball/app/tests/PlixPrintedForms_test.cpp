// The reports' printed forms and readings, met the way a user meets them:
// File > Print Season... in the program's window, the lists clicked in the
// print-outs dialog, Print, and the pages read from the report folder.
// Expected texts are written out here from the rules of each report, not
// worked out by the report code.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/Format.h"
#include "Volleyball/app/MainFrame.h"
#include "Volleyball/app/PlixApp.h"
#include "Volleyball/app/PlixDlgPrintOuts.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/testkit/PlixReportSeason.h"

namespace printed_forms {

using TRow = std::vector<std::string>;

class PrintedForms : public PlixReportSeason {
protected:
    void SetUp() override {
        QtTestApp();
        PlixReportSeason::SetUp();
        GKorvexSeasonDBClient::CloseSeason();
        app = std::make_unique<CPlixApp>();
        app->SetCommandLine({"--season", kSeason});
        ASSERT_EQ(app->InitInstance(), 1);
    }
    void TearDown() override {
        app->ExitInstance();
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CPlixPOReportFactory::UnregisterAll();
        PlixReportSeason::TearDown();
    }

    // File > Print Season...: only these matches, teams and reports (by
    // their titles in the lists) checked, then Print.
    void Print(const std::vector<unsigned long>& matches, const std::vector<unsigned long>& teams,
               const std::vector<std::string>& reports) {
        const auto checkOnly = [](QListWidget* list, const std::vector<unsigned long>& ids) {
            for (int i = 0; i < list->count(); ++i) {
                const auto id = static_cast<unsigned long>(list->item(i)->data(Qt::UserRole).toULongLong());
                const bool on = std::find(ids.begin(), ids.end(), id) != ids.end();
                list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            }
        };
        bool shown = false;
        int result = -1;
        WhenShown<CPlixDlgPrintOuts>([&](CPlixDlgPrintOuts* dlg) {
            shown = true;
            checkOnly(dlg->GetMatchList(), matches);
            checkOnly(dlg->GetTeamList(), teams);
            for (int l = 0; l < CKorvexPrintOutsModel::eNumLists; ++l) {
                QListWidget* list = dlg->GetReportList(static_cast<CKorvexPrintOutsModel::EList>(l));
                for (int i = 0; list && i < list->count(); ++i) {
                    const std::string title = list->item(i)->text().toStdString();
                    list->item(i)->setSelected(std::find(reports.begin(), reports.end(), title) != reports.end());
                }
            }
            QTest::mouseClick(dlg->GetPrintButton(), Qt::LeftButton);
            result = dlg->result();
            if (dlg->isVisible()) dlg->reject();
        });
        EXPECT_TRUE(static_cast<CMainFrame*>(app->GetMainFrame())->RunCommand(ID_FILE_PRINT_SEASON));
        ASSERT_TRUE(shown);
        ASSERT_EQ(result, QDialog::Accepted) << testing::PrintToString(Messages());
    }

    // The page of a report as it lies in the report folder.
    static std::vector<SHtmlTable> Page(int report, unsigned long second) {
        const std::string name = Format("%s_%lu.html", CPlixPOReportFactory::FindReport(report)->stem, second);
        const CHtmlPage page = CHtmlPage::Load(InFolder(name));
        EXPECT_TRUE(page.Errors().empty()) << name << ": " << testing::PrintToString(page.Errors());
        return page.Tables();
    }
    // The rows of any table of the page that pass `take`.
    template <class Take>
    static std::vector<TRow> Rows(const std::vector<SHtmlTable>& tables, Take take) {
        std::vector<TRow> rows;
        for (const SHtmlTable& t : tables)
            for (const TRow& r : t.rows)
                if (take(r)) rows.push_back(r);
        return rows;
    }
    static bool Holds(const TRow& row, const std::string& text) {
        return std::find(row.begin(), row.end(), text) != row.end();
    }

    int64_t Number(const std::string& sql) { return Scalar(sql); }
    std::string Text(const std::string& sql) {
        CKorvexStatement st(Db(), sql);
        return st.Step() ? st.ColumnText(0) : std::string();
    }

    std::unique_ptr<CPlixApp> app;
};

// One match, one team: a player with an attack percentage of -0.300, 1 of 4
// sets, 3 of 4 good serves and 3 of 4 receptions; the team player with 1 kill
// in 4 attacks. Season Box and Team Statistics print a negative fraction
// with its 0 ("-0.300", the team's 2 - 4 over 14 "-0.143"); the detailed box
// score drops the 0 of the attack percentage alone (".250", "-.300"), keeps
// it on the set, serve and reception percentages ("0.250", "0.750") and on
// every percentage of the team player's row ("0.250").
TEST_F(PrintedForms, EachReportPrintsItsFractionsInItsOwnForm) {
    // A finished match of the season and its home team.
    const unsigned long match =
        static_cast<unsigned long>(Number("SELECT min(COMPID) FROM COMPETITIONS WHERE STATUS = 0 AND FORFEIT = 0"));
    ASSERT_GT(match, 0u);
    const unsigned long team =
        static_cast<unsigned long>(Number(Format("SELECT H_TMID FROM COMPETITIONS WHERE COMPID = %lu", match)));
    const std::string roster = Format("SELECT PLRID FROM ROSTERS WHERE TMID = %lu", team);
    const unsigned long player = static_cast<unsigned long>(Number(
        Format("SELECT min(PLRID) FROM SEASON WHERE COMPID = %lu AND PERIODNUM = 1 AND PLAYED > 0 AND PLRID IN (%s "
               "AND NUMBER <> 'TM')",
               match, roster.c_str())));
    const unsigned long teamPlayer = static_cast<unsigned long>(Number(roster + " AND NUMBER = 'TM'"));
    ASSERT_GT(player, 0u);
    ASSERT_GT(teamPlayer, 0u);
    Db().ExecuteRaw(Format(
        "UPDATE SEASON SET K = 0, E = 0, OA = 0, ASSIST = 0, OASSIST = 0, EASSIST = 0, SA = 0, SE = 0, SO = 0, "
        "REC = 0, RE = 0 WHERE COMPID = %lu AND PLRID IN (%s);"
        "UPDATE SEASON SET K = 1, E = 4, OA = 5, ASSIST = 1, OASSIST = 3, SA = 1, SE = 1, SO = 2, REC = 3, RE = 1 "
        "WHERE COMPID = %lu AND PERIODNUM = 1 AND PLRID = %lu;"
        "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED) VALUES (%lu, 1, %lu, 1) ON CONFLICT DO NOTHING;"
        "UPDATE SEASON SET PLAYED = 1, K = 1, OA = 3 WHERE COMPID = %lu AND PERIODNUM = 1 AND PLRID = %lu;",
        match, roster.c_str(), match, player, match, teamPlayer, match, teamPlayer));
    const std::string number = Text(Format("SELECT NUMBER FROM ROSTERS WHERE PLRID = %lu", player));

    Print({match}, {team}, {"Box Score Detailed", "Season Box", "Team Statistics"});

    // Box Score Detailed: No, Player, GP, K, E, TA, Pct, A, TA, Pct, SA, SE,
    // TA, Pct, Dig, BHE, BS, BA, BE, REC, RE, Pct.
    const auto box = Page(101, match);
    const auto players = Rows(box, [&](const TRow& r) { return r.size() == 22 && r[0] == number; });
    ASSERT_EQ(players.size(), 1u) << testing::PrintToString(Rows(box, [](const TRow& r) { return r.size() == 22; }));
    EXPECT_EQ(players[0][6], "-.300");
    EXPECT_EQ(players[0][9], "0.250");
    EXPECT_EQ(players[0][13], "0.750");
    EXPECT_EQ(players[0][21], "0.750");
    const auto teamRows = Rows(box, [](const TRow& r) { return r.size() == 22 && r[0] == "TM"; });
    ASSERT_FALSE(teamRows.empty());
    const auto teamLine = std::find_if(teamRows.begin(), teamRows.end(), [](const TRow& r) { return r[5] == "4"; });
    ASSERT_NE(teamLine, teamRows.end()) << testing::PrintToString(teamRows);
    EXPECT_EQ((*teamLine)[6], "0.250");
    const auto totals = Rows(box, [](const TRow& r) { return r.size() == 22 && r[1] == "Team Totals:"; });
    ASSERT_FALSE(totals.empty());
    EXPECT_TRUE(std::any_of(totals.begin(), totals.end(), [](const TRow& r) {
        return r[6] == "-.143" && r[9] == "0.250" && r[13] == "0.750" && r[21] == "0.750";
    })) << testing::PrintToString(totals);

    // Season Box: the player's row and the team's totals.
    const auto seasonBox = Page(300, team);
    const auto seasonPlayer = Rows(seasonBox, [&](const TRow& r) { return r.size() > 6 && Holds(r, "-0.300"); });
    ASSERT_EQ(seasonPlayer.size(), 1u);
    EXPECT_TRUE(Rows(seasonBox, [](const TRow& r) { return Holds(r, "-.300"); }).empty());
    EXPECT_FALSE(Rows(seasonBox, [](const TRow& r) { return r.size() > 6 && Holds(r, "-0.143"); }).empty());

    // Team Statistics: the team's column of "Attack Pct".
    const auto teamStats = Rows(Page(304, team), [](const TRow& r) { return r.size() == 4 && r[1] == "Attack Pct"; });
    ASSERT_EQ(teamStats.size(), 1u);
    EXPECT_EQ(teamStats[0][2], "-0.143");
}

// A player who played for one team and was then moved to another (his
// roster row names the new team) brings none of the old team's matches onto
// the new team's Team Statistics and Season Pass Ratings: they read the new
// team's own selected matches, where he has no rows yet. The pages printed
// before and after the move are the same.
TEST_F(PrintedForms, APlayerMovedToAnotherTeamBringsNoneOfHisOldMatchesToIt) {
    const unsigned long from = ids.teams[0];
    // The old team's player with the most kills and receptions rated.
    const unsigned long player = static_cast<unsigned long>(Number(Format(
        "SELECT s.PLRID FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE r.TMID = %lu AND r.NUMBER <> 'TM' "
        "GROUP BY s.PLRID HAVING sum(s.PATT) > 0 ORDER BY sum(s.K) DESC LIMIT 1",
        from)));
    ASSERT_GT(player, 0u);
    ASSERT_GT(Number(Format("SELECT sum(K) FROM SEASON WHERE PLRID = %lu", player)), 0);
    // A team that never met the old one, with matches of its own.
    const unsigned long to = static_cast<unsigned long>(Number(Format(
        "SELECT t.TMID FROM TEAMS t WHERE t.TMID <> %lu AND t.TMID NOT IN (SELECT H_TMID FROM COMPETITIONS WHERE "
        "V_TMID = %lu UNION SELECT V_TMID FROM COMPETITIONS WHERE H_TMID = %lu) AND EXISTS (SELECT 1 FROM "
        "COMPETITIONS c WHERE c.STATUS = 0 AND (c.H_TMID = t.TMID OR c.V_TMID = t.TMID)) ORDER BY t.TMID LIMIT 1",
        from, from, from)));
    ASSERT_GT(to, 0u);
    // The new team's own kills, as its players' rows in its matches give them.
    const int64_t ownKills = Number(
        Format("SELECT sum(s.K) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE r.TMID = %lu AND s.COMPID IN "
               "(SELECT COMPID FROM COMPETITIONS WHERE H_TMID = %lu OR V_TMID = %lu)",
               to, to, to));
    const std::vector<std::string> reports = {"Team Statistics", "Season Pass Ratings"};

    Print(ids.matches, {to}, reports);
    const auto statsBefore = Page(304, to), passBefore = Page(306, to);
    const auto kills = Rows(statsBefore, [](const TRow& r) { return r.size() == 4 && r[1] == "Kills"; });
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0][2], std::to_string(ownKills));

    Db().ExecuteRaw(Format("UPDATE ROSTERS SET TMID = %lu WHERE PLRID = %lu", to, player));
    Print(ids.matches, {to}, reports);
    const auto cells = [](const std::vector<SHtmlTable>& tables) {
        std::vector<std::vector<TRow>> all;
        for (const SHtmlTable& t : tables) all.push_back(t.rows);
        return all;
    };
    EXPECT_EQ(cells(Page(304, to)), cells(statsBefore));
    EXPECT_EQ(cells(Page(306, to)), cells(passBefore));
}

}  // namespace printed_forms
