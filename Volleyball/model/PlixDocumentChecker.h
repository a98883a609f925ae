#pragma once
// The volleyball play-by-play checker as the play mediator asks for it: the
// findings of CPlixDocumentParser and its substitution searches.
// User-interface thread only.

#include "PlixDocumentParser.h"
#include "PlixPbpScreens.h"

class CPlixDocumentChecker : public IPlixPbpChecker {
public:
    explicit CPlixDocumentChecker(CKorvexPbpDoc& doc) : parser_(&doc) {}

    void CheckDocument(std::vector<SPlixPbpFinding>& findings) override;
    CKorvexSegment* FindMatchingSubOut(CKorvexSegment* starter) override;
    CKorvexSegment* FindMatchingSubIn(CKorvexSegment* substitution) override;

private:
    CPlixDocumentParser parser_;
};

// Makes a CPlixDocumentChecker for a document.
PlixPbpCheckerFactory PlixDocumentCheckerFactory();
