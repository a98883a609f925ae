// A match keeps its figures through every file that carries it: played at
// the window under rally and under side-out scoring, exported through File
// > Export in each format that holds a match, imported through File >
// Import into a new season (with the other scoring in its rules) and into
// a copy of its own season, opened for entry and closed; then every stored
// value of the match and its box score page are those of the original.
// What a format cannot carry is named in the table below, each with the
// values it leaves out.

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Korvex/core/shell/KorvexSeasonCatalog.h"
#include "Korvex/gui/KorvexDlgTables.h"
#include "Platform/testkit/FileText.h"
#include "Volleyball/app/PlixDlgMatchFull.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/tests/ExchangeAtWindow.h"
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/app/tests/PbpViewSteps.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"

namespace round_trip {

// The stored values of a match (and what its open window shows), each
// under a name that holds in any season: teams by name, players by team,
// number and name, games by number.
using TValues = std::map<std::string, std::string>;

// What a format leaves out: the values (by name, as the original had them
// and as the import gave them; "(none)" for no value) it covers.
struct SNotCarried {
    std::string what;
    std::function<bool(const std::string& name, const std::string& was, const std::string& is)> covers;
};

bool Starts(const std::string& name, const std::string& prefix) { return name.rfind(prefix, 0) == 0; }
bool Ends(const std::string& name, const std::string& suffix) {
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}
const std::string kNone = "(none)";

// Values whose names start with one of the prefixes.
SNotCarried Named(const std::string& what, std::vector<std::string> prefixes) {
    return {what, [prefixes](const std::string& name, const std::string&, const std::string&) {
                for (const std::string& p : prefixes)
                    if (Starts(name, p)) return true;
                return false;
            }};
}

SNotCarried MatchColumns(const std::string& what, std::set<std::string> columns) {
    return {what, [columns](const std::string& name, const std::string&, const std::string&) {
                return Starts(name, "match.") && columns.count(name.substr(6)) > 0;
            }};
}

// A match file's play-by-play: the match file, and the games won that the
// play-by-play screen counts from its ended games.
SNotCarried PlayByPlay(const std::string& what) {
    return {what, [](const std::string& name, const std::string&, const std::string&) {
                return Starts(name, "file.") || (Starts(name, "shown.") && Ends(name, ".GW"));
            }};
}

// The play-by-play screen: a match imported as box-score totals opens on
// the box-score screen, which shows the games played only (and no
// empty columns of the games to come).
SNotCarried BoxScoreScreen() {
    return {"the play-by-play screen: the match opens on the box-score screen, which leaves out the games not played",
            [](const std::string& name, const std::string& was, const std::string& is) {
                return Starts(name, "shown.") && was.empty() && is == kNone;
            }};
}

// The team players' rows of a match imported as finished box-score totals:
// each team player is given the match's games (and the box score its line),
// in the rows named from each prefix on.
SNotCarried TeamPlayersGivenTheGames(const std::vector<std::string>& prefixes) {
    std::vector<std::string> names = {"box.0.TM|TEAM,"};
    for (const std::string& p : prefixes)
        for (const char* team : {"Harbor City", "Ridgeview"}) names.push_back(p + team + " #TM TEAM.");
    return Named(
        "the team players' rows: the import gives each team player the match's games (and the box score "
        "its line)",
        names);
}

// Cells of the box score's rows, by their place in the row.
SNotCarried BoxScoreCells(const std::string& what, std::set<size_t> cells) {
    return {what, [cells](const std::string& name, const std::string& was, const std::string& is) {
                if (!Starts(name, "box.")) return false;
                auto split = [](const std::string& row) {
                    std::vector<std::string> out;
                    for (size_t at = 0, bar; (bar = row.find(" | ", at)) != std::string::npos; at = bar + 3)
                        out.push_back(row.substr(at, bar - at));
                    return out;
                };
                std::vector<std::string> a = split(was), b = split(is);
                if (a.size() != b.size()) return false;
                for (size_t c : cells)
                    if (c < a.size()) a[c] = b[c];
                return a == b;
            }};
}

struct SFormat {
    const char* name;
    const char* fileName;
    bool playByPlay;  // the file carries the match file
    std::vector<SNotCarried> notCarried;
};

// Every format of the export list that holds a match (MaxPreps holds one
// team's totals and is never read back), and what each leaves out.
const std::vector<SFormat>& Formats() {
    static const std::vector<SFormat> formats = {
        {"Korvex Pbp", "match.pbx", true, {}},
        {"Korvex",
         "match.txt",
         false,
         {PlayByPlay("the play-by-play: no match file comes with the text"),
          MatchColumns("the entry mode: without its play-by-play the match comes in as a box score by game",
                       {"ENTRYMODE"}),
          BoxScoreScreen()}},
        {"KX XML",
         "match.xml",
         false,
         {PlayByPlay("the play-by-play"),
          Named("each player's statistics game by game: a game file holds the match's sums (compared instead)",
                {"stats.Harbor City", "stats.Ridgeview"}),
          {"whether a player was on court (INGAME), which a game file does not hold",
           [](const std::string& name, const std::string&, const std::string&) { return Ends(name, ".INGAME"); }},
          TeamPlayersGivenTheGames({"stats.sum."}),
          Named("the games' attack totals: the file's attack by game (the players' figures) comes back as them",
                {"PERIODTOTALS."}),
          MatchColumns("the match's texts a game file leaves empty (blank or missing either way)",
                       {"CITY", "STATE", "ENDTIME", "NOTES", "OC", "OE", "OFT"}),
          MatchColumns("the match's status, entry mode and kind: a game file is a finished match of box-score "
                       "totals",
                       {"STATUS", "ENTRYMODE", "COMPTYPEID"}),
          BoxScoreScreen()}},
        {"Sample Layout",
         "match.dat",
         false,
         {PlayByPlay("the play-by-play"),
          {"the statistics outside the layout's fourteen columns",
           [](const std::string& name, const std::string&, const std::string&) {
               static const std::set<std::string> kept = {"PLAYED", "STARTED", "K",  "E",   "OA", "ASSIST", "SA",
                                                          "SE",     "REC",     "RE", "DIG", "BS", "BA",     "BE"};
               return Starts(name, "stats.") && kept.count(name.substr(name.rfind('.') + 1)) == 0;
           }},
          {"a game a player has no row of: the layout gives every player each game, zeros where none",
           [](const std::string& name, const std::string& was, const std::string& is) {
               return Starts(name, "stats.") && was == kNone && is == "0";
           }},
          MatchColumns("the match's status, entry mode, kind, referees, records, end time and notes; a blank "
                       "arena (the game count is the games with a score)",
                       {"STATUS", "ENTRYMODE", "COMPTYPEID", "REFEREE1", "REFEREE2", "HOMERECORD", "VISITORRECORD",
                        "ENDTIME", "NOTES", "ARENA"}),
          TeamPlayersGivenTheGames({"stats.sum.", "stats."}),
          BoxScoreCells("the box score's serving attempts and percentage, which count the serves in play (SO, "
                        "outside the layout)",
                        {12, 13}),
          BoxScoreScreen()}},
    };
    return formats;
}

// The program on the sample season, with a second season made before it
// started; each team of a file is added as new, and a match the season
// holds already is imported again.
class MatchAtWindow : public ExchangeAtWindow {
protected:
    // Whether the sample season plays rally scoring (college rules); the
    // second season plays the other scoring.
    virtual bool Rally() const { return true; }

