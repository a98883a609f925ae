// The database's actions: the hooks that run before a commit, after it and
// on a rollback, and the transaction (a savepoint when nested) an action
// writes in.

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSqlError.h"
#include "Platform/Format.h"

// ---------------------------------------------------------------- hooks

void CKorvexDatabase::BeforeCommit(std::function<void()> step) {
    if (m_depth == 0)
        step();
    else
        m_beforeCommit.push_back(std::move(step));
}

void CKorvexDatabase::AfterCommit(std::function<void()> notice) {
    if (m_depth == 0)
        notice();
    else
        m_afterCommit.push_back(std::move(notice));
}

void CKorvexDatabase::OnRollback(std::function<void()> undo) {
    if (m_depth > 0) m_onRollback.push_back(std::move(undo));
}

// ---------------------------------------------------------------- transaction

CKorvexDatabase::STransactionStatements& CKorvexDatabase::TransactionStatements(int depth) {
    while (static_cast<int>(m_txStatements.size()) <= depth) {
        const int d = static_cast<int>(m_txStatements.size());
        STransactionStatements st;
        if (d == 0) {
            st.begin = std::make_unique<CKorvexStatement>(*this, "BEGIN IMMEDIATE");
            st.commit = std::make_unique<CKorvexStatement>(*this, "COMMIT");
            st.rollback = std::make_unique<CKorvexStatement>(*this, "ROLLBACK");
        } else {
            const std::string name = Format("kx_sp%d", d);
            st.begin = std::make_unique<CKorvexStatement>(*this, "SAVEPOINT " + name);
            st.commit = std::make_unique<CKorvexStatement>(*this, "RELEASE " + name);
            st.rollback = std::make_unique<CKorvexStatement>(*this, "ROLLBACK TO " + name);
        }
        m_txStatements.push_back(std::move(st));
    }
    return m_txStatements[static_cast<size_t>(depth)];
}

void CKorvexDatabase::ResetRunning(bool allWrites) {
    for (auto& [sql, st] : m_cache)
        if (sqlite3_stmt_busy(st->Handle())) sqlite3_reset(st->Handle());
    for (auto* cache : {&m_jetCache, &m_readCache})
        for (auto& [sql, entry] : *cache)
            if (sqlite3_stmt_busy(entry.first->Handle())) sqlite3_reset(entry.first->Handle());
    if (!allWrites) return;
    for (sqlite3_stmt* st = sqlite3_next_stmt(m_db, nullptr); st; st = sqlite3_next_stmt(m_db, st))
        if (sqlite3_stmt_busy(st) && !sqlite3_stmt_readonly(st)) sqlite3_reset(st);
}

CKorvexTransaction::CKorvexTransaction(CKorvexDatabase& db) : m_db(db) {
    if (!db.m_db) throw CKorvexSqlError("The season database is not open.", "", SQLITE_MISUSE);
    m_level = db.m_depth;
    if (m_level == 0) {
        // Written now, the action would land in a file nobody opens again
        // (or, replaced, be lost with the file this connection still holds).
        if (const std::string what = db.WhatBecameOfTheFile(); !what.empty())
            throw CKorvexSqlError("The season file " + db.m_path + " " + what +
                                      " since this program opened it. Nothing was saved: no play or change can be "
                                      "saved to this season until it is there again. Put the file back and open "
                                      "the season again, or make a new season with New Season.",
                                  "", SQLITE_CANTOPEN);
    }
    auto& st = db.TransactionStatements(m_level);
    if (m_level == 0) {
        db.ResetRunning(false);
        // A transaction left open by a rollback that failed would refuse
        // every action from now on: it is undone first.
        if (!sqlite3_get_autocommit(db.m_db)) {
            db.ResetRunning(true);
            st.rollback->Run();
        }
        db.m_rollbackFailed = false;
        try {
            st.begin->Run();
            db.EndWait();
        } catch (const CKorvexSqlError& e) {
            db.EndWait();
            if ((e.Code() & 0xff) != SQLITE_BUSY) throw;
            const std::string holder = KorvexDescribeLockHolder(db.m_path);
            throw CKorvexSqlError(
                Format("The season database %s is in use by another program%s, which did not let "
                       "go of it within %d ms. Nothing was changed; try again.",
                       db.m_path.c_str(), holder.empty() ? "" : (" (" + holder + ")").c_str(), db.m_busyTimeout),
                "", e.Code());
        }
    } else {
        st.begin->Run();
    }
    ++db.m_depth;
    m_beforeMark = db.m_beforeCommit.size();
    m_afterMark = db.m_afterCommit.size();
    m_rollbackMark = db.m_onRollback.size();
}

