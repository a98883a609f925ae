/*
 * Resolves a class id to the library the user's class table names, loads that library with dlopen
 * the first time, and asks its DllGetClassObject for the factory. Loaded libraries live in one
 * list, guarded by a recursive mutex, that CoGetClassObject, CoFreeUnusedLibraries,
 * CoIsLibraryLoaded and ComRegisterServer share. A library is found in the list by its exact path
 * string, so the same string is loaded at most once. The table is read again on every lookup,
 * outside the lock, and each failure gives its reason through Say along with its own HRESULT.
 */
#include "Platform/Com/ComRuntime.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "Platform/Com/ComClassTable.h"

namespace fs = std::filesystem;

namespace {

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadNowFn = HRESULT (*)();

// One loaded library: the path Load was given, the dlopen handle and two exports; canUnloadNow may
// be null, while getClassObject is never null for an entry in the list.
struct SLibrary {
    std::string path;
    void* handle = nullptr;
    GetClassObjectFn getClassObject = nullptr;
    CanUnloadNowFn canUnloadNow = nullptr;
};

// The loaded libraries. Recursive: a library may create objects of another
// while it is asked for a factory.
std::recursive_mutex g_mutex;
// Allocated once and never deleted, so the list stays usable from other static destructors at
// exit.
std::vector<SLibrary>& Libraries() {
    static auto* libraries = new std::vector<SLibrary>;
    return *libraries;
}

void Say(std::string* why, const std::string& text) {
    if (why) *why = text;
}

// The loaded library of a path, loading it when needed; null on failure.
SLibrary* Load(const std::string& path, HRESULT& hr, std::string* why) {
    for (auto& library : Libraries())
        if (library.path == path) return &library;
    // Clears any earlier error, so the dlerror after a failed dlopen reports this call.
    dlerror();
    // RTLD_NOW resolves every symbol here, so a library with a missing dependency fails now and
    // not on a later call; RTLD_LOCAL keeps its symbols out of the lookups of libraries loaded
    // later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        Say(why, "The library \"" + path + "\" cannot be loaded: " + (reason ? reason : "unknown reason"));
        hr = CO_E_DLLNOTFOUND;
        return nullptr;
    }
    SLibrary library;
    library.path = path;
    library.handle = handle;
    library.getClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    library.canUnloadNow = reinterpret_cast<CanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
    // A library without DllGetClassObject is closed again and never enters the list;
    // DllCanUnloadNow is optional.
    if (!library.getClassObject) {
        dlclose(handle);
        Say(why, "The library \"" + path + "\" serves no classes (it has no DllGetClassObject).");
        hr = CO_E_ERRORINDLL;
        return nullptr;
    }
    // The pointer returned points into the vector, so it stays valid only until the list next
    // changes.
    Libraries().push_back(library);
    return &Libraries().back();
}

// The table's library path of a class.
HRESULT ServerPath(REFCLSID clsid, std::string& path, std::string* why) {
    CComClassTable table;
    std::string error;
    if (!table.Load(CComClassTable::DefaultPath(), &error)) {
        Say(why, "The table of library classes cannot be read: " + error);
        return REGDB_E_READREGDB;
    }
    const std::string id = GuidToString(clsid);
    // A missing key and an empty value both count as not registered.
    const std::string* server = table.GetValue("CLSID\\" + id + "\\InprocServer32");
    if (!server || server->empty()) {
        Say(why, "The class " + id + " is not registered in \"" + CComClassTable::DefaultPath() +
                     "\". Plix registers the webcast engines of its lib/plix folder each time it starts: if "
                     "that folder lacks them, install Plix again.");
        return REGDB_E_CLASSNOTREG;
    }
    // Only absolute paths are accepted, so loading never depends on dlopen's search path or on the
    // current folder.
    if (!fs::path(*server).is_absolute()) {
        Say(why, "The class " + id + " names its library without a full path: \"" + *server + "\".");
        return REGDB_E_CLASSNOTREG;
    }
    path = *server;
    return S_OK;
}

}  // namespace

