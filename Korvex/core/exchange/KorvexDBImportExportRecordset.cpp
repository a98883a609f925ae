/*
 * Record sets for exports. The generic set is bound to the named season, or to the season open
 * when it is built, under the common application path, and runs any SELECT. The table set first
 * checks the table and key against the season schema. It then builds "SELECT * FROM table WHERE
 * [key] = id" from the schema's spelling of the table, with the id written as an unsigned decimal.
 */
#include "Korvex/core/exchange/KorvexDBImportExportRecordset.h"

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"

CKorvexDBGenericRecordset::CKorvexDBGenericRecordset(const std::string& season)
    : m_rs(season.empty() ? GKorvexSeasonDBClient::GetOpenSeasonName() : season,
           GKorvexNameGenerator::GetCommonKorvexAppPath()) {}

int CKorvexDBGenericRecordset::Open(const std::string& jetSql) { return m_rs.Open(jetSql); }

// An unknown table or key is reported through ReportError, closes whatever was open and gives 0
// without touching m_table.
int CKorvexDBImportExportRecordset::OpenTable(const std::string& table, const std::string& key, unsigned long id) {
    const SKorvexTableDef* def = FindSeasonTable(table);
    if (!def || !FindSeasonColumn(def->name, key)) {
        GKorvexSeasonDBClient::ReportError(CKorvexSqlError("Unknown table or key for an export: " + table, ""));
        Close();
        return 0;
    }
    m_table = def->name;
    // The key reaches the SQL as the caller spelled it, inside brackets, once FindSeasonColumn has
    // accepted it.
    return Open(Format("SELECT * FROM %s WHERE [%s] = %lu", def->name.c_str(), key.c_str(), id));
}
