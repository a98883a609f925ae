/*
 * Connects the webcast server's settings editor to the program's property frame and installs the
 * library's dialogs.
 */
#include "Korvex/gui/KorvexWebCastSettings.h"

#include <QPointer>
#include <QWidget>

#include "Common/Dll/KorvexWebCast/gui/WebCastDialogs.h"
#include "Common/Lib/gui/PropertyFrame.h"
#include "Korvex/core/webcast/clients/KorvexWebCastServerClient.h"

void InstallWebCastScreens(QWidget* parent) {
    // Guarded pointer: if the parent is destroyed before the editor runs, the frame gets null
    // instead of a dangling widget.
    QPointer<QWidget> owner(parent);
    CKorvexWebCastServerClient::SetSettingsEditor([owner](IUnknown* engine, const std::vector<CLSID>& pages) {
        return ShowPropertyFrame(owner, "Webcast Settings", {engine}, pages);
    });
    // The library's screens, in the library the program links.
    KorvexWebCastInstallDialogs();
}
