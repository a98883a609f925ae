// Edit > Check For Errors on a match that came in through File > Import as
// a packed play-by-play, at the real main window: the match scored by keys
// in one season with two plays the check must name (a dig by a substitute
// whose substitution was deleted since, a serve left waiting), exported,
// and imported into a season that knows neither team, whose players get
// other ids. The check there names the same plays, by their place in the
// match and by the players they name, with the count and the marks agreeing,
// with Include Subs in Check for Errors on and off, through Rebuild Stats
// and the match opened again.

#include <QBrush>
#include <QMessageBox>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/shell/KorvexSeasonCatalog.h"
#include "Korvex/gui/KorvexStatusBar.h"
#include "Volleyball/app/tests/ExchangeAtWindow.h"
#include "Volleyball/app/tests/PbpViewSteps.h"
#include "Volleyball/model/PlixDocumentParser.h"
#include "Volleyball/model/PlixSegment.h"

namespace check_imported_match {

// A finding told by where its object stands in the match (game, event,
// play, from 1; play 0 for the event itself), the number and last name of
// each player its play names, and its text.
using TFinding = std::tuple<int, int, int, std::string, std::string>;

class CheckImportedMatch : public ExchangeAtWindow {
protected:
    void BeforeStart() override {
        ASSERT_EQ(CKorvexSeasonCatalog::CreateSeason("Away Games"), 1);
        GKorvexSeasonDBClient::CloseSeason();
    }

    CKorvexCompetition* Match() { return View()->GetDocument()->GetCompetition(); }
    // Where an object stands in the match.
    std::tuple<int, int, int> PlaceOf(const IKorvexEditableObject* obj) {
        int g = 0;
        for (CKorvexPeriod* p = Match()->GetHeadPeriod(); p; p = p->GetNextPeriod()) {
            ++g;
            int e = 0;
            for (CKorvexEvent* ev = p->GetHeadEvent(); ev; ev = ev->GetNextEvent()) {
                ++e;
                if (ev == obj) return {g, e, 0};
                int s = 0;
                for (CKorvexSegment* seg = ev->GetHeadSegment(); seg; seg = seg->GetNextSegment())
                    if (++s, seg == obj) return {g, e, s};
            }
        }
        return {0, 0, 0};
    }
    std::string Named(const IKorvexEditableObject* obj) {
        const auto* play = dynamic_cast<const CKorvexSegment*>(obj);
        std::string out;
        if (play)
            for (TPbpPlayerID id : play->GetPlridArray())
                if (IsValidPbpID(id)) out += TPlrID(id).GetTrimmedJerseyNumber() + " " + TPlrID(id).GetLastName() + ";";
        return out;
    }
    TFinding Finding(const IKorvexEditableObject* obj, const std::string& text) {
        const auto [g, e, s] = PlaceOf(obj);
        return {g, e, s, Named(obj), text};
    }
    // The findings the mediator lists, told as above.
    std::vector<TFinding> Findings() {
        std::vector<TFinding> out;
        for (const SPlixPbpFinding& f : View()->GetMediator().GetErrors()) out.push_back(Finding(f.object, f.text));
        return out;
    }
    std::string Count() { return Frame().GetKorvexStatusBar()->GetPaneText(0); }
    // The rows of the list marked red, told as findings of the mark alone.
    std::vector<std::tuple<int, int, int>> RedRows() {
        std::vector<std::tuple<int, int, int>> out;
        CKorvexPbpTreeCtrl& tree = View()->GetTree();
        auto red = [&](const IZorLibEditableObject* obj) {
            const QModelIndex item = tree.FindItem(obj);
            return item.isValid() && item.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red);
        };
        for (CKorvexPeriod* p = Match()->GetHeadPeriod(); p; p = p->GetNextPeriod())
            for (CKorvexEvent* e = p->GetHeadEvent(); e; e = e->GetNextEvent()) {
                if (red(e)) out.push_back(PlaceOf(e));
                for (CKorvexSegment* s = e->GetHeadSegment(); s; s = s->GetNextSegment())
                    if (red(s)) out.push_back(PlaceOf(s));
            }
        return out;
    }
    static std::vector<std::tuple<int, int, int>> Places(const std::vector<TFinding>& findings) {
        std::vector<std::tuple<int, int, int>> out;
        for (const auto& [g, e, s, named, text] : findings) out.emplace_back(g, e, s);
        return out;
    }
    static std::string CountOf(size_t n) { return n == 0 ? "" : n == 1 ? "1 Issue" : std::to_string(n) + " Issues"; }
    bool Ticked() { return Frame().QueryCommand(ID_EDIT_INCLUDE_SUBS).IsChecked(); }
    // Include Subs in Check for Errors ticked or cleared from the Edit menu
    // (which checks at once), then Edit > Check For Errors.
    std::vector<TFinding> CheckWithSubs(bool on) {
        if (Ticked() != on) Menu(ID_EDIT_INCLUDE_SUBS);
        EXPECT_EQ(Ticked(), on);
        Menu(ID_EDIT_CHECK_ERRORS);
        const std::vector<TFinding> found = Findings();
        EXPECT_EQ(RedRows(), Places(found));
        EXPECT_EQ(Count(), CountOf(found.size()));
        return found;
    }
    // Each player's figures in the match, by number and last name.
    std::string Figures(unsigned long comp) {
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                            "SELECT r.NUMBER, r.LASTNAME, s.PERIODNUM, s.K, s.E, s.OA, s.SA, s.SE, s.DIG, s.RE, "
                            "s.INGAME FROM SEASON s JOIN ROSTERS r USING (PLRID) WHERE s.COMPID = ? ORDER BY 1, 2, 3");
        st.Bind(1, static_cast<int64_t>(comp));
        std::string out;
        while (st.Step()) {
            for (int c = 0; c < st.ColumnCount(); ++c) out += st.ColumnText(c) + ",";
            out += "\n";
        }
        return out;
    }
};

