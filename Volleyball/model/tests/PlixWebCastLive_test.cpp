// A match entered through the mediator feeds a live webcast end to end: the
// server engine, made through the class table, casting to FTP and HTTP
// servers on 127.0.0.1 while the scorer enters, edits and removes plays.
#include <cstdlib>
#include <filesystem>
#include <map>

#include "Common/Dll/KorvexWebCast/KorvexWebCast.h"
#include "Common/Dll/ZorWebCast/testkit/HtmlPages.h"
#include "Common/Dll/ZorWebCast/testkit/TestServers.h"
#include "Korvex/core/testkit/RecordingWebCast.h"
#include "Korvex/core/testkit/WebCastServerHost.h"
#include "Korvex/core/webcast/clients/KorvexWebCastLibraryClient.h"
#include "Korvex/core/webcast/clients/KorvexWebCastServerClient.h"
#include "Platform/Format.h"
#include "Platform/testkit/FileText.h"
#include "Volleyball/model/testkit/MediatorFixture.h"
#include "Volleyball/model/testkit/RandomMatch.h"

namespace fs = std::filesystem;

namespace {

// Hands everything to the real client and a recording of the same calls.
class CTeeWebCast : public CKorvexWebCast {
public:
    // Holds references only. Both objects must outlive the tee. In the fixture, `client` and
    // `record` are declared before `tee`, so both already exist when `tee` is built from them.
    CTeeWebCast(CKorvexWebCast& real, CRecordingWebCast& record) : m_real(real), m_record(record) {}
    using CKorvexWebCast::SetOption;
    int SetOption(const std::string& name, const std::string& value) override {
        // The recording gets each option before the real client. The caller sees only the real
        // client's result.
        m_record.SetOption(name, value);
        return m_real.SetOption(name, value);
    }
    int SetOption(const std::string& name, long value) override {
        m_record.SetOption(name, value);
        return m_real.SetOption(name, value);
    }
    int CreateXmlNodeForWebcast(const std::string& name, const std::string& text, uint32_t id,
                                std::unique_ptr<CKorvexXmlNode>& node) override {
        // Node creation goes to the real client alone. The recording sees nodes only when they are
        // added.
        return m_real.CreateXmlNodeForWebcast(name, text, id, node);
    }
    int PbpAddXml(const std::string& root, uint32_t parentId, uint32_t siblingId,
                  std::unique_ptr<CKorvexXmlNode> node) override {
        // The real call takes the node by move, so the recording gets its own copy first. A null
        // node is not recorded but is still passed on.
        if (node) m_record.PbpAddXml(root, parentId, siblingId, std::make_unique<CKorvexXmlNode>(*node));
        return m_real.PbpAddXml(root, parentId, siblingId, std::move(node));
    }
    int DeleteCstvPbpNodes(uint32_t id, const std::string& root) override {
        m_record.DeleteCstvPbpNodes(id, root);
        return m_real.DeleteCstvPbpNodes(id, root);
    }
    // Publication and withdrawal reach only the real client. The recording never sees them through
    // the tee.
    void ObjectPublished(const IKorvexEditableObject& obj) override { m_real.ObjectPublished(obj); }
    void ObjectWithdrawn(const IKorvexEditableObject& obj) override { m_real.ObjectWithdrawn(obj); }

private:
    CKorvexWebCast& m_real;
    CRecordingWebCast& m_record;
};

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Runs the mediator's match against a Plix server engine that casts to a local FTP server (the
// CSTV XML) and a local HTTP server (the pages). Each test compares what arrived with the match
// held in the model.
class PlixWebCastLive : public MediatorFixture {
protected:
    void SetUp() override {
        MediatorFixture::SetUp();
        // The CSTV_COMPID 4321 is the name of the file GameXml reads back (ftp/cstv/4321.xml) once
        // <CSTVGAME> in the CSTV URL is filled in.
        db->ExecuteRaw(
            "UPDATE TEAMS SET GENDER = 0, CSTV_TMID = 70 + TMID; UPDATE COMPETITIONS SET CSTV_COMPID = 4321;");
        host = std::make_unique<CWebCastServerHost>(EWebCastHostProgram::kPlix);
        std::string why;
        // If registration fails, the test stops here and `why` says why.
        ASSERT_TRUE(host->Register(&why)) << why;
        // The cstv folder must exist under the FTP root before the server starts, so the engine's
        // upload has somewhere to land.
        fs::create_directories(dir.File("ftp/cstv"));
        // The user and password must match those given to the engine in OpenAndStart.
        ASSERT_TRUE(CTestServer::StartFtp(ftp, dir.File("ftp"), "cast", "ftp secret")) << ftp.Error();
        // Every request the HTTP server receives goes to requests.log, which PbpPage scans.
        ASSERT_TRUE(CTestServer::StartHttp(http, dir.File("requests.log"), "normal")) << http.Error();
    }
    void TearDown() override {
        // The global webcast is cleared before the client goes. Otherwise the tee could still
        // forward a call to a destroyed client.
        GKorvexWebCast::SetWebCast(nullptr);
        client.reset();
        ftp.Kill();
        http.Kill();
        host.reset();
        MediatorFixture::TearDown();
    }

