#pragma once
// The screen the main window shows in its middle: the start screen while no
// match is open, else the in-game view of the match's entry mode. A view is
// a command target routed before the main window, so the in-game views add
// their commands to m_commands (handlers and update rules by command id).
//
// For the in-game views built on it: the main window makes the view through
// its view factory, then calls Attach (the frame, the match document, the
// view mode) and OnInitialUpdate once the view is in place; it deletes the
// view when the match closes or another view mode is chosen. Call
// GetFrame()->UpdateCommandUI() after a change that moves a command's rule.
// User-interface thread.

#include <QWidget>

#include "Korvex/gui/KorvexCommand.h"

class CKorvexMainFrame;
class CKorvexPbpDoc;

class CKorvexView : public QWidget, public IKorvexCommandTarget {
    Q_OBJECT
public:
    explicit CKorvexView(QWidget* parent = nullptr);
    ~CKorvexView() override;

    void Attach(CKorvexMainFrame* frame, CKorvexPbpDoc* document, int viewMode);
    CKorvexMainFrame* GetFrame() const { return m_frame; }
    CKorvexPbpDoc* GetDocument() const { return m_document; }
    // 0 box score by match, 1 box score by game, 2 play by play; -1 for the
    // start screen.
    int GetViewMode() const { return m_viewMode; }
    // The form the view was made for (its factory's resource number).
    int GetWndResource() const { return m_wndResource; }
    void SetWndResource(int resource) { m_wndResource = resource; }

    // Once, after the view is in place and the match is open.
    virtual void OnInitialUpdate() {}
    // Before the view goes (the match closes or another view is chosen).
    virtual void OnClose() {}
    // Stores what the user is still typing into a field of the view, as
    // leaving the field would: a command or the window's closing acts on
    // the match with that figure in it, where a menu or a key leaves the
    // field open.
    virtual void CommitTyping() {}
    // Lays the form out again; sent with lParam kRecalcLayout after every
    // resize. 0 when nothing was done.
    static constexpr long kRecalcLayout = 330;
    virtual long OnRecalc(long wParam, long lParam) {
        (void)wParam;
        (void)lParam;
        return 0;
    }

    const CKorvexCommandMap& GetCommandMap() const override { return m_commands; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    CKorvexCommandMap m_commands;

private:
    CKorvexMainFrame* m_frame = nullptr;
    CKorvexPbpDoc* m_document = nullptr;
    int m_viewMode = -1;
    int m_wndResource = 0;
};
