/*
 * Line-score controls for a match's games, built on CKorvexLineScoreListCtrl. The box-score
 * control takes a score only when CheckEntryMode allows it and the current cell is a game's
 * column. Typed text reaches SetEditCell through the delegate's callback, and steps arrive through
 * IncrementTeamScore. Each change goes through Refresh, which updates the list and selects the
 * same cell again. The games-won column comes from PlixGamesWon, which reads each game's period
 * score record. The play-by-play subclass turns editing off, marks the serving team with row
 * images and passes the keyboard focus to the mediator's dialog.
 */
#include "Volleyball/app/PlixGameScoreListCtrl.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <algorithm>

#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/pbp/KorvexWebCastClient.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/settings/KorvexRules.h"
#include "Platform/Format.h"
#include "Volleyball/app/PlixDigitsDelegate.h"
#include "Volleyball/stats/PlixBoxGridLogic.h"

CPlixGameScoreListCtrl::CPlixGameScoreListCtrl(QWidget* parent) : CKorvexLineScoreListCtrl(parent) {
    // The delegate's callback hands the committed editor text to SetEditCell, which checks and
    // stores it.
    setItemDelegate(new CPlixDigitsDelegate(this, [this](const std::string& text) { SetEditCell(text); }));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
}
CPlixGameScoreListCtrl::~CPlixGameScoreListCtrl() = default;

int CPlixGameScoreListCtrl::GetDisplayedPeriodCount() const {
    const int rule = GKorvexRulesClient::GetRules().GetIntRule("NumberOfPeriods", 5);
    const int games = GetPeriodCount();
    const int mode = GKorvexActiveCompClient::GetEntryMode();
    // Box-score entry (modes 0 and 1) shows only the games the match holds.
    if (mode == 0 || mode == 1) return games;
    // A match has at most five games (the rules offer three or five); a game
    // count typed into the rules file by hand ("NumberOfPeriods=10000") would
    // otherwise build a column for each, and the match would take minutes to
    // open, or never open.
    constexpr int kMostGames = 5;
    // Example: a rule of 3 with 4 games stored shows 4 columns; a hand-typed 10000 with 2 games
    // shows max(2, 5) = 5.
    return std::max(games, std::min(rule, kMostGames));
}

int PlixGamesWon(TTmID team, int games) {
    // While a match is scored play by play, the game being played is won
    // by nobody yet, whoever leads it; once its end is entered it is won.
    const bool live = GKorvexActiveCompClient::GetEntryMode() >= 2 && !GKorvexActiveCompClient::IsCompFinished();
    // open starts as the game being played; if the mediator's current period is that game and its
    // last event ends it, open moves past it so the game counts as decided.
    int open = GKorvexActiveCompClient::GetOpenPeriod();
    if (CKorvexPlaybyPlayMediator* med = GKorvexPlaybyPlayMediatorClient::GetMediator())
        if (CKorvexPeriod* game = med->GetCurrentPeriod(); game && game->GetPeriodNum() == open)
            if (CKorvexEvent* last = game->GetTailEvent(); last && last->IsEndOfPeriod()) ++open;
    const unsigned long comp = GKorvexActiveCompClient::GetOpenCompIDValue();
    int won = 0;
    for (int g = 1; g <= games; ++g) {
        // While live, games from open on are skipped; e.g. open 3 with game 3's end entered
        // becomes 4, so games 1 to 3 are counted.
        if (live && g >= open) break;
        CKorvexDBPeriodScoreRec score(comp, g);
        // A game counts only if its score record is found and names this team as winner; a game
        // without a record counts for nobody.
        if (score.GetRecord() && score.GetWinTeam() == team) ++won;
    }
    return won;
}

std::string CPlixGameScoreListCtrl::GetExtraColumnText(TTmID team) const {
    // The count runs over GetPeriodCount, the games held, not over the displayed columns.
    return Format("%d", PlixGamesWon(team, GetPeriodCount()));
}

int CPlixGameScoreListCtrl::CheckEntryMode() const {
    const int entryMode = GKorvexActiveCompClient::GetEntryMode();
    // A closed, finished or read-only match takes no scores, whatever the view mode.
    if (!GKorvexActiveCompClient::IsCompOpen() || GKorvexActiveCompClient::IsCompFinished() ||
        GKorvexActiveCompClient::IsCompReadOnly())
        return 0;
    // Only entry modes 0 and 1, and only when the view mode is the same; the default m_viewMode of
    // -1 never matches, so the play-by-play line score never takes scores.
    return (entryMode == 0 || entryMode == 1) && m_viewMode == entryMode ? 1 : 0;
}

bool CPlixGameScoreListCtrl::SelectedGameCell(TTmID& team, int& game) const {
    const int row = currentRow(), col = currentColumn();
    if (row != kVisitorRow && row != kHomeRow) return false;
    game = 0;
    // Every displayed game is tried against the column; a column of no game, such as the team or
    // games-won column, leaves game 0 and the result false.
    for (int g = 1; g <= GetDisplayedPeriodCount(); ++g)
        if (PeriodToColumn(g) == col) game = g;
    // team is set even when false is returned; callers use it only on true.
    team = row == kHomeRow ? GActiveTeam::GetHomeTMID() : GActiveTeam::GetVisitorTMID();
    return game > 0;
}

