/*
 * Writes the play-by-play pages of one match from its document, one HTML page per game. ExportFile
 * finds the document and competition and names one page per game. For each page, PrintSet prints
 * the heading, starters and event rows while TallyScore follows the score. PrintSummary then adds
 * that game's counts into the match's, and PrintSetLinks links every game. PrintSet resets the
 * game counters and PrintSummary reads them, so the two must run in that order for each game; the
 * match counters only grow, so when pages are printed in game order each page's match line covers
 * every game up to its own. Pages of game numbers past the match's last game are deleted at the
 * end.
 */
#include "Volleyball/reports/PlixPOPbp.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexDocIterator.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixGame.h"

namespace {

// Two non-breaking spaces, the gap after the site label and between the parts of each summary
// line.
const char kTwoSpaces[] = "&nbsp;&nbsp;";

}  // namespace

CPlixPOPbp::CPlixPOPbp(int reportId) : CPlixPOMatchReport(reportId) {
    // Set here from the rule as it stands, and set again in ExportFile once the competition is
    // known.
    m_setWord = GetShowSetsRule() == 1 ? "Set" : "Game";
}

// The document is not owned, so it is only forgotten, never deleted.
CPlixPOPbp::~CPlixPOPbp() { m_doc = nullptr; }

// Only the mode differs: full mode gives every play in an event row and puts the starters in
// number and name columns.
CPlixPOPbpFull::CPlixPOPbpFull(int reportId) : CPlixPOPbp(reportId) { m_fullMode = 1; }

int CPlixPOPbp::ExportFile(int mode, TTmID team) {
    // Shows the wait cursor for the whole export and restores it on every return, early or not.
    struct SWait {
        SWait() { GetUIService().SetWaitCursor(true); }
        ~SWait() { GetUIService().SetWaitCursor(false); }
    } wait;
    CKorvexIniFile::CReadOnceScope settings;  // the options as they stand at the start
    SetErrorPrefix("Unable to Display Play by Play Report:");
    // The open match, in the open season, whichever way the report is asked for.
    InitializeFromInGame(1);
    // A failed base export ends with 0 before the competition or document is read.
    if (!CPlixPrintOut::ExportFile(mode, team)) return 0;
    CReadSnapshot reads;
    m_selSeason = GKorvexActiveCompClient::GetOpenSeason();
    m_compRec.SetAutoNumber(GKorvexActiveCompClient::GetOpenCompIDValue());
    // A document given with SetDocument comes first; otherwise the mediator's current one is used,
    // and with neither the export fails below.
    const CKorvexPbpDoc* doc = m_doc;
    if (!doc)
        if (CKorvexPlaybyPlayMediator* mediator = GKorvexPlaybyPlayMediatorClient::GetMediator())
            doc = mediator->GetDocument();
    if (!m_compRec.GetAutoNumber() || !m_compRec.GetRecord() || !doc) {
        GetUIService().MessageBox(GetErrorPrefix() + "\nError Getting Open Competition", "", MB_OK | MB_ICONERROR);
        return 0;
    }
    m_doc = doc;
    // The words follow the rules of the season printed.
    m_setWord = GetShowSetsRule() == 1 ? "Set" : "Game";

    std::vector<std::string> pages;
    int games = 0;
    // The game count is the length of the period list: three periods give pages numbered 1 to 3,
    // the same numbers PrintSetLinks links to.
    for (const CKorvexPeriod* g = m_doc->GetCompetition()->GetHeadPeriod(); g; g = g->GetNextPeriod()) ++games;
    const int compId = static_cast<int>(m_compRec.GetAutoNumber());
    for (int k = 1; k <= games; ++k)
        pages.push_back(m_factory.GetReportFileName(GetReportID(), compId, k, std::string()));
    if (!WritePages(
            pages,
            [&](size_t index) {
                // WritePages counts pages from zero and games count from one: index 0 prints game
                // 1.
                const int game = static_cast<int>(index) + 1;
                PrintSet(game);
                Write(Html().Break());
                // The summary needs the game object; a number past the period list prints no
                // summary.
                if (const CPlixGame* g = FindGame(game)) PrintSummary(*g);
                PrintSetLinks(GetReportID());
            },
            "The match has no game to print."))
        return 0;
    // A page printed before a game was deleted would stay beside these,
    // linked from none of them, showing a game the match no longer has.
    const std::filesystem::path folder = std::filesystem::path(GetFilePath()).parent_path();
    // Walks up from the first number past the last game and stops at the first number with no
    // file, so a page beyond a gap stays; a failed existence check counts as no file and ends the
    // walk.
    for (int k = games + 1;; ++k) {
        const std::filesystem::path stale =
            folder / m_factory.GetReportFileName(GetReportID(), compId, k, std::string());
        std::error_code ec;
        if (!std::filesystem::exists(stale, ec)) break;
        std::filesystem::remove(stale, ec);  // one left is no worse than before
    }
    return 1;
}

