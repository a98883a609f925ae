#pragma once
// The core's report base: the selection a report works on (season, matches,
// team), its output file and the HTML table writer. A program's report
// derives from it, answers the virtual questions (title, generator tag,
// period caption) and writes its body between PrintReportHeader and
// ReportFooter.
//
// One export, start to end (CKorvexPrint::WriteReport does the middle):
//   ExportFile(mode, team)            the selection, checked; the season bound
//   GetDirectoryPath(fileName)         the path in the report folder
//   OpenOutput(path)                   a temporary file beside it
//   PrintReportHeader(0, "VERDANA", 2) the page head
//   ... the body: tables, rows, cells, DrawTable ...
//   ReportFooter()                     closes what is open, ends the page
//   CloseOutput()                      the file becomes the report file
// A report that fails on the way (the output, a write, a query that showed
// its error, an exception) leaves no file and shows one message.
//
// Markup written with Write passes a filter that keeps the page validly
// nested (CKorvexHtmlNesting), whatever order a layout writes it in. Text of
// AddCell and the like is HTML: text from the database is escaped where the
// cell is built (HtmlEscape, CHTMLCell::FromText, AddTextCell).
//
// The run: from ExportFile until the report object goes, its selected
// season is bound (CKorvexSeasonBinding), so records and record sets read
// that season even while another one is open. While it writes its page (the
// body of WriteReport or WritePages) a database failure that a record or
// record set tells the UI service fails the report (CErrorWatch, a member
// of the report). A print run hands the report its match and its page
// batch (ExportInRun); a report printed alone reads its match from the
// report options and puts its page in place itself. User-interface thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/records/KorvexIds.h"
#include "Korvex/core/report/HTMLCell.h"
#include "Korvex/core/report/KorvexHtmlNesting.h"
#include "Korvex/core/report/KorvexReportFile.h"
#include "Korvex/core/report/KorvexStringGeneratorHTML.h"

class CKorvexDatabase;
class CKorvexPOColumnArray;
class CKorvexRecordSet;
class CKorvexSeasonBinding;

class CKorvexPrint {
public:
    explicit CKorvexPrint(int reportId);
    virtual ~CKorvexPrint();
    CKorvexPrint(const CKorvexPrint&) = delete;
    CKorvexPrint& operator=(const CKorvexPrint&) = delete;

    // ----- virtual operations, in slot order
    // Games (sets) a team played, for the conference tables' minimum share.
    virtual int ConfRepGetGamesPlayed(unsigned long teamId);
    // The share (0 to 1) of its team's games a player must have played to
    // be listed in a conference table; 0 for none.
    virtual double ConfRepGetMinPercentPlayed() { return 0; }
    // A match's game scores before a conference table counts them; the core
    // changes nothing (0).
    virtual int ConfUpdateGameScore(unsigned long compId, unsigned long* home, unsigned long* visitor);
    virtual int ConfUpdateGameScore(int compId, int* home, int* visitor);
    // Lines of the page head after the title; the core writes none.
    virtual void PrintUserTitles() {}
    virtual void PrintHeaderImage() {}
    virtual std::string GetPeriodFilterCaption() { return std::string(); }
    virtual bool CanHandlePeriodSelectFilter() const { return false; }
    // Prepares an export for the report's team: reads the selection (the
    // report options, or the open match after InitializeFromInGame), checks
    // it, binds its season and makes the report folder. 1 on success; 0
    // with the reason in GetExportError (nothing shown).
    virtual int ExportFile(int mode, TTmID team);
    // ExportFile as one report of a print run: the report's match is the
    // one given (none for a report that is not one match's) instead of the
    // report option "Selected Match", and its page is staged in the run's
    // batch, which puts it in place (CKorvexReportFile::CBatch).
    int ExportInRun(TTmID team, TCompID match, CKorvexReportFile::CBatch& pages);
    // Whether the export under way is one of a print run (ExportInRun).
    bool IsInRun() const { return m_inRun.pages != nullptr; }
    virtual std::string GetReportTitle() { return std::string(); }
    virtual std::string GetGeneratorString() { return "Korvex Reports"; }
    // What every message of this report begins with.
    virtual std::string GetErrorPrefix() const { return "Unknown Report Type!"; }

