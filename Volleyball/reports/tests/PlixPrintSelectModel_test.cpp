#include "Volleyball/reports/PlixPrintSelectModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/reports/testkit/PlixMatchReportSeason.h"

namespace fs = std::filesystem;

namespace {

class PrintSelectTest : public PlixMatchReportSeason {
protected:
    void TearDown() override {
        GKorvexPlaybyPlayMediatorClient::SetMediator(nullptr);
        mediator.reset();
        GKorvexActiveCompClient::CloseComp();
        PlixMatchReportSeason::TearDown();
    }
    // The scorer has the match open (with its document when it is entered
    // play by play) and opens the dialog.
    void Open(unsigned long match) {
        ASSERT_EQ(GKorvexActiveCompClient::OpenComp(match), 1);
        const std::string file = GKorvexNameGenerator::GetPbpFilePath(kSeason, match);
        if (fs::exists(file)) {
            ASSERT_EQ(doc.OpenDocument(file), 1);
            mediator = std::make_unique<CPlixPbpMediator>();
            mediator->SetDocument(&doc);
            GKorvexPlaybyPlayMediatorClient::SetMediator(mediator.get());
        }
        ASSERT_EQ(model.OnInitDialog(), 1);
    }
    std::vector<std::string> Titles() {
        std::vector<std::string> out;
        for (const auto& item : list().items) out.push_back(item.title);
        return out;
    }
    std::vector<int> Selected() {
        std::vector<int> out;
        for (const auto& item : list().items)
            if (item.selected) out.push_back(item.id);
        return out;
    }
    void Select(std::initializer_list<int> ids) {
        for (auto& item : list().items)
            for (int id : ids)
                if (item.id == id) item.selected = true;
    }
    CKorvexReportList& list() { return static_cast<CKorvexReportList&>(model.GetList()); }
    static std::string Filter() {
        std::string f;
        CKvRegistry().PoGetPeriodSelect(f);
        return f;
    }

    CPlixPrintSelectModel model;
    CKorvexPbpDoc doc;
    std::unique_ptr<CPlixPbpMediator> mediator;
};

const std::vector<std::string> kMatchReports = {"Box Score",        "Box Score Detailed",        "Box Score Short",
                                                "Box Score Points", "Box Score Detailed Points", "Pass Ratings"};

// The reports offered and the games by the open match's entry mode: game by
// game, play by play (with its pages), match totals (no games to choose);
// the words of the season's rules.
TEST_F(PrintSelectTest, ReportsAndGamesFollowTheEntryMode) {
    Open(ids.matches[5]);  // game by game
    EXPECT_EQ(Titles(), kMatchReports);
    EXPECT_EQ(model.gamesLabel, "Include Sets:");
    EXPECT_EQ(model.gameTexts[4], "Set 5");
    EXPECT_TRUE(model.gamesEnabled);
    EXPECT_EQ(model.games, (std::array<bool, 5>{true, true, true, true, true}));
    GKorvexActiveCompClient::CloseComp();

    CPlixPrintSelectModel pbp;
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.playByPlay[0]), 1);
    pbp.OnInitDialog();
    ASSERT_EQ(pbp.GetList().GetCount(), 8);
    EXPECT_EQ(pbp.GetList().GetItemData(6), 200);
    EXPECT_EQ(pbp.GetList().GetItemData(7), 201);
    GKorvexActiveCompClient::CloseComp();

    SetShowSets(false);
    CPlixPrintSelectModel totals;
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.matchTotals[0]), 1);
    totals.OnInitDialog();
    EXPECT_EQ(totals.GetList().GetCount(), 6);
    EXPECT_EQ(totals.gamesLabel, "Include Games:");
    EXPECT_EQ(totals.gameTexts[0], "Game 1");
    EXPECT_FALSE(totals.gamesEnabled);
    EXPECT_EQ(totals.games, (std::array<bool, 5>{true, true, true, true, true}));
}

