/*
 * Installing registers two things: a factory that builds a CKorvexWebCastDlg for a configuration,
 * and a reporter that queues an error box for the application object's thread. When the
 * application object is gone, the reporter prints to stderr instead. Removing clears both
 * registrations.
 */
#include "Common/Dll/KorvexWebCast/gui/WebCastDialogs.h"

#include <QCoreApplication>
#include <cstdio>

#include "Common/Dll/KorvexWebCast/VnThread.h"
#include "Common/Dll/KorvexWebCast/gui/KorvexWebCastDlg.h"
#include "Platform/UIService.h"

using namespace KorvexWebCast2;

bool PostToUiThread(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    // With a queued connection the call runs later from the event loop of the application object's
    // thread, even when posted from that same thread.
    return QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void InstallKorvexWebCastDialogs() {
    SetDefaultConfigDialogFactory([](std::shared_ptr<CWebCastConfig> config) {
        return std::unique_ptr<IWebCastConfigDialog>(new CKorvexWebCastDlg(std::move(config)));
    });
    SetVnProblemReporter([](const std::string& caption, const std::string& text) {
        const bool posted =
            PostToUiThread([caption, text] { GetUIService().MessageBox(text, caption, MB_OK | MB_ICONERROR); });
        if (!posted) std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    });
}

void RemoveKorvexWebCastDialogs() {
    SetDefaultConfigDialogFactory(nullptr);
    SetVnProblemReporter(nullptr);
}
