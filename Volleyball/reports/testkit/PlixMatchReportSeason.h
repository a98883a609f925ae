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
};
