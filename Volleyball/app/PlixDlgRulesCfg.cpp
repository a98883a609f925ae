/*
 * Edits one rules file at a time, keeping the loaded CPlixRules in m_rules as the baseline the
 * controls are compared with and the file that edits are saved to. The combo box lists the rules
 * files found by the file manager; choosing one loads it into m_rules and shows its values.
 * Changing the choice, Close and Escape all go through ConfirmClose, which compares the controls
 * with m_rules and may save. Save checks the point values, writes every rule in one batch, redraws
 * from m_rules, and then TellWhenRulesTakeEffect reloads the rules for the open season or match
 * and tells the scorer from when they apply. Slow steps run under a scoped wait cursor.
 */
#include "Volleyball/app/PlixDlgRulesCfg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <cstdlib>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/model/PlixRules.h"

namespace {

// The wait cursor for the length of a scope.
class CWaitCursor {
public:
    // The cursor is restored on every exit from the scope, including Save's early returns.
    CWaitCursor() { GetUIService().SetWaitCursor(true); }
    ~CWaitCursor() { GetUIService().SetWaitCursor(false); }
};

const char kUnableToSave[] = "Unable to save changes";

// The validator limits each point edit to digits, at most three of them, so the value read here is
// the leading integer of that text.
int NumberOf(const QLineEdit* edit) { return ParseLeadingInt(edit->text().toStdString()); }

}  // namespace

CPlixDlgRulesCfg::CPlixDlgRulesCfg(QWidget* parent)
    : QDialog(parent),
      m_nonDeciding(new QLineEdit),
      m_deciding(new QLineEdit),
      m_fiveGames(new QRadioButton(tr("5 Games"))),
      m_threeGames(new QRadioButton(tr("3 Games"))),
      m_save(new QPushButton(tr("&Save"))),
      m_reset(new QPushButton(tr("&Reset"))),
      m_close(new QPushButton(tr("&Close"))),
      m_showSets(new QCheckBox(tr("Show 'Games' as 'Sets' in reports"))),
      m_files(new QComboBox) {
    setWindowTitle(tr("Volleyball Rules Configuration"));
    for (int g = 0; g < 5; ++g) {
        m_game[g] = new QCheckBox(tr("Game %1").arg(g + 1));
        m_game[g]->setObjectName(QString("game%1").arg(g + 1));
    }
    m_files->setObjectName("files");
    m_nonDeciding->setObjectName("nonDeciding");
    m_deciding->setObjectName("deciding");
    m_fiveGames->setObjectName("fiveGames");
    m_threeGames->setObjectName("threeGames");
    m_save->setObjectName("save");
    m_reset->setObjectName("reset");
    m_close->setObjectName("close");
    m_showSets->setObjectName("showSets");
    // The pattern also allows empty text; three digits cap the value at 999, and Save accepts only
    // 1 to 255.
    for (QLineEdit* e : {m_nonDeciding, m_deciding}) {
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
        e->setMaxLength(3);
    }

    auto* fileGroup = new QGroupBox(tr("Select Rules File"));
    (new QVBoxLayout(fileGroup))->addWidget(m_files);
    auto* gamesGroup = new QGroupBox(tr("Number of Games in a Match"));
    auto* gamesLayout = new QHBoxLayout(gamesGroup);
    gamesLayout->addWidget(m_threeGames);
    gamesLayout->addWidget(m_fiveGames);
    auto* rallyGroup = new QGroupBox(tr("Start Game in Rally Mode"));
    auto* rallyLayout = new QHBoxLayout(rallyGroup);
    for (QCheckBox* c : m_game) rallyLayout->addWidget(c);
    auto* points = new QFormLayout;
    points->addRow(tr("Points in a Non-Deciding Game"), m_nonDeciding);
    points->addRow(tr("Points in a Deciding Game"), m_deciding);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_reset);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileGroup);
    layout->addWidget(gamesGroup);
    layout->addWidget(rallyGroup);
    layout->addLayout(points);
    layout->addWidget(m_showSets);
    layout->addLayout(buttons);

    // Save's result is not used here. Reset redraws from m_rules and drops any edits without
    // asking.
    connect(m_save, &QPushButton::clicked, this, [this] {
        CWaitCursor wait;
        Save();
    });
    connect(m_reset, &QPushButton::clicked, this, [this] {
        CWaitCursor wait;
        ShowRules();
    });
    connect(m_close, &QPushButton::clicked, this, &CPlixDlgRulesCfg::OnClose);
    // Choices made in code elsewhere happen under a QSignalBlocker, so only the user's choices
    // reach OnSelectionChanged.
    connect(m_files, &QComboBox::currentIndexChanged, this, [this] {
        CWaitCursor wait;
        OnSelectionChanged();
    });
    // Switching between three and five games enables or disables games 4 and 5 at once.
    connect(m_threeGames, &QRadioButton::clicked, this, &CPlixDlgRulesCfg::EnableControls);
    connect(m_fiveGames, &QRadioButton::clicked, this, &CPlixDlgRulesCfg::EnableControls);
}

