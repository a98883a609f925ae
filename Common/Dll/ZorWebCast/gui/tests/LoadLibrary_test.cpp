// The pages' library as the program loads it: four exports and nothing
// else visible, its four page classes written into the user's class table
// (and removed again), and no page alive keeps it unloadable.
#include <dlfcn.h>

#include "Common/Dll/ZorWebCast/gui/tests/PagesFixture.h"
#include "Platform/Com/ComClassTable.h"

namespace {

std::string Value(const CComClassTable& table, const std::string& key, const std::string& name = "") {
    const std::string* value = table.GetValue(key, name);
    return value ? *value : "<none>";
}

TEST(ZorWebCastPagesLibrary, ExportsTheFourEntriesAndRegistersThePages) {
    // RTLD_NOW resolves every symbol while loading, so a missing dependency fails here. RTLD_LOCAL
    // keeps the library's symbols out of the global scope.
    void* lib = dlopen(PLIX_ZORWEBCASTPAGES_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name : {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // Mangled names of internal functions must not be exported from the library.
    EXPECT_EQ(dlsym(lib, "_ZNK15CDialogTemplate7ControlEi"), nullptr);  // hidden insides
    EXPECT_EQ(dlsym(lib, "_Z21ZorWebCastPagesModulev"), nullptr);

    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
    using CanUnload = HRESULT (*)();
    auto get = reinterpret_cast<GetClassObject>(dlsym(lib, "DllGetClassObject"));
    auto canUnload = reinterpret_cast<CanUnload>(dlsym(lib, "DllCanUnloadNow"));
    // No object from the library is alive yet, so it reports that it may be unloaded.
    EXPECT_EQ(canUnload(), S_OK);
    {
        CComPtr<IClassFactory> factory;
        ASSERT_EQ(get(CLSID_PPPlaywire, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        CComPtr<IPropertyPage> page;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&page)), S_OK);
        // The page itself is passed as the outer unknown to ask for aggregation. The factory must
        // refuse this with CLASS_E_NOAGGREGATION.
        CComPtr<IUnknown> outer(page);
        void* aggregated = nullptr;
        EXPECT_EQ(factory->CreateInstance(outer, IID_IPropertyPage, &aggregated), CLASS_E_NOAGGREGATION);
        // While the factory and the page are alive the answer is S_FALSE. Once the block releases
        // both, it is S_OK again.
        EXPECT_EQ(canUnload(), S_FALSE);
    }
    EXPECT_EQ(canUnload(), S_OK);
    void* none = nullptr;
    // The library serves only its page classes; asking it for the engine's class fails.
    EXPECT_EQ(get(CLSID_KorvexWebCast, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);  // the engine's own

    // Registration (the test program's environment registered it already).
    CComClassTable table;
    std::string error;
    // The global test environment has already registered both libraries in the default class table
    // under the test's settings folder.
    ASSERT_TRUE(table.Load(CComClassTable::DefaultPath(), &error)) << error;
    // The canonical path is used because the table is expected to hold the library's resolved
    // path.
    const std::string path = std::filesystem::canonical(PLIX_ZORWEBCASTPAGES_LIBRARY).string();
    const struct {
        const char* progId;
        const char* clsid;
        const char* threading;
    } pages[] = {
        {"ZorWebCast.PPKorvexWebCast", "{214D969F-427C-43EE-AD37-2D20074082F4}", "Apartment"},
        {"ZorWebCast.PPWebCastCSTV", "{233CB5CE-E613-4EED-B533-4EF7CD578056}", "Apartment"},
        {"ZorWebCast.PPKorvexTidelink", "{FA45AE44-7C84-4EA5-87FC-658EA21081FC}", "Both"},
        {"ZorWebCast.PPPlaywire", "{F654B6EA-46E3-4A91-AA54-3FBB57E601DF}", "<none>"},
    };
    // For each page the table must hold a versioned ProgID with CurVer, and the CLSID key's value
    // is the ProgID minus its first 11 characters plus " Class". For example,
    // ZorWebCast.PPKorvexWebCast gives "PPKorvexWebCast Class". The key must have a Programmable
    // subkey but no ProgID subkey.
    for (const auto& page : pages) {
        const std::string key = std::string("CLSID\\") + page.clsid;
        EXPECT_EQ(Value(table, std::string(page.progId) + "\\CurVer"), std::string(page.progId) + ".1");
        EXPECT_EQ(Value(table, std::string(page.progId) + ".1\\CLSID"), page.clsid);
        EXPECT_EQ(Value(table, key), std::string(page.progId).substr(11) + " Class");
        EXPECT_EQ(Value(table, key + "\\InprocServer32"), path);
        EXPECT_EQ(Value(table, key + "\\InprocServer32", "ThreadingModel"), page.threading) << page.progId;
        EXPECT_TRUE(table.HasKey(key + "\\Programmable"));
        EXPECT_FALSE(table.HasKey(key + "\\ProgID"));
    }

    std::string why;
    // Passing true unregisters the library: every page key goes, while the engine library's key
    // stays. Registering again afterwards leaves the table as the other tests expect to find it.
    ASSERT_EQ(ComRegisterServer(PLIX_ZORWEBCASTPAGES_LIBRARY, true, &why), S_OK) << why;
    CComClassTable after;
    ASSERT_TRUE(after.Load(CComClassTable::DefaultPath(), &error)) << error;
    for (const auto& page : pages) {
        EXPECT_FALSE(after.HasKey(page.progId));
        EXPECT_FALSE(after.HasKey(std::string("CLSID\\") + page.clsid));
    }
    EXPECT_TRUE(after.HasKey("CLSID\\{96DD7DC0-645A-4568-846C-5F3F755E2FA4}"));  // the engine's stays
    ASSERT_EQ(ComRegisterServer(PLIX_ZORWEBCASTPAGES_LIBRARY, false, &why), S_OK) << why;
    dlclose(lib);
}

}  // namespace