// The simple form passes false to AddPbpRowCells; the full class passes true, the only difference
// between the two.
void CPlixPOPbp::PrintEventRow(const CPlixEvent& event) {
    TPlixPbpCellRow cells;
    event.AddPbpRowCells(cells, false);
    for (const CHTMLCell& c : cells) AddCell(c);
}

void CPlixPOPbpFull::PrintEventRow(const CPlixEvent& event) {
    TPlixPbpCellRow cells;
    event.AddPbpRowCells(cells, true);
    for (const CHTMLCell& c : cells) AddCell(c);
}

// Counts periods from the document's first one, so game 1 is the first period; a number past the
// end, or a period that is not a CPlixGame, gives nullptr. A failed iterator reset only shows a
// message and the walk still runs.
const CPlixGame* CPlixPOPbp::FindGame(int game) {
    UKorvexDocIterator it(m_doc);
    if (!it.SetToStart()) GetUIService().MessageBox("Error Initializing Document Iterator!", "", MB_OK);
    const CKorvexPeriod* found = it.GetFirstPeriod();
    for (int k = 1; found && k < game; ++k) found = found->GetNextPeriod();
    return dynamic_cast<const CPlixGame*>(found);
}

void CPlixPOPbp::PrintRule() {
    StartTable("95%", 0, 0, 0, 0);
    AddHorizontalRule(1, 1, 1, 0);
    EndTable();
}

// ---------------------------------------------------------------- a page

void CPlixPOPbp::PrintSet(int game) {
    // The per-game counters start from zero on every page; PrintSummary, called after this, adds
    // them into the match totals.
    m_gameLargestHome = m_gameLargestVisitor = 0;
    m_gameHomeGains = m_gameVisitorGains = 0;
    m_gameHomeTies = m_gameVisitorTies = 0;
    PrintSetHeading(game);
    PrintRule();
    PrintStarters(game);
    PrintEvents(game);
    Write(Html().Break());
    // Clearing the last tallied score sends the next game's first point through the first-point
    // branch of TallyScore, rather than comparing it with this game's final score.
    m_prevHome = m_prevVisitor = 0;
}

void CPlixPOPbp::PrintSetHeading(int game) {
    const CKorvexStringGeneratorHTML& html = Html();
    m_visitorAbbr = HtmlEscape(Visitor().GetAbbr());
    m_homeAbbr = HtmlEscape(Home().GetAbbr());
    // Ordinals cover games 1 to 5 only: game 2 under the set rule gives " (2nd Set)", and game 6
    // gets no suffix.
    static const char* const kOrdinals[] = {"1st", "2nd", "3rd", "4th", "5th"};
    const std::string suffix =
        game >= 1 && game <= 5 ? Format(" (%s ", kOrdinals[game - 1]) + m_setWord + ")" : std::string();
    Write(html.TableStart("95%"));
    Write(html.RowStart(""));
    AddBoldCell(m_visitorAbbr + " vs " + m_homeAbbr + suffix, "CENTER", 1, 1, "TOP", "");
    Write(html.RowEnd());
    Write(html.RowStart(""));
    StartCell("", 1, "TOP", "");
    Write(html.TableStart("95%"));
    Write(html.RowStart("LEFT"));
    const CPlixCompRec& m = Match();
    AddCell(html.Label("Date:", 0) + "  " + ShortDate(m.DATE), "LEFT", 1, 1, "TOP", 2, 1, "");
    std::string site = html.Label("Site:", 0) + kTwoSpaces;
    site += PlixSiteHtml(m, "&#44;&nbsp;", "&#44;&nbsp;");
    AddCell(site, "RIGHT", 1, 1, "TOP", 2, 1, "");
    Write(html.RowEnd());
    Write(html.TableEnd());
    EndCell();
    Write(html.RowEnd());
    Write(html.TableEnd());
}

void CPlixPOPbp::PrintStarters(int game) {
    // Game -1 prints no starters table.
    if (game == -1) return;
    const CKorvexStringGeneratorHTML& html = Html();
    auto label = [&](const std::string& htmlText) { AddCell(html.Label(htmlText, 1), "LEFT", 1, 1, "TOP", 2, 1, ""); };
    Write(html.TableStart("95%"));
    Write(html.RowStart("LEFT"));
    // Full mode puts both teams on one row: a header row of label, blank, visitor, blank, home,
    // then a blank cell and each team's number and name cells. Simple mode gives each team its own
    // row with names only.
    if (m_fullMode) {
        label("Starters:");
        AddCell(CHTMLCell());
        label(m_visitorAbbr);
        AddCell(CHTMLCell());
        label(m_homeAbbr);
        Write(html.RowEnd());
        Write(html.RowStart("LEFT"));
        AddCell("&nbsp;", "LEFT", 1, 1, "TOP", 2, 1, "");
        PrintTeamStarters(Visitor(), game);
        PrintTeamStarters(Home(), game);
    } else {
        label(m_visitorAbbr + " Starters: ");
        PrintTeamStarters(Visitor(), game);
        Write(html.RowEnd());
        Write(html.RowStart("LEFT"));
        label(m_homeAbbr + " Starters: ");
        PrintTeamStarters(Home(), game);
    }
    Write(html.RowEnd());
    Write(html.TableEnd());
}

