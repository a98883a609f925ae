// The play-entry panel base on a small panel of its own: what registrations
// mean for showing and enabling, hot keys, player fields, Tab, Enter and the
// edit mode, with a recording mediator on the sample season.

#include "Korvex/gui/KorvexPlayEntryDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <memory>

#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/testkit/Slowness.h"

namespace {

TEST(KorvexPlaySet, WildcardsMatchAnySubOrAnyType) {
    CKorvexPlaySet set;
    set.Add(5, 0);   // any kill
    set.Add(0, 15);  // anything dug
    set.Add(7, 13);
    const struct SCase {
        int type, sub;
        bool in;
    } cases[] = {{5, 5, true},  {5, 7, true},   {2, 15, true},  {6, 15, true},
                 {7, 13, true}, {7, 27, false}, {2, 16, false}, {0, 0, false}};
    for (const SCase& c : cases) EXPECT_EQ(set.Contains(c.type, c.sub), c.in) << c.type << "," << c.sub;
    EXPECT_FALSE(CKorvexPlaySet().Contains(5, 5));
}

// Records what reaches the mediator; refuses plays while refuse is set.
class CRecordingMediator : public CKorvexPlaybyPlayMediator {
public:
    int refuse = 0;
    std::vector<std::unique_ptr<CKorvexSegment>> entered;
    std::vector<std::unique_ptr<CKorvexSegment>> changes;
    int restores = 0;
    int EnterPlay(CKorvexSegment* play) override {
        std::unique_ptr<CKorvexSegment> owned(play);
        if (refuse) {
            // A refusal puts the active team back as the mediator sees it.
            GActiveTeam::SetActiveTeam(GActiveTeam::GetHomeTMID());
            return 0;
        }
        entered.push_back(std::move(owned));
        return 1;
    }
    int ChangeObject(IKorvexEditableObject*, const IKorvexEditableObject& edited) override {
        changes.emplace_back(static_cast<CKorvexSegment*>(edited.Clone()));
        return 1;
    }
    void RestoreState() override { ++restores; }
    std::vector<std::string> GetCreditedColumns() const override { return {}; }
};

// Two states: 1 with a serve play and its detail, 2 with an attack; an
// event button for each; a stateless button; two player fields.
class SmallPanel : public CKorvexPlayEntryDialog {
public:
    CKorvexPlayEntryButton serveState{100, "Serve"}, rallyState{101, "Rally"};
    CKorvexPlayEntryButton serve{110, "&Serve"}, received{111, "&Received"}, attack{112, "&Attack"},
        blocked{113, "Block &Back"}, replay{114, "Replay"}, kill{115, "&Kill"};
    CKorvexPlayEntryPlayer lead{120}, other{121};
    CKorvexPlayEntryStatic leadName{130, ""}, leadTitle{131, "Lead:"};
    int afterPlays = 0;

    SmallPanel() : CKorvexPlayEntryDialog(1) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{&serveState, &rallyState, &serve, &received, &attack, &blocked, &replay,
                                             &kill, &lead, &other, &leadName, &leadTitle})
            w->setParent(this);
    }
    void InitializeEntryItems() override {
        DoDataExchange();
        SetPlayerFields({&lead, &other});
        lead.SetNameWindow(&leadName);
        lead.SetTitleWindow(&leadTitle);
        lead.SetDefaultTitle("Lead:");
        lead.AddTitle("Server:", 1, 0);
        lead.AddPlay(1, 0);
        lead.AddPlay(2, 0);
        lead.AddOptionalPlay(5, 0);
        other.SetOffense(0);
        other.AddPlay(0, 16);
        other.AddOptionalPlay(1, 1);
        other.AddDisablePlays(2, 9);
        lead.SetNextEdit(&other);
        other.SetNextEdit(&lead);
        for (auto [b, state] : {std::pair{&serveState, 1}, std::pair{&rallyState, 2}}) {
            b->SetEventButton(1);
            b->AddPlayTypes(state, 0);
            b->AddEvent(1);
            b->AddEvent(2);
            b->AddPlay(1, 0);
            b->AddPlay(2, 0);
        }
        serve.AddPlayTypes(1, 2);
        serve.SetPlayTypeButton(1);
        received.AddPlayTypes(0, 1);
        attack.AddPlayTypes(2, 15);
        attack.SetPlayTypeButton(1);
        blocked.AddPlayTypes(0, 16);
        replay.AddPlayTypes(10, 25);
        kill.AddPlayTypes(5, 5);
        for (CKorvexPlayEntryButton* b : {&serve, &received}) {
            b->AddPlay(1, 0);
            b->AddEvent(1);
        }
        for (CKorvexPlayEntryButton* b : {&attack, &blocked, &kill}) {
            b->AddPlay(2, 0);
            b->AddPlay(5, 0);
            b->AddEvent(2);
        }
        replay.AddPlay(2, 0);
        replay.AddPlay(1, 0);
        serve.SetChar('S');
        received.SetChar('R');
        attack.SetChar('A');
        blocked.SetChar('B');
        kill.SetChar('S');  // shares S with serve: never offered together
        for (CKorvexPlayEntryButton* b :
             {&serveState, &rallyState, &serve, &received, &attack, &blocked, &replay, &kill})
            AddToButtonList(b);
    }
    int SwitchState(int state) override {
        ClearPlayers();
        CKorvexPlayEntryDialog::SwitchState(state);
        return state == 1 ? SwitchState(1, 2) : SwitchState(2, 15);
    }
    using CKorvexPlayEntryDialog::SwitchState;
    void SwitchStateAfterPlay(CKorvexSegment* play) override {
        ++afterPlays;
        CKorvexPlayEntryDialog::SwitchStateAfterPlay(play);
    }
};

