/*
 * Builds the balance sheet: one page each for the home and visitor teams of the open match, with
 * eight rows. Each row sets a team figure against the figure it should agree with and shows a pass
 * or fail icon between them. Compute sums the team's and the opponent's player stats from the
 * season database and can replace the right-hand figures with per-game team totals. It returns
 * texts tagged with label ids plus one pass flag per row. A page's constructor only lays out the
 * labels; OnInitDialog must run afterwards to fill them. PlixMakeBalanceSheet puts the pages on
 * tabs with OK and Cancel.
 */
#include "Volleyball/app/PlixDlgBalance.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/gui/KorvexBalanceImageList.h"
#include "Korvex/gui/KorvexQtText.h"
#include "Platform/Format.h"
#include "Volleyball/stats/PlixCompRec.h"
#include "Volleyball/stats/PlixDBPeriodTotRec.h"

namespace {

// The left and right ids name the number labels and are the ids Compute tags its texts with. The
// icon id names the icon label.
struct SRowDef {
    const char* left;
    int leftId, iconId, rightId;
    const char* right;
};
// Row order must match the order of the pass flags built in Compute.
constexpr SRowDef kRowDefs[CPlixDlgBalance::kRows] = {
    {"Serve Aces", 1042, 1057, 1068, "Opp. Reception Errors"},
    {"Assists", 1044, 1059, 1070, "Kills"},
    {"Team blocks", 1046, 1061, 1072, "Opp. Attack Errors"},
    {"Total attacks", 1066, 1063, 1074, "Kills+Errors+Opp. Digs"},
    {"Total Player Kills", 1128, 1079, 1122, "Total Game Kills"},
    {"Total Player Errors", 1130, 1081, 1124, "Total Game Errors"},
    {"Total Player 0Attacks", 1133, 1084, 1134, "Total Game 0Attacks"},
    {"Total Player Attacks", 1132, 1083, 1126, "Total Game Attacks"},
};

struct SSums {
    int64_t A = 0, K = 0, E = 0, DIG = 0, RE = 0, SA = 0, BS = 0, BA = 0, OA = 0;
};

// The team's sums (opponent: the other team's) of the open match, or of
// its open game alone.
SSums Sums(const CPlixCompRec& comp, TTmID team, bool opponent, bool openGameOnly) {
    // Every field is summed over the match's roster rows joined to season rows and grouped by
    // team. Only the first group is read.
    SSums s;
    const std::string season = GKorvexSeasonDBClient::GetOpenSeasonName();
    CKorvexRecordSet rs(season, GKorvexNameGenerator::GetCommonKorvexAppPath());
    for (const char* f : {"ASSIST", "K", "E", "DIG", "RE", "SA", "BS", "BA", "OA"}) rs.AddField(f, eSQLSum);
    rs.AddTable(GKorvexNameGenerator::GetSeasonDBPath(season), "ROSTERS");
    rs.AddTable(GKorvexNameGenerator::GetSeasonDBPath(season), "SEASON", "PLRID", "ROSTERS", "PLRID");
    rs.AddWhereCriteria("COMPID", "=", static_cast<double>(comp.GetAutoNumber()));
    rs.AddGroupByField("TMID");
    rs.AddWhereCriteria("TMID", opponent ? "<>" : "=", static_cast<double>(team.GetValue()));
    // Only the teams of the match play in it; the other team is the opponent.
    if (openGameOnly)
        rs.AddWhereCriteria(Format("%s.%s = %d", "SEASON", "PERIODNUM", GKorvexActiveCompClient::GetOpenPeriod()));
    // When the query fails or returns no row, every sum stays zero.
    if (!rs.OpenBuildString() || rs.IsEOF()) return s;  // a failure was shown; zeros
    // Each value is read under the aggregate name the record set gives the summed field.
    auto v = [&](const char* f) { return rs.GetFieldValueAsInt(rs.GetAggrName(f)); };
    s.A = v("ASSIST"), s.K = v("K"), s.E = v("E"), s.DIG = v("DIG"), s.RE = v("RE");
    s.SA = v("SA"), s.BS = v("BS"), s.BA = v("BA"), s.OA = v("OA");
    return s;
}

std::string Int(int64_t v) { return Format("%lld", static_cast<long long>(v)); }

}  // namespace

