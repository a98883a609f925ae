/*
 * Checks the webcast nodes that a play publishes to a recording client. Publish runs
 * GetWebCastStringXml against the fixture's CRecordingWebCast and returns only the nodes that call
 * appended, so each test sees what one play added. Tests build matches through the
 * PlixMatchFixture helpers, then check each node's root, its parent (the game's webcast ID), its
 * sibling (the next play's ID, or 0 for the match's last play) and its ordered attribute list.
 * Table-driven tests delete each rally after its case, so every case starts from an empty game
 * with number "1" and a 0-0 score. The client's deleted list and LiveNodes show that publishing
 * again withdraws the earlier nodes first, and the last test drives the same path through the
 * play-by-play editor.
 */
#include <string>
#include <utility>
#include <vector>

#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/testkit/RecordingWebCast.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/model/testkit/PlixMatchFixture.h"

namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;

// Fixture whose client collects every added and deleted node, and every node request, for the
// whole test; helpers let the tests read only one play's share of that record.
class PlixWebCast : public PlixMatchFixture {
protected:
    // Publishes a play and returns the nodes it added.
    std::vector<CRecordingWebCast::SAdded> Publish(const CPlixSegment* play) {
        // The client keeps every node from earlier calls, so the size is taken first and only the
        // tail added by this call is returned.
        const size_t before = client.added.size();
        play->GetWebCastStringXml(&client);
        // The iterator offset is cast to a signed type because iterator arithmetic uses the signed
        // difference type.
        return {client.added.begin() + static_cast<long>(before), client.added.end()};
    }
    // Renders the webcast ID in decimal, the form the "ID" attribute holds, so it can be compared
    // inside an attribute list.
    static std::string Id(const IKorvexEditableObject* obj) { return std::to_string(obj->GetWebCastID()); }
    // The casts assume each segment of a Plix event is a CPlixSegment, which is how the fixture
    // builds them.
    static CPlixSegment* Last(CPlixEvent* e) { return static_cast<CPlixSegment*>(e->GetTailSegment()); }
    static CPlixSegment* First(CPlixEvent* e) { return static_cast<CPlixSegment*>(e->GetHeadSegment()); }

    // Shared by all helpers; tests also set its refuseNodes flag and read nodesAsked and
    // LiveNodes.
    CRecordingWebCast client;
};

// The home serve opens the rally and the home kill wins it, so the point goes to HCH and the score
// reads home 1, visitors 0.
TEST_F(PlixWebCast, AKillWithTheScoreAfterItsRally) {
    AddBothStarters();
    CPlixEvent* rally = AddRally({{home, kServe, homePlayers[0]}, {visitor, kAttack, visitorPlayers[1]}});
    // Slot 0 holds the setter and slot 1 the hitter, which the text shows as "Kill by #3 ... (from
    // #2 ...)".
    CPlixSegment* kill = AddFull(rally, home, kKill, CPlixSegment::kSubKillAssisted,
                                 {homePlayers[1], homePlayers[2], TPlrID(), TPlrID(), TPlrID()});
    auto nodes = Publish(kill);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].root, "plays");
    EXPECT_EQ(nodes[0].parentId, game->GetWebCastID());
    EXPECT_EQ(nodes[0].siblingId, 0u);  // the last play of the match
    EXPECT_EQ(nodes[0].node.GetName(), "play");
    EXPECT_EQ(nodes[0].node.GetText(), "");
    // The bracketed name is the rally's server, not the hitter.
    EXPECT_EQ(nodes[0].node.GetAttributes(),
              (Attrs{{"ID", Id(kill)},
                     {"number", "3"},
                     {"serveteam", "HCH"},
                     {"point", "HCH"},
                     {"vscore", "0"},
                     {"hscore", "1"},
                     {"text", "[#1 Maya Alvarez] Kill by #3 Chloe Nguyen (from #2 Jenna Brooks)"}}));
    // Its earlier nodes are taken back first.
    ASSERT_EQ(client.deleted.size(), 1u);
    EXPECT_EQ(client.deleted[0].id, kill->GetWebCastID());
    EXPECT_EQ(client.deleted[0].root, "plays");
}

