/*
 * Tests the play-by-play document checker through its parser front end and through the checker
 * itself. A fixture builds a match in a fresh document with one game, and each test adds rallies,
 * single events and plays, then compares the ordered findings (code and flagged object) with an
 * expected list. Check runs ParseDocument over the whole document, requires its return value to
 * agree with whether errors were recorded, and requires each error's text to match TextOf for its
 * code. Further tests cover CheckObject, the on-court check gated by a registry preference,
 * rally-start classification, and substitution searches that can depend on the object selected in
 * an editor.
 */
#include "Volleyball/model/PlixDocumentParser.h"

#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Volleyball/model/PlixDocumentChecker.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/model/testkit/PlixMatchFixture.h"

namespace {

// A match built in a document, as the checker sees it.
class PlixCheck : public PlixMatchFixture {
protected:
    void SetUp() override {
        PlixMatchFixture::SetUp();
        // The document must be new before NewGame, which adds a game to its competition; that
        // first game is kept in game for the tests.
        doc.NewDocument(ids.compId);
        game = NewGame();
    }
    // Each call appends one more game to the document's competition through a match builder, so a
    // later call yields the second game.
    CPlixGame* NewGame() { return CPlixMatchBuilder(*doc.GetCompetition()).AddGame(); }
    // Writes the include-substitutions preference and fails the test unless the write returns 1;
    // results change between checks within one test when it is toggled, so the setting is read at
    // check time.
    static void IncludeSubs(int on) {
        ASSERT_EQ(CKvRegistry().SetIniBool(CPlixDocumentParser::kPreferencesSection,
                                           CPlixDocumentParser::kIncludeSubsKey, on),
                  1);
    }
    // One finding reduced to its code and flagged object; the defaulted equality lets whole
    // vectors of findings be compared in order.
    struct SFound {
        int code;
        const IKorvexEditableObject* obj;
        bool operator==(const SFound&) const = default;
    };
    // The findings of a check of the whole document; every text is the one
    // of its code.
    std::vector<SFound> Check(bool* result = nullptr) {
        UKorvexObjectErrorArray errors;
        CPlixDocumentParser parser(&doc);
        // The second argument is null, so the parser works on the document it was built with.
        bool found = parser.ParseDocument(errors, nullptr);
        if (result) *result = found;
        // A true result must mean at least one error was appended, and false must mean none.
        EXPECT_EQ(found, !errors.empty());
        std::vector<SFound> out;
        for (const auto& e : errors) {
            // The streamed code tells which finding carried the wrong text.
            EXPECT_EQ(e.GetErrorText(), TextOf(e.GetErrorCode())) << e.GetErrorCode();
            out.push_back({e.GetErrorCode(), e.GetObject()});
        }
        return out;
    }
    // Any code without a case yields a text no real finding carries, so an unexpected code also
    // fails the text check in Check.
    static std::string TextOf(int code) {
        switch (code) {
            case 2:
                return "This play has no data and either needs to be deleted or have information entered.";
            case 3:
                return "This play is missing the starting serve.";
            case 5:
                return "This play involves a player that is not marked as in-game.";
            case 6:
                return "This play requires more information be entered.";
            case 7:
                return "This play exists after the end of a point.";
            case 8:
                return "This play has the same player for the assist and the attack.";
            case 9:
                return "This play has a player entered multiple times for a block.";
            default:
                return "unknown code";
        }
    }
    // Follows index next-links from the event's head play; index must be less than the event's
    // play count.
    CPlixSegment* Play(CPlixEvent* e, int index) {
        auto* p = e->GetHeadSegment();
        while (index-- > 0) p = p->GetNextSegment();
        return static_cast<CPlixSegment*>(p);
    }

