/*
 * Holds the volleyball report catalogue and the registry of report creators, and answers the core
 * factory's questions from them. Lookups by id go through FindReport: catalogue ids are answered
 * here, and any other id goes to the CKorvexPOReportFactory base. CreateNewReport also needs a
 * creator registered for the id with RegisterReport, which accepts only catalogue ids. The
 * catalogue and the creator map are function-local statics shared by every factory object.
 */
#include "Volleyball/reports/PlixPOReportFactory.h"

#include <map>

#include "Korvex/core/report/KorvexPrint.h"
#include "Platform/Format.h"

namespace {

// The catalogue, made on first use (reports may be registered before main).
const std::vector<SPlixReportInfo>& Catalogue() {
    // Each entry holds the id, file stem, title, short name and group, where groups 2 to 5 match
    // the kGroups ranges and 0 is none. Every id is distinct, and FindReport scans the list in
    // order.
    static const std::vector<SPlixReportInfo> catalogue = {
        {100, "box", "Box Score", "Box", 5},
        {101, "boxdet", "Box Score Detailed", "Detailed", 5},
        {102, "shbox", "Box Score Short", "Short", 5},
        {103, "boxpts", "Box Score Points", "Points", 5},
        {104, "boxdetpts", "Box Score Detailed Points", "Detailed Points", 5},
        {105, "boxpassrate", "Pass Ratings", "Pass Ratings", 5},
        {200, "pbp", "Play by Play", "Play by Play", 0},
        {201, "pbpfull", "Play by Play Full", "Play by Play Full", 0},
        {300, "sbox", "Season Box", "Box", 2},
        {301, "sboxdet", "Season Box Detailed", "Box Detailed", 2},
        {302, "sresults", "Season Results", "Results", 2},
        {303, "sresultsdet", "Season Results Detailed", "Results Detailed", 2},
        {304, "steam", "Team Statistics", "Team Statistics", 2},
        {305, "sleaders", "Category Leaders", "Category Leaders", 2},
        {306, "spassrate", "Season Pass Ratings", "Pass Ratings", 2},
        {307, "sserve", "Season Serving", "Serving", 2},
        {308, "sdhsaa", "SDHSAA Season Stats Sheet", "SDHSAA Sheet", 2},
        {400, "mteam", "Team Match by Match", "Team", 3},
        {401, "mopp", "Opponent Match by Match", "Opponent", 3},
        {402, "mplayer", "Player Match by Match", "Player", 3},
        {403, "mindividual", "Individual Match by Match", "Individual", 3},
        {404, "mteamcomp", "Team Match by Match Comparison", "Team Comparison", 3},
        {405, "mplrpassrate", "Player Match by Match Pass Ratings", "Player Pass Ratings", 3},
        {406, "mplrserve", "Player Match by Match Serving", "Player Serving", 3},
        {407, "mteamserve", "Team Match by Match Serving", "Team Serving", 3},
        {408, "mteampassrate", "Team Match by Match Pass Ratings", "Team Pass Ratings", 3},
        {500, "hiteam", "Team High", "Team", 4},
        {501, "hiplayer", "Player High", "Player", 4},
        {502, "hiindividual", "Individual High", "Individual", 4},
        {1000, "conf_team", "Team Stats", "Team Stats", 0},
        {1001, "conf_indv", "Individual Stats", "Individual Stats", 0},
        {1002, "conf_teamvsopp", "Team Stats Vs Opponents", "Team Stats Vs Opponents", 0},
        {1003, "conf_stand", "Standings", "Standings", 0},
        {1004, "conf_standsingle", "Standings One Line", "Standings One Line", 0},
        {1005, "conf_teamhigh", "Team High", "Team High", 0},
        {1006, "conf_teamlow", "Team Low", "Team Low", 0},
        {1007, "conf_individualhigh", "Individual High", "Individual High", 0},
        {1008, "conf_individuallow", "Individual Low", "Individual Low", 0},
    };
    return catalogue;
}

// The id range of each group: the first id and one past the last.
struct SGroup {
    // max is one past the last id: Season's {300, 309} covers 300 to 308. The table is indexed by
    // group minus 2, so its order must follow the group enum.
    int min, max;
    const char* name;
};
const SGroup kGroups[] = {
    {300, 309, "Season"}, {400, 409, "Match By Match"}, {500, 503, "Match Highs"}, {100, 106, "Match Results"}};

std::map<int, CPlixPOReportFactory::TCreator>& Creators() {
    // A function-local static, so a registration made during static initialization still finds the
    // map built.
    static std::map<int, CPlixPOReportFactory::TCreator> creators;
    return creators;
}

}  // namespace

