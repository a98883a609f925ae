#include "Korvex/core/report/KorvexPrint.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonBinding.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Platform/UIService.h"

namespace {

// The report options as the user knows them (settings "Report Options").
const char kOptionSeason[] = "Selected Season";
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
    return kSizes[(size < 1 ? 2 : (size > 7 ? 7 : size)) - 1];
}

// The checks run for every report: their statements are kept on the connection.
bool Exists(CKorvexDatabase& db, const char* sql, unsigned long id) {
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
    static SWholeSelection last;
    return last;
}

bool IsPlainFileName(const std::string& name) {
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
    explicit CErrorWatch(CKorvexPrint& report) : CUIServiceRelay(GetUIService()), m_report(report) {
        SetUIService(this);
    }
    ~CErrorWatch() override { SetUIService(&Inner()); }
    void ShowExceptionMessage(const std::string& text) override { m_report.FailReport(text); }

private:
    CKorvexPrint& m_report;
};

CKorvexPrint::CKorvexPrint(int reportId) : m_reportId(reportId) {}

CKorvexPrint::~CKorvexPrint() {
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
    m_fixedSelection = m_fromInGame;
    if (!m_fromInGame) return;
    m_season = GKorvexSeasonDBClient::GetOpenSeasonName();
    m_compId = GKorvexActiveCompClient::GetOpenCompID();
    m_compIds.clear();
    if (m_compId.IsValid()) m_compIds.push_back(m_compId.GetValue());
}

int CKorvexPrint::GetPlayerForReport() {
    if (!GKorvexSeasonDBClient::GetDatabase()) return 0;
    auto onTeam = [&](TPlrID player) {
        if (!player.IsValid()) return false;
        CKorvexDBPlayerRec rec(player);
        if (!rec.GetRecord() || rec.TMID != m_team.GetValue() || Trim(rec.NUMBER) == "TM") return false;
        m_player = player;
        m_playerRecord = rec;
        return true;
    };
    if (onTeam(m_player)) return 1;
    unsigned long selected = 0;
    CKvRegistry().PoGetSelPlayer(&selected);
    if (onTeam(TPlrID(selected))) return 1;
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
        for (char c : Trim(Trim(p.NUMBER) + " " + p.FIRSTNAME + " " + p.LASTNAME))
            text += c == '&' ? "&&" : std::string(1, c);
        menu.emplace_back(static_cast<int>(i + 1), text);
    }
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
    if (m_playerRecord.GetPLRID().GetValue() != m_player.GetValue()) {
        m_playerRecord = CKorvexDBPlayerRec(m_player);
        m_playerRecord.GetRecord();
    }
    return m_playerRecord;
}

std::string CKorvexPrint::GetCompIDString() const {
    return m_compIds.empty() ? std::string("0") : BuildCompIdArrayString(m_compIds);
}

std::string CKorvexPrint::GetSelectedMatchesCriterion(const std::string& table) {
    return SelectedMatchesCriterion(table, GetCompIDString(), m_compIds.size(), GetSeasonMatchCount());
}

int64_t CKorvexPrint::GetSeasonMatchCount() {
    if (m_seasonMatches < 0) m_seasonMatches = CountSeasonMatches();
    return m_seasonMatches;
}

std::string CKorvexPrint::SelectedMatchesCriterion(const std::string& table, const std::string& ids, size_t selected,
                                                   int64_t seasonMatches) {
    const bool most = selected > 0 && static_cast<int64_t>(selected) * 2 > seasonMatches;
    return Format("%s%s.COMPID in (%s)", most ? "+" : "", table.c_str(), ids.c_str());
}

int64_t CKorvexPrint::CountSeasonMatches() {
    int64_t matches = 0;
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
    m_inRun = SInRun{match, &pages};
    const int exported = ExportFile(0, team);
    m_inRun = SInRun();
    return exported;
}

