/*
 * Tests the export of one match's statistics for one team as pipe-separated text: a fixed heading
 * line, then one line per player with a jersey and sixteen sums. Split cuts the written file into
 * lines and fields. ExpectedValues recomputes a player's sums straight from SEASON, so each
 * exported line can be checked against the database. Heading gives the exact first line. A team or
 * match that does not fit must give exactly one message and write no file.
 */
#include "Volleyball/exchange/tests/ExchangeFixture.h"

namespace {

class PlixMaxPreps : public ExchangeFixture {
protected:
    // std::getline drops an empty trailing piece, so a text ending in the separator gets an empty
    // last part added here. For example, "a|b|" gives {"a","b",""} and "" gives no parts at all.
    // That empty last part is what lets a test check that the file ends with a line break.
    static std::vector<std::string> Split(const std::string& text, char separator) {
        std::vector<std::string> parts;
        std::string part;
        std::istringstream in(text);
        while (std::getline(in, part, separator)) parts.push_back(part);
        if (!text.empty() && text.back() == separator) parts.emplace_back();
        return parts;
    }

    // The player's sixteen values computed straight from the SEASON rows.
    std::string ExpectedValues(TPlrID player, unsigned long comp) {
        // The sixteen columns follow the heading's order after Jersey. Total serves adds SO, SE
        // and SA; attack attempts add OA, K and E; ball handling adds the three assist columns.
        CKorvexStatement st(*db,
                            "SELECT SUM(PLAYED), SUM(SO)+SUM(SE)+SUM(SA), SUM(SA), SUM(SE), SUM(OA)+SUM(K)+SUM(E), "
                            "SUM(K), SUM(E), SUM(REC), SUM(RE), SUM(BS), SUM(BA), SUM(BE), "
                            "SUM(OASSIST)+SUM(EASSIST)+SUM(ASSIST), SUM(ASSIST), SUM(EASSIST), SUM(DIG) "
                            "FROM SEASON WHERE PLRID = ? AND COMPID = ?");
        st.Bind(1, static_cast<int64_t>(player.GetValue()));
        st.Bind(2, static_cast<int64_t>(comp));
        std::string values;
        // Each sum is appended after a "|", so jersey plus this string is one whole expected line.
        // If Step finds no row, the string stays empty.
        if (st.Step())
            for (int c = 0; c < 16; ++c) values += "|" + std::to_string(st.ColumnInt(c));
        return values;
    }

    static const std::string& Heading() {
        static const std::string heading =
            "Jersey|MatchGamesPlayed|TotalServes|ServingAces|ServingErrors|AttacksAttempts|AttacksKills|"
            "AttacksErrors|ServingReceivedSuccess|ServingReceivedErrors|BlocksSolo|BlocksAssists|BlocksErrors|"
            "BallHandlingAttempt|Assists|AssistsErrors|Digs";
        return heading;
    }
};

TEST_F(PlixMaxPreps, WritesOneLineOfMatchSumsPerPlayerWithStatistics) {
    const unsigned long comp = AddBoxScoreMatch(1, 4, 21);  // game by game: four rows per player
    // Blanks around a number go; a separator or line break in it would
    // split the line and goes too.
    db->ExecuteRaw(Format("UPDATE ROSTERS SET NUMBER = '  7 ' WHERE PLRID = %lu", h[0].GetValue()));
    // The expected jersey for this player is "12": the pipe and the CR/LF are dropped and the
    // digits are kept.
    db->ExecuteRaw(Format("UPDATE ROSTERS SET NUMBER = '1|2\r\n' WHERE PLRID = %lu", h[1].GetValue()));
    // A home player with rows in another match only gets no line here.
    const unsigned long other = AddBoxScoreMatch(0, 3, 22);
    // h[2] loses its rows in this match only, while the other match keeps some (checked at the
    // end). This shows that players are chosen by rows in the requested match, not by having rows
    // anywhere.
    db->ExecuteRaw(Format("DELETE FROM SEASON WHERE COMPID = %lu AND PLRID = %lu", comp, h[2].GetValue()));

    CPlixImportExportFile file;
    const std::string path = dir.File("maxpreps.txt");
    ASSERT_EQ(file.ExportMaxPrepsCompetitionFile(path, TCompID(comp), home), 1) << LastMessage();
    EXPECT_TRUE(ui.messages.empty());
    const std::vector<std::string> lines = Split(ReadFileText(path), '\n');
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], Heading());
    // Because Split adds an empty part after a trailing separator, an empty last element means the
    // file ends in "\n".
    EXPECT_EQ(lines.back(), "");  // every line ends with "\n"

    std::map<std::string, std::string> expected;  // jersey -> line
    // Expected lines for home players 0 to 8 except h[2]. The jerseys of h[0] and h[1] are the
    // cleaned forms of the numbers set above, and the rest are trimmed roster numbers. Keying by
    // jersey makes the comparison independent of line order.
    for (size_t i = 0; i < 9; ++i) {
        if (i == 2) continue;
        std::string jersey = Trim(h[i].GetJerseyNumber());
        if (i == 0) jersey = "7";
        if (i == 1) jersey = "12";
        expected[jersey] = jersey + ExpectedValues(h[i], comp);
    }
    std::map<std::string, std::string> got;
    // Index 0 is the heading and the last element is the empty part after the final "\n", so only
    // data lines are read. Each must have a jersey plus sixteen values.
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(Split(lines[i], '|').size(), 17u) << lines[i];
        got[Split(lines[i], '|')[0]] = lines[i];
    }
    EXPECT_EQ(got, expected);
    // The other match still holds h[2]'s rows, so only this match's rows were removed.
    EXPECT_GT(Scalar(Format("SELECT COUNT(*) FROM SEASON WHERE COMPID = %lu AND PLRID = %lu", other, h[2].GetValue())),
              0);
}

TEST_F(PlixMaxPreps, AMatchWithoutTheTeamsRowsGivesTheHeadingAlone) {
    // The sample match has no statistics yet.
    CPlixImportExportFile file;
    const std::string path = dir.File("empty.txt");
    // The sample match has no rows for the visitor, so the file is the heading and one line break.
    ASSERT_EQ(file.ExportMaxPrepsCompetitionFile(path, TCompID(ids.compId), visitor), 1) << LastMessage();
    EXPECT_EQ(ReadFileText(path), Heading() + "\n");
}

TEST_F(PlixMaxPreps, RefusesATeamOrMatchThatDoesNotFitAndWritesNothing) {
    const unsigned long comp = AddBoxScoreMatch(1, 3, 23);
    // A new team that plays in no match.
    const unsigned long stranger =
        static_cast<unsigned long>(Run("INSERT INTO TEAMS (LOCATION, NICKNAME, ABBREV) VALUES ('Far', 'Away', 'FA')"));
    // Each case pairs a match and a team that the export must refuse: a team outside the match,
    // team id 0, a match id that does not exist, and match id 0.
    const struct {
        const char* what;
        unsigned long match, team;
    } cases[] = {{"team not in the match", comp, stranger},
                 {"no team", comp, 0},
                 {"match not in the season", 99999, ids.homeTeam},
                 {"no match", 0, ids.homeTeam}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages are cleared per case so that each case must raise exactly one.
        ui.messages.clear();
        // Each case writes to its own path, so a file left by an earlier case cannot satisfy or
        // spoil the existence check.
        const std::string path = dir.File(std::string(c.what) + ".txt");
        CPlixImportExportFile file;
        EXPECT_EQ(file.ExportMaxPrepsCompetitionFile(path, TCompID(c.match), TTmID(c.team)), 0);
        EXPECT_EQ(ui.messages.size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

}  // namespace
