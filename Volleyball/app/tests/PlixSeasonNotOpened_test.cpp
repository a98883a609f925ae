// Another season chosen while a match is being entered, whose file cannot
// be opened: damaged, not a season file, gone since the list was shown,
// unreadable, held by another program writing to it. The user is told by
// the file's name why; the season and the match he had stay open, the next
// play lands in them, and the file chosen is left as it was.

#include <unistd.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/testkit/SeasonLockHolder.h"
#include "Korvex/gui/KorvexDlgSettings.h"
#include "Korvex/gui/KorvexViewWelcome.h"
#include "Volleyball/app/tests/ExchangeAtWindow.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"
#include "Volleyball/model/PlixPlayFacts.h"

namespace season_not_opened {

namespace fs = std::filesystem;

constexpr const char* kOther = "Autumn";

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a season's file holds, read beside the program.
int64_t ReadBack(const std::string& season, const std::string& sql) {
    CKorvexDatabase db;
    db.Open(GKorvexNameGenerator::GetSeasonDBPath(season), false, true);
    CKorvexStatement st(db, sql);
    return st.Step() ? st.ColumnInt(0) : -1;
}

class SeasonNotOpened : public RallyScoredAtWindow {
protected:
    void BeforeStart() override {
        ASSERT_NE(CreateSampleSeason(kOther).compId, 0u);
        ASSERT_EQ(SetCollegeRules(kOther), 1);  // a season in use holds more than its file
        GKorvexSeasonDBClient::CloseSeason();
        other = GKorvexNameGenerator::GetSeasonDBPath(kOther);
    }

    // The first rally, scored rally by rally: home serves, the visitors
    // pass and kill.
    void FirstRally() {
        ui.messages.clear();  // the rules saved for rally scoring are told
        ChooseServingTeam(true);
        ServeReceived(v[1]);
        Kill(v[2]);
        ASSERT_EQ(Told(), "");
    }
    // Configure > Season and System Preferences..., the other season
    // chosen and OK; `meanwhile` runs while the dialog shows.
    void ChooseOtherSeason(const std::function<void()>& meanwhile = {}) {
        bool shown = false;
        WhenShown<CKorvexDlgSeason>([&](CKorvexDlgSeason* dlg) {
            shown = true;
            QComboBox* chooser = dlg->GetChooser();
            chooser->setCurrentIndex(chooser->findText(kOther));
            EXPECT_EQ(chooser->currentText().toStdString(), kOther);
            if (meanwhile) meanwhile();
            dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        Menu(ID_CONFIG_SEASON);
        ASSERT_TRUE(shown);
    }
    // The season and the match are still open, at the same screen, and the
    // next rally lands in both: the visitors serve, home passes and kills.
    void ExpectMatchGoesOn() {
        EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), kSeason);
        EXPECT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), ids.compId);
        ASSERT_EQ(Frame().GetView(), view) << "the match's screen went";
        Frame().activateWindow();
        Panel().setFocus();
        const size_t toldBefore = ui.messages.size() + ui.exceptions.size();
        ServeReceived(h[1]);
        Kill(h[2]);
        EXPECT_EQ(ui.messages.size() + ui.exceptions.size(), toldBefore) << Told();
        const std::string sample =
            "SELECT COALESCE(SUM(K), 0) FROM SEASON WHERE COMPID = " + std::to_string(ids.compId) + " AND PLRID = ";
        EXPECT_EQ(ReadBack(kSeason, sample + std::to_string(v[2].GetValue())), 1);
        EXPECT_EQ(ReadBack(kSeason, sample + std::to_string(h[2].GetValue())), 1);
        // A rally won by each side: 1-1.
        for (unsigned long team : {ids.homeTeam, ids.visitorTeam})
            EXPECT_EQ(ReadBack(kSeason, "SELECT SCORE FROM PERIODS WHERE COMPID = " + std::to_string(ids.compId) +
                                            " AND PERIODNUM = 1 AND TMID = " + std::to_string(team)),
                      1);
        // The match file, read again, holds both rallies.
        CKorvexPbpDoc reread;
        ASSERT_TRUE(reread.OpenDocument(GKorvexNameGenerator::GetPbpFilePath(kSeason, ids.compId)));
        int kills = 0;
        for (CKorvexPeriod* g = reread.GetCompetition()->GetHeadPeriod(); g; g = g->GetNextPeriod())
            for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent())
                for (CKorvexSegment* s = e->GetHeadSegment(); s; s = s->GetNextSegment())
                    kills += s->GetPlayType() == PlixPlay::kKill;
        EXPECT_EQ(kills, 2);
    }
    std::string Told() const {
        std::string all;
        for (const auto& m : ui.messages) all += m.text + "\n";
        for (const std::string& e : ui.exceptions) all += e + "\n";
        return all;
    }

    std::string other;
};