const std::vector<SPlixReportInfo>& CPlixPOReportFactory::GetCatalogue() { return Catalogue(); }

const SPlixReportInfo* CPlixPOReportFactory::FindReport(int id) {
    for (const auto& r : Catalogue())
        if (r.id == id) return &r;
    return nullptr;
}

bool CPlixPOReportFactory::RegisterReport(int id, TCreator creator) {
    // Refuses an empty std::function and any id outside the catalogue, so no creator can be
    // registered for a core-only id.
    if (!FindReport(id) || !creator) return false;
    Creators()[id] = std::move(creator);
    return true;
}

void CPlixPOReportFactory::UnregisterAll() { Creators().clear(); }

bool CPlixPOReportFactory::IsRegistered(int id) { return Creators().count(id) != 0; }

std::string CPlixPOReportFactory::GetReportFileName(int id, int second, int third, const std::string& unused) {
    const SPlixReportInfo* r = FindReport(id);
    // Unknown ids use the core's naming, with the fourth argument passed empty.
    if (!r) return CKorvexPOReportFactory::GetReportFileName(id, second, third, std::string());
    (void)unused;
    std::string name = r->stem;
    // Example: id 100 with second 0 and third -1 gives "box.html". third is appended even when it
    // is 0; second is added only when positive.
    if (third != -1) name = Format("%s%d", name.c_str(), third);
    if (second > 0) name = Format("%s_%d", name.c_str(), second);
    return name + ".html";
}

std::string CPlixPOReportFactory::GetReportTitleName(int id) {
    const SPlixReportInfo* r = FindReport(id);
    return r ? r->title : CKorvexPOReportFactory::GetReportTitleName(id);
}

std::string CPlixPOReportFactory::GetReportShortName(int id) {
    const SPlixReportInfo* r = FindReport(id);
    return r ? r->shortName : CKorvexPOReportFactory::GetReportShortName(id);
}

std::unique_ptr<CKorvexPrint> CPlixPOReportFactory::CreateNewReport(int id) {
    if (!FindReport(id)) return CKorvexPOReportFactory::CreateNewReport(id);
    auto it = Creators().find(id);
    // A catalogue id with no registered creator yields nullptr; it does not fall back to the core.
    if (it == Creators().end()) return nullptr;
    try {
        // Only bad_alloc is caught and turned into nullptr; any other exception from the creator
        // propagates.
        return it->second(id);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int CPlixPOReportFactory::GetReportFilterMin(int group) {
    if (group == 0 || group == 1) return CKorvexPOReportFactory::GetReportFilterMin(group);
    // Groups 2 to 5 index kGroups; any other group gives -1.
    return group >= 2 && group <= 5 ? kGroups[group - 2].min : -1;
}

int CPlixPOReportFactory::GetReportFilterMax(int group) {
    if (group == 0 || group == 1) return CKorvexPOReportFactory::GetReportFilterMax(group);
    return group >= 2 && group <= 5 ? kGroups[group - 2].max : -1;
}

std::string CPlixPOReportFactory::GetReportFilterName(int group) {
    if (group == 0 || group == 1) return CKorvexPOReportFactory::GetReportFilterName(group);
    return group >= 2 && group <= 5 ? kGroups[group - 2].name : std::string();
}

std::string CPlixPOReportFactory::GetIndexStatsHeader(const std::string&) {
    // The same markup whatever the argument: a Stats header spanning two rows ends the current
    // row, then a second row holds an empty header nine columns wide.
    return "<th rowspan=\"2\">Stats</th></tr>\n<tr><th colspan=\"9\"></th></tr>\n";
}

std::string CPlixPOReportFactory::GetIndexBoxScoreLinks(const SKorvexIndexMatch& entry, int, int) {
    std::string cell = "<td>";
    bool first = true;
    // Bits 0 to 5 of flags select reports 100 to 105. Flags 5 sets bits 0 and 2, giving a link
    // "Box" to box_N.html and a link "Short" to shbox_N.html, where N is the compId, separated by
    // a space. With no bit set the cell is empty.
    for (int k = 0; k < 6; ++k) {
        if (!(entry.flags & (1u << k))) continue;
        if (!first) cell += " ";
        first = false;
        cell += Format("<a class=\"box\" href=\"%s\">%s</a>",
                       GetReportFileName(100 + k, static_cast<int>(entry.compId), -1, std::string()).c_str(),
                       GetReportShortName(100 + k).c_str());
    }
    return cell + "</td>";
}
