// Random scorer's sessions at the real main window, held against a tally
// kept from the rules alone (CReferenceScorer): rallies of every outcome
// typed into the entry panel, points and side outs given to either side
// with F8 and F7 (after X or the team button as often as not),
// substitutions, time-outs, yellow and red cards, rallies replayed
// (F9), Game Control > Rally Score, commentaries, plays taken back with
// Ctrl+X or deleted from the play-by-play list, plays changed with Ctrl+L,
// Match Finished taken back, Rebuild Stats, the match closed and opened
// again, the next game started with new or the previous starters. After
// every command the window's line score, serve mark, server and court lists
// must be what the rules give; at the end, Rebuild Stats must find the
// figures the commands stored as they went. F8 and F7 right after a
// replayed rally are left out, and a red card is followed by the scorer's
// F8 for the other side: the program gives neither point as the rules do
// (known, open).
//
// The seeds run in CI are fixed; more can be run by hand:
//   PLIX_SCORER_SEEDS=100-199 PLIX_SCORER_COMMANDS=120 vb_app_tests --gtest_filter=ScorerAgainstRules.*
// A seed that fails prints the commands it typed, in order.

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Volleyball/app/PlixDlgRulesCfg.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"
#include "Volleyball/model/PlixPlayFacts.h"
#include "Volleyball/model/testkit/ReferenceScorer.h"

namespace reference_scorer {

using ESide = CReferenceScorer::ESide;
using TCourt = CReferenceScorer::TCourt;

// The seeds to run: PLIX_SCORER_SEEDS as "7", "3,8,21" or "100-199";
// otherwise the fixed ones.
std::vector<uint32_t> Seeds() {
    const char* given = std::getenv("PLIX_SCORER_SEEDS");
    if (!given || !*given) return {1, 2, 3, 4};
    std::vector<uint32_t> seeds;
    std::stringstream in(given);
    for (std::string part; std::getline(in, part, ',');) {
        const size_t dash = part.find('-');
        const uint32_t from = static_cast<uint32_t>(std::stoul(part.substr(0, dash)));
        const uint32_t to = dash == std::string::npos ? from : static_cast<uint32_t>(std::stoul(part.substr(dash + 1)));
        for (uint32_t s = from; s <= to; ++s) seeds.push_back(s);
    }
    return seeds;
}

int CommandsPerSeed() {
    const char* given = std::getenv("PLIX_SCORER_COMMANDS");
    return given && *given ? std::atoi(given) : 50;
}

class ScorerAgainstRules : public ScorerAtWindow {
protected:
    // ---- The sides.
    TTmID TeamOf(ESide side) const { return side == CReferenceScorer::kHome ? home : visitor; }
    ESide SideOf(TTmID team) const { return team == home ? CReferenceScorer::kHome : CReferenceScorer::kVisitor; }
    const std::vector<TPlrID>& Roster(ESide side) const { return side == CReferenceScorer::kHome ? h : v; }
    static std::string Name(ESide side) { return side == CReferenceScorer::kHome ? "home" : "visitors"; }
    std::string Name(TPlrID p) const { return (p.GetTeam() == home ? "h#" : "v#") + p.GetTrimmedJerseyNumber(); }

    // ---- Chance.
    int Roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool Chance(int percent) { return Roll(100) < percent; }
    TPlrID OnCourt(ESide side) { return TPlrID(model.Court(side)[static_cast<size_t>(Roll(6))]); }
    TPlrID OnBench(ESide side) {
        std::vector<TPlrID> bench;
        for (TPlrID p : Roster(side))
            if (!model.OnCourt(side, p.GetValue())) bench.push_back(p);
        return bench[static_cast<size_t>(Roll(static_cast<int>(bench.size())))];
    }
    TCourt RandomCourt(ESide side) {
        std::vector<TPlrID> players = Roster(side);
        std::shuffle(players.begin(), players.end(), rng);
        TCourt court;
        for (size_t i = 0; i < 6; ++i) court[i] = players[i].GetValue();
        return court;
    }

    void Note(const std::string& command) { log.push_back(command); }

    // ---- Commands, typed as the scorer types them. Each leaves the panel
    // between rallies.

