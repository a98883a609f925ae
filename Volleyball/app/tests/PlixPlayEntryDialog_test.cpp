// The volleyball play-entry panel as built: its buttons, fields, what each
// state and play offers, the shared hot keys, the state after and for a
// play, the end of the match and the layout.

#include <algorithm>
#include <set>

#include "Volleyball/app/tests/PlixPanelFixture.h"

namespace {

using namespace PlixPlay;
using TPlays = std::vector<std::pair<int, int>>;
using Dlg = CPlixPlayEntryDialog;

class Panel : public PanelFixture {
protected:
    // Puts the panel in a state and play without the state's own choices.
    void Select(int state, int type, int sub) {
        // The qualified call runs the CKorvexPlayEntryDialog version of the one-argument
        // SwitchState, not the dialog's own one. The two-argument overload then sets the exact
        // type and sub the case names, so each case sees that play and not a state's starting
        // play.
        entry->CKorvexPlayEntryDialog::SwitchState(state);
        entry->SwitchState(type, sub);
    }
    // Collects the control ids of the shown buttons and player fields only, so the expected sets
    // in WhatEachStateAndPlayOffers never name title, name or Enter windows. Being shown is all it
    // checks; whether a control is enabled is checked separately.
    std::set<int> ShownControls() const {
        std::set<int> ids;
        for (CKorvexPlayEntryButton* b : entry->GetButtonList())
            if (Shown(b->GetControlID())) ids.insert(b->GetControlID());
        for (CKorvexPlayEntryPlayer* f : entry->GetPlayerFields())
            if (Shown(f->GetControlID())) ids.insert(f->GetControlID());
        return ids;
    }
    // Pairs each bare type with sub 0. For example, Types({1, 3, 4}) gives {{1,0},{3,0},{4,0}},
    // the same list as kServePlays.
    static TPlays Types(std::initializer_list<int> types) {
        TPlays out;
        for (int t : types) out.emplace_back(t, 0);
        return out;
    }
};

// ---------------------------------------------------------------- buttons

struct SButton {
    // The control id: Button(id) looks the button up by it, and SCOPED_TRACE prints it when a
    // check fails.
    int id;
    const char* caption;
    // Compared with GetShortCaption; it is the text the button shows when the panel is too narrow
    // for the caption.
    const char* shortCaption;
    // The hot-key letter, matching the letter after '&' in the caption. It is 0 for Replay, Home,
    // Visitor, On and Off, which have no letter.
    char key;
    // The (type, sub) the button selects. A 0 half leaves that half of the current play alone. For
    // example, pressing Red (13,0) while on (11,19) gives (13,19).
    std::pair<int, int> selects;
    // Compared with IsPlayTypeButton. It is 1 for buttons that pick a type (serve type, rally-play
    // row, time-out side, card colour) and 0 for the reception, defence, set-error, recipient and
    // On/Off buttons.
    int typeButton;
    // Compared with GetEvents in order. Replay's list is empty.
    std::vector<int> states;
    // The button's play list, compared as a vector, so the order of the pairs matters as well as
    // their values.
    TPlays plays;
    // An ERow index. EachPlayButtonAsBuilt requires the button in this row and in no other.
    int row;  // -1: none
};

// Shared by all seven serve-state buttons, across both the serve-type and reception rows.
const TPlays kServePlays = {{1, 0}, {3, 0}, {4, 0}};
// The Set Error and Over buttons hold these same nine pairs in another order, so they cannot share
// this vector.
const TPlays kRallyPlays = {{2, 0}, {5, 0}, {6, 0}, {7, 0}, {20, 0}, {21, 0}, {8, 0}, {9, 0}, {10, 0}};
// kRallyPlays without (7,0) and (10,0).
const TPlays kDefencePlays = {{2, 0}, {5, 0}, {6, 0}, {20, 0}, {21, 0}, {8, 0}, {9, 0}};
// The pairs are the selections of the six card buttons: Yellow (11,0), Red (13,0), and the four
// recipients with type 0 and subs 19 to 22.
const TPlays kCardPlays = {{11, 0}, {13, 0}, {0, 19}, {0, 21}, {0, 20}, {0, 22}};

// One entry per non-event button. Several letters are shared by two or three buttons (S, A, K, E,
// R, N, B, C, W). Which button a letter presses depends on the state and play, as
// SharedLettersPressOnlyTheButtonOffered shows.
const SButton kButtons[] = {
    {Dlg::kIdZeroServe, "zero &Serve", "0 &Srv", 'S', {1, 1}, 1, {1}, kServePlays, Dlg::eRowServeType},
    {Dlg::kIdAce, "&Ace", "&Ace", 'A', {3, 3}, 1, {1}, kServePlays, Dlg::eRowServeType},
    {Dlg::kIdError, "&Error", "&Err", 'E', {4, 25}, 1, {1}, kServePlays, Dlg::eRowServeType},
    {Dlg::kIdReception, "&Reception", "&Rec", 'R', {1, 1}, 0, {1}, kServePlays, Dlg::eRowReception},
    {Dlg::kIdInReceptionError, "&In Rec Err", "&In RE", 'I', {3, 3}, 0, {1}, kServePlays, Dlg::eRowReception},
    {Dlg::kIdTeamReceptionError, "&Tm Rec Err", "&Tm RE", 'T', {3, 4}, 0, {1}, kServePlays, Dlg::eRowReception},
    {Dlg::kIdAttack, "Attac&k", "At&k", 'K', {1, 2}, 0, {1}, kServePlays, Dlg::eRowReception},
    {Dlg::kIdZeroAttack, "zero &Attack", "0 &Atk", 'A', {2, 15}, 1, {2}, kRallyPlays, Dlg::eRowRallyPlay},
    {Dlg::kIdKill, "&Kill", "&K", 'K', {5, 5}, 1, {2}, kRallyPlays, Dlg::eRowRallyPlay},
    {Dlg::kIdAttackError, "Atk &Error", "Atk &E", 'E', {6, 8}, 1, {2}, kRallyPlays, Dlg::eRowRallyPlay},
    {Dlg::kIdHandlingError, "B &Hand Err", "B&HE", 'H', {7, 13}, 1, {2}, kRallyPlays, Dlg::eRowRallyPlay},
    {Dlg::kIdSetError,
     "&Set Error",
     "&SE",
     'S',
     {20, 26},
     1,
     {2},
     {{2, 0}, {5, 0}, {6, 0}, {7, 0}, {21, 0}, {8, 0}, {9, 0}, {10, 0}, {20, 0}},
     Dlg::eRowRallyPlay},
    {Dlg::kIdOver,
     "&Over",
     "&Ovr",
     'O',
     {21, 25},
     1,
     {2},
     {{21, 0}, {2, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {20, 0}},
     Dlg::eRowRallyPlay},
    {Dlg::kIdReplay,
     "Replay",
     "Rplay",
     0,
     {10, 25},
     1,
     {},
     {{10, 0}, {2, 0}, {5, 0}, {6, 0}, {7, 0}, {20, 0}, {21, 0}},
     Dlg::eRowRallyPlay},
    {Dlg::kIdDig, "&Dig", "&Dig", 'D', {2, 15}, 0, {2}, kDefencePlays, Dlg::eRowDefence},
    {Dlg::kIdBlock, "&Block", "&Blk", 'B', {6, 9}, 0, {2}, kDefencePlays, Dlg::eRowDefence},
    {Dlg::kIdBlockError, "Block E&rr", "Blk E&r", 'R', {5, 6}, 0, {2}, kDefencePlays, Dlg::eRowDefence},
    {Dlg::kIdZeroBlock, "zero Blo&ck", "0 Bl&ck", 'C', {2, 16}, 0, {2}, kDefencePlays, Dlg::eRowDefence},
    {Dlg::kIdDefenceHandlingError, "B Ha&nd Err", "B&H&ndE", 'N', {5, 7}, 0, {2}, kDefencePlays, Dlg::eRowDefence},
    {Dlg::kIdNoSetError, "&No Set Error", "&No SE", 'N', {7, 13}, 0, {2}, {{7, 0}}, Dlg::eRowSetError},
    {Dlg::kIdWithSetError, "&With Set Error", "&With SE", 'W', {7, 27}, 0, {2}, {{7, 0}}, Dlg::eRowSetError},
    {Dlg::kIdHome, "HCH", "HCH", 0, {14, 25}, 1, {5}, {{14, 0}, {15, 0}}, Dlg::eRowTimeOut},
    {Dlg::kIdVisitor, "RVR", "RVR", 0, {15, 25}, 1, {5}, {{14, 0}, {15, 0}}, Dlg::eRowTimeOut},
    {Dlg::kIdYellow, "&Yellow", "&Yelo", 'Y', {11, 0}, 1, {4}, kCardPlays, Dlg::eRowCardType},
    {Dlg::kIdRed, "&Red", "&Red", 'R', {13, 0}, 1, {4}, kCardPlays, Dlg::eRowCardType},
    {Dlg::kIdPlayer, "&Player", "&Plr", 'P', {0, 19}, 0, {4}, kCardPlays, Dlg::eRowCardRecipient},
    {Dlg::kIdCoach, "&Coach", "&Coach", 'C', {0, 20}, 0, {4}, kCardPlays, Dlg::eRowCardRecipient},
    {Dlg::kIdBench, "&Bench", "&Bnch", 'B', {0, 21}, 0, {4}, kCardPlays, Dlg::eRowCardRecipient},
    {Dlg::kIdCrowd, "Cro&wd", "Cr&wd", 'W', {0, 22}, 0, {4}, kCardPlays, Dlg::eRowCardRecipient},
    {Dlg::kIdOn, "&On", "&On", 0, {18, 23}, 0, {6}, {{18, 0}}, -1},
    {Dlg::kIdOff, "O&ff", "O&ff", 0, {18, 24}, 0, {6}, {{18, 0}}, -1},
};

// Checks each table entry against the built button, including IsEventButton being 0 for every one.
TEST_F(Panel, EachPlayButtonAsBuilt) {
    for (const SButton& c : kButtons) {
        SCOPED_TRACE(c.id);
        const CKorvexPlayEntryButton& b = Button(c.id);
        EXPECT_EQ(b.GetCaption().toStdString(), c.caption);
        EXPECT_EQ(b.GetShortCaption().toStdString(), c.shortCaption);
        EXPECT_EQ(b.GetChar(), c.key);
        EXPECT_EQ(std::make_pair(b.GetSelectedType(), b.GetSelectedSub()), c.selects);
        EXPECT_EQ(b.IsPlayTypeButton(), c.typeButton);
        EXPECT_EQ(b.IsEventButton(), 0);
        EXPECT_EQ(b.GetEvents(), c.states);
        EXPECT_EQ(b.GetPlays().GetPlays(), c.plays);
        // Walks every row from 0 to eRowCount - 1. The On and Off entries, with row -1, must
        // therefore appear in no row at all.
        for (int row = 0; row < Dlg::eRowCount; ++row) {
            const auto& buttons = entry->GetRow(static_cast<Dlg::ERow>(row)).GetButtons();
            // The comparison is by pointer, so the row must hold this very button object and not a
            // copy.
            const bool in = std::find(buttons.begin(), buttons.end(), &b) != buttons.end();
            EXPECT_EQ(in, row == c.row) << "row " << row;
        }
    }
}

// Each event button's GetEvents list starts with the state it enters and then lists the other
// event states in ascending order. State 2 appears in none of the five lists.
TEST_F(Panel, EventButtonsEnterTheirStatesFromEveryOther) {
    const struct SEvent {
        int id;
        const char* caption;
        const char* shortCaption;
        int state, sub;
        std::vector<int> states;
    } events[] = {
        {Dlg::kIdServe, "Serve", "Sev", 1, 0, {1, 3, 4, 5, 6}},
        {Dlg::kIdSubs, "Subs", "Sub", 3, 25, {3, 1, 4, 5, 6}},
        {Dlg::kIdTimeout, "Timeout", "TOut", 5, 0, {5, 1, 3, 4, 6}},
        {Dlg::kIdCard, "Card", "Cd", 4, 0, {4, 1, 3, 5, 6}},
        {Dlg::kIdRally, "Rally", "Rly", 6, 0, {6, 1, 3, 4, 5}},
    };
    // The expected order of the event row, which is also the start of GetButtonList.
    const std::vector<int> eventIds = {Dlg::kIdServe, Dlg::kIdSubs, Dlg::kIdTimeout, Dlg::kIdCard, Dlg::kIdRally};
    for (const SEvent& e : events) {
        SCOPED_TRACE(e.id);
        const CKorvexPlayEntryButton& b = Button(e.id);
        EXPECT_EQ(b.GetCaption().toStdString(), e.caption);
        EXPECT_EQ(b.GetShortCaption().toStdString(), e.shortCaption);
        EXPECT_EQ(b.GetChar(), 0);
        EXPECT_EQ(b.IsEventButton(), 1);
        EXPECT_EQ(std::make_pair(b.GetSelectedType(), b.GetSelectedSub()), std::make_pair(e.state, e.sub));
        EXPECT_EQ(b.GetEvents(), e.states);
        // All five event buttons share this one play list.
        EXPECT_EQ(b.GetPlays().GetPlays(), Types({1, 3, 4, 11, 13, 12, 14, 15, 18, 19}));
    }
    // The row, then the list of all buttons in its order.
    std::vector<int> row, all;
    for (auto* b : entry->GetRow(Dlg::eRowEvent).GetButtons()) row.push_back(b->GetControlID());
    // GetButtonList order is the order ShownControls and the end-of-match check walk. It differs
    // from the kButtons table order.
    for (auto* b : entry->GetButtonList()) all.push_back(b->GetControlID());
    EXPECT_EQ(row, eventIds);
    EXPECT_EQ(all, (std::vector<int>{Dlg::kIdServe,
                                     Dlg::kIdSubs,
                                     Dlg::kIdTimeout,
                                     Dlg::kIdCard,
                                     Dlg::kIdRally,
                                     Dlg::kIdDig,
                                     Dlg::kIdZeroAttack,
                                     Dlg::kIdZeroServe,
                                     Dlg::kIdReception,
                                     Dlg::kIdHandlingError,
                                     Dlg::kIdAttackError,
                                     Dlg::kIdKill,
                                     Dlg::kIdDefenceHandlingError,
                                     Dlg::kIdBlock,
                                     Dlg::kIdBlockError,
                                     Dlg::kIdAttack,
                                     Dlg::kIdInReceptionError,
                                     Dlg::kIdTeamReceptionError,
                                     Dlg::kIdAce,
                                     Dlg::kIdError,
                                     Dlg::kIdZeroBlock,
                                     Dlg::kIdHome,
                                     Dlg::kIdVisitor,
                                     Dlg::kIdYellow,
                                     Dlg::kIdRed,
                                     Dlg::kIdPlayer,
                                     Dlg::kIdCoach,
                                     Dlg::kIdBench,
                                     Dlg::kIdCrowd,
                                     Dlg::kIdReplay,
                                     Dlg::kIdOn,
                                     Dlg::kIdOff,
                                     Dlg::kIdOver,
                                     Dlg::kIdSetError,
                                     Dlg::kIdNoSetError,
                                     Dlg::kIdWithSetError}));
    // Clicking one enters its state, which shows it checked.
    Button(Dlg::kIdTimeout).click();
    // The state entered equals the Timeout button's selected type, 5, and only the clicked event
    // button is checked.
    EXPECT_EQ(entry->GetEntryState(), ePlixEntryTimeOut);
    EXPECT_TRUE(Button(Dlg::kIdTimeout).isChecked());
    EXPECT_FALSE(Button(Dlg::kIdServe).isChecked());
    // Subs selects sub 25, but after the click the play is (12,17), the subs state's starting play
    // when no lineup exists. EachStateStartsWithItsPlay shows (12,18) once both lineups are in.
    Button(Dlg::kIdSubs).click();
    EXPECT_EQ(entry->GetEntryState(), ePlixEntrySubs);
    EXPECT_EQ(Play(), std::make_pair(12, 17));
}

// ---------------------------------------------------------------- fields

TEST_F(Panel, PlayerFieldsTheirSlotsTitlesSidesAndPlays) {
    // The expected GetPlayerFields order, which is also the order the fields chain their next
    // edits in.
    std::vector<CKorvexPlayEntryPlayer*> bySlot = {&entry->GetAssistField(), &entry->GetOffensiveField(),
                                                   &entry->GetDefensiveField(), &entry->GetSecondBlockerField(),
                                                   &entry->GetThirdBlockerField()};
    EXPECT_EQ(entry->GetPlayerFields(), bySlot);
    const std::vector<int> ids = {Dlg::kIdAssist, Dlg::kIdOffensive, Dlg::kIdDefensive, Dlg::kIdSecondBlocker,
                                  Dlg::kIdThirdBlocker};
    for (size_t i = 0; i < bySlot.size(); ++i) {
        EXPECT_EQ(bySlot[i]->GetControlID(), ids[i]);
        // The chain wraps around: for i = 4, (4 + 1) % 5 = 0, so the third blocker's next edit is
        // the assist field.
        EXPECT_EQ(bySlot[i]->GetNextEdit(), bySlot[(i + 1) % bySlot.size()]);
    }
    // Per field, these list the plays that use it, the plays where it may stay empty, the plays
    // where it is disabled and the plays that hide its name. optionalAlways is 1 where
    // IsOptionalFor(kDummyPlay, kSubNoDetail) holds, which is true only of the two blocker fields.
    const struct SField {
        CKorvexPlayEntryPlayer* field;
        TPlays plays, optional, disabled, hideName;
        int optionalAlways;
    } fields[] = {
        {bySlot[0], Types({7, 20}), Types({8, 9, 2, 5, 6, 21}), Types({1, 3, 4}), {}, 0},
        {bySlot[1],
         {{1, 0}, {3, 0}, {4, 0}, {2, 0}, {5, 0}, {6, 0}, {8, 0}, {9, 0}, {12, 0}, {13, 19}, {11, 19}},
         Types({21}),
         {},
         {},
         0},
        {bySlot[2],
         {{3, 3}, {8, 0}, {9, 0}, {0, 15}, {0, 6}, {0, 7}, {0, 9}, {0, 18}, {0, 17}},
         {{1, 1}, {0, 16}, {21, 0}},
         {},
         {{0, 16}, {0, 9}},
         0},
        {bySlot[3], {}, {{0, 16}, {0, 9}}, Types({1, 3, 4}), {}, 1},
        {bySlot[4], {}, {{0, 16}, {0, 9}}, Types({1, 3, 4}), {}, 1},
    };
    for (const SField& f : fields) {
        SCOPED_TRACE(f.field->GetControlID());
        EXPECT_EQ(f.field->GetPlays().GetPlays(), f.plays);
        EXPECT_EQ(f.field->GetOptionalPlays().GetPlays(), f.optional);
        EXPECT_EQ(f.field->GetDisabledPlays().GetPlays(), f.disabled);
        EXPECT_EQ(f.field->IsOptionalFor(kDummyPlay, kSubNoDetail), f.optionalAlways == 1);
        // Only the listed plays are checked to hide the name; nothing here checks that other plays
        // show it.
        for (auto [t, s] : f.hideName) EXPECT_TRUE(f.field->IsNameHiddenFor(t, s));
    }
    EXPECT_EQ(entry->GetAssistField().GetTitleWindow()->GetControlID(), Dlg::kIdAssistTitle);
    EXPECT_EQ(entry->GetOffensiveField().GetNameWindow()->GetControlID(), Dlg::kIdOffensiveName);
    EXPECT_EQ(entry->GetDefensiveField().GetNameWindow()->GetControlID(), Dlg::kIdDefensiveName);
    // Only the assist, offensive and defensive fields have the title and name windows checked
    // here. The blocker fields have neither, so their getters return nullptr.
    EXPECT_EQ(entry->GetSecondBlockerField().GetTitleWindow(), nullptr);
    EXPECT_EQ(entry->GetThirdBlockerField().GetNameWindow(), nullptr);
}

// The assist title is the same in every case. The offensive and defensive titles change with the
// play, and so does the defensive side.
TEST_F(Panel, FieldTitlesAndSidesFollowThePlay) {
    const struct SCase {
        int state, type, sub;
        const char *assist, *offensive, *defensive;
        TTmID offensiveSide, defensiveSide;
    } cases[] = {
        {1, 1, 1, "A&ssist attempt:", "Ser&ve By:", "Re&ception By:", home, visitor},
        {1, 3, 4, "A&ssist attempt:", "Ser&ve By:", "Re&ception By:", home, visitor},
        {1, 4, 25, "A&ssist attempt:", "Ser&ve By:", "Defense B&y:", home, visitor},
        {2, 2, 15, "A&ssist attempt:", "A&ttack By:", "Defense B&y:", home, visitor},
        {2, 6, 9, "A&ssist attempt:", "A&ttack By:", "Defense B&y:", home, visitor},
        {3, 12, 17, "A&ssist attempt:", "Player &In:", "Rotation Position:", home, home},
        {3, 12, 18, "A&ssist attempt:", "Player &In:", "Player &Out:", home, home},
        {4, 11, 19, "A&ssist attempt:", "&Penalty By:", "Defense B&y:", home, visitor},
        {4, 13, 19, "A&ssist attempt:", "&Penalty By:", "Defense B&y:", home, visitor},
    };
    // In each case except the two (12, x) plays, the offensive field is on the home side and the
    // defensive on the visitor side. In (12,17) and (12,18) both fields are on the home side.
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "," << c.sub);
        Select(c.state, c.type, c.sub);
        EXPECT_EQ(entry->GetAssistField().GetTitleWindow()->text().toStdString(), c.assist);
        EXPECT_EQ(entry->GetOffensiveField().GetTitleWindow()->text().toStdString(), c.offensive);
        EXPECT_EQ(entry->GetDefensiveField().GetTitleWindow()->text().toStdString(), c.defensive);
        EXPECT_EQ(entry->GetOffensiveField().GetTeamID(), c.offensiveSide);
        EXPECT_EQ(entry->GetDefensiveField().GetTeamID(), c.defensiveSide);
    }
}

