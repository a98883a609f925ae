// The category leaders (305): seven sections ranked by their rates, two to a
// row with the left one filled to 15 cells, against raw sums of the
// generated season.

#include "Volleyball/reports/season/PlixPOCatLeaders.h"

#include <gtest/gtest.h>

#include "Platform/testkit/ScorerRounding.h"
#include "Volleyball/reports/season/tests/SeasonReportTest.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

class CatLeadersTest : public SeasonReportTest {
protected:
    struct SSection {
        const char* title;
        const char* rate;  // the ranking rate as raw SQL over the sums
        std::vector<std::string> headings, gameHeadings;
        std::vector<std::string> values;  // raw SQL of each value, formatted below
        std::vector<const char*> forms;   // printf form, or nullptr for a whole number
    };

    static std::vector<SSection> Sections() {
        const std::string per = " * 1.0 / NULLIF(SUM(s.PLAYED), 0), 0)";
        return {
            {"Attack",
             "COALESCE((SUM(s.K) - SUM(s.E)) * 1.0 / NULLIF(SUM(s.OA) + SUM(s.K) + SUM(s.E), 0), 0)",
             {"K", "K/SET", "E", "Att", "%"},
             {"K", "K/G", "E", "Att", "%"},
             {"SUM(s.K)", "COALESCE(SUM(s.K)" + per, "SUM(s.E)", "SUM(s.OA) + SUM(s.K) + SUM(s.E)",
              "COALESCE((SUM(s.K) - SUM(s.E)) * 1.0 / NULLIF(SUM(s.OA) + SUM(s.K) + SUM(s.E), 0), 0)"},
             {nullptr, "%.2f", nullptr, nullptr, "%.3f"}},
            {"Kill",
             "COALESCE(SUM(s.K) * 1.0 / NULLIF(SUM(s.PLAYED), 0), 0)",
             {"K", "K/SET"},
             {"K", "K/G"},
             {"SUM(s.K)", "COALESCE(SUM(s.K)" + per},
             {nullptr, "%.2f"}},
            {"Sets",
             "COALESCE(SUM(s.ASSIST) * 1.0 / NULLIF(SUM(s.PLAYED), 0), 0)",
             {"A", "A/SET"},
             {"A", "A/G"},
             {"SUM(s.ASSIST)", "COALESCE(SUM(s.ASSIST)" + per},
             {nullptr, "%.2f"}},
            {"Serves",
             "COALESCE(SUM(s.SA) * 1.0 / NULLIF(SUM(s.PLAYED), 0), 0)",
             {"SA", "SE", "SA/SET"},
             {"SA", "SE", "SA/G"},
             {"SUM(s.SA)", "SUM(s.SE)", "COALESCE(SUM(s.SA)" + per},
             {nullptr, nullptr, "%.2f"}},
            {"Blocks",
             "COALESCE((SUM(s.BS) + SUM(s.BA)) * 1.0 / NULLIF(SUM(s.PLAYED), 0), 0)",
             {"BS", "BA", "Tot", "Tot/SET", "BE"},
             {"BS", "BA", "Tot", "Tot/G", "BE"},
             {"SUM(s.BS)", "SUM(s.BA)", "SUM(s.BS) + SUM(s.BA)", "COALESCE((SUM(s.BS) + SUM(s.BA))" + per, "SUM(s.BE)"},
             {nullptr, nullptr, "%.1f", "%.2f", nullptr}},
            {"Defense",
             "COALESCE(SUM(s.DIG) * 1.0 / NULLIF(SUM(s.PLAYED), 0), 0)",
             {"Dig", "Dig/SET", "BHE"},
             {"Dig", "Dig/G", "BHE"},
             {"SUM(s.DIG)", "COALESCE(SUM(s.DIG)" + per, "SUM(s.BHE)"},
             {nullptr, "%.2f", nullptr}},
            {"Receptions",
             "COALESCE(SUM(s.RE) * 1.0 / NULLIF(SUM(s.PLAYED), 0), 0)",
             {"RE", "RE/SET"},
             {"RE", "RE/G"},
             {"SUM(s.RE)", "COALESCE(SUM(s.RE)" + per},
             {nullptr, "%.2f"}},
        };
    }

    std::vector<std::string> Heading(const SSection& s) {
        std::vector<std::string> row = {s.title, showSets ? "SP" : "GP"};
        for (const auto& h : showSets ? s.headings : s.gameHeadings) row.push_back(h);
        return row;
    }