HRESULT CLSIDFromProgID(const std::string& progId, CLSID* clsid, std::string* why) {
    if (!clsid) return E_POINTER;
    CComClassTable table;
    std::string error;
    if (!table.Load(CComClassTable::DefaultPath(), &error)) {
        Say(why, "The table of library classes cannot be read: " + error);
        return REGDB_E_READREGDB;
    }
    // An empty program id is not looked up and fails as unknown.
    const std::string* text = progId.empty() ? nullptr : table.GetValue(progId + "\\CLSID");
    if (!text) {
        Say(why, "\"" + progId + "\" is not registered in \"" + CComClassTable::DefaultPath() +
                     "\". Plix registers the webcast engines of its lib/plix folder each time it starts: if "
                     "that folder lacks them, install Plix again.");
        return CO_E_CLASSSTRING;
    }
    if (FAILED(CLSIDFromString(*text, clsid))) {
        Say(why, "\"" + progId + "\" names no valid class id in \"" + CComClassTable::DefaultPath() + "\".");
        return CO_E_CLASSSTRING;
    }
    return S_OK;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** ppv, std::string* why) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Only in-process servers exist here; a context without that bit is reported as not
    // registered.
    if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    std::string path;
    HRESULT hr = ServerPath(clsid, path, why);
    if (FAILED(hr)) return hr;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    SLibrary* library = Load(path, hr, why);
    if (!library) return hr;
    // Called under g_mutex; a library that creates objects of another class from here re-enters on
    // the same thread, which the recursive mutex allows.
    hr = library->getClassObject(clsid, riid, ppv);
    if (FAILED(hr)) Say(why, "The library \"" + path + "\" does not serve the class " + GuidToString(clsid) + ".");
    return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv, std::string* why) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    CComPtr<IClassFactory> factory;
    // The factory is requested as IClassFactory straight into the smart pointer, which releases it
    // when this function returns.
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory), why);
    if (FAILED(hr)) return hr;
    // The factory held keeps its library loaded while it makes the object.
    hr = factory->CreateInstance(outer, riid, ppv);
    if (FAILED(hr)) Say(why, "An object of the class " + GuidToString(clsid) + " could not be made.");
    return hr;
}

void CoFreeUnusedLibraries() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    auto& libraries = Libraries();
    for (auto it = libraries.begin(); it != libraries.end();) {
        // A library that cannot say stays, as does one with anything alive.
        if (it->canUnloadNow && it->canUnloadNow() == S_OK) {
            dlclose(it->handle);
            // erase returns the next element, so the loop advances only when nothing is removed.
            it = libraries.erase(it);
        } else {
            ++it;
        }
    }
}

bool CoIsLibraryLoaded(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    for (const auto& library : Libraries())
        if (library.path == path) return true;
    return false;
}

HRESULT ComRegisterServer(const std::string& libraryPath, bool unregister, std::string* why) {
    std::error_code ec;
    // canonical requires the file to exist; the canonical string becomes the library's key in the
    // list, and the library stays loaded after the call.
    const fs::path path = fs::canonical(libraryPath, ec);
    if (ec) {
        Say(why, "The library \"" + libraryPath + "\" cannot be found: " + ec.message());
        return CO_E_DLLNOTFOUND;
    }
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    HRESULT hr = S_OK;
    SLibrary* library = Load(path.string(), hr, why);
    if (!library) return hr;
    const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto entry = reinterpret_cast<HRESULT (*)()>(dlsym(library->handle, name));
    if (!entry) {
        Say(why, "The library \"" + path.string() + "\" has no " + name + ".");
        return CO_E_ERRORINDLL;
    }
    hr = entry();
    if (FAILED(hr))
        Say(why, std::string("The library \"") + path.string() + "\" could not " +
                     (unregister ? "unregister" : "register") + " its classes.");
    return hr;
}