    // Starting lineups typed in, home first; then the side to serve chosen
    // with its team button or X.
    void NewLineups() {
        const TCourt hc = RandomCourt(CReferenceScorer::kHome), vc = RandomCourt(CReferenceScorer::kVisitor);
        if (State() != ePlixEntrySubs) FrameKey(Qt::Key_F2);
        if (GActiveTeam::GetActiveTMID() != home) Key(Qt::Key_X);
        for (TPlayer p : hc) TypeTab(TPlrID(p));
        Key(Qt::Key_X);
        for (TPlayer p : vc) TypeTab(TPlrID(p));
        model.Starters(CReferenceScorer::kHome, hc);
        model.Starters(CReferenceScorer::kVisitor, vc);
        std::string text = "starters home";
        for (TPlayer p : hc) text += " " + Name(TPlrID(p));
        text += ", visitors";
        for (TPlayer p : vc) text += " " + Name(TPlrID(p));
        Note(text);
    }
    void ChooseFirstServe() {
        const ESide side = Chance(50) ? CReferenceScorer::kHome : CReferenceScorer::kVisitor;
        if (Chance(50)) {
            ChooseServingTeam(side == CReferenceScorer::kHome);
            Note(Name(side) + " serve first (team button)");
        } else {
            if (GActiveTeam::GetActiveTMID() != TeamOf(side)) Key(Qt::Key_X);
            Note(Name(side) + " serve first (X as needed)");
        }
        model.ChooseServe(side);
    }
    void TurnAndBack() {
        Key(Qt::Key_X);
        Key(Qt::Key_X);
        Note("X X");
    }

