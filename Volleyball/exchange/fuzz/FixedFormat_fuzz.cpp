// libFuzzer targets for fixed-layout files: any bytes as a format
// definition must be read or refused with a reason; any bytes as a data
// file of the sample layout must be read into sections or refused naming
// the offset. Nothing is written to the season. Built by scripts/fuzz.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Korvex/core/exchange/KorvexFF.h"
#include "Volleyball/exchange/PlixFF.h"
#include "Volleyball/exchange/fuzz/FuzzSeason.h"

namespace {

CFuzzUIService g_ui;
std::string g_definition;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUIService(&g_ui);
    if (!OpenFuzzSeason()) std::abort();
    g_definition = GKorvexNameGenerator::GetDataRoot() + "/input.ffc";
#if defined(PLIX_FUZZ_KIND_data)
    std::ifstream in(PLIX_SAMPLE_DEFINITION, std::ios::binary);
    std::ofstream out(g_definition, std::ios::binary);
    out << in.rdbuf();
    if (!out) std::abort();
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
#if defined(PLIX_FUZZ_KIND_definition)
    {
        std::ofstream out(g_definition, std::ios::binary | std::ios::trunc);
        out << input;
    }
    CPlixFF ff(g_definition);
    if (ff.ReadDefinitionFile(0, "")) ff.SetRecordCounts("IMP");
#else
    CPlixFF ff(g_definition);
    if (!ff.ReadDefinitionFile(0, "")) std::abort();
    try {
        ff.CreateImportSections();
        ff.SetRecordCounts("IMP");
        ff.SetRepeatCounts(input);
        ff.BuildSectionHeaders();
        ff.ReadDataFile(input);
    } catch (const CKorvexFFError&) {
        // Refused, with its reason.
    }
#endif
    return 0;
}
