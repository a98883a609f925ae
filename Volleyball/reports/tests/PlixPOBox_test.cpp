#include "Volleyball/reports/PlixPOBox.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <clocale>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Platform/Format.h"
#include "Platform/KorvexIniFile.h"
#include "Platform/testkit/ScorerRounding.h"
#include "Volleyball/reports/testkit/PlixMatchReportSeason.h"
#include "Volleyball/reports/testkit/PlixOtherProgramWrites.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

// How a player column is counted raw (NCAA definitions over SEASON s and
// ROSTERS r) and printed.
enum EPrint { eText, eCount, eHitting, eFraction, eTenths };
struct SColumn {
    const char* field;
    const char* sql;
    EPrint print;
    const char* attempts;  // a fraction's attempts column, shown on the team player's row when not 0
};
const SColumn kColumns[] = {
    {"NUMBER", "r.NUMBER", eText, nullptr},
    {"FullName", "rtrim(r.LASTNAME || ', ' || r.FIRSTNAME)", eText, nullptr},
    {"PLAYED", "SUM(s.PLAYED)", eCount, nullptr},
    {"K", "SUM(s.K)", eCount, nullptr},
    {"E", "SUM(s.E)", eCount, nullptr},
    {"TotAttacks", "SUM(s.K + s.E + s.OA)", eCount, nullptr},
    {"AttacksPct", "CASE WHEN SUM(s.K + s.E + s.OA) = 0 THEN 0 ELSE 1.0 * SUM(s.K - s.E) / SUM(s.K + s.E + s.OA) END",
     eHitting, "TotAttacks"},
    {"ASSIST", "SUM(s.ASSIST)", eCount, nullptr},
    {"TotAssAtt", "SUM(s.ASSIST + s.OASSIST + s.EASSIST)", eCount, nullptr},
    {"AssPct",
     "CASE WHEN SUM(s.ASSIST + s.OASSIST + s.EASSIST) = 0 THEN 0 ELSE 1.0 * SUM(s.ASSIST) / SUM(s.ASSIST + s.OASSIST "
     "+ s.EASSIST) END",
     eFraction, "TotAssAtt"},
    {"SA", "SUM(s.SA)", eCount, nullptr},
    {"SE", "SUM(s.SE)", eCount, nullptr},
    {"TotServes", "SUM(s.SA + s.SE + s.SO)", eCount, nullptr},
    {"ServePct",
     "CASE WHEN SUM(s.SA + s.SE + s.SO) = 0 THEN 0 ELSE 1.0 * SUM(s.SA + s.SO) / SUM(s.SA + s.SE + s.SO) END",
     eFraction, "TotServes"},
    {"RE", "SUM(s.RE)", eCount, nullptr},
    {"DIG", "SUM(s.DIG)", eCount, nullptr},
    {"BS", "SUM(s.BS)", eCount, nullptr},
    {"BA", "SUM(s.BA)", eCount, nullptr},
    {"BE", "SUM(s.BE)", eCount, nullptr},
    {"BHE", "SUM(s.BHE)", eCount, nullptr},
    {"REC", "SUM(s.REC)", eCount, nullptr},
    {"RecPct", "CASE WHEN SUM(s.REC + s.RE) = 0 THEN 0 ELSE 1.0 * SUM(s.REC) / SUM(s.REC + s.RE) END", eFraction,
     "TotReceptions"},
    {"TotReceptions", "SUM(s.REC + s.RE)", eCount, nullptr},
    {"TotRallyPoints", "SUM(s.K + s.SA + s.BS) + SUM(s.BA) / 2.0", eTenths, nullptr},
};

const SColumn& Column(const std::string& field) {
    for (const SColumn& c : kColumns)
        if (field == c.field) return c;
    throw std::runtime_error("no column " + field);
}

