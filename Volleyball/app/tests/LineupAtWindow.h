#pragma once
// A scorer at the real main window who makes substitutions and holds the
// court against the reference tally: the substitution typed at the panel, the
// substitution found again in the plays, the game begun on both sides'
// starters, and the window at the next serve as the tally has it.

#include <QTest>
#include <utility>
#include <vector>

#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"
#include "Volleyball/model/PlixSegment.h"
#include "Volleyball/model/testkit/ReferenceScorer.h"

class LineupAtWindow : public ScorerAtWindow {
protected:
    // F2, the player coming in, the player going out, Enter, Esc; the panel
    // turned to the team and back when it enters for the other one.
    void Substitute(TPlrID in, TPlrID out) {
        const bool turned = GActiveTeam::GetActiveTMID() != in.GetTeam();
        if (turned) Key(Qt::Key_X);
        FrameKey(Qt::Key_F2);
        ASSERT_EQ(Play(), std::make_pair(int(CPlixSegment::kSubOrStarter), int(CPlixSegment::kSubSubstitution)));
        TypeTab(in);
        Type(out);
        Key(Qt::Key_Return);
        Key(Qt::Key_Escape);
        if (turned) Key(Qt::Key_X);
        ASSERT_EQ(State(), ePlixEntryServe);
    }
    // A substitution shown in the panel (Ctrl+L, or a click in the list):
    // the player coming in, `was`, typed over with `now`, Enter.
    void RetypePlayerComingIn(TPlrID was, TPlrID now) {
        ASSERT_TRUE(Panel().GetEditMode());
        ASSERT_EQ(Panel().GetOffensiveField().GetPlayerID(0), was);
        Panel().GetOffensiveField().SetItemFocus();
        Panel().GetOffensiveField().selectAll();
        Type(now);
        Key(Qt::Key_Return);
    }
    // The substitution of a player coming in, in game 1.
    CKorvexSegment* SubstitutionOf(TPlrID in) {
        for (CKorvexEvent* e = Game(1)->GetHeadEvent(); e; e = e->GetNextEvent())
            for (CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment())
                if (p->GetSubPlayType() == CPlixSegment::kSubSubstitution &&
                    p->GetPlayer(CPlixSegment::kSlotIn) == in.GetValue())
                    return p;
        return nullptr;
    }
    // Starters typed (home first), the home side to serve: the tally too.
    void BeginGame(CReferenceScorer& tally) {
        TypeLineups();
        ChooseServingTeam(true);
        tally.StartGame();
        CReferenceScorer::TCourt hc{}, vc{};
        for (size_t i = 0; i < 6; ++i) {
            hc[i] = h[i].GetValue();
            vc[i] = v[i].GetValue();
        }
        tally.Starters(CReferenceScorer::kHome, hc);
        tally.Starters(CReferenceScorer::kVisitor, vc);
        tally.ChooseServe(CReferenceScorer::kHome);
    }
    // The window is at the next serve, named by the tally, with both sides'
    // rotations and the score of game 1 as the tally has them.
    void ExpectAtServe(const CReferenceScorer& tally, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(State(), ePlixEntryServe) << "the panel is not at the next serve";
        EXPECT_EQ(ServeField().GetValue(), tally.Server())
            << "serve field #" << ServeField().GetTrimmedJerseyNumber() << ", wanted #"
            << TPlrID(tally.Server()).GetTrimmedJerseyNumber();
        for (CReferenceScorer::ESide side : {CReferenceScorer::kHome, CReferenceScorer::kVisitor}) {
            const TTmID team = side == CReferenceScorer::kHome ? home : visitor;
            const CReferenceScorer::TCourt wanted = tally.Court(side);
            const std::vector<TPlrID> shown = Court(team);
            for (size_t i = 0; i < 6; ++i)
                EXPECT_EQ(shown[i].GetValue(), wanted[i]) << (team == home ? "home" : "visitors") << " row " << i;
            EXPECT_EQ(Score(1, team), tally.ScoreOf(1, side));
        }
    }
};

// A match ready for its first serve at a scorer who substitutes: every game
// in rally scoring and both teams' lineups typed.
class RallyScoredLineupAtWindow : public LineupAtWindow {
protected:
    void SetUp() override {
        LineupAtWindow::SetUp();
        if (HasFatalFailure()) return;
        SaveRallyScoringGames({true, true, true});
        TypeLineups();
    }
};
