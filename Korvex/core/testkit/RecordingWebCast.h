#pragma once
// A webcast client for tests: records every option, node and removal handed
// to it, keeps the play-by-play as a flat list, and can be told to make no
// nodes. Installed for the life of a CWebCastScope.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Korvex/core/pbp/KorvexEditableObject.h"
#include "Korvex/core/pbp/KorvexWebCastClient.h"

class CRecordingWebCast : public CKorvexWebCast {
public:
    struct SAdded {
        std::string root;
        uint32_t parentId;
        uint32_t siblingId;
        CKorvexXmlNode node;
    };
    struct SDeleted {
        uint32_t id;
        std::string root;
    };

    using CKorvexWebCast::SetOption;
    int SetOption(const std::string& name, const std::string& value) override {
        options.emplace_back(name, value);
        return 1;
    }
    int CreateXmlNodeForWebcast(const std::string& name, const std::string& text, uint32_t id,
                                std::unique_ptr<CKorvexXmlNode>& node) override {
        ++nodesAsked;
        if (refuseNodes) {
            node.reset();
            return 0;
        }
        return CKorvexWebCast::CreateXmlNodeForWebcast(name, text, id, node);
    }
    int PbpAddXml(const std::string& root, uint32_t parentId, uint32_t siblingId,
                  std::unique_ptr<CKorvexXmlNode> node) override {
        if (!node) return 0;
        added.push_back({root, parentId, siblingId, *node});
        m_log.emplace_back(true, added.size() - 1);
        return 1;
    }
    int DeleteCstvPbpNodes(uint32_t id, const std::string& root) override {
        deleted.push_back({id, root});
        m_log.emplace_back(false, deleted.size() - 1);
        return 1;
    }
    void ObjectPublished(const IKorvexEditableObject& obj) override {
        published.push_back(obj.GetWebCastID());
        publishedAfterNodes.push_back(added.size());
    }
    void ObjectWithdrawn(const IKorvexEditableObject& obj) override { withdrawn.push_back(obj.GetWebCastID()); }

    // The nodes added and not removed since, in the order they were added.
    std::vector<CKorvexXmlNode> LiveNodes() const {
        std::vector<CKorvexXmlNode> live;
        for (const auto& a : LiveAdded()) live.push_back(a.node);
        return live;
    }
    // The same with where each was put.
    std::vector<SAdded> LiveAdded() const {
        std::vector<SAdded> live;
        for (const auto& event : m_log) {
            if (event.first) {
                live.push_back(added[event.second]);
            } else {
                const std::string id = std::to_string(deleted[event.second].id);
                std::erase_if(live, [&](const SAdded& a) {
                    const std::string* nid = a.node.GetAttribute(kIdAttribute);
                    return nid && *nid == id;
                });
            }
        }
        return live;
    }

    std::vector<std::pair<std::string, std::string>> options;
    std::vector<SAdded> added;
    std::vector<SDeleted> deleted;
    // The ids of the objects the editor said were placed or changed, and
    // removed; with each published one, how many nodes had been added then.
    std::vector<uint32_t> published, withdrawn;
    std::vector<size_t> publishedAfterNodes;
    int nodesAsked = 0;
    bool refuseNodes = false;

private:
    std::vector<std::pair<bool, size_t>> m_log;  // (added or deleted, index), in order
};

class CWebCastScope {
public:
    explicit CWebCastScope(CKorvexWebCast& client) { GKorvexWebCast::SetWebCast(&client); }
    ~CWebCastScope() { GKorvexWebCast::SetWebCast(nullptr); }
    CWebCastScope(const CWebCastScope&) = delete;
    CWebCastScope& operator=(const CWebCastScope&) = delete;
};
