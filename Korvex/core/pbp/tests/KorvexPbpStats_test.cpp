// Statistics of the play-by-play written to a real season database.
#include "Korvex/core/records/KorvexStatCells.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/pbp/KorvexStatBatch.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexMatchFiles.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/testkit/PbpFakes.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"

namespace {

class SeasonStatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GActiveTeam::SetTeams(TTmID(kHome), TTmID(kVisitor));
        GKorvexNameGenerator::SetDataRoot(dir.Path().string());
        ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("T"), 1);
        db = GKorvexSeasonDBClient::GetDatabase();
        doc.NewDocument(9);
        mediator.SetDocument(&doc);
        ASSERT_EQ(mediator.AddPeriod(new CFakeGame), 1);
        ASSERT_EQ(mediator.AddEvent(new CFakeEvent(eEventRally, kHome)), 1);
    }
    void TearDown() override {
        GKorvexSeasonDBClient::CloseSeason();
        GKorvexNameGenerator::SetDataRoot("");
    }

    CFakePlay* Enter(int type, TPbpPlayerID player) {
        auto* play = new CFakePlay(kHome, type, player);
        EXPECT_EQ(mediator.EnterPlay(play), 1);
        return play;
    }
    int64_t Cell(TPbpCompID comp, TPbpPlayerID player, const std::string& column) {
        CKorvexStatement st(*db,
                            "SELECT \"" + column + "\" FROM SEASON WHERE COMPID = ? AND PERIODNUM = 1 AND PLRID = ?");
        st.Bind(1, static_cast<int64_t>(comp)).Bind(2, static_cast<int64_t>(player));
        return st.Step() ? st.ColumnInt(0) : -1;
    }

    TempFolder dir;
    CScriptedUIService ui;
    CUIServiceScope scope{ui};
    CKorvexDatabase* db = nullptr;
    CKorvexPbpDoc doc;
    CFakeMediator mediator;
};

}  // namespace

TEST_F(SeasonStatsTest, EnteredPlaysAreCreditedAndADeletedPlayGivesBackAfterReopening) {
    Enter(kServe, 11);
    Enter(kKill, 12);
    EXPECT_EQ(Cell(9, 11, "K"), 1);
    EXPECT_EQ(Cell(9, 12, "PLAYED"), 1);
    ASSERT_EQ(doc.SaveDocument(), 1);

    CKorvexPbpDoc reopened;
    ASSERT_EQ(reopened.OpenDocument(GKorvexNameGenerator::GetPbpFilePath("T", 9)), 1);
    CFakeMediator other;
    other.SetDocument(&reopened);
    ASSERT_EQ(other.RemoveLastPlay(0), 1);
    EXPECT_EQ(Cell(9, 12, "K"), 0);
    EXPECT_EQ(Cell(9, 12, "PLAYED"), 1);  // a removal does not undo having played
    EXPECT_EQ(Cell(9, 11, "K"), 1);
    EXPECT_TRUE(ui.exceptions.empty());
}

TEST_F(SeasonStatsTest, RebuildZeroesWhatPlaysCreditAndCreditsAgainOrChangesNothing) {
    Enter(kServe, 11);
    db->ExecuteRaw(
        "UPDATE SEASON SET K = 50, USERDEF1 = 7 WHERE PLRID = 11;"
        "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, K) VALUES (8, 1, 11, 3);"
        "INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (9, 1, 1, 25), (8, 1, 1, 19);");
    ASSERT_EQ(mediator.RebuildComp(0), 1);
    EXPECT_EQ(Cell(9, 11, "K"), 1);
    EXPECT_EQ(Cell(9, 11, "USERDEF1"), 7);  // not a play's statistic
    EXPECT_EQ(Cell(8, 11, "K"), 3);         // another match
    CKorvexStatement scores(*db, "SELECT group_concat(SCORE) FROM (SELECT SCORE FROM PERIODS ORDER BY COMPID)");
    ASSERT_TRUE(scores.Step());
    EXPECT_EQ(scores.ColumnText(0), "19,0");

    // A play whose statistic cannot be written: all of the rebuild is undone.
    auto* bad = new CFakePlay(kHome, kBadColumn, 11);
    ASSERT_EQ(mediator.AddSegment(bad, nullptr), 1);  // placed, never credited
    ui.exceptions.clear();
    ui.messages.clear();
    db->ExecuteRaw("UPDATE SEASON SET K = 50 WHERE COMPID = 9 AND PLRID = 11");
    EXPECT_EQ(mediator.RebuildComp(0), 0);
    EXPECT_EQ(Cell(9, 11, "K"), 50);
    EXPECT_EQ(doc.GetCompetition()->GetHeadPeriod()->GetHeadEvent()->GetHeadSegment()->GetStatsSet(), 1);
    // One message: the rebuild failed, and why.
    EXPECT_TRUE(ui.exceptions.empty()) << ui.exceptions.front();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("could not be rebuilt"), std::string::npos) << ui.messages[0].text;
    EXPECT_NE(ui.messages[0].text.find("NO_SUCH_COLUMN"), std::string::npos) << ui.messages[0].text;
    EXPECT_EQ(db->TransactionDepth(), 0);
}

