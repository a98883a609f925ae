#include "Platform/FailureTally.h"

// Takes the service in force as the relay's inner one and records whether there was one, then
// installs itself. The overrides only count. Report or the destructor puts back the earlier
// service, or none, and m_installed makes that happen once.
CFailureTally::CFailureTally() : CUIServiceRelay(GetUIService()), m_hadService(HasUIService()) { SetUIService(this); }

CFailureTally::~CFailureTally() {
    if (m_installed) SetUIService(m_hadService ? &Inner() : nullptr);
}

int CFailureTally::MessageBox(const std::string& text, const std::string& caption, unsigned type) {
    // A question, or a message that is not a failure, is the user's to see.
    if ((type & 0xF) != MB_OK || (type & 0xF0) != MB_ICONERROR) return Inner().MessageBox(text, caption, type);
    Count(text, EFailureKind::eItem);
    return IDOK;
}

void CFailureTally::ShowExceptionMessage(const std::string& text) { Count(text, EFailureKind::eItem); }

void CFailureTally::ShowFailure(const std::string& text, EFailureKind kind) { Count(text, kind); }

void CFailureTally::Count(const std::string& text, EFailureKind kind) {
    // Only the first failure's text is kept.
    if (m_count++ == 0) m_first = text;
    if (kind == EFailureKind::eStorage) m_hopeless = true;
}

void CFailureTally::Report(const std::string& summary) {
    if (m_installed) SetUIService(m_hadService ? &Inner() : nullptr);
    m_installed = false;
    if (m_count == 0) return;
    Inner().MessageBox(summary + "\n\nThe first reason:\n" + m_first, "", MB_OK | MB_ICONERROR);
}