int CKorvexPrint::ExportFile(int, TTmID team) {
    m_exportError = SFailure();
    m_seasonMatches = -1;
    m_team = team;
    m_binding.reset();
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
    try {
        const CKorvexDatabase::SContentStamp season = db->GetContentStamp();
        SWholeSelection& last = LastWholeSelection();
        const unsigned long match = m_compId.IsValid() ? m_compId.GetValue() : 0;
        const unsigned long teamId = team.IsValid() ? team.GetValue() : 0;
        if (!(last.season == season && last.matches == m_compIds)) {
            if (const unsigned long id = MissingMatch(*db, m_compIds))
                return refuse(Format("The report option \"%s\" names match %lu, which the season \"%s\" does not have.",
                                     kOptionMatches, id, m_season.c_str()));
            last = SWholeSelection{season, m_compIds};
        }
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
        if (ec || !std::filesystem::is_directory(folder, ec))
            return refuse(SFailure("The report folder \"" + folder +
                                       "\" cannot be made: " + (ec ? ec.message() : std::string("it is not a folder")),
                                   ec ? FailureKindOfErrno(ec.value()) : EFailureKind::eItem));
    }
    return 1;
}

CKorvexPrint::CReadSnapshot::CReadSnapshot() {
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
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
            m_db->Cached("ROLLBACK").Run();
        } catch (const std::exception&) {
            // The next write undoes a transaction it finds open.
        }
    }
}

std::string CKorvexPrint::GetDirectoryPath(const std::string& fileName) {
    m_filePath.clear();
    if (!IsPlainFileName(fileName) || Trim(m_season).empty()) return std::string();
    m_filePath = (std::filesystem::path(GKorvexNameGenerator::GetReportPath(m_season)) / fileName).string();
    return m_filePath;
}

int CKorvexPrint::OpenOutput(const std::string& path, bool whole) {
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
    m_inBody = false;
    Write(head);
    m_inBody = true;
    int show = 0;
    CKvRegistry().PoGetShowReportName(&show);
    if (show) Write("<h1 class=\"report-name\">" + HtmlEscape(title) + "</h1>\n");
    PrintHeaderImage();
    PrintUserTitles();
}

std::string CKorvexPrint::GetPageStyle() { return kPageStyle; }

void CKorvexPrint::ReportFooter() {
    if (!m_file.IsOpen()) return;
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
    if (m_failure.empty()) m_failure = reason.empty() ? SFailure("The report failed.") : reason;
}

bool CKorvexPrint::BeginRun(const std::string& fileName) {
    m_failure = SFailure();
    m_watch = std::make_unique<CErrorWatch>(*this);
    if (!OpenOutput(GetDirectoryPath(fileName))) return false;
    PrintReportHeader(0, "VERDANA", 2);
    return true;
}

int CKorvexPrint::EndRun() {
    if (!HasFailed()) ReportFooter();
    if (!HasFailed() && m_file.Failed()) FailReport(m_file.GetFailure());
    m_watch.reset();
    if (!HasFailed() && CloseOutput()) return 1;
    return ShowFailure();
}

int CKorvexPrint::ShowFailure() {
    m_file.Discard();
    GetUIService().ShowFailure(GetErrorPrefix() + "\nError Creating Output File\n" + m_failure.text, m_failure.kind);
    return 0;
}

int CKorvexPrint::WritePages(const std::vector<std::string>& fileNames, const std::function<void(size_t)>& body,
                             const std::string& emptyReason) {
    m_failure = SFailure();
    m_watch = std::make_unique<CErrorWatch>(*this);
    if (fileNames.empty()) FailReport(emptyReason);
    std::vector<std::pair<std::string, std::string>> pages;
    try {
        for (size_t i = 0; i < fileNames.size() && !HasFailed(); ++i) {
            if (!OpenOutput(GetDirectoryPath(fileNames[i]), true)) break;
            PrintReportHeader(0, "VERDANA", 2);
            body(i);
            if (HasFailed()) break;
            ReportFooter();
            if (m_file.Failed()) FailReport(m_file.GetFailure());
            pages.emplace_back(m_file.GetPath(), m_file.TakePage());
        }
    } catch (const std::exception& e) {
        FailReport(e.what());
    } catch (...) {
        FailReport("An unexpected error stopped the report.");
    }
    m_watch.reset();
    SFailure error;
    if (!HasFailed() && !CKorvexReportFile::CommitPages(pages, error)) FailReport(error);
    if (HasFailed()) return ShowFailure();
    m_filePath = pages.front().first;
    return 1;
}

