#include "Korvex/core/records/KorvexStatCells.h"

#include <cstdint>
#include <string>

#include "Korvex/core/pbp/KorvexStatBatch.h"
#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/testkit/SeasonFixture.h"

using StatCells = SeasonFixture;

TEST_F(StatCells, AddCreatesTheRowThenAccumulates) {
    TPlrID p = Player(ids.homeTeam);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON"), 0);
    ASSERT_EQ(KorvexAddToStat(ids.compId, 2, p, "K", 1), 1);
    ASSERT_EQ(KorvexAddToStat(ids.compId, 2, p, "k", 1), 1);  // column names compare without case
    ASSERT_EQ(KorvexAddToStat(ids.compId, 2, p, "K", -1), 1);
    ASSERT_EQ(KorvexSetStat(ids.compId, 2, p, "PLAYED", 1), 1);
    ASSERT_EQ(KorvexSetStat(ids.compId, 2, p, "PLAYED", 1), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON"), 1);
    EXPECT_EQ(Scalar("SELECT K FROM SEASON WHERE PERIODNUM = 2"), 1);
    EXPECT_EQ(Scalar("SELECT PLAYED FROM SEASON WHERE PERIODNUM = 2"), 1);
    EXPECT_EQ(Scalar("SELECT E FROM SEASON WHERE PERIODNUM = 2"), 0);  // other counters start at 0
    int v = -1;
    EXPECT_EQ(KorvexGetStat(ids.compId, 3, p, "K", v), 0);
    EXPECT_EQ(v, 0);
}

TEST_F(StatCells, UnknownColumnsAreRefusedBeforeAnySql) {
    TPlrID p = Player(ids.homeTeam);
    for (const char* bad : {"NOPE", "PLRID", "K\" = 1; DROP TABLE SEASON; --", "LASTNAME"}) {
        EXPECT_EQ(KorvexAddToStat(ids.compId, 1, p, bad, 1), 0) << bad;
        EXPECT_FALSE(IsSeasonStatColumn(bad)) << bad;
    }
    EXPECT_EQ(ui.exceptions.size(), 4u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON"), 0);
    EXPECT_EQ(KorvexAddToStat(ids.compId, 1, TPlrID(), "K", 1), 0);  // nobody to credit
    EXPECT_EQ(KorvexAddToStat(ids.compId, 0, p, "K", 1), 0);         // no game
}

TEST_F(StatCells, AFailedWriteRollsBackTheWholePlay) {
    TPlrID p = Player(ids.homeTeam);
    {
        CKorvexTransaction tx(*db);
        ASSERT_EQ(KorvexAddToStat(ids.compId, 1, p, "K", 1), 1);
        ASSERT_EQ(KorvexAddToStat(ids.compId, 1, p, "ASSIST", 1), 1);
        ASSERT_EQ(KorvexAddToStat(ids.compId, 1, p, "NOT_A_COLUMN", 1), 0);
        // the caller sees the 0 and does not commit
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON"), 0);
    EXPECT_EQ(db->TransactionDepth(), 0);
}

// A counter at either end of its range is not moved past it: the add is
// refused and reported like any failed write, written one by one or through
// a play's batch, and the count keeps its value.
TEST_F(StatCells, AnAddThatWouldOverflowIsRefused) {
    const TPlrID p = Player(ids.homeTeam);
    const unsigned long player = p.GetValue();
    auto stored = [&] {
        return Scalar("SELECT K FROM SEASON WHERE PERIODNUM = 1 AND PLRID = " + std::to_string(player));
    };
    ASSERT_EQ(KorvexSetStat(ids.compId, 1, p, "K", 0), 1);
    const struct {
        int64_t start;
        int amount;
    } cases[] = {{INT64_MAX, 1}, {INT64_MAX - 2, 3}, {INT64_MIN, -1}, {INT64_MIN + 1, -2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.amount));
        db->ExecuteRaw("UPDATE SEASON SET K = " +
                       (c.start == INT64_MIN ? std::string("-9223372036854775807 - 1") : std::to_string(c.start)));
        ui.exceptions.clear();
        EXPECT_EQ(KorvexAddToStat(ids.compId, 1, p, "K", c.amount), 0);
        EXPECT_EQ(stored(), c.start);
        ASSERT_EQ(ui.exceptions.size(), 1u);
        EXPECT_NE(ui.exceptions[0].find("K count"), std::string::npos) << ui.exceptions[0];

        ui.exceptions.clear();
        // A batch checks the row's cells together: the cell that would
        // leave the range is found among others of its row.
        const int wrote = KorvexWrite([&] {
            CKorvexStatBatch batch;
            if (!KorvexCreditAdd(ids.compId, 1, p, "E", 1) || !KorvexCreditAdd(ids.compId, 1, p, "K", c.amount) ||
                !KorvexCreditAdd(ids.compId, 1, p, "DIG", 1))
                return 0;
            return batch.Write();
        });
        EXPECT_EQ(wrote, 0);
        EXPECT_EQ(stored(), c.start);
        ASSERT_EQ(ui.exceptions.size(), 1u);
        EXPECT_NE(ui.exceptions[0].find("K count"), std::string::npos) << ui.exceptions[0];
    }
    // Up to the end of the range is a count like any other.
    db->ExecuteRaw("UPDATE SEASON SET K = 9223372036854775806");
    EXPECT_EQ(KorvexAddToStat(ids.compId, 1, p, "K", 1), 1);
    EXPECT_EQ(stored(), INT64_MAX);
    EXPECT_EQ(db->TransactionDepth(), 0);
}

TEST_F(StatCells, SingleStatAddressesTheOpenGameOfTheOpenMatch) {
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
    GKorvexActiveCompClient::SetOpenPeriod(3);
    TPlrID p = Player(ids.visitorTeam);
    CKorvexDBSeasonSingleStat ingame("INGAME", 1);
    ASSERT_EQ(ingame.SetStat(p, 1), 1);
    int v = 0;
    ASSERT_EQ(CKorvexDBSeasonSingleStat("INGAME", 0).GetStat(p, v), 1);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(Scalar("SELECT PERIODNUM FROM SEASON WHERE INGAME = 1"), 3);
}

TEST_F(StatCells, ActiveMatchTeamsAndStatus) {
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
    EXPECT_EQ(GActiveTeam::GetActiveTMID(), TTmID(ids.homeTeam));
    GActiveTeam::ToggleActiveTeam();
    EXPECT_EQ(GActiveTeam::GetActiveTMID(), TTmID(ids.visitorTeam));
    EXPECT_EQ(GActiveTeam::GetCompetitor(TTmID(ids.visitorTeam)), TTmID(ids.homeTeam));
    EXPECT_FALSE(GActiveTeam::GetCompetitor(TTmID(99)).IsValid());
    EXPECT_FALSE(GKorvexActiveCompClient::IsCompFinished());
    ASSERT_EQ(GKorvexActiveCompClient::SetStatusAndSaveRecord(0), 1);
    EXPECT_TRUE(GKorvexActiveCompClient::IsCompFinished());
    EXPECT_EQ(Scalar("SELECT STATUS FROM COMPETITIONS WHERE COMPID = 1"), 0);
    EXPECT_EQ(GKorvexActiveCompClient::OpenComp(777), 0);
    EXPECT_FALSE(GKorvexActiveCompClient::IsCompOpen());
}
