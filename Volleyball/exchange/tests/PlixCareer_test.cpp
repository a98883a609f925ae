/*
 * Exports a team career report over three seasons with
 * CPlixImportExportFile::ExportKorvexTeamCareerFile. Each test checks the written VB_career.xml
 * against sums read straight from each season's file, and checks the HTML pages built from it.
 * SetUp creates seasons "Career1" and "Career2" with the fixture's teams and their own box-score
 * matches, then reopens "Test" and adds a further match there. Load must run after an export,
 * before Value or Count, and TearDown frees the parsed document. One test drives the static
 * total-row formula evaluator directly, and another shows that an unreadable season makes the
 * whole export fail.
 */
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Platform/testkit/ScorerRounding.h"
#include "Volleyball/exchange/tests/ExchangeFixture.h"

namespace {

// Three seasons of the same two teams: "Career1" and "Career2" made for the
// test, "Test" the fixture's; each with box-score matches.
class PlixCareer : public ExchangeFixture {
protected:
    void SetUp() override {
        ExchangeFixture::SetUp();
        if (HasFatalFailure()) return;
        for (const char* season : {"Career1", "Career2"}) {
            // The document, competition and season are closed before each new season is created,
            // so CreateSampleSeason starts with nothing open.
            med->SetDocument(nullptr);
            GKorvexActiveCompClient::CloseComp();
            GKorvexSeasonDBClient::CloseSeason();
            // The same home team id in every season lets the export match the team across all
            // three seasons.
            ASSERT_EQ(CreateSampleSeason(season).homeTeam, ids.homeTeam);
            db = GKorvexSeasonDBClient::GetDatabase();
            AddBoxScoreMatch(1, 3, std::string(season) == "Career1" ? 51 : 52);
            AddBoxScoreMatch(0, 4, std::string(season) == "Career1" ? 53 : 54);
            if (std::string(season) == "Career1") {
                // 3 solos and 3 assists over 2 games, nothing else blocked.
                Run("UPDATE SEASON SET BS = 0, BA = 0");
                // h[0] is zeroed everywhere, then marked as playing periods 1 and 2 of one
                // competition with BS 3 and BA 3. That gives gp 2, tb 6 and tbavg 6/2 = 3.00 for
                // Career1.
                Run(Format("UPDATE SEASON SET PLAYED = 0 WHERE PLRID = %lu", h[0].GetValue()));
                const std::string first =
                    Format("PLRID = %lu AND COMPID = (SELECT MIN(COMPID) FROM SEASON)", h[0].GetValue());
                Run("UPDATE SEASON SET PLAYED = 1, BS = 3, BA = 3 WHERE PERIODNUM = 1 AND " + first);
                Run("UPDATE SEASON SET PLAYED = 1 WHERE PERIODNUM = 2 AND " + first);
                // No games at all: averages 0.
                Run(Format("UPDATE SEASON SET PLAYED = 0 WHERE PLRID = %lu", h[8].GetValue()));
            }
        }
        med->SetDocument(nullptr);
        GKorvexActiveCompClient::CloseComp();
        GKorvexSeasonDBClient::CloseSeason();
        // The export runs against "Test", so it must be the open season once the extra seasons
        // exist.
        ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Test"), 1);
        db = GKorvexSeasonDBClient::GetDatabase();
        AddBoxScoreMatch(1, 5, 55);
    }
    void TearDown() override {
        // m_doc is set only by Load, so tests that never load leave nothing to free.
        if (m_doc) xmlFreeDoc(m_doc);
        ExchangeFixture::TearDown();
    }

