#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexMatchFileWatch.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/TempFolder.h"

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexDocIterator.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/testkit/MatchFileWatchFault.h"
#include "Korvex/core/testkit/PbpFakes.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"

namespace {

class MediatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Actions run on an open season; the statistics of these plays go
        // to the in-memory store.
        GKorvexNameGenerator::SetDataRoot(dir.Path().string());
        ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("T"), 1);
        GActiveTeam::SetTeams(TTmID(kHome), TTmID(kVisitor));
        g_fakeStats = &stats;
        doc.NewDocument(9);
        mediator.SetDocument(&doc);
        mediator.SetTreeScreen(&tree);
        mediator.SetGameScore(&lineScore);
        mediator.SetDialog(&panel);
    }
    void TearDown() override {
        g_fakeStats = nullptr;
        GKorvexSeasonDBClient::CloseSeason();
        GKorvexNameGenerator::SetDataRoot("");
    }

    CFakeGame* StartGame() {
        auto* game = new CFakeGame;
        EXPECT_EQ(mediator.AddPeriod(game), 1);
        return game;
    }
    CFakeEvent* Open(int kind, TPbpTeamID team) {
        auto* event = new CFakeEvent(kind, team);
        EXPECT_EQ(mediator.AddEvent(event), 1);
        return event;
    }
    CFakePlay* Enter(TPbpTeamID team, int type, TPbpPlayerID player) {
        auto* play = new CFakePlay(team, type, player);
        EXPECT_EQ(mediator.EnterPlay(play), 1);
        return play;
    }
    int K(TPbpPlayerID player, int game = 1) const { return stats.Cell(9, game, player, "K"); }
    std::vector<const IKorvexEditableObject*> CalledObjects() const {
        std::vector<const IKorvexEditableObject*> out;
        for (const auto& c : stats.calls) out.push_back(c.obj);
        return out;
    }

    TempFolder dir;
    CScriptedUIService ui;
    CUIServiceScope scope{ui};
    SFakeStats stats;
    CKorvexPbpDoc doc;
    CFakeMediator mediator;
    CFakeTreeScreen tree;
    CFakeLineScore lineScore;
    CFakePanel panel;
};

}  // namespace

TEST_F(MediatorTest, AppendingMovesTheCurrentPointersAndEnteringCredits) {
    EXPECT_EQ(mediator.EnterPlay(new CFakePlay(kHome, kServe, 11)), 0);  // no event yet: refused, and freed

    CFakeGame* game = StartGame();
    EXPECT_EQ(mediator.GetCurrentPeriod(), game);
    CFakeEvent* rally = Open(eEventRally, kHome);
    EXPECT_EQ(mediator.GetCurrentEvent(), rally);
    CFakePlay* serve = Enter(kHome, kServe, 11);
    CFakePlay* kill = Enter(kHome, kKill, 12);
    EXPECT_EQ(mediator.GetCurrentSegment(), kill);
    EXPECT_EQ(K(11), 1);
    EXPECT_EQ(stats.Cell(9, 1, 12, "PLAYED"), 1);
    EXPECT_EQ(kill->GetStatsSet(), 1);

    // Placing in the middle leaves the pointers where they are.
    auto* between = new CFakePlay(kHome, kAttack, 13);
    ASSERT_EQ(mediator.AddSegment(between, serve), 1);
    EXPECT_EQ(serve->GetNextSegment(), between);
    auto* before = new CFakeEvent(eEventTimeOut, kVisitor);
    ASSERT_EQ(mediator.InsertEvent(before, rally), 1);
    auto* first = new CFakePlay(kVisitor, 15, 0);
    ASSERT_EQ(mediator.InsertSegment(first, serve), 1);
    EXPECT_EQ(rally->GetHeadSegment(), first);
    EXPECT_EQ(game->GetHeadEvent(), before);
    EXPECT_EQ(mediator.GetCurrentEvent(), rally);
    EXPECT_EQ(mediator.GetCurrentSegment(), kill);
    EXPECT_EQ(between->GetStatsSet(), 0);  // placing does not credit

    EXPECT_EQ(tree.added.size(), 7u);
    ASSERT_NE(mediator.PeekAction(), nullptr);
    EXPECT_EQ(mediator.PeekAction()->GetType(), IZorLibUndoableObjectAction::eAdd);
    EXPECT_TRUE(*mediator.PeekAction()->GetData() == *first);

    auto* game2 = new CFakeGame;
    ASSERT_EQ(mediator.InsertPeriod(game2, game), 1);
    EXPECT_EQ(mediator.GetCurrentPeriod(), game);
    EXPECT_EQ(game->GetPeriodNum(), 2);
}