// The columns of each report, in order.
std::vector<std::string> ColumnList(int id) {
    std::vector<std::string> list = {"NUMBER", "FullName", "PLAYED", "K", "E", "TotAttacks", "AttacksPct", "ASSIST"};
    const bool detailed = id == 101 || id == 104;
    const std::vector<std::string> rest =
        detailed ? std::vector<std::string>{"TotAssAtt", "AssPct", "SA", "SE", "TotServes", "ServePct", "DIG",
                                            "BHE",       "BS",     "BA", "BE", "REC",       "RE",       "RecPct"}
                 : std::vector<std::string>{"SA", "SE", "RE", "DIG", "BS", "BA", "BE", "BHE"};
    list.insert(list.end(), rest.begin(), rest.end());
    if (id == 103 || id == 104) list.push_back("TotRallyPoints");
    if (id == 104) list.push_back("PctRallyPoints");
    return list;
}

std::string Print(double v, EPrint how) {
    switch (how) {
        case eCount:
            return Format("%.0f", v);
        case eTenths:
            return FixedAsScored(v, 1);
        case eFraction:
            return FixedAsScored(v, 3);
        case eHitting: {
            std::string s = FixedAsScored(v, 3);
            if (s.compare(0, 2, "0.") == 0) s.erase(0, 1);
            if (s.compare(0, 3, "-0.") == 0) s.erase(1, 1);
            return s;
        }
        default:
            return std::string();
    }
}

class BoxTest : public PlixMatchReportSeason {
protected:
    // The rows a box score counts: a game played, or one holding a figure
    // (the team entry's reception errors of a game it is not marked in).
    static std::string PlayedOrCredited() {
        std::string text = "(s.PLAYED > 0";
        for (const char* f : {"K", "E", "OA", "ASSIST", "EASSIST", "OASSIST", "SA", "SE", "SO", "REC", "RE", "DIG",
                              "BS", "BA", "BE", "BHE"})
            text += std::string(" OR s.") + f + " <> 0";
        return text + ")";
    }
    struct SCase {
        const char* filter;
        std::string games;  // "" for all
        bool sets;
    };

    // The rows of one team as the report's player table must show them:
    // two heading rows, the players, the team player, the rule, the totals.
    TRows PlayerTable(int id, unsigned long match, unsigned long team, const SCase& c) {
        const std::vector<std::string> list = ColumnList(id);
        const std::string where = Format("s.COMPID = %lu AND r.TMID = %lu AND ", match, team) + PlayedOrCredited() +
                                  (c.games.empty() ? "" : " AND s.PERIODNUM IN (" + c.games + ")");
        std::string select;
        for (const SColumn& col : kColumns) select += std::string(select.empty() ? "" : ", ") + col.sql;
        const std::string from = " FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE " + where;
        const TRows players = Rows("SELECT " + select + from +
                                   " GROUP BY r.PLRID ORDER BY SUM(CASE WHEN s.STARTED > 0 AND s.PERIODNUM = 1 THEN 1 "
                                   "ELSE 0 END) DESC, CAST(r.NUMBER AS REAL), r.NUMBER");
        const TRows totals = Rows("SELECT " + select + from);
        if (players.empty()) return {};
        auto value = [&](const std::vector<std::string>& row, const std::string& field) {
            for (size_t i = 0; i < std::size(kColumns); ++i)
                if (field == kColumns[i].field) return row[i];
            return std::string();
        };
        const double teamPoints = [&] {
            const double p = Real(value(totals[0], "TotRallyPoints"));
            return p == 0 ? 1.0 : p;
        }();
        TRows out;
        const std::string shortName = Rows(Format("SELECT TEAMSHORT FROM TEAMS WHERE TMID = %lu", team))[0][0];
        const bool detailed = id == 101 || id == 104;
        if (detailed) {
            out.push_back({"Team: " + shortName, "ATTACK", "SET", "SERVE", "", "BLOCKING", "RECEPT"});
            if (id == 104) out.back().push_back("SCORING");
            out.push_back({"No", "Player", "GP",  "K",   "E",   "TA", "Pct", "A",  "TA",  "Pct", "SA",
                           "SE", "TA",     "Pct", "Dig", "BHE", "BS", "BA",  "BE", "REC", "RE",  "Pct"});
            if (id == 104) out.back().insert(out.back().end(), {"PTS", "Pct"});
        } else {
            out.push_back({"Team: " + shortName, "Attack", "", "Serve", "", "Def", "Block", "Gen"});
            if (id == 103) out.back().push_back("");
            out.push_back(
                {"No", "Player", "GP", "K", "E", "TA", "Pct", "Ast", "SA", "SE", "RE", "Dig", "BS", "BA", "BE", "BHE"});
            if (id == 103) out.back().push_back("PTS");
        }
        if (c.sets) out.back()[2] = "SP";
        auto cell = [&](const std::vector<std::string>& row, const std::string& field) {
            if (field == "PctRallyPoints")
                return FixedAsScored(Real(value(row, "TotRallyPoints")) / teamPoints * 100, 1);
            const SColumn& col = Column(field);
            return col.print == eText ? value(row, field) : Print(Real(value(row, field)), col.print);
        };
        const std::vector<std::string>* teamPlayer = nullptr;
        for (const auto& p : players) {
            if (p[0] == "TM") {
                teamPlayer = &p;
                continue;
            }
            out.emplace_back();
            for (const std::string& f : list) out.back().push_back(cell(p, f));
        }
        if (teamPlayer) {
            out.emplace_back();
            for (const std::string& f : list) {
                const SColumn* col = f == "PctRallyPoints" ? nullptr : &Column(f);
                std::string text;
                if (col && col->attempts) {
                    if (Real(value(*teamPlayer, col->attempts)) != 0)
                        text = FixedAsScored(Real(value(*teamPlayer, f)), 3);
                } else if (f == "RE" || f == "NUMBER" || f == "FullName" ||
                           static_cast<long long>(Real(cell(*teamPlayer, f))) != 0) {
                    text = cell(*teamPlayer, f);
                }
                out.back().push_back(text);
            }
        }
        out.push_back({""});  // the rule
        out.emplace_back();
        for (const std::string& f : list) {
            if (f == "NUMBER" || f == "PLAYED")
                out.back().push_back("");
            else if (f == "FullName")
                out.back().push_back("Team Totals:");
            else if (f == "PctRallyPoints")
                out.back().push_back("100.0");
            else
                out.back().push_back(cell(totals[0], f));
        }
        return out;
    }

