#pragma once
// The generated season with the match reports registered, a match chosen
// for them as the print-outs dialog chooses it (report option "Selected
// Match"), a game filter and the set words, and raw queries read as text for
// comparing a report's cells.

#include <string>
#include <vector>

#include "Volleyball/reports/testkit/PlixReportSeason.h"

class PlixMatchReportSeason : public PlixReportSeason {
protected:
    void SetUp() override;
    void TearDown() override;

    // The match the reports print, selected as the print-outs dialog does.
    void SelectMatch(unsigned long match);
    // The game filter ("PERIODNUM in (1,3)", or " " for all games).
    static void SetGames(const std::string& filter);
    // The season's rule that reports speak of sets (true) or games.
    void SetShowSets(bool sets);
    // Writes report id for the selected match through the catalogue; the
    // page's path, or "" when it failed (the message is the test's to read).
    std::string Export(int id);
    // A raw query's rows, each value as SQLite gives it as text.
    std::vector<std::vector<std::string>> Rows(const std::string& sql);
    // A number SQLite gave as text, read whatever the test's locale is.
    static double Real(const std::string& text);
    // The match's home and visitor team ids.
    unsigned long HomeOf(unsigned long match);
    unsigned long VisitorOf(unsigned long match);

    // Two players' jersey numbers that tie in a player table's order, or
    // differ in their letters' case alone; which of the two players comes
    // first: the one added to the roster last (a tie), or the first, whose
    // number's letters come first by their codes ("7B" before "7a"), where
    // a caseless order would put the other first.
    struct STiedNumbers {
        const char* first;   // the number of the player added first
        const char* second;  // of the one added after
        bool lastAddedFirst;
    };
    static const std::vector<STiedNumbers>& TiedNumbers();
    // Gives the two players (ROSTERS ids, the first added first) the case's
    // numbers; the names in the order the table must show them.
    std::vector<std::string> GiveNumbers(const STiedNumbers& c, const std::vector<std::string>& first,
                                         const std::vector<std::string>& second);
};
