// The core's career export: which seasons, the rows the driver gives for
// each, the career totals and the career XML.

#include <algorithm>
#include <cctype>
#include <ctime>
#include <set>

#include "Korvex/core/db/JetSql.h"
#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexImportExportFile.h"
#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Ascii.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

namespace {

// A team's identity across seasons, compared by SameTeam instead of by TMID.
struct STeamKey {
    std::string code, location, nickname;
};

// The codes decide only when both are non-blank after trimming, case ignored, so "ABC" and "abc "
// match even with different names; if either code is blank, both location and nickname must match.
bool SameTeam(const STeamKey& a, const STeamKey& b) {
    if (!Trim(a.code).empty() && !Trim(b.code).empty()) return EqualsNoCase(Trim(a.code), Trim(b.code));
    return EqualsNoCase(Trim(a.location), Trim(b.location)) && EqualsNoCase(Trim(a.nickname), Trim(b.nickname));
}

// A recursive reader of "@heading", numbers, + - * / and parentheses.
class CFormula {
public:
    // Holds references to the text and the row, so an instance must not outlive either. Sum
    // handles + and -, Product handles * and /, and Factor handles the rest, which gives * and /
    // the tighter binding: "1+2*3" is 7.
    CFormula(const std::string& text, const CKorvexImportExportFile::CareerRow& row) : m_t(text), m_row(row) {}
    // The result counts only if nothing failed and the whole text was read. For "2 3", Sum stops
    // at '3', so the position is not at the end and the result is 0.
    double Run() {
        const double v = Sum();
        Blanks();
        return m_ok && m_p == m_t.size() ? v : 0.0;
    }

private:
    void Blanks() {
        while (m_p < m_t.size() && m_t[m_p] == ' ') ++m_p;
    }
    double Sum() {
        double v = Product();
        // The loop folds to the left, so "10-4-3" is (10-4)-3 = 3.
        for (Blanks(); m_p < m_t.size() && (m_t[m_p] == '+' || m_t[m_p] == '-'); Blanks()) {
            const char op = m_t[m_p++];
            const double r = Product();
            v = op == '+' ? v + r : v - r;
        }
        return v;
    }
    double Product() {
        double v = Factor();
        for (Blanks(); m_p < m_t.size() && (m_t[m_p] == '*' || m_t[m_p] == '/'); Blanks()) {
            const char op = m_t[m_p++];
            const double r = Factor();
            // Division by zero gives 0 instead of an infinity.
            v = op == '*' ? v * r : (r == 0.0 ? 0.0 : v / r);
        }
        return v;
    }
    double Factor() {
        Blanks();
        // Reached when an operand is missing, as in "1+" or "".
        if (m_p >= m_t.size()) return Fail();
        if (m_t[m_p] == '(') {
            ++m_p;
            const double v = Sum();
            Blanks();
            if (m_p >= m_t.size() || m_t[m_p] != ')') return Fail();
            ++m_p;
            return v;
        }
        // A unary minus recurses, so "--2" is 2 and "-(1+1)" is -2.
        if (m_t[m_p] == '-') {
            ++m_p;
            return -Factor();
        }
        // The name runs over letters, digits, '.' and '_', so it may carry a group prefix. The
        // first cell whose header equals it gives the value. A name that matches no header fails
        // the whole formula.
        if (m_t[m_p] == '@') {
            size_t e = ++m_p;
            while (e < m_t.size() && (IsAsciiAlnum(m_t[e]) || m_t[e] == '.' || m_t[e] == '_')) ++e;
            const std::string name = m_t.substr(m_p, e - m_p);
            m_p = e;
            for (const auto& c : m_row)
                if (c.header == name) return ParseLeadingDouble(c.value);
            return Fail();
        }
        // Only digits and dots are read, with no sign or exponent; a negative literal comes from
        // the unary minus above.
        size_t e = m_p;
        while (e < m_t.size() && (IsAsciiDigit(m_t[e]) || m_t[e] == '.')) ++e;
        if (e == m_p) return Fail();
        const double v = ParseLeadingDouble(std::string_view(m_t).substr(m_p, e - m_p));
        m_p = e;
        return v;
    }
    double Fail() {
        m_ok = false;
        return 0.0;
    }

