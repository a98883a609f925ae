// A match played at the window and sent through File > Export as a packed
// file comes back through File > Import into a season whose teams are
// spelled in another letter case and whose rosters have changed since: a
// player who came in as a substitute is no longer on the roster, and the
// number of a starter is worn by someone else. The imported match opens
// without a word, its plays name the players they named, and its figures,
// worked out again from the plays, are the figures that were typed.

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/pbp/KorvexDocIterator.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Volleyball/app/tests/ExchangeAtWindow.h"
#include "Volleyball/model/PlixSegment.h"

namespace packed_roster_differs {

class PackedRosterDiffers : public ExchangeAtWindow {
protected:
    // Every play's narrative of the open match, in order.
    std::vector<std::string> PlayTexts() {
        std::vector<std::string> out;
        UKorvexDocIterator it(View()->GetDocument());
        for (IKorvexEditableObject* obj = it.GetCurrentObject(); obj; obj = it.NextObject())
            if (auto* play = dynamic_cast<CPlixSegment*>(obj)) out.push_back(play->GetPlayText());
        return out;
    }
    // A match's statistics rows by player name and game, and its game
    // scores by team.
    std::map<std::string, std::string> Figures(unsigned long comp) {
        std::map<std::string, std::string> out;
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                            "SELECT r.TMID, r.FIRSTNAME || ' ' || r.LASTNAME, s.* FROM SEASON s JOIN ROSTERS r ON "
                            "r.PLRID = s.PLRID WHERE s.COMPID = ?");
        st.Bind(1, static_cast<int64_t>(comp));
        while (st.Step()) {
            std::string row, game;
            for (int c = 2; c < st.ColumnCount(); ++c) {
                if (st.ColumnName(c) == "PERIODNUM") game = st.ColumnText(c);
                if (st.ColumnName(c) != "COMPID" && st.ColumnName(c) != "PLRID")
                    row += st.ColumnName(c) + "=" + st.ColumnText(c) + " ";
            }
            out[st.ColumnText(0) + " " + st.ColumnText(1) + " game " + game] = row;
        }
        CKorvexStatement games(*GKorvexSeasonDBClient::GetDatabase(),
                               "SELECT TMID, PERIODNUM, SCORE FROM PERIODS WHERE COMPID = ?");
        games.Bind(1, static_cast<int64_t>(comp));
        while (games.Step()) out["score " + games.ColumnText(0) + " game " + games.ColumnText(1)] = games.ColumnText(2);
        return out;
    }
};