// Each play that decides a point, in a rally served by the visitors'
// #2 Isla Bennett, under side-out scoring.
TEST_F(PlixWebCast, TextsAndPointTeamsOfThePointDecidingPlays) {
    // Named players from the fixture's rosters, used both in the slots and in the expected texts.
    const TPlrID none, maya = homePlayers[0], jenna = homePlayers[1], chloe = homePlayers[2], avery = homePlayers[3],
                       mia = visitorPlayers[1], isla = visitorPlayers[0];
    // One point-deciding play: whether a visitor serve precedes it, its team, type, subtype, five
    // player slots, and the expected point team, visitor score and text.
    struct SCase {
        bool afterServe;
        TTmID team;
        int type, sub;
        std::array<TPlrID, 5> slots;
        std::string point, vscore, text;
    };
    // Each text starts with the server's tag; when no serve precedes the play, the ace or service
    // error names the server in its own slot 1.
    const std::string tag = "[#2 Isla Bennett] ";
    // Under side-out scoring the serving visitors score only when the point is theirs: the ace and
    // the home errors give RVR the point and vscore 1, while a point to HCH is only a side-out, so
    // both scores stay 0. With two blockers the slot-3 player comes first and the slot-2 one last;
    // with three, slot 4 goes in between and the last is joined with "and".
    const SCase cases[] = {
        {false,
         visitor,
         kAce,
         CPlixSegment::kSubAceReceptionError,
         {none, isla, avery, none, none},
         "RVR",
         "1",
         tag + "Service ace (#4 Avery Patel)"},
        {false, visitor, kServiceError, 0, {none, isla, none, none, none}, "HCH", "0", tag + "Service error"},
        {true,
         home,
         kKill,
         CPlixSegment::kSubKillOffBlockError,
         {none, chloe, mia, none, none},
         "HCH",
         "0",
         tag + "Kill by #3 Chloe Nguyen"},
        {true,
         visitor,
         kAttackError,
         CPlixSegment::kSubAttackError,
         {none, mia, none, none, none},
         "HCH",
         "0",
         tag + "Attack error by #3 Mia Castillo"},
        {true,
         visitor,
         kAttackError,
         CPlixSegment::kSubAttackBlocked,
         {none, mia, maya, jenna, none},
         "HCH",
         "0",
         tag + "Attack error by #3 Mia Castillo (block by #2 Jenna Brooks; #1 Maya Alvarez)"},
        {true,
         visitor,
         kAttackError,
         CPlixSegment::kSubAttackBlocked,
         {none, mia, maya, jenna, chloe},
         "HCH",
         "0",
         tag + "Attack error by #3 Mia Castillo (block by #2 Jenna Brooks; #3 Chloe Nguyen; and #1 Maya Alvarez)"},
        {true,
         visitor,
         kAttackError,
         CPlixSegment::kSubAttackBlocked,
         {none, mia, none, none, none},
         "HCH",
         "0",
         tag + "Attack error by #3 Mia Castillo (block by )"},
        {true,
         home,
         CPlixSegment::kBallHandlingError,
         CPlixSegment::kSubBallHandling,
         {maya, none, none, none, none},
         "RVR",
         "1",
         tag + "Ball handling error by #1 Maya Alvarez"},
        {true,
         home,
         CPlixSegment::kSetError,
         CPlixSegment::kSubSetError,
         {jenna, none, none, none, none},
         "RVR",
         "1",
         tag + "Set error by #2 Jenna Brooks"},
    };
    // Each case uses a fresh rally served by the visitors, so "serveteam" is always RVR.
    for (const SCase& c : cases) {
        CPlixEvent* rally = AddEvent(eEventRally, visitor);
        if (c.afterServe) {
            ASSERT_EQ(AddPlay(rally, MakePlay(visitor, kServe, 0, isla)), 1);
        }
        CPlixSegment* play = AddFull(rally, c.team, c.type, c.sub, c.slots);
        auto nodes = Publish(play);
        ASSERT_EQ(nodes.size(), 1u) << c.text;
        EXPECT_EQ(nodes[0].node.GetAttributes(), (Attrs{{"ID", Id(play)},
                                                        {"number", "1"},
                                                        {"serveteam", "RVR"},
                                                        {"point", c.point},
                                                        {"vscore", c.vscore},
                                                        {"hscore", "0"},
                                                        {"text", c.text}}));
        // Removing the rally puts the game back at no events, so the next case is numbered "1"
        // again at 0-0.
        EXPECT_EQ(game->DeleteObject(rally), 1);
    }
}

