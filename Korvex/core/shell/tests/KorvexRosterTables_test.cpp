/*
 * Tests the roster and team tables, which are edited as whole lists. Check refuses a roster for
 * its first problem, giving a reason with the row numbered from 1. Save writes added, changed and
 * deleted rows as one action: all of them go in, or none do. A team save adds each new team's team
 * player and refuses to delete a team that plays in matches. The fixture supplies two teams with
 * rosters, a match, a Scalar query helper and the recorded user messages.
 */
#include "Korvex/core/shell/KorvexRosterTables.h"

#include <gtest/gtest.h>

#include "Korvex/core/testkit/SeasonFixture.h"

namespace {

using KorvexRosterTest = SeasonFixture;

TEST_F(KorvexRosterTest, RosterRowsAreCheckedAsAWhole) {
    // Sets only the number and last name; every other field keeps its default.
    auto player = [](std::string number, std::string last) {
        SKorvexPlayerRow r;
        r.number = std::move(number);
        r.lastName = std::move(last);
        return r;
    };
    // Numbers are compared after trimming, so " 10 " is sound and " 7" clashes with "7". "tm" is
    // refused in any case. The name limit counts characters, not bytes.
    struct SCase {
        std::vector<SKorvexPlayerRow> rows;
        const char* why;  // "" when sound
    } cases[] = {
        {{player("1", "Alvarez"), player(" 10 ", "Dubois")}, ""},
        {{player("1", "Alvarez"), player("tm", "Team")}, "Row 2: \"TM\" is the number of the team itself"},
        {{player("", "Alvarez")}, "Row 1: a jersey number is made of digits only."},
        {{player("1A", "Alvarez")}, "digits only"},
        {{player("7", " ")}, "Row 1: please enter the player's last name."},
        {{player("7", "Alvarez"), player("3", "Brooks"), player(" 7", "Nguyen")},
         "Rows 1 and 3 have the same jersey number 7."},
        {{player("123456789", "Alvarez")}, "Row 1: the jersey number is longer than 8 characters."},
        {{player("4", std::string(51, 'x'))}, "the last name is longer than 50 characters."},
        {{player("4", std::string(50, 'x'))}, ""},
        {{player("4", "Ütö-Ääkkönen-" + std::string(37, 'o'))}, ""},  // 50 letters, more bytes
    };
    for (const SCase& c : cases) {
        std::string why = CKorvexRosterTable::Check(c.rows);
        if (*c.why == 0)
            EXPECT_EQ(why, "");
        else
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

TEST_F(KorvexRosterTest, RosterSavesAsOneActionAndKeepsPlayersWithStatistics) {
    auto rows = CKorvexRosterTable::Load(ids.homeTeam);
    ASSERT_EQ(rows.size(), 12u);  // the team player is not shown
    EXPECT_EQ(rows[0].number, "1");
    EXPECT_EQ(rows.back().number, "14");

    rows[0].lastName = "Alvarez-Diaz";
    rows[0].position = "Setter";
    SKorvexPlayerRow rookie;
    rookie.number = "99";
    rookie.firstName = "Kai";
    rookie.lastName = "Rivera";
    rookie.active = 0;
    rows.push_back(rookie);
    unsigned long gone = rows[1].plrid;
    rows.erase(rows.begin() + 1);
    // Deletions go by id in the third argument.
    ASSERT_EQ(CKorvexRosterTable::Save(ids.homeTeam, rows, {gone}), 1);
    EXPECT_NE(rows.back().plrid, 0u);  // the new player's id
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE LASTNAME = 'Alvarez-Diaz' AND POSITION = 'Setter'"), 1);
    EXPECT_EQ(Scalar("SELECT PLRACTIVE FROM ROSTERS WHERE NUMBER = '99'"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE PLRID = " + std::to_string(gone)), 0);
    // Worked count: 12 loaded, one deleted and one added leave 12 players, plus the hidden team
    // player, making 13.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE TMID = " + std::to_string(ids.homeTeam)), 13);

    // A player with statistics stays, and so does everything else of the save.
    TPlrID withStats = Player(ids.homeTeam, 0);
    // Giving this player a SEASON row is what makes its delete refused below.
    db->ExecuteRaw("INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, K) VALUES (" + std::to_string(ids.compId) + ", 1, " +
                   std::to_string(withStats.GetValue()) + ", 3)");
    rows = CKorvexRosterTable::Load(ids.homeTeam);
    rows[3].lastName = "Changed";
    // The refused delete also undoes the rename in the same save, and the user is told once.
    ASSERT_EQ(CKorvexRosterTable::Save(ids.homeTeam, rows, {withStats.GetValue()}), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("has statistics in this season and cannot be deleted"), std::string::npos);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE LASTNAME = 'Changed'"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE PLRID = " + std::to_string(withStats.GetValue())), 1);

    // Refused rows are never written.
    rows[3].number = "TM";
    // Refused by the row check before any write. The two "TM" rows counted are the two teams' own
    // team players.
    EXPECT_EQ(CKorvexRosterTable::Save(ids.homeTeam, rows, {}), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE NUMBER = 'TM'"), 2);
}

TEST_F(KorvexRosterTest, TeamsGetTheirTeamPlayerAndTeamsInMatchesStay) {
    auto teams = CKorvexTeamTable::Load();
    ASSERT_EQ(teams.size(), 2u);
    SKorvexTeamRow added;
    added.location = " Lakeside ";
    added.abbrev = "LKS";
    teams.push_back(added);
    // Save trims the location and fills in the new team's id. The new team holds only its team
    // player, so its roster loads empty.
    ASSERT_EQ(CKorvexTeamTable::Save(teams, {}), 1);
    unsigned long lakeside = teams[2].tmid;
    ASSERT_NE(lakeside, 0u);
    EXPECT_EQ(TTmID(lakeside).GetName(), "Lakeside");
    EXPECT_TRUE(TTmID(lakeside).GetTeamPlayer().IsValid());
    EXPECT_TRUE(CKorvexRosterTable::Load(lakeside).empty());

    SKorvexTeamRow nameless;
    teams.push_back(nameless);
    // A row with neither location nor nickname is refused; it is reported as row 4.
    EXPECT_EQ(CKorvexTeamTable::Save(teams, {}), 0);
    EXPECT_NE(ui.messages.back().text.find("Row 4: please enter the team's location or nickname."), std::string::npos);
    teams.pop_back();

    // The visitor team has a match, so its delete is refused with the team named.
    EXPECT_EQ(CKorvexTeamTable::Save(teams, {ids.visitorTeam}), 0);
    EXPECT_NE(ui.messages.back().text.find("\"Ridgeview\" plays in matches"), std::string::npos);
    teams.pop_back();
    // Deleting a team that has no matches also removes its rosters, team player included.
    ASSERT_EQ(CKorvexTeamTable::Save(teams, {lakeside}), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE TMID = " + std::to_string(lakeside)), 0);
    EXPECT_EQ(CKorvexTeamTable::Load().size(), 2u);
}

}  // namespace
