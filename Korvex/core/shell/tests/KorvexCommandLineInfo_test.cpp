/*
 * Runs ParseCommandLine over a table of argument lists. It takes at most one match file (.plx
 * opens, .pbx imports) and at most one season, given as "--season name" or "--season=name".
 * Anything else fails with a reason in m_strError. Each case checks the command, file and season
 * on success, or that the reason holds the expected part on failure.
 */
#include "Korvex/core/shell/KorvexCommandLineInfo.h"

#include <gtest/gtest.h>

namespace {

struct SCase {
    std::vector<std::string> args;
    int ok;
    CKorvexCommandLineInfo::EShellCommand command;
    const char* file;
    const char* season;
    const char* error;  // a part of the reason
};
// A case is named by its arguments, not by its bytes.
void PrintTo(const SCase& c, std::ostream* os) {
    *os << "args";
    for (const std::string& a : c.args) *os << ' ' << a;
}

class CommandLine : public testing::TestWithParam<SCase> {};

TEST_P(CommandLine, TakesAMatchFileOrASeasonAndRefusesTheRest) {
    const SCase& c = GetParam();
    CKorvexCommandLineInfo info;
    // Set beforehand so that a parse without a season option shows it leaves the season empty, not
    // what was there before.
    info.m_strSeason = "left over";
    EXPECT_EQ(info.ParseCommandLine(c.args), c.ok);
    if (c.ok) {
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_EQ(info.m_strFileName, c.file);
        EXPECT_EQ(info.m_strSeason, c.season);
        EXPECT_EQ(info.m_strError, "");
    } else {
        EXPECT_NE(info.m_strError.find(c.error), std::string::npos) << info.m_strError;
    }
}

using E = CKorvexCommandLineInfo;
// The extension is matched in any case ("MATCH.PLX"). A bare ".plx" has no name before it and is
// refused. A second file is refused whether or not its kind matches the first.
INSTANTIATE_TEST_SUITE_P(
    Args, CommandLine,
    testing::Values(SCase{{}, 1, E::FileNew, "", "", ""},
                    SCase{{"/data/seasons/2026/pbp/4.plx"}, 1, E::FileOpen, "/data/seasons/2026/pbp/4.plx", "", ""},
                    SCase{{"MATCH.PLX"}, 1, E::FileOpen, "MATCH.PLX", "", ""},
                    SCase{{"Final.PBX", "--season", "Fall"}, 1, E::FileImport, "Final.PBX", "Fall", ""},
                    SCase{{"--season", "Fall 2026"}, 1, E::FileNew, "", "Fall 2026", ""},
                    SCase{{"--season=Fall 2026", "a.plx"}, 1, E::FileOpen, "a.plx", "Fall 2026", ""},
                    SCase{{"--season"}, 0, E::FileNew, "", "", "needs the name"},
                    SCase{{"--season="}, 0, E::FileNew, "", "", "needs the name"},
                    SCase{{"--season", "a", "--season", "b"}, 0, E::FileNew, "", "", "Only one season"},
                    SCase{{"-x"}, 0, E::FileNew, "", "", "Unknown option \"-x\""},
                    SCase{{"notes.txt"}, 0, E::FileNew, "", "", "\"notes.txt\" is not a match file (.plx) or packed"},
                    SCase{{".plx"}, 0, E::FileNew, "", "", "is not a match file"},
                    SCase{{"a.plx", "b.plx"}, 0, E::FileNew, "", "", "Only one match file"},
                    SCase{{"a.pbx", "b.plx"}, 0, E::FileNew, "", "", "Only one match file"}));

}  // namespace
