#pragma once
// The program's print-outs dialog: the core's dialog on the program's part
// (CPlixPrintOutsModel), with the conference reports' options: for each
// conference report, each statistic's inclusion, rows and minimums, the
// share of games a player must have played, and whether the statistics are
// ordered by their totals rather than by per-set rates. User-interface
// thread.

#include "Korvex/gui/KorvexDlgPrintOuts.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;

class CPlixDlgPrintOuts : public CKorvexDlgPrintOuts {
    Q_OBJECT
public:
    explicit CPlixDlgPrintOuts(QWidget* parent = nullptr);

    // Columns of the conference options table.
    enum { eColStatistic = 0, eColInclude, eColRows, eColMinAverage, eColMinPercent, eNumCols };

    QComboBox* GetConferenceReportBox() const { return m_confReport; }
    QTableWidget* GetConferenceTable() const { return m_confTable; }
    QLineEdit* GetMinPlayedEdit() const { return m_minPlayed; }
    QCheckBox* GetSortByTotalsBox() const { return m_sortByTotals; }

protected:
    // Saves every conference report's options and the order of their
    // statistics.
    int SaveExtraOptions() override;

private slots:
    void ShowConferenceReport();
    void OnCellChanged(QTableWidgetItem* item);
    void OnMinPlayedEdited();

private:
    CKorvexPOConfMainReport* Current();

    QComboBox* m_confReport = nullptr;
    QTableWidget* m_confTable = nullptr;
    QLineEdit* m_minPlayed = nullptr;
    QCheckBox* m_sortByTotals = nullptr;
    bool m_showing = false;
};
