#include "Korvex/core/report/KorvexStringGeneratorHTML.h"

#include <cctype>

#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Platform/Ascii.h"

namespace {

// A width as a number of pixels or a percentage, else nothing.
std::string WidthValue(const std::string& width) {
    const std::string w = Trim(width);
    if (w.empty()) return std::string();
    size_t digits = 0;
    while (digits < w.size() && IsAsciiDigit(w[digits])) ++digits;
    if (digits == 0 || digits > 5) return std::string();
    if (digits == w.size()) return w + "px";
    if (digits + 1 == w.size() && w.back() == '%') return w;
    return std::string();
}

std::string Attributes(const std::string& style, const std::string& css) {
    std::string out;
    const std::string cls = CKorvexStringGeneratorHTML::ClassName(style);
    if (!cls.empty()) out += " class=\"" + cls + "\"";
    if (!css.empty()) out += " style=\"" + css + "\"";
    return out;
}

void AddCss(std::string& css, const std::string& property, const std::string& value) {
    if (value.empty()) return;
    css += (css.empty() ? "" : ";") + property + ":" + value;
}

}  // namespace

std::string CKorvexStringGeneratorHTML::TextAlign(const std::string& align) {
    const std::string a = ToLowerAscii(Trim(align));
    if (a == "left" || a == "center" || a == "right") return a;
    if (a == "centre") return "center";
    return std::string();
}

std::string CKorvexStringGeneratorHTML::VerticalAlign(const std::string& align) {
    const std::string a = ToLowerAscii(Trim(align));
    if (a == "top" || a == "middle" || a == "bottom") return a;
    return std::string();
}

std::string CKorvexStringGeneratorHTML::ClassName(const std::string& style) {
    std::string out;
    for (char c : style)
        if (IsAsciiAlnum(c) || c == '-' || c == '_' || c == ' ') out += c;
    return out;
}

std::string CKorvexStringGeneratorHTML::TableStart(const std::string& width, int border, int padding, int spacing,
                                                   int) const {
    std::string css;
    AddCss(css, "width", WidthValue(width));
    if (border > 0) AddCss(css, "border", Format("%dpx solid", border > 9 ? 9 : border));
    if (spacing > 0) AddCss(css, "border-spacing", Format("%dpx", spacing > 99 ? 99 : spacing));
    std::string out = "<table" + Attributes("", css);
    if (padding > 0) out += Format(" cellpadding=\"%d\"", padding > 99 ? 99 : padding);
    return out + ">\n";
}

std::string CKorvexStringGeneratorHTML::TableEnd() const { return "</table>\n"; }

std::string CKorvexStringGeneratorHTML::RowStart(const std::string& align, const std::string& style, int) const {
    std::string css;
    AddCss(css, "text-align", TextAlign(align));
    return "<tr" + Attributes(style, css) + ">";
}

std::string CKorvexStringGeneratorHTML::RowStart(unsigned long color, const std::string& align,
                                                 const std::string& style) const {
    std::string css = Format("background-color:#%06lX", color & 0xFFFFFFul);
    AddCss(css, "text-align", TextAlign(align));
    return "<tr" + Attributes(style, css) + ">";
}

std::string CKorvexStringGeneratorHTML::RowEnd() const { return "</tr>\n"; }

std::string CKorvexStringGeneratorHTML::CellStart(const std::string& align, const std::string& valign, int nowrap,
                                                  int span, int, int, int heading, const std::string& style) const {
    std::string css;
    AddCss(css, "text-align", TextAlign(align));
    AddCss(css, "vertical-align", VerticalAlign(valign));
    if (nowrap) AddCss(css, "white-space", "nowrap");
    std::string out = std::string(heading ? "<th" : "<td") + Attributes(style, css);
    if (span > 1) out += Format(" colspan=\"%d\"", span > 1000 ? 1000 : span);
    return out + ">";
}

std::string CKorvexStringGeneratorHTML::CellEnd(int heading) const { return heading ? "</th>" : "</td>"; }

std::string CKorvexStringGeneratorHTML::Rule(int columns) const {
    return "<tr>" + CellStart("", "", 0, columns < 1 ? 1 : columns) + "<hr>" + CellEnd() + "</tr>\n";
}

std::string CKorvexStringGeneratorHTML::Text(const std::string& text, int isHtml) const {
    return isHtml ? text : HtmlEscape(text);
}

std::string CKorvexStringGeneratorHTML::Break() const { return "<br>\n"; }

std::string CKorvexStringGeneratorHTML::BlockStart(const std::string& style) const {
    return "<div" + Attributes(style, "") + ">";
}

std::string CKorvexStringGeneratorHTML::BlockEnd() const { return "</div>\n"; }

std::string CKorvexStringGeneratorHTML::Label(const std::string& caption, int isHtml) const {
    return "<b>" + Text(caption, isHtml) + "</b>";
}

std::string CKorvexStringGeneratorHTML::Link(const std::string& href, const std::string& text,
                                             const std::string& style) const {
    return "<a" + Attributes(style, "") + " href=\"" + HtmlEscape(href) + "\">" + HtmlEscape(text) + "</a>";
}

std::string CKorvexStringGeneratorHTML::Separator() const { return " | "; }