TEST_F(MediatorTest, EventsTakeTheRunningScoreOfTheEventBefore) {
    StartGame();
    CFakeEvent* e1 = Open(eEventRally, kHome);
    Enter(kHome, kPoint, 0);
    Enter(kHome, kPoint, 0);
    CFakeEvent* e2 = Open(eEventRally, kVisitor);
    EXPECT_EQ(StoredPoints(e1), 0);  // the start of the game
    EXPECT_EQ(StoredPoints(e2), 2);

    // An event inserted with a point of its own: it starts from e1's score
    // and e2 is scored again after it.
    auto* inserted = new CFakeEvent(eEventRally, kHome);
    EXPECT_EQ(inserted->AddSegment(new CFakePlay(kHome, kPoint), nullptr), 1);
    ASSERT_EQ(mediator.InsertEvent(inserted, e2), 1);
    EXPECT_EQ(StoredPoints(inserted), 2);
    EXPECT_EQ(StoredPoints(e2), 3);

    // Removed again, e2 takes the score after e1 once more.
    ASSERT_EQ(mediator.GetEditor()->DeleteEvent(inserted, 1), 1);
    EXPECT_EQ(StoredPoints(e2), 2);
    ASSERT_EQ(mediator.GetEditor()->DeleteEvent(e1, 1), 1);
    EXPECT_EQ(StoredPoints(e2), 0);
}

TEST_F(MediatorTest, StartersAndSubstitutionsGoThroughTheirEvents) {
    CFakeGame* game = StartGame();
    auto starter = [](TPbpTeamID team, TPbpPlayerID player) {
        auto* p = new CFakePlay(team, 12, player);
        p->SetSubPlayType(17);
        return p;
    };
    ASSERT_EQ(mediator.AddStarter(starter(kHome, 101)), 1);
    CKorvexEvent* home = mediator.GetCurrentEvent();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->GetEventType(), eEventHomeStarters);
    ASSERT_EQ(mediator.AddStarter(starter(kVisitor, 201)), 1);
    EXPECT_EQ(mediator.GetCurrentEvent()->GetEventType(), eEventVisitorStarters);
    for (int i = 2; i <= 6; ++i) ASSERT_EQ(mediator.AddStarter(starter(kHome, 100 + i)), 1);
    EXPECT_EQ(home->NumberOfSegments(), 6);
    auto* seventh = new CFakePlay(kHome, 12, 107);
    seventh->SetSubPlayType(17);
    EXPECT_EQ(mediator.AddStarter(seventh), 0);  // the lineup is full
    EXPECT_EQ(game->NumberOfEvents(), 2);
    EXPECT_TRUE(stats.calls.empty());  // nothing is credited here

    auto sub = [](TPbpTeamID team, TPbpPlayerID in, TPbpPlayerID out) {
        auto* p = new CFakePlay(team, 12, in);
        p->SetSubPlayType(18);
        p->SetPlayer(2, out);
        return p;
    };
    ASSERT_EQ(mediator.AddSub(sub(kVisitor, 207, 201)), 1);
    CKorvexEvent* visitorSubs = mediator.GetCurrentEvent();
    EXPECT_EQ(visitorSubs->GetEventType(), eEventSubs);
    ASSERT_EQ(mediator.AddSub(sub(kVisitor, 208, 202)), 1);
    EXPECT_EQ(visitorSubs->NumberOfSegments(), 2);
    EXPECT_EQ(mediator.GetCurrentSegment(), visitorSubs->GetTailSegment());

    // A refused substitution of the other team: the event opened for it goes again.
    auto* refused = new CFakePlay(kHome, 12, 999);
    refused->SetSubPlayType(18);
    EXPECT_EQ(mediator.AddSub(refused), 0);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(game->NumberOfEvents(), 3);
    EXPECT_EQ(mediator.GetCurrentEvent(), visitorSubs);
    EXPECT_EQ(mediator.GetCurrentSegment(), visitorSubs->GetTailSegment());
}