    // A team's blocks line and its spacer.
    TRows Blocks(unsigned long match, unsigned long team, const SCase& c) {
        const auto v = Rows(Format("SELECT SUM(s.BS) + SUM(s.BA) / 2.0 FROM SEASON s JOIN ROSTERS r ON r.PLRID = "
                                   "s.PLRID WHERE s.COMPID = %lu AND r.TMID = %lu",
                                   match, team) +
                            (c.games.empty() ? "" : " AND s.PERIODNUM IN (" + c.games + ")"));
        return {{"Total Team Blocks: " + Format("%.1f", Real(v[0][0]))}, {""}};
    }

    // A team's attack by set, from its players' game rows or from the
    // games' team totals.
    TRows BySet(unsigned long match, unsigned long team, const SCase& c, bool teamTotals) {
        const std::string games = c.games.empty() ? "" : " AND PERIODNUM IN (" + c.games + ")";
        const std::string sql =
            teamTotals ? Format(
                             "SELECT PERIODNUM, TEAM_KILLS, TEAM_ERRORS, TEAM_KILLS + TEAM_ERRORS + TEAM_ATTEMPTS "
                             "FROM PERIODTOTALS WHERE COMPID = %lu AND TMID = %lu",
                             match, team) +
                             games + " ORDER BY PERIODNUM"
                       : Format(
                             "SELECT s.PERIODNUM, SUM(s.K), SUM(s.E), SUM(s.K + s.E + s.OA) FROM SEASON s JOIN "
                             "ROSTERS r ON r.PLRID = s.PLRID WHERE s.COMPID = %lu AND r.TMID = %lu",
                             match, team) +
                             games + " GROUP BY s.PERIODNUM HAVING SUM(s.PLAYED) > 0 ORDER BY s.PERIODNUM";
        TRows out = {{c.sets ? "Set" : "Game", "K", "E", "TA", "PCT"}};
        for (auto r : Rows(sql)) {
            const double k = Real(r[1]), e = Real(r[2]), ta = Real(r[3]);
            r.push_back(Print(ta == 0 ? 0 : (k - e) / ta, eHitting));
            out.push_back(r);
        }
        return out;
    }

