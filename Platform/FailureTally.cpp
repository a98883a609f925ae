#include "Platform/FailureTally.h"

#include <cerrno>
#include <cstring>

CFailureTally::CFailureTally() : m_inner(GetUIService()), m_hadService(HasUIService()) { SetUIService(this); }

CFailureTally::~CFailureTally() {
    if (m_installed) SetUIService(m_hadService ? &m_inner : nullptr);
}

int CFailureTally::MessageBox(const std::string& text, const std::string& caption, unsigned type) {
    // A question, or a message that is not a failure, is the user's to see.
    if ((type & 0xF) != MB_OK || (type & 0xF0) != MB_ICONERROR) return m_inner.MessageBox(text, caption, type);
    Count(text);
    return IDOK;
}

void CFailureTally::ShowExceptionMessage(const std::string& text) { Count(text); }

void CFailureTally::Count(const std::string& text) {
    if (m_count++ == 0) m_first = text;
    // The reasons the system gives, in its own words (and language).
    for (int reason : {ENOSPC, EDQUOT, EROFS, EACCES})
        if (text.find(std::strerror(reason)) != std::string::npos) m_hopeless = true;
}

void CFailureTally::Report(const std::string& summary) {
    if (m_installed) SetUIService(m_hadService ? &m_inner : nullptr);
    m_installed = false;
    if (m_count == 0) return;
    m_inner.MessageBox(summary + "\n\nThe first reason:\n" + m_first, "", MB_OK | MB_ICONERROR);
}