// Rallies with a time-out and a substitute, exported
// packed, and imported back after the season changed under it: the
// substitute is added again and the starter she replaced is added as #77,
// and every play names them where it named them.
TEST_F(PackedRosterDiffers, TheMatchComesBackWithItsPlaysAndFiguresForThePlayersItNamed) {
    OpenMatch(ids.compId);
    if (HasFatalFailure()) return;
    const std::vector<unsigned long> homeRoster = SampleSeasonRoster(ids.homeTeam);
    const std::vector<unsigned long> visitorRoster = SampleSeasonRoster(ids.visitorTeam);
    std::string lineups;
    for (const auto* roster : {&homeRoster, &visitorRoster}) {
        for (size_t i = 0; i < 6; ++i) lineups += Shirt(TPlrID((*roster)[i])) + "\t";
        if (roster == &homeRoster) lineups += "X";
    }
    FrameKey(Qt::Key_F2);
    Press(lineups);
    View()->GetTeamButton(true).click();
    QTest::mouseClick(&View()->GetPanel().GetOffensiveField(), Qt::LeftButton);
    Rallies("AKXKEDAK");
    if (HasFatalFailure()) return;
    // A time-out and a home player from the bench coming in.
    const auto [serving, in, out] = TimeOutAndBenchPlayerIn();
    if (HasFailure()) return;
    Rallies("KEAXDKDKAK");
    if (HasFatalFailure()) return;
    Menu(ID_EDIT_REBUILD_STATS);
    const std::vector<std::string> texts = PlayTexts();
    ASSERT_TRUE(Told().empty()) << Told().front();
    Menu(ID_FILE_CLOSE_MATCH);
    const std::map<std::string, std::string> figures = Figures(ids.compId);
    const std::string file = dir.File("match.pbx");
    dialogs->items = {{"File format", "Korvex Pbp"}};
    dialogs->file = file;
    Menu(ID_FILE_EXPORT);
    ASSERT_TRUE(std::filesystem::exists(file)) << (Told().empty() ? "" : Told().back());

    // The season as it is now: the match is not in it; the serving team is
    // spelled in capitals; the substitute is gone from its roster and the
    // starter who went out is someone else who wears her number.
    for (const char* table : {"SEASON", "PERIODTOTALS", "PERIODS", "MATCHFILES", "COMPETITIONS"})
        Run(std::string("DELETE FROM ") + table + " WHERE COMPID = ?", {std::to_string(ids.compId)});
    std::filesystem::remove(
        GKorvexNameGenerator::GetPbpFilePath(GKorvexSeasonDBClient::GetOpenSeasonName(), ids.compId));
    Run("UPDATE TEAMS SET LOCATION = UPPER(LOCATION), NICKNAME = LOWER(NICKNAME) WHERE TMID = ?",
        {std::to_string(serving.GetValue())});
    const std::string outFirst = out.GetFirstName(), outLast = out.GetLastName();
    const std::string inLabel = Shirt(in) + " " + in.GetFirstName() + " " + in.GetLastName();
    const std::string outShirt = Shirt(out);
    Run("DELETE FROM ROSTERS WHERE PLRID = ?", {std::to_string(in.GetValue())});
    Run("UPDATE ROSTERS SET FIRSTNAME = 'Wren', LASTNAME = 'Okafor' WHERE PLRID = ?", {std::to_string(out.GetValue())});

    dialogs->playerChoice = "Add as New Player";
    dialogs->items = {{"File format", "Korvex Pbp"}, {"Import", "77"}};
    dialogs->file = file;
    Told().clear();
    Menu(ID_FILE_IMPORT);
    const auto match = static_cast<unsigned long>(Scalar("SELECT MAX(COMPID) FROM COMPETITIONS"));
    ASSERT_GT(match, ids.compId) << (Told().empty() ? "" : Told().back());
    // Asked about the two players the roster lacks, and a number for the
    // one whose number is worn; nothing else.
    const std::string question = "This player of the file is not on the team's roster:\n";
    EXPECT_EQ(std::set<std::string>(Told().begin(), Told().end()),
              (std::set<std::string>{question + inLabel, question + outShirt + " " + outFirst + " " + outLast}));
    EXPECT_EQ(Told().size(), 2u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE TRIM(NUMBER) = '77' AND LASTNAME = '" + outLast + "'"), 1);
    Told().clear();

    OpenMatch(match);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Told().empty()) << Told().front();
    std::vector<std::string> expected = texts;
    const std::string was = "#" + outShirt + " " + outLast;
    for (std::string& t : expected)
        for (size_t at = t.find(was); at != std::string::npos; at = t.find(was, at + 1))
            t.replace(at, was.size(), "#77 " + outLast);
    const std::vector<std::string> now = PlayTexts();
    EXPECT_NE(testing::PrintToString(now).find("#77 " + outLast), std::string::npos) << testing::PrintToString(now);
    EXPECT_EQ(now.size(), expected.size());
    for (size_t i = 0; i < std::min(now.size(), expected.size()); ++i) EXPECT_EQ(now[i], expected[i]) << i;
    Menu(ID_EDIT_REBUILD_STATS);
    EXPECT_TRUE(Told().empty()) << Told().front();
    Menu(ID_FILE_CLOSE_MATCH);
    const std::map<std::string, std::string> after = Figures(match);
    for (const auto& [k, v] : figures) {
        const auto f = after.find(k);
        EXPECT_TRUE(f != after.end() && f->second == v)
            << k << ": " << v << " / " << (f == after.end() ? "-" : f->second);
    }
    for (const auto& [k, v] : after) EXPECT_TRUE(figures.count(k)) << "new " << k << ": " << v;
}

}  // namespace packed_roster_differs