    std::string Page(int id, unsigned long match) {
        SelectMatch(match);
        const std::string path = Export(id);
        EXPECT_FALSE(path.empty()) << (Messages().empty() ? "" : Messages()[0]);
        EXPECT_TRUE(ParsesCleanly(path));
        return path;
    }
};

// The outer table: the teams' sections, with the middle rows (which hold the
// side tables, checked on their own) marked.
TRows Outer(const std::vector<SHtmlTable>& tables) {
    TRows rows = tables.at(0).rows;
    for (auto& r : rows)
        if (r.size() == 1 && (r[0].find("TEAMS") != std::string::npos || r[0].find("Site:") != std::string::npos))
            r = {"<middle>"};
    return rows;
}

// Every cell of the four box scores on a 5-set match: players, the team
// player, totals, blocks and attack by set; with all games, games 1 and 3,
// and the words of a season that speaks of games.
TEST_F(BoxTest, PlayerTablesAndTeamLinesEqualRawSql) {
    const unsigned long match = ids.matches[5];
    ASSERT_EQ(Scalar(Format("SELECT COUNT(*) FROM PERIODS WHERE COMPID = %lu", match)), 10);
    const unsigned long visitor = VisitorOf(match), home = HomeOf(match);
    const SCase cases[] = {{" ", "", true}, {"PERIODNUM in (1,3)", "1,3", true}, {" ", "", false}};
    for (const SCase& c : cases) {
        SetGames(c.filter);
        SetShowSets(c.sets);
        for (int id : {100, 101, 103, 104}) {
            const std::string path = Page(id, match);
            const auto tables = CHtmlPage::Load(path).Tables();
            ASSERT_EQ(tables.size(), 9u) << id;
            TRows expected = PlayerTable(id, match, visitor, c);
            for (auto& r : Blocks(match, visitor, c)) expected.push_back(r);
            expected.push_back({"<middle>"});
            expected.push_back({""});
            for (auto& r : PlayerTable(id, match, home, c)) expected.push_back(r);
            for (auto& r : Blocks(match, home, c)) expected.push_back(r);
            expected.push_back({"<middle>"});
            EXPECT_EQ(Outer(tables), expected) << id << " " << c.filter << (c.sets ? " sets" : " games");
            EXPECT_EQ(tables[2].rows, BySet(match, visitor, c, false)) << id << " " << c.filter;
            EXPECT_EQ(tables[6].rows, BySet(match, home, c, false)) << id << " " << c.filter;
            EXPECT_EQ(CHtmlPage::Load(path).Title(),
                      Rows(Format("SELECT TITLE FROM (SELECT 100 AS ID, 'Box Score' AS TITLE UNION SELECT 101, 'Box "
                                  "Score Detailed' UNION SELECT 103, 'Box Score Points' UNION SELECT 104, 'Box Score "
                                  "Detailed Points') WHERE ID = %d",
                                  id))[0][0] +
                          (c.games.empty() ? "" : " - Game(s) " + c.games));
        }
    }
}

