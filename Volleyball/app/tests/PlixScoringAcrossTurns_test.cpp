// The scoring of a game changed across the match's turns, at the real main
// window: Game Control > Rally Score chosen between rallies and taken back
// with the rallies around it (Ctrl+X), and rules saved in the middle of a
// game that change how it starts; each across the match closed and opened
// again and Rebuild Stats. The truth is a tally kept here from the rules
// of the game alone.

#include <sys/stat.h>

#include <QTest>
#include <string>
#include <vector>

#include "Korvex/core/records/KorvexMatchLock.h"
#include "Platform/testkit/FileText.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"

namespace scoring_across_turns {

// One game as a scorer keeps it by hand: the points, the side serving and
// each side's rotation, under the scoring in force. Under side-out scoring
// only the serving side scores; under rally scoring the winner of every
// rally scores. A side that wins the serve back turns one place. Every
// entry keeps the state before it, so an entry taken back is the one
// before.
class CGameTally {
public:
    enum ESide { kHome = 0, kVisitor = 1 };
    explicit CGameTally(ESide firstServe) { m_states.back().serving = firstServe; }
    void RallyWonBy(ESide side) {
        SState next = m_states.back();
        if (side == next.serving || next.rally) ++next.points[side];
        if (side != next.serving) {
            next.serving = side;
            next.rotation[side] = (next.rotation[side] + 1) % 6;
        }
        m_states.push_back(next);
    }
    void ScoringSwitched() {
        SState next = m_states.back();
        next.rally = !next.rally;
        m_states.push_back(next);
    }
    void TakenBack() { m_states.pop_back(); }
    int Points(ESide side) const { return m_states.back().points[side]; }
    ESide Serving() const { return m_states.back().serving; }
    int Rotation(ESide side) const { return m_states.back().rotation[side]; }
    bool Rally() const { return m_states.back().rally; }

private:
    struct SState {
        bool rally = false;
        int points[2] = {0, 0};
        ESide serving = kHome;
        int rotation[2] = {0, 0};
    };
    std::vector<SState> m_states{SState{}};
};

class ScoringAcrossTurns : public ScorerAtWindow {
protected:
    using ESide = CGameTally::ESide;
    TPlrID ServerOf(const CGameTally& t) {
        const std::vector<TPlrID>& starters = t.Serving() == CGameTally::kHome ? h : v;
        return starters[static_cast<size_t>(t.Rotation(t.Serving()))];
    }
    // The season's score, the line score, the server and the Rally Score
    // tick are the tally's.
    void ExpectAsTallied(const CGameTally& t, const std::string& when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Score(1, home), t.Points(CGameTally::kHome));
        EXPECT_EQ(Score(1, visitor), t.Points(CGameTally::kVisitor));
        EXPECT_EQ(LineCell(home, 1), std::to_string(t.Points(CGameTally::kHome)));
        EXPECT_EQ(LineCell(visitor, 1), std::to_string(t.Points(CGameTally::kVisitor)));
        ExpectServer(ServerOf(t), when.c_str());
        Frame().UpdateCommandUI();
        EXPECT_EQ(Frame().GetCommandAction(ID_GAME_RALLY_SCORE)->isChecked(), t.Rally());
    }
    // Ctrl+X, every question answered yes.
    void TakeBackLastPlay() {
        ui.answers = {IDYES, IDOK};
        Key(Qt::Key_X, Qt::ControlModifier);
        ui.answers.clear();
    }
    void Reopen() {
        Menu(ID_FILE_CLOSE_MATCH);
        OpenMatchFromMenu();
    }
};

