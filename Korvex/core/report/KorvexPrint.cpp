/*
 * Base of every report page. ExportFile settles the season, match and matches: from the report
 * options, unless SetSelection or InitializeFromInGame fixed them. It binds the season, checks
 * that the chosen ids exist and makes the report folder. BeginRun with EndRun, or WritePages, then
 * open the output, write the HTML head, pass the body through a nesting filter, add the footer and
 * commit. FailReport keeps the first reason; ShowFailure shows it once, and during a run
 * CErrorWatch stands as the UI service so database errors become report failures. A static cache
 * remembers the last selection of matches found whole, keyed by the database's content stamp.
 */
#include "Korvex/core/report/KorvexPrint.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <utility>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonBinding.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Platform/UIService.h"

namespace {

// The report options as the user knows them (settings "Report Options").
const char kOptionSeason[] = "Selected Season";
// These option names are quoted in refusal messages so the user can find the setting.
const char kOptionMatches[] = "Selected Matches";
const char kOptionMatch[] = "Selected Match";

// The style of every report page.
const char kPageStyle[] =
    "table{border-collapse:collapse}"
    "td,th{padding:1px 4px}"
    "hr{border:0;border-top:1px solid #808080;margin:2px 0}"
    "h1.report-name{font-size:larger;margin:4px 0 8px 0}"
    "a{color:#003399}"
    "tr.shade{background:#eef1f6}"
    "@media print{.page-break{break-before:page}}";

// A font name as it may stand in the style: letters, digits and blanks.
std::string FontFamily(const std::string& font) {
    // Only ASCII letters, digits and blanks are kept, so the name cannot end the quoted string or
    // the style element it is written into.
    std::string name;
    for (char c : font)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ') name += c;
    name = Trim(name);
    if (name.empty()) return "sans-serif";
    // Shown as the font's usual spelling.
    std::string shown = ToLowerAscii(name);
    for (size_t i = 0; i < shown.size(); ++i)
        if ((i == 0 || shown[i - 1] == ' ') && shown[i] >= 'a' && shown[i] <= 'z')
            shown[i] = static_cast<char>(shown[i] - 'a' + 'A');
    return "\"" + shown + "\",sans-serif";
}

// The old font sizes 1 to 7.
const char* FontSize(int size) {
    static const char* const kSizes[] = {"x-small", "small", "medium", "large", "x-large", "xx-large", "xxx-large"};
    // Sizes are clamped: below 1 counts as 2 ("small"), and above 7 counts as 7 ("xxx-large").
    // BeginRun's size 2 gives "small".
    return kSizes[(size < 1 ? 2 : (size > 7 ? 7 : size)) - 1];
}

// The checks run for every report: their statements are kept on the connection.
bool Exists(CKorvexDatabase& db, const char* sql, unsigned long id) {
    // The cached statement is shared by every call with the same SQL, so it is reset right after
    // its one step. The result is true when at least one row exists.
    CKorvexStatement& st = db.Cached(sql);
    st.Bind(1, static_cast<int64_t>(id));
    const bool found = st.Step();
    st.Reset();
    return found;
}

bool MatchExists(CKorvexDatabase& db, unsigned long compId) {
    return Exists(db, "SELECT 1 FROM COMPETITIONS WHERE COMPID = ?", compId);
}

// The first of the ids that names no match; 0 when all do.
unsigned long MissingMatch(CKorvexDatabase& db, const std::vector<unsigned long>& ids) {
    if (ids.empty()) return 0;
    CKorvexStatement& st =
        db.Cached("SELECT COUNT(DISTINCT COMPID) FROM COMPETITIONS WHERE COMPID IN (SELECT value FROM json_each(?))");
    std::string list = "[";
    for (size_t i = 0; i < ids.size(); ++i) list += (i ? "," : "") + std::to_string(ids[i]);
    st.Bind(1, list + "]");
    std::vector<unsigned long> distinct = ids;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // A query that yields no row counts as not whole and falls through to the per-id checks.
    const bool all = st.Step() && static_cast<size_t>(st.ColumnInt(0)) == distinct.size();
    st.Reset();
    if (all) return 0;
    for (unsigned long id : distinct)
        if (!MatchExists(db, id)) return id;
    return 0;
}

bool TeamExists(CKorvexDatabase& db, unsigned long teamId) {
    return Exists(db, "SELECT 1 FROM TEAMS WHERE TMID = ?", teamId);
}

// The last list of matches found whole in its season, with the season's
// database as it was then: a run of reports over one selection (a print run
// writes thousands, one match or team after another) asks the season about
// its matches once, and again after anything changed in it. The one match
// and the one team of a report are looked up each time (one row each).
struct SWholeSelection {
    CKorvexDatabase::SContentStamp season;
    std::vector<unsigned long> matches;
};

SWholeSelection& LastWholeSelection() {
    // One cache for the process, shared by every report. ExportFile replaces it only after a list
    // checks out.
    static SWholeSelection last;
    return last;
}

bool IsPlainFileName(const std::string& name) {
    // Rejects an empty name, "." and "..", names over 255 characters, and any slash, backslash or
    // NUL, so GetDirectoryPath can name only a file directly inside the report folder.
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

}  // namespace

// Watches the run of one report: a database failure the record sets and
// records show (ShowExceptionMessage) fails the report instead of reaching
// the user, who gets one message for the report at its end. Everything else
// (a report may ask the user while it writes: the state sheet's questions)
// goes to the service that was in force.
class CKorvexPrint::CErrorWatch : public CUIServiceRelay {
public:
    // Installs itself as the UI service, relaying to the service that was in force, and restores
    // that service when destroyed.
    explicit CErrorWatch(CKorvexPrint& report) : CUIServiceRelay(GetUIService()), m_report(report) {
        SetUIService(this);
    }
    ~CErrorWatch() override { SetUIService(&Inner()); }
    // Only exception messages are captured; every other call goes on to the inner service.
    void ShowExceptionMessage(const std::string& text) override { m_report.FailReport(text); }

private:
    CKorvexPrint& m_report;
};

CKorvexPrint::CKorvexPrint(int reportId) : m_reportId(reportId) {}

CKorvexPrint::~CKorvexPrint() {
    // The watch is removed first so the UI service is restored; output never committed is then
    // discarded.
    m_watch.reset();
    m_file.Discard();
}

int CKorvexPrint::ConfRepGetGamesPlayed(unsigned long) { return 0; }
int CKorvexPrint::ConfUpdateGameScore(unsigned long, unsigned long*, unsigned long*) { return 0; }
int CKorvexPrint::ConfUpdateGameScore(int, int*, int*) { return 0; }

void CKorvexPrint::SetSelection(const std::string& season, TCompID compId, const std::vector<unsigned long>& compIds) {
    m_fixedSelection = true;
    m_season = season;
    m_compId = compId;
    m_compIds = compIds;
}

void CKorvexPrint::InitializeFromInGame(int on) {
    m_fromInGame = on != 0;
    // Turning this on uses the open season and takes the open match as the only selected match, or
    // none when no match is open. Turning it off returns to the report options.
    m_fixedSelection = m_fromInGame;
    if (!m_fromInGame) return;
    m_season = GKorvexSeasonDBClient::GetOpenSeasonName();
    m_compId = GKorvexActiveCompClient::GetOpenCompID();
    m_compIds.clear();
    if (m_compId.IsValid()) m_compIds.push_back(m_compId.GetValue());
}

int CKorvexPrint::FindReportPlayer() {
    if (!GKorvexSeasonDBClient::GetDatabase()) return 0;
    auto onTeam = [&](TPlrID player) {
        if (!player.IsValid()) return false;
        CKorvexDBPlayerRec rec(player);
        // A player is accepted only when its record reads, it is on the report's team, and its
        // trimmed number is not "TM". Acceptance sets both the id and the record.
        if (!rec.GetRecord() || rec.TMID != m_team.GetValue() || Trim(rec.NUMBER) == "TM") return false;
        m_player = player;
        m_playerRecord = rec;
        return true;
    };
    // The player already set is tried first, then the registry's selected player.
    if (onTeam(m_player)) return 1;
    unsigned long selected = 0;
    CKvRegistry().PoGetSelPlayer(&selected);
    return onTeam(TPlrID(selected)) ? 1 : 0;
}

int CKorvexPrint::GetPlayerForReport() {
    if (!GKorvexSeasonDBClient::GetDatabase()) return 0;
    if (FindReportPlayer()) return 1;
    // Cleared so that a failed choice leaves no player set.
    m_player = TPlrID();
    const std::vector<CKorvexDBPlayerRec> players =
        CKorvexDBPlayerRec::GetArray(m_team, 0, {"LASTNAME", "FIRSTNAME"}, 1);
    if (players.empty()) {
        GetUIService().MessageBox(GetErrorPrefix() + "\nThe team has no player to report on.", "",
                                  MB_OK | MB_ICONERROR);
        return 0;
    }
    // The choice: a menu of the team's players (ids 1, 2, ...; 0 closes it).
    std::vector<SUIMenuItem> menu;
    for (size_t i = 0; i < players.size(); ++i) {
        const CKorvexDBPlayerRec& p = players[i];
        std::string text;  // a menu takes "&" as the mark of a shortcut key: "&&" is one "&"
        // For example, number " 7", first "Ann" and last "B&C" give "7 Ann B&&C". The outer Trim
        // drops the leading blank when the number is empty.
        for (char c : Trim(Trim(p.NUMBER) + " " + p.FIRSTNAME + " " + p.LASTNAME))
            text += c == '&' ? "&&" : std::string(1, c);
        menu.emplace_back(static_cast<int>(i + 1), text);
    }
    // Menu ids are i+1, so closing the menu (0) becomes -1 and fails the range check.
    const int picked = GetUIService().TrackPopupMenu(menu) - 1;
    if (picked < 0 || picked >= static_cast<int>(players.size())) {
        GetUIService().MessageBox(GetErrorPrefix() + "\nA player must be chosen for this report.", "",
                                  MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    m_player = players[static_cast<size_t>(picked)].GetPLRID();
    m_playerRecord = players[static_cast<size_t>(picked)];
    return 1;
}

const CKorvexDBPlayerRec& CKorvexPrint::GetPlayerRecord() {
    // The record is read again only when its id differs from m_player. A failed read leaves the
    // record as constructed.
    if (m_playerRecord.GetPLRID().GetValue() != m_player.GetValue()) {
        m_playerRecord = CKorvexDBPlayerRec(m_player);
        m_playerRecord.GetRecord();
    }
    return m_playerRecord;
}

std::string CKorvexPrint::GetCompIDString() const {
    // "0" stands for an empty selection so the criterion keeps a valid in-list.
    return m_compIds.empty() ? std::string("0") : BuildCompIdArrayString(m_compIds);
}

std::string CKorvexPrint::GetSelectedMatchesCriterion(const std::string& table) {
    return SelectedMatchesCriterion(table, GetCompIDString(), m_compIds.size(), GetSeasonMatchCount());
}

int64_t CKorvexPrint::GetSeasonMatchCount() {
    // -1 means not yet counted. ExportFile resets it, so the count is taken at most once per
    // export.
    if (m_seasonMatches < 0) m_seasonMatches = CountSeasonMatches();
    return m_seasonMatches;
}

std::string CKorvexPrint::SelectedMatchesCriterion(const std::string& table, const std::string& ids, size_t selected,
                                                   int64_t seasonMatches) {
    // For example, 6 selected of 10 gives 12 > 10 and a leading "+", while 5 of 10 gives none. In
    // SQLite a unary + on the column selects the same rows but keeps an index on COMPID from being
    // used.
    const bool most = selected > 0 && static_cast<int64_t>(selected) * 2 > seasonMatches;
    return Format("%s%s.COMPID in (%s)", most ? "+" : "", table.c_str(), ids.c_str());
}

int64_t CKorvexPrint::CountSeasonMatches() {
    int64_t matches = 0;
    // A failed count leaves 0, so no "+" is written.
    if (CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase()) try {
            CKorvexStatement& st = db->Cached("SELECT COUNT(*) FROM COMPETITIONS");
            if (st.Step()) matches = st.ColumnInt(0);
            st.Reset();
        } catch (const std::exception&) {
            // Written as a plain criterion: the same rows.
        }
    return matches;
}

int CKorvexPrint::ExportInRun(TTmID team, TCompID match, CKorvexReportFile::CBatch& pages) {
    // For the length of this export ExportFile takes the run's match instead of the option. The
    // run state is cleared afterwards.
    m_inRun = SInRun{match, &pages};
    const int exported = ExportFile(0, team);
    m_inRun = SInRun();
    return exported;
}

int CKorvexPrint::ExportFile(int, TTmID team) {
    // The request to keep the check reads is consumed, so it applies to this export only.
    const bool keepReads = std::exchange(m_keepCheckReads, false);
    m_checkReads.reset();
    m_exportError = SFailure();
    m_seasonMatches = -1;
    m_team = team;
    m_binding.reset();
    // Within a run, the match is the run's own (0 when invalid) rather than the "Selected Match"
    // option.
    if (!m_fixedSelection) {
        CKvRegistry options;
        options.PoGetSelSeason(m_season);
        unsigned long comp = 0;
        if (m_inRun.pages)
            comp = m_inRun.match.IsValid() ? m_inRun.match.GetValue() : 0;
        else
            options.PoGetSelComp(&comp);
        m_compId = TCompID(comp);
        options.PoGetSelCompIdArray(m_compIds);
    }
    // Refusing also drops the binding, so a failed export leaves no season bound by this report.
    auto refuse = [&](const SFailure& reason) {
        m_exportError = reason;
        m_binding.reset();
        return 0;
    };
    if (Trim(m_season).empty())
        return refuse(Format("No season is selected for reports (report option \"%s\").", kOptionSeason));
    auto binding = std::make_unique<CKorvexSeasonBinding>(m_season);
    if (!binding->IsValid())
        return refuse(Format("The report option \"%s\" names \"%s\": ", kOptionSeason, m_season.c_str()) +
                      binding->GetError());
    m_binding = std::move(binding);
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db) return refuse("The season \"" + m_season + "\" is not available.");
    // The checks' few reads in one read transaction, not a lock each.
    auto checks = std::make_unique<CReadSnapshot>();
    try {
        const CKorvexDatabase::SContentStamp season = db->GetContentStamp();
        SWholeSelection& last = LastWholeSelection();
        const unsigned long match = m_compId.IsValid() ? m_compId.GetValue() : 0;
        const unsigned long teamId = team.IsValid() ? team.GetValue() : 0;
        // The whole list is checked again only when the content stamp or the list differs from the
        // cache. The cache is updated only after every id is found.
        if (!(last.season == season && last.matches == m_compIds)) {
            if (const unsigned long id = MissingMatch(*db, m_compIds))
                return refuse(Format("The report option \"%s\" names match %lu, which the season \"%s\" does not have.",
                                     kOptionMatches, id, m_season.c_str()));
            last = SWholeSelection{season, m_compIds};
        }
        // The single match and team are looked up on every export.
        if (match && !MatchExists(*db, match))
            return refuse(Format("The report option \"%s\" names match %lu, which the season \"%s\" does not have.",
                                 m_fromInGame ? "open match" : kOptionMatch, match, m_season.c_str()));
        if (teamId && !TeamExists(*db, teamId))
            return refuse(
                Format("The team %lu chosen for the report is not in the season \"%s\".", teamId, m_season.c_str()));
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
    const std::string folder = GKorvexNameGenerator::GetReportPath(m_season);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        // Both the error from making the folder and a path that exists but is not a folder (eItem)
        // refuse the export.
        if (ec || !std::filesystem::is_directory(folder, ec))
            return refuse(SFailure("The report folder \"" + folder +
                                       "\" cannot be made: " + (ec ? ec.message() : std::string("it is not a folder")),
                                   ec ? FailureKindOfErrno(ec.value()) : EFailureKind::eItem));
    }
    // The snapshot is kept only if requested. Otherwise it is destroyed on return, which commits
    // its read transaction.
    if (keepReads) m_checkReads = std::move(checks);
    return 1;
}

std::unique_ptr<CKorvexPrint::CReadSnapshot> CKorvexPrint::TakeCheckReads() {
    // A kept snapshot is handed over once; after that, or without one, a fresh snapshot is made.
    return m_checkReads ? std::move(m_checkReads) : std::make_unique<CReadSnapshot>();
}

CKorvexPrint::CReadSnapshot::CReadSnapshot() {
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    // A transaction is begun only on an open connection with none tracked by the database and
    // SQLite in autocommit mode; otherwise m_db stays null and the destructor does nothing.
    if (!db || !db->IsOpen() || db->TransactionDepth() != 0 || !sqlite3_get_autocommit(db->Handle())) return;
    try {
        db->Cached("BEGIN").Run();
        m_db = db;
    } catch (const std::exception&) {
        // The reads go on one statement at a time, as without it.
    }
}

CKorvexPrint::CReadSnapshot::~CReadSnapshot() {
    // Ended already by a write, or the connection closed: nothing to end.
    if (!m_db || !m_db->IsOpen() || m_db->TransactionDepth() != 0 || sqlite3_get_autocommit(m_db->Handle())) return;
    try {
        m_db->Cached("COMMIT").Run();
    } catch (const std::exception&) {
        try {
            // A COMMIT that fails is followed by a ROLLBACK.
            m_db->Cached("ROLLBACK").Run();
        } catch (const std::exception&) {
            // The next write undoes a transaction it finds open.
        }
    }
}

std::string CKorvexPrint::GetDirectoryPath(const std::string& fileName) {
    // The path is cleared first, so a rejected name leaves it empty and OpenOutput then refuses
    // it.
    m_filePath.clear();
    if (!IsPlainFileName(fileName) || Trim(m_season).empty()) return std::string();
    m_filePath = (std::filesystem::path(GKorvexNameGenerator::GetReportPath(m_season)) / fileName).string();
    return m_filePath;
}

int CKorvexPrint::OpenOutput(const std::string& path, bool whole) {
    // The nesting filter and the body flag start fresh for each file.
    m_nesting = CKorvexHtmlNesting();
    m_inBody = false;
    if (path.empty()) {
        FailReport("The report has no valid file name.");
        return 0;
    }
    if (!m_file.Open(path, whole, m_inRun.pages)) {
        FailReport(m_file.GetFailure());
        return 0;
    }
    return 1;
}

void CKorvexPrint::Write(const std::string& markup) {
    if (!m_file.IsOpen()) return;
    // Before the body, markup is written raw. In the body it passes through m_nesting, with m_fed
    // as a reused buffer.
    if (!m_inBody) {
        m_file.Write(markup);
        return;
    }
    m_fed.clear();
    m_nesting.Feed(markup, m_fed);
    m_file.Write(m_fed);
}

void CKorvexPrint::WriteRow(const std::string& row, bool plainCells) {
    // Within a table, a row of cells whose content holds no tag passes the
    // nesting filter unchanged: it is written as it is.
    if (plainCells && m_inBody && m_file.IsOpen() && m_nesting.TakesPlainRow())
        m_file.Write(row);
    else
        Write(row);
}

void CKorvexPrint::PrintReportHeader(int, const std::string& font, int size) {
    const std::string title = GetReportTitle() + GetPeriodFilterCaption();
    std::string head = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    head += "<meta name=\"generator\" content=\"" + HtmlEscape(GetGeneratorString()) + "\">\n";
    head += "<title>" + HtmlEscape(title) + "</title>\n";
    head += "<style>body{font-family:" + FontFamily(font) + ";font-size:" + FontSize(size) + "}" + kPageStyle +
            "</style>\n";
    if (!m_stylesheetLink.empty()) head += "<link rel=\"stylesheet\" href=\"" + HtmlEscape(m_stylesheetLink) + "\">\n";
    head += "</head>\n<body>\n";
    // The head is written unfiltered; only what follows the body tag goes through the filter.
    m_inBody = false;
    Write(head);
    m_inBody = true;
    int show = 0;
    CKvRegistry().PoGetShowReportName(&show);
    // The report name heading appears only when the user's option asks for it.
    if (show) Write("<h1 class=\"report-name\">" + HtmlEscape(title) + "</h1>\n");
    PrintHeaderImage();
    PrintUserTitles();
}

std::string CKorvexPrint::GetPageStyle() { return kPageStyle; }

void CKorvexPrint::ReportFooter() {
    if (!m_file.IsOpen()) return;
    // Finish closes the tags the filter still holds open; its output is written raw before the
    // body flag is turned off.
    m_file.Write(m_nesting.Finish());
    m_inBody = false;
    Write("\n</body>\n</html>\n");
}

int CKorvexPrint::CloseOutput() {
    if (!m_file.Commit()) {
        FailReport(m_file.GetFailure());
        return 0;
    }
    return 1;
}

void CKorvexPrint::DiscardOutput() { m_file.Discard(); }

void CKorvexPrint::FailReport(const SFailure& reason) {
    // Only the first failure is kept; an empty reason becomes a generic one.
    if (m_failure.empty()) m_failure = reason.empty() ? SFailure("The report failed.") : reason;
}

bool CKorvexPrint::BeginRun(const std::string& fileName) {
    m_failure = SFailure();
    // Each run starts with no failure and its own watch in place.
    m_watch = std::make_unique<CErrorWatch>(*this);
    if (!OpenOutput(GetDirectoryPath(fileName))) return false;
    PrintReportHeader(0, "VERDANA", 2);
    return true;
}

int CKorvexPrint::EndRun() {
    // The footer is written only when nothing has failed, and a write error from the file then
    // fails the run.
    if (!HasFailed()) ReportFooter();
    if (!HasFailed() && m_file.Failed()) FailReport(m_file.GetFailure());
    // The watch is removed before closing, so the failure message reaches the real UI service
    // rather than FailReport.
    m_watch.reset();
    if (!HasFailed() && CloseOutput()) return 1;
    return ShowFailure();
}

int CKorvexPrint::ShowFailure() {
    // Partial output is discarded before the message is shown.
    m_file.Discard();
    GetUIService().ShowFailure(GetErrorPrefix() + "\nError Creating Output File\n" + m_failure.text, m_failure.kind);
    return 0;
}

int CKorvexPrint::WritePages(const std::vector<std::string>& fileNames, const std::function<void(size_t)>& body,
                             const std::string& emptyReason) {
    m_failure = SFailure();
    m_watch = std::make_unique<CErrorWatch>(*this);
    // With no file names the run fails with emptyReason, and the loop does not run.
    if (fileNames.empty()) FailReport(emptyReason);
    std::vector<std::pair<std::string, std::string>> pages;
    try {
        for (size_t i = 0; i < fileNames.size() && !HasFailed(); ++i) {
            // Each page is opened whole and its text taken with TakePage. All pages are committed
            // together by CommitPages only after every page is written.
            if (!OpenOutput(GetDirectoryPath(fileNames[i]), true)) break;
            PrintReportHeader(0, "VERDANA", 2);
            body(i);
            if (HasFailed()) break;
            ReportFooter();
            if (m_file.Failed()) FailReport(m_file.GetFailure());
            pages.emplace_back(m_file.GetPath(), m_file.TakePage());
        }
    } catch (const std::exception& e) {
        // Exceptions from a page body become the report's failure rather than escaping.
        FailReport(e.what());
    } catch (...) {
        FailReport("An unexpected error stopped the report.");
    }
    m_watch.reset();
    SFailure error;
    if (!HasFailed() && !CKorvexReportFile::CommitPages(pages, error)) FailReport(error);
    if (HasFailed()) return ShowFailure();
    // The first page's path stands as the report's path. pages cannot be empty here, because an
    // empty name list or a page that broke off has already failed the run.
    m_filePath = pages.front().first;
    return 1;
}
