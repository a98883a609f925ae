// The rebuild of the library engine's document from the season file. The
// file is read in one read transaction outside the engine lock; what
// changed since the last rebuild is built in a scratch document; only
// putting it in place holds the lock. A failed read keeps the last
// "Database" and is tried again at the next tick.
#include <chrono>
#include <filesystem>

#include "Common/Dll/KorvexWebCast/KorvexWebCast.h"

namespace KorvexWebCast2 {

namespace {

// The value as SQLite gives it as text; NULL as the empty text.
std::string ValueText(const SSeasonValue& v) {
    switch (v.type) {
        case SQLITE_NULL:
            return std::string();
        case SQLITE_INTEGER:
            return std::to_string(v.integer);
        default:
            return v.text;  // text, the bytes of a blob, SQLite's text of a real
    }
}

bool SameTables(const std::vector<SReadTable>& a, const std::vector<SReadTable>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].columns != b[i].columns) return false;
    return true;
}

CComPtr<IXMLDOMNode> NewElement(IXMLDOMDocument2* doc, const char* name) {
    CComPtr<IXMLDOMNode> element;
    doc->createElement(name, &element);
    return element;
}

void AppendRow(IXMLDOMNode* parent, const SReadTable& table, const std::vector<std::string>& row) {
    static const std::string kRow = "row";
    std::vector<std::pair<const std::string*, std::string>> attributes;
    attributes.reserve(row.size());
    for (size_t c = 0; c < row.size(); ++c) attributes.emplace_back(&table.columns[c], row[c]);
    AppendElementWithAttributes(parent, kRow, attributes);
}

// A table's "Data" with all its rows, in the scratch document; none when
// a stop comes first.
CComPtr<IXMLDOMNode> BuildData(IXMLDOMDocument2* scratch, const SReadTable& table, const std::atomic<bool>& stop) {
    CComPtr<IXMLDOMNode> data = NewElement(scratch, "Data");
    for (size_t r = 0; data && r < table.rows.size(); ++r) {
        if (r % 1024 == 0 && stop) return nullptr;
        AppendRow(data, table, table.rows[r]);
    }
    return data;
}

}  // namespace

void CKorvexWebCast::ReportOnce(const std::string& text) {
    // The same trouble met at another step (opening, listing the tables,
    // reading rows) is the same error: the database's own words decide.
    const size_t colon = text.rfind(": ");
    const std::string cause = colon == std::string::npos ? text : text.substr(colon + 2);
    if (cause == m_lastError) return;
    m_lastError = cause;
    std::function<void(const std::string&)> reporter;
    {
        CVnCriticalSectionLock lock(m_lock);
        reporter = m_errorReporter;
    }
    if (reporter)
        reporter(text);
    else
        ReportVnProblem("KorvexWebCast", text);
}

int CKorvexWebCast::ExtractTableData() {
    std::lock_guard<std::mutex> one(m_rebuildMutex);
    std::string path;
    long compId = 0;
    {
        CVnCriticalSectionLock lock(m_lock);
        path = m_dbPath;
        compId = m_compId;
    }
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        // Nothing to read: the worker ends (a missing file is never made).
        m_reader.Close();
        m_readVersion = -1;
        return 0;
    }
    SSeasonRead read;
    try {
        ReadSeason(path, compId, read);
    } catch (const CDBException& e) {
        // A locked or damaged file: the last rows stay, the file is opened
        // again next time, and the user hears of each new error once.
        m_reader.Close();
        m_readVersion = -1;
        if (!m_interrupt) ReportOnce(std::string("CDBException: ") + e.what());
        return 1;
    }
    PutInPlace(read, compId);
    m_lastError.clear();
    return 1;
}

