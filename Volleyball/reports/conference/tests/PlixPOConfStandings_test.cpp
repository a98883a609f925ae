#include "Volleyball/reports/conference/PlixPOConfStandings.h"

#include <algorithm>
#include <map>

#include "Platform/testkit/ScorerRounding.h"
#include "Volleyball/model/PlixCompleteMatchScore.h"
#include "Volleyball/reports/conference/tests/ConferenceFixture.h"

namespace {

// A team's row of the standings: conference matches won, lost, games won,
// lost, then the same over all selected matches.
using TRecord = std::vector<long long>;

class Standings : public ConferenceReports {
protected:
    // CONFSTANDINGS as it stands, by team.
    std::map<unsigned long, TRecord> Table() {
        std::map<unsigned long, TRecord> out;
        CKorvexStatement st(Db(),
                            "SELECT TMID, CONFMWINS, CONFMLOSSES, CONFGWINS, CONFGLOSSES, OVERMWINS, OVERMLOSSES, "
                            "OVERGWINS, OVERGLOSSES FROM CONFSTANDINGS");
        while (st.Step()) {
            TRecord r;
            for (int c = 1; c <= 8; ++c) r.push_back(st.ColumnInt(c));
            out[static_cast<unsigned long>(st.ColumnInt(0))] = r;
        }
        return out;
    }
    // The same counted here from the raw rows: every selected match that is
    // finished or forfeited, none still under way (a forfeit completed for its winner by
    // the framework); each game to the higher score, the match to the side
    // with more games; a conference match has COMPTYPEID 3 and two members.
    std::map<unsigned long, TRecord> Tally(int conference, const std::string& matches) {
        std::map<unsigned long, TRecord> out;
        for (const std::string& t :
             Rows("SELECT TMID FROM CONFTEAMS WHERE CONFID = " + std::to_string(ids.conferences[conference])))
            out[std::stoul(t)] = TRecord(8, 0);
        const SPlixForfeitRules rules = PlixLoadForfeitRules(kSeason);
        CKorvexStatement st(Db(),
                            "SELECT COMPID, H_TMID, V_TMID, FORFEIT, STATUS, COMPTYPEID FROM COMPETITIONS "
                            "WHERE COMPID IN (" +
                                matches + ")");
        while (st.Step()) {
            const int forfeit = static_cast<int>(st.ColumnInt(3)), status = static_cast<int>(st.ColumnInt(4));
            if ((status == 2 || status == 1) && forfeit == 0) continue;
            const unsigned long home = static_cast<unsigned long>(st.ColumnInt(1));
            const unsigned long visitor = static_cast<unsigned long>(st.ColumnInt(2));
            TPlixGameScores h(5, 0), v(5, 0);
            CKorvexStatement games(Db(), "SELECT TMID, PERIODNUM, SCORE FROM PERIODS WHERE COMPID = ?");
            games.Bind(1, st.ColumnInt(0));
            while (games.Step()) {
                const int64_t game = games.ColumnInt(1);
                if (game < 1 || game > 5) continue;
                (static_cast<unsigned long>(games.ColumnInt(0)) == home ? h : v)[static_cast<size_t>(game - 1)] =
                    static_cast<uint32_t>(games.ColumnInt(2));
            }
            if (forfeit) PlixCompleteMatchScore(forfeit, status, h, v, rules);
            const bool conf = st.ColumnInt(5) == 3 && out.count(home) && out.count(visitor);
            for (auto [team, own, other] : {std::tuple{home, &h, &v}, std::tuple{visitor, &v, &h}}) {
                if (!out.count(team)) continue;
                long long won = 0, lost = 0;
                for (size_t k = 0; k < 5; ++k) {
                    won += (*own)[k] > (*other)[k];
                    lost += (*own)[k] < (*other)[k];
                }
                TRecord& r = out[team];
                for (size_t base : {size_t{4}, size_t{0}}) {
                    if (base == 0 && !conf) continue;
                    r[base] += won > lost;
                    r[base + 1] += won < lost;
                    r[base + 2] += won;
                    r[base + 3] += lost;
                }
            }
        }
        return out;
    }
    void Select(const std::vector<unsigned long>& matches) { CKvRegistry().PoSetSelCompIdArray(matches); }
};

// After each standings report the table holds the count of every selected
// match, for either conference and either report, over all matches and
// over a part of them.
TEST_F(Standings, TableEqualsAnIndependentTally) {
    const std::vector<unsigned long> part(ids.matches.begin() + 20, ids.matches.end());
    for (const auto& selection : {ids.matches, part})
        for (int conference : {0, 1})
            for (int id : {1003, 1004}) {
                Select(selection);
                CKvRegistry().PoSetSelConf(ids.conferences[conference]);
                ASSERT_EQ(Export(id), 1) << (Messages().empty() ? "" : Messages()[0]);
                EXPECT_EQ(Table(), Tally(conference, BuildCompIdArrayString(selection)))
                    << "conference " << conference << ", report " << id << ", " << selection.size() << " matches";
            }
}

// One match selected at a time: what each kind of match adds to its teams'
// rows (conference won, lost, games won, lost; overall the same).
TEST_F(Standings, EachKindOfMatch) {
    // Match 2 ends 0-0 in every game; match 6 has its deciding game tied;
    // match 39 has rows numbered outside games 1 to 5, which are none of its
    // games (they would give the visitor two more).
    Db().ExecuteRaw(
        Format("UPDATE PERIODS SET SCORE = 0 WHERE COMPID = %lu;"
               "UPDATE PERIODS SET SCORE = 15 WHERE COMPID = %lu AND PERIODNUM = 5;"
               "INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (%lu, %lu, 0, 30), "
               "(%lu, %lu, 6, 30)",
               ids.matches[1], ids.matches[5], ids.matches[38], ids.teams[12], ids.matches[38], ids.teams[12]));
    struct SCase {
        const char* what;
        size_t match;  // index in the season's matches
        int conference;
        unsigned long team;  // index of the team checked
        TRecord record;
    };
    const SCase cases[] = {
        {"all games 0-0: no game, no match", 1, 0, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"2-2 with a tied game: games, no match", 5, 0, 5, {0, 0, 2, 2, 0, 0, 2, 2}},
        {"outside opponent: overall only", 2, 0, 2, {0, 0, 0, 0, 0, 1, 2, 3}},
        {"two members, not COMPTYPEID 3: overall only", 9, 0, 8, {0, 0, 0, 0, 1, 0, 3, 0}},
        {"in progress: in no standing until it is finished", 38, 1, 18, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"not played: nothing", 39, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"forfeit before play: the default result", 37, 0, 5, {0, 0, 0, 0, 1, 0, 3, 0}},
        {"forfeit before play, the forfeiting side", 37, 1, 17, {0, 0, 0, 0, 0, 1, 0, 3}},
        {"forfeit under way: completed to the games needed", 36, 1, 16, {1, 0, 3, 0, 1, 0, 3, 0}},
        {"forfeit under way, the forfeiting side", 36, 1, 18, {0, 1, 0, 3, 0, 1, 0, 3}},
    };
    for (const SCase& c : cases) {
        Select({ids.matches[c.match]});
        CKvRegistry().PoSetSelConf(ids.conferences[c.conference]);
        ASSERT_EQ(Export(1003), 1);
        const auto table = Table();
        ASSERT_EQ(table.count(ids.teams[c.team]), 1u) << c.what;
        EXPECT_EQ(table.at(ids.teams[c.team]), c.record) << c.what;
        EXPECT_EQ(table, Tally(c.conference, std::to_string(ids.matches[c.match]))) << c.what;
    }
}

// No match selected: every member with zeros, ordered by short name; the
// schedule has its heading only.
TEST_F(Standings, NoMatchSelected) {
    Select({});
    ASSERT_EQ(Export(1003), 1);
    EXPECT_EQ(Table().size(), 10u);
    for (const auto& [team, record] : Table()) EXPECT_EQ(record, TRecord(8, 0));
    const auto tables = CHtmlPage::Load(Page(1003)).Tables();
    ASSERT_EQ(tables.size(), 3u);
    std::vector<std::string> names;
    for (size_t r = 4; r < tables[0].rows.size(); ++r) names.push_back(tables[0].rows[r][0]);
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names.size(), 10u);
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(tables[0].rows[4],
              (std::vector<std::string>{"BLD", "0", "0", "0", "0", ".000", "", "0", "0", "0", "0", ".000"}));
    EXPECT_EQ(tables[1].rows.size(), 1u);
    EXPECT_EQ(tables[2].rows[0][0], "Note: * denotes a conference game.");
}

