#pragma once
// The generated season for report tests: generated once per build (a test
// program without it generates it once), its folder copied into each test's
// own data folder, opened, and selected for reports (every match and every
// team).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"
#include "tools/GenerateSeason.h"

// The ids of the generated season (generating it on first use).
const SGeneratedSeason& GeneratedSeasonIds();

class PlixReportSeason : public ::testing::Test {
public:
    static constexpr const char* kSeason = "Generated";

protected:
    void SetUp() override;
    void TearDown() override;

    CKorvexDatabase& Db();
    // One number of a raw query (bind nothing; the text is the test's own).
    int64_t Scalar(const std::string& sql);
    // The report folder of the season and a file in it.
    static std::string ReportFolder();
    static std::string InFolder(const std::string& name);
    // The texts of the message boxes shown so far.
    std::vector<std::string> Messages() const;

    TempFolder dir;
    CScriptedUIService ui;
    CUIServiceScope uiScope{ui};
    SGeneratedSeason ids;
};
