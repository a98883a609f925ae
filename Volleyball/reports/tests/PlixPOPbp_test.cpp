#include "Volleyball/reports/PlixPOPbp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixGame.h"
#include "Volleyball/model/PlixRules.h"
#include "Volleyball/model/PlixSegment.h"
#include "Volleyball/model/testkit/PlixMatchBuilder.h"
#include "Volleyball/reports/testkit/PlixMatchReportSeason.h"

namespace fs = std::filesystem;

namespace {

using TRow = std::vector<std::string>;

// The ties, lead gains and largest leads of a run of points, counted by
// walking the score: a tie belongs to the side that scored it, a lead
// changes hands when the other side goes ahead (the first point of a game
// gives the lead, not a gain).
struct STally {
    int ties[2] = {0, 0}, gains[2] = {0, 0}, largest[2] = {0, 0};  // home, visitor
    void Add(const STally& o) {
        for (int s = 0; s < 2; ++s) {
            ties[s] += o.ties[s];
            gains[s] += o.gains[s];
            largest[s] = std::max(largest[s], o.largest[s]);
        }
    }
    std::string Line(const std::string& caption, const std::string& home, const std::string& visitor) const {
        return Format("%s: Ties %d, %s %d, %s %d; Gain Lead %d, %s %d, %s %d; Largest Lead %s %d, %s %d",
                      caption.c_str(), ties[0] + ties[1], home.c_str(), ties[0], visitor.c_str(), ties[1],
                      gains[0] + gains[1], home.c_str(), gains[0], visitor.c_str(), gains[1], home.c_str(), largest[0],
                      visitor.c_str(), largest[1]);
    }
};

// What an independent walk of a game gives: the score after each event and
// the game's tally. Points are the rallies' winners.
struct SWalk {
    std::vector<std::pair<int, int>> after;  // per event
    STally tally;
};

SWalk Walk(const CKorvexPeriod* game, TTmID home) {
    SWalk w;
    int h = 0, v = 0, leader = -1;
    for (const CKorvexEvent* e = game->GetHeadEvent(); e; e = e->GetNextEvent()) {
        const auto* event = dynamic_cast<const CPlixEvent*>(e);
        const TTmID winner = event && e->GetEventType() == eEventRally ? event->GetRallyWinner() : TTmID();
        if (winner.IsValid()) {
            const int scorer = winner == home ? 0 : 1;
            (scorer == 0 ? h : v) += 1;
            if (h == v) {
                ++w.tally.ties[scorer];
            } else {
                const int now = h > v ? 0 : 1;
                if (leader >= 0 && now != leader) ++w.tally.gains[now];
                leader = now;
            }
            w.tally.largest[0] = std::max(w.tally.largest[0], h - v);
            w.tally.largest[1] = std::max(w.tally.largest[1], v - h);
        }
        w.after.emplace_back(h, v);
    }
    return w;
}

class PbpTest : public PlixMatchReportSeason {
protected:
    void TearDown() override {
        GKorvexActiveCompClient::CloseComp();
        PlixMatchReportSeason::TearDown();
    }
    // Opens a match with its saved document, as the scorer has it open.
    void Open(unsigned long match) {
        ASSERT_EQ(GKorvexActiveCompClient::OpenComp(match), 1);
        ASSERT_EQ(doc.OpenDocument(GKorvexNameGenerator::GetPbpFilePath(kSeason, match)), 1);
    }
    // Writes report id over the document; 1 when written.
    int Print(int id, const CKorvexPbpDoc* over = nullptr) {
        std::unique_ptr<CPlixPOPbp> report =
            id == 201 ? std::make_unique<CPlixPOPbpFull>(201) : std::make_unique<CPlixPOPbp>(200);
        report->SetDocument(over ? over : &doc);
        const int ok = report->ExportFile(0, TTmID());
        path = report->GetFilePath();
        return ok;
    }
    std::string PagePath(int id, int game, unsigned long match) {
        return InFolder(Format("%s%d_%lu.html", id == 201 ? "pbpfull" : "pbp", game, match));
    }
    static const SHtmlTable* EventsTable(const std::vector<SHtmlTable>& tables) {
        for (const SHtmlTable& t : tables)
            if (!t.rows.empty() && t.rows[0].size() > 2 && t.rows[0][2] == "Play by Play") return &t;
        return nullptr;
    }
    std::string Abbr(TTmID team) { return team.GetAbbr(); }
    // "First Last" or "Last, First" of each starter the document has for a team in a game.
    std::vector<TRow> Starters(const CKorvexPeriod* game, TTmID team) {
        std::vector<TRow> out;
        for (const CKorvexEvent* e = game->GetHeadEvent(); e && out.empty(); e = e->GetNextEvent()) {
            if (!e->IsStartingLineup()) continue;
            for (const CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment()) {
                if (TTmID(p->GetTMID()) != team) break;
                out.push_back(Rows(Format("SELECT NUMBER, FIRSTNAME, LASTNAME FROM ROSTERS WHERE PLRID = %lu",
                                          static_cast<unsigned long>(p->GetPlayer(CPlixSegment::kSlotIn))))[0]);
            }
        }
        return out;
    }

