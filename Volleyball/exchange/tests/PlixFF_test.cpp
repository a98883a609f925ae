// Fixed-format files: the format list, definitions, and a match exported
// through a layout and imported into another season.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "Korvex/core/testkit/SeasonHash.h"
#include "Platform/KorvexIniFile.h"
#include "Volleyball/exchange/PlixFF.h"
#include "Volleyball/exchange/tests/ExchangeFixture.h"

namespace {

// The sample layout from the test data folder. The round trips use it, and
// RefusedFilesAndStopsLeaveTheSeasonAsItWas edits its text to build broken definitions.
const std::string kSample = std::string(PLIX_EXCHANGE_TEST_DATA) + "/sample.ffc";

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode keeps every byte, zero bytes and non-ASCII ones included, so exported layouts
    // can be compared byte for byte.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    // The bytes are written unchanged, so a test can feed back data with hand-edited fields and
    // the exact definition text it built.
    out << bytes;
}

}  // namespace

class PlixFF : public ExchangeFixture {
protected:
    // Exports one match through the layout at the definition path to the path given; 1 means
    // success and 0 failure, with the reason in LastMessage.
    int Export(const std::string& definition, unsigned long match, const std::string& path) {
        CPlixFF ff(definition);
        return ff.ExportToFile(path, match, "", 0);
    }

    // The rows of a match the sample layout carries, teams and players by name.
    std::map<std::string, std::string> CarriedRows(unsigned long comp, bool withTeamPlayed = false) {
        std::map<std::string, std::string> rows;
        const auto c = static_cast<int64_t>(comp);
        {
            CKorvexStatement st(*db,
                                "SELECT DATE, STARTTIME, ATTENDANCE, CITY, STATE, ARENA, NIGHTGAME, LOCATION, "
                                "COMPTYPEID, ENTRYMODE, STATUS, H_TMID, V_TMID FROM COMPETITIONS WHERE COMPID = ?");
            st.Bind(1, c);
            if (st.Step()) {
                std::string v;
                // Columns 0 to 10, from the date through the status, are joined with "|". The two
                // team ids follow as team keys, so the ids of another season do not matter.
                for (int i = 0; i < 11; ++i) v += st.ColumnText(i) + "|";
                rows["match"] = v + TeamKey(st.ColumnInt(11)) + "|" + TeamKey(st.ColumnInt(12));
            }
        }
        {
            CKorvexStatement st(*db, "SELECT TMID, PERIODNUM, SCORE FROM PERIODS WHERE COMPID = ?");
            st.Bind(1, c);
            while (st.Step()) rows["PERIODS " + TeamKey(st.ColumnInt(0)) + " " + st.ColumnText(1)] = st.ColumnText(2);
        }
        {
            CKorvexStatement st(
                *db,
                "SELECT TMID, PERIODNUM, TEAM_KILLS, TEAM_ERRORS, TEAM_ATTEMPTS FROM PERIODTOTALS WHERE COMPID = ?");
            st.Bind(1, c);
            // Keyed like the scores, and holding the kills, errors and attempts of that team and
            // game.
            while (st.Step())
                rows["PERIODTOTALS " + TeamKey(st.ColumnInt(0)) + " " + st.ColumnText(1)] =
                    st.ColumnText(2) + " " + st.ColumnText(3) + " " + st.ColumnText(4);
        }
        CKorvexStatement st(*db,
                            "SELECT S.PLRID, PERIODNUM, PLAYED, STARTED, K, E, OA, ASSIST, SA, SE, REC, RE, DIG, BS, "
                            "BA, BE, R.NUMBER FROM SEASON S JOIN ROSTERS R USING (PLRID) WHERE COMPID = ?");
        st.Bind(1, c);
        while (st.Step()) {
            const bool teamPlayer = st.ColumnText(16) == "TM";
            std::string v;
            // Columns 2 to 15 are PLAYED through BE; the number at column 16 only marks the team
            // player and is left out of the value.
            for (int i = 2; i < 16; ++i)
                v += (i == 2 && teamPlayer && !withTeamPlayed ? std::string("-") : st.ColumnText(i)) + " ";
            rows["SEASON " + PlayerKey(st.ColumnInt(0)) + " game " + st.ColumnText(1)] = v;
        }
        return rows;
    }

    // Writes a definition file of the given name into the test folder and returns its path;
    // writing the same name again overwrites it.
    std::string DefinitionWith(const std::string& name, const std::string& body) {
        const std::string path = dir.File(name);
        WriteBytes(path, body);
        return path;
    }
};

