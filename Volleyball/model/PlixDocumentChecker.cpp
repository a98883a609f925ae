#include "PlixDocumentChecker.h"

void CPlixDocumentChecker::CheckDocument(std::vector<SPlixPbpFinding>& findings) {
    UKorvexObjectErrorArray errors;
    parser_.ParseDocument(errors, nullptr);
    for (const UKorvexObjectErrorRec& error : errors) findings.push_back({error.GetObject(), error.GetErrorText()});
}

CKorvexSegment* CPlixDocumentChecker::FindMatchingSubOut(CKorvexSegment* starter) {
    return parser_.FindMatchingSubOut(starter);
}

CKorvexSegment* CPlixDocumentChecker::FindMatchingSubIn(CKorvexSegment* substitution) {
    return parser_.FindMatchingSubIn(substitution);
}

PlixPbpCheckerFactory PlixDocumentCheckerFactory() {
    return [](CKorvexPbpDoc& doc) -> std::unique_ptr<IPlixPbpChecker> {
        return std::make_unique<CPlixDocumentChecker>(doc);
    };
}