// ---------------------------------------------------------------- states

TEST_F(Panel, WhatEachStateAndPlayOffers) {
    const std::set<int> events = {Dlg::kIdServe, Dlg::kIdSubs, Dlg::kIdTimeout, Dlg::kIdCard, Dlg::kIdRally};
    const std::set<int> rallyRow = {Dlg::kIdZeroAttack, Dlg::kIdKill, Dlg::kIdAttackError, Dlg::kIdHandlingError,
                                    Dlg::kIdSetError,   Dlg::kIdOver, Dlg::kIdReplay};
    const std::set<int> defence = {Dlg::kIdDig, Dlg::kIdBlock, Dlg::kIdBlockError, Dlg::kIdZeroBlock,
                                   Dlg::kIdDefenceHandlingError};
    // Takes the set by value, so adding ids never alters the named constant sets.
    auto with = [](std::set<int> a, std::initializer_list<int> more) {
        a.insert(more);
        return a;
    };
    auto join = [](std::set<int> a, const std::set<int>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    // The event buttons plus the seven serve-state buttons. All five serve plays show exactly
    // these buttons and differ only in the player fields.
    const std::set<int> serveButtons =
        with(events, {Dlg::kIdZeroServe, Dlg::kIdAce, Dlg::kIdError, Dlg::kIdReception, Dlg::kIdInReceptionError,
                      Dlg::kIdTeamReceptionError, Dlg::kIdAttack});
    const struct SCase {
        int state, type, sub;
        std::set<int> shown;
    } cases[] = {
        {1, 1, 1, with(serveButtons, {Dlg::kIdOffensive, Dlg::kIdDefensive})},
        {1, 1, 2, with(serveButtons, {Dlg::kIdOffensive})},
        {1, 3, 3, with(serveButtons, {Dlg::kIdOffensive, Dlg::kIdDefensive})},
        {1, 3, 4, with(serveButtons, {Dlg::kIdOffensive})},
        {1, 4, 25, with(serveButtons, {Dlg::kIdOffensive})},
        {2, 2, 15, with(join(rallyRow, defence), {Dlg::kIdAssist, Dlg::kIdOffensive, Dlg::kIdDefensive})},
        {2, 2, 16,
         with(join(rallyRow, defence),
              {Dlg::kIdAssist, Dlg::kIdOffensive, Dlg::kIdDefensive, Dlg::kIdSecondBlocker, Dlg::kIdThirdBlocker})},
        {2, 5, 5, with(join(rallyRow, defence), {Dlg::kIdAssist, Dlg::kIdOffensive})},
        {2, 5, 6, with(join(rallyRow, defence), {Dlg::kIdAssist, Dlg::kIdOffensive, Dlg::kIdDefensive})},
        {2, 6, 9,
         with(join(rallyRow, defence),
              {Dlg::kIdAssist, Dlg::kIdOffensive, Dlg::kIdDefensive, Dlg::kIdSecondBlocker, Dlg::kIdThirdBlocker})},
        {2, 7, 13, with(rallyRow, {Dlg::kIdNoSetError, Dlg::kIdWithSetError, Dlg::kIdAssist})},
        {2, 20, 26, with(join(rallyRow, defence), {Dlg::kIdAssist})},
        {2, 21, 25, with(join(rallyRow, defence), {Dlg::kIdAssist, Dlg::kIdOffensive, Dlg::kIdDefensive})},
        // A replay is offered only with the rally-play row.
        {2,
         10,
         25,
         {Dlg::kIdZeroAttack, Dlg::kIdKill, Dlg::kIdAttackError, Dlg::kIdHandlingError, Dlg::kIdSetError, Dlg::kIdOver,
          Dlg::kIdReplay}},
        {3, 12, 17, with(events, {Dlg::kIdOffensive, Dlg::kIdDefensive})},
        {3, 12, 18, with(events, {Dlg::kIdOffensive, Dlg::kIdDefensive})},
        {4, 11, 19,
         with(events, {Dlg::kIdYellow, Dlg::kIdRed, Dlg::kIdPlayer, Dlg::kIdCoach, Dlg::kIdBench, Dlg::kIdCrowd,
                       Dlg::kIdOffensive})},
        {4, 13, 20,
         with(events, {Dlg::kIdYellow, Dlg::kIdRed, Dlg::kIdPlayer, Dlg::kIdCoach, Dlg::kIdBench, Dlg::kIdCrowd})},
        {5, 14, 25, with(events, {Dlg::kIdHome, Dlg::kIdVisitor})},
        {5, 15, 25, with(events, {Dlg::kIdHome, Dlg::kIdVisitor})},
        {6, 18, 23, with(events, {Dlg::kIdOn, Dlg::kIdOff})},
        // The Replay button names no state: never offered outside the rally.
        {1, 10, 25, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " (" << c.type << "," << c.sub << ")");
        Select(c.state, c.type, c.sub);
        EXPECT_EQ(ShownControls(), c.shown);
        // Every shown control must also be enabled. Hidden controls are not checked for being
        // enabled.
        for (int id : c.shown) EXPECT_TRUE(Enabled(id)) << id;
    }
}

// Each case types one letter and checks which button it pressed by the play that results.
TEST_F(Panel, SharedLettersPressOnlyTheButtonOffered) {
    const struct SCase {
        int state, type, sub;
        Qt::Key key;
        std::pair<int, int> after;
    } cases[] = {
        {1, 1, 1, Qt::Key_S, {1, 1}},
        {2, 2, 15, Qt::Key_S, {20, 26}},
        {1, 4, 25, Qt::Key_A, {3, 3}},
        {2, 5, 5, Qt::Key_A, {2, 15}},
        {1, 1, 1, Qt::Key_K, {1, 2}},
        {2, 2, 15, Qt::Key_K, {5, 5}},
        {1, 1, 1, Qt::Key_E, {4, 25}},
        {2, 2, 15, Qt::Key_E, {6, 8}},
        {1, 3, 3, Qt::Key_R, {1, 1}},
        {2, 2, 15, Qt::Key_R, {5, 6}},
        {4, 11, 19, Qt::Key_R, {13, 19}},
        {2, 2, 15, Qt::Key_N, {5, 7}},
        {2, 7, 27, Qt::Key_N, {7, 13}},
        {2, 2, 15, Qt::Key_B, {6, 9}},
        {4, 11, 19, Qt::Key_B, {11, 21}},
        {2, 2, 15, Qt::Key_C, {2, 16}},
        {4, 13, 19, Qt::Key_C, {13, 20}},
        {2, 7, 13, Qt::Key_W, {7, 27}},
        {4, 11, 20, Qt::Key_W, {11, 22}},
        // A letter whose button is not offered changes nothing.
        {1, 1, 1, Qt::Key_W, {1, 1}},
        {4, 11, 19, Qt::Key_K, {11, 19}},
        {2, 5, 5, Qt::Key_W, {5, 5}},
        // The card colour keeps the recipient.
        {4, 11, 21, Qt::Key_Y, {11, 21}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " (" << c.type << "," << c.sub << ") key " << c.key);
        Select(c.state, c.type, c.sub);
        // Focus is put in the offensive field first, so each letter arrives while a player field
        // has focus.
        entry->GetOffensiveField().SetItemFocus();
        Key(c.key);
        EXPECT_EQ(Play(), c.after);
    }
}

// Every case starts from the card state, so -1 means the state is still ePlixEntryCard. Only
// (19,25) leaves it unchanged, while (17,0) leads to state 0.
TEST_F(Panel, StateAfterAPlay) {
    const struct SCase {
        int type, sub;
        int state;  // -1: unchanged
    } cases[] = {
        {1, 1, 2},   {2, 15, 2},  {21, 25, 2}, {3, 3, 1},   {4, 25, 1},  {5, 5, 1},    {6, 8, 1},
        {7, 13, 1},  {8, 0, 1},   {9, 0, 1},   {10, 25, 1}, {14, 25, 1}, {15, 25, 1},  {16, 0, 1},
        {18, 23, 1}, {20, 26, 1}, {11, 19, 4}, {13, 20, 4}, {17, 0, 0},  {19, 25, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "," << c.sub);
        entry->SwitchState(ePlixEntryCard);
        CPlixSegment play(home, c.type, c.sub);
        entry->SwitchStateAfterPlay(&play);
        EXPECT_EQ(entry->GetEntryState(), c.state < 0 ? ePlixEntryCard : c.state);
    }
    // A null play moves the panel to the serve state.
    entry->SwitchStateAfterPlay(nullptr);
    EXPECT_EQ(entry->GetEntryState(), ePlixEntryServe);
    // The rally state expected after the null call, with the serve state just before it, is the
    // state StartFindPlay(1) itself leaves.
    entry->StartFindPlay(1);
    entry->SwitchStateAfterPlay(nullptr);  // unchanged while finding
    EXPECT_EQ(entry->GetEntryState(), ePlixEntryRally);
}

TEST_F(Panel, StateAfterASubstitutionOrStarterFollowsTheLineups) {
    // The mediator places these plays without choosing the next state; the
    // panel chooses it after its own Enter (as here).
    CPlixSegment starter(home, kSubOrStarter, kSubStarter), sub(home, kSubOrStarter, kSubSubstitution);
    // With no lineup entered, a starter play keeps the subs state and restarts the play at
    // (12,17).
    entry->SwitchStateAfterPlay(&starter);  // no lineup yet
    EXPECT_EQ(entry->GetEntryState(), ePlixEntrySubs);
    EXPECT_EQ(Play(), std::make_pair(12, 17));
    Starters(home, h);
    entry->SwitchStateAfterPlay(Last());  // one lineup still open
    EXPECT_EQ(entry->GetEntryState(), ePlixEntrySubs);
    EXPECT_EQ(Play(), std::make_pair(12, 17));
    // Once the second side's lineup is in, the same kind of play moves on to the serve state.
    Starters(visitor, v);
    entry->SwitchStateAfterPlay(Last());
    EXPECT_EQ(entry->GetEntryState(), ePlixEntryServe);
    // A substitution stays in the substitution state while its event holds
    // substitutions.
    ASSERT_NE(Sub(home, h[7], h[3]), nullptr);
    // After a real substitution the play becomes (12,18), the substitution sub, instead of
    // (12,17).
    entry->SwitchStateAfterPlay(Last());
    EXPECT_EQ(entry->GetEntryState(), ePlixEntrySubs);
    EXPECT_EQ(Play(), std::make_pair(12, 18));
    ASSERT_NE(Serve(home, h[0]), nullptr);
    // The play passed is only a substitution segment that was never placed. The result still
    // depends on the current event, which is now the rally that Serve opened.
    entry->SwitchStateAfterPlay(&sub);  // the current event is a rally
    EXPECT_EQ(entry->GetEntryState(), ePlixEntryServe);
}

TEST_F(Panel, StateForAPlay) {
    CPlixEvent rally(eEventRally, home);
    // Both segments join one rally: first with no predecessor, second after first. This lets each
    // case choose whether its play is the first of its event.
    auto* first = new CPlixSegment(home, kPoint, 0);
    auto* second = new CPlixSegment(home, kPoint, 0);
    ASSERT_EQ(rally.AddObject(first, nullptr), 1);
    ASSERT_EQ(rally.AddObject(second, first), 1);
    const struct SCase {
        int type;
        bool firstOfEvent;
        int state;  // -1: unchanged
    } cases[] = {
        {1, true, 1},   {3, true, 1},  {4, true, 1},    {8, true, 1},  {8, false, -1}, {9, true, 1},
        {9, false, -1}, {10, true, 1}, {10, false, -1}, {14, true, 5}, {15, false, 5}, {11, true, 4},
        {13, true, 4},  {12, true, 3}, {18, true, 6},   {19, true, 2}, {2, true, 2},   {5, true, 2},
        {6, true, 2},   {7, true, 2},  {16, true, 2},   {17, true, 2}, {20, true, 2},  {21, true, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.firstOfEvent ? " first" : " later"));
        CPlixSegment* play = c.firstOfEvent ? first : second;
        // The same two segments are reused, and each case changes only their type.
        play->SetPlayType(c.type);
        entry->SwitchState(ePlixEntryCard);
        entry->SwitchStateForPlay(play);
        EXPECT_EQ(entry->GetEntryState(), c.state < 0 ? ePlixEntryCard : c.state);
    }
}