    std::string Folder() const { return GKorvexNameGenerator::GetSeasonPath("Test"); }
    void Load() {
        // XML_PARSE_NONET stops libxml2 from fetching anything over the network while parsing.
        m_doc = xmlReadFile((Folder() + "/VB_career.xml").c_str(), nullptr, XML_PARSE_NONET);
        ASSERT_NE(m_doc, nullptr);
    }
    std::string Value(const std::string& xpath) {
        xmlXPathContextPtr context = xmlXPathNewContext(m_doc);
        // Wrapping the expression in string() makes any result, including a node set or a count,
        // come back as text.
        xmlXPathObjectPtr found = xmlXPathEvalExpression(BAD_CAST("string(" + xpath + ")").c_str(), context);
        std::string v = found && found->stringval ? reinterpret_cast<const char*>(found->stringval) : "<none>";
        xmlXPathFreeObject(found);
        xmlXPathFreeContext(context);
        return v;
    }
    // count() yields a number as text, for example "10", which stod parses before it is cast.
    int Count(const std::string& xpath) { return static_cast<int>(std::stod(Value("count(" + xpath + ")"))); }
    // A sum of a column in a season straight from its file.
    static int64_t SeasonSum(const std::string& season, const std::string& expr, const std::string& where) {
        CKorvexDatabase other;
        other.Open(GKorvexNameGenerator::GetSeasonDBPath(season), false, true);
        CKorvexStatement st(
            other, "SELECT COALESCE(" + expr + ", 0) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE " + where);
        // -1 marks a statement that returned no row at all.
        return st.Step() ? st.ColumnInt(0) : -1;
    }
    std::string PlayerPath(TPlrID p) {
        // Players are found by their "Last, First" attribute, not by position.
        return "/vbcareer/team/player[@NameLastFirst='" + p.GetLastName() + ", " + p.GetFirstName() + "']";
    }

    xmlDoc* m_doc = nullptr;
};

TEST_F(PlixCareer, SeasonAndTotalRowsOfPlayersAndTeamOverThreeSeasons) {
    CPlixImportExportFile file;
    ASSERT_EQ(file.ExportKorvexTeamCareerFile("Test", home), 1) << LastMessage();
    EXPECT_TRUE(ui.messages.empty()) << LastMessage();
    EXPECT_EQ(ui.opened, std::vector<std::string>{Folder() + "/KorvexCareerReportIndex.html"});
    Load();
    EXPECT_EQ(Value("/vbcareer/team/@name"), home.GetName());
    // Every player of the home roster with rows, the team player too.
    EXPECT_EQ(Count("/vbcareer/team/player"), 10);
    const std::string p0 = PlayerPath(h[1]);
    // Three season rows in the order Career1, Career2, Test, then a TOTAL row.
    ASSERT_EQ(Count(p0 + "/season"), 4);
    EXPECT_EQ(Value(p0 + "/@NUMBER"), Trim(h[1].GetJerseyNumber()));
    const char* seasons[] = {"Career1", "Career2", "Test"};
    int64_t gp = 0, k = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(seasons[i]);
        const std::string row = p0 + "/season[" + std::to_string(i + 1) + "]";
        const std::string where = Format("s.PLRID = %lu", h[1].GetValue());
        EXPECT_EQ(Value(row + "/@year"), seasons[i]);
        EXPECT_EQ(Value(row + "/@rt"), "13");
        EXPECT_EQ(Value(row + "/@gp"), std::to_string(SeasonSum(seasons[i], "SUM(PLAYED)", where)));
        EXPECT_EQ(Value(row + "/attack/@k"), std::to_string(SeasonSum(seasons[i], "SUM(K)", where)));
        EXPECT_EQ(Value(row + "/@mp"), std::to_string(SeasonSum(seasons[i], "COUNT(DISTINCT s.COMPID)", where)));
        EXPECT_NE(Value(row + "/@gs"), "<none>");
        EXPECT_NE(Value(row + "/@ms"), "");
        gp += SeasonSum(seasons[i], "SUM(PLAYED)", where);
        k += SeasonSum(seasons[i], "SUM(K)", where);
    }
    const std::string total = p0 + "/season[4]";
    EXPECT_EQ(Value(total + "/@year"), "TOTAL");
    EXPECT_EQ(Value(total + "/@gp"), std::to_string(gp));
    EXPECT_EQ(Value(total + "/attack/@k"), std::to_string(k));
    // The total average is recomputed from the summed games and kills, then rounded to 2 places as
    // the scorer does.
    EXPECT_EQ(Value(total + "/attack/@kavg"), FixedAsScored(static_cast<double>(k) / static_cast<double>(gp), 2));

    // The team: its team player's games; no gs or ms.
    ASSERT_EQ(Count("/vbcareer/team/totals/season"), 4);
    EXPECT_EQ(Value("/vbcareer/team/totals/season[4]/@year"), "TOTAL");
    EXPECT_EQ(Count("/vbcareer/team/totals/season[@gs or @ms]"), 0);
    int64_t teamGp = 0;
    for (int i = 0; i < 3; ++i) {
        const int64_t g =
            SeasonSum(seasons[i], "SUM(PLAYED)", Format("r.TMID = %lu AND r.NUMBER = 'TM'", ids.homeTeam));
        EXPECT_EQ(Value("/vbcareer/team/totals/season[" + std::to_string(i + 1) + "]/@gp"), std::to_string(g));
        teamGp += g;
    }
    EXPECT_EQ(Value("/vbcareer/team/totals/season[4]/@gp"), std::to_string(teamGp));
}

