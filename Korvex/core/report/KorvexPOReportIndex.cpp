/*
 * Keeps the season's REPORTINDEX table and writes pages from it. AddReports replaces rows by file
 * path in one season write and remembers them in m_reports. ExportOtherIndex reads back the rows
 * whose files still lie in the report folder, writes the grouped index page and, when match
 * reports exist, a dated match page with game scores from PERIODS. CreateCombinedReport joins the
 * bodies of this object's reports into one page. Each page is a CIndexPage, a CKorvexPrint that
 * binds the season and makes the folder before writing, and the catalogue from GetPOFactory
 * supplies names, groups and match cells.
 */
#include "Korvex/core/report/KorvexPOReportIndex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonBinding.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/report/KorvexPrint.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Platform/UIService.h"

namespace fs = std::filesystem;

const char* const CKorvexPOReportIndex::kIndexFile = "index.html";
const char* const CKorvexPOReportIndex::kMatchFile = "index_matches.html";
const char* const CKorvexPOReportIndex::kStylesheet = "korvex_reports.css";
const char* const CKorvexPOReportIndex::kCombinedFile = "combined_reports.html";

namespace {

// A page of the index, written like a report of the season.
class CIndexPage : public CKorvexPrint {
public:
    // The stylesheet is linked by its bare name, so it resolves inside the report folder that
    // holds the page.
    CIndexPage(std::string title, bool linkStylesheet) : CKorvexPrint(0), m_title(std::move(title)) {
        if (linkStylesheet) m_stylesheetLink = CKorvexPOReportIndex::kStylesheet;
    }
    std::string GetReportTitle() override { return m_title; }
    std::string GetErrorPrefix() const override { return "Unable To Create " + m_title + ":"; }
    // Binds the season and makes the report folder; 0 after showing why.
    int Prepare(const std::string& season) {
        // SetSelection marks the selection as fixed, so ExportFile reads no report options. With
        // no match and no team, ExportFile only binds the season, checks it and makes the report
        // folder.
        SetSelection(season, TCompID(), {});
        if (ExportFile(0, TTmID())) return 1;
        GetUIService().ShowFailure(GetErrorPrefix() + "\nError Creating Report Generator!\n" + GetExportError(),
                                   GetExportFailure().kind);
        return 0;
    }

private:
    std::string m_title;
};

// The report folder, open for looking at its files by name: a look by the
// whole path walks every folder above it again, a large share of reading
// the index of a long print run.
class CFolder {
public:
    // Opening with O_DIRECTORY fails on a missing path or one that is not a folder. m_fd is then
    // negative, and HoldsFile falls back to looking up the whole path.
    explicit CFolder(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~CFolder() {
        if (m_fd >= 0) ::close(m_fd);
    }
    CFolder(const CFolder&) = delete;
    CFolder& operator=(const CFolder&) = delete;
    // Whether the name is a regular file in the folder (a link followed).
    bool HoldsFile(const fs::path& path) const {
        std::error_code ec;
        if (m_fd < 0) return fs::is_regular_file(path, ec);
        struct stat st {};
        // fstatat with flags 0 follows a symbolic link. Only the file name is looked up, relative
        // to the open folder, so a caller must already have checked that the path's parent is this
        // folder.
        return ::fstatat(m_fd, path.filename().c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
    }

private:
    int m_fd;
};

// The indexed reports whose files are in the report folder, read from the
// season's REPORTINDEX (the season is bound).
std::vector<REPORTINDEX> ReadIndex(const std::string& folder) {
    std::vector<REPORTINDEX> out;
    // With no season database bound, the result is an empty list rather than an error.
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db) return out;
    CKorvexStatement st(*db,
                        "SELECT FILEPATH, REPORTID, COMPID, TMID, TITLE FROM REPORTINDEX "
                        "ORDER BY REPORTID, TMID, COMPID, FILEPATH");
    const fs::path folderPath(folder);
    const CFolder files(folder);
    while (st.Step()) {
        REPORTINDEX r;
        r.FILEPATH = st.ColumnText(0);
        r.REPORTID = static_cast<int>(st.ColumnInt(1));
        r.COMPID = static_cast<unsigned long>(st.ColumnInt(2));
        r.TMID = static_cast<unsigned long>(st.ColumnInt(3));
        r.TITLE = st.ColumnText(4);
        const fs::path p(r.FILEPATH);
        // A row is kept only when its parent path compares equal to the folder and its file exists
        // as a regular file. Rows for deleted files, or files in another folder, are left out of
        // the pages but stay in the table.
        if (p.parent_path() != folderPath || !p.has_filename() || !files.HoldsFile(p)) continue;
        out.push_back(std::move(r));
    }
    return out;
}

// The games each side of a match won, counted as the match record counts
// them (a game's higher score wins it, a level one counts for neither; games
// 1 to NUMPERIODS; anyGame: some game has a score row of either side), from
// one read of the match's scores: the record's own count reads every game
// twice, with the match's teams again for each.
struct SGamesWon {
    int home = 0, visitor = 0;
    bool anyGame = false;
};
SGamesWon CountGamesWon(CKorvexDatabase& db, const CKorvexDBCompRec& rec) {
    SGamesWon won;
    // A record not yet saved (autonumber 0) or a match with no games gives zero wins and anyGame
    // false.
    if (rec.GetAutoNumber() == 0 || rec.NUMPERIODS < 1) return won;
    // The cached statement lives on the connection and is reused for each match. It must therefore
    // be reset before returning, on an exception too, which is why the catch resets and rethrows.
    // The CAST comparison keeps only whole-numbered periods.
    CKorvexStatement& st = db.Cached(
        "SELECT PERIODNUM, TMID, SCORE FROM PERIODS WHERE COMPID = ? AND PERIODNUM BETWEEN 1 AND ? "
        "AND PERIODNUM = CAST(PERIODNUM AS INTEGER) ORDER BY PERIODNUM");
    st.Bind(1, static_cast<int64_t>(rec.GetAutoNumber())).Bind(2, rec.NUMPERIODS);
    int64_t game = 0, home = 0, visitor = 0;
    bool found = false;
    // Credits one finished game. For example, game 1 with home 25 and visitor 20 adds a home win,
    // and game 2 at 22 to 22 adds nothing but still sets anyGame.
    auto close = [&] {
        if (!found) return;
        won.anyGame = true;
        if (home > visitor)
            ++won.home;
        else if (visitor > home)
            ++(rec.V_TMID == rec.H_TMID ? won.home : won.visitor);
    };
    try {
        while (st.Step()) {
            const int64_t g = st.ColumnInt(0);
            // Rows come in PERIODNUM order, so a new number closes the previous game and clears
            // its scores. The first row's close does nothing, because found is still false.
            if (g != game) {
                close();
                game = g;
                home = visitor = 0;
                found = false;
            }
            const auto team = static_cast<unsigned long>(st.ColumnInt(1));
            // Rows of other teams are ignored. When one side has several rows in a game, the last
            // one read stands.
            if (team == rec.H_TMID) {
                home = st.ColumnInt(2);
                found = true;
            } else if (team == rec.V_TMID) {
                visitor = st.ColumnInt(2);
                found = true;
            }
        }
    } catch (...) {
        st.Reset();
        throw;
    }
    st.Reset();
    close();
    return won;
}

// Only the file name is used: the index pages link relatively inside the report folder.
std::string FileName(const REPORTINDEX& r) { return fs::path(r.FILEPATH).filename().string(); }

// The body of a report page (what stands between its body tags).
std::string PageBody(const std::string& page) {
    // For example, "<body class=x>A</body>" gives "A": the text from just after the '>' that ends
    // the first "<body" tag up to the last "</body>". A page with no body tag, or with the closing
    // tag before the opening one, gives an empty string.
    size_t open = page.find("<body");
    if (open == std::string::npos) return std::string();
    open = page.find('>', open);
    const size_t close = page.rfind("</body>");
    if (open == std::string::npos || close == std::string::npos || close < open) return std::string();
    return page.substr(open + 1, close - open - 1);
}

}  // namespace

CKorvexPOReportIndex::CKorvexPOReportIndex(int) {}
CKorvexPOReportIndex::~CKorvexPOReportIndex() = default;

void CKorvexPOReportIndex::SetPOFactory(std::unique_ptr<CKorvexPOReportFactory> factory) {
    m_factory = std::move(factory);
}

CKorvexPOReportFactory& CKorvexPOReportIndex::GetPOFactory() {
    // The core catalogue is made on first use; a later SetPOFactory replaces it.
    if (!m_factory) m_factory = std::make_unique<CKorvexPOReportFactory>();
    return *m_factory;
}

std::string CKorvexPOReportIndex::GetSeason() const {
    // A season set on the object wins. Otherwise the selected season is read from the registry on
    // each call.
    if (!m_season.empty()) return m_season;
    std::string season;
    CKvRegistry().PoGetSelSeason(season);
    return season;
}

int CKorvexPOReportIndex::AddReport(const REPORTINDEX& entry) { return AddReports({entry}); }

int CKorvexPOReportIndex::AddReports(const std::vector<REPORTINDEX>& entries) {
    // With nothing to index, the call succeeds without binding the season.
    if (entries.empty()) return 1;
    CKorvexSeasonBinding binding(GetSeason());
    if (!binding.IsValid()) {
        GetUIService().MessageBox("The report could not be indexed.\n" + binding.GetError(), "", MB_OK | MB_ICONERROR);
        return 0;
    }
    // Deleting and then inserting makes the file path act as the row's key, so writing a file
    // again replaces its row. m_reports grows only when the write succeeds, so it holds only what
    // the table holds.
    const int ok = KorvexWrite([&] {
        CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
        CKorvexStatement del(db, "DELETE FROM REPORTINDEX WHERE FILEPATH = ?");
        CKorvexStatement add(
            db, "INSERT INTO REPORTINDEX (FILEPATH, REPORTID, COMPID, TMID, TITLE) VALUES (?, ?, ?, ?, ?)");
        for (const REPORTINDEX& entry : entries) {
            del.Bind(1, entry.FILEPATH);
            del.Run();
            add.Bind(1, entry.FILEPATH)
                .Bind(2, entry.REPORTID)
                .Bind(3, static_cast<int64_t>(entry.COMPID))
                .Bind(4, static_cast<int64_t>(entry.TMID))
                .Bind(5, entry.TITLE);
            add.Run();
        }
        return 1;
    });
    if (ok) m_reports.insert(m_reports.end(), entries.begin(), entries.end());
    return ok;
}

int CKorvexPOReportIndex::ExportStylesheet() {
    const std::string season = GetSeason();
    CIndexPage page("Report Stylesheet", false);
    if (!page.Prepare(season)) return 0;
    CKorvexReportFile file;
    // The path is built directly, because Prepare has already made the folder.
    const std::string path = (fs::path(GKorvexNameGenerator::GetReportPath(season)) / kStylesheet).string();
    if (file.Open(path)) {
        // The same kPageStyle that each report embeds, plus padding for index cells; index pages
        // link this file besides their own inline style.
        file.Write("body{font-family:\"Verdana\",sans-serif;font-size:small}\n" + CKorvexPrint::GetPageStyle() +
                   "\n.index td{padding:1px 8px}\n");
        if (file.Commit()) return 1;
    }
    // Reached when either Open or Commit fails; GetError gives the reason.
    GetUIService().MessageBox("Unable To Create Report Stylesheet:\nError Creating Output File\n" + file.GetError(), "",
                              MB_OK | MB_ICONERROR);
    return 0;
}

int CKorvexPOReportIndex::ExportOtherIndex() {
    const std::string season = GetSeason();
    CKorvexPOReportFactory& factory = GetPOFactory();
    CIndexPage main("Reports", true);
    if (!main.Prepare(season)) return 0;
    const std::string folder = GKorvexNameGenerator::GetReportPath(season);
    std::vector<REPORTINDEX> rows;
    try {
        // Statements in ReadIndex may throw; the error is shown and no page is written.
        rows = ReadIndex(folder);
    } catch (const std::exception& e) {
        GetUIService().MessageBox("Unable To Create Reports:\nError Creating Output File\n" + std::string(e.what()), "",
                                  MB_OK | MB_ICONERROR);
        return 0;
    }
    // A match report has a match id and is one the catalogue calls in-game or play-by-play. These
    // appear only on the match page. The core catalogue answers false for every id, so with it no
    // row qualifies.
    auto isMatchReport = [&](const REPORTINDEX& r) {
        return r.COMPID > 0 && (factory.IsInGameReport(r.REPORTID) || factory.IsPlayByPlayReport(r.REPORTID));
    };
    // This flag decides both whether the index links the match page and whether that page is
    // written.
    const bool anyMatch = std::any_of(rows.begin(), rows.end(), isMatchReport);
    // The pages name a season's few teams thousands of times.
    std::unordered_map<unsigned long, std::string> teamNames;
    // Each team's name is read once. The returned reference stays valid as the map grows, because
    // unordered_map never moves its elements on rehash.
    auto teamName = [&](unsigned long team) -> const std::string& {
        auto found = teamNames.find(team);
        if (found == teamNames.end()) found = teamNames.emplace(team, TTmID(team).GetName()).first;
        return found->second;
    };

    // The season's reports, by group, then the ones of no group.
    int ok = main.WriteReport(kIndexFile, [&] {
        const CKorvexStringGeneratorHTML& html = main.Html();
        main.Write("<h1>" + HtmlEscape("Reports: " + season) + "</h1>\n");
        if (anyMatch) main.Write(html.BlockStart("index") + html.Link(kMatchFile, "Match reports") + html.BlockEnd());
        // shown marks rows already placed. A row in two overlapping groups appears only under the
        // first, and "Other Reports" gets only the rows left over.
        std::vector<bool> shown(rows.size(), false);
        auto section = [&](const std::string& caption, auto&& inGroup) {
            std::vector<size_t> members;
            for (size_t i = 0; i < rows.size(); ++i)
                if (!shown[i] && !isMatchReport(rows[i]) && inGroup(rows[i])) members.push_back(i);
            if (members.empty()) return;
            main.Write("<h2>" + HtmlEscape(caption) + "</h2>\n");
            main.StartTable("", 0, 0, 0, 0);
            for (size_t i : members) {
                shown[i] = true;
                const REPORTINDEX& r = rows[i];
                main.StartRow("", "index");
                main.AddCell(
                    html.Link(FileName(r), r.TITLE.empty() ? factory.GetReportTitleName(r.REPORTID) : r.TITLE));
                main.AddTextCell(r.TMID > 0 ? teamName(r.TMID) : std::string());
                main.EndRow();
            }
            main.EndTable();
        };
        // Group 0 is skipped because it spans every report. Groups with no name or a bad range
        // (negative minimum, or maximum not above minimum) are skipped as well, which includes the
        // core's group 1.
        for (int g = 1; g < factory.GetNumReportFilters(); ++g) {
            const std::string name = factory.GetReportFilterName(g);
            const int lo = factory.GetReportFilterMin(g), hi = factory.GetReportFilterMax(g);
            if (name.empty() || lo < 0 || hi <= lo) continue;
            section(name, [&](const REPORTINDEX& r) { return r.REPORTID >= lo && r.REPORTID < hi; });
        }
        section("Other Reports", [](const REPORTINDEX&) { return true; });
    });
    // The match page is written only when the index page succeeded and match reports exist.
    if (!ok || !anyMatch) return ok;

    // The matches, each with its reports.
    std::map<unsigned long, SKorvexIndexMatch> matches;
    std::map<unsigned long, std::vector<const REPORTINDEX*>> pbp;
    for (const auto& r : rows) {
        if (!isMatchReport(r)) continue;
        SKorvexIndexMatch& m = matches[r.COMPID];
        m.compId = r.COMPID;
        // Reports 100 to 105 that the catalogue calls in-game set bit id−100: report 103 sets bit
        // 3, value 8. GetIndexBoxScoreLinks later reads these flags.
        if (r.REPORTID >= 100 && r.REPORTID < 106 && factory.IsInGameReport(r.REPORTID))
            m.flags |= 1u << (r.REPORTID - 100);
        // The pointers point into rows, which is not changed again while the page is written.
        if (factory.IsPlayByPlayReport(r.REPORTID)) pbp[r.COMPID].push_back(&r);
    }
    std::vector<CKorvexDBCompRec> recs;
    for (const auto& [id, m] : matches) {
        CKorvexDBCompRec rec(id);
        // Matches whose record cannot be read are left off the page.
        if (rec.GetRecord()) recs.push_back(rec);
    }
    // Sorted by date, then start time. The sort is stable, so ties keep the ascending id order of
    // the map.
    std::stable_sort(recs.begin(), recs.end(), [](const CKorvexDBCompRec& a, const CKorvexDBCompRec& b) {
        return a.DATE != b.DATE ? a.DATE < b.DATE : a.STARTTIME < b.STARTTIME;
    });
    CIndexPage list("Match Reports", true);
    if (!list.Prepare(season)) return 0;
    return list.WriteReport(kMatchFile, [&] {
        const CKorvexStringGeneratorHTML& html = list.Html();
        list.Write("<h1>" + HtmlEscape("Match Reports: " + season) + "</h1>\n");
        list.Write(html.BlockStart("index") + html.Link(kIndexFile, "All reports") + html.BlockEnd());
        list.StartTable("", 0, 0, 0, 0);
        list.StartRow();
        for (const char* heading : {"Date", "Time", "Visitor", "", "Home", "", "Site", "Type", "Play by Play"})
            list.AddTableHeading(heading);
        list.Write(factory.GetIndexStatsHeader(std::string()));
        CKorvexDatabase& db = GKorvexSeasonDBClient::RequireDatabase();
        for (CKorvexDBCompRec& rec : recs) {
            const unsigned long id = rec.GetAutoNumber();
            int homeGames = 0, visitorGames = 0, ignored = 0;
            const SGamesWon won = CountGamesWon(db, rec);
            // Both calls get the same game counts; the count each writes to its first pointer is
            // shown, and the second output is not used.
            rec.ScoreWinLossFromGames(rec.H_TMID, won.home, won.visitor, won.anyGame, &homeGames, &ignored);
            rec.ScoreWinLossFromGames(rec.V_TMID, won.home, won.visitor, won.anyGame, &visitorGames, &ignored);
            const bool played = rec.IsPlayed();
            list.StartRow("", "index");
            list.AddTextCell(KorvexFormatDate(rec.DATE, "%m/%d/%Y"));
            list.AddTextCell(KorvexFormatDate(rec.STARTTIME, "%I:%M %p"));
            list.AddTextCell(teamName(rec.V_TMID));
            // Scores are shown only for played matches.
            list.AddTextCell(played ? Format("%d", visitorGames) : std::string(), "CENTER");
            list.AddTextCell(teamName(rec.H_TMID));
            list.AddTextCell(played ? Format("%d", homeGames) : std::string(), "CENTER");
            // A LOCATION of "N", ignoring case and blanks, means a neutral site; anything else
            // shows as Home.
            list.AddTextCell(EqualsNoCase(Trim(rec.LOCATION), "N") ? "Neutral" : "Home");
            list.AddTextCell(rec.COMPTYPEID == 3 ? "Conference" : "");
            std::string links;
            int n = 0;
            // pbp[id] yields an empty list for a match without play-by-play. Links are numbered in
            // row order: two untitled reports 200 from the core read "Report 200 1" and "Report
            // 200 2", joined by the separator.
            for (const REPORTINDEX* r : pbp[id])
                links +=
                    (links.empty() ? "" : html.Separator()) +
                    html.Link(FileName(*r), (r->TITLE.empty() ? factory.GetReportTitleName(r->REPORTID) : r->TITLE) +
                                                Format(" %d", ++n));
            list.AddCell(links);
            // The catalogue's cells end the row after the core's nine, matching the heading cells
            // from GetIndexStatsHeader.
            list.Write(factory.GetIndexBoxScoreLinks(matches[id], 0, 0));
            list.EndRow();
        }
        list.EndTable();
    });
}

std::string CKorvexPOReportIndex::CreateCombinedReport(int, int pageBreaks, const std::string&) {
    const std::string season = GetSeason();
    CIndexPage page("Combined Reports", true);
    if (!page.Prepare(season)) return std::string();
    const fs::path folder(GKorvexNameGenerator::GetReportPath(season));
    const int ok = page.WriteReport(kCombinedFile, [&] {
        bool first = true;
        // Only reports added through this object, in the order added, not every row of the table.
        for (const REPORTINDEX& r : m_reports) {
            const fs::path p(r.FILEPATH);
            // Reports outside the season's report folder are skipped silently.
            if (p.parent_path() != folder) continue;
            std::ifstream in(p, std::ios::binary);
            if (!in) {
                // An unreadable file records the reason and stops adding reports to the page.
                page.FailReport("Cannot read the report \"" + r.FILEPATH + "\".");
                return;
            }
            std::ostringstream text;
            text << in.rdbuf();
            // The "page-break" class from kPageStyle starts a new printed page before every report
            // but the first.
            page.Write(page.Html().BlockStart(pageBreaks && !first ? "report page-break" : "report"));
            page.Write(PageBody(text.str()));
            page.Write(page.Html().BlockEnd());
            first = false;
        }
    });
    // The written page's path, or empty when WriteReport returned 0.
    return ok ? page.GetFilePath() : std::string();
}
