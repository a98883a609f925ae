#include "Volleyball/reports/PlixSelectedMatches.h"

#include <algorithm>
#include <climits>
#include <set>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Platform/Format.h"

namespace {

// The ids as a JSON array, bound as one value: the list never becomes SQL.
std::string IdArray(const std::vector<unsigned long>& ids) {
    std::string list = "[";
    for (size_t i = 0; i < ids.size(); ++i) list += (i ? "," : "") + std::to_string(ids[i]);
    return list + "]";
}

// The columns of a match record, by position (see FillMatch): a report
// reads its matches' columns by place, not by name, and the teams' short
// names once (ShortName) rather than joining TEAMS twice a match.
const char kMatchColumns[] =
    "SELECT c.COMPID, c.V_TMID, c.H_TMID, c.DATE, c.STARTTIME, c.ENDTIME, c.ATTENDANCE, c.STATUS, c.ENTRYMODE, "
    "c.COMPTYPEID, c.LOCATION, c.NIGHTGAME, c.NUMPERIODS, c.FORFEIT, c.HOMERECORD, c.VISITORRECORD, c.CITY, "
    "c.STATE, c.NOTES, c.TOURNID, c.REFEREE1, c.REFEREE2, c.ARENA FROM COMPETITIONS c ";

// Every selected match; or a team's matches, found by the team's indexes
// and kept when selected: a report of one team (or one match, with its
// teams' records) reads that team's matches, not every selected one, so
// that a season's print run grows with its matches, not their square.
const std::string kMatchesSql = std::string(kMatchColumns) + "WHERE c.COMPID IN (SELECT value FROM json_each(?1))";
const std::string kTeamMatchesSql = std::string(kMatchColumns) + "WHERE c.H_TMID = ?1 OR c.V_TMID = ?1";
// One match, as a report of one match reads it: found by its key, without
// a list to take apart.
const std::string kMatchSql = std::string(kMatchColumns) + "WHERE c.COMPID = ?1";

// Game scores, in no particular order (ReadScores orders them): of a list
// of matches, of one match, or of the matches a team played, the last
// found through the team's indexes like its matches, without a list.
const std::string kScoresSql =
    "SELECT COMPID, TMID, PERIODNUM, SCORE FROM PERIODS WHERE COMPID IN (SELECT value FROM json_each(?))";
const std::string kMatchScoresSql = "SELECT COMPID, TMID, PERIODNUM, SCORE FROM PERIODS WHERE COMPID = ?";
// (the team's ids gathered first, so that PERIODS is read in the order of
// its index once, not once for the home and once for the away matches).
const std::string kTeamScoresSql =
    "SELECT COMPID, TMID, PERIODNUM, SCORE FROM PERIODS WHERE COMPID IN "
    "(SELECT c.COMPID FROM COMPETITIONS c WHERE c.H_TMID = ?1 OR c.V_TMID = ?1)";
const std::string kShortNameSql = "SELECT TEAMSHORT FROM TEAMS WHERE TMID = ?";
const std::string kShortNamesSql = "SELECT TMID, TEAMSHORT FROM TEAMS";

// A code, flag or game number, refused as a record read refuses it when the
// stored value does not fit an int.
int ColumnInt32(const CKorvexStatement& st, int col, const char* name) {
    const int64_t v = st.ColumnInt(col);
    if (v < INT_MIN || v > INT_MAX)
        throw CKorvexSqlError(Format("The value %lld of %s is out of range.", static_cast<long long>(v), name), "");
    return static_cast<int>(v);
}

// The record of the current row of a match statement, each column read as
// the record's own read (CPlixCompRec::GetFields) reads it.
void FillMatch(const CKorvexStatement& st, CPlixCompRec& rec) {
    rec.SetAutoNumber(static_cast<unsigned long>(st.ColumnInt(0)));
    rec.V_TMID = static_cast<unsigned long>(st.ColumnInt(1));
    rec.H_TMID = static_cast<unsigned long>(st.ColumnInt(2));
    rec.DATE = st.Column(3).AsString();
    rec.STARTTIME = st.Column(4).AsString();
    rec.ENDTIME = st.Column(5).AsString();
    rec.ATTENDANCE = st.ColumnInt(6);
    rec.STATUS = ColumnInt32(st, 7, "STATUS");
    rec.ENTRYMODE = ColumnInt32(st, 8, "ENTRYMODE");
    rec.COMPTYPEID = ColumnInt32(st, 9, "COMPTYPEID");
    rec.LOCATION = st.Column(10).AsString();
    rec.NIGHTGAME = ColumnInt32(st, 11, "NIGHTGAME");
    rec.NUMPERIODS = ColumnInt32(st, 12, "NUMPERIODS");
    rec.FORFEIT = ColumnInt32(st, 13, "FORFEIT");
    rec.HOMERECORD = st.Column(14).AsString();
    rec.VISITORRECORD = st.Column(15).AsString();
    rec.CITY = st.Column(16).AsString();
    rec.STATE = st.Column(17).AsString();
    rec.NOTES = st.Column(18).AsString();
    rec.TOURNID = ColumnInt32(st, 19, "TOURNID");
    rec.REFEREE1 = st.Column(20).AsString();
    rec.REFEREE2 = st.Column(21).AsString();
    rec.ARENA = st.Column(22).AsString();
}

// A team's TEAMSHORT ("" for a team that is not there), looked up once.
const std::string& ShortName(CKorvexDatabase& db, unsigned long team,
                             std::unordered_map<unsigned long, std::string>& names) {
    const auto known = names.find(team);
    if (known != names.end()) return known->second;
    CKorvexStatement& st = db.Cached(kShortNameSql);
    st.Bind(1, static_cast<int64_t>(team));
    std::string name = st.Step() ? st.Column(0).AsString() : std::string();
    st.Reset();
    return names.emplace(team, std::move(name)).first->second;
}

// Adds the scores the statement gives to the matches of fresh they belong
// to, each match's by game, then team.
void ReadScores(CKorvexStatement& st, std::map<unsigned long, CPlixSelectedMatches::SMatch>& fresh) {
    struct SRow {
        unsigned long match, team;
        int64_t game, score;
    };
    std::vector<SRow> rows;
    unsigned long last = 0;
    bool wanted = false;
    while (st.Step()) {
        const auto id = static_cast<unsigned long>(st.ColumnInt(0));
        if (rows.empty() || id != last) wanted = fresh.count(id) != 0;
        last = id;
        if (wanted) rows.push_back({id, static_cast<unsigned long>(st.ColumnInt(1)), st.ColumnInt(2), st.ColumnInt(3)});
    }
    st.Reset();
    // A match's rows come together, by team: each run of one match is put
    // in order by itself, unless a match comes back after another, when
    // all of them are ordered at once.
    auto inOrder = [](const SRow& a, const SRow& b) {
        if (a.match != b.match) return a.match < b.match;
        return a.game != b.game ? a.game < b.game : a.team < b.team;
    };
    std::set<unsigned long> seen;
    bool runs = true;
    for (auto run = rows.begin(); run != rows.end() && runs;) {
        const auto end = std::find_if(run, rows.end(), [&](const SRow& r) { return r.match != run->match; });
        runs = seen.insert(run->match).second;
        std::sort(run, end, inOrder);
        run = end;
    }
    if (!runs) std::sort(rows.begin(), rows.end(), inOrder);
    auto at = fresh.end();
    for (const SRow& r : rows) {
        if (at == fresh.end() || at->first != r.match) at = fresh.find(r.match);
        CPlixSelectedMatches::SGameScore s;
        s.team = r.team;
        s.game = static_cast<int>(std::clamp<int64_t>(r.game, -1, 1000));
        s.score = r.score;
        at->second.scores.push_back(s);
    }
}

// Reads the matches of the ids (those of the team, when one is given) that
// are not in read yet, with their scores, into read; throws on a database
// failure (nothing is kept then).
void ReadInto(const std::string& season, const std::vector<unsigned long>& ids, const std::vector<unsigned long>& idSet,
              unsigned long team, std::map<unsigned long, CPlixSelectedMatches::SMatch>& read,
              std::unordered_map<unsigned long, std::string>& names) {
    if (ids.empty()) return;
    CKorvexDatabase& db = GKorvexSeasonDBClient::RequireDatabase();
    const SPlixForfeitRules rules = PlixLoadForfeitRules(season);
    std::map<unsigned long, CPlixSelectedMatches::SMatch> fresh;
    const bool one = !team && ids.size() == 1;
    {
        CKorvexStatement& st = db.Cached(team ? kTeamMatchesSql : (one ? kMatchSql : kMatchesSql));
        if (team)
            st.Bind(1, static_cast<int64_t>(team));
        else if (one)
            st.Bind(1, static_cast<int64_t>(ids[0]));
        else
            st.Bind(1, IdArray(ids));
        while (st.Step()) {
            const unsigned long id = static_cast<unsigned long>(st.ColumnInt(0));
            if (read.count(id) || (team && !std::binary_search(idSet.begin(), idSet.end(), id))) continue;
            CPlixSelectedMatches::SMatch m;
            FillMatch(st, m.rec);
            m.rules = rules;
            fresh.emplace(m.Id(), std::move(m));
        }
        st.Reset();
    }
    if (fresh.empty()) return;
    // A team's matches meet most teams of the season: their names are read
    // in one pass rather than one by one.
    if (team && names.empty()) {
        CKorvexStatement& st = db.Cached(kShortNamesSql);
        while (st.Step()) names.emplace(static_cast<unsigned long>(st.ColumnInt(0)), st.Column(1).AsString());
        st.Reset();
    }
    for (auto& [id, m] : fresh) {
        m.homeShort = ShortName(db, m.rec.H_TMID, names);
        m.visitorShort = ShortName(db, m.rec.V_TMID, names);
    }
    if (team) {
        CKorvexStatement& st = db.Cached(kTeamScoresSql);
        st.Bind(1, static_cast<int64_t>(team));
        ReadScores(st, fresh);
    } else if (fresh.size() == 1) {
        CKorvexStatement& st = db.Cached(kMatchScoresSql);
        st.Bind(1, static_cast<int64_t>(fresh.begin()->first));
        ReadScores(st, fresh);
    } else {
        std::vector<unsigned long> freshIds;
        for (const auto& [id, m] : fresh) freshIds.push_back(id);
        CKorvexStatement& st = db.Cached(kScoresSql);
        st.Bind(1, IdArray(freshIds));
        ReadScores(st, fresh);
    }
    read.merge(fresh);
}

}  // namespace

