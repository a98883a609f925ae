/*
 * Keeps one conference report's sub-report settings and moves them to and from the settings file.
 * Sub-reports are added first with AddSubReport. LoadSettings then fills each one from section
 * "Conference Report <id>" (plus an optional key), using keys built from the sub-report key and a
 * suffix such as " Rows". Values pass through ParseRows, ParseMinimum or Share on load, and
 * through matching clamps on set, so the held values stay in range. AddSettings writes the same
 * keys back. An index out of range reads as empty or 0 and ignores sets.
 */
#include "Korvex/core/report/KorvexPOConfMainReport.h"

#include <charconv>
#include <cmath>

#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Platform/KorvexIniFile.h"

namespace {

// Suffixes appended to a sub-report key, so key "K" gives "K Include", "K Rows" and so on.
// kMinPlayed is a whole key of its own, one per section.
const char kInclude[] = " Include";
const char kRows[] = " Rows";
const char kMinAvg[] = " Min Average";
const char kMinPercent[] = " Min Percent";
const char kMinPlayed[] = "Min Percent Played";

// A minimum for show: "" for none, else the number as it reads best, a
// fraction without its leading 0 as the reports write fractions (".25").
std::string MinimumText(double value) {
    // !(value > 0) catches NaN as well as 0 and negatives. 0.25 formats as "0.25" and shows ".25";
    // 3 shows "3".
    if (!(value > 0)) return std::string();
    const std::string text = FormatNumber(value);
    return text.compare(0, 2, "0.") == 0 ? text.substr(1) : text;
}

// A share of games and a minimum percentage are fractions; more than the
// whole asks for nothing anyone can meet, and counts as none.
double Share(double value) { return std::isfinite(value) && value > 0 && value <= 1 ? value : 0; }

}  // namespace

double CKorvexPOConfMainReport::ParseMinimum(const std::string& text) {
    const std::string t = Trim(text);
    double value = 0;
    // from_chars must consume the whole trimmed text. "2.5" gives 2.5, while "2.5x", "", "-1" and
    // "inf" all give 0.
    auto res = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size() || !std::isfinite(value) || value < 0)
        return 0;
    return value;
}

int CKorvexPOConfMainReport::ParseRows(const std::string& text, int fallback) {
    const std::string t = Trim(text);
    int value = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), value);
    // Text that is not a whole int (including an int overflow) or is over 1000 gives the fallback,
    // so "1500" and "abc" both do. "0" and "-3" give 1.
    if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size() || value > 1000) return fallback;
    return value < 1 ? 1 : value;
}

void CKorvexPOConfMainReport::AddSubReport(const std::string& key, int isPercent, const std::string& description) {
    SSub s;
    s.key = key;
    s.percent = isPercent ? 1 : 0;
    s.description = description;
    m_subs.push_back(std::move(s));
}

std::string CKorvexPOConfMainReport::Section(const std::string& reportKey) const {
    // Report 3 gives "Conference Report 3"; key "Women" makes it "Conference Report 3 Women".
    return Format("Conference Report %d", m_reportId) + (reportKey.empty() ? "" : " " + reportKey);
}

int CKorvexPOConfMainReport::LoadSettings(const std::string& reportKey) {
    // One reading of the settings file for all the keys.
    const auto file = CKorvexIniFile::LoadShared(CKvRegistry::GetSettingsFilePath());
    const std::string section = Section(reportKey);
    // Without a loaded file, every key reads its default, so each sub-report gets include 1,
    // kDefaultRows and no minimums.
    auto get = [&](const std::string& key, const char* def) {
        return file ? file->GetString(section, key, def) : std::string(def);
    };
    for (SSub& s : m_subs) {
        // Only the text "0" excludes a sub-report; any other value, including empty, keeps it
        // included.
        s.include = get(s.key + kInclude, "1") == "0" ? 0 : 1;
        s.rows = ParseRows(get(s.key + kRows, ""), kDefaultRows);
        s.minAvg = ParseMinimum(get(s.key + kMinAvg, ""));
        // A minimum percentage above 1 parses and is then dropped to 0 by Share.
        s.minPercent = Share(ParseMinimum(get(s.key + kMinPercent, "")));
    }
    m_minPercentPlayed = Share(ParseMinimum(get(kMinPlayed, "")));
    // Returns 1 even when no file could be read.
    return 1;
}