std::string CPlixDlgBalance::SResult::Text(int id) const {
    // Linear search over the 16 tagged texts; an id that is not present gets no number.
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id) return texts[i];
    return "";
}

CPlixDlgBalance::SResult CPlixDlgBalance::Compute(TTmID team, int useGameTotals, bool wholeMatch) {
    SResult r;
    // The pages weigh what the screen beside them shows: on a box score by
    // game (entered game by game, or scored play by play and seen there)
    // the game open, on the box score by match and the play-by-play screen
    // the whole match.
    const bool openGameOnly = GKorvexActiveCompClient::GetEntryMode() >= 1 && !wholeMatch;
    CPlixCompRec comp;
    comp.SetAutoNumber(GKorvexActiveCompClient::GetOpenCompIDValue());
    // With no season, no open match or an unreadable match record, read is false and every sum is
    // zero. Each comparison then sets zero against zero, and all eight rows pass.
    const bool read = GKorvexSeasonDBClient::IsSeasonOpen() && comp.GetAutoNumber() != 0 && comp.GetRecord();
    const SSums t = read ? Sums(comp, team, false, openGameOnly) : SSums();
    const SSums o = read ? Sums(comp, team, true, openGameOnly) : SSums();
    // Without game totals, the right-hand game figures are the player sums themselves, so rows
    // five through eight always pass.
    int64_t gK = t.K, gE = t.E, gA = t.OA;
    if (useGameTotals) {
        gK = gE = gA = 0;
        // Games run from 1 to NUMPERIODS, and only when the match was read.
        for (int g = 1; read && g <= comp.NUMPERIODS; ++g) {
            CPlixDBPeriodTotRec totals(comp.GetAutoNumber(), team.GetValue(), g);
            if (!totals.GetRecord()) continue;  // a missing row reads as zeros
            gK += totals.TEAM_KILLS, gE += totals.TEAM_ERRORS, gA += totals.TEAM_ATTEMPTS;
        }
    }
    // TA adds the team's kills, errors and 0-attacks; X adds the opponent's digs to kills and
    // errors. For example, K 12, E 4, OA 20 and 15 opponent digs give TA 36 and X 31, so the
    // total-attacks row passes.
    const int64_t TA = t.K + t.E + t.OA, X = t.K + t.E + o.DIG;
    // Block assists count half: 3 solos and 5 assists make 5.5 team blocks, shown with one
    // decimal.
    const double TB = static_cast<double>(t.BS) + static_cast<double>(t.BA) / 2;
    const std::pair<int, std::string> texts[16] = {
        {1042, Int(t.SA)},          {1068, Int(o.RE)}, {1044, Int(t.A)}, {1070, Int(t.K)},
        {1046, Format("%.1f", TB)}, {1072, Int(o.E)},  {1066, Int(TA)},  {1074, Int(X)},
        {1128, Int(t.K)},           {1122, Int(gK)},   {1130, Int(t.E)}, {1124, Int(gE)},
        {1133, Int(t.OA)},          {1134, Int(gA)},   {1132, Int(TA)},  {1126, Int(gK + gE + gA)},
    };
    for (size_t i = 0; i < 16; ++i) r.ids[i] = texts[i].first, r.texts[i] = texts[i].second;
    // One flag per row in kRowDefs order: aces equal opponent reception errors, assists at most
    // kills, opponent attack errors at least team blocks, TA at least X, then four
    // player-against-game equalities.
    r.pass = {t.SA == o.RE, t.A <= t.K,        static_cast<double>(o.E) >= TB, TA >= X, t.K == gK, t.E == gE,
              t.OA == gA,   TA == gK + gE + gA};
    return r;
}

