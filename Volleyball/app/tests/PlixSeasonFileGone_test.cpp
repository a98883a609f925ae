// The season file taken away while the program has a match open for entry:
// deleted, moved away, or replaced by another file. The next play and a
// team renamed are refused with a message that names the file; nothing is
// written to the file that went, nor to the one in its place, nor to the
// match file; and the season is never made again, empty, in its place, not
// when it is opened on its own, nor when the program starts again.

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <string>

#include "Korvex/gui/KorvexDlgTables.h"
#include "Platform/testkit/FileText.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/tests/AppFixture.h"

namespace season_file_gone_test {

namespace fs = std::filesystem;

enum class EGone { kDeleted, kMoved, kReplaced };

class SeasonFileGone : public AppFixture {
protected:
    // The points and team names of the season file at path, read alone.
    static std::string PointsAndTeams(const std::string& path) {
        CKorvexDatabase db;
        db.Open(path, false, true);
        std::string text;
        for (const char* sql :
             {"SELECT COALESCE(SUM(SCORE), 0) FROM PERIODS", "SELECT LOCATION FROM TEAMS ORDER BY 1"}) {
            CKorvexStatement st(db, sql);
            while (st.Step()) text += st.ColumnText(0) + ",";
        }
        return text;
    }
    // How many messages so far name the file and what became of it.
    int ToldOf(const std::string& what) const {
        int told = 0;
        for (const auto& m : ui.messages) told += m.text.find(what) != std::string::npos;
        for (const auto& e : ui.exceptions) told += e.find(what) != std::string::npos;
        return told;
    }
    int HomeScore() {
        return static_cast<int>(
            Scalar("SELECT COALESCE(SUM(SCORE), 0) FROM PERIODS WHERE COMPID = " + std::to_string(ids.compId)));
    }
};

TEST_F(SeasonFileGone, EntryStopsByNameAndNothingIsWrittenOrMadeAgain) {
    const struct {
        EGone gone;
        const char* season;
        const char* said;
    } cases[] = {
        {EGone::kDeleted, "Deleted", "was deleted or moved away"},
        {EGone::kMoved, "Moved", "was deleted or moved away"},
        {EGone::kReplaced, "Replaced", "was replaced by another file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.season);
        Stop();
        ids = CreateSampleSeason(c.season);
        ASSERT_NE(ids.compId, 0u);
        GKorvexSeasonDBClient::CloseSeason();
        Start({"--season", c.season});
        ASSERT_TRUE(OpenMatchFromStartScreen(ids.compId));
        // One point stands before the file goes.
        Menu(ID_GAME_POINT);
        ASSERT_EQ(HomeScore(), 1);
        const std::string file = GKorvexNameGenerator::GetSeasonDBPath(c.season);
        const std::string matchFile = GKorvexNameGenerator::GetPbpFilePath(c.season, ids.compId);
        const std::string match = ReadFileText(matchFile);
        const std::string before = PointsAndTeams(file);
        const fs::path folder = fs::path(file).parent_path();
        const std::string moved = (folder / "moved.sqlite").string(), other = (folder / "other.sqlite").string();
        switch (c.gone) {
            case EGone::kDeleted:
                fs::remove(file);
                break;
            case EGone::kMoved:
                fs::rename(file, moved);
                break;
            case EGone::kReplaced:
                fs::copy_file(file, other);
                fs::rename(other, file);
                break;
        }
        const std::string inPlace = ReadFileText(file);
        ui.messages.clear();
        ui.exceptions.clear();

        // The next point.
        Menu(ID_GAME_POINT);
        const std::string told = "The season file " + file + " " + c.said;
        EXPECT_EQ(ToldOf(told), 1) << (ui.exceptions.empty() ? "" : ui.exceptions.back());
        EXPECT_EQ(ReadFileText(matchFile), match);
        // A team renamed.
        bool offered = false;
        WhenShown<CKorvexDlgTeams>([&](CKorvexDlgTeams* dlg) {
            offered = dlg->GetTable()->rowCount() > 0;
            if (offered) dlg->GetTable()->item(0, 0)->setText("Lakeshore");
            dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            if (dlg->isVisible()) dlg->reject();
        });
        Menu(ID_CONFIG_TEAMS);
        EXPECT_TRUE(offered);
        EXPECT_EQ(ToldOf(told), 2);

        Stop();
        // Nothing reached what is at the path now, or the file moved away.
        EXPECT_EQ(ReadFileText(file), inPlace);
        // The file moved away holds no second point and no new name (the
        // first point, in the journal that stayed behind, may be missing).
        if (c.gone == EGone::kMoved) {
            const std::string after = PointsAndTeams(moved);
            EXPECT_TRUE(after == before || after == "0," + before.substr(2)) << after;
        }
        if (c.gone == EGone::kReplaced) continue;
        // Opened on its own, the season is not made again.
        ui.messages.clear();
        EXPECT_EQ(GKorvexSeasonDBClient::OpenSeason(c.season), 0);
        EXPECT_EQ(ToldOf("The season file " + file + " is missing"), 1);
        EXPECT_FALSE(fs::exists(file));
        // Nor when the program starts on it again.
        Start({"--season", c.season});
        EXPECT_FALSE(GKorvexSeasonDBClient::IsSeasonOpen());
        EXPECT_FALSE(fs::exists(file));
    }
    // New Season, asked for by name, makes it again.
    Stop();
    Start();
    ui.promptAnswers.push_back(std::string("Deleted"));
    ASSERT_EQ(Frame().CreateNewSeason(), 1);
    EXPECT_TRUE(fs::exists(GKorvexNameGenerator::GetSeasonDBPath("Deleted")));
}

}  // namespace season_file_gone_test