// Two players of one jersey number who both came off the bench tie on the
// whole order: the one added to the roster last comes first, as it did
// when the match's rows were grouped and then sorted. Numbers that differ in
// their letters' case alone come in the order of the letters' codes ("7B"
// before "7a"), as they always have, though the roster's column compares
// without case: given to the player added first, "7B" comes first, where a
// caseless order or the tie's order would put it second.
TEST_F(BoxTest, PlayersTiedOnTheOrderComeLastAddedFirst) {
    const unsigned long match = ids.matches[5], visitor = VisitorOf(match);
    const TRows bench = Rows(
        Format("SELECT r.PLRID, r.LASTNAME || ', ' || r.FIRSTNAME FROM ROSTERS r JOIN SEASON s ON s.PLRID = r.PLRID "
               "WHERE s.COMPID = %lu AND r.TMID = %lu AND r.NUMBER <> 'TM' GROUP BY r.PLRID HAVING SUM(s.PLAYED) > 0 "
               "AND SUM(CASE WHEN s.STARTED > 0 AND s.PERIODNUM = 1 THEN 1 ELSE 0 END) = 0 ORDER BY r.PLRID LIMIT 2",
               match, visitor));
    ASSERT_EQ(bench.size(), 2u);
    for (const STiedNumbers& c : TiedNumbers()) {
        const std::vector<std::string> expected = GiveNumbers(c, bench[0], bench[1]);
        for (int id : {100, 101, 103, 104}) {
            std::vector<std::string> shown;
            for (const auto& row : Outer(CHtmlPage::Load(Page(id, match)).Tables()))
                if (row.size() > 2 && (row[0] == c.first || row[0] == c.second)) shown.push_back(row[1]);
            EXPECT_EQ(shown, expected) << id << " " << c.first << " " << c.second;
        }
    }
}

