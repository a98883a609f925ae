/*
 * Tests the webcast client through CRecordingWebCast, which records created nodes, options, added
 * and deleted nodes. The first test checks that a node carries its ID attribute first, keeps
 * attributes in first-insertion order, and that options are stored as name/value strings in call
 * order. The second checks that CWebCastScope installs the client for its scope only. The last
 * checks the webcast IDs of segments and events, and that a segment adds nothing but deletes its
 * own node under the "plays" root.
 */
#include "Korvex/core/pbp/KorvexWebCastClient.h"

#include <gtest/gtest.h>

#include <set>

#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/testkit/RecordingWebCast.h"

namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;

TEST(KorvexWebCastClient, NodesCarryTheirIdAndAttributesInOrder) {
    CRecordingWebCast client;
    std::unique_ptr<CKorvexXmlNode> node;
    // 4000000000 is above the largest 32-bit signed value, so the expected "4000000000" text shows
    // the id is written as an unsigned number, not a wrapped negative one.
    ASSERT_EQ(client.CreateXmlNodeForWebcast("play", "", 4000000000u, node), 1);
    ASSERT_TRUE(node);
    node->SetAttribute("number", "3");
    node->SetAttribute("text", "a");
    node->SetAttribute("number", "4");  // replaced in place
    EXPECT_EQ(node->GetName(), "play");
    // "ID" comes first because it is set at creation; "number" keeps its first slot although it
    // was set again, so order follows first insertion.
    EXPECT_EQ(node->GetAttributes(), (Attrs{{"ID", "4000000000"}, {"number", "4"}, {"text", "a"}}));
    EXPECT_EQ(node->GetAttribute("missing"), nullptr);

    ASSERT_EQ(client.CreateXmlNodeForWebcast("plays", "x", 0, node), 1);
    EXPECT_TRUE(node->GetAttributes().empty());  // id 0 is none
    EXPECT_EQ(node->GetText(), "x");
    // An empty name is refused: the call returns 0 and also empties node, so the earlier "plays"
    // node is not left in it.
    EXPECT_EQ(client.CreateXmlNodeForWebcast("", "", 1, node), 0);
    EXPECT_FALSE(node);

    // The long overload stores its value as decimal text, so both overloads end up in the same
    // string list.
    EXPECT_EQ(client.SetOption("xmlversion", 1L), 1);
    EXPECT_EQ(client.SetOption("CurPoss", "H"), 1);
    EXPECT_EQ(client.options, (Attrs{{"xmlversion", "1"}, {"CurPoss", "H"}}));
}

TEST(KorvexWebCastClient, TheClientIsInstalledAndRemoved) {
    // Checked before any client exists, so a client left installed by an earlier test in the
    // process fails here.
    EXPECT_EQ(GKorvexWebCast::GetWebCast(), nullptr);
    CRecordingWebCast client;
    {
        CWebCastScope scope(client);
        EXPECT_EQ(GKorvexWebCast::GetWebCast(), &client);
    }
    EXPECT_EQ(GKorvexWebCast::GetWebCast(), nullptr);
}

// Node ids stand for objects in the webcast: never 0, never shared, not
// taken along by a copy, and the same for as long as the object lives.
TEST(KorvexWebCastClient, ObjectIdsAreUniqueAndStable) {
    // 2000 objects are alive at once, alternating segments and events, so ids must differ across
    // both classes and not only within one.
    std::vector<std::unique_ptr<IZorLibEditableObject>> objects;
    std::set<uint32_t> seen;
    for (int i = 0; i < 1000; ++i) {
        objects.push_back(std::make_unique<CKorvexSegment>(1, 1, 0));
        objects.push_back(std::make_unique<CKorvexEvent>(1, 1));
    }
    for (const auto& o : objects) {
        const uint32_t id = static_cast<IKorvexEditableObject*>(o.get())->GetWebCastID();
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(seen.insert(id).second);
        // A second read must give the same id, so the id is fixed for the object rather than drawn
        // on each call.
        EXPECT_EQ(static_cast<IKorvexEditableObject*>(o.get())->GetWebCastID(), id);
    }
    CKorvexSegment play(1, 1, 0);
    const uint32_t id = play.GetWebCastID();
    std::unique_ptr<IZorLibEditableObject> copy(play.Clone());
    EXPECT_NE(static_cast<IKorvexEditableObject*>(copy.get())->GetWebCastID(), id);
    CKorvexSegment other(2, 2, 0);
    // Assign copies the play's contents but must give other no new copy of play's id; play's own
    // id is checked unchanged below.
    other.Assign(play);
    EXPECT_NE(other.GetWebCastID(), id);
    EXPECT_EQ(play.GetWebCastID(), id);

    // The core's objects publish nothing but take their nodes back.
    CRecordingWebCast client;
    play.GetWebCastStringXml(&client);
    play.DeleteWebCastCstvPbpNodes(&client);
    // A null client is accepted and records nothing, so exactly one deletion is expected below.
    play.DeleteWebCastCstvPbpNodes(nullptr);
    EXPECT_TRUE(client.added.empty());
    ASSERT_EQ(client.deleted.size(), 1u);
    EXPECT_EQ(client.deleted[0].id, id);
    EXPECT_EQ(client.deleted[0].root, "plays");
}

}  // namespace
