/*
 * Tests the season-to-date XML export: each test builds matches through the fixture, calls
 * ExportTeamSeasonToDate, parses the written file with libxml2 and compares attributes. Expected
 * works out what a record must say by summing SEASON joined with ROSTERS. Attributes flattens an
 * element and its child groups into "group.name" keys. Pick narrows the exported attributes to the
 * expected keys, so attributes the test doesn't check can't fail the comparison. Load must run
 * before Nodes, because Nodes queries m_doc, and TearDown frees the document.
 */
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include "Platform/testkit/ScorerRounding.h"
#include "Volleyball/exchange/tests/ExchangeFixture.h"

namespace {

class PlixSeasonXml : public ExchangeFixture {
protected:
    void TearDown() override {
        // m_doc stays null in a test that never loads a file, so it is freed only when set.
        if (m_doc) xmlFreeDoc(m_doc);
        ExchangeFixture::TearDown();
    }

    void Load(const std::string& path) {
        const std::string text = ReadFileText(path);
        // XML_PARSE_NONET stops the parser from reading anything over the network; "season.xml" is
        // only the base URL handed to libxml2.
        m_doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "season.xml", nullptr, XML_PARSE_NONET);
        ASSERT_NE(m_doc, nullptr);
    }
    std::vector<xmlNode*> Nodes(const std::string& xpath) {
        std::vector<xmlNode*> nodes;
        xmlXPathContextPtr context = xmlXPathNewContext(m_doc);
        // The returned node pointers stay owned by m_doc, so they remain valid after the XPath
        // object and context are freed below, until TearDown.
        xmlXPathObjectPtr found = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), context);
        // An expression that matches nothing gives an empty vector.
        if (found && found->nodesetval)
            for (int i = 0; i < found->nodesetval->nodeNr; ++i) nodes.push_back(found->nodesetval->nodeTab[i]);
        xmlXPathFreeObject(found);
        xmlXPathFreeContext(context);
        return nodes;
    }
    // Every attribute of an element and of its group children, as
    // "group.name=value" (group empty for the element's own).
    static std::map<std::string, std::string> Attributes(xmlNode* element) {
        // For example, <totals gp="2"><attack k="5"/></totals> gives the keys gp and attack.k.
        std::map<std::string, std::string> values;
        auto take = [&](xmlNode* n, const std::string& prefix) {
            for (xmlAttr* a = n->properties; a; a = a->next) {
                // xmlGetProp hands back a copy that must be released with xmlFree.
                xmlChar* v = xmlGetProp(n, a->name);
                values[prefix + reinterpret_cast<const char*>(a->name)] = reinterpret_cast<const char*>(v);
                xmlFree(v);
            }
        };
        take(element, "");
        for (xmlNode* c = element->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE) take(c, std::string(reinterpret_cast<const char*>(c->name)) + ".");
        return values;
    }

    // What a record must say, computed straight from SEASON over the rows
    // that where selects (a join of SEASON s and ROSTERS r).
    std::map<std::string, std::string> Expected(const std::string& where, bool player) {
        // n reads the aggregate as an integer. COALESCE turns an empty selection into 0 rather
        // than NULL.
        auto n = [&](const std::string& expr) {
            return std::to_string(Scalar("SELECT COALESCE(" + expr +
                                         ", 0) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE " + where));
        };
        // sums keeps fractions such as half block assists, and gives -1.0 if no row comes back.
        auto sums = [&](const std::string& expr) {
            CKorvexStatement st(*db, "SELECT COALESCE(" + expr +
                                         ", 0) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE " + where);
            return st.Step() ? st.ColumnDouble(0) : -1.0;
        };
        // Attempt totals add kills and errors to other attempts. misc.pts counts a block assist as
        // half: K 10, SA 2, BS 1 and BA 3 give "14.5".
        std::map<std::string, std::string> e = {
            {"attack.k", n("SUM(K)")},
            {"attack.e", n("SUM(E)")},
            {"attack.ta", n("SUM(OA)+SUM(K)+SUM(E)")},
            {"set.a", n("SUM(ASSIST)")},
            {"set.e", n("SUM(EASSIST)")},
            {"set.ta", n("SUM(OASSIST)+SUM(EASSIST)+SUM(ASSIST)")},
            {"serve.sa", n("SUM(SA)")},
            {"serve.se", n("SUM(SE)")},
            {"serve.ta", n("SUM(SO)+SUM(SE)+SUM(SA)")},
            {"defense.dig", n("SUM(DIG)")},
            {"defense.ta", n("SUM(REC)+SUM(RE)")},
            {"defense.re", n("SUM(RE)")},
            {"block.bs", n("SUM(BS)")},
            {"block.ba", n("SUM(BA)")},
            {"block.be", n("SUM(BE)")},
            {"misc.bhe", n("SUM(BHE)")},
            {"misc.pts", Format("%.1f", sums("SUM(K)+SUM(SA)+SUM(BS)+SUM(BA)/2.0"))},
            {"misc.ptot", n("SUM(PTOT)")},
            {"misc.patt", n("SUM(PATT)")},
            {"mp", n("COUNT(DISTINCT s.COMPID)")},
        };
        // Attack percentage is (kills - errors) / attempts. For example, 12 kills, 4 errors and 40
        // attempts give "0.200" after rounding to three places. Zero attempts give 0 instead of
        // dividing by zero.
        const double k = sums("SUM(K)"), err = sums("SUM(E)"), att = sums("SUM(OA)+SUM(K)+SUM(E)");
        e["attack.pct"] = FixedAsScored(att == 0 ? 0.0 : (k - err) / att, 3);
        // A player's block total counts each assist whole, as an integer. The team's total counts
        // assists as halves, with one decimal, and its gp takes PLAYED only from rows whose roster
        // number is 'TM'.
        if (player) {
            e["block.tb"] = n("SUM(BS)+SUM(BA)");
            e["gp"] = n("SUM(PLAYED)");
        } else {
            e["block.tb"] = Format("%.1f", sums("SUM(BS)+SUM(BA)/2.0"));
            e["gp"] = n("SUM(CASE WHEN r.NUMBER = 'TM' THEN PLAYED ELSE 0 END)");
        }
        return e;
    }
    static std::map<std::string, std::string> Pick(const std::map<std::string, std::string>& all,
                                                   const std::map<std::string, std::string>& like) {
        std::map<std::string, std::string> picked;
        // A key the export lacks shows up as "<missing>" in the compared map, which names it in
        // the failure instead of throwing.
        for (const auto& [name, value] : like) picked[name] = all.count(name) ? all.at(name) : "<missing>";
        return picked;
    }

    xmlDoc* m_doc = nullptr;
};

