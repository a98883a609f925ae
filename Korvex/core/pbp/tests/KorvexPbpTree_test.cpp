// The play-by-play tree's links and ownership, and the walkers over it.
#include <gtest/gtest.h>

#include "Korvex/core/records/KorvexActiveComp.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexDocIterator.h"
#include "Korvex/core/pbp/KorvexDocSearch.h"
#include "Korvex/core/testkit/PbpFakes.h"

namespace {

struct SMatch {
    CKorvexPbpDoc doc;
    CKorvexPeriod* game1;
    CKorvexPeriod* game2;
    CKorvexPeriod* game3;  // empty
    CKorvexEvent* e1;
    CKorvexEvent* e2;
    CKorvexEvent* e3;
    CKorvexSegment* p1;
    CKorvexSegment* p2;
    CKorvexSegment* p3;

    // game 1: e1 (p1, p2), e2 (no plays); game 2: e3 (p3); game 3: empty.
    SMatch() {
        doc.NewDocument(5);
        auto* comp = doc.GetCompetition();
        game1 = new CKorvexPeriod;
        game2 = new CKorvexPeriod;
        game3 = new CKorvexPeriod;
        EXPECT_EQ(comp->AddObject(game1, nullptr), 1);
        EXPECT_EQ(comp->AddObject(game2, game1), 1);
        EXPECT_EQ(comp->AddObject(game3, game2), 1);
        e1 = new CKorvexEvent(eEventRally, kHome);
        e2 = new CKorvexEvent(eEventTimeOut, kHome);
        e3 = new CKorvexEvent(eEventRally, kVisitor);
        EXPECT_EQ(game1->AddEvent(e1, nullptr), 1);
        EXPECT_EQ(game1->AddEvent(e2, nullptr), 1);
        EXPECT_EQ(game2->AddEvent(e3, nullptr), 1);
        p1 = new CFakePlay(kHome, kServe, 11);
        p2 = new CFakePlay(kVisitor, kKill, 21);
        p3 = new CFakePlay(kVisitor, kServe, 22);
        EXPECT_EQ(e1->AddSegment(p1, nullptr), 1);
        EXPECT_EQ(e1->AddSegment(p2, nullptr), 1);
        EXPECT_EQ(e3->AddSegment(p3, nullptr), 1);
    }
};

}  // namespace

TEST(PbpTree, PlacesOnlyFreeObjectsOfTheRightKind) {
    SMatch m;
    auto* comp = m.doc.GetCompetition();
    CKorvexSegment stray(kHome, 1, 0);
    EXPECT_EQ(comp->AddObject(&stray, nullptr), 0);   // a play is no period
    EXPECT_EQ(m.e2->AddSegment(m.p1, nullptr), 0);    // already placed
    EXPECT_EQ(m.e2->AddObject(&stray, m.p3), 0);      // `after` is not one of e2's plays
    EXPECT_EQ(m.game1->AddObject(comp, nullptr), 0);  // a match inside itself
    EXPECT_EQ(m.e1->NumberOfSegments(), 2);

    // After null places first; AddSegment with null appends.
    auto* first = new CFakePlay(kHome, kAttack);
    ASSERT_EQ(m.e1->AddObject(first, nullptr), 1);
    EXPECT_EQ(m.e1->GetHeadSegment(), first);
    EXPECT_EQ(first->GetNextSegment(), m.p1);
    EXPECT_EQ(m.p2->GetHeadofList(), first);
    EXPECT_EQ(first->GetTailofList(), m.p2);

    // Taken out, an object belongs to the caller again, and can be placed anew.
    std::unique_ptr<IZorLibEditableObject> out(m.e1->RemoveObject(first));
    ASSERT_EQ(out.get(), first);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(m.e1->GetHeadSegment(), m.p1);
    EXPECT_EQ(m.e2->AddSegment(first, nullptr), 1);
    out.release();
    EXPECT_EQ(m.e1->RemoveObject(m.p3), nullptr);

    EXPECT_EQ(m.game1->GetFirstChildLeaf(), m.p1);
    EXPECT_EQ(comp->GetLastChildLeaf(), m.game3);
    EXPECT_EQ(m.p1->GetFirstChildLeaf(), m.p1);
    EXPECT_TRUE(m.game1->Contains(m.p2));
    EXPECT_FALSE(m.game1->Contains(m.p3));
}

