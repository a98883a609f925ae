/*
 * Implements the play-by-play screen's two lists of one team: the on-court list with its
 * controller, and the statistics list with its statistics and roster controllers. Both reach the
 * mediator and the entry panel through PlixMediator and PlixPanel, which yield null when the
 * screen is not the volleyball one, so every user action checks them first. The on-court
 * controller keeps the shown lineup in rotation order and six claimed flags, which ShowPlayers
 * resets and the two Claim methods set. Right clicks build popup menus whose item ids are player
 * auto numbers or slot numbers, then enter a substitution through the mediator or rewrite the
 * mediator's quick players.
 */
#include "Volleyball/app/PlixInGameLists.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/model/PlixSegment.h"

// Null when there is no mediator or it is not a CPlixPbpMediator.
CPlixPbpMediator* PlixMediator() {
    return dynamic_cast<CPlixPbpMediator*>(GKorvexPlaybyPlayMediatorClient::GetMediator());
}

// Null when there is no mediator or its dialog is not the volleyball entry panel.
CPlixPlayEntryDialog* PlixPanel() {
    CPlixPbpMediator* med = PlixMediator();
    return med ? dynamic_cast<CPlixPlayEntryDialog*>(med->GetDialog()) : nullptr;
}

namespace {

// The team's players for a menu, without the team player, in jersey-number
// order as the statistics list has them: #9 before #10, which the text of
// NUMBER alone would put the other way round.
std::vector<SUIMenuItem> PlayerItems(TTmID team, const std::vector<unsigned long>& leaveOut) {
    std::vector<SUIMenuItem> items;
    std::vector<CKorvexDBPlayerRec> players = CKorvexDBPlayerRec::GetArray(team, 1, {"NUMBER"}, 0);
    KorvexSortByJerseyNumber(players);
    for (const CKorvexDBPlayerRec& p : players) {
        // The team player is never offered as a bench choice.
        if (p.GetPLRID().IsTeamPlayer()) continue;
        if (std::find(leaveOut.begin(), leaveOut.end(), p.GetAutoNumber()) != leaveOut.end()) continue;
        // The item id is the player's auto number, which ShowIncomingSubMenu turns back into a
        // TPlrID, so the id and the leaveOut values must stay the same kind of number.
        items.emplace_back(static_cast<int>(p.GetAutoNumber()), p.NUMBER + " " + p.FIRSTNAME + " " + p.LASTNAME);
    }
    return items;
}

// Turns the mediator's int answer into a bool for the menu's guard.
bool LineupComplete(CPlixPbpMediator& med) { return med.LineupsComplete() != 0; }

}  // namespace

// ----- on court

CPlixInGameController::CPlixInGameController() { SetCapacity(6); }

void CPlixInGameController::ShowPlayers(const TPbpPlayerArray& players) {
    // An all-zero array means no one is on court; the rows are cleared and the method returns
    // before the claims are reset or the lineup is rebuilt.
    bool any = false;
    for (TPbpPlayerID p : players) any = any || p != 0;
    if (!any) {
        ClearPlayers();
        return;
    }
    // Claims made for the previous lineup must not carry over into the new one.
    m_claimed.fill(false);
    // The players come in rotation order: the order is the lineup from
    // rotation index 0.
    TPlrIDArray ids;
    // At most six players are taken; entries past players.size() keep the value ids started with.
    for (size_t i = 0; i < players.size() && i < 6; ++i) ids[i] = TPlrID(players[i]);
    m_lineup = CPlixPlrIDArray(ids);
    CKorvexInGameController::ShowPlayers(players);
    CKorvexStatisticsList* list = GetPlayerList();
    if (!list) return;
    // The first row holding no valid player is selected, so the next player entered fills the
    // lowest empty position; when all rows are filled nothing is selected here.
    for (int row = 0; row < list->NumberOfPlayers(); ++row)
        if (!list->GetPlayerAt(row).IsValid()) {
            SelectPosition(row);
            break;
        }
}

int CPlixInGameController::ClaimPlayerPosition(const TPlrID& player) {
    // A position outside 0 to 5 is returned unchanged and nothing is marked claimed.
    const int position = m_lineup.GetRotationPosition(player);
    if (position >= 0 && position < 6) m_claimed[static_cast<size_t>(position)] = true;
    return position;
}