// The user's definition files by name, then those shipped with the program
// (a user's file takes the place of a shipped one of the same name).
TEST_F(PlixFF, FormatListPutsTheBuiltInFormatsFirstAndDefinitionFilesByName) {
    // The user's folder and a shipped folder; shipped beta.ffc has the same name as a user file,
    // so it must not be listed twice.
    const auto folder = dir.Path() / "formats", shipped = dir.Path() / "share" / "formats";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(shipped);
    // notes.txt does not match the filter and must be left out; Alpha.FFC checks that the
    // extension and the name order are compared without regard to case.
    for (const char* f : {"zeta.ffc", "Alpha.FFC", "beta.ffc", "notes.txt"}) WriteBytes((folder / f).string(), "");
    for (const char* f : {"beta.ffc", "Layout.ffc"}) WriteBytes((shipped / f).string(), "");
    // A folder named like a definition file must not be listed as a format.
    std::filesystem::create_directories(folder / "dir.ffc");
    CPlixFFFactory factory;
    factory.SetDefinitionFolder(folder.string());
    factory.SetShippedDefinitionFolder(shipped.string());
    struct {
        std::string filter;
        std::vector<std::string> names;
    } cases[] = {
        {"*.ffc", {"Korvex", "KX XML", "MaxPreps", "Korvex Pbp", "Alpha", "beta", "zeta", "Layout"}},
        {"*.ros", {"Korvex"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        ASSERT_EQ(factory.CreateFileFormats(c.filter), static_cast<int>(c.names.size()));
        for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(factory.GetFormat(i)->GetFormatName(), c.names[i]);
    }
    // The list is rebuilt with the .ffc filter so the indexes below refer to the longer list.
    factory.CreateFileFormats("*.ffc");
    EXPECT_EQ(factory.GetFormat(0)->GetFileExtension(), "txt");
    EXPECT_EQ(factory.GetFormat(3)->GetFileExtension(), "pbx");
    EXPECT_EQ(factory.GetFormat(4)->GetDefinitionPath(), (folder / "Alpha.FFC").string());
    // Index 5 is beta from the user's folder: the user's file takes the place of the shipped one
    // of that name.
    EXPECT_EQ(factory.GetFormat(5)->GetDefinitionPath(), (folder / "beta.ffc").string());
    EXPECT_EQ(factory.GetFormat(7)->GetDefinitionPath(), (shipped / "Layout.ffc").string());
    EXPECT_TRUE(factory.GetFormat(4)->IsDefinitionFormat());
    // Only formats that come from a definition file report one; built-in ones do not.
    EXPECT_FALSE(factory.GetFormat(0)->IsDefinitionFormat());
}

TEST_F(PlixFF, MatchesOfBothEntryModesRoundTripIntoAnotherSeason) {
    struct {
        int mode, games;
        const char* location;
        int night, compType;
    } cases[] = {{0, 3, "N", 1, 3}, {1, 3, "H", 0, 2}, {1, 5, "N", 0, 3}};
    std::vector<std::map<std::string, std::string>> originals;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const unsigned long comp = AddBoxScoreMatch(cases[i].mode, cases[i].games, 7 + static_cast<uint32_t>(i));
        Run(Format("UPDATE COMPETITIONS SET LOCATION = '%s', NIGHTGAME = %d, COMPTYPEID = %d WHERE COMPID = %lu",
                   cases[i].location, cases[i].night, cases[i].compType, comp));
        // Negative counters (corrections by the statistician) come back as they were.
        Run(Format("UPDATE SEASON SET DIG = -3, BE = -300 WHERE COMPID = %lu AND PLRID = %lu", comp, h[0].GetValue()));
        // Only the mode-0 match gets a negative attack total.
        if (cases[i].mode == 0) Run(Format("UPDATE PERIODTOTALS SET TEAM_ERRORS = -2 WHERE COMPID = %lu", comp));
        ASSERT_EQ(Export(kSample, comp, dir.File("m" + std::to_string(i) + ".dat")), 1) << LastMessage();
        originals.push_back(CarriedRows(comp));
    }
    SwitchSeason("Other");
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // Four add-new answers cover the two team questions, which only the first import asks.
        ui.resolutions.assign(4, {CKorvexDlgResolveImport::eAddNew});
        CPlixFF ff(kSample);
        ASSERT_EQ(ff.ImportFromFile(dir.File("m" + std::to_string(i) + ".dat"), "Other"), 1)
            << LastMessage() << (ui.exceptions.empty() ? "" : ui.exceptions.back());
        ASSERT_GT(ff.m_nImportedCompId, 0);
        const auto comp = static_cast<unsigned long>(ff.m_nImportedCompId);
        EXPECT_EQ(DiffSnapshots(originals[i], CarriedRows(comp)), "");
        // The match counts once for each team player: the game-1 row gets the games played.
        CKorvexStatement st(*db,
                            "SELECT PERIODNUM, PLAYED FROM SEASON JOIN ROSTERS USING (PLRID) WHERE COMPID = ? AND "
                            "NUMBER = 'TM' ORDER BY TMID, PERIODNUM");
        st.Bind(1, static_cast<int64_t>(comp));
        int rows = 0;
        while (st.Step()) {
            ++rows;
            // The games played of a team player go only on the row of game 1, and are the match's
            // game count; every other game row holds 0.
            EXPECT_EQ(st.ColumnInt(1), st.ColumnInt(0) == 1 ? cases[i].games : 0) << "game " << st.ColumnInt(0);
        }
        // Both teams have team players: mode 0 gives one row per team, mode 1 one row per team per
        // game, so 3 games make 6 rows.
        EXPECT_EQ(rows, 2 * (cases[i].mode == 0 ? 1 : cases[i].games));
        // The layout carries no game count: the match's is the games with a
        // score, as the exported match had it (else the season's match-high
        // lists, which leave out a match of no games, would never show it).
        EXPECT_EQ(Scalar(Format("SELECT NUMPERIODS FROM COMPETITIONS WHERE COMPID = %lu", comp)), cases[i].games);
    }
    // The teams were asked about once; the players of later matches are known.
    EXPECT_EQ(ui.choices.size(), 2u);
}