// A batch gathers cell writes and writes each row once, as if every write
// had gone in one by one in order; what is not written is dropped.
TEST_F(SeasonStatsTest, ABatchWritesWhatTheWritesOneByOneWouldHave) {
    Enter(kServe, 11);  // K of player 11 is 1
    const int wrote = KorvexWrite([&] {
        CKorvexStatBatch batch;
        EXPECT_EQ(CKorvexStatBatch::Active(), &batch);
        EXPECT_EQ(KorvexCreditAdd(9, 1, TPlrID(11), "K", 2), 1);  // moves on from what the season holds
        EXPECT_EQ(KorvexCreditSet(9, 1, TPlrID(11), "E", 4), 1);
        EXPECT_EQ(KorvexCreditAdd(9, 1, TPlrID(11), "E", 1), 1);  // after the value given
        EXPECT_EQ(KorvexCreditAdd(9, 1, TPlrID(12), "k", 3), 1);  // the schema's spelling
        EXPECT_EQ(KorvexCreditSet(9, 1, TPlrID(12), "K", 7), 1);  // a later value wins
        {
            CKorvexStatBatch joined;  // joins the one gathering
            EXPECT_EQ(CKorvexStatBatch::Active(), &batch);
            EXPECT_EQ(KorvexCreditAdd(9, 2, TPlrID(12), "DIG", 1), 1);
            EXPECT_EQ(joined.Write(), 1);  // the batch it joined writes
        }
        int runs = 0;
        batch.Once(&runs, [&] { return ++runs; });
        batch.Once(&runs, [&] { return ++runs; });
        EXPECT_EQ(Cell(9, 11, "K"), 1);  // nothing written yet
        EXPECT_EQ(batch.RowCount(), 3u);
        EXPECT_EQ(batch.Write(), 1);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(CKorvexStatBatch::Active(), nullptr);
        return 1;
    });
    ASSERT_EQ(wrote, 1);
    EXPECT_EQ(Cell(9, 11, "K"), 3);
    EXPECT_EQ(Cell(9, 11, "E"), 5);
    EXPECT_EQ(Cell(9, 12, "K"), 7);
    CKorvexStatement dig(*db, "SELECT DIG FROM SEASON WHERE COMPID = 9 AND PERIODNUM = 2 AND PLRID = 12");
    ASSERT_TRUE(dig.Step());
    EXPECT_EQ(dig.ColumnInt(0), 1);

    // Refused as the season would refuse them, with a message; a batch not
    // written leaves the season as it was.
    {
        CKorvexStatBatch batch;
        EXPECT_EQ(KorvexCreditAdd(9, 1, TPlrID(11), "NOSUCH", 1), 0);
        EXPECT_EQ(KorvexCreditAdd(9, 1, TPlrID(11), "PLRID", 1), 0);
        EXPECT_EQ(KorvexCreditAdd(0, 1, TPlrID(11), "K", 1), 0);
        EXPECT_EQ(KorvexCreditAdd(9, 0, TPlrID(11), "K", 1), 0);
        EXPECT_EQ(KorvexCreditAdd(9, 1, TPlrID(), "K", 1), 0);
        EXPECT_EQ(ui.exceptions.size(), 5u);
        // So are a credit and its mark, right after the same player's row
        // of the match and game was met with both cells.
        const CKorvexStatColumn kills("K"), played("PLAYED");
        ASSERT_EQ(KorvexCreditAddAndSet(9, 1, TPlrID(11), kills, 1, played, 1), 1);
        EXPECT_EQ(KorvexCreditAddAndSet(0, 1, TPlrID(11), kills, 1, played, 1), 0);
        EXPECT_EQ(KorvexCreditAddAndSet(9, 0, TPlrID(11), kills, 1, played, 1), 0);
        EXPECT_EQ(KorvexCreditAddAndSet(9, 1, TPlrID(), kills, 1, played, 1), 0);
        EXPECT_EQ(ui.exceptions.size(), 8u);
        EXPECT_EQ(KorvexCreditAdd(9, 1, TPlrID(11), "K", 100), 1);
    }
    EXPECT_EQ(Cell(9, 11, "K"), 3);
    // Without a batch the writes go straight in.
    ASSERT_EQ(KorvexCreditAdd(9, 1, TPlrID(11), "K", 1), 1);
    EXPECT_EQ(Cell(9, 11, "K"), 4);
}

