/*
 * Builds a new season database filled with generated test data drawn from one seed. It creates the
 * season and its scoring rules. Then, inside one transaction, it adds two conferences, two
 * tournaments, teams with rosters, and a planned list of matches with set scores and per-player
 * statistics. AddTeams must run before AddMatch, which needs the team ids, and AddMatch before
 * AddStatistics, which needs the match id. The play-by-play matches are entered afterwards,
 * outside the transaction, through the play-by-play mediator. Run returns the ids it made and
 * compares them with ReadGeneratedSeason, which rebuilds the same summary from the database alone.
 */
#include "tools/GenerateSeason.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <random>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/model/PlixPlrIDArray.h"
#include "Volleyball/model/PlixRules.h"
#include "Volleyball/model/PlixSegment.h"
#include "Volleyball/stats/PlixCompRec.h"

namespace {

constexpr int kTeams = kMostGeneratedTeams;          // one name each
constexpr int kFewestTeams = kFewestGeneratedTeams;  // two in each conference
// The four special matches and room for the play-by-play ones.
constexpr int kFewestMatches = kFewestGeneratedMatches;

// The statistics written per player and set, in this order.
enum EStat {
    PLAYED,
    STARTED,
    K,
    E,
    OA,
    OASSIST,
    EASSIST,
    ASSIST,
    SA,
    SE,
    SO,
    REC,
    RE,
    DIG,
    BS,
    BA,
    BE,
    BHE,
    USERDEF1,
    USERDEF2,
    USERDEF3,
    P1,
    P2,
    P3,
    PTOT,
    PATT,
    kStats
};
// Must list the column names in EStat order, because AddStatistics binds the value at index s to
// the column named at index s.
const char* const kStatNames[kStats] = {
    "PLAYED", "STARTED", "K",  "E",  "OA",  "OASSIST",  "EASSIST",  "ASSIST",   "SA", "SE", "SO", "REC",  "RE",
    "DIG",    "BS",      "BA", "BE", "BHE", "USERDEF1", "USERDEF2", "USERDEF3", "P1", "P2", "P3", "PTOT", "PATT"};
using TLine = std::array<int, kStats>;

struct STeamName {
    const char* location;
    const char* nickname;
    const char* abbrev;
    const char* city;
};
const STeamName kTeamNames[kTeams] = {
    {"Harbor City", "Herons", "HCH", "Harbor City"},
    {"St. Mary's & All Saints", "Saints", "SMA", "Port Mary"},
    {"<script>alert(1)</script> & \"Co\"", "Testers", "T&C", "Markup"},
    {"Züvelt Ünïon", "Löwen", "ZÜR", "Züvelt"},
    {"Ridgeview", "Rams", "RVR", "Ridgeview"},
    {"<b>Bold</b> City", "Brackets", "BLD", "Bold City"},
    {"Łóvźyk Academy", "Eagles", "ŁÓD", "Łóvźyk"},
    {"O'Tavin Tech", "Owls", "OFT", "O'Tavin"},
    {"Lakeside", "Lakers", "LKS", "Lakeside"},
    {"Mesa Corva", "Mustangs", "MSV", "Corva"},
    {"North Shore", "Navigators", "NSH", "Shoreline"},
    {"Pine & Cedar", "Pioneers", "P&C", "Pinewood"},
    {"Quévrel Nord", "Harfangs", "QCN", "Quévrel"},
    {"Riverbend", "Rapids", "RVB", "Riverbend"},
    {"São Tavião Tech", "Tigres", "SPT", "São Tavião"},
    {"Summit", "Sherpas", "SUM", "Summit"},
    {"D'Arcy Prep", "Dragons", "DAP", "Arcy"},
    {"Valley View", "Vikings", "VVW", "Valley"},
    {"West Gate", "Wolves", "WGT", "Westgate"},
    {"Yellow Fenn", "Yetis", "YLP", "Yellow Fenn"},
};

const char* const kFirstNames[] = {"Maya", "Jenna", "Chloé",      "Avery", "Riley", "Nora", "Sofía", "Hannah",
                                   "Leah", "Zoë",   "<i>Ivy</i>", "Ella",  "Ava",   "Lily", "Emma",  "Aria",
                                   "Ruby", "Clara", "Stella",     "Naomi", "Julia", "Mia",  "Isla",  "Greta"};
const char* const kLastNames[] = {
    "Alvarez", "O'Neill",  "Nguyen",       "Ñúñez",   "Patel",    "Okafor",   "Lindqvist",   "D'Angelo", "Kowalski",
    "Dubois",  "Thompson", "Smith & Sons", "Fischer", "Bennett",  "Castillo", "Sørensen",    "Mbeki",    "Rossi",
    "Novak",   "Haddad",   "Park",         "Varga",   "Ferreira", "Andersen", "<u>Under</u>"};
const char* const kYears[] = {"Fr", "So", "Jr", "Sr"};
const char* const kPositions[] = {"OH", "MB", "S", "L", "OPP", "DS"};

// Every random choice in the generator goes through one engine seeded once, so the whole season
// depends only on the seed.
class CRng {
public:
    explicit CRng(uint32_t seed) : m_g(seed) {}
    // Takes the engine output modulo n to give 0..n-1; for n of 0 or 1 it returns 0 without
    // drawing. Between(3, 5) calls Below(3) and yields 3, 4 or 5; Chance(15) is true when a draw
    // below 100 lands in 0..14.
    int Below(int n) { return n <= 1 ? 0 : static_cast<int>(m_g() % static_cast<uint32_t>(n)); }
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <class T>
    const T& Pick(const std::vector<T>& v) {
        // The vector must not be empty: Below(0) gives 0 and index 0 is read.
        return v[static_cast<size_t>(Below(static_cast<int>(v.size())))];
    }
    // Exposed so std::shuffle draws from the same sequence as every other choice.
    std::mt19937& Engine() { return m_g; }

private:
    std::mt19937 m_g;
};

// tmid is the TEAMS row. teamPlayer is the roster row numbered TM that stands for the team itself.
// players holds only the individual players, including the inactive last one.
struct STeam {
    unsigned long tmid = 0;
    unsigned long teamPlayer = 0;
    std::vector<unsigned long> players;
};

struct SSet {
    int home = 0, visitor = 0;
};

// status 0 is finished, 1 in progress and 2 not played, as PlanMatches sets them. Forfeit 1 and 2
// name the home and visiting side. entryMode 2 marks play-by-play matches, 0 those stored as match
// totals, and 1 those stored per set. compId stays 0 until AddMatch inserts the row.
struct SMatch {
    int home = 0, visitor = 0;  // team indexes
    int compType = 0;
    std::string location = "H";
    int status = 0;
    int forfeit = 0;
    int entryMode = 1;
    std::vector<SSet> sets;
    unsigned long compId = 0;
};

// The scores of a set won by one side: the non-deciding sets to 25, the
// deciding fifth to 15, always by two.
SSet WonSet(CRng& rng, bool homeWins, int game) {
    // Usually the winner stops at the target and the loser scores from half of it to two short: 12
    // to 23 against 25, 7 to 13 against 15. In 15 percent of sets play runs past the target: the
    // loser gets target-1 to target+1 and the winner two more, e.g. 25-27.
    const int target = game == 5 ? 15 : 25;
    int loser = rng.Between(target / 2, target - 2);
    int winner = target;
    if (rng.Chance(15)) {
        loser = target - 1 + rng.Below(3);
        winner = loser + 2;
    }
    return homeWins ? SSet{winner, loser} : SSet{loser, winner};
}

// The sets of a finished match of n sets won by one side.
std::vector<SSet> FinishedSets(CRng& rng, bool homeWins, int n) {
    // The winner takes two of the first n-1 sets and the loser the other n-3, in shuffled order,
    // so the last set decides. With n of 5 this gives a 3-2 match; with n of 3, a 3-0 one. n must
    // be 3 to 5, and games are numbered from 1, so only a fifth set is played to 15.
    std::vector<bool> winners;
    for (int i = 0; i < n - 3; ++i) winners.push_back(!homeWins);
    for (int i = 0; i < 2; ++i) winners.push_back(homeWins);
    std::shuffle(winners.begin(), winners.end(), rng.Engine());
    winners.push_back(homeWins);  // the winner takes the last set
    std::vector<SSet> sets;
    for (int g = 0; g < n; ++g) sets.push_back(WonSet(rng, winners[static_cast<size_t>(g)], g + 1));
    return sets;
}

class CGenerator {
public:
    // The match count is raised to at least kFewestMatches, since Run reads the last four matches
    // by position. The team count is clamped between kFewestTeams and the number of entries in
    // kTeamNames.
    CGenerator(const std::string& season, uint32_t seed, int matches, int teams)
        : m_season(season),
          m_rng(seed),
          m_count(std::max(matches, kFewestMatches)),
          m_teamCount(std::clamp(teams, kFewestTeams, kTeams)) {}
    int Run(SGeneratedSeason* out, std::string* error);

private:
    // The first half of the teams is the first conference.
    int Conference(int team) const { return team < (m_teamCount + 1) / 2 ? 0 : 1; }
    void AddTeams(CKorvexDatabase& db);
    void PlanMatches();
    void AddMatch(CKorvexDatabase& db, SMatch& m, int i);
    void AddStatistics(CKorvexDatabase& db, const SMatch& m);
    // One set's lines of both teams; the points of each side follow the score.
    void PlaySet(const SMatch& m, const SSet& score, std::map<unsigned long, TLine>& lines);
    int EnterPlayByPlay(const SMatch& m, std::string* error);

