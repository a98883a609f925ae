/*
 * Builds the print dialog's widgets, ties the five report lists to the model through adapters, and
 * restores the page options and the last selection. The season box drives FillSeasonData, which
 * reloads the matches, teams and conferences from that season's database. Changing the team checks
 * drives OnTeamsChanged, which reloads the player box from the roster of the first checked team.
 * Print collects the selected report ids and saves the options, the selection and a derived
 * class's own options. It then hands the ids to the model's Run and shows how many reports were
 * written. The destructor detaches the adapters from the model.
 */
#include "Korvex/gui/KorvexDlgPrintOuts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonBinding.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/gui/KorvexQtReportList.h"
#include "Korvex/gui/KorvexQtText.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

const char* const CKorvexDlgPrintOuts::kNoReport = "At Least One Report Must Be Checked To Print!";

namespace {

// Returns the ids stored under Qt::UserRole of the checked items, in list order; the vector is
// empty when none are checked.
std::vector<unsigned long> Checked(const QListWidget* list) {
    std::vector<unsigned long> out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out.push_back(static_cast<unsigned long>(list->item(i)->data(Qt::UserRole).toULongLong()));
    return out;
}

// Creating the item with the list as its parent appends it to the list; the id rides under
// Qt::UserRole for Checked to read back.
void AddChecked(QListWidget* list, const std::string& text, unsigned long id, bool on) {
    auto* item = new QListWidgetItem(ToQString(text), list);
    item->setData(Qt::UserRole, static_cast<qulonglong>(id));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

}  // namespace

// The model must not be null, because it is dereferenced for the delegated constructor. Moving the
// unique_ptr afterwards does not move the object it points to, so the reference held in m_model
// stays valid.
CKorvexDlgPrintOuts::CKorvexDlgPrintOuts(std::unique_ptr<CKorvexPrintOutsModel> model, QWidget* parent)
    : CKorvexDlgPrintOuts(*model, parent) {
    m_ownModel = std::move(model);
}

CKorvexDlgPrintOuts::CKorvexDlgPrintOuts(CKorvexPrintOutsModel& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    setWindowTitle("Print Reports");
    auto* top = new QVBoxLayout(this);

    // What to report on.
    auto* what = new QGroupBox("Season", this);
    auto* grid = new QGridLayout(what);
    m_season = new QComboBox(what);
    m_matches = new QListWidget(what);
    m_teams = new QListWidget(what);
    m_player = new QComboBox(what);
    m_conference = new QComboBox(what);
    // Each label takes its widget as buddy, so the & mnemonic in its text moves focus to that
    // widget.
    auto label = [what](const char* text, QWidget* buddy) {
        auto* l = new QLabel(text, what);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label("&Season:", m_season), 0, 0);
    grid->addWidget(m_season, 0, 1);
    grid->addWidget(label("C&onference:", m_conference), 0, 2);
    grid->addWidget(m_conference, 0, 3);
    grid->addWidget(label("&Matches:", m_matches), 1, 0);
    // The match and team lists each span two grid columns under their labels, and the player box
    // sits under the teams.
    grid->addWidget(m_matches, 2, 0, 1, 2);
    grid->addWidget(label("&Teams:", m_teams), 1, 2);
    grid->addWidget(m_teams, 2, 2, 1, 2);
    grid->addWidget(label("P&layer:", m_player), 3, 2);
    grid->addWidget(m_player, 3, 3);
    top->addWidget(what);

    // The reports, list by list.
    auto* reports = new QGroupBox("Reports", this);
    auto* row = new QHBoxLayout(reports);
    const char* const captions[CKorvexPrintOutsModel::eNumLists] = {"Match Results", "Season", "Match By Match",
                                                                    "Match Highs", "Conference"};
    // Caption l labels the list registered with the model as EList l, so the captions must follow
    // the enum's order. Each adapter is owned by m_listAdapters and lent to the model by raw
    // pointer.
    for (int l = 0; l < CKorvexPrintOutsModel::eNumLists; ++l) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(captions[l], reports));
        m_lists[l] = new QListWidget(reports);
        // Reports are chosen by selecting items, not by check boxes; ChosenReports reads
        // isSelected.
        m_lists[l]->setSelectionMode(QAbstractItemView::MultiSelection);
        column->addWidget(m_lists[l]);
        row->addLayout(column);
        m_listAdapters.push_back(std::make_unique<CKorvexQtReportList>(m_lists[l]));
        m_model.SetList(static_cast<CKorvexPrintOutsModel::EList>(l), m_listAdapters.back().get());
    }
    top->addWidget(reports);
    m_extra = new QVBoxLayout;
    top->addLayout(m_extra);

    // Page options.
    auto* options = new QHBoxLayout;
    m_showName = new QCheckBox("Show Report Name", this);
    m_combined = new QCheckBox("Output as combined file", this);
    m_pageBreaks = new QCheckBox("Force Page Breaks", this);
    options->addWidget(m_showName);
    options->addWidget(m_combined);
    options->addWidget(m_pageBreaks);
    top->addLayout(options);
    m_status = new QLabel(this);
    top->addWidget(m_status);
    auto* buttons = new QDialogButtonBox(this);
    m_print = buttons->addButton("&Print", QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    top->addWidget(buttons);
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (Print()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The options and the selection as they were last.
    CKvRegistry settings;
    int on = 0;
    // Each stored option is read into on; a nonzero value means checked.
    settings.PoGetShowReportName(&on);
    m_showName->setChecked(on != 0);
    settings.PoGetCombinedFileOption(&on);
    m_combined->setChecked(on != 0);
    settings.PoGetCombinedPageBreakOption(&on);
    m_pageBreaks->setChecked(on != 0);
    // Called once by hand before the connection below, so the page-break box's enabled state
    // matches the restored option.
    OnCombinedToggled(m_combined->isChecked());
    connect(m_combined, &QCheckBox::toggled, this, &CKorvexDlgPrintOuts::OnCombinedToggled);

    // The season on screen, when one is open, whatever season was printed
    // last; what was chosen last is kept only for that same season.
    CKorvexPrintOutsModel::SSelection selection = m_model.LoadSelection();
    const std::string open = GKorvexSeasonDBClient::GetOpenSeasonName();
    // Example: the saved selection is for season "A" and "B" is open, so everything saved is
    // dropped and only "B" is kept. With no open season, the saved selection stands as loaded.
    if (!open.empty() && open != selection.season) {
        selection = CKorvexPrintOutsModel::SSelection();
        selection.season = open;
    }
    // On the first fill the player box is still empty, so OnTeamsChanged falls back to this id to
    // reselect the saved player.
    m_savedPlayer = selection.player;
    for (const std::string& s : GKorvexNameGenerator::GetSeasonNames()) m_season->addItem(ToQString(s));
    const int at = m_season->findText(ToQString(selection.season));
    // When the season is not among the names, the box keeps the entry it already shows.
    if (at >= 0) m_season->setCurrentIndex(at);
    FillSeasonData(selection);
    // Connected only after the first fill, so setting the index above cannot start a second load
    // with an empty selection.
    connect(m_season, &QComboBox::currentIndexChanged, this, &CKorvexDlgPrintOuts::OnSeasonChanged);
    connect(m_teams, &QListWidget::itemChanged, this, &CKorvexDlgPrintOuts::OnTeamsChanged);
    // Runs after every list has its adapter, so the model can fill the reports through them.
    m_model.FillInAllReports();
    // Each list of reports shows its titles whole, and more than four of
    // them at once, whatever room the window has.
    for (QListWidget* list : m_lists) {
        // An empty list has no row 0 to measure, so its default size is kept.
        if (list->count() == 0) continue;
        const int frame = 2 * list->frameWidth();
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The width is the widest title, plus both frame edges, plus room for a vertical scroll
        // bar, so titles are not cut when the bar appears.
        list->setMinimumWidth(list->sizeHintForColumn(0) + frame + list->verticalScrollBar()->sizeHint().width());
        // The row count is clamped to 6–8. Example: 3 reports get room for 6 rows, while 20
        // reports get 8 rows and scroll.
        list->setMinimumHeight(std::clamp(list->count(), 6, 8) * list->sizeHintForRow(0) + frame);
    }
}

// Clears the model's list pointers, because the adapters die with this dialog while a model passed
// by reference may live on.
CKorvexDlgPrintOuts::~CKorvexDlgPrintOuts() {
    for (int l = 0; l < CKorvexPrintOutsModel::eNumLists; ++l)
        m_model.SetList(static_cast<CKorvexPrintOutsModel::EList>(l), nullptr);
}

QListWidget* CKorvexDlgPrintOuts::GetReportList(CKorvexPrintOutsModel::EList which) const {
    // Returns nullptr for any value outside the list range.
    return which >= 0 && which < CKorvexPrintOutsModel::eNumLists ? m_lists[which] : nullptr;
}

// Page breaks apply only to combined output, so the box is usable only while combined is on.
void CKorvexDlgPrintOuts::OnCombinedToggled(bool on) { m_pageBreaks->setEnabled(on); }

// A new season starts from an empty selection holding only its name, so nothing from the previous
// season is preselected.
void CKorvexDlgPrintOuts::OnSeasonChanged() {
    CKorvexPrintOutsModel::SSelection none;
    none.season = m_season->currentText().toStdString();
    FillSeasonData(none);
}

// The matches, teams and conferences of the season in the box.
void CKorvexDlgPrintOuts::FillSeasonData(const CKorvexPrintOutsModel::SSelection& selection) {
    // Blocks itemChanged while the team list is cleared and refilled, so OnTeamsChanged runs once
    // at the end instead of once per added item.
    const QSignalBlocker blockTeams(m_teams);
    m_matches->clear();
    m_teams->clear();
    m_conference->clear();
    // The "(none)" entry stays first with id 0, which the selection stores when no conference is
    // chosen.
    m_conference->addItem("(none)", 0);
    const std::string season = m_season->currentText().toStdString();
    if (season.empty()) return;
    CKorvexSeasonBinding binding(season);
    // When the binding is not valid, no database is used and the lists stay empty, apart from
    // "(none)".
    CKorvexDatabase* db = binding.IsValid() ? GKorvexSeasonDBClient::GetDatabase() : nullptr;
    if (!db) return;
    auto has = [](const std::vector<unsigned long>& ids, unsigned long id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    try {
        // The left joins keep a match even when a team id has no TEAMS row. Ordering by date,
        // start time and then id keeps the list stable for matches played the same day.
        CKorvexStatement matches(*db,
                                 "SELECT c.COMPID, c.DATE, v.LOCATION, h.LOCATION FROM COMPETITIONS c "
                                 "LEFT JOIN TEAMS v ON v.TMID = c.V_TMID LEFT JOIN TEAMS h ON h.TMID = c.H_TMID "
                                 "ORDER BY c.DATE, c.STARTTIME, c.COMPID");
        while (matches.Step()) {
            const auto id = static_cast<unsigned long>(matches.ColumnInt(0));
            // Each entry reads as the date, two spaces, the visitor's location, " at ", then the
            // home team's location.
            AddChecked(m_matches,
                       KorvexFormatDate(matches.ColumnText(1), "%m/%d/%Y") + "  " + matches.ColumnText(2) + " at " +
                           matches.ColumnText(3),
                       id, has(selection.matches, id));
        }
        CKorvexStatement teams(*db, "SELECT TMID, LOCATION FROM TEAMS ORDER BY LOCATION, TMID");
        while (teams.Step()) {
            const auto id = static_cast<unsigned long>(teams.ColumnInt(0));
            AddChecked(m_teams, teams.ColumnText(1), id, has(selection.teams, id));
        }
        CKorvexStatement conferences(*db, "SELECT CONFID, NAME FROM CONFERENCES ORDER BY NAME, CONFID");
        while (conferences.Step()) {
            m_conference->addItem(ToQString(conferences.ColumnText(1)),
                                  static_cast<qulonglong>(conferences.ColumnInt(0)));
            // Selects the conference whose id was saved; when none matches, "(none)" stays
            // current.
            if (static_cast<unsigned long>(conferences.ColumnInt(0)) == selection.conference)
                m_conference->setCurrentIndex(m_conference->count() - 1);
        }
    } catch (const std::exception& e) {
        // A failing query is reported, and whatever was added before the failure stays in the
        // lists.
        GKorvexSeasonDBClient::ReportError(e);
    }
    // Called by hand, because the team list's signals were blocked during the refill.
    OnTeamsChanged();
}

// The players of the first chosen team.
void CKorvexDlgPrintOuts::OnTeamsChanged() {
    // Every call leaves at least "(none)" in the box, so m_savedPlayer is used only on the first
    // call, from the constructor; later calls keep the player currently shown.
    const unsigned long keep =
        m_player->count() > 0 ? static_cast<unsigned long>(m_player->currentData().toULongLong()) : m_savedPlayer;
    m_player->clear();
    m_player->addItem("(none)", 0);
    const std::vector<unsigned long> teams = Checked(m_teams);
    const std::string season = m_season->currentText().toStdString();
    // With no checked team or no season, only "(none)" is offered.
    if (teams.empty() || season.empty()) return;
    CKorvexSeasonBinding binding(season);
    CKorvexDatabase* db = binding.IsValid() ? GKorvexSeasonDBClient::GetDatabase() : nullptr;
    if (!db) return;
    try {
        // Only the first checked team is read, even when several are checked; roster rows numbered
        // 'TM' are left out.
        CKorvexStatement st(*db,
                            "SELECT PLRID, NUMBER, FIRSTNAME, LASTNAME FROM ROSTERS WHERE TMID = ? AND NUMBER <> 'TM' "
                            "ORDER BY LASTNAME, FIRSTNAME, PLRID");
        st.Bind(1, static_cast<int64_t>(teams.front()));
        while (st.Step()) {
            m_player->addItem(ToQString(st.ColumnText(1) + " " + st.ColumnText(2) + " " + st.ColumnText(3)),
                              static_cast<qulonglong>(st.ColumnInt(0)));
            // Reselects the kept player if the roster has that id; otherwise "(none)" stays
            // current.
            if (static_cast<unsigned long>(st.ColumnInt(0)) == keep) m_player->setCurrentIndex(m_player->count() - 1);
        }
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
    }
}

CKorvexPrintOutsModel::SSelection CKorvexDlgPrintOuts::CurrentSelection() const {
    CKorvexPrintOutsModel::SSelection s;
    s.season = m_season->currentText().toStdString();
    s.matches = Checked(m_matches);
    s.teams = Checked(m_teams);
    // A player or conference id of 0 means "(none)" is shown.
    s.player = static_cast<unsigned long>(m_player->currentData().toULongLong());
    s.conference = static_cast<unsigned long>(m_conference->currentData().toULongLong());
    return s;
}

std::vector<int> CKorvexDlgPrintOuts::ChosenReports() const {
    std::vector<int> ids;
    for (QListWidget* list : m_lists)
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected() && list->item(i)->data(Qt::UserRole).isValid())
                ids.push_back(list->item(i)->data(Qt::UserRole).toInt());
    return ids;
}

int CKorvexDlgPrintOuts::Print() {
    // The run turns the event loop (its progress, its questions): a second
    // press of Print meanwhile, a double click say, is not a second run
    // inside the first.
    if (m_running) return 0;
    const std::vector<int> ids = ChosenReports();
    if (ids.empty()) {
        GetUIService().MessageBox(kNoReport, "", MB_OK);
        return 0;
    }
    CKvRegistry settings;
    // The stores short-circuit: the first one to fail stops the rest and the run. SaveExtraOptions
    // runs last, so a derived class's options are stored only after the base options succeed.
    if (!settings.PoSetShowReportName(m_showName->isChecked() ? 1 : 0) ||
        !settings.PoSetCombinedFileOption(m_combined->isChecked() ? 1 : 0) ||
        !settings.PoSetCombinedPageBreakOption(m_pageBreaks->isChecked() ? 1 : 0) ||
        !m_model.StoreSelection(CurrentSelection()) || !SaveExtraOptions())
        return 0;
    // m_running and the disabled button last until Run returns, then both are restored.
    m_running = true;
    m_print->setEnabled(false);
    m_lastRun = m_model.Run(ids);
    m_print->setEnabled(true);
    m_running = false;
    // The folder named is the one for the season the box shows now.
    const std::string folder = GKorvexNameGenerator::GetReportPath(CurrentSelection().season);
    m_status->setText(ToQString(Format("%d report(s) written to %s", m_lastRun.written, folder.c_str())));
    const std::string wrote = CKorvexPrintOutsModel::WrotePages(static_cast<size_t>(m_lastRun.written), folder);
    GetUIService().ShowStatus(m_lastRun.cancelled ? wrote + " before the run was cancelled" : wrote);
    // A cancelled run returns 0, so the dialog stays open; the status line still shows how many
    // reports were written.
    return m_lastRun.cancelled ? 0 : 1;
}
