/*
 * Edits the play-by-play trees, PlayByPlay and PlayByPlayCstv, inside the webcast document, using
 * only the DOM interfaces. Add places a node under the node with a given ID, or edits it when the
 * ID is already present. New nodes follow the levels Competition, Period, Event, Segment, and each
 * Period, Event or Segment is gathered in a container element named after it plus "s". Delete and
 * the CSTV helpers remove by ID from both trees, build XPath paths for CSTV nodes, and replace,
 * serialise or reset a tree. Failures are written through m_host.EditorLog. Helpers return 1 or 0,
 * and the rest return HRESULTs.
 */
#include "Common/Lib/PbpEditor.h"

#include <cstdlib>

#include "Platform/Ascii.h"
#include "Platform/Format.h"

namespace {

// Pairs of a parent's element name and the name its new children get. For example, a node added
// under a Period becomes an Event. Nothing follows Segment, so a child of a Segment cannot be
// made.
const char* const kLevels[][2] = {
    {"PlayByPlay", "Competition"},
    {"Competition", "Period"},
    {"Period", "Event"},
    {"Event", "Segment"},
};

// A tree of the webcast document: a child of its top element, where the
// engines keep it, found without walking the rest of the document (the
// season rows may be thousands of elements); anywhere else as a fallback.
HRESULT SelectTree(IXMLDOMNode* doc, const std::string& name, IXMLDOMNode** tree) {
    // Any result other than S_OK at the top level, including S_FALSE for no match, falls back to
    // searching the whole document.
    HRESULT hr = doc->selectSingleNode("/*/" + name, tree);
    if (hr == S_OK) return hr;
    return doc->selectSingleNode("//" + name, tree);
}

// The node with the id inside the tree, if any.
HRESULT SelectById(IXMLDOMNode* doc, const std::string& treeName, long id, IXMLDOMNode** node) {
    *node = nullptr;
    CComPtr<IXMLDOMNode> tree;
    if (SelectTree(doc, treeName, &tree) != S_OK) return S_FALSE;
    // The ID is compared as text, so 42 matches only ID="42" and never a value written another
    // way, such as "042".
    return tree->selectSingleNode(".//*[@ID=\"" + std::to_string(id) + "\"]", node);
}

}  // namespace

// Matches an element with the ID at any depth below any PlayByPlay element in the document.
std::string CPbpWebCastEditor::MakePbpIDSearchString(long id) {
    return "//PlayByPlay//*[@ID=\"" + std::to_string(id) + "\"]";
}

std::string CPbpWebCastEditor::MakePbpDelSearchString(long id) { return "//*[@ID=\"" + std::to_string(id) + "\"]"; }

// The parent's name is matched without its prefix and ignoring case. On failure name is cleared
// and 0 is returned.
int CPbpWebCastEditor::CreatePbpChildNodeName(IXMLDOMNode* parent, std::string* name) {
    if (!parent || !name) return 0;
    std::string base;
    parent->get_baseName(&base);
    for (const auto& level : kLevels) {
        if (EqualsNoCase(base, level[0])) {
            *name = level[1];
            return 1;
        }
    }
    m_host.EditorLog("CKorvexWebCsat(CreatePbpChildNodeName): invalid!");
    name->clear();
    return 0;
}

// name must come in empty. It comes out empty for a Competition or any other name, and the node
// then goes straight under its parent. For a Period, Event or Segment it comes out as "Periods",
// "Events" or "Segments". Once the inputs pass, the result is always 1.
int CPbpWebCastEditor::GetContainerNodeName(IXMLDOMNode* node, IXMLDOMNode* parent, std::string* name) {
    if (!node || !parent || !name || !name->empty()) return 0;
    std::string base;
    node->get_baseName(&base);
    for (const char* level : {"Period", "Event", "Segment"})
        if (EqualsNoCase(base, level)) *name = base + "s";
    return 1;
}

