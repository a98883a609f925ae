// The match highs (500 to 502): the nineteen lists of a team's, its
// players' and one player's best matches, against per-match sums counted
// raw on the generated season.

#include "Volleyball/reports/season/PlixPOHigh.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Korvex/core/report/KorvexReportText.h"
#include "Platform/testkit/ScorerRounding.h"
#include "Volleyball/reports/season/tests/SeasonReportTest.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

class HighTest : public SeasonReportTest {
protected:
    enum EMode { eTeam, ePlayers, eIndividual };

    struct SMatchRow {
        std::string date, opponent, last, first;
        bool home = false;
        double k, e, ta, a, d, sa, blocks, periods;
    };

    // A row per match (and player) of the team, oldest first.
    std::vector<SMatchRow> MatchRows(unsigned long team, EMode mode, unsigned long player = 0) {
        const std::string t = std::to_string(team);
        const bool players = mode != eTeam;
        const std::string blocks = players ? "SUM(s.BS) + SUM(s.BA)" : "SUM(s.BS) + SUM(s.BA) / 2.0";
        std::string sql =
            "SELECT c.DATE, o.TEAMSHORT, r.LASTNAME, r.FIRSTNAME, c.H_TMID = " + t +
            ", SUM(s.K), SUM(s.E), SUM(s.OA + s.K + s.E), SUM(s.ASSIST), SUM(s.DIG), SUM(s.SA), " + blocks +
            ", c.NUMPERIODS FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID JOIN COMPETITIONS c ON c.COMPID = "
            "s.COMPID JOIN TEAMS o ON o.TMID = CASE WHEN c.H_TMID = " +
            t + " THEN c.V_TMID ELSE c.H_TMID END WHERE s.COMPID IN (" + Selected() + ") AND r.TMID = " + t;
        // The team's highs are its own matches; a player's are every match he played.
        if (mode == eTeam) sql += " AND (c.H_TMID = " + t + " OR c.V_TMID = " + t + ")";
        if (mode == eIndividual) sql += " AND s.PLRID = " + std::to_string(player);
        sql += players ? " GROUP BY s.COMPID, s.PLRID ORDER BY c.DATE, s.COMPID, s.PLRID"
                       : " GROUP BY s.COMPID ORDER BY c.DATE, s.COMPID";
        std::vector<SMatchRow> out;
        for (const auto& r : Rows(sql)) {
            auto d = [&](int i) { return r[static_cast<size_t>(i)].AsDouble(); };
            out.push_back({r[0].AsString(), r[1].AsString(), r[2].AsString(), r[3].AsString(), r[4].AsInt() != 0, d(5),
                           d(6), d(7), d(8), d(9), d(10), d(11), d(12)});
        }
        return out;
    }

