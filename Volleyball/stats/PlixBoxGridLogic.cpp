/*
 * Drives an editable box-score grid over season statistics. Edits and steps to a player's cell are
 * written to the season database inside one write action, and every cell they change waits in a
 * pending map until that action succeeds; then all of them reach the grid together. A failed or
 * declined action drops the pending cells and shows the stored value again. Three totals are not
 * stored themselves but as the sum of three counters. Team and game rows are recomputed from the
 * players' stored stats, or, in entry mode 0, from per-game team total records. Game scores are
 * written straight to PERIODS by two free functions.
 */
#include "Volleyball/stats/PlixBoxGridLogic.h"

#include <algorithm>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexStatCells.h"
#include "Platform/Ascii.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Volleyball/stats/PlixDBPeriodTotRec.h"
#include "Volleyball/stats/PlixRemoteStatsData.h"

namespace {

// A computed total the scorer may type, the counter that takes what is left
// of it, and the two counters that make its lower bound.
struct SComputedTotal {
    const char* field;
    const char* freePart;
    const char* bound1;
    const char* bound2;
};
// A total is stored as the sum of its three counters. Typing TotAttacks 30 for a player with K 12
// and E 5 stores OA 13, and a typed value below K + E (17) is refused.
constexpr SComputedTotal kTotals[] = {
    {"TotAttacks", "OA", "K", "E"},
    {"TotServes", "SO", "SA", "SE"},
    {"TotAssAtt", "OASSIST", "ASSIST", "EASSIST"},
};

// Case is ignored, so "totattacks" also matches. Any other field gives null and is treated as a
// plain stored column.
const SComputedTotal* FindTotal(const std::string& field) {
    for (const auto& t : kTotals)
        if (EqualsNoCase(field, t.field)) return &t;
    return nullptr;
}

int64_t Read(TPlrID player, const std::string& column) {
    int64_t v = 0;
    // A stat the season cannot give reads as 0, so callers cannot tell it from a stored zero.
    return CKorvexDBSeasonSingleStat(column, 0).GetStat(player, v) ? v : 0;
}

// A cell's text as a number; texts that are not numbers count as 0.
int64_t CellNumber(const std::string& text) {
    long long v = 0;
    // The text is trimmed first, so a padded cell such as " 12 " still counts.
    return PlixReadRemoteNumber(Trim(text), true, 999999999, v) ? v : 0;
}

bool Is(const std::string& field, const char* name) { return EqualsNoCase(field, name); }

// Three decimals, a half rounded up as the reports round it.
std::string Pct(int64_t k, int64_t e, int64_t total, const char* format) {
    // A zero total gives 0.0 instead of a division. With k 10, e 2 and total 40 the figure is (10
    // - 2) / 40 = 0.2, written "0.200"; more errors than kills give a negative figure.
    const double pct = total == 0 ? 0.0 : static_cast<double>(k - e) / static_cast<double>(total);
    return Format(format, RoundedAsWritten(pct, 3));
}

}  // namespace

// ----- the held-back cells

std::string CPlixBoxGridLogic::Text(int row, int col) const {
    const auto it = m_pending.find({row, col});
    // A pending cell wins over what the grid shows, so sums and ratings computed later in the same
    // action see that action's own earlier changes.
    return it != m_pending.end() ? it->second : m_cells.GetCellText(row, col);
}

void CPlixBoxGridLogic::Set(int row, int col, const std::string& text) {
    // A negative column is dropped, so callers may pass a column lookup for a stat the grid does
    // not show without checking it.
    if (col >= 0) m_pending[{row, col}] = text;
}

void CPlixBoxGridLogic::Sibling(int row, const std::string& field, const std::string& text) {
    m_pendingSiblings.push_back({row, field, text});
}

void CPlixBoxGridLogic::Flush() {
    // Cells are written before sibling cells, and both lists are then cleared so a later flush
    // never repeats them.
    for (const auto& [cell, text] : m_pending) m_cells.SetCellText(cell.first, cell.second, text);
    for (const auto& s : m_pendingSiblings) m_cells.SyncSiblingCell(s.row, s.field, s.text);
    Discard();
}

