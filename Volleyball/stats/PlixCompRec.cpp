#include "Volleyball/stats/PlixCompRec.h"

#include <algorithm>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Volleyball/stats/PlixConstants.h"
#include "Volleyball/stats/PlixDBPeriodTotRec.h"

namespace {

const char kPeriodTotals[] = "PERIODTOTALS";

// A referee or arena left empty is stored as one blank.
std::string NonEmpty(const std::string& text) { return text.empty() ? std::string(" ") : text; }

}  // namespace

int CPlixCompRec::GetFields(const CKorvexDBRow& rs) {
    if (!CKorvexDBCompRec::GetFields(rs)) return 0;
    TOURNID = rs.GetInt32("TOURNID");
    REFEREE1 = rs.GetString("REFEREE1");
    REFEREE2 = rs.GetString("REFEREE2");
    ARENA = rs.GetString("ARENA");
    return 1;
}

int CPlixCompRec::SetFields(CKorvexDBRow& rs) const {
    if (!CKorvexDBCompRec::SetFields(rs)) return 0;
    rs.Set("REFEREE1", NonEmpty(REFEREE1));
    rs.Set("REFEREE2", NonEmpty(REFEREE2));
    rs.Set("TOURNID", TOURNID);
    rs.Set("ARENA", NonEmpty(ARENA));
    return 1;
}

int CPlixCompRec::SetTournamentID(int id) {
    TOURNID = id;
    return SetRecord();
}

int CPlixCompRec::AddPeriodTotalRecs() {
    return KorvexWrite([this] {
        bool ok = true;
        for (int g = 1; g <= NUMPERIODS; ++g) {
            for (unsigned long team : {H_TMID, V_TMID}) {
                CPlixDBPeriodTotRec rec(GetAutoNumber(), team, g);
                if (!rec.GetRecord() && !rec.AddRecord()) ok = false;
            }
        }
        return ok;
    });
}

int CPlixCompRec::DeletePeriodTotalRecs() {
    return KorvexWrite([this] {
        bool ok = true;
        const int games = NUMPERIODS;
        for (int g = 1; g <= games; ++g) {
            for (unsigned long team : {H_TMID, V_TMID}) {
                CPlixDBPeriodTotRec rec(GetAutoNumber(), team, g);
                if (!rec.DeleteRecord()) ok = false;
            }
        }
        return ok;
    });
}

int CPlixCompRec::DeleteStats() {
    return KorvexWrite([this] {
        if (!CKorvexDBCompRec::DeleteStats()) return 0;
        // The match has no games left; a match whose row is gone has nothing
        // to save.
        if (GetRecord()) {
            NUMPERIODS = 0;
            if (!SetRecord()) return 0;
        }
        return GKorvexSeasonDBClient::DeleteStats(GetAutoNumber(), kPeriodTotals, 0);
    });
}

int CPlixCompRec::DeleteStatsBeyond(int game) {
    return KorvexWrite([this, game] {
        return CKorvexDBCompRec::DeleteStatsBeyond(game) &&
               GKorvexSeasonDBClient::DeleteStats(GetAutoNumber(), kPeriodTotals, game);
    });
}

int CPlixCompRec::CheckCompHasStatsBeyond(int game) {
    if (CKorvexDBCompRec::CheckCompHasStatsBeyond(game)) return 1;
    return GKorvexSeasonDBClient::CheckTableHasFiguresBeyond(GetAutoNumber(), kPeriodTotals, game) ? 1 : 0;
}

int CPlixCompRec::OneTeamsStatsDelete(unsigned long team) {
    return KorvexWrite([this, team] {
        return CKorvexDBCompRec::OneTeamsStatsDelete(team) &&
               GKorvexSeasonDBClient::DeleteTeamStats(GetAutoNumber(), team, kPeriodTotals);
    });
}

int CPlixCompRec::OneTeamsStatsMove(unsigned long a, unsigned long b) {
    return KorvexWrite([this, a, b] {
        // The season client names the new team first: team a's rows become b's.
        return CKorvexDBCompRec::OneTeamsStatsMove(a, b) &&
               GKorvexSeasonDBClient::UpdateTeamStats(GetAutoNumber(), b, a, kPeriodTotals);
    });
}

int CPlixCompRec::UpdatePlayedStat() { return UpdatePlayedStat2("SEASON", "PLAYED"); }

