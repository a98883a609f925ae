/*
 * Serves a library's class objects and records its classes in the class table. The class list and
 * the factory slots share one index; each factory is made under a mutex on the first
 * GetClassObject for its class id, and all factories are deleted by the destructor. A factory
 * locks the module while outside references to it exist, and calls its class's create function for
 * each instance. Registration finds the library's path from an address inside it and applies every
 * class script, then the library script, in one table update.
 */
#include "Platform/Com/ComModule.h"

#include <dlfcn.h>

#include <filesystem>

// The standard factory: made on the first request and kept by the module.
// References held outside the library keep the library in use.
class CComModule::CFactory final : public IClassFactory {
public:
    CFactory(CComModule& module, HRESULT (*create)(IUnknown*, REFIID, void**)) : m_module(module), m_create(create) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QueryOneInterface<IClassFactory>(this, IID_IClassFactory, riid, ppv);
    }
    // Only the step from 0 to 1 locks the module and only the step back to 0 unlocks it, so any
    // number of outside references counts as one lock.
    ULONG AddRef() override {
        const ULONG n = ++m_refs;
        if (n == 1) m_module.Lock();
        return n;
    }
    // The module frees the factory when the library ends.
    ULONG Release() override {
        const ULONG n = --m_refs;
        if (n == 0) m_module.Unlock();
        return n;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // With an outer object only IID_IUnknown is allowed, and any other riid is refused before
        // create runs.
        if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        return m_create(outer, riid, ppv);
    }
    HRESULT LockServer(BOOL lock) override {
        // Calls are forwarded uncounted, so each LockServer(TRUE) needs its own LockServer(FALSE).
        if (lock)
            m_module.Lock();
        else
            m_module.Unlock();
        return S_OK;
    }

private:
    CComModule& m_module;
    HRESULT (*m_create)(IUnknown*, REFIID, void**);
    std::atomic<ULONG> m_refs{0};
};

// m_factories starts with one null slot per class, matched to m_classes by index.
CComModule::CComModule(std::vector<SComClassEntry> classes, const void* inLibrary, ComRegistryScript libraryScript)
    : m_classes(std::move(classes)),
      m_factories(m_classes.size(), nullptr),
      m_inLibrary(inLibrary),
      m_libraryScript(std::move(libraryScript)) {}

CComModule::~CComModule() {
    for (CFactory* factory : m_factories) delete factory;
}

HRESULT CComModule::GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (size_t i = 0; i < m_classes.size(); ++i) {
        if (m_classes[i].clsid != clsid) continue;
        // A listed class without a create function is reported like an unknown class id.
        if (!m_classes[i].create) return CLASS_E_CLASSNOTAVAILABLE;
        CFactory* factory = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_factories[i]) m_factories[i] = new CFactory(*this, m_classes[i].create);
            factory = m_factories[i];
        }
        // QueryInterface runs after the mutex is released, so the AddRef that may lock the module
        // is not made under it.
        return factory->QueryInterface(riid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

std::string CComModule::ModulePath() const {
    Dl_info info{};
    // dladdr names the shared object that contains the address. A relative name is made absolute
    // and normalized, and any failure gives "", which RegisterServer turns into E_FAIL.
    if (!dladdr(m_inLibrary, &info) || !info.dli_fname) return std::string();
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(info.dli_fname, ec);
    return ec ? std::string() : path.lexically_normal().string();
}

HRESULT CComModule::RegisterServer() {
    const std::string module = ModulePath();
    if (module.empty()) return E_FAIL;
    return UpdateComClassTable(
        [&](CComClassTable& table) {
            for (const auto& entry : m_classes) ComRegisterScript(table, entry.script, module);
            // The library's script is applied after every class script in the same update.
            ComRegisterScript(table, m_libraryScript, module);
        },
        nullptr);
}

HRESULT CComModule::UnregisterServer() {
    return UpdateComClassTable(
        [&](CComClassTable& table) {
            // The class scripts are removed first and the library's script last.
            for (const auto& entry : m_classes) ComUnregisterScript(table, entry.script);
            ComUnregisterScript(table, m_libraryScript);
        },
        nullptr);
}
