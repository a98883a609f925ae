#pragma once
// The UI service of a webcast library's screens once the library is loaded
// into a program: a library keeps its own copy of the service slot, which
// the program's service does not reach. Qt message boxes and the open-file
// dialog, centred on the active window. User-interface thread.

#include <QMessageBox>

#include "Platform/UIService.h"

// The box's icon for the MB_ICON* bits of a message type.
QMessageBox::Icon MessageBoxIconOf(unsigned type);

class CWebCastQtUIService : public CUIServiceBase {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    void ShowExceptionMessage(const std::string& text) override;
    int PromptOpenFile(const std::string& caption, const std::string& filter, std::string& path) override;
};

// Installs the Qt service in this library's slot, unless another one is
// installed there already.
void UseQtUIServiceInLibrary();
