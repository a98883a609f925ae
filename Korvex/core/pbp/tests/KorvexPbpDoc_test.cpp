#include "Korvex/core/pbp/KorvexPbpDoc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Korvex/core/records/KorvexActiveComp.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/testkit/PbpFakes.h"
#include "Platform/AtomicFile.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/AtomicFileFault.h"
#include "Platform/testkit/ScriptedUIService.h"

namespace fs = std::filesystem;

namespace {

// Two games: a home lineup and two rallies in the first, a game of the
// core's own classes in the second; every field set, flags mixed, and
// commentaries of each string length form.
void BuildMatch(CKorvexPbpDoc& doc) {
    doc.NewDocument(42);
    CKorvexCompetition* comp = doc.GetCompetition();
    comp->SetStatsFlag(1);

    auto* game1 = new CFakeGame;
    game1->SetStatsFlag(1);
    EXPECT_EQ(comp->AddObject(game1, nullptr), 1);
    auto* lineup = new CFakeEvent(eEventHomeStarters, kHome);
    EXPECT_EQ(game1->AddEvent(lineup, nullptr), 1);
    for (int i = 0; i < 2; ++i) {
        auto* starter = new CFakePlay(kHome, 12, 100 + i);
        starter->SetSubPlayType(17);
        starter->SetPlayer(2, static_cast<TPbpPlayerID>(i));  // rotation position, not a player
        starter->SetStatsFlag(1);
        EXPECT_EQ(lineup->AddSegment(starter, nullptr), 1);
    }
    auto* rally = new CFakeEvent(eEventRally, kHome);
    EXPECT_EQ(game1->AddEvent(rally, nullptr), 1);
    auto* serve = new CFakePlay(kHome, kServe, 100);
    serve->SetPlayer(2, 200);
    serve->SetPlayHours(19), serve->SetPlayMinutes(5), serve->SetPlaySeconds(59);
    serve->SetCoordinates(-3, 41);
    serve->SetStatsFlag(1);
    EXPECT_EQ(rally->AddSegment(serve, nullptr), 1);
    auto* kill = new CFakePlay(kVisitor, kKill, 201);
    kill->SetPlayer(0, 202);
    kill->SetSubPlayType(5);
    kill->SetCommentary(std::string(300, 'k') + " \xC3\xA9");  // 16-bit length form
    EXPECT_EQ(rally->AddSegment(kill, nullptr), 1);            // not credited
    auto* rally2 = new CFakeEvent(eEventRally, kVisitor);
    EXPECT_EQ(game1->AddEvent(rally2, nullptr), 1);
    auto* point = new CFakePlay(kVisitor, kPoint, 0);
    point->SetCommentary("short");
    point->SetStatsFlag(1);
    EXPECT_EQ(rally2->AddSegment(point, nullptr), 1);

    auto* game2 = new CKorvexPeriod;
    EXPECT_EQ(comp->AddObject(game2, game1), 1);
    auto* timeout = new CKorvexEvent(eEventTimeOut, kVisitor);
    EXPECT_EQ(game2->AddEvent(timeout, nullptr), 1);
    auto* core = new CKorvexSegment(kVisitor, 15, 25);
    core->FillPlayerArray();
    core->SetCommentary(std::string(70000, 'x'));  // 32-bit length form
    core->SetStatsFlag(1);
    EXPECT_EQ(timeout->AddSegment(core, nullptr), 1);
    auto* bare = new CKorvexSegment(static_cast<const TPbpPlayerArray*>(nullptr), 0, 0);  // no slots
    EXPECT_EQ(timeout->AddSegment(bare, nullptr), 1);
    EXPECT_EQ(game2->AddEvent(new CKorvexEvent(eEventEndOfPeriod, 0), nullptr), 1);
}

size_t Occurrences(const std::vector<uint8_t>& bytes, const std::string& text) {
    size_t n = 0;
    for (auto it = bytes.begin();; ++it) {
        it = std::search(it, bytes.end(), text.begin(), text.end());
        if (it == bytes.end()) return n;
        ++n;
    }
}

void Replace(std::vector<uint8_t>& bytes, const std::string& from, const std::string& to) {
    auto it = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    ASSERT_NE(it, bytes.end()) << from;
    std::copy(to.begin(), to.end(), it);
}

class CReplacedCounter : public IKorvexPbpDocObserver {
public:
    int count = 0;
    void OnDocumentReplaced(CKorvexPbpDoc&) override { ++count; }
    void OnDocumentDestroyed(CKorvexPbpDoc&) override {}
};

class PbpDocTest : public ::testing::Test {
protected:
    void SetUp() override { GActiveTeam::SetTeams(TTmID(kHome), TTmID(kVisitor)); }
    void TearDown() override {
        GKorvexSeasonDBClient::CloseSeason();
        GKorvexNameGenerator::SetDataRoot("");
    }