bool CPlixSelectedMatches::SMatch::Involves(TTmID team) const {
    return team.IsValid() && (team.GetValue() == rec.H_TMID || team.GetValue() == rec.V_TMID);
}

bool CPlixSelectedMatches::SMatch::Counts(int game, int64_t home, int64_t visitor) const {
    if (!InProgress()) return true;
    const int64_t high = std::max(home, visitor), low = std::min(home, visitor);
    const int target = game >= rules.numberOfPeriods ? rules.ptsDeciding : rules.ptsNonDeciding;
    return high >= target && high - low >= 2;
}

int CPlixSelectedMatches::SMatch::GamesPlayed() const {
    // A game is begun once both sides have its score row (play by play adds
    // them at 0-0 when the game starts), finished or not.
    std::set<int> home, visitor;
    for (const SGameScore& s : scores) {
        if (s.team == rec.H_TMID) home.insert(s.game);
        if (s.team == rec.V_TMID) visitor.insert(s.game);
    }
    int played = 0;
    for (int game : home)
        if (visitor.count(game)) ++played;
    return played;
}

char CPlixSelectedMatches::SMatch::GetScoreWinLoss(TTmID team, std::string& score) const {
    // A game counts as the record counts it: games 1 to the match's number
    // of games that have a row of either team and a point, won by the
    // higher score; in a match in progress only its finished games; in a
    // forfeited match the games of its result, whatever was played of it.
    int home = 0, visitor = 0;
    bool any = false;
    if (rec.FORFEIT != 0) {
        TPlixGameScores h, v;
        GetResultLists(TTmID(rec.H_TMID), h, v);
        for (size_t k = 0; k < h.size() && k < v.size(); ++k) {
            if (h[k] > v[k]) ++home;
            if (v[k] > h[k]) ++visitor;
        }
        any = true;
    }
    for (int g = 1; g <= rec.NUMPERIODS && rec.FORFEIT == 0; ++g) {
        int64_t h = 0, v = 0;
        bool found = false;
        for (const SGameScore& s : scores) {
            if (s.game != g) continue;
            if (s.team == rec.H_TMID) {
                h = s.score;
                found = true;
            } else if (s.team == rec.V_TMID) {
                v = s.score;
                found = true;
            }
        }
        // A game left 0-0 was not played (the rows a new match is given, a
        // game begun and taken back): it is no game of the score, as it is
        // none of the set scores, and a match of such games alone has no
        // score rather than a 0-0 tie.
        if (!found || (h == 0 && v == 0) || !Counts(g, h, v)) continue;
        any = true;
        if (h > v) ++home;
        if (v > h) ++visitor;
    }
    int own = 0, other = 0;
    const char result = rec.ScoreWinLossFromGames(team.GetValue(), home, visitor, any, &own, &other);
    score = result == ' ' ? std::string() : Format("%d-%d", own, other);
    return InProgress() ? ' ' : result;
}