    std::string m_season;
    CRng m_rng;
    int m_count;  // matches
    int m_teamCount;
    std::vector<STeam> m_teams;
    std::vector<SMatch> m_matches;
    // Filled by AddTeams; m_tourn is read by AddMatch, m_conf by AddTeams and Run.
    unsigned long m_conf[2] = {0, 0};
    unsigned long m_tourn[2] = {0, 0};
};

void CGenerator::AddTeams(CKorvexDatabase& db) {
    // The conference and tournament names carry ampersands, quotes and angle brackets, like the
    // team names.
    db.ExecuteRaw(
        "INSERT INTO CONFERENCES (NAME, ABBREV) VALUES ('North & East Conference', 'N&E'), "
        "('Südwest <Conférence>', 'SWC');"
        "INSERT INTO TOURNAMENTS (NAME) VALUES ('Fall Classic & Cup'), ('Winter \"Invitational\"');");
    // Recorded as 1 and 2, the ids these first rows are taken to receive in the newly created
    // season.
    m_conf[0] = 1;
    m_conf[1] = 2;
    m_tourn[0] = 1;
    m_tourn[1] = 2;
    // The three statements are prepared once and reused for every row after Reset.
    CKorvexStatement team(db,
                          "INSERT INTO TEAMS (LEAGUEID, LOCATION, NICKNAME, ABBREV, TEAMSHORT, TEAMCODE, HEADCOACH, "
                          "GENDER, CSTV_TMID) VALUES (1, ?, ?, ?, ?, ?, ?, 0, ?)");
    CKorvexStatement conf(db, "INSERT INTO CONFTEAMS (CONFID, TMID) VALUES (?, ?)");
    CKorvexStatement player(db,
                            "INSERT INTO ROSTERS (TMID, NUMBER, FIRSTNAME, LASTNAME, PLRACTIVE, PLRCODE, YEAR, "
                            "POSITION, LEAGUEID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)");
    for (int t = 0; t < m_teamCount; ++t) {
        const STeamName& n = kTeamNames[t];
        team.Reset();
        team.Bind(1, n.location)
            .Bind(2, n.nickname)
            .Bind(3, n.abbrev)
            .Bind(4, n.abbrev)
            .Bind(5, Format("T%02d", t + 1))
            .Bind(6, std::string("Coach ") + kLastNames[t % 25])
            .Bind(7, 500 + t);
        team.Run();
        STeam s;
        // LastInsertRowId is read right after each Run and before any other insert, so the id
        // belongs to that row.
        s.tmid = static_cast<unsigned long>(db.LastInsertRowId());
        conf.Reset();
        conf.Bind(1, static_cast<int64_t>(m_conf[Conference(t)])).Bind(2, static_cast<int64_t>(s.tmid));
        conf.Run();
        player.Reset();
        // The team's own roster line, numbered TM with last name TEAM and other text fields empty;
        // its id goes into teamPlayer, not players.
        player.Bind(1, static_cast<int64_t>(s.tmid)).Bind(2, "TM").Bind(3, "").Bind(4, "TEAM").Bind(5, 1);
        player.Bind(6, "").Bind(7, "").Bind(8, "");
        player.Run();
        s.teamPlayer = static_cast<unsigned long>(db.LastInsertRowId());
        // Each team gets 12 to 15 players with distinct jersey numbers: the first count entries of
        // a shuffled list of 1 to 30.
        const int count = m_rng.Between(12, 15);
        std::vector<int> numbers;
        for (int k = 1; k <= 30; ++k) numbers.push_back(k);
        std::shuffle(numbers.begin(), numbers.end(), m_rng.Engine());
        // Every player is active except the last one added for each team. PLRCODE reads
        // P<team>-<player>, both counted from 1. The Below bounds of 24 and 25 match the sizes of
        // the name arrays.
        for (int p = 0; p < count; ++p) {
            player.Reset();
            player.Bind(1, static_cast<int64_t>(s.tmid))
                .Bind(2, Format("%d", numbers[static_cast<size_t>(p)]))
                .Bind(3, kFirstNames[m_rng.Below(24)])
                .Bind(4, kLastNames[m_rng.Below(25)])
                .Bind(5, p < count - 1 ? 1 : 0)
                .Bind(6, Format("P%d-%d", t + 1, p + 1))
                .Bind(7, kYears[m_rng.Below(4)])
                .Bind(8, kPositions[m_rng.Below(6)]);
            player.Run();
            s.players.push_back(static_cast<unsigned long>(db.LastInsertRowId()));
        }
        m_teams.push_back(std::move(s));
    }
}

void CGenerator::PlanMatches() {
    for (int i = 0; i < m_count; ++i) {
        SMatch m;
        // Home teams cycle through every team in order. The visitor uses a stride of 7 that shifts
        // by one after each full cycle and is bumped one place when it lands on the home team.
        // With 20 teams, match 3 pairs home 3 with visitor (21+5+0)%20 = 6.
        m.home = i % m_teamCount;
        m.visitor = (i * 7 + 5 + i / m_teamCount) % m_teamCount;
        if (m.visitor == m.home) m.visitor = (m.visitor + 1) % m_teamCount;
        const bool sameConference = Conference(m.home) == Conference(m.visitor);
        // Matches within one conference are type 3, except every fifth match; all others are type
        // 0.
        m.compType = sameConference && i % 5 != 4 ? 3 : 0;
        m.location = i % 6 == 5 ? "N" : "H";
        // The first two matches are entered play by play, the next two as match totals, and the
        // rest per set.
        m.entryMode = i < 2 ? 2 : (i < 4 ? 0 : 1);
        const bool homeWins = m_rng.Chance(55);
        // The last four matches are the special cases Run reports by position; all earlier ones
        // are finished.
        const int fromEnd = m_count - i;
        if (fromEnd == 1) {  // not played yet
            m.status = 2;
        } else if (fromEnd == 2) {  // in progress: one set each, the third under way
            m.status = 1;
            m.sets = {WonSet(m_rng, true, 1), WonSet(m_rng, false, 2), {14, 12}};
        } else if (fromEnd == 3) {  // the home team forfeited before playing
            m.status = 2;
            m.forfeit = 1;
        } else if (fromEnd == 4) {  // the visitor forfeited during the second set
            m.status = 1;
            m.forfeit = 2;
            m.sets = {WonSet(m_rng, true, 1), {10, 14}};
        } else {
            m.status = 0;
            // Matches 0 and 1 get three and four sets; later ones cycle through three, four and
            // five by i%3.
            m.sets = FinishedSets(m_rng, homeWins, i < 2 ? 3 + i : 3 + i % 3);
        }
        m_matches.push_back(std::move(m));
    }
}

void CGenerator::AddMatch(CKorvexDatabase& db, SMatch& m, int i) {
    // Two matches a day from the first of September.
    int year = 2026, month = 9, day = 1 + i / 2;
    // Days past a month's length roll into the next month, and past December into the next year; a
    // year divisible by four gives February 29 days. With i of 60, day 31 in the ninth month
    // becomes day 1 of the tenth.
    for (;;) {
        static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const int length = kDays[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
        if (day <= length) break;
        day -= length;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    const std::string date = Format("%04d-%02d-%02d 00:00:00", year, month, day);
    // Odd matches are the evening ones, with the later start and end times and NIGHTGAME set.
    const bool evening = i % 2 == 1;
    CKorvexStatement st(
        db,
        "INSERT INTO COMPETITIONS (V_TMID, H_TMID, DATE, STARTTIME, ENDTIME, ATTENDANCE, TICKETSSOLD, STATUS, "
        "ENTRYMODE, COMPTYPEID, LOCATION, NIGHTGAME, NUMPERIODS, FORFEIT, LEAGUEID, HOMERECORD, VISITORRECORD, "
        "CITY, STATE, TOURNID, REFEREE1, REFEREE2, ARENA, NOTES, OC, OFT, OE, CSTV_COMPID) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const int attendance = m_rng.Between(150, 2500);
    // Unplayed matches report no games, even though the in-progress ones count the sets they have.
    const int games = m.status == 2 ? 0 : static_cast<int>(m.sets.size());
    // Play-by-play matches are stored with status 2 and zero periods here; EnterPlayByPlay records
    // their play later through the mediator. Tickets sold is up to 99 below attendance.
    st.Bind(1, static_cast<int64_t>(m_teams[static_cast<size_t>(m.visitor)].tmid))
        .Bind(2, static_cast<int64_t>(m_teams[static_cast<size_t>(m.home)].tmid))
        .Bind(3, date)
        .Bind(4, evening ? "1899-12-30 19:30:00" : "1899-12-30 17:00:00")
        .Bind(5, evening ? "1899-12-30 21:45:00" : "1899-12-30 19:10:00")
        .Bind(6, attendance)
        .Bind(7, attendance - m_rng.Below(100))
        .Bind(8, m.entryMode == 2 ? 2 : m.status)  // entered play by play below
        .Bind(9, m.entryMode)
        .Bind(10, m.compType)
        .Bind(11, m.location)
        .Bind(12, evening ? 1 : 0)
        .Bind(13, m.entryMode == 2 ? 0 : games)
        .Bind(14, m.forfeit)
        .Bind(15, Format("%d-%d", i % 5, i % 3))
        .Bind(16, Format("%d-%d", i % 4, i % 2))
        .Bind(17, kTeamNames[m.home].city)
        .Bind(18, i % 3 == 0 ? "QV" : "QX")
        .Bind(19, static_cast<int64_t>(m_tourn[static_cast<size_t>(i % 2)]))
        .Bind(20, std::string("Ref ") + kLastNames[i % 25])
        .Bind(21, std::string("Line ") + kFirstNames[i % 24])
        .Bind(22, m.location == "N" ? "O'Dara Arena & Center" : std::string(kTeamNames[m.home].city) + " Gym")
        .Bind(23, Format("<b>Match %d</b> & \"notes\"\nSecond line", i + 1))
        .Bind(24, Format("%d", i % 2))
        .Bind(25, Format("%d", (i + 1) % 2))
        .Bind(26, Format("%d", i % 3))
        .Bind(27, 9000 + i);
    st.Run();
    // compId links this match's statistics, periods and play-by-play to the new row.
    m.compId = static_cast<unsigned long>(db.LastInsertRowId());
}

void CGenerator::PlaySet(const SMatch& m, const SSet& score, std::map<unsigned long, TLine>& lines) {
    // points is how many rally points this side is credited with in the set.
    struct SSide {
        const STeam* team;
        std::vector<unsigned long> court;  // who played the set
        int points;
    };
    SSide sides[2] = {{&m_teams[static_cast<size_t>(m.home)], {}, score.home},
                      {&m_teams[static_cast<size_t>(m.visitor)], {}, score.visitor}};
    // Each side puts six to eight players from its shuffled roster on court, and the first six
    // count as starters. Rosters hold at least 12 players, so the cap by roster size never lowers
    // the count.
    for (SSide& s : sides) {
        std::vector<unsigned long> roster = s.team->players;
        std::shuffle(roster.begin(), roster.end(), m_rng.Engine());
        const size_t played = std::min(roster.size(), static_cast<size_t>(6 + m_rng.Below(3)));
        s.court.assign(roster.begin(), roster.begin() + static_cast<long>(played));
        for (size_t p = 0; p < played; ++p) {
            TLine& l = lines[s.court[p]];
            l[PLAYED] = 1;
            l[STARTED] = p < 6 ? 1 : 0;
        }
    }
    // Each point a side scores is given one cause. Kills take 45 percent, some with an assist from
    // a different player. Service aces take 10, with a reception error charged to the team player
    // one time in ten. Service errors by the other side take 15. Attack errors by the other side
    // take 18, 40 percent of them blocked. Ball-handling errors by the other side take the last
    // 12.
    for (int x = 0; x < 2; ++x) {
        SSide& us = sides[x];
        SSide& them = sides[1 - x];
        auto ours = [&] { return m_rng.Pick(us.court); };
        auto theirs = [&] { return m_rng.Pick(them.court); };
        for (int point = 0; point < us.points; ++point) {
            const int kind = m_rng.Below(100);
            if (kind < 45) {
                const unsigned long hitter = ours();
                lines[hitter][K] += 1;
                if (m_rng.Chance(70)) {
                    unsigned long setter = ours();
                    if (setter != hitter) lines[setter][ASSIST] += 1;
                }
            } else if (kind < 55) {
                lines[ours()][SA] += 1;
                lines[m_rng.Chance(10) ? them.team->teamPlayer : theirs()][RE] += 1;
            } else if (kind < 70) {
                lines[theirs()][SE] += 1;
            } else if (kind < 88) {
                lines[theirs()][E] += 1;
                if (m_rng.Chance(40)) {
                    // The attack was blocked: by one player, or shared by two.
                    const unsigned long a = ours(), b = ours();
                    // Drawing the same player twice, or a coin flip, gives a solo block; otherwise
                    // each of the two gets a block assist.
                    if (a == b || m_rng.Chance(50)) {
                        lines[a][BS] += 1;
                    } else {
                        lines[a][BA] += 1;
                        lines[b][BA] += 1;
                    }
                }
            } else {
                lines[theirs()][BHE] += 1;
            }
        }
    }
    // Play that scored no point.
    for (const SSide& s : sides)
        for (unsigned long p : s.court) {
            TLine& l = lines[p];
            l[OA] += m_rng.Below(5);
            l[DIG] += m_rng.Below(6);
            l[SO] += m_rng.Below(4);
            l[REC] += m_rng.Below(4);
            l[OASSIST] += m_rng.Below(3);
            l[EASSIST] += m_rng.Below(2);
            l[P1] += m_rng.Below(3);
            l[P2] += m_rng.Below(3);
            l[P3] += m_rng.Below(3);
            l[USERDEF1] += m_rng.Below(2);
            l[USERDEF2] += m_rng.Below(3);
            l[USERDEF3] += m_rng.Chance(10) ? 1 : 0;
        }
    // The derived columns are recomputed for every line in the map, including the team player's.
    // With RE 1, P1 2, P2 1 and P3 0, PATT is 4 and PTOT is 2+2 = 4.
    for (auto& [player, l] : lines) {
        l[PATT] = l[RE] + l[P1] + l[P2] + l[P3];
        l[PTOT] = l[P1] + 2 * l[P2] + 3 * l[P3];
    }
}

void CGenerator::AddStatistics(CKorvexDatabase& db, const SMatch& m) {
    // The SEASON column list and placeholders are built from kStatNames, so parameter 4+s takes
    // the EStat value s.
    std::string columns = "COMPID, PERIODNUM, PLRID", marks = "?, ?, ?";
    for (const char* s : kStatNames) {
        columns += std::string(", ") + s;
        marks += ", ?";
    }
    CKorvexStatement row(db, "INSERT INTO SEASON (" + columns + ") VALUES (" + marks + ")");
    CKorvexStatement score(db, "INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (?, ?, ?, ?)");
    CKorvexStatement totals(db,
                            "INSERT INTO PERIODTOTALS (COMPID, TMID, PERIODNUM, TEAM_KILLS, TEAM_ERRORS, "
                            "TEAM_ATTEMPTS) VALUES (?, ?, ?, ?, ?, ?)");
    auto write = [&](int game, unsigned long player, const TLine& l) {
        row.Reset();
        row.Bind(1, static_cast<int64_t>(m.compId)).Bind(2, game).Bind(3, static_cast<int64_t>(player));
        for (int s = 0; s < kStats; ++s) row.Bind(4 + s, l[static_cast<size_t>(s)]);
        row.Run();
    };
    const STeam* teams[2] = {&m_teams[static_cast<size_t>(m.home)], &m_teams[static_cast<size_t>(m.visitor)]};
    std::map<unsigned long, TLine> folded;
    // Each set is simulated into a fresh map, and both teams' scores for it go into PERIODS, home
    // first.
    for (size_t g = 0; g < m.sets.size(); ++g) {
        const int game = static_cast<int>(g) + 1;
        std::map<unsigned long, TLine> lines;
        PlaySet(m, m.sets[g], lines);
        for (int t = 0; t < 2; ++t) {
            score.Reset();
            score.Bind(1, static_cast<int64_t>(m.compId))
                .Bind(2, static_cast<int64_t>(teams[t]->tmid))
                .Bind(3, game)
                .Bind(4, t == 0 ? m.sets[g].home : m.sets[g].visitor);
            score.Run();
        }
        // Match-totals matches get per-set team totals plus one folded row per player, stored as
        // game 1. The others get one row per player and set.
        if (m.entryMode == 0) {
            for (int t = 0; t < 2; ++t) {
                int kills = 0, errors = 0, attempts = 0;  // as the box-score screen keeps them
                // Only individual players are summed, so a reception error charged to the team
                // player adds nothing to these counts.
                for (unsigned long p : teams[t]->players) {
                    auto it = lines.find(p);
                    if (it == lines.end()) continue;
                    kills += it->second[K];
                    errors += it->second[E];
                    attempts += it->second[OA];  // attempts neither kill nor error
                }
                totals.Reset();
                totals.Bind(1, static_cast<int64_t>(m.compId))
                    .Bind(2, static_cast<int64_t>(teams[t]->tmid))
                    .Bind(3, game)
                    .Bind(4, kills)
                    .Bind(5, errors)
                    .Bind(6, attempts);
                totals.Run();
            }
            // folded adds each set's lines into one array per player; operator[] starts a new
            // player's array at zero.
            for (const auto& [player, l] : lines)
                for (int s = 0; s < kStats; ++s) folded[player][static_cast<size_t>(s)] += l[static_cast<size_t>(s)];
        } else {
            for (const auto& [player, l] : lines) write(game, player, l);
        }
    }
    if (m.entryMode == 0)
        for (const auto& [player, l] : folded) write(1, player, l);
    // The team players: the sets their team played, in game 1.
    if (!m.sets.empty())
        for (const STeam* t : teams) {
            // The upsert is needed because the team player may already have a game-1 row from a
            // reception error; PLAYED is then set to the number of sets. Matches without sets
            // write nothing here.
            CKorvexStatement played(db,
                                    "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED) VALUES (?, 1, ?, ?) "
                                    "ON CONFLICT (COMPID, PERIODNUM, PLRID) DO UPDATE SET PLAYED = excluded.PLAYED");
            played.Bind(1, static_cast<int64_t>(m.compId))
                .Bind(2, static_cast<int64_t>(t->teamPlayer))
                .Bind(3, static_cast<int>(m.sets.size()));
            played.Run();
        }
}

int CGenerator::EnterPlayByPlay(const SMatch& m, std::string* error) {
    // Replays the planned sets through the mediator as starters and rallies, so the document holds
    // what the program itself records. Any refused step returns 0 with error set.
    const TTmID home(m_teams[static_cast<size_t>(m.home)].tmid), visitor(m_teams[static_cast<size_t>(m.visitor)].tmid);
    if (!GKorvexActiveCompClient::OpenComp(m.compId)) {
        *error = "the match could not be opened";
        return 0;
    }
    // The season's rules and the rally-mode cache are loaded before the document and mediator are
    // set up.
    GPlixRulesClient::GetRules().LoadRules(m_season);
    GPlixRulesClient::RebuildRallyModeCache();
    CKorvexPbpDoc doc;
    doc.NewDocument(m.compId);
    auto med = std::make_unique<CPlixPbpMediator>();
    med->SetDocument(&doc);
    GKorvexEditorClient::SetEditor(med->GetEditor());
    GKorvexPlaybyPlayMediatorClient::SetMediator(med.get());
    // SRestore is declared after doc and med. On every return its destructor therefore clears the
    // global mediator and editor and closes the match before med and doc are destroyed.
    struct SRestore {
        ~SRestore() {
            GKorvexPlaybyPlayMediatorClient::SetMediator(nullptr);
            GKorvexEditorClient::SetEditor(nullptr);
            GKorvexActiveCompClient::CloseComp();
        }
    } restore;

    auto roster = [&](TTmID team) {
        std::vector<TPlrID> out;
        for (unsigned long p : m_teams[static_cast<size_t>(team == home ? m.home : m.visitor)].players)
            out.push_back(TPlrID(p));
        return out;
    };
    // Each slot index is a player position in the segment, and a default TPlrID leaves a slot
    // empty. The function returns false with error set when the mediator refuses the play.
    auto enter = [&](TTmID team, int type, int sub, std::vector<TPlrID> slots) {
        auto* play = new CPlixSegment(team, type, sub);
        for (size_t s = 0; s < slots.size(); ++s) play->SetPlayer(static_cast<int>(s), slots[s].GetValue());
        if (med->EnterPlay(play)) return true;
        *error = Format("a play of type %d was refused", type);
        return false;
    };
    // Takes the valid players of the lineup the current event expects for the next rally. Without
    // an event or any valid lineup entry, it falls back to the first six of the team's roster.
    auto court = [&](TTmID team) {
        std::vector<TPlrID> out;
        if (auto* event = dynamic_cast<CPlixEvent*>(med->GetCurrentEvent())) {
            CPlixPlrIDArray lineup;
            event->GetLineupForNextRally(team, lineup);
            for (int i = 0; i < lineup.GetSize(); ++i)
                if (lineup.GetAt(i).IsValid()) out.push_back(lineup.GetAt(i));
        }
        if (out.empty()) {
            const auto r = roster(team);
            out.assign(r.begin(), r.begin() + 6);
        }
        return out;
    };
    const TPlrID none;
    for (size_t g = 0; g < m.sets.size(); ++g) {
        // Before set 1, each team enters its first six roster players as starters, with the third
        // slot carrying p from 0 to 5. Later sets reuse the previous starters after StartNextGame.
        if (g == 0) {
            for (TTmID team : {home, visitor}) {
                const auto r = roster(team);
                for (int p = 0; p < 6; ++p)
                    if (!enter(team, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter,
                               {none, r[static_cast<size_t>(p)], TPlrID(static_cast<unsigned long>(p))}))
                        return 0;
            }
        } else {
            if (!med->StartNextGame() || !med->UsePreviousStarters()) return 0;
        }
        // The rallies' winners: the set's last point to its winner.
        const SSet& s = m.sets[g];
        // A home set won 25-20 shuffles 24 home and 20 visitor points and then appends one home
        // point.
        const bool homeWins = s.home > s.visitor;
        std::vector<bool> winners;
        for (int k = 0; k < s.home - (homeWins ? 1 : 0); ++k) winners.push_back(true);
        for (int k = 0; k < s.visitor - (homeWins ? 0 : 1); ++k) winners.push_back(false);
        std::shuffle(winners.begin(), winners.end(), m_rng.Engine());
        winners.push_back(homeWins);
        for (bool homePoint : winners) {
            // The serving team and server are asked of the mediator before each rally. A server
            // who is not on that team's court is replaced by its first player on court.
            const TTmID serving(med->GetActiveTeam());
            const TTmID receiving = serving == home ? visitor : home;
            const TTmID winner = homePoint ? home : visitor;
            const auto ours = court(serving), theirs = court(receiving);
            TPlrID server = med->GetServer();
            if (!server.IsValid() || std::find(ours.begin(), ours.end(), server) == ours.end()) server = ours.front();
            // An ace needs the serving side to win and a service error needs the receiving side to
            // win; they take 20 and 15 percent of those rallies. Every other rally is a received
            // serve. It ends in a kill by the winner, or an attack error, blocked attack or
            // ball-handling error by the loser, at 55, 20, 15 and 10 percent.
            const int kind = m_rng.Below(100);
            bool ok;
            if (winner == serving && kind < 20) {
                ok = enter(serving, CPlixSegment::kServiceAce, CPlixSegment::kSubAceReceptionError,
                           {none, server, m_rng.Pick(theirs)});
            } else if (winner == receiving && kind < 15) {
                ok = enter(serving, CPlixSegment::kServiceError, CPlixSegment::kSubNoDetail, {none, server});
            } else {
                ok = enter(serving, CPlixSegment::kServe, CPlixSegment::kSubServeReceived,
                           {none, server, m_rng.Pick(theirs)});
                const TTmID loser = winner == home ? visitor : home;
                const auto& w = winner == serving ? ours : theirs;
                const auto& l = loser == serving ? ours : theirs;
                const int end = m_rng.Below(100);
                // When the serve itself is refused, no ending is entered and the failure is
                // returned below.
                if (!ok) {
                } else if (end < 55) {
                    ok = enter(winner, CPlixSegment::kKill, CPlixSegment::kSubKillAssisted,
                               {m_rng.Chance(60) ? m_rng.Pick(w) : none, m_rng.Pick(w)});
                } else if (end < 75) {
                    ok = enter(loser, CPlixSegment::kAttackError, CPlixSegment::kSubAttackError, {none, m_rng.Pick(l)});
                } else if (end < 90) {
                    // Two blockers drawn alike leave the last slot empty, so a single blocker is
                    // entered.
                    const TPlrID a = m_rng.Pick(w), b = m_rng.Pick(w);
                    ok = enter(loser, CPlixSegment::kAttackError, CPlixSegment::kSubAttackBlocked,
                               {none, m_rng.Pick(l), a, a == b ? none : b});
                } else {
                    ok =
                        enter(loser, CPlixSegment::kBallHandlingError, CPlixSegment::kSubBallHandling, {m_rng.Pick(l)});
                }
            }
            if (!ok) return 0;
        }
        if (!med->EndGame()) {
            *error = "a game could not be ended";
            return 0;
        }
    }
    // The document is saved only after the end-of-match event and the team games update have
    // succeeded.
    if (!med->AddEvent(new CPlixEvent(eEventEndOfComp, TTmID()))) {
        *error = "the match could not be ended";
        return 0;
    }
    // What the program does when a finished match is closed: the team
    // players carry the games played.
    CPlixCompRec finished;
    finished.SetAutoNumber(m.compId);
    if (!finished.UpdateTeamGamesPlayed()) {
        *error = "the team players' games could not be written";
        return 0;
    }
    if (!doc.SaveDocument()) {
        *error = "the match document could not be saved";
        return 0;
    }
    return 1;
}

int CGenerator::Run(SGeneratedSeason* out, std::string* error) {
    // Refuses an empty path, which marks a rejected season name, and a path that already exists; a
    // failure inside exists is reported through ec and not thrown.
    const std::string path = GKorvexNameGenerator::GetSeasonDBPath(m_season);
    std::error_code ec;
    if (path.empty() || std::filesystem::exists(path, ec)) {
        *error = path.empty() ? "not a valid season name" : "the season exists already";
        return 0;
    }
    if (!GKorvexSeasonDBClient::CreateSeason(m_season)) {
        *error = "the season could not be created";
        return 0;
    }
    // Rules of 25 and 15 points, five games, every game in rally scoring.
    CPlixRules rules;
    rules.LoadRules(m_season);
    // Any of these four rule writes failing stops the run with the rules' own error text.
    if (!rules.SetIntRule(CPlixRules::kNumberOfPeriods, 5) ||
        !rules.SetIntRule(CPlixRules::kPtsInNonDecidingGame, 25) ||
        !rules.SetIntRule(CPlixRules::kPtsInDecidingGame, 15) || !rules.SetBoolRule(CPlixRules::kShowSets, 1)) {
        *error = "the rules could not be written: " + rules.GetLastError();
        return 0;
    }
    for (const char* key :
         {CPlixRules::kStartInRallyModeGame1, CPlixRules::kStartInRallyModeGame2, CPlixRules::kStartInRallyModeGame3,
          CPlixRules::kStartInRallyModeGame4, CPlixRules::kStartInRallyModeGame5})
        rules.SetBoolRule(key, 1);
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    // All inserts run in one transaction that is committed only after every match is written. A
    // thrown exception skips Commit and becomes the error text.
    try {
        CKorvexTransaction tx(db);
        AddTeams(db);
        PlanMatches();
        for (int i = 0; i < m_count; ++i) {
            SMatch& m = m_matches[static_cast<size_t>(i)];
            AddMatch(db, m, i);
            if (m.entryMode != 2) AddStatistics(db, m);
        }
        tx.Commit();
    } catch (const std::exception& e) {
        *error = e.what();
        return 0;
    }
    // Play by play runs after the commit, one match at a time, with CPlixCompRec as the record
    // type the active-match client creates.
    GKorvexActiveCompClient::SetCompRecFactory([] { return std::make_unique<CPlixCompRec>(); });
    for (const SMatch& m : m_matches)
        if (m.entryMode == 2 && !EnterPlayByPlay(m, error)) return 0;

    // The special matches are taken by position in the plan, and the markup team is the third
    // team.
    SGeneratedSeason ids;
    for (const STeam& t : m_teams) ids.teams.push_back(t.tmid);
    for (const SMatch& m : m_matches) {
        ids.matches.push_back(m.compId);
        if (m.entryMode == 2) ids.playByPlay.push_back(m.compId);
        if (m.entryMode == 0) ids.matchTotals.push_back(m.compId);
    }
    ids.conferences[0] = m_conf[0];
    ids.conferences[1] = m_conf[1];
    const size_t n = m_matches.size();
    ids.unplayed = m_matches[n - 1].compId;
    ids.inProgress = m_matches[n - 2].compId;
    ids.forfeitUnplayed = m_matches[n - 3].compId;
    ids.forfeitInProgress = m_matches[n - 4].compId;
    ids.markupTeam = m_teams[2].tmid;
    // out is filled before the read-back, so it holds the ids even when the check fails. The
    // read-back orders matches by date and then id. AddMatch gives non-decreasing dates and rising
    // ids in plan order, so both lists come out in the same order.
    if (out) *out = ids;
    // What is read back is what was made.
    return ReadGeneratedSeason().matches == ids.matches ? 1 : 0;
}

}  // namespace

int GenerateSeason(const std::string& season, uint32_t seed, SGeneratedSeason* out, std::string* error, int matches,
                   int teams) {
    // reason is local so that Run always has somewhere to write. It is copied out only on failure
    // and only when error is given.
    std::string reason;
    CGenerator generator(season, seed, matches, teams);
    const int ok = generator.Run(out, &reason);
    if (!ok && error) *error = reason;
    return ok;
}

// Rebuilds the summary from the open season database without any generator state; with no database
// open it returns an empty result.
SGeneratedSeason ReadGeneratedSeason() {
    SGeneratedSeason ids;
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db) return ids;
    auto each = [&](const char* sql, auto&& take) {
        CKorvexStatement st(*db, sql);
        while (st.Step()) take(st);
    };
    auto id = [](CKorvexStatement& st, int c = 0) { return static_cast<unsigned long>(st.ColumnInt(c)); };
    each(
        "SELECT c.TMID, c.CONFID, t.LOCATION FROM CONFTEAMS c JOIN TEAMS t ON t.TMID = c.TMID ORDER BY c.CONFID, "
        "c.TMID",
        [&](CKorvexStatement& st) {
            ids.teams.push_back(id(st));
            // Ordered by conference: the first one met is the first.
            const unsigned long conference = id(st, 1);
            // Rows arrive ordered by conference id: the first id seen fills slot 0, and any other
            // fills slot 1.
            ids.conferences[ids.conferences[0] == 0 || ids.conferences[0] == conference ? 0 : 1] = conference;
            // The markup team is recognised by the location text of the third entry in kTeamNames.
            if (st.ColumnText(2) == kTeamNames[2].location) ids.markupTeam = id(st);
        });
    each("SELECT COMPID, STATUS, FORFEIT, ENTRYMODE FROM COMPETITIONS ORDER BY DATE, COMPID",
         [&](CKorvexStatement& st) {
             const unsigned long m = id(st);
             ids.matches.push_back(m);
             const int status = static_cast<int>(st.ColumnInt(1)), forfeit = static_cast<int>(st.ColumnInt(2));
             // When several matches fit one kind, the last one in date order is kept.
             if (status == 2 && forfeit == 0) ids.unplayed = m;
             if (status == 1 && forfeit == 0) ids.inProgress = m;
             if (status == 2 && forfeit != 0) ids.forfeitUnplayed = m;
             if (status == 1 && forfeit != 0) ids.forfeitInProgress = m;
             if (st.ColumnInt(3) == 2) ids.playByPlay.push_back(m);
             if (st.ColumnInt(3) == 0) ids.matchTotals.push_back(m);
         });
    return ids;
}
