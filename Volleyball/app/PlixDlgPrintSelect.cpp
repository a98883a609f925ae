/*
 * Builds the "Select Report(s)" window over CPlixPrintSelectModel and keeps the controls and the
 * model in step around every model call: ToModel copies the controls in before the call, FromModel
 * copies the model's state back after it, and Close turns the model's result into accepting or
 * rejecting the dialog. The report list is wrapped in a CKorvexQtReportList and handed to the
 * model before the model initializes, and it is detached again in the destructor. After a
 * successful View, the status bar reports the written pages and the page to show is opened through
 * a replaceable opener that defaults to the desktop's handler.
 */
#include "Volleyball/app/PlixDlgPrintSelect.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "Korvex/core/report/KorvexPrintOutsModel.h"
#include "Korvex/gui/KorvexQtReportList.h"
#include "Korvex/gui/KorvexQtText.h"
#include "Platform/UIService.h"

namespace {

// Any nonzero result from OpenWithDesktop counts as success.
bool OpenInBrowser(const std::string& path) { return GetUIService().OpenWithDesktop(path) != 0; }

// A function-local static is built on first use and shared by every dialog, so SetPageOpener
// changes the opener for all later views.
CPlixDlgPrintSelect::TPageOpener& Opener() {
    static CPlixDlgPrintSelect::TPageOpener opener = OpenInBrowser;
    return opener;
}

}  // namespace

void CPlixDlgPrintSelect::SetPageOpener(TPageOpener opener) {
    // An empty function brings back the default opener, because calling an empty std::function
    // would throw std::bad_function_call.
    Opener() = opener ? std::move(opener) : TPageOpener(OpenInBrowser);
}

CPlixDlgPrintSelect::CPlixDlgPrintSelect(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Select Report(s)");
    auto* layout = new QVBoxLayout(this);

    auto* group = new QGroupBox("&Report(s)", this);
    auto* groupLayout = new QVBoxLayout(group);
    m_reports = new QListWidget(group);
    m_reports->setSelectionMode(QAbstractItemView::MultiSelection);
    groupLayout->addWidget(m_reports);
    layout->addWidget(group);

    m_showName = new QCheckBox("Show Report Name", this);
    layout->addWidget(m_showName);

    m_gamesLabel = new QLabel("Include Games:", this);
    layout->addWidget(m_gamesLabel);
    auto* games = new QHBoxLayout;
    // There is one box per game, kGames in all; FromModel replaces their "Game n" texts with the
    // model's game texts.
    for (int g = 0; g < CPlixPrintSelectModel::kGames; ++g) {
        m_games[static_cast<size_t>(g)] = new QCheckBox(QString("Game %1").arg(g + 1), this);
        games->addWidget(m_games[static_cast<size_t>(g)]);
    }
    layout->addLayout(games);

    m_combined = new QCheckBox("Output as combined file", this);
    m_pageBreaks = new QCheckBox("Force Page Breaks", this);
    layout->addWidget(m_combined);
    layout->addWidget(m_pageBreaks);

    auto* buttons = new QHBoxLayout;
    m_view = new QPushButton("&View", this);
    m_cancel = new QPushButton("&Cancel", this);
    m_view->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(m_view);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_view, &QPushButton::clicked, this, &CPlixDlgPrintSelect::OnView);
    connect(m_cancel, &QPushButton::clicked, this, &CPlixDlgPrintSelect::OnCancelButton);
    connect(m_combined, &QCheckBox::toggled, this, &CPlixDlgPrintSelect::OnCombinedFile);

    // The model is given the list before OnInitDialog, so it has the list while it initializes;
    // FromModel then shows the model's initial state.
    m_list = std::make_unique<CKorvexQtReportList>(m_reports);
    m_model.SetList(m_list.get());
    m_model.OnInitDialog();
    FromModel();
}

// m_list is declared after m_model and is therefore destroyed first, so the model is detached here
// and holds no dangling list while it is destroyed.
CPlixDlgPrintSelect::~CPlixDlgPrintSelect() { m_model.SetList(nullptr); }

void CPlixDlgPrintSelect::ToModel() {
    m_model.showReportName = m_showName->isChecked();
    for (size_t g = 0; g < m_games.size(); ++g) m_model.games[g] = m_games[g]->isChecked();
    m_model.combined = m_combined->isChecked();
    m_model.pageBreaks = m_pageBreaks->isChecked();
}

void CPlixDlgPrintSelect::FromModel() {
    // Blocking m_combined keeps setChecked from firing toggled, which would run OnCombinedFile and
    // re-enter ToModel and FromModel.
    const QSignalBlocker block(m_combined);
    m_showName->setChecked(m_model.showReportName);
    m_gamesLabel->setText(ToQString(m_model.gamesLabel));
    for (size_t g = 0; g < m_games.size(); ++g) {
        m_games[g]->setText(ToQString(m_model.gameTexts[g]));
        m_games[g]->setChecked(m_model.games[g]);
        m_games[g]->setEnabled(m_model.gamesEnabled);
    }
    m_combined->setChecked(m_model.combined);
    m_pageBreaks->setChecked(m_model.pageBreaks);
    m_pageBreaks->setEnabled(m_model.pageBreaksEnabled);
}

// Any other result leaves the dialog open.
void CPlixDlgPrintSelect::Close(CPlixPrintSelectModel::EResult result) {
    if (result == CPlixPrintSelectModel::eCloseOk)
        QDialog::done(QDialog::Accepted);
    else if (result == CPlixPrintSelectModel::eCloseCancel)
        QDialog::done(QDialog::Rejected);
}

void CPlixDlgPrintSelect::OnView() {
    ToModel();
    const CPlixPrintSelectModel::EResult result = m_model.OnView();
    FromModel();
    // Pages are reported only when the view closes the dialog and named a page; the folder is that
    // page's parent directory, and the count is the number of written pages.
    if (result == CPlixPrintSelectModel::eCloseOk && !m_model.GetPageToShow().empty()) {
        const std::string folder = std::filesystem::path(m_model.GetPageToShow()).parent_path().string();
        const std::string wrote = CKorvexPrintOutsModel::WrotePages(m_model.GetWritten().size(), folder);
        GetUIService().ShowStatus(wrote);
        // When the opener fails, the pages are still written, so the message names the page to
        // open by hand; the dialog still closes.
        if (!Opener()(m_model.GetPageToShow()))
            GetUIService().MessageBox(wrote + ", but no web browser could be started to show them. Open \"" +
                                          m_model.GetPageToShow() + "\" from that folder.",
                                      "", MB_OK | MB_ICONINFORMATION);
    }
    Close(result);
}

void CPlixDlgPrintSelect::OnCancelButton() { Close(m_model.OnCancelButton()); }

// Escape and the window's close copy the controls first, and the dialog closes only if the model's
// OnCancel returns a closing result.
void CPlixDlgPrintSelect::reject() {
    ToModel();
    Close(m_model.OnCancel());
}

// The model is given the new state of the box, and FromModel shows whatever it changed in response
// at once.
void CPlixDlgPrintSelect::OnCombinedFile() {
    ToModel();
    m_model.OnCombinedFile();
    FromModel();
}
