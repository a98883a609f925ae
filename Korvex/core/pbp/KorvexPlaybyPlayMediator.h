#pragma once
// The base of the play mediator: the one object through which plays,
// events and periods of the match being scored enter, change and leave the
// play-by-play document. It keeps the current period, event and play (where
// the next play goes), the screens it updates, the edits done (PeekAction)
// and the active team, and it runs the statistics side of removals, edits
// and the rebuild. The sport's mediator derives from it and overrides the
// virtual operations.
//
// Every operation that changes the match is one action (Write): one
// transaction on the open season that lands whole or not at all, the
// match's play-by-play file saved as part of it. When it is refused, the
// season, the match and the mediator are as they were, and the screens and
// the webcast hear nothing of it; when it lands, they hear of it after the
// commit. Without an open season an action is refused with a message.
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPbpIds.h"
#include "Korvex/core/pbp/ZorLibUndoableObjectAction.h"

class CKorvexDatabase;
class CKorvexEvent;
class CKorvexPbpEditor;
class CKorvexPeriod;
class CKorvexSegment;
class IKorvexEditableObject;
class IKorvexInGameList;
class IKorvexLineScore;
class IKorvexPbpEditor;
class IKorvexPbpTreeScreen;
class IKorvexPlayEntryPanel;
class IKorvexStatusBar;
class IKorvexTweetBar;

class CKorvexPlaybyPlayMediator : public IKorvexPbpDocObserver {
public:
    CKorvexPlaybyPlayMediator();
    ~CKorvexPlaybyPlayMediator() override;
    CKorvexPlaybyPlayMediator(const CKorvexPlaybyPlayMediator&) = delete;
    CKorvexPlaybyPlayMediator& operator=(const CKorvexPlaybyPlayMediator&) = delete;

    // The document being scored (not owned); the current pointers follow it.
    void SetDocument(CKorvexPbpDoc* doc);
    CKorvexPbpDoc* GetDocument() const { return m_doc; }
    IKorvexPbpEditor* GetEditor();

    // The screens (not owned; any may be null).
    void SetDialog(IKorvexPlayEntryPanel* panel) { m_panel = panel; }
    IKorvexPlayEntryPanel* GetDialog() const { return m_panel; }
    void SetGameScore(IKorvexLineScore* lineScore) { m_lineScore = lineScore; }
    IKorvexLineScore* GetGameScore() const { return m_lineScore; }
    void SetInGameLists(IKorvexInGameList* home, IKorvexInGameList* visitor);
    // The on-court list of the home or the visiting team; null for another team.
    IKorvexInGameList* GetInGameList(TPbpTeamID team) const;
    void SetStatusBar(IKorvexStatusBar* statusBar) { m_statusBar = statusBar; }
    IKorvexStatusBar* GetStatusBar() const { return m_statusBar; }
    void SetTweetBar(IKorvexTweetBar* tweetBar) { m_tweetBar = tweetBar; }
    IKorvexTweetBar* GetTweetBar() const { return m_tweetBar; }
    void SetTreeScreen(IKorvexPbpTreeScreen* screen);

    // Where the next play goes. Appending at the end of the match moves
    // these; placing in the middle does not.
    CKorvexPeriod* GetCurrentPeriod() const { return m_period; }
    CKorvexEvent* GetCurrentEvent() const { return m_event; }
    CKorvexSegment* GetCurrentSegment() const { return m_segment; }
    void SetCurrentPeriod(CKorvexPeriod* period) { m_period = period; }
    void SetCurrentEvent(CKorvexEvent* event) { m_event = event; }
    void SetCurrentSegment(CKorvexSegment* segment) { m_segment = segment; }
    // The current period when it is still in the match, else the last one;
    // its last event; that event's last play.
    void ResetPointers();
    // Clears the current pointers that lie in obj's subtree (before it is
    // removed); true when any did.
    bool ForgetPointersInto(const IZorLibEditableObject* obj);

    // The number of the period being scored.
    int GetOpenPeriod() const { return m_openPeriod; }
    void SetOpenPeriod(int period) { m_openPeriod = period; }
    int GetEditFlag() const { return m_editFlag; }
    void SetEditFlag(int flag) { m_editFlag = flag; }

    // Runs one action (work returns nonzero on success), see above; nested
    // actions join the one running. 1 when it landed.
    [[nodiscard]] int Write(const std::function<int()>& work);