int CPlixInGameController::ClaimFreePosition(int position) {
    // A requested position that is in range and unclaimed is returned as it stands. Otherwise the
    // lowest unclaimed position is marked and returned: with 0 and 1 claimed, a request for 0
    // yields 2. When all six are claimed, the request comes back unchanged.
    if (position >= 0 && position < 6 && !m_claimed[static_cast<size_t>(position)]) return position;
    for (size_t i = 0; i < 6; ++i)
        if (!m_claimed[i]) {
            m_claimed[i] = true;
            return static_cast<int>(i);
        }
    return position;
}

void CPlixInGameController::LeftButtonUp() {
    CKorvexRosterController::LeftButtonUp();
    CKorvexStatisticsList* list = GetPlayerList();
    CPlixPlayEntryDialog* panel = PlixPanel();
    // Only the list of the team now entering feeds the panel; a click on the other team's list
    // just does the base handling.
    if (!list || !panel || GetTMID() != GActiveTeam::GetActiveTMID()) return;
    const int row = list->GetSelectedRow();
    if (row < 0) return;
    // The row's image is its rotation-position icon, and the defensive field shows that position,
    // which is what it holds for a starter play.
    panel->GetDefensiveField().ShowPosition(list->GetItemImage(row));
}

CPlixInGameListCtrl::CPlixInGameListCtrl(QWidget* parent) : CKorvexInGameList(parent) {
    // The controller is a member, so it lives exactly as long as the list.
    SetRosterController(&m_controller);
}

CPlixInGameListCtrl::~CPlixInGameListCtrl() = default;

std::vector<QIcon> CPlixInGameListCtrl::PositionImages() {
    std::vector<QIcon> images;
    for (int position = 1; position <= 6; ++position) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::white);
        QPainter p(&pixmap);
        // Icon index i draws digit i + 1; position 1 uses black text on green, all others white
        // text.
        const QColor face = position == 1 ? QColor(0, 160, 0) : position <= 4 ? QColor(200, 0, 0) : QColor(0, 0, 200);
        p.fillRect(QRect(3, 3, 10, 10), face);
        QFont font("DejaVu Sans");
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.setPen(position == 1 ? Qt::black : Qt::white);
        p.drawText(QRect(3, 3, 10, 10), Qt::AlignCenter, QString::number(position));
        // The painter must be finished before the pixmap is copied into the icon.
        p.end();
        images.emplace_back(pixmap);
    }
    return images;
}

void CPlixInGameListCtrl::InitializeList(TTmID team) {
    // The icons are built once, on the list's first initialization.
    if (!HasImageList()) SetImageList(PositionImages());
    CKorvexInGameList::InitializeList(team);
}

void CPlixInGameListCtrl::ClearPlayers() {
    // The qualified call runs the base controller's ClearPlayers directly, not through a virtual
    // override, and the selection then goes back to row 0.
    m_controller.CKorvexInGameController::ClearPlayers();
    SetSelectedRow(0, 0);
}

void CPlixInGameListCtrl::OnLButtonUp(const QPoint& point) {
    (void)point;
    m_controller.LeftButtonUp();
}

int CPlixInGameListCtrl::ShowIncomingSubMenu(const QPoint& point) {
    const int row = HitTest(point);
    if (row < 0) return 0;
    const TPlrID out(GetItemData(row));
    CPlixPbpMediator* med = PlixMediator();
    CPlixPlayEntryDialog* panel = PlixPanel();
    // No menu while the panel is editing an existing play; only between rallies (serve state) or
    // while substitutions are being entered.
    if (!out.IsValid() || !med || !panel || panel->GetEditMode()) return 0;
    const int state = panel->GetEntryState();
    if (state != ePlixEntryServe && state != ePlixEntrySubs) return 0;
    if (GKorvexActiveCompClient::IsCompFinished() || !med->GetCurrentEvent() || !LineupComplete(*med)) return 0;

    std::vector<unsigned long> onCourt;
    // Every player now on court is left out, so only the bench is offered.
    for (int r = 0; r < GetItemCount(); ++r) onCourt.push_back(GetItemData(r));
    std::vector<SUIMenuItem> items{SUIMenuItem(-2, "Incoming Sub:"), SUIMenuItem::Separator()};
    for (SUIMenuItem& item : PlayerItems(GetTeam(), onCourt)) items.push_back(std::move(item));
    const int choice = GetUIService().TrackPopupMenu(items);
    // Zero or less means the menu was cancelled or the title item (id -2) was picked.
    if (choice <= 0) return 0;
    // The player may have left the roster while the menu was open.
    const TPlrID in(static_cast<unsigned long>(choice));
    if (in.GetTeam() != GetTeam()) return 0;
    auto* play = new CPlixSegment(GetTeam(), CPlixSegment::kSubOrStarter, CPlixSegment::kSubSubstitution);
    play->SetPlayer(CPlixSegment::kSlotIn, in.GetValue());
    play->SetPlayer(CPlixSegment::kSlotOut, out.GetValue());
    // The mediator's result is returned, so 1 only when the substitution was entered.
    return med->EnterPlay(play);
}