    void BeforeStart() override {
        ASSERT_EQ(CKorvexSeasonCatalog::CreateSeason(kNewSeason), 1);
        ASSERT_EQ(SetCollegeRules(Rally() ? kSeason : kNewSeason), 1);
        GKorvexSeasonDBClient::CloseSeason();
    }
    void SetUp() override {
        ExchangeAtWindow::SetUp();
        if (HasFatalFailure()) return;
        dialogs->answer = [](QMessageBox* box) -> QAbstractButton* {
            return Starts(box->text().toStdString(), "The season already has this match")
                       ? box->button(QMessageBox::Yes)
                       : nullptr;
        };
    }

    // The sample match opened, both lineups typed, the home team to serve.
    void StartTheMatch() {
        OpenMatch(ids.compId);
        if (HasFatalFailure()) return;
        std::string lineups;
        for (unsigned long team : {ids.homeTeam, ids.visitorTeam}) {
            const std::vector<unsigned long> roster = SampleSeasonRoster(team);
            for (size_t i = 0; i < 6; ++i) lineups += Shirt(TPlrID(roster[i])) + "\t";
            if (team == ids.homeTeam) lineups += "X";
        }
        FrameKey(Qt::Key_F2);
        Press(lineups);
        View()->GetTeamButton(true).click();
        QTest::mouseClick(&View()->GetPanel().GetOffensiveField(), Qt::LeftButton);
    }

    // The sample match played at the window: two games with a time-out and
    // a substitution, the match left in progress.
    void PlayTheMatch() {
        StartTheMatch();
        if (HasFatalFailure()) return;
        Rallies("AKXKEBDAKKXAD");
        if (HasFatalFailure()) return;
        // A time-out, and a player of the serving team coming in.
        TimeOutAndBenchPlayerIn();
        if (HasFailure()) return;
        Rallies("KEAXBKDK");
        if (HasFatalFailure()) return;
        Menu(ID_GAME_START_NEXT_GAME);
        Menu(ID_GAME_PREVIOUS_STARTERS);
        View()->GetTeamButton(false).click();
        QTest::mouseClick(&View()->GetPanel().GetOffensiveField(), Qt::LeftButton);
        Rallies("KAXDKEBK");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Told().empty()) << Told().front();
    }

