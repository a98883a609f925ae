/*
 * Finds compiled-in resources by a linear search of the table the build writes, and expands a
 * stylesheet by putting generated XSLT for each statistics group where its marker stands.
 */
#include "Common/Dll/ZorWebCast/WebCastResources.h"

#include "Common/Lib/GameXmlStats.h"

const SWebCastResource* FindWebCastResource(const std::string& type, int id) {
    for (size_t i = 0; i < kWebCastResourceCount; ++i)
        if (kWebCastResources[i].id == id && type == kWebCastResources[i].type) return &kWebCastResources[i];
    return nullptr;
}

std::string WithGameXmlGroups(const std::string& stylesheet) {
    static const std::string kMark = "<!--@GAME-XML-GROUPS@-->";
    const size_t at = stylesheet.find(kMark);
    // A stylesheet without the marker comes back unchanged.
    if (at == std::string::npos) return stylesheet;
    // A sum over the rows that is 0 where a value is missing or no number.
    auto sum = [](const char* column) {
        // For column "x" this gives number(translate(sum($rows/@x), 'Na', '00')): a NaN sum
        // becomes "000", which is 0.
        return std::string("number(translate(sum($rows/@") + column + "), 'Na', '00'))";
    };
    std::string groups;
    for (const SGameXmlGroup& group : kGameXmlGroups) {
        const std::string element = group.element;
        groups += "<" + element + ">";
        for (const SGameXmlStat& stat : group.stats) {
            std::string value;
            // A stat with several columns adds their sums, joined by " + ".
            for (size_t c = 0; c < stat.ColumnCount(); ++c) value += (c ? " + " : "") + sum(stat.columns[c]);
            groups += "<xsl:attribute name=\"" + std::string(stat.attribute) + "\"><xsl:value-of select=\"" + value +
                      "\"/></xsl:attribute>";
        }
        // The stylesheet must define a "group-extras" template and have $rows and $player in scope
        // at the marker, since every group's element calls that template with them.
        groups += "<xsl:call-template name=\"group-extras\"><xsl:with-param name=\"group\" select=\"'" + element +
                  "'\"/><xsl:with-param name=\"rows\" select=\"$rows\"/><xsl:with-param name=\"player\" "
                  "select=\"$player\"/></xsl:call-template></" +
                  element + ">";
    }
    // Only the first marker is replaced.
    return stylesheet.substr(0, at) + groups + stylesheet.substr(at + kMark.size());
}
