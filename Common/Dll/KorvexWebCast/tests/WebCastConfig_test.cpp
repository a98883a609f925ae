// The configuration file: its exact layout, round trips, and what bad files
// give.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Common/Dll/KorvexWebCast/WebCastConfig.h"
#include "Platform/TempFolder.h"
#include "Platform/testkit/FileText.h"

namespace {

using namespace KorvexWebCast2;

// Builds one output entry with every field set, for the save test.
std::shared_ptr<CZorWebCastBase> Output(WebcastType type, int enabled, const std::string& url, uint16_t port,
                                        int anonymous, const std::string& user, const std::string& password) {
    auto o = std::make_shared<CZorWebCastBase>(type);
    o->SetEnabled(enabled);
    o->SetUrl(url);
    o->SetPort(port);
    o->SetAnonymous(anonymous);
    o->SetUserName(user);
    o->SetPassword(password);
    return o;
}

class WebCastConfigTest : public ::testing::Test {
protected:
    // Writes the text to the fixture's file and reads it back through LoadWebcastConfig.
    std::shared_ptr<CWebCastConfig> Load(const std::string& text) {
        WriteFileText(path, text);
        return LoadWebcastConfig(path);
    }

    TempFolder dir;
    std::string path = dir.File("WebcastConfig.xml");
};

TEST_F(WebCastConfigTest, WritesTheExactLayoutAndReadsEveryFieldBack) {
    auto config = std::make_shared<CWebCastConfig>();
    config->SetHtmlTimeout(10);
    config->SetXmlTimeout(30);
    config->SetWebcastTimeout(5);
    // The password mixes XML special characters to check escaping. The double quote, angle
    // brackets and ampersand are written as entities, and the single quote is written as it is.
    config->Outputs().push_back(Output(WEBCAST_HTML, 7, "ftp://h.example/live/", 21, 0, "scorer", "p\"<&>'w"));
    // WEBCAST_NONE is written as an empty type word, and non-ASCII text goes out unchanged.
    config->Outputs().push_back(Output(WEBCAST_NONE, 0, "http://ü.example/Ärger", 8080, 1, "Zoë", "çok gizli"));
    config->Outputs().push_back(Output(WEBCAST_TIDELINK, 1, "", 0, 0, "", ""));
    // Neither folder exists yet, so saving must create both.
    const std::string saved = dir.File("new/folder/WebcastConfig.xml");
    ASSERT_TRUE(SaveWebcastConfig(saved, config));

    // The layout is exact: a declaration, a CRLF, the whole Config on one line, and a closing
    // CRLF.
    EXPECT_EQ(ReadFileText(saved),
              "<?xml version=\"1.0\"?>\r\n<Config version=\"1.0\"><HtmlTimeout>10</HtmlTimeout>"
              "<XmlTimeout>30</XmlTimeout><WebcastTimeout>5</WebcastTimeout><Outputs>"
              "<Output type=\"HTML\" enabled=\"1\" url=\"ftp://h.example/live/\" port=\"21\" anonymous=\"0\" "
              "username=\"scorer\" password=\"p&quot;&lt;&amp;&gt;'w\"/>"
              "<Output type=\"\" enabled=\"0\" url=\"http://ü.example/Ärger\" port=\"8080\" anonymous=\"1\" "
              "username=\"Zoë\" password=\"çok gizli\"/>"
              "<Output type=\"TIDELINK\" enabled=\"1\" url=\"\" port=\"0\" anonymous=\"0\" username=\"\" "
              "password=\"\"/></Outputs></Config>\r\n");
    struct stat st {};
    ASSERT_EQ(stat(saved.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // it holds passwords
    ASSERT_EQ(stat(dir.File("new/folder").c_str(), &st), 0);
    // Folders the save creates are open to their owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    auto back = LoadWebcastConfig(saved);
    EXPECT_EQ(back->GetHtmlTimeout(), 10);
    EXPECT_EQ(back->GetXmlTimeout(), 30);
    EXPECT_EQ(back->GetWebcastTimeout(), 5);
    ASSERT_EQ(back->Outputs().size(), 3u);
    auto it = back->Outputs().begin();
    const auto& first = *it++;
    EXPECT_EQ(first->GetType(), WEBCAST_HTML);
    EXPECT_EQ(first->GetEnabled(), 1);
    EXPECT_EQ(first->GetUrl(), "ftp://h.example/live/");
    EXPECT_EQ(first->GetPort(), 21);
    EXPECT_EQ(first->GetUserName(), "scorer");
    EXPECT_EQ(first->GetPassword(), "p\"<&>'w");
    const auto& second = *it++;
    EXPECT_EQ(second->GetType(), WEBCAST_NONE);
    EXPECT_EQ(second->GetAnonymous(), 1);
    EXPECT_EQ(second->GetUrl(), "http://ü.example/Ärger");
    EXPECT_EQ(second->GetUserName(), "Zoë");
    EXPECT_EQ(second->GetPassword(), "çok gizli");
    // Outputs come back in the order they were written.
    EXPECT_EQ((*it)->GetType(), WEBCAST_TIDELINK);

    std::string why;
    WriteFileText(dir.File("plain"), "x");
    // "plain" is a file, so no folder can be made under it. The save fails and fills in the
    // reason.
    EXPECT_FALSE(SaveWebcastConfig(dir.File("plain/WebcastConfig.xml"), config, &why));
    EXPECT_NE(why, "");
}

TEST_F(WebCastConfigTest, ReadsWhatAFileHoldsAndForgivesWhatIsMissing) {
    // Reading is lenient. Version "1" counts, spaces around a number are trimmed, an empty element
    // gives 0, type words ignore case, and any child of Outputs is an output. A port that is not a
    // number gives 0, and text after the root is ignored.
    auto c = Load(
        "<?xml version=\"1.0\"?><Config version=\"1\"><HtmlTimeout>  12 </HtmlTimeout><WebcastTimeout/>"
        "<Outputs><Output type=\"Html\" enabled=\"1\" url=\"u\" port=\"70000\"/><Other type=\"playwire\"/>"
        "<Output type=\"ftp\" port=\"x\"/></Outputs></Config>trailing <junk");
    EXPECT_EQ(c->GetHtmlTimeout(), 12);
    EXPECT_EQ(c->GetXmlTimeout(), 0);
    EXPECT_EQ(c->GetWebcastTimeout(), 0);
    ASSERT_EQ(c->Outputs().size(), 3u);
    EXPECT_EQ(c->Outputs().front()->GetType(), WEBCAST_HTML);
    // The port keeps its low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(c->Outputs().front()->GetPort(), 70000 & 0xFFFF);
    EXPECT_EQ((*std::next(c->Outputs().begin()))->GetType(), WEBCAST_PLAYWIRE);  // any element name
    EXPECT_EQ(c->Outputs().back()->GetType(), WEBCAST_NONE);
    // Missing attributes give 0 and an empty string.
    EXPECT_EQ(c->Outputs().back()->GetPort(), 0);
    EXPECT_EQ(c->Outputs().back()->GetUrl(), "");

    // Text after the root's end, such as a second copy, is not read.
    const std::string one = "<Config><XmlTimeout>4</XmlTimeout><Outputs><Output type=\"XML\"/></Outputs></Config>";
    c = Load(one + "\n" + one);
    EXPECT_EQ(c->GetXmlTimeout(), 4);
    EXPECT_EQ(c->Outputs().size(), 1u);

    // Intervals a day long at most; none below zero.
    c = Load("<Config><HtmlTimeout>-5</HtmlTimeout><XmlTimeout>99999999999</XmlTimeout></Config>");
    EXPECT_EQ(c->GetHtmlTimeout(), 0);
    EXPECT_EQ(c->GetXmlTimeout(), CWebCastConfig::kMaxInterval);

    // Without an Outputs element the list is empty, and that is not an error.
    EXPECT_TRUE(Load("<Config version=\"1.0\"><HtmlTimeout>3</HtmlTimeout></Config>")->Outputs().empty());
}

TEST_F(WebCastConfigTest, BadFilesGiveAnEmptyConfiguration) {
    const std::string good =
        "<Config version=\"1.0\"><HtmlTimeout>3</HtmlTimeout><Outputs><Output "
        "type=\"HTML\"/></Outputs></Config>";
    // Each bad file must give a non-null configuration with no outputs and a zero timeout, even
    // where part of it could be read.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"another version",
         "<Config version=\"2.0\"><HtmlTimeout>3</HtmlTimeout><Outputs><Output/></Outputs></Config>"},
        {"not a number", "<Config version=\"one\"><Outputs><Output/></Outputs></Config>"},
        {"unparsable", "<Config><Outputs><Output></Config>"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"NUL bytes", std::string("<Config><Outputs><Output type=\"HTML\"/>\0\0</Outputs></Config>", 57)},
        {"Latin-1 bytes", "<Config><Outputs><Output url=\"\xE9t\xE9\"/></Outputs></Config>"},
        {"a DTD",
         "<!DOCTYPE Config [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Config><Outputs><Output "
         "url=\"&e;\"/></Outputs></Config>"},
        {"huge", "<Config><Outputs><Output type=\"HTML\"/></Outputs><x>" + std::string(2 << 20, 'x') + "</x></Config>"},
    };
    for (const auto& [what, text] : cases) {
        auto c = Load(text);
        ASSERT_NE(c, nullptr) << what;
        EXPECT_TRUE(c->Outputs().empty()) << what;
        EXPECT_EQ(c->GetHtmlTimeout(), 0) << what;
    }
    // A missing file gives an empty configuration, not null.
    EXPECT_TRUE(LoadWebcastConfig(dir.File("missing.xml"))->Outputs().empty());
    // So does a path that names a folder.
    EXPECT_TRUE(LoadWebcastConfig(dir.Path().string())->Outputs().empty());
}

TEST(WebCastConfigWords, TypeWordsAndTheProgramFolder) {
    const std::pair<WebcastType, const char*> words[] = {{WEBCAST_NONE, ""},
                                                         {WEBCAST_HTML, "HTML"},
                                                         {WEBCAST_XML, "XML"},
                                                         {WEBCAST_TIDELINK, "TIDELINK"},
                                                         {WEBCAST_PLAYWIRE, "PLAYWIRE"},
                                                         {static_cast<WebcastType>(9), ""}};
    // A value outside the known types gives an empty word, like WEBCAST_NONE.
    for (const auto& [type, word] : words) EXPECT_EQ(CastTypeToString(type), word);
    // Type words match without regard to case but otherwise exactly, so a trailing space or an
    // empty word gives WEBCAST_NONE.
    EXPECT_EQ(StringToCastType("html"), WEBCAST_HTML);
    EXPECT_EQ(StringToCastType("Xml"), WEBCAST_XML);
    EXPECT_EQ(StringToCastType("TideLink"), WEBCAST_TIDELINK);
    EXPECT_EQ(StringToCastType("PLAYWIRE"), WEBCAST_PLAYWIRE);
    EXPECT_EQ(StringToCastType("HTML "), WEBCAST_NONE);
    EXPECT_EQ(StringToCastType(""), WEBCAST_NONE);

    // GetAppDir gives the running program's folder with a trailing slash, and the test binary must
    // be found in it.
    const std::string folder = GetAppDir();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(folder + "korvexwebcast_engine_tests"));
}

}  // namespace
