#include "Korvex/core/report/KorvexPrint.h"
#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Volleyball/exchange/tests/ExchangeFixture.h"
#include "Volleyball/reports/PlixMatchReports.h"
#include "Volleyball/reports/PlixPOReportFactory.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace {

std::string Data(const std::string& name) { return std::string(PLIX_EXCHANGE_TEST_DATA) + "/" + name; }

class PlixGameXml : public ExchangeFixture {
protected:
    // Imports a game file into an empty season, both teams added.
    int ImportIntoOther(const std::string& path) {
        if (GKorvexSeasonDBClient::GetOpenSeasonName() != "Other") SwitchSeason("Other");
        AddBothTeams();
        CPlixImportExportFile file;
        int ok = file.ImportVbgameFileAtPath(path, 0);
        comp = ok ? file.m_CompIdArray.at(0) : 0;
        return ok;
    }
    std::string Match(const std::string& column) {
        return Value("SELECT " + column + " FROM COMPETITIONS WHERE COMPID = " + std::to_string(comp));
    }
    // A player's SEASON row of the match, as "COLUMN=value ...".
    std::string PlayerRow(const std::string& lastName, const std::string& columns) {
        return Value("SELECT " + columns + " FROM SEASON S JOIN ROSTERS R ON R.PLRID = S.PLRID WHERE S.COMPID = " +
                     std::to_string(comp) + " AND R.LASTNAME = '" + lastName + "'");
    }
    std::string Messages() const {
        std::string all;
        for (const auto& m : ui.messages) all += m.text + "\n";
        return all;
    }
    unsigned long comp = 0;
};

TEST_F(PlixGameXml, SourcesAreRecognisedByTheOpeningTag) {
    const std::pair<const char*, int> cases[] = {
        {"game_full.xml", 1},                    // after an XML declaration
        {"game_plain.xml", 1},                   // any letter case, more after the name
        {"source_upper_case.xml", 1},            // upper case
        {"source_livestats.xml", 1},             // LiveStats: any form of the attribute
        {"source_genius.xml", 1},                // Genius Sports: anywhere in the value
        {"source_comment_first.xml", 0},         // a comment before the root
        {"source_doctype_first.xml", 0},         // a document type before the root
        {"source_blanks_around_equals.xml", 0},  // blanks around "="
        {"source_not_first.xml", 0},             // behind another attribute
        {"source_unknown.xml", 0},
    };
    for (auto [name, known] : cases) {
        CPlixImportExportFile file;
        ASSERT_EQ(file.m_OutputFile.OpenForRead(Data(name), 1 << 20), 1) << name;
        EXPECT_EQ(file.IsKnownVbgameFile(), known) << name;
    }
    // An unknown source is refused with a message; nothing is read further.
    CPlixImportExportFile file;
    EXPECT_EQ(file.ImportVbgameFileAtPath(Data("source_unknown.xml"), 0), 0);
    EXPECT_NE(Messages().find("source_unknown.xml"), std::string::npos) << Messages();
    EXPECT_EQ(file.ImportVbgameFileAtPath(dir.File("none.xml"), 0), 0);
    EXPECT_NE(Messages().find("none.xml"), std::string::npos) << Messages();
}

