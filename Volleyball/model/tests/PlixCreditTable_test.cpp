// Every row of the credit table, entered through the mediator on a season
// of its own: Rebuild Stats then gives exactly the cells entry gave, so no
// column a play credits is left out of what the rebuild zeroes.

#include "Volleyball/model/PlixCreditTable.h"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "Volleyball/model/testkit/MediatorFixture.h"
#include "Volleyball/model/testkit/RandomMatch.h"

namespace {

using namespace PlixPlay;

// One play of a credit row: its sub-play type entered with one of the play
// types it is used with; a blocked attack also with its first blocker alone.
struct RowPlay {
    int sub;
    int type;  // 0: the sub-play type names no play type
    bool soloBlock;
};

void PrintTo(const RowPlay& c, std::ostream* os) {
    *os << "sub-play type " << c.sub << " as " << PlixPlayFactsOf(c.type).name << (c.soloBlock ? ", one blocker" : "");
}

bool HasLeadBlocker(const SPlixCreditRow& row) {
    return std::any_of(row.steps.begin(), row.steps.end(),
                       [](const SPlixCreditStep& s) { return s.kind == EPlixCreditKind::LeadBlocker; });
}

std::vector<RowPlay> AllRowPlays() {
    std::vector<RowPlay> out;
    for (const SPlixCreditRow& row : GetPlixCreditTable()) {
        const SPlixSubPlayUse& use = PlixSubPlayUseOf(row.subPlayType);
        if (use.playTypes[0] == 0) out.push_back({row.subPlayType, 0, false});
        for (int type : use.playTypes) {
            if (type == 0) break;
            out.push_back({row.subPlayType, type, false});
            if (HasLeadBlocker(row)) out.push_back({row.subPlayType, type, true});
        }
    }
    return out;
}

std::string RowPlayName(const ::testing::TestParamInfo<RowPlay>& info) {
    std::string name = "Sub" + std::to_string(info.param.sub) + "Type" + std::to_string(info.param.type);
    for (const char* p = PlixPlayFactsOf(info.param.type).name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return info.param.soloBlock ? name + "Solo" : name;
}

// The mediator with one column missing from what a rebuild zeroes.
class CMediatorMissingColumn : public CPlixPbpMediator {
public:
    explicit CMediatorMissingColumn(std::string column) : m_column(std::move(column)) {}
    std::vector<std::string> GetCreditedColumns() const override {
        std::vector<std::string> columns = CPlixPbpMediator::GetCreditedColumns();
        columns.erase(std::remove(columns.begin(), columns.end(), m_column), columns.end());
        return columns;
    }

private:
    std::string m_column;
};

class CreditRowRebuild : public MediatorFixture {
protected:
    // The play of the row with its players, entered after both starting
    // lineups; the starters' row is the lineups themselves. The play, or
    // nullptr when it was refused.
    CPlixSegment* EnterRowPlay(const RowPlay& c) {
        if (c.sub == kSubStarter) {
            BothStarters();
            return dynamic_cast<CPlixSegment*>(Match()->GetHeadPeriod()->GetHeadEvent()->GetHeadSegment());
        }
        BothStarters();
        const SPlixCreditRow& row = *FindPlixCreditRow(c.sub);
        const TTmID team = c.type == kVisitorTimeOut ? visitor : home;
        auto* play = new CPlixSegment(team, c.type, c.sub);
        if (row.onlyPlayType == 0 || row.onlyPlayType == c.type)
            for (const SPlixCreditStep& step : row.steps) Name(*play, c, step);
        return med->EnterPlay(play) ? play : nullptr;
    }
    // Names the players a step credits: the setter and lead of the play's
    // side, the defender and blockers of the other; a substitution brings a
    // bench player on for a starter.
    void Name(CPlixSegment& play, const RowPlay& c, const SPlixCreditStep& step) {
        auto fill = [&](int slot) {
            if (c.soloBlock && (slot == kSlotSecondBlocker || slot == kSlotThirdBlocker)) return;
            TPlrID player;
            if (c.sub == kSubSubstitution)
                player = slot == kSlotIn ? h[6] : h[0];
            else
                player = slot <= kSlotLead ? h[static_cast<size_t>(slot) + 1] : v[static_cast<size_t>(slot) - 2];
            play.SetPlayer(slot, player.GetValue());
        };
        fill(step.slot);
        if (step.kind == EPlixCreditKind::LeadBlocker) {
            fill(kSlotSecondBlocker);
            fill(kSlotThirdBlocker);
        }
    }
    // Each column the row adds to is credited to the players named for it:
    // the case really writes what the row says.
    void ExpectRowCredited(const RowPlay& c, const CPlixSegment& play) {
        const SPlixCreditRow& row = *FindPlixCreditRow(c.sub);
        if (row.onlyPlayType != 0 && row.onlyPlayType != c.type) return;
        for (const SPlixCreditStep& step : row.steps) {
            const TPlrID player = play.GetSlotPlayer(step.slot);
            if (step.kind == EPlixCreditKind::SetWhenCrediting || !player.IsValid()) continue;
            const bool group =
                play.GetSlotPlayer(kSlotSecondBlocker).IsValid() || play.GetSlotPlayer(kSlotThirdBlocker).IsValid();
            const char* column = step.kind == EPlixCreditKind::LeadBlocker && !group ? step.soloColumn : step.column;
            EXPECT_GT(Cell(1, player, column), 0) << column << " of slot " << step.slot;
        }
    }
    // Replaces the mediator by one whose rebuild leaves a column alone.
    void UseMediatorMissing(const std::string& column) {
        med.reset();
        med = std::make_unique<CMediatorMissingColumn>(column);
        med->SetDocument(&doc);
        med->SetDialog(&panel);
        GKorvexEditorClient::SetEditor(med->GetEditor());
        GKorvexPlaybyPlayMediatorClient::SetMediator(med.get());
    }
    std::map<std::string, std::string> Stats() { return SnapshotMatchStats(*db, ids.compId); }
};

class EveryCreditRow : public CreditRowRebuild, public ::testing::WithParamInterface<RowPlay> {};

}  // namespace

TEST_P(EveryCreditRow, RebuildGivesTheCellsEntryGave) {
    const RowPlay& c = GetParam();
    ASSERT_NE(c.type, 0) << "sub-play type " << c.sub << " is entered with no play type";
    CPlixSegment* play = EnterRowPlay(c);
    ASSERT_NE(play, nullptr) << ::testing::PrintToString(Messages());
    EXPECT_EQ(play->GetStatsSet(), 1);
    ExpectRowCredited(c, *play);

    const auto entered = Stats();
    ASSERT_EQ(med->RebuildComp(0), 1);
    EXPECT_EQ(DiffSnapshots(entered, Stats()), "");
    EXPECT_TRUE(ui.exceptions.empty());
}

INSTANTIATE_TEST_SUITE_P(CreditTable, EveryCreditRow, ::testing::ValuesIn(AllRowPlays()), RowPlayName);

namespace {

// The columns the table adds to (not those it sets).
std::vector<std::string> AddedColumns() {
    std::vector<std::string> added;
    for (const SPlixCreditRow& row : GetPlixCreditTable())
        for (const SPlixCreditStep& step : row.steps)
            if (step.kind != EPlixCreditKind::SetWhenCrediting)
                for (const char* column : {step.column, step.soloColumn})
                    if (column && std::find(added.begin(), added.end(), column) == added.end())
                        added.emplace_back(column);
    return added;
}

// The first row play that adds to the column; nullptr for none.
const RowPlay* FirstCrediting(const std::vector<RowPlay>& plays, const std::string& column) {
    for (const RowPlay& c : plays) {
        const SPlixCreditRow& row = *FindPlixCreditRow(c.sub);
        if (c.type == 0 || (row.onlyPlayType != 0 && row.onlyPlayType != c.type)) continue;
        for (const SPlixCreditStep& step : row.steps) {
            if (step.kind == EPlixCreditKind::SetWhenCrediting) continue;
            const bool solo = step.kind == EPlixCreditKind::LeadBlocker && c.soloBlock;
            if (column == (solo ? step.soloColumn : step.column)) return &c;
        }
    }
    return nullptr;
}

class MissingColumn : public CreditRowRebuild, public ::testing::WithParamInterface<std::string> {};

}  // namespace

// A rebuild that does not zero a column the table adds to counts that
// column twice, and the comparison above sees it: for every such column.
TEST_P(MissingColumn, IsCaughtByTheRebuildComparison) {
    const std::string& column = GetParam();
    const std::vector<std::string>& zeroed = GetPlixCreditedColumns();
    EXPECT_NE(std::find(zeroed.begin(), zeroed.end(), column), zeroed.end());
    const std::vector<RowPlay> plays = AllRowPlays();
    const RowPlay* play = FirstCrediting(plays, column);
    ASSERT_NE(play, nullptr);

    UseMediatorMissing(column);
    ASSERT_NE(EnterRowPlay(*play), nullptr);
    const auto entered = Stats();
    ASSERT_EQ(med->RebuildComp(0), 1);
    EXPECT_NE(DiffSnapshots(entered, Stats()), "");
}

INSTANTIATE_TEST_SUITE_P(CreditTable, MissingColumn, ::testing::ValuesIn(AddedColumns()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
