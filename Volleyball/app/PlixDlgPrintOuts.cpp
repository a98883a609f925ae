/*
 * Extends the core print-outs dialog with a conference report options box. A combo box lists the
 * model's conference main reports, and a table shows the chosen report's statistics with their
 * include flag, row count and minimums. Edits are written straight into the model's report
 * objects, and the table is then rebuilt so each cell shows the value that was kept. m_showing is
 * set during each rebuild so the table's change signal is ignored. SaveExtraOptions writes every
 * report's settings and the sort-by-totals flag to the settings file.
 */
#include "Volleyball/app/PlixDlgPrintOuts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/gui/KorvexQtText.h"
#include "Platform/Format.h"
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/PlixPrintOutsModel.h"

namespace {

// A minimum as the boxes show it, with the user's decimal separator: empty
// for none.
QString Minimum(double value) {
    // Zero or a negative value shows an empty box. A positive value has the point of its formatted
    // text replaced by the locale's separator, for example "2.5" becomes "2,5" under a comma
    // locale.
    if (value <= 0) return QString();
    QString text = ToQString(FormatNumber(value));
    return text.replace('.', QLocale().decimalPoint());
}

// What the user typed, with the user's decimal separator (or the point),
// as the number it stands for: 0 (none) for anything else.
double TypedMinimum(const QString& typed) {
    QString text = typed.trimmed();
    const QString point = QLocale().decimalPoint();
    if (point != ".") {
        // "1.5" under a comma locale is not taken for 15.
        if (text.contains('.') && text.contains(point)) return 0;
        text.replace(point, ".");
    }
    // After the swap, "2,5" typed under a comma locale is parsed as 2.5.
    return CKorvexPOConfMainReport::ParseMinimum(text.toStdString());
}

}  // namespace

CPlixDlgPrintOuts::CPlixDlgPrintOuts(QWidget* parent)
    : CKorvexDlgPrintOuts(std::make_unique<CPlixPrintOutsModel>(), parent) {
    auto* box = new QGroupBox("Conference Report Options", this);
    auto* layout = new QVBoxLayout(box);
    auto* form = new QFormLayout;
    m_confReport = new QComboBox(box);
    m_minPlayed = new QLineEdit(box);
    form->addRow("Report:", m_confReport);
    form->addRow("Minimum share of team games played:", m_minPlayed);
    layout->addLayout(form);
    m_confTable = new QTableWidget(0, eNumCols, box);
    m_confTable->setHorizontalHeaderLabels({"Statistic", "Include", "Rows", "Min Average", "Min Percent"});
    m_confTable->horizontalHeader()->setSectionResizeMode(eColStatistic, QHeaderView::Stretch);
    m_confTable->verticalHeader()->hide();
    layout->addWidget(m_confTable);
    // One order for the statistics of every conference statistics report.
    m_sortByTotals = new QCheckBox("Sort By &Totals", box);
    m_sortByTotals->setObjectName("sortByTotals");
    m_sortByTotals->setToolTip(
        "Orders the conference team, opponents' and individual statistics by their totals instead of their "
        "averages per set");
    unsigned long byTotals = 0;
    // When the setting cannot be read, the box starts unchecked.
    if (!CKvRegistry().PoGetConfSortByTotal(&byTotals, "")) byTotals = 0;
    m_sortByTotals->setChecked(byTotals != 0);
    layout->addWidget(m_sortByTotals);
    ExtraArea()->addWidget(box);

    CPlixPOReportFactory catalogue;
    for (const CKorvexPOConfMainReport& main : Model().GetConfMainReports())
        m_confReport->addItem(ToQString(catalogue.GetReportTitleName(main.GetReportId())), main.GetReportId());
    // The combo box is connected only after it has been filled, so adding the first item triggers
    // nothing. The explicit call at the end then shows the first report.
    connect(m_confReport, &QComboBox::currentIndexChanged, this, &CPlixDlgPrintOuts::ShowConferenceReport);
    connect(m_confTable, &QTableWidget::itemChanged, this, &CPlixDlgPrintOuts::OnCellChanged);
    connect(m_minPlayed, &QLineEdit::editingFinished, this, &CPlixDlgPrintOuts::OnMinPlayedEdited);
    ShowConferenceReport();
}

