/*
 * Splits a remote line into six text fields, checks it against the open match and reads the fields
 * its command needs into an SPlixRemoteCommand. It also writes substitutions to the SEASON table.
 * SetFromLine only fills strings. IsValid, GetStatField and PlixReadRemoteNumber feed
 * PlixReadRemoteCommand, and a 0 from it drops the line. PlixRemoteSubIn and PlixRemoteSubOut each
 * run inside one KorvexWrite and begin by clearing INGAME across the open match.
 */
#include "Volleyball/stats/PlixRemoteStatsData.h"

#include <bit>
#include <climits>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexStatCells.h"

void CPlixRemoteStatsData::Clear() {
    Team.clear();
    Command.clear();
    Game.clear();
    PlayerId.clear();
    StatCode.clear();
    Amount.clear();
}

void CPlixRemoteStatsData::SetFromLine(const char* text, size_t length) {
    Clear();
    std::string* fields[] = {&Team, &Command, &Game, &PlayerId, &StatCode, &Amount};
    size_t at = 0;
    for (std::string* field : fields) {
        if (at >= length) break;
        size_t end = at;
        while (end < length && text[end] != '\t') ++end;
        field->assign(text + at, end - at);
        // After the last field, at can pass length by one; the test at the top of the loop then
        // stops, which is why a closing TAB adds no field.
        at = end + 1;  // past the TAB (or past the end)
    }
}

int CPlixRemoteStatsData::IsValid() const {
    // The match is tested here before the home team's short name is read, and tested again in the
    // overload it calls.
    if (!GKorvexActiveCompClient::GetActiveComp() || !GKorvexActiveCompClient::IsCompOpen()) return 0;
    return IsValid(GActiveTeam::GetHomeTMID().GetShortName());
}

int CPlixRemoteStatsData::IsValid(const std::string& home) const {
    if (!GKorvexActiveCompClient::GetActiveComp() || !GKorvexActiveCompClient::IsCompOpen()) return 0;
    // Any entry mode other than 0 or 1 drops every line, whatever its fields hold.
    const int mode = GKorvexActiveCompClient::GetEntryMode();
    if (mode != 0 && mode != 1) return 0;
    // A name read from the database never holds a NUL byte, so a field that
    // does cannot match.
    if (home.empty() || Team != home) return 0;
    for (const char* word : {"SET", "INCREMENT", "PERIOD", "SUBIN", "SUBOUT"})
        if (Command == word) return 1;
    return 0;
}

std::string CPlixRemoteStatsData::GetStatField() const {
    static const struct {
        const char* code;
        const char* field;
    } kCodes[] = {{"k", "K"}, {"dig", "DIG"}, {"a", "ASSIST"}, {"sa", "SA"}, {"bs", "BS"}, {"ba", "BA"}};
    for (const auto& c : kCodes)
        if (StatCode == c.code) return c.field;
    return "";
}

int PlixReadRemoteNumber(const std::string& text, bool allowMinus, long long maxValue, long long& value) {
    size_t at = 0;
    const bool minus = allowMinus && !text.empty() && text[0] == '-';
    if (minus) at = 1;
    const size_t digits = text.size() - at;
    // The sign does not count as a digit: "-123456789" passes with nine digits, and a lone "-" has
    // none and fails. Nine digits keep v below one billion, so it fits an int in the callers'
    // casts.
    if (digits < 1 || digits > 9) return 0;
    long long v = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    // maxValue bounds the magnitude before the sign is applied, so with 999999999 an amount lies
    // between -999999999 and 999999999.
    if (v > maxValue) return 0;
    value = minus ? -v : v;
    return 1;
}

namespace {

// A player id: digits only, 1 to the largest record number.
int ReadPlayerId(const std::string& text, TPlrID& player) {
    // Ten digits are allowed here: 2147483647 has ten.
    if (text.empty() || text.size() > 10) return 0;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    // Zero and values past INT_MAX, such as 9999999999, are refused; ten digits cannot overflow a
    // long long.
    if (v < 1 || v > INT_MAX) return 0;
    player = TPlrID(static_cast<unsigned long>(v));
    return 1;
}

// True when the player is on the roster of either team of the open match.
bool PlaysInOpenMatch(TPlrID player) {
    // A team of 0 is refused outright, so it can never match a home or visitor id that also reads
    // as 0.
    const unsigned long team = player.GetTeam().GetValue();
    return team != 0 &&
           (team == GActiveTeam::GetHomeTMID().GetValue() || team == GActiveTeam::GetVisitorTMID().GetValue());
}

}  // namespace

int PlixReadRemoteCommand(const CPlixRemoteStatsData& data, SPlixRemoteCommand& command) {
    if (!GKorvexActiveCompClient::GetActiveComp() || !GKorvexActiveCompClient::IsCompOpen()) return 0;
    return PlixReadRemoteCommand(data, GActiveTeam::GetHomeTMID().GetShortName(), command);
}

