/*
 * Builds and runs the in-game entry options dialog, which has two pairs of radio buttons for the
 * defaults and six combo boxes for the quick players, three per team. The constructor builds the
 * controls and then loads them: the two defaults come from the settings, and the lists are filled
 * with the open match's rosters and preset from the play-entry panel. Each list carries a change
 * flag that is raised only by selections made after loading. On OK, the changed quick players and
 * both defaults go to the play mediator when a match is open, the defaults are always written to
 * the settings, and the play-by-play view's statistics lists are refreshed.
 */
#include "Volleyball/app/PlixDlgConfigurations.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>

#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/gui/KorvexApp.h"
#include "Korvex/gui/KorvexMainFrame.h"
#include "Korvex/gui/KorvexStatisticsList.h"
#include "Volleyball/app/PlixRegistry.h"
#include "Volleyball/app/PlixViewPbp.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/model/PlixPbpScreens.h"

const char* const CPlixDlgConfigurations::kTitle = "Configurations";
const char* const CPlixDlgConfigurations::kDescription =
    "Use this screen to configure in-game entry options. Default player navigates to either the Assist Player "
    "entry field or the Attack Player entry field first. Default Statistics controls whether the in-game roster "
    "section shows Game Totals or Match Totals.  Quick Player Entry sets the default player to be used with the "
    "defined hotkeys. Use CTRL + D to access this screen quickly.";
const char* const CPlixDlgConfigurations::kNoDefaultPlayer = " No Default Player";

