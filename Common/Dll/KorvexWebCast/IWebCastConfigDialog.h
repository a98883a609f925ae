#pragma once
// The configuration dialog as the engine sees it: the engine's Configure
// makes one through a factory, runs it modally and reads its results. The
// program's dialogs implement it (and install their factory); tests script
// it. Everything here runs on the user-interface thread.

#include <functional>
#include <memory>
#include <string>

#include "Common/Dll/KorvexWebCast/WebCastConfig.h"

namespace KorvexWebCast2 {

class IWebCastConfigDialog {
public:
    virtual ~IWebCastConfigDialog() = default;
    // Shows the dialog until the user closes it; true for OK.
    virtual bool DoModal() = 0;
    // What the user confirmed: the three intervals (seconds) and the outputs.
    virtual int GetHtmlTimeout() const = 0;
    virtual int GetXmlTimeout() const = 0;
    virtual int GetTidelinkTimeout() const = 0;
    virtual WebCastOutputList GetWebcastConfigs() const = 0;
    // Tells the user the confirmed settings could not be saved.
    virtual void ShowSaveError(const std::string& text) = 0;
};

// Makes the dialog over a configuration (null when none is loaded: the
// dialog then starts empty).
using WebCastConfigDialogFactory =
    std::function<std::unique_ptr<IWebCastConfigDialog>(std::shared_ptr<CWebCastConfig> config)>;

// The factory every engine uses unless it is given its own.
KWC_EXPORT void SetDefaultConfigDialogFactory(WebCastConfigDialogFactory factory);
KWC_EXPORT WebCastConfigDialogFactory GetDefaultConfigDialogFactory();

}  // namespace KorvexWebCast2
