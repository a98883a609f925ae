#pragma once
// The start screen, shown while no match is open: the season to work in
// (every season with a database, or a new one by name), the season's
// matches with their date, teams, status and entry mode, to open, edit or
// add, and the season statistics of a team's players. User-interface
// thread.

#include "Korvex/gui/KorvexView.h"

class CKorvexSeasonStats;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class CKorvexViewWelcome : public CKorvexView {
    Q_OBJECT
public:
    explicit CKorvexViewWelcome(QWidget* parent = nullptr);

    // Reads the seasons and the open season's matches again.
    void Refresh();
    // Reads the seasons folder again (the season list also does so each
    // time it opens, and the view when its window is activated).
    void RefreshSeasons();
    // The match of the selected row; 0 for none.
    unsigned long GetSelectedMatch() const;
    void SelectMatch(unsigned long compId);
    CKorvexSeasonStats* GetSeasonStats() const { return m_seasonStats; }

    void OnInitialUpdate() override { Refresh(); }

    // What to do while there is no season at all: make one, or copy the
    // sample season shipped with the program (named by its folder, and the
    // folder to copy it into) when it is there.
    static std::string NoSeasonGuidance();

protected:
    bool event(QEvent* e) override;

private:
    void UpdateHint();
    void OnSeasonChosen(int index);
    void OpenSelected();
    void NewMatch();
    void EditSelected();
    void UpdateButtons();

    QComboBox* m_season;
    QPushButton* m_newSeason;
    QLabel* m_hint;
    QTableWidget* m_matches;
    QPushButton* m_open;
    QPushButton* m_new;
    QPushButton* m_edit;
    CKorvexSeasonStats* m_seasonStats;
    bool m_filling = false;
    bool m_hasMatches = false;
};
