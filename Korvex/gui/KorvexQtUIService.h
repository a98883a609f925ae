#pragma once
// The UI service of the program: Qt message boxes with the program's exact
// texts and default buttons, the wait cursor, one-line questions, choices
// and opening files with the desktop. User-interface thread.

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
    // A one-line input dialog.
    int PromptForString(const std::string& title, const std::string& prompt, std::string& value) override;
    // The choice window (CKorvexQtChoiceDialog).
    int ChooseResolution(const SUIChoice& choice, int* selected) override;
    // The desktop's program for the file's kind.
    int OpenWithDesktop(const std::string& path) override;

    // The caption of boxes that name none.
    static const char* const kProgramCaption;

private:
    QWidget* m_parent;
    int m_waitDepth = 0;
};
