// The import of one match through a definition: the data file read into
// the import sections, then the teams, players and match settled and the
// rows written, in one transaction.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <iterator>
#include <string_view>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexImportCheck.h"
#include "Korvex/core/exchange/KorvexImportExportFile.h"
#include "Korvex/core/exchange/KorvexImportResolve.h"
#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/report/XZorDlgGetString.h"
#include "Platform/Ascii.h"
#include "Platform/Format.h"
#include "Volleyball/exchange/PlixFF.h"

namespace {

// Maps a record's table type to the name of the import section it fills. Visitor and home teams
// both map to TEAMS, and any other type gives the empty string. ImportTeamIds compares this name
// with the table it is filling, and ImportPeriodNumbers looks the section up by it.
const char* TableOf(eTableType t) {
    switch (t) {
        case eTableRosters:
            return "ROSTERS";
        case eTableSeason:
            return "SEASON";
        case eTableVisitorTeams:
        case eTableHomeTeams:
            return "TEAMS";
        case eTableCompetitions:
            return "COMPETITIONS";
        case eTablePeriods:
            return "PERIODS";
        case eTablePeriodTotals:
            return "PERIODTOTALS";
        default:
            return "";
    }
}

// Text field bytes: up to the first zero byte, blanks trimmed at both ends.
// A text that fills its field may end in a letter cut in two by a writer
// that cuts at the byte: that letter is left out, its first bytes alone
// are no text.
std::string_view TextOf(std::string_view raw) {
    std::string_view t = raw.substr(0, raw.find('\0'));
    // The length is unchanged only when no zero byte was found. Only then did the text run to the
    // end of the field and can have been cut mid-letter. A text ended early by a zero byte is kept
    // whole.
    if (t.size() == raw.size()) t = t.substr(0, CKorvexFFItem::WholeLetters(t, t.size()));
    const size_t a = t.find_first_not_of(' ');
    // A field that is empty or all blanks gives an empty view.
    if (a == std::string_view::npos) return {};
    // For example, "  AB " gives a = 2 and a last non-blank at 3, so the length is 3 - 2 + 1 = 2
    // and the result is "AB".
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

// Returns the first byte as an unsigned value from 0 to 255, so flag bits at or above 0x80 never
// come back negative. A zero-length field reads as 0, with no flag set.
int FirstByte(std::string_view raw) { return raw.empty() ? 0 : static_cast<uint8_t>(raw[0]); }

// The three outcomes of ReadDataBytes. ImportFromFile turns the first two into a refusal and goes
// on only after eRead.
enum class EDataRead { eRead, eUnreadable, eTooLarge };

// A data file's bytes. It is opened without blocking and read only when it
// is a regular file: a named pipe put in its place would wait for a writer.
EDataRead ReadDataBytes(const std::string& path, std::string& data) {
    // O_CLOEXEC keeps the descriptor out of any process started while the file is open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return EDataRead::eUnreadable;
    struct stat st;
    EDataRead result = EDataRead::eRead;
    // The type is checked on the opened descriptor, not on the path, so the checked file is the
    // one that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result = EDataRead::eUnreadable;
    } else if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > CKorvexImportExportFile::kMaxImportBytes) {
        result = EDataRead::eTooLarge;
    } else {
        data.resize(static_cast<size_t>(st.st_size));
        // Loops until the buffer holds st_size bytes. A short read resumes at `got`, so a file
        // delivered in several pieces is read whole.
        for (size_t got = 0; got < data.size();) {
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            // A read interrupted by a signal is retried rather than taken as a failure.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                result = EDataRead::eUnreadable;  // an error, or the file grew shorter
                break;
            }
            got += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    // On a failure, `data` may be resized and partly filled. Callers refuse the import on any
    // result other than eRead, so those bytes are never parsed.
    return result;
}

}  // namespace

// ---------------------------------------------------------------- import: reading

void CPlixFF::CreateImportSections() {
    // Gives each record a fresh sections object at slot GetRecOrderNum() - 1, so order numbers are
    // taken to start at 1. The vector grows to the largest order number, and the slots of numbers
    // no record uses stay null. SelectSeasonSections later indexes the same slots, and
    // ForEachGamesSection skips the null ones.
    m_ImportSections.clear();
    for (auto* r : m_recordItems) {
        const size_t order = static_cast<size_t>(r->GetRecOrderNum());
        if (m_ImportSections.size() < order) m_ImportSections.resize(order);
        m_ImportSections[order - 1] = std::make_unique<CKorvexImportExportFileSections>();
    }
}

