#pragma once
// The statistics one row of an in-game list holds: each statistic by its
// key (a SEASON column or a formula's key), how it is read (summed, or a
// formula) and its last value. A statistic is kept once under its key.

#include <string>
#include <vector>

#include "Korvex/core/shell/KorvexColumnArray.h"

struct SKorvexStat {
    std::string key;
    int aggregate = 0;    // 1 summed column; 0 with a formula
    std::string formula;  // empty for a column
    double value = 0;
};

class CKorvexStatRecord {
public:
    // Takes the statistics of the columns (replacing the ones held).
    CKorvexStatRecord& operator=(const CKorvexColumnArray& columns);
    // Adds a summed statistic with its starting value; a key already held
    // stays as it is. 1 when added.
    int AddStat(const std::string& key, int aggregate, double start = 0);
    // The value of a statistic; 0 for a key not held.
    double GetStatValue(const std::string& key) const;
    void SetStatValue(const std::string& key, double value);
    void ResetValues();
    const std::vector<SKorvexStat>& GetStats() const { return m_stats; }

    // The statistic's expression over one group of SEASON rows: a summed
    // column, a formula as written when it aggregates itself, else the
    // formula with each column name summed ("BA + BS" -> "SUM(BA) + SUM(BS)").
    static std::string SqlExpression(const SKorvexStat& stat);

private:
    SKorvexStat* Find(const std::string& key);
    std::vector<SKorvexStat> m_stats;
};