TEST_F(Panel, EachStateStartsWithItsPlay) {
    BothStarters();
    const struct SCase {
        int state;
        std::pair<int, int> play;
        // The widget expected to have focus after the switch. For states 5 and 6 it is the panel
        // itself, not a field.
        QWidget* focus;
    } cases[] = {
        {1, {1, 1}, &entry->GetOffensiveField()},
        {2, {2, 15}, &entry->GetAssistField()},
        {3, {12, 18}, &entry->GetOffensiveField()},
        {4, {11, 19}, &entry->GetOffensiveField()},
        {5, {14, 25}, entry.get()},
        {6, {18, 23}, entry.get()},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.state);
        entry->SwitchState(c.state);
        EXPECT_EQ(entry->GetEntryState(), c.state);
        EXPECT_EQ(Play(), c.play);
        EXPECT_EQ(Focus(), c.focus);
        // The time-out note is shown only in state 5 and the toggle note only in state 6.
        EXPECT_EQ(!entry->GetTimeOutByStatic().isHidden(), c.state == 5);
        EXPECT_EQ(!entry->GetToggleRallyScoreStatic().isHidden(), c.state == 6);
        EXPECT_EQ(entry->IsSubsState(), c.state == 3);
        EXPECT_EQ(entry->IsCardState(), c.state == 4);
        EXPECT_EQ(entry->IsTimeOutState(), c.state == 5);
        EXPECT_EQ(entry->IsRallyScoreState(), c.state == 6);
    }
    // With rally scoring in force the switch offered turns it off.
    ASSERT_NE(RallyScoring(home, true), nullptr);
    entry->SwitchState(ePlixEntryRallyScore);
    // Without rally scoring, state 6 starts at (18,23), the On button's selection; with it, the
    // panel picks (18,24), the Off button's.
    EXPECT_EQ(Play(), std::make_pair(18, 24));
    EXPECT_FALSE(entry->GetRallyModeStatic().isHidden());
    // Starting with the attacker: the rally state's focus is the attack field.
    entry->SetStartWithAttacker(1);
    entry->SwitchState(ePlixEntryRally);
    // This differs from the default, where the rally state focuses the assist field.
    EXPECT_EQ(Focus(), &entry->GetOffensiveField());
}