int PlixReadRemoteCommand(const CPlixRemoteStatsData& data, const std::string& homeShortName,
                          SPlixRemoteCommand& command) {
    if (!data.IsValid(homeShortName)) return 0;
    // The command is reset first, so fields a command does not read keep their defaults: game 0,
    // amount 0 and an empty statField.
    command = SPlixRemoteCommand();
    long long game = 0;
    // A game that does not read leaves game at 0 rather than dropping the line, for every command.
    if (PlixReadRemoteNumber(data.Game, false, INT_MAX, game)) command.game = static_cast<int>(game);
    if (data.Command == "SET") {
        command.kind = SPlixRemoteCommand::kSet;
        return 1;
    }
    if (data.Command == "PERIOD") {
        command.kind = SPlixRemoteCommand::kPeriod;
        return 1;
    }
    // Only SET and PERIOD return before this point; INCREMENT, SUBIN and SUBOUT all need a player
    // id that reads.
    if (!ReadPlayerId(data.PlayerId, command.player)) return 0;
    if (data.Command == "INCREMENT") {
        command.kind = SPlixRemoteCommand::kIncrement;
        command.statField = data.GetStatField();
        long long amount = 0;
        if (command.statField.empty() || !PlixReadRemoteNumber(data.Amount, true, 999999999, amount)) return 0;
        command.amount = static_cast<int>(amount);
        return 1;
    }
    // IsValid has already limited Command to the five words, so whatever is left here is SUBIN or
    // SUBOUT.
    command.kind = data.Command == "SUBIN" ? SPlixRemoteCommand::kSubIn : SPlixRemoteCommand::kSubOut;
    // A substitution writes the player's SEASON rows straight away: a
    // player of another team would gain rows in this match.
    return PlaysInOpenMatch(command.player) ? 1 : 0;
}

int PlixRemoteGameBit(int game) {
    // Game 3 gives 4; game 6 or above gives 31, the bits of games 1 to 5 together.
    if (game < 1) return 0;
    if (game > 5) return 31;
    return 1 << (game - 1);
}

namespace {

// Clears INGAME of the player in every game of the open match.
void ClearInGame(TPlrID player) {
    // Both ids are bound as 64-bit parameters rather than written into the SQL text, and the
    // update has no game filter.
    CKorvexStatement st(GKorvexSeasonDBClient::RequireDatabase(),
                        "UPDATE SEASON SET INGAME = 0 WHERE PLRID = ? AND COMPID = ?");
    st.Bind(1, static_cast<int64_t>(player.GetValue()))
        .Bind(2, static_cast<int64_t>(GKorvexActiveCompClient::GetOpenCompIDValue()))
        .Run();
}

}  // namespace

int PlixRemoteSubOut(TPlrID player) {
    // The lambda's 1 is the success result the caller receives for the whole action.
    return KorvexWrite([&] {
        ClearInGame(player);
        return 1;
    });
}

int PlixRemoteSubIn(TPlrID player, int game, bool gameByGame) {
    return KorvexWrite([&] {
        ClearInGame(player);
        // INGAME is set only after the clear, because the clear covers every game of the match and
        // would otherwise wipe the new mark.
        if (!CKorvexDBSeasonSingleStat("INGAME", 1).SetStat(player, 1)) return 0;
        if (gameByGame) return CKorvexDBSeasonSingleStat("PLAYED", 1).SetStat(player, 1);
        int64_t stored = 0;
        if (!CKorvexDBSeasonSingleStat("USERDEF2", 1).GetStat(player, stored)) return 0;
        // In match totals, USERDEF2 holds the games as bits: a value of 5 (games 1 and 3) with
        // game 2 gains bit 2 to give 7, and PLAYED becomes 3.
        const int bit = PlixRemoteGameBit(game);
        const uint64_t bits = static_cast<uint64_t>(stored);
        // A player already marked for one of the game's bits stays as is.
        if ((bits & static_cast<uint64_t>(bit)) != 0) return 1;
        // Adding the bit gives the same value as or-ing it, because the bit was just found clear.
        const uint64_t marked = bits + static_cast<uint64_t>(bit);
        if (marked > INT_MAX) return 1;  // not a set of game bits: leave it
        // USERDEF2 is written before PLAYED, and a failure of either makes the lambda return 0.
        // PLAYED counts only the bits of games 1 to 5, so 37 counts 2.
        return CKorvexDBSeasonSingleStat("USERDEF2", 1).SetStat(player, static_cast<int>(marked)) &&
                       CKorvexDBSeasonSingleStat("PLAYED", 1).SetStat(player, std::popcount(marked & 31u))
                   ? 1
                   : 0;
    });
}