TEST_F(PlixSeasonXml, WritesTotalsOpponentAndEveryPlayerFromTheFinalMatches) {
    // Only the first two matches stay final. The third is set to status 2, so its rows must not
    // reach the file.
    const unsigned long a = AddBoxScoreMatch(1, 4, 41);
    const unsigned long b = AddBoxScoreMatch(0, 3, 42);
    const unsigned long notFinal = AddBoxScoreMatch(1, 3, 43);
    Run(Format("UPDATE COMPETITIONS SET STATUS = 2 WHERE COMPID = %lu", notFinal));
    // Played games 2 to 4 only: a match played, none started.
    Run(Format("DELETE FROM SEASON WHERE COMPID = %lu AND PERIODNUM = 1 AND PLRID = %lu", a, h[3].GetValue()));
    // Only game 1 rows count as starts, and h[3] has no game-1 row in match a.
    Run(Format("UPDATE SEASON SET STARTED = 1 WHERE PERIODNUM = 1"));
    // Numbers ordered as text: "10" before "2".
    Run(Format("UPDATE ROSTERS SET NUMBER = '10' WHERE PLRID = %lu", h[5].GetValue()));

    CPlixImportExportFile file;
    const std::string path = dir.File("season.xml");
    ASSERT_EQ(file.ExportTeamSeasonToDate(path, home, 1, 1), 1) << LastMessage();
    // A season with matches exports without showing a message and without opening the file.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.opened.empty());
    Load(path);
    ASSERT_EQ(Nodes("/vbseason/team").size(), 1u);
    // Every expected figure is drawn from the two final matches alone.
    const std::string matches = Format("s.COMPID IN (%lu, %lu)", a, b);
    const std::string own = Format("r.TMID = %lu AND ", ids.homeTeam) + matches;
    const std::string other = Format("r.TMID <> %lu AND ", ids.homeTeam) + matches;

    const auto totals = Expected(own, false);
    EXPECT_EQ(Pick(Attributes(Nodes("/vbseason/team/totals").at(0)), totals), totals);
    const auto opponent = Expected(other, false);
    EXPECT_EQ(Pick(Attributes(Nodes("/vbseason/team/opponent").at(0)), opponent), opponent);

    // One element per home player with rows (the team player too), in
    // jersey order as text, and no template left.
    const std::vector<xmlNode*> players = Nodes("/vbseason/team/player");
    // NUMBER is text, so ORDER BY puts "10" before "2". This is the order the player elements must
    // follow.
    CKorvexStatement st(*db, Format("SELECT DISTINCT r.PLRID, r.NUMBER FROM SEASON s JOIN ROSTERS r ON r.PLRID = "
                                    "s.PLRID WHERE %s ORDER BY r.NUMBER",
                                    own.c_str()));
    std::vector<std::pair<int64_t, std::string>> expected;
    while (st.Step()) expected.emplace_back(st.ColumnInt(0), st.ColumnText(1));
    ASSERT_EQ(players.size(), expected.size());
    // Ten home players have rows, and the team player is among them.
    EXPECT_EQ(expected.size(), 10u);
    for (size_t i = 0; i < players.size(); ++i) {
        SCOPED_TRACE(expected[i].second);
        const auto attributes = Attributes(players[i]);
        const TPlrID p(static_cast<unsigned long>(expected[i].first));
        auto want = Expected(own + Format(" AND r.PLRID = %lld", static_cast<long long>(expected[i].first)), true);
        want["uni"] = expected[i].second;
        want["did"] = std::to_string(expected[i].first);
        want["name"] = p.GetFirstName() + " " + p.GetLastName();
        want["checkname"] = p.GetLastName() + ", " + p.GetFirstName();
        // Starts are game-1 rows in the two final matches with STARTED above 0.
        want["ms"] = std::to_string(
            Scalar(Format("SELECT COUNT(*) FROM SEASON WHERE PLRID = %lld AND PERIODNUM = 1 AND STARTED > 0 AND "
                          "COMPID IN (%lu, %lu)",
                          static_cast<long long>(expected[i].first), a, b)));
        EXPECT_EQ(Pick(attributes, want), want);
        // h[3] has rows in both matches, so mp is 2. Only match b's game 1 holds a row for h[3],
        // so ms is 1.
        if (p == h[3]) {
            EXPECT_EQ(attributes.at("mp"), "2");
            EXPECT_EQ(attributes.at("ms"), "1");
        }
    }
}

