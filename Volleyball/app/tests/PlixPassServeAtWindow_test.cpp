// Serving and serve reception typed at the window, printed from File >
// Print Season... in every report that shows them: the match's pass
// ratings, the season's pass ratings and serving, and the match-by-match
// pages of a player and of the team. Each player's aces, service errors,
// serves and reception errors, and his reception percentage, are those of
// the plays typed (a replayed rally voids its serve), and they stay so
// after Rebuild Stats, after a play's receiver is changed in the list and
// after a play is deleted; a reception error typed after the passes were
// rated is one of them, rated 0.

#include <QTabBar>
#include <map>
#include <string>
#include <vector>

#include "Korvex/gui/KorvexTabListGroup.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"
#include "Volleyball/model/PlixSegment.h"

namespace pass_serve_at_window {

using figure_places::TFigures;
using figure_places::TNames;
using figure_places::TPages;
using figure_places::Under;

// What the plays typed give each player.
struct SCounts {
    long sa = 0, se = 0, so = 0, rec = 0, re = 0;
};

class PassServeAtWindow : public RallyScoredAtWindow {
protected:
    // ---- Plays, as typed, counted.
    void CountAce(TPlrID receiver) {
        ++counts[ServeField().GetValue()].sa;
        ++counts[receiver.GetValue()].re;
        Ace(receiver);
    }
    void CountServiceError() {
        ++counts[ServeField().GetValue()].se;
        ServiceError();
    }
    // A serve received, and the receivers' kill ends the rally.
    void CountServeKilled(TPlrID receiver, TPlrID attacker) {
        ++counts[ServeField().GetValue()].so;
        ++counts[receiver.GetValue()].rec;
        ServeReceived(receiver);
        Kill(attacker);
    }
    // A serve received, then the rally replayed: nothing of it counts.
    void ReplayedServe(TPlrID receiver) {
        const TPlrID server = ServeField();
        ServeReceived(receiver);
        Menu(ID_GAME_REPLAY);
        Key(Qt::Key_Return);
        ASSERT_EQ(ServeField(), server) << "the replayed serve is served again";
    }

    // ---- The reports.
    static inline const std::vector<int> kReports = {
        kReportPassRatings,
        kReportSeasonPassRatings,
        kReportSeasonServing,
        kReportPlayerMatchByMatchPassRatings,
        kReportPlayerMatchByMatchServing,
        kReportTeamMatchByMatchServing,
        kReportTeamMatchByMatchPassRatings,
    };
    struct SPlayer {
        TPlrID id;
        std::string name;   // "Last, First"
        std::string block;  // the match by match pages' heading of his table
    };
    std::vector<SPlayer> Players(TTmID team) {
        std::vector<SPlayer> out;
        for (TPlrID p : team == home ? h : v) {
            CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                                "SELECT LASTNAME, FIRSTNAME, NUMBER FROM ROSTERS WHERE PLRID = ?");
            st.Bind(1, static_cast<int64_t>(p.GetValue()));
            if (!st.Step()) continue;
            out.push_back({p, st.ColumnText(0) + ", " + st.ColumnText(1),
                           st.ColumnText(2) + " " + st.ColumnText(1) + " " + st.ColumnText(0)});
        }
        return out;
    }
    // The cells under the heading row starting with first of the table
    // that follows the block headed by a player's heading on a match by
    // match page: its row labelled label.
    static TFigures InBlock(const CHtmlPage& page, const std::string& block, const std::string& first,
                            const std::string& label) {
        const std::vector<SHtmlTable> tables = page.Tables();
        // The outer table lists the blocks' headings in order (between them
        // the rows holding each block's table, whose text starts with its
        // heading row); the tables of the blocks follow it in that order.
        for (const SHtmlTable& t : tables) {
            size_t which = 0;
            for (const auto& r : t.rows) {
                if (r.size() != 1 || r[0].empty() || r[0].rfind(first, 0) == 0) continue;
                if (r[0] == block) return Under(tables, first, label, which);
                ++which;
            }
        }
        return {};
    }
    static std::string Pct(const SCounts& c) { return figure_places::Fraction(c.rec, c.rec + c.re); }