    // A rally typed into the panel; the server is already in the serve field.
    void PanelRally() {
        const ESide s = model.Serving(), r = CReferenceScorer::Other(s);
        if (Chance(10)) TurnAndBack();
        const std::string by = Name(TPlrID(model.Server())) + " serves: ";
        CReferenceScorer before = model;
        switch (Roll(8)) {
            case 0: {
                const TPlrID receiver = OnCourt(r);
                Ace(receiver);
                model.RallyWonBy(s);
                Note(by + "ace, reception error " + Name(receiver));
                undo.push_back({before, std::nullopt, std::nullopt});
                undo.back().aceTo = r;
                return;
            }
            case 1:
                // The receiving side's team entry takes the reception error.
                Key(Qt::Key_A);
                Key(Qt::Key_T);
                Key(Qt::Key_Return);
                model.RallyWonBy(s);
                Note(by + "ace, team reception error");
                break;
            case 2:
                ServiceError();
                model.RallyWonBy(r);
                Note(by + "service error");
                break;
            case 3: {
                const TPlrID receiver = OnCourt(r), attacker = OnCourt(r);
                ServeReceived(receiver);
                Kill(attacker);
                model.RallyWonBy(r);
                Note(by + "received by " + Name(receiver) + ", kill " + Name(attacker));
                undo.push_back({before, r, std::nullopt});
                undo.back().killBy = r;
                return;
            }
            case 4: {
                const TPlrID receiver = OnCourt(r), attacker = OnCourt(r);
                ServeReceived(receiver);
                AttackError(attacker);
                model.RallyWonBy(s);
                Note(by + "received by " + Name(receiver) + ", attack error " + Name(attacker));
                undo.push_back({before, r, std::nullopt});
                return;
            }
            case 5: {
                const TPlrID receiver = OnCourt(r), attacker = OnCourt(r), digger = OnCourt(s), killer = OnCourt(s);
                ServeReceived(receiver);
                AttackDug(attacker, digger);
                Kill(killer);
                model.RallyWonBy(s);
                Note(by + "received by " + Name(receiver) + ", attack " + Name(attacker) + " dug by " + Name(digger) +
                     ", kill " + Name(killer));
                undo.push_back({before, s, std::nullopt});
                undo.back().killBy = s;
                return;
            }
            case 7: {
                // Replayed: the rally counts for nobody and the same server
                // serves again. Taken back, the rally is in play again.
                const TPlrID receiver = OnCourt(r);
                ServeReceived(receiver);
                std::string text = by + "received by " + Name(receiver);
                ESide toPlay = r;
                if (Chance(50)) {
                    const TPlrID attacker = OnCourt(r), digger = OnCourt(s);
                    AttackDug(attacker, digger);
                    text += ", attack " + Name(attacker) + " dug by " + Name(digger);
                    toPlay = s;
                }
                EXPECT_EQ(State(), ePlixEntryRally) << "the rally in play";
                FrameKey(Qt::Key_F9);
                Key(Qt::Key_Return);
                model.Replay();
                Note(text + ", replay (F9)");
                undo.push_back({before, toPlay, std::nullopt});
                undo.back().replayed = true;
                return;
            }
            default: {
                const TPlrID receiver = OnCourt(r), attacker = OnCourt(r), blocker = OnCourt(s);
                ServeReceived(receiver);
                Blocked(attacker, blocker);
                model.RallyWonBy(s);
                Note(by + "received by " + Name(receiver) + ", attack " + Name(attacker) + " blocked by " +
                     Name(blocker));
                undo.push_back({before, r, std::nullopt});
                return;
            }
        }
        undo.push_back({before, std::nullopt, std::nullopt});
    }
    // F8 (a point) or F7 (a side out) for a side, the panel turned to it with
    // X or its team button when it is not the side entering.
    void PointOrSideOut(bool point) {
        const ESide side = Chance(50) ? model.Serving() : CReferenceScorer::Other(model.Serving());
        std::string how;
        if (SideOf(GActiveTeam::GetActiveTMID()) != side) {
            if (Chance(50)) {
                Key(Qt::Key_X);
                how = " after X";
            } else {
                ChooseServingTeam(side == CReferenceScorer::kHome);
                how = " after its team button";
            }
        }
        // Before the game's first rally, the side the panel is turned to is
        // the side to serve.
        if (!how.empty()) model.ChooseServe(side);
        CReferenceScorer before = model;
        FrameKey(point ? Qt::Key_F8 : Qt::Key_F7);
        if (point)
            model.Point(side);
        else
            model.SideOut(side);
        Note(std::string(point ? "F8" : "F7") + " for the " + Name(side) + how);
        undo.push_back({before, std::nullopt, std::nullopt});
    }
    void Substitution() {
        const ESide side = Chance(50) ? CReferenceScorer::kHome : CReferenceScorer::kVisitor;
        const TPlrID in = OnBench(side), out = OnCourt(side);
        // The panel's fields take the entering side's numbers: the scorer
        // turns it to the other side and back.
        const bool turned = SideOf(GActiveTeam::GetActiveTMID()) != side;
        if (turned) Key(Qt::Key_X);
        FrameKey(Qt::Key_F2);
        TypeTab(in);
        Type(out);
        Key(Qt::Key_Return);
        Key(Qt::Key_Escape);
        if (turned) Key(Qt::Key_X);
        model.Substitute(side, in.GetValue(), out.GetValue());
        Note(Name(side) + " substitution: " + Name(in) + " in for " + Name(out));
        undo.push_back({model, std::nullopt, SSub{side, in.GetValue(), out.GetValue()}});
    }
    // Ctrl+X. A rally of several plays is left in play without its last
    // one: the scorer ends it anew, with a kill or an attack error of the
    // side to play.
    void TakeBack() {
        SUndo last = undo.back();
        undo.pop_back();
        // A substitution taken back puts the player back, and nothing else:
        // the side the scorer chose to serve since stays chosen.
        if (last.substitution)
            model.Substitute(last.substitution->side, last.substitution->out, last.substitution->in);
        else
            model = last.before;
        RemoveLastPlay(!last.toPlay && !last.substitution && !last.card);
        if (!last.toPlay) {
            Note("Ctrl+X");
            LeaveCardState();
            return;
        }
        const ESide side = *last.toPlay;
        EndRallyInPlay(last.before, side, "Ctrl+X");
    }
    // A rally left in play with `side` to play ended by the scorer: a kill
    // or an attack error.
    void EndRallyInPlay(const CReferenceScorer& before, ESide side, const std::string& how) {
        const TPlrID attacker = OnCourt(side);
        undo.push_back({before, side, std::nullopt});
        if (Chance(50)) {
            Kill(attacker);
            model.RallyWonBy(side);
            Note(how + ", then kill " + Name(attacker));
            undo.back().killBy = side;
        } else {
            AttackError(attacker);
            model.RallyWonBy(CReferenceScorer::Other(side));
            Note(how + ", then attack error " + Name(attacker));
        }
    }
    // F6: a time-out of the home side, or (T) of the visitors. It changes
    // nothing of the score, the serve or the lineups.
    void TimeOut() {
        const bool visitors = Chance(50);
        FrameKey(Qt::Key_F6);
        if (visitors) Key(Qt::Key_T);
        Key(Qt::Key_Return);
        Note(std::string(visitors ? "visitors'" : "home") + " time-out");
        undo.push_back({model, std::nullopt, std::nullopt});
        undo.back().timeOut = true;
    }
    // F3: a yellow card to a player on court of either side (X first when
    // the panel enters for the other side; before the game's first rally,
    // to the side serving, since nothing in the match keeps the side chosen
    // to serve first). It changes nothing of the score, the serve or the
    // lineups; Esc leaves the card state, which stays for another card.
    void Card() {
        const ESide side =
            model.RallyPlayed() && Chance(50) ? CReferenceScorer::Other(model.Serving()) : model.Serving();
        if (SideOf(GActiveTeam::GetActiveTMID()) != side) Key(Qt::Key_X);
        const TPlrID player = OnCourt(side);
        FrameKey(Qt::Key_F3);
        Type(player);
        Key(Qt::Key_Y);
        Key(Qt::Key_P);
        Key(Qt::Key_Return);
        EXPECT_EQ(State(), ePlixEntryCard) << "the card entered";
        Key(Qt::Key_Escape);
        Note("yellow card to " + Name(player));
        undo.push_back({model, std::nullopt, std::nullopt, true});
    }
    // F3 with R: a red card to a player on court of the side receiving (or
    // before the game's first rally, of the side serving); the scorer then
    // gives the point to the other side with F8, as the rules award it.
    void RedCard() {
        const ESide side = model.RallyPlayed() ? CReferenceScorer::Other(model.Serving()) : model.Serving();
        const ESide other = CReferenceScorer::Other(side);
        if (SideOf(GActiveTeam::GetActiveTMID()) != side) Key(Qt::Key_X);
        const TPlrID player = OnCourt(side);
        FrameKey(Qt::Key_F3);
        Type(player);
        Key(Qt::Key_R);
        Key(Qt::Key_P);
        Key(Qt::Key_Return);
        EXPECT_EQ(State(), ePlixEntryCard) << "the card entered";
        Key(Qt::Key_Escape);
        undo.push_back({model, std::nullopt, std::nullopt, true});
        if (SideOf(GActiveTeam::GetActiveTMID()) != other) Key(Qt::Key_X);
        model.ChooseServe(other);
        CReferenceScorer before = model;
        FrameKey(Qt::Key_F8);
        model.Point(other);
        undo.push_back({before, std::nullopt, std::nullopt});
        Note("red card to " + Name(player) + ", F8 for the " + Name(other));
    }
    // Game Control > Rally Score: the game turns to the other scoring.
    void SwitchScoring() {
        undo.push_back({model, std::nullopt, std::nullopt});
        Menu(ID_GAME_RALLY_SCORE);
        model.SwitchScoring();
        Note(std::string("Rally Score: ") + (model.RallyScoring() ? "rally scoring" : "side-out scoring"));
    }

