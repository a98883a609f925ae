// Arbitrary datagrams as remote-stats lines: the first byte chooses the
// entry mode (match totals or game by game), the rest is the line. Each is
// split and checked; a line that fails the checks must write nothing, and a
// substitution that passes is applied. Everything runs inside a transaction
// that is rolled back, so every input meets the same season.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/UIService.h"
#include "Volleyball/stats/PlixCompRec.h"
#include "Volleyball/stats/PlixRemoteStatsData.h"
#include "tools/SampleSeason.h"

namespace {

class CQuietUIService : public CUIServiceBase {
public:
    int MessageBox(const std::string&, const std::string&, unsigned type) override { return DefaultAnswer(type); }
    void ShowExceptionMessage(const std::string&) override {}
};

CKorvexDatabase* Season() {
    static CKorvexDatabase* db = [] {
        static CQuietUIService ui;
        SetUIService(&ui);
        char folder[] = "/tmp/plix-fuzz-XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        GKorvexNameGenerator::SetDataRoot(folder);
        GKorvexNameGenerator::SetConfigRoot(std::string(folder) + "/config");
        GKorvexActiveCompClient::SetCompRecFactory([] { return std::make_unique<CPlixCompRec>(); });
        const SSampleSeason ids = CreateSampleSeason("Fuzz");
        if (!ids.compId || !GKorvexActiveCompClient::OpenComp(ids.compId)) std::abort();
        return GKorvexSeasonDBClient::GetDatabase();
    }();
    return db;
}

int64_t TotalChanges(CKorvexDatabase& db) {
    CKorvexStatement st(db, "SELECT total_changes()");
    return st.Step() ? st.ColumnInt(0) : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CKorvexDatabase* db = Season();
    if (size < 1) return 0;
    GKorvexActiveCompClient::SetEntryMode(data[0] & 1);
    GKorvexActiveCompClient::SetOpenPeriod(1 + data[0] % 5);
    CPlixRemoteStatsData line;
    line.SetFromLine(reinterpret_cast<const char*>(data + 1), size - 1);

    CKorvexTransaction tx(*db);
    const int64_t before = TotalChanges(*db);
    SPlixRemoteCommand command;
    const int passed = PlixReadRemoteCommand(line, command);
    if (TotalChanges(*db) != before) std::abort();  // reading writes nothing
    if (!passed) {
        tx.RollBack();
        return 0;
    }
    if (command.kind == SPlixRemoteCommand::kSubOut) {
        (void)PlixRemoteSubOut(command.player);
    } else if (command.kind == SPlixRemoteCommand::kSubIn) {
        (void)PlixRemoteSubIn(command.player, command.game, (data[0] & 1) != 0);
    } else if (TotalChanges(*db) != before) {
        std::abort();
    }
    tx.RollBack();
    return 0;
}