TEST_F(PlixGameXml, AGameFileBecomesAMatchAsItsValuesSay) {
    ASSERT_EQ(ImportIntoOther(Data("game_full.xml")), 1) << Messages();
    EXPECT_EQ(Match("DATE || ' ' || STARTTIME || ' ' || ENDTIME"), "2025-10-18 19:00:00 21:05:00");
    EXPECT_EQ(Match("ATTENDANCE || '/' || STATUS || '/' || ENTRYMODE || '/' || COMPTYPEID || '/' || LOCATION"),
              "812/0/0/3/H");
    EXPECT_EQ(Match("CITY || '|' || STATE || '|' || ARENA"), "St. Arvel|QX|Arvel Gym");
    EXPECT_EQ(Match("VISITORRECORD || '|' || HOMERECORD || '|' || NUMPERIODS"), "4-3|6-1|3");
    // The referees by title, in document order; the line judge is not one.
    EXPECT_EQ(Match("REFEREE1 || '|' || REFEREE2"), "Rita First|Sam Second");
    EXPECT_EQ(Match("OC || '|' || OFT || '|' || OE"), "orig-c|orig-f|orig-e");
    EXPECT_EQ(Value("SELECT group_concat(SCORE) FROM (SELECT P.SCORE FROM PERIODS P JOIN TEAMS T ON T.TMID = "
                    "P.TMID WHERE T.ABBREV = 'TRN' ORDER BY PERIODNUM)"),
              "25,23,15");
    // ta below k + e gives negative attempts for the game.
    EXPECT_EQ(Value("SELECT group_concat(TEAM_KILLS || ':' || TEAM_ERRORS || ':' || TEAM_ATTEMPTS) FROM (SELECT * "
                    "FROM PERIODTOTALS P JOIN TEAMS T ON T.TMID = P.TMID WHERE T.ABBREV = 'TRN' ORDER BY PERIODNUM)"),
              "14:5:21,12:9:-3,8:2:10");
    // A player's totals all go to game 1; ta below k + e gives OA 0; the
    // defense subtracts only re; group names in any case.
    EXPECT_EQ(PlayerRow("Smith", "PERIODNUM || ' ' || PLAYED || ' ' || STARTED"), "1 3 3");
    EXPECT_EQ(PlayerRow("Smith", "K || ' ' || E || ' ' || OA"), "10 4 0");
    EXPECT_EQ(PlayerRow("Smith", "ASSIST || ' ' || EASSIST || ' ' || OASSIST"), "1 0 2");
    EXPECT_EQ(PlayerRow("Smith", "SA || ' ' || SE || ' ' || SO"), "2 1 12");
    EXPECT_EQ(PlayerRow("Smith", "DIG || ' ' || RE || ' ' || REC"), "9 2 9");
    EXPECT_EQ(PlayerRow("Smith", "BS || ' ' || BA || ' ' || BE || ' ' || BHE || ' ' || PTOT || ' ' || PATT"),
              "1 2 0 1 20 10");
    EXPECT_EQ(PlayerRow("Ortiz", "DIG || ' ' || RE || ' ' || REC"), "12 0 6");
    // A player without groups has zeros; one with gp 0 has no row.
    EXPECT_EQ(PlayerRow("Long", "PLAYED || ' ' || K || ' ' || DIG"), "1 0 0");
    EXPECT_EQ(PlayerRow("Lee", "COUNT(*)"), "0");
    // The team player named in the file: its gp raised to the game count,
    // no second team row; the home team's team player is added.
    EXPECT_EQ(Value("SELECT group_concat(S.PLAYED || ':' || S.RE) FROM SEASON S JOIN ROSTERS R ON R.PLRID = S.PLRID "
                    "JOIN TEAMS T ON T.TMID = R.TMID WHERE T.ABBREV = 'TRN' AND R.NUMBER = 'TM'"),
              "3:1");
    EXPECT_EQ(Value("SELECT group_concat(S.PLAYED || ':' || S.K) FROM SEASON S JOIN ROSTERS R ON R.PLRID = S.PLRID "
                    "JOIN TEAMS T ON T.TMID = R.TMID WHERE T.ABBREV = 'ARV' AND R.NUMBER = 'TM'"),
              "3:0");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ROSTERS R JOIN TEAMS T ON T.TMID = R.TMID WHERE T.ABBREV = 'TRN'"), "3");
    // Names keep the letter case of the name; the check name only splits it.
    EXPECT_EQ(Value("SELECT FIRSTNAME || ' ' || LASTNAME || ' ' || NUMBER || ' ' || PLRCODE FROM ROSTERS WHERE "
                    "LASTNAME = 'Ortiz'"),
              "Mia Ortiz 12 H12");
    EXPECT_EQ(Value("SELECT LOCATION || ' ' || NICKNAME || ' ' || TEAMCODE FROM TEAMS WHERE ABBREV = 'ARV'"),
              "Arvel Wrens 202");
}

