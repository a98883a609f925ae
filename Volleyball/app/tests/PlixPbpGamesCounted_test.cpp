// A match scored play by play that ends before the number of games it was
// made with (the match dialog's five, a match won 3-0) is a match of the
// games it had wherever the season counts its sets: the match highs name
// it by those sets once Match Finished is chosen, as Rebuild Stats and the
// line score have it.

#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"

namespace pbp_games_counted {

class PbpGamesCounted : public ScorerAtWindow {
protected:
    // The match as the match dialog makes it: five games.
    void BeforeStart() override {
        ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason(kSeason), 1);
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                            "UPDATE COMPETITIONS SET NUMPERIODS = 5 WHERE COMPID = ?");
        st.Bind(1, static_cast<int64_t>(ids.compId)).Run();
        GKorvexSeasonDBClient::CloseSeason();
    }
    // The home team's kills list of all matches in Team High, printed from
    // File > Print Season...: its one row's label ends in the sets.
    std::string KillsHighSets() {
        const figure_places::TPages pages = figure_places::PrintSeason([this] { Menu(ID_FILE_PRINT_SEASON); }, kSeason,
                                                                       ids.compId, {ids.homeTeam}, {kReportTeamHigh});
        auto lists = figure_places::HighLists(figure_places::PageOf(pages, kReportTeamHigh, ids.homeTeam), "KILLS");
        const auto& all = lists["KILLS (K-E-TA)"];
        if (all.size() != 1) return "rows: " + testing::PrintToString(lists);
        const std::string& value = all[0][0];
        return value.size() < 4 ? value : value.substr(value.size() - 4);
    }
};

TEST_F(PbpGamesCounted, AMatchWonThreeNilIsAMatchOfThreeSetsOnceFinished) {
    ShowWindow();
    TypeLineups();
    // The visitors serve, and home takes the serve back with a kill (for
    // the kills list to name the match); then home scores on its serve.
    ChooseServingTeam(false);
    ServeReceived(Court(home)[2]);
    Kill(Court(home)[1]);
    PointsTo(1, home, 25);
    for (int game = 2; game <= 3; ++game) {
        NextGame(true);
        PointsTo(game, home, 25);
    }
    Menu(ID_GAME_MATCH_FINISHED);
    ASSERT_TRUE(GKorvexActiveCompClient::IsCompFinished());
    EXPECT_EQ(LineCell(home, 6), "3");
    EXPECT_EQ(LineCell(visitor, 6), "0");
    EXPECT_EQ(KillsHighSets(), "3set") << "finished";

    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_REBUILD_STATS);
    ui.answers.clear();
    EXPECT_EQ(KillsHighSets(), "3set") << "after Rebuild Stats";
}

}  // namespace pbp_games_counted
