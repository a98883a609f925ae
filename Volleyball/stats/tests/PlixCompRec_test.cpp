/*
 * Checks CPlixCompRec, the volleyball match record, against the sample season. It covers the
 * record's own columns, games won, the team players' games-played recount, and the upkeep that
 * adds, moves, cuts and deletes PERIODTOTALS rows alongside the players' SEASON rows. MatchRecord
 * builds scores and statistics through the core records and KorvexAddToStat, then reads results
 * back with Scalar and Totals. Some recount tests open the match first, because before OpenComp
 * the recount changes nothing. CFailingWrites forces failures to show that each action is all or
 * nothing and reports through the UI service.
 */
#include "Volleyball/stats/PlixCompRec.h"

#include <vector>

#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/core/testkit/FailingWrites.h"
#include "Platform/Format.h"
#include "Volleyball/stats/PlixConstants.h"
#include "Volleyball/stats/PlixDBPeriodTotRec.h"
#include "Volleyball/stats/testkit/PlixSeasonFixture.h"

namespace {

// Exposes the fold aggregate the core asks for.
class CAggregateProbe : public CPlixCompRec {
public:
    using CPlixCompRec::GetAggregateForField;
};

}  // namespace

class MatchRecord : public PlixSeasonFixture {
protected:
    // Home and visitor scores of games 1, 2, ...
    void AddScores(const std::vector<std::pair<int, int>>& games) {
        // Games are numbered from 1.
        int g = 1;
        for (auto [home, visitor] : games) {
            // Each game gets one PERIODS record per team, holding that team's score.
            for (auto [team, score] : {std::pair{ids.homeTeam, home}, std::pair{ids.visitorTeam, visitor}}) {
                CKorvexDBPeriodRec p;
                p.COMPID = ids.compId;
                p.TMID = team;
                p.PERIODNUM = g;
                p.SCORE = score;
                ASSERT_EQ(p.AddRecord(), 1);
            }
            ++g;
        }
    }
    void SetGames(int games) {
        CPlixCompRec rec = Match();
        rec.NUMPERIODS = games;
        ASSERT_EQ(rec.SetRecord(), 1);
    }
    // As the tests use them, status 0 is final and 1 is in progress; entry mode 0 is match totals
    // and 2 is play by play.
    void SetFlags(int status, int entryMode) {
        CPlixCompRec rec = Match();
        rec.STATUS = status;
        rec.ENTRYMODE = entryMode;
        ASSERT_EQ(rec.SetRecord(), 1);
    }
    void Stat(TPlrID player, int game, const char* column, int amount) {
        // Adds to the stored value, so repeated calls for one cell accumulate.
        ASSERT_EQ(KorvexAddToStat(ids.compId, game, player, column, amount), 1);
    }
    int64_t PlayedOfTeamPlayer(unsigned long team) {
        // Reads PLAYED of the team's team player in game 1; the value stays -1 when the read
        // fails.
        int64_t value = -1;
        KorvexGetStat(ids.compId, 1, TTmID(team).GetTeamPlayer(), "PLAYED", value);
        return value;
    }
    // kills, errors, attempts of a PERIODTOTALS row; -1s when there is none.
    std::vector<int64_t> Totals(unsigned long team, int game) {
        CKorvexStatement st(
            *db,
            "SELECT TEAM_KILLS, TEAM_ERRORS, TEAM_ATTEMPTS FROM PERIODTOTALS WHERE COMPID = ? AND TMID = ? "
            "AND PERIODNUM = ?");
        st.Bind(1, static_cast<int64_t>(ids.compId)).Bind(2, static_cast<int64_t>(team)).Bind(3, game);
        // A missing row returns -1s, which keeps it distinct from a row of zeros.
        if (!st.Step()) return {-1, -1, -1};
        return {st.ColumnInt(0), st.ColumnInt(1), st.ColumnInt(2)};
    }
    unsigned long AddThirdTeam() {
        CKorvexDBTeamRec team;
        team.LOCATION = "Lakeside";
        EXPECT_EQ(team.AddRecord(), 1);
        // Adds a team player numbered TM and three numbered players, giving the move tests targets
        // on the new team.
        for (const char* number : {"TM", "1", "2", "3"}) {
            CKorvexDBPlayerRec p;
            p.TMID = team.GetAutoNumber();
            p.NUMBER = number;
            p.LASTNAME = std::string("Lakeside ") + number;
            EXPECT_EQ(p.AddRecord(), 1);
        }
        return team.GetAutoNumber();
    }
    // The three-game match used by the upkeep tests: home #1 and #2 and
    // visitor #2 attack in every game.
    void PlayThreeGames() {
        SetGames(3);
        AddScores({{25, 20}, {22, 25}, {25, 18}});
        TPlrID h1 = Player(ids.homeTeam, 0), h2 = Player(ids.homeTeam, 1), v2 = Player(ids.visitorTeam, 0);
        // Summed per game, home gets kills g + 3, errors g + 1 and others 4, which gives {4,2,4},
        // {5,3,4}, {6,4,4}. The visitor gets {2g, 0, 10}.
        for (int g = 1; g <= 3; ++g) {
            Stat(h1, g, "K", g + 2);  // 3, 4, 5
            Stat(h1, g, "E", 1);
            Stat(h1, g, "OA", 4);
            Stat(h2, g, "K", 1);
            Stat(h2, g, "E", g);  // 1, 2, 3
            Stat(v2, g, "K", 2 * g);
            Stat(v2, g, "OA", 10);
            Stat(h1, g, "PLAYED", 1);
            // Five rating points and two attempts per game, so 15 and 6 over the match.
            Stat(h1, g, "PTOT", 5);
            Stat(h1, g, "PATT", 2);
        }
        Stat(h1, 1, "STARTED", 1);
        Stat(h1, 2, "STARTED", 1);
        Stat(h2, 2, "STARTED", 1);  // started game 2, not game 1
    }
};