// Fixed offsets: a 6-byte header, 18 bytes of date and time, 4 of attendance and 60 of place give
// 88, so the flags byte is at 88 and END at 89.
TEST_F(PlixFF, ExportedBytesFollowTheLayout) {
    const unsigned long comp = AddBoxScoreMatch(0, 5, 3);
    Run(Format("UPDATE COMPETITIONS SET LOCATION = 'N', NIGHTGAME = 1, COMPTYPEID = 3 WHERE COMPID = %lu", comp));
    const std::string path = dir.File("m.dat");
    ASSERT_EQ(Export(kSample, comp, path), 1) << LastMessage();
    const std::string bytes = ReadBytes(path);
    // Header "PLXFF" padded with a zero byte, then the US date and the time.
    EXPECT_EQ(bytes.substr(0, 6), std::string("PLXFF\0", 6));
    EXPECT_EQ(bytes.substr(6, 18), "10/03/202618:30:00");
    // After attendance (4) and the place (60): the game flags byte, 16 + 1 + 2 + 4.
    EXPECT_EQ(static_cast<uint8_t>(bytes[6 + 18 + 4 + 60]), 23);
    EXPECT_EQ(bytes.substr(6 + 18 + 4 + 60 + 1, 3), "END");
    // The visitors' section: "VT", their names, then six games (five and one
    // empty), each a "P" header once and two bytes.
    const size_t vt = 6 + 18 + 4 + 60 + 1 + 3;
    EXPECT_EQ(bytes.substr(vt, 2), "VT");
    EXPECT_EQ(bytes[vt + 2 + 70], 'P');
    // The "P" header at vt + 72, then five games of two bytes, so the sixth, empty game starts at
    // vt + 83 and holds two zero bytes.
    const size_t game6 = vt + 2 + 70 + 1 + 5 * 2;
    EXPECT_EQ(bytes.substr(game6, 2), std::string("\0\0", 2));
    // After six attack totals (three numbers each), the games the side won;
    // the home side's section follows the visitors' tail byte.
    const size_t section = 2 + 70 + 1 + 6 * 2 + 6 * 6 + 1 + 1;
    for (int side = 0; side < 2; ++side) {
        CKorvexStatement st(*db,
                            "SELECT COUNT(*) FROM PERIODS s JOIN PERIODS o ON o.COMPID = s.COMPID AND o.PERIODNUM = "
                            "s.PERIODNUM AND o.TMID <> s.TMID WHERE s.COMPID = ? AND s.TMID = ? AND s.SCORE > o.SCORE");
        st.Bind(1, static_cast<int64_t>(comp)).Bind(2, static_cast<int64_t>(side ? ids.homeTeam : ids.visitorTeam));
        ASSERT_TRUE(st.Step());
        // The games-won byte sits just before each section's tail byte, at section - 2 from the
        // section's start.
        EXPECT_EQ(static_cast<int>(bytes[vt + side * section + section - 2]), st.ColumnInt(0)) << "side " << side;
    }
}

TEST_F(PlixFF, GameFlagsByteForEveryCombination) {
    const std::string def =
        DefinitionWith("flags.ffc",
                       "[Item 0000]\nnItemNum=4\n[ITEM 0001]\nsItem=2 1\n[ITEM 0002]\nsItem=4 1 6 1\n"
                       "[ITEM 0003]\nsItem=7 1 0 1 1 0\nnEXPFUN=1\nEXPFUN1=SETLEAGUE_NEUTRAL_NIGHT\n");
    // All eight combinations of location, night and type go through the same match; each export
    // overwrites f.dat.
    for (const char* location : {"H", "N"})
        for (int night : {0, 1})
            for (int type : {2, 3}) {
                SCOPED_TRACE(Format("%s %d %d", location, night, type));
                Run(Format(
                    "UPDATE COMPETITIONS SET LOCATION = '%s', NIGHTGAME = %d, COMPTYPEID = %d WHERE COMPID = %lu",
                    location, night, type, ids.compId));
                ASSERT_EQ(Export(def, ids.compId, dir.File("f.dat")), 1) << LastMessage();
                const std::string bytes = ReadBytes(dir.File("f.dat"));
                ASSERT_EQ(bytes.size(), 1u);
                EXPECT_EQ(static_cast<uint8_t>(bytes[0]),
                          16 + (std::string(location) != "H" ? 2 : 0) + (night ? 4 : 0) + (type == 3 ? 1 : 0));
            }
}

