/*
 * Tests CPlixEvent on a match fixture: what each event kind allows around it, the texts it shows,
 * and how crediting marks players in the game and writes the score rows. It also covers how a
 * replay voids the plays before it, and how the running GIPRec state propagates, is copied and is
 * rebuilt after a load. CRecordingEditor and EditorScope install an editor that only logs redraws,
 * so propagation can be judged by which objects it asks to update.
 */
#include <algorithm>

#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/records/KorvexStatCells.h"
#include "Platform/Format.h"
#include "Volleyball/model/testkit/PlixMatchFixture.h"

namespace {

using PlixEventTest = PlixMatchFixture;

// An editor that only records which objects were redrawn.
class CRecordingEditor : public IKorvexPbpEditor {
public:
    // Every editing call does nothing and returns 0; only UpdateObject is observed.
    int AddSegment(CKorvexSegment*, CKorvexSegment*, CKorvexEvent*) override { return 0; }
    int InsertSegment(CKorvexSegment*, CKorvexSegment*) override { return 0; }
    int AddPlayToEvent(CKorvexSegment*, CKorvexEvent*, int) override { return 0; }
    int AddEvent(CKorvexEvent*, CKorvexEvent*, CKorvexPeriod*) override { return 0; }
    int InsertEvent(CKorvexEvent*, CKorvexEvent*) override { return 0; }
    int AddPeriod(CKorvexPeriod*, CKorvexPeriod*) override { return 0; }
    int InsertPeriod(CKorvexPeriod*, CKorvexPeriod*) override { return 0; }
    int DeleteObject(IKorvexEditableObject*, int) override { return 0; }
    int DeleteSegment(CKorvexSegment*, int) override { return 0; }
    int DeleteEvent(CKorvexEvent*, int) override { return 0; }
    int DeletePeriod(CKorvexPeriod*, int) override { return 0; }
    void AssignObject(IKorvexEditableObject*, const IKorvexEditableObject&) override {}
    void SelectObject(IKorvexEditableObject*) override {}
    IKorvexEditableObject* GetSelectedObject() const override { return nullptr; }
    void ClearFlags() override {}
    void FlagObject(IKorvexEditableObject*, int) override {}
    bool IsFlagged(const IKorvexEditableObject*) const override { return false; }
    void UpdateObject(IKorvexEditableObject* obj) override { updated.push_back(obj); }
    void Refresh() override {}