    // ----- the selection
    int GetReportID() const { return m_reportId; }
    TTmID GetTeam() const { return m_team; }
    // The season selected for reports (set by ExportFile).
    const std::string& GetSelectedSeason() const { return m_season; }
    // The selected match (a match report's match).
    TCompID GetCompID() const { return m_compId; }
    // The selected matches' ids, comma-separated ("0" when there are none,
    // so that "COMPID in (0)" selects nothing).
    std::string GetCompIDString() const;
    // The criterion "TABLE.COMPID in (the selected matches)" for the rows of
    // some teams or players. When the selection holds most of the season's
    // matches the column is written "+TABLE.COMPID": SQLite then reads each
    // player's rows by the player and checks them against the list, instead
    // of seeking every selected match for every player (a player has rows
    // in a tenth of them), which grew with the square of the season.
    std::string GetSelectedMatchesCriterion(const std::string& table);
    // The same criterion for a list of ids (ids, selected of them) and the
    // open season's number of matches (CountSeasonMatches).
    static std::string SelectedMatchesCriterion(const std::string& table, const std::string& ids, size_t selected,
                                                int64_t seasonMatches);
    // The matches of the open season; 0 when they cannot be counted (the
    // criterion is then written plainly: the same rows).
    static int64_t CountSeasonMatches();
    // The same count for this export, counted once an export.
    int64_t GetSeasonMatchCount();
    const std::vector<unsigned long>& GetCompIdArray() const { return m_compIds; }
    // The open season and match become the selection (in-game printing).
    void InitializeFromInGame(int on);
    // A selection given by the caller instead of the report options (the
    // report index's pages, tools).
    void SetSelection(const std::string& season, TCompID compId, const std::vector<unsigned long>& compIds);
    // The player of a one-player report (invalid until one is set or chosen).
    TPlrID GetPlayer() const { return m_player; }
    void SetPlayer(TPlrID player) { m_player = player; }
    // The player's record (number and names over a one-player report): as
    // GetPlayerForReport read it when it found the player, else read now.
    const CKorvexDBPlayerRec& GetPlayerRecord();
    // Finds the player of a one-player report, once the export step has
    // bound the season: the report's player when it plays for the report's
    // team; else the player selected in the report options ("Selected
    // Player") when it does; else the one the user picks among the team's
    // players (a menu of the UI service). 1 with the player set; 0 when the
    // user closes the menu or the team has no player (which is said).
    int GetPlayerForReport();
    // The same without asking: the report's player or the selected one when
    // either plays for the report's team. 1 with the player set, else 0.
    int FindReportPlayer();
    // Sets played by the report's team (0 until a report loads it).
    int GetSetsPlayed() const { return m_setsPlayed; }
    // The totals rows' sets; 0 leaves the column's own sum unless exact says
    // the 0 is the count (a match with no set finished yet).
    void SetSetsPlayed(int sets, bool exact = false) {
        m_setsPlayed = sets;
        m_setsPlayedExact = exact;
    }
    const std::string& GetExportError() const { return m_exportError.text; }
    // The same with its kind (a report folder that cannot be made for want
    // of space or permission fails every report after it).
    const SFailure& GetExportFailure() const { return m_exportError; }

    // ----- the output
    // The path of a plain file name in the selected season's report folder;
    // empty for a name that is not a plain file name. Stored as the file path.
    std::string GetDirectoryPath(const std::string& fileName);
    const std::string& GetFilePath() const { return m_filePath; }
    // Starts the page of path; a page of several (WritePages) is kept whole
    // in memory until all are done.
    int OpenOutput(const std::string& path, bool whole = false);
    // Writes markup into the page (through the nesting filter).
    void Write(const std::string& markup);
    // The same for a whole row of cells (its start tag, the cells, its end
    // tag); plainCells: no cell's content holds a tag.
    void WriteRow(const std::string& row, bool plainCells);
    // The same for cells written within an open row, none of whose contents
    // holds a tag (HTML-escaped text, entities).
    void WritePlainCells(const std::string& cells);
    const CKorvexStringGeneratorHTML& Html() const { return m_html; }
    // The page head: UTF-8, the title (GetReportTitle + GetPeriodFilterCaption),
    // the generator tag, the style, and a visible title when the report
    // option "Show Report Name" is set.
    void PrintReportHeader(int reserved, const std::string& font, int size);
    // The style every page carries (the exported stylesheet holds it too).
    static std::string GetPageStyle();
    // Closes what is open and ends the page.
    void ReportFooter();
    // Makes the written page the report file. 1 on success.
    int CloseOutput();
    // Drops the page written so far.
    void DiscardOutput();
    // Marks the report as failed (the first reason is kept, with its kind);
    // it will leave no file.
    void FailReport(const SFailure& reason);
    bool HasFailed() const { return !m_failure.empty(); }