    // The document under test, made new by SetUp for each test.
    CKorvexPbpDoc doc;
};

TEST_F(PlixCheck, ASoundMatchHasNoFindings) {
    AddBothStarters();
    AddRally({{home, kServe, homePlayers[0]}, {visitor, kAttack, visitorPlayers[1]}, {home, kKill, homePlayers[2]}});
    AddRally({{home, kServiceError, homePlayers[0]}});
    AddRally({{visitor, kAce, visitorPlayers[0]}});
    AddRally({{visitor, kPoint}});
    AddRally({{home, kSideOut}});
    // The time-out names the team player rather than a person.
    AddSingle(eEventTimeOut, home, CPlixSegment::kHomeTimeOut, 0, home.GetTeamPlayer());
    AddSingle(eEventCard, home, CPlixSegment::kYellowCard, CPlixSegment::kSubCardPlayer, homePlayers[1]);
    AddSingle(eEventEndOfPeriod, home, CPlixSegment::kEndOfGame);
    // result starts true so the test shows that Check wrote false into it.
    bool result = true;
    EXPECT_EQ(Check(&result), std::vector<SFound>{});
    EXPECT_FALSE(result);

    // Without any document, or with a match without games: nothing.
    UKorvexObjectErrorArray errors;
    // A parser with no document and no document argument finds nothing.
    CPlixDocumentParser none(nullptr);
    EXPECT_FALSE(none.ParseDocument(errors, nullptr));
    CKorvexPbpDoc empty;
    empty.NewDocument(ids.compId);
    // A document passed in directly, whose match has no games, also yields false and leaves the
    // shared array empty.
    EXPECT_FALSE(none.ParseDocument(errors, &empty));
    EXPECT_TRUE(errors.empty());
}

TEST_F(PlixCheck, RalliesWithoutTheirServeOrTheirEnd) {
    // Opening with an attack gives code 3 on the rally event itself, not on a play.
    CPlixEvent* noServe = AddRally({{home, kAttack, homePlayers[1]}, {home, kKill, homePlayers[2]}});
    // A rally left on its serve is flagged with code 6 on that serve play.
    CPlixEvent* unfinished = AddRally({{home, kServe, homePlayers[0]}});
    // Flagged at index 1, the attack still awaiting its outcome.
    CPlixEvent* openAttack = AddRally({{home, kServe, homePlayers[0]}, {visitor, kAttack, visitorPlayers[1]}});
    // A point that is not the first play of its rally does not open it.
    CPlixEvent* latePoint = AddRally({{home, kAttack, homePlayers[1]}, {home, kPoint}});
    AddEvent(eEventRally, home);  // a rally without plays is not looked at
    // Findings come in event order; the empty rally contributes nothing.
    EXPECT_EQ(Check(),
              (std::vector<SFound>{{3, noServe}, {6, Play(unfinished, 0)}, {6, Play(openAttack, 1)}, {3, latePoint}}));
}

TEST_F(PlixCheck, PlaysAfterTheEndOfAPoint) {
    // The kill at index 1 ends the point, so the card and the serve appended after it each get
    // code 7.
    CPlixEvent* kill = AddRally({{home, kServe, homePlayers[0]}, {home, kKill, homePlayers[2]}});
    AddPlay(kill, MakePlay(home, CPlixSegment::kYellowCard, CPlixSegment::kSubCardPlayer, homePlayers[1]));
    AddPlay(kill, MakePlay(home, kServe, 0, homePlayers[0]));
    // A card, a substitution or a starter ends nothing: the plays after it
    // raise nothing on its account.
    CPlixEvent* card =
        AddSingle(eEventCard, home, CPlixSegment::kRedCard, CPlixSegment::kSubCardPlayer, homePlayers[1]);
    AddPlay(card, MakePlay(home, CPlixSegment::kYellowCard, CPlixSegment::kSubCardPlayer, homePlayers[3]));
    // The trailing serve gets code 7 and then code 6, as a serve last waits for more; the card
    // event's second card adds nothing.
    EXPECT_EQ(Check(), (std::vector<SFound>{{7, Play(kill, 2)}, {7, Play(kill, 3)}, {6, Play(kill, 3)}}));
}

TEST_F(PlixCheck, EventsThatShouldHoldPlays) {
    CPlixEvent* card = AddEvent(eEventCard, home);
    CPlixEvent* subs = AddEvent(eEventSubs, home);
    CPlixEvent* homeStarters = AddEvent(eEventHomeStarters, home);
    CPlixEvent* visitorStarters = AddEvent(eEventVisitorStarters, visitor);
    AddEvent(eEventTimeOut, home);
    AddEvent(eEventEndOfPeriod, home);
    // Cards, substitutions and both starter events with no plays get code 2 on the event; an empty
    // time-out or end of period gets none.
    EXPECT_EQ(Check(), (std::vector<SFound>{{2, card}, {2, subs}, {2, homeStarters}, {2, visitorStarters}}));
}

TEST_F(PlixCheck, OnePlayerTwiceInAnAttackOrABlock) {
    // none is a default-constructed id, which the checker treats as no player.
    const TPlrID a = visitorPlayers[0], b = visitorPlayers[1], c = visitorPlayers[2], s = homePlayers[0],
                 k = homePlayers[2], none;
    struct SCase {
        int type, sub;
        std::array<TPlrID, 5> slots;
        std::vector<int> codes;
    };
    // Across the cases, slot 0 is checked against slot 1 for code 8 and slots 2 to 4 against each
    // other for code 9, only for the assisted kill and blocked sub-types.
    const SCase cases[] = {
        {kKill, CPlixSegment::kSubKillAssisted, {k, k, none, none, none}, {8}},
        {kKill, CPlixSegment::kSubKillAssisted, {s, k, none, none, none}, {}},
        {kKill, CPlixSegment::kSubKillAssisted, {none, none, none, none, none}, {}},  // empty ids are no one
        {kAttackError, CPlixSegment::kSubAttackBlocked, {none, k, a, a, none}, {9}},
        {kAttackError, CPlixSegment::kSubAttackBlocked, {none, k, a, b, a}, {9}},  // the third blocker counts too
        {kAttackError, CPlixSegment::kSubAttackBlocked, {none, k, a, b, b}, {9}},
        {kAttackError, CPlixSegment::kSubAttackBlocked, {k, k, a, b, c}, {8}},
        {kAttackError, CPlixSegment::kSubAttackBlocked, {k, k, a, a, a}, {8, 9}},  // one record for the block
        {kAttackError, CPlixSegment::kSubAttackError, {none, k, a, a, none}, {}},  // no block credited
        {kServiceError, 0, {k, k, a, a, none}, {}},                                // not an attack
    };
    // Each case gets its own rally after a serve and deletes it afterwards, so one case's findings
    // never reach the next.
    for (const SCase& c : cases) {
        CPlixEvent* rally = AddRally({{home, kServe, s}});
        CPlixSegment* play = AddFull(rally, home, c.type, c.sub, c.slots);
        std::vector<SFound> want;
        for (int code : c.codes) want.push_back({code, play});
        // The message names the type and sub-type of a failing case.
        EXPECT_EQ(Check(), want) << c.type << "/" << c.sub;
        EXPECT_EQ(game->DeleteObject(rally), 1);
    }
    // A blocked-back attack is checked for its blockers as well.
    CPlixEvent* rally = AddRally({{home, kServe, s}});
    // Blocker b in slots 2 and 4 gives code 9; the sound assisted kill after it adds nothing.
    CPlixSegment* back = AddFull(rally, home, kAttack, CPlixSegment::kSubAttackBlockedBack, {none, k, b, none, b});
    AddFull(rally, home, kKill, CPlixSegment::kSubKillAssisted, {s, k, none, none, none});
    EXPECT_EQ(Check(), (std::vector<SFound>{{9, back}}));
}

// Edit > Check For Errors checks the whole match; Rebuild Stats asks for
// one event after another as it walks the match. Over damaged events, each
// alone in the game, both find what the rules give, in the same order.
TEST_F(PlixCheck, TheWholeMatchAndEventByEventFindTheSame) {
    const TPlrID s = homePlayers[0], k = homePlayers[2], a = visitorPlayers[0], none;
    struct SPlay {
        int type, sub;
        std::array<TPlrID, 5> slots;
        bool ofTheCore = false;  // a play of the core's own class, which answers for itself
    };
    struct SCase {
        const char* what;
        int kind;
        std::vector<SPlay> plays;
        std::vector<std::pair<int, int>> found;  // code and play (-1: the event)
    };
    const SPlay serve{kServe, 0, {none, s, none, none, none}},
        kill{kKill, CPlixSegment::kSubKillAssisted, {s, k, none, none, none}},
        card{CPlixSegment::kYellowCard, CPlixSegment::kSubCardPlayer, {none, k, none, none, none}};
    const SCase cases[] = {
        {"a sound rally", eEventRally, {serve, kill}, {}},
        // A play ending the rally names each play after it; a serve last
        // waits for more.
        {"a serve after the kill", eEventRally, {serve, kill, serve}, {{7, 2}, {6, 2}}},
        {"two plays ending it",
         eEventRally,
         {serve, kill, {kAttackError, CPlixSegment::kSubAttackError, {s, k, none, none, none}}, serve},
         {{7, 2}, {7, 3}, {7, 3}, {6, 3}}},
        {"no serve, the setter attacks",
         eEventRally,
         {{kKill, CPlixSegment::kSubKillAssisted, {k, k}}},
         {{3, -1}, {8, 0}}},
        {"a blocker twice, the rally open",
         eEventRally,
         {serve, {kAttack, CPlixSegment::kSubAttackBlockedBack, {none, k, a, a, none}}},
         {{6, 1}, {9, 1}}},
        {"a point opening its rally", eEventRally, {{kPoint, 0, {}}}, {}},
        {"a side out closing it", eEventRally, {serve, {kSideOut, 0, {}}}, {}},
        // An attack of the core's class does not go on with the rally.
        {"a play of the core's class",
         eEventRally,
         {serve, {kAttack, CPlixSegment::kSubAttackDug, {}, true}, kill},
         {{7, 2}}},
        {"two cards", eEventCard, {card, card}, {}},
        {"a card without its play", eEventCard, {}, {{2, -1}}},
        {"a substitution without its plays", eEventSubs, {}, {{2, -1}}},
    };
    using TFound = std::vector<std::pair<const IKorvexEditableObject*, std::string>>;
    // Reduces findings to object and text so both runs compare by identity and message.
    const auto found = [](const std::vector<SPlixPbpFinding>& findings) {
        TFound out;
        for (const SPlixPbpFinding& f : findings) out.emplace_back(f.object, f.text);
        return out;
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The event is deleted at the end of each pass, so it is the only event in the game when
        // checked.
        CPlixEvent* event = AddEvent(c.kind, home);
        std::vector<CKorvexSegment*> plays;
        for (const SPlay& p : c.plays) {
            // A core segment is created directly and appended at the tail itself; the others are
            // built as Plix plays by AddFull.
            CKorvexSegment* play = p.ofTheCore ? new CKorvexSegment(home.GetValue(), p.type, p.sub)
                                               : AddFull(event, home, p.type, p.sub, p.slots);
            if (p.ofTheCore) {
                ASSERT_EQ(event->AddSegment(play, event->GetTailSegment()), 1);
            }
            plays.push_back(play);
        }
        TFound want;
        // Index -1 maps to the event itself, any other index to the play at that position.
        for (auto [code, index] : c.found)
            want.emplace_back(index < 0 ? static_cast<IKorvexEditableObject*>(event) : plays[size_t(index)],
                              TextOf(code));

        std::vector<SPlixPbpFinding> whole, byEvent;
        // A temporary checker covers the whole document in one call.
        CPlixDocumentChecker(doc).CheckDocument(whole);
        EXPECT_EQ(found(whole), want) << "the whole match";
        CPlixDocumentChecker checker(doc);
        // One checker is reused across all events of the game, and each per-event call must return
        // true.
        for (CKorvexEvent* e = game->GetHeadEvent(); e; e = e->GetNextEvent())
            EXPECT_TRUE(checker.CheckEvent(*e, byEvent));
        EXPECT_EQ(found(byEvent), want) << "event by event";
        ASSERT_EQ(game->DeleteObject(event), 1);
    }
}

TEST_F(PlixCheck, PlayersOffCourtOnlyWhenTheScorerAsksForIt) {
    AddBothStarters();
    const TPlrID bench = homePlayers[8], bench2 = homePlayers[9];
    CPlixEvent* rally = AddRally({{home, kServe, homePlayers[0]}});
    // Two bench players who are not starters, as assister and attacker.
    AddFull(rally, home, kKill, CPlixSegment::kSubKillAssisted, {bench, bench2, TPlrID(), TPlrID(), TPlrID()});
    CPlixEvent* team = AddRally({{home, kServe, homePlayers[0]}});
    // Only team players and a starter appear here, so this play is never flagged.
    AddFull(team, visitor, kAce, CPlixSegment::kSubAceTeamReceptionError,
            {TPlrID(), homePlayers[0], visitor.GetTeamPlayer(), home.GetTeamPlayer(), TPlrID()});

    // Both lineups are entered, so only the preference keeps the check off here.
    EXPECT_EQ(Check(), std::vector<SFound>{});  // the setting is off by default
    IncludeSubs(0);
    EXPECT_EQ(Check(), std::vector<SFound>{});
    IncludeSubs(1);
    // One record for the play, however many of its players are off court;
    // the team players never count.
    EXPECT_EQ(Check(), (std::vector<SFound>{{5, Play(rally, 1)}}));

    // A substitution brings them on.
    CPlixEvent* subs = AddEvent(eEventSubs, home, nullptr);
    ASSERT_EQ(game->RemoveObject(subs), subs);
    ASSERT_EQ(game->AddEvent(subs, static_cast<CKorvexEvent*>(rally->GetPrev())), 1);
    // bench replaces homePlayers[4] and bench2 replaces homePlayers[5], putting both on court
    // before the rally.
    for (auto [in, out] : {std::pair{bench, homePlayers[4]}, std::pair{bench2, homePlayers[5]}})
        ASSERT_EQ(AddPlay(subs, MakePlay(home, CPlixSegment::kSubOrStarter, CPlixSegment::kSubSubstitution, in, out)),
                  1);
    EXPECT_EQ(Check(), std::vector<SFound>{});
}

TEST_F(PlixCheck, NoOnCourtCheckWithoutBothLineups) {
    IncludeSubs(1);
    AddStarters(home, homePlayers);
    // Only the home lineup exists, so non-starters serving and killing raise nothing even with the
    // setting on.
    AddRally({{home, kServe, homePlayers[10]}, {home, kKill, homePlayers[11]}});
    EXPECT_EQ(Check(), std::vector<SFound>{});
}

TEST_F(PlixCheck, CheckObjectTakesEventsAndPlaysOnly) {
    CPlixEvent* rally = AddRally({{home, kServe, homePlayers[0]}});
    UKorvexObjectErrorArray errors;
    CPlixDocumentParser parser(&doc);
    // A game, the competition and null are each refused with false and append no error.
    EXPECT_FALSE(parser.CheckObject(errors, game));
    EXPECT_FALSE(parser.CheckObject(errors, doc.GetCompetition()));
    EXPECT_FALSE(parser.CheckObject(errors, nullptr));
    EXPECT_TRUE(errors.empty());
    // The lone serve gives code 6; checking the rally then appends the same serve's finding again,
    // so both entries name that play.
    EXPECT_TRUE(parser.CheckObject(errors, Play(rally, 0)));
    EXPECT_TRUE(parser.CheckObject(errors, rally));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].GetErrorCode(), 6);
    EXPECT_EQ(errors[1].GetObject(), Play(rally, 0));
}

