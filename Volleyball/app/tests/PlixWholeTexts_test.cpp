// What the window shows at its first size is whole: the headings and names
// of the play-by-play screen's statistics lists, the report titles of Print
// Season..., the start screen's team box. Run in the C locale and again under
// a German one (WholeTexts.GermanLocale).

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListWidget>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include "Korvex/gui/KorvexDlgTables.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/PlixDlgPrintOuts.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/tests/AppFixture.h"

namespace wholetexts {

class WholeTexts : public AppFixture {};

// Every column of both statistics lists lies inside the list, as wide as
// its heading and every text in it.
TEST_F(WholeTexts, TheStatisticsListsShowEveryHeadingAndNameWhole) {
    CMainFrame& frame = Start();
    ASSERT_EQ(frame.OpenCompetitionById(ids.compId), 1);
    QCoreApplication::processEvents();
    auto* view = dynamic_cast<CPlixViewPbp*>(frame.GetView());
    ASSERT_NE(view, nullptr);
    for (bool home : {true, false}) {
        CPlixPbpStatListCtrl& list = view->GetStatList(home);
        if (!list.isVisible()) continue;
        QHeaderView* header = list.horizontalHeader();
        const QFontMetrics text(list.font()), heading(header->font());
        ASSERT_GT(list.columnCount(), 6);
        for (int c = 0; c < list.columnCount(); ++c) {
            const QString title = list.horizontalHeaderItem(c)->text();
            EXPECT_GE(header->sectionViewportPosition(c), 0) << title.toStdString();
            EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), header->viewport()->width())
                << title.toStdString() << " is cut by the list's edge";
            EXPECT_GT(header->sectionSize(c), heading.horizontalAdvance(title)) << title.toStdString();
            for (int r = 0; r < list.rowCount(); ++r) {
                if (const QTableWidgetItem* cell = list.item(r, c)) {
                    EXPECT_GT(list.columnWidth(c), text.horizontalAdvance(cell->text())) << cell->text().toStdString();
                }
            }
        }
        EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
    }
}

// Print Season...'s report lists each show more than four titles, each
// title whole.
TEST_F(WholeTexts, PrintSeasonShowsMoreThanFourWholeTitlesInEachReportList) {
    Start();
    int lists = 0;
    WhenShown<CPlixDlgPrintOuts>([&lists](CPlixDlgPrintOuts* dlg) {
        for (int l = 0; l < CKorvexPrintOutsModel::eNumLists; ++l) {
            QListWidget* list = dlg->GetReportList(static_cast<CKorvexPrintOutsModel::EList>(l));
            if (list->count() == 0) continue;
            ++lists;
            const QFontMetrics text(list->font());
            EXPECT_GT(list->viewport()->height() / list->sizeHintForRow(0), 4) << l;
            for (int i = 0; i < list->count(); ++i)
                EXPECT_LE(text.horizontalAdvance(list->item(i)->text()), list->viewport()->width())
                    << list->item(i)->text().toStdString() << " is cut";
            EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << l;
        }
        dlg->reject();
    });
    Menu(ID_FILE_PRINT_SEASON);
    EXPECT_EQ(lists, static_cast<int>(CKorvexPrintOutsModel::eNumLists));
}

// The start screen's team box follows its teams: a team added in
// Configure > Teams with a longer name than any before is whole in it.
TEST_F(WholeTexts, TheStartScreensTeamBoxFitsATeamAddedLater) {
    CMainFrame& frame = Start();
    frame.show();
    QCoreApplication::processEvents();
    WhenShown<CKorvexDlgTeams>([](CKorvexDlgTeams* dlg) {
        dlg->AddRow();
        QTableWidget* t = dlg->GetTable();
        t->item(t->rowCount() - 1, 0)->setText("Northern Lakeside Academy");
        t->item(t->rowCount() - 1, 2)->setText("NLA");
        dlg->accept();
    });
    Menu(ID_CONFIG_TEAMS);
    QCoreApplication::processEvents();
    auto* team = frame.centralWidget()->findChild<QComboBox*>("seasonStatsTeam");
    ASSERT_NE(team, nullptr);
    ASSERT_EQ(team->count(), 3);
    // Qt's own size for a box of these names.
    QComboBox probe;
    for (int i = 0; i < team->count(); ++i) probe.addItem(team->itemText(i));
    EXPECT_GE(team->width(), probe.sizeHint().width()) << team->itemText(2).toStdString();
}

}  // namespace wholetexts
