/*
 * Writes the HTML pieces of a report page as strings: tables, rows, cells, blocks, labels, links
 * and separators. Widths, alignments, colours and style names are turned into fixed CSS words or
 * filtered characters before they enter an attribute, and counts are capped. Plain text is escaped
 * unless the caller marks it as HTML. AppendCellStart writes into the caller's page so that cells
 * add no temporary strings. CellStart and Rule build on it, and its attribute order matches
 * Attributes.
 */
#include "Korvex/core/report/KorvexStringGeneratorHTML.h"

#include <cctype>
#include <charconv>
#include <string_view>

#include "Platform/Ascii.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"

namespace {

// A width as a number of pixels or a percentage, else nothing.
std::string WidthValue(const std::string& width) {
    const std::string w = Trim(width);
    if (w.empty()) return std::string();
    size_t digits = 0;
    while (digits < w.size() && IsAsciiDigit(w[digits])) ++digits;
    if (digits == 0 || digits > 5) return std::string();
    // Example: "120" gives "120px", "50%" stays "50%", and six or more digits give nothing.
    if (digits == w.size()) return w + "px";
    if (digits + 1 == w.size() && w.back() == '%') return w;
    return std::string();
}

std::string Attributes(const std::string& style, const std::string& css) {
    std::string out;
    const std::string cls = CKorvexStringGeneratorHTML::ClassName(style);
    // The class is always written before the style.
    if (!cls.empty()) out += " class=\"" + cls + "\"";
    if (!css.empty()) out += " style=\"" + css + "\"";
    return out;
}

void AddCss(std::string& css, const std::string& property, const std::string& value) {
    if (value.empty()) return;
    // An empty value adds nothing. Otherwise a ';' goes between properties: "width:80%;border:1px
    // solid".
    css += (css.empty() ? "" : ";") + property + ":" + value;
}

}  // namespace

namespace {

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool SameWord(std::string_view a, std::string_view lower) {
    // The second argument must already be lower case, because only the first is lowered.
    if (a.size() != lower.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != lower[i]) return false;
    return true;
}

// The CSS word of an alignment, read without a copy: cells are started by
// the thousand.
std::string_view TextAlignWord(std::string_view align) {
    const std::string_view a = Trimmed(align);
    // The returned views point at string literals, so they stay valid after align is gone.
    for (std::string_view w : {"left", "center", "right"})
        if (SameWord(a, w)) return w;
    // The British spelling "centre" is accepted and written as "center". Any other word gives an
    // empty view, and the caller then writes no property.
    return SameWord(a, "centre") ? std::string_view("center") : std::string_view();
}

std::string_view VerticalAlignWord(std::string_view align) {
    const std::string_view a = Trimmed(align);
    for (std::string_view w : {"top", "middle", "bottom"})
        if (SameWord(a, w)) return w;
    return std::string_view();
}

}  // namespace

std::string CKorvexStringGeneratorHTML::TextAlign(const std::string& align) {
    return std::string(TextAlignWord(align));
}

std::string CKorvexStringGeneratorHTML::VerticalAlign(const std::string& align) {
    return std::string(VerticalAlignWord(align));
}

std::string CKorvexStringGeneratorHTML::ClassName(const std::string& style) {
    std::string out;
    // Letters, digits, '-', '_' and spaces are kept, so several class names still pass. Quotes and
    // angle brackets are dropped and cannot end the attribute.
    for (char c : style)
        if (IsAsciiAlnum(c) || c == '-' || c == '_' || c == ' ') out += c;
    return out;
}

std::string CKorvexStringGeneratorHTML::TableStart(const std::string& width, int border, int padding, int spacing,
                                                   int) const {
    std::string css;
    AddCss(css, "width", WidthValue(width));
    // The border is capped at 9px, and spacing and padding at 99. The last int is ignored.
    // Example: ("80%", 1, 2, 0) gives <table style="width:80%;border:1px solid" cellpadding="2">.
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
    // Only the low 24 bits are kept, printed as six upper-case hex digits: 0xFF0000 gives
    // "#FF0000".
    std::string css = Format("background-color:#%06lX", color & 0xFFFFFFul);
    AddCss(css, "text-align", TextAlign(align));
    return "<tr" + Attributes(style, css) + ">";
}

std::string CKorvexStringGeneratorHTML::RowEnd() const { return "</tr>\n"; }

std::string CKorvexStringGeneratorHTML::CellStart(const std::string& align, const std::string& valign, int nowrap,
                                                  int span, int, int, int heading, const std::string& style) const {
    std::string out;
    AppendCellStart(out, align, valign, nowrap, span, heading, style);
    return out;
}

void CKorvexStringGeneratorHTML::AppendCellStart(std::string& out, const std::string& align, const std::string& valign,
                                                 int nowrap, int span, int heading, const std::string& style) const {
    // As Attributes writes them: the class, then the style's properties.
    out += heading ? "<th" : "<td";
    if (!style.empty()) {
        const std::string cls = ClassName(style);
        if (!cls.empty()) out.append(" class=\"").append(cls).append("\"");
    }
    bool css = false;
    // The style attribute is opened by the first non-empty property, and later ones are joined
    // with ';'. Example: align "Right" with nowrap gives <td
    // style="text-align:right;white-space:nowrap">.
    auto property = [&](std::string_view name, std::string_view value) {
        if (value.empty()) return;
        out += css ? ";" : " style=\"";
        css = true;
        out.append(name).append(":").append(value);
    };
    property("text-align", TextAlignWord(align));
    property("vertical-align", VerticalAlignWord(valign));
    if (nowrap) property("white-space", "nowrap");
    if (css) out += '"';
    // A span of 1 or less writes no colspan, and a larger span is capped at 1000.
    if (span > 1) {
        char digits[16];
        const auto res = std::to_chars(digits, digits + sizeof digits, span > 1000 ? 1000 : span);
        out.append(" colspan=\"").append(digits, res.ptr).append("\"");
    }
    out += '>';
}

std::string CKorvexStringGeneratorHTML::CellEnd(int heading) const { return heading ? "</th>" : "</td>"; }

std::string CKorvexStringGeneratorHTML::Rule(int columns) const {
    // A column count below 1 is treated as 1, so the rule still fills one cell.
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
    // Both the address and the link text are escaped. This label is unlike Label, whose caption
    // may be passed as HTML.
    return "<a" + Attributes(style, "") + " href=\"" + HtmlEscape(href) + "\">" + HtmlEscape(text) + "</a>";
}

std::string CKorvexStringGeneratorHTML::Separator() const { return " | "; }
