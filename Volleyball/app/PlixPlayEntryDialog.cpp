/*
 * Builds and runs the volleyball play-entry panel: buttons for events and plays, five player
 * fields with their name and title labels, and three hidden labels. InitializeEntryItems must run
 * once after construction; it binds the controls, tells each field and button which play types and
 * sub-types it applies to, fills the button rows, lays them out and colours them. Buttons and
 * fields share the (type, sub) vocabulary of PlixPlay, where a zero in either place matches
 * anything. GetData completes the play the base panel assembled with team players and a time of
 * day, and OnCancel also clears the mediator's status text.
 */
#include "Volleyball/app/PlixPlayEntryDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <ctime>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/gui/KorvexQtText.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/model/PlixPlayFacts.h"
#include "Volleyball/model/PlixSegment.h"

using namespace PlixPlay;

namespace {

using TPlays = std::vector<std::pair<int, int>>;

// A play of a type, any sub-play type; any play of a sub-play type.
constexpr std::pair<int, int> Type(int type) { return {type, 0}; }
constexpr std::pair<int, int> Sub(int sub) { return {0, sub}; }

// The fields' row layout: the field 30 pixels wide, 4 pixels from its title,
// the title over 0.3 of the row, 3 pixels of margin.
constexpr int kEditWidth = 30;
constexpr int kEditGap = 4;
constexpr double kTitleShare = 0.3;
constexpr int kEditMargin = 3;
// Space between the buttons of a row, and between the defensive field and each blocker field
// beside it.
constexpr int kButtonGap = 2;
constexpr int kBlockerGap = 5;
// The panel's screen rows; the last one holds Enter, Cancel and the rally mode label.
constexpr int kRows = 6;

}  // namespace

// Each button and field gets its control id and caption; the character after '&' is the caption's
// keyboard mnemonic.
CPlixPlayEntryDialog::CPlixPlayEntryDialog(QWidget* parent)
    : CKorvexPlayEntryDialog(1, parent),
      m_dig(kIdDig, "&Dig", this),
      m_zeroAttack(kIdZeroAttack, "zero &Attack", this),
      m_zeroServe(kIdZeroServe, "zero &Serve", this),
      m_reception(kIdReception, "&Reception", this),
      m_handlingError(kIdHandlingError, "B &Hand Err", this),
      m_attackError(kIdAttackError, "Atk &Error", this),
      m_kill(kIdKill, "&Kill", this),
      m_defenceHandlingError(kIdDefenceHandlingError, "B Ha&nd Err", this),
      m_block(kIdBlock, "&Block", this),
      m_blockError(kIdBlockError, "Block E&rr", this),
      m_attack(kIdAttack, "Attac&k", this),
      m_inReceptionError(kIdInReceptionError, "&In Rec Err", this),
      m_teamReceptionError(kIdTeamReceptionError, "&Tm Rec Err", this),
      m_ace(kIdAce, "&Ace", this),
      m_error(kIdError, "&Error", this),
      m_zeroBlock(kIdZeroBlock, "zero Blo&ck", this),
      m_home(kIdHome, "&Home", this),
      m_visitor(kIdVisitor, "&Visitor", this),
      m_yellow(kIdYellow, "&Yellow", this),
      m_red(kIdRed, "&Red", this),
      m_player(kIdPlayer, "&Player", this),
      m_coach(kIdCoach, "&Coach", this),
      m_bench(kIdBench, "&Bench", this),
      m_crowd(kIdCrowd, "Cro&wd", this),
      m_replay(kIdReplay, "&Replay", this),
      m_on(kIdOn, "&On", this),
      m_off(kIdOff, "O&ff", this),
      m_serve(kIdServe, "&Serve", this),
      m_subs(kIdSubs, "S&ubs", this),
      m_timeout(kIdTimeout, "&Timeout", this),
      m_card(kIdCard, "&Card", this),
      m_rally(kIdRally, "&Rally Mode", this),
      m_thirdBlocker(kIdThirdBlocker, this),
      m_secondBlocker(kIdSecondBlocker, this),
      m_offensive(kIdOffensive, this),
      m_defensive(kIdDefensive, this),
      m_assist(kIdAssist, this),
      m_assistName(kIdAssistName, QString(), this),
      m_defensiveName(kIdDefensiveName, QString(), this),
      m_offensiveName(kIdOffensiveName, QString(), this),
      m_defensiveTitle(kIdDefensiveTitle, "Defensive Player:", this),
      m_offensiveTitle(kIdOffensiveTitle, "Offensive Player:", this),
      m_assistTitle(kIdAssistTitle, "A&ssist attempt:", this),
      m_timeOutBy("Time Out By:", this),
      m_toggleRallyScore("Toggle Rally Score", this),
      m_rallyMode("Rally Mode", this),
      m_setError(kIdSetError, "&Set Error", this),
      m_over(kIdOver, "&Over", this),
      m_noSetError(kIdNoSetError, "No Set Error", this),
      m_withSetError(kIdWithSetError, "With Set Error", this) {
    // The three labels take no id in their constructors, so their ids go into their object names;
    // they start hidden.
    m_timeOutBy.setObjectName(QString::number(kIdTimeOutBy));
    m_toggleRallyScore.setObjectName(QString::number(kIdToggleRallyScore));
    m_rallyMode.setObjectName(QString::number(kIdRallyMode));
    m_rallyMode.setAlignment(Qt::AlignCenter);
    m_timeOutBy.hide();
    m_toggleRallyScore.hide();
    m_rallyMode.hide();
}

