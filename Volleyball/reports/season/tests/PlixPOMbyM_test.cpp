// The match-by-match pass ratings (405, 408) and serving (406, 407): a row
// per match oldest first, the totals and the serving averages, for the
// team and for each player, against raw sums of the generated season.

#include "Volleyball/reports/season/PlixPOMbyM.h"

#include <gtest/gtest.h>

#include "Volleyball/reports/season/tests/SeasonReportTest.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

class MbyMTest : public SeasonReportTest {
protected:
    // Per match of the team's rows (or one player's), oldest first (a day's
    // matches in the order of their ids), then one row over all: the opponent's short name, the date, the sets (the
    // player's own, or the team player's), then the sums named.
    std::vector<std::vector<CKorvexVariant>> Sums(unsigned long team, unsigned long player, const std::string& sums) {
        const std::string t = std::to_string(team);
        const std::string sets = player ? "SUM(s.PLAYED)" : "SUM(CASE WHEN r.NUMBER = 'TM' THEN s.PLAYED ELSE 0 END)";
        const std::string who = "r.TMID = " + t + (player ? " AND r.PLRID = " + std::to_string(player) : "");
        const std::string from =
            " FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID JOIN COMPETITIONS c ON c.COMPID = s.COMPID "
            "JOIN TEAMS o ON o.TMID = CASE WHEN c.H_TMID = " +
            t + " THEN c.V_TMID ELSE c.H_TMID END WHERE s.COMPID IN (" + Selected() + ") AND " + who;
        auto rows = Rows("SELECT o.TEAMSHORT, strftime('%m/%d/%Y', c.DATE), " + sets + ", " + sums + from +
                         " GROUP BY c.COMPID ORDER BY c.DATE, c.COMPID");
        auto all = Rows("SELECT '', '', " + sets + ", " + sums + from);
        rows.push_back(all[0]);
        return rows;
    }

    // The pass-rating lines: Date, Opponent, sets, REC, RE, %, P0, P1, P2,
    // P3, TOT, PTS, AVG, P3%; the totals under their label.
    TRows PassRatings(unsigned long team, unsigned long player) {
        TRows out;
        for (const auto& r : Sums(team, player,
                                  "SUM(MAX(s.PATT - s.RE, 0)), SUM(s.RE), SUM(s.REC), SUM(s.P1), SUM(s.P2), SUM(s.P3), "
                                  "SUM(s.PATT), SUM(s.PTOT)")) {
            auto d = [&](int i) { return r[static_cast<size_t>(i)].AsDouble(); };
            const double re = d(4), rec = d(5), patt = d(9);  // the counted receptions, as the box score
            out.push_back({r[1].AsString(), r[0].AsString(), Count(d(2)), Count(d(3)), Count(re),
                           Cut(Div(rec, rec + re)), Count(re), Count(d(6)), Count(d(7)), Count(d(8)), Count(patt),
                           Count(d(10)), Fixed(Div(d(10), patt), 2), Fixed(100 * Div(d(8), patt), 1)});
        }
        out.back().erase(out.back().begin());
        out.back()[0] = "Totals:";
        return out;
    }

    // The serving lines: Opponent, Date, sets, SA, SE, TA, Pct, SA/SE,
    // SA/TA, SE/TA; the totals under their label, then the averages per set
    // when any set was played.
    TRows Serving(unsigned long team, unsigned long player) {
        TRows out;
        double sets = 0, sa = 0, se = 0, ta = 0;
        for (const auto& r : Sums(team, player, "SUM(s.SA), SUM(s.SE), SUM(s.SO)")) {
            auto d = [&](int i) { return r[static_cast<size_t>(i)].AsDouble(); };
            sets = d(2), sa = d(3), se = d(4), ta = d(3) + d(4) + d(5);
            out.push_back({r[0].AsString(), r[1].AsString(), Count(sets), Count(sa), Count(se), Count(ta),
                           Cut(Div(ta - se, ta)), Fixed(Div(sa, se), 2), Fixed(Div(sa, ta), 2), Fixed(Div(se, ta), 2)});
        }
        out.back().erase(out.back().begin());
        out.back()[0] = "Totals:";
        if (sets > 0)
            out.push_back({showSets ? "Avg/Set" : "Avg/Gm", "", Fixed(sa / sets, 2), Fixed(se / sets, 2),
                           Fixed(ta / sets, 2), "", "", "", ""});
        return out;
    }

