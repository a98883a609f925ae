/*
 * Binds both Print In Game command ids to a modal report-selection dialog that is given this
 * view's match document, and runs the Balance sheet for the whole match. The roster controller
 * sets each player row's image in the team's statistics list to the quick-player slot (1 to 3)
 * that player holds in the play-by-play mediator, choosing home or visitor slots by the list's
 * team, or to 0.
 */
#include "Volleyball/app/PlixView.h"

#include "Korvex/core/records/KorvexActiveComp.h"
#include "Volleyball/app/PlixDlgBalance.h"
#include "Volleyball/app/PlixDlgPrintSelect.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/model/PlixPbpMediator.h"

CPlixView::CPlixView(int formId, QWidget* parent) : CKorvexView(parent) {
    SetWndResource(formId);
    // Print In Game: menu item, Ctrl+I, and the second id the map holds.
    for (int id : {ID_FILE_PRINT_IN_GAME, ID_FILE_PRINT_IN_GAME_2})
        m_commands.OnCommand(id, [this] { OnPrintInGame(); });
}

CPlixView::~CPlixView() = default;

void CPlixView::OnPrintInGame() {
    CPlixDlgPrintSelect dlg(nullptr);
    dlg.GetModel().SetMatchDocument(GetDocument());
    dlg.exec();
}

// The play-by-play screen shows the whole match.
void CPlixView::OnBalance() { PlixRunBalanceSheet(0, true); }

void CPlixRosterController::ShowQuickPlayerImages() {
    CKorvexStatisticsList* list = GetPlayerList();
    if (!list) return;
    auto* med = dynamic_cast<CPlixPbpMediator*>(GKorvexPlaybyPlayMediatorClient::GetMediator());
    const bool home = GetTMID() == GActiveTeam::GetHomeTMID();
    TPlrID quick[3];
    if (med) {
        quick[0] = home ? med->GetHomeQuickPlayer1() : med->GetVisitorQuickPlayer1();
        quick[1] = home ? med->GetHomeQuickPlayer2() : med->GetVisitorQuickPlayer2();
        quick[2] = home ? med->GetHomeQuickPlayer3() : med->GetVisitorQuickPlayer3();
    }
    for (int row = 0; row < list->GetItemCount(); ++row) {
        const TPlrID player(list->GetItemData(row));
        int image = 0;
        // A row with a blank trimmed jersey number keeps image 0; otherwise the first matching
        // valid slot wins, so a player in slots 1 and 3 shows 1.
        if (!player.GetTrimmedJerseyNumber().empty())
            for (int q = 0; q < 3 && image == 0; ++q)
                if (quick[q].IsValid() && quick[q] == player) image = q + 1;
        list->SetItemImage(row, image);
    }
}
