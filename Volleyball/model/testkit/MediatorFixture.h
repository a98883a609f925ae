/*
 * Drives a CPlixPbpMediator through fakes of every screen it talks to, so a test enters plays and
 * then reads back what the mediator told the screens, the document and the season database. SetUp
 * opens the sample match, loads the "Test" rules and rebuilds the rally-mode cache. Only then does
 * it make the document and the mediator, hand the mediator each fake, and register its editor and
 * itself with the global clients. The fakes only count calls and keep their arguments. The
 * checker's answers come from the `checker` script the test fills, shared by reference with every
 * checker the factory makes.
 */
#pragma once
// The play mediator on the sample season with its match open, an empty
// play-by-play document and recording screens: the scorer's side of the
// play-by-play screen, without windows.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixGame.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/model/PlixPlrIDArray.h"
#include "Volleyball/model/PlixRules.h"
#include "Volleyball/model/PlixSegment.h"
#include "Volleyball/model/testkit/PlixMatchBuilder.h"
#include "Volleyball/model/testkit/SeasonRuleWriter.h"

// Each setter stores its argument in a public field and each getter returns that field, so a test
// can preset what the mediator reads (edit mode, displayed play, quick players) and inspect what
// it was told.
class CPlixFakePanel : public IPlixPlayEntryPanel {
public:
    int editMode = 0;
    CKorvexSegment* displayed = nullptr;
    std::vector<const IKorvexEditableObject*> shown;
    // Starts at 1 and holds the last state passed to SwitchState, which reports success (1) for
    // any value.
    int state = 1;
    std::vector<int> afterPlayTypes;  // play type of each SwitchStateAfterPlay
    TPlrID defaultServer;
    // Counts SetDefaultServer calls, so a repeat of the same server can be told apart from no call
    // at all.
    int serverShown = 0;
    int refreshes = 0;

    int GetEditMode() const override { return editMode; }
    // The second argument is ignored; only the mode is kept.
    void SetEditMode(int mode, int) override { editMode = mode; }
    CKorvexSegment* GetDisplayedPlay() const override { return displayed; }
    // Records every object in call order, duplicates included, and always reports 1.
    int ShowObject(IKorvexEditableObject* obj) override {
        shown.push_back(obj);
        return 1;
    }
    void EnablePlayEntry(int) override {}
    void RefreshPlayers() override { ++refreshes; }
    void SwitchStateAfterPlay(CKorvexSegment* play) override {
        // A null play is recorded as type 0.
        afterPlayTypes.push_back(play ? play->GetPlayType() : 0);
    }
    int SwitchState(int s) override {
        state = s;
        return 1;
    }
    void SetDefaultServer(const TPlrID& server) override {
        defaultServer = server;
        ++serverShown;
    }
    // Home quick players 1-3, then the visitors'.
    TPlrID quick[6];
    int startWithAttacker = 0;
    std::vector<TPlrID> playersShown;
    void ShowPlayer(const TPlrID& player) override { playersShown.push_back(player); }
    TPlrID GetHomeQuickPlayer1() const override { return quick[0]; }
    TPlrID GetHomeQuickPlayer2() const override { return quick[1]; }
    TPlrID GetHomeQuickPlayer3() const override { return quick[2]; }
    TPlrID GetVisitorQuickPlayer1() const override { return quick[3]; }
    TPlrID GetVisitorQuickPlayer2() const override { return quick[4]; }
    TPlrID GetVisitorQuickPlayer3() const override { return quick[5]; }
    // The setters write the same slots the getters read, so a quick player the mediator sets is
    // what it reads back.
    void SetHomeQuickPlayer1(TPlrID p) override { quick[0] = p; }
    void SetHomeQuickPlayer2(TPlrID p) override { quick[1] = p; }
    void SetHomeQuickPlayer3(TPlrID p) override { quick[2] = p; }
    void SetVisitorQuickPlayer1(TPlrID p) override { quick[3] = p; }
    void SetVisitorQuickPlayer2(TPlrID p) override { quick[4] = p; }
    void SetVisitorQuickPlayer3(TPlrID p) override { quick[5] = p; }
    void SetStartWithAttacker(int attacker) override { startWithAttacker = attacker; }
};

class CPlixFakeLineScore : public IKorvexLineScore {
public:
    // Zero until SetActiveTeam is first called, then the last team made active.
    TPbpTeamID serving = 0;
    int redraws = 0;
    void SetActiveTeam(TPbpTeamID team) override { serving = team; }
    void UpdateStatsList() override { ++redraws; }
};

