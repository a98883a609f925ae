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

    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    void ShowExceptionMessage(const std::string& text) override;

    std::deque<int> answers;
    std::vector<Shown> messages;
    std::vector<std::string> exceptions;
};
