// The export of one match through a definition: the sections' queries
// run, the records written through the layout into memory, and the file
// written whole.
#include <algorithm>
#include <string_view>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Platform/Format.h"
#include "Volleyball/exchange/PlixFF.h"
#include "Volleyball/exchange/PlixImportExportFile.h"

namespace {

// "YYYY-MM-DD..." as "MM/DD/YYYY"; other text as it stands.
std::string UsDate(const std::string& iso) {
    // Only the dash positions are checked, not the digits; anything after the tenth character,
    // such as a time, is dropped. Shorter text comes back unchanged.
    if (iso.size() >= 10 && iso[4] == '-' && iso[7] == '-')
        return iso.substr(5, 2) + "/" + iso.substr(8, 2) + "/" + iso.substr(0, 4);
    return iso;
}

// The time part of a stored time or date-time ("HH:MM:SS").
std::string ClockTime(const std::string& stored) {
    // The text after the first blank or "T", or the whole text when neither appears. "d 18:30"
    // gives "18:30:00"; "18:30:15" already has length 8 and stays.
    const size_t blank = stored.find_first_of(" T");
    std::string t = blank == std::string::npos ? stored : stored.substr(blank + 1);
    if (t.size() == 5) t += ":00";
    return t;
}

}  // namespace

// ---------------------------------------------------------------- export

int CPlixFF::BuildSectionQueries() {
    // Must run before WriteDataFile, which reads the record sets, saved queries and value lists
    // filled here. Failures throw through Refuse, so it only returns 1.
    for (auto* s : m_sectionItems) RunSectionExportFunctions(*s);
    return 1;
}

void CPlixFF::RunSectionExportFunctions(CKorvexFFItem& section) {
    // With no function words the section's own functions are skipped, but its records are still
    // run below.
    if (const std::vector<std::string>* list = Words(section, false)) {
        const auto& words = *list;
        for (size_t n = 0; n < words.size(); ++n) {
            // A word's 1-based position picks its query: words {"X", "SETRECORDSET"} run query 2,
            // that is QTABLE2.
            if (words[n] != "SETRECORDSET") continue;
            const SKorvexFFQuery* q = section.GetQuery(static_cast<int>(n + 1));
            if (!q)
                Refuse(Format("%s runs SETRECORDSET %zu without a query (QTABLE%zu)",
                              CKorvexFFItem::SectionName(section.GetSeqNum()).c_str(), n + 1, n + 1));
            // A later SETRECORDSET replaces the set built by an earlier one.
            section.m_recordSet = std::make_unique<CKorvexFFRecordSet>();
            CKorvexFFItem::BuildRecordSet(section.SaveQuery(*q, nullptr), *section.m_recordSet, m_queries);
        }
    }
    // Repeat counts share m_sectionItems but have no records of their own; their set only feeds
    // the count WriteDataFile writes.
    if (section.GetItemType() == eItemSection)
        for (auto* r : Children(section)) RunRecordExportFunctions(*r);
}

