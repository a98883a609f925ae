#include "Volleyball/app/PlixViewBoxListCtrl.h"

#include <QLabel>
#include <cstdlib>

#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexStatCells.h"
#include "Platform/Ascii.h"
#include "Platform/Format.h"
#include "Volleyball/app/PlixDigitsDelegate.h"
#include "Volleyball/stats/PlixRemoteStatsData.h"

namespace {

bool IsOneOf(const std::string& field, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (EqualsNoCase(field, n)) return true;
    return false;
}

}  // namespace

CPlixViewBoxListCtrl::CPlixViewBoxListCtrl(QWidget* parent) : CKorvexStatisticsList(parent) {
    SetRosterController(&m_rosterController);
    SetStatsController(&m_statsController);
    setItemDelegate(new CPlixDigitsDelegate(this, [this](const std::string& text) { SetEditCell(text); }));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row) { ShowCurrentPlayer(row); });
}

CPlixViewBoxListCtrl::~CPlixViewBoxListCtrl() = default;

void CPlixViewBoxListCtrl::InitializeList(TTmID team, int games, const CKorvexColumnArray& columns, int option) {
    (void)option;
    SetTeam(team);
    m_games = games;
    m_columns = columns;
    // The number and the name are the roster's; the rest the statistics'.
    CKorvexColumnArray stats;
    for (const SKorvexColumn& c : columns.GetColumns())
        if (!EqualsNoCase(c.field, "NUMBER") && !EqualsNoCase(c.field, "LASTNAME"))
            stats.AddColumn(c.header, c.field, c.flags, c.description, c.aggregate, c.width, c.formula, c.decimals,
                            c.noWindow);
    m_statsController.GetColumns() = stats;
    m_statsController.GetPlayerRecord() = stats;
    m_statsController.GetTeamRecord() = stats;
    DeleteAllItems();
    DeleteAllColumns();
    for (const SKorvexColumn& c : columns.GetColumns()) {
        // Never narrower than its heading ("Player Name" is wider than the
        // names' own width).
        const QFontMetrics& heads = horizontalHeader()->fontMetrics();
        const int heading = heads.horizontalAdvance(QString::fromStdString(c.header).trimmed()) + 18;
        int width = std::max(c.width, heading);
        // A ratio is shown whole: the team and game rows write it with its
        // leading zero and sign ("-0.125"), wider than " PCT " itself.
        if (c.decimals > 0)
            width = std::max(width, fontMetrics().horizontalAdvance("-0." + QString(c.decimals, '0')) + 18);
        InsertColumn(GetColumnCount(), c.header, width);
    }
    UpdateStatsList();
}

std::string CPlixViewBoxListCtrl::GetColumnField(int col) const {
    return col >= 0 && col < m_columns.GetSize() ? m_columns.GetAt(col).field : "";
}

std::string CPlixViewBoxListCtrl::GetColumnHeader(int col) const {
    return col >= 0 && col < m_columns.GetSize() ? m_columns.GetAt(col).header : "";
}

void CPlixViewBoxListCtrl::UpdateStatsListWhenNotTyping() {
    if (IsTyping())
        m_refillLate = true;
    else
        UpdateStatsList();
}

void CPlixViewBoxListCtrl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    CKorvexStatisticsList::closeEditor(editor, hint);
    if (!m_refillLate) return;
    // Once the commit and the move to the next cell are over.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_refillLate && !IsTyping()) UpdateStatsList();
        },
        Qt::QueuedConnection);
}

bool CPlixViewBoxListCtrl::focusNextPrevChild(bool next) {
    // The table's own answer is its Tab key: the current cell moved to the
    // next column each time the grid was hidden with the focus, and "+"
    // stepped that figure once it was shown again.
    if (!isVisible()) return QWidget::focusNextPrevChild(next);
    return CKorvexStatisticsList::focusNextPrevChild(next);
}