    // Loading the bytes is refused, the reason mentions `why`, and the
    // document is as it was.
    void ExpectRefused(const std::vector<uint8_t>& bytes, const std::string& why) {
        CKorvexPbpDoc doc;
        BuildMatch(doc);
        CReplacedCounter counter;
        doc.AddObserver(&counter);
        auto before = doc.SaveToBytes();
        std::string error;
        EXPECT_EQ(doc.LoadFromBytes(bytes.data(), bytes.size(), &error), 0);
        EXPECT_NE(error.find(why), std::string::npos) << "reason: " << error;
        EXPECT_EQ(doc.SaveToBytes(), before);
        EXPECT_EQ(counter.count, 0);
        doc.RemoveObserver(&counter);
    }

    CScriptedUIService ui;
    CUIServiceScope scope{ui};
    TempFolder dir;
};

}  // namespace

TEST_F(PbpDocTest, MatchLoadsBackEqual) {
    CKorvexPbpDoc doc;
    BuildMatch(doc);
    auto bytes = doc.SaveToBytes();
    // Each class record is written once; later objects refer back to it.
    EXPECT_EQ(Occurrences(bytes, "CFakePlay"), 1u);
    EXPECT_EQ(Occurrences(bytes, "CKorvexSegment"), 1u);
    EXPECT_EQ(Occurrences(bytes, "CFakeEvent"), 1u);

    CKorvexPbpDoc back;
    std::string error;
    ASSERT_EQ(back.LoadFromBytes(bytes.data(), bytes.size(), &error), 1) << error;
    EXPECT_TRUE(SameTree(doc.GetCompetition(), back.GetCompetition()));
    EXPECT_EQ(back.GetCompetition()->GetCOMPID(), 42u);
    EXPECT_EQ(back.SaveToBytes(), bytes);

    // The same through a file.
    std::string path = dir.File("match.plx");
    ASSERT_EQ(doc.SaveDocumentAs(path), 1);
    CKorvexPbpDoc opened;
    ASSERT_EQ(opened.OpenDocument(path), 1);
    EXPECT_TRUE(SameTree(doc.GetCompetition(), opened.GetCompetition()));
    EXPECT_EQ(opened.GetPathName(), path);
    EXPECT_TRUE(ui.messages.empty());
}

