// The shared library as the program loads it: four exports and nothing
// else visible, its classes written into the user's class table, and the
// engine made by its program id.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "Common/Dll/ZorWebCast/IKorvexWebCast.h"
#include "Common/Dll/ZorWebCast/tests/WebCastFixture.h"
#include "Platform/Com/ComClassTable.h"
#include "Platform/Com/ComRuntime.h"

namespace {

// The loaded library reads the settings folder from the environment: point
// it where the tests' own settings are.
class ZorWebCastLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("PLIX_CONFIG_DIR", GetPlixConfigFolder().c_str(), 1);
        std::filesystem::remove(CComClassTable::DefaultPath());
    }
    void TearDown() override {
        ComRegisterServer(PLIX_ZORWEBCAST_LIBRARY, true);
        unsetenv("PLIX_CONFIG_DIR");
    }
    static std::string Library() { return std::filesystem::canonical(PLIX_ZORWEBCAST_LIBRARY).string(); }
    static CComClassTable Table() {
        CComClassTable table;
        std::string error;
        EXPECT_TRUE(table.Load(CComClassTable::DefaultPath(), &error)) << error;
        return table;
    }
    static std::string Value(const CComClassTable& table, const std::string& key, const std::string& name = "") {
        const std::string* value = table.GetValue(key, name);
        return value ? *value : "<none>";
    }
};

TEST_F(ZorWebCastLibrary, ExportsTheFourEntriesOnly) {
    void* lib = dlopen(PLIX_ZORWEBCAST_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name : {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    EXPECT_EQ(dlsym(lib, "_ZN10ZorWebCast14CKorvexWebCast14CreateInstanceEPPS0_"), nullptr);  // hidden
    EXPECT_EQ(dlsym(lib, "_Z17CreateXmlDocumentPP16IXMLDOMDocument2"), nullptr);
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(dlsym(lib, "DllGetClassObject"));
    IClassFactory* factory = reinterpret_cast<IClassFactory*>(1);
    EXPECT_EQ(get(IID_IUnknown, IID_IClassFactory, reinterpret_cast<void**>(&factory)), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);
    // The settings pages are served by the pages' own library.
    EXPECT_EQ(get(CLSID_PPPlaywire, IID_IClassFactory, reinterpret_cast<void**>(&factory)), CLASS_E_CLASSNOTAVAILABLE);
    dlclose(lib);
}

TEST_F(ZorWebCastLibrary, RegistersTheEngineAsItsScriptSays) {
    std::string why;
    ASSERT_EQ(ComRegisterServer(PLIX_ZORWEBCAST_LIBRARY, false, &why), S_OK) << why;
    const CComClassTable table = Table();
    const std::string engine = "CLSID\\{96DD7DC0-645A-4568-846C-5F3F755E2FA4}";
    EXPECT_EQ(Value(table, "Korvex.WebCast\\CLSID"), "{96DD7DC0-645A-4568-846C-5F3F755E2FA4}");
    EXPECT_EQ(Value(table, "Korvex.WebCast\\CurVer"), "Korvex.WebCast.1");
    EXPECT_EQ(Value(table, "Korvex.WebCast.1"), "KorvexWebCast Class");
    EXPECT_EQ(Value(table, engine + "\\InprocServer32"), Library());
    EXPECT_EQ(Value(table, engine + "\\InprocServer32", "ThreadingModel"), "Both");
    EXPECT_EQ(Value(table, engine + "\\ProgID"), "Korvex.WebCast.1");
    EXPECT_EQ(Value(table, engine + "\\VersionIndependentProgID"), "Korvex.WebCast");
    EXPECT_EQ(Value(table, engine + "\\TypeLib"), "{926F2478-69E4-4185-A4A6-E326DE8A1789}");
    EXPECT_TRUE(table.HasKey(engine + "\\Programmable"));
    EXPECT_EQ(Value(table, "TypeLib\\{926F2478-69E4-4185-A4A6-E326DE8A1789}\\1.0"), "ZorWebCast 1.0 Type Library");

    EXPECT_FALSE(table.HasKey("ZorWebCast.PPPlaywire"));  // the pages' library registers its pages

    ASSERT_EQ(ComRegisterServer(PLIX_ZORWEBCAST_LIBRARY, true, &why), S_OK) << why;
    const CComClassTable after = Table();
    for (const auto& key : after.Keys())
        EXPECT_TRUE(key == "CLSID" || key == "TypeLib" || key == "Interface") << key << " stayed";
    EXPECT_TRUE(after.HasKey("CLSID"));
}

TEST_F(ZorWebCastLibrary, MakesTheEngineByItsProgramIdAndTakesNodesMadeOutsideIt) {
    std::string why;
    ASSERT_EQ(ComRegisterServer(PLIX_ZORWEBCAST_LIBRARY, false, &why), S_OK) << why;
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(kKorvexWebCastProgID, &clsid, &why), S_OK) << why;
    CComPtr<IKorvexWebCast> engine;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IKorvexWebCast,
                               reinterpret_cast<void**>(&engine), &why),
              S_OK)
        << why;
    long refresh = 0;
    EXPECT_EQ(engine->get_RefreshTime(&refresh), S_OK);
    EXPECT_EQ(refresh, 10000);
    using CanUnload = HRESULT (*)();
    void* lib = dlopen(PLIX_ZORWEBCAST_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    auto canUnload = reinterpret_cast<CanUnload>(dlsym(lib, "DllCanUnloadNow"));
    EXPECT_EQ(canUnload(), S_FALSE);

    // A node built by the program's own XML code goes into the engine's
    // document as a copy.
    CComPtr<IXMLDOMDocument2> mine;
    CComPtr<IXMLDOMNode> node;
    ASSERT_EQ(CreateXmlDocument(&mine), S_OK);
    ASSERT_EQ(mine->createElement("plays", &node), S_OK);
    node->setAttribute("ID", "41");
    CComPtr<IKorvexWebCastPbp> pbp;
    ASSERT_EQ(engine->QueryInterface(IID_IKorvexWebCastPbp, reinterpret_cast<void**>(&pbp)), S_OK);
    CComBSTR root("plays");
    long ok = 0;
    ASSERT_EQ(pbp->PbpAddXml(root, 0, 0, node, &ok), S_OK);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(pbp->DeleteCstvPbpNodes(41, root, &ok), S_OK);  // it was there
    EXPECT_EQ(ok, 1);

    EXPECT_EQ(engine->Start(), S_OK);
    EXPECT_EQ(engine->Stop(), S_OK);
    pbp.Release();
    engine.Release();
    EXPECT_EQ(canUnload(), S_OK);
    CoFreeUnusedLibraries();
    EXPECT_FALSE(CoIsLibraryLoaded(Library()));
    dlclose(lib);
}

}  // namespace
