// The marks of a game worked out again from its plays after an edit takes
// plays away: who played the game and who is on court at its end.

#include <utility>
#include <vector>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/pbp/KorvexStatBatch.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/model/PlixPlayFacts.h"
#include "Volleyball/stats/PlixCompRec.h"

int CPlixPbpMediator::WorkOutMarks(CKorvexPeriod* game) {
    // A mark is a value given, not a count moved: taking back the play that
    // gave it cannot tell what the plays before it left there (a substitute
    // who had already played, a starter who had been subbed out). So the
    // game's marks start from nothing and its events and plays give them
    // again, in order, as Rebuild Stats gives them; nothing else they credit
    // is written. A step of the action that took the plays away.
    if (!game || game->GetPeriodNum() < 1 || CKorvexStatBatch::Active()) return 1;
    CKorvexStatBatch batch;
    batch.KeepOnlyZeroed();
    if (!batch.FromZero(GKorvexActiveCompClient::GetOpenCompIDValue(), {kPlixPlayedColumn, kPlixInGameColumn},
                        game->GetPeriodNum()))
        return 0;
    // Every object credited again keeps the credited state it had.
    IKorvexEditableObject::CFlagsKept flags(*game);
    std::vector<std::pair<IKorvexEditableObject*, int>> was;
    const auto credit = [&](IKorvexEditableObject& object) {
        was.emplace_back(&object, object.GetStatsSet());
        flags.KeepCleared(object);
        return object.SetStats(1);
    };
    for (CKorvexEvent* event = game->GetHeadEvent(); event; event = event->GetNextEvent()) {
        if (!credit(*event)) return 0;
        for (CKorvexSegment* play = event->GetHeadSegment(); play; play = play->GetNextSegment()) {
            // The end of a game or of the match marks no one; crediting it
            // again would tell the tweet bar or the match's status anew.
            const EPlixPlayCredit kind = PlixPlayFactsOf(play->GetPlayType()).credit;
            if (kind == EPlixPlayCredit::EndsGame || kind == EPlixPlayCredit::EndsMatch) continue;
            if (!credit(*play)) return 0;
        }
    }
    for (const auto& [object, flag] : was)
        if (object->GetStatsSet() != flag) object->SetStatsFlag(flag);
    // Zeroed with the game's marks, a finished match's sets are counted again.
    return batch.Write() && CountTeamSets() ? 1 : 0;
}

int CPlixPbpMediator::CountTeamSets() {
    CPlixCompRec finished;
    finished.SetAutoNumber(GKorvexActiveCompClient::GetOpenCompIDValue());
    return finished.UpdateTeamGamesPlayed();
}

int CPlixPbpMediator::UncountTeamSets() {
    // The count lives in game 1's rows of the team entries, where no play
    // of a later game reaches it.
    if (GKorvexActiveCompClient::IsCompFinished() || !GetDocument()) return 1;
    return WorkOutMarks(GetDocument()->GetCompetition()->GetHeadPeriod());
}
