#pragma once
// The copy a season file leaves behind when this program upgrades it.
//
// Opening a season file of an earlier version brings its tables to this
// version (UpgradeSeasonSchema), after which the earlier program refuses
// the file as made by a newer version. So before the upgrade the file is
// copied as it is, beside it and named after its version
// ("season.sqlite.v3" for a version-3 file): put back in place of
// season.sqlite, it opens in the earlier program as it did before. Once
// upgraded, the file is of this version and is never copied again.

#include <string>

class CKorvexDatabase;

class CKorvexSeasonUpgradeCopy {
public:
    // Keeps the copy when the open file `db` is of an earlier version than
    // this program's (a new, empty file has nothing to keep). A file already
    // at the copy's name is never written over: the copy takes the next free
    // name ("season.sqlite.v3.2"). Throws CKorvexSqlError, whose text names
    // the file and says that nothing changed, when the copy cannot be made:
    // the file must then not be upgraded.
    explicit CKorvexSeasonUpgradeCopy(CKorvexDatabase& db);
    // Removes the copy unless the upgrade landed (the file is then as it
    // was, and needs none).
    ~CKorvexSeasonUpgradeCopy();
    CKorvexSeasonUpgradeCopy(const CKorvexSeasonUpgradeCopy&) = delete;
    CKorvexSeasonUpgradeCopy& operator=(const CKorvexSeasonUpgradeCopy&) = delete;

    // The upgrade landed: the copy stays, and the user is told, through the
    // UI service, where it is and why.
    void Landed();
    // Where the copy is; "" when none was kept.
    const std::string& CopyPath() const { return m_copy; }

private:
    std::string m_path;  // the season file
    std::string m_copy;
    int m_version = 0;  // the file's version before the upgrade
    bool m_landed = false;
};
