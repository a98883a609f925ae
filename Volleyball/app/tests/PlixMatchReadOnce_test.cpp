// A match opened from the command line or from the start screen is read
// from its file once: the bytes the program takes for the match, and one
// more pass over them once the match is held, to see that no other writer
// changed them in between; not again by the view that shows the match.

#include <fstream>
#include <sstream>
#include <string>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Volleyball/app/tests/AppFixture.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixGame.h"
#include "Volleyball/model/PlixPlayFacts.h"
#include "Volleyball/model/PlixSegment.h"

namespace {

// The bytes this process has read so far, from any file (/proc/self/io).
int64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

class MatchReadOnce : public AppFixture {
protected:
    // The sample match's file, made long by its plays' commentaries: every
    // other file the opening reads is small beside it.
    size_t WriteLongMatchFile() {
        EXPECT_EQ(GKorvexSeasonDBClient::OpenSeason(kSeason), 1);
        CKorvexPbpDoc doc;
        doc.NewDocument(ids.compId);
        auto* game = new CPlixGame;
        EXPECT_EQ(doc.GetCompetition()->AddObject(game, nullptr), 1);
        const TTmID home(ids.homeTeam);
        CKorvexEvent* after = nullptr;
        for (int rally = 0; rally < 40; ++rally) {
            auto* event = new CPlixEvent(eEventRally, home);
            EXPECT_EQ(game->AddEvent(event, after), 1);
            after = event;
            auto* serve = new CPlixSegment(home, CPlixSegment::kServe, CPlixSegment::kSubNone);
            serve->SetCommentary(std::string(100000, static_cast<char>('a' + rally % 26)));
            EXPECT_EQ(event->AddSegment(serve, nullptr), 1);
        }
        EXPECT_EQ(doc.SaveDocument(), 1);
        const size_t size = std::filesystem::file_size(doc.GetPathName());
        GKorvexSeasonDBClient::CloseSeason();
        return size;
    }
};

TEST_F(MatchReadOnce, FromTheCommandLineAndFromTheStartScreen) {
    const size_t size = WriteLongMatchFile();
    ASSERT_GT(size, 4000000u);
    const std::string path = GKorvexNameGenerator::GetPbpFilePath(kSeason, ids.compId);

    int64_t before = BytesRead();
    Start({path});
    ASSERT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), ids.compId);
    EXPECT_LT(BytesRead() - before, static_cast<int64_t>(size * 5 / 2)) << "opened from the command line";
    Stop();

    Start();
    before = BytesRead();
    ASSERT_TRUE(OpenMatchFromStartScreen(ids.compId));
    EXPECT_LT(BytesRead() - before, static_cast<int64_t>(size * 5 / 2)) << "opened from the start screen";
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
}

}  // namespace