// *out must be null on entry, so a reference the caller holds is never overwritten. The new node
// carries ID, TeamID unless teamId is 0, Shot unless shot is empty, and one DisplayString child
// holding text. It is not in the tree yet, and its reference passes to the caller.
int CPbpWebCastEditor::CreatePbpChildNode(long id, long teamId, const std::string& text, const std::string& shot,
                                          IXMLDOMNode* parent, IXMLDOMDocument2* doc, IXMLDOMNode** out) {
    if (!out || *out || !doc || !parent) return 0;
    std::string name;
    if (!CreatePbpChildNodeName(parent, &name)) {
        m_host.EditorLog("CKorvexWebCsat(CreatePbpChildNode): create pbp node faield!");
        return 0;
    }
    CComPtr<IXMLDOMNode> node, display;
    if (FAILED(doc->createElement(name, &node))) {
        m_host.EditorLog("CKorvexWebCsat(CreatePbpChildNode): create node failed!");
        return 0;
    }
    node->setAttribute("ID", std::to_string(id));
    if (teamId != 0) node->setAttribute("TeamID", std::to_string(teamId));
    if (!shot.empty()) node->setAttribute("Shot", shot);
    if (FAILED(doc->createElement("DisplayString", &display))) {
        m_host.EditorLog("CKorvexWebCsat(CreatePbpChildNode): create node failed!");
        return 0;
    }
    display->put_text(text);
    if (FAILED(node->appendChild(display, nullptr))) return 0;
    *out = node.Detach();
    return 1;
}

// teamId 0 removes TeamID and an empty shot removes Shot; otherwise each is set or created. The
// node must already have a DisplayString child, whose text is then replaced.
HRESULT CPbpWebCastEditor::EditPbpNode(long teamId, const std::string& text, const std::string& shot, IXMLDOMNode* node,
                                       IXMLDOMDocument2* doc) {
    CComPtr<IXMLDOMNamedNodeMap> attrs;
    if (!node || !doc || node->get_attributes(&attrs) != S_OK) {
        m_host.EditorLog("CKorvexWebCsat(EditPbpNode): get attribute failed!");
        return E_FAIL;
    }
    // A missing attribute is made and attached to the element first, then given its value through
    // put_text.
    const auto setOrRemove = [&](const char* name, bool remove, const std::string& value) -> HRESULT {
        CComPtr<IXMLDOMNode> attr;
        attrs->getNamedItem(name, &attr);
        if (remove) {
            if (attr) attrs->removeNamedItem(name, nullptr);
            return S_OK;
        }
        if (!attr) {
            if (FAILED(doc->createAttribute(name, &attr))) {
                m_host.EditorLog("CKorvexWebCsat(EditPbpNode): create node failed!");
                return E_FAIL;
            }
            attrs->setNamedItem(attr, nullptr);
        }
        return attr->put_text(value);
    };
    if (FAILED(setOrRemove("TeamID", teamId == 0, std::to_string(teamId)))) return E_FAIL;
    if (FAILED(setOrRemove("Shot", shot.empty(), shot))) return E_FAIL;
    CComPtr<IXMLDOMNode> display;
    if (node->selectSingleNode("DisplayString", &display) != S_OK) {
        m_host.EditorLog("CKorvexWebCsat(EditPbpNode): select node failed!");
        return E_FAIL;
    }
    display->put_text(text);
    return S_OK;
}