TEST_F(MatchRecord, VolleyballColumnsRoundTrip) {
    CPlixCompRec rec = Match();
    rec.ARENA = "North Gym";
    rec.REFEREE1 = "Pat Quinn";
    rec.TOURNID = 12;
    ASSERT_EQ(rec.SetRecord(), 1);

    CPlixCompRec again = Match();
    EXPECT_EQ(again.ARENA, "North Gym");
    EXPECT_EQ(again.REFEREE1, "Pat Quinn");
    EXPECT_EQ(again.REFEREE2, " ");  // saved empty, stored as one blank
    EXPECT_EQ(again.GetTournamentID(), 12);
    EXPECT_EQ(again.H_TMID, ids.homeTeam);  // the core's columns travel too

    // SetTournamentID writes at once on a record that was read.
    ASSERT_EQ(again.SetTournamentID(40), 1);
    EXPECT_EQ(Scalar("SELECT TOURNID FROM COMPETITIONS"), 40);
    CPlixCompRec bare;
    bare.SetAutoNumber(ids.compId);
    EXPECT_EQ(bare.SetTournamentID(41), 0);  // never read: refused
    EXPECT_EQ(Scalar("SELECT TOURNID FROM COMPETITIONS"), 40);
}

TEST_F(MatchRecord, GamesWon) {
    SetGames(5);
    // Home wins games 1, 3 and 5; the visitor wins games 2 and 4.
    AddScores({{25, 20}, {20, 25}, {25, 23}, {18, 25}, {15, 10}});
    CPlixCompRec rec;
    rec.SetAutoNumber(ids.compId);
    EXPECT_EQ(rec.GetGamesWon(TTmID(ids.homeTeam)), 3);
    EXPECT_EQ(rec.GetGamesWon(TTmID(ids.visitorTeam)), 2);
    // A default team id wins no games.
    EXPECT_EQ(rec.GetGamesWon(TTmID()), 0);
    // A record without a key counts the open match.
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
    CPlixCompRec open;
    EXPECT_EQ(open.GetGamesWon(TTmID(ids.homeTeam)), 3);
    EXPECT_EQ(open.GetAutoNumber(), ids.compId);
}

TEST_F(MatchRecord, TeamGamesPlayedCountsGamesWithAScore) {
    SetGames(5);
    SetFlags(0, 0);  // final, entered as match totals
    // A game counts as played when either side scored, so 0-3 counts and 0-0 does not, which makes
    // four games.
    AddScores({{25, 20}, {20, 25}, {0, 3}, {25, 23}, {0, 0}});
    CPlixCompRec rec;
    rec.SetAutoNumber(ids.compId);
    ASSERT_EQ(rec.UpdateTeamGamesPlayed(), 1);  // not the open match: nothing changes
    EXPECT_EQ(PlayedOfTeamPlayer(ids.homeTeam), 0);
    EXPECT_EQ(Match().NUMPERIODS, 5);

    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
    GKorvexActiveCompClient::SetOpenPeriod(3);
    // On the open match the recount writes PLAYED 4 for both team players, cuts NUMPERIODS to 4
    // and writes only into game 1, while the open period stays at 3.
    ASSERT_EQ(rec.UpdateTeamGamesPlayed(), 1);
    EXPECT_EQ(PlayedOfTeamPlayer(ids.homeTeam), 4);
    EXPECT_EQ(PlayedOfTeamPlayer(ids.visitorTeam), 4);
    EXPECT_EQ(Match().NUMPERIODS, 4);
    EXPECT_EQ(GKorvexActiveCompClient::GetOpenPeriod(), 3);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON WHERE PERIODNUM <> 1"), 0);

    // No game open before: none open after.
    GKorvexActiveCompClient::SetOpenPeriod(0);
    ASSERT_EQ(rec.UpdateTeamGamesPlayed(), 1);
    EXPECT_EQ(GKorvexActiveCompClient::GetOpenPeriod(), 0);
}

