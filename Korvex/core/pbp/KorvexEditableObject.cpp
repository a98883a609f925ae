#include "Korvex/core/pbp/KorvexEditableObject.h"

#include <algorithm>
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
// The root of the objects whose flags a CFlagsKept has kept, and that
// CFlagsKept; or null.
const IKorvexEditableObject* g_flagsKept = nullptr;
// How far back among the objects kept last a changed flag's entry is
// looked for.
constexpr size_t kTrackedBack = 64;
// How many objects the last CFlagsKept kept: a rebuild of the same long
// match keeps as many again, given their room at once rather than by
// doubling (each doubling copied every entry kept before).
size_t g_keptLast = 0;
}  // namespace

IKorvexEditableObject::CFlagsKept* IKorvexEditableObject::s_keptBy = nullptr;

IKorvexEditableObject::CFlagsKept::CFlagsKept(const IKorvexEditableObject& root)
    : m_previous(g_flagsKept), m_previousKept(s_keptBy) {
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db || db->TransactionDepth() == 0 || (m_previous && m_previous->Contains(&root))) return;
    m_flags = std::make_shared<std::vector<SKept>>();
    m_flags->reserve(std::max<size_t>(4096, g_keptLast));
    db->OnRollback([flags = m_flags] {
        for (const SKept& kept : *flags) {
            if (kept.object->m_statsSet == kept.was) continue;
            kept.object->m_statsSet = kept.was;
            kept.object->NoteFileChange();
        }
    });
    g_flagsKept = &root;
    s_keptBy = this;
}

IKorvexEditableObject::CFlagsKept::~CFlagsKept() {
    g_flagsKept = m_previous;
    s_keptBy = m_previousKept;
    if (!m_flags) return;
    g_keptLast = m_flags->size();
    // What changed is known from the entries (a long match's objects are
    // not visited again), unless a change was not tracked.
    if (m_readAll) {
        for (const SKept& kept : *m_flags)
            if (kept.object->m_statsSet != kept.was) kept.object->NoteFileChange();
        return;
    }
    for (const SKept& kept : *m_flags)
        if (kept.now != kept.was) kept.object->NoteFileChange();
}

bool IKorvexEditableObject::CFlagsKept::Track(const IKorvexEditableObject& object, int flag) {
    if (!m_flags) return false;
    std::vector<SKept>& flags = *m_flags;
    for (size_t back = 0; back < flags.size() && back < kTrackedBack; ++back) {
        SKept& kept = flags[flags.size() - 1 - back];
        if (kept.object != &object) continue;
        kept.now = flag;
        return true;
    }
    return false;
}

void IKorvexEditableObject::ChangeStatsFlag(int flag) {
    // Under a CFlagsKept, it undoes the change and marks the object. An
    // entry found is an object kept, so under its root.
    const bool tracked = s_keptBy && s_keptBy->Track(*this, flag);
    const bool kept = tracked || (g_flagsKept && g_flagsKept->Contains(this));
    if (kept && !tracked && s_keptBy) s_keptBy->m_readAll = true;
    if (!kept)
        RememberUndo([this, was = m_statsSet] {
            m_statsSet = was;
            NoteFileChange();
        });
    m_statsSet = flag;
    if (!kept) NoteFileChange();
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