    // Writes the report file fileName: the output, the head, the body, the
    // footer and the commit. On any failure the file is dropped and one
    // message (error icon) is shown: GetErrorPrefix(), "\nError Creating
    // Output File" and the reason. 1 on success.
    template <class Body>
    int WriteReport(const std::string& fileName, Body&& body);
    // Writes a report of several pages (one per game, say): for each file
    // name in turn the page gets its head, body(index) and its footer; only
    // when every page is complete are all put in place together
    // (CKorvexReportFile::CommitPages). No file name (the reason is
    // emptyReason), or any failure, leaves none of the new pages and shows
    // one message as WriteReport does. The file path is then the first
    // page's. 1 on success.
    int WritePages(const std::vector<std::string>& fileNames, const std::function<void(size_t)>& body,
                   const std::string& emptyReason);

    // ----- tables (text arguments are HTML)
    void StartTable(const std::string& width, int border = 0, int padding = 0, int spacing = 0, int reserved = 0);
    void EndTable();
    void StartRow(const std::string& align = "", const std::string& style = "", int reserved = 0);
    // A row on a background colour (0xRRGGBB), such as every second line of a long list.
    void StartShadedRow(unsigned long color, const std::string& align = "", const std::string& style = "");
    void EndRow();
    void StartCell(const std::string& align = "", int span = 1, const std::string& valign = "TOP",
                   const std::string& style = "");
    void EndCell();
    // nowrap 1 keeps the cell's text on one line.
    void AddCell(const std::string& html, const std::string& align = "LEFT", int nowrap = 1, int span = 1,
                 const std::string& valign = "TOP", int size = 2, int reserved = 1, const std::string& style = "");
    void AddCell(const CHTMLCell& cell);
    // A cell of plain text (escaped here).
    void AddTextCell(const std::string& text, const std::string& align = "LEFT", int span = 1);
    void AddBoldCell(const std::string& html, const std::string& align = "LEFT", int nowrap = 1, int span = 1,
                     const std::string& valign = "TOP", const std::string& style = "");
    void AddTableHeading(const std::string& html, const std::string& align = "CENTER", int span = 1, int size = 2);
    void AddHorizontalRule(int columns, int a = 1, int b = 1, int c = 0);
    // One centred cell of a pair of values, the report team's and its
    // opponents': form 3 "own/opp" as whole numbers, form 2 with one
    // decimal each, form 1 the own value alone.
    void PrintRow(double own, double opponent, int form);
    // A formatted number without its leading zero ("0.250" to ".250").
    static std::string ExtractLeadingZero(const std::string& number);
    // Plain text (escaped) filled with non-breaking blanks to width
    // characters: justification 0 on the left, 1 centred, 2 on the right.
    // Blanks of the text stay blanks on the page; a longer text stays whole.
    static std::string FormatString(const std::string& text, int width, int justification);

    // The heading row of a column list, in a new table of that width.
    void DrawTableStart(const CKorvexPOColumnArray& columns, int reserved, const std::string& width, int a = 0,
                        int b = 0);
    // One row per row of the set, from its current row to its end, with the
    // printable columns. totals 1: the rows are totals; a non-empty label
    // covers the printable columns before the column at position (an index
    // among all columns; -1 none), and the sets-played column (at position)
    // shows the team's sets played when the report loaded them. A query that
    // is not open fails the report. The number of rows written.
    int DrawTable(const CKorvexPOColumnArray& columns, CKorvexRecordSet& set, int totals, const std::string& label,
                  int position);
    // The same for a block of the set's rows: from the current row while
    // take holds (one player's rows of a query over the whole team, say).
    int DrawTable(const CKorvexPOColumnArray& columns, CKorvexRecordSet& set, int totals, const std::string& label,
                  int position, const std::function<bool(const CKorvexRecordSet&)>& take);
    // A conference sub-report's table: the heading row, then at most
    // recordsToShow rows of the set (below 1: one). With a games-played
    // field, a row whose games played are below ConfRepGetMinPercentPlayed
    // of ConfRepGetGamesPlayed of its team (the set's TMID) is left out and
    // not counted. The number of rows written.
    int DrawTableConference(const CKorvexPOColumnArray& columns, CKorvexRecordSet& set, int recordsToShow, int reserved,
                            const std::string& gamesPlayedField, int reserved2, const std::string& width, int a = 0,
                            int b = 0);
    // The standings' match query: a row per listed match with COMPID,
    // H_TMID, V_TMID, FORFEIT, STATUS and COMPTYPEID (the caller opens it).
    static void ConfFormatSQLStanding(CKorvexRecordSet& set, const std::string& season, const std::string& matchIdList);

