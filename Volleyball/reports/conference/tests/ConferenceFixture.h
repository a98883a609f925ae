#pragma once
// The generated season with the conference reports registered and its
// first conference chosen for them; every match and team selected.

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonBinding.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Platform/testkit/ScorerRounding.h"
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/PlixPrintOutsModel.h"
#include "Volleyball/reports/conference/PlixConferenceReports.h"
#include "Volleyball/reports/testkit/PlixReportSeason.h"

using TRow = std::vector<std::string>;

class ConferenceReports : public PlixReportSeason {
protected:
    void SetUp() override {
        PlixReportSeason::SetUp();
        PlixRegisterConferenceReports();
        CKvRegistry().PoSetSelConf(ids.conferences[0]);
    }
    void TearDown() override {
        CPlixPOReportFactory::UnregisterAll();
        PlixReportSeason::TearDown();
    }
    // Writes the report as the print-outs dialog does (the team sums
    // rebuilt first for the reports that read them).
    int Export(int id) {
        CPlixPrintOutsModel model;
        if (model.ReadsTeamSums(id)) {
            CKorvexSeasonBinding run(kSeason);
            if (!model.BuildSumTeamTable()) return 0;
        }
        return model.ExportReport(id, TTmID());
    }
    static std::string Page(int id) {
        return InFolder(std::string(CPlixPOReportFactory::FindReport(id)->stem) + ".html");
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Rows of a raw query as texts, columns separated by blanks.
    std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> out;
        CKorvexStatement st(Db(), sql);
        while (st.Step()) {
            std::string row;
            for (int c = 0; c < st.ColumnCount(); ++c)
                row += (c ? " " : "") + (st.ColumnIsNull(c) ? std::string("null") : st.ColumnText(c));
            out.push_back(row);
        }
        return out;
    }
    // The season's rule that says "Set" or "Game".
    void ShowSets(bool on) {
        const std::string path = GKorvexNameGenerator::GetSeasonPath(kSeason) + "/Rules.ini";
        std::string text = Read(path);
        const size_t at = text.find("ShowSets=");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, text.find('\n', at) - at, std::string("ShowSets=") + (on ? "TRUE" : "FALSE"));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // A number as the reports write it: decimals digits; a fraction with
    // three (a percentage) without its leading 0.
    static std::string Number(double value, int decimals) {
        std::string text = FixedAsScored(value, decimals);
        if (decimals == 3 && text.compare(0, 2, "0.") == 0) text.erase(0, 1);
        if (decimals == 3 && text.compare(0, 3, "-0.") == 0) text.erase(1, 1);
        return text;
    }
    // The page's rows equal the expected ones: the same figures in column
    // key in the same order, and the same rows (in any order among rows the
    // report need not order).
    static void SameRows(std::vector<TRow> page, std::vector<TRow> expected, size_t key, const std::string& what) {
        std::vector<std::string> pageKeys, expectedKeys;
        for (const TRow& r : page) pageKeys.push_back(r.size() > key ? r[key] : "");
        for (const TRow& r : expected) expectedKeys.push_back(r.size() > key ? r[key] : "");
        EXPECT_EQ(pageKeys, expectedKeys) << what;
        std::sort(page.begin(), page.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(page, expected) << what;
    }
    // The sub-reports of a statistics report: each one's title (with its
    // minimums) and the rows of its table, headings first.
    static std::vector<std::pair<std::string, std::vector<TRow>>> SubReports(int id) {
        std::vector<std::pair<std::string, std::vector<TRow>>> out;
        const auto tables = CHtmlPage::Load(Page(id)).Tables();
        // The outer table holds a row per sub-report; its table follows it.
        if (tables.empty()) return out;
        for (size_t r = 0; r < tables[0].rows.size() && r + 1 < tables.size(); ++r) {
            std::string title = tables[0].rows[r][0];
            const std::string inner = tables[r + 1].rows.empty() ? "" : tables[r + 1].rows[0][0];
            // The cell's text runs on into its table's text: keep the title.
            const size_t at = title.find(" " + inner);
            out.push_back({at == std::string::npos ? title : title.substr(0, at), tables[r + 1].rows});
        }
        return out;
    }
    std::string Members(int conference) {
        std::string list;
        for (const std::string& t :
             Rows(Format("SELECT TMID FROM CONFTEAMS WHERE CONFID = %lu ORDER BY TMID", ids.conferences[conference])))
            list += (list.empty() ? "" : ",") + t;
        return list;
    }
};
