#pragma once
// The settings of a conference report and its sub-reports (one per
// statistic): whether each is printed in the overall report, how many rows
// it shows, its minimums, and the share of its team's games a player must
// have played. All are numbers; they are kept in the settings file
// ("Conference Report <id>"), where a value that is not a number counts as
// none (0), so only numbers ever reach a report's SQL.

#include <string>
#include <vector>

#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Korvex/core/settings/KvRegistry.h"

class CKorvexPOConfMainReport {
public:
    explicit CKorvexPOConfMainReport(int reportId = 0) : m_reportId(reportId) {}

    int GetReportId() const { return m_reportId; }
    void AddSubReport(const std::string& key, int isPercent, const std::string& description);

    // Reads every sub-report's settings (defaults when missing). 1.
    int LoadSettings(const std::string& reportKey = "");
    // Writes them, in one change of the settings file. 1 on success (a
    // failure is shown).
    int SaveSettings(const std::string& reportKey = "") const;
    // The values SaveSettings writes, added to `values`: the settings of
    // several reports can then be written at once.
    void AddSettings(std::vector<CKvRegistry::SIniValue>& values, const std::string& reportKey = "") const;

    int GetNumSubReports() const { return static_cast<int>(m_subs.size()); }
    std::string GetKey(int i) const;
    std::string GetSubReportDescription(int i) const;
    int IsPercentField(int i) const;
    int GetIncludeInOverallReport(int i) const;
    int GetNumRecordsToShow(int i) const;
    double GetMinAvgValue(int i) const;
    // A fraction (".250"); above 1 counts as none.
    double GetMinPercent(int i) const;
    std::string GetMinAvgValueAsString(int i) const;
    std::string GetMinPercentAsString(int i) const;
    // The share of its team's games (0 to 1) a player must have played; 0
    // for none (a share above 1 counts as none).
    double GetMinPercentPlayed() const { return m_minPercentPlayed; }

    void SetIncludeInOverallReport(int i, int include);
    void SetNumRecordsToShow(int i, int rows);
    void SetMinAvgValue(int i, double value);
    void SetMinPercent(int i, double value);
    void SetMinPercentPlayed(double share);

    const CKorvexPOColumnArray* GetPOColumnArray(int i) const;
    void SetPOColumnArray(int i, const CKorvexPOColumnArray& columns);

    // A minimum as the user typed it: a number of at least 0; anything else
    // (text, a negative or endless number) counts as none, 0.
    static double ParseMinimum(const std::string& text);
    // A number of rows: 1 to 1000, a whole number below 1 counting as 1 (a
    // list still shows its first row and the rows tied with it); anything
    // else gives the default.
    static int ParseRows(const std::string& text, int fallback);

    static constexpr int kDefaultRows = 10;

private:
    struct SSub {
        std::string key;
        int percent = 0;
        std::string description;
        int include = 1;
        int rows = kDefaultRows;
        double minAvg = 0;
        double minPercent = 0;
        CKorvexPOColumnArray columns;
    };
    const SSub* Sub(int i) const;
    SSub* Sub(int i);
    std::string Section(const std::string& reportKey) const;

    int m_reportId;
    std::vector<SSub> m_subs;
    double m_minPercentPlayed = 0;
};