int CPlixDlgRulesCfg::DoModal() {
    OnInitDialog();
    return exec();
}

int CPlixDlgRulesCfg::OnInitDialog() {
    CWaitCursor wait;
    FillFileList();
    SetBlankValues();
    // The open season's rules are the ones to edit, shown from the start.
    const int season = m_files->findText(QString::fromStdString(GKorvexSeasonDBClient::GetOpenSeasonName()));
    // The empty-name test keeps findText of an empty string from picking a file. The choice is
    // made with signals blocked, so no confirmation is asked. When no season is open or its file
    // is not listed, the blank values stay and every control is disabled.
    if (season >= 0 && !GKorvexSeasonDBClient::GetOpenSeasonName().empty()) {
        QSignalBlocker block(m_files);
        m_files->setCurrentIndex(season);
        LoadSelectedFile();
        ShowRules();
    }
    EnableControls();
    return 1;
}

void CPlixDlgRulesCfg::FillFileList() {
    // Each combo item stores its index into m_entries as its data, and OnSelectionChanged uses
    // that index. Index -1 leaves nothing chosen, which makes EnableControls disable everything.
    CKorvexFileManager::FindRulesFiles(m_entries, 0);
    QSignalBlocker block(m_files);
    m_files->clear();
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_files->addItem(QString::fromStdString(m_entries[i].GetDisplayName()), static_cast<int>(i));
    m_files->setCurrentIndex(-1);
}

void CPlixDlgRulesCfg::SetBlankValues() {
    m_fiveGames->setChecked(true);
    for (QCheckBox* c : m_game) c->setChecked(false);
    m_deciding->setText("15");
    m_nonDeciding->setText("15");
    m_showSets->setChecked(true);
}

void CPlixDlgRulesCfg::EnableControls() {
    // Games 1 to 3 depend only on a file being chosen; games 4 and 5 also need the five-game
    // match.
    const bool chosen = m_files->currentIndex() >= 0;
    for (QWidget* w : std::initializer_list<QWidget*>{m_reset, m_save, m_threeGames, m_fiveGames, m_game[0], m_game[1],
                                                      m_game[2], m_showSets, m_deciding, m_nonDeciding})
        w->setEnabled(chosen);
    m_game[3]->setEnabled(chosen && m_fiveGames->isChecked());
    m_game[4]->setEnabled(chosen && m_fiveGames->isChecked());
}

// The first entry whose display name matches is used, so a repeated name always resolves to its
// first entry. An empty result means no entry matched.
std::string CPlixDlgRulesCfg::SelectedPath() const {
    const std::string name = m_files->currentText().toStdString();
    for (const CKorvexRulesFileStruc& e : m_entries)
        if (e.GetDisplayName() == name) return e.GetPathAndFile();
    return std::string();
}

void CPlixDlgRulesCfg::LoadSelectedFile() {
    const std::string path = SelectedPath();
    if (!path.empty()) {
        // When no path is found, the error is shown and the controls go back to the blank values.
        m_rules.LoadRulesCollection(path, 0);
    } else {
        GetUIService().MessageBox("Unable to Find Rules File", "", MB_OK | MB_ICONERROR);
        SetBlankValues();
    }
}