void CPlixSelectedMatches::SMatch::GetScoreLists(TTmID team, TPlixGameScores& own, TPlixGameScores& other) const {
    own.clear();
    other.clear();
    for (const SGameScore& s : scores) {
        // Games outside 1 to 5 are none of the match's.
        if (s.game < 1 || s.game > 5) continue;
        TPlixGameScores& list = s.team == team.GetValue() ? own : other;
        const size_t at = static_cast<size_t>(s.game) - 1;
        if (list.size() <= at) list.resize(at + 1, 0);
        list[at] = static_cast<uint32_t>(std::clamp<int64_t>(s.score, 0, UINT32_MAX));
    }
}

void CPlixSelectedMatches::SMatch::GetResultLists(TTmID team, TPlixGameScores& own, TPlixGameScores& other) const {
    GetScoreLists(team, own, other);
    if (rec.FORFEIT == 0) return;
    constexpr size_t kGames = 5;
    own.resize(std::max(own.size(), kGames), 0);
    other.resize(std::max(other.size(), kGames), 0);
    const bool home = team.GetValue() == rec.H_TMID;
    PlixCompleteMatchScore(rec.FORFEIT, rec.STATUS, home ? own : other, home ? other : own, rules);
}

bool CPlixSelectedMatches::SMatch::GetGame(TTmID team, int game, int64_t& own, int64_t& other) const {
    if (!Involves(team)) return false;
    const unsigned long opponent = team.GetValue() == rec.H_TMID ? rec.V_TMID : rec.H_TMID;
    bool haveOwn = false, haveOther = false;
    for (const SGameScore& s : scores) {
        if (s.game != game) continue;
        if (s.team == team.GetValue()) {
            own = s.score;
            haveOwn = true;
        } else if (s.team == opponent) {
            other = s.score;
            haveOther = true;
        }
    }
    if (!haveOwn || !haveOther) return false;
    const bool home = team.GetValue() == rec.H_TMID;
    return Counts(game, home ? own : other, home ? other : own);
}