void CPlixFF::RunRecordExportFunctions(CKorvexFFItem& record) {
    const std::vector<std::string>* list = Words(record, false);
    if (!list) return;
    const auto& words = *list;
    CKorvexFFItem* section = record.GetSecHeaderItem();
    CKorvexFFRecordSet* srs = section ? section->m_recordSet.get() : nullptr;
    const std::string name = CKorvexFFItem::SectionName(record.GetSeqNum());
    for (size_t n = 0; n < words.size(); ++n) {
        const int number = static_cast<int>(n + 1);
        const std::string& w = words[n];
        if (w == "SETRECORDSET" || w == "SETPLAYEDFLAG") {
            const SKorvexFFQuery* q = record.GetQuery(number);
            if (!q) Refuse(Format("%s runs %s %d without a query", name.c_str(), w.c_str(), number));
            record.SetQueryFlag(true);
            record.m_recordData.clear();
            // With RepNum 0, one saved query per row of the section's set, so m_recordData[row]
            // lines up with the groups WriteDataFile writes from that set. Otherwise RepNum
            // copies, at least one, each saved with the set on its first row.
            if (srs && section->GetRepNum() == 0) {
                for (srs->MoveFirst(); !srs->IsEOF(); srs->MoveNext())
                    record.m_recordData.push_back(record.SaveQuery(*q, srs));
                // Rewound so the next record of the same section starts on the first row.
                srs->MoveFirst();
            } else {
                if (srs) srs->MoveFirst();
                const int reps = std::max(1, section ? section->GetRepNum() : 1);
                for (int i = 0; i < reps; ++i) record.m_recordData.push_back(record.SaveQuery(*q, srs));
            }
        } else if (w == "SETENTRYMODEFLAG") {
            record.SetQueryFlag(false);
            record.m_valueList.clear();
            // A non-zero entry mode stores a single 0 byte. WriteRecordInstance falls back to the
            // first entry for rows past the list, so every row writes 0.
            if (record.GetEntryMode() != 0) {
                record.m_valueList.push_back(std::string(1, '\0'));
                continue;
            }
            const SKorvexFFQuery* q = record.GetQuery(number);
            // Without a query or a section set the list stays empty, and a numeric value is then
            // written as 0.
            if (!q || !srs) continue;
            for (srs->MoveFirst(); !srs->IsEOF(); srs->MoveNext()) {
                CKorvexFFRecordSet rs;
                CKorvexFFItem::BuildRecordSet(record.SaveQuery(*q, srs, true), rs, m_queries);
                // One byte per section row: 1 when the row's query gives a first row with PLAYED
                // non-zero, else 0.
                record.m_valueList.push_back(std::string(1, !rs.IsEOF() && rs.GetInt("PLAYED") != 0 ? '\1' : '\0'));
            }
            srs->MoveFirst();
        } else if (w == "SETWONGAME") {
            record.SetQueryFlag(false);
            record.m_valueList.clear();
            std::string which;
            if (!record.GetKey(Format("TEAM%d", number), which)) continue;
            // The first team is the one whose wins are counted: the visitor, unless the TEAMn key
            // says HOME_TEAM.
            unsigned long first = m_pFormatItem->GetVisitorTeam(), second = m_pFormatItem->GetHomeTeam();
            if (which == "HOME_TEAM") std::swap(first, second);
            auto scores = [&](unsigned long team) {
                std::vector<int> s;
                // Prepared once per connection and read inside the export's read transaction.
                CKorvexCachedStatement held =
                    m_queries.Get("SELECT SCORE FROM PERIODS WHERE COMPID = ? AND TMID = ? ORDER BY PERIODNUM");
                CKorvexStatement& st = *held;
                st.Bind(1, static_cast<int64_t>(m_pFormatItem->GetCompID())).Bind(2, static_cast<int64_t>(team));
                while (st.Step()) s.push_back(static_cast<int>(st.ColumnInt(0) & 0xFF));
                st.Reset();
                return s;
            };
            const auto a = scores(first), b = scores(second);
            // Only periods both teams have are compared. Scores {25, 23, 15} against {20, 25, 10}
            // give 2 wins, written as one byte of value 2.
            if (a.empty()) continue;
            int won = 0;
            for (size_t i = 0; i < a.size() && i < b.size(); ++i)
                if (b[i] < a[i]) ++won;
            record.m_valueList.push_back(std::string(1, static_cast<char>(won)));
        }
    }
}

// Each section writes its header, each repeat count (header, value, tail), its record groups and
// its tail, in the order CountLength sums.
std::string CPlixFF::WriteDataFile() {
    std::string out;
    for (auto* section : m_sectionItems) {
        if (section->GetItemType() != eItemSection) continue;
        out += section->HeaderBytes();
        const auto group = Group(*section);
        for (auto* i : group) {
            if (i->GetItemType() != eItemRepeatCount) continue;
            // The count follows the header once, even for no repetition.
            out += i->HeaderBytes();
            CKorvexFFRecordSet* rs = i->m_recordSet.get();
            // The count is its set's row count or, when a column is named, that column on the
            // first row; without a set it is 0.
            int64_t count = rs ? static_cast<int64_t>(rs->RowCount()) : 0;
            if (rs && !i->GetColumn().empty()) {
                rs->MoveFirst();
                count = rs->GetInt(i->GetColumn());
            }
            if (i->GetCompDataType() == eDataNumber)
                CKorvexFFItem::FieldWrite(out, count, i->GetLength());
            else
                CKorvexFFItem::FieldWrite(out, std::to_string(count), i->GetLength());
            out += i->TailBytes();
        }
        // Checked before any record of the section is written: a group may hold only records,
        // fields and repeat counts.
        for (auto* i : group)
            if (!IsRecord(i) && !IsField(i) && i->GetItemType() != eItemRepeatCount)
                Refuse(CKorvexFFItem::SectionName(i->GetSeqNum()) + " cannot stand in a record group");
        CKorvexFFRecordSet* srs = section->m_recordSet.get();
        // One group per row of the section's set, or RepNum groups, at least one, without a set.
        // RepNum 5 against a set of 3 rows is refused.
        const size_t groups = srs ? srs->RowCount() : static_cast<size_t>(std::max(1, section->GetRepNum()));
        if (srs && section->GetRepNum() > 0 && srs->RowCount() != static_cast<size_t>(section->GetRepNum()))
            Refuse(Format("%s repeats %d times but the match gives %zu rows",
                          CKorvexFFItem::SectionName(section->GetSeqNum()).c_str(), section->GetRepNum(),
                          srs->RowCount()));
        for (size_t row = 0; row < groups; ++row) {
            // Sets the current row directly so that queries run for this group see this row.
            if (srs) srs->pos = row;
            for (auto* i : group)
                if (IsRecord(i)) WriteRecord(out, row, *i);
        }
        out += section->TailBytes();
    }
    return out;
}