TEST_F(MediatorTest, RemovalTakesStatisticsBackBeforeUnlinkingAndClearsPointers) {
    CFakeGame* game = StartGame();
    ASSERT_EQ(game->SetStats(1), 1);
    CFakeEvent* rally = Open(eEventRally, kHome);
    CFakePlay* serve = Enter(kHome, kServe, 11);
    CFakePlay* kill = Enter(kHome, kKill, 12);
    auto* uncredited = new CFakePlay(kHome, kAttack, 13);
    ASSERT_EQ(mediator.AddSegment(uncredited, kill), 1);
    CFakeEvent* rally2 = Open(eEventRally, kVisitor);
    Enter(kVisitor, kPoint, 14);
    mediator.GetEditor()->SelectObject(kill);
    mediator.GetEditor()->FlagObject(serve, 1);
    stats.calls.clear();

    // The current event goes: the pointers fall back to what is left.
    ASSERT_EQ(mediator.DeleteObject(rally2), 1);
    EXPECT_EQ(stats.Cell(9, 1, 14, "K"), 0);
    EXPECT_EQ(mediator.GetCurrentEvent(), rally);
    EXPECT_EQ(mediator.GetCurrentSegment(), uncredited);
    stats.calls.clear();

    ASSERT_EQ(mediator.GetEditor()->DeleteEvent(rally, 1), 1);
    // Only credited objects, the later first, each still in the match.
    ASSERT_EQ(stats.calls.size(), 2u);
    EXPECT_EQ(stats.calls[0].obj, kill);
    EXPECT_EQ(stats.calls[1].obj, serve);
    for (const auto& c : stats.calls) {
        EXPECT_EQ(c.amount, -1);
        EXPECT_TRUE(c.linked);
    }
    EXPECT_EQ(K(11), 0);
    EXPECT_EQ(K(12), 0);
    EXPECT_EQ(mediator.GetEditor()->GetSelectedObject(), nullptr);
    EXPECT_EQ(tree.removed.back(), rally);
    EXPECT_EQ(mediator.PeekAction()->GetType(), IZorLibUndoableObjectAction::eDelete);
    EXPECT_EQ(mediator.PeekAction()->GetData()->GetRuntimeClass(), RUNTIME_CLASS(CFakeEvent));
    EXPECT_EQ(mediator.GetCurrentPeriod(), game);
    EXPECT_EQ(mediator.GetCurrentEvent(), nullptr);

    // A whole game: its own credit goes last.
    CFakeEvent* again = Open(eEventRally, kHome);
    CFakePlay* p = Enter(kHome, kServe, 15);
    stats.calls.clear();
    ASSERT_EQ(mediator.GetEditor()->DeletePeriod(game, 1), 1);
    EXPECT_EQ(CalledObjects(), (std::vector<const IKorvexEditableObject*>{p, game}));
    (void)again;
    EXPECT_EQ(mediator.GetCurrentPeriod(), nullptr);
    EXPECT_EQ(doc.GetCompetition()->NumberOfPeriods(), 0);
    EXPECT_EQ(mediator.GetEditor()->DeleteObject(doc.GetCompetition(), 1), 0);  // the match stays
}