CPlixPlayEntryDialog::~CPlixPlayEntryDialog() = default;

CPlixPbpMediator* CPlixPlayEntryDialog::PlixMediator() { return dynamic_cast<CPlixPbpMediator*>(GetMediator()); }

// ---------------------------------------------------------------- building

std::vector<CKorvexPlayEntryButton*> CPlixPlayEntryDialog::PlayButtons() {
    // The order matters to FillRows, which takes every button before m_serve as a play button, and
    // then the last four separately.
    return {&m_dig,
            &m_zeroAttack,
            &m_zeroServe,
            &m_reception,
            &m_handlingError,
            &m_attackError,
            &m_kill,
            &m_defenceHandlingError,
            &m_block,
            &m_blockError,
            &m_attack,
            &m_inReceptionError,
            &m_teamReceptionError,
            &m_ace,
            &m_error,
            &m_zeroBlock,
            &m_home,
            &m_visitor,
            &m_yellow,
            &m_red,
            &m_player,
            &m_coach,
            &m_bench,
            &m_crowd,
            &m_replay,
            &m_on,
            &m_off,
            &m_serve,
            &m_subs,
            &m_timeout,
            &m_card,
            &m_rally,
            &m_setError,
            &m_over,
            &m_noSetError,
            &m_withSetError};
}

void CPlixPlayEntryDialog::DoDataExchange() {
    // Binding runs after the base's own controls; every field, label and button here is bound by
    // its id.
    CKorvexPlayEntryDialog::DoDataExchange();
    for (CKorvexPlayEntryButton* b : PlayButtons()) BindControl(b->GetControlID(), b);
    // m_defensive is cast because its own type differs from the other fields', and a braced list
    // needs one element type.
    for (CKorvexPlayEntryPlayer* f : {&m_thirdBlocker, &m_secondBlocker, &m_offensive,
                                      static_cast<CKorvexPlayEntryPlayer*>(&m_defensive), &m_assist})
        BindControl(f->GetControlID(), f);
    for (CKorvexPlayEntryStatic* s :
         {&m_assistName, &m_defensiveName, &m_offensiveName, &m_defensiveTitle, &m_offensiveTitle, &m_assistTitle})
        BindControl(s->GetControlID(), s);
    BindControl(kIdTimeOutBy, &m_timeOutBy);
    BindControl(kIdToggleRallyScore, &m_toggleRallyScore);
    BindControl(kIdRallyMode, &m_rallyMode);
}