TEST_F(PlixFF, NumbersAreTwosComplementLittleEndian) {
    struct {
        int64_t value;
        int length;
        std::string bytes;
    } cases[] = {{0, 2, std::string("\0\0", 2)},
                 {1, 1, "\x01"},
                 {-1, 2, "\xff\xff"},
                 {-300, 2, "\xd4\xfe"},
                 {258, 2, "\x02\x01"},
                 {-2147483647 - 1, 4, std::string("\0\0\0\x80", 4)},
                 {2147483647, 4, "\xff\xff\xff\x7f"},
                 {-2, 1, "\xfe"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string out;
        // The number is written in the given number of bytes, low byte first: 258 is 0x0102, so it
        // is written as 02 then 01. Reading the written bytes back gives the value, sign included.
        CKorvexFFItem::FieldWrite(out, c.value, c.length);
        EXPECT_EQ(out, c.bytes);
        EXPECT_EQ(CKorvexFFItem::FieldReadNumber(out), c.value);
    }
}

TEST_F(PlixFF, RecordCountsFollowTheTotalGames) {
    struct {
        int total, imp, exp;
    } cases[] = {{0, 0, 2}, {1, 1, 2}, {2, 2, 2}, {3, 3, 4}, {4, 4, 4},
                 {5, 5, 6}, {6, 6, 6}, {7, 7, 8}, {8, 8, 8}, {9, 9, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        const std::string def = DefinitionWith(
            "counts.ffc", Format("[Item 0000]\nnItemNum=4\nnTotalPeriodNum=%d\n[ITEM 0001]\nsItem=2 1\n"
                                 "[ITEM 0002]\nsItem=4 1 7 1\nnRecNum=0\n[ITEM 0003]\nsItem=4 1 7 2\nnRecNum=3\n",
                                 c.total));
        for (const char* mode : {"IMP", "EXP"}) {
            CPlixFF ff(def);
            // The definition has to be read before SetRecordCounts can adjust its items.
            ASSERT_EQ(ff.ReadDefinitionFile(0, ""), 1) << LastMessage();
            ff.SetRecordCounts(mode);
            EXPECT_EQ(ff.GetItems()[2]->GetRecNum(), std::string(mode) == "IMP" ? c.imp : c.exp) << mode;
            // Item 3's record count of 3 is kept as the definition sets it under both modes.
            EXPECT_EQ(ff.GetItems()[3]->GetRecNum(), 3);
        }
    }
}

TEST_F(PlixFF, StartersKeepTheirPositionAndOthersExportNone) {
    // h[0] has no position and h[1], h[2] have position S, so position alone cannot decide the
    // output.
    Run(Format("UPDATE ROSTERS SET POSITION = '' WHERE PLRID = %lu", h[0].GetValue()));
    Run(Format("UPDATE ROSTERS SET POSITION = 'S' WHERE PLRID IN (%lu, %lu)", h[1].GetValue(), h[2].GetValue()));
    const unsigned long low = std::min({h[0].GetValue(), h[1].GetValue(), h[2].GetValue()});
    const unsigned long high = std::max({h[0].GetValue(), h[1].GetValue(), h[2].GetValue()});
    const std::string players =
        Format("QTABLE1=ROSTERS\nQWHERE1=PLRID >= %lu;PLRID <= %lu\nQORDER1=PLRID\n", low, high);
    const std::string def = DefinitionWith(
        "pos.ffc", "[Item 0000]\nnItemNum=5\n[ITEM 0001]\nsItem=2 1\nnRepNum=0\nnEXPFUN=1\nEXPFUN1=SETRECORDSET\n" +
                       players + "[ITEM 0002]\nsItem=3 1\nnLength=1\nnDataType=0\nnEXPFUN=1\nEXPFUN1=SETRECORDSET\n" +
                       players +
                       "[ITEM 0003]\nsItem=4 1 1 1\nnEXPFUN=1\nEXPFUN1=SETRECORDSET\nQTABLE1=ROSTERS\nQWHERE1=PLRID = "
                       "@PLRID\n[ITEM 0004]\nsItem=6 1 1 1 2 0\nsTable=ROSTERS\nsColumns=POSITION\n");
    // h[0] and h[1] started the match; h[2] did not.
    Run(
        Format("INSERT INTO SEASON (COMPID, PLRID, PERIODNUM, STARTED) VALUES (%lu, %lu, 1, 1), (%lu, %lu, 1, 1), "
               "(%lu, %lu, 1, 0)",
               ids.compId, h[0].GetValue(), ids.compId, h[1].GetValue(), ids.compId, h[2].GetValue()));
    ASSERT_EQ(Export(def, ids.compId, dir.File("p.dat")), 1) << LastMessage();
    std::map<unsigned long, std::string> expected = {
        {h[0].GetValue(), "F "}, {h[1].GetValue(), "S "}, {h[2].GetValue(), "  "}};
    // Item 2 writes the repeat count in one byte, here 3 for the three players.
    std::string want = "\x03";  // the repeat count
    for (const auto& [id, text] : expected) want += text;
    EXPECT_EQ(ReadBytes(dir.File("p.dat")), want);
}

TEST_F(PlixFF, AQueryOfThreeRowsInARecordOfSixWritesThreeEmptyInstances) {
    // A section with a repeat count of zero reads and writes no group.
    const std::string def = DefinitionWith(
        "rows.ffc",
        "[Item 0000]\nnItemNum=7\n[ITEM 0001]\nsItem=2 1\nnTailLen=1\nsTail=X\n[ITEM 0002]\nsItem=4 1 7 1\nnRecNum=6\n"
        "nEXPFUN=1\nEXPFUN1=SETRECORDSET\nQTABLE1=PERIODS\nQWHERE1=COMPID = #MATCH;TMID = #HOME\nQORDER1=PERIODNUM\n"
        "[ITEM 0003]\nsItem=6 1 0 1 1 0\nsTable=PERIODS\nsColumns=SCORE\n"
        "[ITEM 0004]\nsItem=2 2\nnRepNum=0\nnEXPFUN=1\nEXPFUN1=SETRECORDSET\nQTABLE1=ROSTERS\nQWHERE1=TMID = 0\n"
        "[ITEM 0005]\nsItem=3 "
        "2\nnLength=1\nnDataType=0\nnEXPFUN=1\nEXPFUN1=SETRECORDSET\nQTABLE1=ROSTERS\nQWHERE1=TMID = 0\n"
        "[ITEM 0006]\nsItem=4 2 0 2\n");
    // Scores 20 + g for games 1 to 3 give 21, 22 and 23.
    for (int g = 1; g <= 3; ++g)
        Run(Format("INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (%lu, %lu, %d, %d)", ids.compId,
                   ids.homeTeam, g, 20 + g));
    ASSERT_EQ(Export(def, ids.compId, dir.File("r.dat")), 1) << LastMessage();
    // 0x15, 0x16 and 0x17 are 21, 22 and 23; three zero bytes fill the empty instances; then the
    // tail "X" and the zero count of section 2.
    EXPECT_EQ(ReadBytes(dir.File("r.dat")), std::string("\x15\x16\x17\0\0\0X\0", 8));
}

// A definition read before is not parsed again, but one changed on disk is,
// even when rewritten in place with the same size; and an export leaves no
// transaction behind that would keep the next action from writing.
TEST_F(PlixFF, AChangedDefinitionIsReadAgainAndAnExportLeavesTheSeasonWritable) {
    const char* layout =
        "[Item 0000]\nnItemNum=4\n[ITEM 0001]\nsItem=2 1\n[ITEM 0002]\nsItem=4 1 6 1\nnEXPFUN=1\n"
        "EXPFUN1=SETRECORDSET\nQTABLE1=COMPETITIONS\nQWHERE1=COMPID = #MATCH\n[ITEM 0003]\nsItem=6 1 1 1 %d 0\n"
        "sTable=COMPETITIONS\nsColumns=CITY\n";
    Run(Format("UPDATE COMPETITIONS SET CITY = 'Fernholdt' WHERE COMPID = %lu", ids.compId));
    const std::string def = DefinitionWith("city.ffc", Format(layout, 4));
    std::vector<std::string> files;
    for (int length : {4, 4, 6, 8}) {
        // Writing over the file in place keeps its size, so only a change in its content can
        // trigger the reparse.
        WriteBytes(def, Format(layout, length));  // in place, and always the same size
        ASSERT_EQ(Export(def, ids.compId, dir.File("c.dat")), 1) << LastMessage();
        files.push_back(ReadBytes(dir.File("c.dat")));
        // An export must commit or roll back what it opened; autocommit set means no transaction
        // is left open.
        EXPECT_TRUE(sqlite3_get_autocommit(db->Handle())) << "a transaction was left open";
        // A write right after each export fails if the export left the season locked.
        Run(Format("UPDATE COMPETITIONS SET ATTENDANCE = %d WHERE COMPID = %lu", length, ids.compId));
    }
    // The city is cut to the field's length each time. The second run with an unchanged length of
    // 4 shows that reusing the parse gives the same bytes.
    EXPECT_EQ(files, (std::vector<std::string>{"Fern", "Fern", "Fernho", "Fernhold"}));
}

TEST_F(PlixFF, DefinitionsWithoutItemsExportNothingAndImportNothing) {
    for (int count : {0, 1}) {
        SCOPED_TRACE(count);
        // Counts of 0 and 1 both leave the definition with no item after the header.
        const std::string def = DefinitionWith("empty.ffc", Format("[Item 0000]\nnItemNum=%d\n", count));
        // The export succeeds and writes an empty file.
        ASSERT_EQ(Export(def, ids.compId, dir.File("e.dat")), 1) << LastMessage();
        EXPECT_EQ(ReadBytes(dir.File("e.dat")), "");
        const auto before = SeasonTablesText(*db);
        CPlixFF ff(def);
        EXPECT_EQ(ff.ImportFromFile(dir.File("e.dat"), ""), 0);
        // The import of the empty file fails, saying that no visiting team was found, and the
        // tables stay unchanged.
        EXPECT_NE(LastMessage().find("no team of the visitors"), std::string::npos) << LastMessage();
        EXPECT_EQ(SeasonTablesText(*db), before);
    }
}

// Every refused definition or data file, and every stop at a question,
// leaves the season as it was and names what is wrong.
TEST_F(PlixFF, RefusedFilesAndStopsLeaveTheSeasonAsItWas) {
    const unsigned long comp = AddBoxScoreMatch(1, 3, 11);
    const std::string good = dir.File("good.dat");
    ASSERT_EQ(Export(kSample, comp, good), 1) << LastMessage();
    const std::string data = ReadBytes(good);
    const std::string sample = ReadBytes(kSample);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = sample;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // Each broken definition changes the first match of one piece of the sample text; a piece
        // not found fails the test.
        return t.replace(at, from.size(), to);
    };
    struct SCase {
        const char* name;
        std::string definition, data;
        // Each case queues its own team resolutions and retyped-text answers; a nullopt answer
        // leaves the prompt without a retyped value.
        std::deque<CScriptedUIService::Resolution> resolutions;
        std::deque<std::optional<std::string>> prompts;
        const char* message;
    };
    std::string badDate = data, badTime = data;
    // Bytes 6 to 15 are the date field and 16 to 23 the time field, so each replacement breaks
    // just one of them.
    badDate.replace(6, 10, "31/31/2026");
    badTime.replace(16, 8, "25:99:00");
    std::string hugeCount = data;
    const std::vector<SCase> cases = {
        {"missing data file", sample, "", {}, {}, "cannot be read"},
        {"named pipe in the file's place", sample, "", {}, {}, "cannot be read"},
        {"data ends inside a section", sample, data.substr(0, data.size() - 7), {}, {}, "ends at byte"},
        {"data ends in the match", sample, data.substr(0, 20), {}, {}, "ends at byte 20"},
        {"unknown table", replaced("sTable=PERIODS", "sTable=PERIODZ"), data, {}, {}, "unknown table \"PERIODZ\""},
        {"unknown column", replaced("sColumns=SCORE", "sColumns=SCOOR"), data, {}, {}, "unknown column \"SCOOR\""},
        {"field too long", replaced("sItem=6 1 1 1 60 0", "sItem=6 1 1 1 300 0"), data, {}, {}, "length 300"},
        {"number too long", replaced("sItem=6 1 0 1 4 0", "sItem=6 1 0 1 5 0"), data, {}, {}, "5 bytes"},
        {"unknown table type", replaced("sItem=4 1 6 1", "sItem=4 1 9 1"), data, {}, {}, "table type 9"},
        {"three tokens",
         replaced("sItem=4 1 6 1", "sItem=4 1 6"),
         data,
         {},
         {},
         "A item with wrong number field: ITEM 0002"},
        {"missing item", replaced("sItem=4 1 6 1", "sNothing=1"), data, {}, {}, "Unable to find the item: ITEM 0002"},
        {"unknown operator", replaced("COMPID = #MATCH", "COMPID LIKE #MATCH"), data, {}, {}, "unknown operator"},
        {"SQL in a value", replaced("COMPID = #MATCH", "COMPID = 1;DROP"), data, {}, {}, "not COLUMN OP VALUE"},
        {"SETPLRID alone", replaced("IMPFUN3=GETPLRID", "IMPFUN3=NOTHING"), data, {{1}, {1}}, {}, "has no GETPLRID"},
        {"function word missing",
         replaced("IMPFUN3=GETPLRID\n", ""),
         data,
         {{1}, {1}},
         {},
         "Unable to find the funciton item: IMPFUN3"},
        {"text for a number column",
         [&] {
             // The kills of the players' totals and game rows read as text.
             std::string t = sample;
             for (const char* record : {"11", "12"}) {
                 const std::string from = std::string("sItem=6 4 0 ") + record + " 2 0\nsTable=SEASON\nsColumns=K\n";
                 const size_t at = t.find(from);
                 EXPECT_NE(at, std::string::npos) << from;
                 t.replace(at, from.size(), std::string("sItem=6 4 1 ") + record + " 2 0\nsTable=SEASON\nsColumns=K\n");
             }
             return t;
         }(),
         data,
         {{1}, {1}},
         {},
         "of SEASON.K does not fit its column"},
        {"SETPLAYED alone", replaced("IMPFUN1=GETPLAYED", "IMPFUN1=NOTHING"), data, {{1}, {1}}, {}, "has no GETPLAYED"},
        {"repeat count beyond the file",
         sample,
         [&] {
             // The visitors' players' count: the two bytes after the home section's tail.
             std::string d = data;
             // The two bytes after the first 0xff that follows "HT" are set to 0xff and 0x7f, so
             // the count reads 32767 groups, far more than the data holds.
             const size_t at = d.find('\xff', d.find("HT")) + 1;
             d[at] = '\xff';
             d[at + 1] = '\x7f';
             return d;
         }(),
         {},
         {},
         "exceeds the file"},
        {"stop at the first team", sample, data, {{0}}, {}, ""},
        {"team question closed", sample, data, {}, {}, ""},
        {"stop at the second team", sample, data, {{1}, {0}}, {}, ""},
        {"date not retyped", sample, badDate, {}, {std::nullopt}, "was not retyped"},
        {"time not retyped", sample, badTime, {}, {std::string("99"), std::nullopt}, "was not retyped"},
    };
    SwitchSeason("Other");
    // The Other season holds a team that the file does not name.
    Run("INSERT INTO TEAMS (LOCATION, NICKNAME, ABBREV) VALUES ('Some', 'Team', 'ST')");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string def = DefinitionWith("case.ffc", c.definition);
        const std::string path = dir.File("case.dat");
        // The data file is removed first, so the missing-file case finds nothing and mkfifo does
        // not fail on an existing file.
        std::filesystem::remove(path);
        if (std::string(c.name) == "named pipe in the file's place")
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);  // nothing ever writes to it
        else if (std::string(c.name) != "missing data file")
            WriteBytes(path, c.data);
        ui.messages.clear();
        ui.resolutions = c.resolutions;
        ui.promptAnswers = c.prompts;
        const auto before = SeasonTablesText(*db);
        CPlixFF ff(def);
        EXPECT_EQ(ff.ImportFromFile(path, ""), 0);
        // Each refusal or stop must leave every season table as it was before the call.
        EXPECT_EQ(SeasonTablesText(*db), before);
        if (*c.message) {
            EXPECT_NE(LastMessage().find(c.message), std::string::npos) << LastMessage();
        }
        // Every queued answer must have been asked for: the import reached the question each case
        // set up.
        EXPECT_TRUE(ui.promptAnswers.empty());
    }
    // The good file imports, after the same questions.
    ui.resolutions.assign(2, {CKorvexDlgResolveImport::eAddNew});
    CPlixFF ff(kSample);
    // The unchanged data file imports with two add-new answers, which shows the refusals above
    // came from the edits.
    EXPECT_EQ(ff.ImportFromFile(good, ""), 1) << LastMessage();
}