// Always writes RecNum instances. With RecNum 4 and 2 rows, instances 0 and 1 take the rows and 2
// and 3 are written empty; more rows than RecNum are refused.
void CPlixFF::WriteRecord(std::string& out, size_t row, CKorvexFFItem& record) {
    const size_t count = static_cast<size_t>(record.GetRecNum());
    CKorvexFFRecordSet rs;
    // Without a saved query for this row (no SETRECORDSET or SETPLAYEDFLAG), rs stays unused and
    // the fields get their defaults.
    const bool query = row < record.m_recordData.size();
    if (query) {
        CKorvexFFItem::BuildRecordSet(record.m_recordData[row], rs, m_queries);
        if (record.GetTableType() == eTableSeason && record.GetDsEntryMode() == 1 && record.GetEntryMode() == 0)
            rs.MovePastEnd();
        if (!rs.IsEOF() && rs.RowCount() > count)
            Refuse(Format("the match gives %zu rows for %s, which holds %zu", rs.RowCount(),
                          CKorvexFFItem::SectionName(record.GetSeqNum()).c_str(), count));
    }
    // A plain record's header comes once before its instances, and not at all when it has none;
    // RecordLength counts it the same way.
    if (record.GetItemType() == eItemRecord && count > 0) out += record.HeaderBytes();
    for (size_t inst = 0; inst < count; ++inst) {
        const bool onRow = query && !rs.IsEOF();
        WriteRecordInstance(out, record, query ? &rs : nullptr, row, inst == 0 || onRow);
        if (onRow) rs.MoveNext();
    }
    out += record.TailBytes();
}

void CPlixFF::WriteRecordInstance(std::string& out, CKorvexFFItem& record, const CKorvexFFRecordSet* rs, size_t row,
                                  bool /*withValue*/) {
    // A valued record writes its header and value of its own length before each instance's fields.
    // The value comes from the query column when the query flag is set, else from the value list
    // at this group's row, else its first entry.
    if (record.GetItemType() == eItemValuedRecord) {
        out += record.HeaderBytes();
        std::string value;
        if (record.GetQueryFlag()) {
            if (record.GetCompDataType() == eDataText && rs && !rs->IsEOF()) value = rs->GetText(record.GetColumn());
        } else if (row < record.m_valueList.size()) {
            value = record.m_valueList[row];
        } else if (!record.m_valueList.empty()) {
            value = record.m_valueList.front();
        }
        if (record.GetCompDataType() == eDataNumber && record.GetQueryFlag() && rs && !rs->IsEOF())
            CKorvexFFItem::FieldWrite(out, rs->GetInt(record.GetColumn()), record.GetLength());
        else if (record.GetCompDataType() == eDataNumber && value.empty())
            CKorvexFFItem::FieldWrite(out, int64_t{0}, record.GetLength());
        else if (record.GetCompDataType() == eDataText)
            CKorvexFFItem::FieldWrite(out, value, record.GetLength());
        else {
            // Any other data type writes the bytes raw, cut or padded with NUL to the length: a
            // value list byte 1 with length 2 writes bytes 1 and 0.
            std::string v = value.substr(0, static_cast<size_t>(record.GetLength()));
            v.resize(static_cast<size_t>(record.GetLength()), '\0');
            out += v;
        }
    }
    // Fields get the row set even past its last row, where WriteFieldValue writes empty values;
    // only without a saved query do they get their defaults.
    const CKorvexFFRecordSet* onRow = rs && !rs->IsEOF() ? rs : nullptr;
    for (auto* f : Fields(record)) {
        if (rs)
            WriteFieldValue(out, *f, onRow ? onRow : rs);
        else
            WriteFieldDefault(out, *f);
    }
}

