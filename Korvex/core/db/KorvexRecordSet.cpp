// The record set's life, its opening and its reading. The query's text is
// built from the parts in KorvexRecordSetQuery.cpp; values are written in
// their display forms in KorvexRecordSetFormat.cpp.

#include "Korvex/core/db/KorvexRecordSet.h"

#include <charconv>
#include <cstdint>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexRecordSetText.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/db/KorvexSqlError.h"
#include "Korvex/core/db/KorvexTableRecordSet.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"

namespace {

// Reads a prepared query's rows into the set, all at once or (forward)
// as the set moves on; with names, each column is also found under its
// field's name, whole and unqualified.
template <class Fields>
void LoadRows(CKorvexRows& rows, CKorvexCachedStatement st, const Fields& fields, bool nameFields, bool forward) {
    if (forward) {
        rows.Stream(std::move(st));
    } else {
        rows.Load(*st);
        st->Reset();
    }
    for (size_t i = 0; nameFields && i < fields.size() && static_cast<int>(i) < rows.ColumnCount(); ++i) {
        rows.AddName(fields[i].name, static_cast<int>(i));
        if (fields[i].name.find('.') != std::string::npos)  // else it is the name just added
            rows.AddName(Unqualified(fields[i].name), static_cast<int>(i));
    }
}

}  // namespace

// ---------------------------------------------------------------- life

CKorvexRecordSet::CKorvexRecordSet() = default;

CKorvexRecordSet::CKorvexRecordSet(const std::string& season, const std::string& commonPath)
    : m_season(season), m_commonPath(commonPath), m_homePath(GKorvexNameGenerator::GetSeasonDBPath(season)) {}

// The rows let go of their statement before a connection of our own closes.
CKorvexRecordSet::~CKorvexRecordSet() { Close(); }

CKorvexRecordSet::CKorvexRecordSet(const CKorvexRecordSet& other) { *this = other; }

CKorvexRecordSet& CKorvexRecordSet::operator=(const CKorvexRecordSet& other) {
    if (this == &other) return *this;
    Close();
    m_season = other.m_season;
    m_commonPath = other.m_commonPath;
    m_homePath = other.m_homePath;
    m_fields = other.m_fields;
    m_fieldsAsked.clear();
    m_sources = other.m_sources;
    m_where = other.m_where;
    m_having = other.m_having;
    m_groups = other.m_groups;
    m_orders = other.m_orders;
    return *this;
}

void CKorvexRecordSet::ResetAll() {
    Close();
    m_fields.clear();
    m_fieldsAsked.clear();
    m_sources.clear();
    m_where.clear();
    m_having.clear();
    m_groups.clear();
    m_orders.clear();
}

// ---------------------------------------------------------------- opening

int CKorvexRecordSet::Acquire() {
    if (m_season.empty()) throw CKorvexSqlError("This query is not bound to a season.", "");
    if (GKorvexSeasonDBClient::IsSeasonOpen() && GKorvexSeasonDBClient::GetOpenSeasonName() == m_season) {
        m_db = GKorvexSeasonDBClient::GetDatabase();
        return 1;
    }
    if (m_homePath.empty()) throw CKorvexSqlError("\"" + m_season + "\" is not a valid season name.", "");
    m_ownDb = std::make_unique<CKorvexDatabase>();
    m_ownDb->Open(m_homePath, false, true);
    m_db = m_ownDb.get();
    return 1;
}

// Runs the Jet text and keeps its rows; with the builder's fields, each
// column is also found under its field's names. A failure is shown and
// leaves the set closed.
int CKorvexRecordSet::OpenJet(const std::string& jet, bool nameFields, bool forward) {
    try {
        Acquire();
        LoadRows(m_rows, m_db->CachedJet(jet), m_fields, nameFields, forward);
        m_openSql = jet;
        m_open = true;
        return 1;
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
        Close();
        return 0;
    }
}

int CKorvexRecordSet::OpenBuildString(EKorvexRead read) {
    Close();
    const bool forward = read == EKorvexRead::ForwardOnly;
    std::string jet, bound;
    std::vector<std::string> params;
    try {
        bool keptSums = false;
        for (const auto& s : m_sources)
            if (s.kind == ESource::MatchSums || !s.sqlKeptSums.empty()) keptSums = true;
        if (keptSums) keptSums = KeptSumsReady();
        BuildSqlOnce(keptSums, jet, bound, params);
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
        return 0;
    }
    if (params.empty()) return OpenJet(jet, true, forward);
    // The numbers of the criteria are bound: the same query for another
    // match or team is the statement prepared before (a print run makes
    // thousands of them). The literal text stays the open query's.
    try {
        Acquire();
        CKorvexCachedStatement held = m_db->CachedJet(bound);
        CKorvexStatement& st = *held;
        if (sqlite3_bind_parameter_count(st.Handle()) != static_cast<int>(params.size()))
            return OpenJet(jet, true, forward);  // a "?" of its own in the text: not ours to fill
        for (size_t i = 0; i < params.size(); ++i) {
            const std::string& p = params[i];
            int64_t whole = 0;
            const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), whole);
            if (ec == std::errc() && end == p.data() + p.size())
                st.Bind(static_cast<int>(i + 1), whole);
            else
                st.Bind(static_cast<int>(i + 1), *ParseNumber(p));
        }
        LoadRows(m_rows, std::move(held), m_fields, true, forward);
        m_openSql = jet;
        m_open = true;
        return 1;
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
        Close();
        return 0;
    }
}

int CKorvexRecordSet::Open(const std::string& sql) {
    Close();
    return OpenJet(sql, false, false);
}

CKorvexTableRecordSet* CKorvexRecordSet::GetRecordSet() {
    if (m_table) return m_table.get();
    try {
        if (!m_open || !m_db) throw CKorvexSqlError("The query is not open.", m_openSql);
        m_table = std::make_unique<CKorvexTableRecordSet>(*m_db, m_openSql);
        return m_table.get();
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
        return nullptr;
    }
}

void CKorvexRecordSet::Close() {
    m_table.reset();
    m_rows.Clear();
    m_ownDb.reset();
    m_db = nullptr;
    m_open = false;
    m_openSql.clear();
}

// ---------------------------------------------------------------- reading

int CKorvexRecordSet::MoveNext() {
    try {
        return m_rows.MoveNext();
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
        return 0;
    }
}

int CKorvexRecordSet::FindFirst(const std::string& criteria) {
    try {
        return m_rows.FindFirst(criteria);
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
        return 0;
    }
}

CKorvexVariant CKorvexRecordSet::GetFieldValue(const std::string& name) const {
    return m_rows.Value(m_rows.FindColumn(name));
}

int64_t CKorvexRecordSet::GetFieldValueAsInt(const std::string& name) const {
    return m_rows.Value(m_rows.FindColumn(name)).AsInt64();
}

double CKorvexRecordSet::GetFieldValueAsDouble(const std::string& name) const {
    return m_rows.Value(m_rows.FindColumn(name)).AsDouble();
}
