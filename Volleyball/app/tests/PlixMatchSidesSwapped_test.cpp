#include "Volleyball/app/tests/ExchangeAtWindow.h"
// ExchangeAtWindow first: it brings the model headers before Qt's.

// A match changed after it was entered, as the season's reports then show
// it: its home and visiting teams swapped in the match dialog after it came
// in from a stat system's game file (what the file gave each team stays
// that team's in Season Results, in the box score and in the game file
// written again), and a match entered by box score finished early (the sets
// it had, in the match highs and the conference highs).

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QXmlStreamReader>
#include <map>
#include <string>
#include <vector>

#include "Volleyball/app/PlixDlgMatchFull.h"
#include "Volleyball/app/PlixGameScoreListCtrl.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"
#include "Volleyball/stats/PlixCompRec.h"

namespace match_sides_swapped_test {

using TRow = std::vector<std::string>;
using figure_places::ResultRows;
using figure_places::TypeAt;

class MatchSidesSwapped : public ExchangeAtWindow {
protected:
    // The file's teams, by name, and the record each brought to the match.
    const std::map<std::string, std::string> kRecords = {{"Kestrel Bay", "8-2"}, {"Marlow", "5-5"}};

    unsigned long TeamNamed(const std::string& name) {
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(), "SELECT TMID FROM TEAMS WHERE LOCATION = ?");
        st.Bind(1, name);
        return st.Step() ? static_cast<unsigned long>(st.ColumnInt(0)) : 0;
    }
    // Configure > Matches and Games: the match chosen in its list, each
    // team list typed to the other side's team, Save, Close.
    void SwapSidesInTheMatchDialog(unsigned long match, const std::string& visitor, const std::string& home) {
        bool saved = false;
        WhenShown<CPlixDlgMatchFull>([&](CPlixDlgMatchFull* dlg) {
            dlg->m_matchSelect->setCurrentIndex(dlg->m_matchSelect->findData(static_cast<qulonglong>(match)));
            // A list takes keys typed within the keyboard interval as one
            // search: the user pauses between the lists.
            for (auto [list, name] : {std::pair{dlg->m_visitor, visitor}, std::pair{dlg->m_home, home}}) {
                QTest::qWait(QApplication::keyboardInputInterval() + 50);
                list->setFocus();
                QTest::keyClicks(list, QString::fromStdString(name));
                EXPECT_EQ(list->currentText().toStdString(), name);
            }
            QTest::mouseClick(dlg->m_save, Qt::LeftButton);
            saved = Scalar("SELECT H_TMID FROM COMPETITIONS WHERE COMPID = " + std::to_string(match)) ==
                    static_cast<int64_t>(TeamNamed(home));
            QTest::mouseClick(dlg->m_close, Qt::LeftButton);
        });
        Menu(ID_CONFIG_MATCHES);
        ASSERT_TRUE(saved) << (Told().empty() ? "" : Told().back());
    }
    // A game file's record of each team, by name.
    static std::map<std::string, std::string> FileRecords(const std::string& path) {
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        QXmlStreamReader xml(&file);
        std::map<std::string, std::string> out;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("team"))
                out[xml.attributes().value(QLatin1String("name")).toString().toStdString()] =
                    xml.attributes().value(QLatin1String("record")).toString().toStdString();
        return out;
    }
};

