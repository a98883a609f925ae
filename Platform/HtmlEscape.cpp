#include "Platform/HtmlEscape.h"

std::string HtmlEscape(const std::string& text, bool breakLines) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const unsigned char u = static_cast<unsigned char>(c);
        // Control characters have no place in a page (an XML parser stops at
        // them, a browser shows them as it likes): they are dropped, tabs and
        // line ends kept. C1 controls (U+0080 to U+009F, C2 80 to C2 9F in
        // UTF-8) go the same way.
        if ((u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7F) continue;
        if (u == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            ++i;
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            case '\n':
                out += breakLines ? "<br>" : "\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}
