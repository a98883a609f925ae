// Another season chosen in Configure > Season and System Preferences while
// a figure of the open box score is still being typed: the figure is the
// match's, in its own season, and the season chosen is left as it was, not
// a row of it changed.

#include <QComboBox>
#include <QDialogButtonBox>
#include <QTest>
#include <map>
#include <string>

#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/core/testkit/SeasonHash.h"
#include "Korvex/gui/KorvexDlgSettings.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/tests/AppFixture.h"
#include "Volleyball/app/tests/GridTyping.h"
#include "Volleyball/stats/PlixCompRec.h"

namespace season_chosen_mid_figure {

using SeasonChosenMidFigure = AppFixture;

// Every table of a season's file, read alone.
std::map<std::string, std::string> Tables(const std::string& season) {
    CKorvexDatabase db;
    db.Open(GKorvexNameGenerator::GetSeasonDBPath(season), false, true);
    return SeasonTablesText(db);
}

TEST_F(SeasonChosenMidFigure, TheFigureStaysInItsSeasonAndTheSeasonChosenIsUntouched) {
    ASSERT_NE(CreateSampleSeason("Bahar 2027").compId, 0u);
    GKorvexSeasonDBClient::CloseSeason();
    CMainFrame& frame = Start();
    const unsigned long match = AddMatch(1, 1);
    {
        CPlixCompRec rec;
        rec.SetAutoNumber(match);
        ASSERT_TRUE(rec.GetRecord());
        ASSERT_EQ(rec.AddPeriodTotalRecs(), 1);
    }
    ASSERT_TRUE(OpenMatchFromStartScreen(match));
    frame.show();
    auto* view = dynamic_cast<CPlixViewBox*>(frame.GetView());
    ASSERT_NE(view, nullptr);
    const auto before = Tables("Bahar 2027");
    CPlixViewBoxListCtrl& grid = view->HomeStats();
    const TPlrID player(SampleSeasonRoster(ids.homeTeam).at(2));
    // 12 typed, the editor left open.
    ASSERT_NE(TypeIntoGridCell(grid, grid.FindPlayer(player), grid.GetColFromStat("K"), "12"), nullptr);

    bool shown = false;
    WhenShown<CKorvexDlgSeason>([&](CKorvexDlgSeason* dlg) {
        shown = true;
        dlg->GetChooser()->setCurrentIndex(dlg->GetChooser()->findText("Bahar 2027"));
        dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    Menu(ID_CONFIG_SEASON);
    ASSERT_TRUE(shown);
    // The box score that went is deleted once control is back in the loop.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Bahar 2027");
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
    EXPECT_FALSE(GKorvexActiveCompClient::IsCompOpen());
    EXPECT_EQ(Tables("Bahar 2027"), before);

    Stop();
    Start();
    int64_t kills = -1;
    ASSERT_TRUE(KorvexGetStat(match, 1, player, "K", kills));
    EXPECT_EQ(kills, 12);
}

}  // namespace season_chosen_mid_figure
