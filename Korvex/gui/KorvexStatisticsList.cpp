/*
 * Fills and refreshes a team's in-game statistics lists. The roster controller puts one row per
 * player in jersey-number order and then a last "Team" row, whose item data is the team player.
 * The statistics controller builds one query on SEASON joined to ROSTERS, filtered to the open
 * match, the team and optionally the shown game. It reads player rows from that query grouped by
 * PLRID and the team row from the same query without grouping, then writes each statistics
 * column's cell from a stat record. The on-court list keeps six fixed rows and fills them with the
 * positions the in-game controller claims.
 */
#include "Korvex/gui/KorvexStatisticsList.h"

#include <algorithm>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"

void KorvexSortByJerseyNumber(std::vector<CKorvexDBPlayerRec>& players) {
    auto numeric = [](const std::string& n) {
        // A number counts as numeric only when it is non-empty, has at most eight characters and
        // holds nothing but digits, so "07" is numeric and "12A" or "" is not.
        return !n.empty() && n.size() < 9 && n.find_first_not_of("0123456789") == std::string::npos;
    };
    std::stable_sort(players.begin(), players.end(), [&](const CKorvexDBPlayerRec& a, const CKorvexDBPlayerRec& b) {
        const bool na = numeric(a.NUMBER), nb = numeric(b.NUMBER);
        // Any numeric number sorts before any non-numeric one.
        if (na != nb) return na;
        // Two numeric numbers compare by value. Two non-numeric ones compare equal, so stable_sort
        // keeps them in the order given. For example "10", "A", "2" becomes "2", "10", "A".
        return na && ParseLeadingInteger(a.NUMBER) < ParseLeadingInteger(b.NUMBER);
    });
}

TTmID IKorvexListController::GetTMID() const { return m_list ? m_list->GetTeam() : TTmID(); }

// ----- roster controller

void CKorvexRosterController::PopulateList() {
    CKorvexStatisticsList* list = GetPlayerList();
    if (!list) return;
    list->DeleteAllItems();
    const TTmID team = GetTMID();
    if (!team.IsValid()) return;
    // This is the same call ListsTheRoster makes, so the two agree on which players the list
    // should hold.
    std::vector<CKorvexDBPlayerRec> players = CKorvexDBPlayerRec::GetArray(team, 1, {"NUMBER"}, 1, KeptMatch());
    KorvexSortByJerseyNumber(players);
    for (const CKorvexDBPlayerRec& player : players) AddRowItem(player.GetPLRID());
    // The team row is added directly rather than through AddRowItem, so the capacity check never
    // keeps it out, and it goes last, which is where GetTeamRow looks for it.
    const TPlrID teamPlayer = team.GetTeamPlayer();
    list->SetTeamRowPlayer(teamPlayer);
    const int row = list->InsertItem(list->GetItemCount(), "");
    list->SetItemData(row, teamPlayer.GetValue());
    list->SetItemText(row, CKorvexStatisticsList::kNameColumn, "Team");
}

bool CKorvexRosterController::ListsTheRoster() const {
    const CKorvexStatisticsList* list = GetPlayerList();
    const TTmID team = GetTMID();
    // With no list, no team or a full list there is nothing to compare, and the roster counts as
    // listed.
    if (!list || !team.IsValid() || IsFull()) return true;
    // The team row is not a player, so it is left out of the count.
    const int listed = list->GetItemCount() - (list->GetTeamRow() >= 0 ? 1 : 0);
    const std::vector<CKorvexDBPlayerRec> players = CKorvexDBPlayerRec::GetArray(team, 1, {"NUMBER"}, 1, KeptMatch());
    // The counts must match first; each player must then have a row.
    if (static_cast<int>(players.size()) != listed) return false;
    for (const CKorvexDBPlayerRec& p : players)
        if (list->FindPlayer(p.GetPLRID()) < 0) return false;
    return true;
}

unsigned long CKorvexRosterController::KeptMatch() const { return GKorvexActiveCompClient::GetOpenCompIDValue(); }

int CKorvexRosterController::AddRowItem(const TPlrID& player) {
    CKorvexStatisticsList* list = GetPlayerList();
    if (!list || IsFull()) return -1;
    // Player rows stay above the team row.
    int row = list->GetTeamRow();
    if (row < 0) row = list->GetItemCount();
    row = list->InsertItem(row, player.GetTrimmedJerseyNumber());
    list->SetItemData(row, player.GetValue());
    list->SetItemText(row, CKorvexStatisticsList::kNameColumn, player.GetLastName());
    return row;
}