    // One cell's text: the value of the column in the set's current row,
    // escaped text, a number with the column's decimals, a date as
    // MM/DD/YYYY; a NULL number reads 0, a NULL text or unreadable date
    // prints empty.
    static std::string FormatColumnValue(const CKorvexPOColumnArray& columns, int column, const CKorvexRecordSet& set);
    // The same for the column's value read already.
    static std::string FormatColumnValue(const CKorvexPOColumnArray& columns, int column, const CKorvexVariant& v);

    // While one lives (made after ExportFile bound the season), the reads of
    // the export share one read transaction of the season's database: its
    // statements do not each take and let go of the read lock, and the page
    // shows the season as it stood at one moment while another program
    // writes. Begun only outside any transaction. A write made meanwhile
    // ends it first (the write path undoes a transaction it finds open, and
    // this one wrote nothing); it is not begun again.
    class CReadSnapshot {
    public:
        CReadSnapshot();
        ~CReadSnapshot();
        CReadSnapshot(const CReadSnapshot&) = delete;
        CReadSnapshot& operator=(const CReadSnapshot&) = delete;

    private:
        CKorvexDatabase* m_db = nullptr;  // null when none was begun
    };
    // Asks the next ExportFile to keep the read transaction of its checks
    // when it succeeds, for TakeCheckReads: the export's reads go on in it,
    // one snapshot of the season from the checks to the page's last read,
    // where two read transactions took and let go of the season's lock.
    void KeepCheckReads() { m_keepCheckReads = true; }
    // The read transaction ExportFile kept, or a new one when it kept none.
    std::unique_ptr<CReadSnapshot> TakeCheckReads();

protected:
    // A stylesheet of the report folder the page links after its own style
    // (the index pages link the exported one); empty for none.
    std::string m_stylesheetLink;

private:
    // The output opened, errors watched, the head written; false (with the
    // report failed) when the output cannot be made.
    bool BeginRun(const std::string& fileName);
    // The footer and the commit, or the file dropped and the message shown.
    int EndRun();
    // Drops the page and shows the report's one message. 0.
    int ShowFailure();

    int m_reportId;
    TTmID m_team;
    TPlrID m_player;
    CKorvexDBPlayerRec m_playerRecord;  // of m_player when its id is m_player's
    int m_setsPlayed = 0;
    bool m_setsPlayedExact = false;
    std::string m_season;
    TCompID m_compId;
    std::vector<unsigned long> m_compIds;
    int64_t m_seasonMatches = -1;  // the matches of the selected season, once asked
    bool m_fromInGame = false;
    bool m_fixedSelection = false;
    // Within ExportInRun: the match the run gives, and its page batch.
    struct SInRun {
        TCompID match;
        CKorvexReportFile::CBatch* pages = nullptr;
    } m_inRun;
    SFailure m_exportError;
    std::string m_filePath;
    SFailure m_failure;

    CKorvexStringGeneratorHTML m_html;
    CKorvexReportFile m_file;
    CKorvexHtmlNesting m_nesting;
    std::string m_fed;   // the last piece as the nesting filter passed it, its memory kept
    std::string m_cell;  // the last cell written, its memory kept
    // Write for a whole cell (the start tag, the content, the end tag).
    void WriteCell(const std::string& cell, const std::string& content);
    // AppendCellStart for the cell's form; the start of the last form asked
    // for is kept, as most cells of a row share it.
    void AppendCellStart(const std::string& align, const std::string& valign, int nowrap, int span, int heading,
                         const std::string& style);
    struct SCellForm {
        std::string align, valign, style;
        int nowrap = -1, span = 0, heading = 0;
        std::string start;
    } m_lastCellForm;
    bool m_inBody = false;
    std::unique_ptr<CKorvexSeasonBinding> m_binding;
    bool m_keepCheckReads = false;
    std::unique_ptr<CReadSnapshot> m_checkReads;  // kept by the last ExportFile
    class CErrorWatch;
    std::unique_ptr<CErrorWatch> m_watch;
};

template <class Body>
int CKorvexPrint::WriteReport(const std::string& fileName, Body&& body) {
    try {
        if (BeginRun(fileName)) body();
    } catch (const std::exception& e) {
        FailReport(e.what());
    } catch (...) {
        FailReport("An unexpected error stopped the report.");
    }
    return EndRun();
}