// A batch that works out again one game's marks alone: those cells of the
// game start from zero and take what was given again; every other cell,
// every other game and the deferred steps are left as they were.
TEST_F(SeasonStatsTest, ABatchKeepingOnlyTheZeroedColumnsOfAGameWritesThemAlone) {
    ASSERT_EQ(KorvexCreditSet(9, 1, TPlrID(11), "PLAYED", 1), 1);
    ASSERT_EQ(KorvexCreditAdd(9, 1, TPlrID(11), "K", 3), 1);
    ASSERT_EQ(KorvexCreditSet(9, 1, TPlrID(12), "PLAYED", 1), 1);
    ASSERT_EQ(KorvexCreditSet(9, 2, TPlrID(12), "PLAYED", 1), 1);
    int runs = 0;
    const int wrote = KorvexWrite([&] {
        CKorvexStatBatch batch;
        batch.KeepOnlyZeroed();
        EXPECT_EQ(batch.FromZero(9, {"PLAYED"}, 1), 1);
        EXPECT_EQ(KorvexCreditAddAndSet(9, 1, TPlrID(11), CKorvexStatColumn("K"), 1, CKorvexStatColumn("PLAYED"), 1),
                  1);
        EXPECT_EQ(KorvexCreditAdd(9, 1, TPlrID(13), "DIG", 2), 1);
        batch.Once(&runs, [&] { return ++runs; });
        return batch.Write();
    });
    ASSERT_EQ(wrote, 1);
    EXPECT_EQ(Cell(9, 11, "PLAYED"), 1);
    EXPECT_EQ(Cell(9, 11, "K"), 3);
    EXPECT_EQ(Cell(9, 12, "PLAYED"), 0);
    EXPECT_EQ(Cell(9, 13, "DIG"), -1);  // no row made for a cell dropped
    CKorvexStatement other(*db, "SELECT PLAYED FROM SEASON WHERE COMPID = 9 AND PERIODNUM = 2 AND PLRID = 12");
    ASSERT_TRUE(other.Step());
    EXPECT_EQ(other.ColumnInt(0), 1);
    EXPECT_EQ(runs, 0);
}

// The rebuild changes every credited flag twice and undoes them all at once
// when it fails; the match file it saves holds the flags as they end up,
// while what did not change is written from the bytes kept.
TEST_F(SeasonStatsTest, TheFileOfARebuildHoldsTheFlagsItLeaves) {
    Enter(kServe, 11);
    auto* uncredited = new CFakePlay(kHome, kKill, 12);
    ASSERT_EQ(mediator.AddSegment(uncredited, nullptr), 1);  // placed, not credited
    ASSERT_EQ(uncredited->GetStatsSet(), 0);
    ASSERT_EQ(mediator.RebuildComp(0), 1);
    EXPECT_EQ(uncredited->GetStatsSet(), 1);
    EXPECT_EQ(Cell(9, 12, "K"), 1);
    auto flagsInFile = [&] {
        CKorvexPbpDoc saved;
        EXPECT_EQ(saved.OpenDocument(GKorvexNameGenerator::GetPbpFilePath("T", 9)), 1);
        std::string flags;
        for (CKorvexSegment* p = saved.GetCompetition()->GetHeadPeriod()->GetHeadEvent()->GetHeadSegment(); p;
             p = p->GetNextSegment())
            flags += std::to_string(p->GetStatsSet());
        return flags;
    };
    EXPECT_EQ(flagsInFile(), "11");

    // A rebuild that fails puts every flag back, and the file with them.
    auto* bad = new CFakePlay(kHome, kBadColumn, 11);
    ASSERT_EQ(mediator.AddSegment(bad, nullptr), 1);
    ASSERT_EQ(mediator.AddSegment(new CFakePlay(kHome, kKill, 13), bad), 1);
    EXPECT_EQ(flagsInFile(), "1100");
    EXPECT_EQ(mediator.RebuildComp(0), 0);
    std::string flags;
    for (CKorvexSegment* p = uncredited->GetEvent()->GetHeadSegment(); p; p = p->GetNextSegment())
        flags += std::to_string(p->GetStatsSet());
    EXPECT_EQ(flags, "1100");
    EXPECT_EQ(flagsInFile(), "1100");
}

