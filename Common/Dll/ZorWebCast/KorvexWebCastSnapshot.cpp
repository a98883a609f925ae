// The season snapshot of the webcast document: the match's rows, table by
// table, read outside the engine lock and swapped in under it.
#include <chrono>
#include <clocale>
#include <cwctype>

#include "Common/Dll/ZorWebCast/KorvexWebCast.h"
#include "Platform/Format.h"

using namespace ZorWebCast;

namespace {

// True only when all n characters from position from are ASCII digits; a range running past the
// end gives false, so callers can probe positions without first checking the length.
bool IsDigits(const std::string& s, size_t from, size_t n) {
    if (from + n > s.size()) return false;
    for (size_t i = from; i < from + n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Date-time text as the database's XML form writes it: a date alone gets
// midnight, a time alone the day 1899-12-30.
std::string DateTimeText(const std::string& v) {
    // Only the leading four-digit, two-digit, two-digit groups and their dashes are checked here;
    // what follows the tenth character is judged below.
    const bool date =
        v.size() >= 10 && IsDigits(v, 0, 4) && v[4] == '-' && IsDigits(v, 5, 2) && v[7] == '-' && IsDigits(v, 8, 2);
    // Reads HH:MM at position at, then copies :SS when present or appends ":00", so out always has
    // eight characters; a one-digit hour such as "7:05" fails the check.
    const auto time = [&](size_t at, std::string& out) {
        if (!(IsDigits(v, at, 2) && v.size() > at + 2 && v[at + 2] == ':' && IsDigits(v, at + 3, 2))) return false;
        out = v.substr(at, 5);
        if (v.size() >= at + 8 && v[at + 5] == ':' && IsDigits(v, at + 6, 2))
            out += v.substr(at + 5, 3);
        else
            out += ":00";
        return true;
    };
    std::string t;
    // A bare date of exactly ten characters gets midnight appended.
    if (date && v.size() == 10) return v + "T00:00:00";
    // The separator is a space or "T" and always becomes "T"; anything after the seconds, such as
    // fractions or a zone, is dropped, so "<date> 14:30:15.250" gives "<date>T14:30:15".
    if (date && v.size() > 11 && (v[10] == ' ' || v[10] == 'T') && time(11, t)) return v.substr(0, 10) + "T" + t;
    // Text that starts with a time and has no date gets the fixed day, so "14:30" gives that day
    // followed by "T14:30:00".
    if (!date && time(0, t)) return "1899-12-30T" + t;
    // Anything else passes through unchanged, including a date followed by text that is not a
    // time.
    return v;
}

// Upper case by Unicode's simple mappings, whatever the user's locale.
std::string UpperUnicode(const std::string& text) {
    // The locale is made once, on the first call; if it cannot be made, characters keep their case
    // instead of following the process locale.
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    std::wstring w = Utf8ToWide(text);
    // Each wide character is mapped on its own, so no mapping can change the text's length.
    for (wchar_t& c : w) c = utf8 ? static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), utf8)) : c;
    return WideToUtf8(w);
}

