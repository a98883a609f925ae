#pragma once
// Web pages as the tests look at them: libxml2's HTML parser (what it
// complains of, and XPath over what it built), and headless Chromium's DOM
// of a page file.

#include <memory>
#include <string>
#include <vector>

class CHtmlDom {
public:
    // Parses HTML text: in the encoding given, else as its own charset
    // declaration says.
    explicit CHtmlDom(const std::string& html, const char* encoding = nullptr);
    // Every error and warning of the parser ("line N: text").
    const std::vector<std::string>& Problems() const { return m_problems; }
    // The text of each node the XPath selects, blanks collapsed.
    std::vector<std::string> Texts(const std::string& xpath) const;
    // The text of the first node, or "" when none.
    std::string Text(const std::string& xpath) const;
    int Count(const std::string& xpath) const;

private:
    std::shared_ptr<void> m_doc;  // htmlDocPtr
    std::vector<std::string> m_problems;
};

// Why Chromium cannot be run here; empty when it can (the project's one
// runner, Platform/testkit/HeadlessChromium.h). A run that fails then fails
// the test that asked.
std::string ChromiumUnavailable();
// The DOM Chromium built from the page file, serialized as UTF-8 (whatever
// charset the page declares); "" when it failed twice, and then *why (if
// given) says how the last run ended.
std::string ChromiumDom(const std::string& pagePath, std::string* why = nullptr);
