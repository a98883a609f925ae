#pragma once
// The program's side of a live webcast when an engine runs it: what the
// client of either engine does alike. It installs itself as the webcast
// client (GKorvexWebCast) while open, hands the engine the open season and
// match, options and play-by-play nodes, and keeps the webcast's two
// play-by-play trees in step with the match:
//   - "PlayByPlayCstv" takes the nodes the plays publish, under one root
//     "plays" (whose "ID" is the match's id) and one "game" element per
//     game (its "ID" and "number"), made before the game's first node;
//   - "PlayByPlay" mirrors the match itself: the match as Competition, each
//     game as Period, then Event and Segment, each with its display text.
// It also tells the engine the game being played (option "CurPeriod") as
// the match moves from game to game, so the webcast's status follows it.
// Both trees are emptied by the engine when the cast starts; the client
// then publishes the whole open match again.
//
// The engines differ only in how they are loaded and called: the server
// engine is a class of a library found through the user's class table,
// the library engine an exported class. A derived client implements the
// protected Engine* operations. User-interface thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "Common/Lib/XmlDom.h"
#include "Korvex/core/pbp/KorvexWebCastClient.h"

class CKorvexCompetition;
class CKorvexEvent;
class CKorvexRules;

class CKorvexWebCastEngineClient : public CKorvexWebCast {
public:
    ~CKorvexWebCastEngineClient() override;
    CKorvexWebCastEngineClient(const CKorvexWebCastEngineClient&) = delete;
    CKorvexWebCastEngineClient& operator=(const CKorvexWebCastEngineClient&) = delete;

    // Loads the engine with its saved settings, hands it the open season's
    // file and the open match, and installs this client. 1 on success (also
    // when already open); 0 after a message, with no client installed, so
    // the program sends nothing.
    int Open();
    // Stops the cast, saves the engine's settings, releases the engine and
    // unloads what can be; the client is no longer installed.
    void Close();
    bool IsOpen() const { return m_open; }

    // --- The Webcast menu. Each needs an open client.
    // Starts the cast of the match open now (the client may have been
    // opened before it): the engine empties both trees and the whole open
    // match is published again, then the rules' options, then what `tell`
    // tells it (the caller's own options); no output goes out before all of
    // it is handed. When the engine cannot start: a message, and the client
    // is closed. 1 on success.
    int Start(const std::function<void()>& tell = {});
    // Stops the cast; the client stays open. 1 on success.
    int Stop();
    // The last upload of every enabled output, waited for. 1 when all
    // arrived; 0 after a message.
    int FinalUpload();
    // The same off the user-interface thread, for a window that stays
    // responsive meanwhile (a stalled server keeps a transfer for its
    // time-outs): Begin starts it (1; 0 without an open client or while
    // one runs); Busy until it has ended; Cancel asks the engine to stop
    // sending and returns at once (the upload then ends within a second);
    // End, once it is not busy, gives 1 when every output arrived and
    // otherwise tells the user (not after a Cancel). A cast that was
    // running before a Cancel runs again after End.
    int BeginFinalUpload();
    bool FinalUploadBusy() const;
    void CancelFinalUpload();
    int EndFinalUpload();
    // Lets the user edit the engine's settings and saves them when
    // confirmed. 1 when they were changed and saved.
    virtual int EditSettings() = 0;
    bool IsRunning();
    // What the engine last reported of its uploads: the time of the last
    // delivered one, and the time and text of the last failure ("" for
    // none). False when the engine keeps no such record.
    bool GetUploadStatus(std::string& lastUpload, std::string& lastErrorTime, std::string& lastError);
    // Hands the whole open match again, both trees emptied first: the
    // names and abbreviations its nodes carry were edited since they went.
    void PublishAgain();
    // The rules that hand their options to the webcast after each start
    // (the sport's rules; not owned, may be null).
    void SetRules(CKorvexRules* rules) { m_rules = rules; }

    // --- CKorvexWebCast
    using CKorvexWebCast::SetOption;
    int SetOption(const std::string& name, const std::string& value) override;
    int SetOption(const std::string& name, long value) override;
    int PbpAddXml(const std::string& root, uint32_t parentId, uint32_t siblingId,
                  std::unique_ptr<CKorvexXmlNode> node) override;
    int DeleteCstvPbpNodes(uint32_t id, const std::string& root) override;
    void ObjectPublished(const IKorvexEditableObject& obj) override;
    void ObjectWithdrawn(const IKorvexEditableObject& obj) override;
    void BeginHandOver() override;
    void EndHandOver() override;

    // Tests: called after each node of the plays' tree the engine took
    // (user-interface thread); empty for none.
    static void SetNodeHandedHook(std::function<void()> hook);

protected:
    CKorvexWebCastEngineClient() = default;