    CKorvexPbpDoc doc;
    std::string path;
};

// On both matches entered play by play, in both modes: a page per game,
// each linking every game; starters; every event's row with the score after
// it and the point it gave; the match and game summaries equal to a walk of
// the score.
TEST_F(PbpTest, PagesEqualAnIndependentWalkOfTheMatch) {
    for (unsigned long match : ids.playByPlay) {
        Open(match);
        const TTmID home(HomeOf(match)), visitor(VisitorOf(match));
        std::vector<const CKorvexPeriod*> games;
        for (const CKorvexPeriod* g = doc.GetCompetition()->GetHeadPeriod(); g; g = g->GetNextPeriod())
            games.push_back(g);
        ASSERT_GE(games.size(), 3u);
        for (int id : {200, 201}) {
            ASSERT_EQ(Print(id), 1) << (Messages().empty() ? "" : Messages()[0]);
            EXPECT_EQ(path, PagePath(id, 1, match));
            EXPECT_FALSE(fs::exists(PagePath(id, static_cast<int>(games.size()) + 1, match)));
            STally matchTally;
            for (size_t k = 0; k < games.size(); ++k) {
                const int game = static_cast<int>(k) + 1;
                const std::string page = PagePath(id, game, match);
                ASSERT_TRUE(ParsesCleanly(page)) << page;
                const CHtmlPage html = CHtmlPage::Load(page);
                std::vector<std::string> links;
                for (size_t g = 1; g <= games.size(); ++g)
                    links.push_back(fs::path(PagePath(id, static_cast<int>(g), match)).filename().string());
                EXPECT_EQ(html.Attributes("a", "href"), links) << page;
                const auto tables = html.Tables();
                static const char* const kOrdinal[] = {"1st", "2nd", "3rd", "4th", "5th"};
                EXPECT_EQ(tables.at(0).Cell(0, 0), Abbr(visitor) + " vs " + Abbr(home) + " (" + kOrdinal[k] + " Set)");

                // Starters.
                const auto vs = Starters(games[k], visitor), hs = Starters(games[k], home);
                ASSERT_EQ(vs.size(), 6u);
                ASSERT_EQ(hs.size(), 6u);
                const SHtmlTable& starters = tables.at(3);
                if (id == 200) {
                    auto names = [](const std::vector<TRow>& players) {
                        std::string s;
                        for (const TRow& p : players) s += (s.empty() ? "" : ", ") + p[1] + " " + p[2];
                        return s;
                    };
                    EXPECT_EQ(starters.rows, (std::vector<TRow>{{Abbr(visitor) + " Starters:", names(vs)},
                                                                {Abbr(home) + " Starters:", names(hs)}}));
                } else {
                    auto column = [](const std::vector<TRow>& players, bool numbers) {
                        std::string s;
                        for (const TRow& p : players) s += numbers ? p[0] : p[2] + ", " + p[1];
                        return s;
                    };
                    EXPECT_EQ(starters.rows, (std::vector<TRow>{{"Starters:", "", Abbr(visitor), "", Abbr(home)},
                                                                {"", column(vs, true), column(vs, false),
                                                                 column(hs, true), column(hs, false)}}));
                }

                // Every event.
                const SWalk walk = Walk(games[k], home);
                const SHtmlTable* events = EventsTable(tables);
                ASSERT_NE(events, nullptr);
                ASSERT_EQ(events->rows.size(), walk.after.size() + 1) << page;
                EXPECT_EQ(events->rows[0],
                          (TRow{"", "Set " + std::to_string(game), "Play by Play", Abbr(home), "", Abbr(visitor)}));
                size_t i = 1;
                for (const CKorvexEvent* e = games[k]->GetHeadEvent(); e; e = e->GetNextEvent(), ++i) {
                    const TRow& row = events->rows[i];
                    if (e->IsStartingLineup()) {
                        EXPECT_TRUE(row.empty());
                        continue;
                    }
                    ASSERT_GE(row.size(), 3u);
                    const int kind = e->GetEventType();
                    const auto [h, v] = walk.after[i - 1];
                    EXPECT_EQ(row[0], kind == eEventEndOfPeriod || kind == eEventEndOfComp ? std::string()
                                                                                           : Format("%d-%d", h, v))
                        << page << " event " << i;
                    if (kind == eEventRally) {
                        const TTmID winner = static_cast<const CPlixEvent*>(e)->GetRallyWinner();
                        ASSERT_EQ(row.size(), 6u);
                        const TRow points(row.end() - 3, row.end());
                        ASSERT_TRUE(winner.IsValid());  // every rally of these matches scores
                        const TRow expected =
                            winner == home ? TRow{std::to_string(h), "", ""} : TRow{"", "", std::to_string(v)};
                        EXPECT_EQ(points, expected);
                        if (id == 201) {
                            std::string plays;
                            for (const CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment())
                                plays += p->GetPlayText();
                            EXPECT_EQ(row[2], plays);
                        }
                    }
                }

                // Summaries: the match so far, and from game 2 on the game.
                matchTally.Add(walk.tally);
                const SHtmlTable& summary = tables.at(6);
                std::vector<TRow> lines = {{matchTally.Line("Match", Abbr(home), Abbr(visitor))}};
                if (game > 1) lines.push_back({walk.tally.Line("Set", Abbr(home), Abbr(visitor))});
                EXPECT_EQ(summary.rows, lines) << page;
            }
        }
        GKorvexActiveCompClient::CloseComp();
    }
}

}  // namespace