// The ranking: share of conference matches won, more conference wins, fewer
// conference losses, the overall share, the short name; each row's figures
// those of the table.
TEST_F(Standings, RankingOrderAndFigures) {
    ASSERT_EQ(Export(1003), 1);
    struct SRow {
        std::string name;
        TRecord r;
        double conf, over;
    };
    std::vector<SRow> expected;
    for (const auto& [team, r] : Table()) {
        auto share = [](long long w, long long l) { return w + l == 0 ? 0.0 : double(w) / double(w + l); };
        expected.push_back({TTmID(team).GetShortName(), r, share(r[0], r[1]), share(r[4], r[5])});
    }
    std::sort(expected.begin(), expected.end(), [](const SRow& a, const SRow& b) {
        if (a.conf != b.conf) return a.conf > b.conf;
        if (a.r[0] != b.r[0]) return a.r[0] > b.r[0];
        if (a.r[1] != b.r[1]) return a.r[1] < b.r[1];
        if (a.over != b.over) return a.over > b.over;
        return a.name < b.name;
    });
    const auto tables = CHtmlPage::Load(Page(1003)).Tables();
    ASSERT_EQ(tables[0].rows.size(), 4 + expected.size());
    EXPECT_EQ(tables[0].rows[1], (std::vector<std::string>{"", "Matches", "Sets", "", "", "Matches", "Sets", ""}));
    for (size_t i = 0; i < expected.size(); ++i) {
        const SRow& e = expected[i];
        auto pct = [](double v) { return v >= 1 ? std::string("1.000") : FixedAsScored(v, 3).substr(1); };
        const std::vector<std::string> row = {e.name,
                                              std::to_string(e.r[0]),
                                              std::to_string(e.r[1]),
                                              std::to_string(e.r[2]),
                                              std::to_string(e.r[3]),
                                              pct(e.conf),
                                              "",
                                              std::to_string(e.r[4]),
                                              std::to_string(e.r[5]),
                                              std::to_string(e.r[6]),
                                              std::to_string(e.r[7]),
                                              pct(e.over)};
        EXPECT_EQ(tables[0].rows[4 + i], row) << i;
    }
}