// A point or side-out given to a team (its button, then the command) has a
// node of its own with the score, under side-out scoring: the webcast learns
// of the point at once. A side-out that scores nothing carries no score.
TEST_F(PlixWebCast, APointOrSideOutGivenToATeamCarriesTheScore) {
    // The point or side-out is credited to the team's own player ID rather than to a person.
    const TPlrID maya = homePlayers[0], team = home.GetTeamPlayer();
    struct SCase {
        int type;
        bool served;  // after a serve by #1 Maya Alvarez
        Attrs expected;
    };
    // Home serves, so a point to HCH raises hscore to 1; a side-out to the serving team scores
    // nothing and carries neither point nor scores. Only the served case gets the server tag.
    const SCase cases[] = {
        {kPoint,
         false,
         {{"number", "1"},
          {"serveteam", "HCH"},
          {"point", "HCH"},
          {"vscore", "0"},
          {"hscore", "1"},
          {"text", "Point HCH"}}},
        {kPoint,
         true,
         {{"number", "1"},
          {"serveteam", "HCH"},
          {"point", "HCH"},
          {"vscore", "0"},
          {"hscore", "1"},
          {"text", "[#1 Maya Alvarez] Point HCH"}}},
        {kSideOut, true, {{"number", "1"}, {"serveteam", "HCH"}, {"text", "[#1 Maya Alvarez] Side out"}}},
    };
    for (const SCase& c : cases) {
        CPlixEvent* rally = AddEvent(eEventRally, home);
        if (c.served) {
            ASSERT_EQ(AddPlay(rally, MakePlay(home, kServe, 0, maya)), 1);
        }
        CPlixSegment* play = MakePlay(home, c.type, 0, team);
        ASSERT_EQ(AddPlay(rally, play), 1);
        auto nodes = Publish(play);
        ASSERT_EQ(nodes.size(), 1u) << c.type;
        // The ID differs per case, so it is put in front of each case's expected attributes.
        Attrs expected{{"ID", Id(play)}};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(nodes[0].node.GetAttributes(), expected) << c.type;
        EXPECT_EQ(game->DeleteObject(rally), 1);
    }
}

// Only the player coming in (slot 0, #8) is named; the player going out is not in the text, and a
// substitution carries no serve or score attributes.
TEST_F(PlixWebCast, ASubstitutionCarriesItsNumberAndText) {
    AddBothStarters();
    AddRally({{home, kServe, homePlayers[0]}, {home, kKill, homePlayers[2]}});
    CPlixEvent* subs = AddEvent(eEventSubs, home);
    ASSERT_EQ(AddPlay(subs, MakePlay(home, CPlixSegment::kSubOrStarter, CPlixSegment::kSubSubstitution, homePlayers[6],
                                     homePlayers[0])),
              1);
    auto nodes = Publish(Last(subs));
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].node.GetAttributes(),
              (Attrs{{"ID", Id(Last(subs))}, {"number", "4"}, {"text", "HCH sub: #8 Sofia Marchetti"}}));
}

// Only the home lineup is added, so only it is published; the serve, which has no node of its own,
// is the play that publishes it.
TEST_F(PlixWebCast, TheFirstPlayAfterAStartingLineupPublishesTheLineup) {
    AddStarters(home, homePlayers);
    CPlixEvent* rally = AddRally({{home, kServe, homePlayers[0]}, {home, kKill, homePlayers[2]}});
    CPlixSegment* serve = First(rally);
    auto nodes = Publish(serve);
    // The serve has no node of its own.
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].parentId, game->GetWebCastID());
    // The lineup node goes before the next play, the rally's kill, so the kill is its sibling.
    EXPECT_EQ(nodes[0].siblingId, Last(rally)->GetWebCastID());
    EXPECT_EQ(nodes[0].node.GetAttributes(),
              (Attrs{{"ID", Id(serve)},
                     {"number", "1"},
                     {"text",
                      "HCH starters: #1 Maya Alvarez;#2 Jenna Brooks;#3 Chloe Nguyen;#4 Avery Patel;"
                      "#5 Riley Okafor;#7 Nora Lindqvist"}}));
    // The later plays of the rally do not repeat it.
    EXPECT_EQ(Publish(Last(rally)).size(), 1u);
}

