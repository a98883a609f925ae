/*
 * Provides the fixture every report test derives from. A process-wide template is made once: the
 * season built at build time is copied into a private temporary folder, or, when that season is
 * absent, one is generated there, and its match and team ids are kept. Each test's SetUp copies
 * the template season into its own folder, points the data and config roots there, opens the
 * season and selects the season and all of the template's matches and teams. TearDown closes the
 * competition and the season and clears the roots.
 */
#include "Volleyball/reports/testkit/PlixReportSeason.h"

#include <filesystem>
#include <memory>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Volleyball/stats/PlixCompRec.h"

namespace fs = std::filesystem;

namespace {

// Where the season generated at build time is; a test program without it
// generates its own once.
struct STemplate {
    fs::path root;
    std::unique_ptr<TempFolder> own;
    SGeneratedSeason ids;
};

const STemplate& Template() {
    // The function-local static builds the template on first use only, so every test in the
    // program shares it.
    static const std::unique_ptr<STemplate> made = [] {
        auto t = std::make_unique<STemplate>();
        const fs::path shared = PLIX_GENERATED_SEASON_DIR;
        std::error_code ec;
        // The stamp file marks a finished build-time season; the error_code keeps a missing folder
        // from throwing.
        const bool built = fs::exists(shared / "stamp", ec);
        // Test programs run side by side: each reads its own copy, so that
        // none opens the shared season (its journal files would come and go
        // under another program's copy).
        t->own = std::make_unique<TempFolder>();
        t->root = t->own->Path();
        if (built) {
            fs::create_directories(t->root / "seasons");
            fs::copy(shared / "seasons" / PlixReportSeason::kSeason, t->root / "seasons" / PlixReportSeason::kSeason,
                     fs::copy_options::recursive);
        }
        // The roots point at the template only while it is opened or generated, and they are
        // cleared afterwards, so each SetUp sets its own.
        GKorvexNameGenerator::SetDataRoot(t->root.string());
        GKorvexNameGenerator::SetConfigRoot((t->root / "config").string());
        std::string error;
        int ok = 0;
        if (built) {
            ok = GKorvexSeasonDBClient::OpenSeason(PlixReportSeason::kSeason);
            if (ok) t->ids = ReadGeneratedSeason();
        } else {
            ok = GenerateSeason(PlixReportSeason::kSeason, 1, &t->ids, &error);
        }
        GKorvexSeasonDBClient::CloseSeason();
        GKorvexNameGenerator::SetDataRoot("");
        GKorvexNameGenerator::SetConfigRoot("");
        // A failure is reported but the template is still returned; its empty match list then
        // makes every SetUp stop at its assertion.
        EXPECT_EQ(ok, 1) << error;
        return t;
    }();
    return *made;
}

}  // namespace

const SGeneratedSeason& GeneratedSeasonIds() { return Template().ids; }

void PlixReportSeason::SetUp() {
    const STemplate& t = Template();
    ids = t.ids;
    ASSERT_FALSE(ids.matches.empty()) << "the season could not be generated";
    GKorvexNameGenerator::SetDataRoot(dir.Path().string());
    GKorvexNameGenerator::SetConfigRoot((dir.Path() / "config").string());
    fs::create_directories(dir.Path() / "seasons");
    // Each test works on its own fresh copy, so a test's writes never reach another test.
    fs::copy(t.root / "seasons" / kSeason, dir.Path() / "seasons" / kSeason, fs::copy_options::recursive);
    // Competition records are made as CPlixCompRec for the length of the test; TearDown resets the
    // factory to null.
    GKorvexActiveCompClient::SetCompRecFactory([] { return std::make_unique<CPlixCompRec>(); });
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason(kSeason), 1);
    CKvRegistry options;
    options.PoSetSelSeason(kSeason);
    options.PoSetSelCompIdArray(ids.matches);
    options.PoSetSelTeamIdArray(ids.teams);
}

void PlixReportSeason::TearDown() {
    GKorvexActiveCompClient::CloseComp();
    GKorvexSeasonDBClient::CloseSeason();
    GKorvexActiveCompClient::SetCompRecFactory(nullptr);
    GKorvexNameGenerator::SetDataRoot("");
    GKorvexNameGenerator::SetConfigRoot("");
}

CKorvexDatabase& PlixReportSeason::Db() { return *GKorvexSeasonDBClient::GetDatabase(); }

int64_t PlixReportSeason::Scalar(const std::string& sql) {
    CKorvexStatement st(Db(), sql);
    // -1 stands for a query that returned no row.
    return st.Step() ? st.ColumnInt(0) : -1;
}

std::string PlixReportSeason::ReportFolder() { return GKorvexNameGenerator::GetReportPath(kSeason); }

std::string PlixReportSeason::InFolder(const std::string& name) { return (fs::path(ReportFolder()) / name).string(); }

std::vector<std::string> PlixReportSeason::Messages() const {
    std::vector<std::string> out;
    for (const auto& m : ui.messages) out.push_back(m.text);
    return out;
}
