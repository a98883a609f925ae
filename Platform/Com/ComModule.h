#pragma once
// The classes one library serves, as its exports present them: each class
// with its factory (made on the first request and kept until the library
// ends), the count of what keeps the library in use (objects alive,
// factories held outside, LockServer), and registration of its classes in
// the user's class table. A library keeps one module and forwards its four
// exports here:
//
//   extern "C" HRESULT DllCanUnloadNow()        -> CanUnloadNow()
//   extern "C" HRESULT DllGetClassObject(...)   -> GetClassObject(...)
//   extern "C" HRESULT DllRegisterServer()      -> RegisterServer()
//   extern "C" HRESULT DllUnregisterServer()    -> UnregisterServer()

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Com/ComBase.h"
#include "Platform/Com/ComClassTable.h"

// One class of a library.
struct SComClassEntry {
    CLSID clsid;
    // Makes an object (aggregated in `outer` when given); null when the
    // library registers the class but cannot make its objects itself.
    HRESULT (*create)(IUnknown* outer, REFIID riid, void** ppv);
    // The keys registration writes for the class.
    ComRegistryScript script;
};

class CComModule {
public:
    // `inLibrary`: any address inside the library (its full path, which the
    // table records, is found from it).
    CComModule(std::vector<SComClassEntry> classes, const void* inLibrary,
               ComRegistryScript libraryScript = ComRegistryScript());
    ~CComModule();
    CComModule(const CComModule&) = delete;
    CComModule& operator=(const CComModule&) = delete;

    void Lock() { ++m_locks; }
    void Unlock() { --m_locks; }
    long GetLockCount() const { return m_locks.load(); }

    // S_OK when nothing of the library is in use, else S_FALSE.
    HRESULT CanUnloadNow() const { return m_locks.load() == 0 ? S_OK : S_FALSE; }
    // The factory of a class; CLASS_E_CLASSNOTAVAILABLE for a class the
    // library does not serve (or cannot make). *ppv is null on failure.
    HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
    // Writes every class's script, in order, then the library's own (the
    // type library's keys); the first failure is the result.
    HRESULT RegisterServer();
    HRESULT UnregisterServer();
    // The library's full path; empty when it cannot be found.
    std::string ModulePath() const;

private:
    class CFactory;
    std::vector<SComClassEntry> m_classes;
    std::vector<CFactory*> m_factories;  // one per class, made on demand
    const void* m_inLibrary;
    ComRegistryScript m_libraryScript;
    std::atomic<long> m_locks{0};
    std::mutex m_mutex;
};

// Keeps its module in use while it lives: a member of every object of a
// library, so the library stays loaded while any object of it is alive.
class CComModuleLock {
public:
    explicit CComModuleLock(CComModule& module) : m_module(module) { m_module.Lock(); }
    ~CComModuleLock() { m_module.Unlock(); }
    CComModuleLock(const CComModuleLock&) = delete;
    CComModuleLock& operator=(const CComModuleLock&) = delete;

private:
    CComModule& m_module;
};
