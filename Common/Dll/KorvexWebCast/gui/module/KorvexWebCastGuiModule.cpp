// The export of the shared library of the screens (not in the object
// library the tests link, whose tests install their own UI service).

#include "Common/Dll/KorvexWebCast/gui/WebCastDialogs.h"
#include "Common/Lib/gui/QtUIService.h"

extern "C" void KorvexWebCastInstallDialogs() {
    UseQtUIServiceInLibrary();
    InstallKorvexWebCastDialogs();
}