TEST_F(Panel, TheServerAndTheQuickSetterArePreFilled) {
    BothStarters();
    // The home side serves, so the visitor side receives, and no quick setter has been set for it.
    ASSERT_NE(Serve(home, h[0], v[1]), nullptr);
    // The receivers have no quick setter: the assist field stays empty.
    EXPECT_EQ(entry->GetEntryState(), ePlixEntryRally);
    EXPECT_TRUE(entry->GetAssistField().text().isEmpty());
    ASSERT_NE(Kill(visitor, v[2]), nullptr);  // side out
    // After the side out the offensive field holds the mediator's server, who is now a visitor
    // player.
    EXPECT_EQ(entry->GetOffensiveField().GetPlayerID(0), med->GetServer());
    EXPECT_EQ(med->GetServer().GetTeam(), visitor);
    // The server is shown only in the serve state.
    entry->SwitchState(ePlixEntryCard);
    // In any state other than serve, SetDefaultServer leaves the offensive field empty.
    entry->SetDefaultServer(v[3]);
    EXPECT_TRUE(entry->GetOffensiveField().text().isEmpty());
    entry->SwitchState(ePlixEntryServe);
    entry->SetDefaultServer(v[3]);
    EXPECT_EQ(entry->GetOffensiveField().GetPlayerID(0), v[3]);
    // A quick setter who left the roster is not offered.
    entry->SetHomeQuickPlayer1(h[9]);
    ASSERT_NE(Serve(visitor, v[3]), nullptr);
    EXPECT_EQ(entry->GetAssistField().GetPlayerID(0), h[9]);
    // The prefilled number is selected, so typing replaces it.
    EXPECT_EQ(entry->GetAssistField().selectedText(), Number(h[9]));
    // Marks the player inactive directly in the ROSTERS table. Re-entering the rally state then
    // re-reads the roster and leaves the field empty.
    CKorvexStatement(*db, "UPDATE ROSTERS SET PLRACTIVE = 0 WHERE PLRID = " + std::to_string(h[9].GetValue())).Step();
    entry->SwitchState(ePlixEntryRally);
    EXPECT_TRUE(entry->GetAssistField().text().isEmpty());
}