void CPlixGameScoreListCtrl::Refresh() {
    // The cell is read before UpdateStatsList and selected again after it, so the scorer stays on
    // the same cell.
    const int row = currentRow(), col = currentColumn();
    UpdateStatsList();
    SetSelectedRow(row, col);
}

int CPlixGameScoreListCtrl::IncrementTeamScore(int amount) {
    TTmID team;
    int game = 0;
    if (!CheckEntryMode() || !SelectedGameCell(team, game)) return 0;
    // Only a stored step refreshes; a refused one leaves the display as it was.
    if (!PlixStepGameScore(team, game, amount)) return 0;
    Refresh();
    return 1;
}

// A decrement is a step of -1, with the same checks as any step.
int CPlixGameScoreListCtrl::DecrementTeamScore() { return IncrementTeamScore(-1); }

int CPlixGameScoreListCtrl::SetEditCell(const std::string& text) {
    TTmID team;
    int game = 0;
    if (!CheckEntryMode() || !SelectedGameCell(team, game)) return 0;
    const int stored = PlixSetGameScore(team, game, text);
    // Stored or not, the cell shows what the season holds.
    Refresh();
    return stored;
}

void CPlixGameScoreListCtrl::SetBufferToCell() {
    // Only an editor that is open is committed: commitData passes its text to the delegate, then
    // the editor closes with NoHint, so the current cell does not move.
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool CPlixGameScoreListCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Edits the code starts itself (AllEditTriggers or NoEditTriggers) go straight through; a
    // user's trigger opens an editor only on the current cell, when scores may change and the cell
    // is a game's.
    if (trigger != QAbstractItemView::AllEditTriggers && trigger != QAbstractItemView::NoEditTriggers) {
        TTmID team;
        int game = 0;
        if (currentIndex() != index || !CheckEntryMode() || !SelectedGameCell(team, game)) return false;
    }
    return CKorvexLineScoreListCtrl::edit(index, trigger, event);
}

CPlixPbpLineScoreListCtrl::CPlixPbpLineScoreListCtrl(QWidget* parent) : CPlixGameScoreListCtrl(parent) {
    // Besides this, m_viewMode stays -1 here, so CheckEntryMode refuses too.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetUseImageList(1);
    SetHighlightCurrentPeriod(1);
}

CPlixPbpLineScoreListCtrl::~CPlixPbpLineScoreListCtrl() = default;

void CPlixPbpLineScoreListCtrl::SetActiveTeam(TPbpTeamID team) {
    const TTmID t(team);
    if (CKorvexWebCast* cast = GKorvexWebCast::GetWebCast())
        cast->SetOption("CurPoss", t == GActiveTeam::GetHomeTMID() ? "H" : "V");
    // Image 0 marks the team with the serve and 1 the other; a team that is neither gives both
    // rows image 1.
    SetItemImage(kVisitorRow, t == GActiveTeam::GetVisitorTMID() ? 0 : 1);
    SetItemImage(kHomeRow, t == GActiveTeam::GetHomeTMID() ? 0 : 1);
    CKorvexLineScoreListCtrl::SetActiveTeam(team);
}

void CPlixPbpLineScoreListCtrl::UpdateStatsList() {
    CKorvexLineScoreListCtrl::UpdateStatsList();
    const QFontMetrics metrics(font());
    const int home = metrics.horizontalAdvance(QString::fromStdString(GActiveTeam::GetHomeTMID().GetAbbr()));
    const int visitor = metrics.horizontalAdvance(QString::fromStdString(GActiveTeam::GetVisitorTMID().GetAbbr()));
    // Example: abbreviations 40 and 52 pixels wide make the team column 82 pixels wide.
    SetColumnWidth(0, std::max(home, visitor) + 30);
    // Before any team was marked there is nothing to mark again.
    if (GetActiveTeam() != 0) SetActiveTeam(GetActiveTeam());
}

void CPlixPbpLineScoreListCtrl::focusInEvent(QFocusEvent* event) {
    // The base handling runs first; focus is handed on afterwards.
    CPlixGameScoreListCtrl::focusInEvent(event);
    // The scorer types into the panel, never into the line score.
    if (CKorvexPlaybyPlayMediator* med = GKorvexPlaybyPlayMediatorClient::GetMediator())
        if (auto* panel = dynamic_cast<QWidget*>(med->GetDialog())) panel->setFocus();
}

int CPlixGameScoreListCtrl::TwoRowHeight() const {
    // Header, two rows of default height, the frame on both sides, plus 2; e.g. header 24, rows 20
    // and frame 1 give 24 + 40 + 2 + 2 = 68.
    return std::max(50, horizontalHeader()->sizeHint().height() + 2 * verticalHeader()->defaultSectionSize() +
                            2 * frameWidth() + 2);
}
