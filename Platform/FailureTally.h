#pragma once
// Long work over many items (a print run's reports, an import's files),
// each of which may fail and tell the user so: while the tally is in force
// an item's failure (an error box with OK alone, a failure of the database
// or the file system, a failure told with its kind) is counted instead of
// shown, the first kept in full, and the work says once at its end how many
// items failed and why. Questions and every other call reach the service
// that was in force (CUIServiceRelay).

#include <string>

#include "Platform/UIService.h"

class CFailureTally : public CUIServiceRelay {
public:
    // Installs itself in place of the service in force.
    CFailureTally();
    // Puts the service back (Report does too).
    ~CFailureTally() override;
    CFailureTally(const CFailureTally&) = delete;
    CFailureTally& operator=(const CFailureTally&) = delete;

    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    void ShowExceptionMessage(const std::string& text) override;
    void ShowFailure(const std::string& text, EFailureKind kind) override;

    // How many failures were told, and the first in full.
    int Count() const { return m_count; }
    const std::string& First() const { return m_first; }
    // Whether a failure told so far will fail every later item as well: its
    // kind said the disk is full or cannot be written.
    bool Hopeless() const { return m_hopeless; }

    // Puts the service back and, when anything failed, shows one error
    // message: `summary` ("3 of the 40 reports were not written."), then
    // the first reason in full. Nothing when nothing failed.
    void Report(const std::string& summary);

private:
    void Count(const std::string& text, EFailureKind kind);

    bool m_hadService;
    bool m_installed = true;
    int m_count = 0;
    std::string m_first;
    bool m_hopeless = false;
};