// ----- statistics

CPlixStatsController::CPlixStatsController() {
    SetOption(0, 1);
    CKorvexColumnArray& c = GetColumns();
    // K, SA and DIG read their own statistics; B and TSA are built from the formulas in their
    // eighth argument.
    c.AddColumn("K", "K", 0x2002, "Kills", 1, 29, "", 0, 0);
    c.AddColumn("B", "", 0x8002, "Block Solos + Block Assists", 0, 36, "BA + BS", 0, 0);
    c.AddColumn("SA", "SA", 0x2002, "Service Aces", 1, 33, "", 0, 0);
    c.AddColumn("TSA", "", 0x8002, "Total Serve Attempts", 0, 39, "SO + SE + SA", 0, 0);
    c.AddColumn("DIG", "DIG", 0x2002, "Defensive Digs", 1, 36, "", 0, 0);
    // Player and team records get the same five columns before the team record gains its extra
    // statistics.
    GetPlayerRecord() = c;
    GetTeamRecord() = c;
    // Each once: the team row reads them for its B.
    for (const char* stat : {"BS", "BA", "SO", "SE"}) GetTeamRecord().AddStat(stat, 1, 0);
    SetOption(1, 1);
}

void CPlixStatsController::UpdateTeamTotals(int option) {
    (void)option;
    // The option passed in is ignored; the base always runs with 0 and the team row's B is then
    // overwritten. For example, BS 3 and BA 5 give 3 + 0.5 × 5 = 5.5, shown as "5.5".
    CKorvexStatsController::UpdateTeamTotals(0);
    CKorvexStatisticsList* list = GetPlayerList();
    if (!list || list->GetTeamRow() < 0) return;
    const auto bs = static_cast<long long>(GetTeamRecord().GetStatValue("BS"));
    const auto ba = static_cast<long long>(GetTeamRecord().GetStatValue("BA"));
    list->SetItemText(list->GetTeamRow(), kBlockColumn, Format("%.1f", static_cast<double>(bs) + 0.5 * ba));
}

void CPlixStatsController::UpdateEventPlays(CKorvexEvent* event) {
    if (!event) return;
    // A null event does nothing; each play is re-counted in list order.
    for (CKorvexSegment* play = event->GetHeadSegment(); play; play = play->GetNextSegment()) UpdateStats(play);
}

std::vector<QIcon> CPlixPbpStatListCtrl::QuickPlayerImages() {
    std::vector<QIcon> images;
    // Index 0 stays transparent for players who are not quick players; indexes 1 to 3 carry the
    // marks of quick players 1 to 3, in the order of the menu's places.
    for (const char* mark : {"", ",", ".", ";"}) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        if (*mark) {
            QPainter p(&pixmap);
            p.fillRect(QRect(1, 1, 14, 14), QColor(128, 128, 128));
            QFont font("DejaVu Sans");
            font.setPixelSize(14);
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::white);
            // The text rectangle sits 2 pixels above the grey square so the punctuation mark reads
            // centered.
            p.drawText(QRect(1, -2, 14, 14), Qt::AlignCenter, mark);
        }
        images.emplace_back(pixmap);
    }
    return images;
}

