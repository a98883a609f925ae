#pragma once
// The program's side of a live webcast: the client through which the match
// objects hand the webcast engine their options and play-by-play nodes. The
// engine itself lives outside the program; while no webcast is configured
// there is no client (GKorvexWebCast::GetWebCast gives nullptr) and nothing
// is sent. It lives with the play-by-play, whose objects publish through it;
// the real clients (Korvex/core/webcast/clients) implement it. User-interface
// thread.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// An XML element the client builds for the webcast's play-by-play: a name,
// attributes in the order they were first set, and text. The engine turns it
// into XML; it reads nothing of it but the attribute "ID".
class CKorvexXmlNode {
public:
    explicit CKorvexXmlNode(std::string name) : m_name(std::move(name)) {}

    const std::string& GetName() const { return m_name; }
    // Sets an attribute, replacing its value when it is there already.
    void SetAttribute(const std::string& name, const std::string& value);
    // The value of an attribute, or nullptr when the node does not carry it.
    const std::string* GetAttribute(const std::string& name) const;
    const std::vector<std::pair<std::string, std::string>>& GetAttributes() const { return m_attributes; }
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text) { m_text = text; }

private:
    std::string m_name;
    std::vector<std::pair<std::string, std::string>> m_attributes;
    std::string m_text;
};

class IKorvexEditableObject;

// The webcast client. Node ids are the ids of the match objects
// (IKorvexEditableObject::GetWebCastID): unique, never 0; 0 means none.
class CKorvexWebCast {
public:
    // The attribute that carries a node's id.
    static constexpr const char* kIdAttribute = "ID";
    // The root element of the play-by-play the match objects publish under.
    static constexpr const char* kPbpRoot = "plays";

    virtual ~CKorvexWebCast() = default;

    // Sets one of the webcast's options ("CurPoss", "xmlversion", ...).
    // 1 when the engine took it.
    virtual int SetOption(const std::string& name, const std::string& value) = 0;
    // A number; by default handed on as its decimal text.
    virtual int SetOption(const std::string& name, long value);

    // A new element for the play-by-play, not yet in the webcast: the name,
    // the text, and the id as its attribute "ID" (none for id 0). 1 with the
    // node in `node`; 0 with `node` empty when none can be made.
    virtual int CreateXmlNodeForWebcast(const std::string& name, const std::string& text, uint32_t id,
                                        std::unique_ptr<CKorvexXmlNode>& node);
    // Inserts a node into the webcast's play-by-play under the root element
    // `root`: below the node with the parent id (the top when 0), before the
    // node with the sibling id (at the end when 0 or not found). The client
    // owns the node from here on. 1 when inserted.
    virtual int PbpAddXml(const std::string& root, uint32_t parentId, uint32_t siblingId,
                          std::unique_ptr<CKorvexXmlNode> node) = 0;
    // Removes every node with the id from the play-by-play under `root`.
    // 1 when any was removed.
    virtual int DeleteCstvPbpNodes(uint32_t id, const std::string& root) = 0;

    // The play-by-play editor's notices: an object of the match was placed
    // or changed (called after the object handed over its own nodes), or
    // removed with everything below it (the object is out of the match but
    // not yet freed). Clients that show the match's play-by-play tree
    // follow them; by default nothing happens.
    virtual void ObjectPublished(const IKorvexEditableObject& obj) { (void)obj; }
    virtual void ObjectWithdrawn(const IKorvexEditableObject& obj) { (void)obj; }

    // Brackets a change that takes nodes out and hands them again in many
    // calls: a client whose engine sends keeps it from sending the match
    // half changed meanwhile. Each begin is ended once
    // (CKorvexWebCastHandOver does it); by default nothing happens.
    virtual void BeginHandOver() {}
    virtual void EndHandOver() {}
};

// A hand-over to a client for as long as it lives: ended however the
// change ends, a failure thrown out of it included.
class CKorvexWebCastHandOver {
public:
    explicit CKorvexWebCastHandOver(CKorvexWebCast& client) : m_client(client) { m_client.BeginHandOver(); }
    ~CKorvexWebCastHandOver() { m_client.EndHandOver(); }
    CKorvexWebCastHandOver(const CKorvexWebCastHandOver&) = delete;
    CKorvexWebCastHandOver& operator=(const CKorvexWebCastHandOver&) = delete;

private:
    CKorvexWebCast& m_client;
};

class GKorvexWebCast {
public:
    // The client while a webcast is configured, else nullptr.
    static CKorvexWebCast* GetWebCast();
    // Installs a client (not owned); nullptr removes it.
    static void SetWebCast(CKorvexWebCast* client);
};