// ---------------------------------------------------------------- tables

void CKorvexPrint::StartTable(const std::string& width, int border, int padding, int spacing, int reserved) {
    Write(m_html.TableStart(width, border, padding, spacing, reserved));
}

void CKorvexPrint::EndTable() { Write(m_html.TableEnd()); }

void CKorvexPrint::StartRow(const std::string& align, const std::string& style, int reserved) {
    Write(m_html.RowStart(align, style, reserved));
}

void CKorvexPrint::StartShadedRow(unsigned long color, const std::string& align, const std::string& style) {
    Write(m_html.RowStart(color, align, style));
}

void CKorvexPrint::EndRow() { Write(m_html.RowEnd()); }

void CKorvexPrint::StartCell(const std::string& align, int span, const std::string& valign, const std::string& style) {
    Write(m_html.CellStart(align, valign, 0, span, 2, 1, 0, style));
}

void CKorvexPrint::EndCell() { Write(m_html.CellEnd()); }

void CKorvexPrint::AppendCellStart(const std::string& align, const std::string& valign, int nowrap, int span,
                                   int heading, const std::string& style) {
    SCellForm& f = m_lastCellForm;
    if (f.nowrap != nowrap || f.span != span || f.heading != heading || f.align != align || f.valign != valign ||
        f.style != style) {
        f.start.clear();
        m_html.AppendCellStart(f.start, align, valign, nowrap, span, heading, style);
        f.align = align;
        f.valign = valign;
        f.style = style;
        f.nowrap = nowrap;
        f.span = span;
        f.heading = heading;
    }
    m_cell += f.start;
}

void CKorvexPrint::WriteCell(const std::string& cell, const std::string& content) {
    // Within a row, a cell whose content holds no tag passes the nesting
    // filter unchanged: it is written as it is.
    if (m_inBody && m_file.IsOpen() && m_nesting.TakesPlainCell() && content.find('<') == std::string::npos)
        m_file.Write(cell);
    else
        Write(cell);
}

void CKorvexPrint::AddCell(const std::string& html, const std::string& align, int nowrap, int span,
                           const std::string& valign, int, int, const std::string& style) {
    m_cell.clear();
    AppendCellStart(align, valign, nowrap, span, 0, style);
    m_cell.append(html).append(m_html.CellEnd());
    WriteCell(m_cell, html);
}

void CKorvexPrint::AddCell(const CHTMLCell& cell) {
    m_cell.clear();
    AppendCellStart(cell.hAlign, cell.vAlign, cell.nowrap ? 1 : 0, cell.span, cell.heading ? 1 : 0, cell.style);
    if (cell.bold) m_cell += "<b>";
    m_cell += cell.text;
    if (cell.bold) m_cell += "</b>";
    m_cell += m_html.CellEnd(cell.heading ? 1 : 0);
    WriteCell(m_cell, cell.bold ? m_cell : cell.text);
}

void CKorvexPrint::AddTextCell(const std::string& text, const std::string& align, int span) {
    AddCell(HtmlEscape(text), align, 1, span);
}

void CKorvexPrint::AddBoldCell(const std::string& html, const std::string& align, int nowrap, int span,
                               const std::string& valign, const std::string& style) {
    AddCell("<b>" + html + "</b>", align, nowrap, span, valign, 2, 1, style);
}

void CKorvexPrint::AddTableHeading(const std::string& html, const std::string& align, int span, int) {
    Write(m_html.CellStart(align, "", 1, span, 2, 1, 1) + html + m_html.CellEnd(1));
}

void CKorvexPrint::AddHorizontalRule(int columns, int, int, int) { Write(m_html.Rule(columns)); }

void CKorvexPrint::PrintRow(double own, double opponent, int form) {
    std::string text;
    if (form == 1)
        text = KorvexFormatValue("%.0f", own);
    else if (form == 2)
        text = KorvexFormatValue("%.1f", own) + "/" + KorvexFormatValue("%.1f", opponent);
    else
        text = KorvexFormatValue("%.0f", own) + "/" + KorvexFormatValue("%.0f", opponent);
    AddCell(text, "CENTER");
}