TEST_F(PlixFF, RetypedDatesAndTimesAreStoredAsTyped) {
    const unsigned long comp = AddBoxScoreMatch(0, 3, 5);
    const std::string path = dir.File("m.dat");
    ASSERT_EQ(Export(kSample, comp, path), 1) << LastMessage();
    std::string data = ReadBytes(path);
    // The date in ISO form is accepted without a prompt; only the broken time is asked about
    // again.
    data.replace(6, 10, "2026-11-04");  // ISO is read as it stands
    data.replace(16, 8, "7:15 PMx");
    WriteBytes(path, data);
    // The first retyped time is refused and asked again; the second is accepted.
    ui.promptAnswers = {std::string("nonsense"), std::string("19:20")};
    ui.resolutions.assign(2, {CKorvexDlgResolveImport::eAddNew});
    CPlixFF ff(kSample);
    ASSERT_EQ(ff.ImportFromFile(path, ""), 1) << LastMessage();
    CKorvexStatement st(*db, "SELECT DATE, STARTTIME FROM COMPETITIONS WHERE COMPID = ?");
    st.Bind(1, static_cast<int64_t>(ff.m_nImportedCompId));
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnText(0), "2026-11-04");
    // The accepted retyped time is stored with seconds added.
    EXPECT_EQ(st.ColumnText(1), "19:20:00");
    // Exactly two prompts, both for the time.
    EXPECT_EQ(ui.prompts.size(), 2u);
}