    // ---- What a match is.
    TValues Stored(unsigned long compId) {
        TValues out;
        CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
        auto text = [](CKorvexStatement& st, int c) {
            return st.ColumnIsNull(c) ? std::string("NULL") : st.ColumnText(c);
        };
        auto teamName = [&](int64_t team) { return TTmID(static_cast<unsigned long>(team)).GetName(); };
        auto playerName = [&](int64_t player) {
            CKorvexStatement st(db,
                                "SELECT t.LOCATION, r.NUMBER, r.LASTNAME FROM ROSTERS r JOIN TEAMS t ON t.TMID = "
                                "r.TMID WHERE r.PLRID = ?");
            st.Bind(1, player);
            return st.Step() ? st.ColumnText(0) + " #" + st.ColumnText(1) + " " + st.ColumnText(2) : "?";
        };
        {
            CKorvexStatement st(db, "SELECT * FROM COMPETITIONS WHERE COMPID = ?");
            st.Bind(1, static_cast<int64_t>(compId));
            EXPECT_TRUE(st.Step()) << compId;
            for (int c = 0; c < st.ColumnCount(); ++c) {
                const std::string column = st.ColumnName(c);
                if (column == "COMPID") continue;
                out["match." + column] =
                    column == "H_TMID" || column == "V_TMID" ? teamName(st.ColumnInt(c)) : text(st, c);
            }
        }
        // A row of the games' tables by its team or player and its game;
        // a player's sums over the games besides.
        struct SGames {
            const char* table;
            const char* prefix;
            const char* owner;
        };
        for (const SGames& g : {SGames{"PERIODS", "PERIODS.", "TMID"}, SGames{"PERIODTOTALS", "PERIODTOTALS.", "TMID"},
                                SGames{"SEASON", "stats.", "PLRID"}}) {
            const bool player = std::string(g.owner) == "PLRID";
            CKorvexStatement st(db, std::string("SELECT * FROM ") + g.table + " WHERE COMPID = ?");
            st.Bind(1, static_cast<int64_t>(compId));
            while (st.Step()) {
                std::string owner, game;
                for (int c = 0; c < st.ColumnCount(); ++c) {
                    if (st.ColumnName(c) == g.owner)
                        owner = player ? playerName(st.ColumnInt(c)) : teamName(st.ColumnInt(c));
                    if (st.ColumnName(c) == "PERIODNUM") game = text(st, c);
                }
                for (int c = 0; c < st.ColumnCount(); ++c) {
                    const std::string column = st.ColumnName(c);
                    if (column == "COMPID" || column == g.owner || column == "PERIODNUM") continue;
                    out[g.prefix + owner + ".game " + game + "." + column] = text(st, c);
                    if (!player || st.ColumnIsNull(c)) continue;
                    std::string& sum = out["stats.sum." + owner + "." + column];
                    sum = std::to_string((sum.empty() ? 0 : std::stoll(sum)) + st.ColumnInt(c));
                }
            }
        }
        // Whether the match has its match file.
        const std::string path =
            GKorvexNameGenerator::GetPbpFilePath(GKorvexSeasonDBClient::GetOpenSeasonName(), compId);
        out["file.exists"] = std::filesystem::exists(path) ? "yes" : "no";
        return out;
    }

    // The line score the open match's window shows.
    TValues Shown() {
        TValues out;
        CKorvexLineScoreListCtrl* shown = nullptr;
        for (auto* l : Frame().findChildren<CKorvexLineScoreListCtrl*>())
            if (l->isVisible()) shown = l;
        if (!shown) {
            ADD_FAILURE() << "no line score shown";
            return out;
        }
        CKorvexLineScoreListCtrl& ls = *shown;
        for (int row : {CKorvexLineScoreListCtrl::kVisitorRow, CKorvexLineScoreListCtrl::kHomeRow})
            for (int col = 1; col < ls.GetColumnCount(); ++col) {
                const QTableWidgetItem* heading = ls.horizontalHeaderItem(col);
                out["shown." + ls.GetItemText(row, 0) + "." + (heading ? heading->text().toStdString() : "")] =
                    ls.GetItemText(row, col);
            }
        return out;
    }

    // The match's detailed box score, printed through File > Print Season:
    // each row of its tables by its first two cells.
    TValues BoxScore(unsigned long compId) {
        const std::string season = GKorvexSeasonDBClient::GetOpenSeasonName();
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                            "SELECT H_TMID, V_TMID FROM COMPETITIONS WHERE COMPID = ?");
        st.Bind(1, static_cast<int64_t>(compId));
        EXPECT_TRUE(st.Step());
        const std::vector<unsigned long> teams = {static_cast<unsigned long>(st.ColumnInt(0)),
                                                  static_cast<unsigned long>(st.ColumnInt(1))};
        const figure_places::TPages pages =
            figure_places::PrintSeason([this] { Frame().GetCommandAction(ID_FILE_PRINT_SEASON)->trigger(); }, season,
                                       compId, teams, {kReportBoxScoreDetailed});
        TValues out;
        const std::vector<SHtmlTable> tables = figure_places::PageOf(pages, kReportBoxScoreDetailed, 0).Tables();
        for (size_t t = 0; t < tables.size(); ++t)
            for (const auto& row : tables[t].rows) {
                std::string name = "box." + std::to_string(t) + "." + (row.empty() ? "" : row[0]) + "|" +
                                   (row.size() > 1 ? row[1] : "");
                for (int n = 2; out.count(name); ++n) name = name.substr(0, name.rfind('#')) + "#" + std::to_string(n);
                std::string cells;
                for (const std::string& c : row) cells += c + " | ";
                out[name] = cells;
            }
        return out;
    }

    // Every value of the original the imported match must have, but what
    // the format cannot carry; what it left out is added to `used`.
    static void ExpectSame(const TValues& original, const TValues& imported, const SFormat& format,
                           const std::string& where, std::set<std::string>& used) {
        std::set<std::string> names;
        for (const auto& [name, value] : original) names.insert(name);
        for (const auto& [name, value] : imported) names.insert(name);
        for (const std::string& name : names) {
            const auto a = original.find(name), b = imported.find(name);
            const std::string was = a == original.end() ? kNone : a->second;
            const std::string is = b == imported.end() ? kNone : b->second;
            if (was == is) continue;
            bool left = false;
            for (const SNotCarried& n : format.notCarried)
                if (n.covers(name, was, is)) {
                    left = true;
                    used.insert(n.what);
                }
            if (!left)
                ADD_FAILURE() << format.name << " into " << where << ": " << name << " is " << is << ", was " << was;
        }
    }

    static constexpr const char* kNewSeason = "Away Games";
    static constexpr const char* kCopy = "Sample Copy";
};

class RoundTrip : public MatchAtWindow, public ::testing::WithParamInterface<bool> {
protected:
    bool Rally() const override { return GetParam(); }
};

