// A match file changed on disk, opened as a user opens it (from the start
// screen, on the command line, with File > Open Match): cut short or with
// one byte flipped, it is either refused with a message that names it, the
// season as it was, or it opens with the very plays that were entered, and
// Rebuild Stats then gives the season's figures back unchanged. Never does
// it open with other plays, whose statistics a rebuild would write into
// the season.

#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/gui/KorvexDlgOpenMatch.h"
#include "Platform/Format.h"
#include "Platform/testkit/FileText.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/tests/AppFixture.h"
#include "tools/GenerateSeason.h"

namespace damaged_match_file_test {

// What a play is as far as statistics go: its game, its event, its kind,
// its team and its players.
using TPlay = std::tuple<int, int, unsigned long, int, int, unsigned long, std::vector<unsigned long>>;

std::vector<TPlay> PlaysOf(const CKorvexPbpDoc& doc) {
    std::vector<TPlay> plays;
    int game = 0;
    for (const CKorvexPeriod* p = doc.GetCompetition()->GetHeadPeriod(); p; p = p->GetNextPeriod()) {
        ++game;
        for (const CKorvexEvent* e = p->GetHeadEvent(); e; e = e->GetNextEvent())
            for (const CKorvexSegment* s = e->GetHeadSegment(); s; s = s->GetNextSegment())
                plays.emplace_back(game, e->GetEventType(), e->GetTeamid(), s->GetPlayType(), s->GetSubPlayType(),
                                   s->GetTMID(), s->GetPlridArray());
    }
    return plays;
}

enum class EWay { kStartScreen, kCommandLine, kFileMenu };

const char* Name(EWay way) {
    switch (way) {
        case EWay::kStartScreen:
            return "start screen";
        case EWay::kCommandLine:
            return "command line";
        case EWay::kFileMenu:
            return "File > Open Match";
    }
    return "";
}

class DamagedMatchFile : public AppFixture {
protected:
    static constexpr const char* kGenerated = "Generated";

    void SetUp() override {
        AppFixture::SetUp();
        if (HasFatalFailure()) return;
        std::string why;
        ASSERT_EQ(GenerateSeason(kGenerated, 17, &generated, &why, kFewestGeneratedMatches, kFewestGeneratedTeams), 1)
            << why;
        GKorvexSeasonDBClient::CloseSeason();
        ASSERT_FALSE(generated.playByPlay.empty());
        match = generated.playByPlay.front();
        path = GKorvexNameGenerator::GetPbpFilePath(kGenerated, match);
        original = ReadFileText(path);
        ASSERT_GT(original.size(), 1000u);
        CKorvexPbpDoc doc;
        std::string error;
        ASSERT_EQ(doc.LoadFromBytes(reinterpret_cast<const uint8_t*>(original.data()), original.size(), &error), 1)
            << error;
        plays = PlaysOf(doc);
        ASSERT_GT(plays.size(), 100u);
    }

    // The match's figures in the season, read beside the program.
    std::string Figures() {
        CKorvexDatabase db;
        db.Open(GKorvexNameGenerator::GetSeasonDBPath(kGenerated), false, true);
        std::string text;
        for (const char* sql :
             {"SELECT PERIODNUM, PLRID, PLAYED, K, E, OA, ASSIST, SA, SE, REC, RE, DIG, BS, BA, BE, BHE, P1, P2, P3 "
              "FROM SEASON WHERE COMPID = ?1 AND PLRID NOT IN (SELECT PLRID FROM ROSTERS WHERE NUMBER = 'TM') "
              "ORDER BY PERIODNUM, PLRID",
              "SELECT PERIODNUM, TMID, SCORE FROM PERIODS WHERE COMPID = ?1 ORDER BY PERIODNUM, TMID",
              "SELECT STATUS, NUMPERIODS FROM COMPETITIONS WHERE COMPID = ?1", "SELECT COUNT(*) FROM SEASON"}) {
            CKorvexStatement st(db, sql);
            if (std::string(sql).find("?1") != std::string::npos) st.Bind(1, static_cast<int64_t>(match));
            while (st.Step()) {
                for (int c = 0; c < st.ColumnCount(); ++c) text += st.ColumnText(c) + ",";
                text += "\n";
            }
        }
        return text;
    }