// A way the other season's file fails, and what the user is told of it.
struct SFailure {
    const char* name;
    // Done to the file (its path; its bytes as the sample made them) before
    // the dialog shows; gives the bytes the file holds then.
    std::function<std::string(const std::string&, const std::string&)> before;
    // Done while the dialog shows, after the season is chosen.
    std::function<void(const std::string&)> meanwhile;
    // What the user is told, beside the file's path.
    std::vector<std::string> told;
};

std::string Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return bytes;
}

const SFailure kFailures[] = {
    {"NotASeasonFile",
     [](const std::string& path, const std::string&) { return Write(path, "Autumn schedule\n"); },
     {},
     {" cannot be opened: it is not an SQLite database."}},
    // The header stays; the page that lists the tables is overwritten.
    {"DamagedInside",
     [](const std::string& path, const std::string& valid) {
         std::string bytes = valid;
         for (size_t i = 100; i < 4096 && i < bytes.size(); ++i) bytes[i] = '\xff';
         return Write(path, bytes);
     },
     {},
     {" could not be opened: ", "malformed"}},
    {"DeletedWhileTheListShows",
     [](const std::string&, const std::string& valid) { return valid; },
     [](const std::string& path) { fs::remove(path); },
     {" is missing: it was deleted or moved away."}},
};

void PrintTo(const SFailure& failure, std::ostream* os) { *os << failure.name; }

class SeasonFailing : public SeasonNotOpened, public ::testing::WithParamInterface<SFailure> {};

TEST_P(SeasonFailing, TheUserIsToldByTheFileAndKeepsHisSeasonAndMatch) {
    const SFailure& failure = GetParam();
    FirstRally();
    const std::string bytes = failure.before(other, FileBytes(other));
    ChooseOtherSeason([&] {
        if (failure.meanwhile) failure.meanwhile(other);
    });
    for (const std::string& t : failure.told) EXPECT_NE(Told().find(t), std::string::npos) << Told();
    EXPECT_NE(Told().find("The season file " + other), std::string::npos) << Told();
    // The file is left as it was.
    if (!failure.meanwhile) {
        EXPECT_EQ(FileBytes(other), bytes);
    }
    ExpectMatchGoesOn();
}

INSTANTIATE_TEST_SUITE_P(Ways, SeasonFailing, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<SFailure>& info) { return std::string(info.param.name); });

// Root reads every file whatever its permissions.
TEST_F(SeasonNotOpened, AnUnreadableFileIsToldAsSuchAndTheMatchGoesOn) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads a file whatever its permissions";
    FirstRally();
    fs::permissions(other, fs::perms::none);
    ChooseOtherSeason();
    fs::permissions(other, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(Told().find("The season file " + other + " cannot be opened: it cannot be read (Permission denied)"),
              std::string::npos)
        << Told();
    ExpectMatchGoesOn();
}

// Another program writing to the other season all the while the program
// waits for it.
TEST_F(SeasonNotOpened, AFileAnotherProgramHoldsIsToldAsSuchAndTheMatchGoesOn) {
    FirstRally();
    {
        CSeasonLockHolder holder = CSeasonLockHolder::Until(other);
        ASSERT_TRUE(holder.Held());
        ChooseOtherSeason();
        EXPECT_GE(holder.Release(), 1);
    }
    EXPECT_NE(Told().find("The season database " + other + " is in use by another program"), std::string::npos)
        << Told();
    ExpectMatchGoesOn();
}

