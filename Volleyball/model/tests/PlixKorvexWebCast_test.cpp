// The library webcast engine's rebuild against a real season while the
// scorer enters a match through the mediator on another thread.

#include <memory>
#include <mutex>

#include "Common/Dll/KorvexWebCast/KorvexWebCast.h"
#include "Volleyball/model/testkit/MediatorFixture.h"
#include "Volleyball/model/testkit/RandomMatch.h"
#include "Volleyball/model/testkit/ReadsDuringMatch.h"

namespace {

using KorvexWebCast2::CKorvexWebCast;

class PlixKorvexWebCast : public MediatorFixture {
protected:
    std::unique_ptr<CKorvexWebCast> MakeEngine() {
        auto e = std::make_unique<CKorvexWebCast>();
        e->SetCurrentDB(db->GetPath());
        e->SetCompId(static_cast<int>(ids.compId));
        e->SetErrorReporter([this](const std::string& text) {
            std::lock_guard<std::mutex> lock(m_reportMutex);
            m_reports.push_back(text);
        });
        return e;
    }
    static std::string Database(CKorvexWebCast& e) {
        CComPtr<IXMLDOMNode> node;
        std::string xml;
        if (e.CopyDocument()->selectSingleNode("/Webcast/Database", &node) == S_OK) node->get_xml(&xml);
        return xml;
    }
    size_t Reports() {
        std::lock_guard<std::mutex> lock(m_reportMutex);
        return m_reports.size();
    }

private:
    std::mutex m_reportMutex;
    std::vector<std::string> m_reports;
};

TEST_F(PlixKorvexWebCast, RebuildsDuringAMatchSeeWholeCommitsAndNeverHoldUpTheScorer) {
    std::unique_ptr<CKorvexWebCast> engine = MakeEngine(), writerView = MakeEngine();
    CRandomMatch match(*med, home, visitor, h, v, 11, {2, 15, true});
    const SReadsDuringMatch r = ReadWhilePlaying(
        match,
        [&](std::string* state) {
            if (engine->RebuildNow() != 1) return false;
            *state = Database(*engine);
            return true;
        },
        [&] {
            EXPECT_EQ(writerView->RebuildNow(), 1);
            return Database(*writerView);
        });

    EXPECT_TRUE(Messages().empty()) << Messages().front();  // no write failed
    // A play held up by a reader would have waited for the season's lock,
    // which the scorer is shown as a wait (and, past the busy timeout, as a
    // failed write); that tells it on a loaded machine as on a quiet one.
    EXPECT_TRUE(ui.waits.empty()) << "a play waited: " << ui.waits.front();
    EXPECT_EQ(r.failedReads, 0);
    EXPECT_EQ(Reports(), 0u);  // no read failed
    EXPECT_GT(r.reads, r.steps / 4);
    EXPECT_EQ(r.Between(), 0u) << "rebuilds between two commits, of " << r.seen.size();
    // Changed in place rebuild after rebuild, the rows are those a new
    // engine reads in one go.
    ASSERT_EQ(engine->RebuildNow(), 1);
    std::unique_ptr<CKorvexWebCast> fresh = MakeEngine();
    ASSERT_EQ(fresh->RebuildNow(), 1);
    EXPECT_EQ(Database(*engine), Database(*fresh));
}

}  // namespace
