// The webcast server's season snapshot against a real season while the
// scorer enters a match through the mediator on another thread.

#include "Common/Dll/ZorWebCast/KorvexWebCast.h"
#include "Common/Dll/ZorWebCast/testkit/WebCastDocument.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Volleyball/model/testkit/MediatorFixture.h"
#include "Volleyball/model/testkit/RandomMatch.h"
#include "Volleyball/model/testkit/ReadsDuringMatch.h"

namespace {

class PlixWebCastSnapshot : public MediatorFixture {
protected:
    void SetUp() override {
        MediatorFixture::SetUp();
        // The webcast columns of the sample season.
        db->ExecuteRaw(
            "UPDATE TEAMS SET GENDER = 0, CSTV_TMID = 70 + TMID; UPDATE COMPETITIONS SET CSTV_COMPID = 4321;");
        engine = MakeEngine();
        writerView = MakeEngine();
    }
    void TearDown() override {
        engine.Release();
        writerView.Release();
        MediatorFixture::TearDown();
    }
    CComPtr<ZorWebCast::CKorvexWebCast> MakeEngine() {
        ZorWebCast::CKorvexWebCast* raw = nullptr;
        EXPECT_EQ(ZorWebCast::CKorvexWebCast::CreateInstance(&raw), S_OK);
        CComPtr<ZorWebCast::CKorvexWebCast> e;
        e.Attach(raw);
        e->put_Log(0);
        CComBSTR path(db->GetPath());
        e->put_SeasonDBPath(path);
        e->put_CompID(static_cast<long>(ids.compId));
        return e;
    }
    static std::string Xml(ZorWebCast::CKorvexWebCast* e, const std::string& xpath) {
        return SelectedXml(e->GetWebCastDocument(), xpath);
    }

    CComPtr<ZorWebCast::CKorvexWebCast> engine, writerView;
};

TEST_F(PlixWebCastSnapshot, ARealSeasonGivesTheMatchsRows) {
    CRandomMatch match(*med, home, visitor, h, v, 7, {2, 6, true});
    while (match.Step()) {
    }
    ASSERT_TRUE(engine->RefreshDatabase());
    std::vector<std::string> names;
    for (const auto& t : SeasonTables()) {
        bool filtered = false;
        for (const auto& c : t.columns) filtered = filtered || c.name == "COMPID" || c.name == "TMID";
        if (filtered && t.viewSelect.empty()) names.push_back(t.name);
    }
    std::sort(names.begin(), names.end());
    const std::vector<std::string> got = SnapshotTableNames(engine->GetWebCastDocument());
    EXPECT_EQ(got, names);
    // Every SEASON row of the match and no other, the team players' names
    // for name checks, the match's webcast ids.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON WHERE COMPID = " + std::to_string(ids.compId)), [&] {
        CComPtr<IXMLDOMNodeList> rows;
        engine->GetWebCastDocument()->selectNodes("//Table[@Name='SEASON']/data/row", &rows);
        long count = 0;
        rows->get_length(&count);
        return static_cast<int64_t>(count);
    }());
    EXPECT_NE(Xml(engine, "//Table[@Name='ROSTERS']/data/row[@NUMBER='TM']/@CHECKNAME"), "");
    EXPECT_EQ(Xml(engine, "//Table[@Name='ROSTERS']/data/row[@NUMBER='TM']/@CHECKNAME"), "CHECKNAME=\"TEAM\"");
    engine->SetHostPath("/opt/plix/bin/Plix");
    CComBSTR url("ftp://h/<CSTVSG>/<CSTVTM>/<CSTVGAME>.xml"), expanded;
    engine->put_CstvUrl(url);
    ASSERT_EQ(engine->get_CstvUrlPath(&expanded), S_OK);
    EXPECT_EQ(expanded.Utf8(), "ftp://h/m-volybl/" + std::to_string(70 + ids.homeTeam) + "/4321.xml");
    // The season declares its date-time and yes/no columns.
    EXPECT_EQ(Xml(engine, "//Table[@Name='COMPETITIONS']/data/row/@DATE"), "DATE=\"2026-09-05T00:00:00\"");
    EXPECT_EQ(Xml(engine, "//Table[@Name='COMPETITIONS']/data/row/@STARTTIME"), "STARTTIME=\"1899-12-30T19:00:00\"");
    EXPECT_EQ(Xml(engine, "//Table[@Name='TEAMS']/data/row[1]/@GENDER"), "GENDER=\"False\"");
}

TEST_F(PlixWebCastSnapshot, RefreshesDuringAMatchSeeWholeCommitsAndNeverHoldUpTheScorer) {
    CRandomMatch match(*med, home, visitor, h, v, 11, {5, 25, true});
    const SReadsDuringMatch r = ReadWhilePlaying(
        match,
        [&](std::string* state) {
            if (!engine->RefreshDatabase()) return false;
            *state = Xml(engine, "//Database/Tables");
            return true;
        },
        [&] {
            EXPECT_TRUE(writerView->RefreshDatabase());
            return Xml(writerView, "//Database/Tables");
        });

    EXPECT_TRUE(Messages().empty()) << Messages().front();  // no write failed
    // A play held up by a reader would have waited for the season's lock,
    // which the scorer is shown as a wait (and, past the busy timeout, as a
    // failed write); that tells it on a loaded machine as on a quiet one.
    EXPECT_TRUE(ui.waits.empty()) << "a play waited: " << ui.waits.front();
    EXPECT_EQ(r.failedReads, 0);
    EXPECT_GT(r.reads, r.steps / 4);
    EXPECT_EQ(r.Between(), 0u) << "snapshots between two commits, of " << r.seen.size();
    ASSERT_TRUE(engine->RefreshDatabase());
    // Changed in place refresh after refresh, the rows are those a new
    // engine reads in one go.
    CComPtr<ZorWebCast::CKorvexWebCast> fresh = MakeEngine();
    ASSERT_TRUE(fresh->RefreshDatabase());
    EXPECT_EQ(Xml(engine, "//Database"), Xml(fresh, "//Database"));
}

}  // namespace
