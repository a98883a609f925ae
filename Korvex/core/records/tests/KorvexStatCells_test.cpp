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
    ASSERT_EQ(GKorvexActiveCompClient::SetStatusAndSaveRecord(eCompFinished), 1);
    EXPECT_TRUE(GKorvexActiveCompClient::IsCompFinished());
    EXPECT_EQ(Scalar("SELECT STATUS FROM COMPETITIONS WHERE COMPID = 1"), 0);
    EXPECT_EQ(GKorvexActiveCompClient::OpenComp(777), 0);
    EXPECT_FALSE(GKorvexActiveCompClient::IsCompOpen());
}

// A step inside a running action writes without a savepoint of its own: a
// step the range refuses or a statement the season refuses (another
// program's trigger) leaves the action's other writes standing; a failure
// that ends the transaction fails the whole action, and nothing after it is
// written on its own.
TEST_F(StatCells, AStepInsideAnActionIsRefusedAloneUnlessTheTransactionEnds) {
    const TPlrID p = Player(ids.homeTeam), q = Player(ids.visitorTeam);
    auto cell = [&](TPlrID who, const char* column) {
        return Scalar(std::string("SELECT COALESCE(SUM(") + column +
                      "), -1) FROM SEASON WHERE PERIODNUM = 1 AND PLRID = " + std::to_string(who.GetValue()));
    };
    auto refuseBlocksOf = [&](TPlrID who, const char* how) {
        for (const char* when : {"INSERT", "UPDATE"})
            db->ExecuteRaw(std::string("CREATE TEMP TRIGGER refuse_") + when + " BEFORE " + when +
                           " ON main.SEASON WHEN NEW.PLRID = " + std::to_string(who.GetValue()) + " AND NEW.BS > 0" +
                           " BEGIN SELECT RAISE(" + how + ", 'no blocks here'); END");
    };
    refuseBlocksOf(q, "ABORT");
    const int kept = KorvexWrite([&] {
        EXPECT_EQ(0, KorvexStepStatInAction(ids.compId, 1, p, "K", -1, 0, 10));  // no row: from 0, below the range
        EXPECT_EQ(1, KorvexStepStatInAction(ids.compId, 1, p, "K", 4, 0, 10));   // makes the row
        EXPECT_EQ(0, KorvexStepStatInAction(ids.compId, 1, p, "K", 7, 0, 10));   // past the top
        EXPECT_EQ(0, KorvexStepStatInAction(ids.compId, 1, p, "K", -5, 0, 10));  // below the bottom
        EXPECT_EQ(1, KorvexStepStatInAction(ids.compId, 1, p, "K", 6, 0, 10));   // to the top
        EXPECT_EQ(1, KorvexStepStatInAction(ids.compId, 1, q, "DIG", 1, 0, 10));
        EXPECT_EQ(0, KorvexStepStatInAction(ids.compId, 1, q, "BS", 1, 0, 10));  // the trigger refuses
        EXPECT_EQ(1, KorvexStepStatInAction(ids.compId, 1, q, "DIG", 1, 0, 10));
        return 1;
    });
    EXPECT_EQ(1, kept);
    EXPECT_EQ(10, cell(p, "K"));
    EXPECT_EQ(2, cell(q, "DIG"));
    EXPECT_EQ(0, cell(q, "BS"));
    ASSERT_EQ(1u, ui.exceptions.size());
    EXPECT_NE(std::string::npos, ui.exceptions[0].find("no blocks here")) << ui.exceptions[0];

    db->ExecuteRaw("DROP TRIGGER temp.refuse_INSERT; DROP TRIGGER temp.refuse_UPDATE");
    refuseBlocksOf(q, "ROLLBACK");
    ui.exceptions.clear();
    bool after = false;
    const int failed = KorvexWrite([&] {
        EXPECT_EQ(1, KorvexStepStatInAction(ids.compId, 1, p, "K", -3, 0, 10));
        (void)KorvexStepStatInAction(ids.compId, 1, q, "BS", 1, 0, 10);
        after = true;
        return KorvexStepStatInAction(ids.compId, 1, q, "DIG", 1, 0, 10);
    });
    EXPECT_EQ(0, failed);
    EXPECT_FALSE(after);
    EXPECT_EQ(10, cell(p, "K"));
    EXPECT_EQ(2, cell(q, "DIG"));
    EXPECT_FALSE(ui.exceptions.empty());
    EXPECT_EQ(db->TransactionDepth(), 0);

    // Outside an action the step is one of its own.
    EXPECT_EQ(1, KorvexStepStatInAction(ids.compId, 1, p, "K", -1, 0, 10));
    EXPECT_EQ(9, cell(p, "K"));
    EXPECT_EQ(0, KorvexStepStatInAction(ids.compId, 1, p, "NOT_A_COLUMN", 1, 0, 10));
}

