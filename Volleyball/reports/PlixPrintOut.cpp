/*
 * Implements the shared base of the volleyball reports. The rules are loaded lazily, and the
 * export step clears the cached match selection and loads the selected season's rules. Sets and
 * matches played join two sources: the team player's PLAYED rows of finished matches, read by SQL,
 * and the games begun of matches still in progress, read from the cached selection
 * (SelectedMatches), which is read again only when the season or the chosen ids change. The file
 * also formats set scores, prints the won-lost record block using m_compRec as a work record, and
 * completes forfeited matches' scores.
 */
#include "Volleyball/reports/PlixPrintOut.h"

#include <algorithm>
#include <unordered_set>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"

const char* const CPlixPrintOut::kVersion = "5.12.0.0";
const char* const CPlixPrintOut::kDefaultErrorPrefix = "Unknown Report Type!";
const char* const CPlixPrintOut::kInProgressNote =
    "A match in progress counts every set begun and is in no record until it is finished.";

namespace {

// Every query here opens a record set on the given season under the application's common path.
CKorvexRecordSet Query(const std::string& season) {
    return CKorvexRecordSet(season, GKorvexNameGenerator::GetCommonKorvexAppPath());
}

}  // namespace

// Case-sensitive and exact: "h" matches 'h', while "H" or "home" do not.
bool IsSingleCharacter(const std::string& text, char c) { return text.size() == 1 && text[0] == c; }

std::string PlixSiteHtml(const CPlixCompRec& match, const std::string& afterArena, const std::string& afterCity) {
    std::string html, separator;
    const std::string none;  // after the state: it is the last part
    // A part's separator is written only before the next non-empty part, so an empty part drops
    // out with its separator. Example: arena "Gym", empty city and state "OH" give "Gym", then
    // afterArena and "OH", which is "Gym, OH".
    for (const auto& [text, after] : {std::pair<std::string, const std::string&>{Trim(match.ARENA), afterArena},
                                      {Trim(match.CITY), afterCity},
                                      {Trim(match.STATE), none}}) {
        if (text.empty()) continue;
        html += separator + HtmlEscape(text);
        separator = after;
    }
    return html;
}

// Only the season's name is kept here; Rules() loads it on first use, unless ExportFile has loaded
// the selected season's rules first.
CPlixPrintOut::CPlixPrintOut(int reportId)
    : CKorvexPrint(reportId),
      m_errorPrefix(kDefaultErrorPrefix),
      m_rulesToLoad(GKorvexSeasonDBClient::GetOpenSeasonName()) {}

// The members are mutable so const getters such as GetShowSetsRule can trigger the load. Once
// ExportFile has set m_rulesLoaded, this never replaces the selected season's rules.
const CPlixRules& CPlixPrintOut::Rules() const {
    if (!m_rulesLoaded) {
        m_rules.LoadRules(m_rulesToLoad);
        m_rulesLoaded = true;
    }
    return m_rules;
}

CPlixPrintOut::~CPlixPrintOut() = default;

std::string CPlixPrintOut::GetPeriodFilterCaption() {
    // A print run's reports read no game choice (CPlixPOMatchReport).
    if (!CanHandlePeriodSelectFilter() || IsInRun()) return std::string();
    std::string filter;
    CKvRegistry().PoGetPeriodSelect(filter);
    if (filter.empty()) return std::string();
    // Without "(" the saved text is shown unchanged. Otherwise everything after the first "("
    // except ")" follows the caption, so "Games(2,4)" gives " - Game(s) 2,4".
    const size_t open = filter.find('(');
    if (open == std::string::npos) return filter;
    std::string games;
    for (char c : filter.substr(open + 1))
        if (c != ')') games += c;
    return " - Game(s) " + games;
}

int CPlixPrintOut::ExportFile(int mode, TTmID team) {
    // Clearing forces SelectedMatches to read the matches afresh for this export.
    m_selected.Clear();
    // On failure the season and rules stay as they were, and one message is shown.
    if (!CKorvexPrint::ExportFile(mode, team)) {
        GetUIService().ShowFailure(GetErrorPrefix() + "\nError Creating Report Generator!\n" + GetExportError(),
                                   GetExportFailure().kind);
        return 0;
    }
    m_selSeason = GetSelectedSeason();
    // The words of the report follow the rules of the season it reads.
    m_rules.LoadRules(m_selSeason);
    // Marks the rules as loaded so a later Rules() call does not load the open season's rules over
    // these.
    m_rulesLoaded = true;
    return 1;
}