void CPlixSelectedMatches::Select(const std::string& season, const std::vector<unsigned long>& ids) {
    Clear();
    m_selected = true;
    m_season = season;
    m_ids = ids;
    // Kept as a sorted list: a selection is usually in order already, and a
    // report of one team asks about a few hundred of its ids.
    m_idSet = ids;
    if (!std::is_sorted(m_idSet.begin(), m_idSet.end())) std::sort(m_idSet.begin(), m_idSet.end());
}

bool CPlixSelectedMatches::IsSelected(const std::string& season, const std::vector<unsigned long>& ids) const {
    return m_selected && m_season == season && m_ids == ids;
}

void CPlixSelectedMatches::Clear() {
    m_selected = false;
    m_season.clear();
    m_ids.clear();
    m_idSet.clear();
    m_read.clear();
    m_teamsRead.clear();
    m_shortNames.clear();
    m_allRead = false;
}

void CPlixSelectedMatches::Read(TTmID team) {
    if (m_allRead || (team.IsValid() && m_teamsRead.count(team.GetValue()))) return;
    const int ok = KorvexGuard([&] {
        ReadInto(m_season, m_ids, m_idSet, team.GetValue(), m_read, m_shortNames);
        return 1;
    });
    if (!ok) return;
    if (team.IsValid())
        m_teamsRead.insert(team.GetValue());
    else
        m_allRead = true;
}

std::vector<const CPlixSelectedMatches::SMatch*> CPlixSelectedMatches::InDateOrder(TTmID team) const {
    std::vector<const SMatch*> out;
    for (const auto& [id, m] : m_read)
        if (!team.IsValid() || m.Involves(team)) out.push_back(&m);
    std::sort(out.begin(), out.end(), [](const SMatch* a, const SMatch* b) {
        return a->rec.DATE != b->rec.DATE ? a->rec.DATE < b->rec.DATE : a->Id() < b->Id();
    });
    return out;
}

std::vector<const CPlixSelectedMatches::SMatch*> CPlixSelectedMatches::Matches() {
    Read(TTmID());
    return InDateOrder(TTmID());
}

std::vector<const CPlixSelectedMatches::SMatch*> CPlixSelectedMatches::TeamMatches(TTmID team) {
    if (!team.IsValid()) return {};
    Read(team);
    return InDateOrder(team);
}

const CPlixSelectedMatches::SMatch* CPlixSelectedMatches::Find(unsigned long compId) {
    if (!std::binary_search(m_idSet.begin(), m_idSet.end(), compId)) return nullptr;
    // A match not read yet is read alone: a report of one match reads that
    // match, not the season's.
    if (!m_allRead && !m_read.count(compId))
        KorvexGuard([&] {
            ReadInto(m_season, {compId}, {}, 0, m_read, m_shortNames);
            return 1;
        });
    const auto at = m_read.find(compId);
    return at == m_read.end() ? nullptr : &at->second;
}

int CPlixSelectedMatches::ReadMatch(unsigned long compId, SMatch& match) {
    return KorvexGuard([&] {
        std::map<unsigned long, SMatch> read;
        std::unordered_map<unsigned long, std::string> names;
        ReadInto(GKorvexSeasonDBClient::GetOpenSeasonName(), {compId}, {}, 0, read, names);
        if (read.empty()) return 0;
        match = std::move(read.begin()->second);
        return 1;
    });
}
