#pragma once
// The places that show a match's figures (report pages, game XML files),
// read the same way by every test that checks one figure has one value
// everywhere, and the figures the NCAA rules make of a team's counts.
// A new place joins by one row of the table ReportPlaces gives.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/gui/KorvexDlgConferences.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/Format.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/PlixDlgPrintOuts.h"
#include "Volleyball/app/tests/GridTyping.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"

namespace figure_places {

using TFigures = std::map<std::string, std::string>;
using TCounts = std::map<std::string, long>;

// n / d of whole counts at the decimals given, worked out in whole numbers
// and rounded as a scorer rounds by hand: a half up, away from zero (1 / 16
// at three decimals is 0.063, 17 / 20 at one 0.9); 0 when d is 0.
inline std::string Rounded(long long n, long long d, int decimals) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const bool negative = d != 0 && (n < 0) != (d < 0) && n != 0;
    const long long an = n < 0 ? -n : n, ad = d < 0 ? -d : d;
    const long long units = ad == 0 ? 0 : (2 * an * scale + ad) / (2 * ad);
    std::string t = (negative && units != 0 ? "-" : "") + std::to_string(units / scale);
    if (decimals > 0) t += Format(".%0*lld", decimals, units % scale);
    return t;
}

// A fraction as the screens and most reports print it: three decimals, no
// leading 0 (".250", "-.100"). Of counts, or of a figure a file wrote with
// its three decimals over 1.
inline std::string Fraction(double n, double d) {
    const bool counts = n == std::floor(n) && d == std::floor(d);
    std::string t = counts ? Rounded(std::llround(n), std::llround(d), 3) : Format("%.3f", d == 0 ? 0.0 : n / d);
    if (t.compare(0, 2, "0.") == 0) return t.substr(1);
    if (t.compare(0, 3, "-0.") == 0) return "-" + t.substr(2);
    return t;
}

// A fraction a report prints with its 0 ("0.786" in the detailed box
// score's reception column, "-0.100" in the season reports' negative ones),
// in the form above, for the figures named.
inline TFigures WithoutTheirZero(TFigures figures, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (auto it = figures.find(name); it != figures.end()) {
            std::string& t = it->second;
            if (t.compare(0, 2, "0.") == 0) t.erase(0, 1);
            if (t.compare(0, 3, "-0.") == 0) t.erase(1, 1);
        }
    return figures;
}

// A team's figures from its counts (K, E, OA, SA, SE, REC, RE, DIG, BS, BA)
// by the NCAA rules.
inline TFigures FiguresOf(TCounts c) {
    const long k = c["K"], e = c["E"], ta = k + e + c["OA"], rec = c["REC"], re = c["RE"];
    const double blocks = static_cast<double>(c["BS"]) + static_cast<double>(c["BA"]) / 2;
    return {
        {"K", std::to_string(k)},
        {"E", std::to_string(e)},
        {"TA", std::to_string(ta)},
        {"Pct", Fraction(static_cast<double>(k - e), static_cast<double>(ta))},  // (K - E) / TA
        {"SA", std::to_string(c["SA"])},
        {"SE", std::to_string(c["SE"])},
        {"RE", std::to_string(re)},
        {"REC", std::to_string(rec)},
        {"RecPct", Fraction(static_cast<double>(rec), static_cast<double>(rec + re))},  // REC / (REC + RE)
        {"DIG", std::to_string(c["DIG"])},
        {"BS", std::to_string(c["BS"])},
        {"BA", std::to_string(c["BA"])},
        {"Blocks", Format("%.1f", blocks)},  // BS + 1/2 BA
        {"Points", Format("%.1f", static_cast<double>(k + c["SA"]) + blocks)},
    };
}