std::string CPlixPrintOut::GetErrorPrefix() const {
    // A prefix the report set wins, and only the default one falls back to the catalogue. A title
    // already ending in "Report" gets just ":", so "Box Score Report" gives "Unable To Create Box
    // Score Report:" and "Pass Rating" gives "Unable To Create Pass Rating Report:".
    if (m_errorPrefix != kDefaultErrorPrefix) return m_errorPrefix;
    const SPlixReportInfo* report = CPlixPOReportFactory::FindReport(GetReportID());
    if (!report) return m_errorPrefix;
    const std::string title = report->title;
    const bool named = title.size() >= 6 && title.compare(title.size() - 6, 6, "Report") == 0;
    return "Unable To Create " + title + (named ? ":" : " Report:");
}

std::string CPlixPrintOut::GetReportTitle() { return m_factory.GetReportTitleName(GetReportID()); }

std::string CPlixPrintOut::GetGeneratorString() { return std::string("Korvex_VB_Reports, ") + kVersion; }

std::string CPlixPrintOut::FormatLabel(const std::string& caption) const { return Html().Label(caption, 0); }

// ---------------------------------------------------------------- sets and scores

bool CPlixPrintOut::OpenTeamPlayerPlayed(CKorvexRecordSet& rs, TTmID team, const char* groupBy) {
    // The team player has rows in its team's matches only; a match in
    // progress is left out: its team player has no games yet.
    std::vector<unsigned long> finished;
    for (const CPlixSelectedMatches::SMatch* m : SelectedMatches().TeamMatches(team))
        if (!m->InProgress()) finished.push_back(m->Id());
    // With no finished match the query is never opened, and callers keep only the games begun of
    // matches in progress.
    if (finished.empty()) return false;
    rs.AddField("PLAYED", eSQLSum);
    rs.AddTable(GKorvexNameGenerator::GetSeasonDBPath(m_selSeason), "SEASON");
    rs.AddWhereCriteria(Format("%s in (%s)", "COMPID", BuildCompIdArrayString(finished).c_str()), 1);
    // The team player's id is the PLRID searched, so only the team's own played rows are summed.
    rs.AddWhereCriteria("PLRID", " = ", static_cast<double>(team.GetTeamPlayer().GetValue()), 1, 0);
    rs.AddGroupByField(groupBy);
    return rs.OpenBuildString();
}

int CPlixPrintOut::GetMatchesPlayed(TTmID team) {
    // The matches the team player played in, as GetSetsPlayed counts them.
    int played = 0;
    // A match in progress counts once a game has begun; a finished match counts when its summed
    // PLAYED is above 0. Example: one match in progress with 2 games begun, plus finished matches
    // with PLAYED 3 and 0, gives 2.
    for (const CPlixSelectedMatches::SMatch* m : SelectedMatches().TeamMatches(team))
        if (m->InProgress() && m->GamesPlayed() > 0) ++played;
    CKorvexRecordSet rs = Query(m_selSeason);
    if (!OpenTeamPlayerPlayed(rs, team, "COMPID")) return played;
    for (; !rs.IsEOF(); rs.MoveNext())
        if (rs.GetFieldValueAsInt("PLAYED") > 0) ++played;
    return played;
}

namespace {
// The team player's games of the rows summed (of those the condition also
// holds for, when one is given).
std::string TeamPlayerSets(const std::string& also = "") {
    // The team player's rows are the ones with lastname 'team' and number 'tm'. The text in also
    // is appended inside the IIF condition, so it must begin with " and".
    return "sum(IIF(played > 0 and lastname='team' and number='tm'" + also + ", played, 0))";
}
}  // namespace

std::string CPlixPrintOut::TeamPlayerSetsFormula() { return "(" + TeamPlayerSets() + ")"; }