TEST_F(MatchRecord, TeamGamesPlayedFollowsStatusAndEntryMode) {
    SetGames(5);
    AddScores({{25, 20}, {20, 25}});
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
    CPlixCompRec rec;
    rec.SetAutoNumber(ids.compId);

    SetFlags(1, 0);  // still in progress: left alone
    ASSERT_EQ(rec.UpdateTeamGamesPlayed(), 1);
    EXPECT_EQ(PlayedOfTeamPlayer(ids.homeTeam), 0);

    SetFlags(0, 2);  // final, entered play by play: over in two games of five
    ASSERT_EQ(rec.UpdateTeamGamesPlayed(), 1);
    EXPECT_EQ(PlayedOfTeamPlayer(ids.homeTeam), 2);
    EXPECT_EQ(Match().NUMPERIODS, 2);
}

// The recount is one action: when saving the game count fails, the team
// players' counts go back too, and the caller hears of it.
TEST_F(MatchRecord, ARecountThatFailsChangesNothingAndSaysSo) {
    SetGames(5);
    SetFlags(0, 0);
    AddScores({{25, 20}, {20, 25}, {25, 23}});
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
    CPlixCompRec rec;
    rec.SetAutoNumber(ids.compId);
    {
        CFailingWrites stuck(*db, "COMPETITIONS", CFailingWrites::kUpdate, "NUMPERIODS");
        EXPECT_EQ(rec.UpdateTeamGamesPlayed(), 0);
    }
    // The failure is reported once through the UI service.
    EXPECT_EQ(ui.exceptions.size(), 1u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON"), 0);  // the team players' counts went back
    EXPECT_EQ(Match().NUMPERIODS, 5);

    // With the write working again, the same call succeeds with three scored games.
    ASSERT_EQ(rec.UpdateTeamGamesPlayed(), 1);
    EXPECT_EQ(PlayedOfTeamPlayer(ids.homeTeam), 3);
    EXPECT_EQ(Match().NUMPERIODS, 3);
}

TEST_F(MatchRecord, AddingTotalsRowsKeepsTheExistingOnes) {
    SetGames(3);
    for (unsigned long team : {ids.homeTeam, ids.visitorTeam}) {
        // Game 1 rows already exist for each team, with kills 11.
        CPlixDBPeriodTotRec rec(ids.compId, team, 1);
        rec.TEAM_KILLS = 11;
        ASSERT_EQ(rec.AddRecord(), 1);
    }
    CPlixCompRec rec = Match();
    // Only the four missing rows are added, for games 2 and 3 of both teams, all zero. The
    // existing kills are kept, summing to 22.
    ASSERT_EQ(rec.AddPeriodTotalRecs(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PERIODTOTALS"), 6);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PERIODTOTALS WHERE PERIODNUM > 1 AND TEAM_KILLS = 0 AND TEAM_ERRORS = 0 "
                     "AND TEAM_ATTEMPTS = 0"),
              4);
    EXPECT_EQ(Scalar("SELECT SUM(TEAM_KILLS) FROM PERIODTOTALS WHERE PERIODNUM = 1"), 22);
    ASSERT_EQ(rec.AddPeriodTotalRecs(), 1);  // nothing missing, nothing added
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PERIODTOTALS"), 6);

    // DeletePeriodTotalRecs removes every totals row of the match.
    ASSERT_EQ(rec.DeletePeriodTotalRecs(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PERIODTOTALS"), 0);
}

TEST_F(MatchRecord, ThreeGameMatchTotalsAddedMovedToGameOneAndCut) {
    PlayThreeGames();
    CPlixCompRec rec = Match();
    // Two teams times three games gives six rows.
    ASSERT_EQ(rec.AddPeriodTotalRecs(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PERIODTOTALS"), 6);

    ASSERT_EQ(rec.MoveStatsToFirstPeriod(), 1);
    // Each game keeps its team attack totals: kills, errors, other attempts.
    EXPECT_EQ(Totals(ids.homeTeam, 1), (std::vector<int64_t>{4, 2, 4}));
    EXPECT_EQ(Totals(ids.homeTeam, 2), (std::vector<int64_t>{5, 3, 4}));
    EXPECT_EQ(Totals(ids.homeTeam, 3), (std::vector<int64_t>{6, 4, 4}));
    EXPECT_EQ(Totals(ids.visitorTeam, 3), (std::vector<int64_t>{6, 0, 10}));
    // The players' statistics now sit in game 1 only.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON WHERE PERIODNUM <> 1"), 0);
    TPlrID h1 = Player(ids.homeTeam, 0), h2 = Player(ids.homeTeam, 1);
    int k = 0, played = 0, started = 0, ptot = -1, h2started = -1;
    KorvexGetStat(ids.compId, 1, h1, "K", k);
    KorvexGetStat(ids.compId, 1, h1, "PLAYED", played);
    KorvexGetStat(ids.compId, 1, h1, "STARTED", started);
    KorvexGetStat(ids.compId, 1, h1, "PTOT", ptot);
    KorvexGetStat(ids.compId, 1, h2, "STARTED", h2started);
    // Kills are 3 + 4 + 5 = 12, and PLAYED is 1 + 1 + 1 = 3.
    EXPECT_EQ(k, 12);
    EXPECT_EQ(played, 3);
    EXPECT_EQ(started, 1);    // a start counts once per match, in game 1
    EXPECT_EQ(h2started, 0);  // started game 2 only
    EXPECT_EQ(ptot, 15);      // the pass ratings' points of the three games

    EXPECT_EQ(rec.CheckCompHasStatsBeyond(1), 1);  // the totals rows of games 2 and 3
    // Cutting at game 1 removes the later totals rows and scores but keeps game 1's totals row.
    ASSERT_EQ(rec.DeleteStatsBeyond(1), 1);
    EXPECT_EQ(rec.CheckCompHasStatsBeyond(1), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PERIODTOTALS"), 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PERIODS WHERE PERIODNUM > 1"), 0);
    EXPECT_EQ(Totals(ids.homeTeam, 1), (std::vector<int64_t>{4, 2, 4}));
}

TEST_F(MatchRecord, MovingToGameOneAddsMissingTotalsRows) {
    PlayThreeGames();  // entered game by game: no totals rows yet
    ASSERT_EQ(Scalar("SELECT COUNT(*) FROM PERIODTOTALS"), 0);
    CPlixCompRec rec = Match();
    ASSERT_EQ(rec.MoveStatsToFirstPeriod(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PERIODTOTALS"), 6);
    EXPECT_EQ(Totals(ids.homeTeam, 2), (std::vector<int64_t>{5, 3, 4}));
    // Visitor game 1: kills 2, no errors and 10 other attempts, computed from the players'
    // statistics.
    EXPECT_EQ(Totals(ids.visitorTeam, 1), (std::vector<int64_t>{2, 0, 10}));
}

TEST_F(MatchRecord, MovingToGameOneWithoutStatisticsMovesNothing) {
    SetGames(2);
    CPlixCompRec rec = Match();
    // With nothing to move, the call returns 0 without reporting an exception.
    EXPECT_EQ(rec.MoveStatsToFirstPeriod(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PERIODTOTALS"), 0);
    EXPECT_TRUE(ui.exceptions.empty());
}

TEST_F(MatchRecord, MovingToGameOneIsAllOrNothing) {
    PlayThreeGames();
    Stat(Player(ids.homeTeam, 0), 2, "K", 40000);  // a game total the column cannot hold
    CPlixCompRec rec = Match();
    // The whole move fails: one exception, no totals rows, and game 3 still holds its three
    // players' rows.
    EXPECT_EQ(rec.MoveStatsToFirstPeriod(), 0);
    EXPECT_EQ(ui.exceptions.size(), 1u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PERIODTOTALS"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON WHERE PERIODNUM = 3"), 3);
}

TEST_F(MatchRecord, DeletingStatisticsClearsTotalsAndTheGameCount) {
    PlayThreeGames();
    CPlixCompRec rec = Match();
    ASSERT_EQ(rec.AddPeriodTotalRecs(), 1);
    // DeleteStats clears all three tables and the game count, both in the database and in the
    // record in memory.
    ASSERT_EQ(rec.DeleteStats(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PERIODTOTALS"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PERIODS"), 0);
    EXPECT_EQ(Match().NUMPERIODS, 0);
    EXPECT_EQ(rec.NUMPERIODS, 0);
}

TEST_F(MatchRecord, OneTeamsStatisticsDeleted) {
    PlayThreeGames();
    CPlixCompRec rec = Match();
    ASSERT_EQ(rec.AddPeriodTotalRecs(), 1);
    // Deleting the home side's statistics leaves the visitor's three totals rows.
    ASSERT_EQ(rec.OneTeamsStatsDelete(ids.homeTeam), 1);
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM PERIODTOTALS WHERE TMID = %lu", ids.homeTeam)), 0);
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM PERIODTOTALS WHERE TMID = %lu", ids.visitorTeam)), 3);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON"), 3);  // the visitor's player, three games
}

TEST_F(MatchRecord, MovingOneTeamsStatisticsMovesEveryTableTheSameWay) {
    PlayThreeGames();
    CPlixCompRec rec = Match();
    ASSERT_EQ(rec.MoveStatsToFirstPeriod(), 1);
    unsigned long lakeside = AddThirdTeam();
    // After the move to game 1, the home side's SEASON, PERIODS and PERIODTOTALS rows go to the
    // new team.
    ASSERT_EQ(rec.OneTeamsStatsMove(ids.homeTeam, lakeside), 1);

    // Home #1 and #2 hand their rows to Lakeside #1 and #2.
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE r.TMID = %lu",
                            ids.homeTeam)),
              0);
    // The home players' kills total 12 + 3 = 15.
    EXPECT_EQ(Scalar(Format("SELECT SUM(s.K) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE r.TMID = %lu",
                            lakeside)),
              15);
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM PERIODS WHERE TMID = %lu", lakeside)), 3);
    EXPECT_EQ(Totals(lakeside, 2), (std::vector<int64_t>{5, 3, 4}));
    EXPECT_EQ(Totals(ids.homeTeam, 2), (std::vector<int64_t>{-1, -1, -1}));
    EXPECT_EQ(Totals(ids.visitorTeam, 2), (std::vector<int64_t>{4, 0, 10}));  // the other side untouched
}

TEST_F(MatchRecord, AFailedTeamMoveChangesNoTable) {
    PlayThreeGames();
    CPlixCompRec rec = Match();
    ASSERT_EQ(rec.MoveStatsToFirstPeriod(), 1);
    unsigned long lakeside = AddThirdTeam();
    // This game 3 totals row for Lakeside clashes with the home row being moved.
    CPlixDBPeriodTotRec clash(ids.compId, lakeside, 3);  // the new team already has a game-3 row
    ASSERT_EQ(clash.AddRecord(), 1);

    // The move is refused as a whole: the home SEASON rows (two players in game 1), the three
    // scores and the totals all stay put.
    EXPECT_EQ(rec.OneTeamsStatsMove(ids.homeTeam, lakeside), 0);
    EXPECT_EQ(ui.exceptions.size(), 1u);
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE r.TMID = %lu",
                            ids.homeTeam)),
              2);
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM PERIODS WHERE TMID = %lu", ids.homeTeam)), 3);
    EXPECT_EQ(Totals(ids.homeTeam, 1), (std::vector<int64_t>{4, 2, 4}));
}

// Aggregates that fold a match's games into one row.
TEST(MatchRecordFold, AggregatesForGameOne) {
    CAggregateProbe rec;
    // STARTED counts 1 only for game 1 with a positive value, so a start in game 2 alone counts 0.
    EXPECT_EQ(rec.GetAggregateForField("STARTED"), "SUM(IIF(PERIODNUM = 1 and STARTED>0, 1, 0)) AS COMPSTARTED");
    // One name for matches started, the one the career export reads.
    EXPECT_STREQ(MatchesStartedAlias, "COMPSTARTED");
    // INGAME folds to the constant 0.
    EXPECT_EQ(rec.GetAggregateForField("INGAME"), "0");
    for (const char* rating : {"P1", "P2", "P3", "PTOT", "PATT"})
        EXPECT_EQ(rec.GetAggregateForField(rating), std::string("SUM(") + rating + ")") << rating;
    // Other statistics are summed.
    EXPECT_EQ(rec.GetAggregateForField("K"), "SUM(K)");
}
