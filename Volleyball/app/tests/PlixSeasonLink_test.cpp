// A season whose folder under seasons/ is a link to a folder elsewhere (one a
// second station shares): its matches open from the start screen, from
// File > Recent Matches and from the command line alike, and the match's
// lock is the one a program reaching the folder by its own path finds.

#include <QMenu>
#include <filesystem>

#include "Korvex/core/records/KorvexMatchLock.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/tests/AppFixture.h"

namespace seasonlink_test {

namespace fs = std::filesystem;

class SeasonLink : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (HasFatalFailure()) return;
        // The season moves to the shared folder; the data folder keeps a link.
        shared = dir.Path() / "share" / "Volleyball 2026";
        fs::create_directories(shared.parent_path());
        const fs::path link = dir.Path() / "data" / "seasons" / kSeason;
        fs::rename(link, shared);
        fs::create_directory_symlink(shared, link);
    }
    std::string MatchFile() const { return GKorvexNameGenerator::GetPbpFilePath(kSeason, ids.compId); }
    void ExpectOpenForEntry() {
        EXPECT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), ids.compId);
        EXPECT_FALSE(GKorvexActiveCompClient::IsCompReadOnly());
        for (const auto& m : ui.messages) ADD_FAILURE() << m.text;
        ui.messages.clear();
    }

    fs::path shared;
};

TEST_F(SeasonLink, ItsMatchOpensByEveryWayAndItsLockIsSeenThroughTheFolder) {
    CMainFrame& frame = Start();
    ASSERT_TRUE(OpenMatchFromStartScreen(ids.compId));
    ExpectOpenForEntry();
    // Held here, and seen so by whoever reaches the folder by its own path.
    const std::string sharedFile = (shared / "pbp" / fs::path(MatchFile()).filename()).string();
    EXPECT_EQ(CKorvexMatchLock::Probe(sharedFile, nullptr, nullptr), CKorvexMatchLock::kTakenByOther);
    Menu(ID_FILE_CLOSE_MATCH);
    EXPECT_EQ(CKorvexMatchLock::Probe(sharedFile, nullptr, nullptr), CKorvexMatchLock::kFree);

    // File > Recent Matches, its one entry.
    QMenu* recent = nullptr;
    for (QMenu* menu : frame.findChildren<QMenu*>())
        if (menu->title() == "Recent &Matches") recent = menu;
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->actions().size(), 1);
    recent->actions().front()->trigger();
    ExpectOpenForEntry();
    Stop();

    // The match file named on the command line, by the data folder's path
    // and by the shared folder's.
    for (const std::string& path : {MatchFile(), sharedFile}) {
        SCOPED_TRACE(path);
        Start({path});
        ExpectOpenForEntry();
        EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), kSeason);
        Stop();
    }
}

}  // namespace seasonlink_test
