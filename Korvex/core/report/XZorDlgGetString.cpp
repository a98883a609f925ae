/*
 * Asks the UI service for one line of text and copies the answer into value only when the prompt
 * is confirmed.
 */
#include "Korvex/core/report/XZorDlgGetString.h"

#include "Platform/UIService.h"

int CXZorDlgGetString::DoGetString2(const std::string& title, const std::string& prompt, std::string& value, int) {
    std::string answer = value;
    if (!GetUIService().PromptString(title, prompt, answer)) return 0;
    value = answer;
    return 1;
}