// The ID is looked up first, so adding an ID that already exists edits that node and leaves it
// where it is. ZORCAST_ID_NONE as the index is allowed only for such edits. childIndex is
// ZORCAST_ID_FIRST, ZORCAST_ID_LAST or a position among the container's current children. For
// example, with 3 children, index 1 places the node second, and index 3 fails because get_item has
// no item there.
HRESULT CPbpWebCastEditor::Add(IXMLDOMDocument2* doc, long idParent, long childIndex, long id, long teamId,
                               const std::string& text, const std::string& shot) {
    CComPtr<IXMLDOMNode> existing;
    if (SelectById(doc, "PlayByPlay", id, &existing) == S_OK) return EditPbpNode(teamId, text, shot, existing, doc);
    if (childIndex == ZORCAST_ID_NONE) return E_INVALIDARG;

    CComPtr<IXMLDOMNode> parent;
    // ZORCAST_ID_ROOT puts the node directly under the PlayByPlay element.
    if (idParent == ZORCAST_ID_ROOT) {
        if (SelectTree(doc, "PlayByPlay", &parent) != S_OK) {
            m_host.EditorLog("CKorvexWebCsat(Add): select node failed!");
            return E_FAIL;
        }
    } else if (SelectById(doc, "PlayByPlay", idParent, &parent) != S_OK) {
        m_host.EditorLog("CKorvexWebCsat(Add): select node failed!");
        return E_INVALIDARG;
    }
    CComPtr<IXMLDOMDocument2> owner;
    // The node is created in the parent's own document, so it can be inserted under that parent.
    if (FAILED(parent->get_ownerDocument(&owner)) || !owner) {
        m_host.EditorLog("CKorvexWebCsat(Add): get owner doc failed!");
        return E_FAIL;
    }
    CComPtr<IXMLDOMNode> node;
    if (!CreatePbpChildNode(id, teamId, text, shot, parent, owner, &node)) {
        m_host.EditorLog("CKorvexWebCsat(Add): create pbp child failed!");
        return E_FAIL;
    }
    std::string containerName;
    if (!GetContainerNodeName(node, parent, &containerName)) {
        m_host.EditorLog("CKorvexWebCsat(Add): get container node failed!");
        return E_FAIL;
    }
    // Falls back to the parent itself when no container name applies.
    CComPtr<IXMLDOMNode> container = parent;
    if (!containerName.empty()) {
        CComPtr<IXMLDOMNode> found;
        // An existing container is reused; otherwise one is made and appended as the parent's last
        // child.
        if (parent->selectSingleNode(containerName, &found) == S_OK) {
            container = found;
        } else {
            if (FAILED(doc->createElement(containerName, &found))) {
                m_host.EditorLog("CKorvexWebCsat(Add): create node failed!");
                return E_FAIL;
            }
            HRESULT hr = parent->appendChild(found, nullptr);
            if (FAILED(hr)) {
                m_host.EditorLog("CKorvexWebCsat(Add): append node failed!");
                return hr;
            }
            container = found;
        }
    }
    if (childIndex == ZORCAST_ID_FIRST || childIndex == ZORCAST_ID_LAST) {
        CComPtr<IXMLDOMNode> first;
        if (childIndex == ZORCAST_ID_FIRST) container->get_firstChild(&first);
        // For FIRST, a container without children gives a null first child, and insertBefore with
        // null appends; for LAST the reference is always null.
        return container->insertBefore(node, first, nullptr);
    }
    CComPtr<IXMLDOMNodeList> children;
    if (FAILED(container->get_childNodes(&children))) {
        m_host.EditorLog("CKorvexWebCsat(Add): get child failed!");
        return E_FAIL;
    }
    CComPtr<IXMLDOMNode> before;
    if (children->get_item(childIndex, &before) != S_OK) {
        m_host.EditorLog("CKorvexWebCsat(Add): get item failed!");
        return E_INVALIDARG;
    }
    return container->insertBefore(node, before, nullptr);
}

// Returns S_FALSE for an empty list and S_OK once every node has been removed. The first failure
// stops the loop, and nodes removed before it stay removed.
HRESULT CPbpWebCastEditor::RemoveAll(IXMLDOMNodeList* nodes) {
    long n = 0;
    nodes->get_length(&n);
    if (n == 0) return S_FALSE;
    for (long i = 0; i < n; ++i) {
        CComPtr<IXMLDOMNode> node, parent;
        if (nodes->get_item(i, &node) != S_OK) {
            m_host.EditorLog("CKorvexWebCsat(Delete): select node failed!");
            return E_INVALIDARG;
        }
        // A node inside one removed before has left the tree with it.
        if (node->get_parentNode(&parent) != S_OK) {
            m_host.EditorLog("CKorvexWebCsat(Delete): get parent node failed!");
            return E_FAIL;
        }
        parent->removeChild(node, nullptr);
    }
    return S_OK;
}

HRESULT CPbpWebCastEditor::Delete(IXMLDOMDocument2* doc, long id) {
    // ZORCAST_ID_ROOT empties both trees through the host.
    if (id == ZORCAST_ID_ROOT) return m_host.ClearBothTrees(doc) ? S_OK : E_FAIL;
    CComPtr<IXMLDOMNode> pbp;
    // The PlayByPlay tree must exist, even though the removal below also covers PlayByPlayCstv.
    if (SelectTree(doc, "PlayByPlay", &pbp) != S_OK) {
        m_host.EditorLog("CKorvexWebCsat(Delete): select pbp node failed!");
        return E_FAIL;
    }
    return RemoveFromTrees(doc, id);
}

