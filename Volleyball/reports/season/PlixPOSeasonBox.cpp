#include "Volleyball/reports/season/PlixPOSeasonBox.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/reports/season/PlixOwnMatches.h"
#include "Volleyball/reports/season/PlixSeasonText.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

// The columns: heading when the season says "Set", when it says "Game",
// and whether only the detailed box has it.
struct SColumn {
    const char* set;
    const char* game;
    bool detailedOnly;
};
const SColumn kColumns[] = {
    {"# Player", "# Player", false},
    {"SP", "GP", false},
    {"MP", "MP", false},
    {"K", "K", false},
    {"K/SET", "K/GM", true},
    {"E", "E", false},
    {"TA", "TA", false},
    {"Pct", "Pct", false},
    {"A", "A", false},
    {"A/SET", "A/GM", true},
    {"TA", "TA", true},
    {"Pct", "Pct", true},
    {"SA", "SA", false},
    {"A/SET", "A/GM", true},
    {"SE", "SE", false},
    {"TA", "TA", true},
    {"Pct", "Pct", true},
    {"RE", "RE", false},
    {"TA", "TA", true},
    {"Pct", "Pct", true},
    {"DIG", "DIG", false},
    {"D/SET", "D/GM", true},
    {"BS", "BS", false},
    {"BA", "BA", false},
    {"TOT", "TOT", true},
    {"B/SET", "B/GM", true},
    {"BE", "BE", false},
    {"BHE", "BHE", false},
};
constexpr int kReceptionErrorColumn = 17;  // "RE"

// The group headings over the columns: text, then alignment and span of
// the plain box and of the detailed one.
struct SGroup {
    const char* text;
    const char* align;
    int span;
    const char* detailedAlign;
    int detailedSpan;
};
const SGroup kGroups[] = {
    {"", "LEFT", 3, "LEFT", 3},          {"ATTACK", "CENTER", 4, "CENTER", 5}, {"SET", "CENTER", 1, "CENTER", 4},
    {"SERVE", "CENTER", 2, "CENTER", 5}, {"PASS", "RIGHT", 1, "CENTER", 3},    {"DEF", "RIGHT", 1, "CENTER", 2},
    {"BLOCK", "CENTER", 3, "CENTER", 5}, {"GEN", "RIGHT", 1, "RIGHT", 1},
};

// The summed counters of the box; attempts are the named formulas.
const char* const kCounted[] = {"K",
                                "E",
                                PlixStatKey::TotAttacks,
                                "ASSIST",
                                PlixStatKey::TotAssAtt,
                                "SA",
                                "SE",
                                PlixStatKey::TotServes,
                                "RE",
                                PlixStatKey::TotReceptions,
                                "DIG",
                                "BS",
                                "BA",
                                "BE",
                                "BHE"};

// One line of the box: a player's or the totals.
struct SLine {
    std::string name;  // HTML
    std::string played, matchesPlayed;
    double sets = 0;
    double k = 0, e = 0, attacks = 0, attackPct = 0;
    double assists = 0, assistAttempts = 0, assistPct = 0;
    double aces = 0, serveErrors = 0, serves = 0, servePct = 0;
    double receptionErrors = 0, receptions = 0, receptionPct = 0;
    double digs = 0, solos = 0, blockAssists = 0, blocks = 0, blocksPerSet = 0;
    double blockErrors = 0, ballHandling = 0;
};

double Ratio(double n, double d) { return d == 0 ? 0 : n / d; }