// ShowPlayers replaces the whole list, so `shown` is always the last list handed over; `selected`
// of -1 means no row is selected.
class CPlixFakeCourtList : public IKorvexInGameList {
public:
    TPbpPlayerArray shown;
    int selected = -1;
    int clears = 0;
    void ShowPlayers(const TPbpPlayerArray& players) override { shown = players; }
    void ClearPlayers() override {
        shown.clear();
        ++clears;
    }
    int GetSelectedRow() const override { return selected; }
    // Any row outside `shown` gives player 0, e.g. -1 for no selection, or row 6 of a six-player
    // list.
    TPbpPlayerID GetPlayer(int row) const override {
        return row >= 0 && row < static_cast<int>(shown.size()) ? shown[static_cast<size_t>(row)] : 0;
    }
};

class CPlixFakeStatList : public IKorvexStatisticsList {
public:
    int fullUpdates = 0;
    std::vector<const IKorvexEditableObject*> updated;
    // Stays -1 until SetShowCompTotals is called, so "never set" can be told apart from 0.
    int matchTotals = -1;
    void UpdateStats() override { ++fullUpdates; }
    void UpdateStats(const IKorvexEditableObject* obj) override { updated.push_back(obj); }
    void SetShowCompTotals(int m) override { matchTotals = m; }
};

class CPlixFakeStatusBar : public IKorvexStatusBar {
public:
    // One text per pane; a later text for the same pane replaces the earlier one, and the third
    // argument is dropped.
    std::map<int, std::string> panes;
    void SetPaneText(int pane, const std::string& text, int) override { panes[pane] = text; }
};

class CPlixFakeView : public IPlixPbpView {
public:
    int relabels = 0;
    void UpdateQuickSubButtons() override { ++relabels; }
};

class CPlixFakeTree : public IKorvexPbpTreeScreen {
public:
    std::vector<const IKorvexEditableObject*> flagged;
    const IKorvexEditableObject* selected = nullptr;
    void ObjectAdded(IKorvexEditableObject*) override {}
    void ObjectRemoved(IKorvexEditableObject*, IKorvexEditableObject*) override {}
    void ObjectUpdated(IKorvexEditableObject*) override {}
    void SelectObject(IKorvexEditableObject* obj) override { selected = obj; }
    // Only flags turned on are recorded; turning a flag off leaves `flagged` unchanged.
    void SetFlag(IKorvexEditableObject* obj, int on) override {
        if (on) flagged.push_back(obj);
    }
    void Reload() override {}
};

// A checker whose findings and search answers the test sets.
class CPlixFakeChecker : public IPlixPbpChecker {
public:
    // The test sets `findings`, `subOut` and `subIn`; the checker counts its runs in `checks` and
    // appends each object it is asked about to the searched lists.
    struct SScript {
        std::vector<SPlixPbpFinding> findings;
        CKorvexSegment* subOut = nullptr;
        CKorvexSegment* subIn = nullptr;
        int checks = 0;
        std::vector<CKorvexSegment*> searchedOut, searchedIn;
    };
    // Keeps a reference, so the script must outlive the checker; the fixture's `checker` member
    // does.
    explicit CPlixFakeChecker(SScript& script) : m_script(script) {}
    void CheckDocument(std::vector<SPlixPbpFinding>& findings) override {
        ++m_script.checks;
        // Appends to whatever `findings` already holds instead of clearing it.
        findings.insert(findings.end(), m_script.findings.begin(), m_script.findings.end());
    }
    CKorvexSegment* FindMatchingSubOut(CKorvexSegment* starter) override {
        m_script.searchedOut.push_back(starter);
        // Every search gets the same scripted answer, whatever the starter.
        return m_script.subOut;
    }
    CKorvexSegment* FindMatchingSubIn(CKorvexSegment* sub) override {
        m_script.searchedIn.push_back(sub);
        return m_script.subIn;
    }

private:
    SScript& m_script;
};