    // Opens the match the given way; whether it is open for entry now.
    bool Open(EWay way) {
        switch (way) {
            case EWay::kStartScreen:
                OpenMatchFromStartScreen(match);
                break;
            case EWay::kCommandLine:
                Stop();
                Start({path});
                break;
            case EWay::kFileMenu: {
                bool chosen = false;
                WhenShown<CKorvexDlgOpenMatch>([&](CKorvexDlgOpenMatch* dlg) {
                    QTableWidget* list = dlg->GetList();
                    for (int r = 0; r < list->rowCount(); ++r)
                        if (list->item(r, 0)->data(Qt::UserRole).toULongLong() == match) {
                            list->selectRow(r);
                            chosen = true;
                        }
                    for (QPushButton* b : dlg->findChildren<QPushButton*>())
                        if (b->text().remove('&') == "Open") b->click();
                });
                Menu(ID_FILE_OPEN_MATCH);
                EXPECT_TRUE(chosen);
                break;
            }
        }
        QCoreApplication::processEvents();
        return GKorvexActiveCompClient::GetOpenCompIDValue() == match;
    }

    bool Told(const std::string& what) const {
        for (const auto& m : ui.messages)
            if (m.text.find(what) != std::string::npos) return true;
        for (const auto& e : ui.exceptions)
            if (e.find(what) != std::string::npos) return true;
        return false;
    }

    SGeneratedSeason generated;
    unsigned long match = 0;
    std::string path, original;
    std::vector<TPlay> plays;
};

TEST_F(DamagedMatchFile, IsRefusedByNameOrOpensWithThePlaysThatWereEntered) {
    struct SCase {
        std::string name;
        std::string bytes;
    };
    std::vector<SCase> cases;
    const size_t size = original.size();
    // Cut short: nothing left, inside the head, after it, and all through.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{9}, size_t{17}, size / 5, size / 2, size - 64, size - 1})
        cases.push_back({Format("cut to %zu of %zu bytes", cut, size), original.substr(0, cut)});
    // One byte flipped (every bit of it), at places spread over the file:
    // the head, the games, events and plays (their kinds, teams, players,
    // times and credit marks) and the end.
    constexpr size_t kFlips = 60;
    for (size_t i = 0; i < kFlips; ++i) {
        const size_t at = 4 + i * (size - 5) / (kFlips - 1) + i % 7;
        if (at >= size) continue;
        std::string bytes = original;
        bytes[at] = static_cast<char>(~static_cast<unsigned char>(bytes[at]));
        cases.push_back({Format("byte %zu of %zu flipped", at, size), bytes});
    }

    Start({"--season", kGenerated});
    const std::string figures = Figures();
    int refused = 0, opened = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const SCase& c = cases[i];
        const EWay way = static_cast<EWay>(i % 3);
        SCOPED_TRACE(c.name + ", opened from the " + Name(way));
        WriteFileText(path, c.bytes);
        // A file refused on the command line leaves the program with no
        // season open; the user opens the season again first.
        if (way != EWay::kCommandLine && !GKorvexSeasonDBClient::IsSeasonOpen()) {
            Stop();
            Start({"--season", kGenerated});
        }
        ui.messages.clear();
        ui.exceptions.clear();
        if (Open(way)) {
            ++opened;
            // The plays entered, no other: what a rebuild writes is what
            // the season holds.
            EXPECT_EQ(PlaysOf(*Frame().GetDocument()), plays);
            Menu(ID_EDIT_REBUILD_STATS);
            Frame().CloseCompetition();
        } else {
            ++refused;
            EXPECT_TRUE(Told("The match file \"" + path + "\" cannot be opened: ")) << c.name;
        }
        EXPECT_EQ(Figures(), figures);
        if (HasFailure()) break;
    }
    // Most damage is refused; what opens is damage to what no statistic
    // reads (the change number, say, which has the match rebuilt).
    EXPECT_GT(refused, static_cast<int>(cases.size()) / 2);
    RecordProperty("opened", opened);
}