void CPlixDlgRulesCfg::ShowRules() {
    // Any period count other than 3 shows as five games. In a three-game match, games 4 and 5 show
    // unchecked whatever the file holds.
    const bool three = m_rules.GetNumberOfPeriodsRule() == 3;
    m_threeGames->setChecked(three);
    m_fiveGames->setChecked(!three);
    for (int g = 1; g <= 3; ++g) m_game[g - 1]->setChecked(m_rules.GetStartInRallyMode(g) != 0);
    for (int g = 4; g <= 5; ++g) m_game[g - 1]->setChecked(!three && m_rules.GetStartInRallyMode(g) != 0);
    m_deciding->setText(QString::fromStdString(Format("%d", m_rules.GetPtsInDecidingGameRule())));
    m_nonDeciding->setText(QString::fromStdString(Format("%d", m_rules.GetPtsInNonDecidingGameRule())));
    m_showSets->setChecked(m_rules.GetShowSetsRule() != 0);
    EnableControls();
}

bool CPlixDlgRulesCfg::HasUnsavedChanges() const {
    // The first control that differs from m_rules returns true. The points are compared as parsed
    // numbers, so "015" equals 15.
    if ((m_threeGames->isChecked() ? 3 : 5) != m_rules.GetNumberOfPeriodsRule()) return true;
    for (int g = 1; g <= 5; ++g)
        if ((m_game[g - 1]->isChecked() ? 1 : 0) != m_rules.GetStartInRallyMode(g)) return true;
    if (NumberOf(m_deciding) != m_rules.GetPtsInDecidingGameRule()) return true;
    if (NumberOf(m_nonDeciding) != m_rules.GetPtsInNonDecidingGameRule()) return true;
    return (m_showSets->isChecked() ? 1 : 0) != m_rules.GetShowSetsRule();
}

int CPlixDlgRulesCfg::ConfirmClose() {
    // A disabled Save means no file is chosen, so closing is allowed without asking. No is the
    // default button, and any answer other than Yes or No keeps the dialog.
    if (!m_save->isEnabled() || !HasUnsavedChanges()) return 1;
    switch (GetUIService().MessageBox("Do you want to save changes to rules file?", "",
                                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)) {
        case IDYES: {
            // A save refused (an illegal value, a file that cannot be
            // written) keeps the dialog: its message is about what is still
            // on screen.
            CWaitCursor wait;
            return Save();
        }
        case IDNO:
            return 1;
        default:
            return 0;
    }
}

int CPlixDlgRulesCfg::Save() {
    // The edits belong to the file that was loaded, even when another file
    // has just been chosen in the list.
    const std::string path = m_rules.GetPath();
    // An empty path means no file was loaded. In both cases the controls are redrawn from m_rules,
    // which drops the edits, and nothing is written.
    if (path.empty() || CKorvexFileManager::IsFileReadOnly(path)) {
        GetUIService().MessageBox(std::string(kUnableToSave) + "\nRules File is Read Only.", "", MB_OK | MB_ICONERROR);
        ShowRules();
        return 0;
    }
    // Both point values are checked before anything is written.
    const int deciding = NumberOf(m_deciding);
    // For example, "0" or "300" is refused: focus moves to the field and nothing is written.
    if (deciding < 1 || deciding > 255) {
        GetUIService().MessageBox("Illegal value for Points in Deciding Game", "", MB_OK);
        m_deciding->setFocus();
        return 0;
    }
    const int nonDeciding = NumberOf(m_nonDeciding);
    if (nonDeciding < 1 || nonDeciding > 255) {
        GetUIService().MessageBox("Illegal value for Points in Non-Deciding Game", "", MB_OK);
        m_nonDeciding->setFocus();
        return 0;
    }
    const bool three = m_threeGames->isChecked();
    // The rules are collected as key and text pairs in this order: the period count, five rally
    // flags, deciding points, non-deciding points, and show sets.
    std::vector<std::pair<std::string, std::string>> rules = {
        {CPlixRules::kNumberOfPeriods, CKorvexRules::IntRuleText(three ? 3 : 5)}};
    const char* const rallyKeys[5] = {CPlixRules::kStartInRallyModeGame1, CPlixRules::kStartInRallyModeGame2,
                                      CPlixRules::kStartInRallyModeGame3, CPlixRules::kStartInRallyModeGame4,
                                      CPlixRules::kStartInRallyModeGame5};
    // This parses as (g > 3 && three) ? 0 : checked. In a three-game match with game 4 checked,
    // game 4 is written as not rally.
    for (int g = 1; g <= 5; ++g)
        rules.emplace_back(rallyKeys[g - 1],
                           CKorvexRules::BoolRuleText(g > 3 && three ? 0 : m_game[g - 1]->isChecked()));
    rules.emplace_back(CPlixRules::kPtsInDecidingGame, CKorvexRules::IntRuleText(deciding));
    rules.emplace_back(CPlixRules::kPtsInNonDecidingGame, CKorvexRules::IntRuleText(nonDeciding));
    rules.emplace_back(CPlixRules::kShowSets, CKorvexRules::BoolRuleText(m_showSets->isChecked()));
    // One write: a failure leaves the file as it was, so the line names the
    // first rule, which could not be written either.
    if (!m_rules.SetRules(rules)) {
        GetUIService().MessageBox(std::string(kUnableToSave) + "\nUnable To Update Number of Periods Rule.", "",
                                  MB_OK | MB_ICONERROR);
        return 0;
    }
    // The controls as saved: games 4 and 5 of a three-game match show unchecked,
    // so closing does not ask about changes that are not there.
    ShowRules();
    TellWhenRulesTakeEffect(path);
    return 1;
}

