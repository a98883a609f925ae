#pragma once
// Jet SQL → SQLite SQL. The statistic formulas and report queries are Jet
// SQL and stay so in the code; they are translated when a statement is built.
//
// What changes on the way (each measured against Jet's results):
//   - "/" always divides as real numbers ("a / b" becomes "a * 1.0 / b");
//   - "&" joins texts ("||", a missing value counting as empty text), and a
//     "+" chain with a text literal among its operands joins texts too;
//   - "text" is a text literal (single quotes), YES/TRUE/NO/FALSE are 1/0;
//   - [name] and [T.F] are quoted names; "[; database=PATH].TABLE" names a
//     table of another file, attached through the resolver (path bound);
//   - "DELETE * FROM" loses its "*"; FIRST() is an aggregate added by
//     RegisterJetFunctions, and so is Val() (the number a text starts with);
//     IIf() is SQLite's own iif().

#include <sqlite3.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Resolves the path of a cross-database name to the schema alias it is
// attached under.
using JetAttachResolver = std::function<std::string(const std::string& path)>;

// Translates one Jet statement or expression. Throws CKorvexSqlError carrying
// the Jet text when the text cannot be read (an unterminated literal or name,
// a cross-database name without a resolver).
std::string TranslateJetSql(const std::string& jet, const JetAttachResolver& attach);

// Gives the replacement of a name a Jet text refers to, or nothing to keep it.
using JetNameRewriter = std::function<std::optional<std::string>(const std::string& name)>;

// Replaces the names a Jet text refers to: bare, bracketed or dotted
// ("T.F", "[T].[F]" and "[T.F]" all give "T.F"), but not function names,
// keywords, the alias after AS, or the table after a cross-database clause.
// Everything else is kept as written (the result is still Jet).
std::string RewriteJetNames(const std::string& jet, const JetNameRewriter& rewrite);

// The result column names of the outermost select list of a Jet SELECT: the
// alias after AS, else the last part of a plain (dotted) name.
std::vector<std::string> JetSelectAliases(const std::string& jet);

// The one way a text value enters SQL that we build: a Jet literal in single
// quotes with embedded quotes doubled.
std::string QuoteJetText(const std::string& text);

// A Jet name in brackets ("]" inside is doubled, which the translator reads back).
std::string QuoteJetName(const std::string& name);

// A name of the season file (a table, column, view, index, trigger or
// attached schema) as SQLite's SQL writes it: in double quotes, a quote
// inside doubled. The schema's own names hold none, but a file's trigger
// names, a translated query's names and a table's column names are outside
// text. Here, below the database and its schema, so that the translator
// needs neither.
std::string SeasonSqlName(const std::string& name);

// "[; database=PATH].TABLE": a table of another database file.
std::string JetCrossDatabaseName(const std::string& path, const std::string& table);

// True for a plain identifier that needs no brackets (letters, digits, "_",
// not starting with a digit).
bool IsPlainJetName(const std::string& name);

// Adds the Jet functions that SQLite lacks (FIRST) to a connection.
void RegisterJetFunctions(sqlite3* db);