// A file carries the change number of its save; one written before the
// number existed (format 1) still opens, as change 0.
TEST_F(PbpDocTest, TheChangeNumberTravelsWithTheFileAndOlderFilesStillOpen) {
    CKorvexPbpDoc doc;
    BuildMatch(doc);
    EXPECT_EQ(doc.GetChangeNumber(), 0u);
    std::string path = dir.File("match.plx");
    doc.SaveChange(path, 5000000000ULL);
    EXPECT_EQ(doc.GetChangeNumber(), 5000000000ULL);
    CKorvexPbpDoc opened;
    ASSERT_EQ(opened.OpenDocument(path), 1);
    EXPECT_EQ(opened.GetChangeNumber(), 5000000000ULL);
    EXPECT_TRUE(SameTree(doc.GetCompetition(), opened.GetCompetition()));

    auto older = doc.SaveToBytes();
    older[4] = 1;  // format 1: no change number after the version
    older.erase(older.begin() + 8, older.begin() + 16);
    CKorvexPbpDoc back;
    std::string error;
    ASSERT_EQ(back.LoadFromBytes(older.data(), older.size(), &error), 1) << error;
    EXPECT_EQ(back.GetChangeNumber(), 0u);
    EXPECT_TRUE(SameTree(doc.GetCompetition(), back.GetCompetition()));

    // A save that fails says which file and why, and changes nothing.
    {
        const CAtomicFileFaultScope failingRename({-1, false, true});
        try {
            opened.SaveChange(path, 7);
            ADD_FAILURE() << "the save did not fail";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(opened.GetChangeNumber(), 5000000000ULL);
    CKorvexPbpDoc again;
    ASSERT_EQ(again.OpenDocument(path), 1);
    EXPECT_EQ(again.GetChangeNumber(), 5000000000ULL);
}

// Games and events keep the bytes they were written with and write them
// again while nothing under them changed: a change anywhere below (every
// setter of what the file holds, the credited flag, a copy's data, an object
// placed or taken out) is written, and the file is the one written afresh.
TEST_F(PbpDocTest, EveryChangeIsWrittenWhileTheRestIsKept) {
    using Change = std::function<void(CKorvexCompetition*)>;
    auto kill = [](CKorvexCompetition* m) {  // game 1, second event, second play
        return m->GetHeadPeriod()->GetHeadEvent()->GetNextEvent()->GetTailSegment();
    };
    auto rally = [](CKorvexCompetition* m) { return m->GetHeadPeriod()->GetHeadEvent()->GetNextEvent(); };
    const std::vector<std::pair<const char*, Change>> changes = {
        {"team", [&](auto* m) { kill(m)->SetTMID(kHome); }},
        {"play type", [&](auto* m) { kill(m)->SetPlayType(kPoint); }},
        {"sub-play type", [&](auto* m) { kill(m)->SetSubPlayType(6); }},
        {"player", [&](auto* m) { EXPECT_EQ(kill(m)->SetPlayer(1, 303), 1); }},
        {"player slots",
         [&](auto* m) {
             kill(m)->SetPlridArray({1, 2, 3});
         }},
        {"empty slots", [&](auto* m) { kill(m)->FillPlayerArray(); }},
        {"coordinates", [&](auto* m) { kill(m)->SetCoordinates(5, 6); }},
        {"hours", [&](auto* m) { kill(m)->SetPlayHours(21); }},
        {"minutes", [&](auto* m) { kill(m)->SetPlayMinutes(7); }},
        {"seconds", [&](auto* m) { kill(m)->SetPlaySeconds(8); }},
        {"commentary", [&](auto* m) { kill(m)->SetCommentary("block!"); }},
        {"credited flag", [&](auto* m) { kill(m)->SetStatsFlag(1); }},
        {"copy of another play", [&](auto* m) { kill(m)->Assign(*rally(m)->GetHeadSegment()); }},
        {"event kind", [&](auto* m) { rally(m)->SetEventType(eEventCard); }},
        {"event team", [&](auto* m) { rally(m)->SetTeamid(kVisitor); }},
        {"event flag", [&](auto* m) { rally(m)->SetStatsFlag(1); }},
        {"game flag", [&](auto* m) { m->GetHeadPeriod()->SetStatsFlag(0); }},
        {"play placed", [&](auto* m) { EXPECT_EQ(rally(m)->AddSegment(new CFakePlay(kHome, kKill, 9), nullptr), 1); }},
        {"play taken out", [&](auto* m) { EXPECT_EQ(rally(m)->DeleteObject(kill(m)), 1); }},
        {"event taken out", [&](auto* m) { EXPECT_EQ(m->GetHeadPeriod()->DeleteObject(rally(m)), 1); }},
        {"game taken out", [&](auto* m) { EXPECT_EQ(m->DeleteObject(m->GetHeadPeriod()), 1); }},
    };
    for (const auto& [what, change] : changes) {
        CKorvexPbpDoc doc;
        BuildMatch(doc);
        const std::vector<uint8_t> before = doc.SaveToBytes();
        change(doc.GetCompetition());
        const std::vector<uint8_t> kept = doc.SaveToBytes();
        IZorLibEditableObject::ForgetKeptBytes();
        EXPECT_EQ(kept, doc.SaveToBytes()) << what;
        EXPECT_NE(kept, before) << what;
        CKorvexPbpDoc back;
        ASSERT_EQ(back.LoadFromBytes(kept.data(), kept.size(), nullptr), 1) << what;
        EXPECT_TRUE(SameTree(doc.GetCompetition(), back.GetCompetition())) << what;
    }
}

TEST_F(PbpDocTest, RunningScoreIsRecomputedAfterLoading) {
    CKorvexPbpDoc doc;
    BuildMatch(doc);
    auto bytes = doc.SaveToBytes();
    CKorvexPbpDoc back;
    ASSERT_EQ(back.LoadFromBytes(bytes.data(), bytes.size(), nullptr), 1);
    CKorvexEvent* e = back.GetCompetition()->GetHeadPeriod()->GetHeadEvent();
    std::vector<int> points;
    for (; e; e = e->GetNextEvent()) points.push_back(StoredPoints(e));
    // Lineup starts at 0; the two rallies follow; the point play of the
    // third event counts only after it.
    EXPECT_EQ(points, (std::vector<int>{0, 0, 0}));
    CFakeGIP after;
    back.GetCompetition()->GetHeadPeriod()->GetTailEvent()->ComputeGIP(after);
    EXPECT_EQ(after.points, 1);
}

TEST_F(PbpDocTest, EveryTruncationIsRefused) {
    CKorvexPbpDoc doc;
    BuildMatch(doc);
    doc.GetCompetition()->GetTailPeriod()->GetHeadEvent()->GetHeadSegment()->SetCommentary("brief");
    auto bytes = doc.SaveToBytes();
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::string error;
        CKorvexPbpDoc target;
        ASSERT_EQ(target.LoadFromBytes(bytes.data(), n, &error), 0) << "prefix of " << n << " bytes";
        ASSERT_FALSE(error.empty());
        ASSERT_EQ(target.GetCompetition()->NumberOfPeriods(), 0);
    }
}

TEST_F(PbpDocTest, DamagedFilesAreRefusedWithTheirReason) {
    CKorvexPbpDoc small;
    small.NewDocument(7);
    EXPECT_EQ(small.GetCompetition()->AddObject(new CFakeGame, nullptr), 1);
    const auto good = small.SaveToBytes();
    // Layout of this file: magic, version, change number, the match's class
    // record, its credited part (marker, flag), its own part (marker,
    // COMPID), then the count of its games and the game.
    const size_t matchPart = 16 + 2 + 2 + 2 + std::strlen("CKorvexCompetition");
    const size_t countAt = matchPart + 8 + 4 + 8;

    auto patched = [&](size_t at, std::vector<uint8_t> with) {
        auto b = good;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    ExpectRefused(patched(0, {'X'}), "not a match file");
    ExpectRefused(patched(4, {3, 0, 0, 0}), "newer version");
    ExpectRefused(patched(matchPart, {9, 0, 0, 0}), "unknown version marker 9");
    ExpectRefused(patched(matchPart + 4, {2, 0, 0, 0}), "credited flag");
    ExpectRefused(patched(countAt, {0xFF, 0xFF, 0xFF, 0xFF}), "ends too early");
    ExpectRefused(patched(countAt, {2, 0, 0, 0}), "ends too early");

    auto trailing = good;
    trailing.push_back(0);
    ExpectRefused(trailing, "bytes follow");

    auto unknown = good;
    Replace(unknown, "CFakeGame", "CFakeGamX");
    ExpectRefused(unknown, "unknown class \"CFakeGamX\"");

    auto wrongKind = good;  // a play where a game belongs
    Replace(wrongKind, "CFakeGame", "CFakePlay");
    ExpectRefused(wrongKind, "where a CKorvexPeriod belongs");

    CKorvexPbpDoc slots;
    slots.NewDocument(7);
    auto* event = new CKorvexEvent(eEventRally, kHome);
    auto* game = new CKorvexPeriod;
    EXPECT_EQ(slots.GetCompetition()->AddObject(game, nullptr), 1);
    EXPECT_EQ(game->AddEvent(event, nullptr), 1);
    EXPECT_EQ(event->AddSegment(new CKorvexSegment(kHome, 1, 1), nullptr), 1);
    auto tooManySlots = slots.SaveToBytes();
    // The play's slot count sits after its team, play type and sub-play type.
    auto at = std::search(tooManySlots.begin(), tooManySlots.end(), std::begin("CKorvexSegment"),
                          std::end("CKorvexSegment") - 1) +
              14 + 8 + 4 + 8 + 4 + 4;
    *at = 65;
    ExpectRefused(tooManySlots, "too many player slots");
}

TEST_F(PbpDocTest, GarbageIsRefused) {
    std::mt19937 random(20240601);
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> bytes(random() % 200);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        if (i % 2 && bytes.size() >= 8) {  // past the header, into the objects
            std::memcpy(bytes.data(), "KVPB\x01\x00\x00\x00", 8);
        }
        CKorvexPbpDoc doc;
        EXPECT_EQ(doc.LoadFromBytes(bytes.data(), bytes.size(), nullptr), 0);
    }
}

TEST_F(PbpDocTest, OpenRefusesUnreadableAndOversizedFilesWithAMessage) {
    CKorvexPbpDoc doc;
    BuildMatch(doc);
    auto before = doc.SaveToBytes();

    std::string big = dir.File("big.plx");
    std::ofstream(big).close();
    fs::resize_file(big, CKorvexPbpDoc::kMaxFileSize + 1);  // sparse: takes no disk
    std::string garbage = dir.File("garbage.plx");
    std::ofstream(garbage) << "not a match";
    for (const std::string& path : {big, garbage, dir.File("missing.plx"), dir.Path().string()}) {
        ui.messages.clear();
        EXPECT_EQ(doc.OpenDocument(path), 0) << path;
        ASSERT_EQ(ui.messages.size(), 1u) << path;
        EXPECT_NE(ui.messages[0].text.find(path), std::string::npos);
        EXPECT_EQ(doc.SaveToBytes(), before);
    }
    EXPECT_NE(ui.messages[0].text.find("cannot be opened"), std::string::npos);
}

// A link to a match file, or a named pipe, given as the match file is
// refused with what it is: a link is never followed, a pipe never waited on
// (no writer will ever come), and the open match stays as it was.
TEST_F(PbpDocTest, ALinkOrANamedPipeIsNoMatchFileToOpen) {
    CKorvexPbpDoc doc;
    BuildMatch(doc);
    const auto before = doc.SaveToBytes();
    CKorvexPbpDoc other;
    other.NewDocument(7);
    other.SaveChange(dir.File("real.plx"), 3);
    const std::string link = dir.File("link.plx"), pipe = dir.File("pipe.plx");
    ASSERT_EQ(::symlink(dir.File("real.plx").c_str(), link.c_str()), 0);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const auto& [path, said] : {std::pair{link, "it is a symbolic link"}, std::pair{pipe, "it is a named pipe"}}) {
        ui.messages.clear();
        EXPECT_EQ(doc.OpenDocument(path), 0) << path;
        ASSERT_EQ(ui.messages.size(), 1u) << path;
        EXPECT_NE(ui.messages[0].text.find("The match file \"" + path + "\" cannot be opened: " + said),
                  std::string::npos)
            << ui.messages[0].text;
        EXPECT_EQ(doc.SaveToBytes(), before);
    }
    // The file the link names opens as it is.
    EXPECT_EQ(doc.OpenDocument(dir.File("real.plx")), 1);
    EXPECT_EQ(doc.GetCompetition()->GetCOMPID(), 7u);
}

