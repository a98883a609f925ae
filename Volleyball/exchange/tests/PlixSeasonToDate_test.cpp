/*
 * Tests season-to-date exports for one team or one conference. The SEASON section holds one row
 * per player and match with sums of the game rows. There is one Opponents.SEASON row per match,
 * plus the matches' COMPETITIONS, PERIODS and other sections. SetUp adds a third team with a team
 * player and seven players. AddMatch fills seeded random game rows. Named rewrites a file's rows
 * with ids replaced by names or places, so files from two seasons compare. The tests check the
 * sums, the closing message and whether the file is opened, round trips through an empty season,
 * files without rows, and imports that must be refused with the tables unchanged.
 */
#include <set>

#include "Korvex/core/db/JetSql.h"
#include "Korvex/core/exchange/KorvexImportExportFileSections.h"
#include "Volleyball/exchange/tests/ExchangeFixture.h"

namespace {

class PlixSeasonToDate : public ExchangeFixture {
protected:
    void SetUp() override {
        ExchangeFixture::SetUp();
        // If the fixture's own setup failed, the extra team is not added.
        if (HasFatalFailure()) return;
        third = static_cast<unsigned long>(
            Run("INSERT INTO TEAMS (LOCATION, NICKNAME, ABBREV) VALUES ('Third', 'Thirds', 'TRD')"));
        // The team's team player (number "TM", last name "TEAM"). The round-trip test expects
        // opponents' rows to land on such a row.
        Run(Format("INSERT INTO ROSTERS (TMID, NUMBER, FIRSTNAME, LASTNAME) VALUES (%lu, 'TM', '', 'TEAM')", third));
        // Seven players, jerseys 21 to 27, first names T1 to T7.
        for (int i = 1; i <= 7; ++i)
            Run(Format("INSERT INTO ROSTERS (TMID, NUMBER, FIRSTNAME, LASTNAME) VALUES (%lu, '%d', 'T%d', 'Third%d')",
                       third, 20 + i, i, i));
    }

    // A match between two teams: every roster player (team player too) has
    // a row in each game; status 0 is final.
    unsigned long AddMatch(unsigned long visitorTeam, unsigned long homeTeam, int games, uint32_t seed,
                           const char* date, int status = 0) {
        // A fixed seed gives the same scores and statistics on every run, so counts and sums in
        // the tests are repeatable.
        std::mt19937 rng(seed);
        const auto comp = static_cast<unsigned long>(
            Run(Format("INSERT INTO COMPETITIONS (V_TMID, H_TMID, DATE, STATUS, ENTRYMODE, NUMPERIODS) VALUES "
                       "(%lu, %lu, '%s', %d, 1, %d)",
                       visitorTeam, homeTeam, date, status, games)));
        for (int g = 1; g <= games; ++g) {
            for (unsigned long team : {visitorTeam, homeTeam}) {
                Run(Format("INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (%lu, %lu, %d, %lu)", comp,
                           team, g, 10 + rng() % 16));
                // Players are read in PLRID order, so the skip below always hits the same players
                // for a given roster.
                CKorvexStatement players(*db, "SELECT PLRID FROM ROSTERS WHERE TMID = ? ORDER BY PLRID");
                players.Bind(1, static_cast<int64_t>(team));
                std::vector<int64_t> ids;
                while (players.Step()) ids.push_back(players.ColumnInt(0));
                for (size_t i = 0; i < ids.size(); ++i) {
                    // In game 2, players at positions 3, 7, 11 and so on get no row. Their PLAYED
                    // sums are then one lower than their teammates'.
                    if (i % 4 == 3 && g == 2) continue;  // some sit a game out
                    std::string columns, values;
                    for (const auto& c : StatColumns()) {
                        columns += ", " + c;
                        // PLAYED is 1 in every row, so its sum counts the games a player has rows
                        // in; other columns get 0 to 4.
                        values += ", " + std::to_string(c == "PLAYED" ? 1u : rng() % 5);
                    }
                    Run(Format("INSERT INTO SEASON (COMPID, PERIODNUM, PLRID%s) VALUES (%lu, %d, %lld%s)",
                               columns.c_str(), comp, g, static_cast<long long>(ids[i]), values.c_str()));
                }
            }
        }
        return comp;
    }

