#include "Korvex/core/db/KorvexSeasonUpgradeCopy.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string_view>

#include <sqlite3.h>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Platform/AtomicFile.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

namespace {

namespace fs = std::filesystem;

// The first name of the copy that nothing holds yet: "<path>.v<version>",
// then "<path>.v<version>.2" and on.
std::string FreeCopyPath(const std::string& path, int version) {
    const std::string first = path + Format(".v%d", version);
    std::string copy = first;
    for (int n = 2; n < 1000; ++n) {
        // A name that cannot be looked at is tried all the same: the write
        // then says why it fails.
        std::error_code ec;
        const fs::file_type type = fs::symlink_status(copy, ec).type();
        if (type == fs::file_type::not_found || type == fs::file_type::none) break;
        copy = first + Format(".%d", n);
    }
    return copy;
}

// Ends the read transaction it began, however the copy ends.
struct SReadTransaction {
    sqlite3* db;
    ~SReadTransaction() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
};

}  // namespace

CKorvexSeasonUpgradeCopy::CKorvexSeasonUpgradeCopy(CKorvexDatabase& db) : m_path(db.GetPath()) {
    const int version = SeasonSchemaVersion(db);
    // A new file has nothing to keep; a file of this version (or a newer
    // one, which the upgrade refuses) is not upgraded.
    if (version <= 0 || version >= kSeasonSchemaVersion) return;
    const auto refuse = [&](const std::string& why) {
        throw CKorvexSqlError(
            Format("The season file %s is of an earlier version of the program (season tables version %d). "
                   "Opening it would bring it to version %d, after which that earlier version could no longer "
                   "open it, so a copy of it as it is is kept first; the copy could not be written (%s). Nothing "
                   "was changed: make room beside the file, or let its folder be written, and open it again.",
                   m_path.c_str(), version, kSeasonSchemaVersion, why.c_str()),
            "", SQLITE_CANTOPEN);
    };
    // The season as one moment of it holds it, whatever another program
    // writes meanwhile: the pages of the file with what its write-ahead log
    // adds. With nothing in the log (the earlier program closed it) they
    // are the file's bytes as they are.
    if (sqlite3_exec(db.Handle(), "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) != SQLITE_OK)
        refuse(sqlite3_errmsg(db.Handle()));
    SReadTransaction reading{db.Handle()};
    sqlite3_int64 size = 0;
    const std::unique_ptr<unsigned char, decltype(&sqlite3_free)> bytes(
        sqlite3_serialize(db.Handle(), "main", &size, 0), &sqlite3_free);
    if (!bytes) refuse(std::string("the season could not be read: ") + sqlite3_errmsg(db.Handle()));
    struct stat st {};
    const unsigned mode = ::stat(m_path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0644;
    const std::string copy = FreeCopyPath(m_path, version);
    std::string error;
    if (!WriteFileAtomic(copy, std::string_view(reinterpret_cast<const char*>(bytes.get()), static_cast<size_t>(size)),
                         &error, mode))
        refuse(error);
    m_copy = copy;
    m_version = version;
}

CKorvexSeasonUpgradeCopy::~CKorvexSeasonUpgradeCopy() {
    if (m_landed || m_copy.empty()) return;
    std::error_code ec;
    fs::remove(m_copy, ec);
}

void CKorvexSeasonUpgradeCopy::Landed() {
    if (m_copy.empty() || m_landed) return;
    m_landed = true;
    GetUIService().MessageBox(
        Format("The season file %s was made by an earlier version of the program (season tables version %d) and "
               "has been brought to version %d, which that earlier version cannot open. A copy of the file as it "
               "was is kept as %s: put it in place of %s to open the season with the earlier version again "
               "(without what is entered from now on).",
               m_path.c_str(), m_version, kSeasonSchemaVersion, m_copy.c_str(), fs::path(m_path).filename().c_str()),
        "", MB_OK | MB_ICONINFORMATION);
}