class MediatorFixture : public SeasonFixture {
protected:
    void SetUp() override {
        SeasonFixture::SetUp();
        // A failed open stops the test here, before any document or mediator is made.
        ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
        GPlixRulesClient::GetRules().LoadRules("Test");
        GPlixRulesClient::RebuildRallyModeCache();
        home = TTmID(ids.homeTeam);
        visitor = TTmID(ids.visitorTeam);
        h = SampleRoster(ids.homeTeam);
        v = SampleRoster(ids.visitorTeam);
        // The document is made new before the mediator is given it.
        doc.NewDocument(ids.compId);
        med = std::make_unique<CPlixPbpMediator>();
        med->SetDocument(&doc);
        med->SetDialog(&panel);
        med->SetGameScore(&lineScore);
        med->SetInGameLists(&homeCourt, &visitorCourt);
        med->SetStatLists(&homeStats, &visitorStats);
        med->SetStatusBar(&statusBar);
        med->SetView(&view);
        med->SetTreeScreen(&tree);
        // Every checker the mediator asks for writes into the one fixture script, so checks and
        // searches add up across checkers; the document argument is ignored.
        med->SetCheckerFactory([this](CKorvexPbpDoc&) { return std::make_unique<CPlixFakeChecker>(checker); });
        GKorvexEditorClient::SetEditor(med->GetEditor());
        GKorvexPlaybyPlayMediatorClient::SetMediator(med.get());
    }
    void TearDown() override {
        // The mediator goes first, while the season it was opened on still exists.
        med.reset();
        SeasonFixture::TearDown();
    }

    void SetRule(const char* key, int value) { WriteSeasonRule(key, value); }

    static CPlixSegment* Make(TTmID team, int type, int sub, std::initializer_list<TPlrID> players = {}) {
        return MakePlixPlay(team, type, sub, players);
    }
    // Enters a play as the panel hands it over; the play entered, or
    // nullptr when refused.
    CPlixSegment* Enter(TTmID team, int type, int sub, std::initializer_list<TPlrID> players = {}) {
        // The play is built, then handed over; its pointer is returned only when EnterPlay gives a
        // nonzero result.
        CPlixSegment* p = Make(team, type, sub, players);
        return med->EnterPlay(p) ? p : nullptr;
    }

    // The scorer's plays, by what they are.
    CPlixSegment* Serve(TTmID t, TPlrID server, TPlrID receiver = TPlrID()) {
        // Slot 0 stays empty, the server goes in slot 1 and the receiver, if any, in slot 2.
        return Enter(t, CPlixSegment::kServe, CPlixSegment::kSubServeReceived, {TPlrID(), server, receiver});
    }
    CPlixSegment* Ace(TTmID t, TPlrID server, TPlrID receiver = TPlrID()) {
        return Enter(t, CPlixSegment::kServiceAce, CPlixSegment::kSubAceReceptionError, {TPlrID(), server, receiver});
    }
    CPlixSegment* ServiceError(TTmID t, TPlrID server) {
        return Enter(t, CPlixSegment::kServiceError, CPlixSegment::kSubNoDetail, {TPlrID(), server});
    }
    CPlixSegment* Attack(TTmID t, TPlrID hitter, TPlrID digger = TPlrID(), TPlrID setter = TPlrID()) {
        // The setter goes in slot 0, the hitter in slot 1 and the digger in slot 2.
        return Enter(t, CPlixSegment::kAttack, CPlixSegment::kSubAttackDug, {setter, hitter, digger});
    }
    CPlixSegment* Kill(TTmID t, TPlrID hitter, TPlrID setter = TPlrID()) {
        return Enter(t, CPlixSegment::kKill, CPlixSegment::kSubKillAssisted, {setter, hitter});
    }
    CPlixSegment* AttackError(TTmID t, TPlrID hitter) {
        return Enter(t, CPlixSegment::kAttackError, CPlixSegment::kSubAttackError, {TPlrID(), hitter});
    }
    CPlixSegment* Blocked(TTmID t, TPlrID hitter, TPlrID blocker1, TPlrID blocker2 = TPlrID()) {
        // A block is recorded against the hitter's team as an attack error, with up to two
        // blockers in slots 2 and 3.
        return Enter(t, CPlixSegment::kAttackError, CPlixSegment::kSubAttackBlocked,
                     {TPlrID(), hitter, blocker1, blocker2});
    }
    CPlixSegment* Point(TTmID t) { return Enter(t, CPlixSegment::kPoint, CPlixSegment::kSubNone); }
    CPlixSegment* SideOut(TTmID t) { return Enter(t, CPlixSegment::kSideOut, CPlixSegment::kSubNone); }
    CPlixSegment* TimeOut(TTmID t) {
        // Home gets the home time-out type; any other team gets the visitor's.
        return Enter(t, t == home ? CPlixSegment::kHomeTimeOut : CPlixSegment::kVisitorTimeOut,
                     CPlixSegment::kSubNoDetail);
    }
    CPlixSegment* Card(TTmID t, TPlrID player) {
        return Enter(t, CPlixSegment::kYellowCard, CPlixSegment::kSubCardPlayer, {TPlrID(), player});
    }
    CPlixSegment* RallyScoring(TTmID t, bool on) {
        return Enter(t, CPlixSegment::kRallyScoringSwitch,
                     on ? CPlixSegment::kSubRallyScoringOn : CPlixSegment::kSubRallyScoringOff);
    }
    CPlixSegment* Sub(TTmID t, TPlrID in, TPlrID out) {
        return Enter(t, CPlixSegment::kSubOrStarter, CPlixSegment::kSubSubstitution, {TPlrID(), in, out});
    }
    // Six starters at positions 0-5 in the order given.
    void Starters(TTmID t, const std::vector<TPlrID>& players) {
        // Reads players[0] to players[5], so the list needs at least six players; the position
        // goes in slot 2 as TPlrID(i). A refused starter ends this helper through ASSERT_NE, and
        // the later positions are never entered. For example, if the third is refused, positions 3
        // to 5 are left empty.
        for (size_t i = 0; i < 6; ++i)
            ASSERT_NE(
                Enter(t, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter, {TPlrID(), players[i], TPlrID(i)}),
                nullptr);
    }
    void BothStarters() {
        // Home's lineup is entered before the visitors'.
        Starters(home, h);
        Starters(visitor, v);
    }

