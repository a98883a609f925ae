/*
 * Tests the XML DOM made by CreateXmlDocument and the CVnMSXMLUtility helpers built on it. Three
 * helpers load text, serialize a node and select one node by XPath. Each test drives documents
 * through parsing, node creation, tree edits, XPath, XSLT and the utility copies, checking result
 * codes and serialized text. The cases fix the rules callers rely on: what loadXML refuses while
 * keeping the earlier content, how names and values are checked and escaped, when a node from
 * another document is copied or moved, when removed nodes are freed, and that documents on
 * separate threads stay apart.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Common/Lib/VnMSXMLUtility.h"

namespace {

// Uses EXPECT rather than ASSERT so a failed load still returns the document to the caller.
CComPtr<IXMLDOMDocument2> Load(const std::string& text) {
    CComPtr<IXMLDOMDocument2> doc;
    EXPECT_EQ(CreateXmlDocument(&doc), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->loadXML(text, &ok);
    EXPECT_TRUE(ok) << text;
    return doc;
}

std::string Xml(IXMLDOMNode* node) {
    std::string xml;
    EXPECT_EQ(node->get_xml(&xml), S_OK);
    return xml;
}

// Returns a null pointer when nothing matches, since the result code is not checked.
CComPtr<IXMLDOMNode> Select(IXMLDOMNode* from, const std::string& xpath) {
    CComPtr<IXMLDOMNode> node;
    from->selectSingleNode(xpath, &node);
    return node;
}

TEST(XmlDom, RefusesDtdsEntitiesAndBadTextAndKeepsTheOldContent) {
    CComPtr<IXMLDOMDocument2> doc = Load("<a>kept</a>");
    // Each text is malformed or declares a DTD, an entity or an external identifier; loadXML must
    // return S_FALSE, set ok to false and keep the earlier content.
    const char* refused[] = {
        "<!DOCTYPE a [<!ENTITY x 'boom'>]><a>&x;</a>",
        "<!DOCTYPE a SYSTEM 'file:///etc/passwd'><a/>",
        "<a>&undeclared;</a>",
        "<a><b></a>",
        "",
        "<a/><b/>",
    };
    for (const char* text : refused) {
        VARIANT_BOOL ok = VARIANT_TRUE;
        EXPECT_EQ(doc->loadXML(text, &ok), S_FALSE) << text;
        EXPECT_FALSE(ok);
        // A whole document serializes with a trailing CR LF, unlike a single element.
        EXPECT_EQ(Xml(doc), "<a>kept</a>\r\n");
    }
    // The declared encoding does not change how the text is read.
    CComPtr<IXMLDOMDocument2> latin = Load("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Zoë &amp; Lee</a>");
    std::string text;
    latin->get_text(&text);
    // The bytes are read as given, not decoded as ISO-8859-1 as the declaration says.
    EXPECT_EQ(text, "Zoë & Lee");
}

TEST(XmlDom, NamesAreCheckedAndValuesStayText) {
    CComPtr<IXMLDOMDocument2> doc;
    ASSERT_EQ(CreateXmlDocument(&doc), S_OK);
    CComPtr<IXMLDOMNode> e;
    // An empty name, a leading digit, a space, a '<' and a quote are each refused with
    // E_INVALIDARG, and the out pointer is left null.
    for (const char* bad : {"", "1abc", "a b", "a<b", "x\"y"}) {
        EXPECT_EQ(doc->createElement(bad, &e), E_INVALIDARG) << bad;
        EXPECT_FALSE(e);
    }
    ASSERT_EQ(doc->createElement("Webcast", &e), S_OK);
    ASSERT_EQ(doc->appendChild(e, nullptr), S_OK);
    EXPECT_EQ(e->setAttribute("bad name", "x"), E_INVALIDARG);
    ASSERT_EQ(e->setAttribute("Name", "A&M <\"x\"> &amp;"), S_OK);
    ASSERT_EQ(e->put_text("<script>&lt;"), S_OK);
    // In the attribute &, <, quote and > are escaped, so the stored &amp; becomes &amp;amp;; the
    // text escapes <, > and & the same way, so values stay text and are never parsed as markup.
    EXPECT_EQ(Xml(e), "<Webcast Name=\"A&amp;M &lt;&quot;x&quot;&gt; &amp;amp;\">&lt;script&gt;&amp;lt;</Webcast>");
    std::string value;
    EXPECT_EQ(e->getAttribute("Name", &value), S_OK);
    EXPECT_EQ(value, "A&M <\"x\"> &amp;");
    // A missing attribute gives S_FALSE, not an error.
    EXPECT_EQ(e->getAttribute("Missing", &value), S_FALSE);
    // A second document element is refused.
    CComPtr<IXMLDOMNode> second;
    ASSERT_EQ(doc->createElement("Other", &second), S_OK);
    EXPECT_EQ(doc->appendChild(second, nullptr), E_FAIL);
}

TEST(XmlDom, InsertsMovesRemovesAndCopiesAcrossDocuments) {
    CComPtr<IXMLDOMDocument2> doc = Load("<r><a/><b/><c/></r>");
    CComPtr<IXMLDOMNode> r = Select(doc, "/r"), a = Select(doc, "/r/a"), c = Select(doc, "/r/c");
    ASSERT_TRUE(r && a && c);
    // Inserting a node that is already in the tree moves it: c now comes before a and is not
    // duplicated.
    ASSERT_EQ(r->insertBefore(c, a, nullptr), S_OK);  // moves
    EXPECT_EQ(Xml(r), "<r><c/><a/><b/></r>");
    EXPECT_EQ(a->insertBefore(r, nullptr, nullptr), E_INVALIDARG);  // into itself
    CComPtr<IXMLDOMNode> b = Select(doc, "//b");
    EXPECT_EQ(a->insertBefore(c, b, nullptr), E_INVALIDARG);  // b is not a child of a

    CComPtr<IXMLDOMNode> removed;
    // removed receives the detached a, which stays usable after leaving the tree.
    ASSERT_EQ(r->removeChild(a, &removed), S_OK);
    EXPECT_EQ(Xml(r), "<r><c/><b/></r>");
    // The removed node lives while held and can go back.
    ASSERT_EQ(removed->setAttribute("back", "1"), S_OK);
    ASSERT_EQ(r->appendChild(removed, nullptr), S_OK);
    EXPECT_EQ(Xml(r), "<r><c/><b/><a back=\"1\"/></r>");

    // A node of another document that another handle reaches into is
    // copied in; the original stays.
    CComPtr<IXMLDOMDocument2> other = Load("<x><y id=\"1\">t</y></x>");
    CComPtr<IXMLDOMNode> y = Select(other, "//y"), yText, inserted;
    y->get_firstChild(&yText);
    // yText is a second handle into y, so y is copied: r gets a new y while other keeps its own,
    // and b is handed back.
    ASSERT_EQ(r->replaceChild(y, b, &inserted), S_OK);
    EXPECT_EQ(Xml(r), "<r><c/><y id=\"1\">t</y><a back=\"1\"/></r>");
    EXPECT_EQ(Xml(other), "<x><y id=\"1\">t</y></x>\r\n");
    EXPECT_EQ(Xml(inserted), "<b/>");  // the replaced node is handed back
    // Held by its one handle only, it moves: the handle follows it.
    yText.Release();
    CComPtr<IXMLDOMNode> z;
    other->createElement("z", &z);
    // Adding z to y before the move shows that the moved tree carries later changes with it.
    ASSERT_EQ(y->appendChild(z, nullptr), S_OK);
    z.Release();
    // Now only y reaches the node, so it is moved: other is left as <x/> and r holds both the
    // earlier copy and this node.
    ASSERT_EQ(r->appendChild(y, nullptr), S_OK);
    EXPECT_EQ(Xml(other), "<x/>\r\n");
    EXPECT_EQ(Xml(r), "<r><c/><y id=\"1\">t</y><a back=\"1\"/><y id=\"1\">t<z/></y></r>");
    // An attribute set through y shows up in r, so the handle now points into r.
    ASSERT_EQ(y->setAttribute("moved", "yes"), S_OK);
    EXPECT_NE(Xml(r).find("moved=\"yes\""), std::string::npos);

    // Replacing the document element keeps its place among the document's
    // children.
    CComPtr<IXMLDOMDocument2> withPi = Load("<?pi data?><old/>");
    CComPtr<IXMLDOMNode> old = Select(withPi, "/old");
    CComPtr<IXMLDOMDocument2> third = Load("<y id=\"1\">t</y>");
    y = Select(third, "/y");
    // The processing instruction stays first and the new y takes old's place after it.
    ASSERT_EQ(withPi->replaceChild(y, old, nullptr), S_OK);
    EXPECT_EQ(Xml(withPi), "<?pi data?>\r\n<y id=\"1\">t</y>\r\n");
}

TEST(XmlDom, RemovedNodesAreFreedOnceNoHandleReachesThem) {
    // Run under AddressSanitizer: a use after free or a leak fails it.
    CComPtr<IXMLDOMDocument2> doc = Load("<r/>");
    CComPtr<IXMLDOMNode> r = Select(doc, "/r");
    CComPtr<IXMLDOMNode> deepHandle;
    // Each pass builds Database/Table, appends it under r and removes it again, so 199 of the
    // removed trees have no handle left and must be freed.
    for (int i = 0; i < 200; ++i) {
        CComPtr<IXMLDOMNode> db, table, removed;
        ASSERT_EQ(doc->createElement("Database", &db), S_OK);
        ASSERT_EQ(doc->createElement("Table", &table), S_OK);
        ASSERT_EQ(db->appendChild(table, nullptr), S_OK);
        ASSERT_EQ(r->appendChild(db, nullptr), S_OK);
        if (i == 50) deepHandle = table;  // keeps its removed tree alive
        ASSERT_EQ(r->removeChild(db, &removed), S_OK);
    }
    std::string name;
    ASSERT_EQ(deepHandle->get_nodeName(&name), S_OK);
    EXPECT_EQ(name, "Table");
    CComPtr<IXMLDOMNode> parent;
    // The held Table's parent is still its removed Database, so a handle keeps its whole removed
    // tree alive, ancestors included.
    ASSERT_EQ(deepHandle->get_parentNode(&parent), S_OK);
    parent->get_nodeName(&name);
    EXPECT_EQ(name, "Database");
    EXPECT_EQ(Xml(r), "<r/>");
}

TEST(XmlDom, SelectsWithNamespacesAndRefusesBadPaths) {
    CComPtr<IXMLDOMDocument2> doc = Load(
        "<xml xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
        "<rs:data><z:row A='1'/><z:row A='2'/></rs:data></xml>");
    CComPtr<IXMLDOMNode> node;
    EXPECT_EQ(doc->selectSingleNode("//rs:data", &node), E_INVALIDARG);  // prefix not declared
    CComVariant ns("xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z=\"#RowsetSchema\"");
    ASSERT_EQ(doc->setProperty("SelectionNamespaces", ns), S_OK);
    ASSERT_EQ(doc->selectSingleNode("//rs:data", &node), S_OK);
    std::string name;
    node->get_nodeName(&name);
    EXPECT_EQ(name, "rs:data");
    node->get_baseName(&name);
    EXPECT_EQ(name, "data");
    CComPtr<IXMLDOMNodeList> rows;
    // Attribute values are compared as numbers, so only the row with A='2' matches.
    ASSERT_EQ(doc->selectNodes("//z:row[@A > 1]", &rows), S_OK);
    long n = 0;
    rows->get_length(&n);
    EXPECT_EQ(n, 1);
    // No match gives S_FALSE and a null node, a syntax error gives E_INVALIDARG, and an expression
    // that is not a node set gives E_FAIL.
    EXPECT_EQ(doc->selectSingleNode("//nothing", &node), S_FALSE);
    EXPECT_FALSE(node);
    EXPECT_EQ(doc->selectSingleNode("//[", &node), E_INVALIDARG);
    EXPECT_EQ(doc->selectSingleNode("count(//z:row)", &node), E_FAIL);
}

TEST(XmlDom, StylesheetsTransformButReadNoFiles) {
    CComPtr<IXMLDOMDocument2> source = Load("<m><t>1</t><t>2</t></m>");
    CComPtr<IXMLDOMDocument2> sheet = Load(
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:output method='text'/>"
        "<xsl:template match='/'>n=<xsl:value-of select='count(//t)'/></xsl:template></xsl:stylesheet>");
    std::string text;
    ASSERT_EQ(source->transformNode(sheet, &text), S_OK);
    EXPECT_EQ(text, "n=2");
    // Applied to a node, the node is the top of what the stylesheet sees.
    CComPtr<IXMLDOMNode> t = Select(source, "//t");
    // Select returns the first t, and with it as the top, count(//t) sees only that one.
    ASSERT_EQ(t->transformNode(sheet, &text), S_OK);
    EXPECT_EQ(text, "n=1");

    CComPtr<IXMLDOMDocument2> reader = Load(
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:output method='text'/>"
        "<xsl:template match='/'>[<xsl:value-of select=\"document('/etc/hostname')\"/>]</xsl:template>"
        "</xsl:stylesheet>");
    // A stylesheet that calls document() fails the transform with E_FAIL instead of reading the
    // file.
    EXPECT_EQ(source->transformNode(reader, &text), E_FAIL);

    CComPtr<IXMLDOMDocument2> notSheet = Load("<plain/>");
    // A document that is not a stylesheet also gives E_FAIL.
    EXPECT_EQ(source->transformNode(notSheet, &text), E_FAIL);
}

TEST(VnMSXMLUtility, IdentityCopyDropsPrefixesAndKeepsOnlyTheFirstText) {
    CComPtr<IXMLDOMDocument2> rowset = Load(
        "<xml xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
        "<rs:data><z:row COMPID='7' NAME='A&amp;M'/><z:row COMPID='8'/></rs:data></xml>");
    CComVariant ns("xmlns:rs='urn:schemas-microsoft-com:rowset'");
    rowset->setProperty("SelectionNamespaces", ns);
    CComPtr<IXMLDOMNode> data = Select(rowset, "//rs:data"), copy;
    // The copy drops the rs: and z: prefixes, keeps the attributes and escapes the & again; 1
    // means success.
    ASSERT_EQ(CVnMSXMLUtility::CopyNodeByIdentityXsl(data, &copy), 1);
    EXPECT_EQ(Xml(copy), "<data><row COMPID=\"7\" NAME=\"A&amp;M\"/><row COMPID=\"8\"/></data>");

    CComPtr<IXMLDOMDocument2> split = Load("<p>one<b>x</b>two</p>");
    CComPtr<IXMLDOMNode> p = Select(split, "/p"), pCopy;
    ASSERT_EQ(CVnMSXMLUtility::CopyNodeByIdentityXsl(p, &pCopy), 1);
    // Child elements come first and only the first text node follows, so "two" is lost:
    // <p>one<b>x</b>two</p> becomes <p><b>x</b>one</p>.
    EXPECT_EQ(Xml(pCopy), "<p><b>x</b>one</p>");

    // An out pointer that holds a node is left alone.
    CComPtr<IXMLDOMNode> held = p;
    IXMLDOMNode* raw = held;
    // A non-null out pointer makes the call return 0 and leaves the pointer on the held node.
    EXPECT_EQ(CVnMSXMLUtility::CopyNodeByIdentityXsl(data, &raw), 0);
    EXPECT_EQ(raw, held.Get());
}

TEST(VnMSXMLUtility, RenamesCopiesAndSetsAttributes) {
    CComPtr<IXMLDOMDocument2> doc = Load("<old a='1' b='2'><c>t</c><c/></old>");
    CComPtr<IXMLDOMNode> old = Select(doc, "/old"), renamed, recast;
    ASSERT_EQ(CVnMSXMLUtility::RenameNode(old, "new", "", &renamed), 1);
    EXPECT_EQ(Xml(renamed), "<new a=\"1\" b=\"2\"><c>t</c><c/></new>");
    // Unlike RenameNode, this copy keeps the element name but drops its attributes and renames
    // every child to row; old itself is unchanged by either call.
    ASSERT_EQ(CVnMSXMLUtility::CopyWithNewChildNames(old, "row", "", &recast), 1);
    EXPECT_EQ(Xml(recast), "<old><row>t</row><row/></old>");

    CComVariant v(int32_t(5)), text;
    // The integer 5 is stored as the text 5 and a string is escaped on output; a null has no text
    // form, so setting it returns 0.
    ASSERT_EQ(CVnMSXMLUtility::SetAttributeValue(old, "a", v), 1);
    ASSERT_EQ(CVnMSXMLUtility::SetAttributeValue(old, "z", CComVariant("x&y")), 1);
    ASSERT_EQ(CVnMSXMLUtility::GetAttributeValue(old, "a", &text), 1);
    EXPECT_EQ(BstrToUtf8(text.bstrVal), "5");
    EXPECT_EQ(CVnMSXMLUtility::GetAttributeValue(old, "none", &text), 0);
    EXPECT_EQ(CVnMSXMLUtility::SetAttributeValue(old, "q", CComVariant::Null()), 0);  // no text form
    EXPECT_EQ(Xml(old), "<old a=\"5\" b=\"2\" z=\"x&amp;y\"><c>t</c><c/></old>");

    CComPtr<IXMLDOMDocument2> loaded;
    EXPECT_EQ(CVnMSXMLUtility::LoadXmlString("<ok/>", &loaded), S_OK);
    // A failed load returns E_FAIL and clears the out pointer even though it held a document.
    EXPECT_EQ(CVnMSXMLUtility::LoadXmlString("<bad>", &loaded), E_FAIL);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(CVnMSXMLUtility::LoadXmlString("<x/>", nullptr), E_INVALIDARG);
}

TEST(XmlDom, DocumentsOnSeveralThreadsStayApart) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i) {
                CComPtr<IXMLDOMDocument2> doc = Load("<r><a/></r>");
                CComPtr<IXMLDOMNode> r = Select(doc, "/r"), e, copy;
                doc->createElement("n", &e);
                r->appendChild(e, nullptr);
                CVnMSXMLUtility::CopyNodeByIdentityXsl(r, &copy);
                EXPECT_EQ(Xml(copy), "<r><a/><n/></r>");
            }
        });
    for (auto& t : threads) t.join();
}

}  // namespace