// Report 104 for a team that scored no rally point divides by 1: every
// share reads 0.0, the totals 100.0.
TEST_F(BoxTest, RallyShareOfATeamWithoutPoints) {
    const unsigned long match = ids.matches[7], visitor = VisitorOf(match);
    Db().ExecuteRaw(
        Format("UPDATE SEASON SET K = 0, SA = 0, BS = 0, BA = 0 WHERE COMPID = %lu AND PLRID IN (SELECT "
               "PLRID FROM ROSTERS WHERE TMID = %lu)",
               match, visitor));
    const SCase all = {" ", "", true};
    const TRows table = Outer(CHtmlPage::Load(Page(104, match)).Tables());
    const TRows expected = PlayerTable(104, match, visitor, all);
    ASSERT_GT(expected.size(), 5u);
    EXPECT_EQ(TRows(table.begin(), table.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(expected[2].back(), "0.0");
    EXPECT_EQ(expected.back().back(), "100.0");
}

// A print run writes report 104 for match after match: the team's rally
// points differ from match to match, and each match's page must still come
// from the statements the first one prepared.
TEST_F(BoxTest, RallyShareReportPreparesNothingNewForTheNextMatch) {
    auto prepared = [&] {
        std::set<std::string> texts;
        for (sqlite3_stmt* st = sqlite3_next_stmt(Db().Handle(), nullptr); st;
             st = sqlite3_next_stmt(Db().Handle(), st))
            texts.insert(sqlite3_sql(st));
        return texts;
    };
    const unsigned long first = ids.matches[5], second = ids.matches[6];
    const auto points = [&](unsigned long match) {
        return Rows(Format("SELECT SUM(s.K + s.SA + s.BS) + SUM(s.BA) / 2.0 FROM SEASON s JOIN ROSTERS r ON r.PLRID = "
                           "s.PLRID WHERE s.COMPID = %lu AND r.TMID = %lu AND ",
                           match, VisitorOf(match)) +
                    PlayedOrCredited())[0][0];
    };
    ASSERT_NE(points(first), points(second));
    SetGames(" ");
    ASSERT_FALSE(Page(104, first).empty());
    const std::set<std::string> before = prepared();
    const std::string path = Page(104, second);
    ASSERT_FALSE(path.empty());
    for (const std::string& sql : prepared()) EXPECT_TRUE(before.count(sql)) << sql;
    const SCase all = {" ", "", true};
    const TRows expected = PlayerTable(104, second, VisitorOf(second), all);
    const TRows table = Outer(CHtmlPage::Load(path).Tables());
    ASSERT_GT(expected.size(), 5u);
    EXPECT_EQ(TRows(table.begin(), table.begin() + static_cast<long>(expected.size())), expected);
}

// Numbers and the share formula's divisor reach the page in the C locale.
TEST_F(BoxTest, PageIsTheSameUnderADecimalCommaLocale) {
    SelectMatch(ids.matches[5]);
    const std::string path = Export(104);
    ASSERT_FALSE(path.empty());
    auto read = [&] {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string c = read();
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    const std::string again = Export(104);
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_EQ(again, path);
    EXPECT_EQ(read(), c);
}

// A match kept as match totals shows its games' attack totals, whatever its
// players' rows hold.
TEST_F(BoxTest, AttackBySetOfAMatchKeptAsTotalsComesFromItsGameTotals) {
    const unsigned long match = ids.matchTotals[0];
    Db().ExecuteRaw(
        Format("UPDATE PERIODTOTALS SET TEAM_KILLS = TEAM_KILLS + 7 WHERE COMPID = %lu AND PERIODNUM = 2", match));
    const std::string path = Page(100, match);
    const auto tables = CHtmlPage::Load(path).Tables();
    ASSERT_EQ(tables.size(), 9u);
    const SCase all = {" ", "", true};
    EXPECT_EQ(tables[2].rows, BySet(match, VisitorOf(match), all, true));
    EXPECT_EQ(tables[6].rows, BySet(match, HomeOf(match), all, true));
    EXPECT_GE(tables[2].rows.size(), 4u);
}

// Just after the options were stored (their file then is read again at
// every look, in case another program rewrote it within the same tick of
// its clock), a box score reads the options file and the season's rules
// once each, however many options it looks at.
TEST_F(BoxTest, AnExportReadsItsSettingsFilesOnceEach) {
    SetGames(" ");
    SelectMatch(ids.matches[5]);
    const unsigned long before = CKorvexIniFile::GetDiskReadCount();
    const std::string path = Export(100);
    ASSERT_FALSE(path.empty());
    EXPECT_LE(CKorvexIniFile::GetDiskReadCount() - before, 2u);
}

// A box score written while another program changes the match shows the
// match as it stood at one moment: the home team's table, read after the
// change landed, agrees with the visitor's, read before it.
TEST_F(BoxTest, APageWrittenWhileAnotherProgramWritesShowsOneMoment) {
    const unsigned long match = ids.matches[5];
    const SCase all = {" ", "", true};
    SetGames(all.filter);
    SetShowSets(true);
    TRows before = PlayerTable(100, match, VisitorOf(match), all);
    for (auto& r : Blocks(match, VisitorOf(match), all)) before.push_back(r);
    before.push_back({"<middle>"});
    before.push_back({""});
    for (auto& r : PlayerTable(100, match, HomeOf(match), all)) before.push_back(r);
    const int64_t kills = Scalar(Format("SELECT SUM(K) FROM SEASON WHERE COMPID = %lu", match));

    std::string path;
    {
        // The visitor's blocks line is read after its player table.
        // Another program adds 5 kills to every row of the match then.
        CPlixOtherProgramWrites other(Db().Handle(), Db().GetPath(),
                                      Format("UPDATE SEASON SET K = K + 5 WHERE COMPID = %lu", match), "TotBlocksTeam");
        path = Page(100, match);
        ASSERT_TRUE(other.Wrote());
    }
    const TRows page = Outer(CHtmlPage::Load(path).Tables());
    ASSERT_GE(page.size(), before.size());
    EXPECT_EQ(TRows(page.begin(), page.begin() + static_cast<long>(before.size())), before);
    // The change is in the season, and the next page shows it.
    const int64_t rows = Scalar(Format("SELECT COUNT(*) FROM SEASON WHERE COMPID = %lu", match));
    EXPECT_EQ(Scalar(Format("SELECT SUM(K) FROM SEASON WHERE COMPID = %lu", match)), kills + 5 * rows);
    const TRows after = PlayerTable(100, match, VisitorOf(match), all);
    ASSERT_NE(after, TRows(before.begin(), before.begin() + static_cast<long>(after.size())));
    const TRows next = Outer(CHtmlPage::Load(Page(100, match)).Tables());
    ASSERT_GE(next.size(), after.size());
    EXPECT_EQ(TRows(next.begin(), next.begin() + static_cast<long>(after.size())), after);
}

}  // namespace

namespace {

TEST(BoxText, LengthOfMatchDateAndRallyCount) {
    struct {
        const char* start;
        const char* end;
        const char* length;
    } lengths[] = {
        {"1899-12-30 19:30:00", "1899-12-30 21:35:00", "2:05"},
        {"1899-12-30 07:00:00", "1899-12-30 20:05:00", "1:05"},  // 13 h 5 min read as a time of day
        {"1899-12-30 23:30:00", "1899-12-30 01:10:00", "1:40"},  // past midnight
        {"", "1899-12-30 21:35:00", ""},
        {"1899-12-30 19:30:00", "", ""},
        {"19:30:00", "19:30:00", "0:00"},
    };
    for (const auto& l : lengths)
        EXPECT_EQ(CPlixPOMatchReport::MatchLength(l.start, l.end), l.length) << l.start << " " << l.end;
    EXPECT_EQ(CPlixPOMatchReport::ShortDate("2026-09-05 00:00:00"), "9/5/2026");
    EXPECT_EQ(CPlixPOMatchReport::ShortDate("2026-12-31"), "12/31/2026");
    EXPECT_EQ(CPlixPOMatchReport::ShortDate("not a date"), "");
    EXPECT_EQ(CPlixPOBox::ReplaceRallyCount("((SUM(K)) / ?) * 100", 12.5), "((SUM(K)) / 12.500000) * 100");
    EXPECT_EQ(CPlixPOBox::ReplaceRallyCount("?/2", 3), "?/2");  // a "?" in front is left
    EXPECT_EQ(CPlixPOBox::ReplaceRallyCount("SUM(K)", 3), "SUM(K)");
}

class BoxSideTest : public BoxTest {
protected:
    void Set(unsigned long match, const std::string& assignments) {
        Db().ExecuteRaw(Format("UPDATE COMPETITIONS SET %s WHERE COMPID = %lu", assignments.c_str(), match));
    }
    // The score by set as raw SQL gives it, visitor first (a forfeit's cell
    // when given).
    TRows ScoreBySet(unsigned long match, const char* visitorForfeit, const char* homeForfeit) {
        TRows out = {{"TEAMS"}};
        for (unsigned long team : {VisitorOf(match), HomeOf(match)}) {
            out.push_back({Rows(Format("SELECT TEAMSHORT FROM TEAMS WHERE TMID = %lu", team))[0][0]});
            for (auto& r : Rows(Format("SELECT SCORE FROM PERIODS WHERE COMPID = %lu AND TMID = %lu ORDER BY PERIODNUM",
                                       match, team)))
                out.back().push_back(r[0]);
        }
        for (size_t g = 1; g < out[1].size(); ++g) out[0].push_back(std::to_string(g));
        if (*visitorForfeit) out[1].push_back(visitorForfeit);
        if (*homeForfeit) out[2].push_back(homeForfeit);
        return out;
    }
};

// Score by set, team records, match information and notes of a played match.
TEST_F(BoxSideTest, SideTablesEqualRawSql) {
    const unsigned long match = ids.matches[5];
    const auto tables = CHtmlPage::Load(Page(100, match)).Tables();
    ASSERT_EQ(tables.size(), 9u);
    EXPECT_EQ(tables[3].rows, ScoreBySet(match, "", ""));
    const auto m = Rows(
        Format("SELECT VISITORRECORD, HOMERECORD, ARENA || ', ' || CITY || ', ' || STATE, CAST(substr(DATE, 6, 2) AS "
               "INTEGER) || '/' || CAST(substr(DATE, 9, 2) AS INTEGER) || '/' || substr(DATE, 1, 4), ATTENDANCE, "
               "(strftime('%%s', ENDTIME) - strftime('%%s', STARTTIME)) / 60, REFEREE1 || ', ' || REFEREE2 FROM "
               "COMPETITIONS WHERE COMPID = %lu",
               match))[0];
    EXPECT_EQ(tables[4].rows, (TRows{{"Team Records:"}, {m[0]}, {m[1]}}));
    const int minutes = std::stoi(m[5]);
    EXPECT_EQ(tables[7].rows, (TRows{{"Site: " + m[2]},
                                     {"Date: " + m[3], "", "Attendance: " + m[4],
                                      Format("Length of Match: %d:%02d", minutes / 60, minutes % 60)},
                                     {"Referees: " + m[6]}}));
    EXPECT_EQ(tables[8].rows, (TRows{{Format("<b>Match %d</b> & \"notes\"Second line", 6)}}));
}

// Empty parts of the match record: a site part left empty is left out with
// its comma, a blank record reads as nothing, no end time gives no length,
// one referee no comma.
TEST_F(BoxSideTest, EmptyMatchFieldsAreLeftOut) {
    const unsigned long match = ids.matches[6];
    Set(match, "HOMERECORD = '   ', ENDTIME = NULL, REFEREE2 = ' ', NOTES = ''");
    const struct {
        const char* arena;
        const char* city;
        const char* state;
        const char* site;
    } sites[] = {{"Field House", "", "QW", "Site: Field House, QW"},
                 {"", "Brackton", "QW", "Site: Brackton, QW"},
                 {"Field House", "Brackton", " ", "Site: Field House, Brackton"},
                 {" ", "", "", "Site:"},
                 {"", "", "QW", "Site: QW"}};
    for (const auto& c : sites) {
        Set(match, Format("ARENA = '%s', CITY = '%s', STATE = '%s'", c.arena, c.city, c.state));
        const auto tables = CHtmlPage::Load(Page(100, match)).Tables();
        ASSERT_EQ(tables.size(), 8u);  // no notes table
        EXPECT_EQ(tables[7].rows[0][0], c.site);
        EXPECT_EQ(tables[4].rows[2], std::vector<std::string>{""});
        EXPECT_EQ(tables[7].rows[1][3], "Length of Match:");
    }
    const auto tables = CHtmlPage::Load(Page(100, match)).Tables();
    EXPECT_EQ(tables[7].rows[2][0],
              "Referees: " + Rows(Format("SELECT REFEREE1 FROM COMPETITIONS WHERE COMPID = %lu", match))[0][0]);
    // The short box score and the pass ratings leave them out the same way.
    Set(match, "ARENA = 'Field House', CITY = '', STATE = 'QW'");
    EXPECT_EQ(CHtmlPage::Load(Page(102, match)).Tables()[2].rows[0][0], "Site: Field House, QW");
    const std::string passHeading = CHtmlPage::Load(Page(105, match)).Tables()[0].Cell(2, 0);
    EXPECT_EQ(passHeading.substr(passHeading.find("Site:")), "Site: Field House QW");
}

// A forfeit: its cell after the scores of the side that forfeited; a match
// forfeited before play has no player tables, but its side tables.
TEST_F(BoxSideTest, ForfeitsMarkTheSideThatForfeited) {
    auto in = CHtmlPage::Load(Page(100, ids.forfeitInProgress)).Tables();  // the visitor forfeited in game 2
    ASSERT_EQ(in.size(), 9u);
    const TRows scores = in[3].rows;
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(scores[1].back(), "forfeit");
    // The home team's game 2 completed, and game 3 its too: the three
    // games a match needs, as every report counts the forfeit.
    EXPECT_EQ(scores[0], (std::vector<std::string>{"TEAMS", "1", "2", "3"}));
    EXPECT_EQ(scores[2][2], "25");
    EXPECT_EQ(scores[2][3], "25");
    EXPECT_EQ(scores[1][3], "0");

    const auto before = CHtmlPage::Load(Page(100, ids.forfeitUnplayed)).Tables();  // the home team forfeited
    // No player tables and no attack by set: the outer table, the two
    // middles, the score by set, the records, the match information, the notes.
    ASSERT_EQ(before.size(), 7u);
    EXPECT_EQ(Outer(before), (TRows{{"<middle>"}, {""}, {"<middle>"}}));
    EXPECT_EQ(before[2].rows[0], (std::vector<std::string>{"TEAMS", "1", "2", "3"}));
    EXPECT_EQ(before[2].rows[1], (std::vector<std::string>{before[2].rows[1][0], "25", "25", "25"}));
    EXPECT_EQ(before[2].rows[2], (std::vector<std::string>{before[2].rows[2][0], "0", "0", "0", "forfeit"}));
}

}  // namespace
