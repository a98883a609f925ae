#pragma once
// The UI service of the tests: answers are scripted, messages recorded.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIService.h"

// A service for tests: answers from queues (the default button when the
// queue is empty, a cancelled prompt, a menu closed without a choice, a
// choice closed without an answer) and records every message, prompt,
// menu and choice.
class CScriptedUIService : public CUIServiceBase {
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
    int PromptString(const std::string& caption, const std::string& prompt, std::string& text,
                     size_t maxLength = 0) override;
    int TrackPopupMenu(const std::vector<SUIMenuItem>& items) override;
    int ChooseResolution(const SUIChoice& choice, int* selected) override;
    int OpenWithDesktop(const std::string& path) override;
    // Recorded in `waits` ("" when one ends).
    void ShowWaiting(const std::string& what) override { waits.push_back(what); }
    void ShowStatus(const std::string& text) override { statuses.push_back(text); }
    // Recorded in `progress`; cancelled once its position reaches
    // `cancelProgressAt` (when that is not negative), as if the user pressed
    // Cancel after that many steps.
    std::unique_ptr<IProgress> BeginProgress(const std::string& title, long long total) override;
    // Answered from `fileAnswers` (an empty answer or none: cancelled);
    // the filters asked for are recorded.
    int PromptOpenFile(const std::string& caption, const std::string& filter, std::string& path) override;

    std::deque<int> answers;
    std::vector<Shown> messages;
    std::vector<std::string> exceptions;
    std::vector<std::string> waits;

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
    // The answers to choices, in order; none left closes the choice.
    std::deque<Resolution> resolutions;
    std::vector<SUIChoice> choices;
    // Files opened with the desktop, and what opening answers (0: no
    // program could be started).
    std::vector<std::string> opened;
    int openAnswer = 1;
    // What the status bar was told, in order.
    std::vector<std::string> statuses;
    std::deque<ShownProgress> progress;
    long long cancelProgressAt = -1;
    std::deque<std::string> fileAnswers;
    std::vector<std::string> fileFilters;
};