// 1003's schedule: latest date first, a date written once, the games of
// each match by number with the sets (or games) won, a forfeit's adjusted
// scores, the conference mark; "Games" and "GW" when the season says games.
TEST_F(Standings, SeasonScheduleBlocks) {
    ShowSets(false);
    ASSERT_EQ(Export(1003), 1);
    const auto tables = CHtmlPage::Load(Page(1003)).Tables();
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0].rows[1][2], "Games");
    const auto& s = tables[1].rows;
    EXPECT_EQ(s[0], (std::vector<std::string>{"Season Schedule"}));
    // 09/20: match 39 (in progress, 3 games, won by nobody yet); the unplayed
    // match 40 is left out.
    EXPECT_EQ(s[1], (std::vector<std::string>{"09/20/2026"}));
    EXPECT_EQ(s[2], (std::vector<std::string>{"", "", "1", "2", "3", "", "", "GW"}));
    EXPECT_EQ(s[3], (std::vector<std::string>{"", "QCN", "23", "26", "12", "", "", ""}));
    EXPECT_EQ(s[4], (std::vector<std::string>{"", "WGT", "25", "24", "14", "", "", "", "*", "in progress"}));
    EXPECT_EQ(s[5], (std::vector<std::string>{""}));
    // 09/19: match 37 (the visitor forfeited in game 2), then match 38 on
    // the same date (the home side forfeited before play), no mark.
    EXPECT_EQ(s[6], (std::vector<std::string>{"09/19/2026"}));
    EXPECT_EQ(s[8], (std::vector<std::string>{"", "WGT", "23", "14", "0", "", "", "0"}));
    EXPECT_EQ(s[9], (std::vector<std::string>{"", "DAP", "25", "25", "25", "", "", "3", "*"}));
    EXPECT_EQ(s[11], (std::vector<std::string>{""}));
    EXPECT_EQ(s[13], (std::vector<std::string>{"", "BLD", "25", "25", "25", "", "", "3"}));
    EXPECT_EQ(s[14], (std::vector<std::string>{"", "VVW", "0", "0", "0", "", "", "0", ""}));
    // Every played match is listed, each in five rows.
    EXPECT_EQ(s.size(), 1 + 5 * 39u);
}