TEST(PbpTree, PeriodNumbersFollowPlaceAndMatchIdComesFromTheRoot) {
    SMatch m;
    EXPECT_EQ(m.p3->GetPeriodNum(), 2);
    EXPECT_EQ(m.game3->GetPeriodNum(), 3);
    EXPECT_EQ(m.p3->GetCompID(), 5u);
    EXPECT_EQ(m.doc.GetCompetition()->GetPeriodNum(), 0);
    EXPECT_EQ(m.doc.GetCompetition()->DeleteObject(m.game1), 1);
    EXPECT_EQ(m.p3->GetPeriodNum(), 1);
    EXPECT_EQ(m.game3->GetPlayText(), "Period 2");
    CKorvexSegment loose(kHome, 1, 0);
    EXPECT_EQ(loose.GetPeriodNum(), 0);
    EXPECT_EQ(loose.GetCompID(), 0u);
}

TEST(PbpTree, CopiesKeepTheClassAndDataButNoLinks) {
    SMatch m;
    m.p2->SetPlayer(3, 77);
    m.p2->SetCommentary("cross court");
    m.p2->SetPlaySeconds(12);
    m.p2->SetStatsFlag(1);
    std::unique_ptr<IZorLibEditableObject> copy(m.p2->Clone());
    ASSERT_EQ(copy->GetRuntimeClass(), RUNTIME_CLASS(CFakePlay));
    EXPECT_TRUE(*copy == *m.p2);
    EXPECT_EQ(copy->GetParent(), nullptr);
    auto* play = static_cast<CKorvexSegment*>(copy.get());
    play->SetPlayer(3, 78);
    EXPECT_TRUE(*copy != *m.p2);
    EXPECT_EQ(m.p2->GetPlayer(3), 77u);

    std::unique_ptr<IZorLibEditableObject> event(m.e1->Clone());
    EXPECT_EQ(event->GetChildCount(), 0);
    EXPECT_TRUE(*event == *m.e1);
}

TEST(PbpTree, ASlotThePlayDoesNotHaveReadsAsNobody) {
    // Slots given, taken away by fewer slots, read back from a file and
    // copied: each slot reads what the play holds, and 0 past its slots.
    SMatch m;
    for (TPbpPlayerID slot = 0; slot < 5; ++slot) ASSERT_EQ(m.p2->SetPlayer(static_cast<int>(slot), 70 + slot), 1);
    m.p2->SetPlridArray({81, 82});
    const auto read = [](const CKorvexSegment& play) {
        std::vector<TPbpPlayerID> slots;
        for (int slot = -1; slot <= 6; ++slot) slots.push_back(play.GetPlayer(slot));
        return slots;
    };
    const std::vector<TPbpPlayerID> two = {0, 81, 82, 0, 0, 0, 0, 0};
    EXPECT_EQ(read(*m.p2), two);
    std::unique_ptr<IZorLibEditableObject> copy(m.p2->Clone());
    EXPECT_EQ(read(static_cast<const CKorvexSegment&>(*copy)), two);
    m.p2->SetPlridArray({91, 92, 93, 94, 95, 96, 97});
    EXPECT_EQ(read(*m.p2), (std::vector<TPbpPlayerID>{0, 91, 92, 93, 94, 95, 96, 97}));
    EXPECT_EQ(m.p2->SetPlayer(4, 0), 1);
    EXPECT_EQ(m.p2->GetPlayer(4), 0u);
    copy->Assign(*m.p2);
    EXPECT_EQ(read(static_cast<const CKorvexSegment&>(*copy)), read(*m.p2));
}

