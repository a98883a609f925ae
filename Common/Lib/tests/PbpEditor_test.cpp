/*
 * Tests the play-by-play editor on a document whose Webcast root holds Options, PlayByPlay and
 * PlayByPlayCstv. The fixture is also the editor's host: it collects the log lines the editor
 * writes and counts the clears of both trees. The tests cover building nested levels by id, edits
 * of existing ids, refusals with their exact log lines, deletes that reach both trees, placing
 * client nodes by parent and sibling, the search paths built for them, and replacing and reading
 * back the PlayByPlay tree.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Common/Lib/PbpEditor.h"

namespace {

class PbpEditorTest : public ::testing::Test, public IPbpEditorHost {
protected:
    void SetUp() override {
        ASSERT_EQ(CreateXmlDocument(&doc), S_OK);
        VARIANT_BOOL ok = VARIANT_FALSE;
        doc->loadXML("<Webcast><Options/><PlayByPlay/><PlayByPlayCstv/></Webcast>", &ok);
        ASSERT_TRUE(ok);
    }
    void EditorLog(const std::string& text) override { logs.push_back(text); }
    // Clears both trees through the editor itself and counts the calls; the result is nonzero only
    // when both clears succeed.
    int ClearBothTrees(IXMLDOMDocument2* d) override {
        ++clears;
        return editor.ClearPlayByPlay(d, "PlayByPlay") && editor.ClearPlayByPlay(d, "PlayByPlayCstv");
    }
    // Gives an empty string when the path matches nothing.
    std::string Xml(const std::string& xpath) {
        CComPtr<IXMLDOMNode> node;
        std::string xml;
        if (doc->selectSingleNode(xpath, &node) == S_OK) node->get_xml(&xml);
        return xml;
    }
    // Parses into a document of its own, so the nodes handed to the editor come from a document
    // other than doc.
    CComPtr<IXMLDOMNode> Node(const std::string& xml) {
        CComPtr<IXMLDOMDocument2> d;
        CreateXmlDocument(&d);
        VARIANT_BOOL ok = VARIANT_FALSE;
        d->loadXML(xml, &ok);
        CComPtr<IXMLDOMNode> e;
        d->get_documentElement(&e);
        return e;
    }

    CComPtr<IXMLDOMDocument2> doc;
    // The editor is given the fixture as its host.
    CPbpWebCastEditor editor{*this};
    std::vector<std::string> logs;
    int clears = 0;
};

TEST_F(PbpEditorTest, BuildsTheLevelsInContainersAndEditsByID) {
    // The root parent puts a Competition straight under PlayByPlay; each deeper level goes into a
    // container: Periods, then Events, then Segments.
    ASSERT_EQ(editor.Add(doc, ZORCAST_ID_ROOT, ZORCAST_ID_LAST, 1, 0, "Match", ""), S_OK);
    EXPECT_EQ(Xml("//PlayByPlay"),
              "<PlayByPlay><Competition ID=\"1\"><DisplayString>Match</DisplayString></Competition></PlayByPlay>");
    // A team of 7 becomes TeamID; a team of 0 writes no attribute.
    ASSERT_EQ(editor.Add(doc, 1, ZORCAST_ID_FIRST, 2, 7, "Set 1", ""), S_OK);
    ASSERT_EQ(editor.Add(doc, 2, ZORCAST_ID_LAST, 3, 0, "Rally", ""), S_OK);
    ASSERT_EQ(editor.Add(doc, 3, ZORCAST_ID_LAST, 5, 0, "Kill", ""), S_OK);
    // ID_FIRST puts segment 4 before 5, and a non-empty last argument becomes the Shot attribute.
    ASSERT_EQ(editor.Add(doc, 3, ZORCAST_ID_FIRST, 4, 0, "Serve", "jump"), S_OK);
    // Position 1 among the segments 4 and 5 inserts before 5, giving 4, 6, 5.
    ASSERT_EQ(editor.Add(doc, 3, 1, 6, 0, "Dig", ""), S_OK);  // before the child at position 1
    EXPECT_EQ(Xml("//Competition"),
              "<Competition ID=\"1\"><DisplayString>Match</DisplayString><Periods>"
              "<Period ID=\"2\" TeamID=\"7\"><DisplayString>Set 1</DisplayString><Events>"
              "<Event ID=\"3\"><DisplayString>Rally</DisplayString><Segments>"
              "<Segment ID=\"4\" Shot=\"jump\"><DisplayString>Serve</DisplayString></Segment>"
              "<Segment ID=\"6\"><DisplayString>Dig</DisplayString></Segment>"
              "<Segment ID=\"5\"><DisplayString>Kill</DisplayString></Segment>"
              "</Segments></Event></Events></Period></Periods></Competition>");

    // An existing id is edited whatever the parent and position say.
    ASSERT_EQ(editor.Add(doc, 999, ZORCAST_ID_NONE, 2, 0, "Set 1 <won>", "float"), S_OK);
    // The text is stored escaped; the team of 0 removes TeamID, and "float" replaces the shot.
    EXPECT_EQ(Xml("//Period/DisplayString"), "<DisplayString>Set 1 &lt;won&gt;</DisplayString>");
    std::string team, shot;
    CComPtr<IXMLDOMNode> period;
    doc->selectSingleNode("//Period", &period);
    // S_FALSE means the attribute is gone.
    EXPECT_EQ(period->getAttribute("TeamID", &team), S_FALSE);
    EXPECT_EQ(period->getAttribute("Shot", &shot), S_OK);
    EXPECT_EQ(shot, "float");
    EXPECT_TRUE(logs.empty());
}

TEST_F(PbpEditorTest, RefusesBadPositionsAndParents) {
    ASSERT_EQ(editor.Add(doc, ZORCAST_ID_ROOT, ZORCAST_ID_LAST, 1, 0, "Match", ""), S_OK);
    ASSERT_EQ(editor.Add(doc, 1, ZORCAST_ID_LAST, 2, 0, "Set", ""), S_OK);
    ASSERT_EQ(editor.Add(doc, 2, ZORCAST_ID_LAST, 3, 0, "Rally", ""), S_OK);
    ASSERT_EQ(editor.Add(doc, 3, ZORCAST_ID_LAST, 4, 0, "Serve", ""), S_OK);

    // A new id with ID_NONE as its position is refused without a log line; only the unknown parent
    // 77 below logs one.
    EXPECT_EQ(editor.Add(doc, 1, ZORCAST_ID_NONE, 10, 0, "x", ""), E_INVALIDARG);
    EXPECT_EQ(editor.Add(doc, 77, ZORCAST_ID_LAST, 10, 0, "x", ""), E_INVALIDARG);
    EXPECT_EQ(logs, std::vector<std::string>{"CKorvexWebCsat(Add): select node failed!"});
    logs.clear();

    // Position = number of children: refused, nothing added.
    EXPECT_EQ(editor.Add(doc, 1, 1, 10, 0, "x", ""), E_INVALIDARG);
    // Period 1's container holds a single child, so position 1 is past its end.
    EXPECT_EQ(logs, std::vector<std::string>{"CKorvexWebCsat(Add): get item failed!"});
    logs.clear();
    // A play takes no children.
    EXPECT_EQ(editor.Add(doc, 4, ZORCAST_ID_LAST, 11, 0, "x", ""), E_FAIL);
    // The three lines run from the innermost call outwards.
    EXPECT_EQ(logs, (std::vector<std::string>{"CKorvexWebCsat(CreatePbpChildNodeName): invalid!",
                                              "CKorvexWebCsat(CreatePbpChildNode): create pbp node faield!",
                                              "CKorvexWebCsat(Add): create pbp child failed!"}));
    CComPtr<IXMLDOMNode> none;
    // S_FALSE: no node with ID 10 or 11 exists anywhere, so the refusals added nothing.
    EXPECT_EQ(doc->selectSingleNode("//*[@ID='10' or @ID='11']", &none), S_FALSE);
}

TEST_F(PbpEditorTest, DeletesFromBothTreesAndClearsOnRoot) {
    ASSERT_EQ(editor.Add(doc, ZORCAST_ID_ROOT, ZORCAST_ID_LAST, 5, 0, "Match", ""), S_OK);
    // Parent 0 and sibling 0 place the given node as the root of PlayByPlayCstv.
    ASSERT_EQ(editor.PbpAddXml(doc, "plays", 0, 0, Node("<plays ID='1'><play ID='5'/><play ID='6'/></plays>")), S_OK);
    // An id found in neither tree gives S_FALSE.
    EXPECT_EQ(editor.Delete(doc, 42), S_FALSE);
    // Id 5 is removed from both trees: the Competition and the play.
    ASSERT_EQ(editor.Delete(doc, 5), S_OK);
    EXPECT_EQ(Xml("//PlayByPlay"), "<PlayByPlay/>");
    EXPECT_EQ(Xml("//PlayByPlayCstv"), "<PlayByPlayCstv><plays ID=\"1\"><play ID=\"6\"/></plays></PlayByPlayCstv>");

    // The empty name is taken as "plays".
    EXPECT_EQ(editor.DeleteCstvPbpNodes(doc, 6, ""), S_OK);  // "plays" by default
    // Id 6 is already gone, so S_FALSE.
    EXPECT_EQ(editor.DeleteCstvPbpNodes(doc, 6, "plays"), S_FALSE);
    // A name containing quotes is refused before any path is built.
    EXPECT_EQ(editor.DeleteCstvPbpNodes(doc, 6, "x') or ('"), E_INVALIDARG);
    // A name with no tree is a failed select, which is logged.
    EXPECT_EQ(editor.DeleteCstvPbpNodes(doc, 6, "nothere"), E_FAIL);
    EXPECT_EQ(logs.back(), "CKorvexWebCsat(Delete): select node failed!");

    // The root id goes to the host's ClearBothTrees exactly once.
    ASSERT_EQ(editor.DeleteCstvPbpNodes(doc, ZORCAST_ID_ROOT, "plays"), S_OK);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(Xml("//PlayByPlayCstv"), "<PlayByPlayCstv/>");
}

TEST_F(PbpEditorTest, PlacesClientNodesByParentAndSibling) {
    ASSERT_EQ(editor.PbpAddXml(doc, "plays", 0, 0, Node("<plays ID='1'><game ID='2'/></plays>")), S_OK);
    ASSERT_EQ(editor.PbpAddXml(doc, "plays", 2, 0, Node("<play ID='10'/>")), S_OK);
    // Sibling 10 inserts play 9 before it.
    ASSERT_EQ(editor.PbpAddXml(doc, "plays", 2, 10, Node("<play ID='9'/>")), S_OK);   // before 10
    ASSERT_EQ(editor.PbpAddXml(doc, "plays", 2, 55, Node("<play ID='11'/>")), S_OK);  // not found: appended
    // Parent 1 is the root's own id, so game 3 goes directly under plays.
    ASSERT_EQ(editor.PbpAddXml(doc, "plays", 1, 0, Node("<game ID='3'/>")), S_OK);    // parent is the root
    EXPECT_EQ(Xml("//plays"),
              "<plays ID=\"1\"><game ID=\"2\"><play ID=\"9\"/><play ID=\"10\"/><play ID=\"11\"/></game>"
              "<game ID=\"3\"/></plays>");
    EXPECT_EQ(editor.PbpAddXml(doc, "plays", 77, 0, Node("<play/>")), E_INVALIDARG);
    // A name with a space is refused like an unknown parent.
    EXPECT_EQ(editor.PbpAddXml(doc, "bad name", 2, 0, Node("<play/>")), E_INVALIDARG);

    std::string path;
    const std::string seven = "7";
    // Without a child the path matches any descendant with ID 5.
    ASSERT_EQ(editor.MakePbpCstvSearchString(doc, "plays", 5, nullptr, &path), 1);
    EXPECT_EQ(path, "//plays//*[@ID = '5']");
    ASSERT_EQ(editor.MakePbpCstvSearchString(doc, "plays", 5, &seven, &path), 1);
    EXPECT_EQ(path, "//plays//*[@ID = '5']/*[@ID = '7']");
    // When the parent is the root's own id, its step is dropped and only the child's step remains.
    ASSERT_EQ(editor.MakePbpCstvSearchString(doc, "plays", 1, &seven, &path), 1);  // the root's own id
    EXPECT_EQ(path, "//plays//*[@ID = '7']");
}

TEST_F(PbpEditorTest, SetXmlTakesOnlyAPlayByPlayAndGetXmlGivesItBack) {
    CComPtr<IXMLDOMNode> parsed;
    const std::string tree =
        "<PlayByPlay><Competition ID=\"1\"><DisplayString>M</DisplayString></Competition></PlayByPlay>";
    // ParseForSetXML finds the PlayByPlay inside the wrapper element.
    ASSERT_EQ(editor.ParseForSetXML("<x>" + tree + "</x>", parsed), S_OK);
    ASSERT_EQ(editor.ReplacePlayByPlay(doc, parsed), S_OK);
    std::string xml;
    ASSERT_EQ(editor.GetXML(doc, xml), S_OK);
    EXPECT_EQ(xml, tree);
    // Its place among the children of "Webcast" is kept.
    CComPtr<IXMLDOMNode> second;
    doc->selectSingleNode("/Webcast/*[2]", &second);
    std::string name;
    second->get_nodeName(&name);
    EXPECT_EQ(name, "PlayByPlay");

    CComPtr<IXMLDOMNode> refused;
    // A document without PlayByPlay fails at the select step.
    EXPECT_EQ(editor.ParseForSetXML("<NoTree/>", refused), E_INVALIDARG);
    EXPECT_EQ(logs.back(), "CKorvexWebCsat(SetXML): select node failed!");
    // A document that declares an entity is refused at the load step.
    EXPECT_EQ(editor.ParseForSetXML("<!DOCTYPE x [<!ENTITY e 'a'>]><PlayByPlay>&e;</PlayByPlay>", refused),
              E_INVALIDARG);
    EXPECT_EQ(logs.back(), "CKorvexWebCsat(SetXML): load xml failed!");
}

}  // namespace
