// The play-by-play tree's links and ownership, and the walkers over it.
#include <gtest/gtest.h>

#include "Korvex/core/records/KorvexActiveComp.h"

#include <memory>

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
