#include "Volleyball/reports/PlixSelectedMatches.h"

#include <algorithm>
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

// Every selected match; or a team's matches, found by the team's indexes
// and kept when selected: a report of one team (or one match, with its
// teams' records) reads that team's matches, not every selected one, so
// that a season's print run grows with its matches, not their square.
const char kMatchesSql[] =
    "SELECT c.COMPID AS PLIX_ID, c.*, h.TEAMSHORT AS PLIX_H_SHORT, v.TEAMSHORT AS PLIX_V_SHORT FROM COMPETITIONS c "
    "LEFT JOIN TEAMS h ON h.TMID = c.H_TMID LEFT JOIN TEAMS v ON v.TMID = c.V_TMID "
    "WHERE c.COMPID IN (SELECT value FROM json_each(?1))";
const char kTeamMatchesSql[] =
    "SELECT c.COMPID AS PLIX_ID, c.*, h.TEAMSHORT AS PLIX_H_SHORT, v.TEAMSHORT AS PLIX_V_SHORT FROM COMPETITIONS c "
    "LEFT JOIN TEAMS h ON h.TMID = c.H_TMID LEFT JOIN TEAMS v ON v.TMID = c.V_TMID "
    "WHERE c.H_TMID = ?1 OR c.V_TMID = ?1";
const char kScoresSql[] =
    "SELECT COMPID, TMID, PERIODNUM, SCORE FROM PERIODS WHERE COMPID IN (SELECT value FROM json_each(?)) "
    "ORDER BY COMPID, PERIODNUM, TMID";
// One match, as a report of one match reads it: found by its key, without
// a list to take apart.
const char kMatchSql[] =
    "SELECT c.COMPID AS PLIX_ID, c.*, h.TEAMSHORT AS PLIX_H_SHORT, v.TEAMSHORT AS PLIX_V_SHORT FROM COMPETITIONS c "
    "LEFT JOIN TEAMS h ON h.TMID = c.H_TMID LEFT JOIN TEAMS v ON v.TMID = c.V_TMID "
    "WHERE c.COMPID = ?1";
const char kMatchScoresSql[] =
    "SELECT COMPID, TMID, PERIODNUM, SCORE FROM PERIODS WHERE COMPID = ? ORDER BY PERIODNUM, TMID";

// Reads the matches of the ids (those of the team, when one is given) that
// are not in read yet, with their scores, into read; throws on a database
// failure (nothing is kept then).
void ReadInto(const std::string& season, const std::vector<unsigned long>& ids, const std::set<unsigned long>& idSet,
              unsigned long team, std::map<unsigned long, CPlixSelectedMatches::SMatch>& read) {
    if (ids.empty()) return;
    CKorvexDatabase& db = GKorvexSeasonDBClient::RequireDatabase();
    const SPlixForfeitRules rules = PlixLoadForfeitRules(season);
    std::map<unsigned long, CPlixSelectedMatches::SMatch> fresh;
    {
        const bool one = !team && ids.size() == 1;
        CKorvexStatement& st = db.Cached(team ? kTeamMatchesSql : (one ? kMatchSql : kMatchesSql));
        if (team)
            st.Bind(1, static_cast<int64_t>(team));
        else if (one)
            st.Bind(1, static_cast<int64_t>(ids[0]));
        else
            st.Bind(1, IdArray(ids));
        while (st.Step()) {
            const unsigned long id = static_cast<unsigned long>(st.ColumnInt(0));
            if (read.count(id) || (team && !idSet.count(id))) continue;
            CKorvexDBRow row;
            for (int i = 0; i < st.ColumnCount(); ++i) row.Set(st.ColumnName(i), st.Column(i));
            CPlixSelectedMatches::SMatch m;
            m.rec.GetFields(row);
            m.homeShort = row.GetString("PLIX_H_SHORT");
            m.visitorShort = row.GetString("PLIX_V_SHORT");
            m.rules = rules;
            fresh.emplace(m.Id(), std::move(m));
        }
        st.Reset();
    }
    if (fresh.empty()) return;
    std::vector<unsigned long> freshIds;
    for (const auto& [id, m] : fresh) freshIds.push_back(id);
    CKorvexStatement& st = db.Cached(freshIds.size() == 1 ? kMatchScoresSql : kScoresSql);
    if (freshIds.size() == 1)
        st.Bind(1, static_cast<int64_t>(freshIds[0]));
    else
        st.Bind(1, IdArray(freshIds));
    while (st.Step()) {
        const auto at = fresh.find(static_cast<unsigned long>(st.ColumnInt(0)));
        if (at == fresh.end()) continue;
        CPlixSelectedMatches::SGameScore s;
        s.team = static_cast<unsigned long>(st.ColumnInt(1));
        s.game = static_cast<int>(std::clamp<int64_t>(st.ColumnInt(2), -1, 1000));
        s.score = st.ColumnInt(3);
        at->second.scores.push_back(s);
    }
    st.Reset();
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
    // of games that have a row of either team, won by the higher score; in
    // a match in progress only its finished games.
    int home = 0, visitor = 0;
    bool any = false;
    for (int g = 1; g <= rec.NUMPERIODS; ++g) {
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
        if (!found || !Counts(g, h, v)) continue;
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
    m_idSet.insert(ids.begin(), ids.end());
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
    m_allRead = false;
}

void CPlixSelectedMatches::Read(TTmID team) {
    if (m_allRead || (team.IsValid() && m_teamsRead.count(team.GetValue()))) return;
    const int ok = KorvexGuard([&] {
        ReadInto(m_season, m_ids, m_idSet, team.GetValue(), m_read);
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
    if (!m_idSet.count(compId)) return nullptr;
    // A match not read yet is read alone: a report of one match reads that
    // match, not the season's.
    if (!m_allRead && !m_read.count(compId))
        KorvexGuard([&] {
            ReadInto(m_season, {compId}, {}, 0, m_read);
            return 1;
        });
    const auto at = m_read.find(compId);
    return at == m_read.end() ? nullptr : &at->second;
}

int CPlixSelectedMatches::ReadMatch(unsigned long compId, SMatch& match) {
    return KorvexGuard([&] {
        std::map<unsigned long, SMatch> read;
        ReadInto(GKorvexSeasonDBClient::GetOpenSeasonName(), {compId}, {}, 0, read);
        if (read.empty()) return 0;
        match = std::move(read.begin()->second);
        return 1;
    });
}
