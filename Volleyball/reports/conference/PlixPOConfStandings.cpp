/*
 * Counts the chosen conference's standings into a season table and prints them, followed by the
 * schedule of the selected matches. ExportFile runs LoadConference first. PrintBody then reads the
 * game-score query once into SGameScores and opens the match query. RebuildStandings refills
 * CONFSTANDINGS from both through TallyStandings and AddMatchResult. PrintStandingsTable reads
 * that table back, and ReadSchedule reuses the same scores and match query to build the list that
 * one of the two schedule printers writes. FillScores turns a match's rows into two five-entry
 * score lists, both for the count and for the schedule.
 */
#include "Volleyball/reports/conference/PlixPOConfStandings.h"

#include <algorithm>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

// Scratch table name shared by the rebuild, the per-team inserts and the standings query's join.
const char kStandings[] = "CONFSTANDINGS";

// Every query on this page starts from a record set on the selected season, opened against the
// common application path.
CKorvexRecordSet Query(const std::string& season) {
    return CKorvexRecordSet(season, GKorvexNameGenerator::GetCommonKorvexAppPath());
}

// Games won by the first side over the second (a strictly higher score).
int GamesWon(const TPlixGameScores& own, const TPlixGameScores& other) {
    int won = 0;
    // Only positions both lists have are compared; e.g. {25,23,15} against {20,25,15} gives 1, and
    // the tied third game counts for neither side.
    for (size_t k = 0; k < own.size() && k < other.size(); ++k)
        if (own[k] > other[k]) ++won;
    return won;
}

}  // namespace

// Swapping the arguments gives the other side's count; with {25,20} against {22,25} each side gets
// 1.
int SPlixConfMatch::HomeGames() const { return GamesWon(homeScores, visitorScores); }
int SPlixConfMatch::VisitorGames() const { return GamesWon(visitorScores, homeScores); }

CPlixPOConfStandings::CPlixPOConfStandings(int reportId) : CPlixPOConfPrintOut(reportId) {}

CPlixPOConfStandings::~CPlixPOConfStandings() = default;

// The load lambda runs before the body; the body writes the standings and schedule, then the note
// for the * that ConferenceMark adds.
int CPlixPOConfStandings::ExportFile(int mode, TTmID) {
    return RunConferenceExport(
        mode, [&](std::string& reason) { return LoadConference(reason); },
        [&] {
            PrintBody();
            Write(Html().Break());
            AddCell("Note: * denotes a conference game.", "left", 1, 1, "TOP", 2, 1, "");
        },
        true);
}

int CPlixPOConfStandings::LoadConference(std::string& reason) {
    // The team ids, id list and match list are refreshed even when loading returns 0, since
    // nothing returns early.
    const int loaded = m_conference.SetFromReportOptions(GetSelSeason(), &reason);
    m_conference.GetTeamIdArray(m_teamIds);
    m_teamIdList = m_conference.GetTeamIdArrayAsString();
    // This list is pasted into the IN clauses of the game-score and match queries, so it must be
    // set before either is built.
    m_matchIdList = GetCompIDString();
    return loaded;
}

// Joins PERIODS to COMPETITIONS on COMPID, so each row is one team's score in one game, carrying
// the match's date, time, type and forfeit code.
void CPlixPOConfStandings::BuildGameScoreQuery(CKorvexRecordSet& set) {
    for (const char* field :
         {"COMPETITIONS.COMPID", "TMID", "DATE", "STARTTIME", "COMPTYPEID", "FORFEIT", "SCORE", "PERIODNUM"})
        set.AddField(field, eSQLNone);
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    set.AddTable(db, "PERIODS");
    set.AddTable(db, "COMPETITIONS", "COMPID", "PERIODS", "COMPID");
    set.AddWhereCriteria(Format("%s in (%s) ", "COMPETITIONS.COMPID", m_matchIdList.c_str()), 1);
    // Keeps forfeited matches (FORFEIT above 0) and those that CKorvexDBCompRec::kPlayedSql
    // accepts.
    set.AddWhereCriteria(Format("(%s > %d OR %s)", "FORFEIT", 0, CKorvexDBCompRec::kPlayedSql), 1);
    // In the order SQLite finds the rows: the schedule puts its matches in
    // order by date, start time and match, and a match's scores go to their
    // places by team and game.
    set.OpenBuildString(EKorvexRead::ForwardOnly);
}