// Each type is placed alone in a rally and must add no node; the rally is then deleted so the next
// type starts from the same empty game.
TEST_F(PlixWebCast, PlaysThatPublishNothingOfTheirOwn) {
    const int types[] = {kServe,
                         kAttack,
                         kReplay,
                         CPlixSegment::kYellowCard,
                         CPlixSegment::kRedCard,
                         CPlixSegment::kFreeBall,
                         CPlixSegment::kDummyPlay,
                         CPlixSegment::kRallyScoringSwitch,
                         CPlixSegment::kEndOfGame,
                         CPlixSegment::kEndOfMatch,
                         CPlixSegment::kHomeTimeOut,
                         CPlixSegment::kVisitorTimeOut};
    for (int type : types) {
        CPlixEvent* e = AddEvent(eEventRally, home);
        ASSERT_EQ(AddPlay(e, MakePlay(home, type, 0, homePlayers[0])), 1);
        EXPECT_TRUE(Publish(First(e)).empty()) << type;
        EXPECT_EQ(game->DeleteObject(e), 1);
    }
    // A starter is no substitution.
    AddStarters(home, homePlayers);
    EXPECT_TRUE(Publish(First(static_cast<CPlixEvent*>(game->GetHeadEvent()))).empty());
    // Nor does anything happen without a client, or for a play outside a match.
    const int asked = client.nodesAsked;
    CPlixEvent* rally = AddRally({{home, kServiceError, homePlayers[0]}});
    // A null client gets nothing published.
    First(rally)->GetWebCastStringXml(nullptr);
    // A play built on its own belongs to no event or game.
    CPlixSegment loose(home, kServiceError, 0);
    loose.GetWebCastStringXml(&client);
    EXPECT_TRUE(client.added.empty());
    EXPECT_EQ(client.nodesAsked, asked);
}

// The serve is added without a player, so the rally has no valid server and the kill's node gets
// only its ID.
TEST_F(PlixWebCast, AnInvalidLeadPlayerGivesANodeWithoutAttributes) {
    CPlixEvent* rally = AddRally({{home, kServe}});
    CPlixSegment* kill = AddFull(rally, home, kKill, 0, {TPlrID(), homePlayers[2], TPlrID(), TPlrID(), TPlrID()});
    auto nodes = Publish(kill);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].node.GetAttributes(), (Attrs{{"ID", Id(kill)}}));
    CKorvexXmlNode node("play");
    // Both calls return 0, for an invalid player and for a null node, and the node passed to the
    // first call keeps no attributes.
    EXPECT_EQ(kill->SetPlayNodeAttributes(TPlrID(), home, "1", "x", 2, &node), 0);
    EXPECT_EQ(kill->SetPlayNodeAttributes(homePlayers[0], home, "1", "x", 2, nullptr), 0);
    EXPECT_TRUE(node.GetAttributes().empty());
}

// With the client refusing nodes, the lineup's request fails and the play's own node is never
// asked for.
TEST_F(PlixWebCast, AClientThatMakesNoNodesGetsNone) {
    AddStarters(home, homePlayers);
    CPlixEvent* rally = AddRally({{home, kServiceError, homePlayers[0]}});
    client.refuseNodes = true;
    EXPECT_TRUE(Publish(First(rally)).empty());
    EXPECT_EQ(client.nodesAsked, 1);  // asked once, then it stopped
}

