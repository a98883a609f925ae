#include "Korvex/core/webcast/clients/KorvexWebCastEngineClient.h"

#include <set>
#include <vector>

#include "Common/Lib/PbpEditor.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KorvexRules.h"
#include "Platform/UIService.h"

namespace {

constexpr const char* kGameElement = "game";
// The webcast option that names the game being played.
constexpr const char* kCurrentGameOption = "CurPeriod";
// The webcast option that names the serving side: "H" or "V".
constexpr const char* kServingOption = "CurPoss";

uint32_t NodeId(const CKorvexXmlNode& node) {
    const std::string* id = node.GetAttribute(CKorvexWebCast::kIdAttribute);
    if (!id || id->empty() || id->size() > 10) return 0;
    unsigned long long value = 0;
    for (char c : *id) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + unsigned(c - '0');
    }
    return value <= UINT32_MAX ? static_cast<uint32_t>(value) : 0;
}

long TeamOf(const IKorvexEditableObject& obj) {
    if (auto* event = dynamic_cast<const CKorvexEvent*>(&obj)) return static_cast<long>(event->GetTeamid());
    if (auto* play = dynamic_cast<const CKorvexSegment*>(&obj)) return static_cast<long>(play->GetTMID());
    return 0;
}

const IKorvexEditableObject* AsObject(const IZorLibEditableObject* obj) {
    return static_cast<const IKorvexEditableObject*>(obj);
}

std::function<void()>& NodeHandedHook() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

CKorvexWebCastEngineClient::~CKorvexWebCastEngineClient() {
    // A derived client closes in its own destructor (closing needs its
    // engine); the client is never left installed.
    if (GKorvexWebCast::GetWebCast() == this) GKorvexWebCast::SetWebCast(nullptr);
}

void CKorvexWebCastEngineClient::Tell(const std::string& text) {
    GetUIService().MessageBox(text, "Webcast", MB_OK | MB_ICONWARNING);
}

CKorvexCompetition* CKorvexWebCastEngineClient::OpenMatch() {
    CKorvexPlaybyPlayMediator* mediator = GKorvexPlaybyPlayMediatorClient::GetMediator();
    CKorvexPbpDoc* doc = mediator ? mediator->GetDocument() : nullptr;
    return doc ? doc->GetCompetition() : nullptr;
}

bool CKorvexWebCastEngineClient::MakeEngineNode(const CKorvexXmlNode& node, CComPtr<IXMLDOMNode>& element) {
    if (!m_nodes && FAILED(CreateXmlDocument(&m_nodes))) return false;
    if (FAILED(m_nodes->createElement(node.GetName(), &element))) return false;
    for (const auto& attribute : node.GetAttributes())
        if (FAILED(element->setAttribute(attribute.first, attribute.second))) return false;
    return node.GetText().empty() || SUCCEEDED(element->put_text(node.GetText()));
}

void CKorvexWebCastEngineClient::Forget() {
    m_mirrored.clear();
    m_cstv.clear();
    m_gameNumbers.clear();
    m_cstvRoot = 0;
}

void CKorvexWebCastEngineClient::SetNodeHandedHook(std::function<void()> hook) { NodeHandedHook() = std::move(hook); }

// ---- Life ----

int CKorvexWebCastEngineClient::Open() {
    if (m_open) return 1;
    std::string why;
    if (!EngineLoad(why)) {
        Tell("The webcast could not be opened, and nothing will be sent.\n" + why);
        return 0;
    }
    m_open = true;
    m_running = false;
    Forget();
    m_handedMatch.reset();
    HandOpenMatch();
    // The engine keeps its options with its settings: the game it was last
    // told may be another match's.
    TellCurrentGame(true);
    GKorvexWebCast::SetWebCast(this);
    return 1;
}

bool CKorvexWebCastEngineClient::HandOpenMatch() {
    // The client may have been opened (for its settings) before this match
    // or its season was: the engine reads the one now open.
    const std::string& season = GKorvexActiveCompClient::GetOpenSeason();
    const std::pair<std::string, unsigned long> match{
        season.empty() ? std::string() : GKorvexNameGenerator::GetSeasonDBPath(season),
        GKorvexActiveCompClient::GetOpenCompIDValue()};
    if (m_handedMatch == match) return false;
    EngineSetMatch(match.first, match.second);
    m_handedMatch = match;
    return true;
}