// The substitute's dig and the waiting serve, named in the season they were
// scored in and in the season the match was imported into.
TEST_F(CheckImportedMatch, TheImportedMatchsFindingsNameThePlaysAndPlayersOfTheFile) {
    OpenMatch(ids.compId);
    const std::vector<unsigned long> homeRoster = SampleSeasonRoster(ids.homeTeam);
    const std::vector<unsigned long> visitorRoster = SampleSeasonRoster(ids.visitorTeam);
    // Both lineups, home serving.
    FrameKey(Qt::Key_F2);
    for (size_t i = 0; i < 6; ++i) Press(Shirt(TPlrID(homeRoster[i])) + "\t");
    Press("X");
    for (size_t i = 0; i < 6; ++i) Press(Shirt(TPlrID(visitorRoster[i])) + "\t");
    View()->GetTeamButton(true).click();
    QTest::mouseClick(&View()->GetPanel().GetOffensiveField(), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(Rallies("AK"));
    // The visitors serve; a bench player of theirs comes in and digs.
    const SBenchSub sub = TimeOutAndBenchPlayerIn();
    ASSERT_EQ(sub.team, TTmID(ids.visitorTeam));
    const TPlrID receiver = OnCourt(false, 2), attacker = OnCourt(false, 3), killer = OnCourt(true, 2);
    Press("\t" + Shirt(receiver) + "\n" + Shirt(attacker) + "\t" + Shirt(sub.in) + "\n" + Shirt(killer) + "K\n");
    ASSERT_EQ(View()->GetPanel().GetEntryState(), ePlixEntryServe);
    CKorvexEvent* dugRally = NthRally(*View(), 1, 3);
    ASSERT_NE(dugRally, nullptr);
    CKorvexSegment* dig = dugRally->GetHeadSegment()->GetNextSegment();
    ASSERT_NE(dig, nullptr);
    ASSERT_EQ(TPlrID(dig->GetPlayer(CPlixSegment::kSlotDefender)), sub.in) << "the dig is not the substitute's";
    // The substitution was never made: deleted from the list.
    CKorvexSegment* substitution = nullptr;
    for (CKorvexEvent* e = NthGame(*View(), 1)->GetHeadEvent(); e; e = e->GetNextEvent())
        for (CKorvexSegment* s = e->GetHeadSegment(); s; s = s->GetNextSegment())
            if (s->GetSubPlayType() == CPlixSegment::kSubSubstitution) substitution = s;
    ASSERT_NE(substitution, nullptr);
    ClickListRow(*View(), substitution);
    Menu(ID_EDIT_DELETE_PLAY);
    QTest::keyClick(&View()->GetPanel(), Qt::Key_Escape);
    // A serve received, the rally left waiting.
    Press("\t" + Shirt(OnCourt(false, 2)) + "\n");
    CKorvexEvent* waitingRally = NthRally(*View(), 1, 4);
    ASSERT_NE(waitingRally, nullptr);
    CKorvexSegment* waiting = waitingRally->GetHeadSegment();
    ASSERT_EQ(waiting->GetNextSegment(), nullptr);

    // What the rules give: the serve waits for its next play; with the
    // substitutions checked, the dig names a player who is not on court.
    const std::string subNamed = Shirt(sub.in) + " " + sub.in.GetLastName();
    const std::vector<TFinding> withSubs{Finding(dig, CPlixDocumentParser::kNotInGameText),
                                         Finding(waiting, CPlixDocumentParser::kNeedsMoreInfoText)};
    ASSERT_NE(std::get<3>(withSubs[0]).find(subNamed), std::string::npos) << std::get<3>(withSubs[0]);
    const std::vector<TFinding> withoutSubs{withSubs[1]};
    ASSERT_EQ(CheckWithSubs(true), withSubs);
    ASSERT_EQ(CheckWithSubs(false), withoutSubs);
    const std::string figures = Figures(ids.compId);

    Menu(ID_FILE_CLOSE_MATCH);
    const std::string packed = dir.File("match.pbx");
    ASSERT_NO_FATAL_FAILURE(Export("Korvex Pbp", packed));
    ChooseSeason("Away Games");
    const unsigned long match = Import("Korvex Pbp", packed);
    ASSERT_NE(match, 0u) << (Told().empty() ? "" : Told().back());
    EXPECT_EQ(Figures(match), figures);
    ASSERT_NO_FATAL_FAILURE(OpenMatch(match));
    ASSERT_NE(View(), nullptr);
    // The imported players are other ids of the same names.
    const TPlrID importedSub(
        NthRally(*View(), 1, 3)->GetHeadSegment()->GetNextSegment()->GetPlayer(CPlixSegment::kSlotDefender));
    EXPECT_EQ(Shirt(importedSub) + " " + importedSub.GetLastName(), subNamed);

    // Answered Yes to Rebuild Stats.
    dialogs->answer = [](QMessageBox* box) { return box->button(QMessageBox::Yes); };
    const auto expectFound = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(CheckWithSubs(false), withoutSubs);
        EXPECT_EQ(CheckWithSubs(true), withSubs);
        EXPECT_EQ(CheckWithSubs(false), withoutSubs);
    };
    expectFound("imported");
    Menu(ID_EDIT_INCLUDE_SUBS);
    ASSERT_TRUE(Ticked());
    Menu(ID_EDIT_REBUILD_STATS);
    EXPECT_EQ(Findings(), withSubs) << "Rebuild Stats";
    EXPECT_EQ(RedRows(), Places(withSubs));
    EXPECT_EQ(Count(), "2 Issues");
    EXPECT_EQ(Figures(match), figures) << "Rebuild Stats";
    expectFound("rebuilt");
    Menu(ID_FILE_CLOSE_MATCH);
    ASSERT_NO_FATAL_FAILURE(OpenMatch(match));
    EXPECT_TRUE(RedRows().empty());
    EXPECT_EQ(Count(), "");
    expectFound("opened again");
    EXPECT_EQ(Figures(match), figures);
}

}  // namespace check_imported_match