// Only a file system on which no other machine writes lets a save skip
// reading the match file back: the kernel sees every writer of it there.
TEST(MatchFileWatch, OnlyALocalFileSystemIsTrustedToShowEveryWriter) {
    struct SCase {
        const char* name;
        int64_t type;
        bool local;
    };
    const SCase cases[] = {
        {"ext4", 0xEF53, true},      {"xfs", 0x58465342, true},      {"btrfs", 0x9123683E, true},
        {"tmpfs", 0x01021994, true}, {"NFS", 0x6969, false},         {"SMB", 0x517B, false},
        {"CIFS", 0xFF534D42, false}, {"SMB2", 0xFE534D42, false},    {"FUSE", 0x65735546, false},
        {"9p", 0x01021997, false},   {"overlay", 0x794C7630, false}, {"unknown", 0x12345678, false},
    };
    for (const SCase& c : cases) EXPECT_EQ(CKorvexMatchFileWatch::SeesEveryWriter(c.type), c.local) << c.name;
}

// Opening the file the document was read from again gives what the file
// holds: a match changed in memory since, or a file changed on disk (even
// to the same length), is read anew; an unchanged match from an unchanged
// file is kept as it is rather than held twice while its copy is read.
// Either way the document's followers hear of a match read anew.
TEST_F(PbpDocTest, OpeningTheSameFileAgainGivesWhatTheFileHolds) {
    const std::string path = dir.File("match.plx");
    auto onDisk = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
    };
    struct SCase {
        const char* name;
        std::function<void(CKorvexPbpDoc&)> change;
        bool kept;
    };
    const SCase cases[] = {
        {"nothing changed", [](CKorvexPbpDoc&) {}, true},
        {"a play changed in memory",
         [](CKorvexPbpDoc& doc) {
             static_cast<CKorvexSegment*>(doc.GetCompetition()->GetFirstChildLeaf())->SetCommentary("edited");
         },
         false},
        {"the file changed to the same length",
         [&](CKorvexPbpDoc&) {
             std::vector<uint8_t> bytes = onDisk();
             Replace(bytes, "short", "shirt");
             std::ofstream(path, std::ios::binary | std::ios::trunc)
                 .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
         },
         false},
    };
    for (const SCase& c : cases) {
        CKorvexPbpDoc built;
        BuildMatch(built);
        ASSERT_EQ(built.SaveDocumentAs(path), 1);
        CKorvexPbpDoc doc;
        ASSERT_EQ(doc.OpenDocument(path), 1);
        const CKorvexCompetition* first = doc.GetCompetition();
        CReplacedCounter counter;
        doc.AddObserver(&counter);
        c.change(doc);
        ASSERT_EQ(doc.OpenDocument(path), 1) << c.name;
        EXPECT_EQ(doc.SaveToBytes(), onDisk()) << c.name;
        EXPECT_EQ(doc.GetCompetition() == first, c.kept) << c.name;
        EXPECT_EQ(counter.count, 1) << c.name;
        doc.RemoveObserver(&counter);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PbpDocTest, SavesToTheMatchFileOfTheOpenSeason) {
    GKorvexNameGenerator::SetDataRoot(dir.Path().string());
    CKorvexPbpDoc doc;
    BuildMatch(doc);
    EXPECT_EQ(doc.SaveDocument(), 0);  // no season open
    ASSERT_EQ(ui.messages.size(), 1u);

    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("T"), 1);
    ASSERT_EQ(doc.SaveDocument(), 1);
    std::string path = GKorvexNameGenerator::GetPbpFilePath("T", 42);
    EXPECT_EQ(doc.GetPathName(), path);
    CKorvexPbpDoc back;
    ASSERT_EQ(back.OpenDocument(path), 1);
    EXPECT_TRUE(SameTree(doc.GetCompetition(), back.GetCompetition()));
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_EQ(entry.path().filename(), "42.plx") << "left behind: " << entry.path();
}

