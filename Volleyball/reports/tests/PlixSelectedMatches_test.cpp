#include "Volleyball/reports/PlixSelectedMatches.h"

#include <gtest/gtest.h>

#include <tuple>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Volleyball/reports/PlixPrintOut.h"
#include "Volleyball/reports/testkit/PlixReportSeason.h"

namespace {

class SelectedMatchesTest : public PlixReportSeason {};

// Every match answers, for both sides and for a team not in it, what its
// record read from the database answers; the match in progress has no
// result yet.
TEST_F(SelectedMatchesTest, AnswersAsTheMatchRecordDoes) {
    CPlixSelectedMatches cache;
    cache.Select(kSeason, ids.matches);
    const auto matches = cache.Matches();
    ASSERT_EQ(matches.size(), ids.matches.size());
    std::string lastDate;
    for (const CPlixSelectedMatches::SMatch* m : matches) {
        EXPECT_LE(lastDate, m->rec.DATE);
        lastDate = m->rec.DATE;
        CPlixCompRec rec;
        rec.SetAutoNumber(m->Id());
        ASSERT_TRUE(rec.GetRecord());
        EXPECT_EQ(m->rec.ARENA, rec.ARENA);
        EXPECT_EQ(m->homeShort, TTmID(rec.H_TMID).GetShortName());
        EXPECT_EQ(m->visitorShort, TTmID(rec.V_TMID).GetShortName());
        const unsigned long outsider =
            rec.H_TMID == ids.teams[0] || rec.V_TMID == ids.teams[0] ? ids.teams[1] : ids.teams[0];
        for (unsigned long team : {rec.H_TMID, rec.V_TMID, outsider}) {
            std::string cached, read;
            const char result = m->GetScoreWinLoss(TTmID(team), cached);
            if (m->InProgress()) {
                // One set each, the third under way at 14-12: no result, the
                // finished sets' score.
                EXPECT_EQ(result, ' ');
                EXPECT_EQ(cached, team == outsider ? "" : "1-1");
                continue;
            }
            EXPECT_EQ(result, rec.GetScoreWinLoss(team, read)) << m->Id();
            // A forfeit counts the three games the forfeit gives its winner
            // (both were stopped before a side had them).
            if (m->rec.FORFEIT != 0 && team != outsider)
                read = (m->rec.FORFEIT == 1) == (team == rec.V_TMID) ? "3-0" : "0-3";
            EXPECT_EQ(cached, read) << m->Id();
            EXPECT_EQ(m->Involves(TTmID(team)), team != outsider);
        }
        EXPECT_EQ(cache.Find(m->Id()), m);
        // Read alone, as a report of one match reads it: the same match.
        CPlixSelectedMatches one;
        one.Select(kSeason, ids.matches);
        const CPlixSelectedMatches::SMatch* alone = one.Find(m->Id());
        ASSERT_NE(alone, nullptr);
        EXPECT_EQ(alone->rec.DATE, m->rec.DATE);
        EXPECT_EQ(alone->rec.ARENA, m->rec.ARENA);
        EXPECT_EQ(alone->homeShort, m->homeShort);
        ASSERT_EQ(alone->scores.size(), m->scores.size()) << m->Id();
        for (size_t i = 0; i < m->scores.size(); ++i) {
            EXPECT_EQ(alone->scores[i].team, m->scores[i].team);
            EXPECT_EQ(alone->scores[i].game, m->scores[i].game);
            EXPECT_EQ(alone->scores[i].score, m->scores[i].score);
        }
    }
    EXPECT_EQ(cache.Find(999999), nullptr);
    CPlixSelectedMatches none;
    none.Select(kSeason, {});
    EXPECT_TRUE(none.Matches().empty());
    EXPECT_TRUE(none.TeamMatches(TTmID(ids.teams[4])).empty());
}

// A team's matches are read first; asking for all of them later reads the
// others, and what was handed out before stays where it was.
TEST_F(SelectedMatchesTest, TeamMatchesFirstThenTheRest) {
    const std::vector<unsigned long> some(ids.matches.begin(), ids.matches.begin() + 30);
    CPlixSelectedMatches cache;
    cache.Select(kSeason, some);
    const unsigned long team = ids.teams[4];
    const auto own = cache.TeamMatches(TTmID(team));
    const std::string t = std::to_string(team);
    std::string list;
    for (unsigned long id : some) list += (list.empty() ? "" : ",") + std::to_string(id);
    EXPECT_EQ(static_cast<int64_t>(own.size()), Scalar("SELECT COUNT(*) FROM COMPETITIONS WHERE (H_TMID = " + t +
                                                       " OR V_TMID = " + t + ") AND COMPID IN (" + list + ")"));
    ASSERT_FALSE(own.empty());
    const std::string arena = own[0]->rec.ARENA;
    const auto all = cache.Matches();
    EXPECT_EQ(all.size(), some.size());
    EXPECT_EQ(own[0]->rec.ARENA, arena);
    EXPECT_NE(std::find(all.begin(), all.end(), own[0]), all.end());
    EXPECT_EQ(cache.TeamMatches(TTmID(team)), own);
    // A match outside the selection is not one of them.
    EXPECT_EQ(cache.Find(ids.matches.back()), nullptr);
}

// A team's matches of a selection of every other match hold each column as
// the match record reads it, the short names as TEAMS holds them (one of
// them none, one missing) and every score row, by game then team, a game
// outside the match's included.
TEST_F(SelectedMatchesTest, TeamMatchesHoldTheStoredColumnsAndScores) {
    Db().ExecuteRaw(
        "UPDATE COMPETITIONS SET CITY = 'City ' || COMPID, STATE = 'S' || (COMPID % 5), NOTES = 'Note ' || COMPID, "
        "REFEREE1 = 'First ' || COMPID, REFEREE2 = 'Second ' || COMPID, TOURNID = COMPID % 7, "
        "NIGHTGAME = COMPID % 2, ENDTIME = '1899-12-30 21:' || (10 + COMPID % 50) || ':00', "
        "TICKETSSOLD = COMPID");
    Db().ExecuteRaw("UPDATE TEAMS SET TEAMSHORT = NULL WHERE TMID = " + std::to_string(ids.teams[5]));
    Db().ExecuteRaw("UPDATE TEAMS SET TEAMSHORT = '' WHERE TMID = " + std::to_string(ids.teams[6]));
    std::vector<unsigned long> some;
    for (size_t i = 0; i < ids.matches.size(); i += 2) some.push_back(ids.matches[i]);
    for (unsigned long id : some)
        Db().ExecuteRaw(
            "INSERT OR IGNORE INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) SELECT COMPID, H_TMID, 0, 3 "
            "FROM COMPETITIONS WHERE COMPID = " +
            std::to_string(id));
    std::string list;
    for (unsigned long id : some) list += (list.empty() ? "" : ",") + std::to_string(id);
    for (unsigned long team : {ids.teams[3], ids.teams[5], ids.teams[6], ids.teams[17], ids.teams[19]}) {
        SCOPED_TRACE(team);
        CPlixSelectedMatches cache;
        cache.Select(kSeason, some);
        const auto own = cache.TeamMatches(TTmID(team));
        const std::string t = std::to_string(team);
        CKorvexStatement raw(Db(), "SELECT COMPID FROM COMPETITIONS WHERE (H_TMID = " + t + " OR V_TMID = " + t +
                                       ") AND COMPID IN (" + list + ") ORDER BY DATE, COMPID");
        std::vector<unsigned long> want, got;
        while (raw.Step()) want.push_back(static_cast<unsigned long>(raw.ColumnInt(0)));
        for (const CPlixSelectedMatches::SMatch* m : own) got.push_back(m->Id());
        ASSERT_EQ(got, want);
        for (const CPlixSelectedMatches::SMatch* m : own) {
            CPlixCompRec rec;
            rec.SetAutoNumber(m->Id());
            ASSERT_TRUE(rec.GetRecord());
            const CPlixCompRec& r = m->rec;
            EXPECT_EQ(std::tie(r.V_TMID, r.H_TMID, r.DATE, r.STARTTIME, r.ENDTIME, r.ATTENDANCE, r.STATUS, r.ENTRYMODE,
                               r.COMPTYPEID, r.LOCATION, r.NIGHTGAME, r.NUMPERIODS, r.FORFEIT),
                      std::tie(rec.V_TMID, rec.H_TMID, rec.DATE, rec.STARTTIME, rec.ENDTIME, rec.ATTENDANCE, rec.STATUS,
                               rec.ENTRYMODE, rec.COMPTYPEID, rec.LOCATION, rec.NIGHTGAME, rec.NUMPERIODS, rec.FORFEIT))
                << m->Id();
            EXPECT_EQ(std::tie(r.HOMERECORD, r.VISITORRECORD, r.CITY, r.STATE, r.NOTES, r.TOURNID, r.REFEREE1,
                               r.REFEREE2, r.ARENA),
                      std::tie(rec.HOMERECORD, rec.VISITORRECORD, rec.CITY, rec.STATE, rec.NOTES, rec.TOURNID,
                               rec.REFEREE1, rec.REFEREE2, rec.ARENA))
                << m->Id();
            for (const auto& [side, shown] :
                 {std::pair(r.H_TMID, &m->homeShort), std::pair(r.V_TMID, &m->visitorShort)}) {
                CKorvexStatement name(Db(),
                                      "SELECT IFNULL(TEAMSHORT, '') FROM TEAMS WHERE TMID = " + std::to_string(side));
                ASSERT_TRUE(name.Step());
                EXPECT_EQ(*shown, name.ColumnText(0)) << m->Id();
            }
            CKorvexStatement scores(Db(), "SELECT TMID, PERIODNUM, SCORE FROM PERIODS WHERE COMPID = " +
                                              std::to_string(m->Id()) + " ORDER BY PERIODNUM, TMID");
            size_t i = 0;
            for (; scores.Step(); ++i) {
                ASSERT_LT(i, m->scores.size()) << m->Id();
                EXPECT_EQ(m->scores[i].team, static_cast<unsigned long>(scores.ColumnInt(0))) << m->Id();
                EXPECT_EQ(m->scores[i].game, scores.ColumnInt(1)) << m->Id();
                EXPECT_EQ(m->scores[i].score, scores.ColumnInt(2)) << m->Id();
            }
            EXPECT_EQ(i, m->scores.size()) << m->Id();
        }
    }
}

// A match in progress wins only the games finished by the season's rules (a
// two-point lead at the game's target), has no result, and has played every
// game begun, the one under way included.
TEST(SelectedMatches, AMatchInProgressWinsItsFinishedGamesAndPlaysEveryGameBegun) {
    CPlixSelectedMatches::SMatch m;
    m.rec.H_TMID = 1;
    m.rec.V_TMID = 2;
    m.rec.NUMPERIODS = 5;
    m.rules.ptsNonDeciding = 25;
    m.rules.ptsDeciding = 15;
    m.scores = {{1, 1, 20}, {2, 1, 25}, {1, 2, 26}, {2, 2, 24}, {1, 3, 25}, {2, 3, 24}};
    int64_t own = 0, other = 0;
    std::string score;
    for (int status : {0, 1}) {
        SCOPED_TRACE(status);
        m.rec.STATUS = status;
        const bool playing = status == 1;
        EXPECT_EQ(m.InProgress(), playing);
        EXPECT_EQ(m.GetScoreWinLoss(TTmID(1), score), playing ? ' ' : 'W');
        EXPECT_EQ(score, playing ? "1-1" : "2-1");
        EXPECT_EQ(m.GamesPlayed(), 3);
        EXPECT_EQ(m.GetGame(TTmID(1), 3, own, other), !playing);  // 25-24 is no finished game
    }
    // The deciding game is played to its own target; a forfeit decides.
    m.scores.insert(m.scores.end(), {{1, 5, 15}, {2, 5, 13}});
    EXPECT_TRUE(m.GetGame(TTmID(1), 5, own, other));
    m.rec.FORFEIT = 2;
    EXPECT_FALSE(m.InProgress());
    EXPECT_EQ(m.GetScoreWinLoss(TTmID(1), score), 'W');
}

// Score lists place each game by its number and leave out games outside 1
// to 5; a game one side has no row for reads 0.
TEST(SelectedMatches, ScoreListsPlaceGamesByNumber) {
    CPlixSelectedMatches::SMatch m;
    m.rec.H_TMID = 1;
    m.rec.V_TMID = 2;
    m.scores = {{1, 1, 25}, {2, 1, 20}, {1, 3, 25}, {2, 3, 23}, {1, 0, 9}, {2, 7, 9}, {1, 12, 99}, {2, 4, 11}};
    TPlixGameScores own, other;
    m.GetScoreLists(TTmID(1), own, other);
    EXPECT_EQ(own, (TPlixGameScores{25, 0, 25}));
    EXPECT_EQ(other, (TPlixGameScores{20, 0, 23, 11}));
}

// The report base reads the matches once per export: a change between two
// exports is seen by the second.
TEST_F(SelectedMatchesTest, EachExportReadsTheMatchesAgain) {
    class CReport : public CPlixPrintOut {
    public:
        CReport() : CPlixPrintOut(304) {}
    } report;
    const unsigned long match = ids.matches[5];
    ASSERT_EQ(report.ExportFile(0, TTmID()), 1);
    ASSERT_NE(report.SelectedMatches().Find(match), nullptr);
    const int64_t before = report.SelectedMatches().Find(match)->rec.ATTENDANCE;
    Db().ExecuteRaw("UPDATE COMPETITIONS SET ATTENDANCE = ATTENDANCE + 7 WHERE COMPID = " + std::to_string(match));
    EXPECT_EQ(report.SelectedMatches().Find(match)->rec.ATTENDANCE, before);  // the same export
    ASSERT_EQ(report.ExportFile(0, TTmID()), 1);
    EXPECT_EQ(report.SelectedMatches().Find(match)->rec.ATTENDANCE, before + 7);
}

}  // namespace
