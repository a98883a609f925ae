#pragma once
// One line of text typed by the user, asked through the UI service (the
// program shows its one-line input window; tests answer with the scripted
// service). A report asks it while it writes (the state sheet's coach
// names). User-interface thread.

#include <string>

class CXZorDlgGetString {
public:
    // value comes in as the proposed text and goes out as the answer.
    // 1 for OK, 0 for Cancel (value unchanged). The last argument is kept
    // for the callers' sake and not used.
    static int DoGetString2(const std::string& title, const std::string& prompt, std::string& value, int reserved = 1);
};
