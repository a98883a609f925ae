#pragma once
// The play-by-play editor: places objects in the open match and removes
// them, keeps the selection and the marks of the play-by-play list, and
// tells that list what changed. Objects placed belong to the document; an
// operation that returns 0 leaves the object with the caller.
// User-interface thread only.

#include <unordered_set>

class CKorvexEvent;
class CKorvexPeriod;
class CKorvexPlaybyPlayMediator;
class CKorvexSegment;
class IKorvexEditableObject;
class IKorvexPbpTreeScreen;

class IKorvexPbpEditor {
public:
    virtual ~IKorvexPbpEditor() = default;

    // A play right after `after` in `event` (after's event when event is
    // null, else the current event), or last when after is null.
    virtual int AddSegment(CKorvexSegment* play, CKorvexSegment* after, CKorvexEvent* event) = 0;
    // A play right before another.
    virtual int InsertSegment(CKorvexSegment* play, CKorvexSegment* before) = 0;
    // A play last in an event; with credit 1 it is credited (SetStats(1))
    // once placed. 1 when placed.
    virtual int AddPlayToEvent(CKorvexSegment* play, CKorvexEvent* event, int credit) = 0;
    // An event right after `after` in `period` (after's period when period is
    // null, else the current period), or last when after is null. The event
    // takes its running state from the one before it.
    virtual int AddEvent(CKorvexEvent* event, CKorvexEvent* after, CKorvexPeriod* period) = 0;
    virtual int InsertEvent(CKorvexEvent* event, CKorvexEvent* before) = 0;
    // A period right after another, or last when after is null.
    virtual int AddPeriod(CKorvexPeriod* period, CKorvexPeriod* after) = 0;
    virtual int InsertPeriod(CKorvexPeriod* period, CKorvexPeriod* before) = 0;

    // Removes an object with all it holds and frees it. With removeStats 1
    // every credited object in it first gives its statistics back, all in
    // one transaction; if that fails nothing is removed. Pointers to the
    // removed objects (current play, selection, marks) are cleared first.
    virtual int DeleteObject(IKorvexEditableObject* obj, int removeStats) = 0;
    virtual int DeleteSegment(CKorvexSegment* play, int removeStats) = 0;
    virtual int DeleteEvent(CKorvexEvent* event, int removeStats) = 0;
    virtual int DeletePeriod(CKorvexPeriod* period, int removeStats) = 0;

    virtual void SelectObject(IKorvexEditableObject* obj) = 0;
    virtual IKorvexEditableObject* GetSelectedObject() const = 0;
    // Marks in the list for objects with a finding of the error check.
    virtual void ClearFlags() = 0;
    virtual void FlagObject(IKorvexEditableObject* obj, int flagged) = 0;
    virtual bool IsFlagged(const IKorvexEditableObject* obj) const = 0;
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

    void SelectObject(IKorvexEditableObject* obj) override;
    IKorvexEditableObject* GetSelectedObject() const override { return m_selected; }
    void ClearFlags() override;
    void FlagObject(IKorvexEditableObject* obj, int flagged) override;
    bool IsFlagged(const IKorvexEditableObject* obj) const override { return m_flagged.count(obj) != 0; }
    void UpdateObject(IKorvexEditableObject* obj) override;
    void Refresh() override;

    // The match was replaced: nothing is selected or marked any more.
    void Forget();

private:
    bool InMatch(const IKorvexEditableObject* obj) const;
    void Placed(IKorvexEditableObject* obj);
    void ForgetSubtree(const IKorvexEditableObject* obj);

    CKorvexPlaybyPlayMediator& m_mediator;
    IKorvexPbpTreeScreen* m_screen = nullptr;
    IKorvexEditableObject* m_selected = nullptr;
    std::unordered_set<const IKorvexEditableObject*> m_flagged;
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