TEST_F(PlixCheck, RallyStartPlays) {
    CPlixEvent* rally = AddEvent(eEventRally, home);
    const int starts[] = {kServe, kAce, kServiceError};
    for (int type : starts) {
        CPlixSegment probe(home, type, 0);
        // Probes are built standalone and never added to an event.
        EXPECT_TRUE(IsRallyStartPlay(&probe)) << type;
    }
    for (int type : {kAttack, kKill, kReplay, int(CPlixSegment::kFreeBall)}) {
        CPlixSegment probe(home, type, 0);
        EXPECT_FALSE(IsRallyStartPlay(&probe)) << type;
    }
    AddPlay(rally, MakePlay(home, kPoint));
    AddPlay(rally, MakePlay(home, kSideOut));
    // A point counts as a rally start when it is the first play of its rally; the side out after
    // it does not.
    EXPECT_TRUE(IsRallyStartPlay(Play(rally, 0)));
    EXPECT_FALSE(IsRallyStartPlay(Play(rally, 1)));
    EXPECT_FALSE(IsRallyStartPlay(nullptr));
}

TEST_F(PlixCheck, MatchingSubstitutions) {
    AddBothStarters();
    auto sub = [&](CPlixEvent* e, TPlrID in, TPlrID out) {
        EXPECT_EQ(AddPlay(e, MakePlay(home, CPlixSegment::kSubOrStarter, CPlixSegment::kSubSubstitution, in, out)), 1);
        return static_cast<CPlixSegment*>(e->GetTailSegment());
    };
    // The home starters event is the game's first, and its first play brings homePlayers[0] in.
    CPlixSegment* starter = Play(static_cast<CPlixEvent*>(game->GetHeadEvent()), 0);
    ASSERT_EQ(starter->GetSlotPlayer(CPlixSegment::kSlotIn), homePlayers[0]);
    AddRally({{home, kServe, homePlayers[0]}, {home, kKill, homePlayers[1]}});
    CPlixSegment* out = sub(AddEvent(eEventSubs, home), homePlayers[6], homePlayers[0]);
    AddRally({{home, kServe, homePlayers[1]}, {home, kKill, homePlayers[1]}});
    CPlixSegment* back = sub(AddEvent(eEventSubs, home), homePlayers[0], homePlayers[6]);

    CPlixDocumentParser parser(&doc);
    // From the starter the search reaches the later play that takes homePlayers[0] out.
    EXPECT_EQ(parser.FindMatchingSubOut(starter), out);
    // Nothing after back takes homePlayers[0] out again.
    EXPECT_EQ(parser.FindMatchingSubOut(back), nullptr);
    // Without an editor the search starts at the play itself.
    EXPECT_EQ(parser.FindMatchingSubIn(out), back);
    EXPECT_EQ(parser.FindMatchingSubIn(back), nullptr);

    // With an editor it starts at the object selected there.
    CPlixPbpMediator mediator;
    mediator.SetDocument(&doc);
    // The editor is set globally, so it is cleared at the end to leave other tests unaffected.
    GKorvexEditorClient::SetEditor(mediator.GetEditor());
    mediator.GetEditor()->SelectObject(back);
    // Searching from the selected back finds no later play bringing homePlayers[0] in.
    EXPECT_EQ(parser.FindMatchingSubIn(out), nullptr);
    mediator.GetEditor()->SelectObject(out);
    EXPECT_EQ(parser.FindMatchingSubIn(out), back);
    GKorvexEditorClient::SetEditor(nullptr);
}