// A 0-0 game between played games (25-20, 25-22, 0-0, 25-23) stays, scores
// and statistics, as a game played 0-0; only the 0-0 games after the last
// game with a score go. The team players' games played count the games with
// a score.
TEST_F(PlixFF, AScorelessGameBetweenPlayedGamesIsKept) {
    const unsigned long comp = AddBoxScoreMatch(1, 5, 23);
    // Games 3 and 5 of five become 0-0; game 5 is the last, so it is trailing.
    Run(Format("UPDATE PERIODS SET SCORE = 0 WHERE COMPID = %lu AND PERIODNUM IN (3, 5)", comp));
    auto expected = CarriedRows(comp);
    // Every key ending in " 5" is dropped from the expected rows, because the import drops the
    // trailing 0-0 game; game 3 stays.
    for (auto it = expected.begin(); it != expected.end();)
        it = it->first.size() > 2 && (it->first.compare(it->first.size() - 2, 2, " 5") == 0) ? expected.erase(it)
                                                                                             : std::next(it);
    const std::string path = dir.File("m.dat");
    ASSERT_EQ(Export(kSample, comp, path), 1) << LastMessage();
    SwitchSeason("Other");
    ui.resolutions.assign(2, {CKorvexDlgResolveImport::eAddNew});
    CPlixFF ff(kSample);
    ASSERT_EQ(ff.ImportFromFile(path, ""), 1) << LastMessage();
    const auto c = static_cast<unsigned long>(ff.m_nImportedCompId);
    EXPECT_EQ(DiffSnapshots(expected, CarriedRows(c)), "");
    EXPECT_EQ(Scalar(Format("SELECT SUM(PLAYED) FROM SEASON JOIN ROSTERS USING (PLRID) WHERE COMPID = %lu AND "
                            "NUMBER = 'TM'",
                            c)),
              2 * 3);
    // The games with a score, as a match reopened would count them.
    EXPECT_EQ(Scalar(Format("SELECT NUMPERIODS FROM COMPETITIONS WHERE COMPID = %lu", c)), 3);
}

