#pragma once
// The program's files as the screens need them: the rules file of every
// season, and whether a file can be written.

#include <string>
#include <vector>

// One rules file offered for editing: the season it belongs to (its display
// name) and the file's path.
class CKorvexRulesFileStruc {
public:
    CKorvexRulesFileStruc(std::string displayName, std::string pathAndFile)
        : m_displayName(std::move(displayName)), m_pathAndFile(std::move(pathAndFile)) {}
    const std::string& GetDisplayName() const { return m_displayName; }
    const std::string& GetPathAndFile() const { return m_pathAndFile; }

private:
    std::string m_displayName;
    std::string m_pathAndFile;
};

class CKorvexFileManager {
public:
    virtual ~CKorvexFileManager() = default;

    // Empties entries and adds one per season with a database, in name
    // order: the season's name and its "Rules.ini" (which need not exist
    // yet). `flags` is not used. The number of entries.
    static int FindRulesFiles(std::vector<CKorvexRulesFileStruc>& entries, int flags);
    // 1 when the file cannot be written: it exists and nobody may write it
    // (the settings files leave such a file alone), or this user may not, or
    // it does not exist and its folder cannot take it.
    static int IsFileReadOnly(const std::string& path);
};