TEST_F(MediatorTest, AFailedRemovalRemovesNothing) {
    StartGame();
    CFakeEvent* rally = Open(eEventRally, kHome);
    CFakePlay* serve = Enter(kHome, kServe, 11);
    CFakePlay* kill = Enter(kHome, kKill, 12);
    stats.failAtWrite = stats.writes + 3;  // the serve's first write, after the kill's two
    EXPECT_EQ(mediator.GetEditor()->DeleteEvent(rally, 1), 0);
    EXPECT_EQ(rally->GetParent(), mediator.GetCurrentPeriod());
    EXPECT_EQ(rally->NumberOfSegments(), 2);
    EXPECT_EQ(kill->GetStatsSet(), 1);  // flags as they were; the database rolls back
    EXPECT_EQ(serve->GetStatsSet(), 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("nothing was deleted"), std::string::npos);
}

TEST_F(MediatorTest, AReopenedMatchGivesBackTheStatisticsOfADeletedPlay) {
    StartGame();
    Open(eEventRally, kHome);
    Enter(kHome, kServe, 11);
    Enter(kHome, kKill, 12);
    auto bytes = doc.SaveToBytes();

    CKorvexPbpDoc reopened;
    ASSERT_EQ(reopened.LoadFromBytes(bytes.data(), bytes.size(), nullptr), 1);
    CFakeMediator other;
    other.SetDocument(&reopened);
    ASSERT_NE(other.GetCurrentSegment(), nullptr);
    EXPECT_EQ(other.GetCurrentSegment()->GetPlayer(1), 12u);
    ASSERT_EQ(other.RemoveLastPlay(0), 1);
    EXPECT_EQ(K(12), 0);
    EXPECT_EQ(K(11), 1);
}

TEST_F(MediatorTest, RebuildCreditsEveryObjectOnceInDocumentOrder) {
    CFakeGame* game = StartGame();
    Open(eEventRally, kHome);
    Enter(kHome, kServe, 11);
    CFakePlay* kill = Enter(kHome, kKill, 11);
    Open(eEventRally, kVisitor);
    Enter(kVisitor, kPoint, 21);
    kill->SetStatsFlag(0);              // as if never credited
    stats.cells[{9, 1, 11, "K"}] = 40;  // and a cell gone wrong
    stats.cells[{8, 1, 11, "K"}] = 5;   // another match
    stats.calls.clear();

    ASSERT_EQ(mediator.RebuildComp(0), 1);
    EXPECT_EQ(mediator.clears, 1);
    std::vector<const IKorvexEditableObject*> order;
    UKorvexDocIterator it(&doc);
    while (IKorvexEditableObject* o = it.NextObject()) order.push_back(o);
    EXPECT_EQ(CalledObjects(), order);
    for (const auto& c : stats.calls) EXPECT_EQ(c.amount, 1);
    for (const IKorvexEditableObject* o : order) EXPECT_EQ(o->GetStatsSet(), 1);
    EXPECT_EQ(K(11), 2);
    EXPECT_EQ(stats.Cell(8, 1, 11, "K"), 5);
    EXPECT_EQ(game->GetStatsSet(), 1);

    // A write that fails half way: the flags are as before, the user is told.
    kill->SetStatsFlag(0);
    stats.failAtWrite = stats.writes + 3;
    EXPECT_EQ(mediator.RebuildComp(0), 0);
    EXPECT_EQ(kill->GetStatsSet(), 0);
    EXPECT_EQ(game->GetStatsSet(), 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("could not be rebuilt"), std::string::npos);

    stats.calls.clear();
    mediator.failClear = true;
    EXPECT_EQ(mediator.RebuildComp(0), 0);
    EXPECT_TRUE(stats.calls.empty());
}