// The team's sets and matches played, counted as GetSetsPlayed and
// GetMatchesPlayed count them (the team player's games of its finished
// matches, a match in progress by its games begun), from the team player's
// kept sums of each match: one look-up by its key, where those read its
// rows of every game by a list of the team's matches (a good part of the
// box in a long season). False when the kept sums cannot be brought up to date
// or hold a value that is not a whole number: the games' rows give those.
bool TeamPlayedFromKeptSums(CPlixPrintOut& report, TTmID team, int& sets, int& matches) {
    int begunSets = 0, begunMatches = 0;
    std::vector<unsigned long> finished;
    for (const CPlixSelectedMatches::SMatch* m : report.SelectedMatches().TeamMatches(team)) {
        if (!m->InProgress()) {
            finished.push_back(m->Id());
            continue;
        }
        begunSets += m->GamesPlayed();
        if (m->GamesPlayed() > 0) ++begunMatches;
    }
    std::sort(finished.begin(), finished.end());
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db || !RefreshSeasonMatchSums(*db)) return false;
    int64_t played = 0;
    int playedIn = 0;
    if (!finished.empty()) try {
            CKorvexStatement& st =
                db->Cached("SELECT COMPID, PLAYED, typeof(PLAYED) = 'integer' FROM MATCHSUMS WHERE PLRID = ?");
            st.Bind(1, static_cast<int64_t>(team.GetTeamPlayer().GetValue()));
            bool whole = true;
            while (whole && st.Step()) {
                if (!std::binary_search(finished.begin(), finished.end(), static_cast<unsigned long>(st.ColumnInt(0))))
                    continue;
                whole = st.ColumnInt(2) != 0;
                played += st.ColumnInt(1);
                if (st.ColumnInt(1) > 0) ++playedIn;
            }
            st.Reset();
            if (!whole) return false;
        } catch (const CKorvexSqlError&) {
            return false;
        }
    sets = static_cast<int>(played) + begunSets;
    matches = playedIn + begunMatches;
    return true;
}

// The counts of a line, each read by its column or statistic name.
template <class Value>
void FillCounts(SLine& l, Value&& value) {
    l.k = value("K");
    l.e = value("E");
    l.attacks = value(PlixStatKey::TotAttacks);
    l.assists = value("ASSIST");
    l.assistAttempts = value(PlixStatKey::TotAssAtt);
    l.aces = value("SA");
    l.serveErrors = value("SE");
    l.serves = value(PlixStatKey::TotServes);
    l.receptionErrors = value("RE");
    l.receptions = value(PlixStatKey::TotReceptions);
    l.digs = value("DIG");
    l.solos = value("BS");
    l.blockAssists = value("BA");
    l.blockErrors = value("BE");
    l.ballHandling = value("BHE");
}

}  // namespace

CPlixPOSeasonBox::CPlixPOSeasonBox(int reportId) : CPlixPrintOut(reportId) {}

CPlixPOSeasonBox::~CPlixPOSeasonBox() = default;

int CPlixPOSeasonBox::ExportFile(int mode, TTmID team) {
    m_teamRec.SetAutoNumber(team.GetValue());
    return RunExport(mode, team, static_cast<int>(m_teamRec.GetAutoNumber()), -1, [&] {
        PrintSeasonTable();
        StartCell();
        PrintTeamRecord(2, team);
        EndCell();
    });
}