void CKorvexWebCast::ReadSeason(const std::string& path, long compId, SSeasonRead& read) {
    std::string error;
    if (!m_reader.IsOpen() || m_reader.Path() != path) {
        m_reader.Close();
        m_readVersion = -1;
        m_tablesSchema = -1;
        if (!m_reader.Open(path, &error)) throw CDBException(error);
    }
    if (!m_reader.BeginSnapshot(&error)) throw CDBException(error);
    struct SEnd {
        CSeasonReader& reader;
        ~SEnd() { reader.EndSnapshot(); }
    } end{m_reader};
    // Nothing committed since the rows in the document were read: they stand.
    const int64_t version = m_reader.DataVersion();
    if (version != 0 && version == m_readVersion && compId == m_readCompId && m_database) {
        read.unchanged = true;
        return;
    }
    // The tables and their columns, read again only when they changed.
    const int64_t schema = m_reader.SchemaVersion();
    if (schema < 0 || schema != m_tablesSchema) {
        m_tablesSchema = -1;
        if (!m_reader.ReadTables(m_tables, &error)) throw CDBException(error);
        m_tablesSchema = schema;
    }
    for (const SSeasonTable& t : m_tables) {
        if (!t.name.empty() && t.name[0] == '~') continue;  // the database engine's own
        if (m_interrupt) throw CDBException("the read was interrupted");
        SReadTable out;
        out.name = t.name;
        // A column whose name cannot be an attribute name is left out.
        std::vector<size_t> kept;
        for (size_t c = 0; c < t.columns.size(); ++c) {
            if (!IsValidXmlName(t.columns[c].name)) continue;
            kept.push_back(c);
            out.columns.push_back(t.columns[c].name);
        }
        const bool byMatch = t.Find("COMPID") >= 0;
        const auto addRow = [&](const std::vector<SSeasonValue>& row) {
            std::vector<std::string> cells;
            cells.reserve(kept.size());
            for (size_t c : kept) cells.push_back(ValueText(row[c]));
            out.rows.push_back(std::move(cells));
        };
        if (!m_reader.ReadRows(t, byMatch ? "COMPID" : "", {compId}, addRow, &error)) throw CDBException(error);
        read.tables.push_back(std::move(out));
    }
    m_readVersion = version;
    m_readCompId = compId;
}