// Entering is placing and crediting, as one action: a play that cannot be
// credited is not placed either.
TEST_F(SeasonStatsTest, APlayThatCannotBeCreditedIsNotEntered) {
    Enter(kServe, 11);
    CKorvexEvent* rally = mediator.GetCurrentEvent();
    EXPECT_EQ(mediator.EnterPlay(new CFakePlay(kHome, kBadColumn, 12)), 0);
    EXPECT_EQ(rally->NumberOfSegments(), 1);
    EXPECT_EQ(mediator.GetCurrentSegment(), rally->GetHeadSegment());
    EXPECT_EQ(Cell(9, 12, "PLAYED"), -1);
    EXPECT_EQ(ui.exceptions.size(), 1u);
}

TEST_F(SeasonStatsTest, AFailedRemovalRollsBackWhatWasAlreadyTakenBack) {
    auto* bad = new CFakePlay(kHome, kBadColumn, 11);  // first in the event, so removed last
    ASSERT_EQ(mediator.AddSegment(bad, nullptr), 1);
    bad->SetStatsFlag(1);
    Enter(kKill, 12);
    CKorvexEvent* rally = mediator.GetCurrentEvent();
    EXPECT_EQ(mediator.GetEditor()->DeleteEvent(rally, 1), 0);
    EXPECT_EQ(Cell(9, 12, "K"), 1);  // the kill's statistics were given back, then rolled back
    EXPECT_EQ(rally->NumberOfSegments(), 2);
    EXPECT_EQ(rally->GetTailSegment()->GetStatsSet(), 1);
}

// Every action saves the match file as part of itself, with the change
// number it writes to the season; an action that is refused saves nothing.
TEST_F(SeasonStatsTest, EveryActionSavesTheMatchFileWithTheSeasonsChangeNumber) {
    Enter(kServe, 11);
    Enter(kKill, 12);
    const std::string path = GKorvexNameGenerator::GetPbpFilePath("T", 9);
    CKorvexPbpDoc onDisk;
    ASSERT_EQ(onDisk.OpenDocument(path), 1);
    EXPECT_TRUE(SameTree(doc.GetCompetition(), onDisk.GetCompetition()));
    EXPECT_EQ(onDisk.GetChangeNumber(), doc.GetChangeNumber());
    EXPECT_EQ(GetMatchFileChange(9), static_cast<int64_t>(doc.GetChangeNumber()));
    EXPECT_EQ(doc.GetChangeNumber(), 4u);  // the game, the rally, two plays

    EXPECT_EQ(mediator.EnterPlay(new CFakePlay(kHome, kBadColumn, 13)), 0);
    ASSERT_EQ(onDisk.OpenDocument(path), 1);
    EXPECT_EQ(onDisk.GetChangeNumber(), 4u);
    EXPECT_EQ(GetMatchFileChange(9), 4);
    EXPECT_TRUE(SameTree(doc.GetCompetition(), onDisk.GetCompetition()));
}

