#pragma once
// A season's rules: named values in "Rules.ini" in the season's folder,
// section "Rules". A sport's rules class derives from CKorvexRules and reads
// its own keys with GetIntRule / GetBoolRule, which give the caller's default
// for a key the file does not hold (or holds in a form that is not a number).
// Booleans are written TRUE or FALSE and read as TRUE/FALSE in any case or as
// a number.
//
// Loading goes through the read cache of CKorvexIniFile: an unchanged file is
// not read again, so holders that each load the season's rules (every event of
// a match, the reports) cost one stat each. The setters write the file at once.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CKorvexIniFile;

class CKorvexRules {
public:
    static constexpr const char* kSection = "Rules";
    static constexpr const char* kFileName = "Rules.ini";

    CKorvexRules() = default;
    virtual ~CKorvexRules() = default;
    // Hands the rules' webcast options to the webcast client; a sport
    // overrides it. 1 when it did, 0 when there was nothing to tell.
    virtual int SetWebCastOptions() { return 0; }

    // Loads the rules of a rules file. A missing file gives the defaults and
    // 1; an unreadable one (or an empty path) leaves the collection empty and
    // not initialised and gives 0. A path written the Windows way, with '\'
    // before "Rules.ini", is taken with '/'. `flags` is not used.
    int LoadRulesCollection(const std::string& path, int flags);
    // Loads the rules file of a season (GetRulesFilePath).
    int LoadRules(const std::string& season);
    int IsInitialized() const { return m_initialized ? 1 : 0; }
    const std::string& GetPath() const { return m_path; }

    int GetIntRule(const std::string& key, int def) const;
    // 0 or 1, or `def` for a missing key.
    int GetBoolRule(const std::string& key, int def) const;
    // Write the value into the loaded file and keep it in memory; 0 when
    // nothing is loaded or the file could not be written (GetLastError).
    int SetIntRule(const std::string& key, int value);
    int SetBoolRule(const std::string& key, int value);
    // Writes several rules in one write of the file: all of them land, or
    // none does and the file stays as it was (GetLastError). Values are
    // rule texts as the setters write them (IntRuleText, BoolRuleText).
    int SetRules(const std::vector<std::pair<std::string, std::string>>& rules);
    static std::string IntRuleText(int value);
    static std::string BoolRuleText(int value);
    const std::string& GetLastError() const { return m_lastError; }

    // "<season folder>/Rules.ini"; empty for an invalid season name.
    static std::string GetRulesFilePath(const std::string& season);

private:
    int SetRule(const std::string& key, const std::string& value) { return SetRules({{key, value}}); }
    const std::string* Find(const std::string& key) const;

    std::string m_path;
    // By upper-case key; shared with every holder of the same file's rules
    // (a setter gives this holder a map of its own).
    std::shared_ptr<const std::map<std::string, std::string>> m_values =
        std::make_shared<const std::map<std::string, std::string>>();
    bool m_initialized = false;
    std::string m_lastError;
    // The file the values were read from, as the shared cache of files
    // holds it: the same object again means the file has not changed.
    std::shared_ptr<const CKorvexIniFile> m_source;
};

// The rules of the season that is open, reloaded when another season opens
// or its file changes. User-interface thread.
class GKorvexRulesClient {
public:
    static CKorvexRules& GetRules();
    // Called by the season database client when a season is opened (empty
    // when it is closed).
    static void SetOpenSeason(const std::string& season);
    static const std::string& GetOpenSeason();
};