void CPlixPOConfStandings::BuildMatchQuery(CKorvexRecordSet& set) {
    // Opened without the forward-only mode because ReadMatches begins with MoveFirst, and both
    // TallyStandings and ReadSchedule read this set in turn.
    ConfFormatSQLStanding(set, GetSelSeason(), m_matchIdList);
    set.OpenBuildString();
}

// ---------------------------------------------------------------- reading the queries

CPlixPOConfStandings::SGameScores CPlixPOConfStandings::ReadGameScores(CKorvexRecordSet& games) {
    SGameScores out;
    // A single pass over a forward-only set: the rows cannot be read again, so the result is kept
    // and handed on to ReadSchedule.
    for (; games.IsOpen() && !games.IsEOF(); games.MoveNext()) {
        const unsigned long id = static_cast<unsigned long>(games.GetFieldValueAsInt("COMPID"));
        // try_emplace creates the match's row list on its first row only; that row alone supplies
        // the date, start time, type and forfeit, and appends the match to order, so order keeps
        // the query's sequence.
        auto [it, first] = out.rows.try_emplace(id);
        if (first) {
            SPlixConfMatch m;
            m.compId = id;
            m.date = games.GetFieldValueAsString("DATE");
            m.startTime = games.GetFieldValueAsString("STARTTIME");
            m.compType = static_cast<int>(games.GetFieldValueAsInt("COMPTYPEID"));
            m.forfeit = static_cast<int>(games.GetFieldValueAsInt("FORFEIT"));
            out.order.push_back(std::move(m));
        }
        // Every row, the first included, adds a team, game number and score; game and score stay
        // 64-bit here and are range-checked only in FillScores.
        it->second.push_back({static_cast<unsigned long>(games.GetFieldValueAsInt("TMID")),
                              games.GetFieldValueAsInt("PERIODNUM"), games.GetFieldValueAsInt("SCORE")});
    }
    return out;
}

std::vector<CPlixPOConfStandings::SMatchRow> CPlixPOConfStandings::ReadMatches(CKorvexRecordSet& matches) {
    std::vector<SMatchRow> out;
    // MoveFirst rewinds the set, so the same open match query can be read once for the count and
    // again for the schedule; a zero return ends the read at once.
    for (int on = matches.MoveFirst(); on && !matches.IsEOF(); on = matches.MoveNext())
        out.push_back({static_cast<unsigned long>(matches.GetFieldValueAsInt("COMPID")),
                       static_cast<unsigned long>(matches.GetFieldValueAsDouble("H_TMID")),
                       static_cast<unsigned long>(matches.GetFieldValueAsDouble("V_TMID")),
                       static_cast<int>(matches.GetFieldValueAsInt("FORFEIT")),
                       static_cast<int>(matches.GetFieldValueAsInt("STATUS")),
                       static_cast<int>(matches.GetFieldValueAsInt("COMPTYPEID"))});
    return out;
}

void CPlixPOConfStandings::FillScores(const std::vector<SGameRow>* rows, SPlixConfMatch& match) {
    // Both lists are reset to five zeros first, so a game with no row, or a match with null rows,
    // reads as 0 to 0.
    match.homeScores.assign(SPlixConfMatch::kGames, 0);
    match.visitorScores.assign(SPlixConfMatch::kGames, 0);
    if (rows)
        for (const SGameRow& r : *rows) {
            // A match has games 1 to 5; a row numbered otherwise is none of them.
            if (r.game < 1 || r.game > static_cast<long long>(SPlixConfMatch::kGames)) continue;
            // Negative scores become 0 and values above the 32-bit range become 0xFFFFFFFF before
            // narrowing; e.g. -2 is stored as 0.
            const uint32_t score = static_cast<uint32_t>(std::clamp<long long>(r.score, 0, 0xFFFFFFFFll));
            // A row for a team that is neither home nor visitor is dropped.
            if (r.team == match.home)
                match.homeScores[static_cast<size_t>(r.game - 1)] = score;
            else if (r.team == match.visitor)
                match.visitorScores[static_cast<size_t>(r.game - 1)] = score;
        }
    // The forfeit is completed after the rows are placed, so AdjustForfeitScores sees any recorded
    // scores; it gets the id as decimal text, e.g. 4021 as "4021".
    if (match.forfeit != 0) AdjustForfeitScores(Format("%lu", match.compId), match.homeScores, match.visitorScores);
}