namespace {

// A match of the test's own on a generated match: the scorer's rallies, a
// time-out, the end of the game.
class PbpBuiltTest : public PbpTest {
protected:
    void SetUp() override {
        PbpTest::SetUp();
        match = ids.matches[6];
        ASSERT_EQ(GKorvexActiveCompClient::OpenComp(match), 1);
        GPlixRulesClient::GetRules().LoadRules(kSeason);
        GPlixRulesClient::RebuildRallyModeCache();  // every game in rally scoring
        home = TTmID(HomeOf(match));
        visitor = TTmID(VisitorOf(match));
        built.NewDocument(match);
        builder = std::make_unique<CPlixMatchBuilder>(*built.GetCompetition());
    }
    std::vector<TPlrID> Roster(TTmID team) {
        std::vector<TPlrID> out;
        for (auto& r : Rows(Format("SELECT PLRID FROM ROSTERS WHERE TMID = %lu AND NUMBER <> 'TM' ORDER BY PLRID "
                                   "LIMIT 6",
                                   team.GetValue())))
            out.push_back(TPlrID(std::stoul(r[0])));
        return out;
    }
    // A game of rallies won by the sides given ('H', 'V'; 'T' a home time-out).
    CPlixGame* AddGame(const std::string& points) {
        CPlixGame* game = builder->AddGame();
        CPlixMatchBuilder::AddStarters(game, home, true, Roster(home));
        CPlixMatchBuilder::AddStarters(game, visitor, false, Roster(visitor));
        for (char c : points) {
            if (c == 'T') {
                CPlixEvent* e = CPlixMatchBuilder::AddEvent(game, eEventTimeOut, home);
                CPlixMatchBuilder::AddPlay(e, MakePlixPlay(home, CPlixSegment::kHomeTimeOut, 0));
                continue;
            }
            const TTmID team = c == 'H' ? home : visitor;
            CPlixEvent* e = CPlixMatchBuilder::AddEvent(game, eEventRally, team);
            const auto players = Roster(team);
            EXPECT_EQ(
                CPlixMatchBuilder::AddPlay(e, MakePlixPlay(team, CPlixSegment::kServe, 0, {TPlrID(), players[1]})), 1);
            EXPECT_EQ(CPlixMatchBuilder::AddPlay(e, MakePlixPlay(team, CPlixSegment::kKill, 0, {TPlrID(), players[0]})),
                      1);
        }
        CPlixEvent* end = CPlixMatchBuilder::AddEvent(game, eEventEndOfPeriod, TTmID());
        CPlixMatchBuilder::AddPlay(end, MakePlixPlay(TTmID(), CPlixSegment::kEndOfGame, 0));
        game->RecomputeGIP();
        return game;
    }