void CPlixBoxGridLogic::Discard() {
    m_pending.clear();
    m_pendingSiblings.clear();
}

// ----- values

int64_t CPlixBoxGridLogic::StoredValue(TPlrID player, const std::string& field) const {
    if (const SComputedTotal* t = FindTotal(field))
        return Read(player, t->freePart) + Read(player, t->bound1) + Read(player, t->bound2);
    return Read(player, field);
}

int64_t CPlixBoxGridLogic::LowerBound(TPlrID player, const std::string& field) const {
    const SComputedTotal* t = FindTotal(field);
    // Plain columns have no bound but zero, which Store and Step check on their own.
    return t ? Read(player, t->bound1) + Read(player, t->bound2) : 0;
}

// The pass-grid figures that entered plays count in a play-by-play match:
// receptions (REC) and reception errors (RE, the grid's "PO ").
static bool CountedFromPlays(const std::string& field) {
    return GKorvexActiveCompClient::GetEntryMode() >= 2 && (Is(field, "REC") || Is(field, "RE"));
}

// The counters whose change Follow writes to other stored cells: the pass
// ratings and the receptions.
static bool MovesOtherCells(const std::string& field) {
    for (const char* f : {"RE", "P1", "P2", "P3", "PATT", "PTOT", "REC"})
        if (Is(field, f)) return true;
    return false;
}