// The games chosen hold while the reports are written (the box names them)
// and not after; all five mean all games.
TEST_F(PrintSelectTest, ChosenGamesFilterTheReportsThenAllGamesAgain) {
    const unsigned long match = ids.matches[5];
    Open(match);
    Select({100, 105});
    model.games = {false, true, false, false, true};
    ASSERT_EQ(model.OnView(), CPlixPrintSelectModel::eCloseOk);
    ASSERT_EQ(model.GetWritten().size(), 2u);
    EXPECT_EQ(CHtmlPage::Load(InFolder(Format("box_%lu.html", match))).Title(), "Box Score - Game(s) 2,5");
    EXPECT_EQ(CHtmlPage::Load(InFolder(Format("boxpassrate_%lu.html", match))).Title(), "Pass Ratings - Game(s) 2,5");
    EXPECT_EQ(Trim(Filter()), "");
    // Indexed with the match, and the index pages written.
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM REPORTINDEX WHERE COMPID = %lu AND REPORTID IN (100, 105)", match)),
              2);
    EXPECT_TRUE(fs::exists(InFolder("index.html")));
    EXPECT_EQ(model.GetPageToShow(), InFolder(Format("box_%lu.html", match)));

    CPlixPrintSelectModel again;
    again.OnInitDialog();
    EXPECT_EQ(static_cast<CKorvexReportList&>(again.GetList()).items[0].selected, true);  // the saved choice
    again.games.fill(true);
    ASSERT_EQ(again.OnView(), CPlixPrintSelectModel::eCloseOk);
    EXPECT_EQ(CHtmlPage::Load(InFolder(Format("box_%lu.html", match))).Title(), "Box Score");
}

// No game, or no report: the message, the dialog stays, nothing written;
// the game choice is not left behind.
TEST_F(PrintSelectTest, NothingToPrintSaysSo) {
    Open(ids.matches[5]);
    Select({100});
    model.games.fill(false);
    EXPECT_EQ(model.OnView(), CPlixPrintSelectModel::eStayOpen);
    model.games = {true, false, true, false, false};
    list().items[0].selected = false;
    EXPECT_EQ(model.OnView(), CPlixPrintSelectModel::eStayOpen);
    EXPECT_EQ(Messages(), (std::vector<std::string>{CPlixPrintSelectModel::kNoGame, CPlixPrintSelectModel::kNoReport}));
    EXPECT_EQ(Trim(Filter()), "");
    EXPECT_FALSE(fs::exists(ReportFolder()) && !fs::is_empty(ReportFolder()));
}

// Saved ids select their entries (others are ignored); a view saves the
// new choice, a view with nothing chosen keeps the old one.
TEST_F(PrintSelectTest, SavedSelections) {
    CKvRegistry().SetInGamePrintOutsSelections(" 100, 999, x,105 ");
    Open(ids.matches[5]);
    EXPECT_EQ(Selected(), (std::vector<int>{100, 105}));
    for (auto& item : list().items) item.selected = item.id == 102;
    ASSERT_EQ(model.OnView(), CPlixPrintSelectModel::eCloseOk);
    std::string saved;
    CKvRegistry().GetInGamePrintOutsSelections(saved);
    EXPECT_EQ(saved, "102");
    model.SaveSelections();
    for (auto& item : list().items) item.selected = false;
    model.SaveSelections();
    CKvRegistry().GetInGamePrintOutsSelections(saved);
    EXPECT_EQ(saved, "102");
}

// One combined page (with page breaks only while combined), the options kept
// by Escape, and the game choice reset by either way of cancelling.
TEST_F(PrintSelectTest, CombinedFileAndCancelling) {
    Open(ids.playByPlay[1]);
    model.combined = false;
    model.pageBreaks = true;
    model.OnCombinedFile();
    EXPECT_FALSE(model.pageBreaksEnabled);
    model.combined = true;
    model.OnCombinedFile();
    EXPECT_TRUE(model.pageBreaksEnabled);
    Select({102, 201});
    ASSERT_EQ(model.OnView(), CPlixPrintSelectModel::eCloseOk);
    EXPECT_EQ(model.GetPageToShow(), InFolder("combined_reports.html"));
    ASSERT_TRUE(ParsesCleanly(model.GetPageToShow()));
    const std::string combined = CHtmlPage::Load(model.GetPageToShow()).Text();
    EXPECT_NE(combined.find(" def. "), std::string::npos);
    EXPECT_NE(combined.find("Play by Play"), std::string::npos);
    ASSERT_EQ(model.GetWritten().size(), 2u);
    EXPECT_EQ(model.GetWritten()[1].FILEPATH, InFolder(Format("pbpfull1_%lu.html", ids.playByPlay[1])));

    CKvRegistry().PoSetPeriodSelect("PERIODNUM in (1)");
    CPlixPrintSelectModel escape;
    escape.OnInitDialog();
    EXPECT_TRUE(escape.combined && escape.pageBreaks && escape.pageBreaksEnabled);
    escape.combined = false;
    EXPECT_EQ(escape.OnCancel(), CPlixPrintSelectModel::eCloseCancel);
    int value = 1;
    CKvRegistry().PoGetCombinedFileOption(&value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Trim(Filter()), "");
    CKvRegistry().PoSetPeriodSelect("PERIODNUM in (2)");
    EXPECT_EQ(CPlixPrintSelectModel().OnCancelButton(), CPlixPrintSelectModel::eCloseCancel);
    EXPECT_EQ(Trim(Filter()), "");
}

}  // namespace
