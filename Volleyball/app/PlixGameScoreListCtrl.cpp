#include "Volleyball/app/PlixGameScoreListCtrl.h"

#include <QFocusEvent>
#include <algorithm>

#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/settings/KorvexRules.h"
#include "Korvex/core/webcast/KorvexWebCastClient.h"
#include "Platform/Format.h"

CPlixGameScoreListCtrl::CPlixGameScoreListCtrl(QWidget* parent) : CKorvexLineScoreListCtrl(parent) {}
CPlixGameScoreListCtrl::~CPlixGameScoreListCtrl() = default;

int CPlixGameScoreListCtrl::GetDisplayedPeriodCount() const {
    const int rule = GKorvexRulesClient::GetRules().GetIntRule("NumberOfPeriods", 5);
    const int games = GetPeriodCount();
    const int mode = GKorvexActiveCompClient::GetEntryMode();
    if (mode == 0 || mode == 1) return games;
    return std::max(games, rule);
}

std::string CPlixGameScoreListCtrl::GetExtraColumnText(TTmID team) const {
    // While a match is scored play by play, the game being played is won
    // by nobody yet, whoever leads it.
    const bool live = GKorvexActiveCompClient::GetEntryMode() >= 2 && !GKorvexActiveCompClient::IsCompFinished();
    const int open = GKorvexActiveCompClient::GetOpenPeriod();
    const unsigned long comp = GKorvexActiveCompClient::GetOpenCompIDValue();
    int won = 0;
    for (int g = 1; g <= GetPeriodCount(); ++g) {
        if (live && g >= open) break;
        CKorvexDBPeriodScoreRec score(comp, g);
        if (score.GetRecord() && score.GetWinTeam() == team) ++won;
    }
    return Format("%d", won);
}

CPlixPbpLineScoreListCtrl::CPlixPbpLineScoreListCtrl(QWidget* parent) : CPlixGameScoreListCtrl(parent) {
    SetUseImageList(1);
    SetHighlightCurrentPeriod(1);
}

CPlixPbpLineScoreListCtrl::~CPlixPbpLineScoreListCtrl() = default;

void CPlixPbpLineScoreListCtrl::SetActiveTeam(TPbpTeamID team) {
    const TTmID t(team);
    if (CKorvexWebCast* cast = GKorvexWebCast::GetWebCast())
        cast->SetOption("CurPoss", t == GActiveTeam::GetHomeTMID() ? "H" : "V");
    SetItemImage(kVisitorRow, t == GActiveTeam::GetVisitorTMID() ? 0 : 1);
    SetItemImage(kHomeRow, t == GActiveTeam::GetHomeTMID() ? 0 : 1);
    CKorvexLineScoreListCtrl::SetActiveTeam(team);
}

void CPlixPbpLineScoreListCtrl::UpdateStatsList() {
    CKorvexLineScoreListCtrl::UpdateStatsList();
    const QFontMetrics metrics(font());
    const int home = metrics.horizontalAdvance(QString::fromStdString(GActiveTeam::GetHomeTMID().GetAbbr()));
    const int visitor = metrics.horizontalAdvance(QString::fromStdString(GActiveTeam::GetVisitorTMID().GetAbbr()));
    SetColumnWidth(0, std::max(home, visitor) + 30);
    // Before any team was marked there is nothing to mark again.
    if (GetActiveTeam() != 0) SetActiveTeam(GetActiveTeam());
}

void CPlixPbpLineScoreListCtrl::focusInEvent(QFocusEvent* event) {
    CPlixGameScoreListCtrl::focusInEvent(event);
    // The scorer types into the panel, never into the line score.
    if (CKorvexPlaybyPlayMediator* med = GKorvexPlaybyPlayMediatorClient::GetMediator())
        if (auto* panel = dynamic_cast<QWidget*>(med->GetDialog())) panel->setFocus();
}