// A game XML file's players summed for a side ("H" or "V"), as counts; or
// the side's own totals, when the file has them and they are asked for.
inline TCounts GameXmlCounts(const std::string& path, bool homeTeam, bool teamTotals = false) {
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    QXmlStreamReader xml(&file);
    TCounts sum;
    bool inTeam = false, inTotals = false;
    auto add = [&](const char* attribute, const char* counter, int sign = 1) {
        sum[counter] += sign * xml.attributes().value(QLatin1String(attribute)).toLong();
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.name() == QLatin1String("totals")) inTotals = xml.isStartElement();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("team"))
            inTeam = xml.attributes().value(QLatin1String("vh")).toString() == (homeTeam ? "H" : "V");
        if (!inTeam || inTotals != teamTotals) continue;
        if (xml.name() == QLatin1String("attack")) {
            add("k", "K");
            add("e", "E");
            add("ta", "OA");  // the attempts that were neither, below
            add("k", "OA", -1);
            add("e", "OA", -1);
        } else if (xml.name() == QLatin1String("serve")) {
            add("sa", "SA");
            add("se", "SE");
        } else if (xml.name() == QLatin1String("defense")) {
            add("dig", "DIG");
            add("re", "RE");
            add("ta", "REC");  // reception attempts less the errors
            add("re", "REC", -1);
        } else if (xml.name() == QLatin1String("block")) {
            add("bs", "BS");
            add("ba", "BA");
        }
    }
    return sum;
}

// A team's season statistics XML file: its totals as figures (a ratio in
// the reports' form, the file writing it with its 0).
inline TFigures SeasonXmlTotals(const std::string& path) {
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    QXmlStreamReader xml(&file);
    std::map<std::string, std::string> a;  // "group.attribute" of the totals
    int inTotals = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && inTotals > 0) --inTotals;
        if (!xml.isStartElement()) continue;
        if (inTotals > 0 || xml.name() == QLatin1String("totals")) {
            ++inTotals;
            for (const QXmlStreamAttribute& at : xml.attributes())
                a[xml.name().toString().toStdString() + "." + at.name().toString().toStdString()] =
                    at.value().toString().toStdString();
        }
    }
    auto number = [&](const char* name) { return a.count(name) ? std::stol(a[name]) : -1L; };
    return {{"K", a["attack.k"]},
            {"E", a["attack.e"]},
            {"TA", a["attack.ta"]},
            // The file's number is read in the C locale, whatever the user's.
            {"Pct", Fraction(QString::fromStdString(a["attack.pct"]).toDouble(), 1)},
            {"SA", a["serve.sa"]},
            {"SE", a["serve.se"]},
            {"DIG", a["defense.dig"]},
            {"RE", a["defense.re"]},
            {"REC", std::to_string(number("defense.ta") - number("defense.re"))},
            {"BS", a["block.bs"]},
            {"BA", a["block.ba"]},
            {"Blocks", a["block.tb"]},
            {"Points", a["misc.pts"]}};
}

// An item of a list clicked with the mouse.
inline void ClickItem(QListWidget* list, QListWidgetItem* item) {
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// The items of a list whose ids (in Qt::UserRole) are wanted ticked, the
// others not, as a user does it: the item clicked, then the space bar.
inline void Tick(QListWidget* list, const std::vector<unsigned long>& wanted) {
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const unsigned long id = item->data(Qt::UserRole).toULongLong();
        const bool want = std::find(wanted.begin(), wanted.end(), id) != wanted.end();
        if ((item->checkState() == Qt::Checked) == want) continue;
        ClickItem(list, item);
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_EQ(item->checkState() == Qt::Checked, want) << item->text().toStdString();
    }
}

// Configure > Conferences... as a user fills it: a new conference of the
// teams given, by name and abbreviation, OK clicked. openDialog chooses the
// menu item. Whether the dialog was accepted.
inline bool NewConference(const std::function<void()>& openDialog, const std::string& name,
                          const std::string& abbreviation, const std::vector<unsigned long>& teams) {
    bool made = false;
    WhenShown<CKorvexDlgConferences>([&](CKorvexDlgConferences* dlg) {
        QTest::mouseClick(dlg->GetNewButton(), Qt::LeftButton);
        dlg->GetNameEdit()->clear();
        QTest::keyClicks(dlg->GetNameEdit(), QString::fromStdString(name));
        dlg->GetAbbrevEdit()->clear();
        QTest::keyClicks(dlg->GetAbbrevEdit(), QString::fromStdString(abbreviation));
        Tick(dlg->GetTeamList(), teams);
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text().remove('&') == "OK") QTest::mouseClick(b, Qt::LeftButton);
        made = dlg->result() == QDialog::Accepted;
    });
    openDialog();
    return made;
}

