/*
 * Exports a match as competition text, written to a file or appended to m_strMemoryText, and turns
 * a match's competition text or packed file into Base64 upload text.
 */
#include "Volleyball/exchange/PlixImportExportFile.h"

#include <filesystem>
#include <fstream>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexBase64.h"
#include "Korvex/core/exchange/KorvexCompetitionText.h"
#include "Korvex/core/exchange/KorvexDBImportExportRecordset.h"
#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

CPlixImportExportFile::CPlixImportExportFile() = default;

CPlixImportExportFile::~CPlixImportExportFile() = default;

int CPlixImportExportFile::ExportKorvexCompetitionFile(const std::string& path, TCompID match, int toFile) {
    // The core's opening part must succeed first; otherwise nothing of this driver's sections is
    // added.
    if (!CKorvexImportExportFile::ExportKorvexCompetitionFile(path, match, toFile)) return 0;
    const unsigned long id = match.GetValue();
    std::string text;
    // The sections are appended in this order, and the first one that fails stops the rest.
    if (!AppendTableSection(text, TCompID::GetDBTable(), TCompID::GetDBField(), id) ||
        !AppendTableSection(text, "PERIODS", TCompID::GetDBField(), id) ||
        !AppendTableSection(text, "PERIODTOTALS", TCompID::GetDBField(), id) ||
        !AppendTableSection(text, "SEASON", TCompID::GetDBField(), id)) {
        m_OutputFile.Abandon();
        return 0;
    }
    EmitExportText(text, toFile);
    // For a file, the result is whether it closes; in memory, the text already sits in
    // m_strMemoryText.
    return toFile ? CloseOutputFile() : 1;
}

std::string CPlixImportExportFile::GetCompetitionFileBase64(TCompID match) {
    if (!match.IsValid()) return std::string();
    // Only this export's text is encoded, whatever the driver held before,
    // and the driver holds no more afterwards.
    const size_t before = m_strMemoryText.size();
    // The packed export with toFile 0 leaves its bytes in m_pPackedBuffer and also appends its
    // text part to m_strMemoryText, so that text is cut back.
    if (match.GetEntryMode() >= 2) {
        const int packed = ExportKorvexPackedCompetitionFile(std::string(), match, 0);
        m_strMemoryText.resize(before);
        if (!packed || !m_pPackedBuffer) return std::string();
        std::string text = CKorvexBase64::Encode(m_pPackedBuffer.get(), static_cast<size_t>(m_nPackedLength));
        m_pPackedBuffer.reset();
        m_nPackedLength = 0;
        return text;
    }
    if (!ExportKorvexCompetitionFile(std::string(), match, 0)) {
        m_strMemoryText.resize(before);
        return std::string();
    }
    // For example, with 40 bytes held before and 200 appended, only those 200 are encoded, and the
    // text is cut back to 40.
    std::string text = m_strMemoryText.substr(before);
    m_strMemoryText.resize(before);
    return CKorvexBase64::Encode(text);
}