void CPlixPlayEntryDialog::SetUpFields() {
    // Registration order is assist, offensive, defensive, then the two blockers.
    SetPlayerFields({&m_assist, &m_offensive, &m_defensive, &m_secondBlocker, &m_thirdBlocker});

    m_assist.SetNameWindow(&m_assistName);
    m_assist.SetTitleWindow(&m_assistTitle);
    m_assist.SetDefaultTitle("A&ssist attempt:");
    m_assist.SetOffense(1);
    // The assist is required for ball-handling and set errors, may be given for attacks, kills,
    // free balls, points and side-outs, and is disabled during serves.
    for (int t : {kBallHandlingError, kSetError}) m_assist.AddPlay(t, 0);
    for (int t : {kPoint, kSideOut, kAttack, kKill, kAttackError, kFreeBall}) m_assist.AddOptionalPlay(t, 0);
    for (int t : {kServe, kServiceAce, kServiceError}) m_assist.AddDisablePlays(t, 0);

    m_offensive.SetNameWindow(&m_offensiveName);
    m_offensive.SetTitleWindow(&m_offensiveTitle);
    m_offensive.SetDefaultTitle("A&ttack By:");
    m_offensive.SetOffense(1);
    // The attacker field also takes the server, the player coming in, and a card to a player, and
    // its title changes to match each case.
    for (int t : {kServe, kServiceAce, kServiceError, kAttack, kKill, kAttackError, kPoint, kSideOut, kSubOrStarter})
        m_offensive.AddPlay(t, 0);
    m_offensive.AddPlay(kRedCard, kSubCardPlayer);
    m_offensive.AddPlay(kYellowCard, kSubCardPlayer);
    m_offensive.AddOptionalPlay(kFreeBall, 0);
    for (int t : {kServe, kServiceAce, kServiceError}) m_offensive.AddTitle("Ser&ve By:", t, 0);
    m_offensive.AddTitle("Player &In:", kSubOrStarter, 0);
    for (int t : {kYellowCard, kRedCard}) m_offensive.AddTitle("&Penalty By:", t, 0);

    m_defensive.SetNameWindow(&m_defensiveName);
    m_defensive.SetTitleWindow(&m_defensiveTitle);
    m_defensive.SetDefaultTitle("Defense B&y:");
    m_defensive.SetOffense(0);
    // The defensive field takes the receiver of an ace only for a reception error; for
    // substitutions it names the player going out, and for a starter it holds the rotation
    // position.
    m_defensive.AddPlay(kServiceAce, kSubAceReceptionError);
    m_defensive.AddPlay(kPoint, 0);
    m_defensive.AddPlay(kSideOut, 0);
    for (int s : {kSubAttackDug, kSubKillOffBlockError, kSubKillOffBallHandling, kSubAttackBlocked, kSubSubstitution,
                  kSubStarter})
        m_defensive.AddPlay(0, s);
    m_defensive.AddOptionalPlay(kServe, kSubServeReceived);
    m_defensive.AddOptionalPlay(0, kSubAttackBlockedBack);
    m_defensive.AddOptionalPlay(kFreeBall, 0);
    for (int t : {kServe, kServiceAce}) m_defensive.AddTitle("Re&ception By:", t, 0);
    m_defensive.AddTitle("Player &Out:", kSubOrStarter, kSubSubstitution);
    m_defensive.AddTitle("Rotation Position:", kSubOrStarter, kSubStarter);
    // For blocked plays the defensive field's name window is hidden.
    m_defensive.AddHideNamePlay(0, kSubAttackBlockedBack);
    m_defensive.AddHideNamePlay(0, kSubAttackBlocked);

    // The two blockers may be given only for blocked plays, are optional, and are disabled during
    // serves.
    for (CKorvexPlayEntryPlayer* blocker : {&m_secondBlocker, &m_thirdBlocker}) {
        blocker->SetOffense(0);
        blocker->AddOptionalPlay(0, kSubAttackBlockedBack);
        blocker->AddOptionalPlay(0, kSubAttackBlocked);
        blocker->SetOptional(1);
        for (int t : {kServe, kServiceAce, kServiceError}) blocker->AddDisablePlays(t, 0);
    }

    // The next-edit chain is circular: assist, attacker, defender, second blocker, third blocker,
    // back to assist.
    m_assist.SetNextEdit(&m_offensive);
    m_offensive.SetNextEdit(&m_defensive);
    m_defensive.SetNextEdit(&m_secondBlocker);
    m_secondBlocker.SetNextEdit(&m_thirdBlocker);
    m_thirdBlocker.SetNextEdit(&m_assist);
}

