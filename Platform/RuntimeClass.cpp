/*
 * Keeps a name-to-record registry filled by the IMPLEMENT macros' static initialisers and searched
 * by FromName. IsDerivedFrom walks base links from a record, and CObject supplies the root record
 * with no factory or base.
 */
#include "Platform/RuntimeClass.h"

#include <map>

namespace {

// Built on first use, so classes may register from any static initialiser.
std::map<std::string, const CRuntimeClass*>& Registry() {
    static std::map<std::string, const CRuntimeClass*> registry;
    return registry;
}

}  // namespace

CObject* CRuntimeClass::CreateObject() const { return factory ? factory() : nullptr; }

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* wanted) const {
    // A class counts as derived from itself; the walk ends at the CObject record, whose base is
    // nullptr.
    for (const CRuntimeClass* c = this; c; c = c->base)
        if (c == wanted) return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const std::string& name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

bool CRuntimeClass::Register(const CRuntimeClass* cls) {
    auto [it, inserted] = Registry().emplace(cls->name, cls);
    // A duplicate name keeps the first record; registering the same record twice still returns
    // true.
    return inserted || it->second == cls;
}

const CRuntimeClass* CObject::GetThisClass() {
    static const CRuntimeClass record{"CObject", 0, false, nullptr, nullptr};
    return &record;
}

const CRuntimeClass* CObject::GetRuntimeClass() const { return GetThisClass(); }

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