int CKorvexPOConfMainReport::SaveSettings(const std::string& reportKey) const {
    std::vector<CKvRegistry::SIniValue> values;
    AddSettings(values, reportKey);
    // The result is whatever SetIniValues returns for the whole batch.
    return CKvRegistry().SetIniValues(values);
}

void CKorvexPOConfMainReport::AddSettings(std::vector<CKvRegistry::SIniValue>& values,
                                          const std::string& reportKey) const {
    const std::string section = Section(reportKey);
    for (const SSub& s : m_subs) {
        values.push_back({section, s.key + kInclude, Format("%d", s.include)});
        values.push_back({section, s.key + kRows, Format("%d", s.rows)});
        // Doubles are written with FormatNumber, the same text ParseMinimum reads back.
        values.push_back({section, s.key + kMinAvg, FormatNumber(s.minAvg)});
        values.push_back({section, s.key + kMinPercent, FormatNumber(s.minPercent)});
    }
    values.push_back({section, kMinPlayed, FormatNumber(m_minPercentPlayed)});
}

const CKorvexPOConfMainReport::SSub* CKorvexPOConfMainReport::Sub(int i) const {
    // Out-of-range indices give null. The getters below then read 0 or "", and the setters do
    // nothing.
    return i >= 0 && i < GetNumSubReports() ? &m_subs[static_cast<size_t>(i)] : nullptr;
}

CKorvexPOConfMainReport::SSub* CKorvexPOConfMainReport::Sub(int i) {
    return i >= 0 && i < GetNumSubReports() ? &m_subs[static_cast<size_t>(i)] : nullptr;
}

std::string CKorvexPOConfMainReport::GetKey(int i) const { return Sub(i) ? Sub(i)->key : std::string(); }
std::string CKorvexPOConfMainReport::GetSubReportDescription(int i) const {
    return Sub(i) ? Sub(i)->description : std::string();
}
int CKorvexPOConfMainReport::IsPercentField(int i) const { return Sub(i) ? Sub(i)->percent : 0; }
int CKorvexPOConfMainReport::GetIncludeInOverallReport(int i) const { return Sub(i) ? Sub(i)->include : 0; }
int CKorvexPOConfMainReport::GetNumRecordsToShow(int i) const { return Sub(i) ? Sub(i)->rows : 0; }
double CKorvexPOConfMainReport::GetMinAvgValue(int i) const { return Sub(i) ? Sub(i)->minAvg : 0; }
double CKorvexPOConfMainReport::GetMinPercent(int i) const { return Sub(i) ? Sub(i)->minPercent : 0; }
std::string CKorvexPOConfMainReport::GetMinAvgValueAsString(int i) const { return MinimumText(GetMinAvgValue(i)); }
std::string CKorvexPOConfMainReport::GetMinPercentAsString(int i) const { return MinimumText(GetMinPercent(i)); }

void CKorvexPOConfMainReport::SetIncludeInOverallReport(int i, int include) {
    if (SSub* s = Sub(i)) s->include = include ? 1 : 0;
}
void CKorvexPOConfMainReport::SetNumRecordsToShow(int i, int rows) {
    // Same range as ParseRows: 1500 becomes kDefaultRows (10), and 0 becomes 1.
    if (SSub* s = Sub(i)) s->rows = rows > 1000 ? kDefaultRows : (rows < 1 ? 1 : rows);
}
void CKorvexPOConfMainReport::SetMinAvgValue(int i, double value) {
    // NaN, infinities, 0 and negatives all store 0 (none).
    if (SSub* s = Sub(i)) s->minAvg = std::isfinite(value) && value > 0 ? value : 0;
}
void CKorvexPOConfMainReport::SetMinPercent(int i, double value) {
    if (SSub* s = Sub(i)) s->minPercent = Share(value);
}
void CKorvexPOConfMainReport::SetMinPercentPlayed(double share) { m_minPercentPlayed = Share(share); }

const CKorvexPOColumnArray* CKorvexPOConfMainReport::GetPOColumnArray(int i) const {
    // The pointer is into m_subs, so growing the vector with AddSubReport may invalidate it.
    return Sub(i) ? &Sub(i)->columns : nullptr;
}
void CKorvexPOConfMainReport::SetPOColumnArray(int i, const CKorvexPOColumnArray& columns) {
    // The whole column list is replaced by the given one.
    if (SSub* s = Sub(i)) s->columns = columns;
}