// Games of a 0-0 score and games past the fifth do not count for the team
// players' PLAYED; their rows go; a file's "Team" player is the team player.
TEST_F(PlixFF, PlayedGamesAndTheFilesTeamPlayer) {
    // The layout's games are positions: game 5 ends 0-0 and a sixth row follows.
    const unsigned long comp = AddBoxScoreMatch(1, 5, 21);
    Run(Format("UPDATE PERIODS SET SCORE = 0 WHERE COMPID = %lu AND PERIODNUM = 5", comp));
    // The sixth game exists only for the home team, beyond the five games the layout can carry.
    Run(Format("INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (%lu, %lu, 6, 25)", comp, ids.homeTeam));
    Run(Format("UPDATE ROSTERS SET FIRSTNAME = 'Team', NUMBER = '99' WHERE PLRID = %lu",
               home.GetTeamPlayer().GetValue()));
    // Negative receptions are stored as 0; other values as they are.
    Run(Format("UPDATE SEASON SET REC = CASE WHEN PLRID = %lu THEN -4 ELSE 2 END WHERE COMPID = %lu", h[0].GetValue(),
               comp));
    const std::string path = dir.File("m.dat");
    ASSERT_EQ(Export(kSample, comp, path), 1) << LastMessage();
    SwitchSeason("Other");
    ui.resolutions.assign(2, {CKorvexDlgResolveImport::eAddNew});
    CPlixFF ff(kSample);
    ASSERT_EQ(ff.ImportFromFile(path, ""), 1) << LastMessage();
    const auto c = static_cast<int64_t>(ff.m_nImportedCompId);
    // Games 1 to 4 remain: game 5 ends 0-0 after the last scored game, and game 6 lies past the
    // fifth.
    EXPECT_EQ(Scalar(Format("SELECT MAX(PERIODNUM) FROM PERIODS WHERE COMPID = %lld", static_cast<long long>(c))), 4);
    EXPECT_EQ(Scalar(Format("SELECT MAX(PERIODNUM) FROM SEASON WHERE COMPID = %lld", static_cast<long long>(c))), 4);
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM SEASON WHERE COMPID = %lld AND REC < 0", static_cast<long long>(c))),
              0);
    // Only h[0] has a reception count of 0.
    EXPECT_EQ(Scalar(Format("SELECT COUNT(DISTINCT PLRID) FROM SEASON WHERE COMPID = %lld AND REC = 0",
                            static_cast<long long>(c))),
              1);
    EXPECT_EQ(Scalar(Format("SELECT MAX(REC) FROM SEASON WHERE COMPID = %lld", static_cast<long long>(c))), 2);
    // Each new team has one team player ("TM", "TEAM"), and the file's
    // "Team" row landed on it with the match counted on game 1: 4 games.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE LASTNAME = 'TEAM'"), 2);
    // No player named Team is left over: the file's Team row was placed on the new team's own team
    // player.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE FIRSTNAME = 'Team'"), 0);
    EXPECT_EQ(Scalar(Format("SELECT SUM(PLAYED) FROM SEASON JOIN ROSTERS USING (PLRID) WHERE COMPID = %lld AND "
                            "NUMBER = 'TM' AND PERIODNUM = 1",
                            static_cast<long long>(c))),
              8);
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM SEASON JOIN ROSTERS USING (PLRID) WHERE COMPID = %lld AND "
                            "NUMBER = 'TM'",
                            static_cast<long long>(c))),
              8);
}

