#pragma once
// A node of the play-by-play tree: links to its parent, its neighbours and
// its children, and ownership of the children. Once an object is placed under
// another (AddObject returns 1) the parent owns it and frees it with itself;
// an object that was refused still belongs to the caller.
//
// What an object works out from the tree around it (its number among its
// siblings here; a sport's running lineups and scoring mode) may be kept
// beside the stamp it was worked out at (GetStampAt), and holds while that
// stamp stays. Every link and unlink and every change of an object's data
// through its class's setters or Assign (NoteDataChange) moves the change
// stamp on; so does every change of what the sport derives its answers from
// outside the tree (NoteChange), which moves every object's stamp.
//
// Objects whose answers run on from one to the next (the events of a game:
// IsRunningStep) have a stamp of their own: a change at such an object or
// inside it moves the stamp of that object and of the later ones, and no
// other. A change at the end of a long game leaves what the events before
// it worked out standing, so that asking the last event again costs the
// same whatever the game's length. Moving the later objects' stamps stops
// at the first one that keeps nothing (NoteKeptAt): what is kept is worked
// out by walking forward from a kept object or the first, so nothing after
// an object that keeps nothing can be kept either.
//
// An object that holds others keeps the bytes it was last written to the
// match file with, and writes them again while nothing under it changed:
// an entry at the end of a long match writes its last event afresh, not
// the whole match. Every change of what an object writes marks it and the
// objects above it (NoteDataChange; NoteFileChange for the credited flag).
// A long list of children also keeps the bytes of its run from the first
// child to the one before the last, written together: while none of them
// changes, is unlinked or has another placed before it, the next save puts
// the run back whole rather than visiting each child (an entry at the end
// of a game of ten thousand rallies visits the last few).
// User-interface thread; the stamp itself may be moved from any thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Korvex/core/pbp/ZorLibObjectPool.h"
#include "Platform/RuntimeClass.h"

class IZorLibEditableObject : public CObject {
    DECLARE_RUNTIME_CLASS(IZorLibEditableObject)
public:
    ~IZorLibEditableObject() override;

    // The objects of a tree lie together in memory (ZorLibObjectPool.h).
    static void* operator new(std::size_t size) { return ZorLibAllocateObject(size); }
    static void operator delete(void* p, std::size_t size) noexcept { ZorLibFreeObject(p, size); }

    IZorLibEditableObject* GetParent() const { return m_parent; }
    IZorLibEditableObject* GetPrev() const { return m_prev; }
    IZorLibEditableObject* GetNext() const { return m_next; }
    IZorLibEditableObject* GetFirstChild() const { return m_firstChild; }
    IZorLibEditableObject* GetLastChild() const { return m_lastChild; }
    // The first and the last of this object's siblings (itself included).
    IZorLibEditableObject* GetHeadofList() const;
    IZorLibEditableObject* GetTailofList() const;
    int GetChildCount() const { return m_childCount; }
    bool HasChildren() const { return m_firstChild != nullptr; }
    // The first (last) object at the bottom of this one's subtree, following
    // first (last) children down; the object itself when it has no children.
    IZorLibEditableObject* GetFirstChildLeaf() const;
    IZorLibEditableObject* GetLastChildLeaf() const;
    // True when obj is this object or lies in its subtree.
    bool Contains(const IZorLibEditableObject* obj) const;
    // The object's place among its siblings: 0 for the first. Kept, so that
    // numbering every object of a list costs one walk.
    int GetIndex() const;

    // The change stamp (see above): never 0, and never the same again once
    // it has moved on.
    static uint64_t GetChangeStamp();
    // Moves the stamp on: what anything derived from the tree is no longer
    // known to hold.
    static void NoteChange();
    // The stamp an answer worked out at this object holds for: the stamp of
    // the running step it is or lies in, or the change stamp for an object
    // outside every step. Never 0, and never the same again once it moved.
    uint64_t GetStampAt() const;
    // Says that an answer is kept here for GetStampAt (whoever keeps one
    // tells so, as it walks forward from a kept object or the first one).
    void NoteKeptAt() const { m_keptAt = true; }
    // A change at this object of what answers are worked out from: moves the
    // stamps it affects (see above).
    void NoteChangeAt() const;
    // A change of this object's data: moves the stamps on (NoteChangeAt),
    // and marks the object and those above it as to be written afresh.
    void NoteDataChange() const;
    // A change of what the object writes that nothing derives from (the
    // credited flag): marks it and those above it as to be written afresh.
    void NoteFileChange() const;
    // Every object writes itself afresh at the next save (for checks).
    static void ForgetKeptBytes();