void CPlixPlayEntryDialog::SetUpEventButtons() {
    struct SEvent {
        CKorvexPlayEntryButton* button;
        int state;
        int sub;
        const char* caption;
        const char* shortCaption;
    };
    const SEvent events[] = {
        {&m_serve, ePlixEntryServe, 0, "Serve", "Sev"},        {&m_subs, ePlixEntrySubs, kSubNoDetail, "Subs", "Sub"},
        {&m_timeout, ePlixEntryTimeOut, 0, "Timeout", "TOut"}, {&m_card, ePlixEntryCard, 0, "Card", "Cd"},
        {&m_rally, ePlixEntryRallyScore, 0, "Rally", "Rly"},
    };
    for (const SEvent& e : events) {
        CKorvexPlayEntryButton& b = *e.button;
        b.SetEventButton(1);
        b.AddEvent(e.state);
        // The button's own state is added first, then the other four event states.
        for (int s : {ePlixEntryServe, ePlixEntrySubs, ePlixEntryCard, ePlixEntryTimeOut, ePlixEntryRallyScore})
            if (s != e.state) b.AddEvent(s);
        // Every event button applies to the same ten play types.
        for (int t : {kServe, kServiceAce, kServiceError, kYellowCard, kRedCard, kSubOrStarter, kHomeTimeOut,
                      kVisitorTimeOut, kRallyScoringSwitch, kDummyPlay})
            b.AddPlay(t, 0);
        b.SetButtonText(e.caption, e.shortCaption);
        // The state goes in where a play type goes, with the sub-type beside it.
        b.AddPlayTypes(e.state, e.sub);
    }
}

