#pragma once
// Report pages as the tests look at them: parsed with libxml2's HTML parser
// (every parser error and warning is kept, and a test fails on any), their
// tables read as the text of each cell, and the same tables as headless
// Chromium builds its DOM, so that a page a browser would rearrange (a cell
// outside a row, text between rows) is caught.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The cells' texts, row by row; blanks (and non-breaking spaces) collapsed.
struct SHtmlTable {
    std::vector<std::vector<std::string>> rows;
    // The text of a cell; "" outside the table.
    std::string Cell(size_t row, size_t column) const;
    // The row whose first cell reads text; nullptr when none does.
    const std::vector<std::string>* FindRow(const std::string& first) const;
};

class CHtmlPage {
public:
    static CHtmlPage Parse(const std::string& html);
    // Reads the file; a missing file gives a page with an error.
    static CHtmlPage Load(const std::string& path);

    // What the parser reported ("line N: text").
    const std::vector<std::string>& Errors() const { return m_errors; }
    std::string Title() const;
    // The content of a meta element of that name.
    std::string Meta(const std::string& name) const;
    // Every table of the body in document order (nested ones after their
    // outer one); a cell's text includes a nested table's text.
    std::vector<SHtmlTable> Tables() const;
    // The text of the body, blanks collapsed.
    std::string Text() const;
    // Elements of that name (lower case).
    int Count(const std::string& element) const;
    // The values of an attribute over the elements of that name.
    std::vector<std::string> Attributes(const std::string& element, const std::string& attribute) const;

private:
    std::shared_ptr<void> m_doc;  // xmlDoc
    std::vector<std::string> m_errors;
};

// The page parses without a single error or warning.
::testing::AssertionResult ParsesCleanly(const std::string& path);

// Headless Chromium, run without network in a temporary profile.
class CChromium {
public:
    // Whether Chromium is installed and can be run without network (a
    // network namespace can be made). A run that fails anyway makes the test
    // that asked fail.
    static bool Available();
    // The DOM of each page as Chromium builds it, serialized; one Chromium
    // start for all of them (their bodies are laid side by side in one page),
    // its time limit growing with their number. Pages that gave no DOM are
    // tried once more together. Empty texts when Chromium cannot run.
    static std::vector<std::string> DumpBodies(const std::vector<std::string>& pagePaths);
    // A screenshot of the page as PNG (tried twice). True when the file was
    // written.
    static bool Screenshot(const std::string& pagePath, const std::string& pngPath, int width, int height);
    // How the last run that failed ended, and what Chromium printed.
    static const std::string& LastProblem();
};

// Each page's tables as libxml2 reads the file equal its tables in
// Chromium's DOM (one Chromium start for all; or the DOMs DumpBodies gave).
::testing::AssertionResult SameTablesAsChromium(const std::vector<std::string>& pagePaths);
::testing::AssertionResult SameTablesAsChromium(const std::vector<std::string>& pagePaths,
                                                const std::vector<std::string>& doms);