// Walks the sections in file order while keeping the byte offset where each one starts. A section
// with a fixed repeat number of 1 or more is only passed over. A section without one takes its
// count from the repeat-count item of its group, which must come before any record or field.
// Returns 0 when a record or field comes first; the sections after that one are then left unset.
int CPlixFF::SetRepeatCounts(const std::string& data) {
    size_t offset = 0;
    for (auto* section : m_sectionItems) {
        if (section->GetItemType() != eItemSection) continue;
        if (section->GetRepNum() >= 1) {
            // The offset of the next section is built from the lengths of those before it. Their
            // counts are therefore settled one by one, in order.
            offset += CountLength(*section);
            continue;
        }
        // The count's value lies after the section's header and after the item's own header.
        size_t at = offset + static_cast<size_t>(section->GetHeaderLen());
        bool set = false;
        for (auto* i : Group(*section)) {
            if (i->GetItemType() == eItemRepeatCount) {
                const size_t valueAt = at + static_cast<size_t>(i->GetHeaderLen());
                const size_t len = static_cast<size_t>(i->GetLength());
                if (valueAt + len > data.size())
                    Refuse(Format("it ends at byte %zu, inside the repeat count of %s", data.size(),
                                  CKorvexFFItem::SectionName(i->GetSeqNum()).c_str()));
                const std::string raw = data.substr(valueAt, len);
                int64_t count = 0;
                // A binary number field is decoded by FieldReadNumber. Any other type is read as
                // text, trimmed by TextOf, and must parse as a whole number.
                if (i->GetCompDataType() == eDataNumber)
                    count = CKorvexFFItem::FieldReadNumber(raw);
                else if (!KorvexParseWhole(TextOf(raw), count))
                    Refuse(Format("the repeat count at byte %zu is not a number", valueAt));
                // Each repetition takes bytes: a count the file cannot hold is refused.
                size_t one = 0;
                for (auto* r : Children(*section)) one += RecordLength(*r);
                // For example, if one repetition's records total 40 bytes and the file has 4000,
                // any count above 100 is refused, and any above 100000 always is. When `one` is 0
                // the byte check is skipped, which also keeps the division from being by zero.
                if (count < 0 || count > 100000 || (one > 0 && static_cast<uint64_t>(count) > data.size() / one))
                    Refuse(Format("the repeat count %lld at byte %zu exceeds the file", static_cast<long long>(count),
                                  valueAt));
                // Set before CountLength below, so the offset past this section uses the count
                // just read.
                section->SetRepNumValue(static_cast<int>(count));
                set = true;
                break;
            }
            if (IsRecord(i) || IsField(i)) {
                Message("Cannot set the value for nRepNum");
                return 0;
            }
        }
        // A section whose group has no repeat-count item gets 0 repetitions, so ReadDataFile reads
        // none of its records.
        if (!set) section->SetRepNumValue(0);
        offset += CountLength(*section);
    }
    return 1;
}

// For each SETSTRUCTURE word at position n, the record's key TABLE<n+1> holds a comma-separated
// list of tables. Each table becomes a section whose columns are the DsIDs of the record's fields
// mapped to it, in field order and then ID order. ReadField later fills rows in that same order,
// so the two must agree.
int CPlixFF::BuildSectionHeaders() {
    for (auto* r : m_recordItems) {
        CKorvexImportExportFileSections* s = SectionsOf(*r);
        const std::vector<std::string>* list = Words(*r, true);
        if (!list) continue;
        const auto& words = *list;
        for (size_t n = 0; n < words.size(); ++n) {
            if (words[n] != "SETSTRUCTURE") continue;
            // For example, a SETSTRUCTURE that is the third word reads key TABLE3.
            std::string key = Format("TABLE%zu", n + 1), tables;
            if (!r->GetKey(key, tables)) {
                Message("Unable to find the item: " + key);
                // A missing key stops this record's words, but the step still returns 1.
                break;
            }
            // The test is `<=` so the text after the last comma is visited. For "A,B" (size 3):
            // comma = 1 gives "A" and start 2; no comma is found, so comma = 3 gives "B" and start
            // 4, and the loop ends.
            for (size_t start = 0; start <= tables.size();) {
                const size_t comma = std::min(tables.find(',', start), tables.size());
                const std::string table = Trim(tables.substr(start, comma - start));
                start = comma + 1;
                std::vector<std::string> columns;
                for (auto* f : Fields(*r))
                    if (f->GetDsTable() == table)
                        for (int c = 0; c < f->GetDsIDNum(); ++c) columns.push_back(f->GetDsID(c));
                // A table that no field maps to adds no section, so the record's rows can only go
                // to tables with columns.
                if (s && !columns.empty()) s->AddSection(table, columns);
            }
        }
    }
    return 1;
}

// Moves a read position through each section's header, its repeat-count items, the records of each
// repetition and its tail. This is the layout SetRepeatCounts walked, so it must run after the
// counts are set. Every step refuses when the file ends inside it.
int CPlixFF::ReadDataFile(const std::string& data) {
    size_t pos = 0;
    for (auto* section : m_sectionItems) {
        if (section->GetItemType() != eItemSection) continue;
        const std::string name = CKorvexFFItem::SectionName(section->GetSeqNum());
        // Skips bytes that carry nothing for the import, checking only that the file holds them.
        auto pass = [&](size_t n, const char* what) {
            if (pos + n > data.size())
                Refuse(Format("it ends at byte %zu, inside the %s of %s", data.size(), what, name.c_str()));
            pos += n;
        };
        pass(static_cast<size_t>(section->GetHeaderLen()), "header");
        for (auto* i : Group(*section))
            if (i->GetItemType() == eItemRepeatCount) pass(CountLength(*i), "repeat count");
        for (int rep = 0; rep < section->GetRepNum(); ++rep)
            for (auto* i : Group(*section))
                if (IsRecord(i)) ReadRecordGroup(data, pos, *i);
        pass(static_cast<size_t>(section->GetTailLen()), "tail");
    }
    return 1;
}

