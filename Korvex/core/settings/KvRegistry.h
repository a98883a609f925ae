#pragma once
// The program's settings: application options, report options and the
// sections a program adds of its own ("Preferences" and the like), kept in
// "Settings.ini" in the user's settings folder
// (GKorvexNameGenerator::GetConfigRoot) through CKorvexIniFile.
//
// A settings object holds nothing of its own worth keeping; build one on the
// stack for each read or write. Getters return 1 when the value was found and
// 0 when not. The plain getters leave their out value as the caller preset
// it; the report-option getters set a defined empty value instead, because
// their callers often do not test the result. Setters return 0 when the file
// could not be written and tell the user why.
//
// There is no system registry here. The switch m_bGetFromRegistry and the
// registry forms stay so that a program moving its old settings across can
// call them: registry reads find nothing, registry writes go to the file.
//
// User-interface thread; the file itself may be read from any thread.

#include <map>
#include <string>
#include <vector>

class CKvRegistry {
public:
    // The hives a registry key object may name.
    enum ERoot { HKEY_CURRENT_USER = 1, HKEY_LOCAL_MACHINE = 2 };

    // A key of the registry. None exists on this system, so a key object
    // never opens and registry reads through it find nothing.
    class CRegKey {
    public:
        CRegKey(ERoot root, std::string path) : m_root(root), m_path(std::move(path)) {}
        int IsOpen() const { return 0; }
        void Close() {}
        ERoot GetRoot() const { return m_root; }
        const std::string& GetPath() const { return m_path; }

    private:
        ERoot m_root;
        std::string m_path;
    };

    // Set while old registry settings are being read for moving them across.
    static int m_bGetFromRegistry;

    CKvRegistry() = default;
    virtual ~CKvRegistry() = default;
    // Moves old settings into the settings file; a program overrides it. The
    // core has none of its own to move.
    virtual int MigrateSettings() { return 1; }

    // The settings file (or `file`: a file name taken in the settings folder,
    // or a full path).
    static std::string GetSettingsFilePath(const std::string& file = "");
    // The company name the old registry settings were kept under.
    static std::string GetRegistryCompany() { return "Korvex"; }

    // Generic forms.
    int GetIniString(const std::string& section, const std::string& key, std::string& value,
                     const std::string& file = "") const;
    // A whole number in the range of int; other text reads as not found.
    int GetIniInt(const std::string& section, const std::string& key, int* value, const std::string& file = "") const;
    // TRUE/FALSE or a number; the out value becomes 0 or 1.
    int GetIniBool(const std::string& section, const std::string& key, int* value, const std::string& file = "") const;
    int SetIniString(const std::string& section, const std::string& key, const std::string& value,
                     const std::string& file = "") const;
    int SetIniInt(const std::string& section, const std::string& key, int value, const std::string& file = "") const;
    // A value of a section, for writing several at once.
    struct SIniValue {
        std::string section, key, value;
    };
    // Writes them all in one change of the file: every one is saved, or none
    // (and the user is told why once).
    int SetIniValues(const std::vector<SIniValue>& values, const std::string& file = "") const;
    // Makes the section hold exactly these keys and values, in this order, in
    // one change of the file, told as SetIniValues tells; a section that holds
    // them already is not written.
    int SetIniSection(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values,
                      const std::string& file = "") const;
    // Stored as 1 or 0.
    int SetIniBool(const std::string& section, const std::string& key, int value, const std::string& file = "") const;
    // With the caller's default when the key is missing (or, for GetInt, not a
    // whole number).
    std::string GetString(const std::string& section, const std::string& key, const std::string& def,
                          const std::string& file = "") const;
    int GetInt(const std::string& section, const std::string& key, int def, const std::string& file = "") const;

    // Registry forms: reads find nothing; writes go to the settings file.
    int GetRegistryBool(const CRegKey& key, const std::string& name, int* value) const;
    int SetRegistryBool(const std::string& section, const std::string& name, const int* value) const;

    // Report collections of the conference reports handed over by a program
    // while it moves its old settings (report type and its category keys).
    void SetPoCollectionsReportTypes(const std::vector<std::string>& keys, int reportType);
    // Moves the handed-over collections' registry settings into the file.
    // With no registry there is nothing to move; the hand-over is cleared.
    int MovetoIniPoCollectionsReportTypes();
    const std::map<int, std::vector<std::string>>& GetPoCollectionsReportTypes() const { return m_poCollections; }

