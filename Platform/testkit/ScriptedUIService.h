#pragma once
// The UI service of the tests: answers are scripted, messages recorded.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIService.h"

// A service for tests: answers from queues and records every question.
// With a queue empty, a message box gets its default button, a text prompt
// and a choice are cancelled.
class CScriptedUIService : public IUIService {
public:
    struct Shown {
        std::string text;
        std::string caption;
        unsigned type;
    };
    // The answer to one choice: the action, and the candidate picked.
    struct Resolution {
        int action;
        int selected = -1;
    };

    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    void ShowExceptionMessage(const std::string& text) override;
    int PromptForString(const std::string& title, const std::string& prompt, std::string& value) override;
    int ChooseResolution(const SUIChoice& choice, int* selected) override;
    int OpenWithDesktop(const std::string& path) override;

    std::deque<int> answers;
    std::vector<Shown> messages;
    std::vector<std::string> exceptions;
    // Typed texts; nullopt cancels.
    std::deque<std::optional<std::string>> strings;
    std::vector<std::string> prompts;
    std::deque<Resolution> resolutions;
    std::vector<SUIChoice> choices;
    std::vector<std::string> opened;
};