// Reads record.GetRecNum() instances of one record. A plain eItemRecord has a single header,
// before the first instance. Other kinds carry a header and a value per instance; the value is
// kept in m_valueList with zero bytes turned to blanks. Only the record's first section, index 0,
// receives rows, one per instance.
void CPlixFF::ReadRecordGroup(const std::string& data, size_t& pos, CKorvexFFItem& record) {
    const auto name = [&] { return CKorvexFFItem::SectionName(record.GetSeqNum()); };
    auto take = [&](size_t n) {
        if (pos + n > data.size())
            Refuse(Format("it ends at byte %zu, inside %s (read from byte %zu)", data.size(), name().c_str(), pos));
        const std::string_view bytes(data.data() + pos, n);
        pos += n;
        return bytes;
    };
    CKorvexImportExportFileSections* s = SectionsOf(record);
    // With no sections, `section` is -1. The fields are still read, to keep the position and run
    // their functions, but no row is kept.
    const int section = s && s->GetNumSections() > 0 ? 0 : -1;
    const std::string table = section >= 0 ? s->GetSectionTableName(0) : std::string();
    const int limit = record.GetRecNum();
    const auto fields = Fields(record);
    // One buffer for every instance: each is packed into its record as read.
    SReadLine line;
    for (int inst = 0; inst < limit; ++inst) {
        if (record.GetItemType() == eItemRecord) {
            if (inst == 0) take(static_cast<size_t>(record.GetHeaderLen()));
        } else {
            take(static_cast<size_t>(record.GetHeaderLen()));
            std::string value(take(static_cast<size_t>(record.GetLength())));
            std::replace(value.begin(), value.end(), '\0', ' ');
            record.m_valueList.push_back(value);
        }
        // The buffer is emptied for each instance, so every row starts with no values.
        line.ends.clear();
        line.bytes.clear();
        for (auto* f : fields) ReadField(data, pos, *f, section >= 0 ? &line : nullptr, table);
        if (section >= 0) {
            // The import gives each row up to four ids of its own (match,
            // team, player, game) as fields added later.
            if (s->AddRecord(section, CKorvexRecordValues(line.ends, line.bytes, 4 * (sizeof(uint32_t) + 8))) < 0)
                Refuse(name() + "'s fields do not fill the columns of its table " + table);
        }
    }
    // The tail comes once, after all instances.
    take(static_cast<size_t>(record.GetTailLen()));
}

// Always moves `pos` past the field's length, kept or not, so the following fields stay aligned.
// Only a field mapped to this row's table with at least one DsID adds values: one per DsID, in ID
// order.
void CPlixFF::ReadField(const std::string& data, size_t& pos, CKorvexFFItem& field, SReadLine* line,
                        const std::string& table) {
    const size_t len = static_cast<size_t>(field.GetLength());
    if (pos + len > data.size())
        Refuse(Format("it ends at byte %zu, inside %s (read from byte %zu)", data.size(),
                      CKorvexFFItem::SectionName(field.GetSeqNum()).c_str(), pos));
    const std::string_view raw(data.data() + pos, len);
    pos += len;
    const bool kept = line && !field.GetDsTable().empty() && field.GetDsTable() == table && field.GetDsIDNum() > 0;
    // Function fields run their words on every read, even when no row is kept, since their flags
    // feed the match and the played values.
    if (field.GetItemType() == eItemFunctionField) RunFieldImportFunctions(field, raw);
    if (!kept) return;
    // A zero-length field has no bytes to read. Each of its columns gets the import default, or an
    // empty value when it has none.
    if (len == 0) {
        const std::string_view v = field.HasImportDefault() ? field.GetImportDefault() : std::string_view();
        for (int c = 0; c < field.GetDsIDNum(); ++c) line->Add(v);
        return;
    }
    // A number is written as decimal text and repeated into each of its columns. If to_chars
    // fails, the value is left empty.
    if (field.GetCompDataType() == eDataNumber) {
        char buf[24];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, CKorvexFFItem::FieldReadNumber(raw));
        const std::string_view v(buf, ec == std::errc() ? static_cast<size_t>(end - buf) : 0);
        for (int c = 0; c < field.GetDsIDNum(); ++c) line->Add(v);
        return;
    }
    const std::string_view text = TextOf(raw);
    if (field.GetDsIDNum() == 1) {
        AddTextValue(*line, field, text, 0);
        return;
    }
    // The separator defaults to a comma when the field names none.
    const std::string sep = field.GetSeparator().empty() ? "," : field.GetSeparator();
    size_t start = 0;
    for (size_t c = 0; c < static_cast<size_t>(field.GetDsIDNum()); ++c) {
        // Once the text is used up, `start` is past its end and each remaining column gets an
        // empty value. For example, "A, B" into three columns gives "A", then "B" (the last column
        // takes the rest, trimmed), then an empty value.
        if (start > text.size()) {
            AddTextValue(*line, field, std::string_view(), c);
            continue;
        }
        // The last column takes the rest: a value with the separator of its
        // own (an arena "Hilton Coliseum, Court 2") comes back whole.
        const bool last = c + 1 == static_cast<size_t>(field.GetDsIDNum());
        const size_t end = last ? std::string_view::npos : text.find(sep, start);
        const std::string part =
            Trim(std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
        AddTextValue(*line, field, part, c);
        // Moves past the separator. After the last piece, `start` becomes size + 1 so later
        // columns see the text as used up.
        start = end == std::string_view::npos ? text.size() + 1 : end + sep.size();
    }
}

// Only non-empty DATE, STARTTIME and ENDTIME values are turned into ISO form. Every other value,
// and any empty one, goes into the row as read.
void CPlixFF::AddTextValue(SReadLine& line, const CKorvexFFItem& field, std::string_view value, size_t column) {
    const std::string& name = field.GetDsID(static_cast<int>(column));
    if (value.empty() || (name != "DATE" && name != "STARTTIME" && name != "ENDTIME")) {
        line.Add(value);
        return;
    }
    line.Add(ImportTextValue(name, std::string(value)));
}

// A DATE in US form is converted. Otherwise the user is asked once, and what PromptForNewDate
// leaves in `typed` is returned. Every other name is taken as a time: it is converted when it
// parses, and otherwise asked for again until a valid time is given. Declining either dialog
// refuses the import.
std::string CPlixFF::ImportTextValue(const std::string& name, const std::string& value) {
    if (name == "DATE") {
        std::string iso;
        if (KorvexUsDateToIso(value, iso)) return iso;
        std::string typed = value;
        CKorvexImportExportFile prompt;
        if (!prompt.PromptForNewDate(typed, "date")) Refuse("the date \"" + value + "\" was not retyped");
        return typed;
    }
    std::string iso;
    if (KorvexClockTimeToIso(value, iso)) return iso;
    std::string typed = value;
    for (;;) {
        if (!CXZorDlgGetString::DoGetString2("Unable to parse the time '" + value + "'",
                                             "Please enter in a valid time in the format of ##:##", typed, 1))
            Refuse("the time \"" + value + "\" was not retyped");
        if (KorvexClockTimeToIso(typed, iso)) return iso;
    }
}