bool CPlixBoxGridLogic::AgreesToLower(TPlrID player, const std::string& field, int64_t value) {
    // Raising or keeping a value never asks. m_lowerAsked is cleared by RunAction, so the
    // pass-rating stores of one action ask at most once per field.
    if (!CountedFromPlays(field) || m_lowerAsked.count(ToUpperAscii(field))) return true;
    const int64_t stored = Read(player, field);
    if (value >= stored) return true;
    m_lowerAsked.insert(ToUpperAscii(field));
    const std::string text = Format(
        "This change lowers %s of #%s %s by %lld, from %lld to %lld, below what the entered plays count.\n"
        "Make the change all the same?",
        ToUpperAscii(field).c_str(), player.GetTrimmedJerseyNumber().c_str(), player.GetLastName().c_str(),
        static_cast<long long>(stored - value), static_cast<long long>(stored), static_cast<long long>(value));
    // No is the default button, so pressing Enter declines the lowering.
    return GetUIService().MessageBox(text, "", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

bool CPlixBoxGridLogic::Store(TPlrID player, const std::string& field, int64_t value) {
    // Values beyond what the int passed to SetStat can hold are refused before anything is asked
    // or written.
    if (value < 0 || value > INT32_MAX) return false;
    // Declined: the whole change is taken back.
    if (!AgreesToLower(player, field, value)) return false;
    if (const SComputedTotal* t = FindTotal(field)) {
        // Only the free part is written. If the bounds now exceed the total, free is negative and
        // the store fails, which rolls the whole action back.
        const int64_t free = value - Read(player, t->bound1) - Read(player, t->bound2);
        return free >= 0 && CKorvexDBSeasonSingleStat(t->freePart, 1).SetStat(player, static_cast<int>(free));
    }
    // A field that is neither a total nor a season stat column is never written and counts as a
    // failure.
    return IsSeasonStatColumn(field) && CKorvexDBSeasonSingleStat(field, 1).SetStat(player, static_cast<int>(value));
}

void CPlixBoxGridLogic::RestoreCell(int row, int col) {
    // A game row is refilled from its source first. If that did not touch the edited cell, the
    // cell is blanked so the rejected text goes away.
    if (IsGameRow(row)) {
        UpdateGameRow(row - TeamRow());
        if (m_pending.find({row, col}) == m_pending.end()) Set(row, col, "");
    } else if (row >= 0 && row < TeamRow()) {
        const std::string field = m_cells.GetColumnField(col);
        // Columns with no stored stat, such as names or percentages, are left as they are.
        if (FindTotal(field) || IsSeasonStatColumn(field))
            Set(row, col, Format("%lld", static_cast<long long>(StoredValue(m_cells.GetRowPlayer(row), field))));
    }
    // RestoreCell flushes by itself, so it also serves outside RunAction after text that fails to
    // parse.
    Flush();
}

int CPlixBoxGridLogic::RunAction(int row, int col, const std::function<bool()>& work) {
    // Anything still pending from an earlier call is dropped before work runs, so only this
    // action's cells are flushed.
    Discard();
    m_lowerAsked.clear();
    // A false return from work makes the write return 0. The pending cells are then dropped and
    // the edited cell shows its stored value again.
    const int done = KorvexWrite([&] { return work() ? 1 : 0; });
    if (done) {
        Flush();
        return 1;
    }
    Discard();
    RestoreCell(row, col);
    return 0;
}

void CPlixBoxGridLogic::HoldDerivedCells(bool hold) {
    // While holding, Follow shows no totals or derived rows, and Step may step simple counters
    // without RunAction.
    m_holdDerived = hold;
    if (hold) return;
    // What the season holds now, committed or rolled back.
    Discard();
    // Only player rows hold a stored value per cell, so other rows are skipped.
    for (const auto& [row, col] : m_heldSteps)
        if (row < TeamRow())
            Set(row, col,
                Format("%lld",
                       static_cast<long long>(StoredValue(m_cells.GetRowPlayer(row), m_cells.GetColumnField(col)))));
    m_heldSteps.clear();
    Flush();
}

// ----- player cells

int CPlixBoxGridLogic::CommitEdit(int row, int col, const std::string& text) {
    // Only player rows are edited here. The team row is computed, and game rows go through
    // CommitGameRowEdit.
    if (row < 0 || row >= TeamRow()) return 0;
    const std::string field = m_cells.GetColumnField(col);
    long long value = 0;
    const TPlrID player = m_cells.GetRowPlayer(row);
    // Digits only: anything else, and a total below what its parts already
    // hold, shows the stored value again.
    if (!PlixReadRemoteNumber(text, false, INT32_MAX, value) || value < LowerBound(player, field)) {
        Discard();
        RestoreCell(row, col);
        return 0;
    }
    return RunAction(row, col, [&] { return StoreAndFollow(row, col, value); });
}

int CPlixBoxGridLogic::Step(int row, int col, int amount) {
    if (row < 0 || row >= TeamRow()) return 0;
    const std::string field = m_cells.GetColumnField(col);
    const TPlrID player = m_cells.GetRowPlayer(row);
    // A step on a column with no stored stat does nothing and returns 0.
    if (!FindTotal(field) && !IsSeasonStatColumn(field)) return 0;
    // A run of held changes (the remote lines of a batch) runs inside one
    // action, and its caller refills the grid once it is over: a counter
    // that moves no other stored cell is stepped in the season alone, with
    // one write that is made whole or not at all, so a line that fails
    // leaves the others standing without a savepoint of its own.
    if (m_holdDerived && !FindTotal(field) && !CountedFromPlays(field) && !MovesOtherCells(field)) {
        // The step goes to the active competition's open game. The cell is remembered so that
        // HoldDerivedCells(false) can show its stored value when the batch ends.
        if (!KorvexStepStatInAction(GKorvexActiveCompClient::GetOpenCompIDValue(),
                                    GKorvexActiveCompClient::GetOpenPeriod(), player, field, amount, 0, INT32_MAX))
            return 0;
        m_heldSteps.insert({row, col});
        return 1;
    }
    // A step becomes an absolute value stored as if typed. Stepping K down from 0 gives -1 and is
    // refused, as is stepping TotAttacks below K + E.
    const int64_t value = StoredValue(player, field) + amount;
    if (value < 0 || value < LowerBound(player, field)) return 0;
    return RunAction(row, col, [&] { return StoreAndFollow(row, col, value); });
}

bool CPlixBoxGridLogic::StoreAndFollow(int row, int col, int64_t value) {
    const std::string field = m_cells.GetColumnField(col);
    if (!Store(m_cells.GetRowPlayer(row), field, value)) return false;
    // The cell shows the value asked for, which for a total is the total itself even though only
    // its free part was stored.
    Set(row, col, Format("%lld", static_cast<long long>(value)));
    return Follow(row, col, field);
}

bool CPlixBoxGridLogic::Follow(int row, int col, const std::string& field) {
    const bool show = !m_holdDerived;
    // A total made of the field shows its new value in the row.
    for (const SComputedTotal& t : kTotals) {
        // While holding, every total column is treated as absent.
        const int totalCol = show ? m_cells.GetColFromStat(t.field) : -1;
        // Here the edited column is the total itself and already holds the new value.
        if (totalCol < 0 || totalCol == col) continue;
        if (!Is(field, t.freePart) && !Is(field, t.bound1) && !Is(field, t.bound2)) continue;
        Set(row, totalCol, Format("%lld", static_cast<long long>(StoredValue(m_cells.GetRowPlayer(row), t.field))));
    }
    bool done = true;
    const bool attack = Is(field, "K") || Is(field, "E") || Is(field, "OA") || Is(field, "TotAttacks");
    if (attack) {
        if (show) UpdateRowPercentage(row);
        // In entry mode 1 the open game's row is rebuilt from the players' cells of that game.
        if (show && GKorvexActiveCompClient::GetEntryMode() == 1) UpdateGameRow(-1);
    } else if (Is(field, "RE")) {
        // RE is read through Text so the pending new value is passed on to the sibling grid.
        Sibling(row, "RE", Text(row, col));
        done = UpdatePassRatings(row, true);
    } else if (Is(field, "P1") || Is(field, "P2") || Is(field, "P3")) {
        done = UpdatePassRatings(row, true);
    } else if (Is(field, "PATT") || Is(field, "PTOT")) {
        done = UpdatePassRatings(row, false);
    } else if (Is(field, "REC")) {
        done = UpdateReceptionAttempts(row);
    }
    // While holding, pass ratings are still stored, but nothing derived is shown.
    if (!show) return done;
    if (done) UpdatePassAverages(row);
    // The team row of every stored column is the sum of its players' cells.
    SumTeamRow();
    if (attack) UpdateTeamAttackTotals();
    return done;
}

void CPlixBoxGridLogic::SumTeamRow() {
    for (int c = 0; c < m_cells.GetColumnCount(); ++c) {
        const std::string field = m_cells.GetColumnField(c);
        if (!FindTotal(field) && !IsSeasonStatColumn(field)) continue;
        int64_t sum = 0;
        // Cells are summed through Text, so values set earlier in this action count; cells that
        // are not numbers add 0.
        for (int r = 0; r < TeamRow(); ++r) sum += CellNumber(Text(r, c));
        Set(TeamRow(), c, Format("%lld", static_cast<long long>(sum)));
    }
}

void CPlixBoxGridLogic::UpdateRowPercentage(int row) {
    // The column is found by its header text, spaces included.
    const int col = m_cells.GetColFromHeader(" PCT ");
    if (col < 0) return;
    const TPlrID p = m_cells.GetRowPlayer(row);
    // The stored counters are used, not the cells, so the player's percentage does not depend on
    // which columns the grid shows.
    const int64_t k = Read(p, "K"), e = Read(p, "E"), oa = Read(p, "OA");
    Set(row, col, Pct(k, e, k + e + oa, "%1.3f"));
}

void CPlixBoxGridLogic::UpdateTeamAttackTotals() {
    // A pass-rating grid's "TA " is its reception attempts.
    if (m_cells.GetColFromStat("TotAttacks") < 0) return;
    // The shown game's cells of every player of the grid, read together;
    // the whole match's where the rows show the match (the players' totals
    // above must add up to the team's).
    const int game = m_cells.GetShownGame();
    std::map<unsigned long, SAttacks> cells;
    if (TeamRow() > 0)
        KorvexGuard([&] {
            std::string players;
            // There is one placeholder per player row. Parameter 1 is the competition, 2 and 3 are
            // the game, and the players start at 4.
            for (int r = 0; r < TeamRow(); ++r) players += r == 0 ? "?" : ", ?";
            CKorvexStatement& st = GKorvexSeasonDBClient::RequireDatabase().Cached(
                "SELECT PLRID, SUM(K), SUM(E), SUM(OA) FROM SEASON WHERE COMPID = ? AND (? = 0 OR PERIODNUM = ?) "
                "AND PLRID IN (" +
                players + ") GROUP BY PLRID");
            // A shown game of 0 matches every period through "? = 0", which gives the whole match.
            st.Bind(1, static_cast<int64_t>(GKorvexActiveCompClient::GetOpenCompIDValue())).Bind(2, game).Bind(3, game);
            for (int r = 0; r < TeamRow(); ++r)
                st.Bind(r + 4, static_cast<int64_t>(m_cells.GetRowPlayer(r).GetValue()));
            while (st.Step())
                cells[static_cast<unsigned long>(st.ColumnInt(0))] = {st.ColumnInt(1), st.ColumnInt(2),
                                                                      st.ColumnInt(3)};
            // The statement is reset so the cached statement can be bound again on the next call.
            st.Reset();
            return 1;
        });
    int64_t k = 0, e = 0, oa = 0;
    for (int r = 0; r < TeamRow(); ++r) {
        const auto it = cells.find(m_cells.GetRowPlayer(r).GetValue());
        // A player with no rows in the result adds nothing.
        if (it == cells.end()) continue;
        k += it->second.kills;
        e += it->second.errors;
        oa += it->second.others;
    }
    const int64_t total = k + e + oa;
    Set(TeamRow(), m_cells.GetColFromHeader("TA "), Format("%2lld", static_cast<long long>(total)));
    Set(TeamRow(), m_cells.GetColFromHeader(" PCT "), Pct(k, e, total, "%1.3f"));
}

bool CPlixBoxGridLogic::UpdatePassRatings(int row, bool force) {
    const int ptotCol = m_cells.GetColFromStat("PTOT");
    // A grid without PTOT has no pass ratings to derive, only reception attempts.
    if (ptotCol < 0) return UpdateReceptionAttempts(row);
    const int c = m_cells.GetColFromStat("RE");
    if (c < 0) return true;
    // The four counts are read from RE and the three columns to its right, so the grid must place
    // RE, P1, P2 and P3 side by side.
    const int64_t p0 = CellNumber(Text(row, c)), p1 = CellNumber(Text(row, c + 1)), p2 = CellNumber(Text(row, c + 2)),
                  p3 = CellNumber(Text(row, c + 3));
    int64_t a = p0 + p1 + p2 + p3;
    int64_t r = p1 + p2 + p3;
    // Example: RE 1, P1 2, P2 3 and P3 4 give attempts a = 10, receptions r = 9 and points t = 2 +
    // 6 + 12 = 20.
    int64_t t = p1 + 2 * p2 + 3 * p3;
    const TPlrID player = m_cells.GetRowPlayer(row);
    // With force the stored totals follow the ratings exactly; without it a
    // larger typed total stays.
    auto follow = [&](const char* field, int64_t& value, int col, bool sibling) {
        const int64_t stored = Read(player, field);
        // Without force, a smaller computed value keeps the stored one, and value takes it so the
        // later steps work from what is stored.
        if ((!force && stored < value) || (force && stored != value)) {
            if (!Store(player, field, value)) return false;
            const std::string text = Format("%lld", static_cast<long long>(value));
            if (sibling)
                Sibling(row, field, text);
            else
                Set(row, col, text);
        } else {
            value = stored;
        }
        return true;
    };
    if (!follow("PTOT", t, ptotCol, false)) return false;
    if (!follow("PATT", a, m_cells.GetColFromStat("PATT"), false)) return false;
    // No attempts can carry no points, so a kept PTOT is cleared once attempts are 0.
    if (a == 0 && t != 0) {
        t = 0;
        if (!Store(player, "PTOT", 0)) return false;
        Set(row, ptotCol, "0");
    }
    if (!follow("REC", r, -1, true)) return false;
    // A kept PATT can leave REC behind, so receptions are then set to attempts minus RE. Example:
    // a stored PATT of 12 kept over a = 10, with RE 1, gives REC 11.
    if (r != a - p0) {
        if (!Store(player, "REC", a - p0)) return false;
        Sibling(row, "REC", Format("%lld", static_cast<long long>(a - p0)));
    }
    return true;
}

void CPlixBoxGridLogic::UpdatePassAverages(int row) {
    const int col = m_cells.GetColFromStat("PassRateAvg");
    if (col < 0) return;
    // Rating points over reception attempts, the player's and the team's.
    auto average = [](int64_t points, int64_t attempts) {
        // Two decimals: 20 points over 10 attempts gives "2.00", and no attempts gives "0.00".
        return Format(
            "%.2f",
            RoundedAsWritten(attempts == 0 ? 0.0 : static_cast<double>(points) / static_cast<double>(attempts), 2));
    };
    const TPlrID player = m_cells.GetRowPlayer(row);
    Set(row, col, average(Read(player, "PTOT"), Read(player, "PATT")));
    // The team average is the sum of every player's stored points over the sum of their attempts,
    // not an average of the players' averages.
    int64_t points = 0, attempts = 0;
    for (int r = 0; r < TeamRow(); ++r) {
        const TPlrID p = m_cells.GetRowPlayer(r);
        points += Read(p, "PTOT");
        attempts += Read(p, "PATT");
    }
    Set(TeamRow(), col, average(points, attempts));
}

bool CPlixBoxGridLogic::UpdateReceptionAttempts(int row) {
    const int recCol = m_cells.GetColFromStat("REC");
    if (recCol < 0) return true;
    const int64_t re = CellNumber(Text(row, m_cells.GetColFromStat("RE")));
    const int64_t rec = CellNumber(Text(row, recCol));
    const TPlrID p = m_cells.GetRowPlayer(row);
    const int64_t patt = Read(p, "PATT");
    const int64_t rated = Read(p, "P1") + Read(p, "P2") + Read(p, "P3");
    // The test reduces to REC >= P1 + P2 + P3. Example: RE 1, REC 9, nine rated passes and PATT 8
    // store PATT 10.
    if (rec + re != patt && rec + re >= re + rated) {
        if (!Store(p, "PATT", rec + re)) return false;
        Sibling(row, "PATT", Format("%lld", static_cast<long long>(rec + re)));
    }
    return true;
}

// ----- game rows

void CPlixBoxGridLogic::FillGameRows() {
    const int numberCol = m_cells.GetColFromStat("NUMBER");
    const int nameCol = m_cells.GetColFromStat("LASTNAME");
    // Outside match totals every game row is a sum of the players' cells:
    // one read gives them all.
    const bool sums = GKorvexActiveCompClient::GetEntryMode() != 0;
    // In entry mode 0 each game row is read from its team total record instead.
    const std::map<int, SAttacks> games = sums ? ReadPlayerAttacksByGame() : std::map<int, SAttacks>();
    for (int game = 1; game <= m_cells.GetGameCount(); ++game) {
        Set(TeamRow() + game, numberCol, "+");
        Set(TeamRow() + game, nameCol, Format("Game %d", game));
        if (sums) {
            const auto it = games.find(game);
            // A game with no stored stats shows zeros.
            ShowGameRow(game, it != games.end() ? it->second : SAttacks());
        } else {
            UpdateGameRow(game);
        }
    }
    Flush();
}

std::map<int, CPlixBoxGridLogic::SAttacks> CPlixBoxGridLogic::ReadPlayerAttacksByGame() const {
    std::map<int, SAttacks> games;
    if (TeamRow() < 1) return games;
    std::string players;
    for (int r = 0; r < TeamRow(); ++r) players += r == 0 ? "?" : ", ?";
    KorvexGuard([&] {
        // Negative counts are clamped to 0 row by row before they are summed, as UpdateGameRow
        // does for each player.
        CKorvexStatement st(GKorvexSeasonDBClient::RequireDatabase(),
                            "SELECT PERIODNUM, SUM(MAX(0, K)), SUM(MAX(0, E)), SUM(MAX(0, OA)) FROM SEASON "
                            "WHERE COMPID = ? AND PLRID IN (" +
                                players + ") GROUP BY PERIODNUM");
        st.Bind(1, static_cast<int64_t>(GKorvexActiveCompClient::GetOpenCompIDValue()));
        for (int r = 0; r < TeamRow(); ++r) st.Bind(r + 2, static_cast<int64_t>(m_cells.GetRowPlayer(r).GetValue()));
        while (st.Step())
            games[static_cast<int>(st.ColumnInt(0))] = {st.ColumnInt(1), st.ColumnInt(2), st.ColumnInt(3)};
        return 1;
    });
    return games;
}

void CPlixBoxGridLogic::UpdateGameRow(int game) {
    // A negative game means the open game, as Follow passes it.
    if (game < 0) game = GKorvexActiveCompClient::GetOpenPeriod();
    if (game < 1 || game > m_cells.GetGameCount()) return;
    SAttacks a;
    if (GKorvexActiveCompClient::GetEntryMode() == 0) {
        CPlixDBPeriodTotRec rec(GKorvexActiveCompClient::GetOpenCompIDValue(), m_cells.GetGridTeam().GetValue(), game);
        // A missing team total record leaves the row at zeros.
        if (rec.GetRecord()) a = {rec.TEAM_KILLS, rec.TEAM_ERRORS, rec.TEAM_ATTEMPTS};
    } else {
        // The players' cells of that game: the open game for the sums, and
        // back again.
        const int open = GKorvexActiveCompClient::GetOpenPeriod();
        GKorvexActiveCompClient::SetOpenPeriod(game);
        for (int r = 0; r < TeamRow(); ++r) {
            const TPlrID p = m_cells.GetRowPlayer(r);
            a.kills += std::max<int64_t>(0, Read(p, "K"));
            a.errors += std::max<int64_t>(0, Read(p, "E"));
            a.others += std::max<int64_t>(0, Read(p, "OA"));
        }
        // The open game is put back so that later reads see the game that was open before.
        GKorvexActiveCompClient::SetOpenPeriod(open);
    }
    ShowGameRow(game, a);
}

void CPlixBoxGridLogic::ShowGameRow(int game, const SAttacks& a) {
    const int64_t k = a.kills, e = a.errors, o = a.others;
    const int row = TeamRow() + game;
    auto number = [](int64_t v) { return Format("%lld", static_cast<long long>(v)); };
    Set(row, m_cells.GetColFromStat("K"), number(k));
    Set(row, m_cells.GetColFromStat("E"), number(e));
    Set(row, m_cells.GetColFromStat("OA"), number(o));
    Set(row, m_cells.GetColFromStat("TotAttacks"), number(k + e + o));
    const int64_t total = k + e + o;
    // When there are no attempts the row shows "0.000" without a division.
    Set(row, m_cells.GetColFromStat("AttacksPct"), total < 1 ? Format("%01.3f", 0.0) : Pct(k, e, total, "%01.3f"));
}

int CPlixBoxGridLogic::CommitGameRowEdit(int row, int col, const std::string& text) {
    long long value = 0;
    if (!PlixReadRemoteNumber(text, false, INT32_MAX, value)) {
        Discard();
        RestoreCell(row, col);
        return 0;
    }
    return GameRowAction(row, col, true, value);
}

int CPlixBoxGridLogic::StepGameRow(int row, int col, int amount) { return GameRowAction(row, col, false, amount); }

int CPlixBoxGridLogic::GameRowAction(int row, int col, bool typed, int64_t value) {
    const int game = row - TeamRow();
    // Game rows are edited only in entry mode 0, where each game keeps its own team totals. In
    // other modes they are sums of the players, and a typed value is undone.
    if (game < 1 || game > m_cells.GetGameCount() || GKorvexActiveCompClient::GetEntryMode() != 0) {
        if (typed) RestoreCell(row, col);
        return 0;
    }
    const std::string field = m_cells.GetColumnField(col);
    const bool kills = Is(field, "K"), errors = Is(field, "E");
    // The statistics grid's total attacks; the pass-rating grid's "TA " is
    // its reception attempts, which a game row does not keep.
    const bool attempts = Is(field, "TotAttacks") || (!typed && Is(field, "OA"));
    if (!kills && !errors && !attempts) {
        if (typed) RestoreCell(row, col);
        return 0;
    }
    bool changed = false;
    const int done = RunAction(row, col, [&] {
        CPlixDBPeriodTotRec rec(GKorvexActiveCompClient::GetOpenCompIDValue(), m_cells.GetGridTeam().GetValue(), game);
        if (!rec.GetRecord()) return false;  // a missing row is never made here
        // TotAttacks and a stepped OA both change TEAM_ATTEMPTS, which holds only the attempts
        // beyond kills and errors.
        int64_t& total = kills ? rec.TEAM_KILLS : errors ? rec.TEAM_ERRORS : rec.TEAM_ATTEMPTS;
        int64_t next = typed ? value : total + value;
        // A typed total attack count holds the kills and errors already.
        if (typed && attempts) next = value - (rec.TEAM_KILLS + rec.TEAM_ERRORS);
        if (next < 0) return false;
        // An unchanged value succeeds without a write and leaves changed false.
        if (next == total) return true;
        total = next;
        if (!rec.SetRecord()) return false;
        changed = true;
        UpdateGameRow(game);
        return true;
    });
    if (!done || !changed) {
        // A typed value equal to the stored one is shown again in its stored form. A failed action
        // was already restored by RunAction.
        if (done && typed) RestoreCell(row, col);
        return 0;
    }
    return 1;
}

namespace {

// The one write of a team's game score: typed replaces it, otherwise value
// steps it. 1 when the score changed.
int ChangeGameScore(TTmID team, int game, bool typed, int64_t value) {
    // An invalid team, or a game below 1, writes nothing.
    if (!team.IsValid() || game < 1) return 0;
    const unsigned long comp = GKorvexActiveCompClient::GetOpenCompIDValue();
    bool changed = false;
    const int done = KorvexWrite([&] {
        CKorvexDatabase& db = GKorvexSeasonDBClient::RequireDatabase();
        int64_t score = 0;
        {
            CKorvexStatement st(db, "SELECT SCORE FROM PERIODS WHERE COMPID = ? AND TMID = ? AND PERIODNUM = ?");
            st.Bind(1, static_cast<int64_t>(comp)).Bind(2, static_cast<int64_t>(team.GetValue())).Bind(3, game);
            // A game with no score row reads as 0, so stepping it by 3 stores a score of 3.
            if (st.Step()) score = st.ColumnInt(0);
        }
        const int64_t next = typed ? value : score + value;
        // A score out of range or unchanged ends the write as a success with no change, so the
        // caller gets 0; stepping 0 down by 1 does nothing.
        if (next < 0 || next > INT16_MAX || next == score) return 1;
        // INSERT OR REPLACE creates the row when the game has none yet.
        CKorvexStatement st(db, "INSERT OR REPLACE INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (?, ?, ?, ?)");
        st.Bind(1, static_cast<int64_t>(comp)).Bind(2, static_cast<int64_t>(team.GetValue())).Bind(3, game);
        st.Bind(4, next).Run();
        changed = true;
        return 1;
    });
    return done && changed ? 1 : 0;
}

}  // namespace

int PlixStepGameScore(TTmID team, int game, int amount) { return ChangeGameScore(team, game, false, amount); }

int PlixSetGameScore(TTmID team, int game, const std::string& text) {
    long long value = 0;
    // Text that is not digits, or that is above INT16_MAX, writes nothing.
    if (!PlixReadRemoteNumber(text, false, INT16_MAX, value)) return 0;
    return ChangeGameScore(team, game, true, value);
}
