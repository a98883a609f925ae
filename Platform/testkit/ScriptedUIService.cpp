#include "Platform/testkit/ScriptedUIService.h"

int CScriptedUIService::MessageBox(const std::string& text, const std::string& caption, unsigned type) {
    messages.push_back({text, caption, type});
    if (answers.empty()) return DefaultAnswer(type);
    int a = answers.front();
    answers.pop_front();
    return a;
}

void CScriptedUIService::ShowExceptionMessage(const std::string& text) { exceptions.push_back(text); }
