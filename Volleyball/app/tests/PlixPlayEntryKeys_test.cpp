// The panel's own keys: Enter, T, U, X and the quick-player keys, which only
// unmodified, first presses reach; everything else goes to the base.

#include "Volleyball/app/tests/PlixPanelFixture.h"

#include <QClipboard>

namespace {

using namespace PlixPlay;

class Keys : public PanelFixture {
protected:
    CKorvexPlayEntryPlayer& Assist() { return entry->GetAssistField(); }
    CKorvexPlayEntryPlayer& Attacker() { return entry->GetOffensiveField(); }
    CPlixPlayEntryPlayerAndPosition& Defender() { return entry->GetDefensiveField(); }
    // The visitors serve (entered for them), the home receiver passes: the
    // rally state for the home team.
    void VisitorsServe(TPlrID receiver) {
        GActiveTeam::SetActiveTeam(visitor);
        ASSERT_NE(Serve(visitor, v[0], receiver), nullptr);
    }
    void ServeReceivedBy(TPlrID receiver) {
        BothStarters();
        VisitorsServe(receiver);
        ASSERT_EQ(entry->GetEntryState(), ePlixEntryRally);
        ASSERT_EQ(GActiveTeam::GetActiveTMID(), home);
    }
};

TEST_F(Keys, CtrlChordsAndHeldKeysGoToTheBase) {
    BothStarters();
    const TTmID active = GActiveTeam::GetActiveTMID();
    // Ctrl+X: the field cuts its selected text, the team stays.
    Type(Number(h[0]));
    Attacker().selectAll();
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(Attacker().text().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), Number(h[0]));
    EXPECT_EQ(GActiveTeam::GetActiveTMID(), active);
    // Held keys: X does not switch the team, Enter enters nothing; a held T
    // in the serve state is the base's hot key of Tm Rec Err.
    Type(Number(h[0]));
    ASSERT_TRUE(entry->GetEnterButton()->isEnabled());
    RepeatedKey(Qt::Key_X, "x");
    EXPECT_EQ(GActiveTeam::GetActiveTMID(), active);
    RepeatedKey(Qt::Key_Return, "\r");
    EXPECT_EQ(Last()->GetPlayType(), kSubOrStarter);
    RepeatedKey(Qt::Key_T, "t");
    EXPECT_EQ(Play(), std::make_pair(3, 4));
    // Ctrl+T in the rally state moves nobody.
    VisitorsServe(h[2]);
    Assist().SetItemFocus();
    Type(Number(h[1]));
    Key(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(Assist().text(), Number(h[1]));
    EXPECT_TRUE(Attacker().text().isEmpty());
}

TEST_F(Keys, TByState) {
    BothStarters();
    // Serve state: the base's hot key, Tm Rec Err.
    Key(Qt::Key_T);
    EXPECT_EQ(Play(), std::make_pair(3, 4));
    // Card and substitution states: nothing.
    for (int state : {ePlixEntryCard, ePlixEntrySubs}) {
        entry->SwitchState(state);
        const auto before = Play();
        Key(Qt::Key_T);
        EXPECT_EQ(Play(), before) << state;
        EXPECT_EQ(entry->GetEntryState(), state);
    }
    // A time-out: home, visitors, home again.
    entry->SwitchState(ePlixEntryTimeOut);
    Key(Qt::Key_T);
    EXPECT_EQ(Play(), std::make_pair(15, 25));
    EXPECT_TRUE(Button(CPlixPlayEntryDialog::kIdVisitor).isChecked());
    Key(Qt::Key_T);
    EXPECT_EQ(Play(), std::make_pair(14, 25));
    EXPECT_TRUE(Button(CPlixPlayEntryDialog::kIdHome).isChecked());
}

TEST_F(Keys, XSwitchesTheTeamInEveryState) {
    BothStarters();
    for (int state : {1, 2, 3, 4, 5, 6, 0}) {
        entry->SwitchState(state);
        const TTmID before = GActiveTeam::GetActiveTMID();
        Key(Qt::Key_X);
        EXPECT_EQ(GActiveTeam::GetActiveTMID(), GActiveTeam::GetCompetitor(before)) << state;
        EXPECT_EQ(entry->GetEntryState(), state);
    }
    // The fields follow: a number typed for one side names the other's.
    entry->SwitchState(ePlixEntryServe);
    Type("2");
    const TPlrID before = Attacker().GetPlayerID(0);
    Key(Qt::Key_X);
    EXPECT_NE(Attacker().GetPlayerID(0), before);
    EXPECT_EQ(Attacker().GetPlayerID(0).GetTeam(), GActiveTeam::GetActiveTMID());
}

TEST_F(Keys, UClearsTheAssistFieldInTheRallyOnly) {
    ServeReceivedBy(h[2]);
    Type(Number(h[1]));
    Key(Qt::Key_U);
    EXPECT_TRUE(Assist().text().isEmpty());
    EXPECT_FALSE(Assist().GetPlayerID(0).IsValid());
    entry->SwitchState(ePlixEntryCard);
    Type(Number(h[1]));
    Key(Qt::Key_U);
    EXPECT_EQ(Attacker().text(), Number(h[1]));
}

TEST_F(Keys, EnterOnlyWhenThePlayIsComplete) {
    BothStarters();
    Key(Qt::Key_Return);  // no server yet
    EXPECT_EQ(Last()->GetPlayType(), kSubOrStarter);
    Type("99");  // nobody wears it
    Key(Qt::Key_Return);
    EXPECT_EQ(Last()->GetPlayType(), kSubOrStarter);
    EXPECT_EQ(Attacker().text(), "99");
}

TEST_F(Keys, QuickPlayersGoIntoTheFocusedFieldOfTheirTeam) {
    entry->SetHomeQuickPlayer1(h[1]);
    entry->SetHomeQuickPlayer2(h[4]);
    entry->SetVisitorQuickPlayer1(v[3]);
    entry->SetVisitorQuickPlayer3(v[5]);
    ServeReceivedBy(h[2]);
    // Home fields: the assist field already holds the quick setter.
    EXPECT_EQ(Assist().GetPlayerID(0), h[1]);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Period);
    EXPECT_EQ(Attacker().GetPlayerID(0), h[4]);
    EXPECT_EQ(Attacker().selectedText(), Number(h[4]));
    EXPECT_EQ(Focus(), &Attacker());
    // The defensive field is the visitors'.
    Key(Qt::Key_Tab);
    Key(Qt::Key_Comma);
    EXPECT_EQ(Defender().GetPlayerID(0), v[3]);
    EXPECT_EQ(Defender().selectedText(), Number(v[3]));
    Key(Qt::Key_Semicolon);
    EXPECT_EQ(Defender().GetPlayerID(0), v[5]);
    // An unset quick player leaves the field as it was.
    Key(Qt::Key_Period);
    EXPECT_EQ(Defender().GetPlayerID(0), v[5]);
    // So does one no longer on the roster.
    CKorvexStatement(*db, "DELETE FROM ROSTERS WHERE PLRID = " + std::to_string(v[3].GetValue())).Step();
    Key(Qt::Key_Comma);
    EXPECT_EQ(Defender().GetPlayerID(0), v[5]);
    // The keys are the panel's: nothing is typed.
    EXPECT_EQ(Defender().text(), Number(v[5]));
}

