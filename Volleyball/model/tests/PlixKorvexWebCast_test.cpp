// The library webcast engine's rebuild against a real season while the
// scorer enters a match through the mediator on another thread.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "Common/Dll/KorvexWebCast/KorvexWebCast.h"
#include "Volleyball/model/testkit/MediatorFixture.h"
#include "Volleyball/model/testkit/RandomMatch.h"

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
    std::set<std::string> committed;  // every state the scorer's commits left
    ASSERT_EQ(writerView->RebuildNow(), 1);
    committed.insert(Database(*writerView));

    std::atomic<bool> done{false};
    std::vector<std::string> seen;
    std::atomic<int> rebuilds{0};
    std::thread reader([&] {
        while (!done) {
            if (engine->RebuildNow() != 1) continue;
            std::string database = Database(*engine);
            if (seen.empty() || seen.back() != database) seen.push_back(std::move(database));
            ++rebuilds;
        }
    });
    CRandomMatch match(*med, home, visitor, h, v, 11, {2, 15, true});
    auto slowest = std::chrono::nanoseconds(0);
    int steps = 0;
    for (;;) {
        const auto start = std::chrono::steady_clock::now();
        const bool more = match.Step();
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
        if (!more) break;
        ++steps;
        ASSERT_EQ(writerView->RebuildNow(), 1);
        committed.insert(Database(*writerView));
    }
    done = true;
    reader.join();

    EXPECT_TRUE(Messages().empty()) << Messages().front();  // no write failed
    EXPECT_LT(slowest, std::chrono::milliseconds(1000)) << "a play waited";
    EXPECT_EQ(Reports(), 0u);  // no read failed
    EXPECT_GT(rebuilds.load(), steps / 4);
    size_t between = 0;
    for (const auto& state : seen) between += committed.count(state) == 0;
    EXPECT_EQ(between, 0u) << "rebuilds between two commits, of " << seen.size();
    // Changed in place rebuild after rebuild, the rows are those a new
    // engine reads in one go.
    ASSERT_EQ(engine->RebuildNow(), 1);
    std::unique_ptr<CKorvexWebCast> fresh = MakeEngine();
    ASSERT_EQ(fresh->RebuildNow(), 1);
    EXPECT_EQ(Database(*engine), Database(*fresh));
}

}  // namespace