    // Every report against the plays counted, for both teams.
    void ExpectReportsShowThePlays(int sets, const std::string& moment) {
        SCOPED_TRACE(moment);
        const TPages pages = figure_places::PrintSeason([this] { Menu(ID_FILE_PRINT_SEASON); }, kSeason, ids.compId,
                                                        {ids.homeTeam, ids.visitorTeam}, kReports);
        ShowWindow();
        for (TTmID team : {home, visitor}) {
            const bool homeTeam = team == home;
            SCOPED_TRACE(homeTeam ? "home" : "visitors");
            const auto page = [&](int id) { return figure_places::PageOf(pages, id, team.GetValue()); };
            const std::vector<SHtmlTable> match = page(kReportPassRatings).Tables();
            const std::vector<SHtmlTable> seasonPass = page(kReportSeasonPassRatings).Tables();
            const std::vector<SHtmlTable> seasonServe = page(kReportSeasonServing).Tables();
            const CHtmlPage playerPass = page(kReportPlayerMatchByMatchPassRatings);
            const CHtmlPage playerServe = page(kReportPlayerMatchByMatchServing);
            SCounts all;
            for (const SPlayer& p : Players(team)) {
                const auto it = counts.find(p.id.GetValue());
                if (it == counts.end()) continue;
                const SCounts& c = it->second;
                SCOPED_TRACE(p.name);
                all.sa += c.sa, all.se += c.se, all.so += c.so, all.rec += c.rec, all.re += c.re;
                if (c.sa + c.se + c.so > 0) {
                    const TFigures row = Under(seasonServe, "NO", p.name, 0);
                    const TFigures mbm = InBlock(playerServe, p.block, "Opponent", "Totals:");
                    for (const TFigures* shown : {&row, &mbm}) {
                        const std::string where = shown == &row ? "season serving" : "player match by match serving";
                        EXPECT_EQ(figure_places::Renamed(*shown, {{"SA", "SA"}, {"SE", "SE"}, {"TA", "TA"}}),
                                  (TFigures{{"SA", std::to_string(c.sa)},
                                            {"SE", std::to_string(c.se)},
                                            {"TA", std::to_string(c.sa + c.se + c.so)}}))
                            << where;
                    }
                }
                if (c.rec + c.re > 0) {
                    const TFigures want = {{"RE", std::to_string(c.re)}, {"%", Pct(c)}};
                    const TFigures inMatch = Under(match, "NO", p.name, 0);
                    const TFigures inSeason = Under(seasonPass, "NO", p.name, 0);
                    const TFigures mbm = InBlock(playerPass, p.block, "Date", "Totals:");
                    EXPECT_EQ(figure_places::Renamed(inMatch, {{"RE", "RE"}, {"%", "%"}}), want) << "pass ratings";
                    EXPECT_EQ(figure_places::Renamed(inSeason, {{"RE", "RE"}, {"%", "%"}}), want)
                        << "season pass ratings";
                    EXPECT_EQ(figure_places::Renamed(mbm, {{"RE", "RE"}, {"%", "%"}}), want)
                        << "player match by match pass ratings";
                }
            }
            // The team's totals.
            const TFigures serving = {{"SA", std::to_string(all.sa)},
                                      {"SE", std::to_string(all.se)},
                                      {"TA", std::to_string(all.sa + all.se + all.so)}};
            const TNames servingNames = {{"SA", "SA"}, {"SE", "SE"}, {"TA", "TA"}};
            EXPECT_EQ(figure_places::Renamed(Under(seasonServe, "NO", "Team Totals:", 0), servingNames), serving)
                << "season serving";
            const std::vector<SHtmlTable> teamServe = page(kReportTeamMatchByMatchServing).Tables();
            EXPECT_EQ(figure_places::Renamed(Under(teamServe, "Opponent", "Totals:", 0), servingNames), serving)
                << "team match by match serving";
            // Its averages per set: of the sets the team has begun.
            EXPECT_EQ(figure_places::Renamed(Under(teamServe, "Opponent", "Avg/Set", 0), servingNames),
                      (TFigures{{"SA", Format("%.2f", static_cast<double>(all.sa) / sets)},
                                {"SE", Format("%.2f", static_cast<double>(all.se) / sets)},
                                {"TA", Format("%.2f", static_cast<double>(all.sa + all.se + all.so) / sets)}}))
                << "team match by match serving's averages";
            const TFigures passing = {{"RE", std::to_string(all.re)}, {"%", Pct(all)}};
            const TNames passingNames = {{"RE", "RE"}, {"%", "%"}};
            EXPECT_EQ(figure_places::Renamed(Under(match, "NO", "Team Totals:", homeTeam ? 1 : 0), passingNames),
                      passing)
                << "pass ratings";
            EXPECT_EQ(figure_places::Renamed(Under(seasonPass, "NO", "Team Totals:", 0), passingNames), passing)
                << "season pass ratings";
            EXPECT_EQ(figure_places::Renamed(
                          Under(page(kReportTeamMatchByMatchPassRatings).Tables(), "Date", "Totals:", 0), passingNames),
                      passing)
                << "team match by match pass ratings";
        }
    }