TEST_F(Panel, AfterTheEndOfTheMatchNothingCanBeEntered) {
    BothStarters();
    ASSERT_NE(Serve(home, h[0]), nullptr);
    ASSERT_NE(Kill(visitor, v[1]), nullptr);
    // The end event has an empty team id. Adding it puts the panel in ePlixEntryClosed with no
    // play.
    ASSERT_EQ(med->AddEvent(new CPlixEvent(eEventEndOfComp, TTmID())), 1);
    EXPECT_EQ(entry->GetEntryState(), ePlixEntryClosed);
    EXPECT_EQ(Play(), std::make_pair(0, 0));
    EXPECT_FALSE(entry->IsPlayEntryEnabled());
    for (CKorvexPlayEntryButton* b : entry->GetButtonList()) {
        EXPECT_FALSE(b->isEnabled()) << b->GetControlID();
        EXPECT_FALSE(b->isChecked()) << b->GetControlID();
    }
    // Enter stays visible but cannot be pressed.
    EXPECT_FALSE(entry->GetEnterButton()->isEnabled());
    EXPECT_TRUE(Shown(Dlg::kIdEnter));
    // Letters that would press buttons, and Return, are all ignored: the play stays (0,0) and no
    // new play follows the end-of-match play.
    for (Qt::Key key : {Qt::Key_S, Qt::Key_K, Qt::Key_Return}) Key(key);
    EXPECT_EQ(Play(), std::make_pair(0, 0));
    EXPECT_EQ(Last()->GetPlayType(), kEndOfMatch);
    // Any state entered again opens entry.
    entry->SwitchState(ePlixEntryServe);
    EXPECT_TRUE(entry->IsPlayEntryEnabled());
    EXPECT_TRUE(Button(Dlg::kIdZeroServe).isEnabled());
}