    // Places obj (linked nowhere) among the children right after `after`
    // (one of them), or first when after is null. 1 when placed: this object
    // then owns obj. 0 when refused (wrong kind, already linked, after not a
    // child); the caller keeps obj.
    [[nodiscard]] virtual int AddObject(IZorLibEditableObject* obj, IZorLibEditableObject* after);
    // Unlinks a child with its subtree and hands it to the caller; nullptr
    // when it is not a child of this object.
    [[nodiscard]] virtual IZorLibEditableObject* RemoveObject(IZorLibEditableObject* child);
    // Unlinks and frees a child. 1 when done.
    [[nodiscard]] virtual int DeleteObject(IZorLibEditableObject* child);
    // Links obj back where an action that was undone had taken it from,
    // right after `after` (first when null), without the checks of
    // AddObject: the object was there before. This object owns it again.
    void PutBack(IZorLibEditableObject* obj, IZorLibEditableObject* after) { Link(obj, after); }
    virtual void DeleteChildren();

    // A new object of the same class with the same data, linked nowhere and
    // without children; the caller owns it.
    virtual IZorLibEditableObject* Clone() const;
    // Copies the data of an object of the same kind (links and children stay).
    virtual void Assign(const IZorLibEditableObject& other);
    // Same class and same data; links and children are not compared.
    virtual bool IsEqual(const IZorLibEditableObject& other) const;
    bool operator==(const IZorLibEditableObject& other) const { return IsEqual(other); }
    bool operator!=(const IZorLibEditableObject& other) const { return !IsEqual(other); }

    // The object's line in the play-by-play list.
    virtual std::string GetPlayText() const { return std::string(); }

protected:
    IZorLibEditableObject();
    // Copies data only: a copy is linked nowhere and has no children.
    IZorLibEditableObject(const IZorLibEditableObject&);
    IZorLibEditableObject& operator=(const IZorLibEditableObject&) { return *this; }

    // The class every child must be of; nullptr for an object without children.
    virtual const CRuntimeClass* GetChildClass() const { return nullptr; }
    // Whether this object is a step of a running sequence: its siblings'
    // answers follow on from one to the next (see above). Every sibling of a
    // step is one.
    virtual bool IsRunningStep() const { return false; }
    // Writes the children (each that holds others from the bytes it keeps,
    // when nothing under it changed), or reads them back as new objects of
    // the child class, each placed as it is read so a failure frees what
    // was read.
    void SerializeChildren(CArchive& ar);

private:
    // The running step this object is or lies in; null outside every one.
    const IZorLibEditableObject* StepOf() const;
    // Moves the stamps a change at this object affects to `stamp`.
    void ChangeAt(uint64_t stamp) const;
    // Moves the stamp of this step and of the later ones that keep answers.
    void MoveStepStamps(uint64_t stamp) const;
    void Link(IZorLibEditableObject* obj, IZorLibEditableObject* after);
    void Unlink(IZorLibEditableObject* child);

    IZorLibEditableObject* m_parent = nullptr;
    IZorLibEditableObject* m_prev = nullptr;
    IZorLibEditableObject* m_next = nullptr;
    IZorLibEditableObject* m_firstChild = nullptr;
    IZorLibEditableObject* m_lastChild = nullptr;
    int m_childCount = 0;
    // The mark of the run of its parent's children this object lies in
    // (0: none; see SKeptRun).
    mutable uint32_t m_runMark = 0;
    // The stamp of a running step (see above), and whether it keeps answers
    // for it.
    mutable uint64_t m_stepStamp = 0;
    mutable bool m_keptAt = false;
    // GetIndex's answer and the stamp it holds for (0: none yet).
    mutable uint64_t m_indexStamp = 0;
    mutable int m_index = 0;
    // Marked anew whenever something this object or its subtree writes
    // changes; the bytes kept hold while it stays.
    mutable uint64_t m_writeStamp = 0;
    struct SKeptBytes;
    mutable std::unique_ptr<SKeptBytes> m_kept;
    // Writes a child from its kept bytes, or writes it and keeps them.
    static void WriteKept(CArchive& ar, const IZorLibEditableObject* child);
    // Writes the children one by one from `from` on; with `run`, the bytes
    // of those up to the one before the last are kept as the run.
    struct SKeptRun;
    void WriteChildren(CArchive& ar, IZorLibEditableObject* from, SKeptRun* run);
    // A change at (or under) this child, or an object placed right before
    // it: the run of this object's children it lies in no longer holds.
    void BreakRunAt(const IZorLibEditableObject* child) const;
};