TEST_F(Keys, MoveSetterToAttack) {
    entry->SetHomeQuickPlayer1(h[1]);
    ServeReceivedBy(h[2]);
    // The assist field holds the home setter's number, the attack field is
    // empty: the receiver sets, the setter attacks, on to the defence.
    Assist().selectAll();
    Type(Number(h[3]));
    Key(Qt::Key_T);
    EXPECT_EQ(Assist().GetPlayerID(0), h[2]);
    EXPECT_EQ(Attacker().GetPlayerID(0), h[3]);
    EXPECT_EQ(Focus(), &Defender());
}

TEST_F(Keys, MoveSetterToAttackCases) {
    const struct SCase {
        const char* name;
        QString assist;  // typed in the assist field
        QString attack;  // typed in the attack field
        TPlrID wantAssist, wantAttack;
        bool defenceFocused;
    } cases[] = {
        {"receiver's own number: attack untouched", Number(h[2]), "", h[2], TPlrID(), false},
        {"nobody wears it: the quick setter", "99", "", h[2], h[1], true},
        {"empty: the quick setter", "", "", h[2], h[1], true},
        {"an attacker already typed stays", Number(h[3]), Number(h[4]), h[2], h[4], true},
    };
    entry->SetHomeQuickPlayer1(h[1]);
    ServeReceivedBy(h[2]);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        entry->SwitchState(ePlixEntryRally);
        Assist().SetItemFocus();
        Assist().selectAll();
        if (c.assist.isEmpty())
            Key(Qt::Key_U);
        else
            Type(c.assist);
        if (!c.attack.isEmpty()) {
            Attacker().setText(c.attack);
            Attacker().ShowCurrentPlayer();
        }
        Assist().SetItemFocus();
        Key(Qt::Key_T);
        EXPECT_EQ(Assist().GetPlayerID(0), c.wantAssist);
        EXPECT_EQ(Attacker().GetPlayerID(0), c.wantAttack);
        EXPECT_EQ(Focus() == &Defender(), c.defenceFocused);
    }
}

TEST_F(Keys, MoveSetterToAttackTakesThePasserOfTheActiveTeamOnly) {
    entry->SetHomeQuickPlayer1(h[1]);
    BothStarters();
    VisitorsServe(h[2]);
    ASSERT_NE(Attack(home, h[3], v[4]), nullptr);
    ASSERT_NE(Attack(visitor, v[3], h[5]), nullptr);  // dug by h[5]: home again
    ASSERT_EQ(GActiveTeam::GetActiveTMID(), home);
    Key(Qt::Key_T);
    EXPECT_EQ(Assist().GetPlayerID(0), h[5]);
    EXPECT_EQ(Attacker().GetPlayerID(0), h[1]);
    // Blocked back into play: the home side keeps the ball, the blocker is
    // the visitors' and passes nothing to the home setter.
    ASSERT_NE(Enter(home, kAttack, kSubAttackBlockedBack, {TPlrID(), h[3], v[4]}), nullptr);
    ASSERT_EQ(GActiveTeam::GetActiveTMID(), home);
    Key(Qt::Key_T);
    EXPECT_TRUE(Assist().text().isEmpty());
    EXPECT_EQ(Attacker().GetPlayerID(0), h[1]);
}

TEST_F(Keys, MoveSetterToAttackNeedsARallyGoingOnAndNoEdit) {
    entry->SetHomeQuickPlayer1(h[1]);
    BothStarters();
    VisitorsServe(h[2]);
    ASSERT_NE(Kill(home, h[4]), nullptr);  // the rally is over
    entry->SwitchState(ePlixEntryRally);
    Key(Qt::Key_T);
    EXPECT_EQ(Assist().GetPlayerID(0), h[1]);
    EXPECT_TRUE(Attacker().text().isEmpty());
    ASSERT_NE(Serve(home, h[0], v[1]), nullptr);
    ASSERT_EQ(med->ShowObject(Last()), 1);
    entry->SwitchState(ePlixEntryRally);
    Key(Qt::Key_T);
    EXPECT_TRUE(Attacker().text().isEmpty());
}

}  // namespace
