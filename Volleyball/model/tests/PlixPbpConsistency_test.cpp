// Whatever way the play-by-play reaches its state, the season's statistics
// are those the play-by-play credits: entering plays one by one gives what
// Rebuild Stats gives, and a play inserted and deleted again leaves no trace.
// And the running score and texts of a match entered live are those of the
// same match opened again or re-scored.

#include <random>

#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Platform/Format.h"

#include "Volleyball/model/PlixDocumentChecker.h"
#include "Volleyball/model/testkit/MediatorFixture.h"
#include "Volleyball/model/testkit/RandomMatch.h"

namespace {

class PbpConsistency : public MediatorFixture, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override {
        MediatorFixture::SetUp();
        med->SetCheckerFactory(PlixDocumentCheckerFactory());
    }
    std::map<std::string, std::string> Stats() { return SnapshotMatchStats(*db, ids.compId); }
    void EnterMatch(uint32_t seed, CRandomMatch::SShape shape) {
        CRandomMatch match(*med, home, visitor, h, v, seed, shape);
        while (match.Step()) {
        }
        entered = Stats();
        ASSERT_FALSE(entered.empty());
    }
    // Every play of the match, in document order.
    std::vector<CPlixSegment*> Plays() const {
        std::vector<CPlixSegment*> out;
        for (CKorvexPeriod* g = Match()->GetHeadPeriod(); g; g = g->GetNextPeriod())
            for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent())
                for (CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment())
                    out.push_back(static_cast<CPlixSegment*>(p));
        return out;
    }
    // Rebuilds, expecting what the match held before.
    void ExpectRebuildKeeps(const std::string& when) {
        const auto before = Stats();
        ASSERT_EQ(med->RebuildComp(0), 1) << when;
        EXPECT_EQ(DiffSnapshots(before, Stats()), "") << when;
    }

    std::map<std::string, std::string> entered;
};

// Every event's running state (before and after it) and text, and every
// play's text, line by line in document order.
std::vector<std::string> Narrative(const CKorvexCompetition* match) {
    std::vector<std::string> out;
    auto state = [](const GIPRec& r) {
        return Format("[%d %d-%d #%d]", r.m_nRallyScoring, r.m_nHomePoints, r.m_nVisitorPoints, r.m_nRallyCount);
    };
    for (CKorvexPeriod* g = match->GetHeadPeriod(); g; g = g->GetNextPeriod())
        for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent()) {
            auto* event = static_cast<CPlixEvent*>(e);
            GIPRec after;
            event->ComputeGIP(after);
            out.push_back(state(event->GetStoredGIPRec()) + state(after) + " " + event->GetPlayText());
            for (CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment())
                out.push_back("  " + p->GetPlayText());
        }
    return out;
}

// The first line where two narratives part; empty when they agree.
std::string FirstDifference(const std::vector<std::string>& want, const std::vector<std::string>& got) {
    for (size_t i = 0; i < want.size() || i < got.size(); ++i) {
        const std::string a = i < want.size() ? want[i] : "(none)", b = i < got.size() ? got[i] : "(none)";
        if (a != b) return "line " + std::to_string(i + 1) + ": " + a + " | " + b;
    }
    return "";
}

TEST_P(PbpConsistency, LiveRunningScoreAndTextsAreThoseOfTheMatchOpenedAgainOrRescored) {
    CRandomMatch::SShape shape{3, 15};
    shape.noLineupsPercent = 40;
    EnterMatch(GetParam(), shape);
    const std::vector<std::string> live = Narrative(Match());

    const auto bytes = doc.SaveToBytes();
    CKorvexPbpDoc reopened;
    ASSERT_EQ(reopened.LoadFromBytes(bytes.data(), bytes.size(), nullptr), 1);
    EXPECT_EQ(FirstDifference(live, Narrative(reopened.GetCompetition())), "") << "opened again";

    for (CKorvexPeriod* g = Match()->GetHeadPeriod(); g; g = g->GetNextPeriod()) g->RecomputeGIP();
    EXPECT_EQ(FirstDifference(live, Narrative(Match())), "") << "re-scored";
}

TEST_P(PbpConsistency, EnteringGivesWhatRebuildGives) {
    EnterMatch(GetParam(), {2, 18});
    ExpectRebuildKeeps("after entering");
    EXPECT_TRUE(ui.exceptions.empty());
}

// Plays put in anywhere with the editing commands (a serve before or after
// an event, a filler play before or after a play, a point entered in edit
// mode after a selected play) and deleted again.
TEST_P(PbpConsistency, InsertingAndDeletingAPlayLeavesNoTrace) {
    EnterMatch(GetParam(), {2, 12});
    std::mt19937 rng(GetParam() * 7919u + 1);
    for (int trial = 0; trial < 6; ++trial) {
        const std::vector<CPlixSegment*> plays = Plays();
        CPlixSegment* at = plays[rng() % plays.size()];
        CKorvexEvent* event = at->GetEvent();
        const auto before = Stats();
        const size_t count = plays.size();
        int placed = 0;
        const int how = static_cast<int>(rng() % 5);
        switch (how) {
            case 0:
                placed = med->InsertServe(event);
                break;
            case 1:
                placed = med->AddServe(event);
                break;
            case 2:
                placed = med->InsertPlay(at);
                break;
            case 3:
                placed = med->AddPlay(at);
                break;
            default:
                panel.editMode = 1;
                med->GetEditor()->SelectObject(at);
                placed =
                    med->EnterPlay(Make(TTmID(at->GetNextActiveTeam()), CPlixSegment::kPoint, CPlixSegment::kSubNone));
                panel.editMode = 0;
                break;
        }
        const std::string where = "seed " + std::to_string(GetParam()) + " trial " + std::to_string(trial) + " how " +
                                  std::to_string(how) + " at " + at->GetPlayText();
        if (!placed) {
            EXPECT_EQ(Plays().size(), count) << where;
            EXPECT_EQ(DiffSnapshots(before, Stats()), "") << where;
            continue;
        }
        const std::vector<CPlixSegment*> now = Plays();
        ASSERT_EQ(now.size(), count + 1) << where;
        CPlixSegment* added = nullptr;
        for (size_t i = 0; i < now.size() && !added; ++i)
            if (i == plays.size() || now[i] != plays[i]) added = now[i];
        ASSERT_NE(added, nullptr) << where;
        ExpectRebuildKeeps(where + ", inserted");
        ASSERT_EQ(med->RemovePlay(added), 1) << where;
        EXPECT_EQ(Plays().size(), count) << where;
        EXPECT_EQ(DiffSnapshots(before, Stats()), "") << where << ", deleted";
    }
    EXPECT_EQ(DiffSnapshots(entered, Stats()), "");
    ExpectRebuildKeeps("at the end");
}

INSTANTIATE_TEST_SUITE_P(Seeds, PbpConsistency, ::testing::Range(1u, 9u));

}  // namespace