void CPlixPOSeasonBox::PrintSeasonTable() {
    Write(Html().TableStart("95%"));
    PrintHeadings();
    CKorvexRecordSet set(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    BuildQuery(set);
    PrintRows(set);
    Write(Html().TableEnd());
}

void CPlixPOSeasonBox::PrintHeadings() {
    Write(Html().RowStart("", "", 0));
    for (const SGroup& g : kGroups)
        AddTableHeading(g.text, m_bDetailed ? g.detailedAlign : g.align, m_bDetailed ? g.detailedSpan : g.span, 2);
    Write(Html().RowEnd());
    Write(Html().RowStart("", "", 0));
    bool first = true;
    for (const SColumn& c : kColumns) {
        if (c.detailedOnly && !m_bDetailed) continue;
        AddTableHeading(GetShowSetsRule() ? c.set : c.game, first ? "LEFT" : "RIGHT", 1, 2);
        first = false;
    }
    Write(Html().RowEnd());
    AddHorizontalRule(m_bDetailed ? 32 : 27, 1, 1, 0);
}

void CPlixPOSeasonBox::BuildQuery(CKorvexRecordSet& set) {
    auto sum = [&](const char* field) { set.AddField(field, eSQLSum); };
    auto formula = [&](const char* key) { set.AddField(key, eSQLNone, GetStatFormula(key)); };
    for (const char* field : {"NUMBER", "LASTNAME", "FIRSTNAME"}) set.AddField(field, eSQLFirst);
    sum("K");
    sum("E");
    formula(PlixStatKey::TotAttacks);
    formula(PlixStatKey::AttacksPct);
    sum("ASSIST");
    formula(PlixStatKey::TotAssAtt);
    formula(PlixStatKey::AssPct);
    sum("SA");
    sum("SE");
    formula(PlixStatKey::TotServes);
    formula(PlixStatKey::ServePct);
    sum("RE");
    formula(PlixStatKey::TotReceptions);
    formula(PlixStatKey::RecPct);
    for (const char* field : {"DIG", "BS", "BA"}) sum(field);
    formula(PlixStatKey::TotBlocksInd);
    formula(PlixStatKey::BlockIndPerGame);
    for (const char* field : {"BE", "BHE", "PLAYED", "COMPPLAYED"}) sum(field);
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    set.AddTable(db, "ROSTERS");
    set.AddTableMatchSums(db, "PLRID", "ROSTERS", "PLRID");
    set.AddWhereCriteria(Format("%s.%s = %lu", "ROSTERS", "TMID", m_teamRec.GetAutoNumber()), 1);
    // The team's own selected matches: a player moved from another team
    // brings none of that team's matches, whose figures are not this team's
    // (its sets and matches played are counted by its own matches too).
    set.AddWhereCriteria(PlixOwnMatchesCriterion(*this, GetTeamCompIDString(TTmID(m_teamRec.GetAutoNumber()))), 1);
    // Grouped by the roster's column, which the join makes the same: the
    // rows come in its order (the team's index), so no sort groups them.
    set.AddGroupByField("PLRID", "ROSTERS");
    // NUMBER is text: "10" sorts before "2", and the team player's "TM"
    // after the jersey numbers.
    set.AddOrderByField("NUMBER", 1);
}

void CPlixPOSeasonBox::PrintRows(CKorvexRecordSet& set) {
    std::vector<double> sums(std::size(kCounted), 0.0);
    double teamReceptionErrors = 0;
    std::string teamPlayed, teamMatches;

    auto print = [&](const SLine& l, bool totals) {
        StartRow();
        auto cell = [&](const std::string& text, bool detailedOnly = false) {
            if (detailedOnly && !m_bDetailed) return;
            AddCell(text, "RIGHT", 1, 1, "TOP", 2, 1, "");
        };
        auto perSet = [&](const char* form, double value) {
            return KorvexFormatValue(form, PlixSeasonPerSet(value, l.sets));
        };
        AddCell(l.name, "LEFT", 1, 1, "TOP", 2, 1, "");
        cell(l.played);
        cell(l.matchesPlayed);
        cell(PlixSeasonCount(l.k));
        cell(perSet("%5.2f", l.k), true);
        cell(PlixSeasonCount(l.e));
        cell(PlixSeasonCount(l.attacks));
        cell(PlixSeasonCut("%.3f", l.attackPct));
        cell(PlixSeasonCount(l.assists));
        cell(perSet("%5.2f", l.assists), true);
        cell(PlixSeasonCount(l.assistAttempts), true);
        cell(PlixSeasonCut("%.3f", l.assistPct), true);
        cell(PlixSeasonCount(l.aces));
        cell(perSet(totals ? "%4.2f" : "%5.2f", l.aces), true);
        cell(PlixSeasonCount(l.serveErrors));
        cell(PlixSeasonCount(l.serves), true);
        cell(PlixSeasonCut("%.3f", l.servePct), true);
        cell(PlixSeasonCount(l.receptionErrors));
        cell(PlixSeasonCount(l.receptions), true);
        cell(PlixSeasonCut("%.3f", l.receptionPct), true);
        cell(PlixSeasonCount(l.digs));
        cell(perSet("%5.2f", l.digs), true);
        cell(PlixSeasonCount(l.solos));
        cell(PlixSeasonCount(l.blockAssists));
        // A player's blocks count each assist whole; the team's as a half.
        cell(KorvexFormatValue(totals ? "%.1f" : "%.0f", l.blocks), true);
        cell(totals ? PlixSeasonCut("%4.2f", l.blocksPerSet) : KorvexFormatValue("%4.2f", l.blocksPerSet), true);
        cell(PlixSeasonCount(l.blockErrors));
        cell(PlixSeasonCount(l.ballHandling));
        EndRow();
    };

    if (set.OpenBuildString()) {
        for (; !set.IsEOF(); set.MoveNext()) {
            const std::string played = set.GetFieldValueAsString("PLAYED", 0, kKorvexNoDateFormat);
            auto value = [&](const char* name) { return set.GetFieldValueAsDouble(name); };
            for (size_t i = 0; i < std::size(kCounted); ++i) sums[i] += value(kCounted[i]);
            const std::string number = set.GetFieldValueAsString("NUMBER");
            if (number == "TM") {
                teamReceptionErrors += value("RE");
                continue;
            }
            SLine l;
            l.name = HtmlEscape(Format("%s %s %s", number.c_str(), set.GetFieldValueAsString("FIRSTNAME").c_str(),
                                       set.GetFieldValueAsString("LASTNAME").c_str()));
            l.played = PlixSeasonCount(value("PLAYED"));
            l.matchesPlayed = PlixSeasonCount(value("COMPPLAYED"));
            l.sets = ParseLeadingInt(played);
            FillCounts(l, value);
            l.attackPct = value(PlixStatKey::AttacksPct);
            l.assistPct = value(PlixStatKey::AssPct);
            l.servePct = value(PlixStatKey::ServePct);
            l.receptionPct = value(PlixStatKey::RecPct);
            l.blocks = value(PlixStatKey::TotBlocksInd);
            l.blocksPerSet = value(PlixStatKey::BlockIndPerGame);
            print(l, false);
        }
    }

    // What the team was credited with as a whole: its reception errors.
    StartRow();
    AddCell("TM TEAM", "LEFT", 1, 1, "TOP", 2, 1, "");
    for (int c = 1; c < static_cast<int>(std::size(kColumns)); ++c) {
        if (kColumns[c].detailedOnly && !m_bDetailed) continue;
        AddCell(c == kReceptionErrorColumn ? PlixSeasonCount(teamReceptionErrors) : std::string(), "RIGHT", 1, 1, "TOP",
                2, 1, "");
    }
    EndRow();
    AddHorizontalRule(m_bDetailed ? 32 : 27, 1, 1, 0);

    auto total = [&](const char* name) {
        for (size_t i = 0; i < std::size(kCounted); ++i)
            if (std::string(kCounted[i]) == name) return sums[i];
        return 0.0;
    };
    // The team's sets and matches, a match in progress counted so far.
    const TTmID team(m_teamRec.GetAutoNumber());
    int sets = 0, matches = 0;
    if (!TeamPlayedFromKeptSums(*this, team, sets, matches)) {
        sets = GetSetsPlayed(team);
        matches = GetMatchesPlayed(team);
    }
    teamPlayed = PlixSeasonCount(sets);
    teamMatches = PlixSeasonCount(matches);
    SLine t;
    t.name = "TOTALS";
    t.played = teamPlayed;
    t.matchesPlayed = teamMatches;
    t.sets = ParseLeadingDouble(teamPlayed);
    FillCounts(t, total);
    t.attackPct = Ratio(t.k - t.e, t.attacks);
    t.assistPct = Ratio(t.assists, t.assistAttempts);
    t.servePct = Ratio(t.serves - t.serveErrors, t.serves);
    t.receptionPct = Ratio(t.receptions - t.receptionErrors, t.receptions);
    t.blocks = t.solos + t.blockAssists / 2;
    t.blocksPerSet = PlixSeasonPerSet(t.blocks, t.sets);
    print(t, true);
    if (m_bDetailed) AddHorizontalRule(32, 1, 1, 0);
}

// ---------------------------------------------------------------- detailed

CPlixPODetailSeasonBox::CPlixPODetailSeasonBox(int reportId) : CPlixPOSeasonBox(reportId) { m_bDetailed = 1; }

CPlixPODetailSeasonBox::~CPlixPODetailSeasonBox() = default;

int CPlixPODetailSeasonBox::ExportFile(int mode, TTmID team) {
    m_teamRec.SetAutoNumber(team.GetValue());
    return RunExport(mode, team, static_cast<int>(m_teamRec.GetAutoNumber()), -1, [&] {
        Write(Html().TableStart("95%"));
        PrintSeasonTable();
        Write(Html().TableEnd());
        StartCell();
        PrintTeamRecord(2, team);
        EndCell();
    });
}