void CKorvexWebCastEngineClient::Close() {
    if (!m_open) return;
    // An upload on its way ends before its engine goes.
    JoinFinalUpload();
    if (GKorvexWebCast::GetWebCast() == this) GKorvexWebCast::SetWebCast(nullptr);
    if (m_running) EngineStop();
    m_running = false;
    std::string why;
    const bool saved = EngineRelease(why);
    m_open = false;
    // A hand-over still under way has no engine left to end it in.
    m_engineHandOver = false;
    m_nodes.Release();
    Forget();
    if (!saved) Tell("The webcast settings could not be saved.\n" + why);
}

int CKorvexWebCastEngineClient::Start(const std::function<void()>& tell) {
    if (!m_open && !Open()) return 0;
    if (!EngineHasOutput()) {
        Tell(
            "No webcast output is switched on, so the webcast was not started: nothing would be sent.\n"
            "Choose where it goes in Webcast > Webcast Settings.");
        return 0;
    }
    HandOpenMatch();
    std::string why;
    {
        // The engine's first pass follows its start at once, while the match
        // is handed to it after: the pass waits for the whole of it.
        CKorvexWebCastHandOver handOver(*this);
        if (EngineStart(why)) {
            m_running = true;
            // The engine began with empty trees.
            Forget();
            PublishMatch();
            TellCurrentGame(true);
            TellServingTeam();
            if (m_rules) m_rules->SetWebCastOptions();
            if (tell) tell();
            return 1;
        }
    }
    Close();
    Tell("The webcast could not be started, and nothing will be sent." + (why.empty() ? "" : "\n" + why));
    return 0;
}

int CKorvexWebCastEngineClient::Stop() {
    if (!m_open) return 0;
    m_running = false;
    if (EngineStop()) return 1;
    Tell("The webcast did not stop cleanly.");
    return 0;
}

int CKorvexWebCastEngineClient::FinalUpload() { return BeginFinalUpload() ? EndFinalUpload() : 0; }

int CKorvexWebCastEngineClient::BeginFinalUpload() {
    if (!m_open || m_upload.joinable()) return 0;
    if (HandOpenMatch()) {
        TellCurrentGame(true);
        TellServingTeam();
    }
    m_uploadCancelled = false;
    m_runningBeforeUpload = m_running;
    m_uploadBusy = true;
    m_upload = std::thread([this] {
        m_uploadDelivered = EngineFinalUpload();
        m_uploadBusy = false;
    });
    return 1;
}

bool CKorvexWebCastEngineClient::FinalUploadBusy() const { return m_uploadBusy; }

void CKorvexWebCastEngineClient::CancelFinalUpload() {
    if (!m_uploadBusy || m_uploadCancelled) return;
    m_uploadCancelled = true;
    EngineCancelFinalUpload();
}

void CKorvexWebCastEngineClient::JoinFinalUpload() {
    if (m_upload.joinable()) m_upload.join();
    EngineCancelDone();
}

int CKorvexWebCastEngineClient::EndFinalUpload() {
    if (!m_upload.joinable()) return 0;
    JoinFinalUpload();
    if (m_uploadCancelled) {
        // The engine stopped to end the upload: a live cast goes on.
        m_running = false;
        if (m_runningBeforeUpload) Start();
        return 0;
    }
    if (m_uploadDelivered) return 1;
    // Said once, with the last failure in full; the log holds every one.
    std::string upload, errorTime, error;
    EngineUploadStatus(upload, errorTime, error);
    Tell("The final upload did not reach every webcast output; the webcast log says which ones failed." +
         (error.empty() ? std::string() : "\nThe last failure: " + error));
    return 0;
}

bool CKorvexWebCastEngineClient::IsRunning() { return m_open && EngineRunning(); }

bool CKorvexWebCastEngineClient::GetUploadStatus(std::string& lastUpload, std::string& lastErrorTime,
                                                 std::string& lastError) {
    lastUpload.clear();
    lastErrorTime.clear();
    lastError.clear();
    return m_open && EngineUploadStatus(lastUpload, lastErrorTime, lastError);
}

// ---- Options and the plays' nodes ----

int CKorvexWebCastEngineClient::SetOption(const std::string& name, const std::string& value) {
    if (!m_open || !EngineSetOption(name, value)) return 0;
    if (name == kCurrentGameOption) m_toldGame = value;
    return 1;
}