// The first thing wrong is named with its place in the match.
TEST_F(DamagedMatchFile, TheMessageNamesTheFirstThingWrong) {
    CKorvexPbpDoc doc;
    std::string error;
    ASSERT_EQ(doc.LoadFromBytes(reinterpret_cast<const uint8_t*>(original.data()), original.size(), &error), 1);
    struct SCase {
        const char* name;
        std::function<void(CKorvexSegment&)> damage;
        const char* said;
    };
    const SCase cases[] = {
        {"play type", [](CKorvexSegment& s) { s.SetPlayType(29); }, "the play type is 29, which no play has"},
        {"sub-play type", [](CKorvexSegment& s) { s.SetSubPlayType(204); }, "carries the sub-play type 204, which no"},
        {"player", [](CKorvexSegment& s) { s.SetPlayer(1, 189115999977472ul); },
         "names the player 189115999977472, who is on neither team's roster"},
        {"team", [](CKorvexSegment& s) { s.SetTMID(204); }, "names the team 204, which does not play in the match"},
        {"time", [](CKorvexSegment& s) { s.SetPlayMinutes(255); }, "which is no time of day"},
    };
    Start({"--season", kGenerated});
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(doc.LoadFromBytes(reinterpret_cast<const uint8_t*>(original.data()), original.size(), &error), 1);
        // The first play of the second game's third event.
        CKorvexEvent* event = doc.GetCompetition()->GetHeadPeriod()->GetNextPeriod()->GetHeadEvent();
        event = event->GetNextEvent()->GetNextEvent();
        c.damage(*event->GetHeadSegment());
        ASSERT_EQ(doc.SaveDocumentAs(path), 1);
        ui.messages.clear();
        ui.exceptions.clear();
        EXPECT_FALSE(Open(EWay::kStartScreen));
        EXPECT_TRUE(Told("The match file \"" + path + "\" cannot be opened: it is damaged (game 2, event 3, play 1: "))
            << (ui.messages.empty() ? "" : ui.messages.back().text);
        EXPECT_TRUE(Told(c.said)) << (ui.messages.empty() ? "" : ui.messages.back().text);
    }
}

}  // namespace damaged_match_file_test

namespace damaged_match_file_test {

// A match file given on the command line is read before its season is
// open; its games are still scored under that season's rules (the
// generated season plays rally scoring, where side-out scoring gives other
// scores): a Rebuild Stats finds the scores the season holds, and so does
// the rebuild on opening a match whose last save the program did not
// finish.
using MatchFileOnTheCommandLine = DamagedMatchFile;

TEST_F(MatchFileOnTheCommandLine, IsScoredUnderItsSeasonsRules) {
    Start({"--season", kGenerated});
    const std::string figures = Figures();
    Stop();
    for (const bool saveUnfinished : {false, true}) {
        SCOPED_TRACE(saveUnfinished ? "the last save unfinished" : "saved");
        if (saveUnfinished) {
            // The season's record of the file's last save, as a program that
            // stopped between the file and the season leaves it.
            CKorvexDatabase db;
            db.Open(GKorvexNameGenerator::GetSeasonDBPath(kGenerated), false);
            CKorvexStatement(db, "UPDATE MATCHFILES SET CHANGENO = CHANGENO - 1 WHERE COMPID = ?1")
                .Bind(1, static_cast<int64_t>(match))
                .Run();
        }
        ui.messages.clear();
        Start({path});
        ASSERT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), match);
        EXPECT_EQ(Told("They are rebuilt from the file."), saveUnfinished);
        EXPECT_EQ(Figures(), figures);
        ui.messages.clear();
        Menu(ID_EDIT_REBUILD_STATS);
        // Nothing to ask: the plays give the scores the season holds.
        EXPECT_FALSE(Told("changes the score of a game")) << ui.messages.front().text;
        EXPECT_EQ(Figures(), figures);
        Stop();
    }
}

}  // namespace damaged_match_file_test