TEST_F(MatchSidesSwapped, EachTeamKeepsTheRecordItBroughtToTheMatch) {
    const unsigned long match = Import("KX XML", std::string(PLIX_TEST_DATA) + "/game_records.xml");
    ASSERT_NE(match, 0u) << (Told().empty() ? "" : Told().back());
    const unsigned long kestrel = TeamNamed("Kestrel Bay"), marlow = TeamNamed("Marlow");
    ASSERT_NE(kestrel, 0u);
    ASSERT_NE(marlow, 0u);
    // The desk had the sides the wrong way round: Marlow was the visitor.
    SwapSidesInTheMatchDialog(match, "Marlow", "Kestrel Bay");
    ASSERT_EQ(Scalar("SELECT V_TMID FROM COMPETITIONS WHERE COMPID = " + std::to_string(match)),
              static_cast<int64_t>(marlow));

    const figure_places::TPages pages =
        figure_places::PrintSeason([this] { Menu(ID_FILE_PRINT_SEASON); }, kSeason, match, {kestrel, marlow},
                                   {kReportSeasonResults, kReportBoxScore, kReportTeamMatchByMatchComparison});
    for (const auto& [name, team] : {std::pair{"Kestrel Bay", kestrel}, std::pair{"Marlow", marlow}}) {
        SCOPED_TRACE(name);
        const std::vector<TRow> rows = ResultRows(figure_places::PageOf(pages, kReportSeasonResults, team));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][2], team == kestrel ? "h" : "a");  // the swap itself
        EXPECT_EQ(rows[0][10], kRecords.at(name));
        // The comparison after the swap: the other team the opponent, the
        // team's sets won and lost as Season Results counts them.
        std::vector<TRow> lines;
        for (const SHtmlTable& t : figure_places::PageOf(pages, kReportTeamMatchByMatchComparison, team).Tables())
            for (const TRow& r : t.rows)
                if (r.size() >= 17 && r[0] != "Opponent" && r[0] != "Totals") lines.push_back(r);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0][0], rows[0][4]);
        EXPECT_EQ(lines[0][1], rows[0][5]);
        // Its kills, the team's and its opponent's, are the box score's
        // team totals (the visitor's table first).
        const auto tables = figure_places::PageOf(pages, kReportBoxScore, 0).Tables();
        const std::string own = figure_places::Under(tables, "No", "Team Totals:", team == marlow ? 0 : 1)["K"],
                          other = figure_places::Under(tables, "No", "Team Totals:", team == marlow ? 1 : 0)["K"];
        ASSERT_FALSE(own.empty());
        EXPECT_EQ(lines[0][3], own + "/" + other);
    }
    // The box score's records, the visitor's then the home team's.
    const std::string box = figure_places::PageOf(pages, kReportBoxScore, 0).Text();
    EXPECT_NE(box.find("Team Records: 5-5 8-2"), std::string::npos) << box;

    // The match written to a game file again gives each team its record.
    dialogs->items = {{"File format", "KX XML"}, {"Match", "2026-10-24  Marlow at Kestrel Bay"}};
    const std::string again = dir.File("again.xml");
    dialogs->file = again;
    Menu(ID_FILE_EXPORT);
    EXPECT_EQ(FileRecords(again), kRecords);
}

// A forfeit is the forfeiting team's loss on whichever side the dialog puts
// it: swapped, the match is still won by the team that did not forfeit.
TEST_F(MatchSidesSwapped, AForfeitStaysTheLossOfTheTeamThatForfeited) {
    const unsigned long match = AddMatch(2, 2);  // not played
    // Forfeited by the visitor, as the file it came in with said.
    Run("UPDATE COMPETITIONS SET FORFEIT = 2 WHERE COMPID = ?", {std::to_string(match)});
    const unsigned long forfeited = ids.visitorTeam, winner = ids.homeTeam;
    SwapSidesInTheMatchDialog(match, TTmID(winner).GetName(), TTmID(forfeited).GetName());

    const figure_places::TPages pages = figure_places::PrintSeason([this] { Menu(ID_FILE_PRINT_SEASON); }, kSeason,
                                                                   match, {winner, forfeited}, {kReportSeasonResults});
    for (unsigned long team : {winner, forfeited}) {
        SCOPED_TRACE(TTmID(team).GetName());
        const std::vector<TRow> rows = ResultRows(figure_places::PageOf(pages, kReportSeasonResults, team));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ((TRow{rows[0][7], rows[0][8]}), team == winner ? (TRow{"Wf", ""}) : (TRow{"", "Lf"}));
        // The three sets of five a forfeit completes, all for the team that did not forfeit.
        EXPECT_EQ(rows[0][5], team == winner ? "3-0" : "0-3");
    }
}

