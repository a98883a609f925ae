// Crediting a play's statistics to the season database.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexStatBatch.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexStatCells.h"
#include "Platform/UIService.h"
#include "Volleyball/model/PlixCreditTable.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixSegment.h"
#include "Volleyball/model/PlixTweetSink.h"

namespace {

// A reception error is a pass rated 0. Once a player's passes of a game
// are rated (typed in the box score's pass ratings), an error a play
// credits or takes back is one more or one fewer of his rated attempts, as
// the pass-rating grid counts an error typed there: left out, his average
// was that of his good passes alone and the error cancelled one of them in
// his receptions. Attempts typed above the rated passes stay; a game never
// rated stays unrated. A rebuild moves them by the errors it takes away or
// adds (the mediator's rebuild), not by every error it credits again.
int KeepRatedAttempts(unsigned long match, int game, TPlrID player, int amount) {
    CKorvexStatement& st = GKorvexSeasonDBClient::RequireDatabase().Cached(
        "SELECT P1 + P2 + P3, PATT FROM SEASON WHERE COMPID = ? AND PERIODNUM = ? AND PLRID = ?");
    st.Bind(1, static_cast<int64_t>(match)).Bind(2, game).Bind(3, static_cast<int64_t>(player.GetValue()));
    int64_t good = 0, attempts = 0;
    if (st.Step()) {
        good = st.ColumnInt(0);
        attempts = st.ColumnInt(1);
    }
    st.Reset();
    if (attempts <= 0 && good <= 0) return 1;
    // Moved by the amount alone, so that taking the play back puts the
    // attempts back as they were.
    const int64_t kept = std::max<int64_t>(attempts + amount, 0);
    if (kept == attempts) return 1;
    return KorvexSetStat(match, game, player, "PATT", static_cast<int>(std::min<int64_t>(kept, INT_MAX)));
}

bool IsReceptionErrors(const CKorvexStatColumn& column) {
    static const CKorvexStatColumn receptionErrors("RE");
    return column.Number() == receptionErrors.Number();
}

}  // namespace

bool CPlixSegment::VoidedLaterInWalk() const {
    // Mostly the last play of its rally: nothing after it.
    const CKorvexSegment* replay = GetNextSegment();
    while (replay && replay->GetPlayType() != kReplay) replay = replay->GetNextSegment();
    if (!replay) return false;
    for (const CKorvexSegment* play = GetPrevSegment(); play; play = play->GetPrevSegment())
        if (play->GetPlayType() == kReplay) return false;
    return GetPlayType() != kReplay;
}

int CPlixSegment::CreditSubPlayType(const SPlixCreditRow& row, int amount, bool voided, CKorvexStatBatch* batch) {
    if (row.onlyPlayType != 0 && row.onlyPlayType != GetPlayType()) return 1;
    // A substitution that changes nothing on court (the one it followed
    // deleted since) marks nobody in the game or as having played it.
    if (row.subPlayType == kSubSubstitution)
        if (const auto* event = dynamic_cast<const CPlixEvent*>(GetEvent()))
            if (!event->SubstitutionTakesPlace(*this)) return 1;
    // Every cell of the play goes to the same match and game: worked out
    // once for the play, not once a cell, and within a batch once for the
    // game (every play of a rebuild asks). So is the column that marks a
    // credited player as having played.
    const IZorLibEditableObject* event = GetParent();
    const void* period = event ? event->GetParent() : nullptr;
    const unsigned long match =
        batch && period ? batch->MatchOf(period, [this] { return GetStatMatch(); }) : GetStatMatch();
    const int game = batch && period ? batch->GameOf(period, [this] { return GetStatGame(); }) : GetStatGame();
    const CKorvexStatColumn& played = PlixPlayedColumn();
    // A play voided later touches the cells it would move, as crediting it
    // and taking it back did, without moving them.
    const int moved = voided ? 0 : amount;
    for (const SPlixCreditStep& step : row.steps) {
        TPlrID player = GetSlotPlayer(step.slot);
        // An empty slot credits nothing; a failed write ends the play, whose
        // transaction then takes back what was written before it.
        if (!player.IsValid()) continue;
        const CKorvexStatColumn* column = &step.numbered;
        switch (step.kind) {
            case EPlixCreditKind::Credit:
                break;
            case EPlixCreditKind::LeadBlocker:
                if (!GetSlotPlayer(kSlotSecondBlocker).IsValid() && !GetSlotPlayer(kSlotThirdBlocker).IsValid())
                    column = &step.soloNumbered;
                break;
            case EPlixCreditKind::SetWhenCrediting:
                if (amount <= 0) continue;
                if (!KorvexCreditSet(match, game, player, step.numbered,
                                     step.value == kPlixCreditAmount ? amount : step.value))
                    return 0;
                continue;
        }
        // One call of the batch's, in place, for nearly every credit of a
        // rebuild.
        if (batch) {
            if (!batch->AddAndSet(match, game, player, *column, moved, played, 1)) return 0;
            continue;
        }
        if (!KorvexCreditAddAndSet(match, game, player, *column, moved, played, 1)) return 0;
        if (step.kind == EPlixCreditKind::Credit && IsReceptionErrors(step.numbered) &&
            !KeepRatedAttempts(match, game, player, amount))
            return 0;
    }
    return 1;
}

