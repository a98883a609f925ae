#pragma once
// The base of the play mediator: the one object through which plays,
// events and periods of the match being scored enter, change and leave the
// play-by-play document. It keeps the current period, event and play (where
// the next play goes), the screens it updates, the edits done (PeekAction)
// and the active team, and it runs the statistics side of removals, edits
// and the rebuild, each in one database transaction. The sport's mediator
// derives from it and overrides the virtual operations.
// User-interface thread only.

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

    // --- Entering. Objects placed belong to the document; 0 leaves the
    // object with the caller, who frees it.
    // Appends a play to the current event, makes it the current play and
    // credits it.
    virtual int EnterPlay(CKorvexSegment* play);
    virtual int AddPeriod(CKorvexPeriod* period);
    virtual int AddPeriod(CKorvexPeriod* period, CKorvexPeriod* after);
    virtual int InsertPeriod(CKorvexPeriod* period, CKorvexPeriod* before);
    // An event last in the current period (or right after `after`).
    virtual int AddEvent(CKorvexEvent* event);
    virtual int AddEvent(CKorvexEvent* event, CKorvexEvent* after);
    virtual int InsertEvent(CKorvexEvent* event, CKorvexEvent* before);
    // A play right after `after` (last in the current event when null).
    virtual int AddSegment(CKorvexSegment* play, CKorvexSegment* after);
    virtual int InsertSegment(CKorvexSegment* play, CKorvexSegment* before);
    // A starter joins its team's starting-lineup event of the current period
    // (opened when there is none); a substitution joins the current event
    // when it is a substitution event of its team, else opens one. Both go
    // through the event's AddObject and its checks; 0 when refused, and an
    // event opened for the play is taken out again. Neither credits.
    virtual int AddStarter(CKorvexSegment* play);
    virtual int AddSub(CKorvexSegment* play);
    // A new event of the kind for the team; the caller owns it.
    virtual CKorvexEvent* CreateEvent(int kind, TPbpTeamID team);

    // --- Editing.
    // Gives obj the data of edited (an object of the same class): a
    // credited object gives back its statistics and credits the new ones,
    // in one transaction; on failure obj is left as it was. Then
    // ObjectChanged. 1 on success.
    virtual int ChangeObject(IKorvexEditableObject* obj, const IKorvexEditableObject& edited);
    // Removes an object with its statistics.
    virtual int DeleteObject(IKorvexEditableObject* obj);
    // After an object was added, changed or removed.
    virtual void ObjectChanged(IKorvexEditableObject* obj);
    // Shows an object in the entry panel; 0 when it cannot.
    virtual int ShowObject(IKorvexEditableObject* obj);
    // Shows the error-check finding of an object; the core keeps no findings.
    virtual void ShowObjectIssue(IKorvexEditableObject* obj) { (void)obj; }
    virtual int RemoveLastPlay(int unused);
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
    // Rebuilds the match's statistics from the document in one transaction:
    // ClearCompTables, then every object credited once in document order.
    // On failure everything is rolled back, the credited flags are put back
    // and the user is told. 1 on success.
    virtual int RebuildComp(int unused);
    // Zeroes what plays credit for the match: the SEASON columns of
    // GetCreditedColumns and the PERIODS scores. 1 on success.
    virtual int ClearCompTables(TPbpCompID compId);
    // The SEASON columns that the sport's plays, events and periods write,
    // which a rebuild zeroes before crediting everything again. The sport
    // derives them from what its objects credit, so that a column added
    // there is never counted twice by a rebuild.
    virtual std::vector<std::string> GetCreditedColumns() const = 0;
    // The season database the statistics go to; null when none is open.
    virtual CKorvexDatabase* GetStatsDatabase();
    // Takes back the statistics of every credited object in obj's subtree,
    // the later ones first, in one transaction. 1 on success; on failure
    // nothing is taken back and the user is told.
    int RemoveStats(IKorvexEditableObject* obj);

    // --- Edits done, last first.
    const IZorLibUndoableObjectAction* PeekAction() const;
    void PushAction(IZorLibUndoableObjectAction::EType type, const IZorLibEditableObject& before);
    // Redraws the play-by-play list.
    void UpdateEditor();

    void OnDocumentReplaced(CKorvexPbpDoc& doc) override;
    void OnDocumentDestroyed(CKorvexPbpDoc& doc) override;

private:
    // Nothing of the match (or of the one before) is current any more.
    void ForgetMatch();
    CKorvexEvent* FindLineupEvent(TPbpTeamID team) const;
    int PlaceInEvent(CKorvexSegment* play, CKorvexEvent* event, bool opened);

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
