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

    // What one progress showed, kept after it went.
    struct ShownProgress {
        std::vector<std::string> titles;  // of each stage, in order
        std::vector<std::string> texts;
        long long total = 0;     // of the last stage
        long long position = 0;  // the last one reported
        bool cancelled = false;
        bool open = true;
    };

    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    void ShowExceptionMessage(const std::string& text) override;
    int PromptForString(const std::string& title, const std::string& prompt, std::string& value) override;
    int ChooseResolution(const SUIChoice& choice, int* selected) override;
    int OpenWithDesktop(const std::string& path) override;
    // Recorded in `progress`; cancelled once its position reaches
    // `cancelProgressAt` (when that is not negative), as if the user pressed
    // Cancel after that many steps.
    std::unique_ptr<IProgress> BeginProgress(const std::string& title, long long total) override;

    std::deque<int> answers;
    std::vector<Shown> messages;
    std::vector<std::string> exceptions;
    // Typed texts; nullopt cancels.
    std::deque<std::optional<std::string>> strings;
    std::vector<std::string> prompts;
    std::deque<Resolution> resolutions;
    std::vector<SUIChoice> choices;
    std::vector<std::string> opened;
    std::deque<ShownProgress> progress;
    long long cancelProgressAt = -1;
};