std::string CPlixFF::GameFlags() const {
    // 16 plus 2 when m_neutral is not "H", plus 4 for a night game, plus 1 for match type 3; for
    // example 16 + 2 + 1 = 19 for a neutral day match of type 3.
    int flags = 16;
    if (m_pFormatItem->m_neutral != "H") flags += 2;
    if (m_pFormatItem->m_nightGame != 0) flags += 4;
    if (m_pFormatItem->GetMatchType() == 3) flags += 1;
    return std::string(1, static_cast<char>(flags));
}

void CPlixFF::WriteFieldValue(std::string& out, CKorvexFFItem& field, const CKorvexFFRecordSet* rs) {
    const int len = field.GetLength();
    // A plain field with no data table writes its default bytes. A number reads the first data
    // column; text joins all of them through FormatRowValue. Function fields go to
    // WriteFieldDefault with the row as the context of their query.
    if (field.GetItemType() == eItemField) {
        if (len <= 0) return;
        if (field.GetDsTable().empty()) {
            out += field.DefaultBytes();
        } else if (!rs || rs->IsEOF()) {
            // A row the match does not have: an empty value keeps the layout.
            if (field.GetCompDataType() == eDataNumber)
                CKorvexFFItem::FieldWrite(out, int64_t{0}, len);
            else
                CKorvexFFItem::FieldWrite(out, std::string(), len);
        } else if (field.GetCompDataType() == eDataNumber) {
            CKorvexFFItem::FieldWrite(out, rs->GetInt(field.GetDsID(0)), len);
        } else {
            CKorvexFFItem::FieldWrite(out, FormatRowValue(field, *rs), len);
        }
        return;
    }
    WriteFieldDefault(out, field, rs);
}

void CPlixFF::WriteFieldDefault(std::string& out, const CKorvexFFItem& field) {
    WriteFieldDefault(out, field, nullptr);
}

// A function field tries, in this order, the flags word, its first query run with the context row,
// and its first listed value; anything left writes 0 or blank text.
void CPlixFF::WriteFieldDefault(std::string& out, const CKorvexFFItem& field, const CKorvexFFRecordSet* context) {
    const int len = field.GetLength();
    if (len <= 0) return;
    if (field.GetItemType() == eItemField) {
        if (field.GetDsTable().empty())
            out += field.DefaultBytes();
        else if (field.GetCompDataType() == eDataNumber)
            CKorvexFFItem::FieldWrite(out, int64_t{0}, len);
        else
            CKorvexFFItem::FieldWrite(out, std::string(), len);
        return;
    }
    // A function field.
    for (int n = 1; n <= field.GetExpFunNum(); ++n) {
        std::string word;
        field.GetKey(Format("EXPFUN%d", n), word);
        // The flags byte is padded with NUL to the field's length, so a length of 3 writes the
        // byte and two zeros.
        if (word == "SETLEAGUE_NEUTRAL_NIGHT") {
            std::string v = GameFlags();
            v.resize(static_cast<size_t>(len), '\0');
            out += v;
            return;
        }
    }
    if (field.GetQueryFlag()) {
        if (const SKorvexFFQuery* q = field.GetQuery(1)) {
            CKorvexFFRecordSet rs;
            CKorvexFFItem::BuildRecordSet(field.SaveQuery(*q, context, true), rs, m_queries);
            // The field's own column, or its first data column when it names none.
            const std::string column =
                field.GetColumn().empty() && field.GetDsIDNum() > 0 ? field.GetDsID(0) : field.GetColumn();
            if (!rs.IsEOF()) {
                if (field.GetCompDataType() == eDataNumber)
                    CKorvexFFItem::FieldWrite(out, rs.GetInt(column), len);
                else
                    CKorvexFFItem::FieldWrite(out, rs.GetText(column), len);
                return;
            }
        }
    } else if (!field.m_valueList.empty()) {
        // The first listed value is used whatever the current row.
        CKorvexFFItem::FieldWrite(out, field.m_valueList.front(), len);
        return;
    }
    if (field.GetCompDataType() == eDataNumber)
        CKorvexFFItem::FieldWrite(out, int64_t{0}, len);
    else
        CKorvexFFItem::FieldWrite(out, std::string(), len);
}