class PanelBase : public SeasonFixture {
protected:
    void SetUp() override {
        SeasonFixture::SetUp();
        ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
        GKorvexPlaybyPlayMediatorClient::SetMediator(&mediator);
        panel.resize(panel.sizeHint());
        panel.InitializeEntryItems();
        panel.show();
        panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel, TestBoundMs(30000)));
        panel.SwitchState(1);
        panel.lead.SetItemFocus();
    }
    void TearDown() override {
        GKorvexPlaybyPlayMediatorClient::SetMediator(nullptr);
        SeasonFixture::TearDown();
    }
    QWidget* Focus() const { return QApplication::focusWidget(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Focus(), key, mods); }
    void Type(const QString& text) { QTest::keyClicks(Focus(), text); }
    static QString Number(TPlrID p) { return QString::fromStdString(p.GetTrimmedJerseyNumber()); }
    static bool Shown(const QWidget& w) { return !w.isHidden(); }

    QApplication& app = QtTestApp();  // before the panel
    CRecordingMediator mediator;
    SmallPanel panel;
};

TEST_F(PanelBase, ItemsAreShownAndEnabledExactlyForTheirStateAndPlay) {
    const struct SCase {
        int state, type, sub;
        std::vector<int> shown;  // control ids of the buttons and fields shown
    } cases[] = {
        {1, 1, 2, {100, 101, 110, 111, 120}},
        {1, 1, 1, {100, 101, 110, 111, 120, 121}},
        // The stateless button belongs to the rally state.
        {2, 2, 15, {100, 101, 112, 113, 114, 115, 120}},
        {2, 2, 16, {100, 101, 112, 113, 114, 115, 120, 121}},
        {2, 5, 5, {112, 113, 115, 120}},
        // A play the field is disabled for wins over its registration.
        {2, 2, 9, {100, 101, 112, 113, 114, 115, 120}},
        // No button is offered in a state none names.
        {3, 2, 15, {120}},
    };
    for (const SCase& c : cases) {
        panel.CKorvexPlayEntryDialog::SwitchState(c.state);
        panel.SwitchState(c.type, c.sub);
        for (int id : {100, 101, 110, 111, 112, 113, 114, 115, 120, 121}) {
            const bool expected = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
            QWidget* w = panel.GetDlgItem(id);
            EXPECT_EQ(Shown(*w), expected) << c.state << " (" << c.type << "," << c.sub << ") " << id;
            EXPECT_EQ(w->isEnabled(), expected) << c.state << " (" << c.type << "," << c.sub << ") " << id;
        }
    }
    // Closed entry: still shown, nothing enabled.
    panel.EnablePlayEntry(0);
    EXPECT_TRUE(Shown(panel.lead));
    EXPECT_FALSE(panel.lead.isEnabled());
    EXPECT_FALSE(panel.GetButton(112)->isEnabled());
}

TEST_F(PanelBase, ButtonsShowCheckedForTheirPlayOrState) {
    panel.SwitchState(2);
    panel.SwitchState(2, 16);
    EXPECT_TRUE(panel.rallyState.isChecked());
    EXPECT_FALSE(panel.serveState.isChecked());
    EXPECT_TRUE(panel.attack.isChecked());   // a play-type button: any attack
    EXPECT_TRUE(panel.blocked.isChecked());  // its exact play
    EXPECT_FALSE(panel.kill.isChecked());
    panel.SwitchState(2, 15);
    EXPECT_TRUE(panel.attack.isChecked());
    EXPECT_FALSE(panel.blocked.isChecked());
}

