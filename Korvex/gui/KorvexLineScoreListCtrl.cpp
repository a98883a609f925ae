/*
 * Fills a two-row line score from the PERIODS table. Each refresh reads every score of the open
 * match in one query, rebuilds the columns when the displayed game count or column layout changes,
 * and writes abbreviations, per-game scores and the subclass's extra column into the cells.
 * Subclasses decide how many game columns show, the extra column's header and text, and may remap
 * games to columns. The serve images and current-game highlight are switched by setters; the
 * highlight takes effect on the next UpdateStatsList.
 */
#include "Korvex/gui/KorvexLineScoreListCtrl.h"

#include <QBrush>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <map>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Platform/Format.h"

namespace {

// Image 0 the serve mark (a ball), image 1 a blank.
std::vector<QIcon> ServeImages() {
    // Both images are 16×16, the list's icon size, so a row given the blank image takes the same
    // icon slot as the row with the ball.
    QPixmap ball(16, 16);
    ball.fill(Qt::transparent);
    QPainter p(&ball);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x40, 0x90), 1.5));
    p.setBrush(QColor(0xF2, 0xD0, 0x30));
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    p.end();
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return {QIcon(ball), QIcon(blank)};
}

// Every score row of the match, by (team, game), in one read.
std::map<std::pair<unsigned long, int>, int64_t> Scores(unsigned long compId) {
    std::map<std::pair<unsigned long, int>, int64_t> out;
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    // No database, or compId 0, gives an empty map instead of a query.
    if (!db || compId == 0) return out;
    try {
        CKorvexStatement st(*db, "SELECT TMID, PERIODNUM, SCORE FROM PERIODS WHERE COMPID = ?");
        st.Bind(1, static_cast<int64_t>(compId));
        // Keys pair the team id with the game number; if two rows share a (team, game) pair, the
        // last one read wins.
        while (st.Step())
            out[{static_cast<unsigned long>(st.ColumnInt(0)), static_cast<int>(st.ColumnInt(1))}] = st.ColumnInt(2);
    } catch (const std::exception&) {
        out.clear();  // an unreadable season shows no scores
    }
    return out;
}

}  // namespace

CKorvexLineScoreListCtrl::CKorvexLineScoreListCtrl(QWidget* parent) : CKorvexStatisticsList(parent) {
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

CKorvexLineScoreListCtrl::~CKorvexLineScoreListCtrl() = default;

void CKorvexLineScoreListCtrl::SetUseImageList(int use) { SetImageList(use ? ServeImages() : std::vector<QIcon>()); }

void CKorvexLineScoreListCtrl::InitializeList(int option1, int option2) {
    (void)option1;
    (void)option2;
    // -1 differs from any real count, so the next UpdateStatsList rebuilds the columns.
    m_games = -1;
    UpdateStatsList();
}

void CKorvexLineScoreListCtrl::SetActiveTeam(TPbpTeamID team) { m_activeTeam = team; }

int CKorvexLineScoreListCtrl::TeamRow(TTmID team) const {
    if (!team.IsValid()) return -1;
    // Compared against the open match's two team ids; a valid team from another match falls
    // through to -1.
    if (team == GActiveTeam::GetVisitorTMID()) return kVisitorRow;
    if (team == GActiveTeam::GetHomeTMID()) return kHomeRow;
    return -1;
}

int CKorvexLineScoreListCtrl::GetPeriodCount() const {
    const TCompID comp = GKorvexActiveCompClient::GetOpenCompID();
    if (!comp.IsValid() || !GKorvexSeasonDBClient::IsSeasonOpen()) return 0;
    // Starts from the match's own period count; with 3 periods and a score stored for game 5 the
    // result is 5.
    int games = comp.NumberOfPeriods();
    // A score row beyond NUMPERIODS still has its column.
    for (const auto& [key, score] : Scores(comp.GetValue())) games = std::max(games, key.second);
    return games;
}

std::string CKorvexLineScoreListCtrl::GetPeriodString(int game) const { return Format("%d", game); }

std::string CKorvexLineScoreListCtrl::GetExtraColumnText(TTmID team) const {
    (void)team;
    return "";
}

void CKorvexLineScoreListCtrl::BuildColumns(int games) {
    DeleteAllColumns();
    InsertColumn(0, "", 60);
    // Game columns are two digits wide plus padding; column 0 is fixed at 60 for the abbreviation.
    const int cell = fontMetrics().horizontalAdvance("00") + 12;
    for (int g = 1; g <= games; ++g) InsertColumn(PeriodToColumn(g), GetPeriodString(g), cell);
    // The extra column goes last, after every game column.
    InsertColumn(GetColumnCount(), GetExtraColumnHeader(), fontMetrics().horizontalAdvance(" GW ") + 8);
    m_games = games;
}

void CKorvexLineScoreListCtrl::UpdateStatsList() {
    const int games = GetDisplayedPeriodCount();
    // Rebuild when the count changed or the layout is not column 0, the games and the extra
    // column; 5 games need 7 columns.
    if (games != m_games || GetColumnCount() != games + 2) BuildColumns(games);
    // Any row count other than two is reset to exactly the visitor and home rows.
    if (GetItemCount() != 2) {
        DeleteAllItems();
        InsertItem(kVisitorRow, "");
        InsertItem(kHomeRow, "");
    }
    const TTmID teams[2] = {GActiveTeam::GetVisitorTMID(), GActiveTeam::GetHomeTMID()};
    const unsigned long comp = GKorvexActiveCompClient::GetOpenCompIDValue();
    // With no open match or season, every cell is written empty, so no text from an earlier match
    // stays.
    const bool open = comp != 0 && GKorvexSeasonDBClient::IsSeasonOpen();
    const int current = GKorvexActiveCompClient::GetOpenPeriod();
    const auto scores = open ? Scores(comp) : std::map<std::pair<unsigned long, int>, int64_t>();
    // Highlights only when enabled and the open period lies within the shown games; period 0 or
    // beyond the last column gives -1.
    m_highlightedColumn = m_highlight && current >= 1 && current <= games ? PeriodToColumn(current) : -1;
    for (int row = 0; row < 2; ++row) {
        // The team id becomes the row's item data, so FindItemData can locate a team's row.
        SetItemData(row, teams[row].GetValue());
        SetItemText(row, 0, open ? teams[row].GetAbbr() : "");
        for (int g = 1; g <= games; ++g) {
            const auto it = scores.find({teams[row].GetValue(), g});
            const int col = PeriodToColumn(g);
            // A game without a score row shows an empty cell.
            SetItemText(row, col, it != scores.end() ? Format("%lld", static_cast<long long>(it->second)) : "");
            if (QTableWidgetItem* cell = item(row, col)) {
                // The current game on pale yellow, in dark text whatever the
                // desktop's palette; the others in the palette's own pair.
                const bool current = col == m_highlightedColumn;
                cell->setBackground(current ? QBrush(QColor(0xFF, 0xF4, 0xB8)) : QBrush());
                cell->setForeground(current ? QBrush(QColor(0x1A, 0x1A, 0x1A)) : QBrush());
                cell->setTextAlignment(Qt::AlignCenter);
            }
        }
        // Under the default mapping the extra column is games + 1, one past the last game column.
        SetItemText(row, games + 1, open ? GetExtraColumnText(teams[row]) : "");
        if (QTableWidgetItem* cell = item(row, games + 1)) cell->setTextAlignment(Qt::AlignCenter);
    }
}