    // The play-by-play file of the match.
    std::string MatchFilePath() const { return GKorvexNameGenerator::GetPbpFilePath("Test", ids.compId); }

    // Database reads.
    int Cell(int game, TPlrID player, const std::string& column) {
        int value = 0;
        // -1 when no value is read, so a missing row differs from a stored 0.
        return KorvexGetStat(ids.compId, game, player, column, value) ? value : -1;
    }
    int Score(int game, TTmID team) {
        // The ids are pasted into the query as numbers; compId 7, team 12 and game 2 give "...
        // COMPID = 7 AND TMID = 12 AND PERIODNUM = 2".
        return static_cast<int>(Scalar("SELECT SCORE FROM PERIODS WHERE COMPID = " + std::to_string(ids.compId) +
                                       " AND TMID = " + std::to_string(team.GetValue()) +
                                       " AND PERIODNUM = " + std::to_string(game)));
    }
    int64_t MatchValue(const std::string& column) {
        return Scalar("SELECT " + column + " FROM COMPETITIONS WHERE COMPID = " + std::to_string(ids.compId));
    }
    int64_t Rows(const std::string& table, const std::string& where = "1") {
        // The default condition "1" is always true, so with no `where` every row of the match in
        // the table is counted.
        return Scalar("SELECT COUNT(*) FROM " + table + " WHERE COMPID = " + std::to_string(ids.compId) + " AND " +
                      where);
    }

    // The document.
    CKorvexCompetition* Match() const { return doc.GetCompetition(); }
    CPlixGame* GameAt(int n) const {
        // Games are numbered from 1: n=3 walks two links from the head. Any n of 1 or less gives
        // the first game.
        CKorvexPeriod* g = Match()->GetHeadPeriod();
        for (int i = 1; g && i < n; ++i) g = g->GetNextPeriod();
        // Null when n is past the last game or the game is not a CPlixGame.
        return dynamic_cast<CPlixGame*>(g);
    }
    // Null when there is no current event or it is not a CPlixEvent.
    CPlixEvent* Current() const { return dynamic_cast<CPlixEvent*>(med->GetCurrentEvent()); }
    static std::vector<int> Kinds(const CKorvexPeriod* game) {
        std::vector<int> out;
        // A null game gives an empty list.
        for (CKorvexEvent* e = game ? game->GetHeadEvent() : nullptr; e; e = e->GetNextEvent())
            out.push_back(e->GetEventType());
        return out;
    }
    static TPbpPlayerArray Ids(std::initializer_list<TPlrID> players) {
        TPbpPlayerArray out;
        for (TPlrID p : players) out.push_back(p.GetValue());
        return out;
    }
    // The texts of the message boxes shown so far.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& m : ui.messages) out.push_back(m.text);
        return out;
    }

    TTmID home, visitor;
    std::vector<TPlrID> h, v;
    CKorvexPbpDoc doc;
    CPlixFakePanel panel;
    CPlixFakeLineScore lineScore;
    CPlixFakeCourtList homeCourt, visitorCourt;
    CPlixFakeStatList homeStats, visitorStats;
    CPlixFakeStatusBar statusBar;
    CPlixFakeView view;
    CPlixFakeTree tree;
    // Owned by the fixture, so it outlives every fake checker made during the test.
    CPlixFakeChecker::SScript checker;
    std::unique_ptr<CPlixPbpMediator> med;
};