TEST_F(PanelBase, HotKeysPressTheOneOfferedButtonAndZeroKeepsWhatIsEntered) {
    // S is the serve's in state 1 and the kill's in state 2.
    Key(Qt::Key_R);
    EXPECT_EQ(panel.GetPlayType(), 1);
    EXPECT_EQ(panel.GetSubPlayType(), 1);      // the type kept, the detail set
    EXPECT_TRUE(panel.lead.text().isEmpty());  // letters never reach a field
    Key(Qt::Key_S);
    EXPECT_EQ(panel.GetSubPlayType(), 2);
    Key(Qt::Key_A);  // not offered in the serve state
    EXPECT_EQ(panel.GetPlayType(), 1);
    panel.SwitchState(2);
    Key(Qt::Key_S);
    EXPECT_EQ(panel.GetPlayType(), 5);
    Key(Qt::Key_B);  // (0, 16): the kill's type is kept
    EXPECT_EQ(panel.GetPlayType(), 5);
    EXPECT_EQ(panel.GetSubPlayType(), 16);
    Key(Qt::Key_A, Qt::ControlModifier);  // not a hot key
    EXPECT_EQ(panel.GetPlayType(), 5);
    // A click does the same and leaves the focus in the field.
    panel.attack.click();
    EXPECT_EQ(panel.GetPlayType(), 2);
    EXPECT_EQ(Focus(), &panel.lead);
}

TEST_F(PanelBase, PlayerFieldsResolveNumbersOfTheirTeam) {
    const TPlrID home = Player(ids.homeTeam, 3), visitor = Player(ids.visitorTeam, 5);
    panel.SwitchState(1, 1);
    Type("x" + Number(home) + ";");  // only digits get in
    EXPECT_EQ(panel.lead.text(), Number(home));
    EXPECT_EQ(panel.lead.GetPlayerID(0), home);
    EXPECT_EQ(panel.leadName.text().toStdString(), home.GetLastName());
    // The other field takes the other team's players.
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focus(), &panel.other);
    Type(Number(visitor));
    EXPECT_EQ(panel.other.GetPlayerID(0), visitor);
    // A pasted text with anything but digits is refused whole.
    QApplication::clipboard()->setText("7b");
    panel.other.selectAll();
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(panel.other.text(), Number(visitor));

    // A number nobody wears, or two players wear, resolves to nobody.
    panel.lead.SetItemFocus();
    panel.lead.selectAll();
    Type("99");
    EXPECT_FALSE(panel.lead.GetPlayerID(0).IsValid());
    EXPECT_TRUE(panel.leadName.text().isEmpty());
    CKorvexDBPlayerRec twin;
    twin.TMID = ids.homeTeam;
    twin.NUMBER = Number(home).toStdString();
    twin.LASTNAME = "Twin";
    ASSERT_TRUE(twin.AddRecord());
    panel.lead.selectAll();
    Type(Number(home));
    EXPECT_FALSE(panel.lead.GetPlayerID(0).IsValid());
    EXPECT_FALSE(panel.GetEnterButton()->isEnabled());
}

TEST_F(PanelBase, EnterFollowsTheFieldsThePlayNeeds) {
    const TPlrID server = Player(ids.homeTeam, 0);
    panel.SwitchState(1, 1);  // the lead required, the other field optional
    EXPECT_FALSE(panel.GetEnterButton()->isEnabled());
    Type(Number(server));
    EXPECT_TRUE(panel.GetEnterButton()->isEnabled());
    // A typed number that names nobody is never dropped, even in an
    // optional field.
    panel.other.SetItemFocus();
    Type("99");
    EXPECT_FALSE(panel.GetEnterButton()->isEnabled());
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
    EXPECT_TRUE(panel.GetEnterButton()->isEnabled());
}

TEST_F(PanelBase, TabFollowsTheChainOverFieldsThatTakeNoPart) {
    panel.SwitchState(1, 1);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focus(), &panel.other);
    EXPECT_EQ(panel.GetCurrentField(), &panel.other);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focus(), &panel.lead);
    Key(Qt::Key_Backtab);
    EXPECT_EQ(Focus(), &panel.other);
    // The other field takes no part in a serve without reception: Tab stays.
    panel.lead.SetItemFocus();
    panel.SwitchState(1, 2);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focus(), &panel.lead);
    // A field that leaves the play hands the focus on.
    panel.SwitchState(2, 16);
    panel.other.SetItemFocus();
    panel.SwitchState(2, 15);
    EXPECT_EQ(Focus(), &panel.lead);
}