    // The text's sections with teams, players and matches by name or by
    // place, so that two seasons' files compare: section -> rows.
    static std::map<std::string, std::multiset<std::string>> Named(const std::string& text) {
        CKorvexImportExportFileSections s;
        size_t body = 0;
        KorvexReadSignature(text, &body);
        KorvexParseText(text, body, s);
        std::map<std::string, std::string> teams, players, matches;
        // A null field prints as "<null>", so it stays distinct from an empty string.
        auto value = [](const CKorvexImportExportFileSections::Value& v) { return v ? *v : std::string("<null>"); };
        for (int sec : s.GetSectionNums("TEAMS"))
            for (int r = 0; r < s.GetNumDataRecords(sec); ++r)
                teams[s.GetSectionData(sec, "TMID", r)] = s.GetSectionData(sec, "LOCATION", r);
        // Player names use the teams map, so TEAMS must be read before ROSTERS.
        for (int sec : s.GetSectionNums("ROSTERS"))
            for (int r = 0; r < s.GetNumDataRecords(sec); ++r)
                players[s.GetSectionData(sec, "PLRID", r)] =
                    teams[s.GetSectionData(sec, "TMID", r)] + "#" + s.GetSectionData(sec, "NUMBER", r);
        for (int sec : s.GetSectionNums("COMPETITIONS"))
            for (int r = 0; r < s.GetNumDataRecords(sec); ++r)
                matches[s.GetSectionData(sec, "COMPID", r)] = "match" + std::to_string(matches.size());
        std::map<std::string, std::multiset<std::string>> named;
        for (int sec = 0; sec < s.GetNumSections(); ++sec) {
            const auto& section = s.GetSection(sec);
            const bool opponents = section.table == "Opponents.SEASON";
            for (const auto& rec : section.records) {
                std::string row;
                for (size_t f = 0; f < section.fields.size(); ++f) {
                    const std::string& field = section.fields[f];
                    const std::string v = value(rec.values[f]);
                    // The opponents' row stands under one of their players
                    // and counts the players' games: neither carries over.
                    if (opponents && (field == "PLRID" || field == "PLAYED")) continue;
                    // The rows are per match: the matches come back as
                    // match totals, however they were entered.
                    if (field == "TOURNID" || field == "ENTRYMODE") continue;
                    // A new team's team player is made by the import
                    // without codes.
                    if ((field == "PLRCODE" || field == "YEAR") && section.table == "ROSTERS" &&
                        value(rec.values[static_cast<size_t>(s.GetFieldIndex(sec, "NUMBER"))]) == "TM")
                        continue;
                    // An id missing from its map prints as an empty name, since operator[] inserts
                    // an empty string for it.
                    if (field == "COMPID")
                        row += field + "=" + matches[v] + " ";
                    else if (field == "TMID" || field == "V_TMID" || field == "H_TMID")
                        row += field + "=" + teams[v] + " ";
                    else if (field == "PLRID")
                        row += field + "=" + players[v] + " ";
                    else
                        row += field + "=" + v + " ";
                }
                named[section.table].insert(row);
            }
            named[section.table];  // headings without rows count too
        }
        return named;
    }

