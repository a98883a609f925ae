// The class table, registration scripts and the loading of the libraries
// that serve classes.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "Platform/Com/ComClassTable.h"
#include "Platform/Com/ComRuntime.h"
#include "Platform/Com/tests/server/ComTestServer.h"
#include "Platform/ConfigFolder.h"
#include "Platform/TempFolder.h"
#include "Platform/testkit/FileText.h"

namespace {

// CLSIDFromString takes the braced form in any letter case, and GuidToString writes it back
// upper-case. Each string in the list differs from the good one in one way: no braces, a short
// last group, a non-hex digit, a wrong separator or trailing text. Each must give
// CO_E_CLASSSTRING.
TEST(Guid, ReadsAndWritesTheBracedForm) {
    GUID g{};
    ASSERT_EQ(CLSIDFromString("{96dd7dc0-645A-4568-846c-5F3F755E2FA4}", &g), S_OK);
    // Data1 holds the first group and Data4[7] the last byte of the last group.
    EXPECT_EQ(g.Data1, 0x96DD7DC0u);
    EXPECT_EQ(g.Data4[7], 0xA4);
    EXPECT_EQ(GuidToString(g), "{96DD7DC0-645A-4568-846C-5F3F755E2FA4}");
    for (const char* bad : {"", "96DD7DC0-645A-4568-846C-5F3F755E2FA4", "{96DD7DC0-645A-4568-846C-5F3F755E2FA}",
                            "{96DD7DC0-645A-4568-846C-5F3F755E2FAG}", "{96DD7DC0+645A-4568-846C-5F3F755E2FA4}",
                            "{96DD7DC0-645A-4568-846C-5F3F755E2FA4}x"})
        EXPECT_EQ(CLSIDFromString(bad, &g), CO_E_CLASSSTRING) << bad;
}

// Key paths and value names match without regard to case. The round trip through Text and Parse
// must keep the quotes, backslashes and newline in the value. The parent key CLSID is listed
// although only its subkeys were set.
TEST(ComClassTable, KeepsKeysAndValuesThroughItsFileIgnoringCase) {
    CComClassTable table;
    table.SetValue("CLSID\\{X}\\InprocServer32", "", "/opt/a \"b\"\\c\nd");
    table.SetValue("clsid\\{x}\\InprocServer32", "ThreadingModel", "Both");
    table.CreateKey("CLSID\\{X}\\Programmable");
    CComClassTable again;
    std::string error;
    ASSERT_TRUE(again.Parse(table.Text(), &error)) << error << "\n" << table.Text();
    EXPECT_EQ(again.Keys(), (std::vector<std::string>{"CLSID", "CLSID\\{X}", "CLSID\\{X}\\InprocServer32",
                                                      "CLSID\\{X}\\Programmable"}));
    ASSERT_NE(again.GetValue("Clsid\\{x}\\inprocserver32"), nullptr);
    EXPECT_EQ(*again.GetValue("CLSID\\{X}\\InprocServer32"), "/opt/a \"b\"\\c\nd");
    EXPECT_EQ(*again.GetValue("CLSID\\{X}\\InprocServer32", "threadingmodel"), "Both");
    EXPECT_EQ(again.GetValue("CLSID\\{X}\\Programmable"), nullptr);  // a key without values
    EXPECT_EQ(again.SubKeys("CLSID\\{X}"), (std::vector<std::string>{"InprocServer32", "Programmable"}));
    // Deleting a key, named here in another case, also removes all of its subkeys.
    again.DeleteKey("clsid\\{X}");
    EXPECT_EQ(again.Keys(), std::vector<std::string>{"CLSID"});
}

TEST(ComClassTable, NamesTheLineOfADamagedFile) {
    struct SCase {
        const char* text;
        const char* line;
    } cases[] = {
        {"@=\"x\"\n", "line 1"},         {"[A]\n@=x\n", "line 2"},        {"[A]\n\"n\"=\"x\" y\n", "line 2"},
        {"; c\n[A\n", "line 2"},         {"[A]\nname=\"x\"\n", "line 2"}, {"[A\\\\B]\n", "line 1"},
        {"[A]\n@=\"x\\q\"\n", "line 2"},
    };
    for (const auto& c : cases) {
        CComClassTable table;
        std::string error;
        EXPECT_FALSE(table.Parse(c.text, &error)) << c.text;
        // rfind from position 0 checks that the error text begins with the line number.
        EXPECT_EQ(error.rfind(c.line, 0), 0u) << c.text << " -> " << error;
    }
}

// Registration replaces a kForceRemove key whole, so the Stale subkey is gone, and %MODULE%
// becomes the library path. Unregistration removes the class keys but keeps the kNoRemove CLSID
// key and the other class under it.
TEST(ComRegistryScript, RegistersAnewAndLeavesSharedKeysWhenRemoved) {
    const ComRegistryScript script = {
        {"Test.Class", SComRegistryKey::kNormal, {{"", "Test Class"}}, {{"CLSID", {}, {{"", "{C}"}}, {}}}},
        {"CLSID",
         SComRegistryKey::kNoRemove,
         {},
         {{"{C}",
           SComRegistryKey::kForceRemove,
           {{"", "Test Class"}},
           {{"InprocServer32", {}, {{"", "%MODULE%"}}, {}},
            {"Programmable", SComRegistryKey::kForceRemove, {}, {}}}}}}};
    CComClassTable table;
    table.SetValue("CLSID\\{Other}", "", "another class");
    table.SetValue("CLSID\\{C}\\Stale", "", "left by an old version");
    ComRegisterScript(table, script, "/lib/libtest.so");
    EXPECT_EQ(*table.GetValue("CLSID\\{C}\\InprocServer32"), "/lib/libtest.so");
    EXPECT_TRUE(table.HasKey("CLSID\\{C}\\Programmable"));
    EXPECT_FALSE(table.HasKey("CLSID\\{C}\\Stale"));
    EXPECT_EQ(*table.GetValue("Test.Class\\CLSID"), "{C}");
    ComUnregisterScript(table, script);
    EXPECT_EQ(table.Keys(), (std::vector<std::string>{"CLSID", "CLSID\\{Other}"}));
}

// A settings folder of the test's own, seen by the libraries the test loads
// too (they read the environment).
class ComLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("PLIX_CONFIG_DIR", dir.Path().c_str(), 1);
        SetPlixConfigFolder("");
    }
    void TearDown() override {
        // Unloads the libraries no longer in use before the environment is restored.
        CoFreeUnusedLibraries();
        unsetenv("PLIX_CONFIG_DIR");
    }
    static bool Mapped(const char* path) {
        // RTLD_NOLOAD only finds a library already mapped and never loads one; the extra reference
        // it takes is dropped at once.
        void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle != nullptr;
    }
    void Register() {
        std::string why;
        // false registers the server; the same call with true unregisters it.
        ASSERT_EQ(ComRegisterServer(PLIX_COM_TEST_SERVER, false, &why), S_OK) << why;
    }
    CComPtr<IComTest> Create() {
        CComPtr<IComTest> object;
        std::string why;
        EXPECT_EQ(CoCreateInstance(CLSID_ComTest, nullptr, CLSCTX_INPROC_SERVER, IID_IComTest,
                                   reinterpret_cast<void**>(&object), &why),
                  S_OK)
            << why;
        return object;
    }

    TempFolder dir;
};