// Two rallies side-out, Rally Score, three rallies scored by the rally; then
// each taken back in turn, the switch too, and a rally side-out again. The
// score, the server and the tick agree with the tally at every step, after
// the match is opened again and after Rebuild Stats.
TEST_F(ScoringAcrossTurns, RallyScoreChosenMidGameAndTakenBackScoresEveryRallyAsTallied) {
    TypeLineups();
    ChooseServingTeam(true);
    CGameTally t(CGameTally::kHome);
    Ace(Court(visitor)[1]);
    t.RallyWonBy(CGameTally::kHome);
    ServiceError();
    t.RallyWonBy(CGameTally::kVisitor);
    ExpectAsTallied(t, "side-out rallies");
    Menu(ID_GAME_RALLY_SCORE);
    t.ScoringSwitched();
    ExpectAsTallied(t, "Rally Score chosen");
    ServiceError();
    t.RallyWonBy(CGameTally::kHome);
    ServiceError();
    t.RallyWonBy(CGameTally::kVisitor);
    Ace(Court(home)[1]);
    t.RallyWonBy(CGameTally::kVisitor);
    ExpectAsTallied(t, "rallies by the rally");
    Reopen();
    ExpectAsTallied(t, "opened again");
    ExpectRebuildKeepsTheFigures("rallies by the rally");
    ExpectAsTallied(t, "rebuilt");

    for (int n = 1; n <= 4; ++n) {
        TakeBackLastPlay();
        t.TakenBack();
        ExpectAsTallied(t, "taken back: " + std::to_string(n));
    }
    ServiceError();
    t.RallyWonBy(CGameTally::kHome);
    ExpectAsTallied(t, "side-out again");
    Reopen();
    ExpectAsTallied(t, "side-out again, opened again");
    ExpectRebuildKeepsTheFigures("side-out again");
    ExpectAsTallied(t, "side-out again, rebuilt");
}

// Rally scoring for game 1 saved after its first rally was played side-out:
// the rallies after the save are scored by the rally, the first stays as it
// was played, also once the match is opened again and played on.
TEST_F(ScoringAcrossTurns, AGameSwitchedByTheRulesMidGameKeepsItsFirstRalliesScoredAsPlayedWhenOpenedAgain) {
    TypeLineups();
    ChooseServingTeam(true);
    CGameTally t(CGameTally::kHome);
    ServeReceived(v[1]);
    Kill(v[2]);
    t.RallyWonBy(CGameTally::kVisitor);
    SaveRallyScoringGames({true});
    ServeReceived(h[1]);
    Kill(h[2]);
    t.ScoringSwitched();
    t.RallyWonBy(CGameTally::kHome);
    ExpectAsTallied(t, "after the save");
    Reopen();
    ExpectAsTallied(t, "opened again");
    Ace(Court(visitor)[1]);
    t.RallyWonBy(CGameTally::kHome);
    ExpectAsTallied(t, "a rally after opening again");
    ExpectRebuildKeepsTheFigures("opened again");
}

// The same save while the match is open read-only (something that is not
// a lock stands at its lock file's path): the match cannot be marked with
// the scoring game 1 began under, and the message says so, not that the
// match follows the rules from its next rally. Its file is as it was.
TEST_F(ScoringAcrossTurns, RulesSavedMidGameOnAMatchOpenReadOnlySayTheGameStartWasNotKept) {
    TypeLineups();
    ChooseServingTeam(true);
    ServeReceived(v[1]);
    Kill(v[2]);
    Menu(ID_FILE_CLOSE_MATCH);
    const std::string file = GKorvexNameGenerator::GetPbpFilePath(kSeason, ids.compId);
    const std::string before = ReadFileText(file);
    ASSERT_EQ(mkdir(CKorvexMatchLock::LockPathFor(file).c_str(), 0777), 0);
    OpenMatchFromMenu();
    ASSERT_TRUE(GKorvexActiveCompClient::IsCompReadOnly());
    ui.messages.clear();
    SaveRallyScoringGames({true});
    ASSERT_FALSE(ui.messages.empty());
    const std::string said = ui.messages.back().text;
    EXPECT_NE(said.find("could not be changed: game 1"), std::string::npos) << said;
    EXPECT_EQ(said.find("follows them from its next rally"), std::string::npos) << said;
    EXPECT_EQ(ReadFileText(file), before);
}

}  // namespace scoring_across_turns