    // The players with a block, in the report's order.
    std::vector<std::vector<CKorvexVariant>> Players(unsigned long team) {
        return Rows("SELECT PLRID, NUMBER || ' ' || FIRSTNAME || ' ' || LASTNAME FROM ROSTERS WHERE TMID = " +
                    std::to_string(team) + " AND PLRACTIVE <> 0 AND TRIM(NUMBER) <> 'TM' ORDER BY NUMBER, PLRID");
    }

    // A match table's lines under its heading row.
    static TRows Body(const SHtmlTable& table) {
        TRows lines = Lines(table);
        return TRows(lines.begin() + 1, lines.end());
    }

    bool showSets = true;
};

TEST_F(MbyMTest, TeamTablesAreTheRawSums) {
    for (unsigned long team : {ids.markupTeam, ids.teams[9]}) {
        SCOPED_TRACE(team);
        const auto pass = Tables(408, team);
        ASSERT_EQ(pass.size(), 2u);
        EXPECT_EQ(Lines(pass[1])[0], (std::vector<std::string>{"Date", "Opponent", "SP", "REC", "RE", "%", "P0", "P1",
                                                               "P2", "P3", "TOT", "PTS", "AVG", "P3%"}));
        EXPECT_EQ(Body(pass[1]), PassRatings(team, 0));

        const auto serve = Tables(407, team);
        ASSERT_EQ(serve.size(), 2u);
        EXPECT_EQ(Lines(serve[1])[0], (std::vector<std::string>{"Opponent", "Date", "SP", "SA", "SE", "TA", "Pct",
                                                                "SA/SE", "SA/TA", "SE/TA"}));
        EXPECT_EQ(Body(serve[1]), Serving(team, 0));
    }
}

// A table per player under the player's name, in jersey-number order; a
// player without a match gets a table of totals only, and an inactive one
// none.
TEST_F(MbyMTest, PlayerTablesAreTheRawSums) {
    const unsigned long team = ids.teams[12];
    const std::string t = std::to_string(team);
    Db().ExecuteRaw("INSERT INTO ROSTERS (TMID, NUMBER, FIRSTNAME, LASTNAME, PLRACTIVE) VALUES (" + t +
                    ", '15', 'New', 'Comer', 1), (" + t + ", '16', 'Gone', 'Away', 0)");
    Db().ExecuteRaw(
        "UPDATE SEASON SET PLRID = (SELECT MAX(PLRID) FROM ROSTERS) WHERE ROWID = (SELECT s.ROWID FROM "
        "SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE r.TMID = " +
        t + " AND r.NUMBER <> 'TM' LIMIT 1)");
    const auto players = Players(team);
    ASSERT_GT(players.size(), 5u);
    const auto pass = Tables(405, team);
    const auto serve = Tables(406, team);
    ASSERT_EQ(pass.size(), players.size() + 1);
    ASSERT_EQ(serve.size(), players.size() + 1);
    std::vector<std::string> names;
    for (const auto& row : pass[0].rows)
        if (row.size() == 1 && !row[0].empty() && row[0].find("Date") == std::string::npos) names.push_back(row[0]);
    ASSERT_EQ(names.size(), players.size());
    for (size_t i = 0; i < players.size(); ++i) {
        const unsigned long player = static_cast<unsigned long>(players[i][0].AsInt64());
        SCOPED_TRACE(players[i][1].AsString());
        EXPECT_EQ(names[i], players[i][1].AsString());
        EXPECT_EQ(Body(pass[i + 1]), PassRatings(team, player));
        EXPECT_EQ(Body(serve[i + 1]), Serving(team, player));
    }
}