    // The engine's own operations. Load: makes the engine and restores its
    // saved settings (false with the reason, nothing loaded). Release: saves
    // the settings (false with the reason) and lets the engine go; it is
    // gone either way.
    virtual bool EngineLoad(std::string& why) = 0;
    virtual bool EngineRelease(std::string& why) = 0;
    virtual bool EngineSetMatch(const std::string& seasonFile, unsigned long compId) = 0;
    virtual bool EngineStart(std::string& why) = 0;
    virtual bool EngineStop() = 0;
    // False when no output that sends during the cast is switched on (with
    // somewhere to go), so a start would send nothing.
    virtual bool EngineHasOutput() { return true; }
    // Brackets a hand-over of the match (its nodes and options, in many
    // calls): an engine that sends keeps its outputs from reading the
    // match meanwhile. Each begin is ended once; the client begins only
    // the outermost of nested hand-overs.
    virtual void EngineBeginHandOver() {}
    virtual void EngineEndHandOver() {}
    virtual bool EngineUploadStatus(std::string& lastUpload, std::string& lastErrorTime, std::string& lastError) {
        (void)lastUpload, (void)lastErrorTime, (void)lastError;
        return false;
    }
    virtual bool EngineRunning() = 0;
    // True when every enabled output delivered. Runs on a worker thread
    // while the user-interface thread may call the engine too.
    virtual bool EngineFinalUpload() = 0;
    // Makes a running EngineFinalUpload end soon, without waiting for it;
    // EngineCancelDone waits for what it started (after the upload ended).
    virtual void EngineCancelFinalUpload() {}
    virtual void EngineCancelDone() {}
    virtual bool EngineSetOption(const std::string& name, const std::string& value) = 0;
    virtual bool EngineSetOption(const std::string& name, long value) = 0;
    // The "PlayByPlay" tree: a node by id below a parent (ZORCAST_ID_ROOT
    // for the top) at a place among its siblings (ZORCAST_ID_LAST: last),
    // or edited when the id is there; removal by id.
    virtual bool EngineAdd(long parentId, long childIndex, long id, long teamId, const std::string& text) = 0;
    virtual bool EngineDelete(long id) = 0;
    // The "PlayByPlayCstv" tree.
    virtual bool EnginePbpAddXml(const std::string& root, long parentId, long siblingId,
                                 const CKorvexXmlNode& node) = 0;
    virtual bool EngineDeleteCstvPbpNodes(long id, const std::string& root) = 0;

    // Tells the user (caption "Webcast").
    static void Tell(const std::string& text);
    // The XML element the engine takes for a node (its name, attributes in
    // order and text); false when it cannot be made.
    bool MakeEngineNode(const CKorvexXmlNode& node, CComPtr<IXMLDOMNode>& element);

private:
    // The match being scored (the play-by-play screen's), or null.
    static CKorvexCompetition* OpenMatch();
    void Forget();
    void PublishMatch();
    // Mirrors an object (and the objects above it that are not yet there);
    // a new one brings what is below it.
    bool Mirror(const IKorvexEditableObject& obj);
    bool MirrorOne(const IKorvexEditableObject& obj);
    // Both trees lost the nodes of an id, and so what was below them.
    void Gone(uint32_t id);
    // After a game is removed the later ones have moved down a number:
    // their captions and their "game" elements follow.
    void Renumber();
    // An event placed before others, or taken out, moves each later event
    // a place, and a play's nodes may name its event's place in the match
    // (a reader groups a rally's plays by it): the plays after the event
    // (all of the match's, when the event is gone) hand theirs again. This
    // also gives the lineup's node to the play that now follows it.
    void PublishPlaysAfter(const CKorvexEvent* event);
    bool EnsureCstvRoot(CKorvexCompetition& match);
    bool EnsureCstvGame(CKorvexCompetition& match, uint32_t gameId);
    // The id before which a node goes: the first play from `siblingId` on
    // in the same game whose nodes are in the tree (0: at the end).
    uint32_t PresentSibling(CKorvexCompetition& match, uint32_t gameId, uint32_t siblingId) const;

    // Hands the engine the open season's file and match when they are not
    // the ones it was handed last; true when it did.
    bool HandOpenMatch();
    // Waits for a final upload still on its way (Close).
    void JoinFinalUpload();
    // Tells the engine the game being played when it changed (or always):
    // the play-by-play's current game, else the open game.
    void TellCurrentGame(bool always);
    // Tells the engine the side the line score marks as serving ("" before
    // any), when a match is open.
    void TellServingTeam();

    bool m_open = false;
    bool m_running = false;
    std::thread m_upload;
    std::atomic<bool> m_uploadBusy{false};
    std::atomic<bool> m_uploadDelivered{false};
    bool m_uploadCancelled = false;
    bool m_runningBeforeUpload = false;
    CKorvexRules* m_rules = nullptr;
    // What the engine's trees hold, by id: the parent's id (0 at the top).
    std::map<uint32_t, uint32_t> m_mirrored;
    std::map<uint32_t, uint32_t> m_cstv;
    uint32_t m_cstvRoot = 0;  // the id of "plays", 0 before it is made
    // The number each "game" element was made with, by the game's id.
    std::map<uint32_t, int> m_gameNumbers;
    std::string m_toldGame;  // the "CurPeriod" the engine was given last
    // Hand-overs under way, and whether the engine was told of them.
    int m_handOvers = 0;
    bool m_engineHandOver = false;
    // The season file and match the engine was handed last.
    std::optional<std::pair<std::string, unsigned long>> m_handedMatch;
    // Where the nodes handed to the engine are built.
    CComPtr<IXMLDOMDocument2> m_nodes;
};
