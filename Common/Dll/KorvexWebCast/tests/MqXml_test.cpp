// The XML wrapper on real documents and files.
#include <gtest/gtest.h>

#include "Common/Dll/KorvexWebCast/MqXml.h"
#include "Platform/TempFolder.h"
#include "Platform/testkit/FileText.h"

namespace {

using MqXml::CXml;
using MqXml::CXmlNode;

// Serializes a node for comparison, giving an empty string for null.
std::string Xml(IXMLDOMNode* node) {
    std::string text;
    if (node) node->get_xml(&text);
    return text;
}

TEST(MqXml, CreatesDocumentsAndNamesElementsWithTheirPrefix) {
    CXml xml;
    ASSERT_TRUE(xml.Create("Webcast"));
    EXPECT_EQ(xml.GetVersion(), MqXml::MSXML60);
    EXPECT_EQ(Xml(xml.GetRawDoc()), "<?xml version=\"1.0\"?>\r\n<Webcast/>\r\n");
    std::string name;
    xml.CreateNode("Webcast")->GetRawNode()->get_nodeName(&name);
    EXPECT_EQ(name, "Webcast");
    // The second argument is a prefix joined to the name with ':'.
    xml.CreateNode("Webcast", "x")->GetRawNode()->get_nodeName(&name);
    EXPECT_EQ(name, "x:Webcast");
    // An invalid element name yields a null node instead of an error.
    EXPECT_TRUE(xml.CreateNode("not a name")->IsNull());

    // A copy shares the document.
    CXml copy = xml;
    // GetChild without FALSE appends the child when it is missing. Because the copy shares the
    // document, the new child is visible through xml.
    copy.GetRoot()->GetChild("PlayByPlay");
    EXPECT_FALSE(xml.SelectSingleNode("PlayByPlay")->IsNull());
    xml.Close();
    // Close drops only this wrapper's hold on the document; the copy keeps its root.
    EXPECT_TRUE(xml.GetRoot()->IsNull());
    EXPECT_FALSE(copy.GetRoot()->IsNull());
}

TEST(MqXml, NodeValuesAndAttributes) {
    CXml xml;
    ASSERT_TRUE(xml.LoadXml("<r a=\"2.5\" n=\" -42x\" e=\"\"><v/><w>17 apples</w>text</r>"));
    std::unique_ptr<CXmlNode> root = xml.GetRoot();
    std::unique_ptr<CXmlNode> v = root->GetChild("v", FALSE);
    EXPECT_EQ(v->GetValueInt(), 0);
    // An element with no text reads as 0, both as an integer and as text.
    EXPECT_EQ(v->GetValue(), "0");  // an empty text becomes 0
    // Leading digits are parsed and trailing text is ignored: "17 apples" gives 17.
    EXPECT_EQ(root->GetChild("w", FALSE)->GetValueInt(), 17);

    EXPECT_EQ(root->GetAttributeDouble("a", 1.0), 2.5);  // whatever the locale's decimal mark
    EXPECT_EQ(root->GetAttributeDouble("missing", 1.0), 1.0);
    // Leading space is skipped and trailing junk ignored: " -42x" gives -42.
    EXPECT_EQ(root->GetAttributeInt("n", 7), -42);
    EXPECT_EQ(root->GetAttributeInt("e", 7), 7);
    // An empty attribute counts as missing, so the default is returned.
    EXPECT_EQ(root->GetAttribute("e", "dflt"), "dflt");
    std::string value = "stale";
    EXPECT_TRUE(root->GetAttribute("missing", value));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(CXmlNode().GetAttribute("a", value));

    EXPECT_TRUE(root->SetAttributeInt("n", 3));
    // The third argument is a prefix, stored as "x:id".
    EXPECT_TRUE(root->SetAttribute("id", "7", "x"));
    EXPECT_FALSE(root->SetAttribute("bad name", "7"));
    EXPECT_EQ(root->GetAttribute("n", nullptr), "3");
    EXPECT_EQ(root->GetAttribute("x:id", nullptr), "7");
}

TEST(MqXml, ChildrenAreFoundMadeListedAndRemoved) {
    CXml xml;
    ASSERT_TRUE(xml.LoadXml("<r><a/><b>x</b><a i=\"2\"/></r>"));
    std::unique_ptr<CXmlNode> root = xml.GetRoot();
    EXPECT_TRUE(root->HasChildren());
    EXPECT_EQ(root->GetChildren()->GetLength(), 3);
    EXPECT_EQ(root->GetChild("a")->GetAttribute("i", "first"), "first");  // the first match
    EXPECT_TRUE(root->GetChild("c", FALSE)->IsNull());
    // A name that is not a valid XML name returns null and is not put into an XPath query, even
    // when creation is asked for.
    EXPECT_TRUE(root->GetChild("x' or '1'='1", TRUE)->IsNull());  // no name, no query
    std::unique_ptr<CXmlNode> c = root->GetChild("c");
    EXPECT_EQ(Xml(root->GetRawNode()), "<r><a/><b>x</b><a i=\"2\"/><c/></r>");
    std::unique_ptr<MqXml::CXmlNodes> as = root->SelectNodes("a");
    EXPECT_EQ(as->GetLength(), 2);
    EXPECT_TRUE(as->GetItem(2)->IsNull());
    EXPECT_TRUE(MqXml::CXmlNodes().GetItem(0)->IsNull());
    // A default-built list reports -1, which sets no list apart from an empty one.
    EXPECT_EQ(MqXml::CXmlNodes().GetLength(), -1);
    std::unique_ptr<CXmlNode> b = root->GetChild("b");
    // Appending a node that is already in the tree moves it, following DOM rules, so b leaves r.
    c->AppendChild(*b);  // moves
    EXPECT_EQ(Xml(root->GetRawNode()), "<r><a/><a i=\"2\"/><c><b>x</b></c></r>");
    EXPECT_TRUE(root->RemoveChildren());
    EXPECT_FALSE(root->HasChildren());
    EXPECT_EQ(Xml(root->GetRawNode()), "<r/>");
}

TEST(MqXml, SelectionNamespacesKeepOneEntryPerPrefix) {
    CXml xml;
    ASSERT_TRUE(xml.LoadXml("<r xmlns:a=\"urn:one\" xmlns:b=\"urn:two\"><a:x/><b:x/></r>"));
    xml.AddSelectionNamespace("p", "urn:one");
    EXPECT_EQ(xml.SelectNodes("p:x")->GetLength(), 1);
    // Registering "p" again replaces its URI instead of adding a second entry, so "p:x" now
    // matches only b:x.
    xml.AddSelectionNamespace("p", "urn:two");
    std::string name;
    xml.SelectSingleNode("p:x")->GetRawNode()->get_nodeName(&name);
    EXPECT_EQ(name, "b:x");
}

TEST(MqXml, FilesAreOpenedAndSavedWholeAndNothingOutsideIsRead) {
    TempFolder dir;
    const std::string path = dir.File("doc.xml"), other = dir.File("other.xml");
    CXml xml;
    ASSERT_TRUE(xml.Create("Config"));
    // Save without a path fails until one has been given. Save(path) remembers the path for later
    // calls with no argument.
    EXPECT_FALSE(xml.Save());  // no path yet
    ASSERT_TRUE(xml.Save(path.c_str()));
    EXPECT_EQ(xml.GetXmlFile(), path);
    xml.GetRoot()->SetAttribute("version", "1.0");
    ASSERT_TRUE(xml.Save());
    EXPECT_EQ(ReadFileText(path), "<?xml version=\"1.0\"?>\r\n<Config version=\"1.0\"/>\r\n");

    CXml opened;
    EXPECT_FALSE(opened.Open(dir.File("missing.xml").c_str()));
    // A failed Open leaves the document unset rather than half-loaded.
    EXPECT_EQ(opened.GetRawDoc(), nullptr);  // untouched
    ASSERT_TRUE(opened.Open(path.c_str()));
    EXPECT_EQ(opened.GetRoot()->GetAttribute("version", nullptr), "1.0");
    // A directory does not count as an existing file.
    EXPECT_FALSE(CXml::IsFileExist(dir.Path().string()));

    WriteFileText(other, "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + path + "\">]><r>&e;</r>");
    // Loading fails because the external entity that refers to another file is not read in.
    EXPECT_FALSE(opened.Open(other.c_str()));
    // The path is recorded before the load, so it holds even after a failure.
    EXPECT_EQ(opened.GetXmlFile(), other);  // kept before loading

    ASSERT_TRUE(xml.SaveWithFormatted(other.c_str()));
    xml.GetRoot()->GetChild("Outputs");
    ASSERT_TRUE(xml.SaveWithFormatted());
    EXPECT_EQ(ReadFileText(other),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config version=\"1.0\">\n  <Outputs/>\n</Config>\n");
    EXPECT_FALSE(xml.SaveWithFormatted(nullptr, "no-such-encoding"));
    EXPECT_FALSE(xml.Save(dir.File("no/folder.xml").c_str()));
}

TEST(MqXml, Base64RoundTrips) {
    CXml xml;
    // Encoding needs a created document; without one the result is empty.
    EXPECT_EQ(xml.Base64Encode(reinterpret_cast<const unsigned char*>("x"), 1), "");  // needs a document
    ASSERT_TRUE(xml.Create("r"));
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xff\x10", 3), "AP8Q"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(xml.Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), DWORD(bytes.size())), text);
        long length = -1;
        // A null buffer makes Decode report only the decoded length, which is then used to size
        // the buffer.
        ASSERT_TRUE(xml.Base64Decode(text, nullptr, length));
        ASSERT_EQ(length, long(bytes.size()));
        std::string back(size_t(length), '?');
        ASSERT_TRUE(xml.Base64Decode(text, reinterpret_cast<unsigned char*>(back.data()), length));
        EXPECT_EQ(back, bytes);
    }
    long length = 0;
    // CR and LF inside the text are skipped: 8 characters decode to 4 bytes.
    EXPECT_TRUE(xml.Base64Decode("Zm9v\r\nYg==", nullptr, length));
    EXPECT_EQ(length, 4);
    // A length that is not a multiple of four, misplaced padding and a character outside the
    // alphabet are each rejected.
    for (const char* bad : {"Z", "Z===", "Zm=v", "Zm9v!"}) EXPECT_FALSE(xml.Base64Decode(bad, nullptr, length)) << bad;
}

}  // namespace
