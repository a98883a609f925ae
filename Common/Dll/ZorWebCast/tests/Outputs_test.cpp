// The outputs against real servers on 127.0.0.1: the pages, logo and index
// page in an FTP folder, the XML and CSTV uploads, the game file, the
// datagrams, the sync and sports-results posts and the client-URL lookup.
#include <arpa/inet.h>
#include <libxml/parser.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "Common/Dll/ZorWebCast/WebCastDatagram.h"
#include "Common/Dll/ZorWebCast/WebCastResources.h"
#include "Common/Dll/ZorWebCast/WebCastText.h"
#include "Common/Dll/ZorWebCast/testkit/TestServers.h"
#include "Common/Dll/ZorWebCast/tests/OutputFixture.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A UDP socket on 127.0.0.1 that collects datagrams.
class CReceiver {
public:
    CReceiver() {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
    }
    ~CReceiver() { ::close(m_fd); }
    int Port() const { return m_port; }
    // Everything that has arrived: on the loopback a datagram is queued
    // here before the send returns.
    std::vector<std::string> Take() {
        std::vector<std::string> got;
        char buffer[2048];
        for (ssize_t n; (n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0;)
            got.emplace_back(buffer, size_t(n));
        return got;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Checks a series' framing and puts its text together.
::testing::AssertionResult Reassemble(const std::vector<std::string>& datagrams, std::string* text) {
    text->clear();
    for (size_t i = 0; i < datagrams.size(); ++i) {
        const std::string& d = datagrams[i];
        if (d.size() < 12 || d[0] != '\x01' || d[7] != '\x02' || d[d.size() - 4] != '\x03' || d.back() != '\x04')
            return ::testing::AssertionFailure() << "datagram " << i << " is not framed";
        char head[48];
        snprintf(head, sizeof head, "%03zu%03zu", i + 1, datagrams.size());
        if (d.compare(1, 6, head) != 0)
            return ::testing::AssertionFailure() << "datagram " << i << ": " << d.substr(1, 6);
        const std::string chunk = d.substr(8, d.size() - 12);
        unsigned sum = 0;
        for (unsigned char c : chunk) sum += c;
        char check[3];
        snprintf(check, sizeof check, "%02X", sum % 256);
        if (d.compare(d.size() - 3, 2, check) != 0)
            return ::testing::AssertionFailure() << "datagram " << i << ": checksum " << d.substr(d.size() - 3, 2);
        *text += chunk;
    }
    return ::testing::AssertionSuccess();
}

class OutputsTest : public WebCastOutputTest {
protected:
    void SetUp() override {
        WebCastOutputTest::SetUp();
        LoadMatch(1);
        AddPlayByPlay();
        settings.connectTimeoutS = 5;
        settings.totalTimeoutS = 10;
    }
    void StartFtp() {
        fs::create_directories(dir.File("ftp/live"));
        fs::create_directories(dir.File("ftp/cstv"));
        ASSERT_TRUE(CTestServer::StartFtp(ftp, dir.File("ftp"), "web", "secret")) << ftp.Error();
    }
    void StartHttp(const std::string& mode = "normal", int port = 0) {
        ASSERT_TRUE(CTestServer::StartHttp(http, dir.File("requests.log"), mode, "-", "-", port)) << http.Error();
    }
    std::string Ftp(const std::string& path) { return "ftp://127.0.0.1:" + std::to_string(ftp.Port()) + path; }
    std::string Http(const std::string& path) { return "http://127.0.0.1:" + std::to_string(http.Port()) + path; }
    std::string Host() { return "127.0.0.1:" + std::to_string(http.Port()); }
    std::vector<std::string> Requests() { return ReadLines(dir.File("requests.log")); }
    void Put(HRESULT (CKorvexWebCast::*put)(BSTR), const std::string& value) {
        CComBSTR v(value);
        ASSERT_EQ((engine.Get()->*put)(v), S_OK);
    }
    CComPtr<IXMLDOMDocument2> Snapshot() { return engine->CopyWebCastDocument(); }
    bool LogHas(const std::string& text) {
        for (const auto& line : Logs())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    SWebCastSettings settings;
    CTestServer ftp, http;
};

TEST(WebCastDatagramTest, EachChunkIsFramedNumberedAndSummed) {
    std::vector<std::string> d;
    ASSERT_TRUE(BuildWebCastDatagrams(std::string(2100, 'x'), d));
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].size(), 1062u);
    EXPECT_EQ(d[0].substr(0, 8),
              "\x01"
              "001002\x02");
    EXPECT_EQ(d[1].substr(0, 8),
              "\x01"
              "002002\x02");
    ASSERT_TRUE(BuildWebCastDatagrams(std::string(2101, 'x'), d));
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[2],
              "\x01"
              "003003\x02x\x03"
              "78\x04");
    ASSERT_TRUE(BuildWebCastDatagrams("", d));
    EXPECT_EQ(d, std::vector<std::string>{"\x01"
                                          "001001\x02\x03"
                                          "00\x04"});
    ASSERT_TRUE(BuildWebCastDatagrams("abc", d));
    EXPECT_EQ(d[0],
              "\x01"
              "001001\x02"
              "abc\x03"
              "26\x04");
    ASSERT_TRUE(BuildWebCastDatagrams(std::string("\xff\x01", 2), d));  // 256: the sum wraps
    EXPECT_EQ(d[0].substr(d[0].size() - 3, 2), "00");
    // Three digits count at most 999 chunks.
    EXPECT_TRUE(BuildWebCastDatagrams(std::string(999 * kWebCastChunk, 'x'), d));
    EXPECT_FALSE(BuildWebCastDatagrams(std::string(999 * kWebCastChunk + 1, 'x'), d));
    EXPECT_TRUE(d.empty());
}

TEST(WebCastTextTest, FormValuesMarkupAndPaths) {
    EXPECT_EQ(FormEncode("A&M + B=C 100%"), "A%26M+%2B+B%3DC+100%25");
    EXPECT_EQ(FormEncode("\xC7"
                         "a-._*~"),
              "%C7a-._*%7E");
    EXPECT_EQ(FormEncodeFields("&SRC=2&G_ID=7&CLK=1&2 3&PD=", {"SRC", "G_ID", "CLK", "PD"}),
              "&SRC=2&G_ID=7&CLK=1%262+3&PD=");
    EXPECT_EQ(FormEncodeFields("SRC=2", {"SRC"}), "SRC=2");  // not the query expected: as it is
    EXPECT_EQ(MarkupToLatin1("Çelik Łucja"),
              "\xC7"
              "elik &#321;ucja");
    EXPECT_EQ(MarkupToLatin1("Çelik Łucja", true), "&#199;elik &#321;ucja");
    EXPECT_EQ(MarkupToLatin1(std::string("a\xff\xc3", 3)), "a??");
    EXPECT_EQ(UrlEncodePath("/tmp/my feed/game#1.xml"), "/tmp/my%20feed/game%231.xml");
}

TEST_F(OutputsTest, StylesheetsFollowTheHostProgram) {
    const int plix[] = {261, 218, 0, 279, 276, 0, 277};
    for (int kind = 0; kind <= 6; ++kind) EXPECT_EQ(engine->GetXSLT_ID(kind), plix[kind]) << kind;
    engine->SetHostPath("/usr/bin/other");
    for (int kind = 0; kind <= 6; ++kind) EXPECT_EQ(engine->GetXSLT_ID(kind), kind == 6 ? 277 : 0) << kind;
    std::string text;
    EXPECT_EQ(engine->TransformToText(0, Snapshot(), &text), 0);  // none for another host
    EXPECT_EQ(engine->TransformToText(6, Snapshot(), &text), 1);
}

TEST_F(OutputsTest, PagesLogoAndIndexPageGoIntoTheWebFolder) {
    StartFtp();
    Put(&CKorvexWebCast::put_UploadURL, Ftp("/live/game.htm"));
    Put(&CKorvexWebCast::put_UserName, "web");
    Put(&CKorvexWebCast::put_Password, "secret");
    Put(&CKorvexWebCast::put_IndexPage, "<html>Riverton webcasts</html>");
    engine->put_UploadWebIndex(1);
    bool delivered = false;
    ASSERT_EQ(engine->OutputHtml(Snapshot(), &delivered), S_OK);
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(engine->UploadImages());
    EXPECT_TRUE(engine->UploadIndexPage());
    EXPECT_EQ(ReadText(dir.File("ftp/live/game.htm")), Transform(0));
    EXPECT_EQ(ReadText(dir.File("ftp/live/game_pbp.htm")), Transform(1));
    const SWebCastResource* logo = FindWebCastResource("IMAGES", 286);
    ASSERT_TRUE(logo);
    EXPECT_EQ(ReadText(dir.File("ftp/live/weblogo.gif")),
              std::string(reinterpret_cast<const char*>(logo->data), logo->size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(logo->data), 6), "GIF89a");
    // The season file "Riverton 2009.sqlite" names the index page, after
    // its last "/" or "\\".
    EXPECT_EQ(ReadText(dir.File("ftp/live/Riverton 2009.htm")), "<html>Riverton webcasts</html>");
    Put(&CKorvexWebCast::put_SeasonDBPath, "C:\\Seasons\\Volleyball 2019.mdb");
    EXPECT_TRUE(engine->UploadIndexPage());
    EXPECT_TRUE(fs::exists(dir.File("ftp/live/Volleyball 2019.htm")));

    // Without a "." in the file name the play-by-play page has no name.
    Put(&CKorvexWebCast::put_UploadURL, Ftp("/live/game"));
    ASSERT_EQ(engine->OutputHtml(Snapshot(), &delivered), S_OK);
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(fs::exists(dir.File("ftp/live/game")));
    EXPECT_TRUE(LogHas("CKorvexWebCsat(UploadWebcast): invalid file name!"));
    // A refused login is logged, without the password.
    Put(&CKorvexWebCast::put_Password, "wrong-one");
    Put(&CKorvexWebCast::put_UploadURL, Ftp("/live/game.htm"));
    ASSERT_EQ(engine->OutputHtml(Snapshot(), &delivered), S_OK);
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(LogHas("CKorvexWebCsat(UploadWebcast): upload to ftp://127.0.0.1:"));
    for (const auto& line : Logs()) EXPECT_EQ(line.find("wrong-one"), std::string::npos) << line;
}

TEST_F(OutputsTest, TheXmlUploadIsIso88591WithItsDeclaration) {
    StartHttp();
    Put(&CKorvexWebCast::put_UploadURL, Http("/live/game.xml"));
    engine->put_OutputXML(1);
    bool delivered = false;
    ASSERT_EQ(engine->OutputXML(Snapshot(), 2, &delivered), S_OK);
    EXPECT_TRUE(delivered);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(RequestField(requests[0], "path"), "/live/game.xml");
    const std::string body = RequestField(requests[0], "body");
    EXPECT_EQ(body, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n" + MarkupToLatin1(Transform(3)));
    EXPECT_NE(body.find("name=\"Zo\xEB \xC7"
                        "elik\""),
              std::string::npos);
    // Read as what it declares, the names come back whole.
    xmlDocPtr doc = xmlReadMemory(body.data(), int(body.size()), "game.xml", nullptr, XML_PARSE_NONET);
    ASSERT_TRUE(doc);
    xmlNodePtr root = xmlDocGetRootElement(doc);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "vbgame");
    xmlFreeDoc(doc);
}

TEST_F(OutputsTest, AnUploadUrlNamingUdpBroadcastsAndAnEmptyOneSendsNothing) {
    StartHttp();
    CReceiver receiver;
    engine->SetUdpAddress("127.0.0.1");
    engine->put_Port(receiver.Port());
    engine->put_UdpPort(receiver.Port() == 65535 ? 1 : receiver.Port() + 1);  // not this series' port
    Put(&CKorvexWebCast::put_CstvUrl, Http("/cstv/<CSTVGAME>.xml"));
    engine->put_CstvEnabled(1);

    Put(&CKorvexWebCast::put_UploadURL, "");
    bool delivered = true;
    ASSERT_EQ(engine->OutputXML(Snapshot(), 2, &delivered), S_OK);
    EXPECT_FALSE(delivered);
    ASSERT_EQ(engine->OutputXML(Snapshot(), 4, &delivered), S_OK);
    EXPECT_TRUE(Requests().empty());  // not even the CSTV upload

    Put(&CKorvexWebCast::put_UploadURL, "Udp://LAN");
    const auto start = Clock::now();
    ASSERT_EQ(engine->OutputXML(Snapshot(), 4, &delivered), S_OK);
    const auto took = Clock::now() - start;
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(Requests().empty());
    const auto datagrams = receiver.Take();
    std::string text;
    ASSERT_TRUE(Reassemble(datagrams, &text));
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n" + MarkupToLatin1(Transform(3)));
    EXPECT_GE(datagrams.size(), 7u);
    EXPECT_GE(took, std::chrono::milliseconds(80) * datagrams.size());  // paced
    EXPECT_TRUE(LogHas("CKorvexWebCsat(OutputXML): start outputing udp package!"));
    EXPECT_TRUE(LogHas(datagrams[0].substr(0, 100)));  // each datagram's text is logged
}

TEST_F(OutputsTest, DatagramsGoToPortOrToUdpPortWithTheFeedBit) {
    CReceiver web, feed;
    engine->SetUdpAddress("127.0.0.1");
    engine->put_Port(web.Port());
    engine->put_UdpPort(feed.Port());
    ASSERT_EQ(engine->UdpOutput("abc"), S_OK);
    EXPECT_EQ(web.Take(), std::vector<std::string>{"\x01"
                                                   "001001\x02"
                                                   "abc\x03"
                                                   "26\x04"});
    engine->put_PlaywireEnabled(1);
    ASSERT_EQ(engine->UdpOutput("abc"), S_OK);
    EXPECT_EQ(feed.Take().size(), 1u);
    EXPECT_TRUE(web.Take().empty());
    // More than 999 datagrams' worth is refused whole.
    EXPECT_EQ(engine->UdpOutput(std::string(999 * kWebCastChunk + 1, 'x')), E_FAIL);
    EXPECT_TRUE(LogHas("CKorvexWebCsat(UdpOutput): the text needs more than 999 datagrams"));
    EXPECT_TRUE(feed.Take().empty());
}

// The real broadcast, to 255.255.255.255, only inside a network namespace
// made for it: the probe program listens there on 0.0.0.0.
TEST(WebCastBroadcastTest, DatagramsReachTheLocalNetworkInANamespace) {
    if (::access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "unshare is not installed (util-linux)";
    const std::string command =
        std::string(::geteuid() == 0 ? "unshare -n " : "unshare -rn ") + PLIX_BROADCAST_PROBE + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string out;
    char buffer[512];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = ::pclose(pipe);
    if (out.rfind("PROBE", 0) != 0) GTEST_SKIP() << "network namespaces are not permitted here: " << out;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("RECEIVED 3 "), std::string::npos) << out;
}

// A folder where a file is needed (settings saved before the pages
// refused one): nothing is sent, and the log and the status say what to
// type instead, naming Auto File Name only for the web output, whose page
// has it.
TEST_F(OutputsTest, AFolderAddressSaysWhatToTypeInstead) {
    StartFtp();
    Put(&CKorvexWebCast::put_UploadURL, Ftp("/live/"));
    Put(&CKorvexWebCast::put_CstvUrl, Ftp("/cstv/"));
    const std::string folder = "the address names a folder, not a file: type a file name after its last \"/\"";
    const struct {
        long kind;  // 1: the pages; else the OutputXML kind
        std::string line, status;
    } cases[] = {
        {1,
         "CKorvexWebCsat(UploadWebcast): upload to " + Ftp("/live/") + " failed (" + folder +
             ", or tick Auto File Name)!",
         "Could not send to " + Ftp("/live/") + ": " + folder + ", or tick Auto File Name."},
        {4, "CKorvexWebCsat(UploadCstv): upload to " + Ftp("/cstv/") + " failed (" + folder + ")!",
         "Could not send to " + Ftp("/cstv/") + ": " + folder + "."},
    };
    for (const auto& c : cases) {
        bool delivered = true;
        ASSERT_EQ(c.kind == 1 ? engine->OutputHtml(Snapshot(), &delivered)
                              : engine->OutputXML(Snapshot(), c.kind, &delivered),
                  S_OK);
        EXPECT_FALSE(delivered) << c.kind;
        EXPECT_EQ(Logs().back(), c.line);
        CComPtr<IXMLDOMNode> status, error;
        ASSERT_EQ(engine->GetStatus(&status), S_OK);
        std::string said;
        if (status->selectSingleNode("Status/@LastError", &error) == S_OK) error->get_text(&said);
        EXPECT_EQ(said, c.status);
    }
    EXPECT_TRUE(fs::is_empty(dir.File("ftp/cstv")));
}

TEST_F(OutputsTest, CstvUploadThenItsEmptyZzzFile) {
    StartHttp();
    Put(&CKorvexWebCast::put_CstvUrl, Http("/cstv/<CSTVGAME>.xml"));
    Put(&CKorvexWebCast::put_UploadURL, Http("/live/game.htm"));
    bool delivered = false;
    ASSERT_EQ(engine->OutputXML(Snapshot(), 4, &delivered), S_OK);
    EXPECT_TRUE(delivered);
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(RequestField(requests[0], "path"), "/cstv/1234.xml");
    EXPECT_NE(RequestField(requests[0], "body").find("<plays format=\"summary\" ID=\"500\""), std::string::npos);
    EXPECT_EQ(RequestField(requests[1], "path"), "/cstv/1234.zzz");
    EXPECT_NE(requests[1].find("\"length\": 0"), std::string::npos);

    // A path without "." sends the file, no second one, and reports failure.
    Put(&CKorvexWebCast::put_CstvUrl, Http("/cstv/<CSTVGAME>"));
    ASSERT_EQ(engine->OutputXML(Snapshot(), 4, &delivered), S_OK);
    EXPECT_FALSE(delivered);
    requests = Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(RequestField(requests[2], "path"), "/cstv/1234");
}

// The XML web output and the CSTV upload send the same game XML: a pass
// makes it once for both, and the next pass makes it again.
TEST_F(OutputsTest, APassMakesTheGameXmlOnceForEveryOutputThatSendsIt) {
    StartHttp();
    Put(&CKorvexWebCast::put_CstvUrl, Http("/cstv/<CSTVGAME>.xml"));
    Put(&CKorvexWebCast::put_UploadURL, Http("/live/game.xml"));
    engine->put_OutputXML(1);
    engine->put_CstvEnabled(1);
    for (int pass = 1; pass <= 2; ++pass) {
        const long long before = engine->GameXmlTransforms();
        long ok = 0;
        ASSERT_EQ(engine->FinalUpload(&ok), S_OK);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(engine->GameXmlTransforms(), before + 1);
    }
    std::string cstv, web;
    for (const auto& request : Requests()) {
        if (RequestField(request, "path") == "/cstv/1234.xml") cstv = RequestField(request, "body");
        if (RequestField(request, "path") == "/live/game.xml") web = RequestField(request, "body");
    }
    EXPECT_NE(cstv.find("<plays format=\"summary\" ID=\"500\""), std::string::npos);
    EXPECT_EQ(web, cstv);
}

TEST_F(OutputsTest, TheGameFileIsAnAbsolutePathOrAUrl) {
    StartFtp();
    fs::create_directories(dir.File("feed dir"));
    Put(&CKorvexWebCast::put_CstvUsn, "web");
    engine->put_NetworkEnabled(0);
    engine->put_PlaywireEnabled(1);
    // The feed carries no declaration, so it is ASCII, other characters
    // as references.
    const std::string feed = MarkupToLatin1(Transform(3), true);
    EXPECT_NE(feed.find("Zo&#235; &#199;elik"), std::string::npos);
    struct SCase {
        std::string gameFile;
        std::string written;  // "" when refused
    };
    const SCase cases[] = {
        {dir.File("feed dir/game.xml"), dir.File("feed dir/game.xml")},
        {"\\" + dir.File("feed dir/back.XML").substr(1), dir.File("feed dir/back.XML")},
        {"feed/game.xml", ""},
        {"C:\\Feeds\\game.xml", ""},
        {dir.File("feed dir/game.txt"), ""},
        {"ftp://web:secret@127.0.0.1:" + std::to_string(ftp.Port()) + "/live/feed.xml", dir.File("ftp/live/feed.xml")},
    };
    for (const SCase& c : cases) {
        Put(&CKorvexWebCast::put_GameFile, c.gameFile);
        bool delivered = false;
        ASSERT_EQ(engine->OutputXML(Snapshot(), 32, &delivered), S_OK) << c.gameFile;
        EXPECT_EQ(delivered, !c.written.empty()) << c.gameFile;
        if (!c.written.empty()) {
            EXPECT_EQ(ReadText(c.written), feed) << c.gameFile;
        }
    }
    EXPECT_TRUE(LogHas("CKorvexWebCast(UploadPlaywire): invalid directory or file!"));
    EXPECT_FALSE(fs::exists(dir.File("feed dir/game.txt")));
    // The file is replaced whole, through a temporary file that does not stay.
    Put(&CKorvexWebCast::put_GameFile, dir.File("feed dir/game.xml"));
    ASSERT_EQ(engine->OutputXML(Snapshot(), 32), S_OK);
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir.File("feed dir"))) files += e.is_regular_file();
    EXPECT_EQ(files, 2u);  // no temporary file left behind
}