    // Objects passed to UpdateObject, in call order, duplicates kept.
    std::vector<IKorvexEditableObject*> updated;
};

class EditorScope {
public:
    // Installs the editor for the scope's lifetime and clears it on destruction, so no later test
    // reaches the destroyed recorder.
    explicit EditorScope(IKorvexPbpEditor& e) { GKorvexEditorClient::SetEditor(&e); }
    ~EditorScope() { GKorvexEditorClient::SetEditor(nullptr); }
};

TEST_F(PlixEventTest, KindsAndWhatMayFollow) {
    struct Case {
        int kind;
        bool rally, insertBefore, addAfter;
    };
    // Kind 12 has no name and behaves like a rally. An end of match allows nothing before or after
    // it, and starters allow nothing before.
    const Case cases[] = {
        {eEventDummy, true, true, true},
        {eEventRally, true, true, true},
        {eEventTimeOut, false, true, true},
        {eEventCard, false, true, true},
        {eEventRallyScoring, false, true, true},
        {eEventEndOfPeriod, false, true, false},
        {eEventEndOfComp, false, false, false},
        {eEventSubs, false, true, true},
        {eEventHomeStarters, false, false, true},
        {eEventVisitorStarters, false, false, true},
        {12, true, true, true},
    };
    for (const Case& c : cases) {
        CPlixEvent e(c.kind, home);
        EXPECT_EQ(e.IsRallyEvent(), c.rally) << c.kind;
        EXPECT_EQ(e.CanInsertBefore(), c.insertBefore) << c.kind;
        EXPECT_EQ(e.CanAddPlayAfter(), c.addAfter) << c.kind;
        // A new event with no plays is open for plays whatever its kind.
        EXPECT_TRUE(e.IsOpenForPlays()) << c.kind;  // no plays yet
        EXPECT_TRUE(e.GetStoredGIPRec().IsEmpty());
    }
    // Nothing may be added after an event that a starting lineup follows.
    CPlixEvent* rally = AddRally({{home, kServe, homePlayers[0]}});
    EXPECT_TRUE(rally->IsOpenForPlays());  // a serve keeps the rally going
    AddStarters(visitor, visitorPlayers);
    // The visitor starters now follow the rally, so nothing may be added after it even though it
    // is still open.
    EXPECT_FALSE(rally->CanAddPlayAfter());
    CPlixEvent* done = AddRally({{home, kServe, homePlayers[0]}, {home, kKill}});
    // A kill ends the rally, while a time-out holding its single play stays open.
    EXPECT_FALSE(done->IsOpenForPlays());
    CPlixEvent* timeOut = AddSingle(eEventTimeOut, home, CPlixSegment::kHomeTimeOut);
    EXPECT_TRUE(timeOut->IsOpenForPlays());
}

TEST_F(PlixEventTest, DisplayTexts) {
    AddGame();
    CPlixGame* g2 = static_cast<CPlixGame*>(match->GetTailPeriod());
    AddEvent(eEventRally, home, g2);
    AddEvent(eEventRally, home, g2);
    CPlixEvent* third = AddEvent(eEventRally, visitor, g2);
    // The text reads the stored state, which is the score before the event: here 4-3, numbered
    // 2030 as the third event of game 2.
    third->PropagateGIP(GIPRec(0, 4, 3, 7));
    EXPECT_EQ(third->GetPlayText(), "2030  (4-3)  RVR serving : ");
    CPlixEvent* timeOut = AddEvent(eEventTimeOut, visitor, g2);
    timeOut->PropagateGIP(GIPRec(0, 4, 3, 7));
    // Fourth event, so 2040. The time-out pads its 7-character score text to 9 blanks.
    EXPECT_EQ(timeOut->GetPlayText(), "2040 " + std::string(9, ' ') + " Time out ");
    CPlixEvent* end = AddEvent(eEventEndOfPeriod, TTmID(), g2);
    end->PropagateGIP(GIPRec(0, 20, 20, 40));
    // 20-20 at the end of a game reads as a tie.
    EXPECT_EQ(end->GetPlayText(), "Game ends in a tie");
    CPlixEvent* starters = AddEvent(eEventVisitorStarters, visitor, game);
    EXPECT_EQ(starters->GetPlayText(), "1010  Starting for RVR");
    EXPECT_EQ(g2->GetPlayText(), "Game 2");
}

TEST_F(PlixEventTest, CreditingMarksTheCourtAndWritesTheScore) {
    // Period 1 is open, and game->SetStats(1) creates the PERIODS rows the score goes into; the
    // next test shows that crediting fails without them.
    GKorvexActiveCompClient::SetOpenPeriod(1);
    ASSERT_EQ(game->SetStats(1), 1);
    AddBothStarters();
    CPlixEvent* point = AddRally({{home, kServe, homePlayers[0]}, {home, kKill}});
    CPlixEvent* sideOut = AddRally({{home, kServe, homePlayers[0]}, {visitor, kKill}});
    game->RecomputeGIP();
    const std::string score = "SELECT SCORE FROM PERIODS WHERE PERIODNUM = 1 AND TMID = %lu";

    // A point for the serving side marks nobody; the score row follows the
    // game's last event.
    ASSERT_EQ(point->SetStats(1), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON WHERE INGAME = 1"), 0);
    // Home has 1 after both rallies, because the side out under side-out scoring adds no point.
    EXPECT_EQ(Scalar(Format(score.c_str(), ids.homeTeam)), 1);

    // A side out marks the lineup of the rally's team.
    ASSERT_EQ(sideOut->SetStats(1), 1);
    // The join below confirms that all six marked players are on the home roster.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON WHERE INGAME = 1"), 6);
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM SEASON S JOIN ROSTERS R ON R.PLRID = S.PLRID "
                            "WHERE S.INGAME = 1 AND R.TMID = %lu",
                            ids.homeTeam)),
              6);

    // Substitutions mark the team's players after them.
    CPlixEvent* subs = AddSingle(eEventSubs, visitor, CPlixSegment::kSubOrStarter, CPlixSegment::kSubSubstitution,
                                 visitorPlayers[7], visitorPlayers[0]);
    ASSERT_EQ(subs->SetStats(1), 1);
    // Now twelve: six visitors, with visitorPlayers[7] in place of visitorPlayers[0].
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON WHERE INGAME = 1"), 12);
    int v = 0;
    // KorvexGetStat returns 0 when the player has no row.
    ASSERT_EQ(KorvexGetStat(ids.compId, 1, visitorPlayers[0], "INGAME", v), 0);  // went out before: no row

    // Removing a credit only rewrites the score from the last event.
    ASSERT_EQ(KorvexSetStat(ids.compId, 1, homePlayers[0], "INGAME", 0), 1);
    // Setting the visitor score to 99 first shows that the reversal rewrites it, to 0 here.
    db->Execute(Format("UPDATE PERIODS SET SCORE = 99 WHERE TMID = %lu", ids.visitorTeam));
    ASSERT_EQ(sideOut->SetStats(-1), 1);
    EXPECT_EQ(Scalar(Format(score.c_str(), ids.visitorTeam)), 0);
    // The reversal leaves the in-game mark at the 0 set just before, neither restoring nor
    // deleting it.
    ASSERT_EQ(KorvexGetStat(ids.compId, 1, homePlayers[0], "INGAME", v), 1);
    EXPECT_EQ(v, 0);
    db->Execute(Format("UPDATE PERIODS SET SCORE = 99 WHERE TMID = %lu", ids.visitorTeam));
    // DeleteStats rewrites the score from the last event in the same way.
    ASSERT_EQ(point->DeleteStats(), 1);
    EXPECT_EQ(Scalar(Format(score.c_str(), ids.visitorTeam)), 0);
}

