/*
 * Holds the one installed webcast client, which GKorvexWebCast sets and hands out, and gives the
 * defaults clients share: ordered node attributes, node building, and number options sent as text.
 */
#include "Korvex/core/pbp/KorvexWebCastClient.h"

#include "Platform/Format.h"

namespace {

// Not owned; nullptr while no webcast is configured.
CKorvexWebCast* g_webCast = nullptr;

}  // namespace

void CKorvexXmlNode::SetAttribute(const std::string& name, const std::string& value) {
    // A repeated name overwrites in place, so names stay unique and keep the order they were first
    // set in.
    for (auto& attribute : m_attributes) {
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    }
    m_attributes.emplace_back(name, value);
}

const std::string* CKorvexXmlNode::GetAttribute(const std::string& name) const {
    for (const auto& attribute : m_attributes)
        if (attribute.first == name) return &attribute.second;
    return nullptr;
}

// For example, 7 is sent as "7".
int CKorvexWebCast::SetOption(const std::string& name, long value) { return SetOption(name, Format("%ld", value)); }

int CKorvexWebCast::CreateXmlNodeForWebcast(const std::string& name, const std::string& text, uint32_t id,
                                            std::unique_ptr<CKorvexXmlNode>& node) {
    // Cleared first, so a return of 0 always leaves node empty.
    node.reset();
    if (name.empty()) return 0;
    node = std::make_unique<CKorvexXmlNode>(name);
    // For example, id 42 gives ID="42".
    if (id != 0) node->SetAttribute(kIdAttribute, Format("%u", static_cast<unsigned>(id)));
    node->SetText(text);
    return 1;
}

CKorvexWebCast* GKorvexWebCast::GetWebCast() { return g_webCast; }

void GKorvexWebCast::SetWebCast(CKorvexWebCast* client) { g_webCast = client; }
