// libFuzzer targets: importing a competition text, a packed file (its text
// part split off, its play-by-play loaded and remapped) or a game XML file
// from any bytes must refuse them with a reason or import them; never
// crash, leak or read out of bounds. Each input is imported into the same
// sample season inside a transaction that is rolled back afterwards, so
// every input meets the same season. Built by scripts/fuzz.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/exchange/KorvexCompetitionText.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Volleyball/exchange/PlixImportExportFile.h"
#include "Volleyball/exchange/fuzz/FuzzSeason.h"

namespace {

CFuzzUIService g_ui;
// The packed target: the text part of the sample match's packed file,
// which inputs that are not packed files themselves are put behind.
std::string g_packedText;
std::string g_xmlPath;

int64_t Count(CKorvexDatabase& db, const char* table) {
    CKorvexStatement st(db, std::string("SELECT COUNT(*) FROM ") + table);
    return st.Step() ? st.ColumnInt(0) : -1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUIService(&g_ui);
    if (!OpenFuzzSeason()) std::abort();
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    db.ExecuteRaw("PRAGMA synchronous = OFF");
    g_xmlPath = GKorvexNameGenerator::GetDataRoot() + "/input.xml";
    CKorvexStatement st(db, "SELECT COMPID FROM COMPETITIONS LIMIT 1");
    if (!st.Step()) std::abort();
    const auto comp = static_cast<unsigned long>(st.ColumnInt(0));
    CKorvexPbpDoc doc;
    doc.NewDocument(comp);
    if (!doc.SaveDocument()) std::abort();
    CPlixImportExportFile file;
    if (!file.ExportKorvexPackedCompetitionFile("", TCompID(comp), 0)) std::abort();
    g_packedText = file.m_strMemoryText;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    const int64_t matches = Count(db, "COMPETITIONS"), players = Count(db, "ROSTERS");
    std::string input(reinterpret_cast<const char*>(data), size);
    {
        CKorvexTransaction outer(db);
        CPlixImportExportFile file;
        int ok = 0;
#if defined(PLIX_FUZZ_KIND_text)
        ok = file.ImportKorvexCompetitionFile(0, input);
#elif defined(PLIX_FUZZ_KIND_packed)
        if (input.rfind(std::string(kKorvexTextMagic) + "\t" + kKorvexKindPacked, 0) != 0) input = g_packedText + input;
        ok = file.ImportKorvexCompetitionFile(0, input);
#elif defined(PLIX_FUZZ_KIND_gamexml)
        {
            std::ofstream out(g_xmlPath, std::ios::binary | std::ios::trunc);
            out << input;
        }
        ok = file.ImportVbgameFileAtPath(g_xmlPath, 0);
#endif
        // An import that went through made its matches; one refused says why.
        if (ok && file.m_Sections.GetSectionNumFromString("COMPETITIONS") >= 0 && file.m_CompIdArray.empty())
            std::abort();
        if (!ok && file.m_CompIdArray.size() != 0) std::abort();
    }
    // The transaction went back: the season is as it was.
    if (Count(db, "COMPETITIONS") != matches || Count(db, "ROSTERS") != players) std::abort();
    return 0;
}
