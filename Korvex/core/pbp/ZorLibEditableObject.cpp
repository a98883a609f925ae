#include "Korvex/core/pbp/ZorLibEditableObject.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "Platform/Archive.h"

IMPLEMENT_ABSTRACT_RUNTIME_CLASS(IZorLibEditableObject, CObject)

namespace {
std::atomic<uint64_t> g_changeStamp{1};
// The change stamp of the latest change that moved every object's stamp.
std::atomic<uint64_t> g_contextStamp{1};
// The marks of changes to what objects write, and the generation of kept
// bytes (ForgetKeptBytes starts a new one).
std::atomic<uint64_t> g_writeStamp{1};
std::atomic<uint64_t> g_keptGeneration{1};
}  // namespace

// The bytes of a run of children, from the first to `last`, each of which
// carries the run's mark; the run holds while `mark` is not 0 (BreakRunAt).
// One that broke is not made again at the next save: a list changed in
// its middle at every action would copy its run at every save.
struct IZorLibEditableObject::SKeptRun {
    uint32_t mark = 0;
    bool broke = false;
    int count = 0;
    uint64_t generation = 0;
    const IZorLibEditableObject* last = nullptr;
    CArchive::CStoredPart part;
};

struct IZorLibEditableObject::SKeptBytes {
    uint64_t writeStamp = 0;
    uint64_t generation = 0;
    CArchive::CStoredPart part;
    // Only for a long list of children (see kRunMin).
    std::unique_ptr<SKeptRun> run;
};

namespace {
// Runs are kept for lists of at least this many children, and made anew
// once this many follow the run's last.
constexpr int kRunMin = 64;
uint32_t g_runMark = 0;
}  // namespace

uint64_t IZorLibEditableObject::GetChangeStamp() { return g_changeStamp.load(std::memory_order_relaxed); }

namespace {
uint64_t NextChangeStamp() { return g_changeStamp.fetch_add(1, std::memory_order_relaxed) + 1; }
}  // namespace

void IZorLibEditableObject::NoteChange() {
    // Two threads may both move it: the later stamp stays.
    const uint64_t stamp = NextChangeStamp();
    uint64_t was = g_contextStamp.load(std::memory_order_relaxed);
    while (was < stamp && !g_contextStamp.compare_exchange_weak(was, stamp, std::memory_order_relaxed)) {
    }
}

const IZorLibEditableObject* IZorLibEditableObject::StepOf() const {
    const IZorLibEditableObject* o = this;
    while (o && !o->IsRunningStep()) o = o->m_parent;
    return o;
}

uint64_t IZorLibEditableObject::GetStampAt() const {
    const IZorLibEditableObject* step = StepOf();
    if (!step) return GetChangeStamp();
    return std::max(g_contextStamp.load(std::memory_order_relaxed), step->m_stepStamp);
}

void IZorLibEditableObject::MoveStepStamps(uint64_t stamp) const {
    for (const IZorLibEditableObject* o = this; o; o = o->m_next) {
        if (o != this && !o->m_keptAt) break;
        o->m_stepStamp = stamp;
        o->m_keptAt = false;
    }
}

void IZorLibEditableObject::ChangeAt(uint64_t stamp) const {
    if (const IZorLibEditableObject* step = StepOf()) {
        step->MoveStepStamps(stamp);
        return;
    }
    // A loose object that holds nothing (a play not placed yet) is no part
    // of what anything else works out; anything else outside the steps
    // (a game, the match) moves every stamp.
    if (!m_parent && !m_prev && !m_next && !GetChildClass()) return;
    uint64_t was = g_contextStamp.load(std::memory_order_relaxed);
    while (was < stamp && !g_contextStamp.compare_exchange_weak(was, stamp, std::memory_order_relaxed)) {
    }
}

void IZorLibEditableObject::NoteChangeAt() const { ChangeAt(NextChangeStamp()); }

void IZorLibEditableObject::NoteFileChange() const {
    const uint64_t mark = g_writeStamp.fetch_add(1, std::memory_order_relaxed) + 1;
    for (const IZorLibEditableObject* o = this; o; o = o->m_parent) {
        o->m_writeStamp = mark;
        if (o->m_parent) o->m_parent->BreakRunAt(o);
    }
}

void IZorLibEditableObject::BreakRunAt(const IZorLibEditableObject* child) const {
    SKeptRun* run = m_kept ? m_kept->run.get() : nullptr;
    if (!child || !run || run->mark == 0 || child->m_runMark != run->mark) return;
    run->mark = 0;
    run->broke = true;
}

void IZorLibEditableObject::NoteDataChange() const {
    NoteChangeAt();
    NoteFileChange();
}