TEST_P(RoundTrip, EveryFormatKeepsTheMatchsValuesAndItsBoxScore) {
    PlayTheMatch();
    if (HasFatalFailure()) return;
    const TValues shown = Shown();
    Menu(ID_FILE_CLOSE_MATCH);
    TValues original = Stored(ids.compId);
    const TValues box = BoxScore(ids.compId);
    original.insert(box.begin(), box.end());
    original.insert(shown.begin(), shown.end());
    // Side-out scoring and rally scoring read these plays differently.
    ASSERT_NE(original.at("PERIODS.Harbor City.game 1.SCORE"), "0");
    ASSERT_NE(original.at("PERIODS.Ridgeview.game 1.SCORE"), "0");
    for (const SFormat& format : Formats()) {
        SCOPED_TRACE(format.name);
        Export(format.name, dir.File(format.fileName));
    }
    ASSERT_TRUE(Told().empty()) << Told().front();

    // The season's copy holds the match already, with its teams and players.
    ChooseSeason(kNewSeason);
    const std::filesystem::path seasons = dir.Path() / "data" / "seasons";
    std::filesystem::copy(seasons / kSeason, seasons / kCopy, std::filesystem::copy_options::recursive);
    // What each format was found to leave out.
    std::map<std::string, std::set<std::string>> used;
    for (const char* target : {kNewSeason, kCopy}) {
        ChooseSeason(target);
        for (const SFormat& format : Formats()) {
            SCOPED_TRACE(std::string(format.name) + " into " + target);
            Told().clear();
            const unsigned long match = Import(format.name, dir.File(format.fileName));
            ASSERT_NE(match, 0u) << (Told().empty() ? "" : Told().back());
            // Asked only what the user must settle: new teams, and (first)
            // whether to import the match the copy holds already.
            for (const std::string& text : Told())
                EXPECT_TRUE(Starts(text, "This team of the file is not in the season") ||
                            Starts(text, "The season already has this match"))
                    << text;
            if (target == std::string(kCopy)) {
                EXPECT_TRUE(!Told().empty() && Starts(Told().front(), "The season already has this match"));
            }
            Told().clear();
            OpenMatch(match);
            if (HasFatalFailure()) return;
            // Opened as it was saved: nothing rebuilt, nothing said.
            EXPECT_TRUE(Told().empty()) << Told().front();
            const TValues imported = Shown();
            if (format.playByPlay) {
                // The plays give the statistics the file brought: working
                // them out again changes nothing, and asks nothing.
                const TValues before = Stored(match);
                Menu(ID_EDIT_REBUILD_STATS);
                EXPECT_TRUE(Told().empty()) << Told().front();
                EXPECT_EQ(Stored(match), before);
            }
            Menu(ID_FILE_CLOSE_MATCH);
            EXPECT_TRUE(Told().empty()) << Told().front();
            TValues all = Stored(match);
            all.insert(imported.begin(), imported.end());
            const TValues page = BoxScore(match);
            all.insert(page.begin(), page.end());
            ExpectSame(original, all, format, target, used[format.name]);
        }
    }
    // Each thing listed as left out was left out: the lists say what the
    // formats do.
    for (const SFormat& format : Formats())
        for (const SNotCarried& n : format.notCarried)
            EXPECT_EQ(used[format.name].count(n.what), 1u) << format.name << " carries " << n.what;
}

INSTANTIATE_TEST_SUITE_P(Scoring, RoundTrip, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Rally" : "SideOut"; });

}  // namespace round_trip

namespace round_trip {

// A packed file whose scores its plays do not give under either scoring
// (another program kept other scores): the import says so and keeps the
// file's, opening the match changes nothing, and Rebuild Stats asks before
// it changes a score, No by default.
TEST_F(MatchAtWindow, ScoresThePlaysCannotGiveAreKeptAndARebuildAsksFirst) {
    StartTheMatch();
    if (HasFatalFailure()) return;
    // Rally scoring: 3-1 to the home team; side-out scoring would give 2-0.
    Rallies("AAKE");
    Menu(ID_FILE_CLOSE_MATCH);
    CKorvexStatement(*GKorvexSeasonDBClient::GetDatabase(),
                     "UPDATE PERIODS SET SCORE = 9 WHERE COMPID = " + std::to_string(ids.compId) +
                         " AND TMID = " + std::to_string(ids.homeTeam))
        .Run();
    const SFormat& packed = Formats().front();
    Export(packed.name, dir.File(packed.fileName));
    ChooseSeason(kNewSeason);
    Told().clear();
    const unsigned long match = Import(packed.name, dir.File(packed.fileName));
    ASSERT_NE(match, 0u);
    ASSERT_EQ(Told().size(), 3u);  // the two new teams, then what was kept
    EXPECT_EQ(Told()[2],
              "The play-by-play of the imported match does not give the score of game 1 (Ridgeview 1, Harbor City 9) "
              "under either scoring (rally or side-out). The match keeps the scores and statistics of the file; "
              "Rebuild Stats asks before it works them out again from the play-by-play.");
    const std::string home =
        std::to_string(Scalar("SELECT H_TMID FROM COMPETITIONS WHERE COMPID = " + std::to_string(match)));
    const std::string score =
        "SELECT SCORE FROM PERIODS WHERE COMPID = " + std::to_string(match) + " AND TMID = " + home;
    EXPECT_EQ(Scalar(score), 9);

    Told().clear();
    OpenMatch(match);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Told().empty()) << Told().front();
    EXPECT_EQ(Scalar(score), 9);
    const std::string question =
        "Rebuilding the statistics from the play-by-play changes the score of a game that the season holds (the plays "
        "read under this season's rules give another score):\n- game 1: Ridgeview 0, Harbor City 2 in place of "
        "Ridgeview 1, Harbor City 9\n\nRebuild the statistics anyway?";
    Menu(ID_EDIT_REBUILD_STATS);  // No, the default
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told()[0], question);
    EXPECT_EQ(Scalar(score), 9);
    dialogs->answer = [](QMessageBox* box) { return box->button(QMessageBox::Yes); };
    Menu(ID_EDIT_REBUILD_STATS);
    ASSERT_EQ(Told().size(), 2u);
    EXPECT_EQ(Told()[1], question);
    EXPECT_EQ(Scalar(score), 2);
    Menu(ID_FILE_CLOSE_MATCH);
}

}  // namespace round_trip