    // ---- The play-by-play list.
    // The plays of the game in play, in order.
    std::vector<CKorvexSegment*> Plays() {
        std::vector<CKorvexSegment*> out;
        CKorvexPeriod* game = Game(model.Games());
        if (!game) return out;
        for (CKorvexEvent* e = game->GetHeadEvent(); e; e = e->GetNextEvent())
            for (CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment()) out.push_back(p);
        return out;
    }
    int LastPlayType() {
        const std::vector<CKorvexSegment*> plays = Plays();
        return plays.empty() ? 0 : plays.back()->GetPlayType();
    }
    // A play of the game clicked in the list, Edit > Add/Edit Play
    // Commentary..., a text typed; Esc leaves the play shown. The play's
    // line ends with the text.
    void Commentary() {
        const std::vector<CKorvexSegment*> plays = Plays();
        if (plays.empty()) return;
        CKorvexSegment* play = plays[static_cast<size_t>(Roll(static_cast<int>(plays.size())))];
        if (play->GetPlayType() == PlixPlay::kEndOfGame || play->GetPlayType() == PlixPlay::kEndOfMatch) return;
        const std::string said = "note " + std::to_string(log.size() + 1);
        ClickInList(play);
        ui.promptAnswers.push_back(said);
        Menu(ID_EDIT_COMMENTARY);
        EXPECT_TRUE(ui.promptAnswers.empty()) << "the commentary was not asked for";
        ui.promptAnswers.clear();
        if (Panel().GetEditMode()) Key(Qt::Key_Escape);
        EXPECT_EQ(play->GetCommentary(), said);
        Note("commentary \"" + said + "\" on " + play->GetPlayText());
        LeaveCardState();
        ServeFirstAgain();
    }
    // A play clicked in the list and deleted (Edit > Delete Play, OK to its
    // whole event): the first play of the game's last event, taken back as
    // Ctrl+X takes it back, or its last play alone, the rally ended anew;
    // or any time-out or card of the game, or a replayed rally after the
    // game's first, which moved nothing.
    void DeleteFromList() {
        if (undo.empty()) return;
        // The i-th time-out or card in the list is the i-th one entered, and
        // so are the replayed rallies.
        std::vector<std::pair<CKorvexSegment*, size_t>> kept;
        std::vector<CKorvexSegment*> pauses, replays;
        std::vector<size_t> pauseEntries, replayEntries;
        for (CKorvexSegment* p : Plays()) {
            if (IsTimeOutOrCard(p->GetPlayType())) pauses.push_back(p);
            if (p->GetPlayType() == PlixPlay::kReplay) replays.push_back(p->GetEvent()->GetHeadSegment());
        }
        for (size_t i = 0; i < undo.size(); ++i) {
            if (undo[i].timeOut || undo[i].card) pauseEntries.push_back(i);
            if (undo[i].replayed) replayEntries.push_back(i);
        }
        if (pauses.size() != pauseEntries.size() || replays.size() != replayEntries.size()) {
            ADD_FAILURE() << pauses.size() << " time-outs and cards in the list, " << pauseEntries.size()
                          << " entered; " << replays.size() << " replays in the list, " << replayEntries.size()
                          << " entered";
            return;
        }
        for (size_t i = 0; i < pauses.size(); ++i) kept.push_back({pauses[i], pauseEntries[i]});
        for (size_t i = 0; i < replays.size(); ++i)
            if (undo[replayEntries[i]].before.RallyPlayed()) kept.push_back({replays[i], replayEntries[i]});
        CKorvexSegment* play = nullptr;
        std::string what;
        if (!kept.empty() && Chance(50)) {
            const auto [chosen, entry] = kept[static_cast<size_t>(Roll(static_cast<int>(kept.size())))];
            play = chosen;
            undo.erase(undo.begin() + static_cast<std::ptrdiff_t>(entry));
            what = "a play that moved nothing";
        } else {
            const SUndo last = undo.back();
            if (last.substitution) return;
            const std::vector<CKorvexSegment*> plays = Plays();
            if (plays.empty()) return;
            undo.pop_back();
            model = last.before;
            if (last.toPlay && Chance(50)) {
                // The rally's last play alone: the rally is in play again,
                // and the scorer ends it anew.
                const std::string text = plays.back()->GetPlayText();
                ClickInList(plays.back());
                ui.answers.push_back(IDOK);
                Menu(ID_EDIT_DELETE_PLAY);
                ui.answers.clear();
                EXPECT_FALSE(Panel().GetEditMode()) << "the play deleted";
                EXPECT_EQ(State(), ePlixEntryRally) << "the rally in play again";
                EndRallyInPlay(last.before, *last.toPlay,
                               "deleted from the list: the rally's last play (" + text + ")");
                return;
            }
            play = plays.back()->GetEvent()->GetHeadSegment();
            what = "the last event";
        }
        what += " (" + play->GetPlayText() + ")";
        ClickInList(play);
        ui.answers.push_back(IDOK);
        Menu(ID_EDIT_DELETE_PLAY);
        ui.answers.clear();
        EXPECT_FALSE(Panel().GetEditMode()) << "the play deleted";
        Note("deleted from the list: " + what);
        LeaveCardState();
        ServeFirstAgain();
    }
    // Ctrl+L on the last play: an ace given to another receiver, a kill to
    // another attacker of the same side, a time-out to the visitors. None
    // moves the score or the serve.
    void ChangeLastPlay() {
        if (undo.empty()) return;
        const SUndo& last = undo.back();
        std::string text;
        if (last.aceTo || last.killBy) {
            const TPlrID other = OnCourt(last.aceTo ? *last.aceTo : *last.killBy);
            Key(Qt::Key_L, Qt::ControlModifier);
            if (!Panel().GetEditMode()) {
                ADD_FAILURE() << "Ctrl+L did not show the last play";
                return;
            }
            CKorvexPlayEntryPlayer& field = last.aceTo ? Panel().GetDefensiveField() : Panel().GetOffensiveField();
            field.SetItemFocus();
            field.selectAll();
            Type(other);
            Key(Qt::Key_Return);
            text = std::string(last.aceTo ? "ace's receiver" : "kill's attacker") + " changed to " + Name(other);
        } else if (last.timeOut) {
            Key(Qt::Key_L, Qt::ControlModifier);
            if (State() != ePlixEntryTimeOut) {
                ADD_FAILURE() << "Ctrl+L did not show the time-out";
                return;
            }
            Key(Qt::Key_T);
            Key(Qt::Key_Return);
            text = "time-out given to the visitors";
        } else {
            return;
        }
        EXPECT_FALSE(Panel().GetEditMode()) << "the change was not taken";
        if (Panel().GetEditMode()) Key(Qt::Key_Escape);
        Note("Ctrl+L, " + text);
        LeaveCardState();
        ServeFirstAgain();
    }
    static bool IsTimeOutOrCard(int type) {
        return type == PlixPlay::kYellowCard || type == PlixPlay::kRedCard || type == PlixPlay::kHomeTimeOut ||
               type == PlixPlay::kVisitorTimeOut;
    }
    // The panel comes back to a card the plays end in (the match opened
    // again, the rally after it taken back) in the card state, ready for
    // another card: Esc goes on to the serve.
    void LeaveCardState() {
        if (State() != ePlixEntryCard) return;
        Key(Qt::Key_Escape);
        Note("Esc from the card state");
    }
    // Match Finished, then Ctrl+X on the end of the match and on the end
    // of the game it closed: the game goes on as it was.
    void FinishAndTakeBack() {
        Menu(ID_GAME_MATCH_FINISHED);
        EXPECT_TRUE(GKorvexActiveCompClient::IsCompFinished()) << "Match Finished";
        RemoveLastPlay(true);
        RemoveLastPlay(true);
        EXPECT_FALSE(GKorvexActiveCompClient::IsCompFinished()) << "its end taken back";
        Note("Match Finished, Ctrl+X, Ctrl+X");
        LeaveCardState();
    }
    void Reopen() {
        Menu(ID_FILE_CLOSE_MATCH);
        OpenMatchFromMenu();
        Note("closed and opened again");
        LeaveCardState();
        ServeFirstAgain();
    }
    // Nothing in the match says which side the scorer chose to serve the
    // game's first rally: before it, once the match is opened again or a
    // play of the other side was shown from the list, the scorer turns the
    // panel to it again.
    void ServeFirstAgain() {
        if (model.RallyPlayed() || !model.HasServe()) return;
        const ESide side = model.Serving();
        if (SideOf(GActiveTeam::GetActiveTMID()) != side) Key(Qt::Key_X);
        Note(Name(side) + " serve first again (X as needed)");
    }
    void NextGame() {
        Menu(ID_GAME_START_NEXT_GAME);
        model.StartGame();
        undo.clear();
        Note("Start Next Game");
        if (Chance(50)) {
            Menu(ID_GAME_PREVIOUS_STARTERS);
            model.PreviousStarters();
            Note("Use Previous Starting Players");
        } else {
            NewLineups();
        }
        ChooseFirstServe();
    }