TEST_F(MediatorTest, AnEditRecreditsTheNewDataAndRemembersTheOld) {
    StartGame();
    Open(eEventRally, kHome);
    Enter(kHome, kServe, 11);
    CFakePlay* kill = Enter(kHome, kKill, 12);

    CFakePlay edited(kHome, kKill, 14);
    ASSERT_EQ(mediator.ChangeObject(kill, edited), 1);
    EXPECT_EQ(K(12), 0);
    EXPECT_EQ(K(14), 1);
    EXPECT_EQ(kill->GetPlayer(1), 14u);
    EXPECT_EQ(kill->GetStatsSet(), 1);
    ASSERT_EQ(mediator.PeekAction()->GetType(), IZorLibUndoableObjectAction::eEdit);
    EXPECT_EQ(static_cast<const CKorvexSegment*>(mediator.PeekAction()->GetData())->GetPlayer(1), 12u);
    EXPECT_EQ(tree.updated.back(), kill);
    EXPECT_GT(lineScore.redraws, 0);

    // The new data cannot be credited: the play is left as it was.
    CFakePlay again(kHome, kKill, 15);
    stats.failAtWrite = stats.writes + 3;  // after giving back 14's two cells
    EXPECT_EQ(mediator.ChangeObject(kill, again), 0);
    EXPECT_EQ(kill->GetPlayer(1), 14u);
    EXPECT_EQ(kill->GetStatsSet(), 1);

    CKorvexSegment otherClass(kHome, kKill, 0);
    EXPECT_EQ(mediator.ChangeObject(kill, otherClass), 0);
}

TEST_F(MediatorTest, ReplacingTheMatchMovesThePointersIntoTheNewOne) {
    StartGame();
    Open(eEventRally, kHome);
    Enter(kHome, kServe, 11);
    auto bytes = doc.SaveToBytes();
    Enter(kHome, kKill, 12);
    mediator.GetEditor()->SelectObject(mediator.GetCurrentSegment());

    ASSERT_EQ(doc.LoadFromBytes(bytes.data(), bytes.size(), nullptr), 1);
    ASSERT_NE(mediator.GetCurrentSegment(), nullptr);
    EXPECT_TRUE(doc.GetCompetition()->Contains(mediator.GetCurrentSegment()));
    EXPECT_EQ(mediator.GetCurrentSegment()->GetPlayer(1), 11u);
    EXPECT_EQ(mediator.GetEditor()->GetSelectedObject(), nullptr);
    EXPECT_EQ(mediator.PeekAction(), nullptr);

    doc.NewDocument(10);
    EXPECT_EQ(mediator.GetCurrentPeriod(), nullptr);
    EXPECT_EQ(mediator.GetCurrentSegment(), nullptr);

    // A mediator that outlives its document lets go of it.
    auto* shortLived = new CKorvexPbpDoc;
    CFakeMediator other;
    other.SetDocument(shortLived);
    delete shortLived;
    EXPECT_EQ(other.GetDocument(), nullptr);
    other.RestoreState();
    EXPECT_EQ(other.AddPeriod(new CFakeGame), 0);
}

TEST_F(MediatorTest, RestoreStateGivesTheEntryToTheTeamAfterTheLastPlay) {
    StartGame();
    Open(eEventRally, kHome);
    Enter(kHome, kServe, 11);  // a serve hands the entry over
    mediator.SetActiveTeam(kHome);
    mediator.RestoreState();
    EXPECT_EQ(mediator.GetActiveTeam(), static_cast<TPbpTeamID>(kVisitor));
    mediator.ToggleActiveTeam();
    EXPECT_EQ(mediator.GetActiveTeam(), static_cast<TPbpTeamID>(kHome));
    EXPECT_GT(tree.reloads, 0);

    EXPECT_EQ(mediator.EditLastPlay(), 1);
    EXPECT_EQ(panel.shown.back(), mediator.GetCurrentSegment());

    CFakeInGameList home, visitor;
    mediator.SetInGameLists(&home, &visitor);
    EXPECT_EQ(mediator.GetInGameList(kHome), &home);
    EXPECT_EQ(mediator.GetInGameList(kVisitor), &visitor);
    EXPECT_EQ(mediator.GetInGameList(0), nullptr);
    EXPECT_EQ(mediator.GetInGameList(3), nullptr);
}