CPlixPbpStatListCtrl::CPlixPbpStatListCtrl(QWidget* parent) : CKorvexPlayerList(parent) {
    SetRosterController(&m_roster);
    SetStatsController(&m_stats);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

CPlixPbpStatListCtrl::~CPlixPbpStatListCtrl() = default;

void CPlixPbpStatListCtrl::InitializeList(TTmID team, CKorvexColumnArray* columns) {
    if (!HasImageList()) SetImageList(QuickPlayerImages());
    // The image list must exist before the base fills the rows, and the widths are fitted after,
    // once the rows hold text.
    CKorvexPlayerList::InitializeList(team, columns, 80);
    FitColumns();
}

void CPlixPbpStatListCtrl::UpdateRoster() {
    // The marks are reapplied and the widths refitted because a repopulated roster can hold other
    // players and longer names.
    m_roster.PopulateList();
    m_roster.ShowQuickPlayerImages();
    FitColumns();
}

void CPlixPbpStatListCtrl::FitColumns() {
    // Each column as wide as its heading and what it holds (a jersey number
    // beside its quick-player mark, the team's names, counts of two digits,
    // the team's blocks with their tenth), so that every column's heading is
    // whole on the side of the window at its first size.
    const QFontMetrics text(font()), heading(horizontalHeader()->font());
    const int pad = 12;
    // Width of a column: the largest of its heading, the sample text and every cell's text, plus
    // 12 pixels of padding.
    auto widest = [&](int col, QString sample) {
        int w = std::max(
            heading.horizontalAdvance(horizontalHeaderItem(col) ? horizontalHeaderItem(col)->text() : QString()),
            text.horizontalAdvance(sample));
        for (int row = 0; row < rowCount(); ++row)
            if (const QTableWidgetItem* cell = item(row, col)) w = std::max(w, text.horizontalAdvance(cell->text()));
        return w + pad;
    };
    if (GetColumnCount() > kNameColumn) {
        // The number column also needs room for the quick-player icon and 4 pixels beside it.
        SetColumnWidth(kNumberColumn, widest(kNumberColumn, "00") + iconSize().width() + 4);
        SetColumnWidth(kNameColumn, widest(kNameColumn, "Player"));
    }
    // The team row's cell is measured too, so "5.5" in B widens that column beyond the "00" sample
    // when needed.
    for (int col = kNameColumn + 1; col < GetColumnCount(); ++col) SetColumnWidth(col, widest(col, "00"));
}

void CPlixPbpStatListCtrl::ShowQuickPlayerMenu(const QPoint& point) {
    const int row = HitTest(point);
    if (row < 0) return;
    const TPlrID player(GetItemData(row));
    CPlixPbpMediator* med = PlixMediator();
    if (!player.IsValid() || !med) return;
    // The player's side decides which of the mediator's two sets of quick players is read and
    // rewritten.
    const bool home = player.GetTeam() == GActiveTeam::GetHomeTMID();
    TPlrID quick[3] = {home ? med->GetHomeQuickPlayer1() : med->GetVisitorQuickPlayer1(),
                       home ? med->GetHomeQuickPlayer2() : med->GetVisitorQuickPlayer2(),
                       home ? med->GetHomeQuickPlayer3() : med->GetVisitorQuickPlayer3()};
    const bool is[3] = {quick[0] == player, quick[1] == player, quick[2] == player};
    static const char* const kPlaces[3] = {"Quick Player 1 (Setter) - ','", "Quick Player 2 (Opposite) - '.'",
                                           "Quick Player 3 (Libero) - ';'"};
    const std::string first = player.GetFirstName();
    std::vector<SUIMenuItem> items{SUIMenuItem(1, Format("#%s %c. %s", player.GetJerseyNumber().c_str(),
                                                         first.empty() ? ' ' : first[0], player.GetLastName().c_str())),
                                   SUIMenuItem::Separator()};
    // Ids 2 to 4 match slots 0 to 2; id 1, the player's name, does nothing when chosen.
    for (int q = 0; q < 3; ++q) items.emplace_back(q + 2, std::string(is[q] ? "Remove from " : "Set to ") + kPlaces[q]);
    const int choice = GetUIService().TrackPopupMenu(items);
    if (choice >= 2 && choice <= 4) {
        const int q = choice - 2;
        // Choosing a slot the player already holds empties it. Otherwise the player is first
        // removed from any other slot, so each player holds at most one; for instance quick player
        // 1 who picks slot 3 leaves slot 1 empty and replaces whoever held slot 3.
        if (is[q]) {
            quick[q] = TPlrID();
        } else {
            for (TPlrID& other : quick)
                if (other == player) other = TPlrID();
            quick[q] = player;
        }
        // All three slots of the side are written back, changed or not.
        if (home) {
            med->SetHomeQuickPlayer1(quick[0]), med->SetHomeQuickPlayer2(quick[1]), med->SetHomeQuickPlayer3(quick[2]);
        } else {
            med->SetVisitorQuickPlayer1(quick[0]), med->SetVisitorQuickPlayer2(quick[1]),
                med->SetVisitorQuickPlayer3(quick[2]);
        }
    }
    // The marks are redrawn even when the menu was cancelled.
    m_roster.ShowQuickPlayerImages();
}