TEST_F(PlixCareer, BlocksAveragesAndGamesWithoutPlay) {
    CPlixImportExportFile file;
    ASSERT_EQ(file.ExportKorvexTeamCareerFile("Test", home), 1) << LastMessage();
    Load();
    // 3 solos and 3 assists over 2 games: a player's tb 6, tbavg 3.00.
    const std::string p = PlayerPath(h[0]) + "/season[@year='Career1']";
    EXPECT_EQ(Value(p + "/@gp"), "2");
    EXPECT_EQ(Value(p + "/block/@tb"), "6");
    EXPECT_EQ(Value(p + "/block/@tbavg"), "3.00");
    // The team counts an assist as half a block.
    const std::string t = "/vbcareer/team/totals/season[@year='Career1']";
    // Only h[0] has blocks in Career1, so the team's tb is 3 + 3/2 = 4.5.
    EXPECT_EQ(Value(t + "/block/@tb"), "4.5");
    // A player without games: averages and pct 0.
    const std::string none = PlayerPath(h[8]) + "/season[@year='Career1']";
    EXPECT_EQ(Value(none + "/@gp"), "0");
    // With gp 0 the averages come out as 0.00 rather than a division by zero.
    EXPECT_EQ(Value(none + "/attack/@kavg"), "0.00");
    EXPECT_EQ(Value(none + "/block/@tbavg"), "0.00");
    // The total rows evaluate their own forms.
    const std::string total = PlayerPath(h[0]) + "/season[@year='TOTAL']";
    const double bs = std::stod(Value(total + "/block/@bs")), ba = std::stod(Value(total + "/block/@ba"));
    const double games = std::stod(Value(total + "/@gp"));
    EXPECT_EQ(Value(total + "/block/@tb"), Format("%.0f", bs + ba));
    // A player's total counts block assists in full, unlike the team row below.
    EXPECT_EQ(Value(total + "/block/@tbavg"), FixedAsScored(games == 0 ? 0.0 : (bs + ba) / games, 2));
    const std::string teamTotal = "/vbcareer/team/totals/season[@year='TOTAL']";
    const double tbs = std::stod(Value(teamTotal + "/block/@bs")), tba = std::stod(Value(teamTotal + "/block/@ba"));
    const double tgp = std::stod(Value(teamTotal + "/@gp"));
    // The team average halves the assists: with bs 3, ba 3 and gp 2 it is (3 + 1.5)/2 = 2.25.
    EXPECT_EQ(Value(teamTotal + "/block/@tbavg"), FixedAsScored(tgp == 0 ? 0.0 : (tbs + tba / 2) / tgp, 2));
    // The team's total adds up its seasons' halves of blocks (under a locale
    // with a decimal comma too).
    EXPECT_EQ(Value(teamTotal + "/block/@tb"), Format("%.1f", tbs + tba / 2));
}