void CPlixFF::RunFieldImportFunctions(CKorvexFFItem& field, std::string_view raw) {
    // The field's first byte carries the flags the words read.
    const int b = FirstByte(raw);
    for (const std::string& word : field.GetFunctionWords(true).words) {  // a missing key reads as empty
        // Each run appends one entry, so a field read once per instance collects its entries in
        // read order. ImportPlayedValues takes entry n as player n.
        if (word == "SETPLAYEDFIELD")
            field.m_played.push_back({field.GetPeriodNum(), b == 1 ? 1 : 0});
        else if (word == "SETNIGHT")
            m_pFormatItem->m_nightGame = (b & 4) ? 1 : 0;
        else if (word == "SETLEAGUE")
            m_pFormatItem->m_league = field.m_matchType = (b & 1) ? 3 : 2;
        else if (word == "SETNEUTUAL")
            m_pFormatItem->m_neutral = (b & 2) ? "N" : "H";
    }
}

// ---------------------------------------------------------------- import: ids

int CPlixFF::ResolveImportTeam(int tableType) {
    for (auto* r : m_recordItems) {
        if (r->GetTableType() != tableType) continue;
        CKorvexImportExportFileSections* s = SectionsOf(*r);
        const int sec = s ? s->GetSectionNumFromString("TEAMS") : -1;
        if (sec < 0 || s->GetNumDataRecords(sec) < 1) continue;
        bool isNew = false;
        const unsigned long team = m_pMatcher->ResolveTeam(*s, sec, 0, &isNew);
        if (!team) return 0;
        s->SetMasterValue(sec, 0, team);
        if (tableType == eTableVisitorTeams) {
            m_nVisitorTeamId = static_cast<int32_t>(team);
            m_bNewVisitorTeam = isNew;
        } else {
            m_nHomeTeamId = static_cast<int32_t>(team);
            m_bNewHomeTeam = isNew;
        }
        return 1;
    }
    Refuse(tableType == eTableVisitorTeams ? "it holds no team of the visitors" : "it holds no home team");
    return 0;
}

// Needs both team ids from ResolveImportTeam. They are written into the COMPETITIONS row. For each
// SETTMID word, key TABLE<n+1> names the team whose id fills TMID in every row of the record's
// ROSTERS, PERIODS or PERIODTOTALS section.
int CPlixFF::ImportTeamIds() {
    for (auto* r : m_recordItems) {
        CKorvexImportExportFileSections* s = SectionsOf(*r);
        if (!s) continue;
        if (r->GetTableType() == eTableCompetitions) {
            const int sec = s->GetSectionNumFromString("COMPETITIONS");
            if (sec >= 0 && s->GetNumDataRecords(sec) > 0) {
                s->SetSectionData(sec, "H_TMID", 0, std::to_string(m_nHomeTeamId));
                s->SetSectionData(sec, "V_TMID", 0, std::to_string(m_nVisitorTeamId));
            }
        }
        const std::vector<std::string>* list = Words(*r, true);
        // A record whose function words cannot be read ends the step with 0.
        if (!list) return 0;
        const auto& words = *list;
        for (size_t n = 0; n < words.size(); ++n) {
            if (words[n] != "SETTMID") continue;
            std::string key = Format("TABLE%zu", n + 1), which;
            if (!r->GetKey(key, which)) {
                Message("Unable to find the funciton item: " + key);
                return 0;
            }
            int32_t id = 0;
            if (which == "VISITOR_TEAMS")
                id = m_nVisitorTeamId;
            else if (which == "HOME_TEAMS")
                id = m_nHomeTeamId;
            else
                Refuse(CKorvexFFItem::SectionName(r->GetSeqNum()) + "'s " + key + " \"" + which +
                       "\" names no team (VISITOR_TEAMS or HOME_TEAMS)");
            for (const char* table : {"ROSTERS", "PERIODS", "PERIODTOTALS"}) {
                const int sec = s->GetSectionNumFromString(table);
                // The section is filled only when it is the record's own table. A ROSTERS record
                // fills its ROSTERS rows only.
                if (sec < 0 || !EqualsNoCase(TableOf(r->GetTableType()), table)) continue;
                for (int rec = 0; rec < s->GetNumDataRecords(sec); ++rec)
                    s->SetSectionData(sec, "TMID", rec, std::to_string(id));
            }
        }
    }
    return 1;
}

