#pragma once
// The UI service of the program: Qt message boxes with the program's exact
// texts and default buttons, and the wait cursor. User-interface thread.

#include <QString>

#include "Platform/UIService.h"

class QWidget;

class CKorvexQtUIService : public IUIService {
public:
    // Boxes are centred on parent (not owned; may be null).
    explicit CKorvexQtUIService(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    void ShowExceptionMessage(const std::string& text) override;
    void SetWaitCursor(bool on) override;
    int PromptOpenFile(const std::string& caption, const std::string& filter, std::string& path) override;

    // The caption of boxes that name none.
    static const char* const kProgramCaption;

private:
    QWidget* m_parent;
    int m_waitDepth = 0;
};
