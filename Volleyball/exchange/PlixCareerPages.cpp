/*
 * Writes four compiled-in XSLT stylesheets into a folder and uses libxslt to turn that folder's
 * VB_career.xml into HTML pages. PlixCareerStylesheets builds the stylesheets once, on first use.
 * PlixWriteCareerPages writes those stylesheets, parses the career XML, and forbids the transforms
 * to read or write files, create directories or use the network. It then renders the index, the
 * three reports, and one by-season page per non-TM player, which it selects through the
 * SinglePlayerIndex parameter. Work stops at the first failure and that failure's description is
 * returned; an empty result means every page was written.
 */
#include "Volleyball/exchange/PlixCareerPages.h"

#include <libxml/parser.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <memory>

#include "Platform/AtomicFile.h"
#include "Platform/CLocaleScope.h"
#include "Platform/Format.h"

namespace {

// kHead opens every stylesheet but does not close it; the code that uses it appends the templates
// and the closing xsl:stylesheet tag.
const char kHead[] = R"X(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" encoding="UTF-8" indent="yes"/>
)X";

const char kStyle[] = R"X(<style type="text/css">
body { font-family: Verdana, sans-serif; font-size: 9pt; }
h1 { font-size: 14pt; } h2 { font-size: 12pt; } h3 { font-size: 10pt; }
table { border-collapse: collapse; margin-bottom: 8pt; }
th, td { font-size: 8pt; border-bottom: 1px solid #b0b0b0; padding: 1pt 5pt; text-align: right; }
th:first-child, td:first-child { text-align: left; }
.credit { font-size: 7pt; color: #808080; }
</style>)X";

const char kCredit[] = R"X(<p class="credit">Statistics by Plix.</p>)X";

// The two tables' cells of one season element (the context node).
const char kRowTemplates[] = R"X(
<xsl:template name="cells1">
  <td><xsl:value-of select="@gp"/></td><td><xsl:value-of select="@mp"/></td>
  <td><xsl:value-of select="attack/@k"/></td><td><xsl:value-of select="attack/@kavg"/></td>
  <td><xsl:value-of select="attack/@e"/></td><td><xsl:value-of select="attack/@ta"/></td>
  <td><xsl:value-of select="attack/@pct"/></td><td><xsl:value-of select="serve/@sa"/></td>
  <td><xsl:value-of select="serve/@saavg"/></td><td><xsl:value-of select="serve/@se"/></td>
  <td><xsl:value-of select="misc/@pts"/></td><td><xsl:value-of select="misc/@ptsavg"/></td>
</xsl:template>
<xsl:template name="cells2">
  <td><xsl:value-of select="@gp"/></td><td><xsl:value-of select="set/@a"/></td>
  <td><xsl:value-of select="set/@aavg"/></td><td><xsl:value-of select="defense/@re"/></td>
  <td><xsl:value-of select="defense/@dig"/></td><td><xsl:value-of select="defense/@digavg"/></td>
  <td><xsl:value-of select="block/@bs"/></td><td><xsl:value-of select="block/@ba"/></td>
  <td><xsl:value-of select="block/@tb"/></td><td><xsl:value-of select="block/@tbavg"/></td>
  <td><xsl:value-of select="block/@be"/></td><td><xsl:value-of select="misc/@bhe"/></td>
</xsl:template>
<xsl:template name="head1"><xsl:param name="first"/>
  <tr><th><xsl:value-of select="$first"/></th><th>GP</th><th>MP</th><th>K</th><th>K/G</th><th>E</th><th>TA</th><th>Pct</th><th>SA</th><th>SA/G</th><th>SE</th><th>Pts</th><th>Pts/G</th></tr>
</xsl:template>
<xsl:template name="head2"><xsl:param name="first"/>
  <tr><th><xsl:value-of select="$first"/></th><th>GP</th><th>A</th><th>A/G</th><th>RE</th><th>DIG</th><th>D/G</th><th>BS</th><th>BA</th><th>TB</th><th>B/G</th><th>BE</th><th>BHE</th></tr>
</xsl:template>
<xsl:template name="bySeason">
  <table>
    <xsl:call-template name="head1"><xsl:with-param name="first">SEASON</xsl:with-param></xsl:call-template>
    <xsl:for-each select="season"><tr><xsl:if test="position()=last()"><xsl:attribute name="style">font-weight:bold</xsl:attribute></xsl:if>
      <td><xsl:value-of select="@year"/></td><xsl:call-template name="cells1"/></tr></xsl:for-each>
  </table>
  <table>
    <xsl:call-template name="head2"><xsl:with-param name="first">SEASON</xsl:with-param></xsl:call-template>
    <xsl:for-each select="season"><tr><xsl:if test="position()=last()"><xsl:attribute name="style">font-weight:bold</xsl:attribute></xsl:if>
      <td><xsl:value-of select="@year"/></td><xsl:call-template name="cells2"/></tr></xsl:for-each>
  </table>
</xsl:template>
)X";

