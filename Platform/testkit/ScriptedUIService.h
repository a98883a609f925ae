#pragma once
// The UI service of the tests: answers are scripted, messages recorded.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIService.h"

// A service for tests: answers from queues (the default button when the
// queue is empty, a cancelled prompt, a menu closed without a choice) and
// records every message, prompt and menu.
class CScriptedUIService : public IUIService {
public:
    struct Shown {
        std::string text;
        std::string caption;
        unsigned type;
    };

    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    void ShowExceptionMessage(const std::string& text) override;
    int PromptString(const std::string& caption, const std::string& prompt, std::string& text,
                     size_t maxLength = 0) override;
    int TrackPopupMenu(const std::vector<SUIMenuItem>& items) override;

    std::deque<int> answers;
    std::vector<Shown> messages;
    std::vector<std::string> exceptions;

    struct Prompted {
        std::string caption, prompt, initial;
        size_t maxLength;
    };
    // Entered texts; std::nullopt cancels.
    std::deque<std::optional<std::string>> promptAnswers;
    std::vector<Prompted> prompts;
    // Chosen item ids (0 closes the menu).
    std::deque<int> menuAnswers;
    std::vector<std::vector<SUIMenuItem>> menus;
};