// Two rallies in the first game and, in a second game, a play-less timeout followed by two
// rallies, to test siblings across games and numbering that runs on across them.
TEST_F(PlixWebCast, NextPlayAndRunningNumbersAcrossGames) {
    CPlixGame* first = game;
    CPlixEvent* a = AddRally({{home, kServiceError, homePlayers[0]}});
    CPlixEvent* b = AddRally({{visitor, kServiceError, visitorPlayers[0]}});
    game = AddGame();
    AddEvent(eEventTimeOut, home);  // no plays: the walk to the next play passes it
    CPlixEvent* c = AddRally({{home, kServe, homePlayers[0]}});
    CPlixEvent* d = AddRally({{home, kAce, homePlayers[0]}});

    auto nodes = Publish(First(a));
    ASSERT_EQ(nodes.size(), 1u);
    // A node's parent is its own game, even when its sibling is in the next game.
    EXPECT_EQ(nodes[0].parentId, first->GetWebCastID());
    EXPECT_EQ(nodes[0].siblingId, First(b)->GetWebCastID());
    // The next play of a game's last play is in the next game.
    nodes = Publish(First(b));
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].parentId, first->GetWebCastID());
    EXPECT_EQ(nodes[0].siblingId, First(c)->GetWebCastID());
    EXPECT_EQ(*nodes[0].node.GetAttribute("number"), "2");
    // Game 1's last event is at 1 (from 0), the ace's event at 2 in game 2.
    nodes = Publish(First(d));
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(*nodes[0].node.GetAttribute("number"), "4");
    EXPECT_EQ(nodes[0].parentId, game->GetWebCastID());
    EXPECT_EQ(nodes[0].siblingId, 0u);
}

// Publishing the same play twice must leave one node for each item, because the earlier ones are
// withdrawn before the new ones are added.
TEST_F(PlixWebCast, PublishingAgainLeavesOneSetOfNodes) {
    AddStarters(home, homePlayers);
    CPlixEvent* rally = AddRally({{home, kServiceError, homePlayers[0]}});
    CPlixSegment* play = First(rally);
    Publish(play);
    ASSERT_EQ(client.LiveNodes().size(), 2u);  // the lineup and the play
    // Edited while it is still the last play of the match.
    play->SetPlayType(kAce);
    play->SetPlayer(CPlixSegment::kSlotDefender, visitorPlayers[3].GetValue());
    Publish(play);
    auto live = client.LiveNodes();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(*live[1].GetAttribute("text"), "[#1 Maya Alvarez] Service ace (#5 Lily Mbeki)");
    // Not the last one any more: the next play is its sibling.
    CPlixEvent* next = AddRally({{visitor, kServiceError, visitorPlayers[0]}});
    auto nodes = Publish(play);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[1].siblingId, First(next)->GetWebCastID());
    EXPECT_EQ(client.LiveNodes().size(), 2u);
}

// The play-by-play editor hands placed and changed plays to the webcast and
// takes removed ones back.
TEST_F(PlixWebCast, TheEditorPublishesAndWithdraws) {
    // A real document, mediator and editor replace the fixture's helpers, so the game and rally
    // are added through the editor.
    CKorvexPbpDoc doc;
    doc.NewDocument(ids.compId);
    CPlixPbpMediator mediator;
    mediator.SetDocument(&doc);
    IKorvexPbpEditor* editor = mediator.GetEditor();
    auto* g = new CPlixGame(1);
    ASSERT_EQ(editor->AddPeriod(g, nullptr), 1);
    auto* rally = new CPlixEvent(eEventRally, home);
    ASSERT_EQ(editor->AddEvent(rally, nullptr, g), 1);

    // Editor operations reach the recording client only while this scope exists.
    CWebCastScope scope(client);
    auto* error = MakePlay(home, kServiceError, 0, homePlayers[0]);
    ASSERT_EQ(editor->AddPlayToEvent(error, rally, 0), 1);
    ASSERT_EQ(client.added.size(), 1u);
    EXPECT_EQ(*client.added[0].node.GetAttribute("text"), "[#1 Maya Alvarez] Service error");
    // The play is changed in place; UpdateObject must withdraw the old node and publish the new
    // text, leaving one live node.
    error->SetPlayType(kAce);
    error->SetPlayer(CPlixSegment::kSlotDefender, visitorPlayers[3].GetValue());
    editor->UpdateObject(error);
    ASSERT_EQ(client.LiveNodes().size(), 1u);
    EXPECT_EQ(*client.LiveNodes()[0].GetAttribute("text"), "[#1 Maya Alvarez] Service ace (#5 Lily Mbeki)");
    // The ID is kept before deleting, because it is compared with the client's last deletion
    // afterwards.
    const uint32_t id = error->GetWebCastID();
    ASSERT_EQ(editor->DeleteObject(rally, 0), 1);
    EXPECT_TRUE(client.LiveNodes().empty());
    EXPECT_EQ(client.deleted.back().id, id);
}

}  // namespace