// The document writes every save into the memory of the save before: a
// smaller match saved after a larger one is written to its own length.
TEST_F(PbpDocTest, ASaveAfterALargerOneWritesTheMatchAsItStands) {
    const std::string path = dir.File("match.plx");
    auto onDisk = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
    };
    CKorvexPbpDoc doc;
    BuildMatch(doc);
    ASSERT_EQ(doc.SaveDocumentAs(path), 1);
    const size_t larger = onDisk().size();
    ASSERT_EQ(doc.GetCompetition()->DeleteObject(doc.GetCompetition()->GetTailPeriod()), 1);  // its 70,000-byte play
    ASSERT_EQ(doc.SaveDocumentAs(path), 1);
    const std::vector<uint8_t> smaller = onDisk();
    EXPECT_LT(smaller.size() + 70000, larger);
    CKorvexPbpDoc fresh;
    ASSERT_EQ(fresh.LoadFromBytes(smaller.data(), smaller.size(), nullptr), 1);
    EXPECT_TRUE(SameTree(doc.GetCompetition(), fresh.GetCompetition()));
    EXPECT_EQ(fresh.SaveToBytes(), smaller);
}

TEST_F(PbpDocTest, AFailedSaveLeavesTheOldFileWhole) {
    std::string path = dir.File("match.plx");
    CKorvexPbpDoc doc;
    BuildMatch(doc);
    ASSERT_EQ(doc.SaveDocumentAs(path), 1);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> old((std::istreambuf_iterator<char>(in)), {});

    // A play that cannot be stored makes the save fail half way.
    EXPECT_EQ(
        doc.GetCompetition()->GetHeadPeriod()->GetTailEvent()->AddSegment(new CFakePlay(kHome, kUnsavable), nullptr),
        1);
    EXPECT_EQ(doc.SaveDocumentAs(path), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("could not be saved"), std::string::npos);
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::vector<char>((std::istreambuf_iterator<char>(again)), {}), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    // A folder that cannot be made.
    ui.messages.clear();
    EXPECT_EQ(doc.SaveDocumentAs(path + "/inside.plx"), 0);
    EXPECT_EQ(ui.messages.size(), 1u);
}

