/*
 * Reads each game's final score from its play-by-play and from the season's PERIODS rows, and uses
 * the two to place rally-scoring switches or to ask before Rebuild Stats. PlixKeepStoredScores
 * puts the match's teams into GActiveTeam through CTeamsAtTable and recomputes each game's running
 * states. It then compares ScoreOf with the stored score and tries PlaceSwitch with each scoring,
 * keeping or taking back the switch with RemoveSwitch. PlixAskBeforeRescoring reads the stored
 * scores inside KorvexGuard, compares them with PlixScoresOfPlays and lists each difference
 * through ScoreText, which names the teams GActiveTeam holds when it runs.
 */
#include "Volleyball/exchange/PlixPlayedScores.h"

#include <algorithm>
#include <string>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Volleyball/model/GIPRec.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixGame.h"
#include "Volleyball/model/PlixRules.h"
#include "Volleyball/model/PlixSegment.h"

namespace {

// GActiveTeam holds a match's teams while a match that is not the open one
// is scored (the rally winner is the other team of the match), and is put
// back afterwards.
class CTeamsAtTable {
public:
    // Saves all three GActiveTeam ids before SetTeams replaces home and visitor. The destructor
    // restores the two teams first and the active team after them. Copying is deleted so the
    // restore runs exactly once per scope.
    CTeamsAtTable(TTmID home, TTmID visitor)
        : m_home(GActiveTeam::GetHomeTMID()),
          m_visitor(GActiveTeam::GetVisitorTMID()),
          m_active(GActiveTeam::GetActiveTMID()) {
        GActiveTeam::SetTeams(home, visitor);
    }
    ~CTeamsAtTable() {
        GActiveTeam::SetTeams(m_home, m_visitor);
        GActiveTeam::SetActiveTeam(m_active);
    }
    CTeamsAtTable(const CTeamsAtTable&) = delete;
    CTeamsAtTable& operator=(const CTeamsAtTable&) = delete;

private:
    TTmID m_home, m_visitor, m_active;
};

// The score a game ends with, as its last event writes it to the season.
SPlixGameScore ScoreOf(const CKorvexPeriod& game) {
    // No tail, or a tail that is not a CPlixEvent, gives 0 to 0. When the last event has a rally
    // winner, its state is worked out from that rally with ComputeGIP; otherwise the state
    // recorded on the event is read.
    const auto* last = dynamic_cast<const CPlixEvent*>(game.GetTailEvent());
    if (!last) return {};
    GIPRec state;
    if (last->GetRallyWinner().IsValid())
        last->ComputeGIP(state);
    else
        last->GetGIPRec(state);
    return {state.m_nHomePoints, state.m_nVisitorPoints};
}

// A switch to the scoring placed before the game's first rally; null when
// it could not be placed (nothing changed then).
CPlixEvent* PlaceSwitch(CKorvexPeriod& game, const SPlixGameStart& start, bool rally) {
    // The switch is credited to the first rally's team. If the event refuses the play, both are
    // deleted. Once the play is in the event, only the event is deleted when the game refuses it.
    // The event goes after start.lastLineup, so it sits between the starting lineups and the first
    // rally.
    const TTmID team(start.firstRally->GetTeamid());
    auto* play = new CPlixSegment(team, CPlixSegment::kRallyScoringSwitch,
                                  rally ? CPlixSegment::kSubRallyScoringOn : CPlixSegment::kSubRallyScoringOff);
    auto* event = new CPlixEvent(eEventRallyScoring, team);
    if (!event->AddObject(play, nullptr)) {
        delete play;
        delete event;
        return nullptr;
    }
    if (!game.AddObject(event, start.lastLineup)) {
        delete event;
        return nullptr;
    }
    // Credited as the plays around it are, so that a rebuild or a removal
    // treats it as the scorer's own switch.
    event->SetStatsFlag(start.firstRally->GetStatsSet());
    play->SetStatsFlag(start.firstRally->GetStatsSet());
    return event;
}

// The deletion's result is ignored; each caller recomputes the game right after.
void RemoveSwitch(CKorvexPeriod& game, CPlixEvent* event) { (void)game.DeleteObject(event); }

std::string ScoreText(const SPlixGameScore& s) {
    // Visitor first: visitor 21 and home 25 read as "<visitor> 21, <home> 25".
    return Format("%s %d, %s %d", GActiveTeam::GetVisitorTMID().GetName().c_str(), s.visitor,
                  GActiveTeam::GetHomeTMID().GetName().c_str(), s.home);
}

}  // namespace