int CPlixCompRec::UpdateTeamGamesPlayed() {
    // Only a finished open match is recounted.
    if (GetAutoNumber() == 0 || GetAutoNumber() != GKorvexActiveCompClient::GetOpenCompIDValue()) return 1;
    if (!GetRecord()) return 0;
    if (!IsFinished()) return 1;

    int played = 0;
    for (int g = 1; g <= NUMPERIODS; ++g) {
        CKorvexDBPeriodScoreRec score(GetAutoNumber(), g);
        if (score.GetRecord() && (score.m_HomeScore > 0 || score.m_VisitorScore > 0)) ++played;
    }

    const CKorvexDBSeasonSingleStat reader("PLAYED", 0), writer("PLAYED", 1);
    const int openGame = GKorvexActiveCompClient::GetOpenPeriod();
    GKorvexActiveCompClient::SetOpenPeriod(1);
    const int done = KorvexWrite([&] {
        bool ok = true;
        for (unsigned long team : {H_TMID, V_TMID}) {
            TPlrID teamPlayer = TTmID(team).GetTeamPlayer();
            if (!teamPlayer.IsValid()) continue;  // nobody carries the team's games
            // The team player's sets played add up to the match's: its
            // rows of later games that a play credited to it (a team
            // reception error) marked played, and which must stay so for
            // that game's figures to count, are sets of the count.
            CKorvexStatement& later = GKorvexSeasonDBClient::GetDatabase()->Cached(
                "SELECT COALESCE(SUM(PLAYED), 0) FROM SEASON WHERE COMPID = ? AND PLRID = ? AND PERIODNUM <> 1");
            later.Bind(1, static_cast<int64_t>(GetAutoNumber())).Bind(2, static_cast<int64_t>(teamPlayer.GetValue()));
            const int64_t marked = later.Step() ? later.ColumnInt(0) : 0;
            later.Reset();
            const int64_t wanted = std::max<int64_t>(played - marked, 0);
            int64_t current = 0;
            reader.GetStat(teamPlayer, current);  // no row yet reads as 0
            if (current != wanted && !writer.SetStat(teamPlayer, static_cast<int>(wanted))) ok = false;
        }
        // The scores decide how many games there were: a match made for more
        // games (the match dialog's five) and over sooner (won 3-0, or a box
        // score finished early) has the games with a score, as its team
        // entries' sets do, unless a later game holds figures (a game begun
        // and left 0-0). In match-totals entry the figures all sit on game 1.
        // A score or a team's attack totals in a later game keep it too (a
        // game left 0-0 before one that was played).
        const bool laterFigures =
            played < NUMPERIODS &&
            ((ENTRYMODE != 0 && GKorvexSeasonDBClient::CheckTableHasStatsBeyond(GetAutoNumber(), "SEASON", played)) ||
             CheckCompHasStatsBeyond(played));
        if (ok && !laterFigures && played != NUMPERIODS && played != 0) {
            const int before = NUMPERIODS;
            NUMPERIODS = played;
            // The empty rows of the games that go go with them: a score row
            // keeps its game in the line score, which took a score there
            // that Season Results never counts.
            ok = SetRecord() != 0 && DeleteStatsBeyond(played) != 0;
            if (!ok) NUMPERIODS = before;  // the record stays as stored
        }
        return ok;
    });
    // Whatever game was open before (none included) is open again.
    GKorvexActiveCompClient::SetOpenPeriod(openGame);
    return done;
}

int CPlixCompRec::RecomputePeriodTotals() {
    // Each game's sums of the players' attacks per team; a SEASON row
    // belongs to the team of its player.
    CKorvexRecordSet rs(GKorvexSeasonDBClient::GetOpenSeasonName(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    rs.AddField("K", eSQLSum);
    rs.AddField("E", eSQLSum);
    rs.AddField("OA", eSQLSum);
    rs.AddField("TMID", eSQLFirst);
    rs.AddField("PERIODNUM", eSQLNone);
    rs.AddTable("", "SEASON");
    rs.AddTable("", "ROSTERS", "PLRID", "SEASON", "PLRID");
    rs.AddWhereCriteria(GetFilterString());
    rs.AddWhereCriteria(Format("%s IN ( %lu, %lu ) ", "TMID", H_TMID, V_TMID));
    rs.AddGroupByField("PERIODNUM");
    rs.AddGroupByField("TMID");
    if (!rs.OpenBuildString()) return 0;     // already shown
    if (rs.IsBOF() && rs.IsEOF()) return 0;  // no statistics: nothing to move

    const std::string team = rs.GetAggrName("TMID"), game = rs.GetAggrName("PERIODNUM");
    for (int g = 1; g <= NUMPERIODS; ++g) {
        for (unsigned long tm : {H_TMID, V_TMID}) {
            rs.MoveFirst();
            if (!rs.FindFirst(Format("[%s]=%lu AND [%s]=%d", team.c_str(), tm, game.c_str(), g)))
                continue;  // the team has no statistics in that game
            CPlixDBPeriodTotRec rec(GetAutoNumber(), tm, g);
            const bool exists = rec.GetRecord() != 0;
            rec.TEAM_KILLS = rs.GetFieldValueAsInt(rs.GetAggrName("K"));
            rec.TEAM_ERRORS = rs.GetFieldValueAsInt(rs.GetAggrName("E"));
            rec.TEAM_ATTEMPTS = rs.GetFieldValueAsInt(rs.GetAggrName("OA"));
            // A game entered player by player has no totals row yet: add it
            // rather than lose the game's totals.
            if (!(exists ? rec.SetRecord() : rec.AddRecord())) return 0;
        }
    }
    return 1;
}

int CPlixCompRec::MoveStatsToFirstPeriod() {
    return KorvexWrite([this] { return RecomputePeriodTotals() && CKorvexDBCompRec::MoveStatsToFirstPeriod(); });
}

int CPlixCompRec::GetGamesWon(TTmID team) {
    if (!team.IsValid()) return 0;
    if (GetAutoNumber() == 0) SetAutoNumber(GKorvexActiveCompClient::GetOpenCompIDValue());
    if (!GetRecord()) return 0;
    int won = 0;
    for (int g = 1; g <= NUMPERIODS; ++g) {
        CKorvexDBPeriodScoreRec score(GetAutoNumber(), g);
        if (score.GetRecord() && score.GetWinTeam() == team) ++won;
    }
    return won;
}

std::string CPlixCompRec::GetAggregateForField(const std::string& field) const {
    if (field == "STARTED") return std::string("SUM(IIF(PERIODNUM = 1 and STARTED>0, 1, 0)) AS ") + MatchesStartedAlias;
    // Whether a player is on court says nothing of a whole match. The pass
    // ratings are counts like the rest: they were set to 0, the ratings
    // typed game by game lost while the receptions they rate stayed.
    if (field == "INGAME") return "0";
    return CKorvexDBCompRec::GetAggregateForField(field);
}