int CKorvexWebCastEngineClient::SetOption(const std::string& name, long value) {
    if (!m_open || !EngineSetOption(name, value)) return 0;
    if (name == kCurrentGameOption) m_toldGame = std::to_string(value);
    return 1;
}

void CKorvexWebCastEngineClient::TellCurrentGame(bool always) {
    // A match kept as box-score totals has no games of play-by-play: its
    // screen names the open game (and tells the webcast as it changes).
    CKorvexPlaybyPlayMediator* mediator = GKorvexPlaybyPlayMediatorClient::GetMediator();
    CKorvexPeriod* current = mediator && OpenMatch() ? mediator->GetCurrentPeriod() : nullptr;
    const int game = current ? current->GetPeriodNum() : GKorvexActiveCompClient::GetOpenPeriod();
    const std::string told = game > 0 ? std::to_string(game) : std::string();
    if ((always || told != m_toldGame) && EngineSetOption(kCurrentGameOption, told)) m_toldGame = told;
}

void CKorvexWebCastEngineClient::TellServingTeam() {
    // The line score tells the engine who serves only as it changes, and the
    // engine keeps its options with its settings: a cast started once the
    // match is under way (or after another match) starts from the serve the
    // line score marks now.
    if (!OpenMatch()) return;
    const TTmID serving = GActiveTeam::GetActiveTMID();
    EngineSetOption(kServingOption, !serving.IsValid()                      ? std::string()
                                    : serving == GActiveTeam::GetHomeTMID() ? std::string("H")
                                                                            : std::string("V"));
}

int CKorvexWebCastEngineClient::PbpAddXml(const std::string& root, uint32_t parentId, uint32_t siblingId,
                                          std::unique_ptr<CKorvexXmlNode> node) {
    if (!m_open || !node) return 0;
    if (root != kPbpRoot || parentId == 0) return EnginePbpAddXml(root, parentId, siblingId, *node) ? 1 : 0;
    CKorvexCompetition* match = OpenMatch();
    if (!match || !EnsureCstvRoot(*match)) return 0;
    uint32_t sibling = siblingId;
    if (parentId != m_cstvRoot) {
        if (!EnsureCstvGame(*match, parentId)) return 0;
        // The next play may have no node of its own: the node goes before
        // the first later one that has, so the game keeps the match's order.
        sibling = PresentSibling(*match, parentId, siblingId);
    }
    if (!EnginePbpAddXml(root, parentId, sibling, *node)) return 0;
    if (const uint32_t id = NodeId(*node)) m_cstv[id] = parentId;
    if (NodeHandedHook()) NodeHandedHook()();
    return 1;
}

int CKorvexWebCastEngineClient::DeleteCstvPbpNodes(uint32_t id, const std::string& root) {
    // Nothing of the id in the tree: nothing to remove (and the engine's
    // search would also take the play-by-play tree's node of the id).
    if (!m_open || (!m_cstv.count(id) && (id == 0 || id != m_cstvRoot))) return 0;
    if (!EngineDeleteCstvPbpNodes(id, root)) return 0;
    Gone(id);
    return 1;
}

bool CKorvexWebCastEngineClient::EnsureCstvRoot(CKorvexCompetition& match) {
    if (m_cstvRoot) return true;
    const uint32_t id = match.GetWebCastID();
    CKorvexXmlNode plays(kPbpRoot);
    plays.SetAttribute(kIdAttribute, std::to_string(id));
    if (!EnginePbpAddXml(kPbpRoot, 0, 0, plays)) return false;
    m_cstvRoot = id;
    return true;
}

bool CKorvexWebCastEngineClient::EnsureCstvGame(CKorvexCompetition& match, uint32_t gameId) {
    if (m_cstv.count(gameId)) return true;
    CKorvexPeriod* game = match.GetHeadPeriod();
    while (game && game->GetWebCastID() != gameId) game = game->GetNextPeriod();
    if (!game) return false;
    // Games keep their order: before the first later game already there.
    uint32_t before = 0;
    for (CKorvexPeriod* later = game->GetNextPeriod(); later && !before; later = later->GetNextPeriod())
        if (m_cstv.count(later->GetWebCastID())) before = later->GetWebCastID();
    CKorvexXmlNode element(kGameElement);
    element.SetAttribute(kIdAttribute, std::to_string(gameId));
    element.SetAttribute("number", std::to_string(game->GetPeriodNum()));
    if (!EnginePbpAddXml(kPbpRoot, m_cstvRoot, before, element)) return false;
    m_cstv[gameId] = m_cstvRoot;
    m_gameNumbers[gameId] = game->GetPeriodNum();
    return true;
}