    // Opens the match's play-by-play file from the open season into the
    // document (an empty match when it has none) and makes sure the season's
    // statistics are the file's: when the two were not saved together (the
    // program stopped in between), the statistics are rebuilt from the file
    // and the user is told. 1 on success; 0 after a message.
    [[nodiscard]] int OpenMatch(TPbpCompID compId);

    // --- Entering. Each takes the object given, built on the heap: placed,
    // it belongs to the document; refused (0), it is freed.
    // Appends a play to the current event, makes it the current play and
    // credits it.
    [[nodiscard]] virtual int EnterPlay(CKorvexSegment* play);
    [[nodiscard]] virtual int AddPeriod(CKorvexPeriod* period);
    [[nodiscard]] virtual int AddPeriod(CKorvexPeriod* period, CKorvexPeriod* after);
    [[nodiscard]] virtual int InsertPeriod(CKorvexPeriod* period, CKorvexPeriod* before);
    // An event last in the current period (or right after `after`).
    [[nodiscard]] virtual int AddEvent(CKorvexEvent* event);
    [[nodiscard]] virtual int AddEvent(CKorvexEvent* event, CKorvexEvent* after);
    [[nodiscard]] virtual int InsertEvent(CKorvexEvent* event, CKorvexEvent* before);
    // A play right after `after` (last in the current event when null).
    [[nodiscard]] virtual int AddSegment(CKorvexSegment* play, CKorvexSegment* after);
    [[nodiscard]] virtual int InsertSegment(CKorvexSegment* play, CKorvexSegment* before);
    // A starter joins its team's starting-lineup event of the current period
    // (opened when there is none); a substitution joins the current event
    // when it is a substitution event of its team, else opens one. Both go
    // through the event's AddObject and its checks; 0 when refused, and an
    // event opened for the play goes with it. Neither credits.
    [[nodiscard]] virtual int AddStarter(CKorvexSegment* play);
    [[nodiscard]] virtual int AddSub(CKorvexSegment* play);
    // A new event of the kind for the team; the caller owns it.
    virtual CKorvexEvent* CreateEvent(int kind, TPbpTeamID team);

    // --- Editing.
    // Gives obj the data of edited (an object of the same class): a
    // credited object gives back its statistics and credits the new ones;
    // then ObjectChanged. One action: on failure obj is left as it was.
    // 1 on success.
    [[nodiscard]] virtual int ChangeObject(IKorvexEditableObject* obj, const IKorvexEditableObject& edited);
    // Removes an object with its statistics.
    [[nodiscard]] virtual int DeleteObject(IKorvexEditableObject* obj);
    // The upkeep after an object was added, changed or removed (a step of
    // the action that did it). 1 when every write it made succeeded.
    [[nodiscard]] virtual int ObjectChanged(IKorvexEditableObject* obj);
    // Shows an object in the entry panel; 0 when it cannot.
    virtual int ShowObject(IKorvexEditableObject* obj);
    // Shows the error-check finding of an object; the core keeps no findings.
    virtual void ShowObjectIssue(IKorvexEditableObject* obj) { (void)obj; }
    // Told, within the action, that obj and what it holds are about to be
    // taken out of the match: whatever is kept of them must be let go.
    virtual void ForgetFindingsIn(const IKorvexEditableObject& obj) { (void)obj; }
    [[nodiscard]] virtual int RemoveLastPlay(int unused);
    virtual int EditLastPlay();
    virtual void SelectLastPlay();
    // Brings the pointers, the active team and the list back in line with
    // the document after an edit or a refused entry.
    virtual void RestoreState();
    virtual void Initialize();
    virtual void EnablePlayEntry(int enable);

    // --- The team whose play is entered next.
    TPbpTeamID GetActiveTeam() const;
    virtual void SetActiveTeam(TPbpTeamID team);
    virtual void ToggleActiveTeam();

    // --- Statistics.
    // Rebuilds the match's statistics from the document, one action:
    // ClearCompTables, then every object credited once in document order.
    // On failure nothing changes and the user is told. 1 on success.
    [[nodiscard]] virtual int RebuildComp(int unused);
    // The rebuild on opening a match whose last save did not finish: 1
    // rebuilt, or the scorer chose to keep the statistics as they are; 0
    // after a failure was told.
    [[nodiscard]] virtual int RebuildOnOpen() { return RebuildComp(0); }
    // Zeroes what plays credit for the match: the SEASON columns of
    // GetCreditedColumns and the PERIODS scores. 1 on success.
    [[nodiscard]] virtual int ClearCompTables(TPbpCompID compId);
    // The SEASON columns that the sport's plays, events and periods write,
    // which a rebuild zeroes before crediting everything again. The sport
    // derives them from what its objects credit, so that a column added
    // there is never counted twice by a rebuild.
    virtual std::vector<std::string> GetCreditedColumns() const = 0;
    // The season database the statistics go to; null when none is open.
    virtual CKorvexDatabase* GetStatsDatabase();
    // Takes back the statistics of every credited object in obj's subtree,
    // the later ones first, one action. 1 on success; on failure nothing is
    // taken back and the user is told.
    [[nodiscard]] int RemoveStats(IKorvexEditableObject* obj);