    // Must be called before any play is entered. The engine's settings go in between Open and
    // Start. The tee is installed only after Start succeeded, so no play reaches an engine that is
    // not running.
    void OpenAndStart() {
        ASSERT_EQ(client->Open(), 1) << Messages().back();
        IKorvexWebCast* engine = client->Engine();
        // Calls one of the engine's string setters through a member pointer and checks that it
        // returned S_OK.
        const auto put = [&](HRESULT (IKorvexWebCast::*setter)(BSTR), const std::string& value) {
            CComBSTR v(value);
            ASSERT_EQ((engine->*setter)(v), S_OK);
        };
        // The play-by-play page is looked for at /live/game_pbp.htm, beside this URL's game.htm.
        put(&IKorvexWebCast::put_UploadURL, "http://127.0.0.1:" + std::to_string(http.Port()) + "/live/game.htm");
        put(&IKorvexWebCast::put_CstvUrl, "ftp://127.0.0.1:" + std::to_string(ftp.Port()) + "/cstv/<CSTVGAME>.xml");
        put(&IKorvexWebCast::put_CstvUsn, "cast");
        put(&IKorvexWebCast::put_CstvPsw, "ftp secret");
        engine->put_CstvEnabled(1);
        engine->put_RefreshTime(1000);
        client->SetRules(&GPlixRulesClient::GetRules());
        ASSERT_EQ(client->Start(), 1) << Messages().back();
        // From here on, every webcast call of the model goes to both the engine and `record`.
        GKorvexWebCast::SetWebCast(&tee);
    }

    // What the line score and the box-score view tell the webcast as the
    // match goes on.
    void TellProgress() {
        CKorvexWebCast* webcast = GKorvexWebCast::GetWebCast();
        // "H" when the active team is the home team, and "V" otherwise, including when no team is
        // active.
        webcast->SetOption("CurPoss", med->GetActiveTeam() == home.GetValue() ? "H" : "V");
        // With no current period, CurPeriod is not sent at all.
        if (CKorvexPeriod* game = med->GetCurrentPeriod())
            webcast->SetOption("CurPeriod", Format("%d", game->GetPeriodNum()));
    }

    // The last game XML uploaded to the CSTV server.
    CComPtr<IXMLDOMDocument2> GameXml() {
        CComPtr<IXMLDOMDocument2> doc;
        EXPECT_EQ(CreateXmlDocument(&doc), S_OK);
        VARIANT_BOOL ok = VARIANT_FALSE;
        // The uploaded file is converted from its code page to UTF-8 before parsing. A parse
        // failure is reported, but the test still gets the document back.
        doc->loadXML(CodePageToUtf8(ReadFileText(dir.File("ftp/cstv/4321.xml"))), &ok);
        EXPECT_EQ(ok, VARIANT_TRUE);
        return doc;
    }
    // The last play-by-play page uploaded to the web server.
    std::string PbpPage() {
        std::string body;
        // The whole log is read and the last request for the page wins. With no such request, the
        // result is empty.
        for (const auto& line : ReadLines(dir.File("requests.log")))
            if (RequestField(line, "path") == "/live/game_pbp.htm") body = RequestField(line, "body");
        return body;
    }

    static Attributes AttributesOf(IXMLDOMNode* node) {
        Attributes out;
        CComPtr<IXMLDOMNamedNodeMap> attributes;
        long count = 0;
        // A node without an attribute map yields an empty list.
        if (node->get_attributes(&attributes) != S_OK) return out;
        attributes->get_length(&count);
        // Attributes come in the document's order, as name and text pairs, so two lists compare
        // equal only if their order matches too.
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> a;
            attributes->get_item(i, &a);
            std::string name, value;
            a->get_nodeName(&name);
            a->get_text(&value);
            out.emplace_back(name, value);
        }
        return out;
    }