uint32_t CKorvexWebCastEngineClient::PresentSibling(CKorvexCompetition& match, uint32_t gameId,
                                                    uint32_t siblingId) const {
    if (siblingId == 0) return 0;
    CKorvexPeriod* game = match.GetHeadPeriod();
    while (game && game->GetWebCastID() != gameId) game = game->GetNextPeriod();
    bool from = false;
    for (CKorvexEvent* e = game ? game->GetHeadEvent() : nullptr; e; e = e->GetNextEvent()) {
        for (CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment()) {
            from = from || p->GetWebCastID() == siblingId;
            if (!from) continue;
            auto it = m_cstv.find(p->GetWebCastID());
            if (it != m_cstv.end() && it->second == gameId) return it->first;
        }
    }
    return 0;
}

// ---- The match's own tree ----

void CKorvexWebCastEngineClient::ObjectPublished(const IKorvexEditableObject& obj) {
    if (!m_open) return;
    const bool fresh = !m_mirrored.count(obj.GetWebCastID());
    Mirror(obj);
    if (auto* event = dynamic_cast<const CKorvexEvent*>(&obj); event && fresh) PublishPlaysAfter(event);
    // A game begun (or the match's first) moves the current game.
    TellCurrentGame(false);
}

void CKorvexWebCastEngineClient::ObjectWithdrawn(const IKorvexEditableObject& obj) {
    if (!m_open) return;
    const uint32_t id = obj.GetWebCastID();
    if (m_mirrored.count(id)) EngineDelete(id);
    Gone(id);
    if (obj.IsKindOf(RUNTIME_CLASS(CKorvexPeriod)))
        Renumber();
    else if (obj.IsKindOf(RUNTIME_CLASS(CKorvexEvent)))
        PublishPlaysAfter(nullptr);
    TellCurrentGame(false);
}

void CKorvexWebCastEngineClient::PublishPlaysAfter(const CKorvexEvent* event) {
    // No play has handed a node yet: none can be out of place.
    CKorvexCompetition* match = OpenMatch();
    if (!match || !m_cstvRoot) return;
    const CKorvexPeriod* game = event ? event->GetPeriod() : match->GetHeadPeriod();
    const CKorvexEvent* e = event ? event->GetNextEvent() : game ? game->GetHeadEvent() : nullptr;
    while (game) {
        for (; e; e = e->GetNextEvent())
            for (const CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment())
                p->GetWebCastStringXml(this);
        game = game->GetNextPeriod();
        e = game ? game->GetHeadEvent() : nullptr;
    }
}

void CKorvexWebCastEngineClient::Renumber() {
    CKorvexCompetition* match = OpenMatch();
    if (!match) return;
    for (CKorvexPeriod* game = match->GetHeadPeriod(); game; game = game->GetNextPeriod()) {
        const uint32_t id = game->GetWebCastID();
        const auto number = m_gameNumbers.find(id);
        // The engine edits no node of the play nodes' tree in place: the
        // game's element goes (and with it, as the engine removes an id from
        // both trees, the game in the match's tree), and the plays hand
        // their nodes again under a new one.
        const bool renew = m_cstv.count(id) && number != m_gameNumbers.end() &&
                           number->second != game->GetPeriodNum() && EngineDeleteCstvPbpNodes(id, kPbpRoot);
        if (renew) Gone(id);
        // Its caption names its number.
        Mirror(*game);
        if (!renew) continue;
        for (CKorvexEvent* e = game->GetHeadEvent(); e; e = e->GetNextEvent())
            for (CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment()) p->GetWebCastStringXml(this);
    }
}

