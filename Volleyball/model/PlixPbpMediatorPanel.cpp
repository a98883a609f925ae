// What the play-entry panel asks of the mediator, and the panel's quick
// players reached through the mediator.

#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixPbpMediator.h"

int CPlixPbpMediator::IsRallyScoring() const {
    CKorvexPeriod* game = GetCurrentPeriod();
    auto* last = game ? dynamic_cast<CPlixEvent*>(game->GetTailEvent()) : nullptr;
    return last && last->IsRallyScoring() ? 1 : 0;
}

int CPlixPbpMediator::CurrentEventHasSubs() const {
    CKorvexEvent* event = GetCurrentEvent();
    return event && event->HasSubs() ? 1 : 0;
}

void CPlixPbpMediator::ShowPlayer(TPlrID player) {
    if (IPlixPlayEntryPanel* panel = PlixPanel()) panel->ShowPlayer(player);
}

#define PLIX_QUICK_PLAYER(Name)                                                 \
    TPlrID CPlixPbpMediator::Get##Name() const {                                \
        IPlixPlayEntryPanel* panel = PlixPanel();                               \
        return panel ? panel->Get##Name() : TPlrID();                           \
    }                                                                           \
    void CPlixPbpMediator::Set##Name(TPlrID player) {                           \
        if (IPlixPlayEntryPanel* panel = PlixPanel()) panel->Set##Name(player); \
    }

PLIX_QUICK_PLAYER(HomeQuickPlayer1)
PLIX_QUICK_PLAYER(HomeQuickPlayer2)
PLIX_QUICK_PLAYER(HomeQuickPlayer3)
PLIX_QUICK_PLAYER(VisitorQuickPlayer1)
PLIX_QUICK_PLAYER(VisitorQuickPlayer2)
PLIX_QUICK_PLAYER(VisitorQuickPlayer3)

#undef PLIX_QUICK_PLAYER

void CPlixPbpMediator::SetStartWithAttacker(int attacker) {
    if (IPlixPlayEntryPanel* panel = PlixPanel()) panel->SetStartWithAttacker(attacker);
}
