// The library engine's play-by-play editor on the engine's own document.
#include "Common/Dll/KorvexWebCast/tests/EngineFixture.h"

namespace {

using KorvexWebCast2::CPbpWebCastXml;

CComPtr<IXMLDOMNode> Play(const std::string& xml) {
    CComPtr<IXMLDOMDocument2> doc;
    CComPtr<IXMLDOMNode> root;
    VARIANT_BOOL ok = VARIANT_FALSE;
    CreateXmlDocument(&doc);
    doc->loadXML(xml, &ok);
    doc->get_documentElement(&root);
    return root;
}

// An Add at the root makes a Competition. A zero team and an empty shot add no TeamID or Shot
// attribute.
TEST_F(EngineTest, AddBuildsAndEditsTheTreeOfAFreshEngine) {
    CPbpWebCastXml& pbp = engine->PlayByPlay();
    int ok = 0;
    EXPECT_EQ(pbp.Add(ZORCAST_ID_ROOT, ZORCAST_ID_LAST, 1, 0, L"Match", L"", &ok), S_OK);
    EXPECT_EQ(ok, 1);
    // Under a Competition the play becomes a Period inside Periods. A null shot is taken like an
    // empty one, and team 7 becomes TeamID="7".
    EXPECT_EQ(pbp.Add(1, ZORCAST_ID_FIRST, 2, 7, L"Set 1", nullptr, &ok), S_OK);
    EXPECT_EQ(Xml("/Webcast/PlayByPlay"),
              "<PlayByPlay><Competition ID=\"1\"><DisplayString>Match</DisplayString><Periods>"
              "<Period ID=\"2\" TeamID=\"7\"><DisplayString>Set 1</DisplayString></Period></Periods>"
              "</Competition></PlayByPlay>");
    // An id already there is edited, wherever the call says to put it.
    EXPECT_EQ(pbp.Add(99, 5, 2, 0, L"Set 1 (ace)", L"ace", &ok), S_OK);
    // The Period stayed where it was, and its attributes were rewritten from the call: team 0
    // dropped TeamID and "ace" added Shot.
    EXPECT_EQ(Xml("//Period"), "<Period ID=\"2\" Shot=\"ace\"><DisplayString>Set 1 (ace)</DisplayString></Period>");

    // Parent 42 names no node, so nothing is added and the flag is set back to 0.
    EXPECT_EQ(pbp.Add(42, ZORCAST_ID_LAST, 3, 0, L"x", L"", &ok), E_INVALIDARG);
    EXPECT_EQ(ok, 0);
    // A null display string is refused. A null result pointer gives E_POINTER instead.
    EXPECT_EQ(pbp.Add(1, ZORCAST_ID_LAST, 3, 0, nullptr, L"", &ok), E_INVALIDARG);
    EXPECT_EQ(pbp.Add(1, ZORCAST_ID_LAST, 3, 0, L"x", L"", nullptr), E_POINTER);
}

TEST_F(EngineTest, EditsNeverTouchTheSeasonRows) {
    MakeSeason();
    Exec(writer, "CREATE TABLE NOTES (ID INTEGER, TEXT TEXT); INSERT INTO NOTES VALUES (5, 'season row');");
    ASSERT_EQ(engine->RebuildNow(), 1);
    CPbpWebCastXml& pbp = engine->PlayByPlay();
    int ok = 0;
    ASSERT_EQ(pbp.Add(ZORCAST_ID_ROOT, ZORCAST_ID_LAST, 1, 0, L"Match", L"", &ok), S_OK);
    // Id 5 is a season row's, not a play's: a new play is made, and the
    // row neither edited nor deleted.
    EXPECT_EQ(pbp.Add(1, ZORCAST_ID_LAST, 5, 3, L"Set", L"kill", &ok), S_OK);
    // The new play with id 5 sits in the play-by-play tree even though a NOTES row already carries
    // ID 5.
    EXPECT_NE(Xml("/Webcast/PlayByPlay//Period[@ID='5']"), "");
    // Parent 5 finds the play, not the row, so the Rally becomes an Event in that Period's Events.
    EXPECT_EQ(pbp.Add(5, ZORCAST_ID_LAST, 6, 0, L"Rally", L"", &ok), S_OK);  // under the play
    EXPECT_NE(Xml("//Period[@ID='5']/Events/Event[@ID='6']"), "");
    EXPECT_EQ(pbp.Delete(5, &ok), S_OK);
    EXPECT_EQ(Xml("//Table[@Name='NOTES']/Data/row"), "<row ID=\"5\" TEXT=\"season row\"/>");
    // With the play gone, a second delete finds nothing: S_FALSE, and the flag 0.
    EXPECT_EQ(pbp.Delete(5, &ok), S_FALSE);
    EXPECT_EQ(ok, 0);
}

TEST_F(EngineTest, ReadyMadeNodesGoIntoTheirOwnTreeAndMarkTheDocumentDirty) {
    CPbpWebCastXml& pbp = engine->PlayByPlay();
    int ok = 0;
    EXPECT_EQ(pbp.IsDirty(), 0);
    // Parent 0 puts the node straight under PlayByPlayCstv.
    ASSERT_EQ(pbp.PbpAddXml(L"plays", 0, 0, Play("<plays ID=\"1\"/>"), &ok), S_OK);
    ASSERT_EQ(pbp.PbpAddXml(L"plays", 1, 0, Play("<play ID=\"9\"/>"), &ok), S_OK);
    // Sibling 9 puts play 8 before play 9, which is why 8 comes first in the text below.
    ASSERT_EQ(pbp.PbpAddXml(L"plays", 1, 9, Play("<play ID=\"8\"/>"), &ok), S_OK);
    ASSERT_EQ(pbp.PbpAddXml(L"plays", 1, 77, Play("<play ID=\"10\"/>"), &ok), S_OK);  // no such sibling: last
    EXPECT_EQ(ok, 1);
    // Inserting marks the document dirty, seen both here and in the engine's Dirty option.
    EXPECT_EQ(pbp.IsDirty(), 1);
    std::string dirty;
    engine->GetOption("Dirty", dirty);
    EXPECT_EQ(dirty, "TRUE");
    std::string xml;
    engine->CopyDocument()->get_xml(&xml);
    EXPECT_EQ(xml,
              "<?xml version=\"1.0\"?>\r\n<Webcast><PlayByPlay/><PlayByPlayCstv><plays ID=\"1\"><play ID=\"8\"/>"
              "<play ID=\"9\"/><play ID=\"10\"/></plays></PlayByPlayCstv></Webcast>\r\n");
    // A null node and an unknown parent 4 are both refused.
    EXPECT_EQ(pbp.PbpAddXml(L"plays", 0, 0, nullptr, &ok), E_INVALIDARG);
    EXPECT_EQ(pbp.PbpAddXml(L"plays", 4, 0, Play("<play/>"), &ok), E_INVALIDARG);

    // An empty name deletes by id alone, here play 9.
    EXPECT_EQ(pbp.DeleteCstvPbpNodes(9, L"", &ok), S_OK);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(Xml("//play[@ID='9']"), "");
    EXPECT_EQ(pbp.DeleteCstvPbpNodes(ZORCAST_ID_ROOT, L"plays", &ok), S_OK);  // both trees
    EXPECT_EQ(Xml("/Webcast/PlayByPlayCstv"), "<PlayByPlayCstv/>");
}

TEST_F(EngineTest, TheWholeTreeAsTextAndACopyOfTheDocument) {
    CPbpWebCastXml& pbp = engine->PlayByPlay();
    int ok = 0;
    const wchar_t* text =
        L"<PlayByPlay><Competition ID=\"4\"><DisplayString>Ünïcode</DisplayString></Competition></PlayByPlay>";
    // SetXML replaces the PlayByPlay tree with the text, and GetXML must give the non-ASCII
    // characters back unchanged.
    ASSERT_EQ(pbp.SetXML(text, &ok), S_OK);
    EXPECT_EQ(ok, 1);
    std::string xml;
    ASSERT_EQ(pbp.GetXML(&xml, &ok), S_OK);
    EXPECT_EQ(xml,
              "<PlayByPlay><Competition ID=\"4\"><DisplayString>Ünïcode</DisplayString></Competition></PlayByPlay>");
    // Only a PlayByPlay root is taken. Text that does not parse is refused, with the flag reset to
    // 0.
    EXPECT_EQ(pbp.SetXML(L"<Other/>", &ok), E_INVALIDARG);
    EXPECT_EQ(pbp.SetXML(L"<PlayByPlay>", &ok), E_INVALIDARG);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(pbp.GetXML(nullptr, &ok), E_INVALIDARG);

    CComPtr<IXMLDOMDocument2> copy;
    // get_XmlDoc hands out a separate copy, so clearing its PlayByPlay leaves the engine's
    // Competition in place.
    ASSERT_EQ(pbp.get_XmlDoc(&copy), S_OK);
    CComPtr<IXMLDOMNode> pbpInCopy;
    copy->selectSingleNode("//PlayByPlay", &pbpInCopy);
    pbpInCopy->put_text("");
    EXPECT_NE(Xml("//Competition[@ID='4']"), "");  // the engine's document is its own
    EXPECT_EQ(pbp.get_XmlDoc(nullptr), E_POINTER);
    // Deleting the root id empties the tree but keeps its PlayByPlay element.
    EXPECT_EQ(pbp.Delete(ZORCAST_ID_ROOT, &ok), S_OK);
    EXPECT_EQ(Xml("/Webcast/PlayByPlay"), "<PlayByPlay/>");
    // The search string matches any element, at any depth, whose ID attribute equals the number.
    EXPECT_EQ(CPbpWebCastXml::MakePbpIDSearchString(12), "//*[@ID=\"12\"]");
}

}  // namespace
