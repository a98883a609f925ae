/*
 * Adapts CPlixDocumentParser to the mediator's checker interface, turning the parser's error
 * records into findings and passing substitution searches straight through.
 */
#include "Volleyball/model/PlixDocumentChecker.h"

// Each error's object and taken text become one finding, in order; the clear leaves errors empty
// for reuse.
void CPlixDocumentChecker::TakeFindings(UKorvexObjectErrorArray& errors, std::vector<SPlixPbpFinding>& findings) {
    for (UKorvexObjectErrorRec& error : errors) findings.push_back({error.GetObject(), error.TakeErrorText()});
    errors.clear();
}

void CPlixDocumentChecker::CheckDocument(std::vector<SPlixPbpFinding>& findings) {
    UKorvexObjectErrorArray errors;
    // A null document makes the parser check the one it was built with.
    m_parser.ParseDocument(errors, nullptr);
    TakeFindings(errors, findings);
}

bool CPlixDocumentChecker::CheckEvent(CKorvexEvent& event, std::vector<SPlixPbpFinding>& findings) {
    // The parser appends to findings directly; the result is true whatever is found.
    m_parser.CheckEventOfMatch(findings, event);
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