void CPlixPlayEntryDialog::SetUpPlayButtons() {
    struct SPlay {
        CKorvexPlayEntryButton* button;
        int type, sub;
        // The existing plays this button may be applied to, as (type, sub) pairs; a zero matches
        // any.
        TPlays plays;
        int state;            // 0: none
        const char* caption;  // nullptr: set with the team names
        const char* shortCaption;
        char key;  // 0: none
        // 1 for buttons that set the play's type, 0 for buttons that only refine a detail such as
        // a card's recipient.
        int typeButton;
    };
    // Plays during the serve: a serve, an ace or a service error.
    const TPlays serveState = {Type(kServe), Type(kServiceAce), Type(kServiceError)};
    const TPlays rally = {Type(kAttack),   Type(kKill),     Type(kAttackError), Type(kBallHandlingError),
                          Type(kSetError), Type(kFreeBall), Type(kPoint),       Type(kSideOut),
                          Type(kReplay)};
    // The rally plays a defensive detail can follow; unlike the rally list, it has no
    // ball-handling error or replay.
    const TPlays defence = {Type(kAttack),   Type(kKill),  Type(kAttackError), Type(kSetError),
                            Type(kFreeBall), Type(kPoint), Type(kSideOut)};
    const TPlays cards = {Type(kYellowCard),  Type(kRedCard),     Sub(kSubCardPlayer),
                          Sub(kSubCardBench), Sub(kSubCardCoach), Sub(kSubCardCrowd)};
    const TPlays timeOuts = {Type(kHomeTimeOut), Type(kVisitorTimeOut)};
    const TPlays ballHandling = {Type(kBallHandlingError)};
    const TPlays setErrors = {Type(kAttack),   Type(kKill),  Type(kAttackError), Type(kBallHandlingError),
                              Type(kFreeBall), Type(kPoint), Type(kSideOut),     Type(kReplay),
                              Type(kSetError)};
    const TPlays overs = {Type(kFreeBall), Type(kAttack),  Type(kKill),   Type(kAttackError), Type(kBallHandlingError),
                          Type(kPoint),    Type(kSideOut), Type(kReplay), Type(kSetError)};
    const TPlays replays = {Type(kReplay),   Type(kAttack),  Type(kKill), Type(kAttackError), Type(kBallHandlingError),
                            Type(kSetError), Type(kFreeBall)};
    // Two buttons may record the same play, such as Dig and zero Attack (kAttack, kSubAttackDug),
    // but in different rows and with different type-button flags. Keys repeat across rows, too:
    // 'R' is on Reception, Block Err and Red.
    const SPlay plays[] = {
        {&m_dig, kAttack, kSubAttackDug, defence, ePlixEntryRally, "&Dig", "&Dig", 'D', 0},
        {&m_noSetError, kBallHandlingError, kSubBallHandling, ballHandling, ePlixEntryRally, "&No Set Error", "&No SE",
         'N', 0},
        {&m_withSetError, kBallHandlingError, kSubSetErrorBallHandling, ballHandling, ePlixEntryRally,
         "&With Set Error", "&With SE", 'W', 0},
        {&m_zeroAttack, kAttack, kSubAttackDug, rally, ePlixEntryRally, "zero &Attack", "0 &Atk", 'A', 1},
        {&m_zeroServe, kServe, kSubServeReceived, serveState, ePlixEntryServe, "zero &Serve", "0 &Srv", 'S', 1},
        {&m_reception, kServe, kSubServeReceived, serveState, ePlixEntryServe, "&Reception", "&Rec", 'R', 0},
        {&m_handlingError, kBallHandlingError, kSubBallHandling, rally, ePlixEntryRally, "B &Hand Err", "B&HE", 'H', 1},
        {&m_setError, kSetError, kSubSetError, setErrors, ePlixEntryRally, "&Set Error", "&SE", 'S', 1},
        {&m_over, kFreeBall, kSubNoDetail, overs, ePlixEntryRally, "&Over", "&Ovr", 'O', 1},
        {&m_attackError, kAttackError, kSubAttackError, rally, ePlixEntryRally, "Atk &Error", "Atk &E", 'E', 1},
        {&m_kill, kKill, kSubKillAssisted, rally, ePlixEntryRally, "&Kill", "&K", 'K', 1},
        {&m_replay, kReplay, kSubNoDetail, replays, 0, "Replay", "Rplay", 0, 1},
        {&m_defenceHandlingError, kKill, kSubKillOffBallHandling, defence, ePlixEntryRally, "B Ha&nd Err", "B&H&ndE",
         'N', 0},
        {&m_block, kAttackError, kSubAttackBlocked, defence, ePlixEntryRally, "&Block", "&Blk", 'B', 0},
        {&m_blockError, kKill, kSubKillOffBlockError, defence, ePlixEntryRally, "Block E&rr", "Blk E&r", 'R', 0},
        {&m_attack, kServe, kSubServeNoReception, serveState, ePlixEntryServe, "Attac&k", "At&k", 'K', 0},
        {&m_inReceptionError, kServiceAce, kSubAceReceptionError, serveState, ePlixEntryServe, "&In Rec Err", "&In RE",
         'I', 0},
        {&m_teamReceptionError, kServiceAce, kSubAceTeamReceptionError, serveState, ePlixEntryServe, "&Tm Rec Err",
         "&Tm RE", 'T', 0},
        {&m_ace, kServiceAce, kSubAceReceptionError, serveState, ePlixEntryServe, "&Ace", "&Ace", 'A', 1},
        {&m_error, kServiceError, kSubNoDetail, serveState, ePlixEntryServe, "&Error", "&Err", 'E', 1},
        {&m_zeroBlock, kAttack, kSubAttackBlockedBack, defence, ePlixEntryRally, "zero Blo&ck", "0 Bl&ck", 'C', 0},
        {&m_yellow, kYellowCard, 0, cards, ePlixEntryCard, "&Yellow", "&Yelo", 'Y', 1},
        {&m_red, kRedCard, 0, cards, ePlixEntryCard, "&Red", "&Red", 'R', 1},
        {&m_player, 0, kSubCardPlayer, cards, ePlixEntryCard, "&Player", "&Plr", 'P', 0},
        {&m_coach, 0, kSubCardCoach, cards, ePlixEntryCard, "&Coach", "&Coach", 'C', 0},
        {&m_bench, 0, kSubCardBench, cards, ePlixEntryCard, "&Bench", "&Bnch", 'B', 0},
        {&m_crowd, 0, kSubCardCrowd, cards, ePlixEntryCard, "Cro&wd", "Cr&wd", 'W', 0},
        {&m_home, kHomeTimeOut, kSubNoDetail, timeOuts, ePlixEntryTimeOut, nullptr, nullptr, 0, 1},
        {&m_visitor, kVisitorTimeOut, kSubNoDetail, timeOuts, ePlixEntryTimeOut, nullptr, nullptr, 0, 1},
    };
    for (const SPlay& p : plays) {
        CKorvexPlayEntryButton& b = *p.button;
        // The button's own (type, sub) is what it records into the play.
        b.AddPlayTypes(p.type, p.sub);
        for (const auto& [type, sub] : p.plays) b.AddPlay(type, sub);
        // A zero state, as Replay's, adds no event; a null caption, as on Home and Visitor, leaves
        // the text to SetTimeOutTeamNames; a zero key sets none.
        if (p.state) b.AddEvent(p.state);
        if (p.caption) b.SetButtonText(p.caption, p.shortCaption);
        if (p.key) b.SetChar(p.key);
        b.SetPlayTypeButton(p.typeButton);
    }
}