    // TMID of the team added in SetUp.
    unsigned long third = 0;
};

TEST_F(PlixSeasonToDate, TeamFileHoldsPerMatchSumsAndOneOpponentsRowPerMatch) {
    // The two home matches are added out of date order; the result must list them by date. One
    // more match does not involve the home team, and one home match has status 2, so it is not
    // final.
    const unsigned long late = AddMatch(ids.visitorTeam, ids.homeTeam, 3, 1, "2026-10-09");
    const unsigned long early = AddMatch(third, ids.homeTeam, 4, 2, "2026-10-02");
    AddMatch(third, ids.visitorTeam, 3, 3, "2026-10-05");            // not the team's
    AddMatch(ids.visitorTeam, ids.homeTeam, 3, 4, "2026-10-01", 2);  // not final
    CPlixImportExportFile file;
    const std::string path = dir.File("home.txt");
    // The scripted UI answers Yes to the view question, so the file should be opened.
    ui.answers = {IDYES};
    ASSERT_EQ(file.ExportTeamSeasonToDate(path, home, 0, 0), 1) << LastMessage();
    // Only the two final home matches are listed, the earlier date first, though it was added
    // second.
    EXPECT_EQ(file.m_CompIdArray, (std::vector<unsigned long>{early, late}));
    // Asked once the file is there (Yes/No, No the default), then opened.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Successfully exported file!!!\n\nWould you like to view the file?");
    EXPECT_EQ(ui.messages[0].type, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_EQ(ui.opened, std::vector<std::string>{path});

    const std::string text = ReadFileText(path);
    // rfind with position 0 only matches at the start, so this checks that the text begins with
    // the signature.
    EXPECT_EQ(text.rfind("KORVEX\tSEASONTODATE\t1", 0), 0u);
    CKorvexImportExportFileSections s;
    size_t body = 0;
    KorvexReadSignature(text, &body);
    KorvexParseText(text, body, s);
    const int own = s.GetSectionNumFromString("SEASON");
    const int opp = s.GetSectionNumFromString("Opponents.SEASON");
    ASSERT_GE(own, 0);
    ASSERT_GE(opp, 0);
    EXPECT_EQ(s.GetSection(own).fields.size(), 27u);
    EXPECT_EQ(s.GetSection(own).fields[2], "PLRID");
    EXPECT_EQ(s.GetSection(own).fields[3], "PLAYED");
    // One row per home player and match (team player included), never per
    // game: the sums equal the game rows'.
    EXPECT_EQ(s.GetNumDataRecords(own),
              Scalar(Format("SELECT COUNT(*) FROM (SELECT DISTINCT s.PLRID, COMPID FROM SEASON s JOIN ROSTERS r ON "
                            "r.PLRID = s.PLRID WHERE r.TMID = %lu AND COMPID IN (%lu, %lu))",
                            ids.homeTeam, early, late)));
    for (int r = 0; r < s.GetNumDataRecords(own); ++r) {
        // Every row is stored as game 1 because it holds a whole match's sums.
        EXPECT_EQ(s.GetSectionData(own, "PERIODNUM", r), "1");
        const std::string where =
            "PLRID = " + s.GetSectionData(own, "PLRID", r) + " AND COMPID = " + s.GetSectionData(own, "COMPID", r);
        // Four columns are checked against the sums of the player's game rows in that match.
        for (const char* c : {"PLAYED", "K", "DIG", "USERDEF3"})
            EXPECT_EQ(s.GetSectionData(own, c, r),
                      std::to_string(Scalar(std::string("SELECT SUM(") + c + ") FROM SEASON WHERE " + where)));
    }
    // One opponents' row per match. Its K is the sum over every player in the match who is not on
    // the home team.
    ASSERT_EQ(s.GetNumDataRecords(opp), 2);
    for (int r = 0; r < 2; ++r) {
        const std::string comp = s.GetSectionData(opp, "COMPID", r);
        EXPECT_EQ(s.GetSectionData(opp, "K", r),
                  std::to_string(Scalar(Format("SELECT SUM(K) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID "
                                               "WHERE r.TMID <> %lu AND COMPID = %s",
                                               ids.homeTeam, comp.c_str()))));
    }
    // Only the three table sections of the two matches.
    EXPECT_EQ(s.GetNumDataRecords(s.GetSectionNumFromString("COMPETITIONS")), 2);
    EXPECT_EQ(s.GetNumDataRecords(s.GetSectionNumFromString("PERIODS")), 14);
}

TEST_F(PlixSeasonToDate, TeamAndConferenceFilesRoundTripThroughAnEmptySeason) {
    Run("INSERT INTO CONFERENCES (CONFID, NAME, ABBREV) VALUES (3, 'North', 'N')");
    // Conference 3 holds the home team and the third team, so the match between them is inside the
    // conference.
    Run(Format("INSERT INTO CONFTEAMS (CONFID, TMID) VALUES (3, %lu), (3, %lu)", ids.homeTeam, third));
    AddMatch(ids.visitorTeam, ids.homeTeam, 3, 11, "2026-10-01");
    AddMatch(third, ids.homeTeam, 4, 12, "2026-10-02");  // within the conference
    AddMatch(ids.visitorTeam, third, 5, 13, "2026-10-03");
    AddMatch(ids.homeTeam, ids.visitorTeam, 3, 14, "2026-10-04");

    struct SKind {
        const char* name;
        std::function<int(CPlixImportExportFile&, const std::string&)> run;
        size_t opponentsRows;
        int64_t visitorsRows;  // opponents' rows that are the visitors'
    };
    // For the team, all three home matches give opponents' rows, and two of them are against the
    // visitors. For the conference, the internal match gives none, and the remaining three all
    // have the visitors as opponents: 3 and 3.
    const std::vector<SKind> kinds = {
        {"team",
         [&](CPlixImportExportFile& f, const std::string& p) { return f.ExportTeamSeasonToDate(p, home, 0, 1); }, 3, 2},
        {"conference",
         [&](CPlixImportExportFile& f, const std::string& p) { return f.ExportConfSeasonToDate(p, 3, 0); }, 3, 3},
    };
    std::map<std::string, std::string> first;
    for (const auto& kind : kinds) {
        CPlixImportExportFile file;
        ASSERT_EQ(kind.run(file, dir.File(std::string(kind.name) + "1.txt")), 1) << LastMessage();
        first[kind.name] = ReadFileText(dir.File(std::string(kind.name) + "1.txt"));
        EXPECT_EQ(Named(first[kind.name])["Opponents.SEASON"].size(), kind.opponentsRows) << kind.name;
    }
    // The conference's own side is both member teams; the conference match
    // gives no opponents' row, the others sum the visitors alone.
    EXPECT_EQ(ui.messages.back().text, "Successfully exported file!!!");
    EXPECT_EQ(ui.messages.back().type, unsigned(MB_OK));

    const std::string homeName = home.GetName(), visitorName = visitor.GetName();
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        SwitchSeason(std::string("Empty") + kind.name);
        // Every resolution question is answered with add new, and ten answers are queued.
        ui.resolutions.assign(10, {CKorvexDlgResolveImport::eAddNew});
        CPlixImportExportFile in;
        ASSERT_EQ(in.ImportCompetitionFile(dir.File(std::string(kind.name) + "1.txt")), 1) << LastMessage();
        // Teams are looked up by location, because the imported season gave them new ids.
        auto teamId = [&](const std::string& name) {
            return static_cast<unsigned long>(Scalar("SELECT TMID FROM TEAMS WHERE LOCATION = " + QuoteJetText(name)));
        };
        // Each opponents' row went to the team player of the visitors, who
        // are outside the own side in every kind: games played = the games
        // that team has a score in.
        const std::string visitorsTeamPlayerRows =
            Format("FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE r.NUMBER = 'TM' AND r.TMID = %lu",
                   teamId(visitorName));
        // One opponents' row per match against the visitors: 2 for the team file and 3 for the
        // conference file.
        EXPECT_EQ(Scalar("SELECT COUNT(*) " + visitorsTeamPlayerRows), kind.visitorsRows);
        // Each such row is game 1, and its PLAYED equals the number of PERIODS rows the visitors
        // have in that match. For example, that is 5 for the five-game match.
        EXPECT_EQ(Scalar("SELECT COUNT(*) " + visitorsTeamPlayerRows +
                         " AND s.PERIODNUM = 1 AND s.PLAYED = (SELECT COUNT(*) FROM PERIODS p WHERE p.COMPID = "
                         "s.COMPID AND p.TMID = r.TMID)"),
                  kind.visitorsRows);
        // Entered game by game, kept by match: match totals.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COMPETITIONS WHERE ENTRYMODE <> 0"), 0);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON WHERE PERIODNUM <> 1"), 0);

        CPlixImportExportFile out;
        const std::string path = dir.File(std::string(kind.name) + "2.txt");
        if (std::string(kind.name) == "team") {
            ASSERT_EQ(out.ExportTeamSeasonToDate(path, TTmID(teamId(homeName)), 0, 1), 1) << LastMessage();
        } else {
            // Conference 3 is inserted here with the ids the import gave the two member teams.
            Run("INSERT INTO CONFERENCES (CONFID, NAME, ABBREV) VALUES (3, 'North', 'N')");
            Run(Format("INSERT INTO CONFTEAMS (CONFID, TMID) VALUES (3, %lu), (3, %lu)", teamId(homeName),
                       teamId("Third")));
            ASSERT_EQ(out.ExportConfSeasonToDate(path, 3, 0), 1) << LastMessage();
        }
        // Once names replace ids, the re-exported file has the same rows as the first file.
        EXPECT_EQ(Named(ReadFileText(path)), Named(first[kind.name]));
    }
}

TEST_F(PlixSeasonToDate, ATeamWithoutMatchesGivesHeadingsAndNoRows) {
    CPlixImportExportFile file;
    const std::string path = dir.File("none.txt");
    // The third team plays no match, so every match section has a heading and no rows.
    ASSERT_EQ(file.ExportTeamSeasonToDate(path, TTmID(third), 0, 0), 1) << LastMessage();
    EXPECT_TRUE(ui.opened.empty());  // No is the default answer
    const auto named = Named(ReadFileText(path));
    for (const char* table : {"COMPETITIONS", "PERIODS", "PERIODTOTALS", "SEASON", "Opponents.SEASON"}) {
        ASSERT_TRUE(named.count(table)) << table;
        EXPECT_TRUE(named.at(table).empty()) << table;
    }
    // The only TEAMS row is the exported team itself.
    EXPECT_EQ(named.at("TEAMS").size(), 1u);
    // XML from a conference, an unknown team or conference: refused.
    EXPECT_EQ(file.ExportConfSeasonToDate(dir.File("c.xml"), 3, 1), 0);
    EXPECT_EQ(file.ExportTeamSeasonToDate(dir.File("u.txt"), TTmID(99999), 0, 0), 0);
    EXPECT_EQ(file.ExportConfSeasonToDate(dir.File("u2.txt"), 77, 0), 0);
    // A refused export leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("c.xml")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("u.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("u2.txt")));
}

TEST_F(PlixSeasonToDate, RefusesOpponentsRowsThatCannotBePlacedAndWritesNothing) {
    AddMatch(ids.visitorTeam, ids.homeTeam, 3, 21, "2026-10-01");
    CPlixImportExportFile file;
    const std::string path = dir.File("home.txt");
    ASSERT_EQ(file.ExportTeamSeasonToDate(path, home, 0, 1), 1) << LastMessage();
    const std::string text = ReadFileText(path);
    const size_t opp = text.find("{Opponents.SEASON");
    const size_t rowStart = text.find('[', opp);
    const size_t compEnd = text.find('\t', rowStart);
    // The opponents' row's COMPID is its first field, between "[" and the first tab.
    const std::string comp = text.substr(rowStart + 1, compEnd - rowStart - 1);
    // The own side's rows of the match moved to a visitors' player: both
    // teams are then the own side's.
    std::string bothOwn = text;
    {
        const size_t season = bothOwn.find("{SEASON");
        const size_t firstRow = bothOwn.find('[', season);
        const size_t end = bothOwn.find("]\r\n", firstRow);
        std::string line = bothOwn.substr(firstRow, end - firstRow + 1);
        std::vector<std::string> fields;
        std::string f;
        std::istringstream in(line.substr(1, line.size() - 2));
        while (std::getline(in, f, '\t')) fields.push_back(f);
        // Field 2 is PLRID, as the first test checks. Putting the visitors' team player here gives
        // the visitors an own-side row.
        fields[2] = std::to_string(TTmID(ids.visitorTeam).GetTeamPlayer().GetValue());
        std::string moved = "[";
        for (size_t i = 0; i < fields.size(); ++i) moved += (i ? "\t" : "") + fields[i];
        // The whole bracketed line, including "]", is replaced by the rebuilt one.
        bothOwn.replace(firstRow, end - firstRow + 1, moved + "]");
    }
    std::string unknownMatch = text;
    // The opponents' row now names match 999, which has no COMPETITIONS row in the file.
    unknownMatch.replace(rowStart + 1, comp.size(), "999");
    // A snapshot of the season's tables that each refused import must leave unchanged.
    const auto hash = SeasonTablesText(*db);
    const struct {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {{"no team outside the own side", bothOwn, "no team outside the own side"},
                 {"match not in the file", unknownMatch, "not a row of COMPETITIONS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        CPlixImportExportFile in;
        EXPECT_EQ(in.ImportKorvexCompetitionFile(1, c.text), 0);
        ASSERT_EQ(ui.messages.size(), 1u);
        // The single message must give the case's reason and a "line " position.
        EXPECT_NE(ui.messages[0].text.find(c.reason), std::string::npos) << ui.messages[0].text;
        EXPECT_NE(ui.messages[0].text.find("line "), std::string::npos) << ui.messages[0].text;
        EXPECT_EQ(SeasonTablesText(*db), hash);
    }
}

}  // namespace
