#include "AppFixture.h"
// AppFixture first: it brings the model headers before Qt's.

// A match of this season open on the box-score screen with the remote entry
// station's link on, while File > Print Season... prints another season's
// reports: the lines the station sends meanwhile are this match's, and
// nothing of them reaches the other season's file.

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTest>
#include <QThread>
#include <string>

#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/gui/KorvexQtUIService.h"
#include "Platform/testkit/Slowness.h"
#include "Platform/testkit/UdpSender.h"
#include "Volleyball/app/PlixDlgPrintOuts.h"
#include "Volleyball/app/PlixRemoteStatsPortEx.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"

namespace print_other_season_mid_match {

class PrintOtherSeasonMidMatch : public AppFixture {
protected:
    static constexpr const char* kLast = "Last Season";

    void SetUp() override {
        AppFixture::SetUp();
        if (HasFatalFailure()) return;
        // Last season, kept on the same station: the same teams, and a
        // match of its own, never marked finished, under the number the
        // match entered now gets.
        last = CreateSampleSeason(kLast);
        ASSERT_NE(last.compId, 0u);
        ASSERT_EQ(last.homeTeam, ids.homeTeam);
        lastMatch = AddMatch(1, 1);
        GKorvexSeasonDBClient::CloseSeason();
        // The station's address as its crew set it up in the settings file.
        CKvRegistry settings;
        ASSERT_EQ(1, settings.SetIniString("Remote Stats", "Address", "127.0.0.1"));
        ASSERT_EQ(1, settings.SetIniString("Remote Stats", "Port", "0"));
    }

    // A cell of a match of a season, read from its file alone.
    static int64_t Cell(const std::string& season, unsigned long compId, TPlrID p, const char* column) {
        CKorvexDatabase db;
        db.Open(GKorvexNameGenerator::GetSeasonDBPath(season), false, true);
        CKorvexStatement st(
            db, std::string("SELECT COALESCE(SUM(") + column + "), 0) FROM SEASON WHERE COMPID = ? AND PLRID = ?");
        st.Bind(1, static_cast<int64_t>(compId)).Bind(2, static_cast<int64_t>(p.GetValue()));
        return st.Step() ? st.ColumnInt(0) : -1;
    }

    SSampleSeason last;
    unsigned long lastMatch = 0;
};

// The station sends three kills while the scorer, in the print-outs dialog,
// has chosen last season and presses Print: the kills are this match's (as
// they are when no report is printed), and last season's match of the same
// number has none.
TEST_F(PrintOtherSeasonMidMatch, TheStationsLinesGoToTheOpenMatchNotToTheSeasonPrinted) {
    CMainFrame& frame = Start();
    const unsigned long match = AddMatch(1, 1);  // box score by game, in progress
    ASSERT_EQ(match, lastMatch);
    ASSERT_TRUE(OpenMatchFromStartScreen(match));
    Menu(ID_CONFIG_ALLOW_REMOTE_STATS);
    auto* view = dynamic_cast<CPlixViewBox*>(frame.GetView());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(1, view->RemoteStatsPort().IsOpen());
    const int port = view->RemoteStatsPort().GetBoundPort();
    const TPlrID hitter(SampleSeasonRoster(ids.homeTeam).at(3));
    const std::string home = TTmID(ids.homeTeam).GetShortName();
    CUdpSender station;

    // The window's own boxes and progress, as the program shows them.
    CKorvexQtUIService qtUi;
    qtUi.SetParent(&frame);
    SetUIService(&qtUi);
    bool printed = false;
    WhenShown<CPlixDlgPrintOuts>([&](CPlixDlgPrintOuts* dlg) {
        QComboBox* seasons = dlg->GetSeasonBox();
        seasons->setCurrentIndex(seasons->findText(kLast));
        figure_places::Tick(dlg->GetMatchList(), {lastMatch});
        figure_places::Tick(dlg->GetTeamList(), {last.homeTeam});
        for (int l = 0; l < CKorvexPrintOutsModel::eNumLists; ++l) {
            QListWidget* list = dlg->GetReportList(static_cast<CKorvexPrintOutsModel::EList>(l));
            for (int i = 0; i < list->count(); ++i) {
                QListWidgetItem* item = list->item(i);
                const QVariant id = item->data(Qt::UserRole);
                const bool want = id.isValid() && (id.toInt() == kReportSeasonBox || id.toInt() == kReportBoxScore);
                if (item->isSelected() != want) figure_places::ClickItem(list, item);
            }
        }
        // The lines reach the program while the user's hand is on Print.
        for (int i = 0; i < 3; ++i)
            station.Send(port, home + "\tINCREMENT\t1\t" + std::to_string(hitter.GetValue()) + "\tk\t1");
        QElapsedTimer waited;
        waited.start();
        while (view->RemoteStatsPort().GetWaiting() < 3 && waited.elapsed() < TestBoundMs(20000)) QThread::msleep(5);
        ASSERT_EQ(3, view->RemoteStatsPort().GetWaiting());
        QTest::mouseClick(dlg->GetPrintButton(), Qt::LeftButton);
        printed = !dlg->GetLastRun().reports.empty();
        if (dlg->isVisible()) dlg->reject();
    });
    Menu(ID_FILE_PRINT_SEASON);
    SetUIService(&ui);
    EXPECT_TRUE(printed);

    EXPECT_TRUE(Until([&] { return frame.GetRemoteApplied() + frame.GetRemoteDropped() >= 3; }));
    EXPECT_EQ(3, frame.GetRemoteApplied());
    EXPECT_EQ(0, Cell(kLast, lastMatch, hitter, "K")) << "the station's kills went to last season's match";
    EXPECT_EQ(3, Cell(kSeason, match, hitter, "K"));
    EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), kSeason);
    EXPECT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), match);
}

}  // namespace print_other_season_mid_match
