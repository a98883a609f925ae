/*
 * Holds named statistics with their values, looked up by key regardless of case. It also turns a
 * statistic into an SQL expression that sums its field, or each field of its formula. The column
 * assignment and AddStat both skip a key already present, so the first one wins.
 */
#include "Korvex/gui/KorvexStatRecord.h"

#include "Platform/Ascii.h"

namespace {

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

CKorvexStatRecord& CKorvexStatRecord::operator=(const CKorvexColumnArray& columns) {
    m_stats.clear();
    for (const SKorvexColumn& c : columns.GetColumns()) {
        // A column with neither a field nor a formula gives no statistic. A formula column without
        // a field is keyed by its header and gets aggregate 0.
        if (c.field.empty() && c.formula.empty()) continue;
        SKorvexStat stat;
        stat.key = c.field.empty() ? c.header : c.field;
        stat.formula = c.formula;
        stat.aggregate = c.formula.empty() ? 1 : 0;
        if (!Find(stat.key)) m_stats.push_back(stat);
    }
    return *this;
}

SKorvexStat* CKorvexStatRecord::Find(const std::string& key) {
    for (SKorvexStat& s : m_stats)
        if (EqualsNoCase(s.key, key)) return &s;
    return nullptr;
}

int CKorvexStatRecord::AddStat(const std::string& key, int aggregate, double start) {
    if (key.empty() || Find(key)) return 0;
    m_stats.push_back(SKorvexStat{key, aggregate, "", start});
    return 1;
}

double CKorvexStatRecord::GetStatValue(const std::string& key) const {
    for (const SKorvexStat& s : m_stats)
        if (EqualsNoCase(s.key, key)) return s.value;
    // An unknown key reads as 0, and SetStatValue ignores it.
    return 0;
}

void CKorvexStatRecord::SetStatValue(const std::string& key, double value) {
    if (SKorvexStat* s = Find(key)) s->value = value;
}

void CKorvexStatRecord::ResetValues() {
    for (SKorvexStat& s : m_stats) s.value = 0;
}

std::string CKorvexStatRecord::SqlExpression(const SKorvexStat& stat) {
    if (stat.formula.empty()) return "SUM(" + stat.key + ")";
    // A formula containing a parenthesis is passed on unchanged.
    if (stat.formula.find('(') != std::string::npos) return stat.formula;
    std::string out;
    const std::string& f = stat.formula;
    // Each name, which starts with a letter or underscore, is wrapped in SUM and everything else
    // is copied, so "GOALS/SHOTS*100" gives "SUM(GOALS)/SUM(SHOTS)*100".
    for (size_t i = 0; i < f.size();) {
        if (IsNameChar(f[i]) && !(f[i] >= '0' && f[i] <= '9')) {
            size_t end = i;
            while (end < f.size() && IsNameChar(f[end])) ++end;
            out += "SUM(" + f.substr(i, end - i) + ")";
            i = end;
        } else {
            out += f[i++];
        }
    }
    return out;
}