namespace round_trip {

// A match scored play by play comes through the competition text with its
// figures but without its play-by-play: it opens on the box-score screen
// with every game's score and figures, which stay as they came. (It opened
// on the play-by-play screen as a match not yet entered, and the first
// rally typed there wrote game 1's score over and counted the starters of
// game 1 twice.)
TEST_F(MatchAtWindow, APlayByPlayMatchFromTheTextOpensOnItsBoxScore) {
    PlayTheMatch();
    if (HasFatalFailure()) return;
    Menu(ID_FILE_CLOSE_MATCH);
    const SFormat& text = Formats()[1];
    ASSERT_EQ(std::string(text.name), "Korvex");
    Export(text.name, dir.File(text.fileName));
    const TValues original = Stored(ids.compId);
    ChooseSeason(kNewSeason);
    const unsigned long match = Import(text.name, dir.File(text.fileName));
    ASSERT_NE(match, 0u) << (Told().empty() ? "" : Told().back());
    const TValues imported = Stored(match);
    Told().clear();
    OpenMatch(match);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Told().empty()) << Told().front();
    EXPECT_EQ(View(), nullptr) << "the play-by-play screen, with no play";
    EXPECT_NE(dynamic_cast<CPlixViewBox*>(Frame().GetView()), nullptr);
    const TValues shown = Shown();
    for (const char* game : {"1", "2"})
        for (const std::string& team : {std::string("Harbor City"), std::string("Ridgeview")}) {
            const std::string abbrev =
                TTmID(static_cast<unsigned long>(Scalar("SELECT TMID FROM TEAMS WHERE LOCATION = '" + team + "'")))
                    .GetAbbr();
            EXPECT_EQ(shown.at("shown." + abbrev + "." + game),
                      original.at("PERIODS." + team + ".game " + game + ".SCORE"))
                << team << " game " << game;
        }
    Menu(ID_FILE_CLOSE_MATCH);
    EXPECT_EQ(Stored(match), imported);
    EXPECT_EQ(imported.at("match.ENTRYMODE"), "1");
}

// A match with figures deleted from Configure > Matches and Games leaves
// nothing behind in the season's reports: they print as they did before the
// match came in. Imported back from the file it was exported to, the reports
// print as they did with it. Either match goes: the one played at the window
// or the one of box-score figures.
class DeletedMatch : public MatchAtWindow, public ::testing::WithParamInterface<bool> {
protected:
    bool PlayByPlayDeleted() const { return GetParam(); }
    static constexpr const char* kConference = "Alder League";

    // The season reports of every team over every match, printed through
    // File > Print Season.
    figure_places::TPages Reports() {
        return figure_places::PrintSeason(
            [this] { Menu(ID_FILE_PRINT_SEASON); }, kNewSeason, Ids("SELECT COMPID FROM COMPETITIONS"),
            Ids("SELECT TMID FROM TEAMS ORDER BY TMID"),
            {kReportSeasonBox, kReportSeasonResults, kReportTeamStatistics, kReportCategoryLeaders, kReportTeamHigh,
             kReportPlayerHigh, kReportConfStandings, kReportConfTeamStats, kReportConfIndividualHigh},
            kConference);
    }
    std::vector<unsigned long> Ids(const std::string& sql) {
        std::vector<unsigned long> out;
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(), sql);
        while (st.Step()) out.push_back(static_cast<unsigned long>(st.ColumnInt(0)));
        return out;
    }
    static void ExpectSamePages(const figure_places::TPages& expected, const figure_places::TPages& printed,
                                const std::string& what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(printed.size(), expected.size());
        for (const auto& [key, page] : expected) {
            const auto other = printed.find(key);
            ASSERT_NE(other, printed.end()) << "report " << key.first << " of team " << key.second;
            EXPECT_EQ(other->second.Text(), page.Text()) << "report " << key.first << " of team " << key.second;
        }
    }
    // The match chosen in Configure > Matches and Games and deleted, the
    // question answered Yes.
    void DeleteAtDialog(const std::string& listed) {
        bool deleted = false;
        WhenShown<CPlixDlgMatchFull>([&](CPlixDlgMatchFull* dlg) {
            dlg->m_matchSelect->setCurrentIndex(dlg->m_matchSelect->findText(QString::fromStdString(listed)));
            if (dlg->GetSelectedMatch() != 0 && dlg->m_delete->isEnabled()) {
                QTest::mouseClick(dlg->m_delete, Qt::LeftButton);
                deleted = dlg->m_matchSelect->findText(QString::fromStdString(listed)) < 0;
            }
            QTest::mouseClick(dlg->m_close, Qt::LeftButton);
        });
        Menu(ID_CONFIG_MATCHES);
        ASSERT_TRUE(deleted) << listed << (Told().empty() ? "" : " / " + Told().back());
    }
};