    template <class F>
    static void EachNode(IXMLDOMNodeList* list, F&& f) {
        long count = 0;
        list->get_length(&count);
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> node;
            list->get_item(i, &node);
            f(node.Get());
        }
    }
    // Each game's play nodes in a document (the games are the nodes the
    // XPath selects), by the game's id, and the games' numbers in order.
    static std::map<std::string, std::vector<Attributes>> PlaysIn(IXMLDOMDocument2* doc, const std::string& games,
                                                                  std::vector<std::string>* numbers = nullptr) {
        // Plays are keyed by their game's ID attribute. A game with no plays gets no entry, but
        // its number is still pushed. Two games sharing an ID merge into one entry.
        std::map<std::string, std::vector<Attributes>> out;
        CComPtr<IXMLDOMNodeList> list;
        EXPECT_EQ(doc->selectNodes(games, &list), S_OK);
        EachNode(list, [&](IXMLDOMNode* game) {
            std::string id, number;
            game->getAttribute("ID", &id);
            game->getAttribute("number", &number);
            if (numbers) numbers->push_back(number);
            CComPtr<IXMLDOMNodeList> plays;
            game->selectNodes("play", &plays);
            EachNode(plays, [&](IXMLDOMNode* play) { out[id].push_back(AttributesOf(play)); });
        });
        return out;
    }
    // The same of the uploaded game XML.
    std::map<std::string, std::vector<Attributes>> UploadedPlays(std::vector<std::string>* numbers = nullptr) {
        return PlaysIn(GameXml(), "/vbgame/plays/game", numbers);
    }

    // What the recording holds alive, each node under its game, in the
    // order of the plays in the match.
    std::map<std::string, std::vector<Attributes>> RecordedPlays() { return RecordedPlays(record); }
    std::map<std::string, std::vector<Attributes>> RecordedPlays(const CRecordingWebCast& record) {
        // Maps each segment's webcast id to its place in match order. emplace keeps the first
        // place if an id repeats. For example, with ids 7, 9, 8 in match order the map is {7:0,
        // 9:1, 8:2}.
        std::map<uint32_t, size_t> order;
        for (CKorvexPeriod* g = Match()->GetHeadPeriod(); g; g = g->GetNextPeriod())
            for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent())
                for (CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment())
                    order.emplace(p->GetWebCastID(), order.size());
        std::vector<CRecordingWebCast::SAdded> live = record.LiveAdded();
        // The stable sort puts recorded nodes in match order and keeps recording order for equal
        // places. Recorded 7, 8, 9 comes out as 7, 9, 8. An id missing from the match is inserted
        // with place 0 and sorts with the first play.
        std::stable_sort(live.begin(), live.end(), [&](const auto& a, const auto& b) {
            return order[std::stoul(*a.node.GetAttribute("ID"))] < order[std::stoul(*b.node.GetAttribute("ID"))];
        });
        std::map<std::string, std::vector<Attributes>> games;
        // Keyed by the parent id as text, so the map compares with PlaysIn's, which is keyed by
        // the game's ID attribute.
        for (const auto& a : live) games[std::to_string(a.parentId)].push_back(a.node.GetAttributes());
        return games;
    }

    // The display lines of the match, in its order.
    std::vector<std::string> MatchLines() {
        std::vector<std::string> lines;
        // Each period's line comes before its events' lines, and each event's line before its
        // segments' lines.
        for (CKorvexPeriod* g = Match()->GetHeadPeriod(); g; g = g->GetNextPeriod()) {
            lines.push_back(g->GetPlayText());
            for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent()) {
                lines.push_back(e->GetPlayText());
                for (CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment())
                    lines.push_back(p->GetPlayText());
            }
        }
        // Empty lines and lines of spaces only are dropped; find_first_not_of on an empty string
        // also gives npos.
        std::erase_if(lines, [](const std::string& l) { return l.find_first_not_of(' ') == std::string::npos; });
        return lines;
    }
    // The display lines of the library engine's own play-by-play tree.
    static std::vector<std::string> DisplayLines(IXMLDOMDocument2* doc) {
        std::vector<std::string> lines;
        CComPtr<IXMLDOMNodeList> shown;
        doc->selectNodes("/Webcast/PlayByPlay//DisplayString", &shown);
        EachNode(shown, [&](IXMLDOMNode* line) {
            std::string text;
            line->get_text(&text);
            // The same filter as MatchLines, so the two lists compare line for line.
            if (text.find_first_not_of(' ') != std::string::npos) lines.push_back(text);
        });
        return lines;
    }
    std::vector<std::string> PageLines() {
        CHtmlDom page(PbpPage(), "ISO-8859-1");
        std::vector<std::string> lines = page.Texts("//li/text()");
        // Only empty texts are dropped here; lines of spaces are left to compare with the
        // collapsed match lines.
        std::erase_if(lines, [](const std::string& l) { return l.empty(); });
        return lines;
    }
    static std::string Trimmed(std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        while (!s.empty() && s.front() == ' ') s.erase(0, 1);
        return s;
    }
    std::vector<std::string> Collapsed(std::vector<std::string> lines) {
        for (auto& l : lines) {
            std::string out;
            for (char c : l)
                if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
            l = Trimmed(out);
        }
        return lines;
    }

    void ExpectUploadIsTheMatch(const std::string& when) {
        // FinalUpload pushes the current state to both servers before anything is read back. If it
        // fails, the comparisons are skipped.
        ASSERT_EQ(client->FinalUpload(), 1) << when << ": " << (Messages().empty() ? "" : Messages().back());
        // The uploaded plays must be exactly the nodes the recording still holds, game by game, in
        // match order.
        EXPECT_EQ(UploadedPlays(), RecordedPlays()) << when;
        EXPECT_EQ(PageLines(), Collapsed(MatchLines())) << when;
    }

    std::unique_ptr<CWebCastServerHost> host;
    CTestServer ftp, http;
    std::unique_ptr<CKorvexWebCastServerClient> client = std::make_unique<CKorvexWebCastServerClient>();
    CRecordingWebCast record;
    // Declared after `client` and `record`, so both exist when the tee takes references to them.
    CTeeWebCast tee{*client, record};
};