// File > Print Season... as a user prints: the season chosen, the matches
// and teams given (and nothing else) ticked in their lists, the reports
// picked with the mouse, the conference chosen when one is named, Print
// clicked. openDialog chooses the menu item.
// The run's pages by report and team (0 for a report of the match).
using TPages = std::map<std::pair<int, unsigned long>, CHtmlPage>;
inline TPages PrintSeason(const std::function<void()>& openDialog, const std::string& season,
                          const std::vector<unsigned long>& matches, const std::vector<unsigned long>& teams,
                          const std::vector<int>& ids, const std::string& conference = "",
                          const std::string& minShare = "") {
    TPages pages;
    bool printed = false;
    WhenShown<CPlixDlgPrintOuts>([&](CPlixDlgPrintOuts* dlg) {
        QComboBox* seasons = dlg->GetSeasonBox();
        seasons->setCurrentIndex(seasons->findText(QString::fromStdString(season)));
        Tick(dlg->GetMatchList(), matches);
        Tick(dlg->GetTeamList(), teams);
        if (!conference.empty()) {
            QComboBox* box = dlg->GetConferenceBox();
            box->setCurrentIndex(box->findText(QString::fromStdString(conference)));
            EXPECT_EQ(box->currentText().toStdString(), conference);
        }
        if (!minShare.empty()) {
            // Individual Stats' share of the team's sets, typed as a user
            // types it (kept when the field loses the keyboard to Print).
            QComboBox* reports = dlg->GetConferenceReportBox();
            reports->setCurrentIndex(reports->findData(kReportConfIndividualStats));
            QLineEdit* share = dlg->GetMinPlayedEdit();
            share->setFocus(Qt::OtherFocusReason);
            share->clear();
            QTest::keyClicks(share, QString::fromStdString(minShare));
        }
        std::vector<int> missing = ids;
        for (int l = 0; l < CKorvexPrintOutsModel::eNumLists; ++l) {
            QListWidget* list = dlg->GetReportList(static_cast<CKorvexPrintOutsModel::EList>(l));
            for (int i = 0; i < list->count(); ++i) {
                QListWidgetItem* item = list->item(i);
                const QVariant id = item->data(Qt::UserRole);
                const bool want = id.isValid() && std::find(ids.begin(), ids.end(), id.toInt()) != ids.end();
                if (want) std::erase(missing, id.toInt());
                if (item->isSelected() != want) ClickItem(list, item);
            }
        }
        EXPECT_TRUE(missing.empty()) << "not offered: " << testing::PrintToString(missing);
        QTest::mouseClick(dlg->GetPrintButton(), Qt::LeftButton);
        printed = true;
        for (const REPORTINDEX& r : dlg->GetLastRun().reports)
            pages.insert_or_assign(std::pair(r.REPORTID, r.TMID), CHtmlPage::Load(r.FILEPATH));
        if (dlg->isVisible()) dlg->reject();
    });
    openDialog();
    EXPECT_TRUE(printed) << "the print-outs dialog was not shown";
    return pages;
}
inline TPages PrintSeason(const std::function<void()>& openDialog, const std::string& season, unsigned long match,
                          const std::vector<unsigned long>& teams, const std::vector<int>& ids,
                          const std::string& conference = "", const std::string& minShare = "") {
    return PrintSeason(openDialog, season, std::vector<unsigned long>{match}, teams, ids, conference, minShare);
}