    // The lines the one table should show: per list its heading, its rows
    // (value, label) and the closing line.
    TRows Expected(unsigned long team, EMode mode, unsigned long player = 0) {
        const auto matches = MatchRows(team, mode, player);
        const std::string shortName =
            Rows("SELECT COALESCE(NULLIF(TEAMSHORT, ''), ABBREV) FROM TEAMS WHERE TMID = " + std::to_string(team))[0][0]
                .AsString();
        auto label = [&](const SMatchRow& m) {
            const std::string who = mode == ePlayers ? m.last + "," + m.first : mode == eTeam ? shortName : "";
            const std::string text =
                who + (m.home ? " vs " : " at ") + m.opponent + " (" + KorvexFormatDate(m.date, "%b %d , %Y") + ")";
            return text[0] == ' ' ? text.substr(1) : text;
        };
        const std::string set = showSets ? "set" : "g";
        auto counts = [](const SMatchRow& m) { return Format("(%.0f-%.0f-%.0f)", m.k, m.e, m.ta); };
        auto pct = [](const SMatchRow& m) { return Div(m.k - m.e, m.ta); };
        TRows out;
        // One list: rows by value, highest first (ties oldest first), at
        // most five shown, those failing the test skipped uncounted.
        auto list = [&](const std::string& heading, int filter, bool attack, double (*value)(const SMatchRow&),
                        bool (*shown)(const SMatchRow&), auto text) {
            out.push_back({heading});
            std::vector<const SMatchRow*> rows;
            for (const auto& m : matches)
                if (attack ? (mode == eTeam || m.k >= 5) : (filter == 0 ? m.periods > 0 : m.periods == filter))
                    rows.push_back(&m);
            std::stable_sort(rows.begin(), rows.end(),
                             [&](const SMatchRow* a, const SMatchRow* b) { return value(*a) > value(*b); });
            int n = 0;
            for (const SMatchRow* m : rows)
                if (n < 5 && shown(*m)) {
                    out.push_back({text(*m), label(*m)});
                    ++n;
                }
            out.push_back({""});
        };
        auto caption = [&](int filter) {
            return filter == 0 ? std::string() : Format(showSets ? "%d - SETS" : "%d - GAMES", filter);
        };
        auto suffix = [&](const SMatchRow& m, int filter, bool brackets) {
            if (filter) return std::string();
            const std::string s = Format("%.0f", m.periods) + set;
            return brackets ? "(" + s + ")" : s;
        };
        list(
            "ATTACK PERCENT (K-E-TA) minimum 5 Kills", 0, true, [](const SMatchRow& m) { return Div(m.k - m.e, m.ta); },
            [](const SMatchRow& m) { return Div(m.k - m.e, m.ta) > 0; },
            [&](const SMatchRow& m) {
                return CKorvexPrint::ExtractLeadingZero(FixedAsScored(pct(m), 3)) + " " + counts(m);
            });
        for (int f : {0, 3, 4, 5})
            list(
                "KILLS " + caption(f) + " (K-E-TA)", f, false, [](const SMatchRow& m) { return m.k; },
                [](const SMatchRow& m) { return m.k > 0 || m.e > 0 || m.ta > 0; },
                [&](const SMatchRow& m) {
                    return Trim(Format("%.0f", m.k) + " " + counts(m) + " " + suffix(m, f, false));
                });
        for (int f : {0, 3, 4, 5})
            list(
                "TOTAL ATTEMPTS " + caption(f) + " (K-E-TA)", f, false, [](const SMatchRow& m) { return m.ta; },
                [](const SMatchRow& m) { return m.k > 0 || m.e > 0 || m.ta > 0; },
                [&](const SMatchRow& m) {
                    return Trim(Format("%.0f", m.ta) + " " + counts(m) + " " + suffix(m, f, false));
                });
        for (int f : {0, 3, 4, 5})
            list(
                "ASSISTS " + caption(f), f, false, [](const SMatchRow& m) { return m.a; },
                [](const SMatchRow& m) { return m.a > 0; },
                [&](const SMatchRow& m) { return Trim(Format("%.0f", m.a) + " " + suffix(m, f, true)); });
        for (int f : {0, 3, 4, 5})
            list(
                "DIGS " + caption(f), f, false, [](const SMatchRow& m) { return m.d; },
                [](const SMatchRow& m) { return m.d > 0; },
                [&](const SMatchRow& m) { return Trim(Format("%.0f", m.d) + " " + suffix(m, f, true)); });
        list(
            "ACES", 0, false, [](const SMatchRow& m) { return m.sa; }, [](const SMatchRow& m) { return m.sa > 0; },
            [](const SMatchRow& m) { return Format("%.0f", m.sa); });
        list(
            "BLOCKS", 0, false, [](const SMatchRow& m) { return m.blocks; },
            [](const SMatchRow& m) { return m.blocks > 0; },
            [&](const SMatchRow& m) { return Format(mode == eTeam ? "%.1f" : "%.0f", m.blocks); });
        for (auto& row : out)
            for (auto& cell : row) cell = Collapsed(cell);
        return out;
    }
    static std::string Collapsed(const std::string& text) {
        std::string out;
        for (char c : text)
            if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
        return Trim(out);
    }
    const SHtmlTable& Lists(const std::vector<SHtmlTable>& tables) { return tables.back(); }

    bool showSets = true;
};

TEST_F(HighTest, TeamListsAreTheBestMatchTotals) {
    for (unsigned long team : {ids.markupTeam, ids.teams[16]}) {
        SCOPED_TRACE(team);
        const auto tables = Tables(500, team);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].rows, Expected(team, eTeam));
    }
}

// Every player's matches in one list; the attack percentage's minimum is
// the match's kills, however they fall in its games. Each team's page is
// its own.
TEST_F(HighTest, PlayerListsAndTheKillsMinimumOfTheMatch) {
    const unsigned long team = ids.teams[8];
    // A player with 3 kills in each of two games of a match and no error:
    // 6 kills in the match, the best percentage of all.
    const auto games =
        Rows("SELECT s.COMPID, s.PLRID FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE r.TMID = " +
             std::to_string(team) + " AND r.NUMBER <> 'TM' GROUP BY s.COMPID, s.PLRID HAVING COUNT(*) >= 2 LIMIT 1");
    ASSERT_EQ(games.size(), 1u);
    const std::string where =
        " WHERE COMPID = " + games[0][0].AsString() + " AND PLRID = " + std::to_string(games[0][1].AsInt64());
    Db().ExecuteRaw("UPDATE SEASON SET K = 0, E = 0, OA = 0" + where);
    Db().ExecuteRaw("UPDATE SEASON SET K = 3 " + where + " AND PERIODNUM IN (SELECT PERIODNUM FROM SEASON" + where +
                    " ORDER BY PERIODNUM LIMIT 2)");

    const auto tables = Tables(501, team);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].Cell(0, 0), "INDIVIDUAL MATCH HIGHS");
    const TRows expected = Expected(team, ePlayers);
    EXPECT_EQ(tables[1].rows, expected);
    ASSERT_GE(expected.size(), 2u);
    EXPECT_EQ(expected[1][0], "1.000 (6-0-6)");

    ASSERT_EQ(Export(501, ids.teams[9]), 1);
    EXPECT_TRUE(std::filesystem::exists(Page(501, team)));
    EXPECT_NE(Page(501, team), Page(501, ids.teams[9]));
}