// ---------------------------------------------------------------- layout

TEST_F(Panel, LayoutFollowsTheRows) {
    // The same layout rules are checked at two sizes, one wider and one taller.
    for (QSize size : {QSize(458, 384), QSize(620, 300)}) {
        SCOPED_TRACE(size.width());
        entry->resize(size);
        // The last row, from the Cancel and Enter buttons on it.
        const QRect enter = entry->GetEnterButton()->geometry(), cancel = entry->GetCancelButton()->geometry();
        EXPECT_EQ(enter.width(), 60);
        EXPECT_EQ(cancel.width(), 60);
        EXPECT_EQ(enter.top(), cancel.top());
        EXPECT_EQ(enter.height(), cancel.height());
        // The last row is taken to span from 2 pixels left of Cancel to 2 pixels right of Enter.
        const int rowLeft = cancel.x() - 2, rowRight = enter.x() + enter.width() + 2;
        const int rowHeight = enter.height(), rowTop = enter.top();
        EXPECT_EQ(rowLeft, entry->width() - rowRight);  // centred in the panel
        // Six rows of that height stack up to it.
        const QRect assistTitle = entry->GetAssistField().GetTitleWindow()->geometry();
        EXPECT_EQ(assistTitle.height(), rowHeight);
        // Rows from the top are numbered 0 to 5. Row 0 holds the assist title and the event
        // buttons, row 1 the offensive field, row 2 the rally-play buttons, row 3 the defensive
        // field, row 4 the defence buttons and row 5 Cancel and Enter.
        EXPECT_EQ(assistTitle.top() + 5 * rowHeight, rowTop);
        EXPECT_EQ(entry->GetOffensiveField().GetTitleWindow()->geometry().top(), assistTitle.top() + rowHeight);
        EXPECT_EQ(entry->GetDefensiveField().GetTitleWindow()->geometry().top(), assistTitle.top() + 3 * rowHeight);

        // Fields: the title over 0.3 of the row, the field 30 wide 4 after it.
        const int rowWidth = rowRight - rowLeft;
        // The title width is truncated. For example, a 401-pixel row gives static_cast<int>(120.3)
        // = 120.
        EXPECT_EQ(assistTitle.width(), static_cast<int>(rowWidth * 0.3));
        EXPECT_EQ(assistTitle.left(), rowLeft + 3);
        const QRect d = entry->GetDefensiveField().geometry();
        EXPECT_EQ(d.width(), 30);
        EXPECT_EQ(d.left(), entry->GetDefensiveField().GetTitleWindow()->geometry().right() + 1 + 4);
        const QRect b2 = entry->GetSecondBlockerField().geometry(), b3 = entry->GetThirdBlockerField().geometry();
        // The blockers follow the defensive field at the same height and y, each 5 pixels after
        // the one before it.
        EXPECT_EQ(b2, QRect(d.x() + d.width() + 5, d.y(), d.width(), d.height()));
        EXPECT_EQ(b3, QRect(b2.x() + b2.width() + 5, d.y(), d.width(), d.height()));

        // Button rows share their row's width, 2 pixels apart.
        const auto& rally = entry->GetRow(Dlg::eRowRallyPlay).GetButtons();
        // Seven buttons with six 2-pixel gaps. For example, a 400-pixel row gives (400 - 12) / 7 =
        // 55, so the buttons start at rowLeft, rowLeft + 57, rowLeft + 114 and so on. Each is
        // inset 2 pixels from the top and is 4 pixels shorter than the row.
        const int width = (rowWidth - 6 * 2) / 7;
        for (size_t i = 0; i < rally.size(); ++i)
            EXPECT_EQ(rally[i]->geometry(), QRect(rowLeft + static_cast<int>(i) * (width + 2),
                                                  assistTitle.top() + 2 * rowHeight + 2, width, rowHeight - 4));
        // These buttons take Handling Error's slot, and the next three take Kill's, when their own
        // state replaces the rally row.
        for (int id : {Dlg::kIdHome, Dlg::kIdYellow, Dlg::kIdOn})
            EXPECT_EQ(Button(id).geometry(), Button(Dlg::kIdHandlingError).geometry()) << id;
        for (int id : {Dlg::kIdVisitor, Dlg::kIdRed, Dlg::kIdOff})
            EXPECT_EQ(Button(id).geometry(), Button(Dlg::kIdKill).geometry()) << id;
        EXPECT_EQ(Button(Dlg::kIdServe).geometry().top(), assistTitle.top() + 2);
        EXPECT_EQ(Button(Dlg::kIdDig).geometry().top(), assistTitle.top() + 4 * rowHeight + 2);

        // The rally-mode note in the middle of the last row.
        const QRect note = entry->GetRallyModeStatic().geometry();
        // The note is 75 by 20 and centred vertically in the last row. For example, rowHeight 30
        // gives a top of rowTop + 5, and a 400-pixel row puts its x at 175.
        EXPECT_EQ(note, QRect(rowWidth / 2 - 25, (rowHeight - 20) / 2 + rowTop, 75, 20));
        // The time-out note sits on row 1, the offensive field's row.
        EXPECT_EQ(entry->GetTimeOutByStatic().geometry().top(), assistTitle.top() + rowHeight);
    }
}

TEST_F(Panel, ShortCaptionsWhereTheCaptionDoesNotFit) {
    // At 900 wide the full caption fits; at 300 wide the button shows its short caption instead.
    entry->resize(900, 384);
    EXPECT_EQ(Button(Dlg::kIdZeroAttack).text(), "zero &Attack");
    entry->resize(300, 384);
    EXPECT_EQ(Button(Dlg::kIdZeroAttack).text(), "0 &Atk");
    EXPECT_EQ(Button(Dlg::kIdDefenceHandlingError).text(), "B&H&ndE");
}

}  // namespace