CKorvexTransaction::~CKorvexTransaction() {
    if (m_done) return;
    std::string failure = Undo();
    if (!failure.empty()) m_db.Fail(failure);
}

void CKorvexTransaction::RollBack() {
    if (m_done) return;
    std::string failure = Undo();
    if (!failure.empty()) throw CKorvexSqlError(failure, "", SQLITE_ERROR);
}

std::string CKorvexTransaction::Undo() {
    m_done = true;
    std::string failure;
    auto& st = m_db.TransactionStatements(m_level);
    try {
        if (m_level == 0) m_db.ResetRunning(true);
        st.rollback->Run();
        if (m_level > 0) st.commit->Run();  // ROLLBACK TO keeps the savepoint open
    } catch (const std::exception& e) {
        failure = std::string("The season database could not undo the failed action: ") + e.what() +
                  ". Some of its changes may remain; close and reopen the season, then check the match.";
        m_db.m_rollbackFailed = true;
        if (m_level == 0 && m_db.m_db && !sqlite3_get_autocommit(m_db.m_db)) {
            // Leave the connection usable for the next action.
            m_db.ResetRunning(true);
            sqlite3_exec(m_db.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    m_db.m_depth = m_level;
    // What the action changed outside the database goes back, last first.
    std::vector<std::function<void()>> undo(m_db.m_onRollback.begin() + static_cast<long>(m_rollbackMark),
                                            m_db.m_onRollback.end());
    m_db.m_onRollback.resize(m_rollbackMark);
    m_db.m_beforeCommit.resize(m_beforeMark);
    m_db.m_afterCommit.resize(m_afterMark);
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
        try {
            (*it)();
        } catch (const std::exception& e) {
            // Putting back must not stop putting back the rest.
            m_db.Fail(std::string("A change of the failed action could not be put back: ") + e.what());
        }
    }
    if (m_level == 0) m_db.m_rollbackFailed = false;
    return failure;
}

void CKorvexTransaction::Commit() {
    if (m_done) return;
    if (m_db.m_rollbackFailed)
        throw CKorvexSqlError("A step of this action could not be undone, so none of the action is kept.", "");
    const bool outermost = m_level == 0;
    if (outermost) {
        // Steps may queue further steps (a save that publishes); run until none is left.
        for (size_t i = m_beforeMark; i < m_db.m_beforeCommit.size(); ++i) {
            auto step = m_db.m_beforeCommit[i];
            step();  // a failure leaves the transaction open: the destructor rolls back
        }
    }
    m_db.TransactionStatements(m_level).commit->Run();
    m_done = true;
    m_db.m_depth = m_level;
    if (!outermost) return;
    m_db.m_beforeCommit.clear();
    m_db.m_onRollback.clear();
    std::vector<std::function<void()>> notices;
    notices.swap(m_db.m_afterCommit);
    for (auto& notice : notices) {
        try {
            notice();
        } catch (const std::exception& e) {
            // The action stands; the user hears that a screen or the webcast missed it.
            m_db.Fail(std::string("The change was saved, but a screen or the webcast could not be told of it: ") +
                      e.what());
        }
    }
}
