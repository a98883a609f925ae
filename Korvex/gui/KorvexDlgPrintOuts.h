#pragma once
// The print-outs dialog: the season and its matches, teams, player and
// conference to report on, the five report lists of the program, the page
// options, and "Print", which stores the selection and runs the chosen
// reports, with the UI service's progress (its Cancel stops the run). The work is the
// model's (CKorvexPrintOutsModel); this is its window. A program derives
// from it to add options of its own. While the reports run, the dialog
// stays on the screen under the run's progress window (and a report's
// questions), with Print off until the run ends. User-interface thread.

#include <QDialog>
#include <memory>

#include "Korvex/core/report/KorvexPrintOutsModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

class CKorvexDlgPrintOuts : public QDialog {
    Q_OBJECT
public:
    // The model outlives the dialog. The lists are filled here.
    explicit CKorvexDlgPrintOuts(CKorvexPrintOutsModel& model, QWidget* parent = nullptr);
    // The dialog owns the model (a program's dialog).
    explicit CKorvexDlgPrintOuts(std::unique_ptr<CKorvexPrintOutsModel> model, QWidget* parent = nullptr);
    ~CKorvexDlgPrintOuts() override;

    static const char* const kNoReport;  // "At Least One Report Must Be Checked To Print!"

    QListWidget* GetReportList(CKorvexPrintOutsModel::EList which) const;
    QComboBox* GetSeasonBox() const { return m_season; }
    QListWidget* GetMatchList() const { return m_matches; }
    QListWidget* GetTeamList() const { return m_teams; }
    QComboBox* GetPlayerBox() const { return m_player; }
    QComboBox* GetConferenceBox() const { return m_conference; }
    QCheckBox* GetShowNameBox() const { return m_showName; }
    QCheckBox* GetCombinedBox() const { return m_combined; }
    QCheckBox* GetPageBreakBox() const { return m_pageBreaks; }
    QPushButton* GetPrintButton() const { return m_print; }
    const CKorvexPrintOutsModel::SRunResult& GetLastRun() const { return m_lastRun; }

    // The report ids chosen in the lists, list by list.
    std::vector<int> ChosenReports() const;
    // What "Print" does; 1 when the reports ran.
    int Print();

protected:
    CKorvexPrintOutsModel& Model() { return m_model; }
    // Where a program puts options of its own (under the lists).
    QVBoxLayout* ExtraArea() const { return m_extra; }
    // Stores a program's own options before the reports run; 0 stops.
    virtual int SaveExtraOptions() { return 1; }

private slots:
    void OnSeasonChanged();
    void OnTeamsChanged();
    void OnCombinedToggled(bool on);

private:
    void FillSeasonData(const CKorvexPrintOutsModel::SSelection& selection);
    CKorvexPrintOutsModel::SSelection CurrentSelection() const;

    std::unique_ptr<CKorvexPrintOutsModel> m_ownModel;
    CKorvexPrintOutsModel& m_model;
    QListWidget* m_lists[CKorvexPrintOutsModel::eNumLists] = {};
    std::vector<std::unique_ptr<IKorvexReportList>> m_listAdapters;
    QComboBox* m_season = nullptr;
    QListWidget* m_matches = nullptr;
    QListWidget* m_teams = nullptr;
    QComboBox* m_player = nullptr;
    QComboBox* m_conference = nullptr;
    QCheckBox* m_showName = nullptr;
    QCheckBox* m_combined = nullptr;
    QCheckBox* m_pageBreaks = nullptr;
    QPushButton* m_print = nullptr;
    QLabel* m_status = nullptr;
    QVBoxLayout* m_extra = nullptr;
    CKorvexPrintOutsModel::SRunResult m_lastRun;
    bool m_running = false;  // while Print runs the reports
    unsigned long m_savedPlayer = 0;
};