    // Application options.
    int GetAutoStartInterface(int* value) const;
    int SetAutoStartInterface(int value) const;
    int GetShowdlgbarTwitter(int* value) const;
    int SetShowdlgbarTwitter(int value) const;
    int GetOutputSeasonXml(int* value) const;
    int SetOutputSeasonXml(int value) const;
    int GetAllowRemoteStatsEntry(int* value) const;
    int SetAllowRemoteStatsEntry(int value) const;
    int GetShowBothTeams(int* value) const;
    int SetShowBothTeams(int value) const;
    // Match totals (1) or game totals (0) in the in-game statistics lists.
    int GetShowCompTotals(int* value) const;
    int SetShowCompTotals(int value) const;
    // The same setting as a value for SetIniValues, to be saved with others
    // in one change of the file.
    static SIniValue ShowCompTotalsValue(int value);

    // Report options. `reportKey` keeps the options of one report apart;
    // the program passes an empty key for the shared ones.
    int PoGetSelSeason(std::string& season, const std::string& reportKey = "") const;
    int PoSetSelSeason(const std::string& season, const std::string& reportKey = "") const;
    int PoGetSelComp(unsigned long* compId, const std::string& reportKey = "") const;
    int PoSetSelComp(unsigned long compId, const std::string& reportKey = "") const;
    int PoGetSelCompIdArray(std::vector<unsigned long>& compIds, const std::string& reportKey = "") const;
    int PoSetSelCompIdArray(const std::vector<unsigned long>& compIds, const std::string& reportKey = "") const;
    // The game filter of the match reports: " " or empty for all games, else
    // "PERIODNUM in (1,3)". Reports put it into their SQL, so a stored text of
    // any other form reads as empty (all games) and gives 0.
    int PoGetPeriodSelect(std::string& filter, const std::string& reportKey = "") const;
    int PoSetPeriodSelect(const std::string& filter, const std::string& reportKey = "") const;
    int PoGetShowReportName(int* value, const std::string& reportKey = "") const;
    int PoSetShowReportName(int value, const std::string& reportKey = "") const;
    int PoGetCombinedFileOption(int* value, const std::string& reportKey = "") const;
    int PoSetCombinedFileOption(int value, const std::string& reportKey = "") const;
    int PoGetCombinedPageBreakOption(int* value, const std::string& reportKey = "") const;
    int PoSetCombinedPageBreakOption(int value, const std::string& reportKey = "") const;
    // The report ids last chosen for in-game printing, as a comma list.
    int GetInGamePrintOutsSelections(std::string& ids, const std::string& reportKey = "") const;
    int SetInGamePrintOutsSelections(const std::string& ids, const std::string& reportKey = "") const;
    // The teams and the player chosen in the print-outs dialog.
    int PoGetSelTeamIdArray(std::vector<unsigned long>& teamIds, const std::string& reportKey = "") const;
    int PoSetSelTeamIdArray(const std::vector<unsigned long>& teamIds, const std::string& reportKey = "") const;
    int PoGetSelPlayer(unsigned long* playerId, const std::string& reportKey = "") const;
    int PoSetSelPlayer(unsigned long playerId, const std::string& reportKey = "") const;
    int PoGetSelConf(unsigned long* conferenceId, const std::string& reportKey = "") const;
    int PoSetSelConf(unsigned long conferenceId, const std::string& reportKey = "") const;
    // The print-outs dialog's whole selection (the season, its matches and
    // teams, the player, the conference) in one change of the file, as the
    // five calls above would store it one durable rewrite each.
    int PoSetSelection(const std::string& season, const std::vector<unsigned long>& compIds,
                       const std::vector<unsigned long>& teamIds, unsigned long playerId, unsigned long conferenceId,
                       const std::string& reportKey = "") const;
    int PoGetConfSortByTotal(unsigned long* value, const std::string& reportKey = "") const;
    int PoSetConfSortByTotal(unsigned long value, const std::string& reportKey = "") const;

    // Whether a text is a game filter PoGetPeriodSelect passes on.
    static bool IsValidPeriodFilter(const std::string& filter);

private:
    // Writes one value and reports a failure to the user.
    int Write(const std::string& section, const std::string& key, const std::string& value,
              const std::string& file) const;
    int GetUnsigned(const std::string& section, const std::string& key, unsigned long* value) const;
    // A comma list of ids (only numbers are taken).
    int GetIdList(const std::string& section, const std::string& key, std::vector<unsigned long>& ids) const;
    int SetIdList(const std::string& section, const std::string& key, const std::vector<unsigned long>& ids) const;

    std::map<int, std::vector<std::string>> m_poCollections;
};