TEST_F(ComLibraries, ARegisteredLibraryIsFoundByProgramIdAndItsFullPath) {
    Register();
    CComClassTable table;
    ASSERT_TRUE(table.Load(dir.File("ComClasses.ini"), nullptr));
    const std::string* server = table.GetValue(std::string("CLSID\\") + kComTestClsid + "\\InprocServer32");
    ASSERT_NE(server, nullptr);
    // The table records the library's canonical full path, not the path as given.
    EXPECT_EQ(*server, std::filesystem::canonical(PLIX_COM_TEST_SERVER).string());
    CLSID clsid{};
    // The program id is looked up without regard to case.
    EXPECT_EQ(CLSIDFromProgID("plix.comtest", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ComTest);
    CComPtr<IComTest> object = Create();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->Alive(), 1);

    std::string why;
    // After unregistering, the program id is unknown and only the CLSID key is left.
    ASSERT_EQ(ComRegisterServer(PLIX_COM_TEST_SERVER, true, &why), S_OK) << why;
    EXPECT_EQ(CLSIDFromProgID("Plix.ComTest", &clsid), CO_E_CLASSSTRING);
    ASSERT_TRUE(table.Load(dir.File("ComClasses.ini"), nullptr));
    EXPECT_EQ(table.Keys(), std::vector<std::string>{"CLSID"});
}

