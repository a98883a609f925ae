/*
 * Gives the match object its runtime class, its period children and its archive form. It stores
 * the base object's data, then a version and the id as a 64-bit value, then the children, and
 * loads them back in the same order.
 */
#include "Korvex/core/pbp/KorvexCompetition.h"

#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Platform/Archive.h"

IMPLEMENT_RUNTIME_CLASS(CKorvexCompetition, IKorvexEditableObject, 1, false)

namespace {
constexpr int32_t kCompetitionVersion = 1;
}

CKorvexPeriod* CKorvexCompetition::GetHeadPeriod() const { return static_cast<CKorvexPeriod*>(GetFirstChild()); }

CKorvexPeriod* CKorvexCompetition::GetTailPeriod() const { return static_cast<CKorvexPeriod*>(GetLastChild()); }

const CRuntimeClass* CKorvexCompetition::GetChildClass() const { return RUNTIME_CLASS(CKorvexPeriod); }

void CKorvexCompetition::Serialize(CArchive& ar) {
    IKorvexEditableObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kCompetitionVersion << static_cast<uint64_t>(m_compId);
    } else {
        // The version is checked before the id is read, so the fields after it line up with what
        // was stored.
        CheckVersion(ar, "CKorvexCompetition", kCompetitionVersion);
        uint64_t id;
        ar >> id;
        m_compId = static_cast<TPbpCompID>(id);
    }
    SerializeChildren(ar);
}

void CKorvexCompetition::Assign(const IZorLibEditableObject& other) {
    IKorvexEditableObject::Assign(other);
    // The id is copied only when the other object is a match; any other kind gets only the base
    // part.
    if (auto* o = dynamic_cast<const CKorvexCompetition*>(&other)) m_compId = o->m_compId;
}

bool CKorvexCompetition::IsEqual(const IZorLibEditableObject& other) const {
    return IKorvexEditableObject::IsEqual(other) && m_compId == static_cast<const CKorvexCompetition&>(other).m_compId;
}