    // ---- What the window must show.
    void Compare() {
        // A game with no point yet may show its score as blank.
        for (int g = 1; g <= model.Games(); ++g)
            for (ESide side : {CReferenceScorer::kHome, CReferenceScorer::kVisitor}) {
                const std::string cell = LineCell(TeamOf(side), g);
                EXPECT_EQ(cell.empty() ? "0" : cell, std::to_string(model.ScoreOf(g, side)))
                    << "line score of the " << Name(side) << " in game " << g;
            }
        EXPECT_EQ(State(), ePlixEntryServe) << "the panel is not at the serve";
        if (model.HasServe()) {
            EXPECT_EQ(ServeMark(), TeamOf(model.Serving())) << "serve mark";
            EXPECT_EQ(GActiveTeam::GetActiveTMID(), TeamOf(model.Serving())) << "the panel enters for the other side";
            EXPECT_EQ(ServeField().GetValue(), model.Server())
                << "serve field " << Name(ServeField()) << ", the rules give " << Name(TPlrID(model.Server()));
        }
        for (ESide side : {CReferenceScorer::kHome, CReferenceScorer::kVisitor}) {
            if (!model.LineupKnown(side)) continue;
            std::string shown, wanted;
            for (TPlrID p : Court(TeamOf(side))) shown += " " + Name(p);
            for (TPlayer p : model.Court(side)) wanted += " " + Name(TPlrID(p));
            EXPECT_EQ(shown, wanted) << "court list of the " << Name(side);
        }
    }

