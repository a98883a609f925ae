// The one write path: an action lands whole or not at all, its steps and
// notices follow its commit, and neither a failure nor another program on
// the season leaves the connection unusable.

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/core/testkit/FailingWrites.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Korvex/core/testkit/SeasonLockHolder.h"
#include "Platform/testkit/Slowness.h"

namespace {

class WritePath : public SeasonFixture {
protected:
    // A row only this test writes.
    int AddTournament(const std::string& name) {
        CKorvexStatement st(*db, "INSERT INTO TOURNAMENTS (NAME) VALUES (?)");
        st.Bind(1, name).Run();
        return 1;
    }
    std::string Tournaments() {
        CKorvexStatement st(*db,
                            "SELECT ifnull(group_concat(NAME, ','), '') FROM (SELECT NAME FROM TOURNAMENTS "
                            "ORDER BY TOURNID)");
        return st.Step() ? st.ColumnText(0) : "?";
    }
    // What another connection to the season sees: committed rows only.
    int64_t CommittedTournaments() {
        CKorvexDatabase other;
        other.Open(db->GetPath(), false, true);
        CKorvexStatement st(other, "SELECT count(*) FROM TOURNAMENTS");
        return st.Step() ? st.ColumnInt(0) : -1;
    }
    // A play: three cells of one player in game 1, in one action that reads
    // before it writes, as entry does.
    int EnterPlay(TPlrID player) {
        return KorvexWrite([&] {
            int64_t kills = 0;
            KorvexGetStat(ids.compId, 1, player, "K", kills);
            return KorvexAddToStat(ids.compId, 1, player, "K", 1) && KorvexAddToStat(ids.compId, 1, player, "OA", 1) &&
                   KorvexSetStat(ids.compId, 1, player, "PLAYED", 1);
        });
    }
    int64_t Cell(TPlrID player, const char* column) {
        int64_t v = -1;
        return KorvexGetStat(ids.compId, 1, player, column, v) ? v : -1;
    }
    bool AnyStatementRunning() {
        for (sqlite3_stmt* st = sqlite3_next_stmt(db->Handle(), nullptr); st; st = sqlite3_next_stmt(db->Handle(), st))
            if (sqlite3_stmt_busy(st)) return true;
        return false;
    }
};

TEST_F(WritePath, NoticesGoOutAfterTheCommitInTheOrderQueued) {
    std::vector<std::string> heard;
    ASSERT_EQ(KorvexWrite([&] {
                  AddTournament("Open");
                  KorvexAfterCommit([&] { heard.push_back("A" + std::to_string(CommittedTournaments())); });
                  const int inner = KorvexWrite([&] {
                      KorvexAfterCommit([&] { heard.push_back("B"); });
                      return AddTournament("Cup");
                  });
                  KorvexAfterCommit([&] { heard.push_back("C"); });
                  EXPECT_TRUE(heard.empty());  // nothing before the commit, the savepoint's release included
                  return inner;
              }),
              1);
    EXPECT_EQ(heard, (std::vector<std::string>{"A2", "B", "C"}));  // A already saw both rows committed

    heard.clear();
    EXPECT_EQ(KorvexWrite([&] {
                  AddTournament("Refused");
                  KorvexAfterCommit([&] { heard.push_back("never"); });
                  return 0;
              }),
              0);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(Tournaments(), "Open,Cup");
    EXPECT_TRUE(ui.exceptions.empty());  // work that says no has already told the user why
}

TEST_F(WritePath, ABeforeCommitStepThatFailsUndoesTheWholeAction) {
    std::vector<std::string> log;
    EXPECT_EQ(KorvexWrite([&] {
                  AddTournament("Open");
                  db->OnRollback([&] { log.push_back("undo document"); });
                  db->AfterCommit([&] { log.push_back("notice"); });
                  db->BeforeCommit([&] {
                      log.push_back("save");
                      throw std::runtime_error("The match file could not be saved: disk full");
                  });
                  return 1;
              }),
              0);
    EXPECT_EQ(log, (std::vector<std::string>{"save", "undo document"}));
    EXPECT_EQ(Tournaments(), "");
    EXPECT_EQ(ui.exceptions, std::vector<std::string>{"The match file could not be saved: disk full"});
    EXPECT_EQ(db->TransactionDepth(), 0);

    // The next action takes its own steps only.
    log.clear();
    ASSERT_EQ(KorvexWrite([&] {
                  db->BeforeCommit([&] { log.push_back("save"); });
                  return AddTournament("Cup");
              }),
              1);
    EXPECT_EQ(log, std::vector<std::string>{"save"});
}

TEST_F(WritePath, ASavepointRolledBackDropsWhatWasQueuedInsideIt) {
    std::vector<std::string> log;
    ASSERT_EQ(KorvexWrite([&] {
                  db->OnRollback([&] { log.push_back("undo outer"); });
                  KorvexAfterCommit([&] { log.push_back("notice outer"); });
                  EXPECT_EQ(KorvexWrite([&] {
                                AddTournament("Inner");
                                db->BeforeCommit([&] { log.push_back("step inner"); });
                                db->OnRollback([&] { log.push_back("undo inner 1"); });
                                db->OnRollback([&] { log.push_back("undo inner 2"); });
                                KorvexAfterCommit([&] { log.push_back("notice inner"); });
                                return 0;
                            }),
                            0);
                  EXPECT_EQ(log, (std::vector<std::string>{"undo inner 2", "undo inner 1"}));  // last first, at once
                  return AddTournament("Outer");
              }),
              1);
    EXPECT_EQ(log, (std::vector<std::string>{"undo inner 2", "undo inner 1", "notice outer"}));
    EXPECT_EQ(Tournaments(), "Outer");
}

// Another program holds the season's write lock longer than the program
// waits: the play is refused with a message, nothing of it stays, and once
// the other program lets go the next play goes in.
TEST_F(WritePath, ASeasonLockedPastTheWaitRefusesTheActionAndTheNextOneGoesIn) {
    const TPlrID p = Player(ids.homeTeam);
    db->SetBusyTimeout(100);
    {
        CSeasonLockHolder other = CSeasonLockHolder::Until(db->GetPath());
        ASSERT_TRUE(other.Held());
        EXPECT_EQ(EnterPlay(p), 0);
        ASSERT_EQ(ui.exceptions.size(), 1u);
        // The refusal names the other program and shows no SQL.
        const std::string who = "(korvex_lock_hol, process " + std::to_string(other.Pid()) + ")";
        EXPECT_NE(ui.exceptions[0].find("in use by another program " + who), std::string::npos) << ui.exceptions[0];
        EXPECT_EQ(ui.exceptions[0].find("SQL"), std::string::npos) << ui.exceptions[0];
        // While it waited the user saw what for; the wait is over.
        EXPECT_EQ(ui.waits, (std::vector<std::string>{"Waiting for the season database " + db->GetPath() +
                                                          ": another program " + who + " is writing to it.",
                                                      ""}));
        EXPECT_EQ(db->TransactionDepth(), 0);
        EXPECT_EQ(Cell(p, "K"), -1);  // reading goes on while the other program writes

        // A statement refused for the lock is not left running.
        CKorvexStatement write(*db, "UPDATE COMPETITIONS SET ATTENDANCE = 1");
        EXPECT_THROW(write.Run(), CKorvexSqlError);
        EXPECT_FALSE(AnyStatementRunning());
        EXPECT_EQ(other.Release(), 1);
    }
    ASSERT_EQ(EnterPlay(p), 1);
    EXPECT_EQ(Cell(p, "K"), 1);
    EXPECT_EQ(Cell(p, "OA"), 1);
    EXPECT_EQ(ui.exceptions.size(), 1u);
}

// Another program takes the lock for 50 ms in every 200 while plays go in:
// each play waits its turn and every one of them lands.
TEST_F(WritePath, PlaysGoInWhileAnotherProgramTakesTheLockNowAndThen) {
    const TPlrID p = Player(ids.visitorTeam);
    // Waits as long as a loaded machine may keep the other program from
    // letting go; none of its holds is anywhere near that.
    db->SetBusyTimeout(TestBoundMs(30000));
    CSeasonLockHolder other = CSeasonLockHolder::Periodically(db->GetPath(), 50, 200);
    int entered = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 40; ++i) {
        entered += EnterPlay(p);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto spent = std::chrono::steady_clock::now() - start;
    const int holds = other.Release();
    EXPECT_GE(holds, 2) << "the other program should have held the lock during the plays";
    EXPECT_GT(spent, std::chrono::milliseconds(400));
    EXPECT_EQ(entered, 40);
    EXPECT_EQ(Cell(p, "K"), 40);
    EXPECT_EQ(Cell(p, "OA"), 40);
    EXPECT_TRUE(ui.exceptions.empty()) << ui.exceptions.front();
}

TEST_F(WritePath, AFailedWriteLeavesTheConnectionReady) {
    const TPlrID p = Player(ids.homeTeam);
    {
        CFailingWrites full(*db, "SEASON", CFailingWrites::kInsert | CFailingWrites::kUpdate, "OA");
        EXPECT_EQ(EnterPlay(p), 0);
        EXPECT_EQ(ui.exceptions.size(), 1u);
        EXPECT_FALSE(AnyStatementRunning());
        EXPECT_EQ(Cell(p, "K"), -1);  // the kill written before the failure went back too
    }
    ASSERT_EQ(EnterPlay(p), 1);
    EXPECT_EQ(Cell(p, "K"), 1);
}

// The database cannot undo an action (here: its transaction was ended
// behind the write path's back): the user hears of it, the action counts as
// failed, and the next action starts clean.
TEST_F(WritePath, ARollbackThatFailsIsReportedAndNothingOfTheActionCommits) {
    EXPECT_EQ(KorvexWrite([&] {
                  AddTournament("Lost");
                  db->ExecuteRaw("ROLLBACK");
                  return 0;
              }),
              0);
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_NE(ui.exceptions[0].find("could not undo"), std::string::npos) << ui.exceptions[0];
    EXPECT_EQ(db->TransactionDepth(), 0);

    // A savepoint that cannot be undone keeps its whole action from committing.
    ui.exceptions.clear();
    EXPECT_EQ(KorvexWrite([&] {
                  AddTournament("Outer");
                  (void)KorvexWrite([&] {
                      AddTournament("Inner");
                      db->ExecuteRaw("RELEASE kx_sp1");  // the inner savepoint is gone
                      return 0;
                  });
                  return 1;  // a caller that drops the inner failure
              }),
              0);
    EXPECT_EQ(Tournaments(), "");
    ASSERT_EQ(ui.exceptions.size(), 2u);
    EXPECT_NE(ui.exceptions[0].find("could not undo"), std::string::npos) << ui.exceptions[0];
    EXPECT_NE(ui.exceptions[1].find("none of the action is kept"), std::string::npos) << ui.exceptions[1];

    ASSERT_EQ(KorvexWrite([&] { return AddTournament("Next"); }), 1);
    EXPECT_EQ(Tournaments(), "Next");
}

}  // namespace