// Numbers are stored left then right for each row in m_numbers, and icons one per row in m_icons.
// OnInitDialog relies on that layout.
CPlixDlgBalance::CPlixDlgBalance(TTmID team, int useGameTotals, bool wholeMatch, QWidget* parent)
    : QWidget(parent), m_team(team), m_useGameTotals(useGameTotals), m_wholeMatch(wholeMatch), m_title(team.GetAbbr()) {
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    for (int row = 0; row < kRows; ++row) {
        const SRowDef& d = kRowDefs[row];
        auto* left = new QLabel(d.left, this);
        left->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* right = new QLabel(d.right, this);
        auto* leftNumber = new QLabel(this);
        auto* rightNumber = new QLabel(this);
        for (QLabel* n : {leftNumber, rightNumber}) {
            n->setMinimumWidth(36);
            n->setAlignment(Qt::AlignCenter);
        }
        leftNumber->setObjectName(QString::number(d.leftId));
        rightNumber->setObjectName(QString::number(d.rightId));
        m_icons[static_cast<size_t>(row)] = new QLabel(this);
        m_icons[static_cast<size_t>(row)]->setObjectName(QString::number(d.iconId));
        m_numbers[static_cast<size_t>(row * 2)] = leftNumber;
        m_numbers[static_cast<size_t>(row * 2 + 1)] = rightNumber;
        grid->addWidget(left, row, 0);
        grid->addWidget(leftNumber, row, 1);
        grid->addWidget(m_icons[static_cast<size_t>(row)], row, 2);
        grid->addWidget(rightNumber, row, 3);
        grid->addWidget(right, row, 4);
    }
}

CPlixDlgBalance::~CPlixDlgBalance() = default;

void CPlixDlgBalance::OnInitDialog() {
    // Each call recomputes from the database and rewrites every number and icon.
    m_result = Compute(m_team, m_useGameTotals, m_wholeMatch);
    for (int row = 0; row < kRows; ++row) {
        const SRowDef& d = kRowDefs[row];
        m_numbers[static_cast<size_t>(row * 2)]->setText(QString::fromStdString(m_result.Text(d.leftId)));
        m_numbers[static_cast<size_t>(row * 2 + 1)]->setText(QString::fromStdString(m_result.Text(d.rightId)));
        m_icons[static_cast<size_t>(row)]->setPixmap(
            CKorvexBalanceImageList::PassFail(m_result.pass[static_cast<size_t>(row)]).pixmap(20, 20));
    }
}

std::unique_ptr<QDialog> PlixMakeBalanceSheet(int useGameTotals, bool wholeMatch) {
    auto sheet = std::make_unique<QDialog>();
    sheet->setWindowTitle("Balance");
    auto* layout = new QVBoxLayout(sheet.get());
    auto* tabs = new QTabWidget(sheet.get());
    // The home tab comes first, then the visitor, and each page is filled as it is added. The
    // caller owns the returned dialog; pages and buttons are its children.
    for (TTmID team : {GActiveTeam::GetHomeTMID(), GActiveTeam::GetVisitorTMID()}) {
        auto* page = new CPlixDlgBalance(team, useGameTotals, wholeMatch, tabs);
        page->OnInitDialog();
        tabs->addTab(page, PlainCaption(page->GetTitle()));
    }
    tabs->setCurrentIndex(0);
    layout->addWidget(tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, sheet.get());
    QObject::connect(buttons, &QDialogButtonBox::accepted, sheet.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet.get(), &QDialog::reject);
    layout->addWidget(buttons);
    return sheet;
}

void PlixRunBalanceSheet(int useGameTotals, bool wholeMatch) {
    std::unique_ptr<QDialog> sheet = PlixMakeBalanceSheet(useGameTotals, wholeMatch);
    // The result is not read, so OK and Cancel both just close the sheet.
    sheet->exec();
}
