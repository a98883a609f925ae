#include "Volleyball/exchange/tests/ExchangeFixture.h"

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
    std::string Value(const std::string& sql) {
        CKorvexStatement st(*db, sql);
        return st.Step() ? (st.ColumnIsNull(0) ? "<null>" : st.ColumnText(0)) : "<none>";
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
    EXPECT_EQ(Match("CITY || '|' || STATE || '|' || ARENA"), "St. Paul|MN|Hamline Gym");
    EXPECT_EQ(Match("VISITORRECORD || '|' || HOMERECORD || '|' || NUMPERIODS"), "4-3|6-1|3");
    // The referees by title, in document order; the line judge is not one.
    EXPECT_EQ(Match("REFEREE1 || '|' || REFEREE2"), "Rita First|Sam Second");
    EXPECT_EQ(Match("OC || '|' || OFT || '|' || OE"), "orig-c|orig-f|orig-e");
    EXPECT_EQ(Value("SELECT group_concat(SCORE) FROM (SELECT P.SCORE FROM PERIODS P JOIN TEAMS T ON T.TMID = "
                    "P.TMID WHERE T.ABBREV = 'AMS' ORDER BY PERIODNUM)"),
              "25,23,15");
    // ta below k + e gives negative attempts for the game.
    EXPECT_EQ(Value("SELECT group_concat(TEAM_KILLS || ':' || TEAM_ERRORS || ':' || TEAM_ATTEMPTS) FROM (SELECT * "
                    "FROM PERIODTOTALS P JOIN TEAMS T ON T.TMID = P.TMID WHERE T.ABBREV = 'AMS' ORDER BY PERIODNUM)"),
              "14:5:21,12:9:-3,8:2:10");
    // A player's totals all go to game 1; ta below k + e gives OA 0; the
    // defense subtracts only re; group names in any case.
    EXPECT_EQ(PlayerRow("SMITH", "PERIODNUM || ' ' || PLAYED || ' ' || STARTED"), "1 3 3");
    EXPECT_EQ(PlayerRow("SMITH", "K || ' ' || E || ' ' || OA"), "10 4 0");
    EXPECT_EQ(PlayerRow("SMITH", "ASSIST || ' ' || EASSIST || ' ' || OASSIST"), "1 0 2");
    EXPECT_EQ(PlayerRow("SMITH", "SA || ' ' || SE || ' ' || SO"), "2 1 12");
    EXPECT_EQ(PlayerRow("SMITH", "DIG || ' ' || RE || ' ' || REC"), "9 2 9");
    EXPECT_EQ(PlayerRow("SMITH", "BS || ' ' || BA || ' ' || BE || ' ' || BHE || ' ' || PTOT || ' ' || PATT"),
              "1 2 0 1 20 10");
    EXPECT_EQ(PlayerRow("ORTIZ", "DIG || ' ' || RE || ' ' || REC"), "12 0 6");
    // A player without groups has zeros; one with gp 0 has no row.
    EXPECT_EQ(PlayerRow("LONG", "PLAYED || ' ' || K || ' ' || DIG"), "1 0 0");
    EXPECT_EQ(PlayerRow("Lee", "COUNT(*)"), "0");
    // The team player named in the file: its gp raised to the game count,
    // no second team row; the home team's team player is added.
    EXPECT_EQ(Value("SELECT group_concat(S.PLAYED || ':' || S.RE) FROM SEASON S JOIN ROSTERS R ON R.PLRID = S.PLRID "
                    "JOIN TEAMS T ON T.TMID = R.TMID WHERE T.ABBREV = 'AMS' AND R.NUMBER = 'TM'"),
              "3:1");
    EXPECT_EQ(Value("SELECT group_concat(S.PLAYED || ':' || S.K) FROM SEASON S JOIN ROSTERS R ON R.PLRID = S.PLRID "
                    "JOIN TEAMS T ON T.TMID = R.TMID WHERE T.ABBREV = 'HAM' AND R.NUMBER = 'TM'"),
              "3:0");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ROSTERS R JOIN TEAMS T ON T.TMID = R.TMID WHERE T.ABBREV = 'AMS'"), "3");
    EXPECT_EQ(Value("SELECT FIRSTNAME || ' ' || LASTNAME || ' ' || NUMBER || ' ' || PLRCODE FROM ROSTERS WHERE "
                    "LASTNAME = 'ORTIZ'"),
              "MIA ORTIZ 12 H12");
    EXPECT_EQ(Value("SELECT LOCATION || ' ' || NICKNAME || ' ' || TEAMCODE FROM TEAMS WHERE ABBREV = 'HAM'"),
              "Hamline Pipers 202");
}