// ---------------------------------------------------------------- the count

namespace {

// Names in the order of STeamCounts::counts. Indices 0 to 3 are overall and 4 to 7 are conference,
// each as game wins, game losses, match wins, match losses; AddMatchResult's offsets rely on this
// order.
const char* const kCountColumns[] = {"OVERGWINS", "OVERGLOSSES", "OVERMWINS", "OVERMLOSSES",
                                     "CONFGWINS", "CONFGLOSSES", "CONFMWINS", "CONFMLOSSES"};

}  // namespace

void CPlixPOConfStandings::TallyStandings(CKorvexDatabase& db, CKorvexRecordSet& matches, const SGameScores& scores) {
    // The matches are counted here, then each team's row is written once
    // with its counts (a find, an edit and a write a side of every match
    // cost a statement each).
    std::vector<STeamCounts> counts(m_teamIds.size());
    // Maps each team id to its slot in counts, the same index as in m_teamIds, so the write loop
    // below can pair counts with ids.
    std::map<unsigned long, size_t> rowOf;
    for (size_t k = 0; k < m_teamIds.size(); ++k) rowOf.emplace(m_teamIds[k], k);
    // Gives null for a team outside m_teamIds; AddMatchResult then adds nothing for it.
    auto count = [&](unsigned long team) { return rowOf.count(team) ? &counts[rowOf[team]] : nullptr; };
    for (const SMatchRow& row : ReadMatches(matches)) {
        const bool homeIn = m_conference.IsConferenceTeam(row.home) != 0;
        const bool visitorIn = m_conference.IsConferenceTeam(row.visitor) != 0;
        // A match counts only when at least one side is in the conference; e.g. a conference team
        // against an outsider counts for the conference team, in the overall columns only.
        if (!homeIn && !visitorIn) continue;
        // COMPTYPEID 3 with both sides in gives 1; type 3 with one outsider gives 0, and that
        // match adds to the overall columns only.
        const int conference = row.compType == 3 && homeIn && visitorIn ? 1 : 0;
        const auto found = scores.rows.find(row.compId);
        // A match the game-score query has no game of counts only as a forfeit.
        if (found == scores.rows.end() && row.forfeit == 0) continue;
        // A match still being played is in no standing until it is finished.
        if (CKorvexDBCompRec::IsInProgress(row.status, row.forfeit)) continue;
        SPlixConfMatch m;
        m.compId = row.compId;
        m.home = row.home;
        m.visitor = row.visitor;
        m.forfeit = row.forfeit;
        // For a forfeit with no game rows, null makes FillScores start from 0 to 0 and leave the
        // result to AdjustForfeitScores.
        FillScores(found == scores.rows.end() ? nullptr : &found->second, m);
        // Each side is counted from its own point of view, so the visitor gets the same two lists
        // swapped.
        if (homeIn) AddMatchResult(count(row.home), m.homeScores, m.visitorScores, conference);
        if (visitorIn) AddMatchResult(count(row.visitor), m.visitorScores, m.homeScores, conference);
    }
    // Every team's row, in the conference's order; a count of 0 stays the
    // column's own 0. Each row by a statement of the connection's cache (a
    // row added through a record set prepared its insert and read the row
    // back, a third of a short standings page).
    for (size_t k = 0; k < m_teamIds.size(); ++k) {
        // Only nonzero counts are named, so the statement text depends on which counts a team has.
        // E.g. a team with only 3 overall game wins gives INSERT INTO CONFSTANDINGS (TMID,
        // OVERGWINS) VALUES (?, ?), and db.Cached reuses the statement when the same text comes up
        // again.
        std::string columns = "TMID", marks = "?";
        for (size_t c = 0; c < std::size(kCountColumns); ++c)
            if (counts[k].counts[c] != 0) {
                columns.append(", ").append(kCountColumns[c]);
                marks += ", ?";
            }
        CKorvexStatement& insert =
            db.Cached(Format("INSERT INTO %s (%s) VALUES (%s)", kStandings, columns.c_str(), marks.c_str()));
        // Parameters are numbered from 1 in the order the columns were named, so this loop and the
        // naming loop must test the same condition.
        int at = 1;
        insert.Bind(at++, static_cast<int64_t>(m_teamIds[k]));
        for (size_t c = 0; c < std::size(kCountColumns); ++c)
            if (counts[k].counts[c] != 0) insert.Bind(at++, counts[k].counts[c]);
        insert.Run();
    }
}