TEST(PbpTree, NextActiveTeamAndSimilarPlays) {
    GActiveTeam::SetTeams(TTmID(kHome), TTmID(kVisitor));
    CFakePlay serve(kHome, kServe, 11);
    CFakePlay kill(kHome, kKill, 11);
    EXPECT_EQ(serve.GetNextActiveTeam(), static_cast<TPbpTeamID>(kVisitor));  // hands over
    EXPECT_EQ(kill.GetNextActiveTeam(), static_cast<TPbpTeamID>(kHome));

    CKorvexSegment sub(kHome, 12, 18);
    sub.FillPlayerArray();
    sub.SetPlayer(1, 5), sub.SetPlayer(2, 6);
    CKorvexSegment probe(kHome, 12, 17);
    probe.FillPlayerArray();
    probe.SetPlayer(2, 6);
    EXPECT_FALSE(sub.IsSimilar(probe, 0));  // sub-play types differ
    EXPECT_TRUE(sub.IsSimilar(probe, 1));
    probe.SetPlayer(1, 9);
    EXPECT_FALSE(sub.IsSimilar(probe, 1));
    EXPECT_FALSE(sub.NeedsPlayer());
    EXPECT_TRUE(CKorvexSegment(kHome, 8, 0).NeedsPlayer());
}

TEST(PbpWalkers, DocumentOrderBothWays) {
    SMatch m;
    UKorvexDocIterator it(&m.doc);
    std::vector<IKorvexEditableObject*> order{it.GetCurrentObject()};
    while (IKorvexEditableObject* o = it.NextObject()) order.push_back(o);
    std::vector<IKorvexEditableObject*> expected{
        m.doc.GetCompetition(), m.game1, m.e1, m.p1, m.p2, m.e2, m.game2, m.e3, m.p3, m.game3};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(it.GetCurrentObject(), m.game3);  // the walk stays at the end

    std::vector<IKorvexEditableObject*> backwards{it.GetCurrentObject()};
    while (IKorvexEditableObject* o = it.PrevObject()) backwards.push_back(o);
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, expected);

    it.StartAt(m.p3);
    EXPECT_EQ(it.GetPrevSegment(), m.p2);  // across events and games
    EXPECT_EQ(it.GetPrevSegment(), m.p1);
    EXPECT_EQ(it.GetPrevSegment(), nullptr);
    EXPECT_EQ(it.GetCurrentObject(), m.p1);
    EXPECT_EQ(it.GetNextSegment(), m.p2);
    EXPECT_EQ(it.GetLastEvent(), m.e3);  // game 3 has none
    EXPECT_EQ(it.GetFirstPeriod(), m.game1);
}

TEST(PbpWalkers, SearchFindsTheNextMatchingPlay) {
    SMatch m;
    auto* sub = new CKorvexSegment(kVisitor, 12, 18);
    sub->FillPlayerArray();
    sub->SetPlayer(1, 30), sub->SetPlayer(2, 22);
    auto* subs = new CKorvexEvent(eEventSubs, kVisitor);
    EXPECT_EQ(m.game2->AddEvent(subs, nullptr), 1);
    EXPECT_EQ(subs->AddSegment(sub, nullptr), 1);

    CKorvexSegment probe(kVisitor, 12, 17);  // a starter's probe: who takes player 22 out?
    probe.FillPlayerArray();
    probe.SetPlayer(2, 22);
    UKorvexDocSearch search(&m.doc);
    search.StartAt(m.p1);
    EXPECT_EQ(search.Find(probe, 0), nullptr);
    EXPECT_EQ(search.GetCurrentObject(), m.p1);
    EXPECT_EQ(search.Find(probe, 1), sub);
    search.GetNext();
    EXPECT_EQ(search.Find(probe, 1), nullptr);  // nothing after it
}

namespace pbp_tree_stamps {

// One game of six events of one play each, every event's number asked so
// that each keeps an answer.
struct SGame {
    CKorvexPbpDoc doc;
    CKorvexPeriod* game = new CKorvexPeriod;
    std::vector<CKorvexEvent*> events;

