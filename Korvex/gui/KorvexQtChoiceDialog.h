#pragma once
// The window of a choice the user makes about one thing (a team or a player
// of an imported file that the season does not have): what it is, the
// candidates of the season, and one button per answer. A button that needs a
// candidate stays disabled until one is picked (selected, not merely
// current); a double click on a candidate
// takes the first answer that needs one. User-interface thread.

#include <QDialog>

#include "Platform/UIService.h"

class QListWidget;
class QPushButton;

class CKorvexQtChoiceDialog : public QDialog {
    Q_OBJECT
public:
    CKorvexQtChoiceDialog(const SUIChoice& choice, QWidget* parent = nullptr);

    // The answer given: the index of the button, or -1 when the window was
    // closed without one.
    int GetAction() const { return m_action; }
    // The candidate picked, or -1.
    int GetSelected() const;

private:
    void UpdateButtons();

    SUIChoice m_choice;
    QListWidget* m_list = nullptr;
    std::vector<QPushButton*> m_buttons;
    int m_action = -1;
};