    // --- Edits done, last first. An edit of an action that rolls back is
    // forgotten.
    const IZorLibUndoableObjectAction* PeekAction() const;
    void PushAction(IZorLibUndoableObjectAction::EType type, const IZorLibEditableObject& before);
    // Redraws the play-by-play list.
    void UpdateEditor();

    void OnDocumentReplaced(CKorvexPbpDoc& doc) override;
    void OnDocumentDestroyed(CKorvexPbpDoc& doc) override;

protected:
    // Called as each action (nested ones too) begins, inside its
    // transaction: registers with db.OnRollback what puts the mediator's own
    // state back when it rolls back. The sport's mediator adds its own and
    // calls this one.
    virtual void RememberState(CKorvexDatabase& db);
    // A rebuild's walk meets each event of the match, in document order,
    // right before crediting it, and says when it has met them all (not
    // after a walk that stopped): a sport's mediator that reads the whole
    // match after a rebuild reads it as the walk goes, while the event and
    // its plays are at hand.
    virtual void OnRebuildEvent(CKorvexEvent& event) { (void)event; }
    virtual void OnRebuildWalked() {}
    // Once the rebuilt statistics and scores are written, inside the same
    // transaction: what the sport keeps in the match that follows the
    // scores (who won each game) is brought in line. 0 undoes the rebuild.
    [[nodiscard]] virtual int OnRebuildWritten() { return 1; }
    // Said by OnRebuildWritten before it returns 0 when the user chose to
    // keep the match as it was: the rebuild is undone without a word.
    void DeclineRebuild() { m_rebuildDeclined = true; }
    // Whether the last rebuild was undone that way.
    bool RebuildDeclined() const { return m_rebuildDeclined; }

private:
    bool m_rebuildDeclined = false;
    // Nothing of the match (or of the one before) is current any more.
    void ForgetMatch();
    // The match file's path in the open season; empty without one.
    std::string MatchFilePath() const;
    // The step of an action before it commits: the match file saved with the
    // next change number, written to the season too. Throws when it cannot be.
    void SaveMatchFile();
    // When the action's commit failed after the file was saved, the file is
    // written again from the match as it is back.
    void RestoreMatchFile();
    CKorvexEvent* FindLineupEvent(TPbpTeamID team) const;
    // Places a starter or substitution last in its event.
    int PlaceInEvent(std::unique_ptr<CKorvexSegment>& play, CKorvexEvent* event);

    CKorvexPbpDoc* m_doc = nullptr;
    std::unique_ptr<CKorvexPbpEditor> m_editor;
    IKorvexPlayEntryPanel* m_panel = nullptr;
    IKorvexLineScore* m_lineScore = nullptr;
    IKorvexInGameList* m_homeList = nullptr;
    IKorvexInGameList* m_visitorList = nullptr;
    IKorvexStatusBar* m_statusBar = nullptr;
    IKorvexTweetBar* m_tweetBar = nullptr;
    CKorvexPeriod* m_period = nullptr;
    CKorvexEvent* m_event = nullptr;
    CKorvexSegment* m_segment = nullptr;
    int m_openPeriod = 0;
    int m_editFlag = 0;
    std::vector<std::unique_ptr<IZorLibUndoableObjectAction>> m_actions;
    // How deep in its own actions the mediator is: 0 outside any.
    int m_actionDepth = 0;
    // The running action has saved the match file, over change m_fileBefore.
    bool m_fileSaved = false;
    uint64_t m_fileBefore = 0;
};

// The mediator of the play-by-play screen in use, or null.
class GKorvexPlaybyPlayMediatorClient {
public:
    static CKorvexPlaybyPlayMediator* GetMediator() { return Mediator(); }
    static void SetMediator(CKorvexPlaybyPlayMediator* mediator) { Mediator() = mediator; }

private:
    static CKorvexPlaybyPlayMediator*& Mediator() {
        static CKorvexPlaybyPlayMediator* mediator = nullptr;
        return mediator;
    }
};