namespace pbpdoc_ownfile {

std::vector<uint8_t> FileOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

void WriteInPlace(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace pbpdoc_ownfile

// The file is the document's own only while every byte of it is the one the
// document last wrote or read there, whatever the change number at its head
// says: one byte changed in either of the pieces the file is compared in,
// one byte more or less, each is told, after a save and after an opening.
// A save that fails leaves the file the document's own.
TEST_F(PbpDocTest, AFileIsTheDocumentsOwnOnlyWhileEveryByteIs) {
    using namespace pbpdoc_ownfile;
    const std::string path = dir.File("match.plx");
    struct SCase {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
        bool same;
    };
    const SCase cases[] = {
        {"untouched", nullptr, true},
        {"written again, the same bytes", [](std::vector<uint8_t>&) {}, true},
        {"a byte in the first piece", [](std::vector<uint8_t>& b) { b[b.size() / 4] ^= 1; }, false},
        {"a byte in the last piece", [](std::vector<uint8_t>& b) { b[b.size() - 3] ^= 0x40; }, false},
        {"a byte more", [](std::vector<uint8_t>& b) { b.push_back(0); }, false},
        {"a byte less", [](std::vector<uint8_t>& b) { b.pop_back(); }, false},
    };
    for (const bool opened : {false, true}) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (opened ? ", after an opening" : ", after a save"));
            CKorvexPbpDoc doc;
            BuildMatch(doc);
            // Long enough to be compared in more than one piece.
            auto* play = new CKorvexSegment(kHome, 15, 25);
            play->SetCommentary(std::string(300000, 'y'));
            ASSERT_EQ(doc.GetCompetition()->GetTailPeriod()->GetHeadEvent()->AddSegment(play, nullptr), 1);
            doc.SaveChange(path, 9);
            if (opened) {
                ASSERT_EQ(doc.OpenDocument(path), 1);
            }
            std::vector<uint8_t> bytes = FileOf(path);
            ASSERT_GT(bytes.size(), 300000u);
            if (c.change) {
                c.change(bytes);
                WriteInPlace(path, bytes);
            }
            std::string why;
            bool same = !c.same;
            EXPECT_EQ(doc.ReadChangeNumber(path, &why, &same), 9) << why;
            EXPECT_EQ(same, c.same);
            // Another path is no file of the document's.
            const std::string other = dir.File("other.plx");
            WriteInPlace(other, {'x'});
            same = false;
            EXPECT_EQ(doc.ReadChangeNumber(other, &why, &same), CKorvexPbpDoc::kUnreadable);
            EXPECT_TRUE(same);
        }
    }

    // A save that fails, half way through the match or in the writing,
    // leaves the file as it was: it is still the document's.
    for (const bool inWriting : {false, true}) {
        SCOPED_TRACE(inWriting ? "failed in the writing" : "failed half way through the match");
        CKorvexPbpDoc doc;
        BuildMatch(doc);
        doc.SaveChange(path, 3);
        if (inWriting) {
            const CAtomicFileFaultScope failingRename({-1, false, true});
            EXPECT_THROW(doc.SaveChange(path, 4), std::runtime_error);
        } else {
            ASSERT_EQ(doc.GetCompetition()->GetHeadPeriod()->GetTailEvent()->AddSegment(
                          new CFakePlay(kHome, kUnsavable), nullptr),
                      1);
            EXPECT_THROW(doc.SaveChange(path, 4), std::runtime_error);
        }
        bool same = false;
        std::string why;
        EXPECT_EQ(doc.ReadChangeNumber(path, &why, &same), 3) << why;
        EXPECT_TRUE(same);
    }
}

