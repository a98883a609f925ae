/*
 * Answers UI service calls from queues a test fills beforehand, always taking the front answer,
 * and records each call's arguments in public lists for the test to check. An empty queue gives a
 * fixed default. Each progress that is begun appends a ShownProgress record, which
 * CScriptedProgress keeps current and cancels once the position reaches cancelProgressAt.
 */
#include "Platform/testkit/ScriptedUIService.h"

#include <algorithm>

namespace {

class CScriptedProgress : public CProgress {
public:
    CScriptedProgress(CScriptedUIService::ShownProgress& shown, long long cancelAt)
        : m_shown(shown), m_cancelAt(cancelAt) {}
    // Marks the record closed when the caller drops the progress, so a test can tell that it
    // ended.
    ~CScriptedProgress() override { m_shown.open = false; }

    void Begin(const std::string& title, long long total) override {
        m_shown.titles.push_back(title);
        CProgress::Begin(title, total);
    }
    void SetText(const std::string& text) override {
        m_shown.texts.push_back(text);
        CProgress::SetText(text);
    }

protected:
    void Changed() override {
        m_shown.total = GetTotal();
        m_shown.position = GetPosition();
        // A negative cancelProgressAt never cancels. With a value of 3, positions 0 to 2 run and
        // reaching 3 cancels.
        if (m_cancelAt >= 0 && GetPosition() >= m_cancelAt) Cancel();
        m_shown.cancelled = IsCancelled();
    }

private:
    CScriptedUIService::ShownProgress& m_shown;
    long long m_cancelAt;
};

}  // namespace

int CScriptedUIService::MessageBox(const std::string& text, const std::string& caption, unsigned type) {
    messages.push_back({text, caption, type});
    if (answers.empty()) return DefaultAnswer(type);
    int a = answers.front();
    answers.pop_front();
    return a;
}

void CScriptedUIService::ShowExceptionMessage(const std::string& text) { exceptions.push_back(text); }

int CScriptedUIService::PromptString(const std::string& caption, const std::string& prompt, std::string& text,
                                     size_t maxLength) {
    // The record keeps the text as it was passed in, before any answer replaces it.
    prompts.push_back({caption, prompt, text, maxLength});
    if (promptAnswers.empty()) return 0;
    std::optional<std::string> a = promptAnswers.front();
    promptAnswers.pop_front();
    // A queued empty optional gives 0 and leaves text as it was, as an empty queue does.
    if (!a) return 0;
    // The real prompt takes no more than maxLength characters, as its line
    // edit counts them (UTF-16 units: a letter outside the first plane
    // counts two), and never cuts one in half.
    text = *a;
    // A maxLength of zero takes the answer whole. With 3 and the text "aé" followed by a four-byte
    // letter: a makes 1 unit, é makes 2, and the four-byte letter would make 4, so the text ends
    // after é.
    if (maxLength) {
        size_t units = 0, end = 0;
        while (end < text.size()) {
            const auto lead = static_cast<unsigned char>(text[end]);
            const size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            units += bytes == 4 ? 2 : 1;
            if (units > maxLength) break;
            // The clamp stops a lead byte whose sequence is cut short at the text's end from
            // pushing end past the text's size.
            end = std::min(text.size(), end + bytes);
        }
        text.resize(end);
    }
    return 1;
}

int CScriptedUIService::TrackPopupMenu(const std::vector<SUIMenuItem>& items) {
    menus.push_back(items);
    if (menuAnswers.empty()) return 0;
    int id = menuAnswers.front();
    menuAnswers.pop_front();
    return id;
}

int CScriptedUIService::ChooseResolution(const SUIChoice& choice, int* selected) {
    choices.push_back(choice);
    // With no queued resolution, both the action and the selection are -1.
    Resolution r{-1, -1};
    if (!resolutions.empty()) {
        r = resolutions.front();
        resolutions.pop_front();
    }
    if (selected) *selected = r.selected;
    return r.action;
}

int CScriptedUIService::OpenWithDesktop(const std::string& path) {
    opened.push_back(path);
    return openAnswer;
}

std::unique_ptr<IProgress> CScriptedUIService::BeginProgress(const std::string& title, long long total) {
    progress.emplace_back();
    auto p = std::make_unique<CScriptedProgress>(progress.back(), cancelProgressAt);
    p->Begin(title, total);
    return p;
}

int CScriptedUIService::PromptOpenFile(const std::string&, const std::string& filter, std::string& path) {
    fileFilters.push_back(filter);
    if (fileAnswers.empty()) return 0;
    std::string answer = fileAnswers.front();
    fileAnswers.pop_front();
    // An empty queued path gives 0 and leaves path untouched.
    if (answer.empty()) return 0;
    path = answer;
    return 1;
}
