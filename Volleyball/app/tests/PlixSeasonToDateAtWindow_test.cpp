// A team's season to date written through File > Export Season To Date...
// and read into another season through File > Import Match..., every
// dialog answered on screen; the other season's reports against the first
// season's reports of the same match.

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "Korvex/core/shell/KorvexSeasonCatalog.h"
#include "Platform/testkit/FileText.h"
#include "Volleyball/app/PlixDlgSeasonExport.h"
#include "Volleyball/app/tests/ExchangeAtWindow.h"
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"

namespace season_to_date_at_window {

using TRows = std::vector<std::vector<std::string>>;

// A box score's attack by set, one table a team (the visitors' first): the
// rows under each "Set K E TA PCT" heading.
std::vector<TRows> AttackBySet(const CHtmlPage& page) {
    const std::vector<std::string> heading = {"Set", "K", "E", "TA", "PCT"};
    std::vector<TRows> tables;
    for (const SHtmlTable& t : page.Tables())
        for (size_t r = 0; r < t.rows.size(); ++r)
            if (t.rows[r] == heading) {
                tables.emplace_back();
                for (size_t g = r + 1; g < t.rows.size() && t.rows[g].size() == heading.size(); ++g)
                    tables.back().push_back(t.rows[g]);
            }
    return tables;
}

// The "Team Totals:" rows of a box score, the visitors' first.
TRows TeamTotals(const CHtmlPage& page) {
    TRows rows;
    for (const SHtmlTable& t : page.Tables())
        for (const auto& r : t.rows)
            if (r.size() > 1 && r[1] == "Team Totals:") rows.push_back(r);
    return rows;
}

class SeasonToDateAtWindow : public ExchangeAtWindow {
protected:
    void BeforeStart() override {
        ASSERT_EQ(CKorvexSeasonCatalog::CreateSeason("Away Games"), 1);
        GKorvexSeasonDBClient::CloseSeason();
    }
    // File > Export Season To Date... of the team into the file, as a user
    // fills the dialog: the team chosen, the file typed, OK clicked.
    void ExportSeasonToDate(unsigned long team, const std::string& path) {
        bool shown = false;
        WhenShown<CPlixDlgSeasonExport>([&](CPlixDlgSeasonExport* dlg) {
            shown = true;
            QComboBox* teams = dlg->GetChoiceBox();
            teams->setCurrentIndex(teams->findData(QVariant::fromValue<qlonglong>(static_cast<qlonglong>(team))));
            QLineEdit* file = dlg->GetPathEdit();
            file->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(file, QString::fromStdString(path));
            QTest::mouseClick(dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            if (dlg->isVisible()) dlg->reject();
        });
        Menu(ID_FILE_EXPORT_SEASON_TO_DATE);
        ASSERT_TRUE(shown);
        ASSERT_TRUE(std::filesystem::exists(path));
    }
    CHtmlPage BoxScore(const std::string& season, unsigned long match, unsigned long home, unsigned long visitor) {
        const figure_places::TPages pages = figure_places::PrintSeason([this] { Menu(ID_FILE_PRINT_SEASON); }, season,
                                                                       match, {home, visitor}, {kReportBoxScore});
        return figure_places::PageOf(pages, kReportBoxScore, home);
    }
};

TEST_F(SeasonToDateAtWindow, AMatchEnteredGameByGameComesInWithoutItsGamesPiledOnTheFirst) {
    const unsigned long comp = BoxScoreMatch(1, "2026-10-22");
    const CHtmlPage original = BoxScore(kSeason, comp, ids.homeTeam, ids.visitorTeam);
    const std::string path = dir.File("home.txt");
    ExportSeasonToDate(ids.homeTeam, path);

    ChooseSeason("Away Games");
    const unsigned long match = Import("Korvex", path);
    ASSERT_NE(match, 0u) << (Told().empty() ? "" : Told().back());
    const auto home =
        static_cast<unsigned long>(Scalar("SELECT H_TMID FROM COMPETITIONS WHERE COMPID = " + std::to_string(match)));
    const auto visitor =
        static_cast<unsigned long>(Scalar("SELECT V_TMID FROM COMPETITIONS WHERE COMPID = " + std::to_string(match)));
    const CHtmlPage imported = BoxScore("Away Games", match, home, visitor);

    // The file holds each player's sums over the match: the match comes in
    // as match totals, listed so on the start screen.
    auto* list = Frame().findChild<QTableWidget*>("matchList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 5)->text().toStdString(), "Box Score by Match");
    // Its box score shows the figures the first season's shows; a set it
    // shows the attack of is the set as the first season's shows it, never
    // the whole match as set 1.
    EXPECT_EQ(TeamTotals(imported), TeamTotals(original));
    const std::vector<TRows> sets = AttackBySet(imported), truth = AttackBySet(original);
    ASSERT_EQ(truth.size(), 2u);
    ASSERT_EQ(truth[1].size(), 3u);
    ASSERT_LE(sets.size(), truth.size());
    for (size_t team = 0; team < sets.size(); ++team)
        for (const auto& row : sets[team])
            EXPECT_TRUE(std::find(truth[team].begin(), truth[team].end(), row) != truth[team].end())
                << (team ? "home" : "visitors") << ": " << testing::PrintToString(row) << " is no set of the match";
}

// A season-to-date file that ends before its last sections (a copy cut
// short between two lines) is refused whole, saying which section it
// lacks: the season gets neither the matches nor the teams.
TEST_F(SeasonToDateAtWindow, AFileCutShortBeforeItsLastSectionsIsRefusedWhole) {
    BoxScoreMatch(1, "2026-10-22");
    const std::string path = dir.File("home.txt");
    ExportSeasonToDate(ids.homeTeam, path);
    const std::string whole = ReadFileText(path);
    ChooseSeason("Away Games");
    for (const char* missing : {"{Opponents.SEASON", "{SEASON"}) {
        SCOPED_TRACE(missing);
        const size_t at = whole.find(std::string("\r\n") + missing);
        ASSERT_NE(at, std::string::npos);
        const std::string cut = dir.File("cut.txt");
        WriteFileText(cut, whole.substr(0, at + 2));
        Told().clear();
        EXPECT_EQ(Import("Korvex", cut), 0u);
        ASSERT_FALSE(Told().empty());
        EXPECT_NE(Told().back().find(cut), std::string::npos) << Told().back();
        EXPECT_NE(Told().back().find(std::string("no ") + (missing + 1) + " section"), std::string::npos)
            << Told().back();
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COMPETITIONS"), 0);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TEAMS"), 0);
    }
}

// A match made for more games than it had keeps a score row of 0-0 for a
// game not played. Imported from a season-to-date file, the opponents'
// team entry has the sets the match had, three, as the team's own has:
// the Season Box of the other season says so.
TEST_F(SeasonToDateAtWindow, TheOpponentsGetTheSetsPlayedNotTheScoreRowsKept) {
    const unsigned long comp = BoxScoreMatch(1, "2026-10-22");
    for (unsigned long team : {ids.homeTeam, ids.visitorTeam})
        Run("INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (?, ?, 4, 0)",
            {std::to_string(comp), std::to_string(team)});
    const std::string path = dir.File("home.txt");
    ExportSeasonToDate(ids.homeTeam, path);

    ChooseSeason("Away Games");
    const unsigned long match = Import("Korvex", path);
    ASSERT_NE(match, 0u) << (Told().empty() ? "" : Told().back());
    const auto visitor =
        static_cast<unsigned long>(Scalar("SELECT V_TMID FROM COMPETITIONS WHERE COMPID = " + std::to_string(match)));
    const figure_places::TPages pages = figure_places::PrintSeason([this] { Menu(ID_FILE_PRINT_SEASON); }, "Away Games",
                                                                   match, {visitor}, {kReportSeasonBox});
    const figure_places::TFigures box = figure_places::Renamed(
        figure_places::Under(figure_places::PageOf(pages, kReportSeasonBox, visitor).Tables(), "# Player", "TOTALS", 0),
        {{"SP", "SP"}});
    ASSERT_EQ(box.count("SP"), 1u) << testing::PrintToString(box);
    EXPECT_EQ(box.at("SP"), "3");
}

}  // namespace season_to_date_at_window