// Gives each ROSTERS row a player id as its master value. A team player (first name "team" or
// number "TM") takes the team's own player. A player of a team just created is saved as new. Any
// row still without an id goes to the dialog. Runs after ImportTeamIds, since a row's team is
// chosen by its TMID.
int CPlixFF::ImportRosters() {
    bool any = false;
    for (auto* r : m_recordItems) {
        CKorvexImportExportFileSections* s = SectionsOf(*r);
        const int sec = s ? s->GetSectionNumFromString("ROSTERS") : -1;
        if (sec < 0) continue;
        any = true;
        if (s->GetNumDataRecords(sec) == 0) Refuse(CKorvexFFItem::SectionName(r->GetSeqNum()) + " holds no players");
        for (int rec = 0; rec < s->GetNumDataRecords(sec); ++rec) {
            const std::string first = s->GetSectionData(sec, "FIRSTNAME", rec);
            const bool teamPlayer =
                EqualsNoCase(first, "team") || EqualsNoCase(Trim(s->GetSectionData(sec, "NUMBER", rec)), "TM");
            // Only the first-name form is renamed: LASTNAME becomes "TEAM" and FIRSTNAME a single
            // blank. A row marked only by "TM" keeps its names.
            if (EqualsNoCase(first, "team")) {
                s->SetSectionData(sec, "LASTNAME", rec, ToUpperAscii(first));
                s->SetSectionData(sec, "FIRSTNAME", rec, std::string(" "));
            }
            // TMID is compared as text with the home id. Any other value puts the row with the
            // visitors.
            const bool home = s->GetSectionData(sec, "TMID", rec) == std::to_string(m_nHomeTeamId);
            const unsigned long team = static_cast<unsigned long>(home ? m_nHomeTeamId : m_nVisitorTeamId);
            const bool isNew = home ? m_bNewHomeTeam : m_bNewVisitorTeam;
            unsigned long id = 0;
            if (teamPlayer) id = m_pMatcher->GetTeamPlayer(team);
            if (!id && isNew && !teamPlayer) id = SaveNewPlayer(*s, sec, rec, team);
            // Also reached when SaveNewPlayer gives no id.
            if (!id) id = ResolveRosterPlayersDialog(*s, sec, rec, team, isNew);
            if (!id) return 0;
            s->SetMasterValue(sec, rec, id);
        }
    }
    // At least one ROSTERS section must exist, and each one must hold rows.
    if (!any) Refuse("it holds no players (no ROSTERS rows)");
    return 1;
}

// Pairs each SETPLRID record, which must be SEASON, with a GETPLRID ROSTERS record of the same
// section order number. The SEASON rows are taken as R per player, in roster order: player p owns
// rows p·R to p·R + R - 1 and gets roster row p's master value as PLRID. For example, 12 players
// with R = 5 need 60 rows, and player p = 2 fills rows 10 to 14.
int CPlixFF::ImportPlayerIds() {
    std::vector<CKorvexFFItem*> sets, gets;
    for (auto* r : m_recordItems) {
        const std::vector<std::string>* list = Words(*r, true);
        if (!list) return 0;
        const auto& words = *list;
        for (const auto& w : words) {
            if (w == "SETPLRID") sets.push_back(r);
            if (w == "GETPLRID") gets.push_back(r);
        }
    }
    for (auto* set : sets) {
        CKorvexFFItem* get = nullptr;
        for (auto* g : gets)
            if (g->GetSecOrderNum() == set->GetSecOrderNum()) get = g;
        const std::string name = CKorvexFFItem::SectionName(set->GetSeqNum());
        if (!get) Refuse(name + " (SETPLRID) has no GETPLRID record in its section");
        if (get->GetTableType() != eTableRosters || set->GetTableType() != eTableSeason)
            Refuse(name + " (SETPLRID) must be a SEASON record and its GETPLRID record a ROSTERS record");
        CKorvexImportExportFileSections* from = SectionsOf(*get);
        CKorvexImportExportFileSections* to = SectionsOf(*set);
        const int rs = from ? from->GetSectionNumFromString("ROSTERS") : -1;
        const int ss = to ? to->GetSectionNumFromString("SEASON") : -1;
        if (rs < 0 || ss < 0) continue;
        const int R = set->GetRecNum();
        const int m = from->GetNumDataRecords(rs);
        if (to->GetNumDataRecords(ss) != m * R)
            Refuse(Format("%s holds %d statistics rows for %d players of %d rows each", name.c_str(),
                          to->GetNumDataRecords(ss), m, R));
        for (int p = 0; p < m; ++p)
            for (int k = p * R; k < (p + 1) * R; ++k)
                to->SetSectionData(ss, "PLRID", k, std::to_string(from->GetMasterValue(rs, p)));
    }
    return 1;
}

// Numbers the rows of each record with SETPERIODNUM. PERIODS and PERIODTOTALS rows get k + 1.
// SEASON rows get 1 when there is one row per header repetition, and k % R + 1 otherwise. For
// example, with R = 5, row 7 gets 7 % 5 + 1 = 3. R is floored at 1 so the remainder is never taken
// by zero.
int CPlixFF::ImportPeriodNumbers() {
    for (auto* r : m_recordItems) {
        const std::vector<std::string>* list = Words(*r, true);
        if (!list) return 0;
        const auto& words = *list;
        if (std::find(words.begin(), words.end(), "SETPERIODNUM") == words.end()) continue;
        const eTableType t = r->GetTableType();
        if (t != eTablePeriods && t != eTablePeriodTotals && t != eTableSeason) continue;  // nothing to number
        CKorvexImportExportFileSections* s = SectionsOf(*r);
        const int sec = s ? s->GetSectionNumFromString(TableOf(t)) : -1;
        if (sec < 0) continue;
        const int n = s->GetNumDataRecords(sec);
        const CKorvexFFItem* header = r->GetSecHeaderItem();
        const int perPlayer = std::max(1, r->GetRecNum());
        for (int k = 0; k < n; ++k) {
            int period = k + 1;  // a team's games in order
            if (t == eTableSeason) period = header && n == header->GetRepNum() ? 1 : k % perPlayer + 1;
            s->SetSectionData(sec, "PERIODNUM", k, std::to_string(period));
        }
    }
    return 1;
}