    const std::string& m_t;
    const CKorvexImportExportFile::CareerRow& m_row;
    // The read position in m_t, shared by every level of the recursion.
    size_t m_p = 0;
    // Cleared by Fail and never set again, so one error makes Run return 0.
    bool m_ok = true;
};

// A negative decimals count is treated as 0, so -1 prints with "%.0f".
std::string FormatNumber(double v, int decimals) {
    // A half rounded up, as the reports print the same figure.
    return Format("%.*f", decimals > 0 ? decimals : 0, RoundedAsWritten(v, decimals > 0 ? decimals : 0));
}

// The attribute name of a heading: what follows its group prefix.
std::string AttributeName(const std::string& header) {
    // Only the first dot splits: "rush.yds" gives "yds", "a.b.c" gives "b.c", and a heading with
    // no dot is kept whole.
    const size_t dot = header.find('.');
    return dot == std::string::npos ? header : header.substr(dot + 1);
}

}  // namespace

// A parse error or an unknown heading gives 0, the same as a formula that really evaluates to 0.
double CKorvexImportExportFile::EvaluateCareerFormula(const std::string& formula, const CareerRow& row) {
    return CFormula(formula, row).Run();
}

int CKorvexImportExportFile::ExportCareerXml(const SKorvexCareerSeason&, int, int, const std::string&, int) {
    return 1;
}

// First phase of the career export. It clears the collected state, finds the team in its own
// season, lists every season that has a matching team, and then reads each season's rows.
// ExportKorvexTeamCareerFile2 relies on m_careerSeasons and the rows gathered here.
int CKorvexImportExportFile::ExportKorvexTeamCareerFile(const std::string& season, TTmID team) {
    // Without these clears, a second export would append to the seasons, players and team rows of
    // the previous one.
    m_careerSeasons.clear();
    m_careerOrder.clear();
    m_careerPlayers.clear();
    m_careerTeam.clear();
    // The team as its own season knows it.
    STeamKey key;
    const std::string ownPath = GKorvexNameGenerator::GetSeasonDBPath(season);
    auto readTeams = [](const std::string& path, std::vector<std::pair<unsigned long, STeamKey>>& teams) {
        CKorvexDatabase db;
        db.Open(path, false, true);
        // Rows come in TMID order, so the lowest matching TMID comes first when a season is
        // scanned below.
        CKorvexStatement st(db, "SELECT TMID, TEAMCODE, LOCATION, NICKNAME FROM TEAMS ORDER BY TMID");
        while (st.Step())
            teams.push_back(
                {static_cast<unsigned long>(st.ColumnInt(0)), {st.ColumnText(1), st.ColumnText(2), st.ColumnText(3)}});
    };
    try {
        std::vector<std::pair<unsigned long, STeamKey>> teams;
        readTeams(ownPath, teams);
        bool found = false;
        // The loop has no break, so if a TMID repeats, the last row wins.
        for (const auto& [id, k] : teams)
            if (id == team.GetValue()) {
                key = k;
                found = true;
            }
        if (!found) {
            ShowError(Format("The team %lu is not in the season \"%s\": no career can be exported.", team.GetValue(),
                             season.c_str()));
            return 0;
        }
        // The location names the team, or the nickname when the location is empty.
        m_careerTeamName = key.location.empty() ? key.nickname : key.location;
    } catch (const std::exception& e) {
        ShowError("The season \"" + season + "\" cannot be read: " + e.what() + ". No career file was written.");
        return 0;
    }
    std::vector<std::string> names = GKorvexNameGenerator::GetSeasonNames();
    // Seasons are visited in name order, which sets the order of their rows and of first player
    // appearances. One unreadable season aborts the whole export.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::vector<std::pair<unsigned long, STeamKey>> teams;
        try {
            readTeams(GKorvexNameGenerator::GetSeasonDBPath(name), teams);
        } catch (const std::exception& e) {
            ShowError("The season \"" + name + "\" cannot be read: " + e.what() + ". No career file was written.");
            return 0;
        }
        // Only the first matching team of a season is taken, so each season appears at most once.
        for (const auto& [id, k] : teams)
            if (SameTeam(k, key)) {
                m_careerSeasons.push_back({{name, name}, id});
                break;
            }
    }
    for (const auto& entry : m_careerSeasons) {
        // AddCareerRows reads the season and team id through this pointer and returns 0 while it
        // is null. The vector is not changed in this loop, so the pointer stays valid until it is
        // reset below.
        m_careerCurrent = &entry;
        // The season's finished matches, as its season statistics file
        // reads them: a match in progress has its players' figures already
        // but gives its games to the team's entry only when it is finished,
        // so the team's figures per game would take its figures without
        // its games.
        const std::string criteria =
            "ROSTERS.TMID = " + std::to_string(entry.second) + " AND COMPID IN (SELECT COMPID FROM " +
            JetCrossDatabaseName(GKorvexNameGenerator::GetSeasonDBPath(entry.first.season), "COMPETITIONS") +
            " WHERE " + CKorvexDBCompRec::kFinishedSql + ")";
        // Both calls must succeed for every season; a failure clears the current season and stops
        // the export with 0.
        if (!ExportCareerXml(entry.first, 0, 1, criteria, 0) || !ExportCareerXml(entry.first, 0, 0, criteria, 0)) {
            m_careerCurrent = nullptr;
            ShowError("The career rows of the season \"" + entry.first.season +
                      "\" could not be read. No career file was written.");
            return 0;
        }
    }
    m_careerCurrent = nullptr;
    return 1;
}