// Nothing is recomputed here, so the events' states must already be current. If a game number
// repeats, the later game's score wins.
TPlixScoresByGame PlixScoresOfPlays(const CKorvexCompetition& match) {
    TPlixScoresByGame scores;
    for (const CKorvexPeriod* game = match.GetHeadPeriod(); game; game = game->GetNextPeriod())
        scores[game->GetPeriodNum()] = ScoreOf(*game);
    return scores;
}

TPlixScoresByGame PlixStoredScores(unsigned long compId, TTmID home, TTmID visitor) {
    TPlixScoresByGame scores;
    // Columns are 0 TMID, 1 PERIODNUM and 2 SCORE; binds are 1-based. Each row fills one side of
    // its game's entry, so a game with only one team's row keeps 0 for the other side.
    CKorvexStatement st(GKorvexSeasonDBClient::RequireDatabase(),
                        "SELECT TMID, PERIODNUM, SCORE FROM PERIODS WHERE COMPID = ? AND TMID IN (?, ?)");
    st.Bind(1, static_cast<int64_t>(compId))
        .Bind(2, static_cast<int64_t>(home.GetValue()))
        .Bind(3, static_cast<int64_t>(visitor.GetValue()));
    while (st.Step()) {
        SPlixGameScore& s = scores[static_cast<int>(st.ColumnInt(1))];
        (st.ColumnInt(0) == static_cast<int64_t>(home.GetValue()) ? s.home : s.visitor) =
            static_cast<int>(st.ColumnInt(2));
    }
    return scores;
}

std::vector<int> PlixKeepStoredScores(CKorvexCompetition& match, TTmID home, TTmID visitor,
                                      const TPlixScoresByGame& stored) {
    // Held for the whole loop so that RecomputeGIP and ScoreOf read rallies against this match's
    // teams. The previous teams come back on return.
    CTeamsAtTable teams(home, visitor);
    std::vector<int> notKept;
    for (CKorvexPeriod* game = match.GetHeadPeriod(); game; game = game->GetNextPeriod()) {
        const int number = game->GetPeriodNum();
        const auto want = stored.find(number);
        // The start is read before the recompute. Games with no stored score, with no first rally,
        // or already matching are neither changed nor reported.
        const SPlixGameStart start = PlixGameStartOf(*game);
        game->RecomputeGIP();
        if (want == stored.end() || !start.firstRally || ScoreOf(*game) == want->second) continue;
        // Tried with each scoring said outright (the rules the season gives
        // the game first): a switch stays only where the rules would read
        // the game otherwise.
        bool kept = false;
        // A game that already has a switch is not tried, and it is reported. Trace with a season
        // starting in rally scoring: the rally-on switch is placed, the score still differs, and
        // it is removed. The side-out switch then gives the stored score, and the loop breaks with
        // it left in place. If the season's own scoring, stated outright, gives the stored score,
        // that switch is removed again but the game still counts as kept.
        if (!start.switched) {
            const bool seasons = GPlixRulesClient::StartsInRallyOnceOpened(number);
            for (bool rally : {seasons, !seasons}) {
                CPlixEvent* placed = PlaceSwitch(*game, start, rally);
                // A failed placement leaves the game unchanged and ends the tries. kept is false
                // at that point, because any earlier success would already have broken out.
                if (!placed) break;
                game->RecomputeGIP();
                kept = ScoreOf(*game) == want->second;
                if (kept && rally != seasons) break;
                RemoveSwitch(*game, placed);
                game->RecomputeGIP();
                if (kept) break;
            }
        }
        if (!kept) notKept.push_back(number);
    }
    return notKept;
}

int PlixAskBeforeRescoring(const CKorvexCompetition& match) {
    const TTmID home = GActiveTeam::GetHomeTMID(), visitor = GActiveTeam::GetVisitorTMID();
    TPlixScoresByGame stored;
    const int read = KorvexGuard([&] {
        stored = PlixStoredScores(match.GetCOMPID(), home, visitor);
        return 1;
    });
    // A 0 from the guard stops the rebuild without asking the user.
    if (!read) return 0;
    std::string changes;
    for (const auto& [game, played] : PlixScoresOfPlays(match)) {
        const auto held = stored.find(game);
        if (held == stored.end() || held->second == played) continue;
        changes +=
            Format("\n- game %d: %s in place of %s", game, ScoreText(played).c_str(), ScoreText(held->second).c_str());
    }
    if (changes.empty()) return 1;
    const std::string text =
        "Rebuilding the statistics from the play-by-play changes the score of a game that the season holds "
        "(the plays read under this season's rules give another score):" +
        changes + "\n\nRebuild the statistics anyway?";
    // Only an explicit Yes returns 1; closing the box or pressing the default No returns 0.
    return GetUIService().MessageBox(text, "Rebuild Stats", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES;
}