TEST_F(PlixGameXml, MissingPartsTakeTheirDefaults) {
    ASSERT_EQ(ImportIntoOther(Data("game_plain.xml")), 1) << Messages();
    // No comma: the whole location is the city, the state one blank; the
    // home team's attack totals are missing (said, and no rows).
    EXPECT_EQ(Match("CITY || '|' || STATE || '|' || ARENA || '|'"), "Tarnwick| | |");
    // No end time in the file: none is made up.
    EXPECT_EQ(Match("DATE || ' ' || STARTTIME || ' ' || COALESCE(ENDTIME, 'none')"), "2025-09-06 19:30:00 none");
    EXPECT_EQ(Match("REFEREE1 || '|' || REFEREE2 || '|' || COMPTYPEID || LOCATION || '|' || HOMERECORD || '|'"),
              "Only Second| |2H| |");
    EXPECT_NE(Messages().find("No Home team attacks by game data found!"), std::string::npos) << Messages();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM PERIODTOTALS WHERE COMPID = " + std::to_string(comp)), "2");
    EXPECT_EQ(PlayerRow("Smith", "K || ' ' || E || ' ' || OA || ' ' || SA"), "7 1 9 0");
    EXPECT_EQ(PlayerRow("Ortiz", "PLAYED || ' ' || STARTED"), "2 2");
}