std::string CPlixPrintOut::TeamSetsFormula(TTmID team, bool withMatchesInProgress) {
    std::string formula;
    std::vector<unsigned long> underWay;
    // A match's term is its games begun once in any group that holds rows
    // of it, whether the query groups by match or sums all matches at once.
    for (const CPlixSelectedMatches::SMatch* m : SelectedMatches().TeamMatches(team)) {
        if (!m->InProgress()) continue;
        underWay.push_back(m->Id());
        // The count(DISTINCT CASE ...) term is 1 in any group holding at least one row of that
        // match and 0 otherwise, so the games are added once per group however many rows the match
        // has. Example: match 42 with 3 games begun adds 3 to its own group and 3 to an
        // all-matches sum.
        if (withMatchesInProgress && m->GamesPlayed() > 0)
            formula +=
                Format(" + count(DISTINCT CASE WHEN SEASON.COMPID = %lu THEN 1 END) * %d", m->Id(), m->GamesPlayed());
    }
    // The team player's games of the finished matches alone: a match in
    // progress counts its games begun (here, or added by the caller), and a
    // game a play credited to its team player (a team reception error)
    // marked played is one of them, not one more.
    if (underWay.empty()) return "(" + TeamPlayerSets() + formula + ")";
    // Sorting puts the NOT IN list in id order.
    std::sort(underWay.begin(), underWay.end());
    return "(" + TeamPlayerSets(" and SEASON.COMPID not in (" + BuildCompIdArrayString(underWay) + ")") + formula + ")";
}

CPlixPrintOut::STeamMatches CPlixPrintOut::TeamMatchList(TTmID team) {
    const std::vector<unsigned long>& selected = GetCompIdArray();
    // Only matches of the current selection are kept; the hash set makes each membership test
    // constant time.
    const std::unordered_set<unsigned long> chosen(selected.begin(), selected.end());
    std::vector<unsigned long> ids;
    bool underWay = false;
    {
        CKorvexRecordSet rows = Query(m_selSeason);
        for (const char* field : {"COMPID", "STATUS", "FORFEIT"}) rows.AddField(field, eSQLNone);
        rows.AddTable(GKorvexNameGenerator::GetSeasonDBPath(m_selSeason), "COMPETITIONS");
        rows.AddWhereCriteria("H_TMID", "=", static_cast<double>(team.GetValue()), 1, 0);
        rows.AddWhereCriteria("V_TMID", "=", static_cast<double>(team.GetValue()), 0, 0);
        // A failed open is treated as a match under way, which skips the loop and takes the list
        // from the selection.
        underWay = !rows.OpenBuildString(EKorvexRead::ForwardOnly);
        for (; !underWay && !rows.IsEOF(); rows.MoveNext()) {
            const unsigned long id = static_cast<unsigned long>(rows.GetColumnValue(0).AsInt64());
            if (!chosen.count(id)) continue;
            ids.push_back(id);
            // The loop stops at the first match under way, because the answer then comes from the
            // selection, which reads the scores.
            underWay = CKorvexDBCompRec::IsInProgress(static_cast<int>(rows.GetColumnValue(1).AsInt64()),
                                                      static_cast<int>(rows.GetColumnValue(2).AsInt64()));
        }
    }
    if (underWay) return {GetTeamCompIDString(team), true};
    std::sort(ids.begin(), ids.end());
    // After sorting, unique removes repeated ids so each match appears once in the list.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // "0" keeps the IN list non-empty when the team has no selected match.
    return {ids.empty() ? std::string("0") : BuildCompIdArrayString(ids), false};
}

std::string CPlixPrintOut::TeamSetsFormulaByStatus(TTmID team) {
    // Without a match of the team's under way the formula has no term of a
    // match.
    return TeamMatchList(team).underWay ? TeamSetsFormula(team) : TeamPlayerSetsFormula();
}

int CPlixPrintOut::GetSetsInProgress(TTmID team) {
    int begun = 0;
    // Only matches in progress add games, so the result is 0 when none of the team's matches is
    // under way.
    for (const CPlixSelectedMatches::SMatch* m : SelectedMatches().TeamMatches(team))
        if (m->InProgress()) begun += m->GamesPlayed();
    return begun;
}

int CPlixPrintOut::GetSetsPlayed(TTmID team) {
    // The team player carries a match's games once the match is finished; a
    // match still being played counts the games begun so far.
    int inProgress = 0;
    for (const CPlixSelectedMatches::SMatch* m : SelectedMatches().TeamMatches(team))
        if (m->InProgress()) inProgress += m->GamesPlayed();
    CKorvexRecordSet rs = Query(m_selSeason);
    // Grouped by PLRID, a single row holds the whole sum. No finished match, a failed query or an
    // empty result leaves just the in-progress games; otherwise PLAYED 7 plus 2 games begun gives
    // 9.
    if (!OpenTeamPlayerPlayed(rs, team, "PLRID") || rs.IsEOF()) return inProgress;
    return static_cast<int>(rs.GetFieldValueAsInt("PLAYED")) + inProgress;
}

