/*
 * Keeps editable objects in a tree where each parent holds its children in a doubly linked list
 * (first and last child, prev and next siblings, a count) and owns and deletes them. AddObject
 * admits a child only if its runtime class fits GetChildClass, it is linked nowhere, and adding it
 * would make no cycle; Link then splices it in. RemoveObject hands a child back unowned,
 * DeleteObject also deletes it. Clone makes a same-class object without children and fills it
 * through Assign. SerializeChildren writes the count and each child, and on reading replaces all
 * children with those read, in stored order.
 */
#include "ZorLibEditableObject.h"

#include <memory>

#include "Archive.h"

IMPLEMENT_ABSTRACT_RUNTIME_CLASS(IZorLibEditableObject, CObject)

IZorLibEditableObject::~IZorLibEditableObject() { DeleteChildren(); }

// A linked object reads its parent's first child directly; an unparented one walks its prev_ links
// back to the start.
IZorLibEditableObject* IZorLibEditableObject::GetHeadofList() const {
    if (parent_) return parent_->firstChild_;
    const IZorLibEditableObject* o = this;
    while (o->prev_) o = o->prev_;
    return const_cast<IZorLibEditableObject*>(o);
}

IZorLibEditableObject* IZorLibEditableObject::GetTailofList() const {
    if (parent_) return parent_->lastChild_;
    const IZorLibEditableObject* o = this;
    while (o->next_) o = o->next_;
    return const_cast<IZorLibEditableObject*>(o);
}

IZorLibEditableObject* IZorLibEditableObject::GetFirstChildLeaf() const {
    const IZorLibEditableObject* o = this;
    while (o->firstChild_) o = o->firstChild_;
    return const_cast<IZorLibEditableObject*>(o);
}

IZorLibEditableObject* IZorLibEditableObject::GetLastChildLeaf() const {
    const IZorLibEditableObject* o = this;
    while (o->lastChild_) o = o->lastChild_;
    return const_cast<IZorLibEditableObject*>(o);
}

// Walks from obj up through its parents, so this counts as containing itself; AddObject's
// obj->Contains(this) thereby refuses this or any of its ancestors as a new child, which would
// close a loop.
bool IZorLibEditableObject::Contains(const IZorLibEditableObject* obj) const {
    for (; obj; obj = obj->parent_)
        if (obj == this) return true;
    return false;
}

// Expects obj unlinked and after null or a child of this; a null after puts obj first, e.g.
// children A,B give obj,A,B with A->prev_ = obj.
void IZorLibEditableObject::Link(IZorLibEditableObject* obj, IZorLibEditableObject* after) {
    obj->parent_ = this;
    obj->prev_ = after;
    obj->next_ = after ? after->next_ : firstChild_;
    if (obj->next_)
        obj->next_->prev_ = obj;
    else
        lastChild_ = obj;
    if (after)
        after->next_ = obj;
    else
        firstChild_ = obj;
    ++childCount_;
}

// Clears the child's own links so AddObject accepts it again later.
void IZorLibEditableObject::Unlink(IZorLibEditableObject* child) {
    if (child->prev_)
        child->prev_->next_ = child->next_;
    else
        firstChild_ = child->next_;
    if (child->next_)
        child->next_->prev_ = child->prev_;
    else
        lastChild_ = child->prev_;
    child->parent_ = child->prev_ = child->next_ = nullptr;
    --childCount_;
}

// Returns 1 on success; on any refusal returns 0 and obj stays unlinked and the caller's to
// delete.
int IZorLibEditableObject::AddObject(IZorLibEditableObject* obj, IZorLibEditableObject* after) {
    const CRuntimeClass* childClass = GetChildClass();
    if (!obj || !childClass || !obj->IsKindOf(childClass)) return 0;
    if (obj->parent_ || obj->prev_ || obj->next_ || obj->Contains(this)) return 0;
    if (after && after->parent_ != this) return 0;
    Link(obj, after);
    return 1;
}

IZorLibEditableObject* IZorLibEditableObject::RemoveObject(IZorLibEditableObject* child) {
    if (!child || child->parent_ != this) return nullptr;
    Unlink(child);
    return child;
}

// Deleting null is a no-op, so a child of another parent is neither touched nor deleted, and 0 is
// returned.
int IZorLibEditableObject::DeleteObject(IZorLibEditableObject* child) {
    IZorLibEditableObject* removed = RemoveObject(child);
    delete removed;
    return removed ? 1 : 0;
}

// Takes the tail each time so every Unlink finds next_ null and only moves lastChild_ back.
void IZorLibEditableObject::DeleteChildren() {
    while (lastChild_) {
        IZorLibEditableObject* child = lastChild_;
        Unlink(child);
        delete child;
    }
}

// Null when the runtime class creates something that is not an editable object; the copy never
// gets children, only what Assign copies.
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

void IZorLibEditableObject::Assign(const IZorLibEditableObject&) {}

// The base compares runtime classes only.
bool IZorLibEditableObject::IsEqual(const IZorLibEditableObject& other) const {
    return GetRuntimeClass() == other.GetRuntimeClass();
}

void IZorLibEditableObject::SerializeChildren(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << static_cast<uint32_t>(childCount_);
        for (IZorLibEditableObject* c = firstChild_; c; c = c->next_) ar.WriteObject(c);
        return;
    }
    uint32_t count;
    ar >> count;
    ar.CheckCount(count, 2);  // every child takes at least its tag
    const CRuntimeClass* childClass = GetChildClass();
    if (count && !childClass) CArchive::ThrowFormat(std::string(GetRuntimeClass()->name) + " cannot hold objects");
    // Runs only after the count and child class pass, so a refused header leaves the current
    // children in place.
    DeleteChildren();
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<CObject> read = ar.ReadNewObject(childClass);
        auto* child = dynamic_cast<IZorLibEditableObject*>(read.get());
        if (!child) CArchive::ThrowFormat("an object could not be placed in the match");
        // Placed as stored: the checks made when a scorer adds a play are not
        // repeated (nor their messages shown) while a file is read.
        read.release();
        Link(child, lastChild_);
    }
}