bool CKorvexWebCastEngineClient::Mirror(const IKorvexEditableObject& obj) {
    std::vector<const IKorvexEditableObject*> above;
    for (const IZorLibEditableObject* o = obj.GetParent(); o; o = o->GetParent()) above.push_back(AsObject(o));
    for (auto it = above.rbegin(); it != above.rend(); ++it)
        if (!m_mirrored.count((*it)->GetWebCastID()) && !MirrorOne(**it)) return false;
    const bool fresh = !m_mirrored.count(obj.GetWebCastID());
    if (!MirrorOne(obj)) return false;
    if (!fresh) return true;
    // What came with a new object.
    std::vector<const IZorLibEditableObject*> pending;
    for (const IZorLibEditableObject* c = obj.GetLastChild(); c; c = c->GetPrev()) pending.push_back(c);
    while (!pending.empty()) {
        const IZorLibEditableObject* o = pending.back();
        pending.pop_back();
        if (!m_mirrored.count(AsObject(o)->GetWebCastID()) && !MirrorOne(*AsObject(o))) return false;
        for (const IZorLibEditableObject* c = o->GetLastChild(); c; c = c->GetPrev()) pending.push_back(c);
    }
    return true;
}

bool CKorvexWebCastEngineClient::MirrorOne(const IKorvexEditableObject& obj) {
    const uint32_t id = obj.GetWebCastID();
    const IZorLibEditableObject* parent = obj.GetParent();
    const uint32_t parentId = parent ? AsObject(parent)->GetWebCastID() : 0;
    long index = ZORCAST_ID_LAST;
    if (parent) {
        // Before the first later sibling already in the tree.
        long before = 0;
        bool seen = false;
        for (const IZorLibEditableObject* s = parent->GetFirstChild(); s; s = s->GetNext()) {
            if (s == &obj) {
                seen = true;
                continue;
            }
            if (!m_mirrored.count(AsObject(s)->GetWebCastID())) continue;
            if (!seen) {
                ++before;
            } else {
                index = before;
                break;
            }
        }
    }
    if (!EngineAdd(parent ? static_cast<long>(parentId) : ZORCAST_ID_ROOT, index, id, TeamOf(obj), obj.GetPlayText()))
        return false;
    m_mirrored[id] = parentId;
    return true;
}

void CKorvexWebCastEngineClient::PublishMatch() {
    CKorvexCompetition* match = OpenMatch();
    if (!match) return;
    Mirror(*match);
    // Then each object's own nodes, in the match's order: each goes last in
    // its game.
    std::vector<const IZorLibEditableObject*> pending{match};
    while (!pending.empty()) {
        const IKorvexEditableObject* obj = AsObject(pending.back());
        pending.pop_back();
        obj->GetWebCastStringXml(this);
        for (const IZorLibEditableObject* c = obj->GetLastChild(); c; c = c->GetPrev()) pending.push_back(c);
    }
}

void CKorvexWebCastEngineClient::PublishAgain() {
    // Nothing handed yet: the next start publishes the match.
    if (!m_open || (m_mirrored.empty() && !m_cstvRoot)) return;
    CKorvexCompetition* match = OpenMatch();
    if (!match) return;
    // The match's id is the top of both trees: the engine removes an id
    // from both, so one removal empties them.
    const uint32_t top = match->GetWebCastID();
    // No output goes out between the removal and the last node handed again.
    CKorvexWebCastHandOver handOver(*this);
    if (m_mirrored.count(top))
        EngineDelete(top);
    else if (m_cstvRoot)
        EngineDeleteCstvPbpNodes(m_cstvRoot, kPbpRoot);
    Forget();
    PublishMatch();
}

void CKorvexWebCastEngineClient::BeginHandOver() {
    // The engine brackets the outermost hand-over only.
    if (m_handOvers++ == 0 && m_open) {
        EngineBeginHandOver();
        m_engineHandOver = true;
    }
}

void CKorvexWebCastEngineClient::EndHandOver() {
    if (m_handOvers == 0 || --m_handOvers > 0 || !m_engineHandOver) return;
    m_engineHandOver = false;
    EngineEndHandOver();
}

void CKorvexWebCastEngineClient::Gone(uint32_t id) {
    std::set<uint32_t> gone{id};
    for (bool more = true; more;) {
        more = false;
        for (auto* tree : {&m_mirrored, &m_cstv})
            for (const auto& [child, parent] : *tree)
                if (gone.count(parent) && gone.insert(child).second) more = true;
    }
    for (uint32_t g : gone) {
        m_mirrored.erase(g);
        m_cstv.erase(g);
        m_gameNumbers.erase(g);
    }
    if (gone.count(m_cstvRoot)) m_cstvRoot = 0;
}