void CPlixPOConfStandings::AddMatchResult(STeamCounts* team, const TPlixGameScores& own,
                                          const TPlixGameScores& opponent, int conference) {
    // Null comes from TallyStandings' lookup for a team that has no slot.
    if (!team) return;
    int won = 0, lost = 0;
    // Game by game: a higher score wins, a lower score loses, and an equal score, such as an
    // unplayed 0 to 0 game, is neither.
    for (size_t k = 0; k < own.size() && !opponent.empty() && k < opponent.size(); ++k) {
        if (own[k] > opponent[k]) ++won;
        if (own[k] < opponent[k]) ++lost;
    }
    // The overall columns, then the conference's.
    for (size_t half = 0; half < (conference ? 2u : 1u); ++half) {
        int64_t* c = team->counts + 4 * half;
        c[0] += won;
        c[1] += lost;
        // Equal game counts, such as 2 to 2, add the games but no match win or loss.
        c[2] += won > lost ? 1 : 0;
        c[3] += won < lost ? 1 : 0;
    }
}

int CPlixPOConfStandings::RebuildStandings(const SGameScores& scores, CKorvexRecordSet& matches) {
    // All the work runs inside KorvexWrite, and the lambda's 1 is what RebuildStandings returns on
    // success.
    return KorvexWrite([&] {
        CKorvexDatabase& db = GKorvexSeasonDBClient::RequireDatabase();
        db.Execute(Format("DELETE * FROM %s;", kStandings));
        // TallyStandings rewinds the match query itself, so the set only needs to be open here.
        TallyStandings(db, matches, scores);
        return 1;
    });
}

// ---------------------------------------------------------------- the page

void CPlixPOConfStandings::PrintBody() {
    // A snapshot of a row per team and game, held while the page was
    // written, grew with the season: the rows are read once, in passing.
    m_shortNames.clear();
    // The game-score set lives only in the block below, so its rows are released once they are
    // copied into scores.
    SGameScores scores;
    {
        CKorvexRecordSet games = Query(GetSelSeason());
        BuildGameScoreQuery(games);
        scores = ReadGameScores(games);
    }
    CKorvexRecordSet matches = Query(GetSelSeason());
    BuildMatchQuery(matches);
    // A failure raised while either query was built stops the page before CONFSTANDINGS is
    // touched.
    if (HasFailed()) return;
    if (!RebuildStandings(scores, matches)) {
        FailReport("The standings could not be counted into the season.");
        return;
    }
    // What is read after the standings were written, in one read transaction.
    CReadSnapshot reads;
    PrintStandingsTable();
    // scores is moved in because its order list becomes the start of the schedule; scores is not
    // used after this line.
    const std::vector<SPlixConfMatch> schedule = ReadSchedule(std::move(scores), matches);
    // Report 1003 prints the block-per-match schedule; any other id prints the one-line form.
    if (GetReportID() == 1003)
        PrintSeasonSchedule(schedule);
    else
        PrintOneLineSchedule(schedule);
}