// 1004's lines: month rows, the day written once per date, every second
// row shaded, the side with more games in bold, the scores visitor first
// with 0-0 games left out.
TEST_F(Standings, OneLineSchedule) {
    // The first match moves to October; match 39 gets a 0-0 fourth game.
    Db().ExecuteRaw(
        Format("UPDATE COMPETITIONS SET DATE = '2026-10-01 00:00:00' WHERE COMPID = %lu;"
               "INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (%lu, %lu, 4, 0), "
               "(%lu, %lu, 4, 0)",
               ids.matches[0], ids.matches[38], ids.teams[18], ids.matches[38], ids.teams[12]));
    ASSERT_EQ(Export(1004), 1);
    const CHtmlPage page = CHtmlPage::Load(Page(1004));
    const auto tables = page.Tables();
    ASSERT_EQ(tables.size(), 3u);
    const auto& s = tables[1].rows;
    EXPECT_EQ(s[0], (std::vector<std::string>{"Date", "Visitor", "", "Home", "Wins", "Scores", "Conf"}));
    EXPECT_EQ(s[1], (std::vector<std::string>{"October"}));
    EXPECT_EQ(s[2], (std::vector<std::string>{"01", "BLD", "", "HCH", "0-3", "25-27, 18-25, 23-25", "*"}));
    EXPECT_EQ(s[3], (std::vector<std::string>{"September"}));
    EXPECT_EQ(s[4], (std::vector<std::string>{"20", "QCN", "", "WGT", "in progress", "23-25, 26-24, 12-14", "*"}));
    EXPECT_EQ(s[5][0], "19");
    EXPECT_EQ(s[6], (std::vector<std::string>{"", "BLD", "", "VVW", "3-0", "25-0, 25-0, 25-0", ""}));
    EXPECT_EQ(s.size(), 3 + 39u);
    // Shading: the heading row and every second row after it.
    const auto styles = page.Attributes("tr", "style");
    size_t shaded = 0;
    for (const std::string& style : styles) shaded += style.find("background-color:#D5D5D5") != std::string::npos;
    EXPECT_EQ(shaded, (s.size() + 1) / 2);
    // The winner in bold: the home side of the October line, the visitor of
    // the forfeit before play.
    const std::string html = Read(Page(1004));
    EXPECT_NE(html.find("<tr style=\"background-color:#D5D5D5;text-align:left\"><th"), std::string::npos);
    EXPECT_NE(html.find("<b>HCH</b>"), std::string::npos);
    EXPECT_NE(html.find("<b>BLD</b>"), std::string::npos);
    EXPECT_EQ(html.find("<b>SMA</b>"), std::string::npos);
}

// The schedule's order against the raw rows: latest date first, then by
// start time and match, with three matches alike in date and start time
// and a forfeit before play among them.
TEST_F(Standings, ScheduleOrderOfMatchesAlikeInDateAndTime) {
    Db().ExecuteRaw(
        Format("UPDATE COMPETITIONS SET DATE = '2026-09-05 00:00:00', STARTTIME = (SELECT STARTTIME FROM "
               "COMPETITIONS WHERE COMPID = %lu) WHERE COMPID IN (%lu, %lu, %lu, %lu)",
               ids.matches[2], ids.matches[9], ids.matches[2], ids.matches[5], ids.matches[37]));
    ASSERT_EQ(Export(1004), 1);
    const auto tables = CHtmlPage::Load(Page(1004)).Tables();
    ASSERT_EQ(tables.size(), 3u);
    std::vector<std::string> shown;
    for (const TRow& row : tables[1].rows)
        if (row.size() == 7 && row[0] != "Date") shown.push_back(row[1] + " " + row[3]);
    const std::vector<std::string> expected = Rows(
        "SELECT tv.TEAMSHORT, th.TEAMSHORT FROM COMPETITIONS c JOIN TEAMS tv ON tv.TMID = c.V_TMID "
        "JOIN TEAMS th ON th.TMID = c.H_TMID WHERE c.FORFEIT > 0 OR (c.STATUS < 2 AND EXISTS "
        "(SELECT 1 FROM PERIODS p WHERE p.COMPID = c.COMPID)) ORDER BY c.DATE DESC, c.STARTTIME, c.COMPID");
    EXPECT_EQ(shown.size(), 39u);
    EXPECT_EQ(shown, expected);
}

// A count that cannot be stored fails the report: no file, one message, the
// table as it was.
TEST_F(Standings, CountThatFailsLeavesNoFileAndTheTableAsItWas) {
    Db().ExecuteRaw(
        "INSERT INTO CONFSTANDINGS (TMID, OVERMWINS) VALUES (999, 7);"
        "CREATE TRIGGER refuse BEFORE INSERT ON CONFSTANDINGS WHEN NEW.TMID = " +
        std::to_string(ids.teams[4]) + " BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    EXPECT_EQ(Export(1003), 0);
    EXPECT_FALSE(std::filesystem::exists(Page(1003)));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("Error Creating Output File"), std::string::npos) << Messages()[0];
    EXPECT_EQ(Rows("SELECT TMID, OVERMWINS FROM CONFSTANDINGS"), (std::vector<std::string>{"999 7"}));
}

}  // namespace
