// What the volleyball program's stylesheets make of a match in progress and
// of a finished one, compared whole with the files in tests/data/golden
// (PLIX_UPDATE_GOLDEN=1 writes them anew), and the figures that follow
// from the season's rows.
#include <gtest/gtest.h>

#include "Common/Dll/ZorWebCast/testkit/HtmlPages.h"
#include "Common/Dll/ZorWebCast/tests/OutputFixture.h"
#include "Platform/Ascii.h"

namespace {

struct SGolden {
    long match;
    int kind;
    const char* file;
};

void PrintTo(const SGolden& g, std::ostream* os) { *os << g.file; }

class GoldenTest : public WebCastOutputTest, public ::testing::WithParamInterface<SGolden> {};

TEST_P(GoldenTest, OutputEqualsItsGoldenFile) {
    const SGolden& g = GetParam();
    LoadMatch(g.match);
    AddPlayByPlay();
    const std::string text = Transform(g.kind);
    const std::string path = std::string(PLIX_TEST_DATA) + "/golden/" + g.file;
    if (const char* update = getenv("PLIX_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    EXPECT_EQ(text, ReadText(path)) << path;
}

INSTANTIATE_TEST_SUITE_P(Matches, GoldenTest,
                         ::testing::Values(SGolden{1, 0, "live_game.htm"}, SGolden{1, 1, "live_game_pbp.htm"},
                                           SGolden{1, 3, "live_game.xml"}, SGolden{1, 4, "live_summary.xml"},
                                           SGolden{1, 6, "live_score.txt"}, SGolden{2, 0, "final_game.htm"},
                                           SGolden{2, 1, "final_game_pbp.htm"}, SGolden{2, 3, "final_game.xml"},
                                           SGolden{2, 4, "final_summary.xml"}, SGolden{2, 6, "final_score.txt"}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return name;
                         });

}  // namespace

namespace {

// The text of the first node an XPath selects in a document.
std::string At(IXMLDOMNode* doc, const std::string& xpath) {
    CComPtr<IXMLDOMNode> node;
    std::string text;
    if (doc->selectSingleNode(xpath, &node) == S_OK) node->get_text(&text);
    return text;
}

long CountOf(IXMLDOMNode* doc, const std::string& xpath) {
    CComPtr<IXMLDOMNodeList> nodes;
    long n = -1;
    if (SUCCEEDED(doc->selectNodes(xpath, &nodes))) nodes->get_length(&n);
    return n;
}

using StylesheetTest = WebCastOutputTest;

// Team sums over the side's players, player sums over all games, game
// breakdowns, and a match-totals match's attack by game from PERIODTOTALS:
// each as the season's rows give it.
TEST_F(StylesheetTest, TheGameXmlFiguresAreTheSeasonsSums) {
    struct SCase {
        const char* xpath;
        const char* sql;  // %s: the match; sides: visitors 2, home 1
    };
    const SCase cases[] = {
        {"team[@vh='V']/totals/attack/@k", "SUM(K) FROM SEASON JOIN ROSTERS USING (PLRID) WHERE TMID = 2"},
        {"team[@vh='H']/totals/attack/@ta", "SUM(K + E + OA) FROM SEASON JOIN ROSTERS USING (PLRID) WHERE TMID = 1"},
        {"team[@vh='H']/totals/set/@ta",
         "SUM(ASSIST + EASSIST + OASSIST) FROM SEASON JOIN ROSTERS USING (PLRID) WHERE TMID = 1"},
        {"team[@vh='V']/totals/serve/@ta", "SUM(SA + SE + SO) FROM SEASON JOIN ROSTERS USING (PLRID) WHERE TMID = 2"},
        {"team[@vh='V']/totals/defense/@ta", "SUM(RE + REC) FROM SEASON JOIN ROSTERS USING (PLRID) WHERE TMID = 2"},
        {"team[@vh='H']/totals/block/@tb",
         "PRINTF('%.1f', SUM(BS) + SUM(BA) / 2.0) FROM SEASON JOIN ROSTERS USING (PLRID) WHERE TMID = 1"},
        {"team[@vh='V']/totals/misc/@bhe", "SUM(BHE) FROM SEASON JOIN ROSTERS USING (PLRID) WHERE TMID = 2"},
        {"team[@vh='H']/player[@uni='7']/attack/@ta", "SUM(K + E + OA) FROM SEASON WHERE PLRID = 13"},
        {"team[@vh='H']/player[@uni='7']/block/@tb", "SUM(BS + BA) FROM SEASON WHERE PLRID = 13"},
        {"team[@vh='V']/player[@uni='3']/@gp", "SUM(PLAYED) FROM SEASON WHERE PLRID = 22"},
        {"team[@vh='V']/player[@uni='3']/misc/@pts",
         "PRINTF('%.1f', SUM(K + SA + BS) + SUM(BA) / 2.0) FROM SEASON WHERE PLRID = 22"},
        {"breakdowns[@vh='H']/breakdown[@game='2']/@kill",
         "SUM(K) FROM SEASON JOIN ROSTERS USING (PLRID) WHERE TMID = 1 AND PERIODNUM = 2"},
        {"breakdowns[@vh='V']/@pts", "SUM(SCORE) FROM PERIODS WHERE TMID = 2"},
        {"team[@vh='H']/attackbygame/attackgame[@game='3']/@k",
         "SUM(K) FROM SEASON JOIN ROSTERS USING (PLRID) WHERE TMID = 1 AND PERIODNUM = 3"},
    };
    for (long match : {1, 2}) {
        LoadMatch(match);
        CComPtr<IXMLDOMDocument2> xml = GameXml();
        for (const SCase& c : cases) {
            std::string sql = std::string("SELECT ") + c.sql;
            sql += sql.find("WHERE") == std::string::npos ? " WHERE" : " AND";
            sql += " COMPID = " + std::to_string(match);
            if (match == 2 && std::string(c.xpath).find("attackbygame") != std::string::npos) continue;
            EXPECT_EQ(At(xml, std::string("/vbgame/") + c.xpath), Sql(sql)) << "match " << match << ": " << c.xpath;
        }
    }
    // Match 2 is entered as match totals: its attack by game comes from
    // PERIODTOTALS (kills + errors + other attempts).
    CComPtr<IXMLDOMDocument2> xml = GameXml();
    EXPECT_EQ(At(xml, "/vbgame/team[@vh='V']/attackbygame/attackgame[@game='2']/@ta"), "37");
    EXPECT_EQ(At(xml, "/vbgame/team[@vh='V']/attackbygame/attackgame[@game='2']/@pct"), "0.108");
}

TEST_F(StylesheetTest, GameXmlStatusDurationCodesAndPlayers) {
    LoadMatch(1);
    // The third game is under way: however it stands, only games 1 and 2 count.
    Exec("UPDATE PERIODS SET SCORE = CASE TMID WHEN 2 THEN 25 ELSE 3 END WHERE COMPID = 1 AND PERIODNUM = 3");
    Refresh();
    CComPtr<IXMLDOMDocument2> xml = GameXml();
    EXPECT_EQ(At(xml, "/vbgame/status/@complete"), "N");
    EXPECT_EQ(At(xml, "/vbgame/status/@vscore"), "1");
    EXPECT_EQ(At(xml, "/vbgame/status/@hscore"), "1");
    EXPECT_EQ(At(xml, "/vbgame/team[@vh='H']/@code"), "123");  // "RPI123"
    EXPECT_EQ(At(xml, "/vbgame/venue/@duration"), "");         // no end time yet
    // A player who has not played: gp 0 and no statistics.
    EXPECT_EQ(At(xml, "/vbgame/team[@vh='V']/player[@uni='12']/@gp"), "0");
    EXPECT_EQ(CountOf(xml, "/vbgame/team[@vh='V']/player[@uni='12']/*"), 0);
    // On court, and a starter of game 1 ("ms"), or neither.
    EXPECT_EQ(At(xml, "/vbgame/team[@vh='V']/player[@uni='3']/@oncourt"), "Y");
    EXPECT_EQ(CountOf(xml, "/vbgame/team[@vh='V']/player[@uni='5']/@oncourt"), 0);
    EXPECT_EQ(At(xml, "/vbgame/team[@vh='H']/player[@uni='1']/@ms"), "1");
    EXPECT_EQ(CountOf(xml, "/vbgame/team[@vh='H']/player[@uni='21']/@ms"), 0);
    // Players by jersey number (the team entry first), names as the file writes them.
    std::vector<std::string> numbers;
    for (long i = 1; i <= CountOf(xml, "/vbgame/team[@vh='H']/player"); ++i)
        numbers.push_back(At(xml, "/vbgame/team[@vh='H']/player[" + std::to_string(i) + "]/@uni"));
    EXPECT_EQ(numbers, (std::vector<std::string>{"TM", "1", "4", "7", "10", "12", "21"}));
    EXPECT_EQ(At(xml, "/vbgame/team[@vh='V']/player[@uni='9']/@name"), "Kahale");  // blank first name

    // Once the match is final every game counts, the last one too.
    Exec("UPDATE COMPETITIONS SET STATUS = 0, STARTTIME = '23:30:00', ENDTIME = '00:45:00' WHERE COMPID = 1");
    Refresh();
    xml = GameXml();
    EXPECT_EQ(At(xml, "/vbgame/status/@complete"), "Y");
    EXPECT_EQ(At(xml, "/vbgame/status/@vscore"), "2");
    EXPECT_EQ(At(xml, "/vbgame/status/@hscore"), "1");
    EXPECT_EQ(At(xml, "/vbgame/venue/@duration"), "01:15");  // past midnight
}

TEST_F(StylesheetTest, GamePageRowsAndPlayByPlayPage) {
    LoadMatch(1);
    // The team entry's figures count in the totals, never as a row.
    Exec("UPDATE SEASON SET DIG = 5 WHERE PLRID = 20");
    Refresh();
    CHtmlDom page(Transform(0));
    const std::string visitors = "(//table[@class='stats'][tr/td[.='No']])[1]";
    EXPECT_EQ(page.Texts(visitors + "/tr/td[1]"),
              (std::vector<std::string>{"Hillcrest A&M", "No", "2", "3", "5", "9", "11", "12", "Totals:"}));
    EXPECT_EQ(page.Text(visitors + "/tr[td='Totals:']/td[9]"),
              Sql("SELECT SUM(DIG) FROM SEASON JOIN ROSTERS USING (PLRID) WHERE TMID = 2 AND COMPID = 1"));
    // Two games played: two game rows; the visitors' second had no attempts.
    EXPECT_EQ(page.Texts("//td[starts-with(., 'Game')]"),
              (std::vector<std::string>{"Game1 % ( K - E - TA )", "Game2 % ( K - E - TA )", "Game3 % ( K - E - TA )"}));
    EXPECT_EQ(page.Text("//tr[td='Game2 % ( K - E - TA )']/td[1]"), "0.000 ( 0 - 0 - 0 )");
    // The play-by-play page's name follows the web output's file name.
    EXPECT_EQ(page.Text("//iframe/@src"), "./game_pbp.htm");
    engine->SetOptionText("FileName", "C:\\web\\live/final.game.html");
    EXPECT_EQ(CHtmlDom(Transform(0)).Text("//iframe/@src"), "./final_pbp.game.html");

    Exec("DELETE FROM PERIODS WHERE COMPID = 1 AND PERIODNUM = 3");
    Refresh();
    EXPECT_EQ(CHtmlDom(Transform(0)).Count("//td[starts-with(., 'Game')]"), 2);

    EXPECT_EQ(CHtmlDom(Transform(1)).Text("//body/p"), "Play-by-Play Information Is Not Available.");
    AddPlayByPlay();
    CHtmlDom pbp(Transform(1));
    EXPECT_EQ(pbp.Texts("/html/body/ul/li/ul/li/ul/li/ul/li"),
              (std::vector<std::string>{"Kill by #3 <script>alert(1)</script> Quinn",
                                        "Service ace by #5 Ida \"Izzy\" Moss & co"}));
}

// Whatever part of the document is missing, every stylesheet gives its
// empty texts and zeros: no transform fails, no figure reads NaN.
TEST_F(StylesheetTest, MissingTablesRowsAndOptionsNeverFailATransform) {
    LoadMatch(1);
    AddPlayByPlay();
    Exec("UPDATE SEASON SET K = 'x' WHERE PLRID = 22");  // not a number
    Refresh();
    const char* removals[] = {"",
                              "//Table[@Name='COMPETITIONS']",
                              "//Table[@Name='TEAMS']",
                              "//Table[@Name='ROSTERS']",
                              "//Table[@Name='SEASON']",
                              "//Table[@Name='PERIODS']",
                              "//Table[@Name='PERIODS']/data/row[@TMID='1'][last()]",
                              "/Webcast/Options",
                              "/Webcast/Database",
                              "/Webcast/PlayByPlay",
                              "/Webcast/PlayByPlayCstv",
                              "/Webcast"};
    for (const char* removal : removals) {
        CComPtr<IXMLDOMDocument2> doc = engine->CopyWebCastDocument();
        if (*removal) {
            CComPtr<IXMLDOMNode> node, parent;
            ASSERT_EQ(doc->selectSingleNode(removal, &node), S_OK) << removal;
            node->get_parentNode(&parent);
            ASSERT_EQ(parent->removeChild(node, nullptr), S_OK);
        }
        for (int kind : {0, 1, 3, 4, 6}) {
            std::string text;
            ASSERT_EQ(engine->TransformToText(kind, doc, &text), 1) << removal << " kind " << kind;
            EXPECT_EQ(text.find("NaN"), std::string::npos) << removal << " kind " << kind;
            if (kind == 0 || kind == 1) {
                EXPECT_EQ(CHtmlDom(text).Problems(), std::vector<std::string>()) << removal;
            }
        }
    }
}

// The pages as libxml2's HTML parser and headless Chromium read them.
TEST_F(StylesheetTest, PagesParseCleanlyAndShowInChromium) {
    LoadMatch(1);
    AddPlayByPlay();
    Exec("UPDATE ROSTERS SET FIRSTNAME = 'Łucja' WHERE PLRID = 25");
    Refresh();
    const std::string page = Transform(0), pbp = Transform(1);
    EXPECT_EQ(CHtmlDom(page).Problems(), std::vector<std::string>());
    EXPECT_EQ(CHtmlDom(pbp).Problems(), std::vector<std::string>());
    // The page is ISO-8859-1 and says so; characters beyond it are references.
    EXPECT_NE(page.find("charset=ISO-8859-1"), std::string::npos);
    EXPECT_NE(page.find("\xC7"
                        "elik"),
              std::string::npos);                           // Çelik
    EXPECT_NE(page.find("&#321;ucja"), std::string::npos);  // Łucja

#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "the thread checker's pass has no threads of ours to check in Chromium";
#endif
    if (const std::string why = ChromiumUnavailable(); !why.empty()) GTEST_SKIP() << why;
    std::ofstream(dir.File("game.htm"), std::ios::binary) << page;
    std::ofstream(dir.File("game_pbp.htm"), std::ios::binary) << pbp;
    std::string why;
    const std::string dom = ChromiumDom(dir.File("game.htm"), &why);
    ASSERT_FALSE(dom.empty()) << "Chromium gave no DOM, twice: " << why;
    CHtmlDom shown(dom, "UTF-8");
    EXPECT_EQ(shown.Count("//script"), 1);  // the page's own, none from a name
    const std::string lineScore = "(//table[@class='stats'])[1]/tbody/tr";
    EXPECT_EQ(shown.Texts(lineScore), (std::vector<std::string>{"Score 1 2 3", "HCH 25 18 12", "RVR 20 25 14"}));
    EXPECT_EQ(shown.Text("//tr[td='Kills']"), "20 Kills 39");
    EXPECT_EQ(shown.Text("//tr[td='Blocks ( BS - BA )']"), "10.0 ( 4 - 12 ) Blocks ( BS - BA ) 13.0 ( 4 - 18 )");
    EXPECT_EQ(shown.Text("//tr[td[1]='3']"), "3 Quinn, <script>alert(1)</script> 3 3 1 7 0.286 4 1-0 1 7 1-3");
    EXPECT_EQ(shown.Text("//tr[td[1]='7']/td[2]"), "Çelik, Zoë");
    EXPECT_EQ(shown.Text("//tr[td[1]='5']/td[2]"), "Moss, Ida \"Izzy\"");
    EXPECT_EQ(shown.Text("//tr[td[1]='11']/td[2]"), "Ström, Łucja");
    // Players on court in aqua, other even rows grey.
    EXPECT_EQ(shown.Texts("//tr[@class='ingame']/td[1]"), (std::vector<std::string>{"3", "9", "1"}));
    EXPECT_EQ(shown.Texts("//tr[@class='alt']/td[1]"), (std::vector<std::string>{"12", "4", "10", "21"}));
    EXPECT_EQ(shown.Text("//h1"), "Hillcrest A&M vs. Riverton");

    const std::string pbpDom = ChromiumDom(dir.File("game_pbp.htm"), &why);
    ASSERT_FALSE(pbpDom.empty()) << "Chromium gave no DOM, twice: " << why;
    CHtmlDom shownPbp(pbpDom, "UTF-8");
    EXPECT_EQ(shownPbp.Count("//script"), 1);
    EXPECT_EQ(shownPbp.Texts("//li[not(ul)]"),
              (std::vector<std::string>{"Kill by #3 <script>alert(1)</script> Quinn",
                                        "Service ace by #5 Ida \"Izzy\" Moss & co", "Game 2"}));
}

// What the game XML import reads of a game file: its source in the opening
// tag, and the elements and attributes it selects.
TEST_F(StylesheetTest, TheGameXmlAnswersWhatTheImportReads) {
    LoadMatch(2);
    const std::string xml = Transform(3);
    std::string tag = ToUpperAscii(xml.substr(0, xml.find('>') + 1));
    EXPECT_NE(tag.find("<VBGAME SOURCE=\"KORVEX"), std::string::npos) << tag;
    CComPtr<IXMLDOMDocument2> doc = GameXml();
    const std::pair<const char*, const char*> reads[] = {
        {"/vbgame/venue/@date", "2009-07-10"},
        {"/vbgame/venue/@start", "19:00"},
        {"/vbgame/venue/@end", "21:05"},
        {"/vbgame/venue/@attend", "1530"},
        {"/vbgame/venue/@leaguegame", "N"},
        {"/vbgame/venue/@neutralgame", "Y"},
        {"/vbgame/venue/@arena", "Field House"},
        {"/vbgame/venue/@location", "St. Arvel, QX"},
        {"/vbgame/team[@vh='H']/@record", "11-2"},
        {"/vbgame/team[@vh='V']/@record", "9-4"},
        {"/vbgame/team[@vh='V']/linescore/@line", "25,20,25,22,15"},
        {"(/vbgame/venue/officials/official[@title='1st Referee' or @title='2nd Referee'])[2]/@name", "Lou Barr"},
        {"/vbgame/team[@vh='H']/attackbygame/attackgame[5]/@ta", "25"},
        {"/vbgame/team[@vh='V']/player[@gp!=0][2]/@name", "Gia Rossi"},
        {"/vbgame/team[@vh='V']/player[@gp!=0][2]/attack/@ta", "26"},
        {"/vbgame/team[@vh='V']/player[@gp!=0][2]/set/@a", "6"},
        {"/vbgame/team[@vh='V']/player[@gp!=0][2]/serve/@sa", "2"},
        {"/vbgame/team[@vh='V']/player[@gp!=0][2]/defense/@dig", "10"},
        {"/vbgame/team[@vh='V']/player[@gp!=0][2]/block/@bs", "1"},
        {"/vbgame/team[@vh='V']/player[@gp!=0][2]/misc/@bhe", "1"},
    };
    for (const auto& [xpath, expected] : reads) EXPECT_EQ(At(doc, xpath), expected) << xpath;
    EXPECT_EQ(CountOf(doc, "/vbgame/team[@vh='V']/player[@gp!=0]"), 6);  // the team entry, not Vance
    EXPECT_EQ(CountOf(doc, "/vbgame/team[@vh='H']/attackbygame/attackgame"), 5);

    // The client's XmlDoc is the same game XML, read afresh.
    CComPtr<IXMLDOMDocument2> fresh;
    ASSERT_EQ(engine->get_XmlDoc(&fresh), S_OK);
    EXPECT_EQ(At(fresh, "/vbgame/team[@vh='V']/linescore/@line"), "25,20,25,22,15");
}

}  // namespace