// After a rebuild's batch the action drops the match's rows whose every
// statistic is 0. A batch that leaves none empty spares the drop its read,
// and only while nothing has changed a row since: a write after the rows, a
// step of the batch, a batch row given only zeros, a row of the match the
// batch does not hold, and an action rolled back all leave an empty row that
// the drop must find.
TEST_F(StatCells, TheDropOfEmptyRowsAfterABatchFindsEveryRowLeftEmpty) {
    const TPlrID a = Player(ids.homeTeam, 0), b = Player(ids.homeTeam, 1);
    const auto rowsOf = [&](TPlrID p) {
        return Scalar("SELECT COUNT(*) FROM SEASON WHERE COMPID = " + std::to_string(ids.compId) +
                      " AND PLRID = " + std::to_string(p.GetValue()));
    };
    enum EThen { kNothing, kWriteAfter, kStepWrites, kGivenZero, kNotInBatch, kRolledBack };
    const struct {
        const char* what;
        EThen then;
        bool bLeft;  // b's row there at the end, by the rule
    } cases[] = {
        {"nothing after the rows", kNothing, true},
        {"b emptied after the rows", kWriteAfter, false},
        {"b emptied by a step of the batch", kStepWrites, false},
        {"b given only zeros", kGivenZero, false},
        {"b's row not in the batch", kNotInBatch, false},
        {"the action rolled back", kRolledBack, false},
    };
    for (const auto& k : cases) {
        db->ExecuteRaw("DELETE FROM SEASON");
        // b's row starts empty where the rollback is to bring it back so.
        db->ExecuteRaw("INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED) VALUES (" + std::to_string(ids.compId) +
                       ", 1, " + std::to_string(b.GetValue()) + ", " + (k.then == kRolledBack ? "0" : "1") + ")");
        const int step = 0;
        const int wrote = KorvexWrite([&] {
            CKorvexStatBatch batch;
            EXPECT_EQ(batch.FromZero(ids.compId, {"PLAYED", "K"}), 1);
            EXPECT_EQ(KorvexCreditSet(ids.compId, 1, a, "PLAYED", 1), 1);
            EXPECT_EQ(KorvexCreditAdd(ids.compId, 1, a, "K", 1), 1);
            if (k.then != kNotInBatch) {
                EXPECT_EQ(KorvexCreditSet(ids.compId, 1, b, "PLAYED", k.then == kGivenZero ? 0 : 1), 1);
            }
            if (k.then == kStepWrites) batch.Once(&step, [&] { return KorvexSetStat(ids.compId, 1, b, "PLAYED", 0); });
            if (!batch.Write()) return 0;
            if (k.then == kWriteAfter && !KorvexSetStat(ids.compId, 1, b, "PLAYED", 0)) return 0;
            if (k.then == kRolledBack) return 0;
            KorvexDropEmptyStatRows(*db, ids.compId);
            return 1;
        });
        ASSERT_EQ(wrote, k.then == kRolledBack ? 0 : 1) << k.what;
        if (k.then == kRolledBack) {
            // An action that writes nothing drops what the rollback left empty.
            ASSERT_EQ(KorvexWrite([&] {
                          KorvexDropEmptyStatRows(*db, ids.compId);
                          return 1;
                      }),
                      1);
        } else {
            EXPECT_EQ(rowsOf(a), 1) << k.what;
        }
        EXPECT_EQ(rowsOf(b), k.bLeft ? 1 : 0) << k.what;
    }
}
