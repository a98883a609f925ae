#pragma once
// The volleyball play-by-play checker as the play mediator asks for it: the
// findings of CPlixDocumentParser and its substitution searches.
// User-interface thread only.

#include "Volleyball/model/PlixDocumentParser.h"
#include "Volleyball/model/PlixPbpScreens.h"

class CPlixDocumentChecker : public IPlixPbpChecker {
public:
    explicit CPlixDocumentChecker(CKorvexPbpDoc& doc) : m_parser(&doc) {}

    void CheckDocument(std::vector<SPlixPbpFinding>& findings) override;
    bool CheckEvent(CKorvexEvent& event, std::vector<SPlixPbpFinding>& findings) override;
    CKorvexSegment* FindMatchingSubOut(CKorvexSegment* starter) override;
    CKorvexSegment* FindMatchingSubIn(CKorvexSegment* substitution) override;

private:
    // Moves what the parser found into the findings, leaving errors empty.
    static void TakeFindings(UKorvexObjectErrorArray& errors, std::vector<SPlixPbpFinding>& findings);

    CPlixDocumentParser m_parser;
};

// Makes a CPlixDocumentChecker for a document.
PlixPbpCheckerFactory PlixDocumentCheckerFactory();
