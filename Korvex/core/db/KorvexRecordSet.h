#pragma once
// One query of a season database, built in parts (fields, tables, criteria,
// grouping, order), opened once as a snapshot and read row by row. The parts
// are Jet SQL; the whole query is translated when it is opened. Built on the
// stack for one operation, on the user-interface thread.
//
// Where the rows come from: when the record set's season is the open season,
// its connection (GKorvexSeasonDBClient::GetDatabase); otherwise that
// season's file, opened read-only while the record set is open. A table of
// another file is attached by path (CKorvexDatabase::AttachAlias).
//
// Names of the result columns: each field is selected under its aggregate
// name, the aggregate's prefix and the field without its table ("sum" for
// SUM, "fst" for FIRST, "max" for MAX, "no" for none or a constant:
// "sumSA", "fstLASTNAME", "noTotAttacks"). A value is read by that name, by
// the field's own name or by the name without its table, without regard to
// case. A formula may refer to another field by its aggregate name
// ("fstLASTNAME & ", " & fstFIRSTNAME"); the field's expression takes its
// place. Over a subquery (AddTableSubQuery) the outer fields name the inner
// columns ("sum(sumSA)").
//
// Failures: the operations that read the database (OpenBuildString, Open,
// FindFirst, GetRecordSet) and the ones that add parts show what failed with
// GetUIService().ShowExceptionMessage (a database error with its SQL) and
// return 0, leaving the record set without rows. Getters never fail: a NULL,
// an unknown name or a read off the rows gives 0 or an empty text, so an
// aggregate over no rows reads as 0.

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexRows.h"
#include "Korvex/core/db/KorvexVariant.h"

class CKorvexDatabase;
class CKorvexTableRecordSet;

// Aggregate codes of AddField.
enum eSQLAggregate {
    eSQLNone = 0,      // the column, or the formula as it stands
    eSQLSum = 1,       // SUM
    eSQLMax = 3,       // MAX
    eSQLFirst = 5,     // FIRST: the value of the group's first row
    eSQLConstant = 8,  // the formula (or the constant text) as a constant
};

// How OpenBuildString reads the query's rows.
enum class EKorvexRead {
    Snapshot,     // all at once, when the query opens
    ForwardOnly,  // each row as MoveNext comes to it
};

// Date forms of GetFieldValueAsString.
enum : long long {
    kKorvexNoDateFormat = INT_MIN,  // the value as it stands
    kKorvexShortDate = 2,           // "MM/DD/YYYY" from a stored "YYYY-MM-DD ..." value
};

class CKorvexRecordSet {
public:
    // A query not bound to a season: built and handed on (DebugSQLString),
    // never opened itself.
    CKorvexRecordSet();
    CKorvexRecordSet(const std::string& season, const std::string& commonPath);
    ~CKorvexRecordSet();
    // Copies take the season and the parts, not the rows.
    CKorvexRecordSet(const CKorvexRecordSet& other);
    CKorvexRecordSet& operator=(const CKorvexRecordSet& other);

    // ----- parts

    // A field: a column ("K", "SEASON.COMPID") or, with a formula, the
    // formula selected under the name; aggregated by code. format is the
    // display form used by Format ("%.3f"). A constant (code 8) is the
    // formula, or when that is empty the constant text. 1, or 0 for an
    // unknown code.
    int AddField(const std::string& name, int aggregate, const std::string& formula = "",
                 const std::string& format = "", int reserved = 0, const std::string& constant = "");
    // Removes the fields of that name (and of that table when one is given).
    void RemoveField(const std::string& name, const std::string& table = "");
    // A table of the database file at dbPath (the season's own file when
    // empty). The first one stands alone; each further one is joined on
    // field = otherTable.otherField, or taken beside the others when no field
    // is given. alias names the table in the query when not empty.
    int AddTable(const std::string& dbPath, const std::string& table, const std::string& field = "",
                 const std::string& otherTable = "", const std::string& otherField = "", const std::string& alias = "");
    // Joins COMPETITIONS by COMPID (nothing when it is there already).
    int AddTableComp();
    // Adds the column "COMPPLAYED": summed over a player's SEASON rows it
    // gives the matches the player played (1 on the first game played of
    // each match). Needs the SEASON table.
    int AddTableSeasonPlayed();
    // Instead of the SEASON table, a player's sums over the games of each
    // match (one row a player's match, named SEASON in the query, with the
    // columns of the SEASON_TOTALS view: COMPPLAYED 1 for a match played),
    // joined like AddTable. Only for a query that sums (or takes the first
    // of) the statistics over whole matches: no PERIODNUM, no formula of a
    // single game. When the season's kept sums cannot be brought up to date
    // (a season opened read-only) the SEASON rows are summed in the query.
    int AddTableMatchSums(const std::string& dbPath, const std::string& field = "", const std::string& otherTable = "",
                          const std::string& otherField = "");
    // Joins the match (COMPETITIONS) and its other team, seen from the given
    // team: the match's columns ("DATE") and the field "OPPTEAMSHORT", the
    // other team's short name.
    int AddTableOpponents(unsigned long teamId);
    // Reads the rows of another query (its DebugSQLString) instead of tables.
    int AddTableSubQuery(const std::string& sql);
    // The same for a query built here: one that reads the kept match sums
    // (AddTableMatchSums) reads them as they are when this query opens, or
    // sums the SEASON rows itself where they cannot be kept.
    int AddTableSubQuery(const CKorvexRecordSet& inner);

