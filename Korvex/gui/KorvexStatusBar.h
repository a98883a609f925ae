#pragma once
// The main window's status bar: text panes side by side, each with a share
// of the width that it keeps when the window is resized. Command prompts
// show over the panes while a menu item is highlighted.

#include <QStatusBar>
#include <string>
#include <vector>

#include "Korvex/core/pbp/KorvexPbpScreens.h"

class QLabel;

class CKorvexStatusBar : public QStatusBar, public IKorvexStatusBar {
    Q_OBJECT
public:
    explicit CKorvexStatusBar(QWidget* parent = nullptr);

    // Makes one pane per id (its text starts empty). 0 when ids is empty.
    int SetIndicators(const std::vector<int>& ids);
    // Gives a pane its id, style and share of the width (in percent).
    void SetPaneInfo(int pane, int id, unsigned style, int widthPercent);
    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
    int GetPaneId(int pane) const;
    int GetPaneShare(int pane) const;
    std::string GetPaneText(int pane) const;

    // Sets a pane's text; redraws at once when redraw is nonzero.
    void SetPaneText(int pane, const std::string& text, int redraw) override;

    // Notices kept at the right end while they apply (hidden when empty):
    // why the open match is read-only (the whole reason in the tip), and how
    // many remote-stats lines were dropped; and that the open match's
    // folder cannot lock (the whole warning in the tip).
    void SetReadOnlyNotice(const std::string& reason);
    std::string GetReadOnlyNotice() const;
    void SetLockWarning(const std::string& warning);
    std::string GetLockWarning() const;
    void SetDroppedNotice(const std::string& text);
    std::string GetDroppedNotice() const;

private:
    struct SPane {
        int id = 0;
        unsigned style = 0;
        int share = 1;
        QLabel* label = nullptr;
    };
    std::vector<SPane> m_panes;
    QLabel* m_readOnly = nullptr;
    QLabel* m_dropped = nullptr;
    QLabel* m_lockWarning = nullptr;
};