void CKorvexRosterController::UpdatePlayer(const TPlrID& player) {
    CKorvexStatisticsList* list = GetPlayerList();
    const int row = list ? list->FindPlayer(player) : -1;
    // The team row is skipped so its "Team" label is not overwritten with a player's number and
    // name.
    if (row < 0 || row == list->GetTeamRow()) return;
    list->SetItemText(row, CKorvexStatisticsList::kNumberColumn, player.GetTrimmedJerseyNumber());
    list->SetItemText(row, CKorvexStatisticsList::kNameColumn, player.GetLastName());
}

bool CKorvexRosterController::IsFull() const {
    const CKorvexStatisticsList* list = GetPlayerList();
    // The count includes the team row. A capacity of 0 or less never fills.
    return m_capacity > 0 && list && list->GetItemCount() >= m_capacity;
}

// ----- statistics controller

namespace {

// The query of one team's SEASON rows of the open match: the open game's,
// or the whole match's.
CKorvexRecordSet TeamQuery(const CKorvexStatisticsList& list, const CKorvexStatRecord& record) {
    CKorvexRecordSet rs(GKorvexSeasonDBClient::GetOpenSeasonName(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    for (const SKorvexStat& stat : record.GetStats())
        rs.AddField("x" + stat.key, eSQLNone, CKorvexStatRecord::SqlExpression(stat));
    rs.AddTable("", "SEASON");
    // Joining ROSTERS on PLRID is what lets the TMID criterion limit the rows to this team's
    // players.
    rs.AddTable("", "ROSTERS", "PLRID", "SEASON", "PLRID");
    rs.AddWhereCriteria("SEASON.COMPID", "=", static_cast<double>(GKorvexActiveCompClient::GetOpenCompIDValue()));
    rs.AddWhereCriteria("ROSTERS.TMID", "=", static_cast<double>(list.GetTeam().GetValue()));
    // A shown period of 0 (match totals) adds no game filter, so the whole match is summed.
    if (const int game = list.GetShownPeriod()) rs.AddWhereCriteria("SEASON.PERIODNUM", "=", static_cast<double>(game));
    return rs;
}

void ReadRecord(const CKorvexRecordSet& rs, CKorvexStatRecord& record) {
    for (const SKorvexStat& stat : record.GetStats())
        record.SetStatValue(stat.key, rs.GetFieldValueAsDouble("x" + stat.key));
}

void WriteRow(CKorvexStatisticsList& list, int row, const CKorvexColumnArray& columns,
              const CKorvexStatRecord& record) {
    // Column c of the array goes to list column c + 2, through UpdateCell.
    for (int c = 0; c < columns.GetSize(); ++c) list.UpdateCell(row, c, record);
}

}  // namespace

void CKorvexStatsController::UpdateStats() {
    // An empty player list means every player row.
    ReadPlayers({});
    UpdateTeamTotals(0);
}

void CKorvexStatsController::UpdateStats(const IKorvexEditableObject* obj) {
    // Only a play narrows the update. Any other object, or a null one, rereads everything.
    const auto* play = dynamic_cast<const CKorvexSegment*>(obj);
    CKorvexStatisticsList* list = GetPlayerList();
    if (!play || !list) {
        UpdateStats();
        return;
    }
    std::vector<unsigned long> players;
    // Ids of 0, players the list does not show and the team row are skipped.
    for (TPbpPlayerID p : play->GetPlridArray())
        if (p != 0 && list->FindPlayer(TPlrID(p)) >= 0 && list->FindPlayer(TPlrID(p)) != list->GetTeamRow())
            players.push_back(p);
    // When the play names none of the listed players, the player rows stay as they are and only
    // the team row is reread.
    if (!players.empty()) ReadPlayers(players);
    UpdateTeamTotals(0);
}

void CKorvexStatsController::ReadPlayers(const std::vector<unsigned long>& players) {
    CKorvexStatisticsList* list = GetPlayerList();
    if (!list || !list->GetTeam().IsValid() || !GKorvexSeasonDBClient::IsSeasonOpen()) return;
    CKorvexStatRecord& record = GetPlayerRecord();
    CKorvexRecordSet rs = TeamQuery(*list, record);
    // PLRID is selected so each result row can be matched back to its list row.
    rs.AddField("SEASON.PLRID", eSQLNone);
    if (!players.empty()) {
        std::string in;
        // The players are joined with commas, for example "SEASON.PLRID IN (12, 34)".
        for (unsigned long p : players) in += (in.empty() ? "" : ", ") + Format("%lu", p);
        rs.AddWhereCriteria("SEASON.PLRID IN (" + in + ")");
    }
    // Grouping by PLRID gives one result row per player, each holding that player's sums.
    rs.AddGroupByField("PLRID", "SEASON");
    if (!rs.OpenBuildString()) return;  // shown
    // Rows without statistics read 0.
    std::vector<bool> seen(static_cast<size_t>(list->GetItemCount()), false);
    for (; !rs.IsEOF(); rs.MoveNext()) {
        // Result rows for players the list does not show, or for the team player, are ignored.
        const int row = list->FindPlayer(TPlrID(static_cast<unsigned long>(rs.GetFieldValueAsInt("PLRID"))));
        if (row < 0 || row == list->GetTeamRow()) continue;
        ReadRecord(rs, record);
        WriteRow(*list, row, m_columns, record);
        seen[static_cast<size_t>(row)] = true;
    }
    // The values are zeroed so that rows without figures in the shown period are written as 0s
    // rather than as the last player's values.
    record.ResetValues();
    for (int row = 0; row < list->GetItemCount(); ++row) {
        if (seen[static_cast<size_t>(row)] || row == list->GetTeamRow()) continue;
        const unsigned long id = list->GetItemData(row);
        // Rows whose item data is 0 hold no player and are left blank.
        if (id == 0) continue;
        // With a given set of players, only those players' rows are zeroed. Other rows keep their
        // figures.
        if (players.empty() || std::find(players.begin(), players.end(), id) != players.end())
            WriteRow(*list, row, m_columns, record);
    }
}

void CKorvexStatsController::UpdateTeamTotals(int option) {
    (void)option;
    CKorvexStatisticsList* list = GetPlayerList();
    CKorvexStatRecord& team = GetTeamRecord();
    // The values are reset first, so a query with no result row writes zeros into the team row.
    team.ResetValues();
    if (!list || !list->GetTeam().IsValid() || !GKorvexSeasonDBClient::IsSeasonOpen()) return;
    CKorvexRecordSet rs = TeamQuery(*list, team);
    if (!rs.OpenBuildString()) return;  // shown
    // Without GROUP BY the query returns at most one row: the team's totals.
    if (!rs.IsEOF()) ReadRecord(rs, team);
    const int row = list->GetTeamRow();
    if (row >= 0) WriteRow(*list, row, m_columns, team);
}

// ----- statistics list

CKorvexStatisticsList::CKorvexStatisticsList(QWidget* parent) : CKorvexListCtrl(parent) {}
CKorvexStatisticsList::~CKorvexStatisticsList() = default;

void CKorvexStatisticsList::SetRosterController(CKorvexRosterController* roster) {
    // The list also becomes the controller's list. The controller is not owned and must outlive
    // its use by this list.
    m_roster = roster;
    if (roster) roster->SetPlayerList(this);
}

void CKorvexStatisticsList::SetStatsController(CKorvexStatsController* stats) {
    m_stats = stats;
    if (stats) stats->SetPlayerList(this);
}

void CKorvexStatisticsList::UpdateRoster() {
    if (m_roster) m_roster->PopulateList();
}

void CKorvexStatisticsList::UpdateStats() {
    if (m_stats) m_stats->UpdateStats();
}

void CKorvexStatisticsList::UpdateStats(const IKorvexEditableObject* obj) {
    if (m_stats) m_stats->UpdateStats(obj);
}

int CKorvexStatisticsList::GetShownPeriod() const {
    // Match totals return 0, which TeamQuery reads as "no game filter".
    return m_compTotals ? 0 : GKorvexActiveCompClient::GetOpenPeriod();
}

int CKorvexStatisticsList::GetTeamRow() const {
    const int last = GetItemCount() - 1;
    // The team row is found only as the last row whose data equals the team player. For example,
    // 12 players plus the team row give 13 items and team row 12.
    return last >= 0 && m_teamPlayer.IsValid() && GetItemData(last) == m_teamPlayer.GetValue() ? last : -1;
}

void CKorvexStatisticsList::UpdateCell(int row, int statColumn, const CKorvexStatRecord& record) {
    if (!m_stats || statColumn < 0 || statColumn >= m_stats->GetColumns().GetSize()) return;
    const SKorvexColumn& column = m_stats->GetColumns().GetAt(statColumn);
    // The statistic is looked up by the column's field, or by its header when the field is empty.
    // A key the record does not hold reads 0.
    const std::string key = column.field.empty() ? column.header : column.field;
    SetItemText(row, ListColumn(statColumn), FormatStat(column, record.GetStatValue(key)));
}

std::string CKorvexStatisticsList::FormatStat(const SKorvexColumn& column, double value) const {
    // The reports' form: a ratio of three decimals without its leading 0 (".923").
    if (column.decimals > 0) return KorvexFormatDecimals(value, column.decimals);
    return Format("%lld", static_cast<long long>(value));
}

// ----- player list

CKorvexPlayerList::CKorvexPlayerList(QWidget* parent) : CKorvexStatisticsList(parent) {}
CKorvexPlayerList::~CKorvexPlayerList() = default;

void CKorvexPlayerList::InitializeList(TTmID team, CKorvexColumnArray* columns, int nameWidth) {
    SetTeam(team);
    if (columns && GetStatsController()) {
        // The controller's columns and both records are rebuilt from the same columns, replacing
        // any statistics held. With null columns the controller keeps the columns it has.
        GetStatsController()->GetColumns() = *columns;
        GetStatsController()->GetPlayerRecord() = *columns;
        GetStatsController()->GetTeamRecord() = *columns;
    }
    DeleteAllItems();
    DeleteAllColumns();
    // The number column is three digits wide plus 8 pixels.
    const int digitWidth = fontMetrics().horizontalAdvance("000") + 8;
    InsertColumn(kNumberColumn, "#", digitWidth);
    InsertColumn(kNameColumn, "Player", nameWidth);
    if (GetStatsController())
        for (const SKorvexColumn& c : GetStatsController()->GetColumns().GetColumns())
            InsertColumn(GetColumnCount(), c.header, c.width);
    // Rows come before statistics, because ReadPlayers finds each player's row by its item data.
    UpdateRoster();
    UpdateStats();
}

void CKorvexPlayerList::ClearPlayers() { DeleteAllItems(); }

// ----- on-court list

void CKorvexInGameController::ShowPlayers(const TPbpPlayerArray& players) {
    auto* list = dynamic_cast<CKorvexInGameList*>(GetPlayerList());
    if (!list) return;
    // One slot per on-court row. A default TPlrID leaves that row empty.
    std::vector<TPlrID> rows(CKorvexInGameList::kRows);
    std::vector<TPlrID> unplaced;
    for (TPbpPlayerID id : players) {
        if (id == 0) continue;
        const int row = ClaimPlayerPosition(TPlrID(id));
        // A claimed row is used only when it is in range and not yet taken. Otherwise the player
        // waits for a free row.
        if (row >= 0 && row < CKorvexInGameList::kRows && !rows[static_cast<size_t>(row)].IsValid())
            rows[static_cast<size_t>(row)] = TPlrID(id);
        else
            unplaced.push_back(TPlrID(id));
    }
    for (const TPlrID& p : unplaced) {
        // Asks for row 0, or the first free row when row 0 is taken.
        const int row = ClaimFreePosition(0);
        // A player whose free row is out of range or already taken is not shown.
        if (row >= 0 && row < CKorvexInGameList::kRows && !rows[static_cast<size_t>(row)].IsValid())
            rows[static_cast<size_t>(row)] = p;
    }
    // All six rows are written, so rows no one claimed are cleared.
    for (int r = 0; r < CKorvexInGameList::kRows; ++r) list->SetRowPlayer(r, rows[static_cast<size_t>(r)]);
}

void CKorvexInGameController::ClearPlayers() {
    auto* list = dynamic_cast<CKorvexInGameList*>(GetPlayerList());
    if (!list) return;
    for (int r = 0; r < CKorvexInGameList::kRows; ++r) list->SetRowPlayer(r, TPlrID());
}

void CKorvexInGameController::SelectPosition(int row) {
    if (CKorvexStatisticsList* list = GetPlayerList()) list->SetSelectedRow(row, 0);
}

CKorvexInGameList::CKorvexInGameList(QWidget* parent) : CKorvexPlayerList(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
}
CKorvexInGameList::~CKorvexInGameList() = default;

CKorvexInGameController* CKorvexInGameList::GetInGameController() const {
    return dynamic_cast<CKorvexInGameController*>(GetRosterController());
}

void CKorvexInGameList::InitializeList(TTmID team) {
    SetTeam(team);
    DeleteAllItems();
    DeleteAllColumns();
    // The number column here is three digits wide plus 34 pixels, wider than the player list's
    // plus 8.
    InsertColumn(0, "#", fontMetrics().horizontalAdvance("000") + 34);
    InsertColumn(1, "Player", 90);
    for (int r = 0; r < kRows; ++r) {
        InsertItem(r, "");
        // Each row's image index equals its row number.
        SetItemImage(r, r);
    }
}

void CKorvexInGameList::SetRowPlayer(int row, const TPlrID& player) {
    // Rows outside those InitializeList created are ignored.
    if (row < 0 || row >= GetItemCount()) return;
    SetItemData(row, player.GetValue());
    SetItemText(row, kNumberColumn, player.IsValid() ? player.GetTrimmedJerseyNumber() : "");
    SetItemText(row, kNameColumn, player.IsValid() ? player.GetLastName() : "");
    // The image is set again to the row's own index.
    SetItemImage(row, row);
}

void CKorvexInGameList::ShowPlayers(const TPbpPlayerArray& players) {
    // Nothing happens unless the roster controller is an in-game controller.
    if (CKorvexInGameController* c = GetInGameController()) c->ShowPlayers(players);
}

void CKorvexInGameList::ClearPlayers() {
    if (CKorvexInGameController* c = GetInGameController()) c->ClearPlayers();
}
