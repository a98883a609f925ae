#include "Platform/HtmlEscape.h"

std::string HtmlEscape(const std::string& text, bool breakLines) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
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
