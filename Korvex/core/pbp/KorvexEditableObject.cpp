#include "Korvex/core/pbp/KorvexEditableObject.h"

#include <utility>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexWebCastClient.h"
#include "Platform/Archive.h"
#include "Platform/Format.h"

IMPLEMENT_ABSTRACT_RUNTIME_CLASS(IKorvexEditableObject, IZorLibEditableObject)

namespace {
constexpr int32_t kEditableObjectVersion = 1;
}

void IKorvexEditableObject::RememberUndo(std::function<void()> undo) const {
    if (!GetParent() && !IsKindOf(RUNTIME_CLASS(CKorvexCompetition))) return;
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (db && db->TransactionDepth() > 0) db->OnRollback(std::move(undo));
}

namespace {
// The root of the objects whose flags a CFlagsKept has kept, or null.
const IKorvexEditableObject* g_flagsKept = nullptr;
}  // namespace

IKorvexEditableObject::CFlagsKept::CFlagsKept(const IKorvexEditableObject& root) : m_previous(g_flagsKept) {
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db || db->TransactionDepth() == 0 || (m_previous && m_previous->Contains(&root))) return;
    m_flags = std::make_shared<std::vector<std::pair<IKorvexEditableObject*, int>>>();
    m_flags->reserve(4096);
    db->OnRollback([flags = m_flags] {
        for (const auto& [object, flag] : *flags) {
            if (object->m_statsSet == flag) continue;
            object->m_statsSet = flag;
            object->NoteFileChange();
        }
    });
    g_flagsKept = &root;
}

IKorvexEditableObject::CFlagsKept::~CFlagsKept() {
    g_flagsKept = m_previous;
    if (!m_flags) return;
    for (const auto& [object, flag] : *m_flags)
        if (object->m_statsSet != flag) object->NoteFileChange();
}

void IKorvexEditableObject::SetStatsFlag(int credited) {
    const int flag = credited ? 1 : 0;
    if (flag == m_statsSet) return;
    // Under a CFlagsKept, it undoes the change and marks the object.
    const bool kept = g_flagsKept && g_flagsKept->Contains(this);
    if (!kept)
        RememberUndo([this, was = m_statsSet] {
            m_statsSet = was;
            NoteFileChange();
        });
    m_statsSet = flag;
    if (!kept) NoteFileChange();
}

int IKorvexEditableObject::SetStats(int amount) {
    if (amount != 0) SetStatsFlag(amount > 0);
    return 1;
}

int IKorvexEditableObject::DeleteStats() { return SetStats(-1); }

void IKorvexEditableObject::DeleteWebCastCstvPbpNodes(CKorvexWebCast* client) const {
    if (client) client->DeleteCstvPbpNodes(GetWebCastID(), CKorvexWebCast::kPbpRoot);
}

CKorvexPeriod* IKorvexEditableObject::GetOwnerPeriod() const {
    for (const IZorLibEditableObject* o = this; o; o = o->GetParent())
        if (o->IsKindOf(RUNTIME_CLASS(CKorvexPeriod)))
            return static_cast<CKorvexPeriod*>(const_cast<IZorLibEditableObject*>(o));
    return nullptr;
}

int IKorvexEditableObject::GetPeriodNum() const {
    CKorvexPeriod* period = GetOwnerPeriod();
    return period && period != this ? period->GetPeriodNum() : 0;
}

CKorvexCompetition* IKorvexEditableObject::GetCompetition() const {
    const IZorLibEditableObject* o = this;
    while (o->GetParent()) o = o->GetParent();
    if (!o->IsKindOf(RUNTIME_CLASS(CKorvexCompetition))) return nullptr;
    return static_cast<CKorvexCompetition*>(const_cast<IZorLibEditableObject*>(o));
}

TPbpCompID IKorvexEditableObject::GetCompID() const {
    CKorvexCompetition* comp = GetCompetition();
    return comp ? comp->GetCOMPID() : 0;
}

void IKorvexEditableObject::CheckVersion(CArchive& ar, const char* cls, int32_t highest) {
    int32_t version;
    ar >> version;
    if (version < 1 || version > highest)
        throw CArchiveException(CArchiveException::badSchema,
                                Format("%s carries the unknown version marker %d", cls, static_cast<int>(version)));
}

void IKorvexEditableObject::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kEditableObjectVersion << static_cast<int32_t>(m_statsSet);
        return;
    }
    NoteDataChange();
    CheckVersion(ar, "IKorvexEditableObject", kEditableObjectVersion);
    int32_t credited;
    ar >> credited;
    if (credited != 0 && credited != 1) CArchive::ThrowFormat("a credited flag that is neither 0 nor 1");
    m_statsSet = credited;
}

void IKorvexEditableObject::Assign(const IZorLibEditableObject& other) {
    IZorLibEditableObject::Assign(other);
    if (auto* o = dynamic_cast<const IKorvexEditableObject*>(&other)) m_statsSet = o->m_statsSet;
}

bool IKorvexEditableObject::IsEqual(const IZorLibEditableObject& other) const {
    if (!IZorLibEditableObject::IsEqual(other)) return false;
    return m_statsSet == static_cast<const IKorvexEditableObject&>(other).m_statsSet;
}