std::string CPlixFF::FormatRowValue(const CKorvexFFItem& field, const CKorvexFFRecordSet& rs) {
    std::string text;
    // Columns are joined with the field's separator, ", " when it has none: two columns reading
    // "A" and "B" give "A, B".
    const std::string sep = field.GetSeparator().empty() ? ", " : field.GetSeparator();
    for (int c = 0; c < field.GetDsIDNum(); ++c) {
        const std::string& column = field.GetDsID(c);
        std::string v = rs.GetText(column);
        if (column == "DATE") {
            v = UsDate(v);
        } else if (column == "STARTTIME" || column == "ENDTIME") {
            // An empty time stays empty; ClockTime is applied only to a stored value.
            v = v.empty() ? v : ClockTime(v);
        } else if (column == "POSITION" && field.GetRecordItem() &&
                   field.GetRecordItem()->GetTableType() == eTableRosters) {
            const auto player = static_cast<unsigned long>(rs.GetInt("PLRID"));
            bool starter = false;
            // The starter list ends at the first zero player id.
            for (int i = 0; m_pFormatItem->GetStarterPLRID(i) != 0; ++i)
                starter = starter || m_pFormatItem->GetStarterPLRID(i) == player;
            // On a roster, non-starters get a blank position and a starter with no position gets
            // "F".
            v = !starter ? std::string() : (v.empty() ? "F" : v);
        }
        text += (c ? sep : "") + v;
    }
    return text;
}

int CPlixFF::ExportToFile(const std::string& path, unsigned long match, const std::string& season, unsigned long team) {
    m_strSeasonName = season;
    m_strOutputPath = path;
    // The name is used only by the XML export, which needs a season name even when none was
    // passed.
    const std::string seasonName = season.empty() ? GKorvexSeasonDBClient::GetOpenSeasonName() : season;
    // The roster format moves a team's roster without a match: the team is
    // what it exports.
    if (m_strFormatName == "Korvex" && !m_isDefinition && m_strFileExtension == "ros") {
        CPlixImportExportFile driver;
        return driver.ExportKorvexRosterFile(path, TTmID(team));
    }
    if (m_strFormatName == "Korvex" && !m_isDefinition) {
        CPlixImportExportFile driver;
        return driver.ExportKorvexCompetitionFile(path, TCompID(match), 1);
    }
    if (m_strFormatName == "KX XML" && !m_isDefinition) {
        CPlixImportExportFile driver;
        return driver.ExportKorvexCompetitionFileXML(path, seasonName, match);
    }
    if (m_strFormatName == "MaxPreps" && !m_isDefinition) {
        CPlixImportExportFile driver;
        return driver.ExportMaxPrepsCompetitionFile(path, TCompID(match), TTmID(team));
    }
    if (m_strFormatName == "Korvex Pbp" && !m_isDefinition) {
        CPlixImportExportFile driver;
        return driver.ExportKorvexPackedCompetitionFile(path, TCompID(match), 1);
    }
    // A definition exports only from the open season; an empty season means the open one.
    if (!season.empty() && season != GKorvexSeasonDBClient::GetOpenSeasonName()) {
        Message("The season \"" + season + "\" is not the open season: nothing was exported.");
        return 0;
    }
    if (!ReadDefinitionFile(match, season)) return 0;
    int ok = 0;
    try {
        // A match the season does not hold has neither team set on the format item.
        if (!m_pFormatItem->GetHomeTeam() && !m_pFormatItem->GetVisitorTeam())
            throw CKorvexFFError(Format("The match %lu cannot be exported: it is not in the season", match));
        // The order matters: record counts first, then the queries that fill the record data, then
        // the bytes, then the file.
        SetRecordCounts("EXP");
        BuildSectionQueries();
        const std::string bytes = WriteDataFile();
        ok = WriteFile(bytes);
    } catch (const CKorvexFFError& e) {
        // Format errors are shown to the user; other library exceptions go to the season's error
        // report, and the result stays 0.
        Message(std::string(e.what()) + ". Nothing was exported.");
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
    }
    // The tree is cleared on every path once the definition was read, leaving only the cached
    // copies.
    ClearItems();
    return ok;
}