TEST_P(DeletedMatch, TheReportsPrintAsBeforeItCameAndAsWithItOnceImportedBack) {
    dialogs->answer = [](QMessageBox* box) -> QAbstractButton* {
        const std::string text = box->text().toStdString();
        return Starts(text, "Delete the match ") || Starts(text, "The season already has this match")
                   ? box->button(QMessageBox::Yes)
                   : nullptr;
    };
    // The box score names three players a team: the match played names more.
    dialogs->playerChoice = "Add as New Player";
    PlayTheMatch();
    if (HasFatalFailure()) return;
    Menu(ID_FILE_CLOSE_MATCH);
    const std::string pbp = dir.File("match.pbx"), box = dir.File("box.dat");
    Export("Korvex Pbp", pbp);
    BoxScoreMatch(1, "2026-10-22");
    const std::string boxListed = "2026-10-22  Ridgeview at Harbor City";
    dialogs->items = {{"File format", "Sample Layout"}, {"Match", boxListed}};
    dialogs->file = box;
    Menu(ID_FILE_EXPORT);
    ASSERT_TRUE(std::filesystem::exists(box));

    // The match kept is imported first; it brings the teams.
    ChooseSeason(kNewSeason);
    const auto [keptFormat, kept] =
        PlayByPlayDeleted() ? std::pair("Sample Layout", box) : std::pair("Korvex Pbp", pbp);
    const auto [goneFormat, gone] =
        PlayByPlayDeleted() ? std::pair("Korvex Pbp", pbp) : std::pair("Sample Layout", box);
    const std::string goneListed = PlayByPlayDeleted() ? "2026-09-05  Ridgeview at Harbor City" : boxListed;
    ASSERT_NE(Import(keptFormat, kept), 0u) << (Told().empty() ? "" : Told().back());
    const std::vector<unsigned long> teams = Ids("SELECT TMID FROM TEAMS ORDER BY TMID");
    ASSERT_EQ(teams.size(), 2u);
    ASSERT_TRUE(figure_places::NewConference([this] { Menu(ID_CONFIG_CONFERENCES); }, kConference, "AL", teams));
    const figure_places::TPages before = Reports();
    ASSERT_NE(Import(goneFormat, gone), 0u) << (Told().empty() ? "" : Told().back());
    const figure_places::TPages with = Reports();
    ASSERT_NE(with.at({kReportSeasonBox, teams[0]}).Text(), before.at({kReportSeasonBox, teams[0]}).Text());
    ASSERT_NE(with.at({kReportConfStandings, 0}).Text(), before.at({kReportConfStandings, 0}).Text());

    DeleteAtDialog(goneListed);
    if (HasFatalFailure()) return;
    ExpectSamePages(before, Reports(), "deleted");
    // The season no longer has the match: nothing asks about it.
    Told().clear();
    ASSERT_NE(Import(goneFormat, gone), 0u) << (Told().empty() ? "" : Told().back());
    EXPECT_TRUE(Told().empty()) << Told().front();
    ExpectSamePages(with, Reports(), "imported back");
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeletedMatch, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "PlayByPlay" : "BoxScore"; });

}  // namespace round_trip

namespace round_trip {

// The match's less common events as the play-by-play list shows them, game
// by game: each play's line (which names the side and the player) and its
// commentary.
std::vector<std::string> ListedPlays(CPlixViewPbp& view) {
    std::vector<std::string> out;
    int game = 1;
    for (CKorvexPeriod* g = view.GetDocument()->GetCompetition()->GetHeadPeriod(); g; g = g->GetNextPeriod(), ++game)
        for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent())
            for (CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment()) {
                const QModelIndex row = view.GetTree().FindItem(p);
                out.push_back("game " + std::to_string(game) + ": " +
                              (row.isValid() ? row.data().toString().trimmed().toStdString() : "(not listed)") + " [" +
                              p->GetCommentary() + "]");
            }
    return out;
}

