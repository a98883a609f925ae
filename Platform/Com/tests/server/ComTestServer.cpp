// A small library for the tests of the class table and of loading
// libraries: one class, "Plix.ComTest", whose objects tell how many of them
// live in this copy of the library.
#include "Platform/Com/tests/server/ComTestServer.h"
#include "Platform/Com/ComModule.h"

// C names with default visibility, so that the loader finds these entry points by name.
#define COMTEST_EXPORT extern "C" __attribute__((visibility("default")))

// Declared ahead because Module passes its address.
COMTEST_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);

namespace {

// Declared ahead because CComTest's member initializer calls it.
CComModule& Module();
// Live CComTest objects in this copy of the library. It is atomic because the class registers
// ThreadingModel "Both".
std::atomic<long> g_alive{0};

class CComTest final : public IComTest {
public:
    CComTest() { ++g_alive; }
    ~CComTest() override { --g_alive; }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QueryOneInterface<IComTest>(this, IID_IComTest, riid, ppv);
    }
    ULONG AddRef() override { return m_refs.AddRefImpl(); }
    ULONG Release() override { return m_refs.ReleaseImpl(this); }
    long Alive() override { return g_alive.load(); }

private:
    CComRefCount m_refs;
    // Each object holds a module lock for as long as it lives.
    CComModuleLock m_lock{Module()};
};

// Creation for the class object. Aggregation is refused, and QueryInterface's answer,
// E_NOINTERFACE included, is the result.
HRESULT Create(IUnknown* outer, REFIID riid, void** ppv) {
    if (outer) return CLASS_E_NOAGGREGATION;
    CComPtr<CComTest> object = MakeComObject<CComTest>();
    return object->QueryInterface(riid, ppv);
}

CComModule& Module() {
    // A function-local static, so it is built once on the first call. It registers the
    // "Plix.ComTest" key naming the class ID, and a force-removed class key with InprocServer32
    // under the kept CLSID key.
    static CComModule module({{CLSID_ComTest,
                               Create,
                               {{"Plix.ComTest",
                                 SComRegistryKey::kNormal,
                                 {{"", "ComTest Class"}},
                                 {{"CLSID", {}, {{"", kComTestClsid}}, {}}}},
                                {"CLSID",
                                 SComRegistryKey::kNoRemove,
                                 {},
                                 {{kComTestClsid,
                                   SComRegistryKey::kForceRemove,
                                   {{"", "ComTest Class"}},
                                   {{"InprocServer32", {}, {{"", "%MODULE%"}, {"ThreadingModel", "Both"}}, {}}}}}}}},
                              // A class the library registers but cannot make.
                              {CLSID_ComTestUnmade, nullptr, {}}},
                             reinterpret_cast<const void*>(&DllGetClassObject));
    return module;
}

}  // namespace

// Each exported entry point forwards to the one module.
COMTEST_EXPORT HRESULT DllCanUnloadNow() { return Module().CanUnloadNow(); }
COMTEST_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    return Module().GetClassObject(clsid, riid, ppv);
}
COMTEST_EXPORT HRESULT DllRegisterServer() { return Module().RegisterServer(); }
COMTEST_EXPORT HRESULT DllUnregisterServer() { return Module().UnregisterServer(); }