    unsigned long match = 0;
    TTmID home, visitor;
    CKorvexPbpDoc built;
    std::unique_ptr<CPlixMatchBuilder> builder;
};

// A time-out right after the home team's tying point: the tie is the home
// team's, once. The first point gives the lead without a gain; after a tie
// the side that led before takes no gain by going ahead again.
TEST_F(PbpBuiltTest, ATieCountsOnceForTheSideThatScoredIt) {
    AddGame("VHTVHVVHHH");
    ASSERT_EQ(Print(200, &built), 1) << (Messages().empty() ? "" : Messages()[0]);
    const auto tables = CHtmlPage::Load(PagePath(200, 1, match)).Tables();
    const std::string h = home.GetAbbr(), v = visitor.GetAbbr();
    EXPECT_EQ(tables.at(6).rows, (std::vector<TRow>{{"Match: Ties 3, " + h + " 3, " + v + " 0; Gain Lead 1, " + h +
                                                     " 1, " + v + " 0; Largest Lead " + h + " 1, " + v + " 2"}}));
    const SHtmlTable* events = EventsTable(tables);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->rows.size(), 1u + 2 + 10 + 1);  // heading, starters, rallies and time-out, game over
}

// Game words, a sixth game without an ordinal, and a game without events
// or starters: its tables are left out.
TEST_F(PbpBuiltTest, WordsOfGamesAndGamesWithoutEvents) {
    SetShowSets(false);
    for (int g = 0; g < 5; ++g) AddGame("HV");
    builder->AddGame();  // a sixth game, empty
    ASSERT_EQ(Print(201, &built), 1) << (Messages().empty() ? "" : Messages()[0]);
    const CHtmlPage first = CHtmlPage::Load(PagePath(201, 1, match));
    EXPECT_EQ(first.Tables().at(0).Cell(0, 0), visitor.GetAbbr() + " vs " + home.GetAbbr() + " (1st Game)");
    EXPECT_NE(first.Text().find("Game 6"), std::string::npos);
    ASSERT_TRUE(ParsesCleanly(PagePath(201, 6, match)));
    const CHtmlPage sixth = CHtmlPage::Load(PagePath(201, 6, match));
    const auto tables = sixth.Tables();
    EXPECT_EQ(tables.at(0).Cell(0, 0), visitor.GetAbbr() + " vs " + home.GetAbbr());
    EXPECT_EQ(EventsTable(tables), nullptr);
    EXPECT_EQ(tables.at(3).rows, (std::vector<TRow>{{"Starters:", "", visitor.GetAbbr(), "", home.GetAbbr()}, {""}}));
    ASSERT_EQ(tables.at(4).rows.size(), 2u);  // the summary follows the starters
    EXPECT_EQ(tables.at(4).rows[0].at(0).rfind("Match:", 0), 0u);
    EXPECT_EQ(tables.at(4).rows[1].at(0).rfind("Game:", 0), 0u) << tables.at(4).rows[1].at(0);
}

// Nothing to print, or no way to print it: nothing is written, one message.
TEST_F(PbpBuiltTest, NoGameNoMatchOrAPageInTheWayWriteNothing) {
    EXPECT_EQ(Print(200, &built), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "Unable to Display Play by Play Report:\nError Creating Output File\nThe match has no "
              "game to print.");
    EXPECT_FALSE(fs::exists(PagePath(200, 1, match)));

    AddGame("HVH");
    AddGame("VVH");
    ASSERT_EQ(Print(200, &built), 1);
    const std::string before = CHtmlPage::Load(PagePath(200, 1, match)).Text();
    AddGame("HHH");
    fs::create_directories(PagePath(200, 3, match));  // a folder where game 3's page goes
    ui.messages.clear();
    EXPECT_EQ(Print(200, &built), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("is not a file"), std::string::npos) << Messages()[0];
    EXPECT_EQ(CHtmlPage::Load(PagePath(200, 1, match)).Text(), before);  // game 1 does not link game 3
    EXPECT_TRUE(fs::is_directory(PagePath(200, 3, match)));

    GKorvexActiveCompClient::CloseComp();
    ui.messages.clear();
    EXPECT_EQ(Print(201, &built), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("Unable to Display Play by Play Report:\n", 0), 0u) << Messages()[0];
}

}  // namespace