namespace {

// Gives null when there is no mediator or when it is not the volleyball play mediator, so every
// caller must check.
CPlixPbpMediator* PlayMediator() {
    return dynamic_cast<CPlixPbpMediator*>(GKorvexPlaybyPlayMediatorClient::GetMediator());
}

// Gives null when there is no play mediator or its dialog is not a play-entry panel, in which case
// the lists start at the no-default entry.
IPlixPlayEntryPanel* Panel() {
    CPlixPbpMediator* mediator = PlayMediator();
    return mediator ? dynamic_cast<IPlixPlayEntryPanel*>(mediator->GetDialog()) : nullptr;
}

// Any slot other than 1 or 2 reads slot 3.
TPlrID CurrentQuickPlayer(const IPlixPlayEntryPanel& panel, bool home, int slot) {
    if (home) {
        if (slot == 1) return panel.GetHomeQuickPlayer1();
        if (slot == 2) return panel.GetHomeQuickPlayer2();
        return panel.GetHomeQuickPlayer3();
    }
    if (slot == 1) return panel.GetVisitorQuickPlayer1();
    if (slot == 2) return panel.GetVisitorQuickPlayer2();
    return panel.GetVisitorQuickPlayer3();
}

// A slot outside 1 to 3 sets nothing.
void SetQuickPlayer(CPlixPbpMediator& mediator, bool home, int slot, TPlrID player) {
    if (home) {
        if (slot == 1) mediator.SetHomeQuickPlayer1(player);
        if (slot == 2) mediator.SetHomeQuickPlayer2(player);
        if (slot == 3) mediator.SetHomeQuickPlayer3(player);
        return;
    }
    if (slot == 1) mediator.SetVisitorQuickPlayer1(player);
    if (slot == 2) mediator.SetVisitorQuickPlayer2(player);
    if (slot == 3) mediator.SetVisitorQuickPlayer3(player);
}

// Strips only spaces from both ends, and a string of nothing but spaces gives an empty string. For
// example, " 7" gives "7".
std::string Trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

CPlixDlgConfigurations::CPlixDlgConfigurations(QWidget* parent)
    : QDialog(parent),
      m_quick{{{IDC_HOME_LIST1, IDC_HOME_LABEL1, true, 1},
               {IDC_HOME_LIST2, IDC_HOME_LABEL2, true, 2},
               {IDC_HOME_LIST3, IDC_HOME_LABEL3, true, 3},
               {IDC_VISITOR_LIST1, IDC_VISITOR_LABEL1, false, 1},
               {IDC_VISITOR_LIST2, IDC_VISITOR_LABEL2, false, 2},
               {IDC_VISITOR_LIST3, IDC_VISITOR_LABEL3, false, 3}}} {
    // The controls must exist before they are loaded, because the loading step checks the radio
    // buttons and fills the lists.
    setWindowTitle(kTitle);
    BuildControls();
    OnInitDialog();
}

CPlixDlgConfigurations::~CPlixDlgConfigurations() = default;

std::string CPlixDlgConfigurations::PlayerLabel(const CKorvexDBPlayerRec& player) {
    // For example, a NUMBER of " 7" becomes "07", so the line reads "07", two spaces, then the
    // names. A space followed by a non-digit is left as stored.
    std::string number = player.NUMBER;
    // A one-digit number stored after a space lines up with the two-digit
    // ones as 0 and the digit.
    if (number.size() == 2 && number[0] == ' ' && number[1] >= '0' && number[1] <= '9') number = "0" + Trimmed(number);
    return number + "  " + player.FIRSTNAME + " " + player.LASTNAME;
}

void CPlixDlgConfigurations::BuildControls() {
    auto* layout = new QVBoxLayout(this);

    // The header band: title, description and the picture.
    auto* header = new QFrame(this);
    header->setObjectName("header");
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    header->setPalette(pal);
    header->setFrameShape(QFrame::StyledPanel);
    // The band keeps its fixed height, and the picture label keeps its 138 by 51 size even when it
    // shows nothing, so the layout is the same with or without branding.
    header->setFixedHeight(130);
    auto* headerLayout = new QHBoxLayout(header);
    auto* headerText = new QVBoxLayout;
    m_headerTitle = new QLabel(kTitle, header);
    QFont bold = m_headerTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    m_headerTitle->setFont(bold);
    m_headerText = new QLabel(kDescription, header);
    m_headerText->setWordWrap(true);
    m_headerText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    headerText->addWidget(m_headerTitle);
    headerText->addWidget(m_headerText, 1);
    headerLayout->addLayout(headerText, 1);
    m_headerPicture = new QLabel(header);
    m_headerPicture->setFixedSize(138, 51);
    // The branded picture when the program carries another brand; without
    // one the band shows no picture.
    if (GKorvexNameGenerator::GetIsWhiteBranding()) {
        QPixmap picture(QString::fromStdString((std::filesystem::path(CKorvexApp::GetExePath()) / "sc.bmp").string()));
        // If the file is missing or unreadable, the pixmap is null and the label stays empty.
        if (!picture.isNull()) m_headerPicture->setPixmap(picture.scaled(138, 51));
    }
    headerLayout->addWidget(m_headerPicture, 0, Qt::AlignTop);
    layout->addWidget(header);

    auto* defaults = new QHBoxLayout;
    auto* playerBox = new QGroupBox("Default Player", this);
    auto* playerLayout = new QVBoxLayout(playerBox);
    m_assist = new QRadioButton("&Assist Player", playerBox);
    m_attack = new QRadioButton("A&ttack Player", playerBox);
    playerLayout->addWidget(m_assist);
    playerLayout->addWidget(m_attack);
    defaults->addWidget(playerBox);
    auto* statsBox = new QGroupBox("Default Statistics", this);
    auto* statsLayout = new QVBoxLayout(statsBox);
    m_gameTotals = new QRadioButton("Game Totals", statsBox);
    m_matchTotals = new QRadioButton("Match Totals", statsBox);
    statsLayout->addWidget(m_gameTotals);
    statsLayout->addWidget(m_matchTotals);
    defaults->addWidget(statsBox);
    layout->addLayout(defaults);

    auto* quickBox = new QGroupBox("Quick Player Entry", this);
    auto* quickLayout = new QVBoxLayout(quickBox);
    const char* const groups[3] = {"Player 1 (Setter) - Use ' , '", "Player 2 (Opposite) - Use ' . '",
                                   "Player 3 (Libero) - Use ' ; '"};
    // Builds one group per slot, and inside it finds the two matching entries of m_quick. The
    // widgets are stored back into those entries, so the entries' order (home first) does not need
    // to match the on-screen order.
    for (int slot = 1; slot <= 3; ++slot) {
        auto* group = new QGroupBox(groups[slot - 1], quickBox);
        auto* row = new QHBoxLayout(group);
        // Visitors on the left, each label above its list.
        for (bool home : {false, true}) {
            for (SQuick& q : m_quick) {
                if (q.home != home || q.slot != slot) continue;
                auto* column = new QVBoxLayout;
                // This is placeholder text; the lists are filled only when a match is open, and
                // that step replaces it with the team abbreviation.
                q.label = new QLabel(home ? "Home" : "Visitor", group);
                q.list = new QComboBox(group);
                q.list->setMinimumContentsLength(18);
                column->addWidget(q.label);
                column->addWidget(q.list);
                row->addLayout(column);
            }
        }
        quickLayout->addWidget(group);
    }
    layout->addWidget(quickBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    buttons->button(QDialogButtonBox::Cancel)->setText("Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CPlixDlgConfigurations::OnInitDialog() {
    CPlixRegistry settings;
    int attack = 1;
    // When the setting cannot be read, rally entry starts at the attack player.
    if (!settings.GetStartWithAttacker(&attack)) attack = 1;
    (attack ? m_attack : m_assist)->setChecked(true);
    int matchTotals = 0;
    // When the setting cannot be read, the lists show game totals.
    if (!settings.GetShowCompTotals(&matchTotals)) matchTotals = 0;
    (matchTotals ? m_matchTotals : m_gameTotals)->setChecked(true);

    if (GKorvexActiveCompClient::GetOpenCompIDValue() != 0) {
        FillLists();
    } else {
        // With no open match there are no rosters, so the lists stay empty and disabled, and OK
        // sends nothing to the mediator.
        for (SQuick& q : m_quick) q.list->setEnabled(false);
    }
    // Only the user's choices from here on count as changes.
    for (SQuick& q : m_quick) {
        // The connection is made after FillLists, so the index set there does not raise the flag.
        // The lambda holds a reference into m_quick, which lives as long as the dialog.
        connect(q.list, &QComboBox::currentIndexChanged, this, [&q] { q.changed = 1; });
    }
}

void CPlixDlgConfigurations::FillLists() {
    const TTmID home = GActiveTeam::GetHomeTMID();
    const TTmID visitor = GActiveTeam::GetVisitorTMID();
    const QString homeAbbr = QString::fromStdString(home.GetAbbr());
    const QString visitorAbbr = QString::fromStdString(visitor.GetAbbr());
    // A player made inactive who plays in the open match is still entered
    // by his quick-player key, so he is offered here too.
    const unsigned long match = GKorvexActiveCompClient::GetOpenCompIDValue();
    std::vector<CKorvexDBPlayerRec> homePlayers = CKorvexDBPlayerRec::GetArray(home, 1, {"NUMBER", "PLRID"}, 1, match);
    std::vector<CKorvexDBPlayerRec> visitorPlayers =
        CKorvexDBPlayerRec::GetArray(visitor, 1, {"NUMBER", "PLRID"}, 1, match);
    KorvexSortByJerseyNumber(homePlayers);
    KorvexSortByJerseyNumber(visitorPlayers);
    const IPlixPlayEntryPanel* panel = Panel();
    for (SQuick& q : m_quick) {
        q.label->setText(q.home ? homeAbbr : visitorAbbr);
        q.list->clear();
        // The first entry carries 0 as its data, so choosing it and pressing OK passes an id built
        // from 0.
        q.list->addItem(kNoDefaultPlayer, QVariant::fromValue<qulonglong>(0));
        for (const CKorvexDBPlayerRec& player : q.home ? homePlayers : visitorPlayers)
            q.list->addItem(QString::fromStdString(PlayerLabel(player)),
                            QVariant::fromValue<qulonglong>(player.GetPLRID().GetValue()));
        // If the current quick player is not valid or is not in the roster, findData gives -1 and
        // the list falls back to index 0, the no-default entry.
        const TPlrID current = panel ? CurrentQuickPlayer(*panel, q.home, q.slot) : TPlrID();
        const int index =
            current.IsValid() ? q.list->findData(QVariant::fromValue<qulonglong>(current.GetValue())) : -1;
        q.list->setCurrentIndex(index < 0 ? 0 : index);
    }
}

void CPlixDlgConfigurations::accept() {
    const int attack = m_attack->isChecked() ? 1 : 0;
    const int matchTotals = m_matchTotals->isChecked() ? 1 : 0;
    // With no open match, or no volleyball mediator, only the settings are written below.
    if (GKorvexActiveCompClient::GetOpenCompIDValue() != 0) {
        if (CPlixPbpMediator* mediator = PlayMediator()) {
            for (const SQuick& q : m_quick) {
                // Lists the user did not touch keep the panel's current quick player, even one not
                // offered in the list.
                if (!q.changed) continue;
                const TPlrID player(static_cast<unsigned long>(q.list->currentData().toULongLong()));
                SetQuickPlayer(*mediator, q.home, q.slot, player);
            }
            mediator->SetStartWithAttacker(attack);
            mediator->SetShowCompTotals(matchTotals);
        }
    }
    // A failed settings write is reported by the settings themselves; the
    // choices still hold for this match.
    (void)CPlixRegistry().SetInGameDefaults(attack, matchTotals);
    if (CKorvexApp* app = CKorvexApp::GetApp())
        if (CKorvexMainFrame* frame = app->GetMainFrame())
            if (auto* view = dynamic_cast<CPlixViewPbp*>(frame->GetView())) view->RefreshStatLists(0);
    QDialog::accept();
}

// Matches either a list id or a label id, so one lookup serves both getters. An unknown id gives
// null.
const CPlixDlgConfigurations::SQuick* CPlixDlgConfigurations::Find(int id) const {
    for (const SQuick& q : m_quick)
        if (q.listId == id || q.labelId == id) return &q;
    return nullptr;
}

QComboBox* CPlixDlgConfigurations::GetList(int id) const {
    const SQuick* q = Find(id);
    return q ? q->list : nullptr;
}

QLabel* CPlixDlgConfigurations::GetLabel(int id) const {
    const SQuick* q = Find(id);
    return q ? q->label : nullptr;
}

int CPlixDlgConfigurations::GetChangeFlag(int listId) const {
    const SQuick* q = Find(listId);
    // A label id finds an entry but does not count as a list id, so it gives 0.
    return q && q->listId == listId ? q->changed : 0;
}

QRadioButton* CPlixDlgConfigurations::GetRadio(int id) const {
    switch (id) {
        case IDC_ASSIST_PLAYER:
            return m_assist;
        case IDC_ATTACK_PLAYER:
            return m_attack;
        case IDC_GAME_TOTALS:
            return m_gameTotals;
        case IDC_MATCH_TOTALS:
            return m_matchTotals;
        default:
            // Any id other than the four radio button ids gives null.
            return nullptr;
    }
}