void CPlixDlgRulesCfg::TellWhenRulesTakeEffect(const std::string& path) {
    // With no match open, the open season's next match is read under the
    // rules as saved: the program keeps the season's rules it read last.
    if (!GKorvexActiveCompClient::IsCompOpen()) {
        const std::string& season = GKorvexSeasonDBClient::GetOpenSeasonName();
        // The season's rules are reloaded only when the saved file is the open season's own rules
        // file.
        if (!season.empty() && path == CKorvexRules::GetRulesFilePath(season)) GPlixRulesClient::ReloadRules(0);
        return;
    }
    // Only the open match's season has a match that could be played under
    // the old rules.
    if (path != CKorvexRules::GetRulesFilePath(GKorvexActiveCompClient::GetOpenSeason())) return;
    // Without a volleyball mediator the rules are only reloaded, and the plain message is shown.
    // With one, FollowSavedRules gives the game number used in the messages and sets startKept.
    auto* mediator = dynamic_cast<CPlixPbpMediator*>(GKorvexPlaybyPlayMediatorClient::GetMediator());
    int game = 0;
    bool startKept = true;
    if (mediator)
        game = mediator->FollowSavedRules(startKept);
    else
        GPlixRulesClient::ReloadRules(0);
    // The plain message applies when startKept is true and game is 0. A lost start gives the
    // warning, and a game above 0 gives the next-rally message.
    std::string text = "The rules are saved. The open match is played under them from its first rally.";
    if (!startKept)
        text = Format(
            "The rules are saved, but the open match could not be changed: game %d, being played, is not marked "
            "with the scoring it began under, so when the match is opened again its rallies so far are scored "
            "under the new rules.",
            game);
    else if (game > 0)
        text = Format(
            "The rules are saved and the open match follows them from its next rally: game %d, being played, "
            "changes its scoring there if the new rules call for it, and the games after it start under them.",
            game);
    GetUIService().MessageBox(text, "", MB_OK | (startKept ? MB_ICONINFORMATION : MB_ICONWARNING));
}

void CPlixDlgRulesCfg::OnSelectionChanged() {
    // With no selection there is nothing to load.
    if (m_files->currentIndex() < 0) return;
    // The first choice, made while Save is disabled, loads without asking. Later choices may first
    // save the edits to the file still loaded, or be refused.
    if (!m_save->isEnabled() || ConfirmClose()) {
        LoadSelectedFile();
        ShowRules();
        return;
    }
    // The edits stay, so the list names the file they belong to again.
    for (int i = 0; i < m_files->count(); ++i) {
        // The item's data, an index into m_entries, finds the loaded file. The selection is set
        // back with signals blocked so the prompt does not run again. If no entry matches, the new
        // choice stays in the list.
        const size_t entry = static_cast<size_t>(m_files->itemData(i).toInt());
        if (entry < m_entries.size() && m_entries[entry].GetPathAndFile() == m_rules.GetPath()) {
            QSignalBlocker block(m_files);
            m_files->setCurrentIndex(i);
        }
    }
}

void CPlixDlgRulesCfg::OnClose() {
    // exec, and therefore DoModal, returns this 1.
    if (ConfirmClose()) done(1);
}

void CPlixDlgRulesCfg::reject() {
    // Escape and the window's close also ask about unsaved changes first.
    if (ConfirmClose()) QDialog::reject();
}
