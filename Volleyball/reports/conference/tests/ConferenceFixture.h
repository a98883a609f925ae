#pragma once
// The generated season with the conference reports registered and its
// first conference chosen for them; every match and team selected.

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
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/PlixPrintOutsModel.h"
#include "Volleyball/reports/conference/PlixConferenceReports.h"
#include "Volleyball/reports/testkit/PlixReportSeason.h"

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
    std::string Members(int conference) {
        std::string list;
        for (const std::string& t :
             Rows(Format("SELECT TMID FROM CONFTEAMS WHERE CONFID = %lu ORDER BY TMID", ids.conferences[conference])))
            list += (list.empty() ? "" : ",") + t;
        return list;
    }
};