std::string CPlixPrintOut::GetSetScoresString(TTmID& team, TCompID& match) {
    // Each game's score in its place: a game one side has no row for reads
    // 0, and games outside 1 to 5 are none of the match's.
    CPlixSelectedMatches::SMatch alone;
    // An unreadable match yields an empty string.
    const CPlixSelectedMatches::SMatch* m = ReadMatch(match, alone);
    return m ? GetSetScoresString(team, *m) : std::string();
}

std::string CPlixPrintOut::GetSetScoresString(TTmID team, const CPlixSelectedMatches::SMatch& match) {
    TPlixGameScores own, other;
    match.GetResultLists(team, own, other);
    return FormatSetScores(own, other);
}

const CPlixSelectedMatches::SMatch* CPlixPrintOut::ReadMatch(TCompID match, CPlixSelectedMatches::SMatch& alone) {
    const CPlixSelectedMatches::SMatch* m = SelectedMatches().Find(match.GetValue());
    // alone is filled only for a match outside the selection; the returned pointer then points
    // into the caller's object and is valid only as long as that object.
    if (!m && CPlixSelectedMatches::ReadMatch(match.GetValue(), alone)) m = &alone;
    return m;
}

std::string CPlixPrintOut::FormatSetScores(const TPlixGameScores& own, const TPlixGameScores& other) {
    std::string out;
    // Pairs run up to the shorter list and 0-0 games are skipped, so own {25,22,0} against other
    // {20,25,0} gives "25-20, 22-25".
    for (size_t i = 0; i < own.size() && i < other.size(); ++i) {
        if (own[i] == 0 && other[i] == 0) continue;
        if (!out.empty()) out += ", ";
        out += Format("%u-%u", own[i], other[i]);
    }
    return out;
}

int CPlixPrintOut::LoadTeamSetsPlayed() {
    // The count is stored in the base for its totals rows, then read back from there.
    SetSetsPlayed(GetSetsPlayed(GetTeam()));
    return GetSetsPlayed();
}

std::string CPlixPrintOut::GetTeamCompIDString(TTmID team) {
    std::vector<unsigned long> ids;
    // All of the team's selected matches are listed, finished or not.
    for (const CPlixSelectedMatches::SMatch* m : SelectedMatches().TeamMatches(team)) ids.push_back(m->Id());
    std::sort(ids.begin(), ids.end());
    return ids.empty() ? std::string("0") : BuildCompIdArrayString(ids);
}

CPlixSelectedMatches& CPlixPrintOut::SelectedMatches() {
    // The selection is read again only when the season or the id array differs from what
    // m_selected holds, so repeated calls in one export reuse a single read.
    if (!m_selected.IsSelected(GetSelectedSeason(), GetCompIdArray()))
        m_selected.Select(GetSelectedSeason(), GetCompIdArray());
    return m_selected;
}

// ---------------------------------------------------------------- team record block