void CPlixPOConfStandings::BuildStandingsQuery(CKorvexRecordSet& set) {
    // The team id, the eight counts and the short name, plus two computed averages whose SQL comes
    // from GetStatFormula.
    set.AddField("TEAMS.TMID", eSQLNone);
    for (const char* field : {"CONFMWINS", "CONFMLOSSES", "CONFGWINS", "CONFGLOSSES", "OVERMWINS", "OVERMLOSSES",
                              "OVERGWINS", "OVERGLOSSES", "TEAMSHORT"})
        set.AddField(field, eSQLNone);
    for (const char* key : {PlixStatKey::ConfAvgMWins, PlixStatKey::OverAvgMWins})
        set.AddField(key, eSQLNone, GetStatFormula(key));
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    set.AddTable(db, kStandings);
    // The join on TMID is limited to the conference's ids, so a team appears only if
    // TallyStandings wrote a row for it.
    set.AddTable(db, "TEAMS", "TMID", kStandings, "TMID");
    set.AddWhereCriteria(std::string("TEAMS.TMID") + " in (" + m_teamIdList + ") ", 1);
    // The ranking order is conference average, conference match wins, fewer conference match
    // losses, overall average, then short name. Direction 0 ranks higher values first and 1 lower
    // values first, the same flag the team reports set for lower-is-better.
    set.AddOrderByField(PlixStatKey::ConfAvgMWins, 0);
    set.AddOrderByField("CONFMWINS", 0);
    set.AddOrderByField("CONFMLOSSES", 1);
    set.AddOrderByField(PlixStatKey::OverAvgMWins, 0);
    set.AddOrderByField("TEAMSHORT", 1);
    set.OpenBuildString();
}

void CPlixPOConfStandings::PrintStandingsTable() {
    CKorvexRecordSet set = Query(GetSelSeason());
    BuildStandingsQuery(set);
    // The heading follows the season's sets rule.
    const std::string games = GetShowSetsRule() ? "Sets" : "Games";
    auto cell = [&](const std::string& html, const char* align) { AddCell(html, align, 1, 1, "TOP", 2, 1, ""); };
    auto bold = [&](const std::string& html, const char* align, int span) {
        AddBoldCell(html, align, 1, span, "TOP", "");
    };
    // Twelve columns: the name, five conference columns, a gap column and five overall columns;
    // every header row and data row below fills this layout.
    StartTable("70%", 0, 0, 0, 0);
    StartRow();
    cell("", "LEFT");
    bold("CONFERENCE", "CENTER", 5);
    cell("", "LEFT");
    bold("OVERALL", "CENTER", 5);
    EndRow();
    StartRow();
    cell("", "LEFT");
    // Matches and games each span their won and lost columns; the extra cell after the conference
    // half fills the gap column.
    for (int half = 0; half < 2; ++half) {
        bold("Matches&nbsp;&nbsp;", "RIGHT", 2);
        bold(games, "CENTER", 2);
        cell("&nbsp;", "LEFT");
        if (half == 0) cell("&nbsp;", "LEFT");
    }
    EndRow();
    StartRow();
    cell("", "LEFT");
    for (int half = 0; half < 2; ++half) {
        for (const char* heading : {"Won", "Lost", "Won", "Lost", "Pct"}) bold(heading, "RIGHT", 1);
        if (half == 0) cell("&nbsp;", "LEFT");
    }
    EndRow();
    StartRow();
    cell("", "LEFT");
    for (int half = 0; half < 2; ++half) {
        // A rule spans each half's five columns, with an empty gap cell between the halves.
        Write(Html().CellStart("CENTER", "CENTER", 1, 5, 2, 1, 0, "") + "<hr>" + Html().CellEnd());
        if (half == 0) cell("", "LEFT");
    }
    EndRow();
    for (; set.IsOpen() && !set.IsEOF(); set.MoveNext()) {
        StartRow("LEFT", "", 0);
        cell(HtmlEscape(set.GetFieldValueAsString("TEAMSHORT")), "LEFT");
        const char* const conf[] = {"CONFMWINS", "CONFMLOSSES", "CONFGWINS", "CONFGLOSSES", PlixStatKey::ConfAvgMWins};
        const char* const over[] = {"OVERMWINS", "OVERMLOSSES", "OVERGWINS", "OVERGLOSSES", PlixStatKey::OverAvgMWins};
        // Both halves share one loop, and comparing the pointer with conf adds the gap cell after
        // the conference half only.
        for (const char* const* columns : {conf, over}) {
            for (int c = 0; c < 4; ++c)
                cell(Format("%lld", static_cast<long long>(set.GetFieldValueAsInt(columns[c]))), "RIGHT");
            // The fifth entry is the average, fetched as text with the argument 3 and passed
            // through ExtractLeadingZero; the four counts before it print as integers.
            cell(ExtractLeadingZero(set.GetFieldValueAsString(columns[4], 3)), "RIGHT");
            if (columns == conf) cell("", "RIGHT");
        }
        EndRow();
    }
    EndTable();
    for (int i = 0; i < 3; ++i) Write(Html().Break());
}

