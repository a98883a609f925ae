#pragma once
// Jet SQL → SQLite SQL. The statistic formulas and report queries are Jet
// SQL and stay so in the code; they are translated when a statement is built.

#include <sqlite3.h>

#include <functional>
#include <string>

// Resolves the path of a cross-database name to the schema alias it is
// attached under.
using JetAttachResolver = std::function<std::string(const std::string& path)>;

// Translates one Jet statement or expression.
std::string TranslateJetSql(const std::string& jet, const JetAttachResolver& attach);

// Adds the Jet functions that SQLite lacks (FIRST, ...) to a connection.
void RegisterJetFunctions(sqlite3* db);