// One player's matches, without a name in the labels; no player, no page
// and a message that one must be chosen.
TEST_F(HighTest, IndividualListsOfTheReportPlayer) {
    const unsigned long team = ids.markupTeam;
    const auto player =
        Rows("SELECT PLRID, '# ' || NUMBER || ' ' || LASTNAME || ' , ' || FIRSTNAME FROM ROSTERS WHERE TMID = " +
             std::to_string(team) + " AND NUMBER <> 'TM' ORDER BY PLRID LIMIT 1 OFFSET 1")[0];
    const unsigned long id = static_cast<unsigned long>(player[0].AsInt64());
    CKvRegistry().PoSetSelPlayer(0);
    EXPECT_EQ(Export(502, team), 0);  // the pick is cancelled
    EXPECT_FALSE(std::filesystem::exists(Page(502, team)));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Unable To Create Individual High Report:\nA player must be chosen for this report.");

    CKvRegistry().PoSetSelPlayer(id);
    const auto tables = Tables(502, team);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].Cell(0, 0), player[1].AsString());
    EXPECT_EQ(tables[1].rows, Expected(team, eIndividual, id));
}

// A few matches selected: two of the team's on one day (ties keep the
// match's id order), one without a date (before any dated one), one of two
// other teams in which a player now on the team's roster played (his row is
// in the players' lists, its label naming that match's home side, and not in
// the team's, which never played it), and one the team
// played that is not selected.
TEST_F(HighTest, AFewMatchesWithOneDateAndNoneAndAnotherTeamsMatch) {
    const unsigned long team = ids.teams[5];
    const std::string t = std::to_string(team);
    const auto own = Rows(TeamSelected(team) + " ORDER BY COMPID LIMIT 4");
    ASSERT_EQ(own.size(), 4u);
    const auto other = Rows(
        "SELECT c.COMPID, s.PLRID FROM COMPETITIONS c JOIN SEASON s ON s.COMPID = c.COMPID "
        "WHERE c.H_TMID <> " +
        t + " AND c.V_TMID <> " + t + " AND s.K >= 3 AND c.COMPID IN (" + Selected() + ") ORDER BY c.COMPID LIMIT 1");
    ASSERT_EQ(other.size(), 1u);
    auto id = [](const CKorvexVariant& v) { return static_cast<unsigned long>(v.AsInt64()); };
    Db().ExecuteRaw("UPDATE COMPETITIONS SET DATE = (SELECT DATE FROM COMPETITIONS WHERE COMPID = " +
                    own[0][0].AsString() + ") WHERE COMPID = " + own[1][0].AsString());
    Db().ExecuteRaw("UPDATE COMPETITIONS SET DATE = NULL WHERE COMPID = " + own[2][0].AsString());
    Db().ExecuteRaw("UPDATE ROSTERS SET TMID = " + t + " WHERE PLRID = " + other[0][1].AsString());
    SelectMatches({id(own[1][0]), id(own[0][0]), id(own[2][0]), id(other[0][0])});

    const TRows teamRows = Expected(team, eTeam);
    const auto teamTables = Tables(500, team);
    ASSERT_EQ(teamTables.size(), 1u);
    EXPECT_EQ(teamTables[0].rows, teamRows);
    const auto playerTables = Tables(501, team);
    ASSERT_EQ(playerTables.size(), 2u);
    EXPECT_EQ(playerTables[1].rows, Expected(team, ePlayers));
    // The moved player's match is in the players' lists, under his name,
    // and not in the team's: the team never played it.
    const auto moved = Rows("SELECT LASTNAME || ',' || FIRSTNAME FROM ROSTERS WHERE PLRID = " + other[0][1].AsString());
    const std::string visitorMatch =
        Rows("SELECT o.TEAMSHORT FROM COMPETITIONS c JOIN TEAMS o ON o.TMID = c.H_TMID WHERE c.COMPID = " +
             other[0][0].AsString())[0][0]
            .AsString();
    auto holds = [](const TRows& rows, const std::string& text) {
        for (const auto& row : rows)
            if (row.size() == 2 && row[1].find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(holds(playerTables[1].rows, moved[0][0].AsString() + " at " + visitorMatch));
    const std::string otherDate = KorvexFormatDate(
        Rows("SELECT DATE FROM COMPETITIONS WHERE COMPID = " + other[0][0].AsString())[0][0].AsString(), "%b %d , %Y");
    EXPECT_FALSE(holds(teamTables[0].rows, " at " + visitorMatch + " (" + otherDate + ")"));
}

TEST_F(HighTest, GameWords) {
    SetShowSets(false);
    showSets = false;
    const auto tables = Tables(500, ids.teams[4]);
    ASSERT_EQ(tables.size(), 1u);
    const TRows expected = Expected(ids.teams[4], eTeam);
    EXPECT_EQ(tables[0].rows, expected);
    EXPECT_NE(std::find(expected.begin(), expected.end(), std::vector<std::string>{"KILLS 3 - GAMES (K-E-TA)"}),
              expected.end());
}

}  // namespace