// A page of a print run: of a report of the match, or of a team's season.
inline CHtmlPage PageOf(const TPages& pages, int id, unsigned long team) {
    const auto page = pages.find({id, id < kReportSeasonBox || id >= kReportConfTeamStats ? 0UL : team});
    if (page != pages.end()) return page->second;
    ADD_FAILURE() << "report " << id << " of team " << team << " not printed";
    return CHtmlPage::Parse("<html><body></body></html>");
}

// The cells of the row labelled label under the heading row that starts
// with first (the which-th such row of the page), by heading; a repeated
// heading gives its first cell, and its last under "name#last".
inline TFigures Under(const std::vector<SHtmlTable>& tables, const std::string& first, const std::string& label,
                      size_t which) {
    size_t seen = 0;
    for (const SHtmlTable& t : tables) {
        const std::vector<std::string>* heading = nullptr;
        for (const auto& r : t.rows) {
            if (!r.empty() && r[0] == first) heading = &r;
            if (!heading || std::find(r.begin(), r.end(), label) == r.end() || seen++ != which) continue;
            // A label spanning the heading's first cells stands in the last of them.
            const size_t shift = heading->size() > r.size() ? heading->size() - r.size() : 0;
            TFigures out;
            for (size_t c = 0; c < r.size() && c + shift < heading->size(); ++c) {
                const std::string& name = (*heading)[c + shift];
                if (!out.count(name)) out[name] = r[c];
                out[name + "#last"] = r[c];
            }
            return out;
        }
    }
    return {};
}

// The figures of shown under their names; a heading missing is a failure.
using TNames = std::vector<std::pair<const char*, const char*>>;  // figure, heading
inline TFigures Renamed(const TFigures& shown, const TNames& names) {
    TFigures out;
    for (const auto& [figure, heading] : names)
        if (auto f = shown.find(heading); f != shown.end())
            out[figure] = f->second;
        else
            ADD_FAILURE() << "no \"" << heading << "\" shown for " << figure;
    return out;
}

// Team Statistics' figures in a column (2 the team's, 3 its opponents'), by
// caption; a caption repeated under another heading is told apart by its
// count.
inline TFigures TeamStatistics(const CHtmlPage& page, size_t column) {
    TFigures shown;
    for (const SHtmlTable& table : page.Tables())
        for (const auto& r : table.rows)
            if (r.size() == 4) {
                std::string caption = r[1];
                for (int n = 2; shown.count(caption); ++n) caption = r[1] + "#" + std::to_string(n);
                shown[caption] = r[column];
            }
    return WithoutTheirZero(Renamed(shown, {{"K", "Kills"},
                                            {"E", "Errors"},
                                            {"TA", "Total Attacks"},
                                            {"Pct", "Attack Pct"},
                                            {"SA", "Aces"},
                                            {"SE", "Errors#2"},
                                            {"RE", "Errors#3"},
                                            {"RecPct", "Reception Pct"},
                                            {"DIG", "Digs"},
                                            {"BS", "Block Solo"},
                                            {"BA", "Block Assist"},
                                            {"Blocks", "Total Blocks"}}),
                            {"Pct", "RecPct"});
}

// A place that shows figures of both teams: what it shows of one.
struct SPlace {
    std::string name;
    std::function<TFigures(bool homeTeam)> read;
};

// The reports the places below read.
inline const std::vector<int> kPlaceReports = {
    kReportBoxScore,  kReportBoxScoreDetailed,  kReportBoxScoreShort,  kReportBoxScorePoints,    kReportPassRatings,
    kReportSeasonBox, kReportSeasonBoxDetailed, kReportTeamStatistics, kReportSeasonPassRatings, kReportSeasonServing};