// Only spaces are trimmed, not tabs or line breaks; "  AB " gives "AB" and an all-space string
// gives an empty one.
std::string TrimBlanks(const std::string& s) {
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The text form of a value; false for NULL (the row has no attribute).
bool ValueText(const SSeasonColumn& column, const SSeasonValue& v, std::string& out) {
    // The declared type chooses the rendering; every test below is a case-sensitive prefix test,
    // so "BOOLEAN" and any longer name starting with it both count.
    const std::string& type = column.declaredType;
    switch (v.type) {
        case SQLITE_NULL:
            return false;
        case SQLITE_INTEGER:
            if (type.rfind("BOOLEAN", 0) == 0)
                out = v.integer ? "True" : "False";
            else
                out = std::to_string(v.integer);
            return true;
        case SQLITE_FLOAT:
            // A real in a BOOLEAN column is true when nonzero, so 0.5 gives "True".
            out = type.rfind("BOOLEAN", 0) == 0 ? (v.real != 0 ? "True" : "False") : FormatNumber(v.real);
            return true;
        case SQLITE_BLOB: {
            // Each blob byte becomes two uppercase hex digits, high nibble first, so the byte 0x2F
            // gives "2F".
            static const char kHex[] = "0123456789ABCDEF";
            out.clear();
            for (unsigned char c : v.text) {
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
            return true;
        }
        default:
            // Text and any other storage class are used as stored, except in DATETIME columns,
            // which are normalised by DateTimeText.
            out = type.rfind("DATETIME", 0) == 0 ? DateTimeText(v.text) : v.text;
            return true;
    }
}

// The player's name for name checks: LAST,FIRST upper-cased (LAST alone
// when the first name is blank); none when the last name is missing.
bool CheckName(const SSeasonTable& table, const std::vector<SSeasonValue>& row, std::string& out) {
    // Find gives a negative index for a column the table lacks.
    const int last = table.Find("LASTNAME"), first = table.Find("FIRSTNAME");
    if (last < 0 || row[size_t(last)].type == SQLITE_NULL) return false;
    const std::string l = TrimBlanks(row[size_t(last)].text);
    // A missing or NULL first name becomes empty, which selects the last name alone below.
    const std::string f =
        first < 0 || row[size_t(first)].type == SQLITE_NULL ? "" : TrimBlanks(row[size_t(first)].text);
    // Blanks are trimmed before casing, so " ab " and "cd" give "AB,CD"; a last name of only
    // spaces still counts as present.
    out = UpperUnicode(f.empty() ? l : l + "," + f);
    return true;
}

}  // namespace

// Path and match are copied under m_lock, and the database work runs under m_readMutex alone;
// m_lock is taken again only to publish the results, so the engine lock is never held during file
// reads.
bool CKorvexWebCast::SetupConnection() {
    std::string path;
    long compId = 0;
    {
        CVnCriticalSectionLock lock(m_lock);
        path = m_seasonDBPath;
        compId = m_compID;
    }
    // m_readMutex serialises every use of m_reader: here, in ReadSnapshot, in RefreshDatabase's
    // close and in SaveRecordsetToDoc.
    std::lock_guard<std::mutex> read(m_readMutex);
    std::string error;
    // Clearing m_setupDone makes RefreshDatabase try the whole setup again on its next pass.
    if (path.empty() || !m_reader.Open(path, &error)) {
        LogOnce("CKorvexWebCsat(SetupConnection): open database failed!");
        CVnCriticalSectionLock lock(m_lock);
        m_setupDone = false;
        return false;
    }
    std::vector<SSeasonTable> tables;
    if (!m_reader.ReadTables(tables, &error)) {
        LogOnce("CKorvexWebCsat(Start): open schema failed!");
        m_reader.Close();
        return false;
    }
    // The match's two teams.
    const SSeasonTable* comps = nullptr;
    // The table name is compared case-sensitively, unlike the column names further down; if the
    // name appears twice, the last one is used.
    for (const auto& t : tables)
        if (t.name == "COMPETITIONS") comps = &t;
    const int home = comps ? comps->Find("H_TMID") : -1, visitor = comps ? comps->Find("V_TMID") : -1;
    if (!comps || home < 0 || visitor < 0) {
        LogOnce("CKorvexWebCsat(SetTeams): Excute failed!");
        m_reader.Close();
        return false;
    }
    bool found = false;
    long homeTeam = 0, visitorTeam = 0;
    // Rows whose COMPID equals the match are read; only the first is kept and later ones are
    // ignored.
    bool readOk = m_reader.ReadRows(
        *comps, "COMPID", {compId},
        [&](const std::vector<SSeasonValue>& row) {
            if (found) return;
            found = true;
            homeTeam = static_cast<long>(row[size_t(home)].integer);
            visitorTeam = static_cast<long>(row[size_t(visitor)].integer);
        },
        &error);
    if (!readOk) {
        LogOnce("CKorvexWebCsat(SetTeams): Excute failed!");
        m_reader.Close();
        return false;
    }
    if (!found) {
        LogOnce("CKorvexWebCsat(): get value failed!");
        m_reader.Close();
        return false;
    }
    // The filters: a table with COMPID is limited to the match, one with
    // TMID (and no COMPID) to its two teams, any other is not copied.
    std::vector<SFilter> filters;
    // Column names are compared without case; a table that has both COMPID and TMID is filtered by
    // COMPID.
    for (const auto& t : tables) {
        bool byComp = false, byTeam = false;
        for (const auto& c : t.columns) {
            byComp = byComp || EqualsNoCase(c.name, "COMPID");
            byTeam = byTeam || EqualsNoCase(c.name, "TMID");
        }
        if (byComp || byTeam) filters.push_back({t, byComp});
    }
    // Teams, filters and match are published together under one lock, so FiltersNow never returns
    // the filters of one setup with the teams of another.
    CVnCriticalSectionLock lock(m_lock);
    m_homeTeam = homeTeam;
    m_visitorTeam = visitorTeam;
    m_filters = std::move(filters);
    m_setupDone = true;
    // Version -1 makes the next ReadSnapshot read every table even when the file has not changed.
    m_snapshotVersion = -1;
    m_setupCompID = compId;
    m_setupPath = path;
    m_lastFailure.clear();
    return true;
}

// Everything is copied under one lock, so the filters, match and teams that are returned were all
// current at the same moment.
void CKorvexWebCast::FiltersNow(std::vector<SFilter>& filters, long& compId, long& home, long& visitor) {
    CVnCriticalSectionLock lock(m_lock);
    filters = m_filters;
    compId = m_compID;
    home = m_homeTeam;
    visitor = m_visitorTeam;
}

// All filtered tables are read inside one reader snapshot, so they show the same committed state;
// unchanged means the data version and the match equal those of the last full read, and in that
// case snap is left empty.
bool CKorvexWebCast::ReadSnapshot(std::vector<SSnapTable>& snap, std::string& failure, bool& unchanged) {
    unchanged = false;
    std::vector<SFilter> filters;
    long compId = 0, home = 0, visitor = 0;
    FiltersNow(filters, compId, home, visitor);
    std::lock_guard<std::mutex> read(m_readMutex);
    std::string error;
    if (!m_reader.BeginSnapshot(&error)) {
        failure = "CKorvexWebCsat(GetTableRecordset): excute failed!";
        return false;
    }
    // A data version of 0 never counts as unchanged below.
    const int64_t version = m_reader.DataVersion();
    {
        CVnCriticalSectionLock lock(m_lock);
        // Both version and match must be equal, because a new match selects different rows from
        // the same data.
        if (version != 0 && version == m_snapshotVersion && compId == m_snapshotCompID) {
            unchanged = true;
            m_reader.EndSnapshot();
            return true;
        }
    }
    static const std::string kCheckName = "CHECKNAME";
    bool ok = true;
    for (const SFilter& f : filters) {
        // A set stop flag abandons the read as a failure, so RefreshDatabase closes the reader and
        // redoes the setup on a later pass.
        if (m_stopFlag) {
            ok = false;
            break;
        }
        SSnapTable t;
        t.name = f.table.name;
        const bool rosters = f.table.name == "ROSTERS";
        // Column names are checked once: one that cannot be an attribute
        // name is left out of the rows.
        std::vector<int> slot;
        // slot maps each column index to its attribute index, or -1; for columns A, "1x", B the
        // slots are 0, -1, 1 and the attributes are A, B.
        for (const auto& c : f.table.columns) {
            slot.push_back(IsValidXmlName(c.name) ? static_cast<int>(t.attributes.size()) : -1);
            if (slot.back() >= 0) t.attributes.push_back(c.name);
        }
        // CHECKNAME takes the slot after the last valid column, and only ROSTERS gets it.
        const int checkSlot = static_cast<int>(t.attributes.size());
        if (rosters) t.attributes.push_back(kCheckName);
        // Each row is kept sparse, as (slot, text) pairs in column order; NULL values and left-out
        // columns add no pair, so rows of one table can differ in length.
        const auto addRow = [&](const std::vector<SSeasonValue>& row) {
            std::vector<std::pair<int, std::string>> cells;
            cells.reserve(t.attributes.size());
            std::string text;
            for (size_t c = 0; c < f.table.columns.size(); ++c)
                if (slot[c] >= 0 && ValueText(f.table.columns[c], row[c], text)) cells.emplace_back(slot[c], text);
            if (rosters && CheckName(f.table, row, text)) cells.emplace_back(checkSlot, text);
            t.rows.push_back(std::move(cells));
        };
        std::string column;
        // The column's own spelling is passed to ReadRows, matched without case; if more than one
        // matches, the last wins.
        for (const auto& c : f.table.columns)
            if (EqualsNoCase(c.name, f.byCompID ? "COMPID" : "TMID")) column = c.name;
        // COMPID tables are keyed by the match and TMID tables by both team ids.
        const std::vector<int64_t> values =
            f.byCompID ? std::vector<int64_t>{compId} : std::vector<int64_t>{home, visitor};
        if (!m_reader.ReadRows(f.table, column, values, addRow, &error)) {
            ok = false;
            break;
        }
        // Tables stay in filter order, so the order is the same from pass to pass; RefreshDatabase
        // relies on this when it compares tables by index.
        snap.push_back(std::move(t));
    }
    // The snapshot is ended on both the success path and the failure path.
    m_reader.EndSnapshot();
    if (!ok) failure = "CKorvexWebCsat(GetTableRecordset): excute failed!";
    // The version is recorded only after a full read, so a partial or stopped read can never let a
    // later pass skip.
    if (ok) {
        CVnCriticalSectionLock lock(m_lock);
        m_snapshotVersion = version;
        m_snapshotCompID = compId;
    }
    return ok;
}

namespace {

// The "data" element of one table, as the root of a scratch document.
CComPtr<IXMLDOMNode> BuildData(const CKorvexWebCast::SSnapTable& t) {
    // Built in a document of its own, so callers can build outside m_lock and then move the result
    // into the webcast document; gives null when the document or its root cannot be made.
    CComPtr<IXMLDOMDocument2> scratch;
    CComPtr<IXMLDOMNode> data;
    if (FAILED(CreateXmlDocument(&scratch)) || FAILED(scratch->createElement("data", &data)) ||
        FAILED(scratch->appendChild(data, nullptr)))
        return nullptr;
    std::vector<std::pair<const std::string*, std::string>> attributes;
    for (const auto& row : t.rows) {
        attributes.clear();
        // The attribute names point into t.attributes, so t must outlive the call to
        // AppendElementWithAttributes.
        for (const auto& [slot, value] : row) attributes.emplace_back(&t.attributes[size_t(slot)], value);
        AppendElementWithAttributes(data, "row", attributes);
    }
    return data;
}

// The same rows with the same attributes present: only values may differ.
bool SameShape(const CKorvexWebCast::SSnapTable& a, const CKorvexWebCast::SSnapTable& b) {
    // Names, attribute lists and row counts are compared first, then the slot of each pair; the
    // texts are ignored, so true means every difference is a value that can be set in place.
    if (a.name != b.name || a.attributes != b.attributes || a.rows.size() != b.rows.size()) return false;
    for (size_t r = 0; r < a.rows.size(); ++r) {
        if (a.rows[r].size() != b.rows[r].size()) return false;
        for (size_t c = 0; c < a.rows[r].size(); ++c)
            if (a.rows[r][c].first != b.rows[r][c].first) return false;
    }
    return true;
}

}  // namespace

bool CKorvexWebCast::RefreshDatabase() {
    // One refresh runs at a time, in this order: setup if needed, read, compare with m_snap, then
    // a short swap under m_lock.
    std::lock_guard<std::mutex> refresh(m_refreshMutex);
    bool needSetup = false;
    long compId = 0;
    {
        CVnCriticalSectionLock lock(m_lock);
        // Setup is redone when it failed, or when the match or the season file has changed since
        // it last ran.
        needSetup = !m_setupDone || m_setupCompID != m_compID || m_setupPath != m_seasonDBPath;
        compId = m_compID;
    }
    if (needSetup && !SetupConnection()) return false;
    std::vector<SSnapTable> snap;
    std::string failure;
    bool unchanged = false;
    if (!ReadSnapshot(snap, failure, unchanged)) {
        // The last "Database" stays; the next pass opens the file again.
        if (!failure.empty()) LogOnce(failure);
        // Closing the reader and resetting setup and version makes the next pass reopen the file
        // and read every table again.
        std::lock_guard<std::mutex> read(m_readMutex);
        m_reader.Close();
        CVnCriticalSectionLock lock(m_lock);
        m_setupDone = false;
        m_snapshotVersion = -1;
        return false;
    }
    if (unchanged) {
        // Nothing was committed since these rows were read: they stand.
        SetFileGenOptions();
        return true;
    }

    // What differs from the rows in the document. Tables whose rows came or
    // went are built again outside the lock; changed values are set in
    // place under it. Another list of tables: the whole part is built again.
    bool whole = m_snapDatabase == nullptr || snap.size() != m_snap.size() || m_snapCompID != compId;
    for (size_t i = 0; !whole && i < snap.size(); ++i)
        whole = snap[i].name != m_snap[i].name || snap[i].attributes != m_snap[i].attributes;
    // The pointers point into snap and stay valid until snap is moved into m_snap after the swap.
    struct SChange {
        size_t table, row;
        const std::string* name;
        const std::string* value;
    };
    std::vector<SChange> changes;
    std::vector<std::pair<size_t, CComPtr<IXMLDOMNode>>> rebuilt;
    CComPtr<IXMLDOMNode> freshDatabase;
    // The whole part is a Database element holding Tables, with one Table for each snapshot table
    // in snap order, and each Table holds the data element from BuildData.
    if (whole) {
        CComPtr<IXMLDOMDocument2> scratch;
        CComPtr<IXMLDOMNode> db, tables;
        if (FAILED(CreateXmlDocument(&scratch)) || FAILED(scratch->createElement("Database", &db)) ||
            FAILED(scratch->appendChild(db, nullptr)))
            return false;
        db->setAttribute("Name", "Korvex");
        db->setAttribute("Type", "SingleGame");
        db->setAttribute("Provider", "ADO");
        db->setAttribute("CompID", std::to_string(compId));
        scratch->createElement("Tables", &tables);
        db->appendChild(tables, nullptr);
        for (const auto& t : snap) {
            CComPtr<IXMLDOMNode> table, data = BuildData(t);
            scratch->createElement("Table", &table);
            table->setAttribute("Name", t.name);
            tables->appendChild(table, nullptr);
            // A table whose data could not be built gets no data element, which makes the count
            // check under the lock fail.
            if (data) table->appendChild(data, nullptr);  // moves
        }
        tables.Release();
        freshDatabase = db;
    } else {
        // A table with another shape is rebuilt; a table with the same shape yields one change for
        // each cell whose text differs, so a score going from "12" to "13" in row 4 gives one
        // change for that table and row 4.
        for (size_t i = 0; i < snap.size(); ++i) {
            if (!SameShape(snap[i], m_snap[i])) {
                rebuilt.emplace_back(i, BuildData(snap[i]));
                continue;
            }
            for (size_t r = 0; r < snap[i].rows.size(); ++r)
                for (size_t c = 0; c < snap[i].rows[r].size(); ++c)
                    if (snap[i].rows[r][c].second != m_snap[i].rows[r][c].second)
                        changes.push_back(
                            {i, r, &snap[i].attributes[size_t(snap[i].rows[r][c].first)], &snap[i].rows[r][c].second});
        }
    }

    // The old rows are let go after the lock, so they are freed outside it.
    CComPtr<IXMLDOMNode> old;
    // Replaced data nodes are held here, like old, so that they are released after the lock is
    // given up.
    std::vector<CComPtr<IXMLDOMNode>> replaced;
    bool ok = true;
    {
        CVnCriticalSectionLock lock(m_lock);
        // The time spent under m_lock is measured into m_lastSwapNs.
        const auto start = std::chrono::steady_clock::now();
        CComPtr<IXMLDOMDocument2> doc = GetWebCastDocument();
        CComPtr<IXMLDOMNode> webcast, parent;
        // Without a document or a /Webcast element, false is returned before anything changes.
        if (!doc || doc->selectSingleNode("/Webcast", &webcast) != S_OK) return false;
        if (whole) {
            // Any existing Database element is removed, whatever produced it, before the fresh one
            // is appended.
            if (doc->selectSingleNode("/Webcast/Database", &old) == S_OK) webcast->removeChild(old, nullptr);
            ok = SUCCEEDED(webcast->appendChild(freshDatabase, nullptr));
            if (!ok) Log("CKorvexWebCsat(ExtractTableData): append child failed!");
            // This is set even when the append failed; the !ok branch below then releases it.
            m_snapDatabase = freshDatabase;
            m_snapData.clear();
            CComPtr<IXMLDOMNodeList> datas;
            // The data nodes are collected in document order, which is snap order, so
            // m_snapData[i] belongs to snap[i].
            if (ok && SUCCEEDED(freshDatabase->selectNodes("Tables/Table/data", &datas))) {
                long n = 0;
                datas->get_length(&n);
                for (long i = 0; i < n; ++i) {
                    CComPtr<IXMLDOMNode> d;
                    datas->get_item(i, &d);
                    m_snapData.push_back(d);
                }
            }
            // A short count would break the index match, so it counts as a failure and forces a
            // whole rebuild on the next pass.
            ok = ok && m_snapData.size() == snap.size();
        } else if (m_snapDatabase->get_parentNode(&parent) != S_OK) {
            ok = false;  // the part was replaced elsewhere: built whole next time
        } else {
            // Each rebuilt data element takes the old one's place inside its Table; the first
            // failure stops the loop.
            for (auto& [i, data] : rebuilt) {
                CComPtr<IXMLDOMNode> table;
                if (!data || m_snapData[i]->get_parentNode(&table) != S_OK ||
                    FAILED(table->replaceChild(data, m_snapData[i], nullptr))) {
                    ok = false;
                    break;
                }
                replaced.push_back(m_snapData[i]);
                m_snapData[i] = data;
            }
            // After the first failed set, the remaining changes are skipped; c.row is the row's
            // position, which SameShape guaranteed is the same in the document.
            for (const auto& c : changes)
                if (ok)
                    ok = SUCCEEDED(
                        SetChildElementAttribute(m_snapData[c.table], static_cast<long>(c.row), *c.name, *c.value));
        }
        m_lastFailure.clear();
        m_lastSwapNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        // Dropping the part pointer and the version forces a whole rebuild and a full read on the
        // next pass.
        if (!ok) {
            m_snapDatabase.Release();
            m_snapshotVersion = -1;
        }
    }
    // m_snap advances only on success, so the next comparison is always made against what the
    // document holds.
    if (ok) {
        m_snap = std::move(snap);
        m_snapCompID = compId;
    }
    SetFileGenOptions();
    return ok;
}

// Builds a separate rowset document for one filtered table, read straight from the database
// outside any snapshot; gives 1 with *out holding the document, or 0 with *out null.
int CKorvexWebCast::SaveRecordsetToDoc(const std::string& tableName, IXMLDOMDocument2** out) {
    if (!out) return 0;
    *out = nullptr;
    std::vector<SFilter> filters;
    long compId = 0, home = 0, visitor = 0;
    FiltersNow(filters, compId, home, visitor);
    const SFilter* f = nullptr;
    for (const auto& x : filters)
        if (x.table.name == tableName) f = &x;
    // Only tables that SetupConnection kept as filters can be exported; any other name gives 0.
    if (!f) return 0;
    // The rowset form: a schema of the columns, then "rs:data" with one
    // "z:row" per record, built node by node.
    static const char kRowset[] = "urn:schemas-microsoft-com:rowset";
    static const char kSchema[] = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
    CComPtr<IXMLDOMDocument2> doc;
    CComPtr<IXMLDOMNode> root, schema, type, data;
    if (FAILED(CreateXmlDocument(&doc))) {
        Log("CKorvexWebCsat(SaveRecordsetToDoc): create doc failed!");
        return 0;
    }
    doc->setProperty("SelectionLanguage", CComVariant("XPath"));
    doc->setProperty("SelectionNamespaces", CComVariant(std::string("xmlns:rs='") + kRowset + "'"));
    if (FAILED(doc->createElement("xml", &root)) || FAILED(doc->appendChild(root, nullptr)) ||
        FAILED(doc->createNode(NODE_ELEMENT, "s:Schema", kSchema, &schema)) ||
        FAILED(doc->createNode(NODE_ELEMENT, "s:ElementType", kSchema, &type)) ||
        FAILED(doc->createNode(NODE_ELEMENT, "rs:data", kRowset, &data)))
        return 0;
    schema->setAttribute("id", "RowsetSchema");
    type->setAttribute("name", "row");
    for (size_t c = 0; c < f->table.columns.size(); ++c) {
        CComPtr<IXMLDOMNode> column;
        if (!IsValidXmlName(f->table.columns[c].name) ||
            FAILED(doc->createNode(NODE_ELEMENT, "s:AttributeType", kSchema, &column)))
            continue;
        column->setAttribute("name", f->table.columns[c].name);
        // The number is the column's 1-based position in the table, so left-out names leave gaps:
        // columns A, "1x", B are numbered 1 and 3.
        column->setAttribute("number", std::to_string(c + 1));
        type->appendChild(column, nullptr);
    }
    schema->appendChild(type, nullptr);
    root->appendChild(schema, nullptr);
    root->appendChild(data, nullptr);
    std::string column, error;
    for (const auto& c : f->table.columns)
        if (EqualsNoCase(c.name, f->byCompID ? "COMPID" : "TMID")) column = c.name;
    const std::vector<int64_t> values =
        f->byCompID ? std::vector<int64_t>{compId} : std::vector<int64_t>{home, visitor};
    const bool rosters = f->table.name == "ROSTERS";
    bool ok = false;
    {
        std::lock_guard<std::mutex> read(m_readMutex);
        ok = m_reader.ReadRows(
            f->table, column, values,
            [&](const std::vector<SSeasonValue>& row) {
                CComPtr<IXMLDOMNode> r;
                // A row whose element cannot be made is skipped and the read goes on.
                if (FAILED(doc->createNode(NODE_ELEMENT, "z:row", "#RowsetSchema", &r))) return;
                std::string text;
                for (size_t c = 0; c < f->table.columns.size(); ++c)
                    if (ValueText(f->table.columns[c], row[c], text)) r->setAttribute(f->table.columns[c].name, text);
                if (rosters && CheckName(f->table, row, text)) r->setAttribute("CHECKNAME", text);
                data->appendChild(r, nullptr);
            },
            &error);
    }
    if (!ok) {
        Log("CKorvexWebCsat(GetTableRecordset): excute failed!");
        return 0;
    }
    *out = doc.Detach();
    return 1;
}