void IZorLibEditableObject::ForgetKeptBytes() { g_keptGeneration.fetch_add(1, std::memory_order_relaxed); }

void IZorLibEditableObject::WriteKept(CArchive& ar, const IZorLibEditableObject* child) {
    const uint64_t generation = g_keptGeneration.load(std::memory_order_relaxed);
    SKeptBytes* kept = child->m_kept.get();
    if (kept && kept->writeStamp == child->m_writeStamp && kept->generation == generation && ar.PutPart(kept->part))
        return;
    if (!kept) {
        child->m_kept = std::make_unique<SKeptBytes>();
        kept = child->m_kept.get();
    }
    kept->generation = 0;  // until the part is complete
    ar.BeginPart(kept->part);
    ar.WriteObject(child);
    ar.EndPart(kept->part);
    kept->writeStamp = child->m_writeStamp;
    kept->generation = generation;
}

int IZorLibEditableObject::GetIndex() const {
    if (m_indexStamp == GetStampAt()) return m_index;
    // Back to the first sibling, or to one whose number is known; then
    // forward again, numbering each.
    const IZorLibEditableObject* o = this;
    while (o->m_prev && o->m_prev->m_indexStamp != o->m_prev->GetStampAt()) o = o->m_prev;
    int index = o->m_prev ? o->m_prev->m_index + 1 : 0;
    for (;; o = o->m_next, ++index) {
        o->m_index = index;
        o->m_indexStamp = o->GetStampAt();
        o->NoteKeptAt();
        if (o == this) return index;
    }
}

IZorLibEditableObject::IZorLibEditableObject() = default;

IZorLibEditableObject::IZorLibEditableObject(const IZorLibEditableObject&) : CObject() {}

IZorLibEditableObject::~IZorLibEditableObject() { DeleteChildren(); }

IZorLibEditableObject* IZorLibEditableObject::GetHeadofList() const {
    if (m_parent) return m_parent->m_firstChild;
    const IZorLibEditableObject* o = this;
    while (o->m_prev) o = o->m_prev;
    return const_cast<IZorLibEditableObject*>(o);
}

IZorLibEditableObject* IZorLibEditableObject::GetTailofList() const {
    if (m_parent) return m_parent->m_lastChild;
    const IZorLibEditableObject* o = this;
    while (o->m_next) o = o->m_next;
    return const_cast<IZorLibEditableObject*>(o);
}

IZorLibEditableObject* IZorLibEditableObject::GetFirstChildLeaf() const {
    const IZorLibEditableObject* o = this;
    while (o->m_firstChild) o = o->m_firstChild;
    return const_cast<IZorLibEditableObject*>(o);
}

IZorLibEditableObject* IZorLibEditableObject::GetLastChildLeaf() const {
    const IZorLibEditableObject* o = this;
    while (o->m_lastChild) o = o->m_lastChild;
    return const_cast<IZorLibEditableObject*>(o);
}

bool IZorLibEditableObject::Contains(const IZorLibEditableObject* obj) const {
    for (; obj; obj = obj->m_parent)
        if (obj == this) return true;
    return false;
}

void IZorLibEditableObject::Link(IZorLibEditableObject* obj, IZorLibEditableObject* after) {
    NoteFileChange();
    const uint64_t stamp = NextChangeStamp();
    BreakRunAt(after ? after->m_next : m_firstChild);
    obj->m_parent = this;
    obj->m_prev = after;
    obj->m_next = after ? after->m_next : m_firstChild;
    if (obj->m_next)
        obj->m_next->m_prev = obj;
    else
        m_lastChild = obj;
    if (after)
        after->m_next = obj;
    else
        m_firstChild = obj;
    ++m_childCount;
    // A step placed changes what it and the steps after it work out; a
    // child placed in a step changes that step.
    if (obj->IsRunningStep())
        obj->MoveStepStamps(stamp);
    else
        ChangeAt(stamp);
}

void IZorLibEditableObject::Unlink(IZorLibEditableObject* child) {
    NoteFileChange();
    BreakRunAt(child);
    child->m_runMark = 0;
    const uint64_t stamp = NextChangeStamp();
    if (child->IsRunningStep()) {
        // The steps after it work out their answers afresh; what it kept
        // itself no longer holds where it may be placed again.
        if (child->m_next) child->m_next->MoveStepStamps(stamp);
        child->m_stepStamp = stamp;
        child->m_keptAt = false;
    } else {
        ChangeAt(stamp);
    }
    if (child->m_prev)
        child->m_prev->m_next = child->m_next;
    else
        m_firstChild = child->m_next;
    if (child->m_next)
        child->m_next->m_prev = child->m_prev;
    else
        m_lastChild = child->m_prev;
    child->m_parent = child->m_prev = child->m_next = nullptr;
    --m_childCount;
}

