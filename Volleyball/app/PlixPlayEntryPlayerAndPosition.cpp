#include "Volleyball/app/PlixPlayEntryPlayerAndPosition.h"

#include "Korvex/gui/KorvexPlayEntryDialog.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/model/PlixPlayFacts.h"

namespace {

constexpr int kPositions = 6;

// The position the text names, 1 to 6; 0 for anything else.
int PositionOf(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= kPositions ? n : 0;
}

}  // namespace

CPlixPlayEntryPlayerAndPosition::CPlixPlayEntryPlayerAndPosition(int id, QWidget* parent)
    : CKorvexPlayEntryPlayer(id, parent) {}

void CPlixPlayEntryPlayerAndPosition::SwitchState(int type, int sub) {
    // For substitutions and starters the player going out (or the
    // position) belongs to the same team as the player coming in.
    SetOffense(type == PlixPlay::kSubOrStarter);
    m_positionMode = sub == PlixPlay::kSubStarter ? 1 : 0;
    CKorvexPlayEntryPlayer::SwitchState(type, sub);
    if (!m_positionMode) return;
    auto* mediator = dynamic_cast<CPlixPbpMediator*>(CKorvexPlayEntryDialog::GetMediator());
    const int open = mediator ? mediator->GetOpenRotationPosition(GetTeamID()) : 0;
    ShowPlayer(TPlrID(static_cast<unsigned long>(open)), 1);
}

int CPlixPlayEntryPlayerAndPosition::ShowPlayer(const TPlrID& player, int flag) {
    if (m_positionMode && player.GetValue() < kPositions) {
        ShowPosition(static_cast<int>(player.GetValue()));
        return 1;
    }
    return CKorvexPlayEntryPlayer::ShowPlayer(player, flag);
}

void CPlixPlayEntryPlayerAndPosition::ShowPosition(int n) {
    if (!m_positionMode) return;
    // No player stands behind a position: the name stays empty.
    CKorvexPlayEntryPlayer::EmptyItem();
    setText(QString::number(n + 1));
    if (CKorvexPlayEntryDialog* dialog = GetDialog()) dialog->CheckPlayFinished();
}

TPlrID CPlixPlayEntryPlayerAndPosition::GetPlayerID(int flag) const {
    if (!m_positionMode) return CKorvexPlayEntryPlayer::GetPlayerID(flag);
    // Enter stays disabled unless the text is a position 1 to 6, so no
    // other value reaches a lineup.
    return TPlrID(static_cast<unsigned long>(text().trimmed().toInt() - 1));
}

void CPlixPlayEntryPlayerAndPosition::ShowCurrentPlayer() {
    if (!m_positionMode) {
        CKorvexPlayEntryPlayer::ShowCurrentPlayer();
        return;
    }
    if (CKorvexPlayEntryDialog* dialog = GetDialog()) dialog->CheckPlayFinished();
}

bool CPlixPlayEntryPlayerAndPosition::HoldsEntry() const {
    return m_positionMode ? PositionOf(text()) != 0 : CKorvexPlayEntryPlayer::HoldsEntry();
}