namespace mediator_otherwriters {

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// Puts the file's times back as they were before it was touched.
void PutTimesBack(const std::string& path, const struct stat& before) {
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Flips one byte of the file at `at` in place, through the name given.
void FlipByte(const std::string& name, off_t at) {
    const int fd = ::open(name.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t byte = 0;
    ASSERT_EQ(::pread(fd, &byte, 1, at), 1);
    byte ^= 0x5A;
    ASSERT_EQ(::pwrite(fd, &byte, 1, at), 1);
    ::close(fd);
}

// What the next save makes of the file: taken as the program's own without
// being read (nobody touched it), saved over once its bytes were compared
// (touched, bytes the same), or refused (bytes changed).
enum class EOutcome { kUnread, kCompared, kRefused };

struct SWriter {
    const char* name;
    // Does to the match file at path what another program would; `ours` is
    // what this program wrote there.
    std::function<void(const std::string& path, const std::vector<uint8_t>& ours)> act;
    EOutcome outcome;
};

}  // namespace mediator_otherwriters

// After a save, whatever another program does to the match file is seen
// before the next save. A change of its bytes, however it hides (its times
// put back, its size kept, in the very moment after the save), refuses the
// next play and leaves the file as the other program left it; a touch that
// leaves the bytes as they were lets the play in once the bytes were
// compared. Only a file nobody touched is taken as the program's own
// without being read, and never where another machine may write (a network
// file system) or where no inotify instance was left to watch it.
TEST_F(MediatorTest, AnotherWriterOfTheMatchFileIsSeenHoweverItHides) {
    using namespace mediator_otherwriters;
    const std::string path = GKorvexNameGenerator::GetPbpFilePath("T", 9);
    const SWriter writers[] = {
        {"untouched", [](const std::string&, const std::vector<uint8_t>&) {}, EOutcome::kUnread},
        {"read by another program", [](const std::string& p, const std::vector<uint8_t>&) { FileBytes(p); },
         EOutcome::kCompared},
        {"its mode changed",
         [](const std::string& p, const std::vector<uint8_t>&) { ASSERT_EQ(::chmod(p.c_str(), 0600), 0); },
         EOutcome::kCompared},
        {"a second name made and removed",
         [](const std::string& p, const std::vector<uint8_t>&) {
             ASSERT_EQ(::link(p.c_str(), (p + ".2").c_str()), 0);
             ASSERT_EQ(::unlink((p + ".2").c_str()), 0);
         },
         EOutcome::kCompared},
        {"a byte rewritten right after the save",
         [](const std::string& p, const std::vector<uint8_t>& ours) {
             FlipByte(p, static_cast<off_t>(ours.size() - 1));
         },
         EOutcome::kRefused},
        {"a byte rewritten in place, its times put back",
         [](const std::string& p, const std::vector<uint8_t>& ours) {
             struct stat before;
             ASSERT_EQ(::stat(p.c_str(), &before), 0);
             FlipByte(p, static_cast<off_t>(ours.size() / 2));
             PutTimesBack(p, before);
         },
         EOutcome::kRefused},
        {"cut short and grown back to its size, its times put back",
         [](const std::string& p, const std::vector<uint8_t>& ours) {
             struct stat before;
             ASSERT_EQ(::stat(p.c_str(), &before), 0);
             ASSERT_EQ(::truncate(p.c_str(), static_cast<off_t>(ours.size() / 2)), 0);
             ASSERT_EQ(::truncate(p.c_str(), static_cast<off_t>(ours.size())), 0);
             PutTimesBack(p, before);
         },
         EOutcome::kRefused},
        {"replaced by a file of the same size and times",
         [](const std::string& p, const std::vector<uint8_t>& ours) {
             struct stat before;
             ASSERT_EQ(::stat(p.c_str(), &before), 0);
             std::vector<uint8_t> other = ours;
             other[other.size() / 3] ^= 1;
             std::ofstream(p + ".new", std::ios::binary)
                 .write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
             PutTimesBack(p + ".new", before);
             ASSERT_EQ(std::rename((p + ".new").c_str(), p.c_str()), 0);
         },
         EOutcome::kRefused},
        {"a second name made, written through and removed",
         [](const std::string& p, const std::vector<uint8_t>& ours) {
             struct stat before;
             ASSERT_EQ(::stat(p.c_str(), &before), 0);
             ASSERT_EQ(::link(p.c_str(), (p + ".2").c_str()), 0);
             FlipByte(p + ".2", static_cast<off_t>(ours.size() - 2));
             PutTimesBack(p, before);
             ASSERT_EQ(::unlink((p + ".2").c_str()), 0);
         },
         EOutcome::kRefused},
        {"a byte changed through a shared mapping, its times put back",
         [](const std::string& p, const std::vector<uint8_t>& ours) {
             struct stat before;
             ASSERT_EQ(::stat(p.c_str(), &before), 0);
             const int fd = ::open(p.c_str(), O_RDWR);
             ASSERT_GE(fd, 0);
             void* map = ::mmap(nullptr, ours.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
             ASSERT_NE(map, MAP_FAILED);
             static_cast<uint8_t*>(map)[ours.size() / 2] ^= 0x20;
             ::msync(map, ours.size(), MS_SYNC);
             ::munmap(map, ours.size());
             ::close(fd);
             PutTimesBack(p, before);
         },
         EOutcome::kRefused},
    };
    struct SMode {
        const char* name;
        SMatchFileWatchFault fault;
        bool watched;
    };
    const SMode modes[] = {
        {"on this machine's disk", {}, true},
        {"on a network file system", {0x6969 /* NFS */, false}, false},
        {"with no inotify instance left", {0, true}, false},
    };
    StartGame();
    Open(eEventRally, kHome);
    int player = 20;
    for (const SMode& mode : modes) {
        const CMatchFileWatchFaultScope fault(mode.fault);
        for (const SWriter& w : writers) {
            SCOPED_TRACE(std::string(w.name) + ", " + mode.name);
            ui.exceptions.clear();
            ui.messages.clear();
            // The file as this program saved it last.
            Enter(kHome, kAttack, static_cast<TPbpPlayerID>(++player));
            const std::vector<uint8_t> ours = doc.SaveToBytes();
            const uint64_t answered = CountMatchFileWatchAnswers();
            w.act(path, ours);
            if (::testing::Test::HasFatalFailure()) return;
            const bool refused = w.outcome == EOutcome::kRefused;
            // (Read only where the bytes changed: a reading is a touch.)
            const std::vector<uint8_t> planted = refused ? FileBytes(path) : ours;

            const int entered = mediator.EnterPlay(new CFakePlay(kHome, kAttack, static_cast<TPbpPlayerID>(++player)));
            EXPECT_EQ(CountMatchFileWatchAnswers() - answered,
                      mode.watched && w.outcome == EOutcome::kUnread ? 1u : 0u);
            if (!refused) {
                EXPECT_EQ(entered, 1);
                EXPECT_TRUE(ui.exceptions.empty()) << ui.exceptions.front();
                EXPECT_EQ(FileBytes(path), doc.SaveToBytes());
                continue;
            }
            ASSERT_EQ(ui.exceptions.size() + ui.messages.size(), 1u);
            const std::string said = ui.exceptions.empty() ? ui.messages[0].text : ui.exceptions[0];
            // A change that left no match file there (the byte broke it) is
            // kept aside, and the match written again.
            if (said.find("could not be read as a match file") != std::string::npos) {
                EXPECT_EQ(entered, 1);
                EXPECT_EQ(FileBytes(path + ".damaged"), planted);
                EXPECT_EQ(FileBytes(path), doc.SaveToBytes());
                std::filesystem::remove(path + ".damaged");
                continue;
            }
            EXPECT_EQ(entered, 0);
            EXPECT_NE(said.find("was changed by another program"), std::string::npos) << said;
            EXPECT_EQ(FileBytes(path), planted);
            EXPECT_EQ(doc.SaveToBytes(), ours);
            // The program's own file back, for the next writer.
            std::ofstream(path + ".back", std::ios::binary)
                .write(reinterpret_cast<const char*>(ours.data()), static_cast<std::streamsize>(ours.size()));
            ASSERT_EQ(std::rename((path + ".back").c_str(), path.c_str()), 0);
        }
    }
}
