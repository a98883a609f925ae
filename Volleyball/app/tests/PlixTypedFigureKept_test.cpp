// A figure the box-score scorer is still typing into a cell when the match is
// left (File > Close Match, another match from Recent Matches, Match
// Finished, File > Exit) is the match's: it is stored as Enter would store
// it, where it went with the editor.

#include "AppFixture.h"
// AppFixture first: it brings the model headers before Qt's.

#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <functional>

#include "Korvex/core/records/KorvexStatCells.h"
#include "Volleyball/app/PlixGameScoreListCtrl.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewBox.h"

namespace typedfigure_test {

class TypedFigureKept : public AppFixture {
protected:
    // Types text into the list's current cell as a scorer would: the first
    // key opens the in-place editor, the rest go to it. The editor, if any.
    static QLineEdit* TypeInto(QAbstractItemView& list, const std::string& text) {
        QTest::keyClick(&list, text.at(0));
        auto* editor = qobject_cast<QLineEdit*>(list.indexWidget(list.currentIndex()));
        if (editor) QTest::keyClicks(editor, QString::fromStdString(text.substr(1)));
        return editor;
    }
    // File > Recent Matches, the entry of the match.
    void OpenRecent(unsigned long compId) {
        const std::string file =
            std::filesystem::path(GKorvexNameGenerator::GetPbpFilePath(kSeason, compId)).filename();
        for (QMenu* menu : Frame().findChildren<QMenu*>())
            if (menu->title() == "Recent &Matches")
                for (QAction* action : menu->actions())
                    if (action->text().endsWith(QString::fromStdString(file))) {
                        action->trigger();
                        return;
                    }
        ADD_FAILURE() << "no recent match " << file;
    }
};

TEST_F(TypedFigureKept, AFigureBeingTypedIsStoredWhenTheMatchIsLeft) {
    struct SCase {
        const char* name;
        bool gameScore;  // typed into the line score, else a player's digs
        std::function<void(unsigned long other)> leave;
    };
    const SCase cases[] = {
        {"Close Match", false, [this](unsigned long) { Menu(ID_FILE_CLOSE_MATCH); }},
        {"Close Match, a game score", true, [this](unsigned long) { Menu(ID_FILE_CLOSE_MATCH); }},
        {"Recent Matches", false, [this](unsigned long other) { OpenRecent(other); }},
        {"Match Finished", false, [this](unsigned long) { Menu(ID_GAME_MATCH_FINISHED); }},
        {"Exit", false, [this](unsigned long) { Menu(CKorvexMainFrame::kIdAppExit); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMainFrame& frame = Start();
        const TPlrID player(SampleSeasonRoster(ids.homeTeam).at(1));
        // Game by game, the earlier match of the two opened first so that
        // Recent Matches holds it.
        const unsigned long other = AddMatch(1, 1), match = AddMatch(1, 1);
        ASSERT_EQ(frame.OpenCompetitionById(other), 1);
        ASSERT_EQ(frame.OpenCompetitionById(match), 1);
        frame.show();
        auto* view = dynamic_cast<CPlixViewBox*>(frame.GetView());
        ASSERT_NE(view, nullptr);
        QAbstractItemView* list = nullptr;
        if (c.gameScore) {
            CPlixGameScoreListCtrl& line = view->LineScore();
            line.SetSelectedRow(CKorvexLineScoreListCtrl::kHomeRow, line.PeriodToColumn(1));
            list = &line;
        } else {
            CPlixViewBoxListCtrl& grid = view->HomeStats();
            grid.SetSelectedRow(grid.FindPlayer(player), grid.GetColFromStat("DIG"));
            list = &grid;
        }
        list->setFocus(Qt::OtherFocusReason);
        ASSERT_NE(nullptr, TypeInto(*list, "14"));

        c.leave(other);
        QCoreApplication::processEvents();
        if (!GKorvexSeasonDBClient::IsSeasonOpen()) {
            ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason(kSeason), 1);
        }
        if (c.gameScore) {
            EXPECT_EQ(14, Scalar("SELECT SCORE FROM PERIODS WHERE PERIODNUM = 1 AND COMPID = " + std::to_string(match) +
                                 " AND TMID = " + std::to_string(ids.homeTeam)));
        } else {
            int64_t digs = 0;
            KorvexGetStat(match, 1, player, "DIG", digs);
            EXPECT_EQ(14, digs);
        }
        Stop();
        GKorvexSeasonDBClient::CloseSeason();
    }
}

}  // namespace typedfigure_test
