// libFuzzer target: loading a match file from any bytes must either refuse
// them with a reason or give a match that saves and loads back to the same
// bytes; never crash, leak or read out of bounds. Built by scripts/fuzz.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Korvex/core/pbp/KorvexDocIterator.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Platform/UIService.h"

namespace {

// Answers every message without keeping it: millions of inputs run.
class CSilentUIService : public CUIServiceBase {
public:
    int MessageBox(const std::string&, const std::string&, unsigned type) override { return DefaultAnswer(type); }
    void ShowExceptionMessage(const std::string&) override {}
};

CSilentUIService g_silent;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUIService(&g_silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CKorvexPbpDoc doc;
    std::string error;
    if (!doc.LoadFromBytes(data, size, &error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    UKorvexDocIterator it(&doc);
    size_t objects = 1;
    while (it.NextObject()) ++objects;
    while (it.PrevObject()) --objects;
    if (objects != 1) std::abort();

    std::vector<uint8_t> saved = doc.SaveToBytes();
    CKorvexPbpDoc again;
    if (!again.LoadFromBytes(saved.data(), saved.size(), &error)) std::abort();
    if (again.SaveToBytes() != saved) std::abort();
    return 0;
}
