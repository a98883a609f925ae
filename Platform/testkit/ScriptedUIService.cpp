#include "Platform/testkit/ScriptedUIService.h"

int CScriptedUIService::MessageBox(const std::string& text, const std::string& caption, unsigned type) {
    messages.push_back({text, caption, type});
    if (answers.empty()) return DefaultAnswer(type);
    int a = answers.front();
    answers.pop_front();
    return a;
}

void CScriptedUIService::ShowExceptionMessage(const std::string& text) { exceptions.push_back(text); }

int CScriptedUIService::PromptForString(const std::string&, const std::string& prompt, std::string& value) {
    prompts.push_back(prompt);
    if (strings.empty()) return IDCANCEL;
    std::optional<std::string> answer = strings.front();
    strings.pop_front();
    if (!answer) return IDCANCEL;
    value = *answer;
    return IDOK;
}

int CScriptedUIService::ChooseResolution(const SUIChoice& choice, int* selected) {
    choices.push_back(choice);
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
    return 1;
}
