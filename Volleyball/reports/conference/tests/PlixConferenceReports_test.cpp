#include "Volleyball/reports/conference/PlixConferenceReports.h"

#include <clocale>
#include <filesystem>

#include "Platform/KorvexIniFile.h"
#include "Volleyball/reports/conference/tests/ConferenceFixture.h"
#include "Volleyball/reports/testkit/PlixOtherProgramWrites.h"

namespace {

using Family = ConferenceReports;

const int kIds[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008};

// Without a conference chosen, or with one the season does not have, no
// conference report writes anything: one message says why.
TEST_F(Family, EveryReportRefusesWithoutItsConference) {
    struct SCase {
        unsigned long conference;
        const char* reason;
    };
    for (const SCase& c : {SCase{0, "No conference is chosen"}, SCase{77, "names conference 77"}}) {
        CKvRegistry().PoSetSelConf(c.conference);
        for (int id : kIds) {
            ui.messages.clear();
            EXPECT_EQ(Export(id), 0) << id;
            EXPECT_FALSE(std::filesystem::exists(Page(id))) << id;
            ASSERT_EQ(Messages().size(), 1u) << id;
            EXPECT_NE(Messages()[0].find(c.reason), std::string::npos) << Messages()[0];
            EXPECT_NE(Messages()[0].find("Error Creating Report Generator!"), std::string::npos) << Messages()[0];
        }
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CONFSTANDINGS"), 0);
}

// Just after the options were stored (their file then is read again at
// every look), a conference report reads the options file and the season's
// rules once each, however many options it looks at; with the print-outs
// model's own looks before it (and the team sums' rebuild), four at most.
TEST_F(Family, AnExportReadsItsSettingsFilesOnceEach) {
    for (int id : kIds) {
        CKvRegistry().PoSetSelConf(ids.conferences[0]);
        const unsigned long before = CKorvexIniFile::GetDiskReadCount();
        EXPECT_EQ(Export(id), 1) << id;
        EXPECT_LE(CKorvexIniFile::GetDiskReadCount() - before, 4u) << id;
    }
}

// A conference without teams, or no match selected: empty standings and
// lists, never a query error.
TEST_F(Family, EmptyConferenceOrSelectionGivesEmptyLists) {
    Db().ExecuteRaw("INSERT INTO CONFERENCES (CONFID, NAME) VALUES (9, 'Empty')");
    for (int round = 0; round < 2; ++round) {
        if (round == 0) {
            CKvRegistry().PoSetSelConf(9);
        } else {
            CKvRegistry().PoSetSelConf(ids.conferences[0]);
            CKvRegistry().PoSetSelCompIdArray({});
        }
        for (int id : kIds) {
            ASSERT_EQ(Export(id), 1) << id << ": " << (Messages().empty() ? "" : Messages()[0]);
            EXPECT_TRUE(ParsesCleanly(Page(id))) << id;
        }
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CONFSTANDINGS"), round == 0 ? 0 : 10);
        // The statistics tables have their headings only.
        for (const auto& [title, rows] : SubReports(1001)) EXPECT_EQ(rows.size(), 1u) << title;
        EXPECT_EQ(CHtmlPage::Load(Page(1005)).Tables()[0].rows.size(), 2u);  // headings and the rule
    }
}

// The pages as Chromium builds them (one start for all nine): the same
// tables, names with markup as text, the numbers of the tables.
TEST_F(Family, PagesInChromium) {
    if (!CChromium::Available())
        GTEST_SKIP()
            << "headless Chromium cannot run here (not installed by scripts/setup --test, or no network namespace)";
    std::vector<std::string> pages;
    for (int id : kIds) {
        ASSERT_EQ(Export(id), 1) << id;
        pages.push_back(Page(id));
    }
    const auto doms = CChromium::DumpBodies(pages);
    ASSERT_EQ(doms.size(), pages.size());
    EXPECT_TRUE(SameTablesAsChromium(pages, doms));
    for (size_t p = 0; p < doms.size(); ++p) {
        const CHtmlPage dom = CHtmlPage::Parse(doms[p]);
        for (const char* element : {"script", "u", "i"}) EXPECT_EQ(dom.Count(element), 0) << pages[p] << " " << element;
    }
    // Individual names with markup read as text (the lowest figures).
    const CHtmlPage individuals = CHtmlPage::Parse(doms[8]);
    EXPECT_NE(individuals.Text().find("<u>Under</u>, "), std::string::npos);
    // The kills of "T&C" over the selected matches, as the team sums hold them.
    const CHtmlPage team = CHtmlPage::Parse(doms[0]);
    const auto tables = team.Tables();
    ASSERT_GE(tables.size(), 3u);
    const auto* row = tables[2].FindRow("T&C");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->at(2),
              std::to_string(Scalar("SELECT K FROM SUM_TEAM WHERE TMID = " + std::to_string(ids.markupTeam))));
    // The standings of "T&C": its conference wins as counted.
    const auto standings = CHtmlPage::Parse(doms[3]).Tables();
    ASSERT_FALSE(standings.empty());
    const auto* line = standings[0].FindRow("T&C");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->at(1), std::to_string(Scalar("SELECT CONFMWINS FROM CONFSTANDINGS WHERE TMID = " +
                                                 std::to_string(ids.markupTeam))));
}

// The user's locale (a decimal comma, its month names) never reaches a page.
TEST_F(Family, PagesAreTheSameUnderADecimalCommaLocale) {
    for (int id : {1001, 1004, 1005}) {
        ASSERT_EQ(Export(id), 1);
        const std::string c = Read(Page(id));
        const std::string saved = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "the de_DE.UTF-8 locale is missing (scripts/setup --test makes it)";
        const int ok = Export(id);
        std::setlocale(LC_ALL, saved.c_str());
        ASSERT_EQ(ok, 1);
        EXPECT_EQ(Read(Page(id)), c) << id;
    }
    EXPECT_NE(Read(Page(1004)).find("September"), std::string::npos);
}

// A page written while another program changes the season shows it as it
// stood at one moment: the page the change meets at the report's last read
// is the season's before the change or after it, never a mix (the
// standings' page: as it stood once the report wrote its standings).
TEST_F(Family, APageWrittenWhileAnotherProgramWritesShowsOneMoment) {
    int changed = 0;
    for (int id : kIds) {
        SCOPED_TRACE(id);
        ASSERT_EQ(Export(id), 1);
        int reads = 0;
        {
            CPlixOtherProgramWrites count(Db().Handle(), Db().GetPath(), kPlixSeasonWideChange, 0);
            ASSERT_EQ(Export(id), 1);
            reads = count.Reads();
        }
        const std::string before = Read(Page(id));
        ASSERT_GE(reads, 2);
        {
            CPlixOtherProgramWrites other(Db().Handle(), Db().GetPath(), kPlixSeasonWideChange, reads);
            ASSERT_EQ(Export(id), 1);
            ASSERT_TRUE(other.Wrote());
        }
        const std::string during = Read(Page(id));
        ASSERT_EQ(Export(id), 1);
        const std::string after = Read(Page(id));
        changed += before != after;
        EXPECT_TRUE(during == before || during == after);
    }
    EXPECT_EQ(changed, static_cast<int>(std::size(kIds)));
}

}  // namespace
