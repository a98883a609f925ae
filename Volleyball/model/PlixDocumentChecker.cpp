#include "Volleyball/model/PlixDocumentChecker.h"

void CPlixDocumentChecker::CheckDocument(std::vector<SPlixPbpFinding>& findings) {
    UKorvexObjectErrorArray errors;
    m_parser.ParseDocument(errors, nullptr);
    for (const UKorvexObjectErrorRec& error : errors) findings.push_back({error.GetObject(), error.GetErrorText()});
}

bool CPlixDocumentChecker::CheckEvent(CKorvexEvent& event, std::vector<SPlixPbpFinding>& findings) {
    UKorvexObjectErrorArray errors;
    m_parser.CheckEventOfMatch(errors, event);
    for (const UKorvexObjectErrorRec& error : errors) findings.push_back({error.GetObject(), error.GetErrorText()});
    return true;
}

CKorvexSegment* CPlixDocumentChecker::FindMatchingSubOut(CKorvexSegment* starter) {
    return m_parser.FindMatchingSubOut(starter);
}

CKorvexSegment* CPlixDocumentChecker::FindMatchingSubIn(CKorvexSegment* substitution) {
    return m_parser.FindMatchingSubIn(substitution);
}

PlixPbpCheckerFactory PlixDocumentCheckerFactory() {
    return [](CKorvexPbpDoc& doc) -> std::unique_ptr<IPlixPbpChecker> {
        return std::make_unique<CPlixDocumentChecker>(doc);
    };
}