std::string CKorvexPrint::ExtractLeadingZero(const std::string& number) {
    if (number.compare(0, 2, "0.") == 0) return number.substr(1);
    if (number.compare(0, 3, "-0.") == 0) return "-" + number.substr(2);
    return number;
}

std::string CKorvexPrint::FormatString(const std::string& text, int width, int justification) {
    size_t length = 0;  // characters, not bytes
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++length;
    const size_t fill = width > 0 && static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
    const size_t before = justification == 2 ? fill : (justification == 1 ? fill / 2 : 0);
    std::string out;
    out.reserve(fill * 6 + text.size() + 8);
    for (size_t i = 0; i < before; ++i) out += "&nbsp;";
    out += HtmlEscape(text);
    for (size_t i = before; i < fill; ++i) out += "&nbsp;";
    return out;
}

void CKorvexPrint::DrawTableStart(const CKorvexPOColumnArray& columns, int, const std::string& width, int, int) {
    StartTable(width);
    StartRow();
    for (int i = 0; i < columns.GetSize(); ++i) {
        const SKorvexPOColumn& c = columns.GetAt(i);
        if (c.printable) AddTableHeading(c.heading, columns.GetJustificationAsString(i));
    }
    EndRow();
}

std::string CKorvexPrint::FormatColumnValue(const CKorvexPOColumnArray& columns, int column,
                                            const CKorvexRecordSet& set) {
    return FormatColumnValue(columns, column, set.GetColumnValue(set.FindColumn(columns.GetAt(column).field)));
}

std::string CKorvexPrint::FormatColumnValue(const CKorvexPOColumnArray& columns, int column, const CKorvexVariant& v) {
    const SKorvexPOColumn& c = columns.GetAt(column);
    // The field's name without its table, and without an aggregate's prefix
    // before "DATE": read in place, for every cell.
    std::string_view base = c.field;
    const size_t dot = base.rfind('.');
    if (dot != std::string_view::npos) base.remove_prefix(dot + 1);
    for (std::string_view prefix : {"fst", "sum", "max", "no"})
        if (base.size() > prefix.size() && base.substr(0, prefix.size()) == prefix &&
            EqualsNoCase(base.substr(prefix.size()), "DATE"))
            base = "DATE";
    if (EqualsNoCase(base, "DATE")) return v.IsNull() ? std::string() : KorvexFormatDate(v.AsString(), "%m/%d/%Y");
    if (v.IsNull()) {
        const bool numeric = c.aggregate == 1 || c.aggregate == 3 || !c.formula.empty() || c.decimals > 0;
        return numeric ? KorvexFormatDecimals(0, c.decimals, c.flag != 0) : std::string();
    }
    if (v.IsString()) return HtmlEscape(v.AsString());
    // A count without decimals (most cells of a page): its digits, as the
    // fixed form of the same number, exact below 2^53, writes them.
    constexpr int64_t kExact = int64_t{1} << 53;
    if (v.IsInt() && c.decimals <= 0 && v.AsInt64() > -kExact && v.AsInt64() < kExact) {
        char digits[24];
        const auto res = std::to_chars(digits, digits + sizeof digits, v.AsInt64());
        return std::string(digits, res.ptr);
    }
    return KorvexFormatDecimals(v.AsDouble(), c.decimals, c.flag != 0);
}