TEST_F(PlixEventTest, CreditingWithoutScoreRowsFailsWhole) {
    // The game was never credited: no PERIODS rows to write into.
    AddBothStarters();
    CPlixEvent* sideOut = AddRally({{home, kServe, homePlayers[0]}, {visitor, kKill}});
    game->RecomputeGIP();
    // Returns 0 because no PERIODS row exists, and the marks written before the failure are
    // undone.
    EXPECT_EQ(sideOut->SetStats(1), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON"), 0);  // the in-game marks went back too
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PERIODS"), 0);
}

TEST_F(PlixEventTest, ReplayVoidsThePlaysBeforeIt) {
    GKorvexActiveCompClient::SetOpenPeriod(1);
    CPlixEvent* rally =
        AddRally({{home, kServe, homePlayers[0]}, {visitor, kAttack, visitorPlayers[3], CPlixSegment::kSubAttackDug}});
    // Each play is credited, so the attack attempt lands in the OA column.
    for (CKorvexSegment* p = rally->GetHeadSegment(); p; p = p->GetNextSegment()) ASSERT_EQ(p->SetStats(1), 1);
    // Reads one stat column for visitorPlayers[3]; a missing row leaves v at 0.
    auto cell = [&](const char* column) {
        int v = 0;
        KorvexGetStat(ids.compId, 1, visitorPlayers[3], column, v);
        return v;
    };
    auto attempts = [&] { return cell("OA"); };
    ASSERT_EQ(attempts(), 1);
    // The replay and the assisted kill follow the already credited plays in the same rally.
    ASSERT_EQ(AddPlay(rally, MakePlay(visitor, kReplay)), 1);
    ASSERT_EQ(AddPlay(rally, MakePlay(visitor, kKill, CPlixSegment::kSubKillAssisted, visitorPlayers[3])), 1);
    ASSERT_EQ(rally->GetTailSegment()->SetStats(1), 1);
    // Voiding takes back the credits of the plays before the replay and clears their stats flag,
    // but keeps the kill's credit.
    ASSERT_EQ(rally->VoidPlaysBeforeReplay(), 1);
    EXPECT_EQ(attempts(), 0);
    EXPECT_EQ(cell("K"), 1);  // the kill after the replay stays
    EXPECT_EQ(rally->GetHeadSegment()->GetStatsSet(), 0);
    EXPECT_EQ(rally->GetTailSegment()->GetStatsSet(), 1);
    // Recrediting restores the attack attempt, so here void and recredit undo each other.
    ASSERT_EQ(rally->RecreditPlaysBeforeReplay(), 1);
    EXPECT_EQ(attempts(), 1);
}

TEST_F(PlixEventTest, PropagationRedrawsWhatChanged) {
    CRecordingEditor editor;
    EditorScope scope(editor);
    CPlixEvent* a = AddRally({{home, kAce, homePlayers[0]}});
    CPlixEvent* b = AddRally({{home, kAce, homePlayers[0]}});
    CPlixEvent* end = AddSingle(eEventEndOfPeriod, TTmID(), CPlixSegment::kEndOfGame);
    game->RecomputeGIP();
    // Clears the log after the first pass, which may redraw anything; the second pass is the one
    // judged.
    editor.updated.clear();
    game->RecomputeGIP();  // already right: nothing redrawn
    EXPECT_TRUE(editor.updated.empty());
    // Starting a at 5-0 shifts every later state, so a, b and end all differ.
    a->PropagateGIP(GIPRec(0, 5, 0, 5));
    // Each changed event, and the end of game's play, whose text shows the score.
    std::vector<IKorvexEditableObject*> expected = {a, b, end, end->GetHeadSegment()};
    EXPECT_EQ(editor.updated, expected);
}

TEST_F(PlixEventTest, CopiesCarryTheRunningState) {
    CPlixEvent* a = AddRally({{home, kAce, homePlayers[0]}});
    CPlixEvent* b = AddRally({{visitor, kAce, visitorPlayers[0]}});
    game->RecomputeGIP();
    // Clone returns an IZorLibEditableObject, held by the unique_ptr. It must be a CPlixEvent
    // carrying the state before b, 1-0 after a's home ace.
    std::unique_ptr<IZorLibEditableObject> copy(b->Clone());
    auto* c = dynamic_cast<CPlixEvent*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetEventType(), eEventRally);
    EXPECT_TRUE(c->GetStoredGIPRec() == GIPRec(0, 1, 0, 1));
    // IsEqual includes the stored state, so changing only the copy's state makes the two differ.
    EXPECT_TRUE(b->IsEqual(*c));
    c->PropagateGIP(GIPRec(0, 2, 0, 2));
    EXPECT_FALSE(b->IsEqual(*c));
    // The first event of a game not yet given a state copies as 0-0.
    CPlixEvent fresh(eEventRally, home);
    CPlixGame other;
    // other takes first through AddEvent, and first has no stored state yet.
    CPlixEvent* first = new CPlixEvent(eEventRally, home);
    ASSERT_EQ(other.AddEvent(first, nullptr), 1);
    fresh.Assign(*first);
    EXPECT_TRUE(fresh.GetStoredGIPRec() == GIPRec(0, 0, 0, 0));
    (void)a;
}

