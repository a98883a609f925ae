// The pages' library: the four settings pages of the webcast server engine
// as classes, and what registering them writes (each page's program ids,
// and its class id with the library's path).
#include "Common/Dll/ZorWebCast/gui/PPKorvexTidelink.h"
#include "Common/Dll/ZorWebCast/gui/PPKorvexWebCast.h"
#include "Common/Dll/ZorWebCast/gui/PPPlaywire.h"
#include "Common/Dll/ZorWebCast/gui/PPWebCastCSTV.h"

namespace {

using K = SComRegistryKey;

// "" as threading model writes none.
ComRegistryScript PageScript(const char* name, const CLSID& id, const char* threading) {
    const std::string clsid = GuidToString(id);
    const std::string description = std::string(name) + " Class";
    ComRegistryScript script = ComProgIdScript(std::string("ZorWebCast.") + name, description, clsid);
    SComRegistryKey server{"InprocServer32", K::kNormal, {{"", "%MODULE%"}}, {}};
    if (*threading) server.values.emplace_back("ThreadingModel", threading);
    script.push_back(
        {"CLSID",
         K::kNoRemove,
         {},
         {{clsid, K::kForceRemove, {{"", description}}, {{"Programmable", K::kForceRemove, {}, {}}, server}}}});
    return script;
}

}  // namespace

CComModule& ZorWebCastPagesModule() {
    static CComModule module(
        {
            {CLSID_PPKorvexWebCast, &CZorPropertyPage::CreateObject<CPPKorvexWebCast>,
             PageScript("PPKorvexWebCast", CLSID_PPKorvexWebCast, "Apartment")},
            {CLSID_PPWebCastCSTV, &CZorPropertyPage::CreateObject<CPPWebCastCSTV>,
             PageScript("PPWebCastCSTV", CLSID_PPWebCastCSTV, "Apartment")},
            {CLSID_PPKorvexTidelink, &CZorPropertyPage::CreateObject<CPPKorvexTidelink>,
             PageScript("PPKorvexTidelink", CLSID_PPKorvexTidelink, "Both")},
            {CLSID_PPPlaywire, &CZorPropertyPage::CreateObject<CPPPlaywire>,
             PageScript("PPPlaywire", CLSID_PPPlaywire, "")},
        },
        reinterpret_cast<const void*>(&ZorWebCastPagesModule));
    return module;
}