// A match with a time-out changed to the other side, a substitution, cards
// to a player and to the coach of the side receiving changed to red, a
// commentary beyond ASCII, a replayed rally and a game switched to the other
// scoring and back, exported in every format and imported into a new season
// that scores the other way: the figures, scores and box score come back
// wherever the format holds them; the packed file's play-by-play (another
// program's 8-bit commentary in it) lists each event with its side, player
// and commentary as typed, gives the same figures when worked out again, and
// goes on in the scoring it was played in.
TEST_P(RoundTrip, TheRareEventsComeBackWithTheirSidesPlayersAndCommentary) {
    StartTheMatch();
    if (HasFatalFailure()) return;
    const TTmID home(ids.homeTeam), visitor(ids.visitorTeam);
    auto ctrlL = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };
    auto esc = [this] { QTest::keyClick(&View()->GetPanel(), Qt::Key_Escape); };
    // A time-out typed for the home side while it serves, changed with
    // Ctrl+L to the visitors (T), who took it.
    FrameKey(Qt::Key_F6);
    Press("\n");
    ctrlL();
    Press("T\n");
    esc();
    // The visitors' second time-out, and a home substitute coming in.
    const SBenchSub sub = TimeOutAndBenchPlayerIn();
    if (HasFailure()) return;
    Rallies("AK");  // the home ace, then the visitors' kill: the visitors serve
    if (HasFatalFailure()) return;
    // A yellow card to a home player and one to the home coach (the side
    // receiving, X), each changed to red.
    const TPlrID carded = OnCourt(false, 4);
    for (const std::string& to : {Shirt(carded) + "YP\n", std::string("YC\n")}) {
        Press("X");
        FrameKey(Qt::Key_F3);
        Press(to);
        esc();
        ctrlL();
        Press("R\n");
        esc();
    }
    ASSERT_EQ(View()->GetPanel().GetEntryState(), ePlixEntryServe);
    ASSERT_EQ(ServeMarkOf(*View()), visitor);
    // A rally replayed after a dig: it counts for nobody.
    Press("\t" + Shirt(OnCourt(false, 2)) + "\n" + Shirt(OnCourt(false, 3)) + "\t" + Shirt(OnCourt(true, 5)) + "\n");
    FrameKey(Qt::Key_F9);
    Press("\n");
    Rallies("EA");
    if (HasFatalFailure()) return;
    Menu(ID_GAME_RALLY_SCORE);  // the other scoring
    Rallies("EKAE");
    Menu(ID_GAME_RALLY_SCORE);  // the season's again
    Rallies("KAX");
    if (HasFatalFailure()) return;
    Menu(ID_GAME_START_NEXT_GAME);
    Menu(ID_GAME_PREVIOUS_STARTERS);
    View()->GetTeamButton(false).click();
    QTest::mouseClick(&View()->GetPanel().GetOffensiveField(), Qt::LeftButton);
    Rallies("KAE");
    if (HasFatalFailure()) return;
    // Commentary with letters beyond ASCII on game 1's time-out changed, the
    // substitution and the card.
    const std::string said =
        "Kaptan \xC5\x9F\xC3\xB6yle dedi: \xE2\x82\xAC"
        "5 \xF0\x9F\x8F\x90";
    dialogs->items = {{"Add Commentary to Play", said}};
    std::vector<CKorvexSegment*> commented;
    for (CKorvexEvent* e = NthGame(*View(), 1)->GetHeadEvent(); e; e = e->GetNextEvent())
        if ((e->GetEventType() == eEventTimeOut && commented.empty()) || e->GetEventType() == eEventSubs ||
            e->GetEventType() == eEventCard)
            commented.push_back(e->GetTailSegment());
    ASSERT_EQ(commented.size(), 3u);
    for (CKorvexSegment* play : commented) {
        ClickListRow(*View(), play);
        Menu(ID_EDIT_COMMENTARY);
        esc();
    }
    // And one in ASCII on game 2's last play, which the packed file below
    // carries as another program writes it, in its 8-bit code page.
    dialogs->items = {{"Add Commentary to Play", "cafe for 5E"}};
    ClickListRow(*View(), NthGame(*View(), 2)->GetTailEvent()->GetTailSegment());
    Menu(ID_EDIT_COMMENTARY);
    esc();
    ASSERT_TRUE(Told().empty()) << Told().front();

    // The events as the rules and the scorer have them.
    auto named = [](TPlrID p) { return "#" + p.GetTrimmedJerseyNumber() + " " + p.GetLastName(); };
    const std::vector<std::string> listed = ListedPlays(*View());
    auto has = [&](const std::string& line) {
        return std::find(listed.begin(), listed.end(), "game 1: " + line) != listed.end();
    };
    EXPECT_TRUE(has("Time Out Taken By " + visitor.GetAbbr() + " " + said + " [" + said + "]"));
    EXPECT_TRUE(has("Time Out Taken By " + visitor.GetAbbr() + " []"));
    EXPECT_TRUE(has(named(sub.in) + " in for " + named(sub.out) + " " + said + " [" + said + "]"));
    EXPECT_TRUE(has("Red Card Received By " + named(carded) + " (" + home.GetAbbr() + ") []"));
    EXPECT_TRUE(has("Red Card Received By " + home.GetAbbr() + " Coach [" + said + "]"));
    Menu(ID_FILE_CLOSE_MATCH);
    TValues original = Stored(ids.compId);
    const TValues box = BoxScore(ids.compId);
    original.insert(box.begin(), box.end());
    // Game 1 by the rules, home first, the replay nobody's; by side out a
    // point only to the side serving. Rally scoring, side out, rally: 1-0,
    // 1-1, 2-1, 3-1; 4-1; 5-1, 6-1, 7-1. Side out, rally, side out: 1-0,
    // 2-0; 2-1, 3-1, 4-1, 4-2; 5-2, 6-2.
    EXPECT_EQ(original.at("PERIODS.Harbor City.game 1.SCORE") + "-" + original.at("PERIODS.Ridgeview.game 1.SCORE"),
              Rally() ? "7-1" : "6-2");
    for (const SFormat& format : Formats()) Export(format.name, dir.File(format.fileName));
    ASSERT_TRUE(Told().empty()) << Told().front();
    // The packed file as another program writes it: game 2's commentary in
    // Windows-1252 ("caf\xE9 for 5\x80", the same length).
    const std::string packed = dir.File(Formats().front().fileName);
    std::string bytes = ReadFileText(packed);
    const std::string ours = std::string("\x0B") + "cafe for 5E", theirs = std::string("\x0B") + "caf\xE9 for 5\x80";
    const size_t at = bytes.rfind(ours);
    ASSERT_NE(at, std::string::npos);
    WriteFileText(packed, bytes.replace(at, ours.size(), theirs));
    // What the packed file's play-by-play lists in the new season: the
    // plays as typed, game 2's commentary in its letters, and each game
    // opened by the switch to the scoring it was played in (the season
    // scores the other way), after its lineups.
    std::vector<std::string> expected;
    for (size_t i = 0; i < listed.size(); ++i) {
        std::string line = listed[i];
        for (size_t c; (c = line.find("cafe for 5E")) != std::string::npos;)
            line.replace(c, 11, "caf\xC3\xA9 for 5\xE2\x82\xAC");
        expected.push_back(line);
        const bool lineupEnds =
            line.find(" starting at position ") != std::string::npos &&
            (i + 1 == listed.size() || listed[i + 1].find(" starting at position ") == std::string::npos);
        if (lineupEnds)
            expected.push_back(line.substr(0, line.find(':')) + (Rally() ? ": Start" : ": End") + " Rally Scoring []");
    }

    ChooseSeason(kNewSeason);
    std::set<std::string> used;
    for (const SFormat& format : Formats()) {
        SCOPED_TRACE(format.name);
        Told().clear();
        const unsigned long match = Import(format.name, dir.File(format.fileName));
        ASSERT_NE(match, 0u) << (Told().empty() ? "" : Told().back());
        const TValues stored = Stored(match);
        TValues imported = stored;
        const TValues page = BoxScore(match);
        imported.insert(page.begin(), page.end());
        ExpectSame(original, imported, format, kNewSeason, used);
        if (!format.playByPlay) continue;
        Told().clear();
        OpenMatch(match);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(Told().empty()) << Told().front();
        EXPECT_EQ(ListedPlays(*View()), expected);
        // The plays give the figures and scores the file brought: worked
        // out again, nothing changes and nothing is asked.
        Menu(ID_EDIT_REBUILD_STATS);
        EXPECT_TRUE(Told().empty()) << Told().front();
        Menu(ID_FILE_CLOSE_MATCH);
        EXPECT_EQ(Stored(match), stored) << "opened and rebuilt";
        // Game 2 goes on in the scoring it was played in: the home side's
        // kill as it receives wins a point by the rally (2-1 to 3-1), the
        // serve by side out (1-0 stays).
        OpenMatch(match);
        if (HasFatalFailure()) return;
        Rallies("K");
        Menu(ID_FILE_CLOSE_MATCH);
        const TValues onceMore = Stored(match);
        EXPECT_EQ(onceMore.at("PERIODS.Harbor City.game 2.SCORE") + "-" + onceMore.at("PERIODS.Ridgeview.game 2.SCORE"),
                  Rally() ? "3-1" : "1-0");
    }
}

}  // namespace round_trip