// The report pages that show the match's figures; report(id, homeTeam)
// gives a page.
inline std::vector<SPlace> ReportPlaces(std::function<CHtmlPage(int, bool)> report) {
    // The headings of the box scores' team totals.
    const TNames box = {{"K", "K"},   {"E", "E"},   {"TA", "TA"},   {"Pct", "Pct"}, {"SA", "SA"},
                        {"SE", "SE"}, {"RE", "RE"}, {"DIG", "Dig"}, {"BS", "BS"},   {"BA", "BA"}};
    TNames detailed = box;
    detailed.insert(detailed.end(), {{"REC", "REC"}, {"RecPct", "Pct#last"}});
    const TNames passing = {{"RE", "RE"}, {"RecPct", "%"}}, serving = {{"SA", "SA"}, {"SE", "SE"}};
    // The season boxes' TOTALS row: the box's headings, but DIG.
    TNames seasonBox = box;
    for (auto& [figure, heading] : seasonBox)
        if (std::string_view(figure) == "DIG") heading = "DIG";
    TNames seasonBoxDetailed = seasonBox;
    seasonBoxDetailed.insert(seasonBoxDetailed.end(), {{"RecPct", "Pct#last"}, {"Blocks", "TOT"}});
    // A season report's team totals, or its opponents' totals on the other
    // team's page.
    const auto seasonTotals = [report](int id, bool opponents, const TNames& names) {
        return [report, id, opponents, names](bool homeTeam) {
            return Renamed(
                Under(report(id, homeTeam != opponents).Tables(), "NO", opponents ? "Opp Totals:" : "Team Totals:", 0),
                names);
        };
    };
    return {
        {"detailed box score",
         [report, detailed](bool homeTeam) {
             return WithoutTheirZero(Renamed(Under(report(kReportBoxScoreDetailed, homeTeam).Tables(), "No",
                                                   "Team Totals:", homeTeam ? 1 : 0),
                                             detailed),
                                     {"RecPct"});
         }},
        {"short box score",
         [report](bool homeTeam) {
             // Each team's line ends ". Totals K-SA-blocks"; the visitors' first.
             const std::string text = report(kReportBoxScoreShort, homeTeam).Text();
             const std::regex totals(R"(\. Totals (\d+)-(\d+)-(\d+[.,]\d+))");
             std::vector<std::smatch> lines(std::sregex_iterator(text.begin(), text.end(), totals), {});
             if (lines.size() != 2) {
                 ADD_FAILURE() << "no line of totals for each team in\n" << text;
                 return TFigures{};
             }
             const std::smatch& line = lines[homeTeam ? 1 : 0];
             return TFigures{{"K", line[1]}, {"SA", line[2]}, {"Blocks", line[3]}};
         }},
        {"box score",
         [report, box](bool homeTeam) {
             return Renamed(Under(report(kReportBoxScore, homeTeam).Tables(), "No", "Team Totals:", homeTeam ? 1 : 0),
                            box);
         }},
        {"box score with points",
         [report](bool homeTeam) {
             return Renamed(
                 Under(report(kReportBoxScorePoints, homeTeam).Tables(), "No", "Team Totals:", homeTeam ? 1 : 0),
                 {{"K", "K"}, {"SA", "SA"}, {"BS", "BS"}, {"BA", "BA"}, {"Points", "PTS"}});
         }},
        {"detailed box score's blocks line",
         [report](bool homeTeam) {
             std::vector<std::string> lines;
             for (const SHtmlTable& table : report(kReportBoxScoreDetailed, homeTeam).Tables())
                 for (const auto& r : table.rows)
                     if (r.size() == 1 && r[0].rfind("Total Team Blocks: ", 0) == 0) lines.push_back(r[0]);
             const size_t at = homeTeam ? 1 : 0;
             return lines.size() > at ? TFigures{{"Blocks", lines[at].substr(19)}} : TFigures{};
         }},
        {"pass ratings",
         [report](bool homeTeam) {
             return Renamed(
                 Under(report(kReportPassRatings, homeTeam).Tables(), "NO", "Team Totals:", homeTeam ? 1 : 0),
                 {{"RE", "RE"}, {"RecPct", "%"}});
         }},
        {"season box",
         [report, seasonBox](bool homeTeam) {
             return WithoutTheirZero(
                 Renamed(Under(report(kReportSeasonBox, homeTeam).Tables(), "# Player", "TOTALS", 0), seasonBox),
                 {"Pct"});
         }},
        {"season box detailed",
         [report, seasonBoxDetailed](bool homeTeam) {
             // The attempts and percentages first under their headings, the
             // reception percentage last; TOT the team's blocks.
             return WithoutTheirZero(
                 Renamed(Under(report(kReportSeasonBoxDetailed, homeTeam).Tables(), "# Player", "TOTALS", 0),
                         seasonBoxDetailed),
                 {"Pct", "RecPct"});
         }},
        {"team statistics",
         [report](bool homeTeam) { return TeamStatistics(report(kReportTeamStatistics, homeTeam), 2); }},
        // The team's figures as its opponent's page shows them.
        {"team statistics of the opponent, its OPP column",
         [report](bool homeTeam) { return TeamStatistics(report(kReportTeamStatistics, !homeTeam), 3); }},
        {"season pass ratings", seasonTotals(kReportSeasonPassRatings, false, passing)},
        {"season pass ratings of the opponent, its Opp Totals", seasonTotals(kReportSeasonPassRatings, true, passing)},
        {"season serving", seasonTotals(kReportSeasonServing, false, serving)},
        {"season serving of the opponent, its Opp Totals", seasonTotals(kReportSeasonServing, true, serving)},
    };
}