TEST_F(PlixCheck, AStarterIsNoSubstitutionOut) {
    // The second game's starter at rotation position 3 keeps 2 in its slot 2,
    // which reads as the first home player's id when player ids are small.
    AddBothStarters();
    CPlixSegment* starter = Play(static_cast<CPlixEvent*>(game->GetHeadEvent()), 0);
    // The second game starts homePlayers[6] to homePlayers[11].
    game = NewGame();
    std::vector<TPlrID> order = {homePlayers[6], homePlayers[7],  homePlayers[8],
                                 homePlayers[9], homePlayers[10], homePlayers[11]};
    AddStarters(home, order);
    // The raw id of the first game's starter; the assertion guards the premise that it is below 6.
    const auto position = static_cast<TPbpPlayerID>(starter->GetPlayer(CPlixSegment::kSlotIn));
    ASSERT_LT(position, 6u) << "the sample season's first players have small ids";
    CPlixDocumentParser parser(&doc);
    // With no substitution yet, the second game's starters must not match as a sub-out.
    EXPECT_EQ(parser.FindMatchingSubOut(starter), nullptr);
    CPlixSegment* out = nullptr;
    {
        CPlixEvent* subs = AddEvent(eEventSubs, home);
        // homePlayers[0] comes in for homePlayers[6], then homePlayers[1] replaces homePlayers[0];
        // that second play is the matching sub-out.
        ASSERT_EQ(AddPlay(subs, MakePlay(home, CPlixSegment::kSubOrStarter, CPlixSegment::kSubSubstitution,
                                         homePlayers[0], homePlayers[6])),
                  1);
        ASSERT_EQ(AddPlay(subs, MakePlay(home, CPlixSegment::kSubOrStarter, CPlixSegment::kSubSubstitution,
                                         homePlayers[1], homePlayers[0])),
                  1);
        out = static_cast<CPlixSegment*>(subs->GetTailSegment());
    }
    EXPECT_EQ(parser.FindMatchingSubOut(starter), out);
}

}  // namespace
