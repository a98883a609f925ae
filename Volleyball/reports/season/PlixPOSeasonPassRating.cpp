#include "Volleyball/reports/season/PlixPOSeasonPassRating.h"

#include <cstdint>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Volleyball/reports/PlixPassRatingColumns.h"
#include "Volleyball/reports/season/PlixOwnMatches.h"
#include "Volleyball/stats/PlixStatFormulas.h"

CPlixPOSeasonPassRating::CPlixPOSeasonPassRating(int reportId) : CPlixPrintOut(reportId) {}

CPlixPOSeasonPassRating::~CPlixPOSeasonPassRating() = default;

int CPlixPOSeasonPassRating::ExportFile(int mode, TTmID team) {
    return RunExport(mode, team, static_cast<int>(team.GetValue()), -1, [&] {
        BuildColumns();
        PrintTable();
    });
}

void CPlixPOSeasonPassRating::BuildColumns() {
    m_columns.RemoveAll();
    PlixBuildPassRatingColumns(m_columns, GetShowSetsRule(), EPlixPassRows::MatchSums);
}

void CPlixPOSeasonPassRating::PrintTable() {
    const std::string common = GKorvexNameGenerator::GetCommonKorvexAppPath();
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    const unsigned long team = GetTeam().GetValue();
    CKorvexRecordSet players(GetSelSeason(), common), totals(GetSelSeason(), common), opponents(GetSelSeason(), common);
    // A player's roster values are the same in each of the player's rows:
    // read as they stand, not copied row by row as the group's first (the
    // totals rows' label covers them).
    for (int i = 0; i < m_columns.GetSize(); ++i) {
        const SKorvexPOColumn& c = m_columns.GetAt(i);
        if (c.field == "NUMBER" || c.field == "LASTNAME")
            players.AddField(c.field, eSQLNone, "ROSTERS." + c.field);
        else if (c.field == PlixStatKey::NameLastFirst)
            players.AddField(c.field, eSQLNone, "(ROSTERS.LASTNAME + ', ' + ROSTERS.FIRSTNAME)");
        else
            players.AddField(c.field, c.aggregate, c.formula, c.decimals > 0 ? Format("%%.%df", c.decimals) : "");
    }
    // One row a player's match: its receptions counted game by game are kept.
    players.AddTableMatchSums(db);
    players.AddTable(db, "ROSTERS", "PLRID", "SEASON", "PLRID");
    totals = players;
    opponents = players;
    const std::string playerId = Format("%s.%s", "ROSTERS", "PLRID");
    players.AddField(playerId, eSQLNone);
    // Which the team's matches are; read with their scores only when one is
    // being played.
    const STeamMatches matches = TeamMatchList(GetTeam());
    const bool underWay = matches.underWay;
    const std::string& teamMatches = matches.list;
    // The team's players have rows in its matches only: their rows are read
    // by the team's selected matches, not the whole selection (a list as
    // long as the season's, translated and prepared again whenever the
    // statement has left the cache during the print run).
    players.AddWhereCriteria(PlixOwnMatchesCriterion(*this, teamMatches), 1);
    totals.AddWhereCriteria(PlixOwnMatchesCriterion(*this, teamMatches), 1);
    // The opponents are the other players of the team's own matches.
    opponents.AddWhereCriteria(Format("%s.%s in (%s)", "SEASON", "COMPID", teamMatches.c_str()), 1);
    // The team bound, not written.
    players.AddWhereCriteria("TMID", "=", static_cast<double>(team), 1, 0);
    totals.AddWhereCriteria("TMID", "=", static_cast<double>(team), 1, 0);
    opponents.AddWhereCriteria("TMID", "<>", static_cast<double>(team), 1, 0);
    players.AddGroupByField("PLRID", "ROSTERS");
    players.AddOrderByField("NUMBER", 1);
    players.OpenBuildString();
    totals.OpenBuildString();
    opponents.OpenBuildString();
    if (GetSetsPlayed() == 0) LoadTeamSets(players, playerId, underWay);
    const int position = m_columns.GetColumnIndexFromString("PLAYED", 0);
    DrawTableStart(m_columns, 0, "95%", 0, 0);
    DrawTable(m_columns, players, 0, "", -1);
    AddHorizontalRule(m_columns.GetPrintableColumns(), 1, 1, 0);
    DrawTable(m_columns, totals, 1, "<b>Team Totals:</b>", position);
    DrawTable(m_columns, opponents, 1, "<b>Opp  Totals:</b>", position);
    EndTable();
}

void CPlixPOSeasonPassRating::LoadTeamSets(CKorvexRecordSet& players, const std::string& playerId, bool underWay) {
    // The team's sets are its team player's games of the team's finished
    // matches and the games begun of one being played. With none under way
    // those are the team player's games of the selected matches, already
    // summed in its row among the players' (it has rows in its team's
    // matches only).
    if (underWay) {
        LoadTeamSetsPlayed();
        return;
    }
    const int64_t teamPlayer = static_cast<int64_t>(GetTeam().GetTeamPlayer().GetValue());
    for (; !players.IsEOF(); players.MoveNext())
        if (players.GetFieldValueAsInt(playerId) == teamPlayer) {
            SetSetsPlayed(static_cast<int>(players.GetFieldValueAsInt("PLAYED")));
            break;
        }
    players.MoveFirst();
}
