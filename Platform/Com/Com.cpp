#include <map>
#include <mutex>

#include "Platform/Com/ComBase.h"

namespace {

class CGlobalInterfaceTable final : public IGlobalInterfaceTable {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IGlobalInterfaceTable) return E_NOINTERFACE;
        *ppv = static_cast<IGlobalInterfaceTable*>(this);
        return S_OK;
    }
    // The table lives as long as the process.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT RegisterInterfaceInGlobal(IUnknown* object, REFIID riid, DWORD* cookie) override {
        if (!object || !cookie) return E_INVALIDARG;
        *cookie = 0;
        void* p = nullptr;
        HRESULT hr = object->QueryInterface(riid, &p);
        if (FAILED(hr)) return hr;
        std::lock_guard<std::mutex> lock(m_mutex);
        do {
            ++m_next;
        } while (m_next == 0 || m_entries.count(m_next));
        m_entries[m_next] = {static_cast<IUnknown*>(p), riid};
        *cookie = m_next;
        return S_OK;
    }
    HRESULT RevokeInterfaceFromGlobal(DWORD cookie) override {
        IUnknown* object = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_entries.find(cookie);
            if (it == m_entries.end()) return E_INVALIDARG;
            object = it->second.object;
            m_entries.erase(it);
        }
        object->Release();  // outside the lock: the object may revoke more
        return S_OK;
    }
    HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID riid, void** ppv) override {
        if (!ppv) return E_INVALIDARG;
        *ppv = nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_entries.find(cookie);
        if (it == m_entries.end()) return E_INVALIDARG;
        return it->second.object->QueryInterface(riid, ppv);
    }

private:
    struct SEntry {
        IUnknown* object;
        IID iid;
    };
    std::mutex m_mutex;
    std::map<DWORD, SEntry> m_entries;
    DWORD m_next = 0;
};

class CNoConnectionPoints final : public IEnumConnectionPoints {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QueryOneInterface<IEnumConnectionPoints>(this, IID_IEnumConnectionPoints, riid, ppv);
    }
    ULONG AddRef() override { return m_refs.AddRefImpl(); }
    ULONG Release() override { return m_refs.ReleaseImpl(this); }
    HRESULT Next(ULONG, IConnectionPoint** points, ULONG* fetched) override {
        if (!points) return E_POINTER;
        if (fetched) *fetched = 0;
        return S_FALSE;
    }
    HRESULT Skip(ULONG count) override { return count == 0 ? S_OK : S_FALSE; }
    HRESULT Reset() override { return S_OK; }

private:
    CComRefCount m_refs;
};

}  // namespace

HRESULT CoGetStdGlobalInterfaceTable(IGlobalInterfaceTable** table) {
    if (!table) return E_POINTER;
    static CGlobalInterfaceTable* const s_table = new CGlobalInterfaceTable;
    *table = s_table;
    return S_OK;
}

HRESULT NoConnectionPoints(IEnumConnectionPoints** points) {
    if (!points) return E_POINTER;
    *points = MakeComObject<CNoConnectionPoints>().Detach();
    return S_OK;
}

HRESULT NoConnectionPoint(REFIID, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    return CONNECT_E_NOCONNECTION;
}