    SGame() {
        doc.NewDocument(5);
        EXPECT_EQ(doc.GetCompetition()->AddObject(game, nullptr), 1);
        for (int i = 0; i < 6; ++i) {
            auto* e = new CKorvexEvent(eEventRally, i % 2 ? kVisitor : kHome);
            EXPECT_EQ(game->AddEvent(e, events.empty() ? nullptr : events.back()), 1);
            EXPECT_EQ(e->AddSegment(new CFakePlay(kHome, kServe, 11), nullptr), 1);
            events.push_back(e);
        }
        EXPECT_EQ(events.back()->GetIndex(), 5);
    }
    std::vector<uint64_t> Stamps() const {
        std::vector<uint64_t> out;
        for (const CKorvexEvent* e = game->GetHeadEvent(); e; e = e->GetNextEvent()) out.push_back(e->GetStampAt());
        return out;
    }
};

}  // namespace pbp_tree_stamps

// What the events of a game work out holds for a stamp of each event's own:
// a change moves the stamps of the event it touches and of those after it,
// and leaves those before it standing, so that an entry at the end of a long
// game does not have the whole game worked out again.
TEST(PbpTree, AChangeMovesTheStampsOfItsEventAndTheLaterOnesOnly) {
    using pbp_tree_stamps::SGame;
    struct SCase {
        const char* what;
        void (*change)(SGame&);
        size_t firstMoved;  // 6: none moves
    };
    const SCase cases[] = {
        {"a play of event 3 changed", [](SGame& g) { g.events[3]->GetHeadSegment()->SetPlayType(kKill); }, 3},
        {"a play added to the last event",
         [](SGame& g) { EXPECT_EQ(g.events[5]->AddSegment(new CFakePlay(kVisitor, kKill, 21), nullptr), 1); }, 5},
        {"a play taken from event 2",
         [](SGame& g) { EXPECT_EQ(g.events[2]->DeleteObject(g.events[2]->GetHeadSegment()), 1); }, 2},
        {"event 4's own data changed", [](SGame& g) { g.events[4]->SetTeamid(kVisitor); }, 4},
        {"event 1 removed", [](SGame& g) { EXPECT_EQ(g.game->DeleteObject(g.events[1]), 1); }, 1},
        {"the last event removed", [](SGame& g) { EXPECT_EQ(g.game->DeleteObject(g.events[5]), 1); }, 6},
        {"an event placed after event 1",
         [](SGame& g) { EXPECT_EQ(g.game->AddEvent(new CKorvexEvent(eEventTimeOut, kHome), g.events[1]), 1); }, 2},
        {"a play not placed anywhere changed", [](SGame&) { CFakePlay(kHome, kServe, 11).SetPlayType(kKill); }, 6},
        {"what the sport works out from changed", [](SGame&) { IZorLibEditableObject::NoteChange(); }, 0},
        {"a game added to the match",
         [](SGame& g) { EXPECT_EQ(g.doc.GetCompetition()->AddObject(new CKorvexPeriod, g.game), 1); }, 0},
    };
    for (const SCase& c : cases) {
        SGame g;
        const std::vector<uint64_t> before = g.Stamps();
        c.change(g);
        const std::vector<uint64_t> after = g.Stamps();
        ASSERT_EQ(after.size(), g.game->GetChildCount()) << c.what;
        // Old and new lists line up up to the change; after it, each event
        // is compared with its own stamp before.
        size_t i = 0;
        for (const CKorvexEvent* e = g.game->GetHeadEvent(); e; e = e->GetNextEvent(), ++i) {
            const auto was = std::find(g.events.begin(), g.events.end(), e);
            if (was == g.events.end()) {
                EXPECT_GE(i, c.firstMoved) << c.what << ": the new event";
                continue;
            }
            const size_t old = static_cast<size_t>(was - g.events.begin());
            if (old < c.firstMoved)
                EXPECT_EQ(after[i], before[old]) << c.what << ": event " << old << " moved";
            else
                EXPECT_NE(after[i], before[old]) << c.what << ": event " << old << " stayed";
            EXPECT_EQ(e->GetIndex(), static_cast<int>(i)) << c.what;
        }
    }
}
