// The library's classes, their registration and its four exports. The
// engine is the one class it makes; its four settings pages are registered
// with it (the host finds them through the engine's ISpecifyPropertyPages)
// but are made by the settings pages' own code, not here yet.
#include "Common/Dll/ZorWebCast/KorvexWebCast.h"

#define ZOR_EXPORT extern "C" __attribute__((visibility("default")))

ZOR_EXPORT HRESULT DllCanUnloadNow();
ZOR_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
ZOR_EXPORT HRESULT DllRegisterServer();
ZOR_EXPORT HRESULT DllUnregisterServer();

namespace {

using K = SComRegistryKey;

// A versioned and a version-independent program id of a class.
ComRegistryScript ProgIds(const std::string& progId, const std::string& description, const std::string& clsid) {
    return {
        {progId + ".1", K::kNormal, {{"", description}}, {{"CLSID", K::kNormal, {{"", clsid}}, {}}}},
        {progId,
         K::kNormal,
         {{"", description}},
         {{"CLSID", K::kNormal, {{"", clsid}}, {}}, {"CurVer", K::kNormal, {{"", progId + ".1"}}, {}}}},
    };
}

ComRegistryScript EngineScript() {
    const std::string clsid = GuidToString(CLSID_KorvexWebCast);
    ComRegistryScript script = ProgIds(kKorvexWebCastProgID, "KorvexWebCast Class", clsid);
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

// A settings page: "" as threading model writes none.
ComRegistryScript PageScript(const char* name, const CLSID& id, const char* threading) {
    const std::string clsid = GuidToString(id);
    const std::string description = std::string(name) + " Class";
    ComRegistryScript script = ProgIds(std::string("ZorWebCast.") + name, description, clsid);
    SComRegistryKey server{"InprocServer32", K::kNormal, {{"", "%MODULE%"}}, {}};
    if (*threading) server.values.emplace_back("ThreadingModel", threading);
    script.push_back(
        {"CLSID",
         K::kNoRemove,
         {},
         {{clsid, K::kForceRemove, {{"", description}}, {{"Programmable", K::kForceRemove, {}, {}}, server}}}});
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
            {CLSID_PPKorvexWebCast, nullptr, PageScript("PPKorvexWebCast", CLSID_PPKorvexWebCast, "Apartment")},
            {CLSID_PPWebCastCSTV, nullptr, PageScript("PPWebCastCSTV", CLSID_PPWebCastCSTV, "Apartment")},
            {CLSID_PPKorvexTidelink, nullptr, PageScript("PPKorvexTidelink", CLSID_PPKorvexTidelink, "Both")},
            {CLSID_PPPlaywire, nullptr, PageScript("PPPlaywire", CLSID_PPPlaywire, "")},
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