TEST_F(PlixCareer, TotalRowFormulas) {
    // Formulas refer to a field as @ followed by its second entry, for example @blk.bs, and read
    // its value from the third entry.
    const CKorvexImportExportFile::CareerRow row = {{"", "main.gp", "4"},
                                                    {"block", "blk.bs", "3"},
                                                    {"block", "blk.ba", "3"},
                                                    {"", "zero", "0"},
                                                    {"misc", "pts", "104.5"}};
    const struct {
        const char* formula;
        double value;
    } cases[] = {{"(@blk.bs+@blk.ba)/@main.gp", 1.5},
                 {"(@blk.bs+(@blk.ba/2))/@main.gp", 1.125},
                 {"@blk.bs/@zero", 0},
                 {"@main.gp*2-1", 7},
                 {"@pts/@main.gp", 26.125},
                 {"@pts-0.25", 104.25},
                 {"-(@blk.bs)", -3},
                 {"@unknown+1", 0},
                 {"(@blk.bs", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CKorvexImportExportFile::EvaluateCareerFormula(c.formula, row), c.value) << c.formula;
}

TEST_F(PlixCareer, PagesRenderEveryPlayerAndTheIndexLeavesOutTeamPlayers) {
    // A player numbered "TM" besides the team player.
    Run(Format("UPDATE ROSTERS SET NUMBER = 'TM' WHERE PLRID = %lu", h[2].GetValue()));
    CPlixImportExportFile file;
    ASSERT_EQ(file.ExportKorvexTeamCareerFile("Test", home), 1) << LastMessage();
    const std::string folder = Folder();
    for (const char* page : {"KorvexCareerReportIndex.html", "VB_CareerBySeason.html", "VB_CareerPlayerTotals.html",
                             "VB_CareerTeamTotals.html"})
        EXPECT_TRUE(ParsesCleanly(folder + "/" + page)) << page;
    const CHtmlPage index = CHtmlPage::Load(folder + "/KorvexCareerReportIndex.html");
    EXPECT_EQ(index.Title(), "Korvex Career Report Index");
    EXPECT_NE(ReadFileText(folder + "/KorvexCareerReportIndex.html").find("alert(\"Please select a player\")"),
              std::string::npos);
    const std::vector<std::string> pages = index.Attributes("option", "value");
    Load();
    EXPECT_EQ(static_cast<int>(pages.size()), Count("/vbcareer/team/player[@NUMBER != 'TM']"));
    // 10 player elements less the 2 numbered 'TM' leave 8 index entries.
    EXPECT_EQ(static_cast<int>(pages.size()), 8);
    // Each entry opens its own player's page.
    std::vector<std::string> paths;
    for (const std::string& page : pages) paths.push_back(folder + "/" + page);
    const std::vector<std::string> texts = [&] {
        std::vector<std::string> t;
        for (size_t i = 0; i < paths.size(); ++i) t.push_back(CHtmlPage::Load(paths[i]).Text());
        return t;
    }();
    for (size_t i = 0; i < pages.size(); ++i) {
        // Strips a 15-character prefix and the 5-character ".html" to get the number, which is
        // then used as the player's 1-based XPath position.
        const std::string number = pages[i].substr(15, pages[i].size() - 15 - 5);
        const std::string name = Value("/vbcareer/team/player[" + number + "]/@LASTNAME") + ", " +
                                 Value("/vbcareer/team/player[" + number + "]/@FIRSTNAME");
        EXPECT_NE(texts[i].find(name), std::string::npos) << pages[i] << ": " << name;
        EXPECT_EQ(CHtmlPage::Load(paths[i]).Count("h3"), 1) << pages[i];
    }
    // The totals page: one row per player element and the team's TOTALS.
    const auto totals = CHtmlPage::Load(folder + "/VB_CareerPlayerTotals.html").Tables();
    ASSERT_EQ(totals.size(), 2u);
    // One header row, 10 player rows and the TOTALS row.
    EXPECT_EQ(totals[0].rows.size(), 1u + 10u + 1u);
    ASSERT_NE(totals[0].FindRow("TOTALS"), nullptr);
    EXPECT_EQ(totals[0].FindRow("TOTALS")->at(1), Value("/vbcareer/team/totals/season[@year='TOTAL']/@gp"));
    // The team page: three seasons and the total.
    EXPECT_EQ(CHtmlPage::Load(folder + "/VB_CareerTeamTotals.html").Tables().at(0).rows.size(), 1u + 4u);

    std::vector<std::string> all = {folder + "/KorvexCareerReportIndex.html", folder + "/VB_CareerBySeason.html",
                                    folder + "/VB_CareerPlayerTotals.html", folder + "/VB_CareerTeamTotals.html"};
    all.insert(all.end(), paths.begin(), paths.end());
    // The Chromium table comparison runs only where Chromium is installed.
    if (CChromium::Available()) {
        EXPECT_TRUE(SameTablesAsChromium(all));
    }
}

TEST_F(PlixCareer, ASeasonThatCannotBeReadStopsTheExport) {
    const std::string broken = GKorvexNameGenerator::GetSeasonPath("Broken");
    std::filesystem::create_directories(broken);
    // A file that is not a database stands in the "Broken" season's folder, so the export cannot
    // read that season.
    WriteFileText(broken + "/season.sqlite", "this is not a database at all, not even close to one");
    CPlixImportExportFile file;
    EXPECT_EQ(file.ExportKorvexTeamCareerFile("Test", home), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("\"Broken\""), std::string::npos) << ui.messages[0].text;
    // A failed season stops the export before the XML is written, and no page is opened.
    EXPECT_FALSE(std::filesystem::exists(Folder() + "/VB_career.xml"));
    EXPECT_TRUE(ui.opened.empty());
}

}  // namespace
