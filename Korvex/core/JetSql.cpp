#include "JetSql.h"

// Placeholder until the translator lands: passes text through.
std::string TranslateJetSql(const std::string& jet, const JetAttachResolver&) { return jet; }

void RegisterJetFunctions(sqlite3*) {}