// Game words, and a player who played no set gets no average row.
TEST_F(MbyMTest, GameWordsAndNoAverageWithoutSets) {
    SetShowSets(false);
    showSets = false;
    const unsigned long team = ids.teams[6];
    const auto players = Players(team);
    const unsigned long idle = static_cast<unsigned long>(players[0][0].AsInt64());
    Db().ExecuteRaw("UPDATE SEASON SET PLAYED = 0 WHERE PLRID = " + std::to_string(idle));
    const auto serve = Tables(406, team);
    ASSERT_EQ(serve.size(), players.size() + 1);
    EXPECT_EQ(Lines(serve[1])[0][2], "GP");
    const TRows idleRows = Body(serve[1]);
    EXPECT_EQ(idleRows, Serving(team, idle));
    EXPECT_EQ(idleRows.back()[0], "Totals:");
    EXPECT_EQ(Body(serve[2]).back()[0], "Avg/Gm");
    EXPECT_EQ(Body(serve[2]), Serving(team, static_cast<unsigned long>(players[1][0].AsInt64())));
    EXPECT_EQ(Lines(Tables(408, team)[1])[0][2], "GP");
}

// A few matches selected: three of the team's, two of them on one day
// (shown in the order of their ids), and one between two other teams, which
// no table shows.
TEST_F(MbyMTest, FewMatchesSelectedADaysMatchesInIdOrder) {
    const unsigned long team = ids.teams[3];
    const std::string t = std::to_string(team);
    const auto own = Rows(TeamSelected(team) + " AND COMPID IN (SELECT COMPID FROM SEASON) ORDER BY COMPID");
    ASSERT_GE(own.size(), 3u);
    const int64_t first = own[0][0].AsInt64(), second = own[1][0].AsInt64(), last = own.back()[0].AsInt64();
    // The last match moves to the day of the first, the season's order of
    // the rows (by match) no longer theirs on the page.
    Db().ExecuteRaw(
        Format("UPDATE COMPETITIONS SET DATE = (SELECT DATE FROM COMPETITIONS WHERE COMPID = %lld) WHERE "
               "COMPID = %lld",
               static_cast<long long>(first), static_cast<long long>(last)));
    const auto others = Rows("SELECT COMPID FROM COMPETITIONS WHERE H_TMID <> " + t + " AND V_TMID <> " + t +
                             " AND COMPID IN (SELECT COMPID FROM SEASON) LIMIT 1");
    ASSERT_EQ(others.size(), 1u);
    SelectMatches({static_cast<unsigned long>(last), static_cast<unsigned long>(others[0][0].AsInt64()),
                   static_cast<unsigned long>(first), static_cast<unsigned long>(second)});

    const TRows pass = Body(Tables(408, team)[1]);
    ASSERT_EQ(pass.size(), 4u);  // three matches and the totals
    EXPECT_EQ(pass, PassRatings(team, 0));
    const TRows serve = Body(Tables(407, team)[1]);
    EXPECT_EQ(serve, Serving(team, 0));
    ASSERT_GE(serve.size(), 4u);
    // The day's two matches side by side, the first one's first.
    const std::string day = Rows(Format("SELECT strftime('%%m/%%d/%%Y', DATE) FROM COMPETITIONS WHERE COMPID = %lld",
                                        static_cast<long long>(first)))[0][0]
                                .AsString();
    int onDay = 0;
    for (size_t i = 0; i < 3; ++i) onDay += serve[i][1] == day ? 1 : 0;
    EXPECT_EQ(onDay, 2);

    const auto players = Players(team);
    const auto playerPass = Tables(405, team);
    const auto playerServe = Tables(406, team);
    ASSERT_EQ(playerPass.size(), players.size() + 1);
    ASSERT_EQ(playerServe.size(), players.size() + 1);
    for (size_t i = 0; i < players.size(); ++i) {
        const unsigned long player = static_cast<unsigned long>(players[i][0].AsInt64());
        SCOPED_TRACE(players[i][1].AsString());
        EXPECT_EQ(Body(playerPass[i + 1]), PassRatings(team, player));
        EXPECT_EQ(Body(playerServe[i + 1]), Serving(team, player));
    }
}

}  // namespace