TEST_F(PlixGameXml, MissingPartsTakeTheirDefaults) {
    ASSERT_EQ(ImportIntoOther(Data("game_plain.xml")), 1) << Messages();
    // No comma: the whole location is the city, the state one blank; the
    // home team's attack totals are missing (said, and no rows).
    EXPECT_EQ(Match("CITY || '|' || STATE || '|' || ARENA || '|'"), "Ames| | |");
    EXPECT_EQ(Match("DATE || ' ' || STARTTIME || ' ' || ENDTIME"), "2025-09-06 19:30:00 20:00:00");
    EXPECT_EQ(Match("REFEREE1 || '|' || REFEREE2 || '|' || COMPTYPEID || LOCATION || '|' || HOMERECORD || '|'"),
              "Only Second| |2H| |");
    EXPECT_NE(Messages().find("No Home team attacks by game data found!"), std::string::npos) << Messages();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM PERIODTOTALS WHERE COMPID = " + std::to_string(comp)), "2");
    EXPECT_EQ(PlayerRow("SMITH", "K || ' ' || E || ' ' || OA || ' ' || SA"), "7 1 9 0");
    EXPECT_EQ(PlayerRow("Ortiz", "PLAYED || ' ' || STARTED"), "2 2");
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

class PlixKxXml : public PlixGameXml {
protected:
    // The match as a game file carries it: per-player sums of the carried
    // columns (players who played, and the teams' team players, who carry
    // at least one game per game of the match), scores and attack totals
    // per game, and the match's columns; teams and players by name.
    std::map<std::string, std::string> GameFacts(unsigned long match) {
        std::map<std::string, std::string> facts;
        const std::string id = std::to_string(match);
        auto each = [&](const std::string& sql, const std::string& prefix) {
            CKorvexStatement st(*db, sql);
            while (st.Step()) {
                std::string key = prefix, value;
                for (int c = 0; c < st.ColumnCount(); ++c) {
                    const std::string name = st.ColumnName(c);
                    const std::string text = st.ColumnIsNull(c) ? "<null>" : st.ColumnText(c);
                    if (name == "team" || name == "home")
                        key += " " + TeamKey(st.ColumnInt(c));
                    else if (name == "player")
                        key += " " + PlayerKey(st.ColumnInt(c));
                    else if (name == "game")
                        key += " game " + text;
                    else
                        value += name + "=" + text + " ";
                }
                facts[key] = value;
            }
        };
        const std::string games = "(SELECT NUMPERIODS FROM COMPETITIONS WHERE COMPID = " + id + ")";
        const std::string mode = "(SELECT ENTRYMODE FROM COMPETITIONS WHERE COMPID = " + id + ")";
        std::string sums;
        for (const char* c : {"STARTED", "K", "E", "OA", "ASSIST", "EASSIST", "OASSIST", "SA", "SE", "SO", "DIG", "RE",
                              "REC", "BS", "BA", "BE", "BHE", "PTOT", "PATT"})
            sums += std::string(", COALESCE(SUM(S.") + c + "), 0) AS " + c;
        each("SELECT R.PLRID AS player, CASE WHEN TRIM(R.NUMBER) = 'TM' THEN MAX(COALESCE(SUM(S.PLAYED), 0), " + games +
                 ") ELSE SUM(S.PLAYED) END AS gp" + sums +
                 " FROM ROSTERS R LEFT JOIN SEASON S ON S.PLRID = R.PLRID AND S.COMPID = " + id +
                 " WHERE R.PLRID IN (SELECT PLRID FROM SEASON WHERE COMPID = " + id +
                 " GROUP BY PLRID HAVING SUM(PLAYED) > 0) OR (TRIM(R.NUMBER) = 'TM' AND R.TMID IN (SELECT V_TMID FROM "
                 "COMPETITIONS WHERE COMPID = " +
                 id + " UNION SELECT H_TMID FROM COMPETITIONS WHERE COMPID = " + id + ")) GROUP BY R.PLRID",
             "player");
        each("SELECT TMID AS team, PERIODNUM AS game, SCORE FROM PERIODS WHERE COMPID = " + id, "score");
        each(
            "SELECT TMID AS team, PERIODNUM AS game, TEAM_KILLS AS k, TEAM_ERRORS AS e, TEAM_KILLS + TEAM_ERRORS + "
            "TEAM_ATTEMPTS AS ta FROM PERIODTOTALS WHERE COMPID = " +
                id + " AND " + mode + " = 0",
            "attack");
        each(
            "SELECT R.TMID AS team, S.PERIODNUM AS game, SUM(K) AS k, SUM(E) AS e, SUM(K + E + OA) AS ta FROM SEASON S "
            "JOIN ROSTERS R ON R.PLRID = S.PLRID WHERE COMPID = " +
                id + " AND " + mode + " <> 0 GROUP BY R.TMID, S.PERIODNUM",
            "attack");
        each(
            "SELECT V_TMID AS team, H_TMID AS home, DATE, STARTTIME, ENDTIME, ATTENDANCE, CASE COMPTYPEID WHEN 3 THEN "
            "3 ELSE 2 END AS kind, LOCATION, ARENA, CITY, STATE, HOMERECORD, VISITORRECORD, NUMPERIODS, REFEREE1, "
            "REFEREE2, OC, OFT, OE FROM COMPETITIONS WHERE COMPID = " +
                id,
            "match");
        return facts;
    }
};

TEST_F(PlixKxXml, ReadsBackAsTheSameMatch) {
    db->ExecuteRaw(
        Format("UPDATE COMPETITIONS SET ENDTIME = '21:15:00', ATTENDANCE = 77, COMPTYPEID = 2, CITY = "
               "'Ames', STATE = 'IA', ARENA = 'Hilton <&> \"Coliseum\"', HOMERECORD = '1-0', VISITORRECORD "
               "= '0-1', REFEREE1 = 'R One', REFEREE2 = 'R Two', OC = 'c', OFT = 'f', OE = 'e' WHERE "
               "COMPID = %lu",
               ids.compId));
    PlayRandomMatch(31, 3);
    const std::vector<unsigned long> matches = {ids.compId, AddBoxScoreMatch(0, 4, 5), AddBoxScoreMatch(1, 3, 6)};
    std::vector<std::map<std::string, std::string>> facts;
    for (size_t i = 0; i < matches.size(); ++i) {
        CPlixImportExportFile file;
        ASSERT_EQ(file.ExportKorvexCompetitionFileXML(dir.File("g" + std::to_string(i) + ".xml"), "Test", matches[i]),
                  1);
        facts.push_back(GameFacts(matches[i]));
    }
    const std::string xml = ReadFileText(dir.File("g0.xml"));
    EXPECT_NE(xml.find("<vbgame source=\"Korvex\""), std::string::npos);
    SwitchSeason("Other");
    for (size_t i = 0; i < matches.size(); ++i) {
        SCOPED_TRACE(i);
        // Teams and players the season lacks are added.
        ui.resolutions.assign(40, {CKorvexDlgResolveImport::eAddNew});
        CPlixImportExportFile file;
        ASSERT_EQ(file.ImportVbgameFileAtPath(dir.File("g" + std::to_string(i) + ".xml"), 0), 1) << Messages();
        EXPECT_EQ(DiffSnapshots(facts[i], GameFacts(file.m_CompIdArray.at(0))), "");
    }
}

}  // namespace