namespace pbpdoc_longgame {

// The sample match with 150 more rallies in game 1, one play each: a list
// long enough for its children's bytes to be kept as one run.
void BuildLongMatch(CKorvexPbpDoc& doc) {
    BuildMatch(doc);
    CKorvexPeriod* game = doc.GetCompetition()->GetHeadPeriod();
    for (int i = 0; i < 150; ++i) {
        auto* rally = new CFakeEvent(eEventRally, i % 2 ? kHome : kVisitor);
        EXPECT_EQ(game->AddEvent(rally, game->GetTailEvent()), 1);
        EXPECT_EQ(rally->AddSegment(new CFakePlay(kHome, kServe, 100 + i), nullptr), 1);
    }
}

CKorvexEvent* EventAt(CKorvexCompetition* m, int index) {
    CKorvexEvent* e = m->GetHeadPeriod()->GetHeadEvent();
    for (int i = 0; i < index; ++i) e = e->GetNextEvent();
    return e;
}

}  // namespace pbpdoc_longgame

// A long game's rallies are put back as one run while none of them changed:
// a change anywhere in it, a rally placed before or among them or taken out,
// each is written, whether the run was just made or put back, and so is a
// change after the run was made again.
TEST_F(PbpDocTest, ALongGamesKeptRunIsWrittenAfreshWhereverItChanges) {
    using namespace pbpdoc_longgame;
    using Change = std::function<void(CKorvexCompetition*)>;
    auto playOf = [](CKorvexEvent* e) { return e->GetHeadSegment(); };
    const std::vector<std::pair<const char*, Change>> changes = {
        {"a play in the middle", [&](auto* m) { playOf(EventAt(m, 80))->SetCommentary("middle"); }},
        {"the first rally's flag", [&](auto* m) { EventAt(m, 0)->SetStatsFlag(1); }},
        {"the play of the rally before the last",
         [&](auto* m) { playOf(m->GetHeadPeriod()->GetTailEvent()->GetPrevEvent())->SetSubPlayType(9); }},
        {"a rally placed first",
         [&](auto* m) { EXPECT_EQ(m->GetHeadPeriod()->AddEvent(new CFakeEvent(eEventRally, kHome), nullptr), 1); }},
        {"a rally placed in the middle",
         [&](auto* m) {
             EXPECT_EQ(m->GetHeadPeriod()->AddEvent(new CFakeEvent(eEventCard, kHome), EventAt(m, 40)), 1);
         }},
        {"a rally taken out of the middle",
         [&](auto* m) { EXPECT_EQ(m->GetHeadPeriod()->DeleteObject(EventAt(m, 90)), 1); }},
        {"the last rally taken out",
         [&](auto* m) { EXPECT_EQ(m->GetHeadPeriod()->DeleteObject(m->GetHeadPeriod()->GetTailEvent()), 1); }},
        {"a rally placed last",
         [&](auto* m) {
             CKorvexPeriod* game = m->GetHeadPeriod();
             EXPECT_EQ(game->AddEvent(new CFakeEvent(eEventTimeOut, kVisitor), game->GetTailEvent()), 1);
         }},
    };
    for (const bool putBack : {false, true}) {
        for (const auto& [what, change] : changes) {
            SCOPED_TRACE(std::string(what) + (putBack ? ", the run put back before" : ", the run just made"));
            CKorvexPbpDoc doc;
            BuildLongMatch(doc);
            const std::vector<uint8_t> before = doc.SaveToBytes();
            if (putBack) {
                EXPECT_EQ(doc.SaveToBytes(), before);
            }
            change(doc.GetCompetition());
            const std::vector<uint8_t> kept = doc.SaveToBytes();
            EXPECT_NE(kept, before);
            IZorLibEditableObject::ForgetKeptBytes();
            EXPECT_EQ(doc.SaveToBytes(), kept);
            CKorvexPbpDoc back;
            ASSERT_EQ(back.LoadFromBytes(kept.data(), kept.size(), nullptr), 1);
            EXPECT_TRUE(SameTree(doc.GetCompetition(), back.GetCompetition()));
            // Saved until the run is made again, then a play in it changed.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(doc.SaveToBytes(), kept);
            playOf(EventAt(doc.GetCompetition(), 120))->SetCommentary("again");
            const std::vector<uint8_t> again = doc.SaveToBytes();
            IZorLibEditableObject::ForgetKeptBytes();
            EXPECT_EQ(doc.SaveToBytes(), again);
            EXPECT_NE(again, kept);
        }
    }
}