// Assembles a report stylesheet: the header, any top-level xsl:param text, the shared row
// templates, and a root template with title, style, heading, the team name from
// /vbcareer/team/@name, body and credit. title and heading are pasted in unescaped, so they must
// already be valid XML text.
std::string Page(const std::string& title, const std::string& heading, const std::string& body,
                 const std::string& params = std::string()) {
    return std::string(kHead) + params + kRowTemplates + "<xsl:template match=\"/\"><html><head><title>" + title +
           "</title>" + kStyle + "</head><body><h1>" + heading +
           "</h1><h2><xsl:value-of select=\"/vbcareer/team/@name\"/></h2>" + body + kCredit +
           "</body></html></xsl:template>\n</xsl:stylesheet>\n";
}

// In the index, each option links to VB_CareerPlayer{position()}.html. position() counts every
// player element, including the TM ones that the if hides. This matches the place counter in
// PlixWriteCareerPages. For example, with players A, TM and B, B links to VB_CareerPlayer3.html.
std::vector<SPlixCareerPage> MakeStylesheets() {
    std::vector<SPlixCareerPage> pages;
    pages.push_back({"KorvexCareerReportIndex.xsl",
                     std::string(kHead) +
                         R"X(<xsl:template match="/"><html><head><title>Korvex Career Report Index</title>)X" + kStyle +
                         R"X(<script type="text/javascript">
function viewPlayer() {
  var roster = document.getElementById("Roster");
  if (roster.selectedIndex &lt; 0) { alert("Please select a player"); return; }
  window.location.href = roster.options[roster.selectedIndex].value;
}
</script></head><body><h1>Korvex Career Reports</h1>
<h2>Team Reports</h2>
<ul>
<li><a href="VB_CareerBySeason.html">Player Career by Season</a></li>
<li><a href="VB_CareerPlayerTotals.html">Player Career Totals</a></li>
<li><a href="VB_CareerTeamTotals.html">Team Career by Season</a></li>
</ul>
<h2>Individual Reports</h2>
<form action="">
<select id="Roster" name="Roster" size="20">
<xsl:for-each select="/vbcareer/team/player"><xsl:if test="@NUMBER != 'TM'">
<option value="VB_CareerPlayer{position()}.html"><xsl:value-of select="@NameLastFirst"/></option>
</xsl:if></xsl:for-each>
</select><br/>
<input type="button" name="View" value=" View Single Player by Season" onclick="viewPlayer()"/>
</form></body></html></xsl:template>
</xsl:stylesheet>
)X"});
    // SinglePlayerIndex defaults to -1, which shows every non-TM player; a place shows only that
    // player. The bySeason template bolds each table's last season row.
    pages.push_back({"VB_CareerBySeason.xsl", Page("Career Player by Seasons Report", "Career Player by Seasons Report",
                                                   R"X(<xsl:for-each select="/vbcareer/team/player">
<xsl:if test="($SinglePlayerIndex = -1 or position() = $SinglePlayerIndex) and @NUMBER != 'TM'">
<h3 class="player"><xsl:value-of select="@LASTNAME"/>, <xsl:value-of select="@FIRSTNAME"/></h3>
<xsl:call-template name="bySeason"/>
</xsl:if></xsl:for-each>)X",
                                                   "<xsl:param name=\"SinglePlayerIndex\" select=\"-1\"/>\n")});
    // Each player's row is their last season element, and the bold TOTALS row comes from the
    // totals element's season whose year is 'TOTAL'.
    pages.push_back({"VB_CareerPlayerTotals.xsl", Page("Player Career Totals Report ", "Player Career Totals Report",
                                                       R"X(<table>
<xsl:call-template name="head1"><xsl:with-param name="first">Player</xsl:with-param></xsl:call-template>
<xsl:for-each select="/vbcareer/team/player"><tr><td><xsl:value-of select="@LASTNAME"/>, <xsl:value-of select="@FIRSTNAME"/></td>
<xsl:for-each select="season[last()]"><xsl:call-template name="cells1"/></xsl:for-each></tr></xsl:for-each>
<xsl:for-each select="/vbcareer/team/totals/season[@year='TOTAL']"><tr style="font-weight:bold"><td>TOTALS</td><xsl:call-template name="cells1"/></tr></xsl:for-each>
</table>
<table>
<xsl:call-template name="head2"><xsl:with-param name="first">Player</xsl:with-param></xsl:call-template>
<xsl:for-each select="/vbcareer/team/player"><tr><td><xsl:value-of select="@LASTNAME"/>, <xsl:value-of select="@FIRSTNAME"/></td>
<xsl:for-each select="season[last()]"><xsl:call-template name="cells2"/></xsl:for-each></tr></xsl:for-each>
<xsl:for-each select="/vbcareer/team/totals/season[@year='TOTAL']"><tr style="font-weight:bold"><td>TOTALS</td><xsl:call-template name="cells2"/></tr></xsl:for-each>
</table>)X")});
    // The team report applies bySeason to the totals element, so its rows are the team's seasons.
    pages.push_back(
        {"VB_CareerTeamTotals.xsl",
         Page(
             "Career Team by Season Report", "Career Team by Season Report",
             R"X(<xsl:for-each select="/vbcareer/team/totals"><xsl:call-template name="bySeason"/></xsl:for-each>)X")});
    return pages;
}

using DocPtr = std::unique_ptr<xmlDoc, void (*)(xmlDoc*)>;
using SheetPtr = std::unique_ptr<xsltStylesheet, void (*)(xsltStylesheetPtr)>;

}  // namespace

const std::vector<SPlixCareerPage>& PlixCareerStylesheets() {
    // A function-local static is built once, on the first call, and C++ makes that first
    // construction safe against concurrent callers.
    static const std::vector<SPlixCareerPage> pages = MakeStylesheets();
    return pages;
}

// Writes every stylesheet before rendering anything, and returns "file: reason" for the first one
// that cannot be written.
std::string PlixWriteCareerPages(const std::string& folder) {
    std::string error;
    for (const auto& page : PlixCareerStylesheets())
        if (!WriteFileAtomic(folder + "/" + page.file, page.text, &error)) return page.file + ": " + error;
    // XML_PARSE_NONET keeps the parser from fetching anything over the network while it reads the
    // career file.
    DocPtr career(xmlReadFile((folder + "/VB_career.xml").c_str(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!career) return "VB_career.xml cannot be read";

    // One set of security preferences is shared by every render and freed once at the end; the
    // early return above happens before it is created.
    xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
    for (xsltSecurityOption o : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_READ_NETWORK,
                                 XSLT_SECPREF_WRITE_NETWORK, XSLT_SECPREF_READ_FILE})
        xsltSetSecurityPrefs(prefs, o, xsltSecurityForbid);
    auto render = [&](const std::string& sheetFile, const std::string& out, const char* params[]) -> std::string {
        const std::string& text = [&]() -> const std::string& {
            for (const auto& p : PlixCareerStylesheets())
                if (p.file == sheetFile) return p.text;
            static const std::string none;
            return none;
        }();
        DocPtr sheetDoc(
            xmlReadMemory(text.data(), static_cast<int>(text.size()), sheetFile.c_str(), nullptr, XML_PARSE_NONET),
            xmlFreeDoc);
        if (!sheetDoc) return sheetFile + " cannot be read";
        SheetPtr sheet(xsltParseStylesheetDoc(sheetDoc.get()), xsltFreeStylesheet);
        if (!sheet) return sheetFile + " is not a stylesheet";
        sheetDoc.release();  // the stylesheet owns it now
        // Each render gets a new transform context so the forbidding preferences can be attached
        // to it. The context is freed right after the transform, before the result is checked.
        xsltTransformContextPtr context = xsltNewTransformContext(sheet.get(), career.get());
        if (!context) return "no room to render " + out;
        xsltSetCtxtSecurityPrefs(prefs, context);
        DocPtr result(nullptr, xmlFreeDoc);
        {
            CCLocaleScope numbers;  // libxml2 writes fractions with printf
            // params is a null-terminated list of name and value pairs. libxslt reads each value
            // as an XPath expression, so the text "3" arrives as the number 3.
            result.reset(xsltApplyStylesheetUser(sheet.get(), career.get(), params, nullptr, nullptr, context));
        }
        xsltFreeTransformContext(context);
        if (!result) return out + " could not be rendered";
        xmlChar* bytes = nullptr;
        int size = 0;
        // The result is serialized by the stylesheet's xsl:output rule (HTML, UTF-8). The bytes
        // are copied into a string and then freed with xmlFree.
        if (xsltSaveResultToString(&bytes, &size, result.get(), sheet.get()) != 0 || !bytes)
            return out + " could not be rendered";
        const std::string html(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
        xmlFree(bytes);
        std::string why;
        if (!WriteFileAtomic(folder + "/" + out, html, &why)) return out + ": " + why;
        return std::string();
    };
    // The index and the three reports are rendered in order, and each runs only if every earlier
    // one succeeded.
    std::string failed = render("KorvexCareerReportIndex.xsl", "KorvexCareerReportIndex.html", nullptr);
    if (failed.empty()) failed = render("VB_CareerBySeason.xsl", "VB_CareerBySeason.html", nullptr);
    if (failed.empty()) failed = render("VB_CareerPlayerTotals.xsl", "VB_CareerPlayerTotals.html", nullptr);
    if (failed.empty()) failed = render("VB_CareerTeamTotals.xsl", "VB_CareerTeamTotals.html", nullptr);
    // One page per player, by the player's place among all players.
    int place = 0;
    // Walks the element children of the root and then their player children; both loops stop as
    // soon as failed is non-empty.
    for (xmlNode* team = xmlDocGetRootElement(career.get())->children; team && failed.empty(); team = team->next) {
        if (team->type != XML_ELEMENT_NODE) continue;
        for (xmlNode* p = team->children; p && failed.empty(); p = p->next) {
            if (p->type != XML_ELEMENT_NODE || std::string(reinterpret_cast<const char*>(p->name)) != "player")
                continue;
            // place is counted before TM players are skipped, so the page numbers match the links
            // the index stylesheet writes.
            ++place;
            xmlChar* number = xmlGetProp(p, BAD_CAST "NUMBER");
            const bool teamPlayer = number && std::string(reinterpret_cast<const char*>(number)) == "TM";
            xmlFree(number);
            if (teamPlayer) continue;
            const std::string value = std::to_string(place);
            const char* params[] = {"SinglePlayerIndex", value.c_str(), nullptr};
            // The value is passed as its decimal text, which the stylesheet compares with
            // position().
            failed = render("VB_CareerBySeason.xsl", Format("VB_CareerPlayer%d.html", place), params);
        }
    }
    xsltFreeSecurityPrefs(prefs);
    return failed;
}