TEST_F(PlixWebCastLive, AMatchEnteredThroughTheMediatorIsWhatTheWebcastShows) {
    OpenAndStart();
    CRandomMatch match(*med, home, visitor, h, v, 26, {5, 12, true});
    while (match.Step()) TellProgress();

    ExpectUploadIsTheMatch("after the match");
    std::vector<std::string> numbers;
    const auto uploaded = UploadedPlays(&numbers);
    // Five games, numbered 1 to 5, in document order.
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    size_t nodes = 0;
    for (const auto& g : uploaded) nodes += g.second.size();
    // More than 60 play nodes across all the games together.
    EXPECT_GT(nodes, 60u);

    // The line score is the season's.
    CComPtr<IXMLDOMDocument2> doc = GameXml();
    // "H" marks the home team's line score and "V" the visitor's.
    for (const auto& [vh, team] : {std::pair<std::string, TTmID>{"H", home}, {"V", visitor}}) {
        for (int game = 1; game <= 5; ++game) {
            CComPtr<IXMLDOMNode> points;
            ASSERT_EQ(doc->selectSingleNode("/vbgame/team[@vh='" + vh + "']/linescore/linegame[@game='" +
                                                std::to_string(game) + "']/@points",
                                            &points),
                      S_OK)
                << vh << game;
            std::string text;
            points->get_text(&text);
            // Each game's points in the XML must equal the team's score for that game in the
            // season.
            EXPECT_EQ(text, std::to_string(Score(game, team))) << vh << " game " << game;
        }
    }

    // The options of the line score, the box score and the rules.
    const auto option = [&](const char* name) {
        CComBSTR n(name);
        CComVariant value;
        // The returned result is not checked. A missing option shows up only through the value's
        // type or text in the checks below.
        client->Engine()->GetOption(n, &value);
        return value;
    };
    const std::string poss = BstrToUtf8(option("CurPoss").bstrVal);
    EXPECT_TRUE(poss == "H" || poss == "V") << poss;
    // The last TellProgress ran during game 5.
    EXPECT_EQ(BstrToUtf8(option("CurPeriod").bstrVal), "5");
    // xmlversion comes back as a 4-byte integer, not as text.
    EXPECT_EQ(option("xmlversion").vt, VT_I4);
    EXPECT_EQ(option("xmlversion").lVal, 1);
    // The streamed message is built only when the check fails, so front() is read only when there
    // are messages.
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// Plays removed, inserted and changed in the middle of the match show in the
// next upload, each in its place.
TEST_F(PlixWebCastLive, EditsShowInTheNextUpload) {
    OpenAndStart();
    CRandomMatch match(*med, home, visitor, h, v, 8, {4, 10, true});
    // Nothing is told between plays here; only the plays themselves reach the webcast.
    while (match.Step()) {
    }
    ExpectUploadIsTheMatch("after the match");

    // The kills of one game, in event and then segment order. The cast is backed by the play-type
    // check.
    const auto kills = [&](int game) {
        std::vector<CPlixSegment*> out;
        for (CKorvexEvent* e = GameAt(game)->GetHeadEvent(); e; e = e->GetNextEvent())
            for (CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment())
                if (p->GetPlayType() == CPlixSegment::kKill) out.push_back(static_cast<CPlixSegment*>(p));
        return out;
    };
    const auto uploadedIds = [&] {
        std::vector<std::string> ids;
        for (const auto& g : UploadedPlays())
            for (const auto& play : g.second) ids.push_back(play.front().second);
        return ids;
    };

    // A kill removed.
    ASSERT_GE(kills(2).size(), 2u);
    // The second kill of game 2, so the removal is not of the game's first play.
    CPlixSegment* removed = kills(2)[1];
    const std::string removedId = std::to_string(removed->GetWebCastID());
    const std::vector<std::string> before = uploadedIds();
    // The kill must have been uploaded before it is removed, or its absence afterwards would prove
    // nothing.
    ASSERT_NE(std::count(before.begin(), before.end(), removedId), 0);
    // The confirmation the mediator asks for is answered with OK.
    ui.answers = {IDOK};
    ASSERT_EQ(med->RemovePlay(removed), 1);
    ExpectUploadIsTheMatch("after a removal");
    const std::vector<std::string> after = uploadedIds();
    EXPECT_EQ(std::count(after.begin(), after.end(), removedId), 0);

    // A play put in before a kill of game 3.
    ASSERT_FALSE(kills(3).empty());
    CPlixSegment* next = kills(3).front();
    ASSERT_EQ(med->InsertPlay(next), 1);
    // InsertPlay puts a dummy play directly before the given kill.
    ASSERT_EQ(next->GetPrevSegment()->GetPlayType(), CPlixSegment::kDummyPlay);
    ExpectUploadIsTheMatch("after an insertion");

    // A kill with a later one in its game given to another player: its node
    // leaves its place and comes back to it, not to the end of the game.
    int game = 1;
    while (game < 4 && kills(game).size() < 2) ++game;
    ASSERT_GE(kills(game).size(), 2u);
    CPlixSegment* kill = kills(game).front();
    const std::vector<TPlrID>& team = kill->GetTMID() == home.GetValue() ? h : v;
    CPlixSegment edited(*kill);
    // The first roster player of the kill's team, or the second if the first already made the
    // kill.
    const TPlrID other = team[0].GetValue() == kill->GetPlayer(1) ? team[1] : team[0];
    edited.SetPlayer(1, other.GetValue());
    // The change goes through the mediator from an edited copy, so the kill keeps its identity and
    // webcast id.
    ASSERT_EQ(med->ChangeObject(kill, edited), 1);
    ExpectUploadIsTheMatch("after an edit");
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// The library engine, driven through its own client by the same kind of
// match, holds the same play nodes, the match's tree and its rows.
TEST_F(PlixWebCastLive, TheLibraryEngineHoldsTheMatchsNodesAndRows) {
    // The library client needs no servers: its document is read directly after a rebuild.
    CKorvexWebCastLibraryClient library;
    ASSERT_EQ(library.Open(), 1) << Messages().back();
    library.SetRules(&GPlixRulesClient::GetRules());
    ASSERT_EQ(library.Start(), 1) << Messages().back();
    CRecordingWebCast recorded;
    CTeeWebCast both{library, recorded};
    GKorvexWebCast::SetWebCast(&both);
    CRandomMatch match(*med, home, visitor, h, v, 26, {5, 12, true});
    while (match.Step()) TellProgress();
    // Cleared before reading, so only the match's own calls went to the library engine.
    GKorvexWebCast::SetWebCast(nullptr);

    // Rebuilds the document so the copy holds every call so far.
    ASSERT_EQ(library.Engine()->RebuildNow(), 1);
    CComPtr<IXMLDOMDocument2> doc = library.Engine()->CopyDocument();
    std::vector<std::string> numbers;
    // The same play nodes, found under the library document's own path.
    EXPECT_EQ(PlaysIn(doc, "/Webcast/PlayByPlayCstv/plays/game", &numbers), RecordedPlays(recorded));
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "4", "5"}));

    // Compared without collapsing: the tree's display strings keep the match's spacing.
    EXPECT_EQ(DisplayLines(doc), MatchLines());

    // The match's rows: its games' scores as the season has them.
    for (const auto& team : {home, visitor}) {
        for (int game = 1; game <= 5; ++game) {
            CComPtr<IXMLDOMNode> score;
            // One PERIODS row per game and team; its SCORE must match the season's score.
            ASSERT_EQ(doc->selectSingleNode("/Webcast/Database/Tables/Table[@Name='PERIODS']/Data/row[@PERIODNUM='" +
                                                std::to_string(game) + "' and @TMID='" +
                                                std::to_string(team.GetValue()) + "']/@SCORE",
                                            &score),
                      S_OK);
            std::string text;
            score->get_text(&text);
            EXPECT_EQ(text, std::to_string(Score(game, team))) << game;
        }
    }
    std::string version;
    // The string form of GetOption gives "1" where the server engine gave the integer 1.
    library.Engine()->GetOption("xmlversion", version);
    EXPECT_EQ(version, "1");
    library.Close();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// A cast started in the middle of the match, and started again after a