    // A criterion as Jet text; andJoin 0 joins it to the ones before with OR.
    void AddWhereCriteria(const std::string& criteria, int andJoin = 1);
    // field op value, op one of = <> < > <= >=.
    void AddWhereCriteria(const std::string& field, const std::string& op, double value, int andJoin = 1,
                          int reserved = 0);
    // The match (COMPID) is one of a comma-separated list of ids.
    void AddCompIDArrayWhere(const std::string& compIds);
    // A criterion on the groups: a field of the query stands for its
    // expression, any other column for its sum. A value that is not a number
    // is compared as text.
    void AddHavingCriteria(const std::string& field, const std::string& op, const std::string& value, int andJoin = 1);
    void AddHavingCriteria(const std::string& field, const std::string& op, double value, int andJoin = 1);
    void AddGroupByField(const std::string& field, const std::string& table = "");
    // A field of the query sorts by its expression; any other name by that column.
    void AddOrderByField(const std::string& field, int ascending = 1);

    // Closes and removes every part.
    void ResetAll();

    // The query as Jet SQL (what OpenBuildString runs), for AddTableSubQuery
    // of an outer query. Empty, after showing why, when the parts do not
    // make a query.
    std::string DebugSQLString(int reserved = 0) const;

    // The name of a field's result column: prefix by aggregate, then the
    // field without its table ("ROSTERS.PLRID", 5 → "fstPLRID"); table.name
    // when a table is given.
    static std::string BuildAggrName(const std::string& field, int aggregate, const std::string& table = "");
    // The result column name of a field of this query (its own name when
    // there is no such field).
    std::string GetAggrName(const std::string& field) const;

    // ----- opening

    // Builds, translates and runs the query, its rows read as a snapshot at
    // once; ForwardOnly reads each row as MoveNext comes to it (for a long
    // list of which the caller reads a few rows, or reads each once): it
    // cannot go back (MoveFirst gives 0 off the first row, FindFirst fails),
    // GetRecordCount counts the rows read so far, and nothing may write on
    // the season until the rows have been read or the set is closed. 1 on
    // success.
    int OpenBuildString(EKorvexRead read = EKorvexRead::Snapshot);
    // Runs a Jet SELECT as written, its rows read as a snapshot. 1 on success.
    int Open(const std::string& sql);
    // After Open of "SELECT * FROM TABLE ...": the rows of that table, which
    // can be appended to and edited; nullptr (after showing why) otherwise.
    // Owned by this record set until Close.
    CKorvexTableRecordSet* GetRecordSet();
    void Close();
    bool IsOpen() const { return m_open; }

    // ----- reading

    bool IsEOF() const { return m_rows.IsEOF(); }
    bool IsBOF() const { return m_rows.IsBOF(); }
    // 1 when on a row afterwards. Read forward only, a row that cannot be
    // read is shown and ends the rows.
    int MoveNext();
    int MoveFirst() { return m_rows.MoveFirst(); }
    long GetRecordCount() const { return static_cast<long>(m_rows.RowCount()); }
    // Moves to the first row meeting a Jet criterion over the result columns
    // ("[fstTMID]=5 AND [PERIODNUM]=2"). 1 when found; 0 (position kept) when not.
    int FindFirst(const std::string& criteria);

