#pragma once
// Where the program's files live, and the sport's names set at start-up.
//
// Data root: $PLIX_DATA_DIR, else $XDG_DATA_HOME/plix, else
// ~/.local/share/plix. Settings: $PLIX_CONFIG_DIR, else
// $XDG_CONFIG_HOME/plix, else ~/.config/plix. Tests point both variables at
// temporary folders (or call SetDataRoot / SetConfigRoot).

#include <string>
#include <vector>

class GKorvexNameGenerator {
public:
    static std::string GetDataRoot();
    static std::string GetConfigRoot();
    // Overrides for tests and tools; an empty text returns to the environment.
    static void SetDataRoot(const std::string& path);
    static void SetConfigRoot(const std::string& path);

    // A season name is one folder name: not empty, no '/', '\\' or NUL, not
    // "." or "..". Paths of an invalid season are empty.
    static bool IsValidSeasonName(const std::string& season);

    // The season's folder (holds "Rules.ini", the database and match files).
    static std::string GetSeasonPath(const std::string& season);
    // The season database file.
    static std::string GetSeasonDBPath(const std::string& season);
    // The season's settings file (its "TWITTER" section and the like).
    static std::string GetConfigIniSeasonPath(const std::string& season);
    // The play-by-play file of a match of the season.
    static std::string GetPbpFilePath(const std::string& season, unsigned long compId);
    // The folder of data shared by all seasons.
    static std::string GetCommonKorvexAppPath();
    // The folder the reports are written to.
    static std::string GetReportPath(const std::string& season);
    // The names of all seasons with a database, sorted.
    static std::vector<std::string> GetSeasonNames();

    // Names set at start-up.
    static void SetSportCode(const std::string& code) { Names().sportCode = code; }
    static const std::string& GetSportCode() { return Names().sportCode; }
    static void SetAbbreviation(const std::string& abbrev) { Names().abbreviation = abbrev; }
    static const std::string& GetAbbreviation() { return Names().abbreviation; }
    static void SetInterfaceProgram(const std::string& program) { Names().interfaceProgram = program; }
    static const std::string& GetInterfaceProgram() { return Names().interfaceProgram; }
    static void SetRuleStrings(const std::vector<std::string>& keys) { Names().ruleKeys = keys; }
    static const std::vector<std::string>& GetRuleStrings() { return Names().ruleKeys; }
    static void SetIsWhiteBranding(bool on) { Names().whiteBranding = on; }
    static bool GetIsWhiteBranding() { return Names().whiteBranding; }

private:
    struct SNames {
        std::string sportCode = "VB";
        std::string abbreviation = "Plix";
        std::string interfaceProgram;
        std::vector<std::string> ruleKeys;
        bool whiteBranding = false;
    };
    static SNames& Names();
};
