// The play-by-play report printed from the real main window while a match
// is scored (File > Print In Game..., Play by Play), read against the score
// its own rows show after each rally and the line score on screen, and
// against the names typed into Rosters... and Teams... mid-match.

#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Korvex/gui/KorvexDlgTables.h"
#include "Platform/Format.h"
#include "Volleyball/app/PlixDlgPrintSelect.h"
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"

namespace pbp_report_paths {

using TRow = std::vector<std::string>;

// Ties, lead gains and largest leads counted from a game's scores in order,
// as a scorekeeper counts them: a tie is the side's that scored it, a lead
// gain the side's that goes ahead after the other led, and the largest lead
// the widest gap either way.
std::string SummaryOf(const std::string& caption, const std::vector<std::pair<int, int>>& scores,
                      const std::string& home, const std::string& visitor) {
    int ties[2] = {0, 0}, gains[2] = {0, 0}, largest[2] = {0, 0}, leader = -1, h = 0, v = 0;
    for (const auto& [nh, nv] : scores) {
        if (nh == h && nv == v) continue;
        const int scorer = nh > h ? 0 : 1;
        h = nh;
        v = nv;
        if (h == v) {
            ++ties[scorer];
        } else {
            const int ahead = h > v ? 0 : 1;
            if (leader >= 0 && ahead != leader) ++gains[ahead];
            leader = ahead;
        }
        largest[0] = std::max(largest[0], h - v);
        largest[1] = std::max(largest[1], v - h);
    }
    return Format("%s: Ties %d, %s %d, %s %d; Gain Lead %d, %s %d, %s %d; Largest Lead %s %d, %s %d", caption.c_str(),
                  ties[0] + ties[1], home.c_str(), ties[0], visitor.c_str(), ties[1], gains[0] + gains[1], home.c_str(),
                  gains[0], visitor.c_str(), gains[1], home.c_str(), largest[0], visitor.c_str(), largest[1]);
}

class PbpReportPaths : public ScorerAtWindow {
protected:
    // File > Print In Game..., the report named alone picked with the
    // mouse, View: the page the dialog shows (game 1's).
    CHtmlPage PrintPlayByPlay(const std::string& report = "Play by Play") {
        const size_t messages = ui.messages.size();
        std::vector<std::string> shown;
        CPlixDlgPrintSelect::SetPageOpener([&](const std::string& path) {
            shown.push_back(path);
            return true;
        });
        WhenShown<CPlixDlgPrintSelect>([&](CPlixDlgPrintSelect* dlg) {
            QListWidget* list = dlg->GetReportList();
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->isSelected() != (list->item(i)->text().toStdString() == report))
                    figure_places::ClickItem(list, list->item(i));
            QTest::mouseClick(dlg->GetViewButton(), Qt::LeftButton);
        });
        Menu(ID_FILE_PRINT_IN_GAME);
        CPlixDlgPrintSelect::SetPageOpener(nullptr);
        ShowWindow();
        EXPECT_EQ(ui.messages.size(), messages) << ui.messages.back().text;
        if (shown.size() != 1) {
            ADD_FAILURE() << "no page shown";
            return CHtmlPage::Parse("<html><body></body></html>");
        }
        EXPECT_TRUE(ParsesCleanly(shown[0]));
        lastPage = shown[0];
        return CHtmlPage::Load(shown[0]);
    }
    // The file of the page PrintPlayByPlay showed last.
    std::string lastPage;
    // Configure > Rosters..., a player's number and names typed over, OK.
    void RenamePlayer(TPlrID p, const std::string& number, const std::string& first, const std::string& last) {
        bool shown = false;
        WhenShown<CKorvexDlgRosters>([&](CKorvexDlgRosters* dlg) {
            shown = true;
            QComboBox* chooser = dlg->GetTeamChooser();
            chooser->setCurrentIndex(chooser->findData(static_cast<qulonglong>(p.GetTeam().GetValue())));
            QTableWidget* t = dlg->GetTable();
            for (int r = 0; r < t->rowCount(); ++r)
                if (t->item(r, 0)->data(Qt::UserRole).toULongLong() == p.GetValue()) {
                    t->item(r, 0)->setText(QString::fromStdString(number));
                    t->item(r, 1)->setText(QString::fromStdString(first));
                    t->item(r, 2)->setText(QString::fromStdString(last));
                }
            dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        Menu(ID_CONFIG_ROSTERS);
        ASSERT_TRUE(shown);
        ShowWindow();
    }
    // The rows of the page's play by play, as their cells read.
    static std::vector<TRow> EventRows(const CHtmlPage& page) {
        for (const SHtmlTable& t : page.Tables())
            if (!t.rows.empty() && t.rows[0].size() >= 3 && t.rows[0][2] == "Play by Play") return t.rows;
        ADD_FAILURE() << "no play by play on the page";
        return {};
    }
    // The score after each event of the page's play by play ("3-1" in its
    // first column), and the page's summary lines.
    static std::vector<std::pair<int, int>> Scores(const CHtmlPage& page) {
        std::vector<std::pair<int, int>> out;
        bool events = false;
        for (const SHtmlTable& t : page.Tables()) {
            if (t.rows.empty() || t.rows[0].size() < 3 || t.rows[0][2] != "Play by Play") continue;
            events = true;
            for (const TRow& r : t.rows)
                if (!r.empty() && r[0].find('-') != std::string::npos)
                    out.emplace_back(std::stoi(r[0]), std::stoi(r[0].substr(r[0].find('-') + 1)));
        }
        EXPECT_TRUE(events) << "no play by play on the page";
        return out;
    }
    static std::vector<std::string> Summary(const CHtmlPage& page) {
        for (const SHtmlTable& t : page.Tables())
            if (!t.rows.empty() && !t.rows[0].empty() && t.rows[0][0].rfind("Match:", 0) == 0) {
                std::vector<std::string> lines;
                for (const TRow& r : t.rows) lines.push_back(r.empty() ? "" : r[0]);
                return lines;
            }
        return {};
    }
    // The page's summary is the count of its own scores, and its last score
    // is the one the line score shows.
    void ExpectSummaryOfGameUnderWay(const CHtmlPage& page, const char* when) {
        SCOPED_TRACE(when);
        const auto scores = Scores(page);
        ASSERT_FALSE(scores.empty());
        EXPECT_EQ(Format("%d-%d", scores.back().first, scores.back().second),
                  LineCell(home, 1) + "-" + LineCell(visitor, 1));
        EXPECT_EQ(Summary(page),
                  (std::vector<std::string>{SummaryOf("Match", scores, home.GetAbbr(), visitor.GetAbbr())}));
    }
};

// A game still being played has no end of game after its last rally: the
// summary counts that rally's score too, as the rows above it show it.
TEST_F(PbpReportPaths, TheSummaryOfAGameUnderWayCountsItsLastPoint) {
    TypeLineups();
    // The visitors serve first and lead 0-3 on aces.
    ChooseServingTeam(false);
    for (int n = 0; n < 3; ++n) Ace(Court(home)[1]);
    ASSERT_EQ(LineCell(home, 1) + "-" + LineCell(visitor, 1), "0-3");
    CHtmlPage page = PrintPlayByPlay();
    ExpectSummaryOfGameUnderWay(page, "0-3");
    EXPECT_NE(Summary(page).at(0).find("Largest Lead " + home.GetAbbr() + " 0, " + visitor.GetAbbr() + " 3"),
              std::string::npos);

    // A service error gives the home side the serve (the season's first
    // game is scored side-out: no point); three aces tie the game 3-3 on
    // its last point: the tie is the home side's.
    ServiceError();
    for (int n = 0; n < 3; ++n) Ace(Court(visitor)[1]);
    ASSERT_EQ(LineCell(home, 1) + "-" + LineCell(visitor, 1), "3-3");
    page = PrintPlayByPlay();
    ExpectSummaryOfGameUnderWay(page, "3-3");
    EXPECT_EQ(Summary(page).at(0).rfind("Match: Ties 1, " + home.GetAbbr() + " 1, ", 0), 0u) << Summary(page).at(0);

    // One more: the home side goes ahead, a lead gain of its own.
    Ace(Court(visitor)[1]);
    page = PrintPlayByPlay();
    ExpectSummaryOfGameUnderWay(page, "4-3");
    EXPECT_NE(Summary(page).at(0).find("Gain Lead 1, " + home.GetAbbr() + " 1, "), std::string::npos);
}

// A player renumbered and renamed (Turkish letters, characters of HTML)
// and the visitors' abbreviation changed after their plays were keyed: the
// full play by play names them as they stand now, in every play of the
// rally, in the starters and in the heading, and the page is sound HTML.
TEST_F(PbpReportPaths, NamesChangedMidMatchShowInThePlaysAlreadyKeyed) {
    TypeLineups();
    ChooseServingTeam(false);
    const TPlrID server = ServeField(), receiver = h[1], attacker = h[2];
    ASSERT_EQ(server.GetTeam(), visitor);
    ServeReceived(receiver);
    Kill(attacker);
    RenamePlayer(attacker, "77", "Çağrı", "Şahin<&>İ");
    RenameAbbreviation(ids.visitorTeam, "V&Ş");
    ShowWindow();

    const CHtmlPage page = PrintPlayByPlay("Play by Play Full");
    const std::string hom = home.GetAbbr();
    EXPECT_EQ(page.Tables().at(0).Cell(0, 0), "V&Ş vs " + hom + " (1st Set)");
    const std::string starters = page.Text();
    EXPECT_NE(starters.find("Şahin<&>İ, Çağrı"), std::string::npos) << starters;
    const std::vector<TRow> rows = EventRows(page);
    ASSERT_GE(rows.size(), 1u);
    EXPECT_EQ(rows[0], (TRow{"", "Set 1", "Play by Play", hom, "", "V&Ş"}));
    const TRow* rally = nullptr;
    for (const TRow& r : rows)
        if (r.size() >= 3 && r[2].rfind("Serve by ", 0) == 0) rally = &r;
    ASSERT_NE(rally, nullptr);
    EXPECT_EQ((*rally)[2], "Serve by #" + server.GetTrimmedJerseyNumber() + " " + server.GetLastName() +
                               " (V&Ş) reception by #" + receiver.GetTrimmedJerseyNumber() + " " +
                               receiver.GetLastName() + " (" + hom + ")" + "Kill by #77 Şahin<&>İ (" + hom + ")");
}

// A time-out is printed on the side of the team that took it, as its play
// says: the label of a time-out the visitors call while the home side
// serves stands in the visitors' place, indented as their rallies are (it
// stood in the home side's, the side entering when it was typed).
TEST_F(PbpReportPaths, ATimeOutStandsOnTheSideOfTheTeamThatTookIt) {
    TypeLineups();
    ChooseServingTeam(true);
    Ace(Court(visitor)[1]);
    for (bool visitors : {true, false}) {
        FrameKey(Qt::Key_F6);
        if (visitors) Key(Qt::Key_T);
        Key(Qt::Key_Return);
    }
    ServiceError();  // the home side's: the visitors serve
    const TPlrID server = ServeField();
    ASSERT_EQ(server.GetTeam(), visitor);
    ServiceError();
    PrintPlayByPlay();
    std::ifstream in(lastPage);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The label cell (the second) of the row whose play reads `play`.
    const auto label = [&](const std::string& play) {
        const size_t at = html.find(play);
        if (at == std::string::npos) return std::string("no row");
        const size_t row = html.rfind("<tr", at);
        const size_t second = html.find("<td", html.find("</td>", row));
        const size_t open = html.find('>', second) + 1;
        return html.substr(open, html.find("</td>", open) - open);
    };
    std::string indent;
    for (int i = 0; i < 10; ++i) indent += "&nbsp;";
    EXPECT_EQ(label("Time Out Taken By " + visitor.GetAbbr()), indent + "Time Out:");
    EXPECT_EQ(label("Time Out Taken By " + home.GetAbbr()), "Time Out:");
    // As the visitors' rally stands, and the home side's.
    EXPECT_EQ(label("Service error by #" + server.GetTrimmedJerseyNumber()).rfind(indent, 0), 0u);
    EXPECT_NE(label("Service ace by").rfind("&nbsp;", 0), 0u);
}

}  // namespace pbp_report_paths
