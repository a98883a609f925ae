#pragma once
// The keys the user's guide and the quick reference card list: each key of
// their key tables with its kind, its entry state and what it names, and
// every key shown anywhere in a page.

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

struct SManualKey {
    std::string page;
    std::string kind;   // "command", "panel" or "own"
    std::string state;  // "serve", "rally", "card", "timeout"; empty for a command
    std::string key;    // as shown: "F8", "Ctrl+X", "K", "Enter", ","
    std::string text;   // the command or button it names (the description for "own")
};

inline const char* const kManualPages[] = {"users-guide.html", "quick-reference.html"};

inline std::string ManualSource(const std::string& page) {
    std::ifstream in(std::string(PLIX_MANUAL_SOURCE) + "/" + page, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<SManualKey> ManualKeys(const std::string& page) {
    const std::string html = ManualSource(page);
    static const std::regex row(
        R"re(<tr class="key-(command|panel|own)"(?: data-state="(\w+)")?><td><kbd>([^<]+)</kbd></td><td>([^<]+)</td>)re");
    std::vector<SManualKey> keys;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator(); ++it)
        keys.push_back({page, (*it)[1], (*it)[2], (*it)[3], (*it)[4]});
    return keys;
}

// Every key a page shows, in its tables or its text.
inline std::set<std::string> ManualShownKeys(const std::string& page) {
    const std::string html = ManualSource(page);
    static const std::regex kbd("<kbd>([^<]+)</kbd>");
    std::set<std::string> keys;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kbd); it != std::sregex_iterator(); ++it)
        keys.insert((*it)[1]);
    return keys;
}