TEST_F(PanelBase, EnterHandsTheFilledPlayToTheMediator) {
    const TPlrID server = Player(ids.homeTeam, 0), receiver = Player(ids.visitorTeam, 2);
    panel.SwitchState(1, 1);
    Type(Number(server));
    panel.other.SetItemFocus();
    Type(Number(receiver));
    panel.GetEnterButton()->click();
    ASSERT_EQ(mediator.entered.size(), 1u);
    const CKorvexSegment& play = *mediator.entered[0];
    EXPECT_EQ(play.GetTMID(), ids.homeTeam);
    EXPECT_EQ(play.GetPlayType(), 1);
    EXPECT_EQ(play.GetSubPlayType(), 1);
    EXPECT_EQ(play.GetPlridArray(), (TPbpPlayerArray{server.GetValue(), receiver.GetValue(), 0, 0, 0}));

    // A field that takes no part in the play gives nobody.
    panel.SwitchState(1);
    panel.SwitchState(1, 1);
    panel.lead.SetItemFocus();
    Type(Number(server));
    panel.other.SetItemFocus();
    Type(Number(receiver));
    panel.SwitchState(1, 2);
    panel.GetEnterButton()->click();
    ASSERT_EQ(mediator.entered.size(), 2u);
    EXPECT_EQ(mediator.entered[1]->GetPlayer(1), 0u);
}

TEST_F(PanelBase, ARefusedPlayLeavesTheEntryAsTyped) {
    const TPlrID visitor = Player(ids.visitorTeam, 1);
    GActiveTeam::SetActiveTeam(TTmID(ids.visitorTeam));
    panel.SwitchState(1, 1);
    panel.lead.SetItemFocus();
    Type(Number(visitor));
    mediator.refuse = 1;
    panel.GetEnterButton()->click();
    EXPECT_EQ(GActiveTeam::GetActiveTMID(), TTmID(ids.visitorTeam));
    EXPECT_EQ(panel.lead.text(), Number(visitor));
    EXPECT_EQ(panel.lead.GetPlayerID(0), visitor);
    EXPECT_EQ(panel.GetSubPlayType(), 1);
    EXPECT_TRUE(panel.GetEnterButton()->isEnabled());
}

TEST_F(PanelBase, EditModeChangesTheShownPlayAndCancelEndsIt) {
    const TPlrID first = Player(ids.homeTeam, 0), second = Player(ids.homeTeam, 1);
    CKorvexSegment shown(ids.homeTeam, 1, 2);
    shown.FillPlayerArray();
    shown.SetPlayer(0, first.GetValue());
    shown.SetPlayHours(19);
    GActiveTeam::SetActiveTeam(TTmID(ids.visitorTeam));
    ASSERT_EQ(panel.ShowObject(&shown), 1);
    EXPECT_EQ(panel.GetEditMode(), 1);
    EXPECT_EQ(panel.GetDisplayedPlay(), &shown);
    EXPECT_TRUE(Shown(*panel.GetChangeButton()));
    // The fields take the play's team, not the active one.
    EXPECT_EQ(panel.lead.text(), Number(first));
    EXPECT_EQ(panel.lead.GetPlayerID(0), first);

    panel.lead.SetItemFocus();
    panel.lead.selectAll();
    Type(Number(second));
    Key(Qt::Key_Return);  // the base does nothing with Enter: the sport's panel does
    EXPECT_TRUE(mediator.changes.empty());
    panel.GetChangeButton()->click();
    ASSERT_EQ(mediator.changes.size(), 1u);
    EXPECT_EQ(mediator.changes[0]->GetPlayer(0), second.GetValue());
    EXPECT_EQ(mediator.changes[0]->GetPlayHours(), 19);  // the rest of the play kept
    EXPECT_EQ(panel.GetEditMode(), 0);
    EXPECT_EQ(mediator.restores, 1);
    EXPECT_EQ(panel.afterPlays, 1);

    panel.ShowObject(&shown);
    panel.GetCancelButton()->click();
    EXPECT_EQ(panel.GetEditMode(), 0);
    EXPECT_EQ(panel.GetDisplayedPlay(), nullptr);
    EXPECT_EQ(mediator.restores, 2);
    EXPECT_EQ(mediator.changes.size(), 1u);
}

}  // namespace