TEST_F(PlixSeasonXml, NoMatchesGiveZeroRecordsAndNoPlayer) {
    CPlixImportExportFile file;
    const std::string path = dir.File("none.xml");
    // No matches were added, so the export still writes a file and reports success.
    ASSERT_EQ(file.ExportTeamSeasonToDate(path, home, 1, 0), 1) << LastMessage();
    // Asked (No the default): nothing opened, still a success.
    ASSERT_EQ(ui.messages.size(), 1u);
    // The export asks a yes/no question with the second button as default. The file stays
    // unopened, as ui.opened shows.
    EXPECT_EQ(ui.messages[0].type, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_TRUE(ui.opened.empty());
    Load(path);
    EXPECT_TRUE(Nodes("/vbseason/team/player").empty());
    const auto totals = Attributes(Nodes("/vbseason/team/totals").at(0));
    EXPECT_EQ(totals.at("gp"), "0");
    EXPECT_EQ(totals.at("attack.k"), "0");
    // Zero attempts give "0.000". The team block total keeps one decimal even at zero.
    EXPECT_EQ(totals.at("attack.pct"), "0.000");
    EXPECT_EQ(totals.at("block.tb"), "0.0");
}

TEST_F(PlixSeasonXml, TeamBlocksCountAnAssistAsHalfAndAPlayersAsOne) {
    const unsigned long comp = AddBoxScoreMatch(0, 3, 44);
    // Every block in the match is cleared first, so only h[0]'s figures count.
    Run(Format("UPDATE SEASON SET BS = 0, BA = 0 WHERE COMPID = %lu", comp));
    Run(Format("UPDATE SEASON SET BS = 3, BA = 3 WHERE COMPID = %lu AND PLRID = %lu", comp, h[0].GetValue()));
    CPlixImportExportFile file;
    const std::string path = dir.File("blocks.xml");
    ASSERT_EQ(file.ExportTeamSeasonToDate(path, home, 1, 1), 1) << LastMessage();
    Load(path);
    // The team counts BS 3 plus half of BA 3, which gives 4.5. The player counts both whole, which
    // gives 6.
    EXPECT_EQ(Attributes(Nodes("/vbseason/team/totals").at(0)).at("block.tb"), "4.5");
    EXPECT_EQ(Attributes(Nodes(Format("/vbseason/team/player[@did='%lu']", h[0].GetValue())).at(0)).at("block.tb"),
              "6");
}

}  // namespace
