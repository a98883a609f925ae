#pragma once
// A scorer at the real main window's box-score screen, offscreen: a new
// match of the entry mode asked for opened on it, and figures typed into
// its grid cells as the scorer types them (steps other screens' tests take
// too, when their match comes to the box score).

#include "Volleyball/app/tests/AppFixture.h"
// AppFixture first: it brings the model headers before Qt's.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/tests/GridTyping.h"
#include "Volleyball/stats/PlixCompRec.h"

class BoxScoreAtWindow : public AppFixture {
protected:
    // The program on a new match of the given entry mode, its box-score view
    // shown, with the game rows the match dialog gives a new match.
    CPlixViewBox& Open(int entryMode) {
        CMainFrame& frame = Start();
        match = AddMatch(entryMode, 1);
        CPlixCompRec rec;
        rec.SetAutoNumber(match);
        EXPECT_TRUE(rec.GetRecord());
        EXPECT_EQ(1, rec.AddPeriodTotalRecs());
        EXPECT_EQ(frame.OpenCompetitionById(match), 1);
        frame.show();
        return View();
    }
    CPlixViewBox& View() {
        auto* view = dynamic_cast<CPlixViewBox*>(Frame().GetView());
        EXPECT_NE(view, nullptr);
        return *view;
    }
    TPlrID HomePlayer(int index) { return TPlrID(SampleSeasonRoster(ids.homeTeam).at(static_cast<size_t>(index))); }

public:
    // The scorer moves to a cell and types into it: the first key opens the
    // in-place editor, the rest go to it. The editor, left open.
    static QLineEdit* TypeInto(CPlixViewBoxListCtrl& grid, int row, const char* field, const std::string& text) {
        return TypeIntoGridCell(grid, row, grid.GetColFromStat(field), text);
    }
    // Typed and ended with Enter, as the scorer ends a cell.
    static void Enter(CPlixViewBoxListCtrl& grid, int row, const char* field, const std::string& text) {
        QLineEdit* editor = TypeInto(grid, row, field, text);
        ASSERT_NE(editor, nullptr) << field;
        QTest::keyClick(editor, Qt::Key_Return);  // the editor commits from the event loop
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

protected:
    unsigned long match = 0;  // the match Open made
};
