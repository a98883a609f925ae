// Writes the starting corpus of an exchange fuzzer into a folder: the
// sample match played at random and a box-score match as competition text
// (text), as a packed file and its bare play-by-play (packed), or as a game
// file with the game files of the tests (gamexml).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/fuzz/FuzzSeedWriter.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Volleyball/exchange/PlixImportExportFile.h"
#include "Volleyball/exchange/fuzz/FuzzSeason.h"
#include "Volleyball/model/PlixDocumentChecker.h"
#include "Volleyball/model/PlixRules.h"
#include "Volleyball/model/testkit/RandomMatch.h"

namespace {

// Writes the bytes unchanged; false when the file cannot be opened or the write fails, as the
// stream's state then shows.
bool Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sample match, two games played at random and saved.
unsigned long PlayMatch() {
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    // Only the first match of the season is played; with no match the result is 0, which main
    // treats as a failure.
    CKorvexStatement st(db, "SELECT COMPID, H_TMID, V_TMID FROM COMPETITIONS LIMIT 1");
    if (!st.Step()) return 0;
    const auto comp = static_cast<unsigned long>(st.ColumnInt(0));
    const TTmID home(static_cast<unsigned long>(st.ColumnInt(1))), visitor(static_cast<unsigned long>(st.ColumnInt(2)));
    std::vector<TPlrID> h, v;
    // Every roster player but the team players ('TM') goes to the home list when on the home team
    // and to the visiting list otherwise; the PLRID order keeps both lists the same on every run.
    CKorvexStatement players(db, "SELECT PLRID, TMID FROM ROSTERS WHERE NUMBER <> 'TM' ORDER BY PLRID");
    while (players.Step())
        (TTmID(static_cast<unsigned long>(players.ColumnInt(1))) == home ? h : v)
            .push_back(TPlrID(static_cast<unsigned long>(players.ColumnInt(0))));
    // Without an open match nothing is played and 0 comes back.
    if (!GKorvexActiveCompClient::OpenComp(comp)) return 0;
    GPlixRulesClient::RebuildRallyModeCache();
    CKorvexPbpDoc doc;
    doc.NewDocument(comp);
    CPlixPbpMediator med;
    med.SetDocument(&doc);
    med.SetCheckerFactory(PlixDocumentCheckerFactory());
    GKorvexEditorClient::SetEditor(med.GetEditor());
    // The fixed seed 17 makes the same match, and so the same corpus, on every run.
    CRandomMatch match(med, home, visitor, h, v, 17, {2, 12, true});
    // Step plays on until it returns false, when the match is over.
    while (match.Step()) {
    }
    const int saved = doc.SaveDocument();
    // The editor and the document are detached and the match closed before doc goes out of scope,
    // since the mediator was given a pointer to this local document.
    GKorvexEditorClient::SetEditor(nullptr);
    med.SetDocument(nullptr);
    GKorvexActiveCompClient::CloseComp();
    // 0 when the save failed, so no seeds are written from an unsaved match.
    return saved ? comp : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (SeedHelpAsked(argc, argv, "exchange_fuzz_seeds text|packed|gamexml FOLDER",
                      "Writes the starting corpus of the import fuzzers of the given kind into FOLDER."))
        return 0;
    // Exit codes: 2 for a wrong call or unknown kind, 1 when the season, the match or a seed
    // cannot be made, 0 when all seeds were written.
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " text|packed|gamexml folder\n";
        return 2;
    }
    const std::string kind = argv[1], folder = argv[2];
    CFuzzUIService ui;
    SetUIService(&ui);
    if (!OpenFuzzSeason()) return 1;
    const unsigned long comp = PlayMatch();
    if (!comp) return 1;
    bool ok = true;
    CPlixImportExportFile file;
    if (kind == "text") {
        ok = file.ExportKorvexCompetitionFile(folder + "/match.txt", TCompID(comp), 1);
        // The season-to-date file of a team that has played the match.
        GKorvexSeasonDBClient::GetDatabase()->ExecuteRaw("UPDATE COMPETITIONS SET STATUS = 0");
        CPlixImportExportFile season;
        ok = ok && season.ExportTeamSeasonToDate(folder + "/season.txt", TCompID(comp).GetHomeTeam(), 0, 1);
    } else if (kind == "packed") {
        ok = file.ExportKorvexPackedCompetitionFile(folder + "/match.pbx", TCompID(comp), 1) &&
             Write(folder + "/match.plx", Read(GKorvexNameGenerator::GetPbpFilePath("Fuzz", comp)));
    } else if (kind == "gamexml") {
        ok = file.ExportKorvexCompetitionFileXML(folder + "/match.xml", "Fuzz", comp);
        // Only test files whose names begin with "game_" are copied, under their own names; once a
        // write fails, the && skips the remaining writes.
        for (const auto& entry : std::filesystem::directory_iterator(PLIX_EXCHANGE_TEST_DATA))
            if (entry.path().filename().string().rfind("game_", 0) == 0)
                ok = ok && Write(folder + "/" + entry.path().filename().string(), Read(entry.path().string()));
    } else {
        std::cerr << "unknown kind " << kind << "\n";
        return 2;
    }
    // An unknown kind returns before this point and leaves the season open.
    GKorvexSeasonDBClient::CloseSeason();
    return ok ? 0 : 1;
}
