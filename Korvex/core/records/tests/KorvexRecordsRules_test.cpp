// Rules every operation of the database layer keeps: one answer when no
// season is open, counters read whole past 2,147,483,647, and the match
// file's change number kept with the statistics.

#include <climits>
#include <functional>
#include <ostream>
#include <string>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/records/KorvexMatchFiles.h"
#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Platform/Format.h"

namespace {

// ---------------------------------------------------------------- no season

struct SNoSeasonCase {
    const char* name;
    std::function<int()> run;  // the operation's answer, 0 for refused
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const SNoSeasonCase& c, std::ostream* os) { *os << c.name; }

class NoSeasonOpen : public ::testing::TestWithParam<SNoSeasonCase> {
protected:
    CScriptedUIService ui;
    // Each case gets a fresh scripted UI, so its messages are counted alone.
    CUIServiceScope scope{ui};
};

TEST_P(NoSeasonOpen, TheOperationIsRefusedWithTheOneMessage) {
    ASSERT_FALSE(GKorvexSeasonDBClient::IsSeasonOpen());
    EXPECT_EQ(GetParam().run(), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kKorvexNoSeasonOpen);
    // The streamed front() is evaluated only when the check fails, when the list is not empty.
    EXPECT_TRUE(ui.exceptions.empty()) << ui.exceptions.front();
}

INSTANTIATE_TEST_SUITE_P(
    Operations, NoSeasonOpen,
    ::testing::Values(
        SNoSeasonCase{"Write", [] { return KorvexWrite([] { return 1; }); }},
        SNoSeasonCase{"AddToStat", [] { return KorvexAddToStat(1, 1, TPlrID(1), "K", 1); }},
        SNoSeasonCase{"GetStat",
                      [] {
                          int64_t v = 0;
                          return KorvexGetStat(1, 1, TPlrID(1), "K", v);
                      }},
        SNoSeasonCase{"ZeroMatchStats", [] { return KorvexZeroMatchStats(nullptr, 1, {"K"}); }},
        SNoSeasonCase{"GetRecord",
                      [] {
                          CKorvexDBTeamRec team(TTmID(1));
                          return team.GetRecord();
                      }},
        SNoSeasonCase{"AddRecord",
                      [] {
                          CKorvexDBTeamRec team;
                          team.LOCATION = "Harbor City";
                          return team.AddRecord();
                      }},
        SNoSeasonCase{"DeleteStats",
                      [] {
                          CKorvexDBCompRec match(1);
                          return match.DeleteStats();
                      }},
        SNoSeasonCase{"GameScores", [] { return CKorvexDBPeriodScoreRec(1, 1).GetRecord(); }},
        SNoSeasonCase{"Roster",
                      [] { return static_cast<int>(CKorvexDBPlayerRec::GetArray(TTmID(1), 0, {}, 0).size()); }},
        SNoSeasonCase{"StatsBeyond", [] { return GKorvexSeasonDBClient::CheckTableHasStatsBeyond(1, "SEASON", 0); }},
        SNoSeasonCase{"Execute", [] { return GKorvexSeasonDBClient::Execute("DELETE FROM SEASON"); }},
        SNoSeasonCase{"OpenMatch", [] { return GKorvexActiveCompClient::OpenComp(1); }},
        SNoSeasonCase{"SetMatchFileChange", [] { return SetMatchFileChange(1, 2); }},
        SNoSeasonCase{"GetMatchFileChange", [] { return GetMatchFileChange(1) == -1 ? 0 : 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- counters

using Counters = SeasonFixture;

TEST_F(Counters, CountsPastTwoBillionReadBackWhole) {
    const TPlrID p = Player(ids.homeTeam);
    ASSERT_EQ(KorvexSetStat(ids.compId, 1, p, "DIG", INT_MAX), 1);
    // INT_MAX plus 2 in game 1 gives 2147483649, past the int range; game 2 holds INT_MAX on its
    // own.
    ASSERT_EQ(KorvexAddToStat(ids.compId, 1, p, "DIG", 2), 1);
    ASSERT_EQ(KorvexAddToStat(ids.compId, 2, p, "DIG", INT_MAX), 1);
    int64_t dig = 0;
    ASSERT_EQ(KorvexGetStat(ids.compId, 1, p, "DIG", dig), 1);
    EXPECT_EQ(dig, 2147483649LL);

    // A caller reading into an int is told, not handed a negative count.
    int narrow = 7;
    // The int overload clears the caller's 7 to 0 and reports the value once, rather than wrapping
    // it.
    EXPECT_EQ(KorvexGetStat(ids.compId, 1, p, "DIG", narrow), 0);
    EXPECT_EQ(narrow, 0);
    EXPECT_EQ(ui.exceptions.size(), 1u);

    // Summed over the games by a report's query.
    CKorvexRecordSet rs(GKorvexSeasonDBClient::GetOpenSeasonName(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    rs.AddField("DIG", eSQLSum);
    rs.AddTable("", "SEASON");
    ASSERT_EQ(rs.OpenBuildString(), 1);
    // The sum covers both games' rows: 2147483649 + INT_MAX.
    EXPECT_EQ(rs.GetFieldValueAsInt("DIG"), 2147483649LL + INT_MAX);

    // Game scores and the crowd of the match record.
    db->ExecuteRaw(Format("UPDATE PERIODS SET SCORE = 3000000000 WHERE COMPID = %lu", ids.compId));
    db->ExecuteRaw(Format("INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (%lu, %lu, 1, 3000000000)",
                          ids.compId, ids.homeTeam));
    CKorvexDBPeriodScoreRec score(ids.compId, 1);
    ASSERT_EQ(score.GetRecord(), 1);
    EXPECT_EQ(score.m_HomeScore, 3000000000LL);
    CKorvexDBPeriodRec row;
    row.COMPID = ids.compId;
    row.TMID = ids.homeTeam;
    row.PERIODNUM = 1;
    ASSERT_EQ(row.GetRecord(), 1);
    EXPECT_EQ(row.SCORE, 3000000000LL);

    CKorvexDBCompRec match(ids.compId);
    ASSERT_EQ(match.GetRecord(), 1);
    match.ATTENDANCE = 3000000000LL;
    ASSERT_EQ(match.SetRecord(), 1);
    CKorvexDBCompRec again(ids.compId);
    ASSERT_EQ(again.GetRecord(), 1);
    EXPECT_EQ(again.ATTENDANCE, 3000000000LL);
}

// A code or game number too large for its field refuses the read rather than
// giving a record with a wrapped value.
TEST_F(Counters, ACodeTooLargeForItsFieldRefusesTheRead) {
    // 4294967301 is 2^32 + 5, so a 32-bit field would read it as 5; the read is refused instead,
    // and the message names the value and the column.
    db->ExecuteRaw(Format("UPDATE COMPETITIONS SET NUMPERIODS = 4294967301 WHERE COMPID = %lu", ids.compId));
    CKorvexDBCompRec match(ids.compId);
    EXPECT_EQ(match.GetRecord(), 0);
    EXPECT_FALSE(match.IsLoaded());
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_NE(ui.exceptions[0].find("4294967301 of NUMPERIODS is out of range"), std::string::npos) << ui.exceptions[0];
}

// ---------------------------------------------------------------- match files

using MatchFiles = SeasonFixture;

TEST_F(MatchFiles, TheChangeNumberIsKeptWithTheActionThatSavedIt) {
    EXPECT_EQ(GetMatchFileChange(ids.compId), 0);  // never saved
    ASSERT_EQ(SetMatchFileChange(ids.compId, 1), 1);
    // 5000000000 is past 32 bits, so this also checks that the value is kept whole.
    ASSERT_EQ(SetMatchFileChange(ids.compId, 5000000000LL), 1);
    EXPECT_EQ(GetMatchFileChange(ids.compId), 5000000000LL);
    EXPECT_EQ(GetMatchFileChange(ids.compId + 1), 0);  // each match its own

    // Written inside an action that fails, it goes back with the action.
    EXPECT_EQ(KorvexWrite([&] {
                  // The change number 6 is written first; the statistic write with a default
                  // TPlrID then fails, so the whole action returns 0 and the 6 is undone.
                  return SetMatchFileChange(ids.compId, 6) && KorvexAddToStat(ids.compId, 1, TPlrID(), "K", 1);
              }),
              0);
    EXPECT_EQ(GetMatchFileChange(ids.compId), 5000000000LL);
    // One row only: the read of the other match created none, and the failed action left none.
    EXPECT_EQ(Scalar("SELECT count(*) FROM MATCHFILES"), 1);
}

}  // namespace