// Removes the nodes with the id from both play-by-play trees; the season
// rows elsewhere in the document are never touched, whatever columns they
// have.
HRESULT CPbpWebCastEditor::RemoveFromTrees(IXMLDOMDocument2* doc, long id) {
    // Stays S_FALSE when neither tree holds the ID; a tree missing from the document is skipped.
    HRESULT result = S_FALSE;
    for (const char* name : {"PlayByPlay", "PlayByPlayCstv"}) {
        CComPtr<IXMLDOMNode> tree;
        CComPtr<IXMLDOMNodeList> nodes;
        if (SelectTree(doc, name, &tree) != S_OK) continue;
        // Searching from the tree node keeps the match inside this tree.
        if (FAILED(tree->selectNodes("." + MakePbpDelSearchString(id), &nodes))) return E_FAIL;
        HRESULT hr = RemoveAll(nodes);
        if (FAILED(hr)) return hr;
        if (hr == S_OK) result = S_OK;
    }
    return result;
}

HRESULT CPbpWebCastEditor::DeleteCstvPbpNodes(IXMLDOMDocument2* doc, long id, const std::string& rootName) {
    if (id == ZORCAST_ID_ROOT) return m_host.ClearBothTrees(doc) ? S_OK : E_FAIL;
    // The name is checked as an XML name before it goes into an XPath expression. An empty name
    // means "plays".
    const std::string root = rootName.empty() ? "plays" : rootName;
    if (!IsValidXmlName(root)) return E_INVALIDARG;
    CComPtr<IXMLDOMNode> cstv, top;
    // Finding the root element only gates the call; the removal then covers both trees, not just
    // that element.
    if (SelectTree(doc, "PlayByPlayCstv", &cstv) != S_OK || cstv->selectSingleNode(root, &top) != S_OK) {
        m_host.EditorLog("CKorvexWebCsat(Delete): select node failed!");
        return E_FAIL;
    }
    return RemoveFromTrees(doc, id);
}

// Serialises only the PlayByPlay tree, not the rest of the document.
HRESULT CPbpWebCastEditor::GetXML(IXMLDOMDocument2* doc, std::string& xml) {
    CComPtr<IXMLDOMNode> pbp;
    if (SelectTree(doc, "PlayByPlay", &pbp) != S_OK) {
        m_host.EditorLog("CKorvexWebCsat(GetXML): select node failed!");
        return E_FAIL;
    }
    return pbp->get_xml(&xml);
}

