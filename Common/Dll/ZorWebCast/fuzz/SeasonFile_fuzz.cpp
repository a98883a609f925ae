// A file given to the engine as its season database: whatever it holds,
// a refresh reads it or fails, and never writes it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Common/Dll/ZorWebCast/KorvexWebCast.h"

using ZorWebCast::CKorvexWebCast;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CKorvexWebCast* engine = [] {
        CKorvexWebCast* e = nullptr;
        CKorvexWebCast::CreateInstance(&e);
        e->put_Log(0);
        e->put_CompID(1);
        return e;
    }();
    static const std::string path = "/tmp/plix-season-fuzz-" + std::to_string(getpid()) + ".sqlite";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    CComBSTR p(path);
    engine->put_SeasonDBPath(p);
    engine->SetupConnection();  // a fresh look at the new content
    engine->RefreshDatabase();
    return 0;
}
