/*
 * Serves two jobs chosen by the kind: the career reports of a team in the open season, or a
 * season-to-date export of a team or a conference to a named file. The kind decides which controls
 * are laid out and which are hidden. The Team and Conference buttons refill the choice list from
 * the season database, and each item carries the row's id as its data. OK calls Run, which checks
 * the choice and, for exports, the file name, calls CPlixImportExportFile and reports on the
 * status bar. The dialog is accepted only when Run succeeds.
 */
#include "Volleyball/app/PlixDlgSeasonExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/UIService.h"
#include "Volleyball/exchange/PlixImportExportFile.h"

CPlixDlgSeasonExport::CPlixDlgSeasonExport(EKind kind, QWidget* parent) : QDialog(parent), m_kind(kind) {
    setWindowTitle(kind == eCareer ? "Career Reports" : "Export Season to Date");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_team = new QRadioButton("Team", this);
    m_conference = new QRadioButton("Conference", this);
    // Team starts checked, so the first fill lists teams. In career mode the buttons are hidden
    // but still read, and Team stays checked.
    m_team->setChecked(true);
    if (kind == eSeasonToDate) {
        auto* which = new QHBoxLayout;
        which->addWidget(m_team);
        which->addWidget(m_conference);
        form->addRow("Export", which);
    } else {
        m_team->hide();
        m_conference->hide();
    }
    m_choice = new QComboBox(this);
    form->addRow(kind == eCareer ? "Team" : "Of", m_choice);
    m_xml = new QCheckBox("As season statistics XML", this);
    m_path = new QLineEdit(this);
    if (kind == eSeasonToDate) {
        form->addRow("", m_xml);
        auto* file = new QHBoxLayout;
        auto* browse = new QPushButton("Browse...", this);
        file->addWidget(m_path);
        file->addWidget(browse);
        form->addRow("File", file);
        connect(browse, &QPushButton::clicked, this, &CPlixDlgSeasonExport::Browse);
    } else {
        m_xml->hide();
        m_path->hide();
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPlixDlgSeasonExport::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The two buttons share the dialog as parent and are exclusive, so choosing Conference
    // unchecks Team and fires toggled once, refilling the list.
    connect(m_team, &QRadioButton::toggled, this, &CPlixDlgSeasonExport::FillChoices);
    FillChoices();
}

void CPlixDlgSeasonExport::FillChoices() {
    m_choice->clear();
    const bool teams = m_team->isChecked();
    // Only teams can be exported as XML, so choosing conferences also clears the XML box.
    m_xml->setEnabled(teams);
    if (!teams) m_xml->setChecked(false);
    KorvexGuard([&] {
        // A team's shown name falls back to its nickname when its location is empty or NULL. Rows
        // are sorted by shown name and then by id, so equal names keep a fixed order.
        CKorvexStatement st(GKorvexSeasonDBClient::RequireDatabase(),
                            teams ? "SELECT TMID, COALESCE(NULLIF(LOCATION, ''), NICKNAME) FROM TEAMS ORDER BY 2, 1"
                                  : "SELECT CONFID, NAME FROM CONFERENCES ORDER BY NAME, CONFID");
        while (st.Step())
            m_choice->addItem(QString::fromStdString(st.ColumnText(1)),
                              QVariant::fromValue<qlonglong>(st.ColumnInt(0)));
        return 1;
    });
}

void CPlixDlgSeasonExport::Browse() {
    // The filter follows the XML box at the time of browsing. Changing the box later does not
    // change a path already chosen.
    const QString filter = m_xml->isChecked() ? "XML files (*.xml)" : "Text files (*.txt)";
    const QString path = QFileDialog::getSaveFileName(this, windowTitle(), m_path->text(), filter);
    if (!path.isEmpty()) m_path->setText(path);
}

int CPlixDlgSeasonExport::Run() {
    // An index of -1 means nothing is chosen, for example when the list is empty.
    if (m_choice->currentIndex() < 0) {
        GetUIService().MessageBox(m_team->isChecked() ? "Choose a team first." : "Choose a conference first.", "",
                                  MB_OK | MB_ICONWARNING);
        return 0;
    }
    const auto id = static_cast<unsigned long>(m_choice->currentData().toLongLong());
    const std::string name = m_choice->currentText().toStdString();
    CPlixImportExportFile file;
    if (m_kind == eCareer) {
        // A career export uses the open season's name and asks for no file path.
        const std::string season = GKorvexSeasonDBClient::GetOpenSeasonName();
        if (!file.ExportKorvexTeamCareerFile(season, TTmID(id))) return 0;
        const std::string folder = GKorvexNameGenerator::GetSeasonPath(season);
        GetUIService().ShowStatus("Exported the career of " + name + " to " + folder);
        // A false m_bPagesShown means the career was exported but its pages were not shown, so the
        // scorer is told which file to open.
        if (!file.m_bPagesShown)
            GetUIService().MessageBox("The career of " + name +
                                          " was exported, but no web browser could be started "
                                          "to show it. Open \"KorvexCareerReportIndex.html\" in " +
                                          folder + ".",
                                      "", MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    // The path is trimmed, so text that is only spaces counts as no file name.
    const std::string path = m_path->text().trimmed().toStdString();
    if (path.empty()) {
        GetUIService().MessageBox("Name the file to export to first.", "", MB_OK | MB_ICONWARNING);
        return 0;
    }
    if (m_team->isChecked()) {
        const int xml = m_xml->isChecked() ? 1 : 0;
        if (!file.ExportTeamSeasonToDate(path, TTmID(id), xml, 0)) return 0;
        GetUIService().ShowStatus(
            std::string(xml ? "Exported the season statistics XML of " : "Exported the season to date of ") + name +
            " to " + path);
        return 1;
    }
    // The conference id is passed as a 32-bit value.
    if (!file.ExportConfSeasonToDate(path, static_cast<uint32_t>(id), 0)) return 0;
    GetUIService().ShowStatus("Exported the season to date of the conference " + name + " to " + path);
    return 1;
}

void CPlixDlgSeasonExport::OnOk() {
    // When Run fails, the dialog stays open with its inputs kept.
    if (Run()) accept();
}