TEST_F(OutputsTest, TheSyncPostCarriesTheScoresAndTheDocument) {
    StartHttp();
    std::string clientFile = "[OTHER http://elsewhere/x][KVWEBCAST " + Http("/client/scores") + "]";
    CVnInetFile put;
    uint32_t length = static_cast<uint32_t>(clientFile.size());
    ASSERT_TRUE(put.UploadBuffer(Http("/config/clienturl.txt"), clientFile.data(), length));
    settings.configHost = Host();
    engine->SetSettings(settings);
    Put(&CKorvexWebCast::put_TidelinkURL, Http("/sync/post?x=1"));
    engine->SetOptionText("PlayClock", "1+2&3");  // a form's own characters
    ASSERT_TRUE(engine->PostMsg(Snapshot(), false));
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 4u);  // the file put, its download, two posts
    const std::string full = requests[2], scores = requests[3];
    EXPECT_EQ(RequestField(full, "path"), "/sync/post?x=1");
    EXPECT_EQ(RequestField(full, "form.SPORTCODE"), "VB");
    EXPECT_EQ(RequestField(full, "form.PER"), "3rd");
    EXPECT_EQ(RequestField(full, "form.COMP"), "4411");
    EXPECT_EQ(RequestField(full, "form.TIME"), "1+2&3");
    EXPECT_EQ(RequestField(full, "form.HSC"), "14");
    EXPECT_EQ(RequestField(full, "form.VSC"), "12");
    const std::string msg = RequestField(full, "form.MSGXML");
    EXPECT_EQ(msg.rfind("<Webcast><Options>", 0), 0u) << msg.substr(0, 80);
    EXPECT_NE(msg.find("TEAMSHORT=\"Hillcrest A&amp;M\""), std::string::npos);
    EXPECT_NE(msg.find("<PlayByPlay><Competition"), std::string::npos);
    EXPECT_EQ(RequestField(scores, "path"), "/client/scores");
    EXPECT_EQ(RequestField(scores, "body"), "SPORTCODE=VB&PER=3rd&COMP=4411&TIME=1%2B2%263&HSC=14&VSC=12");

    // At the final upload the time is "Final"; a target on the sync service
    // itself is posted once; an empty game number is one blank.
    engine->SetOptionText("CurPeriod", "");
    Put(&CKorvexWebCast::put_TidelinkURL, Http("/KorvexSync/KorvexSync.dll?WebCast3"));
    ASSERT_TRUE(engine->PostMsg(Snapshot(), true));
    requests = Requests();
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(RequestField(requests[5], "form.TIME"), "Final");
    EXPECT_EQ(RequestField(requests[5], "form.PER"), " ");
}

