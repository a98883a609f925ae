// The start screen's season statistics: the program's default columns on a
// first start, the settings' column list when there is one.

#include <QComboBox>
#include <QHeaderView>
#include <algorithm>

#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/shell/KorvexColumnArray.h"
#include "Korvex/gui/KorvexSeasonStats.h"
#include "Korvex/gui/KorvexViewWelcome.h"
#include "Platform/Format.h"
#include "Volleyball/app/tests/AppFixture.h"

namespace {

// Fixture for the season statistics on the start screen. List returns null whenever the frame
// shows some view other than the start screen, so each caller must check it before use.
class SeasonStats : public AppFixture {
protected:
    CKorvexPlayerList* List() {
        auto* welcome = dynamic_cast<CKorvexViewWelcome*>(Frame().GetView());
        return welcome ? welcome->GetSeasonStats()->GetList() : nullptr;
    }
    std::vector<std::string> Headers() {
        std::vector<std::string> headers;
        for (int c = 0; c < List()->columnCount(); ++c)
            headers.push_back(List()->horizontalHeaderItem(c)->text().toStdString());
        return headers;
    }
    // Headers carry their own padding (" K ", "MP "), so the name must match exactly. A missing
    // column or player gives "(none)", which fails the comparison instead of indexing out of
    // range.
    std::string Cell(unsigned long player, const std::string& header) {
        const std::vector<std::string> headers = Headers();
        const auto at = std::find(headers.begin(), headers.end(), header);
        const int row = List()->FindPlayer(TPlrID(player));
        if (at == headers.end() || row < 0) return "(none)";
        return List()->GetItemText(row, static_cast<int>(at - headers.begin()));
    }
    // Two matches in which the player played: 2 games started in the first.
    void Stats(unsigned long player) {
        // The three rows give K 4+2+3=9, E 1+0+2=3 and OA 3+2+1=6 over three games, two of them
        // started, all in the first match.
        const unsigned long second = AddMatch(1, 0);
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                            "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, STARTED, K, E, OA) VALUES "
                            "(?1, 1, ?3, 1, 1, 4, 1, 3), (?1, 2, ?3, 1, 1, 2, 0, 2), (?2, 1, ?3, 1, 0, 3, 2, 1)");
        // ?1 and ?2 are the two match ids and ?3 the player; each placeholder is bound once and
        // shared by all three rows.
        st.Bind(1, static_cast<int64_t>(ids.compId)).Bind(2, static_cast<int64_t>(second));
        st.Bind(3, static_cast<int64_t>(player)).Run();
    }
};

TEST_F(SeasonStats, AFirstStartShowsTheDefaultColumnsWithTheSeasonsTotals) {
    Start();
    const unsigned long player = SampleSeasonRoster(ids.homeTeam)[0];
    Stats(player);
    auto* welcome = dynamic_cast<CKorvexViewWelcome*>(Frame().GetView());
    ASSERT_NE(welcome, nullptr);
    // The rows were inserted after Start, so the list must re-read the season before its cells are
    // checked.
    welcome->Refresh();
    ASSERT_NE(List(), nullptr);
    CKorvexColumnArray defaults;
    app->GetDefaultStatColumns(defaults);
    ASSERT_EQ(defaults.GetSize(), 23);
    std::vector<std::string> expected;
    for (const SKorvexColumn& c : defaults.GetColumns()) expected.push_back(c.header);
    EXPECT_EQ(Headers(), expected);
    EXPECT_EQ(List()->horizontalHeaderItem(9)->toolTip().toStdString(),
              "Attack% or Hitting%  --> (Kills-Errors)/Total Attacks");
    // No heading is cut: each column is at least as wide as its heading.
    const QFontMetrics metrics = List()->horizontalHeader()->fontMetrics();
    for (int c = 0; c < List()->columnCount(); ++c) {
        const QString heading = List()->horizontalHeaderItem(c)->text();
        // The header font's advance is the smallest width that shows a heading uncut.
        EXPECT_GE(List()->columnWidth(c), metrics.horizontalAdvance(heading)) << heading.toStdString();
    }

    QComboBox* team = welcome->GetSeasonStats()->GetTeamBox();
    team->setCurrentIndex(team->findData(static_cast<qulonglong>(ids.homeTeam)));
    EXPECT_EQ(List()->GetTeam().GetValue(), ids.homeTeam);
    EXPECT_EQ(List()->rowCount(), 12);  // the players, without a team row
    // Two matches played but one started, because the second match's only row has STARTED 0.
    EXPECT_EQ(Cell(player, "MP "), "2");
    EXPECT_EQ(Cell(player, "MS "), "1");
    EXPECT_EQ(Cell(player, "GP "), "3");
    EXPECT_EQ(Cell(player, "GS "), "2");
    EXPECT_EQ(Cell(player, " K "), "9");
    // 18 is the sum of K, E and OA (9+3+6). PCT is then (9-3)/18, shown as .333.
    EXPECT_EQ(Cell(player, "TA "), "18");
    EXPECT_EQ(Cell(player, " PCT "), ".333");  // as the reports print a ratio
    // A player without SEASON rows still shows 0 and not a blank.
    EXPECT_EQ(Cell(SampleSeasonRoster(ids.homeTeam)[1], " K "), "0");
}

TEST_F(SeasonStats, TheSettingsColumnListReplacesTheDefaults) {
    // Spaces around names are ignored and the unknown name is dropped. The number and name columns
    // lead the result.
    CKvRegistry().SetIniString("Statistics", "Columns", "DIG, K,Nonsense,NUMBER");
    Start();
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(Headers(), (std::vector<std::string>{" # ", "Player Name", "DIG", " K "}));
    // Nothing usable in the list: the defaults.
    CKvRegistry().SetIniString("Statistics", "Columns", "Nonsense");
    // Refresh applies the new setting without a restart.
    dynamic_cast<CKorvexViewWelcome*>(Frame().GetView())->Refresh();
    EXPECT_EQ(Headers().size(), 23u);
}

}  // namespace