    // View > Box Score by Game, on the visitors' pass ratings.
    CPlixViewBoxListCtrl& VisitorPassGrid() {
        Menu(ID_VIEW_BOX_BY_GAME);
        auto* box = dynamic_cast<CPlixViewBox*>(Frame().GetView());
        EXPECT_NE(box, nullptr);
        const auto clickTab = [](CKorvexTabListGroup& tabs, int index) {
            QTabBar* bar = tabs.GetTabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
            QCoreApplication::processEvents();
        };
        clickTab(box->TeamTabs(), 1);                                                  // the visitors
        clickTab(*dynamic_cast<CKorvexTabListGroup*>(box->TeamTabs().GetList(1)), 1);  // their pass ratings
        CPlixViewBoxListCtrl& pass = box->VisitorPass();
        EXPECT_TRUE(pass.isVisible());
        return pass;
    }

    // Two rallies played (the visitors win the serve on the receiver's
    // pass, then home serves again), then his pass rated 3 in the box score
    // by game. Returns the visitors' pass ratings, left on the screen.
    CPlixViewBoxListCtrl& RateHisPassThreeAfterTwoRallies(TPlrID receiver) {
        ChooseServingTeam(true);
        CountServeKilled(receiver, v[3]);
        CountServiceError();
        CPlixViewBoxListCtrl& pass = VisitorPassGrid();
        figure_places::TypeAt(pass, pass.FindPlayer(receiver), pass.GetColFromStat("P3"), "1");
        return pass;
    }
    // The second visitor's pass ratings in every pass-rating report.
    void ExpectPassRatings(const TFigures& want, const std::string& moment) {
        SCOPED_TRACE(moment);
        const TPages pages = figure_places::PrintSeason([this] { Menu(ID_FILE_PRINT_SEASON); }, kSeason, ids.compId,
                                                        {ids.visitorTeam}, kReports);
        ShowWindow();
        const TNames names = {{"REC", "REC"}, {"RE", "RE"},   {"P0", "P0"},   {"P3", "P3"},
                              {"TOT", "TOT"}, {"PTS", "PTS"}, {"AVG", "AVG"}, {"P3%", "P3%"}};
        const auto page = [&](int id) { return figure_places::PageOf(pages, id, ids.visitorTeam); };
        const SPlayer p = Players(visitor).at(1);
        EXPECT_EQ(figure_places::Renamed(Under(page(kReportPassRatings).Tables(), "NO", p.name, 0), names), want)
            << "pass ratings";
        EXPECT_EQ(figure_places::Renamed(Under(page(kReportSeasonPassRatings).Tables(), "NO", p.name, 0), names), want)
            << "season pass ratings";
        EXPECT_EQ(figure_places::Renamed(
                      InBlock(page(kReportPlayerMatchByMatchPassRatings), p.block, "Date", "Totals:"), names),
                  want)
            << "player match by match pass ratings";
        EXPECT_EQ(figure_places::Renamed(Under(page(kReportTeamMatchByMatchPassRatings).Tables(), "Date", "Totals:", 0),
                                         names),
                  want)
            << "team match by match pass ratings";
    }

    std::map<unsigned long, SCounts> counts;
};

TEST_F(PassServeAtWindow, EveryReportShowsTheServesAndReceptionsTyped) {
    ChooseServingTeam(true);
    // Game 1: a serve received by each side, aces and service errors on
    // both sides, a replayed rally; then the home side's points to 25.
    CountServeKilled(v[1], v[3]);  // the visitors win the serve
    CountAce(h[2]);
    CountServiceError();  // the visitors': home serves
    ReplayedServe(v[2]);
    CountAce(v[2]);
    CountServeKilled(v[4], v[1]);
    CountServeKilled(h[3], h[4]);
    PointsTo(1, home, 25);
    // Game 2 under way: the visitors serve.
    NextGame(false);
    CountAce(h[1]);
    CountServeKilled(h[2], h[5]);
    CountServiceError();
    ExpectReportsShowThePlays(2, "game 2 under way");

    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_REBUILD_STATS);
    ui.answers.clear();
    ExpectReportsShowThePlays(2, "after Rebuild Stats");

    // Game 1 changed in the list: rally 1's serve was received by another
    // visitor; rally 2, the visitors' ace, is deleted.
    ClickInList(Rally(1, 1)->GetHeadSegment());
    ASSERT_TRUE(Panel().GetEditMode());
    QTest::mouseClick(&Panel().GetDefensiveField(), Qt::LeftButton);
    Key(Qt::Key_End);
    for (int n = 0; n < 3; ++n) Key(Qt::Key_Backspace);
    Type(v[5]);
    Key(Qt::Key_Return);
    ASSERT_EQ(Stat(1, v[5], "REC"), 1);
    --counts[v[1].GetValue()].rec;
    ++counts[v[5].GetValue()].rec;
    CKorvexSegment* ace = Rally(1, 2)->GetHeadSegment();
    ASSERT_EQ(ace->GetPlayType(), CPlixSegment::kServiceAce);
    const unsigned long aceServer = static_cast<unsigned long>(ace->GetPlayer(PlixPlay::kSlotLead));
    ClickInList(ace);
    ASSERT_TRUE(Panel().GetEditMode());
    ui.answers.push_back(IDOK);
    Menu(ID_EDIT_DELETE_PLAY);
    ui.answers.clear();
    --counts[aceServer].sa;
    --counts[h[2].GetValue()].re;
    ExpectReportsShowThePlays(2, "after game 1 was changed in the list");
}

