#pragma once
// The UI service of the program: Qt message boxes with the program's exact
// texts and default buttons, the wait cursor, one-line questions, choices
// and opening files with the desktop. User-interface thread.

#include <QString>

#include "Platform/UIService.h"

class QWidget;

class CKorvexQtUIService : public CUIServiceBase {
public:
    // Boxes are centred on parent (not owned; may be null).
    explicit CKorvexQtUIService(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    void ShowExceptionMessage(const std::string& text) override;
    void SetWaitCursor(bool on) override;
    // The busy cursor, and the text in the main window's status bar.
    void ShowWaiting(const std::string& what) override;
    // A one-line text dialog (OK, Cancel) titled caption.
    int PromptString(const std::string& caption, const std::string& prompt, std::string& text,
                     size_t maxLength = 0) override;
    // A QMenu run at the mouse pointer.
    int TrackPopupMenu(const std::vector<SUIMenuItem>& items) override;
    // A progress dialog with a Cancel button, shown once the work has taken
    // a moment; the screen stays alive at every report. While a question of
    // this service is open the dialog is hidden.
    std::unique_ptr<IProgress> BeginProgress(const std::string& title, long long total) override;
    int PromptOpenFile(const std::string& caption, const std::string& filter, std::string& path) override;
    // The choice window (CKorvexQtChoiceDialog).
    int ChooseResolution(const SUIChoice& choice, int* selected) override;
    // The desktop's program for the file's kind.
    int OpenWithDesktop(const std::string& path) override;
    // On the status bar of the parent when that is a main window; it stays
    // until the bar shows something else.
    void ShowStatus(const std::string& text) override;

    // The caption of boxes that name none.
    static const char* const kProgramCaption;

private:
    // A box, menu or dialog open: the arrow cursor under the wait cursor,
    // and every progress bar hidden.
    class CQuestion;

    QWidget* m_parent;
    bool m_waiting = false;
    int m_waitDepth = 0;
};