// A game file in the shapes other programs write imports whole: every
// figure of its SEASON, PERIODS and PERIODTOTALS rows is the file's.
TEST_F(PlixGameXml, OtherProgramsShapesImportWithEveryFigure) {
    ASSERT_EQ(ImportIntoOther(Data("game_other_shapes.xml")), 1) << Messages();
    EXPECT_TRUE(ui.prompts.empty());  // an empty end time is no time to ask for
    EXPECT_EQ(Match("DATE || '|' || STARTTIME || '|' || COALESCE(ENDTIME, 'none') || '|' || ATTENDANCE"),
              "2025-11-02|14:00:00|none|0");
    EXPECT_EQ(Match("CITY || '|' || STATE || '|' || LOCATION || '|' || REFEREE1 || '|' || REFEREE2 || '|'"),
              "North Alder Bend|QZ|H|Pat Ref| |");
    auto teamRows = [&](const std::string& columns, const std::string& table, const std::string& abbrev) {
        return Value("SELECT group_concat(v, ',') FROM (SELECT " + columns + " AS v FROM " + table +
                     " X JOIN TEAMS T ON T.TMID = X.TMID WHERE T.ABBREV = '" + abbrev +
                     "' AND X.COMPID = " + std::to_string(comp) + " ORDER BY X.PERIODNUM)");
    };
    EXPECT_EQ(teamRows("SCORE", "PERIODS", "DAK"), "25,20,25,25");
    EXPECT_EQ(teamRows("SCORE", "PERIODS", "MRW"), "22,25,19,21");
    const std::string attack = "TEAM_KILLS || ':' || TEAM_ERRORS || ':' || TEAM_ATTEMPTS";
    EXPECT_EQ(teamRows(attack, "PERIODTOTALS", "DAK"), "15:4:19,10:8:17,14:3:16,13:5:18");
    EXPECT_EQ(teamRows(attack, "PERIODTOTALS", "MRW"), "12:6:17,16:4:20,9:7:14,11:6:16");

    // Every player's row, by team and number; names as the file writes them.
    std::string columns = "R.FIRSTNAME || ' ' || R.LASTNAME || ' ' || S.PERIODNUM";
    for (const char* c : {"PLAYED", "STARTED", "K",  "E",   "OA", "ASSIST", "EASSIST", "OASSIST", "SA",   "SE",
                          "SO",     "DIG",     "RE", "REC", "BS", "BA",     "BE",      "BHE",     "PTOT", "PATT"})
        columns += std::string(" || ' ' || S.") + c;
    std::map<std::string, std::string> rows;
    CKorvexStatement st(*db, "SELECT T.ABBREV || ' #' || R.NUMBER, " + columns +
                                 " FROM SEASON S JOIN ROSTERS R ON R.PLRID = S.PLRID JOIN TEAMS T ON T.TMID = "
                                 "R.TMID WHERE S.COMPID = " +
                                 std::to_string(comp));
    while (st.Step()) rows[st.ColumnText(0)] = st.ColumnText(1);
    const std::map<std::string, std::string> expected = {
        //               name         game gp gs  K  E OA  A AE OAS SA SE SO DIG RE REC BS BA BE BHE PTOT PATT
        {"DAK #10", "Ava Lind 1 4 1 12 3 15 2 0 3 3 2 15 8 1 8 1 2 0 0 18 9"},
        {"DAK #2", "Bea McKay 1 4 1 4 1 5 40 2 48 1 1 16 12 0 4 0 1 1 1 7 4"},
        {"DAK #11", "Cora Van Dyke 1 3 0 9 4 12 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
        {"DAK #TM", " TEAM 1 4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 2 0 0"},
        {"MRW #1", "Ella One 1 4 0 8 2 10 0 0 0 0 0 0 5 1 5 0 0 0 0 0 0"},
        {"MRW #10", "Fay Ten 1 4 0 0 0 0 0 0 0 2 3 14 0 0 0 0 0 0 0 0 0"},
        {"MRW #2", "Gwen Two 1 4 0 0 0 0 30 1 39 0 0 0 0 0 0 0 0 0 0 0 0"},
        {"MRW #11", "Hope Eleven 1 2 0 0 0 0 0 0 0 0 0 0 0 0 0 2 1 0 0 0 0"},
        {"MRW #3", "Ivy Three 1 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 10 6"},
        {"MRW #TM", " TEAM 1 4 0 0 0 0 0 0 0 0 0 0 0 2 0 0 0 0 0 0 0"},
    };
    EXPECT_EQ(rows, expected);
    // One team player a side; the player who did not play is on the roster.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ROSTERS WHERE NUMBER = 'TM'"), "2");
    EXPECT_EQ(Value("SELECT NUMBER || ' ' || FIRSTNAME || ' ' || LASTNAME FROM ROSTERS WHERE LASTNAME = 'Ross'"),
              "7 Dee Ross");

    // The box score lists each side's starters, then the others, by number
    // as numbers: 2 before 10.
    PlixRegisterMatchReports();
    CKvRegistry options;
    options.PoSetSelSeason("Other");
    options.PoSetSelCompIdArray({comp});
    options.PoSetSelComp(comp);
    std::unique_ptr<CKorvexPrint> box = CPlixPOReportFactory().CreateNewReport(100);
    ASSERT_TRUE(box && box->ExportFile(0, TTmID())) << Messages();
    std::vector<std::string> numbers;
    for (const SHtmlTable& table : CHtmlPage::Load(box->GetFilePath()).Tables())
        for (const auto& row : table.rows)
            if (row.size() > 2 && row[1].find(", ") != std::string::npos && !row[0].empty() &&
                row[0].find_first_not_of("0123456789") == std::string::npos)
                numbers.push_back(row[0]);
    CPlixPOReportFactory::UnregisterAll();
    EXPECT_EQ(numbers, (std::vector<std::string>{"2", "10", "11", "1", "2", "3", "10", "11"}));
}

// Files far past any match's size in elements or attributes are refused
// with the reason before the parser sees them (100,000 attributes on one
// element keep the parser busy for most of a minute).
TEST_F(PlixGameXml, AFileFarPastAnyMatchIsRefusedBeforeItIsParsed) {
    const struct {
        const char* what;
        int count;
        const char* said;
    } cases[] = {
        {"attributes on the root", 100000, "100001 of them on one element"},
        {"attributes on many elements", 60000, "60002 attributes"},
        {"elements", 30000, "30003 elements"},
    };
    SwitchSeason("Other");
    const auto tables = SeasonTablesText(*db);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string xml = "<vbgame source=\"Presto\"";
        if (c.what == cases[0].what)
            for (int i = 0; i < c.count; ++i) xml += Format(" a%d=\"%d\"", i, i);
        xml += "><venue/>";
        if (c.what == cases[1].what)
            for (int i = 0; i < c.count / 10; ++i)
                xml += "<x a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\" g=\"7\" h=\"8\" i=\"9\" j=\"0\"/>";
        if (c.what == cases[2].what)
            for (int i = 0; i < c.count; ++i) xml += "<x/>";
        xml += "<team vh=\"V\"/></vbgame>";
        WriteFileText(dir.File("big.xml"), xml);
        ui.messages.clear();
        CPlixImportExportFile file;
        EXPECT_EQ(file.ImportVbgameFileAtPath(dir.File("big.xml"), 0), 0);
        EXPECT_NE(Messages().find(c.said), std::string::npos) << Messages();
        EXPECT_EQ(SeasonTablesText(*db), tables);
    }
}

