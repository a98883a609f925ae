#pragma once
// The play-by-play editor: the one path by which objects enter and leave
// the open match, keeping the selection and the marks of the play-by-play
// list and telling that list and the webcast what changed.
//
// Its operations are steps of the mediator's actions (each one transaction
// on the open season). Inside an action every step is undone with it when
// it rolls back: an object placed is taken out again and freed, an object
// removed is put back where it was (it is freed only once the action has
// landed), changed data is given back, and the running state of the games
// touched is recomputed. The list and the webcast hear of a step once the
// action has landed, never of one that was refused. A step taken outside
// any action takes effect at once, with nothing to undo.
// User-interface thread only.

#include <functional>
#include <memory>
#include <vector>

class CKorvexEvent;
class CKorvexPeriod;
class CKorvexPlaybyPlayMediator;
class CKorvexSegment;
class IKorvexEditableObject;
class IKorvexPbpTreeScreen;

class IKorvexPbpEditor {
public:
    virtual ~IKorvexPbpEditor() = default;

    // Placing: 1 when placed (the document owns the object); 0 when refused,
    // and the caller keeps it.
    // A play right after `after` in `event` (after's event when event is
    // null, else the current event), or last when after is null.
    [[nodiscard]] virtual int AddSegment(CKorvexSegment* play, CKorvexSegment* after, CKorvexEvent* event) = 0;
    // A play right before another.
    [[nodiscard]] virtual int InsertSegment(CKorvexSegment* play, CKorvexSegment* before) = 0;
    // A play last in an event; with credit 1 it is credited (SetStats(1))
    // once placed. The play is the editor's from the call: placed (and
    // credited), it belongs to the document; refused, or not credited, it
    // is freed (a play placed and not credited leaves with the action's
    // rollback). 1 when placed and credited as asked.
    [[nodiscard]] virtual int AddPlayToEvent(CKorvexSegment* play, CKorvexEvent* event, int credit) = 0;
    // An event right after `after` in `period` (after's period when period is
    // null, else the current period), or last when after is null. The event
    // takes its running state from the one before it.
    [[nodiscard]] virtual int AddEvent(CKorvexEvent* event, CKorvexEvent* after, CKorvexPeriod* period) = 0;
    [[nodiscard]] virtual int InsertEvent(CKorvexEvent* event, CKorvexEvent* before) = 0;
    // A period right after another, or last when after is null.
    [[nodiscard]] virtual int AddPeriod(CKorvexPeriod* period, CKorvexPeriod* after) = 0;
    [[nodiscard]] virtual int InsertPeriod(CKorvexPeriod* period, CKorvexPeriod* before) = 0;

    // Removes an object with all it holds; it is freed once the action has
    // landed. With removeStats 1 every credited object in it first gives its
    // statistics back; if that fails nothing is removed. Pointers to the
    // removed objects (current play, selection, marks) are cleared first.
    [[nodiscard]] virtual int DeleteObject(IKorvexEditableObject* obj, int removeStats) = 0;
    [[nodiscard]] virtual int DeleteSegment(CKorvexSegment* play, int removeStats) = 0;
    [[nodiscard]] virtual int DeleteEvent(CKorvexEvent* event, int removeStats) = 0;
    [[nodiscard]] virtual int DeletePeriod(CKorvexPeriod* period, int removeStats) = 0;

    // Gives an object of the match the data of another of its class (links
    // and children stay); nothing is credited or written.
    virtual void AssignObject(IKorvexEditableObject* obj, const IKorvexEditableObject& data) = 0;

    virtual void SelectObject(IKorvexEditableObject* obj) = 0;
    virtual IKorvexEditableObject* GetSelectedObject() const = 0;
    // Marks in the list for objects with a finding of the error check.
    virtual void ClearFlags() = 0;
    virtual void FlagObject(IKorvexEditableObject* obj, int flagged) = 0;
    virtual bool IsFlagged(const IKorvexEditableObject* obj) const = 0;
    // The marks become those of the objects given, as ClearFlags and then
    // FlagObject for each would leave them.
    virtual void SetFlags(const std::vector<IKorvexEditableObject*>& objects) {
        ClearFlags();
        for (IKorvexEditableObject* obj : objects) FlagObject(obj, 1);
    }
    // Redraws one object, or the whole list.
    virtual void UpdateObject(IKorvexEditableObject* obj) = 0;
    virtual void Refresh() = 0;
};