int CKorvexPrint::DrawTableConference(const CKorvexPOColumnArray& columns, CKorvexRecordSet& set, int recordsToShow,
                                      int, const std::string& gamesPlayedField, int, const std::string& width, int,
                                      int) {
    if (!set.IsOpen()) {
        FailReport("A table's query did not run.");
        return 0;
    }
    // The table is made whole (the markup DrawTableStart, AddCell and
    // EndTable write, each cell start made once per column) and written at
    // once: where a whole table may stand, it needs no mending.
    std::string table = m_html.TableStart(width) + m_html.RowStart();
    for (int i = 0; i < columns.GetSize(); ++i) {
        const SKorvexPOColumn& c = columns.GetAt(i);
        if (c.printable)
            table += m_html.CellStart(columns.GetJustificationAsString(i), "", 1, 1, 2, 1, 1) + c.heading +
                     m_html.CellEnd(1);
    }
    table += m_html.RowEnd();
    const int limit = recordsToShow < 1 ? 1 : recordsToShow;
    const double share = gamesPlayedField.empty() ? 0 : ConfRepGetMinPercentPlayed();
    std::vector<std::string> starts(static_cast<size_t>(columns.GetSize()));
    for (int i = 0; i < columns.GetSize(); ++i)
        starts[static_cast<size_t>(i)] =
            m_html.CellStart(columns.GetJustificationAsString(i), "TOP", 1, 1, 2, 1, 0, std::string());
    int rows = 0;
    for (; !set.IsEOF() && rows < limit; set.MoveNext()) {
        if (share > 0) {
            const unsigned long team = static_cast<unsigned long>(set.GetFieldValueAsInt("TMID"));
            if (set.GetFieldValueAsDouble(gamesPlayedField) < share * ConfRepGetGamesPlayed(team)) continue;
        }
        table += m_html.RowStart();
        for (int i = 0; i < columns.GetSize(); ++i)
            if (columns.GetAt(i).printable)
                table += starts[static_cast<size_t>(i)] + FormatColumnValue(columns, i, set) + m_html.CellEnd();
        table += m_html.RowEnd();
        ++rows;
    }
    table += m_html.TableEnd();
    if (m_inBody && m_file.IsOpen() && m_nesting.TakesWholeTable())
        m_file.Write(table);
    else
        Write(table);
    return rows;
}

void CKorvexPrint::ConfFormatSQLStanding(CKorvexRecordSet& set, const std::string& season,
                                         const std::string& matchIdList) {
    for (const char* field : {"COMPETITIONS.COMPID", "H_TMID", "V_TMID", "FORFEIT", "STATUS", "COMPTYPEID"})
        set.AddField(field, eSQLNone);
    set.AddTable(GKorvexNameGenerator::GetSeasonDBPath(season), "COMPETITIONS");
    set.AddCompIDArrayWhere(matchIdList);
}

int CKorvexPrint::DrawTable(const CKorvexPOColumnArray& columns, CKorvexRecordSet& set, int totals,
                            const std::string& label, int position) {
    return DrawTable(columns, set, totals, label, position, [](const CKorvexRecordSet&) { return true; });
}

int CKorvexPrint::DrawTable(const CKorvexPOColumnArray& columns, CKorvexRecordSet& set, int totals,
                            const std::string& label, int position,
                            const std::function<bool(const CKorvexRecordSet&)>& take) {
    if (!set.IsOpen()) {
        FailReport("A table's query did not run.");
        return 0;
    }
    // The label covers the printable columns before the one at position.
    int labelSpan = 0;
    if (!label.empty()) {
        labelSpan = 1;
        if (position > 0 && position < columns.GetSize()) {
            int printable = 0;
            for (int i = 0; i < position; ++i)
                if (columns.GetAt(i).printable) ++printable;
            labelSpan = printable < 1 ? 1 : printable;
        }
    }
    int rows = 0;
    for (; !set.IsEOF() && take(set); set.MoveNext(), ++rows) {
        StartRow();
        int printed = 0;
        for (int i = 0; i < columns.GetSize(); ++i) {
            const SKorvexPOColumn& c = columns.GetAt(i);
            if (!c.printable) continue;
            const std::string align = columns.GetJustificationAsString(i);
            if (labelSpan > 0 && printed < labelSpan) {
                if (printed == 0) AddCell(label, "LEFT", 1, labelSpan);
                ++printed;
                continue;
            }
            ++printed;
            if (totals && i == position && (m_setsPlayed > 0 || m_setsPlayedExact))
                AddCell(KorvexFormatDecimals(m_setsPlayed, c.decimals), align);
            else
                AddCell(FormatColumnValue(columns, i, set), align);
        }
        EndRow();
    }
    return rows;
}
