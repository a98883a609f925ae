#pragma once
// Long work over many items (a print run's reports, an import's files),
// each of which may fail and tell the user so: while the tally is in force
// an item's failure (an error box with OK alone, or a failure of the
// database or the file system) is counted instead of shown, the first kept
// in full, and the work says once at its end how many items failed and
// why. Questions and everything else reach the service that was in force.

#include <memory>
#include <string>
#include <vector>

#include "Platform/UIService.h"

class CFailureTally : public IUIService {
public:
    // Installs itself in place of the service in force.
    CFailureTally();
    // Puts the service back (Report does too).
    ~CFailureTally() override;
    CFailureTally(const CFailureTally&) = delete;
    CFailureTally& operator=(const CFailureTally&) = delete;

    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    void ShowExceptionMessage(const std::string& text) override;
    void SetWaitCursor(bool on) override { m_inner.SetWaitCursor(on); }
    void ShowWaiting(const std::string& what) override { m_inner.ShowWaiting(what); }
    int PromptString(const std::string& caption, const std::string& prompt, std::string& text,
                     size_t maxLength) override {
        return m_inner.PromptString(caption, prompt, text, maxLength);
    }
    int TrackPopupMenu(const std::vector<SUIMenuItem>& items) override { return m_inner.TrackPopupMenu(items); }
    std::unique_ptr<IProgress> BeginProgress(const std::string& title, long long total) override {
        return m_inner.BeginProgress(title, total);
    }
    int PromptOpenFile(const std::string& caption, const std::string& filter, std::string& path) override {
        return m_inner.PromptOpenFile(caption, filter, path);
    }
    int ChooseResolution(const SUIChoice& choice, int* selected) override {
        return m_inner.ChooseResolution(choice, selected);
    }
    int OpenWithDesktop(const std::string& path) override { return m_inner.OpenWithDesktop(path); }
    void ShowStatus(const std::string& text) override { m_inner.ShowStatus(text); }

    // How many failures were told, and the first in full.
    int Count() const { return m_count; }
    const std::string& First() const { return m_first; }
    // Whether a failure told so far will fail every later item as well:
    // the disk is full, or the disk or folder cannot be written.
    bool Hopeless() const { return m_hopeless; }

    // Puts the service back and, when anything failed, shows one error
    // message: `summary` ("3 of the 40 reports were not written."), then
    // the first reason in full. Nothing when nothing failed.
    void Report(const std::string& summary);

private:
    void Count(const std::string& text);

    IUIService& m_inner;
    bool m_hadService;
    bool m_installed = true;
    int m_count = 0;
    std::string m_first;
    bool m_hopeless = false;
};
