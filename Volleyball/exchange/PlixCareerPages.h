#pragma once
// The career report pages: the stylesheets (compiled in) and their
// rendering of "VB_career.xml" into plain HTML pages in the same folder.

#include <string>
#include <vector>

struct SPlixCareerPage {
    std::string file;  // "VB_CareerBySeason.xsl"
    std::string text;
};

// The index stylesheet and the three report stylesheets, by file name.
const std::vector<SPlixCareerPage>& PlixCareerStylesheets();

// Writes the stylesheets into folder and renders the career XML there into
// "KorvexCareerReportIndex.html", "VB_CareerBySeason.html", one
// "VB_CareerPlayer<N>.html" per player (N its place among the players, the
// "TM" players left out), "VB_CareerPlayerTotals.html" and
// "VB_CareerTeamTotals.html"; the stylesheets may neither write files nor
// reach the network. Empty when all went well, else what failed.
std::string PlixWriteCareerPages(const std::string& folder);