void CPlixPOPbp::PrintTeamStarters(TTmID team, int game) {
    // A missing game, or a team with no valid starter id, adds no cell.
    const CPlixGame* g = FindGame(game);
    if (!g) return;
    TPlrIDArray starters;
    g->FindStartersEvent(starters, team);
    std::vector<TPlrID> players;
    for (size_t i = 0; i < starters.GetSize(); ++i)
        if (starters[i].IsValid()) players.push_back(starters[i]);
    if (players.empty()) return;
    std::string numbers, names;
    for (size_t i = 0; i < players.size(); ++i) {
        CKorvexDBPlayerRec rec(players[i]);
        rec.GetRecord();
        // Full mode stacks one starter per line, with numbers in one cell and "Last, First" in the
        // other; simple mode runs "First Last" names along one line, with a comma after every name
        // but the last.
        if (m_fullMode) {
            numbers += HtmlEscape(rec.NUMBER) + "<BR>";
            names += HtmlEscape(rec.LASTNAME) + "&#44;&nbsp;" + HtmlEscape(rec.FIRSTNAME) + "<BR>";
        } else {
            names += HtmlEscape(rec.FIRSTNAME) + "&nbsp;" + HtmlEscape(rec.LASTNAME);
            if (i + 1 < players.size()) names += "&#44;";
            names += "&nbsp;";
        }
    }
    if (m_fullMode) AddCell(numbers, "LEFT", 1, 1, "TOP", 2, 1, "");
    AddCell(names, "LEFT", m_fullMode, 1, "TOP", 2, 1, "");
}

void CPlixPOPbp::PrintEvents(int game) {
    const CPlixGame* g = FindGame(game);
    if (!g) return;
    // Starts at its default value and carries the score from event to event through ComputeGIP and
    // PropagateGIP.
    GIPRec running;
    const CKorvexEvent* first = g->GetHeadEvent();
    if (!first) return;
    const CKorvexStringGeneratorHTML& html = Html();
    PrintRule();
    Write(html.TableStart("95%"));
    Write(html.RowStart(""));
    if (auto* e = dynamic_cast<const CPlixEvent*>(first)) PrintGameHeading(*e);
    Write(html.RowEnd());
    const CKorvexEvent* last = first;
    // Every event gets a row, left empty for the starting lineup and for any event that is not a
    // CPlixEvent, and every event, lineup included, updates the running state.
    for (const CKorvexEvent* e = first; e; e = e->GetNextEvent()) {
        last = e;
        Write(html.RowStart("LEFT"));
        const auto* event = dynamic_cast<const CPlixEvent*>(e);
        if (event && !e->IsStartingLineup()) {
            AddPlayCells(*event);
            PrintEventRow(*event);
            AddScoreCells(*event);
            // Tallied before ComputeGIP, so the score counted is the one this event starts from,
            // not the one it leaves.
            TallyScore(running);
        }
        Write(html.RowEnd());
        e->ComputeGIP(running);
        // Hands the next event the state this one leaves, so each event starts from its
        // predecessor's score.
        if (CKorvexEvent* next = e->GetNextEvent()) next->PropagateGIP(running);
    }
    // Each row tallies the score it starts from, so the last point of a game
    // still being played (no end of game after it) is tallied here: a page
    // printed at 3-0 gives a largest lead of 3, and a last point that ties
    // the game counts its tie. After the end of a game the running score is
    // the next game's, which is none of this one's.
    const int lastKind = last->GetEventType();
    if (lastKind != eEventEndOfPeriod && lastKind != eEventEndOfComp) TallyScore(running);
    Write(html.TableEnd());
}

void CPlixPOPbp::AddPlayCells(const CPlixEvent& event) {
    TPlixPbpCellRow cells;
    event.AddPbpPlayCells(cells);
    for (const CHTMLCell& c : cells) AddCell(c);
}

void CPlixPOPbp::AddScoreCells(const CPlixEvent& event) {
    TPlixPbpCellRow cells;
    event.AddPbpScoreCells(cells);
    for (const CHTMLCell& c : cells) AddCell(c);
}

