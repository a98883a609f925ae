// File > Import of a match the season holds already, and the format the
// import dialog offers for a file: the question about the match comes
// before any about its teams or players, No writes nothing; the format
// offered first is the one that reads the file's type.

#include <QMessageBox>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Volleyball/app/tests/ExchangeAtWindow.h"

namespace import_again {

class ImportAgain : public ExchangeAtWindow {
protected:
    // The sample match as another season left it: two games played, a
    // player of each side with statistics, its match file saved.
    void PlayedMatch() {
        CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
        const std::string comp = std::to_string(ids.compId);
        for (const auto& [team, scores] :
             {std::pair{ids.homeTeam, std::pair{25, 25}}, std::pair{ids.visitorTeam, std::pair{20, 18}}}) {
            const std::string t = std::to_string(team);
            CKorvexStatement(db, "INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (" + comp + ", " + t +
                                     ", 1, " + std::to_string(scores.first) + "), (" + comp + ", " + t + ", 2, " +
                                     std::to_string(scores.second) + ")")
                .Run();
            CKorvexStatement(db, "INSERT INTO SEASON (COMPID, PLRID, PERIODNUM, PLAYED, K, DIG) SELECT " + comp +
                                     ", MIN(PLRID), 1, 1, 6, 3 FROM ROSTERS WHERE TMID = " + t + " AND NUMBER <> 'TM'")
                .Run();
        }
        CKorvexStatement(db, "UPDATE COMPETITIONS SET NUMPERIODS = 2 WHERE COMPID = " + comp).Run();
        CKorvexPbpDoc doc;
        doc.NewDocument(ids.compId);
        ASSERT_EQ(doc.SaveDocument(), 1);
    }
    // What the season holds, table by table.
    std::vector<int64_t> Counts() {
        std::vector<int64_t> counts;
        for (const char* table : {"TEAMS", "ROSTERS", "COMPETITIONS", "PERIODS", "PERIODTOTALS", "SEASON"})
            counts.push_back(Scalar(std::string("SELECT COUNT(*) FROM ") + table));
        return counts;
    }
};

// The season calls the visitors by another nickname than the files do, so
// that their team needs the user: the match is still asked about first,
// and No (the default) leaves the season as it was.
TEST_F(ImportAgain, TheMatchIsAskedAboutBeforeItsTeamsAndNoWritesNothing) {
    PlayedMatch();
    if (HasFatalFailure()) return;
    const std::vector<std::pair<std::string, std::string>> formats = {
        {"Korvex", "match.txt"}, {"Korvex Pbp", "match.pbx"}, {"KX XML", "match.xml"}, {"Sample Layout", "match.dat"}};
    for (const auto& [format, name] : formats) Export(format, dir.File(name));
    CKorvexStatement(*GKorvexSeasonDBClient::GetDatabase(),
                     "UPDATE TEAMS SET NICKNAME = 'Red Rams' WHERE TMID = " + std::to_string(ids.visitorTeam))
        .Run();
    const std::vector<int64_t> before = Counts();
    for (const auto& [format, name] : formats) {
        SCOPED_TRACE(format);
        Told().clear();
        EXPECT_EQ(Import(format, dir.File(name)), 0u);
        ASSERT_FALSE(Told().empty());
        EXPECT_EQ(Told().front().rfind("The season already has this match: Ridgeview at Harbor City on "
                                       "09/05/2026 (20-25, 18-25), match " +
                                           std::to_string(ids.compId) + ".",
                                       0),
                  0u)
            << Told().front();
        EXPECT_EQ(Told().size(), 1u) << Told().back();
        EXPECT_EQ(Counts(), before);
    }
}

// A forfeit never played has no game scores to tell it by: imported again
// into the season that holds it, it is asked about by its date and teams
// (it came in again unasked, and the forfeit's win counted twice); No
// writes nothing, Yes adds it.
TEST_F(ImportAgain, AMatchWithoutScoresIsAskedAboutByItsDateAndTeams) {
    CKorvexStatement(*GKorvexSeasonDBClient::GetDatabase(),
                     "UPDATE COMPETITIONS SET FORFEIT = 2, STATUS = 2 WHERE COMPID = " + std::to_string(ids.compId))
        .Run();
    Export("Korvex", dir.File("forfeit.txt"));
    const std::vector<int64_t> before = Counts();
    EXPECT_EQ(Import("Korvex", dir.File("forfeit.txt")), 0u);
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told().front(),
              "The season already has this match: Ridgeview at Harbor City on 09/05/2026 (no game "
              "scores), match " +
                  std::to_string(ids.compId) +
                  ".\n\nImporting it again adds a second match and counts every figure of it "
                  "twice. Import it anyway?");
    EXPECT_EQ(Counts(), before);
    dialogs->answer = [](QMessageBox* box) { return box->button(QMessageBox::Yes); };
    const unsigned long again = Import("Korvex", dir.File("forfeit.txt"));
    ASSERT_NE(again, 0u);
    EXPECT_EQ(Scalar("SELECT FORFEIT * 10 + STATUS FROM COMPETITIONS WHERE COMPID = " + std::to_string(again)), 22);
}

// The file dialog's choice decides the format offered first; the user may
// still pick another.
TEST_F(ImportAgain, TheFormatOfferedFirstReadsTheFilesType) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"final.pbx", "Korvex Pbp"}, {"FINAL.PBX", "Korvex Pbp"},     {"final.xml", "KX XML"},
        {"final.txt", "Korvex"},     {"herons.ros", "Korvex roster"}, {"final.dat", "Korvex"}};
    for (const auto& [name, format] : cases) {
        SCOPED_TRACE(name);
        dialogs->file = dir.File(name);
        std::ofstream(dialogs->file) << "";
        dialogs->items = {{"File format", ""}};  // cancelled once looked at
        dialogs->offered.clear();
        Menu(ID_FILE_IMPORT);
        EXPECT_EQ(dialogs->offered["File format"], format);
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COMPETITIONS"), 1);
}

}  // namespace import_again
