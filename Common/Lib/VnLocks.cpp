/*
 * Implements CSmartGIT. Every call reads or changes the held table pointer under m_mutex, so
 * Create, Release and the lookups do not race on it. Revoke only copies the pointer under the lock
 * and makes its call after releasing it.
 */
#include "Common/Lib/VnLocks.h"

bool CSmartGIT::Create() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_table) return false;
    // The table is kept only when the call succeeds with a non-null pointer; Release later drops
    // that reference.
    return SUCCEEDED(CoGetStdGlobalInterfaceTable(&m_table)) && m_table;
}

bool CSmartGIT::IsCreated() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_table != nullptr;
}

DWORD CSmartGIT::Register(REFIID riid, IUnknown* object) {
    std::lock_guard<std::mutex> lock(m_mutex);
    DWORD cookie = 0;
    if (!object || !m_table || FAILED(m_table->RegisterInterfaceInGlobal(object, riid, &cookie))) return kNoCookie;
    return cookie;
}

bool CSmartGIT::Revoke(DWORD cookie) {
    IGlobalInterfaceTable* table = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        table = m_table;
    }
    return table && SUCCEEDED(table->RevokeInterfaceFromGlobal(cookie));
}

bool CSmartGIT::Get(DWORD cookie, REFIID riid, void** ppv) {
    if (!ppv) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Success also needs a non-null interface in *ppv.
    return m_table && SUCCEEDED(m_table->GetInterfaceFromGlobal(cookie, riid, ppv)) && *ppv;
}

void CSmartGIT::Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_table) m_table->Release();
    m_table = nullptr;
}
