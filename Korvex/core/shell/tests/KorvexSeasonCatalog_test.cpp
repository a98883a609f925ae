/*
 * Tests the season catalog. It covers the match list by date with team names, the texts for status
 * and entry mode, the open match's description, and the team list. It also covers the new-season
 * checks, where a refused name gives one message and leaves the open season as it was. A further
 * test checks that the match record's status tests agree with the SQL conditions that the queries
 * use.
 */
#include "Korvex/core/shell/KorvexSeasonCatalog.h"

#include <gtest/gtest.h>

#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/testkit/SeasonFixture.h"

namespace {

using KorvexSeasonCatalogTest = SeasonFixture;

TEST_F(KorvexSeasonCatalogTest, ListsTheSeasonsMatchesByDateWithTheirTeams) {
    // A second match, dated before the fixture's one, so it comes first in the list.
    db->ExecuteRaw(
        "INSERT INTO COMPETITIONS (V_TMID, H_TMID, DATE, STARTTIME, STATUS, ENTRYMODE, NUMPERIODS) "
        "VALUES (" +
        std::to_string(ids.homeTeam) + ", " + std::to_string(ids.visitorTeam) + ", '2026-08-30', '18:00:00', 0, 1, 3)");
    auto matches = CKorvexSeasonCatalog::ListMatches();
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].date, "2026-08-30");
    EXPECT_EQ(matches[0].visitor, "Harbor City");
    EXPECT_EQ(matches[0].home, "Ridgeview");
    EXPECT_EQ(matches[0].status, 0);
    EXPECT_EQ(matches[0].entryMode, 1);
    EXPECT_EQ(matches[1].compId, ids.compId);
    // Describe gives the date, two blanks, then the visitor "at" the home team.
    EXPECT_EQ(CKorvexSeasonCatalog::Describe(matches[1]), "2026-09-05  Ridgeview at Harbor City");
    EXPECT_EQ(CKorvexSeasonCatalog::StatusText(matches[1].status), "Not Played");
    EXPECT_EQ(CKorvexSeasonCatalog::EntryModeText(matches[1].entryMode), "Play by Play");

    // Empty until a match is opened; after that it reads visitor at home, then a comma and the
    // date.
    EXPECT_EQ(CKorvexSeasonCatalog::DescribeOpenMatch(), "");
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
    EXPECT_EQ(CKorvexSeasonCatalog::DescribeOpenMatch(), "Ridgeview at Harbor City, 2026-09-05");

    auto teams = CKorvexSeasonCatalog::ListTeams();
    ASSERT_EQ(teams.size(), 2u);
    EXPECT_EQ(teams[0].second, "Harbor City");

    GKorvexSeasonDBClient::CloseSeason();
    // With no season open, the list is empty rather than an error.
    EXPECT_TRUE(CKorvexSeasonCatalog::ListMatches().empty());
}

// What a match's status says is read one way by the match list, the match
// record and the queries: a stored status outside 0-2 (a file from
// elsewhere) reads as not played in each, and a forfeit is never in progress.
TEST_F(KorvexSeasonCatalogTest, AMatchStatusReadsTheSameInTheListTheRecordAndTheQueries) {
    for (int status : {-1, 0, 1, 2, 3}) {
        for (int forfeit : {0, 1}) {
            db->ExecuteRaw("INSERT INTO COMPETITIONS (V_TMID, H_TMID, STATUS, FORFEIT) VALUES (" +
                           std::to_string(ids.visitorTeam) + ", " + std::to_string(ids.homeTeam) + ", " +
                           std::to_string(status) + ", " + std::to_string(forfeit) + ")");
            const int64_t id = db->LastInsertRowId();
            const std::string shown = CKorvexSeasonCatalog::StatusText(status);
            CKorvexDBCompRec rec(static_cast<unsigned long>(id));
            ASSERT_TRUE(rec.GetRecord());
            // Limits each count to the row just made, so rows from earlier rounds of the loop
            // cannot affect it.
            const std::string where =
                "SELECT COUNT(*) FROM COMPETITIONS WHERE COMPID = " + std::to_string(id) + " AND ";
            SCOPED_TRACE(shown + ", status " + std::to_string(status) + ", forfeit " + std::to_string(forfeit));
            EXPECT_EQ(rec.IsFinished(), shown == "Final");
            EXPECT_EQ(rec.IsPlayed(), shown != "Not Played");
            EXPECT_EQ(rec.IsInProgress(), shown == "In Progress" && forfeit == 0);
            // The SQL constants are appended after AND, so each must stand as one whole condition.
            EXPECT_EQ(Scalar(where + CKorvexDBCompRec::kFinishedSql), rec.IsFinished() ? 1 : 0);
            EXPECT_EQ(Scalar(where + CKorvexDBCompRec::kPlayedSql), rec.IsPlayed() ? 1 : 0);
        }
    }
}

TEST_F(KorvexSeasonCatalogTest, NewSeasonNamesAreCheckedBeforeAnythingIsMade) {
    // "TEST" clashes with the open season "Test" in any case. Refused too: names over 60
    // characters, leading blanks, path separators, dot names and control characters.
    struct SCase {
        std::string name;
        const char* why;
    } cases[] = {
        {"", "enter a name"},
        {"  ", "enter a name"},
        {" Fall", "blank"},
        {"a/b", "cannot hold"},
        {"..", "cannot hold"},
        {".hidden", "begin with a dot"},
        {"line\nbreak", "control characters"},
        {std::string(61, 'x'), "at most 60"},
        {"TEST", "There is a season named \"Test\" already."},
    };
    for (const SCase& c : cases) {
        std::string why = CKorvexSeasonCatalog::CheckNewSeasonName(c.name);
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        // CreateSeason runs the same check and refuses each name, telling the user once per case.
        EXPECT_EQ(CKorvexSeasonCatalog::CreateSeason(c.name), 0) << c.name;
    }
    EXPECT_EQ(ui.messages.size(), std::size(cases));
    EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Test");  // still open

    // A dash and a non-ASCII letter are allowed.
    EXPECT_EQ(CKorvexSeasonCatalog::CheckNewSeasonName("Fall 2027 – Ü"), "");
    EXPECT_EQ(CKorvexSeasonCatalog::CreateSeason("Fall 2027 – Ü"), 1);
    EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Fall 2027 – Ü");
    // The new season is opened and joins the fixture's one.
    EXPECT_EQ(GKorvexNameGenerator::GetSeasonNames().size(), 2u);
}

}  // namespace