namespace round_trip {

// A bench player of the visitors is carded, and made inactive in
// Configure > Rosters once she has left the team: the packed file still
// names her for the card, which in the new season is hers.
TEST_F(MatchAtWindow, ACardToAPlayerMadeInactiveSinceKeepsHerThroughThePackedFile) {
    StartTheMatch();
    if (HasFatalFailure()) return;
    Rallies("A");
    if (HasFatalFailure()) return;
    const std::vector<unsigned long> roster = SampleSeasonRoster(ids.visitorTeam);
    const TPlrID carded(roster.back());
    ASSERT_LT(View()->GetCourtList(false).FindPlayer(carded), 0) << "on court";
    Press("X");
    FrameKey(Qt::Key_F3);
    Press(Shirt(carded) + "YP\n");
    QTest::keyClick(&View()->GetPanel(), Qt::Key_Escape);
    Rallies("K");
    if (HasFatalFailure()) return;
    const std::string line =
        "Yellow Card Received By #" + Shirt(carded) + " " + carded.GetLastName() + " (" + carded.GetTeamAbbrev() + ")";
    auto cardLine = [this] {
        for (CKorvexEvent* e = NthGame(*View(), 1)->GetHeadEvent(); e; e = e->GetNextEvent())
            if (e->GetEventType() == eEventCard)
                return View()->GetTree().FindItem(e->GetHeadSegment()).data().toString().trimmed().toStdString();
        return std::string("(no card)");
    };
    ASSERT_EQ(cardLine(), line);
    Menu(ID_FILE_CLOSE_MATCH);

    bool shown = false;
    WhenShown<CKorvexDlgRosters>([&](CKorvexDlgRosters* dlg) {
        shown = true;
        QComboBox* chooser = dlg->GetTeamChooser();
        chooser->setCurrentIndex(chooser->findData(static_cast<qulonglong>(ids.visitorTeam)));
        QTableWidget* t = dlg->GetTable();
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->data(Qt::UserRole).toULongLong() == carded.GetValue())
                t->item(r, t->columnCount() - 1)->setCheckState(Qt::Unchecked);
        dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    Menu(ID_CONFIG_ROSTERS);
    ASSERT_TRUE(shown);
    ASSERT_EQ(Scalar("SELECT PLRACTIVE FROM ROSTERS WHERE PLRID = " + std::to_string(carded.GetValue())), 0);

    Export("Korvex Pbp", dir.File("match.pbx"));
    ChooseSeason(kNewSeason);
    const unsigned long match = Import("Korvex Pbp", dir.File("match.pbx"));
    ASSERT_NE(match, 0u) << (Told().empty() ? "" : Told().back());
    Told().clear();
    OpenMatch(match);
    if (HasFatalFailure()) return;
    EXPECT_EQ(cardLine(), line);
    Menu(ID_FILE_CLOSE_MATCH);
    // She comes in as she left, inactive.
    CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                        "SELECT r.PLRACTIVE FROM ROSTERS r JOIN TEAMS t ON t.TMID = r.TMID WHERE r.LASTNAME = ? AND "
                        "t.LOCATION = ?");
    st.Bind(1, carded.GetLastName()).Bind(2, "Ridgeview");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnInt(0), 0);
}

}  // namespace round_trip