void CPlixPOPbp::PrintGameHeading(const CPlixEvent& first) {
    TPlixPbpCellRow cells;
    first.AddPbpGameHeadingCells(cells);
    for (const CHTMLCell& c : cells)
        Write(Html().CellStart(c.hAlign, c.vAlign, c.nowrap ? 1 : 0, c.span, 1, 0, 0, c.style) +
              Html().Label(c.text, 1) + Html().CellEnd());
}

void CPlixPOPbp::TallyScore(const GIPRec& score) {
    const int h = score.m_nHomePoints, v = score.m_nVisitorPoints;
    // A score tallied already (an event after the point, such as a time-out)
    // counts nothing again: a tie belongs to the side whose point made it.
    if (h == m_prevHome && v == m_prevVisitor) return;
    // The first point of a game (last tally 0-0) only records the leader and counts no gain: 0-1
    // records that home is not leading.
    if (m_prevHome == 0 && m_prevVisitor == 0) {
        m_homeLeads = h >= 1;
    } else if (h == v) {
        // The side credited is the one whose score rose: from 2-1 to 2-2 home did not rise, so the
        // visitor gets the tie.
        ++(m_prevHome < h ? m_gameHomeTies : m_gameVisitorTies);
    } else if ((h > v) != (m_homeLeads != 0)) {
        ++(m_prevHome < h ? m_gameHomeGains : m_gameVisitorGains);
        m_homeLeads = h > v;
    }
    // The largest leads never drop below zero because the game counters start at 0; a score of 2-5
    // makes the visitor's at least 3.
    m_gameLargestHome = std::max(m_gameLargestHome, h - v);
    m_gameLargestVisitor = std::max(m_gameLargestVisitor, v - h);
    m_prevHome = h;
    m_prevVisitor = v;
}

void CPlixPOPbp::PrintSummary(const CPlixGame& game) {
    // The match's largest leads take the maximum over its games, while its ties and gains are
    // sums.
    m_matchLargestHome = std::max(m_matchLargestHome, m_gameLargestHome);
    m_matchLargestVisitor = std::max(m_matchLargestVisitor, m_gameLargestVisitor);
    m_matchHomeGains += m_gameHomeGains;
    m_matchVisitorGains += m_gameVisitorGains;
    m_matchHomeTies += m_gameHomeTies;
    m_matchVisitorTies += m_gameVisitorTies;
    auto line = [&](const std::string& caption, int homeTies, int visitorTies, int homeGains, int visitorGains,
                    int largestHome, int largestVisitor) {
        return Format("%s:%s  Ties %d, %s %d, %s %d;%s  Gain Lead %d, %s %d, %s %d;%s  Largest Lead %s %d, %s %d",
                      caption.c_str(), kTwoSpaces, homeTies + visitorTies, m_homeAbbr.c_str(), homeTies,
                      m_visitorAbbr.c_str(), visitorTies, kTwoSpaces, homeGains + visitorGains, m_homeAbbr.c_str(),
                      homeGains, m_visitorAbbr.c_str(), visitorGains, kTwoSpaces, m_homeAbbr.c_str(), largestHome,
                      m_visitorAbbr.c_str(), largestVisitor);
    };
    const CKorvexStringGeneratorHTML& html = Html();
    Write(html.TableStart("95%"));
    Write(html.RowStart("LEFT"));
    AddCell(line("Match", m_matchHomeTies, m_matchVisitorTies, m_matchHomeGains, m_matchVisitorGains,
                 m_matchLargestHome, m_matchLargestVisitor),
            "LEFT", 1, 1, "TOP", 2, 1, "");
    Write(html.RowEnd());
    // On game 1 the match figures equal the game figures, so only the match line is printed.
    if (game.GetPeriodNum() != 1) {
        Write(html.RowStart("LEFT"));
        AddCell(line(GetShowSetsRule() == 1 ? "Set" : "Game", m_gameHomeTies, m_gameVisitorTies, m_gameHomeGains,
                     m_gameVisitorGains, m_gameLargestHome, m_gameLargestVisitor),
                "LEFT", 1, 1, "TOP", 2, 1, "");
        Write(html.RowEnd());
    }
    Write(html.TableEnd());
}

void CPlixPOPbp::PrintSetLinks(int reportId) {
    const CKorvexStringGeneratorHTML& html = Html();
    PrintRule();
    Write(html.TableStart("95%"));
    Write(html.RowStart(""));
    int k = 1;
    // Names are built as in ExportFile, so each link points at the page written for that game
    // number.
    for (const CKorvexPeriod* g = m_doc->GetCompetition()->GetHeadPeriod(); g; g = g->GetNextPeriod(), ++k)
        AddCell(html.Link(m_factory.GetReportFileName(reportId, static_cast<int>(m_compRec.GetAutoNumber()), k, ""),
                          Format("%s %d", m_setWord.c_str(), k)),
                "CENTER", 1, 1, "TOP", 2, 1, "");
    Write(html.RowEnd());
    Write(html.TableEnd());
    PrintRule();
}