int IZorLibEditableObject::AddObject(IZorLibEditableObject* obj, IZorLibEditableObject* after) {
    const CRuntimeClass* childClass = GetChildClass();
    if (!obj || !childClass || !obj->IsKindOf(childClass)) return 0;
    if (obj->m_parent || obj->m_prev || obj->m_next || obj->Contains(this)) return 0;
    if (after && after->m_parent != this) return 0;
    Link(obj, after);
    return 1;
}

IZorLibEditableObject* IZorLibEditableObject::RemoveObject(IZorLibEditableObject* child) {
    if (!child || child->m_parent != this) return nullptr;
    Unlink(child);
    return child;
}

int IZorLibEditableObject::DeleteObject(IZorLibEditableObject* child) {
    IZorLibEditableObject* removed = RemoveObject(child);
    delete removed;
    return removed ? 1 : 0;
}

void IZorLibEditableObject::DeleteChildren() {
    while (m_lastChild) {
        IZorLibEditableObject* child = m_lastChild;
        Unlink(child);
        delete child;
    }
}

IZorLibEditableObject* IZorLibEditableObject::Clone() const {
    CObject* made = GetRuntimeClass()->CreateObject();
    auto* copy = dynamic_cast<IZorLibEditableObject*>(made);
    if (!copy) {
        delete made;
        return nullptr;
    }
    copy->Assign(*this);
    return copy;
}

void IZorLibEditableObject::Assign(const IZorLibEditableObject&) { NoteDataChange(); }

bool IZorLibEditableObject::IsEqual(const IZorLibEditableObject& other) const {
    return GetRuntimeClass() == other.GetRuntimeClass();
}

void IZorLibEditableObject::WriteChildren(CArchive& ar, IZorLibEditableObject* from, SKeptRun* run) {
    uint32_t mark = 0;
    if (run) {
        if (++g_runMark == 0) ++g_runMark;
        mark = g_runMark;
        run->generation = g_keptGeneration.load(std::memory_order_relaxed);
        run->count = 0;
        ar.BeginPart(run->part);
    }
    for (IZorLibEditableObject* c = from; c; c = c->m_next) {
        if (c->m_firstChild)
            WriteKept(ar, c);
        else
            ar.WriteObject(c);
        if (!run) continue;
        c->m_runMark = mark;
        ++run->count;
        if (c->m_next && c->m_next == m_lastChild) {
            ar.EndPart(run->part);
            run->last = c;
            run->mark = mark;
            run = nullptr;
        }
    }
}

void IZorLibEditableObject::SerializeChildren(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << static_cast<uint32_t>(m_childCount);
        if (m_kept && m_childCount >= kRunMin && !m_kept->run) m_kept->run = std::make_unique<SKeptRun>();
        SKeptRun* run = m_kept && m_childCount >= kRunMin ? m_kept->run.get() : nullptr;
        if (!run) return WriteChildren(ar, m_firstChild, nullptr);
        const uint64_t generation = g_keptGeneration.load(std::memory_order_relaxed);
        if (run->mark && run->generation == generation && m_childCount - run->count <= kRunMin && ar.PutPart(run->part))
            return WriteChildren(ar, run->last->m_next, nullptr);
        // Made anew, unless it broke since the last save.
        const bool make = !run->broke;
        run->mark = 0;
        run->broke = false;
        return WriteChildren(ar, m_firstChild, make ? run : nullptr);
    }
    uint32_t count;
    ar >> count;
    ar.CheckCount(count, 2);  // every child takes at least its tag
    const CRuntimeClass* childClass = GetChildClass();
    if (count && !childClass) CArchive::ThrowFormat(std::string(GetRuntimeClass()->name) + " cannot hold objects");
    DeleteChildren();
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<CObject> read = ar.ReadNewObject(childClass);
        // Asked of the object's class record (a few pointer steps), not with
        // a dynamic_cast, which compares type names on the way: once for
        // each of a long match's tens of thousands of objects.
        if (!read->IsKindOf(RUNTIME_CLASS(IZorLibEditableObject)))
            CArchive::ThrowFormat("an object could not be placed in the match");
        auto* child = static_cast<IZorLibEditableObject*>(read.get());
        // Placed as stored: the checks made when a scorer adds a play are not
        // repeated (nor their messages shown) while a file is read.
        read.release();
        Link(child, m_lastChild);
    }
}