    // The section's player rows, best rate first (level ones by player id).
    TRows Players(const SSection& s, unsigned long team) {
        std::string sql = "SELECT s.PLRID, r.NUMBER, TRIM(r.FIRSTNAME || ' ' || r.LASTNAME), SUM(s.PLAYED)";
        for (const auto& v : s.values) sql += ", " + v;
        sql += ", " + std::string(s.rate) +
               " FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE r.NUMBER <> 'TM' AND r.TMID = " +
               std::to_string(team) + " AND s.COMPID IN (" + Selected() + ") GROUP BY s.PLRID ORDER BY " +
               std::to_string(5 + s.values.size()) + " DESC, s.PLRID";
        TRows out;
        for (const auto& r : Rows(sql)) {
            std::vector<std::string> row = {r[1].AsString(), r[2].AsString(), Count(r[3].AsDouble())};
            for (size_t i = 0; i < s.values.size(); ++i) {
                std::string value =
                    s.forms[i] ? FixedAsScored(r[4 + i].AsDouble(), s.forms[i][2] - '0') : Count(r[4 + i].AsDouble());
                // A fraction as every report prints it: .609, not 0.609.
                if (s.forms[i] && std::string(s.forms[i]) == "%.3f" && value.rfind("0.", 0) == 0) value.erase(0, 1);
                row.push_back(value);
            }
            out.push_back(row);
        }
        return out;
    }

    // The table as it should read: headings and player rows of each pair,
    // the left side filled to 15 cells, then the last section alone.
    TRows Expected(unsigned long team) {
        const auto sections = Sections();
        TRows out;
        auto join = [](std::vector<std::string> left, size_t width, const std::vector<std::string>& right) {
            left.resize(left.size() + 15 - width, "");
            left.insert(left.end(), right.begin(), right.end());
            return left;
        };
        for (size_t i = 0; i + 1 < sections.size(); i += 2) {
            const auto& a = sections[i];
            const auto& b = sections[i + 1];
            out.push_back(join(Heading(a), 3 + a.values.size(), Heading(b)));
            const TRows left = Players(a, team), right = Players(b, team);
            EXPECT_EQ(left.size(), right.size());
            for (size_t p = 0; p < left.size() && p < right.size(); ++p)
                out.push_back(join(left[p], left[p].size(), right[p]));
            out.push_back(std::vector<std::string>(15, ""));
        }
        out.push_back(Heading(sections.back()));
        for (const auto& row : Players(sections.back(), team)) out.push_back(row);
        return out;
    }

    // The table's rows, the last (started, empty) row dropped when it has no cell.
    static TRows Shown(const SHtmlTable& table) {
        TRows rows = table.rows;
        if (!rows.empty() && rows.back().empty()) rows.pop_back();
        return rows;
    }

    bool showSets = true;
};

TEST_F(CatLeadersTest, SectionsAreTheRawSumsRankedInIndexOrder) {
    for (unsigned long team : {ids.markupTeam, ids.teams[14]}) {
        SCOPED_TRACE(team);
        const auto tables = Tables(305, team);
        ASSERT_EQ(tables.size(), 1u);
        const TRows expected = Expected(team);
        ASSERT_GT(expected.size(), 20u);
        EXPECT_EQ(Shown(tables[0]), expected);
    }
}

// Game words; and with no selected match every pair writes its heading row
// and one row of 15 empty cells.
TEST_F(CatLeadersTest, GameWordsAndNoMatch) {
    SetShowSets(false);
    showSets = false;
    SelectMatches({});
    const auto tables = Tables(305, ids.teams[1]);
    ASSERT_EQ(tables.size(), 1u);
    const TRows expected = Expected(ids.teams[1]);
    ASSERT_EQ(expected.size(), 7u);
    EXPECT_EQ(Shown(tables[0]), expected);
    EXPECT_EQ(expected[0][1], "GP");
    EXPECT_EQ(expected[0][3], "K/G");
}

// A report whose sections cannot all be made says so and leaves no file.
class CBrokenLeaders : public CPlixPOCatLeaders {
public:
    CBrokenLeaders() : CPlixPOCatLeaders(305) {}

protected:
    std::unique_ptr<CPlixPOCatLeadersSection> CreateSection(int index) override {
        return index == 4 ? nullptr : CPlixPOCatLeaders::CreateSection(index);
    }
};

TEST_F(CatLeadersTest, SectionsThatCannotBeMadeLeaveNoFile) {
    CBrokenLeaders report;
    EXPECT_EQ(report.ExportFile(0, TTmID(ids.teams[2])), 0);
    EXPECT_FALSE(std::filesystem::exists(Page(305, ids.teams[2])));
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], CPlixPOCatLeaders::kSectionsFailed);
    EXPECT_NE(messages[1].find("Error Creating Output File"), std::string::npos);
}

}  // namespace
