// Every action of the scorer lands whole or not at all: a write that fails
// anywhere in it refuses all of it, and the screens and the webcast hear of
// it only once it has landed.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/testkit/FailingWrites.h"
#include "Korvex/core/testkit/RecordingWebCast.h"
#include "Volleyball/model/testkit/MediatorFixture.h"
#include "Volleyball/model/testkit/RandomMatch.h"

namespace {

// The depth of the season's open transaction whenever a screen or the
// webcast is told something: 0 once the action has committed.
struct SDepths {
    // Transaction depths noted, one per notice, in the order they came.
    std::vector<int> seen;
    // Note reads the season database's transaction depth, or 0 when there is no database.
    void Note() {
        CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
        seen.push_back(db ? db->TransactionDepth() : 0);
    }
    // AllAfterCommit is also true when nothing was noted.
    bool AllAfterCommit() const {
        for (int d : seen)
            if (d != 0) return false;
        return true;
    }
};

// Notes the depth on every publish and delete, then hands the call to the recording base so
// LiveNodes still reflects it.
class CWatchedWebCast : public CRecordingWebCast {
public:
    explicit CWatchedWebCast(SDepths& depths) : m_depths(depths) {}
    int PbpAddXml(const std::string& root, uint32_t parentId, uint32_t siblingId,
                  std::unique_ptr<CKorvexXmlNode> node) override {
        m_depths.Note();
        return CRecordingWebCast::PbpAddXml(root, parentId, siblingId, std::move(node));
    }
    int DeleteCstvPbpNodes(uint32_t id, const std::string& root) override {
        m_depths.Note();
        return CRecordingWebCast::DeleteCstvPbpNodes(id, root);
    }

private:
    SDepths& m_depths;
};

// A stat list that only notes the depth on either kind of update.
class CWatchedStatList : public CPlixFakeStatList {
public:
    explicit CWatchedStatList(SDepths& depths) : m_depths(depths) {}
    void UpdateStats() override { m_depths.Note(); }
    void UpdateStats(const IKorvexEditableObject*) override { m_depths.Note(); }

private:
    SDepths& m_depths;
};

// A line score that notes the depth when the serving team is set or its list is updated.
class CWatchedLineScore : public CPlixFakeLineScore {
public:
    explicit CWatchedLineScore(SDepths& depths) : m_depths(depths) {}
    void SetActiveTeam(TPbpTeamID) override { m_depths.Note(); }
    void UpdateStatsList() override { m_depths.Note(); }

private:
    SDepths& m_depths;
};

class WritePath : public MediatorFixture {
protected:
    // Snapshot of every match stat, compared before and after an action with DiffSnapshots.
    std::map<std::string, std::string> Stats() { return SnapshotMatchStats(*db, ids.compId); }
    // Commits made while op runs.
    int CommitsOf(const std::function<void()>& op) {
        int commits = 0;
        // The SQLite commit hook bumps the counter on each commit; returning 0 lets the commit go
        // ahead.
        sqlite3_commit_hook(
            db->Handle(), [](void* n) { return ++*static_cast<int*>(n), 0; }, &commits);
        op();
        // The hook is cleared before returning, so later commits are not counted into a variable
        // that is gone.
        sqlite3_commit_hook(db->Handle(), nullptr, nullptr);
        return commits;
    }
    // Every error the scorer sees, whether an exception report or a message.
    int Errors() const { return static_cast<int>(ui.exceptions.size() + ui.messages.size()); }
};

// A write that fails at the end of a rally (the score row, the players
// marked on court) refuses the play that ended it, and everything that play
// wrote before.
struct SFailingWrite {
    // Case name, then the table and column whose inserts and updates are made to fail.
    const char* name;
    const char* table;
    const char* column;
};

// Prints the case by its name in test output.
void PrintTo(const SFailingWrite& c, std::ostream* os) { *os << c.name; }

class FailingWrite : public WritePath, public ::testing::WithParamInterface<SFailingWrite> {};

TEST_P(FailingWrite, RefusesThePlayThatEndsTheRally) {
    BothStarters();
    ASSERT_NE(Serve(home, h[0], v[1]), nullptr);
    CKorvexEvent* rally = med->GetCurrentEvent();
    // The failing write is armed only after the serve, so the serve lands as usual.
    CFailingWrites failing(*db, GetParam().table, CFailingWrites::kInsert | CFailingWrites::kUpdate, GetParam().column);
    const auto before = Stats();
    const int errorsBefore = Errors();

    EXPECT_EQ(Kill(visitor, v[2], v[3]), nullptr);  // a side out: score, rotation, players on court
    EXPECT_EQ(DiffSnapshots(before, Stats()), "");
    EXPECT_EQ(Cell(1, v[2], "K"), 0);
    // The refused kill is not left in the rally: the serve is its only play and again the current
    // segment.
    EXPECT_EQ(rally->NumberOfSegments(), 1);
    EXPECT_EQ(med->GetCurrentSegment(), rally->GetHeadSegment());
    EXPECT_EQ(Errors(), errorsBefore + 1);  // told once
}

// Failures in the score row, in the players marked on court and in the kill's own credit.
INSTANTIATE_TEST_SUITE_P(Writes, FailingWrite,
                         ::testing::Values(SFailingWrite{"Score", "PERIODS", "SCORE"},
                                           SFailingWrite{"OnCourt", "SEASON", "INGAME"},
                                           SFailingWrite{"Kill", "SEASON", "K"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WritePath, ScreensAndTheWebcastHearOfAPlayOnceItHasLanded) {
    SDepths depths;
    CWatchedWebCast client(depths);
    CWebCastScope scope(client);
    CWatchedStatList homeList(depths), visitorList(depths);
    CWatchedLineScore score(depths);
    // The watched lists and line score replace the fixture's own, so every notice they receive is
    // noted.
    med->SetStatLists(&homeList, &visitorList);
    med->SetGameScore(&score);

    ASSERT_NE(Serve(home, h[0], v[1]), nullptr);
    CFailingWrites noKills(*db, "SEASON", CFailingWrites::kInsert | CFailingWrites::kUpdate, "K");
    EXPECT_EQ(Kill(home, h[2]), nullptr);
    EXPECT_TRUE(client.LiveNodes().empty());  // refused: never published

    noKills.Remove();
    // The earlier notices are dropped so that only those of the kill that lands are judged.
    depths.seen.clear();
    ASSERT_NE(Kill(home, h[2]), nullptr);
    EXPECT_EQ(client.LiveNodes().size(), 1u);
    EXPECT_FALSE(depths.seen.empty());
    // Each notice, to any screen or the webcast, came after the commit.
    EXPECT_TRUE(depths.AllAfterCommit());
}

// Each editing command is one commit: a crash never leaves half of one.
// And one whose match file cannot be saved changes nothing at all.
struct SEditCommand {
    const char* name;
    // run gets the mediator, the first rally and that rally's kill.
    std::function<int(CPlixPbpMediator&, CKorvexEvent* rally, CKorvexSegment* kill)> run;
};

void PrintTo(const SEditCommand& c, std::ostream* os) { *os << c.name; }

class EditCommand : public WritePath, public ::testing::WithParamInterface<SEditCommand> {
protected:
    // SetUp builds two rallies, the first ending in home's kill, so the edited rally is not the
    // last one.
    void SetUp() override {
        WritePath::SetUp();
        BothStarters();
        ASSERT_NE(Serve(home, h[0], v[1]), nullptr);
        ASSERT_NE(Attack(visitor, v[2], h[3]), nullptr);
        kill = Kill(home, h[2], h[1]);
        ASSERT_NE(kill, nullptr);
        ASSERT_NE(Serve(home, h[0], v[1]), nullptr);
        ASSERT_NE(Kill(home, h[4]), nullptr);
        rally = kill->GetEvent();
        // Two IDOK answers for the confirmations a command may ask.
        ui.answers = {IDOK, IDOK};
    }
    int Run() { return GetParam().run(*med, rally, kill); }

    CKorvexSegment* kill = nullptr;
    CKorvexEvent* rally = nullptr;
};

TEST_P(EditCommand, IsOneCommit) {
    EXPECT_EQ(CommitsOf([&] { EXPECT_EQ(Run(), 1); }), 1);
}

TEST_P(EditCommand, AFailedSaveLeavesTheMatchAsItWas) {
    SDepths depths;
    CWatchedWebCast client(depths);
    CWebCastScope scope(client);
    CWatchedStatList homeList(depths), visitorList(depths);
    med->SetStatLists(&homeList, &visitorList);
    const auto bytes = doc.SaveToBytes();
    const auto stats = Stats();
    const std::string file = MatchFilePath();
    // A directory with a child now sits at the match file's path, so saving the match file fails.
    std::filesystem::remove(file);
    std::filesystem::create_directories(std::filesystem::path(file) / "in-the-way");
    ui.messages.clear();
    ui.exceptions.clear();

    // The command is refused: the document bytes and the stats stay as they were, and no screen or
    // webcast hears of it.
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(doc.SaveToBytes(), bytes);
    EXPECT_EQ(DiffSnapshots(stats, Stats()), "");
    EXPECT_TRUE(depths.seen.empty());
    ASSERT_EQ(ui.exceptions.size(), 1u);
    // The single exception report names the match file path.
    EXPECT_NE(ui.exceptions[0].find(file), std::string::npos) << ui.exceptions[0];
}

// Six editing commands: removing one play or a whole event, adding or inserting a play, and adding
// or inserting a serve.
INSTANTIATE_TEST_SUITE_P(
    Commands, EditCommand,
    ::testing::Values(
        SEditCommand{"RemoveOnePlay",
                     [](CPlixPbpMediator& m, CKorvexEvent*, CKorvexSegment* kill) { return m.RemovePlay(kill); }},
        SEditCommand{"RemoveWholeEvent", [](CPlixPbpMediator& m, CKorvexEvent* rally,
                                            CKorvexSegment*) { return m.RemovePlay(rally->GetHeadSegment()); }},
        SEditCommand{"AddPlay", [](CPlixPbpMediator& m, CKorvexEvent* rally,
                                   CKorvexSegment*) { return m.AddPlay(rally->GetHeadSegment()); }},
        SEditCommand{"InsertPlay",
                     [](CPlixPbpMediator& m, CKorvexEvent*, CKorvexSegment* kill) { return m.InsertPlay(kill); }},
        SEditCommand{"AddServe",
                     [](CPlixPbpMediator& m, CKorvexEvent* rally, CKorvexSegment*) { return m.AddServe(rally); }},
        SEditCommand{"InsertServe",
                     [](CPlixPbpMediator& m, CKorvexEvent* rally, CKorvexSegment*) { return m.InsertServe(rally); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