void CPlixViewBoxListCtrl::UpdateStatsList() {
    m_refillLate = false;
    m_rowOfPlayer.clear();  // the rows are filled afresh
    m_rowsMapped = -1;
    const int row = GetSelectedRow(), col = GetSelectedColumn();
    // A match entered game by game or play by play and seen by match shows
    // its totals; otherwise the open game (match totals keep theirs in the
    // first).
    SetShowCompTotals(m_viewMode == 0 && GKorvexActiveCompClient::GetEntryMode() >= 1 ? 1 : 0);
    DeleteAllItems();
    UpdateRoster();
    if (GetTeamRow() < 0) {
        // Every team has its team player; without one the row stays empty.
        SetItemText(InsertItem(GetItemCount(), ""), kNameColumn, "Team");
    }
    m_playerRows = GetItemCount() - 1;
    m_statsController.UpdateStats();
    // Counters and percentages as the grid shows them after a change.
    for (int r = 0; r <= m_playerRows; ++r) {
        const int pct = m_columns.GetColFromHeader(" PCT ");
        if (pct >= 0 && GetItemText(r, pct).empty()) SetItemText(r, pct, "0.000");
    }
    m_logic.ShowTeamAttackTotals();
    for (int game = 1; game <= m_games; ++game) SetItemData(InsertItem(GetItemCount(), ""), kGameRowData);
    m_logic.FillGameRows();
    if (row >= 0 && row < GetItemCount()) SetSelectedRow(row, col);
}

int CPlixViewBoxListCtrl::CheckEntryMode(int option) const {
    (void)option;
    return GKorvexActiveCompClient::IsCompOpen() && !GKorvexActiveCompClient::IsCompFinished() &&
                   !GKorvexActiveCompClient::IsCompReadOnly()
               ? 1
               : 0;
}

int CPlixViewBoxListCtrl::CheckFieldEntryMode() const { return FieldEntryModeAt(GetSelectedColumn()); }

int CPlixViewBoxListCtrl::FieldEntryModeAt(int col) const {
    const std::string field = GetColumnField(col);
    const int entryMode = GKorvexActiveCompClient::GetEntryMode();
    // A play-by-play match seen game by game: only the pass ratings and
    // receptions may change.
    if (entryMode >= 2 && m_viewMode == 1 && IsOneOf(field, {"RE", "REC", "P1", "P2", "P3", "PTOT", "PATT"})) return 1;
    if (m_viewMode != entryMode) return 0;
    return IsSeasonStatColumn(field) || IsOneOf(field, {"TotAttacks", "TotServes", "TotAssAtt"}) ? 1 : 0;
}

bool CPlixViewBoxListCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (trigger != QAbstractItemView::AllEditTriggers && trigger != QAbstractItemView::NoEditTriggers) {
        if (currentIndex() != index) return false;
        if (!CheckEntryMode(1) || !CheckFieldEntryMode()) return false;
    }
    return CKorvexStatisticsList::edit(index, trigger, event);
}

int CPlixViewBoxListCtrl::SetEditCell(const std::string& text) {
    if (!CheckEntryMode(1) || !CheckFieldEntryMode()) return 0;
    const int row = GetSelectedRow(), col = GetSelectedColumn();
    if (row < 0 || col < 0) return 0;
    if (m_logic.IsGameRow(row)) return m_logic.CommitGameRowEdit(row, col, text);
    return m_logic.CommitEdit(row, col, text);
}

int CPlixViewBoxListCtrl::IncrementStat(int amount) { return StepCell(GetSelectedRow(), GetSelectedColumn(), amount); }

int CPlixViewBoxListCtrl::StepCell(int row, int col, int amount) {
    if (!CheckEntryMode(1) || !FieldEntryModeAt(col)) return 0;
    if (row < 0 || col < 0) return 0;
    if (m_logic.IsGameRow(row)) return m_logic.StepGameRow(row, col, amount);
    return m_logic.Step(row, col, amount);
}

int CPlixViewBoxListCtrl::DecrementStat() { return IncrementStat(-1); }