void CKorvexWebCast::PutInPlace(SSeasonRead& read, long compId) {
    // Outside the lock: the rows that differ from those in the document,
    // built in a scratch document. Another list of tables or another match:
    // the whole part anew.
    CComPtr<IXMLDOMDocument2> scratch;
    CreateXmlDocument(&scratch);
    const bool whole = !read.unchanged && (!m_database || compId != m_shownCompId || !SameTables(read.tables, m_shown));
    // No handle may reach inside a tree that is to move into the document
    // (it would be copied): the new part's tables are counted, not held.
    CComPtr<IXMLDOMNode> freshDatabase;
    size_t freshTables = 0;
    struct SPatch {
        size_t table = 0;
        CComPtr<IXMLDOMNode> data;                                // the whole "Data" anew, or
        std::vector<std::pair<long, CComPtr<IXMLDOMNode>>> rows;  // rows in place of those at these places
    };
    std::vector<SPatch> patches;
    if (scratch && whole) {
        freshDatabase = NewElement(scratch, "Database");
        CComPtr<IXMLDOMNode> tables = NewElement(scratch, "Tables");
        if (freshDatabase && tables) {
            freshDatabase->setAttribute("Name", "Korvex");
            freshDatabase->setAttribute("Type", "SingleGame");
            freshDatabase->setAttribute("Provider", "ADO");
            freshDatabase->setAttribute("CompID", std::to_string(compId));
            freshDatabase->appendChild(tables, nullptr);
            for (const SReadTable& t : read.tables) {
                CComPtr<IXMLDOMNode> table = NewElement(scratch, "Table"), data = BuildData(scratch, t, m_interrupt);
                if (!table || !data) break;
                table->setAttribute("Name", t.name);
                table->appendChild(data, nullptr);
                tables->appendChild(table, nullptr);
                ++freshTables;
            }
        }
    } else if (scratch && !read.unchanged) {
        for (size_t i = 0; i < read.tables.size(); ++i) {
            const auto& now = read.tables[i].rows;
            const auto& shown = m_shown[i].rows;
            if (now == shown) continue;
            SPatch p;
            p.table = i;
            std::vector<size_t> changed;
            if (now.size() == shown.size())
                for (size_t r = 0; r < now.size(); ++r)
                    if (now[r] != shown[r]) changed.push_back(r);
            if (!changed.empty() && changed.size() * 2 <= now.size()) {
                CComPtr<IXMLDOMNode> holder = NewElement(scratch, "Data");
                CComPtr<IXMLDOMNodeList> made;
                if (!holder) continue;
                for (size_t r : changed) AppendRow(holder, read.tables[i], now[r]);
                holder->get_childNodes(&made);
                for (size_t k = 0; made && k < changed.size(); ++k) {
                    CComPtr<IXMLDOMNode> row;
                    made->get_item(static_cast<long>(k), &row);
                    p.rows.emplace_back(static_cast<long>(changed[k]), row);
                }
            } else {
                p.data = BuildData(scratch, read.tables[i], m_interrupt);
            }
            patches.push_back(std::move(p));
        }
    }

    // Stopped while building: nothing changes (the rows are read again at
    // the next start).
    if (m_interrupt) {
        m_readVersion = -1;
        return;
    }
    bool ok = true;
    {
        CVnCriticalSectionLock lock(m_lock);
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<MqXml::CXmlNode> root = m_document.GetRoot();
        // The options as the table holds them now.
        std::unique_ptr<MqXml::CXmlNode> options = root->GetChild("Options");
        options->RemoveChildren();
        for (const auto& [name, value] : m_options) {
            if (!IsValidXmlName(name)) continue;
            std::unique_ptr<MqXml::CXmlNode> option = m_document.CreateNode(name.c_str());
            option->SetValue(value);
            options->AppendChild(*option);
        }
        root->GetChild("PlayByPlay");
        IXMLDOMNode* webcast = root->GetRawNode();
        if (whole) {
            CComPtr<IXMLDOMNode> parent;
            if (m_database && m_database->get_parentNode(&parent) == S_OK) parent->removeChild(m_database, nullptr);
            ok = freshDatabase && freshTables == read.tables.size() && webcast &&
                 SUCCEEDED(webcast->appendChild(freshDatabase, nullptr));
            m_database = ok ? freshDatabase : CComPtr<IXMLDOMNode>();
            m_datas.clear();
            CComPtr<IXMLDOMNodeList> datas;
            long n = 0;
            ok = ok && SUCCEEDED(m_database->selectNodes("Tables/Table/Data", &datas)) &&
                 SUCCEEDED(datas->get_length(&n)) && n == static_cast<long>(freshTables);
            for (long i = 0; ok && i < n; ++i) {
                CComPtr<IXMLDOMNode> data;
                datas->get_item(i, &data);
                m_datas.push_back(data);
            }
        } else if (m_database) {
            for (SPatch& p : patches) {
                CComPtr<IXMLDOMNode>& data = m_datas[p.table];
                if (p.data) {
                    CComPtr<IXMLDOMNode> table;
                    ok = ok && data->get_parentNode(&table) == S_OK &&
                         SUCCEEDED(table->replaceChild(p.data, data, nullptr));
                    if (ok) data = p.data;
                    continue;
                }
                CComPtr<IXMLDOMNodeList> rows;
                ok = ok && SUCCEEDED(data->get_childNodes(&rows));
                for (auto& [at, row] : p.rows) {
                    CComPtr<IXMLDOMNode> old;
                    ok = ok && row && rows->get_item(at, &old) == S_OK &&
                         SUCCEEDED(data->replaceChild(row, old, nullptr));
                }
            }
            // The part goes behind everything else, as a new one would.
            ok = ok && webcast && SUCCEEDED(webcast->appendChild(m_database, nullptr));
        }
        if (!ok) {
            // Built whole next time.
            m_database.Release();
            m_datas.clear();
            m_readVersion = -1;
        }
        m_lockHoldNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    }
    if (ok && !read.unchanged) {
        m_shown = std::move(read.tables);
        m_shownCompId = compId;
    }
}

}  // namespace KorvexWebCast2
