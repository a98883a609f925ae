#include "Volleyball/model/PlixEntryRules.h"

#include "Korvex/core/pbp/KorvexEvent.h"
#include "Volleyball/model/PlixPlayFacts.h"

EPlixPlacement PlixPlacementOf(int playType, const SPlixCurrentEvent& current, bool editMode) {
    const SPlixPlayFacts& facts = PlixPlayFactsOf(playType);
    switch (facts.entry) {
        case EPlixEntry::SubOrStarter:
            return EPlixPlacement::kSubOrStarterEvent;
        case EPlixEntry::JoinsOpenRally:
            // A point or side out only scores in a rally: never in a
            // time-out, card, switch, substitution or lineup event.
            if (editMode) return EPlixPlacement::kAfterSelectedPlay;
            return current.exists && current.isRally && current.openForPlays ? EPlixPlacement::kCurrentEvent
                                                                             : EPlixPlacement::kNewEvent;
        case EPlixEntry::OpensEvent:
            return EPlixPlacement::kNewEvent;
        case EPlixEntry::JoinsOrOpensEvent: {
            // With nothing to join (before the first event, after a lineup,
            // time-out, card, switch, substitution or the end of a game) a
            // rally play opens a rally, where it counts as a rally play.
            const bool joins =
                current.exists && (facts.eventKind == eEventRally ? current.isRally : current.kind == facts.eventKind);
            return joins ? EPlixPlacement::kCurrentEvent : EPlixPlacement::kNewEvent;
        }
        case EPlixEntry::JoinsPreparedEvent:
            break;
    }
    return EPlixPlacement::kCurrentEvent;
}

void PlixNoteSubstitution(std::unordered_map<unsigned long, unsigned long>& quickSubs, TPlrID in, TPlrID out) {
    quickSubs[out.GetValue()] = in.GetValue();
    bool offered = quickSubs.count(in.GetValue()) == 0;
    for (const auto& [key, value] : quickSubs)
        if (key != out.GetValue() && value == in.GetValue()) offered = true;
    if (offered) quickSubs[in.GetValue()] = out.GetValue();
}

EPlixEmptyGame PlixEmptyGameStep(bool hasGame, bool gameHasEvents, bool gameBefore) {
    if (!hasGame) return EPlixEmptyGame::kStop;
    if (gameHasEvents) return EPlixEmptyGame::kGoOn;
    return gameBefore ? EPlixEmptyGame::kAsk : EPlixEmptyGame::kStop;
}

TTmID PlixMatchWinner(int homeGames, int visitorGames, TTmID home, TTmID visitor) {
    if (homeGames == visitorGames) return TTmID();
    return homeGames > visitorGames ? home : visitor;
}

SPlixEditFollowUp PlixEditFollowUp(int playType, bool firstInEvent, TTmID playTeam, TTmID eventTeam,
                                   bool playTeamActive) {
    SPlixEditFollowUp out;
    out.eventTeamFollowsPlay = PlixStartsRally(playType, firstInEvent) && playTeam != eventTeam;
    out.cardOnOtherTeam = PlixPlayFactsOf(playType).eventKind == eEventCard && !playTeamActive;
    return out;
}