// A library is unloaded only when nothing of it is in use: unloading it
// under a live object or a held factory would unmap code still running.
TEST_F(ComLibraries, IsUnloadedOnlyWhenNothingOfItLives) {
    Register();
    const std::string path = std::filesystem::canonical(PLIX_COM_TEST_SERVER).string();
    CComPtr<IComTest> object = Create();
    // A live object keeps its library loaded.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(CoIsLibraryLoaded(path));
    EXPECT_EQ(object->Alive(), 1);
    object.Release();

    CComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_ComTest, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    // A held factory keeps the library loaded too.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(CoIsLibraryLoaded(path));
    // LockServer(1) keeps the library loaded even after the factory is released.
    ASSERT_EQ(factory->LockServer(1), S_OK);
    factory.Release();
    CoFreeUnusedLibraries();
    EXPECT_TRUE(CoIsLibraryLoaded(path));
    {
        // Through the library's own factory: unlock what was locked.
        CComPtr<IClassFactory> again;
        ASSERT_EQ(CoGetClassObject(CLSID_ComTest, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                   reinterpret_cast<void**>(&again)),
                  S_OK);
        // The lock is undone through a new factory from the same library.
        again->LockServer(0);
    }
    CoFreeUnusedLibraries();
    // With no object, factory or lock left, the library is unloaded and no longer mapped in the
    // process.
    EXPECT_FALSE(CoIsLibraryLoaded(path));
    EXPECT_FALSE(Mapped(path.c_str()));

    // Loaded again on the next request, with a fresh count.
    object = Create();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->Alive(), 1);
}

// Each table gives its own creation error and a reason that names the cause.
TEST_F(ComLibraries, ATableThatCannotServeAClassGivesTheCreationErrorAndWhy) {
    const std::string id = kComTestClsid;
    const std::string server = std::string("[CLSID\\") + id + "\\InprocServer32]\n@=";
    struct SCase {
        const char* name;
        std::string table;  // none: no file
        HRESULT result;
        const char* why;
    } cases[] = {
        {"no table", "", REGDB_E_CLASSNOTREG, "is not registered"},
        {"damaged table", "[CLSID\n", REGDB_E_READREGDB, "line 1"},
        {"class missing", "[CLSID\\{00000000-0000-0000-0000-000000000001}]\n", REGDB_E_CLASSNOTREG,
         "is not registered"},
        {"missing library", server + "\"/nowhere/libmissing.so\"\n", CO_E_DLLNOTFOUND, "cannot be loaded"},
        {"relative path", server + "\"libZorWebCast.so\"\n", REGDB_E_CLASSNOTREG, "without a full path"},
        {"no exports", server + "\"" + PLIX_COM_PLAIN_LIBRARY + "\"\n", CO_E_ERRORINDLL, "no DllGetClassObject"},
    };
    for (const auto& c : cases) {
        // A file is written only for the cases that have a table, so the first case runs with no
        // file and later cases overwrite it.
        if (!c.table.empty()) WriteFileText(dir.File("ComClasses.ini"), c.table);
        CComPtr<IComTest> object;
        std::string why;
        EXPECT_EQ(CoCreateInstance(CLSID_ComTest, nullptr, CLSCTX_INPROC_SERVER, IID_IComTest,
                                   reinterpret_cast<void**>(&object), &why),
                  c.result)
            << c.name;
        // On failure the out pointer stays null.
        EXPECT_FALSE(object) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
    CLSID clsid{};
    std::string why;
    // An unknown program id gives CO_E_CLASSSTRING, with a reason that asks for a reinstall and
    // does not name the registration tool.
    EXPECT_EQ(CLSIDFromProgID("Korvex.WebCast", &clsid, &why), CO_E_CLASSSTRING);
    // What to do, in the words of a user who has only Plix installed.
    EXPECT_NE(why.find("install Plix again"), std::string::npos) << why;
    EXPECT_EQ(why.find("plix_regsvr"), std::string::npos) << why;
}

TEST_F(ComLibraries, AClassTheLibraryCannotMakeIsNotAvailable) {
    Register();
    CComClassTable table;
    // The library names itself as the server of a class it cannot make.
    ASSERT_EQ(UpdateComClassTable(
                  [](CComClassTable& t) {
                      t.SetValue("CLSID\\{5D0C1A7E-2B6F-4C1D-9E8A-3F4B5C6D7E02}\\InprocServer32", "",
                                 std::filesystem::canonical(PLIX_COM_TEST_SERVER).string());
                  },
                  nullptr),
              S_OK);
    CComPtr<IUnknown> object;
    // The table names a server for the class, but the server does not make it, so creation gives
    // CLASS_E_CLASSNOTAVAILABLE.
    EXPECT_EQ(CoCreateInstance(CLSID_ComTestUnmade, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(object);
}

}  // namespace
