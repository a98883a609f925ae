/*
 * Tests of the competition exchange file. Matches are exported to a text or packed file, imported
 * into another season and back into their own, read in groups from one season text and stopped
 * part way. The tests also cover a match with no games, the upload text and exports whose writes
 * fail. Each test runs on ExchangeFixture, whose scripted ui records messages, choices, progress
 * and exceptions, and answers questions from queues the test fills before each call. Matches are
 * compared through their MatchRows snapshots with DiffSnapshots, where an empty text means every
 * row is the same.
 */
#include "Korvex/core/exchange/KorvexBase64.h"
#include "Platform/testkit/AtomicFileFault.h"
#include "Volleyball/exchange/tests/ExchangeFixture.h"

namespace {

// Adds MatchesOfEveryKind to the fixture, so that one set of matches drives both the round-trip
// test and the upload test.
class PlixCompetitionFile : public ExchangeFixture {
protected:
    // The sample match played at random (play by play) and box-score
    // matches of both kinds; one name of each team not ASCII.
    std::vector<unsigned long> MatchesOfEveryKind() {
        // Home player 0 gets accented names and a last name holding brackets and a tab, so the
        // export must carry multibyte text and a field separator inside a value.
        db->ExecuteRaw(Format("UPDATE ROSTERS SET FIRSTNAME = 'Łucja', LASTNAME = 'Ñúñez [\t]' WHERE PLRID = %lu",
                              h[0].GetValue()));
        // A doubled quote inside the SQL literal stores a single apostrophe, so the export also
        // has to carry an apostrophe next to accented letters.
        db->ExecuteRaw(Format("UPDATE ROSTERS SET LASTNAME = 'O''Brien-Štěpán' WHERE PLRID = %lu", v[1].GetValue()));
        PlayRandomMatch(7);
        // The order matters to the callers: index 0 is the box-score match of mode 0, index 1 that
        // of mode 1, and index 2 is the played match, whose ENTRYMODE 2 the tests below check.
        return {AddBoxScoreMatch(0, 4, 11), AddBoxScoreMatch(1, 5, 12), ids.compId};
    }
};

// Export and import are both checked against the row snapshots taken right after each export.
TEST_F(PlixCompetitionFile, RoundTripsIntoAnotherSeasonAndBackIntoItsOwn) {
    const std::vector<unsigned long> matches = MatchesOfEveryKind();
    std::vector<std::map<std::string, std::string>> originals;
    for (size_t i = 0; i < matches.size(); ++i) {
        CPlixImportExportFile file;
        // A flag of 1 writes the file at the given path; the snapshot is taken after the export so
        // that it records what the text was made from.
        ASSERT_EQ(file.ExportKorvexCompetitionFile(dir.File("m" + std::to_string(i) + ".txt"), TCompID(matches[i]), 1),
                  1)
            << LastMessage();
        originals.push_back(MatchRows(matches[i]));
    }
    // The text carries no play-by-play: the match played play by play comes
    // in as a box score by game, every row as it was.
    const std::vector<std::string> changed = {"", "", "changed COMPETITIONS ENTRYMODE: 2 -> 1\n"};
    // Into an empty season: the teams are added (asked), their players with
    // them; a later match's players that the season lacks are asked about.
    SwitchSeason("Other");
    for (size_t i = 0; i < matches.size(); ++i) {
        SCOPED_TRACE(i);
        ui.choices.clear();
        // Forty add-new answers are more than the imports can ask for; ui.choices then records
        // which questions were asked.
        ui.resolutions.assign(40, {CKorvexDlgResolveImport::eAddNew});
        CPlixImportExportFile file;
        ASSERT_EQ(file.ImportCompetitionFile(dir.File("m" + std::to_string(i) + ".txt")), 1) << LastMessage();
        ASSERT_EQ(file.m_CompIdArray.size(), 1u);
        EXPECT_EQ(DiffSnapshots(originals[i], MatchRows(file.m_CompIdArray[0])), changed[i]);
        for (size_t c = 0; c < ui.choices.size(); ++c)
            EXPECT_EQ(ui.choices[c].title, i == 0 && c < 2 ? "Resolve Team" : "Resolve Player");
        if (i == 0) {
            EXPECT_EQ(ui.choices.size(), 2u);
        }
    }
    // No resolutions stay queued for the return to the Test season, where any question of that
    // kind would be a failure.
    ui.resolutions.clear();
    // Back into its own season: every team and player is known, and the
    // user, asked whether to add a match the season has, says Yes.
    SwitchSeason("Test");
    ui.choices.clear();
    for (size_t i = 0; i < matches.size(); ++i) {
        CPlixImportExportFile file;
        // A single Yes is queued, to the question whether to add a match the season already holds.
        ui.answers = {IDYES};
        ASSERT_EQ(file.ImportCompetitionFile(dir.File("m" + std::to_string(i) + ".txt")), 1) << LastMessage();
        // The import adds a new match instead of overwriting the one it came from, so the new id
        // differs and its rows must still equal the snapshot.
        EXPECT_NE(file.m_CompIdArray.at(0), matches[i]);
        EXPECT_EQ(DiffSnapshots(originals[i], MatchRows(file.m_CompIdArray[0])), changed[i]) << i;
    }
    // Every team and player was known, so across all three imports no resolution question was
    // asked.
    EXPECT_TRUE(ui.choices.empty());
}

// Two box-score matches and the played match, all exported together through SeasonText.
TEST_F(PlixCompetitionFile, SeveralMatchesInOneTextImportAlike) {
    const std::vector<unsigned long> matches = {AddBoxScoreMatch(0, 3, 1), AddBoxScoreMatch(1, 5, 2), ids.compId};
    std::vector<std::map<std::string, std::string>> originals;
    for (unsigned long m : matches) originals.push_back(MatchRows(m));
    const std::string text = SeasonText();
    SwitchSeason("Other");
    // Both teams exist in the Other season before the import, so no team question comes up.
    AddBothTeams();
    CPlixImportExportFile file;
    ASSERT_EQ(file.ImportKorvexCompetitionFile(1, text), 1) << LastMessage();
    // The matches in the order of the file: the sample match first.
    ASSERT_EQ(file.m_CompIdArray.size(), 3u);
    // The file lists the played match (originals[2]) first and the box-score matches after it, in
    // the order they were added.
    EXPECT_EQ(DiffSnapshots(originals[2], MatchRows(file.m_CompIdArray[0])), "");
    EXPECT_EQ(DiffSnapshots(originals[0], MatchRows(file.m_CompIdArray[1])), "");
    EXPECT_EQ(DiffSnapshots(originals[1], MatchRows(file.m_CompIdArray[2])), "");
    // Every player of the file came along, with statistics or without.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS"), 26);
}

// The progress dialog is told to cancel at step 100 of a run of more than 129 steps, so the import
// stops part way.
TEST_F(PlixCompetitionFile, AnImportStoppedFromItsProgressLeavesTheSeasonAsItWas) {
    AddBoxScoreMatch(1, 5, 2);
    AddBoxScoreMatch(1, 5, 3);
    const std::string text = SeasonText();
    SwitchSeason("Other");
    // The snapshot is taken before AddBothTeams, and the test expects the tables to match it after
    // the cancelled import.
    const auto before = SeasonTablesText(*db);
    AddBothTeams();
    ui.cancelProgressAt = 100;
    CPlixImportExportFile file;
    EXPECT_EQ(file.ImportKorvexCompetitionFile(1, text), 0);
    ASSERT_EQ(ui.progress.size(), 1u);
    EXPECT_TRUE(ui.progress[0].cancelled);
    // The single progress dialog was both cancelled and closed, so no dialog stays open after the
    // stop.
    EXPECT_FALSE(ui.progress[0].open);
    EXPECT_GT(ui.progress[0].total, 129);
    // Stopping is the user's wish, not a failure: the user is told that
    // nothing was kept, without an error.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("the import was cancelled, and nothing of it was kept"), std::string::npos)
        << ui.messages[0].text;
    // The message carries no error icon: a cancel is reported as the user's choice.
    EXPECT_EQ(ui.messages[0].type & MB_ICONERROR, 0u);
    EXPECT_TRUE(file.WasImportCancelled());
    EXPECT_TRUE(ui.exceptions.empty());
    EXPECT_EQ(SeasonTablesText(*db), before);
    // No compId is kept for a match whose rows were rolled back.
    EXPECT_TRUE(file.m_CompIdArray.empty());
}

TEST_F(PlixCompetitionFile, AMatchWithoutGamesStillHasEverySection) {
    // A match row holding only the two teams: it has no games, players or statistics.
    const auto comp = static_cast<unsigned long>(
        Run(Format("INSERT INTO COMPETITIONS (V_TMID, H_TMID) VALUES (%lu, %lu)", ids.visitorTeam, ids.homeTeam)));
    CPlixImportExportFile file;
    // An empty path with flag 0 writes the text to m_strMemoryText instead of a file.
    ASSERT_EQ(file.ExportKorvexCompetitionFile("", TCompID(comp), 0), 1);
    const std::string text = file.m_strMemoryText;
    for (const char* section :
         {"{TEAMS\t", "{ROSTERS\t", "{COMPETITIONS\t", "{PERIODS\t", "{PERIODTOTALS\t", "{SEASON\t"})
        EXPECT_NE(text.find(section), std::string::npos) << section;
    // To memory twice: the texts follow each other.
    ASSERT_EQ(file.ExportKorvexCompetitionFile("", TCompID(comp), 0), 1);
    // A second export to memory appends to the text already held instead of replacing it.
    EXPECT_EQ(file.m_strMemoryText, text + text);
    EXPECT_EQ(file.CheckKxXmlImport(-1, 0, 7), 1);
}

// For each kind of match, the Base64 text is checked against the file that the matching export
// writes.
TEST_F(PlixCompetitionFile, UploadTextIsTheBase64OfExactlyTheFileBytes) {
    const std::vector<unsigned long> matches = MatchesOfEveryKind();
    for (unsigned long comp : matches) {
        SCOPED_TRACE(comp);
        // Matches of entry mode 2, the play-by-play kind, are exported packed; the others as text.
        const bool packed = TCompID(comp).GetEntryMode() == 2;
        const std::string path = dir.File("upload");
        CPlixImportExportFile writer;
        ASSERT_EQ(packed ? writer.ExportKorvexPackedCompetitionFile(path, TCompID(comp), 1)
                         : writer.ExportKorvexCompetitionFile(path, TCompID(comp), 1),
                  1);
        const std::string bytes = ReadFileText(path);
        CPlixImportExportFile file;
        // A value set in advance shows that building the upload text neither writes to nor clears
        // m_strMemoryText.
        file.m_strMemoryText = "held before";
        const std::string upload = file.GetCompetitionFileBase64(TCompID(comp));
        std::string decoded;
        ASSERT_TRUE(CKorvexBase64::Decode(upload, decoded));
        EXPECT_EQ(decoded, bytes);
        // The accented first name must survive the encoding.
        EXPECT_NE(decoded.find("Łucja"), std::string::npos);
        EXPECT_EQ(file.m_strMemoryText, "held before");
        // No packed buffer is left held after the call.
        EXPECT_FALSE(file.m_pPackedBuffer);
    }
    CPlixImportExportFile file;
    // A default TCompID gives an empty upload text.
    EXPECT_EQ(file.GetCompetitionFileBase64(TCompID()), "");
    // A play-by-play match without its file has no upload text.
    std::filesystem::remove(GKorvexNameGenerator::GetPbpFilePath("Test", ids.compId));
    ui.messages.clear();
    EXPECT_EQ(file.GetCompetitionFileBase64(TCompID(ids.compId)), "");
    // The missing play-by-play file makes the upload text empty without any message to the user.
    EXPECT_TRUE(ui.messages.empty());
}

// One parameter of PlixExportFailure. The name becomes the test's suffix, fault is the file fault
// the scope applies during each export, and folderIsAFile puts the targets under a regular file
// instead of a folder.
struct SWriteFault {
    const char* name;
    SAtomicFileFault fault;
    bool folderIsAFile;
};

class PlixExportFailure : public ExchangeFixture, public ::testing::WithParamInterface<SWriteFault> {};

// Every export kind is run under each write fault. Each must return 0, show exactly one message
// naming the path, and, when the folder is real, leave the old file as it was and no dot-named
// temporary file behind.
TEST_P(PlixExportFailure, AnswersZeroWithTheMessageAndKeepsTheOldFile) {
    // The match with a play-by-play file, so that it can be packed.
    ASSERT_EQ(doc.SaveDocument(), 1);
    const SWriteFault& f = GetParam();
    std::string folder = dir.File("out");
    std::filesystem::create_directory(folder);
    if (f.folderIsAFile) {
        folder = dir.File("plain");
        // Here folder names a regular file, so no path under it can be created and there is no old
        // file to compare.
        WriteFileText(folder, "I am a file");
    }
    using Export = std::function<int(CPlixImportExportFile&, const std::string&)>;
    const std::vector<std::pair<const char*, Export>> exports = {
        {"competition", [&](CPlixImportExportFile& x,
                            const std::string& p) { return x.ExportKorvexCompetitionFile(p, TCompID(ids.compId), 1); }},
        {"packed",
         [&](CPlixImportExportFile& x, const std::string& p) {
             return x.ExportKorvexPackedCompetitionFile(p, TCompID(ids.compId), 1);
         }},
        {"game xml", [&](CPlixImportExportFile& x,
                         const std::string& p) { return x.ExportKorvexCompetitionFileXML(p, "Test", ids.compId); }},
        {"maxpreps",
         [&](CPlixImportExportFile& x, const std::string& p) {
             return x.ExportMaxPrepsCompetitionFile(p, TCompID(ids.compId), home);
         }},
        // Asks nothing on failure: the one message is the failure's.
        {"season to date",
         [&](CPlixImportExportFile& x, const std::string& p) { return x.ExportTeamSeasonToDate(p, home, 0, 0); }},
        {"season xml",
         [&](CPlixImportExportFile& x, const std::string& p) { return x.ExportTeamSeasonToDate(p, home, 1, 0); }},
        {"conference season to date",
         [&](CPlixImportExportFile& x, const std::string& p) {
             // INSERT OR IGNORE keeps this export repeatable across the fault cases, which reuse
             // one database per run.
             db->ExecuteRaw("INSERT OR IGNORE INTO CONFERENCES (CONFID, NAME) VALUES (5, 'C')");
             return x.ExportConfSeasonToDate(p, 5, 0);
         }},
    };
    for (const auto& [what, run] : exports) {
        SCOPED_TRACE(what);
        const std::string path = folder + "/" + what;
        // An old file of known text is put in place first, so the test can show that a failed
        // write leaves it unchanged.
        if (!f.folderIsAFile) WriteFileText(path, "the old file");
        ui.messages.clear();
        CPlixImportExportFile x;
        {
            // The fault applies only inside this block and ends before the checks read the old
            // file back.
            CAtomicFileFaultScope fault(f.fault);
            EXPECT_EQ(run(x, path), 0);
        }
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find(path), std::string::npos) << ui.messages[0].text;
        if (f.folderIsAFile) continue;
        EXPECT_EQ(ReadFileText(path), "the old file");
        // A name starting with a dot would be a temporary file that the failed write left behind.
        for (const std::string& name : FolderFiles(folder)) EXPECT_NE(name[0], '.') << "left behind: " << name;
    }
}

// Five faults: a full disk after some bytes or at once, a failed sync, a failed rename, and a
// folder path that is a plain file. The lambda names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(Faults, PlixExportFailure,
                         ::testing::Values(SWriteFault{"FullAfterSomeBytes", {40, false, false}, false},
                                           SWriteFault{"FullAtOnce", {0, false, false}, false},
                                           SWriteFault{"SyncFails", {-1, true, false}, false},
                                           SWriteFault{"RenameFails", {-1, false, true}, false},
                                           SWriteFault{"FolderIsAFile", {}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
