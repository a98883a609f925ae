// The core's parts of the season exports: MaxPreps, season to date (text
// and XML) and the career file.

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexCompetitionText.h"
#include "Korvex/core/exchange/KorvexImportExportFile.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

namespace {

void ShowError(const std::string& text) { GetUIService().MessageBox(text, "", MB_OK | MB_ICONERROR); }

// A result column's heading: the field's name without its table.
std::string FieldHeading(const std::string& field) {
    const std::string t = Trim(field);
    const size_t dot = t.rfind('.');
    return dot == std::string::npos ? t : t.substr(dot + 1);
}

}  // namespace

std::string CKorvexImportExportFile::BuildExportTableHeader(const CKorvexRecordSet& rs,
                                                            const std::string& table) const {
    std::vector<std::string> columns;
    for (int c = 0; c < rs.GetColumnCount(); ++c)
        columns.push_back(c < rs.GetFieldCount() ? FieldHeading(rs.GetFieldName(c)) : rs.GetColumnName(c));
    return KorvexTextHeading(table, columns) + "\r\n";
}

std::string CKorvexImportExportFile::BuildExportRecordsetData(CKorvexRecordSet& rs) const {
    std::string out;
    const int columns = rs.GetColumnCount();
    for (; !rs.IsEOF(); rs.MoveNext()) {
        out += '[';
        for (int c = 0; c < columns; ++c) {
            if (c) out += '\t';
            KorvexAppendValue(out, rs.GetColumnValue(c));
        }
        out += "]\r\n";
    }
    return out;
}

int CKorvexImportExportFile::ExportMaxPrepsCompetitionFile(const std::string& path, TCompID match, TTmID team) {
    // The match first: BeginExport names one that is not in the season.
    if (!BeginExport(path, match, 0)) return 0;
    const int plays = team.IsValid() ? KorvexGuard([&] {
        CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
        if (!db) throw CKorvexSqlError(kKorvexNoSeasonOpen, "");
        CKorvexStatement st(*db, "SELECT 1 FROM COMPETITIONS WHERE COMPID = ? AND (V_TMID = ? OR H_TMID = ?)");
        st.Bind(1, static_cast<int64_t>(match.GetValue()));
        st.Bind(2, static_cast<int64_t>(team.GetValue()));
        st.Bind(3, static_cast<int64_t>(team.GetValue()));
        return st.Step() ? 1 : 0;
    })
                                     : 0;
    if (plays != 1) {
        ShowError(Format("The team %lu did not play the match %lu.", team.GetValue(), match.GetValue()));
        return 0;
    }
    return BeginExport(path, match, 1);
}