HRESULT CPbpWebCastEditor::ParseForSetXML(const std::string& xml, CComPtr<IXMLDOMNode>& playByPlay) {
    CComPtr<IXMLDOMDocument2> loaded;
    if (FAILED(CreateXmlDocument(&loaded))) {
        m_host.EditorLog("CKorvexWebCsat(SetXML): create doc failed!");
        return S_OK;
    }
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Text that is not well-formed, or that declares a DTD, is rejected here.
    if (loaded->loadXML(xml, &ok) != S_OK || !ok) {
        m_host.EditorLog("CKorvexWebCsat(SetXML): load xml failed!");
        return E_INVALIDARG;
    }
    // Takes the first PlayByPlay element anywhere in the loaded text.
    if (loaded->selectSingleNode("//PlayByPlay", &playByPlay) != S_OK) {
        m_host.EditorLog("CKorvexWebCsat(SetXML): select node failed!");
        return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT CPbpWebCastEditor::ReplacePlayByPlay(IXMLDOMDocument2* doc, IXMLDOMNode* playByPlay) {
    CComPtr<IXMLDOMNode> current, parent;
    if (SelectTree(doc, "PlayByPlay", &current) != S_OK || current->get_parentNode(&parent) != S_OK) {
        m_host.EditorLog("CKorvexWebCsat(SetXML): select node failed!");
        return E_FAIL;
    }
    // Replacing in place keeps the tree at the same position among its parent's children.
    return parent->replaceChild(playByPlay, current, nullptr);
}

int CPbpWebCastEditor::MakePbpCstvSearchString(IXMLDOMDocument2* doc, const std::string& root, long parent,
                                               const std::string* sibling, std::string* path) {
    if (!doc || !path) return 0;
    if (!root.empty() && !IsValidXmlName(root)) return 0;
    long rootId = 0;
    CComPtr<IXMLDOMNode> idAttr, cstv;
    if (!root.empty() && SelectTree(doc, "PlayByPlayCstv", &cstv) == S_OK &&
        cstv->selectSingleNode(".//" + root + "/@ID", &idAttr) == S_OK) {
        std::string text;
        idAttr->get_text(&text);
        long long v = 0;
        if (ParseWholeInteger(text, v)) rootId = static_cast<long>(v);
    }
    *path = root.empty() ? std::string() : "//" + root;
    // A parent that is not the root narrows the search to that ID; the sibling must then be its
    // direct child.
    if (parent != rootId) *path += "//*[@ID = '" + std::to_string(parent) + "']";
    if (sibling) *path += std::string(parent == rootId ? "//*[@" : "/*[@") + "ID = '" + *sibling + "']";
    return 1;
}

HRESULT CPbpWebCastEditor::PbpAddXml(IXMLDOMDocument2* doc, const std::string& root, long parent, long sibling,
                                     IXMLDOMNode* node) {
    // The paths are looked up inside "PlayByPlayCstv" only.
    CComPtr<IXMLDOMNode> cstv, parentNode;
    if (SelectTree(doc, "PlayByPlayCstv", &cstv) != S_OK) {
        m_host.EditorLog("CKorvexWebCsat(Add): select node failed!");
        return E_FAIL;
    }
    // Parent 0 means the PlayByPlayCstv element itself.
    if (parent == 0) {
        parentNode = cstv;
    } else {
        std::string path;
        if (!MakePbpCstvSearchString(doc, root, parent, nullptr, &path)) return E_INVALIDARG;
        if (cstv->selectSingleNode("." + path, &parentNode) != S_OK) {
            m_host.EditorLog("CKorvexWebCsat(Add): select node failed!");
            return E_INVALIDARG;
        }
    }
    CComPtr<IXMLDOMNode> before;
    // A sibling of 0 or below, or one not found, leaves before null, so the node is appended.
    if (sibling > 0) {
        const std::string siblingText = std::to_string(sibling);
        std::string path;
        if (MakePbpCstvSearchString(doc, root, parent, &siblingText, &path))
            cstv->selectSingleNode("." + path, &before);
    }
    HRESULT hr = parentNode->insertBefore(node, before, nullptr);
    // A sibling found elsewhere than under the parent cannot take the node
    // before it: the node goes to the end, as when no sibling is found.
    if (hr == E_INVALIDARG && before) hr = parentNode->insertBefore(node, nullptr, nullptr);
    if (FAILED(hr)) m_host.EditorLog("CKorvexWebCsat(Add): append node failed!");
    return hr;
}

// Needs a /Webcast top element. Any existing tree of that name is removed, and an empty one is
// appended as Webcast's last child, so the tree's position among its siblings can change. A tree
// that is absent is not an error. Returns 1, or 0 on failure.
int CPbpWebCastEditor::ClearPlayByPlay(IXMLDOMDocument2* doc, const std::string& treeName) {
    CComPtr<IXMLDOMNode> webcast, tree, parent, fresh;
    if (doc->selectSingleNode("/Webcast", &webcast) != S_OK) {
        m_host.EditorLog("CKorvexWebCsat(ClearPlayByPlay): selectSingleNode failed!");
        return 0;
    }
    // S_FALSE with a null tree means nothing to remove; only a failed selection ends the call.
    if (FAILED(doc->selectSingleNode("/Webcast/" + treeName, &tree))) {
        m_host.EditorLog("CKorvexWebCsat(ClearPlayByPlay): selectSingleNode failed!");
        return 0;
    }
    if (tree) {
        if (tree->get_parentNode(&parent) != S_OK) {
            m_host.EditorLog("CKorvexWebCsat(ClearPlayByPlay): get parnet node failed!");
            return 0;
        }
        if (FAILED(parent->removeChild(tree, nullptr))) {
            m_host.EditorLog("CKorvexWebCsat(ClearPlayByPlay): remove child failed!");
            return 0;
        }
    }
    if (FAILED(doc->createElement(treeName, &fresh)) || FAILED(webcast->appendChild(fresh, nullptr))) return 0;
    return 1;
}