// The match highs of a match entered by box score.
class BoxScoreFinishedEarly : public MatchSidesSwapped {
protected:
    // A new match typed in the box score, game by game: each game's score,
    // home first, then Match Finished and Close Match.
    unsigned long TypedMatch(const std::string& date, const std::vector<std::pair<int, int>>& games,
                             const std::string& kills) {
        const unsigned long match = AddMatch(1, 2);
        Run("UPDATE COMPETITIONS SET DATE = ? WHERE COMPID = ?", {date, std::to_string(match)});
        CPlixCompRec rec;
        rec.SetAutoNumber(match);
        EXPECT_TRUE(rec.GetRecord());
        EXPECT_EQ(1, rec.AddPeriodRecs());
        EXPECT_EQ(1, rec.AddPeriodTotalRecs());
        EXPECT_EQ(Frame().OpenCompetitionById(match), 1);
        auto* view = dynamic_cast<CPlixViewBox*>(Frame().GetView());
        if (!view) {
            ADD_FAILURE() << "no box score";
            return match;
        }
        Frame().show();
        CPlixGameScoreListCtrl& line = view->LineScore();
        for (size_t g = 0; g < games.size(); ++g) {
            TypeAt(line, CKorvexLineScoreListCtrl::kHomeRow, line.PeriodToColumn(static_cast<int>(g) + 1),
                   std::to_string(games[g].first));
            TypeAt(line, CKorvexLineScoreListCtrl::kVisitorRow, line.PeriodToColumn(static_cast<int>(g) + 1),
                   std::to_string(games[g].second));
        }
        // A home player's kills in the first game.
        view->HomeTabs().ShowAllLists();
        CPlixViewBoxListCtrl& home = view->HomeStats();
        TypeAt(home, 0, home.GetColFromStat("K"), kills);
        Menu(ID_GAME_MATCH_FINISHED);
        Menu(ID_FILE_CLOSE_MATCH);
        return match;
    }
};

// A match entered by box score game by game and finished after two sets of
// the three it was set up for is a match of two sets: the match highs list
// it among all matches as "2set" (and in none of the lists of 3, 4 or 5
// sets) and the conference highs give it two games, as the two game scores
// typed and its team's two sets played in the season box say.
TEST_F(BoxScoreFinishedEarly, AMatchFinishedEarlyIsOneOfTheSetsItHad) {
    ASSERT_TRUE(figure_places::NewConference([this] { Menu(ID_CONFIG_CONFERENCES); }, "Harbor League", "HL",
                                             {ids.homeTeam, ids.visitorTeam}));
    const unsigned long match = TypedMatch("2026-10-08", {{25, 18}, {25, 20}}, "7");
    const figure_places::TPages pages = figure_places::PrintSeason(
        [this] { Menu(ID_FILE_PRINT_SEASON); }, kSeason, match, {ids.homeTeam, ids.visitorTeam},
        {kReportSeasonBox, kReportTeamHigh, kReportConfTeamHigh}, "Harbor League");
    // The season box's sets played of the team: two.
    const figure_places::TFigures box = figure_places::Renamed(
        figure_places::Under(figure_places::PageOf(pages, kReportSeasonBox, ids.homeTeam).Tables(), "# Player",
                             "TOTALS", 0),
        {{"SP", "SP"}});
    EXPECT_EQ(box.at("SP"), "2");
    // Team High: the kills list of all matches and those by sets, one row
    // of a value and its label under each heading.
    std::map<std::string, std::vector<TRow>> lists =
        figure_places::HighLists(figure_places::PageOf(pages, kReportTeamHigh, ids.homeTeam), "KILLS");
    ASSERT_EQ(lists["KILLS (K-E-TA)"].size(), 1u) << testing::PrintToString(lists);
    const std::string& value = lists["KILLS (K-E-TA)"][0][0];
    EXPECT_EQ(value.substr(value.size() - 4), "2set") << value;
    for (const char* bySets : {"KILLS 3 - SETS (K-E-TA)", "KILLS 4 - SETS (K-E-TA)", "KILLS 5 - SETS (K-E-TA)"})
        EXPECT_EQ(lists[bySets].size(), 0u) << bySets;
    // Conference Team High: the kills row's games.
    bool found = false;
    for (const SHtmlTable& t : figure_places::PageOf(pages, kReportConfTeamHigh, 0).Tables())
        for (const TRow& r : t.rows)
            if (r.size() == 7 && r[0] == "Kills") {
                EXPECT_EQ(r[3], "2") << testing::PrintToString(r);
                found = true;
            }
    EXPECT_TRUE(found);
}

}  // namespace match_sides_swapped_test