TEST_F(OutputsTest, WhiteBrandPostsGoToItsUrlOnItsPort) {
    StartHttp();
    CTestServer client;
    ASSERT_TRUE(CTestServer::StartHttp(client, dir.File("client.log"), "normal"));
    settings.syncHost = "127.0.0.1:" + std::to_string(client.Port());  // the default client URL
    engine->SetSettings(settings);
    engine->put_IsWhiteBrand(1);
    // The URL names a port nothing listens on; the brand's port wins.
    Put(&CKorvexWebCast::put_WhiteBrandUrl, "http://127.0.0.1:1/brand/post");
    engine->put_WhiteBrandPort(http.Port());
    ASSERT_TRUE(engine->PostMsg(Snapshot(), false));
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(RequestField(requests[0], "path"), "/brand/post");
    EXPECT_FALSE(RequestField(requests[0], "form.MSGXML").empty());
    const auto clientRequests = ReadLines(dir.File("client.log"));
    ASSERT_EQ(clientRequests.size(), 1u);
    EXPECT_EQ(RequestField(clientRequests[0], "path"), "/KorvexSync/KorvexSync.dll?WebCast3");
    std::string msg;
    EXPECT_FALSE(RequestField(clientRequests[0], "form.MSGXML", &msg));

    // A match outside any league feed is never posted, and that is no failure.
    client.Kill();
    Exec("UPDATE COMPETITIONS SET LEAGUEID = NULL WHERE COMPID = 1");
    Refresh();
    ASSERT_TRUE(engine->PostMsg(Snapshot(), false));
    EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(OutputsTest, TheClientUrlComesOnlyFromTheConfiguredHost) {
    StartHttp();
    std::string url = "unchanged";
    ASSERT_EQ(engine->GetClientUrl("KVWEBCAST", url), 1);  // no host: nothing asked
    EXPECT_EQ(url, "");
    EXPECT_TRUE(Requests().empty());
    settings.configHost = Host();
    engine->SetSettings(settings);
    const std::pair<std::string, std::string> files[] = {
        {"[KVWEBCAST|http://sync.example/post]", "http://sync.example/post"},
        {"[A http://a/][KVWEBCAST https://sync.example/p?q=1][B http://b/]", "https://sync.example/p?q=1"},
        {"[OTHER http://a/]", ""},
        {"[KVWEBCAST http://a/", ""},
        {"[KVWEBCAST]", ""},
        {"[KVWEBCAST ftp://a/x]", ""},
        {"[KVWEBCAST javascript:alert(1)]", ""},
        {std::string(995, ' ') + "[KVWEBCAST http://a/]", ""},  // beyond the first 1000 bytes
    };
    for (const auto& [file, expected] : files) {
        CVnInetFile put;
        uint32_t length = static_cast<uint32_t>(file.size());
        ASSERT_TRUE(put.UploadBuffer(Http("/config/clienturl.txt"), file.data(), length));
        ASSERT_EQ(engine->GetClientUrl("KVWEBCAST", url), 1);
        EXPECT_EQ(url, expected) << file;
    }
    http.Kill();
    ASSERT_EQ(engine->GetClientUrl("KVWEBCAST", url), 1);
    EXPECT_EQ(url, "");
}

TEST_F(OutputsTest, TheSportsResultsPostHasTheLiveScoreFields) {
    StartHttp();
    Put(&CKorvexWebCast::put_MAC, "001A2B3C4D5E");
    EXPECT_EQ(engine->UploadLiveScoreToTTServer(Snapshot()), 0);  // no host set
    EXPECT_TRUE(LogHas("CKorvexWebCsat(UploadLiveScoreToTTServer): no sports-results host"));
    settings.resultsHost = Host();
    engine->SetSettings(settings);
    ASSERT_EQ(engine->UploadLiveScoreToTTServer(Snapshot()), 1);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(RequestField(requests[0], "method"), "POST");
    EXPECT_EQ(RequestField(requests[0], "path"), "/fenwire/fenwire.asmx/Update");
    EXPECT_EQ(RequestField(requests[0], "body"),
              "&SRC=2&G_ID=4411&CLK=12%3A34&H_SC=59&G_SC=55&PD=3&S_ID=001A2B3C4D5E&SP=VB");
}

TEST_F(OutputsTest, FinalUploadReportsAnOutputThatFailed) {
    StartFtp();
    Put(&CKorvexWebCast::put_UploadURL, Ftp("/live/game.htm"));
    Put(&CKorvexWebCast::put_UserName, "web");
    Put(&CKorvexWebCast::put_Password, "secret");
    long ok = 0;
    ASSERT_EQ(engine->FinalUpload(&ok), S_OK);
    EXPECT_EQ(ok, 1);
    EXPECT_TRUE(fs::exists(dir.File("ftp/live/game_pbp.htm")));
    engine->put_LiveScore(1);  // no results host: this one fails
    ASSERT_EQ(engine->FinalUpload(&ok), S_OK);
    EXPECT_EQ(ok, 0);
    const int port = ftp.Port();
    ftp.Kill();
    engine->put_LiveScore(0);
    ASSERT_EQ(engine->FinalUpload(&ok), S_OK);
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(LogHas("(nothing answers at 127.0.0.1, port " + std::to_string(port) + ")!"));
}

}  // namespace