int CPlixSegment::VoidOrRecreditRally(int amount, std::vector<CKorvexSegment*>& changed) {
    CKorvexEvent* event = GetEvent();
    if (!event) return 1;
    // The plays of the rally before its first replay (this one, or an
    // earlier one whose plays are already void).
    for (CKorvexSegment* play = event->GetHeadSegment(); play && play->GetPlayType() != kReplay;
         play = play->GetNextSegment()) {
        bool credited = play->GetStatsSet() != 0;
        if (amount > 0 ? !credited : credited) continue;
        if (!(amount > 0 ? play->DeleteStats() : play->SetStats(1))) return 0;
        changed.push_back(play);
    }
    return 1;
}

int CPlixSegment::SetStats(int amount) {
    if ((amount > 0 && GetStatsSet()) || (amount < 0 && !GetStatsSet())) return 0;
    if (amount == 0) return 1;

    const EPlixPlayCredit credit = GetFacts().credit;
    const SPlixCreditRow* row = nullptr;
    if (credit == EPlixPlayCredit::BySubPlayType) {
        if (GetSlotCount() < 1) return 0;
        row = FindPlixCreditRow(GetSubPlayType());
        if (!row) {
            GetUIService().MessageBox("Invalid Sub Type!", "", MB_OK);
            return IKorvexEditableObject::SetStats(amount);
        }
    }

    // A play credited into a rebuild's batch needs no savepoint of its own:
    // the rebuild lands whole or not at all. A play credited by its sub-play
    // type changes nothing else in memory that a failure would put back, so
    // within a batch it goes straight to its cells (every play of a rebuild
    // but a few).
    if (row)
        if (CKorvexStatBatch* batch = CKorvexStatBatch::Active()) {
            // A batch's walk credits a rally's plays in order, and a replay
            // after them takes back those before the rally's first replay
            // when the walk comes to it: such a play's cells are touched, not
            // moved, and it is left not credited, as the replay would leave
            // it.
            const bool voided = amount > 0 && VoidedLaterInWalk();
            if (!CreditSubPlayType(*row, amount, voided, batch)) return 0;
            return voided ? 1 : IKorvexEditableObject::SetStats(amount);  // records the flag; it cannot fail
        }
    return SetStatsAndWrite(amount, credit, row);
}

int CPlixSegment::SetStatsAndWrite(int amount, EPlixPlayCredit credit, const SPlixCreditRow* row) {
    const bool inBatch = CKorvexStatBatch::Active() != nullptr;
    // Only the end of the match changes the match's status.
    CKorvexDatabase* db = inBatch ? nullptr : GKorvexSeasonDBClient::GetDatabase();
    CKorvexDBActiveComp* match =
        credit == EPlixPlayCredit::EndsMatch ? GKorvexActiveCompClient::GetActiveComp() : nullptr;
    const int matchStatus = match ? match->GetComp().STATUS : 0;
    std::vector<CKorvexSegment*> changed;
    // Puts back what the play changed in memory when its writes are undone.
    auto undo = [&] {
        for (CKorvexSegment* play : changed) play->SetStatsFlag(amount > 0 ? 1 : 0);
        if (credit == EPlixPlayCredit::EndsMatch && match) match->GetComp().STATUS = matchStatus;
    };
    try {
        std::optional<CKorvexTransaction> tx;
        if (db) tx.emplace(*db);
        int ok = 1;
        switch (credit) {
            case EPlixPlayCredit::VoidsRally:
                ok = VoidOrRecreditRally(amount, changed);
                break;
            case EPlixPlayCredit::EndsMatch:
                ok = GKorvexActiveCompClient::SetStatusAndSaveRecord(amount > 0 ? eCompFinished : eCompInProgress);
                break;
            case EPlixPlayCredit::EndsGame:
                break;
            case EPlixPlayCredit::BySubPlayType:
                ok = CreditSubPlayType(*row, amount, false, CKorvexStatBatch::Active());
                break;
        }
        if (!ok) {
            undo();
            return 0;
        }
        if (tx) tx->Commit();
    } catch (const std::exception& e) {
        undo();
        GKorvexSeasonDBClient::ReportError(e);
        return 0;
    }
    (void)IKorvexEditableObject::SetStats(amount);  // records the flag; it cannot fail

    // The tweet bar hears of it once the action has landed.
    const bool ends = credit == EPlixPlayCredit::EndsMatch || credit == EPlixPlayCredit::EndsGame;
    if (amount > 0 && ends)
        if (IPlixTweetSink* sink = GPlixTweetSink::Get())
            KorvexAfterCommit([sink, this, credit] {
                sink->UpdateTweetText(this,
                                      credit == EPlixPlayCredit::EndsMatch ? kPlixTweetMatchOver : kPlixTweetEndOfGame);
            });
    // The end of the match taken back: the match is not over, and a bar
    // still saying so would be copied out as the final. It says where the
    // match stands, as it does when the match is opened again.
    if (amount < 0 && credit == EPlixPlayCredit::EndsMatch)
        if (IPlixTweetSink* sink = GPlixTweetSink::Get())
            KorvexAfterCommit([sink] { sink->UpdateTweetText(nullptr, kPlixTweetMatchOpened); });
    return 1;
}