// A match of match totals whose games' attack totals were never entered (no
// rows, or rows left at 0) comes back with its players' figures and as a
// match of match totals, where it came back as a match of games with
// nothing; a match of games that holds no figure at all stays one.
TEST_F(PlixFF, MatchTotalsWithoutTheGamesAttackTotalsKeepTheirFigures) {
    struct {
        const char* what;
        int mode;
        const char* change;
    } cases[] = {{"no attack totals", 0, "DELETE FROM PERIODTOTALS WHERE COMPID = %lu"},
                 {"attack totals of 0", 0,
                  "UPDATE PERIODTOTALS SET TEAM_KILLS = 0, TEAM_ERRORS = 0, TEAM_ATTEMPTS = 0 WHERE COMPID = %lu"},
                 {"games without figures", 1,
                  "UPDATE SEASON SET K = 0, E = 0, OA = 0, ASSIST = 0, SA = 0, SE = 0, REC = 0, RE = 0, DIG = 0, BS = "
                  "0, BA = 0, BE = 0 WHERE COMPID = %lu"}};
    // What the imported match must hold: the rows as exported, but the
    // attack totals, which the import writes as 0 for every game played.
    auto carried = [this](unsigned long comp) {
        auto rows = CarriedRows(comp);
        // The attack-total rows are left out of both sides of the comparison.
        std::erase_if(rows, [](const auto& row) { return row.first.rfind("PERIODTOTALS ", 0) == 0; });
        return rows;
    };
    std::vector<std::map<std::string, std::string>> originals;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const unsigned long comp = AddBoxScoreMatch(cases[i].mode, 3, 41 + static_cast<uint32_t>(i));
        Run(Format(cases[i].change, comp));
        ASSERT_EQ(Export(kSample, comp, dir.File("t" + std::to_string(i) + ".dat")), 1) << LastMessage();
        originals.push_back(carried(comp));
    }
    SwitchSeason("Other");
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        ui.resolutions.assign(4, {CKorvexDlgResolveImport::eAddNew});
        CPlixFF ff(kSample);
        ASSERT_EQ(ff.ImportFromFile(dir.File("t" + std::to_string(i) + ".dat"), "Other"), 1) << LastMessage();
        const auto comp = static_cast<unsigned long>(ff.m_nImportedCompId);
        EXPECT_EQ(DiffSnapshots(originals[i], carried(comp)), "");
        // Each match comes back with the entry mode it was exported with.
        EXPECT_EQ(Scalar(Format("SELECT ENTRYMODE FROM COMPETITIONS WHERE COMPID = %lu", comp)), cases[i].mode);
    }
}
