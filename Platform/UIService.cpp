/*
 * Holds the installed service pointer and a console fallback that writes to stderr and answers
 * with DefaultAnswer; GetUIService picks between them on every call. CUIServiceBase's defaults
 * here cancel choices, open nothing, show each failure as an error box, and hand out a CProgress
 * that shows nothing.
 */
#include "Platform/UIService.h"

#include <iostream>

namespace {

class CConsoleUIService : public CUIServiceBase {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override {
        std::cerr << (caption.empty() ? "Plix" : caption) << ": " << text << '\n';
        return DefaultAnswer(type);
    }
    void ShowExceptionMessage(const std::string& text) override { std::cerr << "Plix: " << text << '\n'; }
};

CConsoleUIService g_console;
IUIService* g_service = nullptr;

}  // namespace

int CUIServiceBase::ChooseResolution(const SUIChoice&, int* selected) {
    // Both the action and the candidate come back as -1, as if the window closed without a choice.
    if (selected) *selected = -1;
    return -1;
}

int CUIServiceBase::OpenWithDesktop(const std::string&) { return 0; }

// The kind is ignored: every failure becomes the same error box.
void CUIServiceBase::ShowFailure(const std::string& text, EFailureKind) { MessageBox(text, "", MB_OK | MB_ICONERROR); }

IUIService& GetUIService() { return g_service ? *g_service : g_console; }

void ShowError(const std::string& text) { GetUIService().MessageBox(text, "", MB_OK | MB_ICONERROR); }

void SetUIService(IUIService* service) { g_service = service; }

bool HasUIService() { return g_service != nullptr; }

std::unique_ptr<IProgress> CUIServiceBase::BeginProgress(const std::string& title, long long total) {
    auto progress = std::make_unique<CProgress>();
    progress->Begin(title, total);
    return progress;
}

int DefaultAnswer(unsigned type) {
    bool second = (type & MB_DEFBUTTON2) != 0;
    // The low four bits hold the button set: MB_YESNO | MB_DEFBUTTON2 (0x104) gives 0x4 and so
    // IDNO.
    switch (type & 0xF) {
        case MB_OKCANCEL:
            return second ? IDCANCEL : IDOK;
        case MB_YESNO:
            return second ? IDNO : IDYES;
        case MB_YESNOCANCEL:
            // MB_DEFBUTTON3 is tested first, so with both default bits set, Cancel wins.
            return (type & MB_DEFBUTTON3) != 0 ? IDCANCEL : second ? IDNO : IDYES;
        default:
            return IDOK;
    }
}
