#pragma once
// The running state of a game: scoring mode, both teams' points and the
// number of rallies since the last starting lineup. Each event holds the
// state in force when it begins; it is recomputed from the events and never
// stored in the match file or the database.

#include "Korvex/core/pbp/KorvexGIPRec.h"

class GIPRec : public IKorvexGIPRec {
    DECLARE_RUNTIME_CLASS(GIPRec)
public:
    // The empty record: side-out scoring, 0-0, rally count -1.
    GIPRec() = default;
    GIPRec(int rallyScoring, int homePoints, int visitorPoints, int rallyCount)
        : m_nRallyScoring(rallyScoring),
          m_nHomePoints(homePoints),
          m_nVisitorPoints(visitorPoints),
          m_nRallyCount(rallyCount) {}
    GIPRec(const GIPRec&) = default;
    GIPRec& operator=(const GIPRec&) = default;

    // Nothing of its own goes into a file: the class reference is all.
    void Serialize(CArchive& ar) override;

    void CopyFrom(const IKorvexGIPRec& other) override;
    bool IsEqual(const IKorvexGIPRec& other) const override;
    // No state given yet: a negative rally count and no points (the mode is
    // not looked at).
    bool IsEmpty() const override { return m_nRallyCount < 0 && m_nHomePoints == 0 && m_nVisitorPoints == 0; }
    // All four fields.
    bool operator==(const GIPRec& o) const {
        return m_nRallyScoring == o.m_nRallyScoring && m_nHomePoints == o.m_nHomePoints &&
               m_nVisitorPoints == o.m_nVisitorPoints && m_nRallyCount == o.m_nRallyCount;
    }
    bool operator!=(const GIPRec& o) const { return !(*this == o); }

    int m_nRallyScoring = 0;  // 1 under rally scoring, 0 under side-out scoring
    int m_nHomePoints = 0;
    int m_nVisitorPoints = 0;
    int m_nRallyCount = -1;
};