// Finds the GETPLAYED record of the same section order number; the last match wins. Each of its
// function fields with played entries gives its game g from the first entry's period; games
// outside 1 to 5 are skipped. Entry n is written to PLAYED of SEASON row R·n + g - 1. For example,
// R = 5, g = 2 and n = 3 give row 16. A game above R or a row past the end is refused.
int CPlixFF::ImportPlayedValues(CKorvexFFItem& setPlayed) {
    CKorvexFFItem* get = nullptr;
    for (auto* r : m_recordItems) {
        const std::vector<std::string>* list = Words(*r, true);
        if (!list) return 0;
        const auto& words = *list;
        if (r->GetSecOrderNum() == setPlayed.GetSecOrderNum() &&
            std::find(words.begin(), words.end(), "GETPLAYED") != words.end())
            get = r;
    }
    const std::string name = CKorvexFFItem::SectionName(setPlayed.GetSeqNum());
    if (!get) Refuse(name + " (SETPLAYED) has no GETPLAYED record in its section");
    CKorvexImportExportFileSections* s = SectionsOf(setPlayed);
    const int sec = s ? s->GetSectionNumFromString("SEASON") : -1;
    if (sec < 0) return 1;
    const int R = setPlayed.GetRecNum();
    const int rows = s->GetNumDataRecords(sec);
    for (auto* f : Fields(*get)) {
        if (f->GetItemType() != eItemFunctionField || f->m_played.empty()) continue;
        const int g = f->m_played.front().period;
        if (g < 1 || g > 5) continue;
        for (size_t n = 0; n < f->m_played.size(); ++n) {
            const int k = R * static_cast<int>(n) + g - 1;
            if (g > R || k >= rows)
                Refuse(Format("%s: the played value of game %d of player %zu has no statistics row", name.c_str(), g,
                              n + 1));
            s->SetSectionData(sec, "PLAYED", k, std::to_string(f->m_played[n].played));
        }
    }
    return 1;
}

// The match is taken as a match of games (mode 1) unless some PERIODTOTALS row holds a non-zero
// kill, error or attempt figure, which makes it a match of match totals (mode 0). Always returns
// 1.
int CPlixFF::DetectEntryMode() {
    int mode = 1;
    for (auto* r : m_recordItems) {
        if (r->GetTableType() != eTablePeriodTotals) continue;
        CKorvexImportExportFileSections* s = SectionsOf(*r);
        const int sec = s ? s->GetSectionNumFromString("PERIODTOTALS") : -1;
        if (sec < 0) continue;
        for (int k = 0; k < s->GetNumDataRecords(sec); ++k)
            for (const char* c : {"TEAM_KILLS", "TEAM_ERRORS", "TEAM_ATTEMPTS"}) {
                // A number field always holds a value: 0 counts as none.
                const std::string v = s->GetSectionData(sec, c, k);
                if (!v.empty() && v != "0") mode = 0;
            }
    }
    if (mode != 0) {
        // A match of match totals whose games' attack totals were left at 0
        // holds its figures in the match-totals rows alone: read as a match
        // of games, its players would be stored with nothing. A file whose
        // rows by game hold no figure but whose match-totals rows do is a
        // match of match totals.
        bool totals = false, games = false;
        for (auto* r : m_recordItems) {
            if (r->GetTableType() != eTableSeason) continue;
            CKorvexImportExportFileSections* s = SectionsOf(*r);
            const int sec = s ? s->GetSectionNumFromString("SEASON") : -1;
            if (sec < 0) continue;
            // SEASON records of entry mode 0 mark the totals figures, and any other mode marks the
            // games figures.
            bool& holds = r->GetDsEntryMode() == 0 ? totals : games;
            for (const std::string& field : s->GetSection(sec).fields) {
                // Who and which game, and the played and started marks, are
                // in the rows of either kind: only the figures tell.
                if (EqualsNoCase(field, "PLRID") || EqualsNoCase(field, "PERIODNUM") || EqualsNoCase(field, "COMPID") ||
                    EqualsNoCase(field, "PLAYED") || EqualsNoCase(field, "STARTED"))
                    continue;
                // A value that does not parse counts as no figure. The scan of a field stops once
                // a figure is found.
                for (int k = 0; k < s->GetNumDataRecords(sec) && !holds; ++k) {
                    int64_t n = 0;
                    if (KorvexParseWhole(s->GetSectionData(sec, field, k), n) && n != 0) holds = true;
                }
            }
        }
        if (totals && !games) mode = 0;
    }
    // The mode is kept both ways. SelectSeasonSections reads it through GetEntryMode, while
    // CreateImportedMatch writes m_entryMode to ENTRYMODE.
    m_pFormatItem->SetEntryMode(mode);
    m_pFormatItem->m_entryMode = mode;
    return 1;
}

namespace {

// The games tables a match's import writes, in the order the corrections
// keep their figures.
const char* const kGameTables[] = {"PERIODS", "PERIODTOTALS", "SEASON"};

// Calls `visit(sections, section, table)` for every section of the import
// that fills one of the games tables (case ignored), `table` its index in
// kGameTables. Sections renamed "NO" are not written and are left out.
template <class Visit>
void ForEachGamesSection(const std::vector<std::unique_ptr<CKorvexImportExportFileSections>>& all, Visit&& visit) {
    // Null slots are skipped: order numbers no record used, and sections SelectSeasonSections
    // dropped.
    for (const auto& sections : all) {
        if (!sections) continue;
        for (int k = 0; k < sections->GetNumSections(); ++k) {
            const std::string& table = sections->GetSectionTableName(k);
            for (size_t t = 0; t < std::size(kGameTables); ++t)
                if (EqualsNoCase(table, kGameTables[t])) visit(*sections, k, t);
        }
    }
}

}  // namespace

