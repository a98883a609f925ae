/*
 * Shows one team's season totals on the start screen. KorvexSeasonStatColumns picks the columns
 * from the settings or from the defaults. ShowTeam builds the list from the non-leading columns
 * and relabels the list's own number and name columns. The stats controller sums each player's
 * SEASON rows in one grouped query and writes the totals into the cells. Refresh refills the team
 * box from the open season and keeps the chosen team while it is still listed.
 */
#include "Korvex/gui/KorvexSeasonStats.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <sstream>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/shell/KorvexSeasonCatalog.h"
#include "Korvex/gui/KorvexApp.h"
#include "Platform/Format.h"

namespace {

// The list's own first columns take these fields.
bool IsLeadingField(const std::string& field) { return field == "NUMBER" || field == "LASTNAME"; }

// A statistic that is not a SEASON column: how a player's rows give it.
std::string SeasonExpression(const SKorvexStat& stat) {
    // A match is started by starting its first game.
    if (EqualsNoCase(stat.key, "COMPSTARTED")) return "SUM(IIF(SEASON.PERIODNUM = 1 AND SEASON.STARTED > 0, 1, 0))";
    // Every other statistic uses the record's SUM form of its field or formula.
    return CKorvexStatRecord::SqlExpression(stat);
}

}  // namespace

// Example: with defaults NUMBER, LASTNAME, GOALS, SHOTS and the setting "SHOTS, NUMBER, FOO",
// NUMBER and FOO are passed over, giving NUMBER, LASTNAME, SHOTS. An empty setting, or one naming
// nothing known, gives all four defaults in their order.
void KorvexSeasonStatColumns(CKorvexColumnArray& columns) {
    CKorvexColumnArray defaults;
    if (CKorvexApp* app = CKorvexApp::GetApp()) app->GetDefaultStatColumns(defaults);
    columns.RemoveAll();
    std::string list;
    CKvRegistry().GetIniString("Statistics", "Columns", list);
    std::vector<int> chosen;
    std::stringstream names(list);
    for (std::string name; std::getline(names, name, ',');) {
        const int at = defaults.GetColFromStat(Trim(name));
        // Names are trimmed around the commas. Leading fields are skipped here because the next
        // loop adds them in any case.
        if (at >= 0 && !IsLeadingField(defaults.GetAt(at).field)) chosen.push_back(at);
    }
    for (int i = 0; i < defaults.GetSize(); ++i) {
        const SKorvexColumn& c = defaults.GetAt(i);
        const bool leading = IsLeadingField(c.field);
        // Leading columns come first, in the defaults' order. The rest of the defaults are added
        // only when the setting chose nothing usable.
        if (leading || chosen.empty())
            columns.AddColumn(c.header, c.field, c.flags, c.description, c.aggregate, c.width, c.formula, c.decimals,
                              c.noWindow);
    }
    for (int at : chosen) {
        const SKorvexColumn& c = defaults.GetAt(at);
        columns.AddColumn(c.header, c.field, c.flags, c.description, c.aggregate, c.width, c.formula, c.decimals,
                          c.noWindow);
    }
}

void CKorvexSeasonRosterController::PopulateList() {
    // The base fills the rows. Any team row it adds is then deleted and its player set to an empty
    // id, so no row stands for the team.
    CKorvexRosterController::PopulateList();
    CKorvexStatisticsList* list = GetPlayerList();
    if (!list) return;
    const int teamRow = list->GetTeamRow();
    if (teamRow >= 0) list->DeleteItem(teamRow);
    list->SetTeamRowPlayer(TPlrID());
}