TEST(PlixVbgameLocation, CityAndStateOfTheShapesFilesWrite) {
    const std::pair<const char*, const char*> cases[] = {
        {"Tarnwick, QZ", "Tarnwick|QZ"},
        {"St. Arvel, QX", "St. Arvel|QX"},
        {"Tarnwick", "Tarnwick| "},
        {"", " | "},
        {"300 Quarry Ln,, North Alder Bend, QZ, 57049", "North Alder Bend|QZ"},
        {"300 Quarry Ln, North Alder Bend, QZ 57049", "North Alder Bend|QZ"},
        {"North Alder Bend, QZ, 57049-1234", "North Alder Bend|QZ"},
        {", QZ", "QZ| "},
        {"Tarnwick, Q Z", "Tarnwick|QZ"},
    };
    for (auto [location, expected] : cases) {
        std::string city, state;
        PlixSplitVbgameLocation(location, city, state);
        EXPECT_EQ(city + "|" + state, expected) << location;
    }
}

struct SBadGame {
    const char* name;
    std::string from, to;  // a change to game_full.xml
    const char* message;
};

class PlixGameXmlRefused : public PlixGameXml, public ::testing::WithParamInterface<SBadGame> {};

TEST_P(PlixGameXmlRefused, NamesTheElementAndLineAndWritesNothing) {
    const SBadGame& bad = GetParam();
    std::string xml = ReadFileText(Data("game_full.xml"));
    ASSERT_NE(xml.find(bad.from), std::string::npos);
    for (size_t at = xml.find(bad.from); at != std::string::npos; at = xml.find(bad.from, at + bad.to.size()))
        xml.replace(at, bad.from.size(), bad.to);
    const std::string path = dir.File("bad.xml");
    WriteFileText(path, xml);
    SwitchSeason("Other");
    const auto tables = SeasonTablesText(*db);
    const auto files = FolderFiles(GKorvexNameGenerator::GetSeasonPath("Other"));
    ui.promptAnswers = {std::nullopt};
    EXPECT_EQ(ImportIntoOther(path), 0);
    EXPECT_TRUE(ui.choices.empty());
    // What the user was told or asked (a cancelled date says no more).
    std::string said = Messages();
    for (const auto& p : ui.prompts) said += p.prompt + "\n";
    EXPECT_NE(said.find(bad.message), std::string::npos) << said;
    EXPECT_EQ(SeasonTablesText(*db), tables);
    EXPECT_EQ(FolderFiles(GKorvexNameGenerator::GetSeasonPath("Other")), files);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlixGameXmlRefused,
    ::testing::Values(SBadGame{"CountNotAWholeNumber", "gp=\"3\" gs=\"3\"", "gp=\"three\" gs=\"3\"",
                               "element <player> on line 18: the attribute gp (\"three\")"},
                      SBadGame{"NegativeCount", "<block bs=\"1\"", "<block bs=\"-1\"", "element <block> on line 23"},
                      SBadGame{"CountWithFraction", "attend=\"812\"", "attend=\"8.5\"", "element <venue> on line 4"},
                      SBadGame{"NameTwiceOnASide", "name=\"Dana Lee\"", "name=\"Kara Smith\"",
                               "the player \"Kara Smith\" comes twice in the visiting team"},
                      SBadGame{"NoVenue", "venue", "place", "No competition information found!"},
                      SBadGame{"NotWellFormed", "ta=\"12\"/>", "ta=\"12\"", "line 20: it is not well-formed XML"},
                      SBadGame{"NoHomeTeam", "vh=\"H\"", "vh=\"X\"", "no home team"},
                      SBadGame{"BadLineScore", "line=\"25,23,15\"", "line=\"25;23\"", "not a list of whole numbers"},
                      SBadGame{"DateCancelled", "date=\"10/18/2025\"", "date=\"next Saturday\"", "next Saturday"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlixGameXml, AnUnreadableDateIsAskedForAgain) {
    std::string xml = ReadFileText(Data("game_full.xml"));
    xml.replace(xml.find("start=\"7:00 PM\""), 15, "start=\"evening\"");
    WriteFileText(dir.File("date.xml"), xml);
    ui.promptAnswers = {std::string("at seven"), std::string("7:10 pm")};
    ASSERT_EQ(ImportIntoOther(dir.File("date.xml")), 1) << Messages();
    EXPECT_EQ(ui.prompts.size(), 2u);
    EXPECT_EQ(Match("STARTTIME"), "19:10:00");
}

TEST_F(PlixGameXml, ADocumentTypeIsRefusedEvenPastTheSourceCheck) {
    WriteFileText(dir.File("dtd.xml"),
                  "<?xml version=\"1.0\"?>\n<!DOCTYPE vbgame [<!ENTITY big \"xxxxxxxx\">]>\n"
                  "<vbgame source=\"Presto\"><venue/></vbgame>\n");
    CPlixImportExportFile file;
    file.m_strFilePath = dir.File("dtd.xml");
    EXPECT_EQ(file.ImportVbgameFile(), 0);
    EXPECT_NE(Messages().find("document type"), std::string::npos) << Messages();
}

using PlixKxXml = PlixGameXml;

TEST_F(PlixKxXml, ReadsBackAsTheSameMatch) {
    db->ExecuteRaw(
        Format("UPDATE COMPETITIONS SET ENDTIME = '21:15:00', ATTENDANCE = 77, COMPTYPEID = 2, CITY = "
               "'Tarnwick', STATE = 'QZ', ARENA = 'Marl <&> \"Fieldhouse\"', HOMERECORD = '1-0', VISITORRECORD "
               "= '0-1', REFEREE1 = 'R One', REFEREE2 = 'R Two', OC = 'c', OFT = 'f', OE = 'e' WHERE "
               "COMPID = %lu",
               ids.compId));
    PlayRandomMatch(31, 3);
    // A player of the roster who plays in none of the matches.
    db->ExecuteRaw(
        Format("INSERT INTO ROSTERS (TMID, NUMBER, FIRSTNAME, LASTNAME, PLRACTIVE) VALUES (%lu, '44', "
               "'Nia', 'van Bench', 1)",
               ids.homeTeam));
    const std::vector<unsigned long> matches = {ids.compId, AddBoxScoreMatch(0, 4, 5), AddBoxScoreMatch(1, 3, 6)};
    std::vector<std::map<std::string, std::string>> facts;
    for (size_t i = 0; i < matches.size(); ++i) {
        CPlixImportExportFile file;
        ASSERT_EQ(file.ExportKorvexCompetitionFileXML(dir.File("g" + std::to_string(i) + ".xml"), "Test", matches[i]),
                  1);
        facts.push_back(GameXmlFacts(matches[i], false));
    }
    const std::string xml = ReadFileText(dir.File("g0.xml"));
    EXPECT_NE(xml.find("<vbgame source=\"Korvex\""), std::string::npos);
    // The three written in one export (one sync for them all) are the same files.
    std::vector<std::pair<std::string, unsigned long>> together;
    for (size_t i = 0; i < matches.size(); ++i)
        together.emplace_back(dir.File("t" + std::to_string(i) + ".xml"), matches[i]);
    ASSERT_EQ(CPlixImportExportFile().ExportKorvexCompetitionFilesXML(together, "Test"), 1) << Messages();
    for (size_t i = 0; i < matches.size(); ++i)
        EXPECT_EQ(ReadFileText(together[i].first), ReadFileText(dir.File("g" + std::to_string(i) + ".xml"))) << i;
    // A match that is not there: a message, and none of the files.
    EXPECT_EQ(CPlixImportExportFile().ExportKorvexCompetitionFilesXML(
                  {{dir.File("x0.xml"), matches[0]}, {dir.File("x1.xml"), 999999}}, "Test"),
              0);
    EXPECT_NE(Messages().find("999999"), std::string::npos) << Messages();
    EXPECT_FALSE(std::filesystem::exists(dir.File("x0.xml")));
    // Players who never played travel with their rosters.
    const std::string rostered = Value("SELECT COUNT(*) FROM ROSTERS");
    SwitchSeason("Other");
    for (size_t i = 0; i < matches.size(); ++i) {
        SCOPED_TRACE(i);
        // Teams and players the season lacks are added.
        ui.resolutions.assign(40, {CKorvexDlgResolveImport::eAddNew});
        CPlixImportExportFile file;
        ASSERT_EQ(file.ImportVbgameFileAtPath(dir.File("g" + std::to_string(i) + ".xml"), 0), 1) << Messages();
        EXPECT_EQ(DiffSnapshots(facts[i], GameXmlFacts(file.m_CompIdArray.at(0), false)), "");
    }
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ROSTERS"), rostered);
    EXPECT_EQ(Value("SELECT NUMBER || ' ' || FIRSTNAME || ' ' || LASTNAME FROM ROSTERS WHERE FIRSTNAME = 'Nia'"),
              "44 Nia van Bench");
}

}  // namespace
