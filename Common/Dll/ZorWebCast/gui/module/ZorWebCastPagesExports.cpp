// The four exports of the pages' library (not in the object library the
// tests link, which has the engine's exports beside it). The pages talk to
// the user through a UI service of the library's own.
#include "Common/Dll/ZorWebCast/gui/ZorPropertyPage.h"
#include "Common/Lib/gui/QtUIService.h"

#define ZOR_EXPORT extern "C" __attribute__((visibility("default")))

ZOR_EXPORT HRESULT DllCanUnloadNow() { return ZorWebCastPagesModule().CanUnloadNow(); }

ZOR_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    UseQtUIServiceInLibrary();
    return ZorWebCastPagesModule().GetClassObject(clsid, riid, ppv);
}

ZOR_EXPORT HRESULT DllRegisterServer() { return ZorWebCastPagesModule().RegisterServer(); }

ZOR_EXPORT HRESULT DllUnregisterServer() { return ZorWebCastPagesModule().UnregisterServer(); }