void CPlixPrintOut::PrintTeamRecord(int layout, TTmID team) {
    // Wins and losses by site (0 home, 1 away, 2 neutral), all and conference.
    double wins[2][3] = {}, losses[2][3] = {};
    int inProgress = 0;
    // A match of other teams gives the team no result: only its own are read.
    for (const CPlixSelectedMatches::SMatch* m : SelectedMatches().TeamMatches(team)) {
        // m_compRec is overwritten with each match, so after the loop it holds the team's last
        // selected match.
        m_compRec = m->rec;
        if (m->InProgress()) ++inProgress;
        const std::string site = m_compRec.GetGameLocation(team);
        // 'h' maps to 0, 'a' to 1, and any other site, an empty one included, to 2 (neutral).
        const int s = IsSingleCharacter(site, 'h') ? 0 : (IsSingleCharacter(site, 'a') ? 1 : 2);
        std::string score;
        const char result = m->GetScoreWinLoss(team, score);
        // Any result letter other than 'W' or 'L' is counted in neither tally.
        double(*tally)[3] = result == 'W' ? wins : (result == 'L' ? losses : nullptr);
        if (!tally) continue;
        tally[0][s] += 1;
        // Row 1 is the conference tally, which only matches with COMPTYPEID 3 add to.
        if (m_compRec.COMPTYPEID == 3) tally[1][s] += 1;
    }
    // The tallies are doubles, and "%.0f" prints them whole: 5 wins and 2 losses give "(5-2)".
    auto figure = [](double w, double l) { return Format("(%.0f-%.0f)", w, l); };
    const std::string overall =
        figure(wins[0][0] + wins[0][1] + wins[0][2], losses[0][0] + losses[0][1] + losses[0][2]);
    const std::string conference =
        figure(wins[1][0] + wins[1][1] + wins[1][2], losses[1][0] + losses[1][1] + losses[1][2]);
    const std::string home = figure(wins[0][0], losses[0][0]);
    const std::string away = figure(wins[0][1], losses[0][1]);
    const std::string neutral = figure(wins[0][2], losses[0][2]);

    auto label = [&](const std::string& text, const char* align) { AddBoldCell(text, align, 1, 1, "TOP", ""); };
    auto value = [&](const std::string& text, const char* align) { AddCell(text, align, 1, 1, "TOP", 2, 1, ""); };
    auto spacer = [&] { value("&nbsp;&nbsp;", "CENTER"); };
    const CKorvexStringGeneratorHTML& html = Html();

    StartTable("95%", 0, 0, 0, 0);
    Write(html.Break());
    // Layout 1 puts five caption and figure pairs, separated by spacers, on one row of a nested
    // table.
    if (layout == 1) {
        Write(html.RowStart("", "", 0));
        Write(html.TableStart("45%", 0, 0, 0, 0));
        label("Overall Record", "LEFT");
        value(overall, "CENTER");
        const std::pair<const char*, const std::string*> rest[] = {
            {"Conference", &conference}, {"Home", &home}, {"Away", &away}, {"Neutral", &neutral}};
        for (const auto& [caption, text] : rest) {
            spacer();
            label(caption, "CENTER");
            value(*text, "CENTER");
        }
        Write(html.RowEnd());
        Write(html.TableEnd());
    } else if (layout == 2) {
        Write(html.TableStart("45%", 0, 0, 0, 0));
        Write(html.RowStart("", "", 0));
        label("RECORD:", "LEFT");
        for (const char* caption : {"Overall Record", "Conference", "Home", "Away", "Neutral"}) {
            spacer();
            label(caption, "CENTER");
        }
        Write(html.RowEnd());
        Write(html.RowStart("", "", 0));
        value(" ", "LEFT");
        for (const std::string* text : {&overall, &conference, &home, &away, &neutral}) {
            spacer();
            value(*text, "CENTER");
        }
        Write(html.RowEnd());
        Write(html.TableEnd());
    } else if (layout == 4) {
        Write(html.RowStart("", "", 0));
        label("Record:", "LEFT");
        label("W-L", "CENTER");
        const std::pair<const char*, const std::string*> rows[] = {{"Overall:", &overall},
                                                                   {"Conference:", &conference},
                                                                   {"Home:", &home},
                                                                   {"Away:", &away},
                                                                   {"Neutral:", &neutral}};
        for (const auto& [caption, text] : rows) {
            Write(html.RowEnd());
            Write(html.RowStart("", "", 0));
            value(caption, "LEFT");
            value(*text, "CENTER");
        }
    }
    Write(html.RowEnd());
    EndTable();
    // The note is printed only when at least one of the team's matches is in progress.
    if (inProgress) Write(html.Text(kInProgressNote, 0) + html.Break());
}

// ---------------------------------------------------------------- forfeits

int AdjustForfeitScores(const std::string& compId, TPlixGameScores& home, TPlixGameScores& visitor) {
    unsigned long id = 0;
    // Reads only the leading decimal digits, stopping at the first non-digit or at the bound, so
    // "123abc" gives 123 and text with no leading digit gives 0.
    for (size_t i = 0; i < compId.size() && compId[i] >= '0' && compId[i] <= '9' && id < 0xFFFFFFFFul; ++i)
        id = id * 10 + static_cast<unsigned long>(compId[i] - '0');
    CPlixCompRec rec;
    rec.SetAutoNumber(id);
    // Id 0 or a missing record returns 0 with both lists unchanged.
    if (id == 0 || !rec.GetRecord()) return 0;
    return AdjustForfeitScores(rec, home, visitor);
}

int AdjustForfeitScores(const CPlixCompRec& match, TPlixGameScores& home, TPlixGameScores& visitor) {
    // The match's FORFEIT and STATUS go in with the open season's name, and the lists are
    // completed in place.
    return PlixCompleteMatchScore(match.FORFEIT, match.STATUS, home, visitor,
                                  GKorvexSeasonDBClient::GetOpenSeasonName());
}
