// Bytes given to the engine as its saved settings stream: whatever they
// are, the load succeeds or fails with a result, and the engine can save
// its settings again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Common/Dll/ZorWebCast/KorvexWebCast.h"

using ZorWebCast::CKorvexWebCast;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CKorvexWebCast* engine = [] {
        CKorvexWebCast* e = nullptr;
        CKorvexWebCast::CreateInstance(&e);
        e->put_Log(0);
        return e;
    }();
    CComPtr<IStream> in, out;
    CreateStreamOnBytes(std::string(reinterpret_cast<const char*>(data), size), &in);
    engine->Load(in.Get());
    CreateStreamOnBytes(std::string(), &out);
    engine->Save(out.Get(), 1);
    return 0;
}
