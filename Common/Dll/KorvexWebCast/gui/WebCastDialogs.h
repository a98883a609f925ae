#pragma once
// Puts the library's screens to work: its configuration dialog becomes the
// one every engine's Configure shows, and the trouble its worker threads
// report ("CVnThread Exception", the season file's errors) is shown in a
// message box on the user-interface thread, whichever thread reports it.
// Call on the user-interface thread once the application object exists.

#include <functional>

#include "Common/Dll/KorvexWebCast/KorvexWebCastTypes.h"

KWC_EXPORT void InstallKorvexWebCastDialogs();
// Back to no dialog and reports on stderr.
KWC_EXPORT void RemoveKorvexWebCastDialogs();

// Runs work on the user-interface thread (queued behind what it is doing);
// false when there is no application object to run it.
bool PostToUiThread(std::function<void()> work);

// For programs that load the library with dlopen: also gives the library's
// screens a Qt UI service of their own.
extern "C" KWC_EXPORT void KorvexWebCastInstallDialogs();