// stop, shows the whole match so far: the plays' nodes as they were entered,
// each under its game in the match's order, and the match's tree, with
// nothing twice.
TEST_F(PlixWebCastLive, ACastStartedDuringTheMatchShowsTheMatchSoFar) {
    CRecordingWebCast recorded;
    // Only the recording listens during games 1 and 2: no engine exists yet.
    GKorvexWebCast::SetWebCast(&recorded);
    CRandomMatch match(*med, home, visitor, h, v, 41, {5, 12, true});
    while (!med->GetCurrentPeriod() || med->GetCurrentPeriod()->GetPeriodNum() < 3) ASSERT_TRUE(match.Step());

    CKorvexWebCastLibraryClient library;
    ASSERT_EQ(library.Open(), 1) << Messages().back();
    // Started with the match under way: the earlier plays must appear through Start alone, since
    // the engine saw none of their calls.
    ASSERT_EQ(library.Start(), 1) << Messages().back();
    CTeeWebCast both{library, recorded};
    // From now on the library gets the same calls the recording does.
    GKorvexWebCast::SetWebCast(&both);
    const auto expectTheMatch = [&](const std::string& when) {
        ASSERT_EQ(library.Engine()->RebuildNow(), 1) << when;
        CComPtr<IXMLDOMDocument2> doc = library.Engine()->CopyDocument();
        EXPECT_EQ(PlaysIn(doc, "/Webcast/PlayByPlayCstv/plays/game"), RecordedPlays(recorded)) << when;
        EXPECT_EQ(DisplayLines(doc), MatchLines()) << when;
    };
    expectTheMatch("after a start in game 3");

    while (match.Step()) {
    }
    ASSERT_EQ(library.Stop(), 1);
    // A second start must not add the match's nodes again.
    ASSERT_EQ(library.Start(), 1) << Messages().back();
    expectTheMatch("after a stop and a start at the end");
    GKorvexWebCast::SetWebCast(nullptr);
    library.Close();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// The editor tells the client of each object it placed once the object's
// own nodes went out, and of each object it removed.
TEST_F(PlixWebCastLive, TheEditorTellsTheClientOfEveryObjectPlacedAndRemoved) {
    CRecordingWebCast recording;
    CWebCastScope scope(recording);
    BothStarters();
    CPlixSegment* serve = Serve(home, h[0]);
    CPlixSegment* kill = Kill(home, h[2], h[1]);
    ASSERT_NE(kill, nullptr);
    ASSERT_FALSE(recording.published.empty());
    EXPECT_EQ(recording.published.back(), kill->GetWebCastID());
    // Publication came only after every node added so far, the kill's own included.
    EXPECT_EQ(recording.publishedAfterNodes.back(), recording.added.size());  // after its node
    // The serve's event was published at some point, not necessarily last.
    EXPECT_NE(std::find(recording.published.begin(), recording.published.end(), serve->GetEvent()->GetWebCastID()),
              recording.published.end());
    // Read before the removal, since the event is removed along with it.
    const uint32_t event = kill->GetEvent()->GetWebCastID();
    ui.answers = {IDOK};
    ASSERT_EQ(med->RemoveEvent(kill->GetEvent()), 1);
    // Exactly one withdrawal, that of the removed event.
    EXPECT_EQ(recording.withdrawn, std::vector<uint32_t>{event});
}

}  // namespace