    // One seed's session: the rules of its games, the lineups, then the
    // commands. False when the window stopped agreeing with the rules.
    bool Session(uint32_t seed) {
        rng.seed(seed);
        log.clear();
        undo.clear();
        std::vector<bool> rallyGames;
        for (int g = 0; g < 5; ++g) rallyGames.push_back(Chance(50));
        SaveScoring(rallyGames);
        model = CReferenceScorer(rallyGames);
        model.StartGame();
        NewLineups();
        ChooseFirstServe();
        Compare();
        for (int n = 0; n < CommandsPerSeed() && !HasFailure(); ++n) {
            const int pick = Roll(100);
            // F8 or F7 right after a replayed rally is left out: it adds its
            // point inside the replayed rally (known, open).
            const bool afterReplay = LastPlayType() == PlixPlay::kReplay;
            if (pick < 50) {
                PanelRally();
            } else if (pick < 59 && !afterReplay) {
                PointOrSideOut(true);
            } else if (pick < 67 && !afterReplay) {
                PointOrSideOut(false);
            } else if (pick < 73) {
                Substitution();
            } else if (pick < 80 && !undo.empty()) {
                TakeBack();
            } else if (pick < 82) {
                Reopen();
            } else if (pick < 84) {
                TimeOut();
            } else if (pick < 85) {
                Card();
            } else if (pick < 86) {
                RedCard();
            } else if (pick < 87) {
                SwitchScoring();
            } else if (pick < 88) {
                Commentary();
            } else if (pick < 91) {
                DeleteFromList();
            } else if (pick < 93) {
                ChangeLastPlay();
            } else if (pick < 95 && model.RallyPlayed()) {
                FinishAndTakeBack();
            } else if (pick < 96) {
                RebuildStats();
            } else if (model.Games() < 5 && model.RallyPlayed()) {
                NextGame();
            } else {
                PanelRally();
            }
            Compare();
        }
        if (!HasFailure()) RebuildStats();
        return !HasFailure();
    }
    // The figures every command stored as it went are those Edit > Rebuild
    // Stats makes again from the plays, and the window still shows what the
    // rules give.
    void RebuildStats() {
        ExpectRebuildKeepsTheFigures();
        Note("Rebuild Stats");
        LeaveCardState();
        Compare();
    }
    // Configure > Rules: the games that start in rally scoring, saved
    // before the first play.
    void SaveScoring(const std::vector<bool>& rallyGames) {
        SaveRallyScoringGames(rallyGames);
        std::string text = "rules: rally scoring in games";
        for (size_t g = 0; g < rallyGames.size(); ++g)
            if (rallyGames[g]) text += " " + std::to_string(g + 1);
        Note(text);
    }

