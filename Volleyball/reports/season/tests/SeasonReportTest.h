#pragma once
// The season reports' tests: the generated season with the season reports
// registered, a report exported for a team, its page read back, and the
// numbers the tests count themselves with raw SQL.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Platform/testkit/ScorerRounding.h"
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/PlixPrintOutsModel.h"
#include "Volleyball/reports/season/PlixSeasonReports.h"
#include "Volleyball/reports/testkit/PlixReportSeason.h"

class SeasonReportTest : public PlixReportSeason {
protected:
    void SetUp() override {
        PlixReportSeason::SetUp();
        PlixRegisterSeasonReports();
    }
    void TearDown() override {
        CPlixPOReportFactory::UnregisterAll();
        PlixReportSeason::TearDown();
    }

    // Exports the report for the team; 1 on success.
    int Export(int id, unsigned long team) { return CPlixPrintOutsModel().ExportReport(id, TTmID(team)); }
    // The page of a report for a team.
    std::string Page(int id, unsigned long team) {
        return InFolder(CPlixPOReportFactory().GetReportFileName(id, static_cast<int>(team), -1, ""));
    }
    // Exports, checks that the page parses cleanly, and gives its tables.
    std::vector<SHtmlTable> Tables(int id, unsigned long team) {
        EXPECT_EQ(Export(id, team), 1) << (Messages().empty() ? "" : Messages().back());
        EXPECT_TRUE(ParsesCleanly(Page(id, team)));
        return CHtmlPage::Load(Page(id, team)).Tables();
    }

    void SelectMatches(const std::vector<unsigned long>& matches) {
        selected = matches;
        CKvRegistry().PoSetSelCompIdArray(matches);
    }
    // The rows of a table that hold more than one cell (rules are rows of one).
    static std::vector<std::vector<std::string>> Lines(const SHtmlTable& table) {
        std::vector<std::vector<std::string>> out;
        for (const auto& r : table.rows)
            if (r.size() > 1) out.push_back(r);
        return out;
    }
    // The season's "ShowSets" rule.
    void SetShowSets(bool on) {
        const std::string path = GKorvexNameGenerator::GetSeasonPath(kSeason) + "/Rules.ini";
        std::ifstream in(path);
        std::string text, line;
        while (std::getline(in, line))
            text +=
                (line.rfind("ShowSets=", 0) == 0 ? std::string("ShowSets=") + (on ? "TRUE" : "FALSE") : line) + "\n";
        in.close();
        std::ofstream(path, std::ios::trunc) << text;
    }
    // The selected matches as an SQL list.
    std::string Selected() const {
        std::string out;
        for (unsigned long m : selected) out += (out.empty() ? "" : ",") + std::to_string(m);
        return out.empty() ? "0" : out;
    }
    // The team's matches among the selected ones, as an SQL query.
    std::string TeamSelected(unsigned long team) const {
        const std::string t = std::to_string(team);
        return "SELECT COMPID FROM COMPETITIONS WHERE (H_TMID = " + t + " OR V_TMID = " + t + ") AND COMPID IN (" +
               Selected() + ")";
    }
    // Rows of a raw query, each value as a double (NULL 0) or text.
    std::vector<std::vector<CKorvexVariant>> Rows(const std::string& sql) {
        CKorvexStatement st(Db(), sql);
        std::vector<std::vector<CKorvexVariant>> out;
        while (st.Step()) {
            std::vector<CKorvexVariant> row;
            for (int c = 0; c < st.ColumnCount(); ++c) row.push_back(st.Column(c));
            out.push_back(std::move(row));
        }
        return out;
    }

    // How the reports write numbers, redone here: a count, a rate with two
    // decimals, a fraction without its leading 0 ("-0.100" keeps it).
    static std::string Count(double v) { return Format("%.0f", v); }
    static std::string Fixed(double v, int decimals) { return FixedAsScored(v, decimals); }
    static std::string Cut(double v, int decimals = 3) {
        std::string s = FixedAsScored(v, decimals);
        return s[0] == '0' ? s.substr(1) : s;
    }
    static double Div(double n, double d) { return d == 0 ? 0 : n / d; }

    std::vector<unsigned long> selected = GeneratedSeasonIds().matches;
};
