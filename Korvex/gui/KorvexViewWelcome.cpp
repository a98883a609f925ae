/*
 * Builds the start screen and keeps it in step with the seasons folder and the open season's
 * database. Refresh rereads everything: it remembers the selected match, reloads the season box,
 * rebuilds the match table, restores the selection and updates hint, buttons and statistics.
 * RefreshSeasons alone runs when the season box opens or the window is activated. Choosing a
 * season, adding a match and editing one end with a Refresh.
 */
#include "Korvex/gui/KorvexViewWelcome.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <functional>
#include <utility>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/shell/KorvexSeasonCatalog.h"
#include "Korvex/gui/KorvexApp.h"
#include "Korvex/gui/KorvexMainFrame.h"
#include "Korvex/gui/KorvexQtText.h"
#include "Korvex/gui/KorvexSeasonStats.h"
#include "Platform/ProgramFolder.h"

namespace {

// Column order of the match table; kColumns sizes the header and each row's text array, so a new
// column goes before it.
enum EColumn { kDate, kTime, kVisitor, kHome, kStatus, kEntry, kColumns };

// The season box reads the seasons folder again each time its list opens,
// so a season copied in while the program runs is there to choose.
class CSeasonBox : public QComboBox {
public:
    explicit CSeasonBox(std::function<void()> beforeOpening) : m_beforeOpening(std::move(beforeOpening)) {}
    void showPopup() override {
        // The reread runs before the list is drawn, so the popup already holds the fresh names.
        m_beforeOpening();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_beforeOpening;
};

}  // namespace

// Offers the sample only when some subfolder of the program's data folder holds a season.sqlite;
// otherwise the advice ends after New Season.
std::string CKorvexViewWelcome::NoSeasonGuidance() {
    std::string text = "There is no season yet. Make one with New Season... to begin";
    // The sample season is in share/plix/sample/seasons beside the program,
    // installed or built.
    namespace fs = std::filesystem;
    // Error codes rather than exceptions: a missing or unreadable folder just means no sample is
    // offered.
    std::error_code ec;
    const fs::path shipped = fs::path(GetProgramDataFolder()) / "sample" / "seasons";
    fs::path sample;
    // Stops at the first error or the first matching folder; the order of entries is whatever the
    // file system gives.
    for (fs::directory_iterator it(shipped, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && fs::exists(it->path() / "season.sqlite", ec)) {
            sample = it->path();
            break;
        }
    if (sample.empty()) return text + ".";
    return text + ", or try the sample season that comes with Plix: copy its folder \"" + sample.string() +
           "\" into \"" + (fs::path(GKorvexNameGenerator::GetDataRoot()) / "seasons").string() +
           "\" (make that folder if it is not there), then choose it here.";
}

CKorvexViewWelcome::CKorvexViewWelcome(QWidget* parent)
    : CKorvexView(parent),
      m_season(new CSeasonBox([this] { RefreshSeasons(); })),
      m_newSeason(new QPushButton(tr("New &Season..."))),
      m_hint(new QLabel),
      m_matches(new QTableWidget(0, kColumns)),
      m_open(new QPushButton(tr("&Open Match"))),
      m_new(new QPushButton(tr("&New Match..."))),
      m_edit(new QPushButton(tr("&Edit Match..."))),
      m_seasonStats(new CKorvexSeasonStats) {
    setObjectName("welcomeView");
    m_season->setObjectName("seasonChooser");
    m_newSeason->setObjectName("newSeason");
    m_matches->setObjectName("matchList");
    m_open->setObjectName("openMatch");
    m_new->setObjectName("newMatch");
    m_edit->setObjectName("editMatch");

    auto* title = new QLabel(tr("Korvex Volleyball"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);

    auto* seasonRow = new QHBoxLayout;
    auto* seasonLabel = new QLabel(tr("Season:"));
    seasonLabel->setBuddy(m_season);
    // At least 24 characters wide even when empty, and grown to fit longer season names.
    m_season->setMinimumContentsLength(24);
    m_season->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    seasonRow->addWidget(seasonLabel);
    seasonRow->addWidget(m_season);
    seasonRow->addWidget(m_newSeason);
    seasonRow->addStretch(1);

    m_matches->setHorizontalHeaderLabels(
        {tr("Date"), tr("Time"), tr("Visitor"), tr("Home"), tr("Status"), tr("Entry Mode")});
    // Read-only table; every cell carries its match id in the user role, which selection and
    // opening read.
    m_matches->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_matches->setSelectionMode(QAbstractItemView::SingleSelection);
    m_matches->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_matches->verticalHeader()->hide();
    m_matches->horizontalHeader()->setStretchLastSection(true);
    m_matches->setAlternatingRowColors(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_open);
    buttons->addWidget(m_new);
    buttons->addWidget(m_edit);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(title);
    layout->addLayout(seasonRow);
    // The guidance names long paths: it wraps rather than widening the
    // window past the screen, and a path is shown as it is, never as markup.
    m_hint->setWordWrap(true);
    m_hint->setTextFormat(Qt::PlainText);
    layout->addWidget(m_hint);
    layout->addWidget(m_matches, 1);
    layout->addLayout(buttons);
    layout->addWidget(m_seasonStats, 2);

    // Also fires while RefreshSeasons refills the box; m_filling makes OnSeasonChosen ignore those
    // changes.
    connect(m_season, &QComboBox::currentIndexChanged, this, &CKorvexViewWelcome::OnSeasonChosen);
    connect(m_newSeason, &QPushButton::clicked, this, [this] {
        // The view has no frame until Attach, so before that the button does nothing.
        if (GetFrame()) GetFrame()->CreateNewSeason();
    });
    connect(m_open, &QPushButton::clicked, this, &CKorvexViewWelcome::OpenSelected);
    connect(m_new, &QPushButton::clicked, this, &CKorvexViewWelcome::NewMatch);
    connect(m_edit, &QPushButton::clicked, this, &CKorvexViewWelcome::EditSelected);
    connect(m_matches, &QTableWidget::cellDoubleClicked, this, [this] { OpenSelected(); });
    connect(m_matches, &QTableWidget::itemSelectionChanged, this, &CKorvexViewWelcome::UpdateButtons);
}

void CKorvexViewWelcome::Refresh() {
    // Saved first so the same match can be selected again once the rows are rebuilt.
    unsigned long selected = GetSelectedMatch();
    RefreshSeasons();
    std::vector<SKorvexMatchRow> rows = CKorvexSeasonCatalog::ListMatches();
    // Read by UpdateHint, which runs below and also from RefreshSeasons.
    m_hasMatches = !rows.empty();
    m_matches->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const SKorvexMatchRow& m = rows[static_cast<size_t>(r)];
        const std::string texts[kColumns] = {m.date,
                                             m.startTime.substr(0, 5),
                                             m.visitor,
                                             m.home,
                                             CKorvexSeasonCatalog::StatusText(m.status),
                                             CKorvexSeasonCatalog::EntryModeText(m.entryMode)};
        for (int c = 0; c < kColumns; ++c) {
            auto* item = new QTableWidgetItem(ToQString(texts[c]));
            // Every cell carries the id, so whichever item of a row selectedItems lists first
            // gives the match.
            item->setData(Qt::UserRole, static_cast<qulonglong>(m.compId));
            m_matches->setItem(r, c, item);
        }
    }
    m_matches->resizeColumnsToContents();
    UpdateHint();
    // Falls back to the first row when nothing was selected; if the earlier match is gone, or
    // there are no rows, SelectMatch clears the selection.
    SelectMatch(selected ? selected : (rows.empty() ? 0 : rows.front().compId));
    UpdateButtons();
    m_seasonStats->Refresh();
}

// Refilling only when the names or the open season differ from what the box shows keeps its list
// and index steady while a popup opens.
void CKorvexViewWelcome::RefreshSeasons() {
    QStringList names;
    for (const std::string& s : GKorvexNameGenerator::GetSeasonNames()) names << ToQString(s);
    const QString open = ToQString(GKorvexSeasonDBClient::GetOpenSeasonName());
    QStringList shown;
    for (int i = 0; i < m_season->count(); ++i) shown << m_season->itemText(i);
    if (names != shown || m_season->currentText() != open) {
        // Set during the refill so the index changes from clear and setCurrentIndex are not taken
        // as the user's choice.
        m_filling = true;
        m_season->clear();
        m_season->addItems(names);
        // findText gives -1 when no season is open or its name is not listed, leaving the box
        // blank.
        m_season->setCurrentIndex(m_season->findText(open));
        m_filling = false;
    }
    UpdateHint();
}

void CKorvexViewWelcome::UpdateHint() {
    // With no season open, the sample-season guidance appears only when no season exists at all.
    if (!GKorvexSeasonDBClient::IsSeasonOpen())
        m_hint->setText(m_season->count() == 0 ? ToQString(NoSeasonGuidance()) : tr("Choose the season to work in."));
    else if (!m_hasMatches)
        m_hint->setText(tr("The season has no matches yet. Add one with New Match..."));
    else
        m_hint->setText(tr("Open a match to enter it, or add a new one."));
}

bool CKorvexViewWelcome::event(QEvent* e) {
    // Back in the window (from the file manager, say): seasons that came or
    // went meanwhile are listed.
    if (e->type() == QEvent::WindowActivate) RefreshSeasons();
    return CKorvexView::event(e);
}

unsigned long CKorvexViewWelcome::GetSelectedMatch() const {
    QList<QTableWidgetItem*> items = m_matches->selectedItems();
    // With row selection and one row at most, every selected item holds the same id.
    return items.empty() ? 0 : static_cast<unsigned long>(items.front()->data(Qt::UserRole).toULongLong());
}

void CKorvexViewWelcome::SelectMatch(unsigned long compId) {
    for (int r = 0; r < m_matches->rowCount(); ++r)
        if (m_matches->item(r, 0)->data(Qt::UserRole).toULongLong() == compId) {
            m_matches->selectRow(r);
            return;
        }
    // An id not in the table, 0 included, leaves no row selected.
    m_matches->clearSelection();
}

void CKorvexViewWelcome::UpdateButtons() {
    const bool season = GKorvexSeasonDBClient::IsSeasonOpen();
    const bool match = GetSelectedMatch() != 0;
    // Open and Edit need a selected match; New needs only an open season.
    m_open->setEnabled(match);
    m_edit->setEnabled(match);
    m_new->setEnabled(season);
}

void CKorvexViewWelcome::OnSeasonChosen(int index) {
    // Ignores refills, a cleared box (-1) and a view not yet attached.
    if (m_filling || index < 0 || !GetFrame()) return;
    std::string season = m_season->itemText(index).toStdString();
    // Choosing the season already open opens nothing.
    if (season != GKorvexSeasonDBClient::GetOpenSeasonName()) GetFrame()->OpenSeason(season);
    // The frame refreshes this view, or a refused choice goes back.
    Refresh();
}

void CKorvexViewWelcome::OpenSelected() {
    unsigned long id = GetSelectedMatch();
    // Nothing happens with no row selected or no frame yet.
    if (id && GetFrame()) GetFrame()->OpenCompetitionById(id);
}

void CKorvexViewWelcome::NewMatch() {
    if (CKorvexApp* app = CKorvexApp::GetApp()) app->DoNewMatchDialog(GKorvexSeasonDBClient::GetOpenSeasonName());
    // A new match can change which commands are allowed, so their rules are worked out again.
    if (GetFrame()) GetFrame()->UpdateCommandUI();
    Refresh();
}

void CKorvexViewWelcome::EditSelected() {
    unsigned long id = GetSelectedMatch();
    if (!id) return;
    if (CKorvexApp* app = CKorvexApp::GetApp()) app->DoEditMatchDialog(GKorvexSeasonDBClient::GetOpenSeasonName(), id);
    Refresh();
}