void CPlixPlayEntryDialog::FillRows() {
    for (CKorvexPlayEntryButton* b : {&m_serve, &m_subs, &m_timeout, &m_card, &m_rally}) {
        // The five event buttons come first in both the event row and the button list.
        m_rows[eRowEvent].AddButton(b, 0);
        AddToButtonList(b);
    }
    // The play buttons from Dig to Off, then the four added later.
    const std::vector<CKorvexPlayEntryButton*> members = PlayButtons();
    // The walk relies on m_serve following the play buttons in PlayButtons; it adds Dig through
    // Off and stops there.
    for (auto it = members.begin(); *it != &m_serve; ++it) AddToButtonList(*it);
    // On and Off join no row; CalculateLayout places them over two rally buttons.
    for (CKorvexPlayEntryButton* b : {&m_over, &m_setError, &m_noSetError, &m_withSetError}) AddToButtonList(b);
    const std::pair<ERow, std::vector<CKorvexPlayEntryButton*>> rows[] = {
        {eRowServeType, {&m_zeroServe, &m_ace, &m_error}},
        {eRowReception, {&m_reception, &m_inReceptionError, &m_teamReceptionError, &m_attack}},
        {eRowRallyPlay, {&m_zeroAttack, &m_kill, &m_attackError, &m_handlingError, &m_setError, &m_over, &m_replay}},
        {eRowDefence, {&m_dig, &m_block, &m_blockError, &m_zeroBlock, &m_defenceHandlingError}},
        {eRowTimeOut, {&m_home, &m_visitor}},
        {eRowCardType, {&m_yellow, &m_red}},
        {eRowCardRecipient, {&m_player, &m_coach, &m_bench, &m_crowd}},
        {eRowSetError, {&m_noSetError, &m_withSetError}},
    };
    // Several logical rows are laid out onto the same screen row by CalculateLayout.
    for (const auto& [row, buttons] : rows)
        for (CKorvexPlayEntryButton* b : buttons) m_rows[row].AddButton(b, 0);
}