// File > Open Match, Match File..., a match file of the other season
// picked: when its season cannot open, or does not hold the file's match,
// the match being entered stays.
TEST_F(SeasonNotOpened, AMatchFileOfAnotherSeasonThatCannotOpenLeavesTheMatchBeingEntered) {
    FirstRally();
    const fs::path pbp = fs::path(GKorvexNameGenerator::GetSeasonPath(kOther)) / "pbp";
    fs::create_directories(pbp);
    const auto openMatchFile = [this](const fs::path& file) {
        window_dialogs::CDialogAnswers files;
        files.file = file.string();
        bool shown = false;
        WhenShown<CKorvexDlgOpenMatch>([&](CKorvexDlgOpenMatch* dlg) {
            shown = true;
            QTest::mouseClick(dlg->findChild<QPushButton*>("matchFile"), Qt::LeftButton);
        });
        Menu(ID_FILE_OPEN_MATCH);
        ASSERT_TRUE(shown);
    };
    // A match the other season never had (the sample made match 1 alone).
    {
        SCOPED_TRACE("a match the season does not hold");
        CKorvexPbpDoc stray;
        stray.NewDocument(7);
        stray.SaveChange((pbp / "7.plx").string(), 1);
        const std::string bytes = FileBytes(other);
        openMatchFile(pbp / "7.plx");
        EXPECT_NE(Told().find("The match could not be found in the season \"Autumn\"."), std::string::npos) << Told();
        EXPECT_EQ(FileBytes(other), bytes);
        ExpectMatchGoesOn();
    }
    {
        SCOPED_TRACE("a season file that cannot be opened");
        const fs::path file = pbp / (std::to_string(ids.compId) + ".plx");
        fs::copy_file(GKorvexNameGenerator::GetPbpFilePath(kSeason, ids.compId), file);
        Write(other, "Autumn schedule\n");
        ui.messages.clear();
        openMatchFile(file);
        EXPECT_NE(Told().find("The season file " + other + " cannot be opened: it is not an SQLite database."),
                  std::string::npos)
            << Told();
        EXPECT_EQ(FileBytes(other), "Autumn schedule\n");
        EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), kSeason);
        EXPECT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), ids.compId);
    }
}

// New Season on the start screen, a name whose season cannot be made (a
// file, not a folder, stands where its folder would go): the user is told
// by the file, and the season open stays open on its start screen, from
// which its match opens and takes the next rally.
TEST_F(SeasonNotOpened, ANewSeasonThatCannotBeMadeLeavesTheSeasonOpen) {
    FirstRally();
    Menu(ID_FILE_CLOSE_MATCH);
    auto* start = dynamic_cast<CKorvexViewWelcome*>(Frame().GetView());
    ASSERT_NE(start, nullptr);
    const std::string file = GKorvexNameGenerator::GetSeasonDBPath("Winter");
    const fs::path folder = fs::path(file).parent_path();
    ASSERT_FALSE(fs::exists(folder));
    Write(folder.string(), "not a folder\n");
    ui.messages.clear();
    ui.promptAnswers = {std::string("Winter")};
    QTest::mouseClick(start->findChild<QPushButton*>("newSeason"), Qt::LeftButton);
    EXPECT_NE(Told().find("The season file " + file), std::string::npos) << Told();
    EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), kSeason);
    EXPECT_EQ(FileBytes(folder.string()), "not a folder\n");
    start = dynamic_cast<CKorvexViewWelcome*>(Frame().GetView());
    ASSERT_NE(start, nullptr) << "the start screen went";
    ASSERT_TRUE(OpenMatchFromStartScreen(ids.compId));
    ShowWindow();
    ui.messages.clear();
    ExpectMatchGoesOn();
}

}  // namespace season_not_opened
