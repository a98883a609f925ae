// Fuzzes what reports take from outside or build from database text: the
// HTML escape and the nesting of a page's markup, the id lists, the game
// filter and the conference minimums, and the number and date forms. The
// first byte chooses the part; each checks what must always hold.

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Korvex/core/report/KorvexHtmlNesting.h"
#include "Korvex/core/report/KorvexPOConfMainReport.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/HtmlEscape.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The markup the filter writes is nested already: written again it stays.
void Nesting(const std::string& text) {
    CKorvexHtmlNesting first;
    std::string out;
    size_t from = 0;
    while (from <= text.size()) {
        size_t cut = text.find('\x01', from);
        if (cut == std::string::npos) cut = text.size();
        out += first.Feed(text.substr(from, cut - from));
        from = cut + 1;
    }
    out += first.Finish();
    Check(first.OpenElements().empty());
    CKorvexHtmlNesting second;
    Check(second.Feed(out) + second.Finish() == out);
}

void Escape(const std::string& text) {
    const std::string html = HtmlEscape(text, text.size() % 2 == 0);
    for (char c : html) Check(c != '<' || html.find("<br>") != std::string::npos);
    for (char c : html) Check(c != '>' || html.find("<br>") != std::string::npos);
    Check(html.find('"') == std::string::npos && html.find('\'') == std::string::npos);
    // Escaped text is text: it opens and closes nothing.
    CKorvexHtmlNesting n;
    const std::string cell = "<table><tr><td>" + HtmlEscape(text) + "</td></tr></table>";
    Check(n.Feed(cell) == cell && n.Finish().empty());
}

void Lists(const std::string& text) {
    std::vector<unsigned long> ids;
    const int n = LoadDWordIdArrayFromString(text, ids);
    Check(n == static_cast<int>(ids.size()));
    for (unsigned long id : ids) Check(id >= 1 && id <= 0xFFFFFFFFul);
    std::vector<unsigned long> again;
    LoadDWordIdArrayFromString(BuildCompIdArrayString(ids), again);
    Check(again == ids);
}

// A filter that passes is blank or "PERIODNUM in (" numbers ")": nothing
// else can reach a report's SQL.
void Filter(const std::string& text) {
    if (!CKvRegistry::IsValidPeriodFilter(text)) return;
    std::string t = text;
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.erase(0, 1);
    if (t.empty()) return;
    const std::string head = "PERIODNUM in (";
    Check(t.compare(0, head.size(), head) == 0 && t.back() == ')');
    for (size_t i = head.size(); i + 1 < t.size(); ++i) Check(t[i] == ',' || (t[i] >= '0' && t[i] <= '9'));
}

void Minimums(const std::string& text) {
    const double m = CKorvexPOConfMainReport::ParseMinimum(text);
    Check(std::isfinite(m) && m >= 0);
    const int rows = CKorvexPOConfMainReport::ParseRows(text, 10);
    Check(rows >= 1 && rows <= 1000);
}

void Forms(const std::string& text) {
    const size_t half = text.size() / 2;
    double value = 0;
    for (size_t i = half; i < text.size() && i < half + 8; ++i)
        value = value * 251 + static_cast<unsigned char>(text[i]);
    (void)KorvexFormatValue(text.substr(0, half), value / 7.0);
    (void)KorvexFormatValue(text.substr(0, half), -value);
    (void)KorvexFormatDate(text.substr(half), text.substr(0, half));
    (void)KorvexFormatDecimals(value / 3.0, static_cast<int>(text.size() % 12) - 1, text.size() % 3 == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 6) {
        case 0:
            Nesting(text);
            break;
        case 1:
            Escape(text);
            break;
        case 2:
            Lists(text);
            break;
        case 3:
            Filter(text);
            break;
        case 4:
            Minimums(text);
            break;
        default:
            Forms(text);
    }
    return 0;
}