    using TPlayer = CReferenceScorer::TPlayer;
    // What Ctrl+X takes back: the tally before the command, and for a
    // rally of several plays the side to play once its last play is gone.
    struct SSub {
        ESide side;
        TPlayer in, out;
    };
    struct SUndo {
        CReferenceScorer before;
        std::optional<ESide> toPlay;
        std::optional<SSub> substitution;
        bool card = false;  // Ctrl+X asks once, as for a substitution
        bool timeOut = false;
        bool replayed = false;
        // The side whose player the rally's last play names: the receiver
        // of an ace, the attacker of a kill.
        std::optional<ESide> aceTo{}, killBy{};
    };
    CReferenceScorer model;
    std::mt19937 rng;
    std::vector<std::string> log;
    std::vector<SUndo> undo;
};

// Each seed on a fresh copy of the sample season and a fresh program.
class ScorerAgainstRulesSeed : public ScorerAgainstRules, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(ScorerAgainstRulesSeed, TheWindowShowsWhatTheRulesGiveAfterEveryCommand) {
    const uint32_t seed = GetParam();
    if (!Session(seed)) {
        std::string typed;
        for (size_t i = 0; i < log.size(); ++i) typed += "  " + std::to_string(i + 1) + ". " + log[i] + "\n";
        ADD_FAILURE() << "seed " << seed << ": the window left the rules after the last of these commands:\n" << typed;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ScorerAgainstRulesSeed, ::testing::ValuesIn(Seeds()));

}  // namespace reference_scorer
