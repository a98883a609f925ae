/*
 * Makes failing writes as SQL triggers: one BEFORE trigger per kind of write chosen, each raising
 * ABORT with the error text. The triggers are named by a prefix that is unique within the process,
 * so several can stand at once. Remove drops them, and the destructor calls it, reporting a
 * failure instead of throwing.
 */
#include "Korvex/core/testkit/FailingWrites.h"

#include <gtest/gtest.h>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Platform/Format.h"

namespace {

const char* const kKinds[] = {"INSERT", "UPDATE", "DELETE"};

// Wraps the text in the quote and doubles each quote inside, as SQL escapes it.
std::string Quoted(const std::string& text, char quote) {
    std::string q(1, quote);
    for (char c : text) q += c == quote ? std::string(2, c) : std::string(1, c);
    return q + quote;
}

}  // namespace

CFailingWrites::CFailingWrites(CKorvexDatabase& db, const std::string& table, unsigned on, const std::string& column,
                               const std::string& condition, const std::string& error)
    : m_db(db), m_on(on) {
    static int serial = 0;
    m_name = Format("kx_fail%d", ++serial);
    const SKorvexTableDef* t = FindSeasonTable(table);
    const SKorvexColumnDef* c = column.empty() || !t ? nullptr : FindSeasonColumn(t->name, column);
    // An unknown table or column fails the test and leaves m_on at 0, so nothing is made and
    // Remove drops nothing.
    if (!t || (!column.empty() && !c)) {
        ADD_FAILURE() << "no season column " << table << "." << column;
        m_on = 0;
        return;
    }
    // Bit k of on picks kKinds[k]: 1 is insert, 2 is update, 4 is delete.
    for (unsigned k = 0; k < 3; ++k) {
        if (!(on & (1u << k))) continue;
        std::string when = condition;
        // The parentheses keep an OR inside the condition from binding with the added AND.
        auto andWhen = [&when](const std::string& more) { when = when.empty() ? more : "(" + when + ") AND " + more; };
        std::string event = kKinds[k];
        if (c && k == 1) event += " OF " + Quoted(c->name, '"');
        // COALESCE turns a NULL into 0, so an insert fails only when the column gets a value other
        // than 0 or NULL.
        if (c && k == 0) andWhen("COALESCE(NEW." + Quoted(c->name, '"') + ", 0) <> 0");
        m_db.ExecuteRaw("CREATE TRIGGER " + m_name + "_" + kKinds[k] + " BEFORE " + event + " ON " +
                        Quoted(t->name, '"') + (when.empty() ? "" : " WHEN " + when) + " BEGIN SELECT RAISE(ABORT, " +
                        Quoted(error, '\'') + "); END");
    }
}

CFailingWrites::~CFailingWrites() {
    try {
        Remove();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the failing writes could not be removed: " << e.what();
    }
}

void CFailingWrites::Remove() {
    for (unsigned k = 0; k < 3; ++k)
        if ((m_on & (1u << k)) && m_db.IsOpen()) m_db.ExecuteRaw("DROP TRIGGER IF EXISTS " + m_name + "_" + kKinds[k]);
    m_on = 0;
}