CKorvexPOConfMainReport* CPlixDlgPrintOuts::Current() {
    // Finds the report by the id stored as the combo box item's data. It gives null when no report
    // has that id, and callers then show or change nothing.
    const int id = m_confReport->currentData().toInt();
    for (CKorvexPOConfMainReport& main : Model().GetConfMainReports())
        if (main.GetReportId() == id) return &main;
    return nullptr;
}

void CPlixDlgPrintOuts::ShowConferenceReport() {
    m_showing = true;
    const CKorvexPOConfMainReport* main = Current();
    // With no report, the table is emptied to zero rows, and the minimum-played box below is
    // cleared.
    m_confTable->setRowCount(main ? main->GetNumSubReports() : 0);
    for (int i = 0; main && i < main->GetNumSubReports(); ++i) {
        auto* name = new QTableWidgetItem(ToQString(main->GetSubReportDescription(i)));
        // The statistic name is enabled but not editable. Only the include cell is checkable; the
        // other three cells keep the default flags and can be edited.
        name->setFlags(Qt::ItemIsEnabled);
        m_confTable->setItem(i, eColStatistic, name);
        auto* include = new QTableWidgetItem;
        include->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        include->setCheckState(main->GetIncludeInOverallReport(i) ? Qt::Checked : Qt::Unchecked);
        m_confTable->setItem(i, eColInclude, include);
        m_confTable->setItem(i, eColRows, new QTableWidgetItem(QString::number(main->GetNumRecordsToShow(i))));
        m_confTable->setItem(i, eColMinAverage, new QTableWidgetItem(Minimum(main->GetMinAvgValue(i))));
        m_confTable->setItem(i, eColMinPercent, new QTableWidgetItem(Minimum(main->GetMinPercent(i))));
    }
    m_minPlayed->setText(main ? Minimum(main->GetMinPercentPlayed()) : QString());
    m_showing = false;
}

// What is typed is taken as a number; anything else counts as none and the
// cell shows what was kept.
void CPlixDlgPrintOuts::OnCellChanged(QTableWidgetItem* item) {
    CKorvexPOConfMainReport* main = Current();
    // Changes made while the table is being rebuilt are ignored, so the rebuild does not write the
    // values it shows back into the report.
    if (m_showing || !main || !item) return;
    const int i = item->row();
    const std::string text = item->text().toStdString();
    switch (item->column()) {
        case eColInclude:
            // Returns without a rebuild, because the check box already shows the kept state.
            main->SetIncludeInOverallReport(i, item->checkState() == Qt::Checked ? 1 : 0);
            return;
        case eColRows:
            // Text that is not a valid row count keeps the current count as the fallback.
            main->SetNumRecordsToShow(i, CKorvexPOConfMainReport::ParseRows(text, main->GetNumRecordsToShow(i)));
            break;
        case eColMinAverage:
            main->SetMinAvgValue(i, TypedMinimum(item->text()));
            break;
        case eColMinPercent:
            main->SetMinPercent(i, TypedMinimum(item->text()));
            break;
        default:
            return;
    }
    // The rebuild replaces the cell that emitted the signal. The m_showing flag keeps the
    // resulting item changes from coming back into this method.
    ShowConferenceReport();
}

void CPlixDlgPrintOuts::OnMinPlayedEdited() {
    if (CKorvexPOConfMainReport* main = Current()) {
        main->SetMinPercentPlayed(TypedMinimum(m_minPlayed->text()));
        // The box is rewritten with the kept value, so text that is not a number is cleared.
        m_minPlayed->setText(Minimum(main->GetMinPercentPlayed()));
    }
}

int CPlixDlgPrintOuts::SaveExtraOptions() {
    // Commits a minimum still being typed, since editingFinished may not have fired before saving.
    OnMinPlayedEdited();
    // Every conference report's settings in one write of the settings file.
    std::vector<CKvRegistry::SIniValue> values;
    for (const CKorvexPOConfMainReport& main : Model().GetConfMainReports()) main.AddSettings(values);
    // A failed write has shown why.
    return CKvRegistry().SetIniValues(values) &&
           CKvRegistry().PoSetConfSortByTotal(m_sortByTotals->isChecked() ? 1 : 0, "");
}
