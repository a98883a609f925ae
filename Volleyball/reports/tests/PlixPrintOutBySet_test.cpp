// The by-set tables in a report of one match: the second points row names
// the match's other team. (Season reports' tables: the season family's tests.)

#include <gtest/gtest.h>

#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Volleyball/reports/PlixPrintOut.h"
#include "Volleyball/reports/testkit/PlixReportSeason.h"

namespace {

// A minimal report under id 100 whose export draws only the points-by-set table, in a 60% wide
// table. It passes RunExport the selected match id and -1.
class CMatchPoints : public CPlixPrintOut {
public:
    CMatchPoints() : CPlixPrintOut(100) {}
    int ExportFile(int mode, TTmID team) override {
        return RunExport(mode, team, static_cast<int>(GetCompID().GetValue()), -1, [&] {
            StartTable("60%");
            PrintPointsBySet(team, 1);
            EndTable();
        });
    }
};

class BySetTest : public PlixReportSeason {};

TEST_F(BySetTest, PointsOfOneMatchNameTheOtherTeam) {
    const unsigned long match = ids.matches[6];
    CKorvexStatement st(Db(), "SELECT H_TMID, V_TMID FROM COMPETITIONS WHERE COMPID = ?");
    st.Bind(1, static_cast<int64_t>(match));
    ASSERT_TRUE(st.Step());
    const TTmID home(static_cast<unsigned long>(st.ColumnInt(0))), visitor(static_cast<unsigned long>(st.ColumnInt(1)));
    CMatchPoints report;
    // Selecting the single match makes GetCompID return it, so the page is written as
    // box_<match>.html.
    report.SetSelection(kSeason, TCompID(match), {match});
    ASSERT_EQ(report.ExportFile(0, home), 1);
    const auto tables = CHtmlPage::Load(InFolder("box_" + std::to_string(match) + ".html")).Tables();
    ASSERT_EQ(tables.size(), 1u);
    // Row 0 is the title, and rows 2 and 3 are home and then visitor. The seventh cell of each
    // must equal the sum of that team's set scores.
    ASSERT_GE(tables[0].rows.size(), 4u);
    EXPECT_EQ(tables[0].rows[0][0], "POINTS BY SET");
    EXPECT_EQ(tables[0].rows[2][0], home.GetAbbr());
    EXPECT_EQ(tables[0].rows[3][0], visitor.GetAbbr());
    for (int side = 0; side < 2; ++side) {
        const unsigned long team = (side ? visitor : home).GetValue();
        EXPECT_EQ(tables[0].rows[2 + static_cast<size_t>(side)][6],
                  std::to_string(Scalar("SELECT SUM(SCORE) FROM PERIODS WHERE COMPID = " + std::to_string(match) +
                                        " AND TMID = " + std::to_string(team))));
    }
}

}  // namespace