class CKorvexPbpEditor : public IKorvexPbpEditor {
public:
    explicit CKorvexPbpEditor(CKorvexPlaybyPlayMediator& mediator) : m_mediator(mediator) {}

    // The list on screen that shows the match; not owned, may be null.
    void SetScreen(IKorvexPbpTreeScreen* screen) { m_screen = screen; }

    int AddSegment(CKorvexSegment* play, CKorvexSegment* after, CKorvexEvent* event) override;
    int InsertSegment(CKorvexSegment* play, CKorvexSegment* before) override;
    int AddPlayToEvent(CKorvexSegment* play, CKorvexEvent* event, int credit) override;
    int AddEvent(CKorvexEvent* event, CKorvexEvent* after, CKorvexPeriod* period) override;
    int InsertEvent(CKorvexEvent* event, CKorvexEvent* before) override;
    int AddPeriod(CKorvexPeriod* period, CKorvexPeriod* after) override;
    int InsertPeriod(CKorvexPeriod* period, CKorvexPeriod* before) override;

    int DeleteObject(IKorvexEditableObject* obj, int removeStats) override;
    int DeleteSegment(CKorvexSegment* play, int removeStats) override;
    int DeleteEvent(CKorvexEvent* event, int removeStats) override;
    int DeletePeriod(CKorvexPeriod* period, int removeStats) override;
    void AssignObject(IKorvexEditableObject* obj, const IKorvexEditableObject& data) override;

    void SelectObject(IKorvexEditableObject* obj) override;
    IKorvexEditableObject* GetSelectedObject() const override { return m_selected; }
    void ClearFlags() override;
    void FlagObject(IKorvexEditableObject* obj, int flagged) override;
    bool IsFlagged(const IKorvexEditableObject* obj) const override;
    // The list hears of the marks in one notice, not two per object: a
    // check of a long match marks hundreds.
    void SetFlags(const std::vector<IKorvexEditableObject*>& objects) override;
    void UpdateObject(IKorvexEditableObject* obj) override;
    void Refresh() override;

    // The match was replaced: nothing is selected or marked any more.
    void Forget();

    // The selection and the marks as they are, to be put back when an
    // action rolls back. Every action remembers them, and few change the
    // marks: the marks are shared until they change (a check of a long
    // match marks hundreds, copied at every action). They are kept sorted
    // in one block: a check sets them all at once, where a set would make
    // a node for every mark and free it again at the next check.
    using FlagSet = std::vector<const IKorvexEditableObject*>;
    struct SState {
        IKorvexEditableObject* selected;
        std::shared_ptr<const FlagSet> flagged;
    };
    SState GetState() const { return {m_selected, m_flagged}; }
    void SetState(const SState& state);

private:
    bool InMatch(const IKorvexEditableObject* obj) const;
    // After an object was linked in: its undo, for an event its running
    // state, the edit remembered, the list and the webcast told.
    void Placed(IKorvexEditableObject* obj, bool startsRunningState);
    void ForgetSubtree(const IKorvexEditableObject* obj);
    // Tells the list and the webcast, once the action lands, that an object
    // was placed or changed (nothing when it has left the match by then).
    void NotifyAdded(IKorvexEditableObject* obj);
    void NotifyUpdated(IKorvexEditableObject* obj);
    // Takes out a placed object again and frees it, when its action rolls back.
    void Unplace(IKorvexEditableObject* obj);

    CKorvexPlaybyPlayMediator& m_mediator;
    IKorvexPbpTreeScreen* m_screen = nullptr;
    IKorvexEditableObject* m_selected = nullptr;
    // The marks, to change: copied first while a remembered state shares
    // them (made without const, so that they may be changed in place).
    FlagSet& Flagged();
    std::shared_ptr<const FlagSet> m_flagged = std::make_shared<FlagSet>();
};

// The editor of the play-by-play screen in use, or null.
class GKorvexEditorClient {
public:
    static IKorvexPbpEditor* GetEditor() { return Editor(); }
    static void SetEditor(IKorvexPbpEditor* editor) { Editor() = editor; }

private:
    static IKorvexPbpEditor*& Editor() {
        static IKorvexPbpEditor* editor = nullptr;
        return editor;
    }
};
