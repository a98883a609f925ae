// A team's career over two seasons as a user makes it: a match of one
// season sent to the next through a game file (File > Export, File >
// Import, every dialog answered on screen), then File > Print Career
// Reports in the next season. Each season's rows of the career file are
// that season's Season Box, printed through File > Print Season.

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QTest>
#include <QXmlStreamReader>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Korvex/core/shell/KorvexSeasonCatalog.h"
#include "Volleyball/app/PlixDlgSeasonExport.h"
#include "Volleyball/app/tests/ExchangeAtWindow.h"
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"

namespace career_across_seasons {

using figure_places::TFigures;

// The rows of a career file: (player's "First Last", or "TOTALS" for the
// team) -> season's year -> its figures under the Season Box's headings.
using TCareer = std::map<std::string, std::map<std::string, TFigures>>;

TCareer ReadCareer(const std::string& path) {
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    QXmlStreamReader xml(&file);
    // The Season Box's heading of each attribute of a season row.
    const std::map<std::string, std::string> headings = {
        {"season.gp", "SP"},    {"season.mp", "MP"}, {"attack.k", "K"},  {"attack.e", "E"},  {"attack.ta", "TA"},
        {"attack.pct", "Pct"},  {"set.a", "A"},      {"serve.sa", "SA"}, {"serve.se", "SE"}, {"defense.re", "RE"},
        {"defense.dig", "DIG"}, {"block.bs", "BS"},  {"block.ba", "BA"}, {"block.be", "BE"}, {"misc.bhe", "BHE"}};
    TCareer career;
    std::string who;
    TFigures* row = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const std::string element = xml.name().toString().toStdString();
        auto attribute = [&](const char* name) {
            return xml.attributes().value(QLatin1String(name)).toString().toStdString();
        };
        if (element == "player") {
            who = attribute("FIRSTNAME") + " " + attribute("LASTNAME");
        } else if (element == "totals") {
            who = "TOTALS";
        } else if (element == "season") {
            row = &career[who][attribute("year")];
        }
        if (!row) continue;
        for (const QXmlStreamAttribute& a : xml.attributes()) {
            const auto heading = headings.find(element + "." + a.name().toString().toStdString());
            if (heading != headings.end()) (*row)[heading->second] = a.value().toString().toStdString();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // The file writes a percentage with its 0, the Season Box without.
    for (auto& [name, seasons] : career)
        for (auto& [year, figures] : seasons) figures = figure_places::WithoutTheirZero(figures, {"Pct"});
    return career;
}

class CareerAcrossSeasons : public ExchangeAtWindow {
protected:
    static constexpr const char* kNext = "Next Season";

    void BeforeStart() override {
        ASSERT_EQ(CKorvexSeasonCatalog::CreateSeason(kNext), 1);
        GKorvexSeasonDBClient::CloseSeason();
    }
    // File > Print Career Reports of the team, as a user fills the dialog.
    // The program's own message boxes (the browser that shows the index)
    // go to the scripted service, which opens nothing.
    void PrintCareer(unsigned long team) {
        bool shown = false;
        SetUIService(&ui);
        WhenShown<CPlixDlgSeasonExport>([&](CPlixDlgSeasonExport* dlg) {
            shown = true;
            QComboBox* teams = dlg->GetChoiceBox();
            teams->setCurrentIndex(teams->findData(QVariant::fromValue<qlonglong>(static_cast<qlonglong>(team))));
            QTest::mouseClick(dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            if (dlg->isVisible()) dlg->reject();
        });
        Menu(ID_FILE_CAREER_REPORTS);
        SetUIService(&qtUi);
        ASSERT_TRUE(shown);
    }
    // The Season Box of the team over the season's matches, as File > Print
    // Season prints it: each player's row by "First Last" (the number
    // before it left out), and the team's under "TOTALS".
    std::map<std::string, TFigures> SeasonBox(const std::string& season, const std::vector<unsigned long>& matches,
                                              unsigned long team) {
        const figure_places::TPages pages = figure_places::PrintSeason([this] { Menu(ID_FILE_PRINT_SEASON); }, season,
                                                                       matches, {team}, {kReportSeasonBox});
        std::map<std::string, TFigures> rows;
        for (const SHtmlTable& table : figure_places::PageOf(pages, kReportSeasonBox, team).Tables()) {
            const std::vector<std::string>* heading = nullptr;
            for (const auto& r : table.rows) {
                if (!r.empty() && r[0] == "# Player") heading = &r;
                if (!heading || r.size() != heading->size() || r[0] == "# Player" || r[0].rfind("TM ", 0) == 0)
                    continue;
                const size_t blank = r[0].find(' ');
                const std::string who = r[0] == "TOTALS" ? r[0] : r[0].substr(blank + 1);
                for (size_t c = 1; c < r.size(); ++c) rows[who][(*heading)[c]] = r[c];
            }
        }
        return rows;
    }
};

// Maya, whose last name holds an apostrophe, an ampersand, quotes and an
// accent, played the first season as #1 and wears #44 in the next, which
// knew neither team before the game file came; Nora came in as a sub in
// game 2 only and Sofia played two games in the back row. The career has
// one element for each, with a row per season equal to that season's
// Season Box, and a total row of both seasons whose percentage is the NCAA
// rule's over the summed kills, errors and attempts.
TEST_F(CareerAcrossSeasons, EachSeasonsRowsAreThatSeasonsBoxAndTheTotalsAddBoth) {
    const unsigned long first = BoxScoreMatch(1, "2026-10-22");
    const std::vector<unsigned long> roster = SampleSeasonRoster(ids.homeTeam);
    Run("UPDATE ROSTERS SET LASTNAME = ? WHERE PLRID = ?", {"O'Dell & \"Sørensen\"", std::to_string(roster[0])});
    Run("INSERT INTO SEASON (COMPID, PLRID, PERIODNUM, PLAYED, K, E, OA, SA) VALUES (?, ?, 2, 1, 2, 1, 1, 1)",
        {std::to_string(first), std::to_string(roster[5])});
    for (const char* game : {"1", "3"})
        Run("INSERT INTO SEASON (COMPID, PLRID, PERIODNUM, PLAYED, DIG, REC, RE) VALUES (?, ?, ?, 1, 3, 2, 1)",
            {std::to_string(first), std::to_string(roster[6]), game});
    // Both teams' team players played the match's three games.
    for (unsigned long team : {ids.homeTeam, ids.visitorTeam})
        Run("INSERT INTO SEASON (COMPID, PLRID, PERIODNUM, PLAYED) SELECT ?, PLRID, 1, 3 FROM ROSTERS WHERE TMID = ? "
            "AND NUMBER = 'TM'",
            {std::to_string(first), std::to_string(team)});
    const std::map<std::string, TFigures> firstBox = SeasonBox(kSeason, {first}, ids.homeTeam);
    const std::string maya = "Maya O'Dell & \"Sørensen\"";
    ASSERT_EQ(firstBox.count(maya), 1u) << testing::PrintToString(firstBox);

    dialogs->items = {
        {"File format", "KX XML"},
        {"Match", "2026-10-22  " + TTmID(ids.visitorTeam).GetName() + " at " + TTmID(ids.homeTeam).GetName()}};
    dialogs->file = dir.File("game.xml");
    Menu(ID_FILE_EXPORT);
    ChooseSeason(kNext);
    const unsigned long next = Import("KX XML", dir.File("game.xml"));
    ASSERT_NE(next, 0u) << (Told().empty() ? "" : Told().back());
    const auto home =
        static_cast<unsigned long>(Scalar("SELECT H_TMID FROM COMPETITIONS WHERE COMPID = " + std::to_string(next)));
    Run("UPDATE ROSTERS SET NUMBER = '44' WHERE TMID = ? AND LASTNAME = ?",
        {std::to_string(home), "O'Dell & \"Sørensen\""});
    const std::map<std::string, TFigures> nextBox = SeasonBox(kNext, {next}, home);

    PrintCareer(home);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
    const TCareer career = ReadCareer(GKorvexNameGenerator::GetSeasonPath(kNext) + "/VB_career.xml");
    for (const std::string& who : {maya, std::string("Nora Lindqvist"), std::string("Sofia Marchetti"),
                                   std::string("Jenna Brooks"), std::string("TOTALS")}) {
        SCOPED_TRACE(who);
        ASSERT_EQ(career.count(who), 1u);
        const auto& seasons = career.at(who);
        ASSERT_EQ(seasons.size(), 3u) << testing::PrintToString(seasons);
        for (const auto& [year, box] :
             {std::pair{std::string(kSeason), &firstBox}, std::pair{std::string(kNext), &nextBox}}) {
            ASSERT_EQ(seasons.count(year), 1u) << year;
            ASSERT_EQ(box->count(who), 1u) << year;
            EXPECT_EQ(seasons.at(year).size(), 15u) << year << ": " << testing::PrintToString(seasons.at(year));
            for (const auto& [heading, value] : seasons.at(year))
                EXPECT_EQ(value, box->at(who).at(heading)) << heading << " of " << year;
        }
        // The total row: the sums of both, the percentage over the sums.
        const TFigures& total = seasons.at("TOTAL");
        auto both = [&](const char* heading) {
            return std::stol(firstBox.at(who).at(heading)) + std::stol(nextBox.at(who).at(heading));
        };
        for (const char* heading : {"SP", "MP", "K", "E", "TA", "SA", "RE", "DIG"})
            EXPECT_EQ(total.at(heading), std::to_string(both(heading))) << heading;
        EXPECT_EQ(total.at("Pct"),
                  figure_places::Fraction(static_cast<double>(both("K") - both("E")), static_cast<double>(both("TA"))));
    }
}

// A match still in progress gives its players' figures as they are typed,
// but its games go to the team's entry only when it is finished: a career
// that read it had the team's kills of both matches over the games of the
// finished one (kills per game half as many again). The career reads the
// finished matches, as the season statistics file does: its rows are the
// Season Box of the finished match alone.
TEST_F(CareerAcrossSeasons, AMatchStillInProgressIsLeftOutAsInTheSeasonStatisticsFile) {
    const unsigned long finished = BoxScoreMatch(1, "2026-10-22");
    for (unsigned long team : {ids.homeTeam, ids.visitorTeam})
        Run("INSERT INTO SEASON (COMPID, PLRID, PERIODNUM, PLAYED) SELECT ?, PLRID, 1, 3 FROM ROSTERS WHERE TMID = ? "
            "AND NUMBER = 'TM'",
            {std::to_string(finished), std::to_string(team)});
    const unsigned long underWay = BoxScoreMatch(1, "2026-10-29");
    Run("UPDATE COMPETITIONS SET STATUS = ? WHERE COMPID = ?",
        {std::to_string(eCompInProgress), std::to_string(underWay)});
    const std::map<std::string, TFigures> box = SeasonBox(kSeason, {finished}, ids.homeTeam);

    PrintCareer(ids.homeTeam);
    const TCareer career = ReadCareer(GKorvexNameGenerator::GetSeasonPath(kSeason) + "/VB_career.xml");
    for (const std::string& who : {std::string("Maya Alvarez"), std::string("Jenna Brooks"), std::string("TOTALS")}) {
        SCOPED_TRACE(who);
        ASSERT_EQ(career.count(who), 1u) << testing::PrintToString(career);
        ASSERT_EQ(career.at(who).count(kSeason), 1u);
        ASSERT_EQ(box.count(who), 1u) << testing::PrintToString(box);
        const TFigures& row = career.at(who).at(kSeason);
        EXPECT_EQ(row.size(), 15u) << testing::PrintToString(row);
        for (const auto& [heading, value] : row) EXPECT_EQ(value, box.at(who).at(heading)) << heading;
    }
}

}  // namespace career_across_seasons