// Uses the first record with a COMPETITIONS row. Each value is first checked against its column,
// where TypedValue throws on a value that does not fit and the import is refused. The row is then
// inserted with the flags read from the function fields, the entry mode and both team ids. The new
// COMPID becomes the row's master value and is set on every row of every games section, so
// DetectEntryMode and the team steps must run first.
int CPlixFF::CreateImportedMatch() {
    for (auto* r : m_recordItems) {
        CKorvexImportExportFileSections* s = SectionsOf(*r);
        const int sec = s ? s->GetSectionNumFromString("COMPETITIONS") : -1;
        if (sec < 0 || s->GetNumDataRecords(sec) < 1) continue;
        const auto& section = s->GetSection(sec);
        for (size_t f = 0; f < section.fields.size(); ++f) {
            const auto& v = section.records[0].values[f];
            try {
                CKorvexSectionWriter::TypedValue("COMPETITIONS", section.fields[f], v);
            } catch (const std::exception&) {
                Refuse("the value \"" + v.value_or("") + "\" of COMPETITIONS." + section.fields[f] +
                       " does not fit its column");
            }
        }
        CKorvexSectionWriter::Overrides values = {{"STATUS", CKorvexVariant(eCompFinished)},
                                                  {"ENTRYMODE", CKorvexVariant(m_pFormatItem->m_entryMode)},
                                                  {"NIGHTGAME", CKorvexVariant(m_pFormatItem->m_nightGame)},
                                                  {"LOCATION", CKorvexVariant(m_pFormatItem->m_neutral)},
                                                  {"H_TMID", CKorvexVariant(static_cast<long long>(m_nHomeTeamId))},
                                                  {"V_TMID", CKorvexVariant(static_cast<long long>(m_nVisitorTeamId))}};
        // When no SETLEAGUE flag was read, m_league stays 0 and COMPTYPEID keeps the file's value.
        if (m_pFormatItem->m_league) values["COMPTYPEID"] = CKorvexVariant(m_pFormatItem->m_league);
        m_nImportedCompId = static_cast<int32_t>(m_pWriter->Insert(*s, sec, 0, values, {"COMPID"}));
        s->SetMasterValue(sec, 0, static_cast<unsigned long>(m_nImportedCompId));
        ForEachGamesSection(m_ImportSections, [&](CKorvexImportExportFileSections& other, int k, size_t) {
            for (int rec = 0; rec < other.GetNumDataRecords(k); ++rec)
                other.SetSectionData(k, "COMPID", rec, std::to_string(m_nImportedCompId));
        });
        return 1;
    }
    Refuse("it holds no match (no COMPETITIONS row)");
    return 0;
}

// Keeps only SEASON records whose entry mode matches the match's; the others are renamed "NO".
// SETPLAYED runs for each kept one. A kept section is dropped whole when its row count fits the
// other layout: one row per repetition in games mode when R is not 1, or five in totals mode when
// R is not 5. For example, a totals record with R = 1 holding 60 rows for 12 players is dropped.
int CPlixFF::SelectSeasonSections() {
    const int mode = m_pFormatItem->GetEntryMode();
    for (auto* r : m_recordItems) {
        // The same slot CreateImportSections gave this record.
        const size_t entry = static_cast<size_t>(r->GetRecOrderNum()) - 1;
        CKorvexImportExportFileSections* s = SectionsOf(*r);
        if (!s) continue;
        if (r->GetTableType() == eTableSeason) {
            const int sec = s->GetSectionNumFromString("SEASON");
            if (sec < 0) continue;
            if (r->GetDsEntryMode() != mode) {
                s->SetSectionTableName(sec, "NO");
                continue;
            }
            const std::vector<std::string>* words = Words(*r, true);
            if (words && std::find(words->begin(), words->end(), "SETPLAYED") != words->end() &&
                !ImportPlayedValues(*r))
                return 0;
            const CKorvexFFItem* header = r->GetSecHeaderItem();
            const int reps = header ? header->GetRepNum() : 1;
            const int n = s->GetNumDataRecords(sec);
            if ((r->GetDsEntryMode() != 0 && n == reps && r->GetRecNum() != 1) ||
                (r->GetDsEntryMode() == 0 && n == 5 * reps && r->GetRecNum() != 5))
                m_ImportSections[entry].reset();
        } else if (r->GetTableType() == eTablePeriodTotals && (r->GetDsEntryMode() != 0 || mode != 0)) {
            // Only matches of match totals keep per-game attack totals.
            m_ImportSections[entry].reset();
        }
    }
    return 1;
}

void CPlixFF::CountImportedGames(int& played, int& lastKept) const {
    // Read from the rows as they stand in the sections, before they are
    // written: the games not kept are never written.
    int64_t bestScore[5] = {};  // games 1 to 5: the highest score, 0 for none
    // Only PERIODS sections (index 0) count, and rows whose game or score does not parse are
    // skipped.
    ForEachGamesSection(m_ImportSections, [&](const CKorvexImportExportFileSections& sections, int k, size_t t) {
        if (t != 0) return;
        for (int r = 0; r < sections.GetNumDataRecords(k); ++r) {
            int64_t game = 0, n = 0;
            if (KorvexParseWhole(sections.GetSectionData(k, "PERIODNUM", r), game) && game >= 1 && game <= 5 &&
                KorvexParseWhole(sections.GetSectionData(k, "SCORE", r), n))
                bestScore[game - 1] = std::max(bestScore[game - 1], n);
        }
    });
    // Games played: those of the first five with a score above zero. The
    // rows kept: every game up to the last one with a score; a 0-0 game
    // between played games stays as a game played 0-0 (it does not count
    // as played), and only the 0-0 games after the last played one, and
    // games past the fifth, go.
    played = 0;
    int lastPlayed = 0;
    for (int g = 0; g < 5; ++g)
        if (bestScore[g] > 0) {
            ++played;
            lastPlayed = g + 1;
        }
    // For example, best scores 25, 23, 0, 25, 0 give played = 3, lastPlayed = 4 and lastKept = 4.
    // With no scores at all, played is 0 and only game 1 is kept.
    lastKept = std::max(lastPlayed, 1);
}

