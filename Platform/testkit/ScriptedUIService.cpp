#include "Platform/testkit/ScriptedUIService.h"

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
    prompts.push_back({caption, prompt, text, maxLength});
    if (promptAnswers.empty()) return 0;
    std::optional<std::string> a = promptAnswers.front();
    promptAnswers.pop_front();
    if (!a) return 0;
    // The real prompt takes no more than maxLength characters.
    text = maxLength ? a->substr(0, maxLength) : *a;
    return 1;
}

int CScriptedUIService::TrackPopupMenu(const std::vector<SUIMenuItem>& items) {
    menus.push_back(items);
    if (menuAnswers.empty()) return 0;
    int id = menuAnswers.front();
    menuAnswers.pop_front();
    return id;
}