void CPlixPlayEntryDialog::InitializeEntryItems() {
    // Controls are bound before fields and buttons are configured.
    DoDataExchange();
    SetUpFields();
    SetUpEventButtons();
    SetUpPlayButtons();
    SetTimeOutTeamNames(PlainCaption(GActiveTeam::GetHomeTMID().GetAbbr()),
                        PlainCaption(GActiveTeam::GetVisitorTMID().GetAbbr()));
    for (auto [button, sub] : {std::pair{&m_on, kSubRallyScoringOn}, std::pair{&m_off, kSubRallyScoringOff}}) {
        button->AddPlayTypes(kRallyScoringSwitch, sub);
        button->AddPlay(kRallyScoringSwitch, 0);
        button->AddEvent(ePlixEntryRallyScore);
        button->SetPlayTypeButton(0);
    }
    // FillRows must precede CalculateLayout, which places the rows, and SetButtonColors, which
    // walks the button list that FillRows fills.
    FillRows();
    CalculateLayout();
    SetButtonColors();
    // Entry starts in the attacker field.
    m_offensive.SetItemFocus();
}

void CPlixPlayEntryDialog::SetTimeOutTeamNames(QString home, QString visitor) {
    SetTeamNames(home, visitor);
    // Home and Visitor show the team abbreviation as both their long and short captions.
    m_home.SetButtonText(home, home);
    m_visitor.SetButtonText(visitor, visitor);
}

void CPlixPlayEntryDialog::SetButtonColors() {
    GetCancelButton()->SetDefaultColorsEditToBtn();
    // Every button that FillRows put in the button list gets the regular colours.
    for (CKorvexPlayEntryButton* b : GetButtonList()) b->SetRegColorsToBtn(1);
}

// ---------------------------------------------------------------- layout

void CPlixPlayEntryDialog::CalculateLayout() {
    // The row count must be set before the base computes row rectangles.
    SetRowCount(kRows);
    CKorvexPlayEntryDialog::CalculateLayout();
    // Screen row 0 holds the assist field and the event buttons, row 1 the attacker field and the
    // two labels, row 3 the defensive field and the blockers.
    m_assist.SetRowRect(GetRowRect(0), kEditWidth, kEditGap, kTitleShare, kEditMargin);
    m_offensive.SetRowRect(GetRowRect(1), kEditWidth, kEditGap, kTitleShare, kEditMargin);
    m_defensive.SetRowRect(GetRowRect(3), kEditWidth, kEditGap, kTitleShare, kEditMargin);

    // The second and third blocker stand right of the defensive field.
    const QRect d = m_defensive.geometry();
    // Each blocker matches the defensive field's size, 5 pixels further right. A defensive field
    // at x 100 and 120 wide puts the second blocker at 225 and the third at 350.
    const QRect second(d.x() + d.width() + kBlockerGap, d.y(), d.width(), d.height());
    m_secondBlocker.setGeometry(second);
    m_thirdBlocker.setGeometry(second.x() + second.width() + kBlockerGap, d.y(), d.width(), d.height());

    m_rows[eRowEvent].SetRowRect(GetRowRect(0), 1, 0, kButtonGap);
    m_rows[eRowRallyPlay].SetRowRect(GetRowRect(2), 1, 0, kButtonGap);
    m_rows[eRowServeType].SetRowRect(GetRowRect(2), 1, 0, kButtonGap);
    // Rally plays, serve types, time-outs and card types all share screen row 2.
    m_rows[eRowTimeOut].SetRowRect(GetRowRect(2), 0, 0, kButtonGap);
    m_rows[eRowCardType].SetRowRect(GetRowRect(2), 0, 0, kButtonGap);
    for (ERow row : {eRowDefence, eRowSetError, eRowReception, eRowCardRecipient})
        m_rows[row].SetRowRect(GetRowRect(4), 1, 0, kButtonGap);

    // This must follow the rally row's layout, since the handling-error and kill buttons lend
    // their rectangles to these two groups.
    for (CKorvexPlayEntryButton* b : {&m_home, &m_yellow, &m_on}) b->SetRectangle(m_handlingError.geometry());
    for (CKorvexPlayEntryButton* b : {&m_visitor, &m_red, &m_off}) b->SetRectangle(m_kill.geometry());

    const QRect row1 = GetRowRect(1);
    for (QLabel* label : {&m_timeOutBy, &m_toggleRallyScore})
        label->setGeometry(row1.left() + kEditMargin, row1.top(), row1.width() - 2 * kEditMargin, row1.height());

    const QRect last = GetRowRect(kRows - 1);
    const int centre = last.width() / 2;
    // The label is centred vertically in the last row by its current height: a row at top 200 and
    // 30 high, with a 20-high label, gives a top of 205.
    const int top = (last.height() - m_rallyMode.height()) / 2 + last.top();
    m_rallyMode.setGeometry(centre - 25, top, 75, 20);

    const int right = last.x() + last.width();
    // Enter is 60 wide and 2 pixels in from the right edge, Cancel 60 wide and 2 in from the left.
    // A last row ending at x 400 puts Enter at x 338.
    GetEnterButton()->SetRectangle(QRect(right - 2 - 60, last.top(), 60, last.height()));
    GetCancelButton()->SetRectangle(QRect(last.left() + 2, last.top(), 60, last.height()));
    GetEnterButton()->show();
    GetCancelButton()->show();
    // Row rectangles are released only after the last GetRowRect call.
    ReleaseRowRects();
}

