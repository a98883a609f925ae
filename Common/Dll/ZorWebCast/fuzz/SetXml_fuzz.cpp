// Text handed to the engine's SetXML: whatever it is, the engine refuses it
// or takes its "PlayByPlay", and stays usable.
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
    CComBSTR xml(std::string(reinterpret_cast<const char*>(data), size));
    long ok = 0;
    engine->SetXML(xml, &ok);
    CComVariant out;
    engine->GetXML(&out, &ok);
    CComBSTR text("x");
    engine->Add(ZORCAST_ID_ROOT, ZORCAST_ID_LAST, 1, 0, text, text, &ok);
    engine->Delete(ZORCAST_ID_ROOT, &ok);
    return 0;
}