void CPlixViewBoxListCtrl::SetBufferToCell() {
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

int CPlixViewBoxListCtrl::ApplyRemoteStat(const CPlixRemoteStatsData* data) {
    if (!data) return 0;
    const std::string field = data->GetStatField();
    long long amount = 0;
    if (!PlixReadRemoteNumber(data->Amount, true, 999999999, amount)) return 0;
    const unsigned long player = static_cast<unsigned long>(ParseLeadingInteger(data->PlayerId, 0, UINT32_MAX));
    const int row = PlayerRow(player);
    const int col = m_columns.GetColFromStat(field);
    if (row < 0 || col < 0) return 0;
    // The line's cell becomes the current one; in a batch only the last
    // line's, once the batch is over. Not while the scorer types into a
    // cell: the editor commits into the current cell when that moves.
    if (m_holdDerived) {
        m_lateRow = row;
        m_lateCol = col;
    } else if (!IsTyping()) {
        SetSelectedRow(row, col);
    }
    if (data->Command != "INCREMENT") return 1;
    const int step = amount >= 0 ? static_cast<int>(amount) : -1;
    // A game-by-game match seen by match: the grid shows the match's totals
    // and takes no step, but the line names its game (made the open game
    // before it came here): the step is that game's, as in the by-game view,
    // and the totals show it once the grid is filled again.
    if (m_viewMode == 0 && GKorvexActiveCompClient::GetEntryMode() == 1) {
        if (!CheckEntryMode(1) || !KorvexStepStatInAction(GKorvexActiveCompClient::GetOpenCompIDValue(),
                                                          GKorvexActiveCompClient::GetOpenPeriod(), GetRowPlayer(row),
                                                          field, step, 0, INT32_MAX))
            return 0;
        if (!m_holdDerived) UpdateStatsListWhenNotTyping();
        return 1;
    }
    // A step refused (below 0, or not written) leaves the line unapplied.
    return StepCell(row, col, step);
}

int CPlixViewBoxListCtrl::PlayerRow(unsigned long player) {
    // A batch reads the rows' players once and finds each line's player
    // there: a line for the other team's player is told so without a walk
    // over this grid's rows.
    if (m_holdDerived && m_rowsMapped != GetPlayerRowCount()) {
        m_rowOfPlayer.clear();
        for (int row = 0; row < GetPlayerRowCount(); ++row) m_rowOfPlayer.emplace(GetItemData(row), row);
        m_rowsMapped = GetPlayerRowCount();
    }
    if (m_holdDerived) {
        const auto seen = m_rowOfPlayer.find(player);
        if (seen == m_rowOfPlayer.end()) return -1;
        if (GetItemData(seen->second) == player) return seen->second;
    }
    for (int row = 0; row < GetPlayerRowCount(); ++row)
        if (GetItemData(row) == player) return row;
    return -1;
}

void CPlixViewBoxListCtrl::SyncSiblingCell(int row, const std::string& field, const std::string& text) {
    if (m_siblingSync) m_siblingSync(this, row, field, text);
}

void CPlixViewBoxListCtrl::UpdateFieldCell(int row, const std::string& field, const std::string& text) {
    const int col = m_columns.GetColFromStat(field);
    if (col < 0 || row < 0 || row >= m_playerRows) return;
    SetItemText(row, col, text);
    // The team row holds the players' sum.
    long long sum = 0;
    for (int r = 0; r < m_playerRows; ++r) sum += ParseLeadingInteger(GetItemText(r, col), -999999999, 999999999);
    SetItemText(m_playerRows, col, Format("%lld", sum));
}

void CPlixViewBoxListCtrl::HoldDerivedCells(bool hold) {
    m_holdDerived = hold;
    m_logic.HoldDerivedCells(hold);
    if (!hold && m_lateRow >= 0 && !IsTyping()) SetSelectedRow(m_lateRow, m_lateCol);
    m_lateRow = m_lateCol = -1;
    m_rowOfPlayer.clear();
    m_rowsMapped = -1;
    if (!hold && m_playerLate) ShowCurrentPlayer(GetSelectedRow());
    m_playerLate = false;
}

void CPlixViewBoxListCtrl::ShowCurrentPlayer(int row) {
    if (!m_playerStatic) return;
    // Reading the name is left for the release: a batch moves the current
    // row line after line.
    if (m_holdDerived) {
        m_playerLate = true;
        return;
    }
    const TPlrID player = row >= 0 && row < GetPlayerRowCount() ? GetRowPlayer(row) : TPlrID();
    m_playerStatic->setText(QString::fromStdString(
        player.IsValid() ? Trim(player.GetFirstName() + " " + player.GetLastName()) : std::string()));
}