// A pass rated in the box score by game, then a reception error typed play
// by play: the error is a pass rated 0 among the player's rated passes of
// the game, in every pass-rating report (it was left out of his attempts,
// so his average was that of his good passes alone and the error cancelled
// one of them in REC); deleted again, it is out of them again.
TEST_F(PassServeAtWindow, AReceptionErrorAfterRatingsTypedIsAPassRatedZero) {
    const TPlrID receiver = v[1];
    RateHisPassThreeAfterTwoRallies(receiver);
    ASSERT_EQ(Stat(1, receiver, "PATT"), 1);
    ASSERT_EQ(Stat(1, receiver, "PTOT"), 3);

    // Back to the plays: home's ace to him.
    Menu(ID_VIEW_PLAY_BY_PLAY);
    ShowWindow();
    CountAce(receiver);
    const auto expect = [&](const TFigures& want, const std::string& moment) { ExpectPassRatings(want, moment); };
    // Two passes: one rated 0, one rated 3.
    expect({{"REC", "1"},
            {"RE", "1"},
            {"P0", "1"},
            {"P3", "1"},
            {"TOT", "2"},
            {"PTS", "3"},
            {"AVG", "1.50"},
            {"P3%", "50.0"}},
           "the ace to him typed");

    // The ace deleted from the list: his one pass rated 3.
    ClickInList(Rally(1, 3)->GetHeadSegment());
    ASSERT_TRUE(Panel().GetEditMode());
    ui.answers.push_back(IDOK);
    Menu(ID_EDIT_DELETE_PLAY);
    ui.answers.clear();
    expect({{"REC", "1"},
            {"RE", "0"},
            {"P0", "0"},
            {"P3", "1"},
            {"TOT", "1"},
            {"PTS", "3"},
            {"AVG", "3.00"},
            {"P3%", "100.0"}},
           "the ace deleted");
}

// A pass rated 3 in the box score by game, then a pass rated 0 typed
// beside it (a reception error no play gives): Rebuild Stats takes the
// error away, as the plays hold none, and the rated pass it made goes with
// it. The pass-rating reports show his one pass, as the Box Score's
// receptions do (the attempt stayed: two passes, one of them rated 0 with
// no error beside it, and two receptions).
TEST_F(PassServeAtWindow, RebuildStatsTakesAReceptionErrorTypedInTheGridOutOfTheRatedPasses) {
    const TPlrID receiver = v[1];
    CPlixViewBoxListCtrl& pass = RateHisPassThreeAfterTwoRallies(receiver);
    figure_places::TypeAt(pass, pass.FindPlayer(receiver), pass.GetColFromStat("RE"), "1");
    ASSERT_EQ(Stat(1, receiver, "RE"), 1);
    ASSERT_EQ(Stat(1, receiver, "PATT"), 2);

    Menu(ID_VIEW_PLAY_BY_PLAY);
    ShowWindow();
    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_REBUILD_STATS);
    ui.answers.clear();
    ASSERT_EQ(Stat(1, receiver, "RE"), 0);
    const TFigures onePass = {{"REC", "1"}, {"RE", "0"},  {"P0", "0"},     {"P3", "1"},
                              {"TOT", "1"}, {"PTS", "3"}, {"AVG", "3.00"}, {"P3%", "100.0"}};
    ExpectPassRatings(onePass, "after Rebuild Stats");
    // The Box Score's receptions and errors of him: the plays'.
    const TPages pages = figure_places::PrintSeason([this] { Menu(ID_FILE_PRINT_SEASON); }, kSeason, ids.compId,
                                                    {ids.visitorTeam}, {kReportBoxScore});
    ShowWindow();
    const SPlayer p = Players(visitor).at(1);
    const TFigures box = Under(figure_places::PageOf(pages, kReportBoxScore, 0).Tables(), "No", p.name, 0);
    EXPECT_EQ(figure_places::Renamed(box, {{"RE", "RE"}}), (TFigures{{"RE", "0"}})) << "box score";
    // A second rebuild changes nothing.
    ExpectRebuildKeepsTheFigures("rebuilt again");
}

}  // namespace pass_serve_at_window