TEST_F(PlixEventTest, MatchFileKeepsGamesEventsAndPlays) {
    // Pins the schema numbers, so changing any of them fails this test.
    EXPECT_EQ(RUNTIME_CLASS(CPlixEvent)->schema, 240u);
    EXPECT_EQ(RUNTIME_CLASS(CPlixGame)->schema, 250u);
    EXPECT_EQ(RUNTIME_CLASS(GIPRec)->schema, 270u);
    CKorvexPbpDoc doc;
    doc.NewDocument(ids.compId);
    auto* g1 = new CPlixGame(1);
    ASSERT_EQ(doc.GetCompetition()->AddObject(g1, nullptr), 1);
    // Built with an empty team id; after loading it reads as home, as checked below.
    auto* starters = new CPlixEvent(eEventHomeStarters, TTmID());
    ASSERT_EQ(g1->AddEvent(starters, nullptr), 1);
    // Six starter plays for homePlayers[0] to [5]; the lineup read back below holds homePlayers[5]
    // at index 5.
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(starters->AddSegment(
                      MakePlay(home, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter, homePlayers[i], TPlrID(i)),
                      nullptr),
                  1);
    for (int i = 0; i < 3; ++i) {
        auto* e = new CPlixEvent(eEventRally, home);
        ASSERT_EQ(g1->AddEvent(e, nullptr), 1);
        ASSERT_EQ(e->AddSegment(MakePlay(home, kAce, 0, homePlayers[0]), nullptr), 1);
    }
    // Saves to bytes rather than to a file on disk.
    std::vector<uint8_t> bytes = doc.SaveToBytes();

    CKorvexPbpDoc loaded;
    std::string error;
    ASSERT_EQ(loaded.LoadFromBytes(bytes.data(), bytes.size(), &error), 1) << error;
    auto* g = dynamic_cast<CPlixGame*>(loaded.GetCompetition()->GetHeadPeriod());
    ASSERT_NE(g, nullptr);
    std::vector<CPlixEvent*> events = Events(g);
    // One starters event plus three rallies.
    ASSERT_EQ(events.size(), 4u);
    for (CPlixEvent* e : events) ASSERT_NE(e, nullptr);
    EXPECT_EQ(events[0]->GetEventType(), eEventHomeStarters);
    EXPECT_EQ(TTmID(events[0]->GetTeamid()), home);
    CPlixPlrIDArray lineup;
    ASSERT_TRUE(events[0]->GetLineup(home, lineup));
    EXPECT_EQ(lineup.GetAt(5), homePlayers[5]);
    // The running state is not in the file; loading recomputes it.
    EXPECT_TRUE(events[3]->GetStoredGIPRec() == GIPRec(0, 2, 0, 2));
    EXPECT_EQ(After(events[3]).m_nHomePoints, 3);
}

}  // namespace
