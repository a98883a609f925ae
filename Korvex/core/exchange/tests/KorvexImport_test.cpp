/*
 * Tests the competition-file import against a sample season fixture: each test feeds tab-separated
 * text, or a changed copy of it, to the import and then checks what the scripted UI was asked and
 * what the season's tables hold. The fixture's ui object answers in order: resolutions answer the
 * team and player questions, promptAnswers answer typed prompts, and answers answer message boxes.
 * The questions, prompts, messages and exceptions it records are what the tests assert on. Tests
 * that expect a refusal take SeasonTablesText before and after, so any partial write would show as
 * a difference. Parameterized suites cover stopping at each question and each kind of malformed
 * file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Korvex/core/exchange/KorvexDlgResolveImport.h"
#include "Korvex/core/exchange/KorvexImportExportFile.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Korvex/core/testkit/SeasonHash.h"

namespace {

// A match of the sample season's home team (matched by name, in other
// letter cases) against a team the season does not know, with a player of
// each kind: the team players, a known player, a player the season lacks,
// and a player of the new team.
const char* const kText =
    "KORVEX\tCOMPETITION\t1\r\n"
    "{TEAMS\tTMID\tLOCATION\tNICKNAME\tABBREV\tTEAMSHORT}\r\n"
    "[7\tharbor city\tHERONS\thch\tHCH]\r\n"
    "[8\tLakeside\tLoons\tLKL\tLakers]\r\n"
    "{ROSTERS\tPLRID\tTMID\tNUMBER\tFIRSTNAME\tLASTNAME\tPLRCODE\tYEAR}\r\n"
    "[70\t7\tTM\t\tTEAM\t\\N\t\\N]\r\n"
    "[71\t7\t1\tmaya\tALVAREZ\t\\N\tSr]\r\n"
    "[72\t7\t99\tNew\tPerson\t\\N\tFr]\r\n"
    "[80\t8\tTM\t\tTEAM\t\\N\t\\N]\r\n"
    "[81\t8\t5\tLia\tLake\tX1\tJr]\r\n"
    "{COMPETITIONS\tCOMPID\tV_TMID\tH_TMID\tDATE\tSTARTTIME\tSTATUS\tENTRYMODE\tTOURNID\tARENA\tNOTES}\r\n"
    "[500\t8\t7\t2026-10-01\t19:00:00\t0\t0\t3\tGym\\tA\t\\N]\r\n"
    "{PERIODS\tCOMPID\tTMID\tPERIODNUM\tSCORE}\r\n"
    "[500\t7\t1\t25][500\t8\t1\t20]\r\n"
    "{PERIODTOTALS\tCOMPID\tTMID\tPERIODNUM\tTEAM_KILLS\tTEAM_ERRORS\tTEAM_ATTEMPTS}\r\n"
    "[500\t7\t1\t10\t3\t20]\r\n"
    "{SEASON\tCOMPID\tPERIODNUM\tPLRID\tPLAYED\tK\tE\tOA}\r\n"
    "[500\t1\t71\t1\t5\t1\t7]\r\n"
    "[500\t1\t72\t1\t1\t0\t2]\r\n"
    "[500\t1\t81\t1\t2\t0\t3]\r\n"
    "[500\t1\t80\t1\t0\t0\t0]\r\n";

// Import returns 1 when the match was written and 0 when it was refused or stopped, which is what
// each test asserts.
class KorvexImport : public SeasonFixture {
protected:
    int Import(const std::string& text) { return file.ImportKorvexCompetitionFile(1, text); }
    std::string Text(const std::string& sql) {
        CKorvexStatement st(*db, sql);
        return st.Step() ? (st.ColumnIsNull(0) ? "<null>" : st.ColumnText(0)) : "<none>";
    }
    int64_t Count(const std::string& sql) { return Scalar(sql); }
    // Gives an empty string when no message was shown, so it can be streamed into any assertion's
    // failure output.
    std::string LastMessage() const { return ui.messages.empty() ? "" : ui.messages.back().text; }

    // gtest builds a new fixture for each test, so m_CompIdArray and m_TeamList hold only what the
    // imports of the current test left.
    CKorvexImportExportFile file;
};

TEST_F(KorvexImport, MatchesTeamsAndPlayersAndWritesTheMatchWithNewIds) {
    const int64_t teamsBefore = Count("SELECT COUNT(*) FROM TEAMS");
    // Only two questions come: team 7 matches the home team by name despite its letter case,
    // player 71 matches a known player, and team 8 is new. Player 72 has no equal, so the first
    // answer adds team 8 and the second adds player 72.
    ui.resolutions = {{CKorvexDlgResolveImport::eAddNew}, {CKorvexDlgResolvePlayer::eAddNew}};
    ASSERT_EQ(Import(kText), 1) << LastMessage();
    // Asked only about the team and the player without an equal.
    ASSERT_EQ(ui.choices.size(), 2u);
    // The team question lists the file team's location, nickname and abbreviation on separate
    // lines.
    EXPECT_NE(ui.choices[0].text.find("Lakeside\nLoons\nLKL"), std::string::npos);
    EXPECT_NE(ui.choices[1].text.find("99 New Person"), std::string::npos);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TEAMS"), teamsBefore + 1);

    const std::string lkl = Text("SELECT TMID FROM TEAMS WHERE ABBREV = 'LKL'");
    // The added team takes its TEAMSHORT from the file, not from its abbreviation.
    EXPECT_EQ(Text("SELECT TEAMSHORT FROM TEAMS WHERE TMID = " + lkl), "Lakers");
    // The new team gets its team player, which the file's team player becomes.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ROSTERS WHERE TMID = " + lkl + " AND NUMBER = 'TM' AND LASTNAME = 'TEAM'"),
              1);
    EXPECT_EQ(Text("SELECT PLRCODE FROM ROSTERS WHERE TMID = " + lkl + " AND LASTNAME = 'Lake'"), "X1");
    const std::string home = std::to_string(ids.homeTeam);
    EXPECT_EQ(Text("SELECT YEAR FROM ROSTERS WHERE TMID = " + home + " AND LASTNAME = 'Person'"), "Fr");
    // "maya ALVAREZ" was matched to the existing player, so no second Alvarez row was added.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ROSTERS WHERE LASTNAME = 'Alvarez'"), 1);

    ASSERT_EQ(file.m_CompIdArray.size(), 1u);
    const std::string comp = std::to_string(file.m_CompIdArray[0]);
    // The file's COMPID 500 is not kept; the match gets a fresh id, distinct from the fixture's
    // own match.
    EXPECT_NE(comp, std::to_string(ids.compId));
    // File team 8 becomes the new team and 7 becomes the home team. TOURNID 3 is written as 0, and
    // the "\t" escape in ARENA becomes a real tab.
    EXPECT_EQ(Text("SELECT V_TMID || '/' || H_TMID || '/' || TOURNID || '/' || ARENA || '/' || DATE FROM "
                   "COMPETITIONS WHERE COMPID = " +
                   comp),
              lkl + "/" + home + "/0/Gym\tA/2026-10-01");
    // A \N value in the file is stored as NULL.
    EXPECT_EQ(Text("SELECT NOTES FROM COMPETITIONS WHERE COMPID = " + comp), "<null>");
    // Each period row's file team id is mapped to the season's team id.
    EXPECT_EQ(Text("SELECT group_concat(TMID || ':' || SCORE) FROM (SELECT * FROM PERIODS WHERE COMPID = " + comp +
                   " ORDER BY TMID)"),
              home + ":25," + lkl + ":20");
    EXPECT_EQ(Text("SELECT TMID || ':' || TEAM_ATTEMPTS FROM PERIODTOTALS WHERE COMPID = " + comp), home + ":20");
    // Statistics go to the season's players: the known one, the added ones
    // and the new team's team player.
    EXPECT_EQ(Text("SELECT K FROM SEASON S JOIN ROSTERS R ON R.PLRID = S.PLRID WHERE COMPID = " + comp +
                   " AND R.LASTNAME = 'Alvarez'"),
              "5");
    // OA 3 of file player 81 lands on the added player Lia Lake.
    EXPECT_EQ(Text("SELECT OA FROM SEASON S JOIN ROSTERS R ON R.PLRID = S.PLRID WHERE COMPID = " + comp +
                   " AND R.LASTNAME = 'Lake'"),
              "3");
    // The statistics row of file player 80, the team player, goes to the new team's own TM player.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM SEASON S JOIN ROSTERS R ON R.PLRID = S.PLRID WHERE COMPID = " + comp +
                    " AND R.NUMBER = 'TM' AND R.TMID = " + lkl),
              1);
    EXPECT_EQ(file.m_TeamList.front().team.GetValue(), ids.homeTeam);
}

// The team question comes first, for file team 8. Index 1 picks Ridgeview, the visitor team, which
// is refreshed from the file. Player 72 then takes the home team's player at index 1, and player
// 81, having no equal on the refreshed team, is added.
TEST_F(KorvexImport, UseSelectedTeamAndRefreshAndUseSelectedPlayer) {
    // The season's teams are listed by location: Harbor City, Ridgeview.
    ui.resolutions = {{CKorvexDlgResolveImport::eUseAndRefresh, 1},
                      {CKorvexDlgResolvePlayer::eUseSelected, 1},
                      {CKorvexDlgResolvePlayer::eAddNew}};
    // Player 81 is added to the refreshed team, whose number 5 is Lily
    // Mbeki: he wears what is typed, once it is digits nobody wears.
    ui.promptAnswers = {std::string("5b"), std::string("2"), std::string(" 55 ")};
    const int64_t teams = Count("SELECT COUNT(*) FROM TEAMS");
    const int64_t players = Count("SELECT COUNT(*) FROM ROSTERS");
    ASSERT_EQ(Import(kText), 1) << LastMessage();
    // "5b" is refused as not digits, "2" is refused because Isla Bennett wears it, and " 55 " is
    // accepted with its spaces trimmed.
    ASSERT_EQ(ui.prompts.size(), 3u);
    EXPECT_EQ(ui.prompts[0].prompt, "Lily Mbeki of the team wears number 5 already. Type another number for Lia Lake:");
    EXPECT_EQ(ui.prompts[1].prompt, "A jersey number is made of digits only. Type a number for Lia Lake:");
    EXPECT_EQ(ui.prompts[2].prompt, "Isla Bennett of the team wears number 2 too. Type another number for Lia Lake:");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ROSTERS WHERE NUMBER = '55' AND LASTNAME = 'Lake' AND PLRCODE = 'X1' AND "
                    "TMID = " +
                    std::to_string(ids.visitorTeam)),
              1);
    // Using an existing team adds no team row.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TEAMS"), teams);
    const std::string visitor = std::to_string(ids.visitorTeam);
    // Refreshing overwrote the visitor team's location, nickname and short name with the file's
    // values.
    EXPECT_EQ(Text("SELECT LOCATION || ' ' || NICKNAME || ' ' || TEAMSHORT FROM TEAMS WHERE TMID = " + visitor),
              "Lakeside Loons Lakers");
    // The refreshed team is not new: its players are matched (and added
    // where none is equal) rather than all added.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ROSTERS"), players + 1);
    const std::string comp = std::to_string(file.m_CompIdArray.at(0));
    EXPECT_EQ(Text("SELECT V_TMID FROM COMPETITIONS WHERE COMPID = " + comp), visitor);
    // Player 72 took the second listed player of the home team (number 10).
    EXPECT_EQ(Text("SELECT S.K FROM SEASON S JOIN ROSTERS R ON R.PLRID = S.PLRID WHERE COMPID = " + comp +
                   " AND R.NUMBER = '10' AND R.TMID = " + std::to_string(ids.homeTeam)),
              "1");
}

TEST_F(KorvexImport, TwoFilePlayersTakenForOneSeasonPlayerAreRefused) {
    const auto before = SeasonTablesText(*db);
    // Player 72 is taken for number 1, whom player 71 already is.
    ui.resolutions = {{CKorvexDlgResolveImport::eAddNew}, {CKorvexDlgResolvePlayer::eUseSelected, 0}};
    // This refusal is reported through an exception message, and nothing is written.
    EXPECT_EQ(Import(kText), 0);
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_NE(ui.exceptions[0].find("matched with the same one"), std::string::npos) << ui.exceptions[0];
    EXPECT_EQ(SeasonTablesText(*db), before);
}

// The same text again finds its teams and players without a question, and
// asks only whether to add the match a second time: No (the default) keeps
// the season as it was, Yes adds it.
TEST_F(KorvexImport, ReimportedIntoTheSameSeasonAsksOnlyWhetherToAddTheMatchAgain) {
    ui.resolutions = {{CKorvexDlgResolveImport::eAddNew}, {CKorvexDlgResolvePlayer::eAddNew}};
    ASSERT_EQ(Import(kText), 1) << LastMessage();
    // Clearing here leaves only what the second and third imports ask and say.
    ui.choices.clear();
    ui.messages.clear();
    const auto before = SeasonTablesText(*db);
    // No answer is scripted, so the message box takes its default button, No, and the import
    // returns 0 with the tables unchanged.
    EXPECT_EQ(Import(kText), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("The season already has this match:"), std::string::npos) << ui.messages[0].text;
    EXPECT_EQ(ui.messages[0].type & MB_DEFBUTTON2, static_cast<unsigned>(MB_DEFBUTTON2));
    EXPECT_EQ(SeasonTablesText(*db), before);
    ui.answers = {IDYES};
    ASSERT_EQ(Import(kText), 1) << LastMessage();
    EXPECT_TRUE(ui.choices.empty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TEAMS WHERE ABBREV = 'LKL'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ROSTERS WHERE LASTNAME = 'Person'"), 1);
    // The two accepted imports add one match each; the refused one adds none.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM COMPETITIONS"), 3);
}

// name becomes the suffix of the test name; answers is the queue of scripted resolutions for that
// case.
struct SStop {
    const char* name;
    std::deque<CScriptedUIService::Resolution> answers;
};

class KorvexImportStop : public KorvexImport, public ::testing::WithParamInterface<SStop> {};

// Each case stops or closes a question, and the season's tables, the files of its folder and
// m_CompIdArray must all stay as they were.
TEST_P(KorvexImportStop, LeavesTheSeasonAsItWas) {
    const auto before = SeasonTablesText(*db);
    const auto files = FolderFiles(GKorvexNameGenerator::GetSeasonPath("Test"));
    ui.resolutions = GetParam().answers;
    EXPECT_EQ(Import(kText), 0);
    // An empty queue shows that the import stopped at the intended question, after consuming every
    // scripted answer, and not earlier.
    EXPECT_TRUE(ui.resolutions.empty()) << "not every question was asked";
    EXPECT_EQ(SeasonTablesText(*db), before);
    EXPECT_EQ(FolderFiles(GKorvexNameGenerator::GetSeasonPath("Test")), files);
    EXPECT_TRUE(file.m_CompIdArray.empty());
}

// A resolution of -1 closes the question, and eUseSelected with -1 means nothing was selected.
INSTANTIATE_TEST_SUITE_P(
    Prompts, KorvexImportStop,
    ::testing::Values(SStop{"StopAtTeam", {{CKorvexDlgResolveImport::eStop}}}, SStop{"TeamQuestionClosed", {{-1}}},
                      SStop{"UseSelectedWithoutSelection", {{CKorvexDlgResolveImport::eUseSelected, -1}}},
                      SStop{"StopAtPlayerAfterTeamAdded",
                            {{CKorvexDlgResolveImport::eAddNew}, {CKorvexDlgResolvePlayer::eStop}}},
                      SStop{"PlayerQuestionClosed", {{CKorvexDlgResolveImport::eAddNew}, {-1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KorvexImport, AFailingWriteRollsBackEverythingAddedBefore) {
    const auto before = SeasonTablesText(*db);
    // K = 2 is only in file player 81's SEASON row, the third statistics row. By then teams,
    // players, the match and earlier rows have been written, and the check shows all of them were
    // undone.
    db->ExecuteRaw(
        "CREATE TEMP TRIGGER fail_season BEFORE INSERT ON SEASON WHEN NEW.K = 2 "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    ui.resolutions = {{CKorvexDlgResolveImport::eAddNew}, {CKorvexDlgResolvePlayer::eAddNew}};
    EXPECT_EQ(Import(kText), 0);
    // The trigger is dropped before the ASSERT, because a failing ASSERT returns at once and would
    // skip the drop.
    db->ExecuteRaw("DROP TRIGGER fail_season");
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_NE(ui.exceptions[0].find("disk full"), std::string::npos);
    EXPECT_EQ(SeasonTablesText(*db), before);
}

// from is replaced by to in kText; where and reason are substrings the refusal message must
// contain.
struct SBadImport {
    const char* name;
    std::string from, to;  // the change to the good text
    const char* where;     // "line N" of the message
    const char* reason;
};

// Only the first occurrence is replaced. An empty result means from was not found, which the test
// treats as a case that does not fit the text.
std::string Changed(const SBadImport& bad) {
    std::string text = kText;
    size_t at = text.find(bad.from);
    if (at == std::string::npos) return std::string();
    return text.replace(at, bad.from.size(), bad.to);
}

class KorvexImportRefused : public KorvexImport, public ::testing::WithParamInterface<SBadImport> {};

TEST_P(KorvexImportRefused, WithFileLineAndReasonNothingWritten) {
    const SBadImport& bad = GetParam();
    const std::string text = Changed(bad);
    ASSERT_FALSE(text.empty()) << "the case does not apply to the text";
    const auto before = SeasonTablesText(*db);
    ui.resolutions = {{CKorvexDlgResolveImport::eAddNew}, {CKorvexDlgResolvePlayer::eAddNew}};
    // A known path is set so the message can be checked for quoting it.
    file.m_strFilePath = "/tmp/match.txt";
    EXPECT_EQ(Import(text), 0);
    // Every malformed case must be refused before any team or player question is asked.
    EXPECT_TRUE(ui.choices.empty()) << "refused only after asking";
    const std::string msg = LastMessage();
    EXPECT_NE(msg.find("\"/tmp/match.txt\""), std::string::npos) << msg;
    EXPECT_NE(msg.find(bad.where), std::string::npos) << msg;
    EXPECT_NE(msg.find(bad.reason), std::string::npos) << msg;
    EXPECT_EQ(SeasonTablesText(*db), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KorvexImportRefused,
    ::testing::Values(
        SBadImport{"UnknownKind", "\tCOMPETITION\t", "\tRECIPES\t", "line 1", "kind \"RECIPES\""},
        SBadImport{"UnknownVersion", "COMPETITION\t1", "COMPETITION\t7", "line 1", "version \"7\""},
        SBadImport{"UnknownSection", "{PERIODTOTALS", "{PLAYS", "line 15", "unknown section \"PLAYS\""},
        SBadImport{"UnknownColumn", "\tTEAMSHORT}", "\tMASCOT}", "line 2", "unknown column \"MASCOT\""},
        SBadImport{"ColumnTwice", "\tTEAMSHORT}", "\tNICKNAME}", "line 2", "NICKNAME of TEAMS comes twice"},
        SBadImport{"RequiredColumnMissing", "{SEASON\tCOMPID\tPERIODNUM\tPLRID", "{SEASON\tCOMPID\tPERIODNUM\tDIG",
                   "line 17", "has no column PLRID"},
        SBadImport{"WrongValueCount", "[500\t7\t1\t25]", "[500\t7\t1\t25\t9]", "line 14", "5 values where"},
        SBadImport{"NumberOutOfRange", "[500\t1\t71\t1\t5\t", "[500\t1\t71\t1\t99999999999999999999\t", "line 18",
                   "not a whole number"},
        SBadImport{"TextInNumber", "[500\t1\t72\t1\t1\t", "[500\t1\t72\t1\tone\t", "line 19", "value \"one\" of K"},
        SBadImport{"NotADate", "2026-10-01", "2026-13-01", "line 12", "not a date"},
        SBadImport{"NotYesOrNo", "\tTEAMSHORT}\r\n[7\tharbor city\tHERONS\thch\tHCH]",
                   "\tGENDER}\r\n[7\tharbor city\tHERONS\thch\t2]", "line 3", "is not 1 or 0"},
        SBadImport{"NotUtf8", "Person", "Pers\xFFon", "line 8", "UTF-8"},
        SBadImport{"BadEscape", "Gym\\tA", "Gym\\qA", "line 12", "unknown escape"},
        SBadImport{"MissingId", "[500\t1\t81\t", "[500\t1\t\\N\t", "line 20", "an id is needed"},
        SBadImport{"ZeroId", "[500\t1\t81\t", "[500\t1\t0\t", "line 20", "not an id"},
        SBadImport{"PlayerNotInFile", "[500\t1\t81\t", "[500\t1\t999\t", "line 20", "PLRID 999 of SEASON"},
        SBadImport{"TeamNotInFile", "[81\t8\t", "[81\t9\t", "line 10", "TMID 9 of ROSTERS"},
        SBadImport{"MatchNotInFile", "[500\t7\t1\t25]", "[501\t7\t1\t25]", "line 14", "COMPID 501 of PERIODS"},
        SBadImport{"DuplicatePlayer", "[72\t7\t", "[71\t7\t", "line 8", "PLRID 71 comes twice"},
        SBadImport{"DuplicateGameRow", "[500\t8\t1\t20]", "[500\t7\t1\t20]", "line 14", "PERIODNUM 1 comes twice"},
        SBadImport{"DifferingMatchCopies", "{PERIODS",
                   "[500\t8\t7\t2026-10-02\t19:00:00\t0\t0\t3\tGym\\tA\t\\N]\r\n{PERIODS", "line 13",
                   "comes twice with different values"},
        SBadImport{"RowBreaksLine", "[81\t8\t5\tLia", "[81\t8\t5\tL\nia", "line 10", "line ends"},
        SBadImport{"PackedWithoutSeparator", "\tCOMPETITION\t", "\tPACKED\t", "", "no 0x07 byte"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KorvexImport, EqualMatchCopiesAreOneMatch) {
    std::string text = kText;
    const std::string match = "[500\t8\t7\t2026-10-01\t19:00:00\t0\t0\t3\tGym\\tA\t\\N]\r\n";
    // A second COMPETITIONS section lists the same match with its columns in another order; equal
    // values must count as one match.
    text.insert(text.find("{PERIODS"),
                "{COMPETITIONS\tSTATUS\tCOMPID\tV_TMID\tH_TMID\tDATE\tSTARTTIME\tENTRYMODE\tTOURNID\tARENA\tNOTES}\r\n"
                "[0\t500\t8\t7\t2026-10-01\t19:00:00\t0\t3\tGym\\tA\t\\N]\r\n");
    ui.resolutions = {{CKorvexDlgResolveImport::eAddNew}, {CKorvexDlgResolvePlayer::eAddNew}};
    ASSERT_EQ(Import(text), 1) << LastMessage();
    EXPECT_EQ(file.m_CompIdArray.size(), 1u);
}

TEST_F(KorvexImport, RostersAloneImportRosters) {
    std::string text = kText;
    // Everything from the COMPETITIONS section to the end is cut, leaving only teams and rosters.
    text.erase(text.find("{COMPETITIONS"));
    ui.resolutions = {{CKorvexDlgResolveImport::eAddNew}, {CKorvexDlgResolvePlayer::eAddNew}};
    const int64_t matches = Count("SELECT COUNT(*) FROM COMPETITIONS");
    ASSERT_EQ(Import(text), 1) << LastMessage();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM COMPETITIONS"), matches);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ROSTERS WHERE LASTNAME IN ('Lake', 'Person')"), 2);
    EXPECT_FALSE(file.m_TeamList.empty());
}

TEST_F(KorvexImport, FilesTooLargeOrMissingAreRefusedBeforeReading) {
    const std::string big = dir.File("big.txt");
    { std::ofstream out(big); }
    // The file is one byte over the limit and must be refused before it is read.
    std::filesystem::resize_file(big, CKorvexImportExportFile::kMaxImportBytes + 1);  // sparse: no disk used
    EXPECT_EQ(file.ImportCompetitionFile(big), 0);
    EXPECT_NE(LastMessage().find("larger than 256 MiB"), std::string::npos) << LastMessage();
    // A missing file is refused with its name in the message.
    EXPECT_EQ(file.ImportCompetitionFile(dir.File("missing.txt")), 0);
    EXPECT_NE(LastMessage().find("missing.txt"), std::string::npos) << LastMessage();
}

TEST_F(KorvexImport, RetypedDatesAskAgainUntilReadableAndCancelRefuses) {
    std::string value = "Sept 5";
    // "5th of Sept" is not readable, so the prompt asks again; "09/05/2026" is read month first as
    // 2026-09-05.
    ui.promptAnswers = {std::string("5th of Sept"), std::string("09/05/2026")};
    EXPECT_EQ(file.PromptForNewDate(value, "date"), 1);
    EXPECT_EQ(value, "2026-09-05");
    ASSERT_EQ(ui.prompts.size(), 2u);
    // The first prompt quotes the value that could not be read.
    EXPECT_NE(ui.prompts[0].prompt.find("\"Sept 5\""), std::string::npos);
    value = "soon";
    // "7 pm" is refused, and "7:15 pm" becomes 19:15:00 in 24-hour form.
    ui.promptAnswers = {std::string("7 pm"), std::string("7:15 pm")};
    EXPECT_EQ(file.PromptForNewDate(value, "start time"), 1);
    EXPECT_EQ(value, "19:15:00");
    value = "never";
    // A cancelled prompt returns 0 and leaves the value untouched.
    ui.promptAnswers = {std::nullopt};
    EXPECT_EQ(file.PromptForNewDate(value, "date"), 0);
    EXPECT_EQ(value, "never");
}

}  // namespace
