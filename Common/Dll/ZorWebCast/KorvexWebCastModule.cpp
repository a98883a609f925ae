// The library's classes, their registration and its exports (four, and one
// for the tests of a program that loads it). The engine is the one class it
// serves; its four settings pages (which the host finds through the
// engine's ISpecifyPropertyPages) are served and registered by the pages'
// own library, ZorWebCastPages, so that the engine stays free of the user
// interface.
#include "Common/Dll/ZorWebCast/KorvexWebCast.h"

#define ZOR_EXPORT extern "C" __attribute__((visibility("default")))

ZOR_EXPORT HRESULT DllCanUnloadNow();
ZOR_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
ZOR_EXPORT HRESULT DllRegisterServer();
ZOR_EXPORT HRESULT DllUnregisterServer();
// Tests: the engine's hook for an output that waits for a hand-over.
ZOR_EXPORT void ZorWebCastSetHandOverWaitHook(void (*hook)());

namespace {

using K = SComRegistryKey;

ComRegistryScript EngineScript() {
    const std::string clsid = GuidToString(CLSID_KorvexWebCast);
    ComRegistryScript script = ComProgIdScript(kKorvexWebCastProgID, "KorvexWebCast Class", clsid);
    script.push_back({"CLSID",
                      K::kNoRemove,
                      {},
                      {{clsid,
                        K::kForceRemove,
                        {{"", "KorvexWebCast Class"}},
                        {{"ProgID", K::kNormal, {{"", std::string(kKorvexWebCastProgID) + ".1"}}, {}},
                         {"VersionIndependentProgID", K::kNormal, {{"", kKorvexWebCastProgID}}, {}},
                         {"Programmable", K::kForceRemove, {}, {}},
                         {"InprocServer32", K::kNormal, {{"", "%MODULE%"}, {"ThreadingModel", "Both"}}, {}},
                         {"TypeLib", K::kNormal, {{"", GuidToString(LIBID_ZORWEBCASTLib)}}, {}}}}}});
    return script;
}

// What registering the library's description of its interfaces writes:
// the library id and version with the library's path, and the interfaces
// it describes.
ComRegistryScript TypeLibraryScript() {
    const std::string libid = GuidToString(LIBID_ZORWEBCASTLib);
    const auto iface = [&](const IID& iid, const char* name) {
        return SComRegistryKey{GuidToString(iid),
                               K::kNormal,
                               {{"", name}},
                               {{"TypeLib", K::kNormal, {{"", libid}, {"Version", "1.0"}}, {}}}};
    };
    return {
        {"TypeLib",
         K::kNoRemove,
         {},
         {{libid,
           K::kNormal,
           {},
           {{"1.0",
             K::kNormal,
             {{"", "ZorWebCast 1.0 Type Library"}},
             {{"0", K::kNormal, {}, {{"linux", K::kNormal, {{"", "%MODULE%"}}, {}}}},
              {"FLAGS", K::kNormal, {{"", "0"}}, {}}}}}}}},
        {"Interface",
         K::kNoRemove,
         {},
         {iface(IID_IKorvexWebCast, "IKorvexWebCast"), iface(IID_IKorvexWebCastPbp, "IKorvexWebCastPbp"),
          iface(DIID__IKorvexWebCastEvents, "_IKorvexWebCastEvents")}},
    };
}

HRESULT CreateEngine(IUnknown* outer, REFIID riid, void** ppv) {
    return ZorWebCast::CKorvexWebCast::CreateObject(outer, riid, ppv);
}

}  // namespace

CComModule& ZorWebCastModule() {
    static CComModule module(
        {
            {CLSID_KorvexWebCast, CreateEngine, EngineScript()},
        },
        reinterpret_cast<const void*>(&DllGetClassObject), TypeLibraryScript());
    return module;
}

ZOR_EXPORT HRESULT DllCanUnloadNow() { return ZorWebCastModule().CanUnloadNow(); }

ZOR_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    return ZorWebCastModule().GetClassObject(clsid, riid, ppv);
}

ZOR_EXPORT HRESULT DllRegisterServer() { return ZorWebCastModule().RegisterServer(); }

ZOR_EXPORT HRESULT DllUnregisterServer() { return ZorWebCastModule().UnregisterServer(); }

ZOR_EXPORT void ZorWebCastSetHandOverWaitHook(void (*hook)()) { ZorWebCast::CKorvexWebCast::SetHandOverWaitHook(hook); }

#undef ZOR_EXPORT