void CKorvexSeasonStatsController::UpdateStats() {
    CKorvexStatisticsList* list = GetPlayerList();
    // Without a list, a valid team and an open season, nothing is read and the cells keep what
    // they held.
    if (!list || !list->GetTeam().IsValid() || !GKorvexSeasonDBClient::IsSeasonOpen()) return;
    CKorvexStatRecord& record = GetPlayerRecord();
    CKorvexRecordSet rs(GKorvexSeasonDBClient::GetOpenSeasonName(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    // Each statistic is read under its key with an "x" prefix, the same name the result rows are
    // read by below.
    for (const SKorvexStat& stat : record.GetStats()) rs.AddField("x" + stat.key, eSQLNone, SeasonExpression(stat));
    rs.AddField("SEASON.PLRID", eSQLNone);
    rs.AddTable("", "SEASON");
    // SEASON rows are joined to ROSTERS by player and kept to the chosen team. They are then
    // grouped, so each result row holds one player's totals.
    rs.AddTable("", "ROSTERS", "PLRID", "SEASON", "PLRID");
    rs.AddTableSeasonPlayed();
    rs.AddWhereCriteria("ROSTERS.TMID", "=", static_cast<double>(list->GetTeam().GetValue()));
    rs.AddGroupByField("PLRID", "SEASON");
    record.ResetValues();
    // A player without statistics reads 0.
    for (int row = 0; row < list->GetItemCount(); ++row)
        for (int c = 0; c < GetColumns().GetSize(); ++c) list->UpdateCell(row, c, record);
    // If the query cannot be opened, the cells stay at the zeros just written.
    if (!rs.OpenBuildString()) return;  // shown
    for (; !rs.IsEOF(); rs.MoveNext()) {
        // Result rows for players who are not in the list are passed over.
        const int row = list->FindPlayer(TPlrID(static_cast<unsigned long>(rs.GetFieldValueAsInt("PLRID"))));
        if (row < 0) continue;
        // Every statistic is set for each row, so no value carries over from the previous player.
        for (const SKorvexStat& stat : record.GetStats())
            record.SetStatValue(stat.key, rs.GetFieldValueAsDouble("x" + stat.key));
        for (int c = 0; c < GetColumns().GetSize(); ++c) list->UpdateCell(row, c, record);
    }
}

CKorvexSeasonStats::CKorvexSeasonStats(QWidget* parent)
    : QWidget(parent), m_team(new QComboBox), m_list(new CKorvexPlayerList) {
    setObjectName("seasonStats");
    m_team->setObjectName("seasonStatsTeam");
    // As wide as its longest team each time it is filled, not only as its
    // first showing found it (empty, before a season was chosen).
    m_team->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_list->setObjectName("seasonStatsList");
    m_list->SetRosterController(&m_roster);
    m_list->SetStatsController(&m_stats);
    // The "&" lets Alt+T move the focus to the team box, its buddy.
    auto* label = new QLabel(tr("Season statistics of &team:"));
    label->setBuddy(m_team);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_team);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    layout->addWidget(m_list, 1);
    // Refresh blocks this signal while it refills the box and then calls ShowTeam itself.
    connect(m_team, &QComboBox::currentIndexChanged, this, [this] { ShowTeam(); });
}

void CKorvexSeasonStats::Refresh() {
    // The shown team's id is kept so that it can be chosen again after the refill; it is 0 when no
    // team is chosen.
    const unsigned long shown = m_team->currentIndex() < 0 ? 0 : m_team->currentData().toULongLong();
    // While the blocker lives, clearing and adding items do not call ShowTeam for each change.
    const QSignalBlocker block(m_team);
    m_team->clear();
    if (GKorvexSeasonDBClient::IsSeasonOpen())
        for (const auto& [id, name] : CKorvexSeasonCatalog::ListTeams())
            m_team->addItem(QString::fromStdString(name), static_cast<qulonglong>(id));
    const int again = m_team->findData(static_cast<qulonglong>(shown));
    // If the earlier team is gone, the first team is chosen. With no open season the box is empty,
    // and index -1 leads ShowTeam to team id 0.
    m_team->setCurrentIndex(again >= 0 ? again : (m_team->count() > 0 ? 0 : -1));
    ShowTeam();
}

void CKorvexSeasonStats::ShowTeam() {
    CKorvexColumnArray columns;
    KorvexSeasonStatColumns(columns);
    // The number and name columns are the list's own; their headers are
    // the columns'.
    CKorvexColumnArray statistics;
    for (const SKorvexColumn& c : columns.GetColumns())
        if (!IsLeadingField(c.field))
            statistics.AddColumn(c.header, c.field, c.flags, c.description, c.aggregate, c.width, c.formula, c.decimals,
                                 c.noWindow);
    const TTmID team(m_team->currentIndex() < 0 ? 0 : static_cast<unsigned long>(m_team->currentData().toULongLong()));
    m_list->InitializeList(team, &statistics, 120);
    const int number = columns.GetColFromStat("NUMBER"), name = columns.GetColFromStat("LASTNAME");
    // A column the chosen set lacks (at < 0) leaves the list's own header as it is.
    auto header = [&](int listColumn, int at) {
        if (at < 0) return;
        if (QTableWidgetItem* h = m_list->horizontalHeaderItem(listColumn)) {
            h->setText(QString::fromStdString(columns.GetAt(at).header));
            h->setToolTip(QString::fromStdString(columns.GetAt(at).description));
        }
    };
    header(CKorvexStatisticsList::kNumberColumn, number);
    header(CKorvexStatisticsList::kNameColumn, name);
    // Sized once the headers are the columns' own ("Player Name"), so none
    // is cut.
    m_list->resizeColumnsToContents();
    // ListColumn turns an index into statistics into the list column that shows it.
    for (int c = 0; c < statistics.GetSize(); ++c)
        if (QTableWidgetItem* h = m_list->horizontalHeaderItem(CKorvexStatisticsList::ListColumn(c)))
            h->setToolTip(QString::fromStdString(statistics.GetAt(c).description));
}
