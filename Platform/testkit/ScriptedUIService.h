#pragma once
// The UI service of the tests: answers are scripted, messages recorded.

#include <deque>
#include <string>
#include <vector>

#include "Platform/UIService.h"

// A service for tests: answers from a queue (the default button when the
// queue is empty) and records every message.
class CScriptedUIService : public IUIService {
public:
    struct Shown {
        std::string text;
        std::string caption;
        unsigned type;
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
    std::deque<ShownProgress> progress;
    long long cancelProgressAt = -1;
    std::deque<std::string> fileAnswers;
    std::vector<std::string> fileFilters;
};