// Runs after the rows are written, since it updates them in the database. For each team with a
// team player, that player's row for game 1 (or with PERIODNUM 0) gets PLAYED = played, and later
// games get 0. For example, with played 4, game 1 holds 4 and games 2 to 5 hold 0. Rows with no
// PERIODNUM are left as they are.
void CPlixFF::CorrectImportedMatch(int played) {
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    const auto comp = static_cast<int64_t>(m_nImportedCompId);
    for (int32_t team : {m_nHomeTeamId, m_nVisitorTeamId}) {
        const unsigned long tp = m_pMatcher->GetTeamPlayer(static_cast<unsigned long>(team));
        if (!tp) continue;
        // The match counts once: on the team player's first game.
        CKorvexStatement& flags = db.Cached(
            "UPDATE SEASON SET PLAYED = CASE WHEN PERIODNUM <= 1 THEN ? ELSE 0 END "
            "WHERE COMPID = ? AND PLRID = ? AND PERIODNUM IS NOT NULL");
        // The statement is cached, so it is bound again for each team before running.
        flags.Bind(1, played).Bind(2, comp).Bind(3, static_cast<int64_t>(tp));
        flags.Run();
    }
    // A layout that carries no game count leaves the match at none, which
    // the season's lists by match take for a match not played and reopening
    // it never mends: it gets the games played. A count from the file stays.
    if (played > 0) {
        CKorvexStatement& games = db.Cached(
            "UPDATE COMPETITIONS SET NUMPERIODS = ? WHERE COMPID = ? AND (NUMPERIODS IS NULL OR NUMPERIODS = 0)");
        games.Bind(1, played).Bind(2, comp);
        games.Run();
    }
}

// Sets any negative REC value in the kept SEASON sections to 0 before the rows are written.
// Non-numeric values are left for the writer.
void CPlixFF::ZeroNegativeReceptions() {
    ForEachGamesSection(m_ImportSections, [](CKorvexImportExportFileSections& sections, int k, size_t t) {
        if (std::string_view(kGameTables[t]) != "SEASON") return;
        for (int r = 0; r < sections.GetNumDataRecords(k); ++r) {
            int64_t n = 0;
            // A value that is no number is refused when the rows are written.
            if (KorvexParseWhole(sections.GetSectionData(k, "REC", r), n) && n < 0)
                sections.SetSectionData(k, "REC", r, std::string("0"));
        }
    });
}

// ---------------------------------------------------------------- import

int CPlixFF::ImportSteps() {
    // Each step needs the one before it. Team ids come before TMID. TMID comes before the roster
    // players. Their ids come before PLRID. The entry mode comes before the match row and the
    // section choice. COMPID and lastKept come before the save. The correction comes last, because
    // it updates saved rows.
    if (!AskWhenMatchAlreadyThere()) return 0;
    if (!ResolveImportTeam(eTableVisitorTeams) || !ResolveImportTeam(eTableHomeTeams)) return 0;
    if (!ImportTeamIds() || !ImportRosters() || !ImportPlayerIds() || !ImportPeriodNumbers()) return 0;
    // Its result is not tested, since it always returns 1.
    DetectEntryMode();
    if (!CreateImportedMatch()) return 0;
    if (!SelectSeasonSections()) return 0;
    ZeroNegativeReceptions();
    int played = 0, lastKept = 0;
    CountImportedGames(played, lastKept);
    if (!SaveGenericSection(lastKept)) return 0;
    CorrectImportedMatch(played);
    return 1;
}

// Reads the definition, then the data file into sections, and runs ImportSteps inside KorvexWrite
// with a writer and a matcher. A refusal in the steps is caught inside the lambda and thrown again
// only after KorvexWrite returns. Then, on every path, the message is shown and the items and path
// are cleared. Returns 1 only when every step succeeded.
int CPlixFF::ImportFromFile(const std::string& path, const std::string& season) {
    m_strSeasonName = season;
    // Reset first, so nothing is carried over from an earlier import.
    m_nImportedCompId = m_nHomeTeamId = m_nVisitorTeamId = 0;
    m_bNewHomeTeam = m_bNewVisitorTeam = 0;
    // An empty season name skips this check.
    if (!season.empty() && season != GKorvexSeasonDBClient::GetOpenSeasonName()) {
        Message("The season \"" + season + "\" is not the open season: nothing was imported.");
        return 0;
    }
    if (!ReadDefinitionFile(0, season)) return 0;
    m_dataPath = path;
    std::string data, refusal;
    int ok = 0;
    try {
        switch (ReadDataBytes(path, data)) {
            case EDataRead::eUnreadable:
                Refuse("it cannot be read");
                break;
            case EDataRead::eTooLarge:
                Refuse("it is too large");
                break;
            case EDataRead::eRead:
                break;
        }
        CreateImportSections();
        // The record counts first: a section's length depends on them.
        SetRecordCounts("IMP");
        if (!SetRepeatCounts(data)) {
            // The sections from here on keep no count read from the file.
        }
        if (!BuildSectionHeaders()) Refuse("its sections cannot be made");
        ReadDataFile(data);
        ok = KorvexWrite([&] {
            CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
            CKorvexSectionWriter writer(db);
            CKorvexImportMatcher matcher(db, writer);
            // The pointers refer to locals of this lambda and are cleared before it returns, so no
            // step can use them after the write.
            m_pWriter = &writer;
            m_pMatcher = &matcher;
            int done = 0;
            try {
                done = ImportSteps();
            } catch (const CKorvexFFError& e) {
                refusal = e.what();
            }
            m_pWriter = nullptr;
            m_pMatcher = nullptr;
            return done;
        });
        if (!refusal.empty()) throw CKorvexFFError(refusal);
    } catch (const CKorvexFFError& e) {
        // Cleared here too, for a refusal thrown before the lambda's own clearing.
        m_pWriter = nullptr;
        m_pMatcher = nullptr;
        Message(std::string(e.what()) + ". Nothing was imported.");
        ok = 0;
    }
    // A failed import keeps no match id.
    if (!ok) m_nImportedCompId = 0;
    ClearItems();
    m_dataPath.clear();
    return ok;
}
