#pragma once
// The match: the root of the play-by-play tree, holding its periods (games)
// and the id of its row in COMPETITIONS.

#include "Korvex/core/pbp/KorvexEditableObject.h"

class CKorvexPeriod;

class CKorvexCompetition : public IKorvexEditableObject {
    DECLARE_RUNTIME_CLASS(CKorvexCompetition)
public:
    explicit CKorvexCompetition(TPbpCompID compId = 0) : m_compId(compId) {}

    TPbpCompID GetCOMPID() const { return m_compId; }
    void SetCOMPID(TPbpCompID compId) { m_compId = compId, NoteDataChange(); }

    CKorvexPeriod* GetHeadPeriod() const;
    CKorvexPeriod* GetTailPeriod() const;
    int NumberOfPeriods() const { return GetChildCount(); }

    void Serialize(CArchive& ar) override;
    void Assign(const IZorLibEditableObject& other) override;
    bool IsEqual(const IZorLibEditableObject& other) const override;

protected:
    const CRuntimeClass* GetChildClass() const override;

private:
    TPbpCompID m_compId;
};