// Second phase: it appends total rows, then builds a vbcareer document with one team, its players
// with their season rows, and the team totals. The result is written to VB_career.xml under the
// given season's folder. It gives 0 when the first phase collected no season.
int CKorvexImportExportFile::ExportKorvexTeamCareerFile2(const std::string& season, TTmID) {
    if (m_careerSeasons.empty()) return 0;
    // The total entry is named "TOTAL" and carries the last collected season, which is the last in
    // name order.
    const SKorvexCareerSeason total{"TOTAL", m_careerSeasons.back().first.season};
    if (!ExportCareerXml(total, 0, 1, std::string(), 1) || !ExportCareerXml(total, 0, 0, std::string(), 1)) return 0;

    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(xmlNewDoc(BAD_CAST "1.0"), xmlFreeDoc);
    xmlNode* root = xmlNewDocNode(doc.get(), nullptr, BAD_CAST "vbcareer", nullptr);
    xmlDocSetRootElement(doc.get(), root);
    // The export date is taken in UTC and written as YYYY-MM-DD.
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    xmlNewProp(root, BAD_CAST "date",
               BAD_CAST Format("%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday).c_str());
    xmlNode* teamNode = xmlNewChild(root, nullptr, BAD_CAST "team", nullptr);
    xmlNewProp(teamNode, BAD_CAST "name", BAD_CAST m_careerTeamName.c_str());
    // Each row becomes a season element. Cells without a group go on it as attributes; grouped
    // cells go on a child element named after the group, which is created once and then reused. A
    // cell with group "rush", header "rush.yds" and value "120" gives <season><rush
    // yds="120"/></season>.
    auto addRow = [](xmlNode* parent, const CareerRow& row) {
        xmlNode* s = xmlNewChild(parent, nullptr, BAD_CAST "season", nullptr);
        for (const auto& c : row) {
            xmlNode* target = s;
            if (!c.group.empty()) {
                target = nullptr;
                for (xmlNode* n = s->children; n && !target; n = n->next)
                    if (c.group == reinterpret_cast<const char*>(n->name)) target = n;
                if (!target) target = xmlNewChild(s, nullptr, BAD_CAST c.group.c_str(), nullptr);
            }
            // xmlSetProp replaces an existing attribute, so two cells with the same attribute name
            // in one target keep the later value.
            xmlSetProp(target, BAD_CAST AttributeName(c.header).c_str(), BAD_CAST c.value.c_str());
        }
    };
    for (const std::string& name : m_careerOrder) {
        // at() cannot miss here: AddCareerRows puts each name into m_careerPlayers right after
        // adding it to m_careerOrder.
        const SCareerPlayer& p = m_careerPlayers.at(name);
        xmlNode* player = xmlNewChild(teamNode, nullptr, BAD_CAST "player", nullptr);
        xmlNewProp(player, BAD_CAST "NUMBER", BAD_CAST p.number.c_str());
        xmlNewProp(player, BAD_CAST "LASTNAME", BAD_CAST p.lastName.c_str());
        xmlNewProp(player, BAD_CAST "FIRSTNAME", BAD_CAST p.firstName.c_str());
        xmlNewProp(player, BAD_CAST "NameLastFirst", BAD_CAST name.c_str());
        for (const auto& row : p.rows) addRow(player, row);
    }
    xmlNode* totals = xmlNewChild(teamNode, nullptr, BAD_CAST "totals", nullptr);
    for (const auto& row : m_careerTeam) addRow(totals, row);

    xmlChar* bytes = nullptr;
    int size = 0;
    // The text is indented (format 1) and encoded as UTF-8.
    xmlDocDumpFormatMemoryEnc(doc.get(), &bytes, &size, "UTF-8", 1);
    if (!bytes) {
        ShowError("The career file could not be made.");
        return 0;
    }
    // The bytes are copied into a string before xmlFree releases them.
    const std::string text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    xmlFree(bytes);
    return WriteWholeFile(GKorvexNameGenerator::GetSeasonPath(season) + "/VB_career.xml", text);
}

int CKorvexImportExportFile::AddSeasonToCareerXml(CKorvexRecordSet* const rs[7],
                                                  const CKorvexPOColumnArray* const lists[7],
                                                  const std::vector<std::string>& groups, const std::vector<uint8_t>&,
                                                  int isTotal) {
    // Only the first record set is used; true sends its rows to the players.
    return AddCareerRows(true, rs[0], lists, groups, isTotal);
}

int CKorvexImportExportFile::AddSeasonTotalsToCareerXml(CKorvexRecordSet* const rs[7],
                                                        const CKorvexPOColumnArray* const lists[7],
                                                        const std::vector<std::string>& groups,
                                                        const std::vector<uint8_t>&, int isTotal) {
    // The same reader as above, with false sending the rows to the team totals.
    return AddCareerRows(false, rs[0], lists, groups, isTotal);
}

// With isTotal set, it appends one total row built from the rows already collected. Otherwise it
// reads every record of rs into a row for m_careerCurrent's season. Cells take the group of their
// list, and columns that are inner-only or not printable are skipped in both modes.
int CKorvexImportExportFile::AddCareerRows(bool players, CKorvexRecordSet* rs,
                                           const CKorvexPOColumnArray* const lists[7],
                                           const std::vector<std::string>& groups, int isTotal) {
    if (isTotal) {
        // A total row per player (and one of the team): the season rows
        // summed, then the averages from the summed values.
        auto total = [&](const std::vector<CareerRow>& rows) {
            CareerRow t;
            std::vector<std::pair<size_t, std::string>> formulas;  // cell, formula
            for (size_t g = 0; g < 7; ++g)
                for (int i = 0; i < lists[g]->GetSize(); ++i) {
                    const SKorvexPOColumn& c = lists[g]->GetAt(i);
                    if (c.IsInnerOnly() || !c.printable) continue;
                    SCareerCell cell{groups[g], c.heading, ""};
                    if (c.heading == "year") {
                        cell.value = "TOTAL";
                    } else if (c.heading == "rt") {
                        // The last "rt" found across the rows wins; with no rows, the fixed "13"
                        // is used.
                        cell.value = rows.empty() ? "13" : "";
                        for (const auto& r : rows)
                            for (const auto& rc : r)
                                if (rc.header == "rt") cell.value = rc.value;
                    } else if (c.formula.find('@') != std::string::npos) {
                        // Formula cells are evaluated only after the whole row is built, so a
                        // formula can name any summed cell, including one that comes after it.
                        formulas.push_back({t.size(), c.formula});
                    } else {
                        // The sum adds the cell with the same heading and group from every row:
                        // "120" and "80" give "200".
                        double sum = 0;
                        for (const auto& r : rows)
                            for (const auto& rc : r)
                                if (rc.header == c.heading && rc.group == cell.group)
                                    sum += ParseLeadingDouble(rc.value);
                        cell.value = FormatNumber(sum, c.decimals);
                    }
                    t.push_back(cell);
                }
            for (const auto& [index, formula] : formulas) {
                int decimals = 0;
                // The decimals come from the column whose formula and heading both match, the last
                // one found winning, with 0 as the default.
                for (size_t g = 0; g < 7; ++g)
                    for (int i = 0; i < lists[g]->GetSize(); ++i)
                        if (lists[g]->GetAt(i).formula == formula && lists[g]->GetAt(i).heading == t[index].header)
                            decimals = lists[g]->GetAt(i).decimals;
                // The formula sees the totals: "@yds / @att" with yds 200, att 40 and 1 decimal
                // gives "5.0".
                t[index].value = FormatNumber(EvaluateCareerFormula(formula, t), decimals);
            }
            return t;
        };
        if (players) {
            for (const std::string& name : m_careerOrder) {
                SCareerPlayer& p = m_careerPlayers[name];
                // Every player collected so far gets a total row, built from their season rows
                // only.
                p.rows.push_back(total(p.rows));
            }
        } else {
            m_careerTeam.push_back(total(m_careerTeam));
        }
        return 1;
    }
    // The season mode needs a record set and the season set by ExportKorvexTeamCareerFile.
    if (!rs || !m_careerCurrent) return 0;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        CareerRow row;
        for (size_t g = 0; g < 7; ++g)
            for (int i = 0; i < lists[g]->GetSize(); ++i) {
                const SKorvexPOColumn& c = lists[g]->GetAt(i);
                if (c.IsInnerOnly() || !c.printable) continue;
                // A null value gives empty text for a column aggregated with eSQLFirst, and
                // otherwise zero with the column's decimals, for example "0.0" for one decimal.
                std::string v = rs->GetFieldValue(c.field).IsNull()
                                    ? (c.aggregate == eSQLFirst ? std::string() : FormatNumber(0, c.decimals))
                                    : rs->GetFieldValueAsString(c.field, c.decimals);
                // A column without decimals that still reads with a dot is rounded to a whole
                // number: "12.0" becomes "12".
                if (c.decimals == 0 && !v.empty() && v.find('.') != std::string::npos)
                    v = FormatNumber(ParseLeadingDouble(v), 0);
                row.push_back({groups[g], c.heading, v});
            }
        if (!players) {
            m_careerTeam.push_back(row);
            continue;
        }
        // The field is taken from the first list's column headed NameLastFirst, the last such
        // column winning, and defaults to that name when there is none.
        std::string nameField = "NameLastFirst";
        for (int i = 0; i < lists[0]->GetSize(); ++i)
            if (lists[0]->GetAt(i).heading == "NameLastFirst") nameField = lists[0]->GetAt(i).field;
        const std::string name = rs->GetFieldValueAsString(nameField);
        // Only a first sighting is appended, which keeps the players in order of first appearance.
        // A name seen again in a later season adds to the same player, so two players sharing a
        // name are merged.
        if (!m_careerPlayers.count(name)) m_careerOrder.push_back(name);
        SCareerPlayer& p = m_careerPlayers[name];
        // Number and names of the latest season the player is in.
        try {
            CKorvexDatabase db;
            db.Open(GKorvexNameGenerator::GetSeasonDBPath(m_careerCurrent->first.season), false, true);
            // The roster name is rebuilt as "LAST, FIRST" with nulls as empty text, and the lowest
            // PLRID wins. Seasons are read in name order, so each later season overwrites the
            // fields.
            CKorvexStatement st(db,
                                "SELECT NUMBER, LASTNAME, FIRSTNAME FROM ROSTERS WHERE TMID = ? AND "
                                "COALESCE(LASTNAME, '') || ', ' || COALESCE(FIRSTNAME, '') = ? ORDER BY PLRID");
            st.Bind(1, static_cast<int64_t>(m_careerCurrent->second));
            st.Bind(2, name);
            // With no roster row, the number and names from an earlier season are kept.
            if (st.Step()) {
                p.number = Trim(st.ColumnText(0));
                p.lastName = st.ColumnText(1);
                p.firstName = st.ColumnText(2);
            }
        } catch (const std::exception& e) {
            GKorvexSeasonDBClient::ReportError(e);
            // A database error stops with 0; rows from earlier records of this set are already
            // stored.
            return 0;
        }
        p.rows.push_back(row);
    }
    return 1;
}