// Every place's figures of both teams against the expected ones; a place
// that does not show a figure says nothing of it.
inline void ExpectPlacesAgree(const std::vector<SPlace>& places, const std::function<TFigures(bool)>& expected,
                              const std::string& moment) {
    for (bool homeTeam : {false, true}) {
        const TFigures truth = expected(homeTeam);
        for (const SPlace& place : places) {
            const TFigures shown = place.read(homeTeam);
            EXPECT_FALSE(shown.empty()) << place.name << ", " << moment;
            for (const auto& [figure, value] : shown) {
                const auto want = truth.find(figure);
                if (want == truth.end()) {
                    ADD_FAILURE() << figure << " has no value to be compared with";
                    continue;
                }
                EXPECT_EQ(value, want->second) << figure << " of the " << (homeTeam ? "home" : "visiting")
                                               << " team in the " << place.name << ", " << moment;
            }
        }
    }
}

// A number typed into a cell of a grid, as a scorer types it: the first
// key opens the editor, Return commits (from the event loop: waited for).
template <class Grid>
void TypeAt(Grid& grid, int row, int column, const std::string& text) {
    QLineEdit* editor = TypeIntoGridCell(grid, row, column, text);
    ASSERT_NE(editor, nullptr) << text;
    QTest::keyClick(editor, Qt::Key_Return);
    QElapsedTimer t;
    t.start();
    while (grid.indexWidget(grid.currentIndex()) && t.elapsed() < TestBoundMs(20000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(grid.indexWidget(grid.currentIndex()), nullptr) << text;
}

// Season Results' rows of its matches: date, mark, site, spacer,
// opponent, score, spacer, W, L, set scores, record, spacer, attendance.
inline std::vector<std::vector<std::string>> ResultRows(const CHtmlPage& page) {
    std::vector<std::vector<std::string>> rows;
    for (const SHtmlTable& t : page.Tables())
        for (const std::vector<std::string>& r : t.rows)
            if (r.size() == 13 && r[0].size() == 10 && r[0][2] == '/') rows.push_back(r);
    return rows;
}

// A high report's lists whose heading starts with prefix ("KILLS": all
// matches, then by sets), each row a value and its label, by heading.
inline std::map<std::string, std::vector<std::vector<std::string>>> HighLists(const CHtmlPage& page,
                                                                              const std::string& prefix) {
    std::map<std::string, std::vector<std::vector<std::string>>> lists;
    std::string heading;
    for (const SHtmlTable& t : page.Tables())
        for (const std::vector<std::string>& r : t.rows) {
            if (r.size() == 1) heading = r[0];
            if (r.size() == 2 && heading.rfind(prefix, 0) == 0) lists[heading].push_back(r);
        }
    return lists;
}

}  // namespace figure_places