std::string CPlixPOConfStandings::ConferenceMark(int compType) {
    // Tests only the type, not the teams, unlike the conference test in TallyStandings.
    return compType == 3 ? std::string("&nbsp;") + "*" : std::string();
}

std::vector<SPlixConfMatch> CPlixPOConfStandings::ReadSchedule(SGameScores scores, CKorvexRecordSet& matches) {
    std::map<unsigned long, SMatchRow> byId;
    // Indexed by match id so the steps below can look matches up; ReadMatches rewinds the set that
    // TallyStandings already read.
    for (const SMatchRow& row : ReadMatches(matches)) byId.emplace(row.compId, row);
    std::vector<SPlixConfMatch> schedule = std::move(scores.order);
    // A forfeit not yet played has no game to read; it is on the schedule
    // all the same, with the scores that decide it.
    for (const auto& [id, row] : byId) {
        // Only forfeits with no game rows are added here; every other match is already in the
        // schedule from scores.order.
        if (row.forfeit == 0 || scores.rows.count(id)) continue;
        CPlixCompRec rec;
        rec.SetAutoNumber(id);
        // A match whose record cannot be read is left off the schedule.
        if (!rec.GetRecord()) continue;
        SPlixConfMatch m;
        m.compId = id;
        m.date = rec.DATE;
        m.startTime = rec.STARTTIME;
        m.compType = rec.COMPTYPEID;
        m.forfeit = row.forfeit;
        schedule.push_back(std::move(m));
    }
    // Dates and times compare as stored text: latest date first, then earliest start time, then
    // lowest id; stable_sort keeps the read order when all keys are equal.
    std::stable_sort(schedule.begin(), schedule.end(), [](const SPlixConfMatch& a, const SPlixConfMatch& b) {
        if (a.date != b.date) return a.date > b.date;
        if (a.startTime != b.startTime) return a.startTime < b.startTime;
        return a.compId < b.compId;
    });
    for (SPlixConfMatch& m : schedule) {
        const auto row = byId.find(m.compId);
        // Teams come from the match query; a match that query lacks falls back to the teams
        // TCompID gives for its id.
        m.home = row != byId.end() ? row->second.home : TCompID(m.compId).GetHomeTeam().GetValue();
        m.visitor = row != byId.end() ? row->second.visitor : TCompID(m.compId).GetVisitorTeam().GetValue();
        // A match the match query lacks is never marked in progress.
        m.inProgress = row != byId.end() && CKorvexDBCompRec::IsInProgress(row->second.status, row->second.forfeit);
        const auto rows = scores.rows.find(m.compId);
        // Scores are filled only after the teams are set, because FillScores places each row by
        // matching its team to home or visitor.
        FillScores(rows == scores.rows.end() ? nullptr : &rows->second, m);
    }
    return schedule;
}