    CKorvexVariant GetFieldValue(const std::string& name) const;
    // A whole number, read as 64 bits: counters summed over a season pass
    // what an int holds.
    int64_t GetFieldValueAsInt(const std::string& name) const;
    double GetFieldValueAsDouble(const std::string& name) const;
    // Numbers with decimals digits when decimals > 0, else as they stand;
    // kKorvexShortDate writes a stored date as "MM/DD/YYYY". Always the C locale.
    std::string GetFieldValueAsString(const std::string& name, int decimals = 0,
                                      long long dateFormat = kKorvexNoDateFormat) const;
    // The value in the given printf form, else in the field's display form,
    // else as GetFieldValueAsString gives it.
    std::string Format(const std::string& name, int reserved = 0, const std::string& format = "") const;

    // ----- description

    int GetFieldCount() const { return static_cast<int>(m_fields.size()); }
    const std::string& GetFieldName(int index) const { return m_fields[static_cast<size_t>(index)].name; }
    int GetFieldAggregate(int index) const { return m_fields[static_cast<size_t>(index)].aggregate; }
    // The result columns of the open query.
    int GetColumnCount() const { return m_rows.ColumnCount(); }
    const std::string& GetColumnName(int column) const { return m_rows.ColumnName(column); }
    const CKorvexVariant& GetColumnValue(int column) const { return m_rows.Value(column); }
    // The result column GetFieldValue(name) reads (-1 for none, which
    // GetColumnValue reads as NULL): a table's cells find their columns once.
    int FindColumn(const std::string& name) const { return m_rows.FindColumn(name); }
    // The current row's place among the rows (0 the first), and a value of
    // the row at a place (NULL off the rows, or before the current row when
    // read forward only): a page may show a block of rows in its own order.
    long GetPosition() const { return static_cast<long>(m_rows.Position()); }
    const CKorvexVariant& GetColumnValueAt(long row, int column) const {
        return row < 0 ? m_rows.ValueAt(m_rows.RowCount(), column) : m_rows.ValueAt(static_cast<size_t>(row), column);
    }

    const std::string& GetSeason() const { return m_season; }
    const std::string& GetCommonPath() const { return m_commonPath; }

private:
    struct SField {
        std::string name;
        int aggregate = 0;
        std::string formula;
        std::string format;
        std::string constant;
        std::string alias;
    };
    enum class ESource { Table, SubQuery, SeasonPlayed, Opponents, MatchSums };
    struct SSource {
        ESource kind = ESource::Table;
        std::string path, table, field, otherTable, otherField, alias;
        std::string sql;                     // subquery
        std::string sqlKeptSums;             // subquery reading the kept sums: its text when they are read
        std::vector<std::string> sumsPaths;  // subquery: the seasons whose kept sums it reads
        unsigned long team = 0;              // opponents
        std::vector<std::string> columns;    // subquery result columns
    };
    struct SCriterion {
        bool andJoin = true;
        std::string text;              // Jet text, or
        std::string field, op, value;  // field op value
        std::string error;             // why the criterion cannot be used
    };
    struct SOrder {
        std::string field, table;
        bool ascending = true;
    };
    class CBuilder;

    std::string BuildSql() const;
    // The key of the query's text: every part but the numbers bound as
    // parameters.
    std::string PartsKey(bool keptSums) const;
    // The literal and bound texts and the parameters' values, built as
    // CBuilder builds them, or put together from the same parts' texts
    // built before.
    void BuildSqlOnce(bool keptSums, std::string& literal, std::string& bound, std::vector<std::string>& params) const;
    // Brings the kept match sums of a MatchSums source up to date; whether
    // the query may read them (else it sums SEASON itself).
    bool KeptSumsReady();
    int Acquire();
    int OpenJet(const std::string& jet, bool nameFields, bool forward);
    const SField* FindField(const std::string& name) const;
    int FindFieldIndex(const std::string& name) const;
    int LookUpField(const std::string& name) const;

    std::string m_season;
    std::string m_commonPath;
    std::string m_homePath;  // the season's database file

    std::vector<SField> m_fields;
    // Names asked for with their fields (FindFieldIndex): a page formats the
    // same few fields row after row. Emptied when the fields change.
    mutable std::vector<std::pair<std::string, int>> m_fieldsAsked;
    std::vector<SSource> m_sources;
    std::vector<SCriterion> m_where;
    std::vector<SCriterion> m_having;
    std::vector<SOrder> m_groups;
    std::vector<SOrder> m_orders;

    bool m_open = false;
    std::string m_openSql;  // Jet text of the open query
    CKorvexRows m_rows;
    CKorvexDatabase* m_db = nullptr;
    std::unique_ptr<CKorvexDatabase> m_ownDb;
    std::unique_ptr<CKorvexTableRecordSet> m_table;
};