// ---------------------------------------------------------------- the play

CKorvexSegment* CPlixPlayEntryDialog::CreateSegment() {
    // A blank segment with no players and zero type and sub.
    return new CPlixSegment(static_cast<const TPbpPlayerArray*>(nullptr), 0, 0);
}

int CPlixPlayEntryDialog::GetData(CKorvexSegment** play) {
    // The base failing, or a segment that is not a volleyball one, yields 0.
    if (!CKorvexPlayEntryDialog::GetData(play)) return 0;
    auto* p = dynamic_cast<CPlixSegment*>(*play);
    if (!p) return 0;
    const TTmID team(p->GetTMID());
    if (!GetFindMode()) {
        // While not finding plays, a team reception error gets the team player of the team's
        // competitor as its defender.
        if (p->GetSubPlayType() == kSubAceTeamReceptionError)
            p->SetPlayer(kSlotDefender, GActiveTeam::GetCompetitor(team).GetTeamPlayer().GetValue());
        else if (p->NeedsEntryPlayer())
            // The side the play is for: the side entering, or, for a play
            // shown for changing, its own (a coach's card to the side
            // receiving stays that side's).
            p->SetPlayer(kSlotSetter, team.GetTeamPlayer().GetValue());
    }
    // New plays get the local time of day; edited plays keep the time they were first entered at.
    if (!GetEditMode()) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        p->SetPlayHours(local.tm_hour);
        p->SetPlayMinutes(local.tm_min);
        p->SetPlaySeconds(local.tm_sec);
    }
    // A time-out's lead is the calling side's team player, whichever team is entering.
    if (p->GetPlayType() == kHomeTimeOut)
        p->SetPlayer(kSlotLead, GActiveTeam::GetHomeTMID().GetTeamPlayer().GetValue());
    else if (p->GetPlayType() == kVisitorTimeOut)
        p->SetPlayer(kSlotLead, GActiveTeam::GetVisitorTMID().GetTeamPlayer().GetValue());
    return 1;
}

void CPlixPlayEntryDialog::OnCancel() {
    CKorvexPlayEntryDialog::OnCancel();
    // The status text is cleared only when the mediator is a volleyball one.
    if (CPlixPbpMediator* mediator = PlixMediator()) mediator->ClearStatusText();
}