// A step after the save that fails undoes the action: the file saved by it
// is written again as the match is back.
TEST_F(SeasonStatsTest, TheFileOfAnActionThatFailsAfterItsSaveIsPutBack) {
    Enter(kServe, 11);
    const std::string path = GKorvexNameGenerator::GetPbpFilePath("T", 9);
    const uint64_t change = doc.GetChangeNumber();
    ui.exceptions.clear();
    EXPECT_EQ(mediator.Write([&] {
        if (!mediator.EnterPlay(new CFakePlay(kHome, kKill, 12))) return 0;
        db->BeforeCommit([] { throw std::runtime_error("the disk went away"); });
        return 1;
    }),
              0);
    ASSERT_EQ(ui.exceptions.size(), 1u);
    CKorvexPbpDoc onDisk;
    ASSERT_EQ(onDisk.OpenDocument(path), 1);
    EXPECT_EQ(onDisk.GetChangeNumber(), change);
    EXPECT_EQ(GetMatchFileChange(9), static_cast<int64_t>(change));
    EXPECT_TRUE(SameTree(doc.GetCompetition(), onDisk.GetCompetition()));
    EXPECT_EQ(mediator.GetCurrentEvent()->NumberOfSegments(), 1);
}

// How the match file and the season can part when the program stops
// between saving the one and committing the other.
enum class EParting { kNone, kFileAhead, kSeasonAhead, kFileMissing };

struct SParting {
    const char* name;
    EParting parting;
    const char* told;  // part of the message shown on opening; empty: none
    int64_t kill13;    // K of the player of a play the file alone holds
    int64_t kill12;    // K of the player of the match's kill
};

void PrintTo(const SParting& p, std::ostream* os) { *os << p.name; }

class PartedMatch : public SeasonStatsTest, public ::testing::WithParamInterface<SParting> {};

TEST_P(PartedMatch, OpensWithTheStatisticsOfItsFile) {
    Enter(kServe, 11);
    Enter(kKill, 12);
    const std::string path = GKorvexNameGenerator::GetPbpFilePath("T", 9);
    const uint64_t change = doc.GetChangeNumber();
    switch (GetParam().parting) {
        case EParting::kFileAhead: {
            // The next play's file was saved; its statistics never committed.
            auto* play = new CFakePlay(kHome, kKill, 13);
            play->SetStatsFlag(1);
            ASSERT_EQ(mediator.GetCurrentEvent()->AddSegment(play, nullptr), 1);
            doc.SaveChange(path, change + 1);
            break;
        }
        case EParting::kSeasonAhead:
            ASSERT_EQ(SetMatchFileChange(9, static_cast<int64_t>(change) + 1), 1);
            db->ExecuteRaw("UPDATE SEASON SET K = K + 5 WHERE COMPID = 9 AND PLRID = 12");
            break;
        case EParting::kFileMissing:
            std::filesystem::remove(path);
            break;
        case EParting::kNone:
            break;
    }

    CKorvexPbpDoc reopened;
    CFakeMediator other;
    other.SetDocument(&reopened);
    ui.messages.clear();
    ASSERT_EQ(other.OpenMatch(9), 1);
    if (*GetParam().told) {
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find(GetParam().told), std::string::npos) << ui.messages[0].text;
        EXPECT_NE(ui.messages[0].text.find(path), std::string::npos) << ui.messages[0].text;
    } else {
        EXPECT_TRUE(ui.messages.empty());
    }
    EXPECT_EQ(Cell(9, 13, "K"), GetParam().kill13);
    EXPECT_EQ(Cell(9, 12, "K"), GetParam().kill12);
    if (GetParam().parting == EParting::kFileMissing) {
        EXPECT_EQ(reopened.GetCompetition()->NumberOfPeriods(), 0);
        return;
    }
    // File and season agree again: a rebuild changes nothing.
    EXPECT_EQ(GetMatchFileChange(9), static_cast<int64_t>(reopened.GetChangeNumber()));
    ASSERT_EQ(other.RebuildComp(0), 1);
    EXPECT_EQ(Cell(9, 13, "K"), GetParam().kill13);
    EXPECT_EQ(Cell(9, 12, "K"), GetParam().kill12);
}

INSTANTIATE_TEST_SUITE_P(Partings, PartedMatch,
                         ::testing::Values(SParting{"Together", EParting::kNone, "", -1, 1},
                                           SParting{"FileAhead", EParting::kFileAhead, "rebuilt from the file", 1, 1},
                                           SParting{"SeasonAhead", EParting::kSeasonAhead, "rebuilt from the file", -1,
                                                    1},
                                           SParting{"FileMissing", EParting::kFileMissing, "is missing", -1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });
