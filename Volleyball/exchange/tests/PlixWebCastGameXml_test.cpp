// The game XML that the webcast server writes of a match entered through
// the mediator, read back by the game XML import into an empty season:
// every figure the import reads comes back.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "Korvex/core/testkit/WebCastServerHost.h"
#include "Korvex/core/webcast/clients/KorvexWebCastServerClient.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/exchange/tests/ExchangeFixture.h"

namespace {

class PlixWebCastGameXml : public ExchangeFixture {
protected:
    void SetUp() override {
        ExchangeFixture::SetUp();
        host = std::make_unique<CWebCastServerHost>(EWebCastHostProgram::kPlix);
        std::string why;
        ASSERT_TRUE(host->Register(&why)) << why;
    }
    void TearDown() override {
        client.reset();
        host.reset();
        ExchangeFixture::TearDown();
    }

    // The webcast of the open match writing its game file at path, run
    // until the file is whole.
    void CastGameFile(const std::string& path) {
        ASSERT_EQ(client->Open(), 1) << LastMessage();
        IKorvexWebCast* engine = client->Engine();
        // The game feed alone, to a file: nothing goes to the network.
        CComBSTR file(path);
        ASSERT_EQ(engine->put_GameFile(file), S_OK);
        ASSERT_EQ(engine->put_NetworkEnabled(0), S_OK);
        ASSERT_EQ(engine->put_FileEnabled(1), S_OK);
        ASSERT_EQ(engine->put_WebCastEnabled(0), S_OK);
        ASSERT_EQ(engine->put_PlaywireEnabled(1), S_OK);
        ASSERT_EQ(client->Start(), 1) << LastMessage();
        const auto until = std::chrono::steady_clock::now() + TestBound(std::chrono::seconds(60));
        while (std::chrono::steady_clock::now() < until && ReadFileText(path).find("</vbgame>") == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        client->Stop();
        client->Close();
        ASSERT_NE(ReadFileText(path).find("</vbgame>"), std::string::npos) << host->LogText();
    }

    std::unique_ptr<CWebCastServerHost> host;
    std::unique_ptr<CKorvexWebCastServerClient> client = std::make_unique<CKorvexWebCastServerClient>();
};

TEST_F(PlixWebCastGameXml, AFiveGameMatchComesBackWithEveryFigure) {
    db->ExecuteRaw(Format(
        "UPDATE COMPETITIONS SET DATE = '2026-10-03', STARTTIME = '19:00:00', ENDTIME = '21:15:00', ATTENDANCE = "
        "431, COMPTYPEID = 3, LOCATION = 'N', CITY = 'Alder Falls', STATE = 'QV', ARENA = 'Granary Hall', HOMERECORD = "
        "'6-1', VISITORRECORD = '2-5', REFEREE1 = 'R One', REFEREE2 = 'R Two', OC = 'c', OFT = 'f', OE = 'e' WHERE "
        "COMPID = %lu",
        ids.compId));
    // A last name of several words in mixed case.
    db->ExecuteRaw(
        Format("UPDATE ROSTERS SET FIRSTNAME = 'Maya', LASTNAME = 'de la Cruz' WHERE PLRID = %lu", h[0].GetValue()));
    PlayRandomMatch(57, 5);
    ASSERT_EQ(Value("SELECT COUNT(DISTINCT PERIODNUM) FROM PERIODS WHERE COMPID = " + std::to_string(ids.compId)), "5");
    const std::string path = dir.File("live game.xml");
    CastGameFile(path);
    teamsByAbbrev = true;  // the file names a team by its abbreviation alone
    const auto before = GameXmlFacts(ids.compId, true);

    SwitchSeason("Other");
    AddBothTeams();
    CPlixImportExportFile file;
    ASSERT_EQ(file.ImportVbgameFileAtPath(path, 0), 1) << LastMessage();
    EXPECT_EQ(DiffSnapshots(before, GameXmlFacts(file.m_CompIdArray.at(0), true)), "");
    EXPECT_EQ(Value("SELECT FIRSTNAME || '|' || LASTNAME FROM ROSTERS WHERE LASTNAME LIKE 'de la%'"),
              "Maya|de la Cruz");
}

}  // namespace
