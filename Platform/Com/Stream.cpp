// Streams in memory and on files, and the property bag in memory.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "Platform/AtomicFile.h"
#include "Platform/Com/Persist.h"

namespace {

// Bytes held in a string, with a position that may lie past the end; Read, Write and Seek move it,
// and the file stream reuses these bytes and flags.
class CMemoryStream : public IStream {
public:
    explicit CMemoryStream(std::string bytes, bool writable = true) : m_bytes(std::move(bytes)), m_writable(writable) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QueryOneInterface<IStream>(this, IID_IStream, riid, ppv);
    }
    ULONG AddRef() override { return m_refs.AddRefImpl(); }
    ULONG Release() override { return m_refs.ReleaseImpl(this); }

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (pcbRead) *pcbRead = 0;
        if (!pv && cb) return STG_E_INVALIDPARAMETER;
        // A position beyond the end leaves nothing to read instead of underflowing. Example: 10
        // bytes, position 8, cb 4: left is 2, n is 2, and the result is S_FALSE.
        const uint64_t left = m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
        const ULONG n = static_cast<ULONG>(std::min<uint64_t>(cb, left));
        if (n) std::memcpy(pv, m_bytes.data() + m_position, n);
        m_position += n;
        if (pcbRead) *pcbRead = n;
        return n == cb ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (pcbWritten) *pcbWritten = 0;
        if (!m_writable) return STG_E_ACCESSDENIED;
        if (!pv && cb) return STG_E_INVALIDPARAMETER;
        // Writing past the end grows the string, and resize zero-fills any gap. Example: size 4,
        // position 6, cb 2: the size becomes 8 and bytes 4 and 5 are zero.
        if (m_position + cb > m_bytes.max_size()) return E_OUTOFMEMORY;
        if (m_position + cb > m_bytes.size()) m_bytes.resize(static_cast<size_t>(m_position + cb));
        if (cb) std::memcpy(m_bytes.data() + m_position, pv, cb);
        m_position += cb;
        m_written = true;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }
    HRESULT Seek(int64_t move, DWORD origin, uint64_t* newPosition) override {
        int64_t base = 0;
        if (origin == STREAM_SEEK_CUR)
            base = static_cast<int64_t>(m_position);
        else if (origin == STREAM_SEEK_END)
            base = static_cast<int64_t>(m_bytes.size());
        else if (origin != STREAM_SEEK_SET)
            return STG_E_INVALIDFUNCTION;
        // Rejects a target before 0 and a sum that would overflow int64; a target past the end is
        // allowed.
        if ((move < 0 && base + move < 0) || (move > 0 && base > std::numeric_limits<int64_t>::max() - move))
            return STG_E_INVALIDFUNCTION;
        m_position = static_cast<uint64_t>(base + move);
        if (newPosition) *newPosition = m_position;
        return S_OK;
    }
    HRESULT SetSize(uint64_t size) override {
        if (!m_writable) return STG_E_ACCESSDENIED;
        if (size > m_bytes.max_size()) return E_OUTOFMEMORY;
        // The position does not move, so it may then lie past the new end.
        m_bytes.resize(static_cast<size_t>(size));
        m_written = true;
        return S_OK;
    }
    HRESULT Commit(DWORD) override { return S_OK; }

    const std::string& Bytes() const { return m_bytes; }

protected:
    std::string m_bytes;
    uint64_t m_position = 0;
    bool m_writable;
    bool m_written = false;

private:
    CComRefCount m_refs;
};

// A stream whose bytes replace a file when committed.
class CFileStream final : public CMemoryStream {
public:
    CFileStream(std::string path, std::string bytes, bool writable)
        : CMemoryStream(std::move(bytes), writable), m_path(std::move(path)) {}

    // A read-only file stream commits as a no-op. A writable one hands its whole content to
    // WriteFileAtomic with permission bits 0600, whether or not anything was written since it was
    // opened.
    HRESULT Commit(DWORD) override {
        if (!m_writable) return S_OK;
        return WriteFileAtomic(m_path, m_bytes, nullptr, 0600) ? S_OK : STG_E_WRITEFAULT;
    }

private:
    std::string m_path;
};

}  // namespace

HRESULT CreateStreamOnBytes(const std::string& bytes, IStream** stream) {
    if (!stream) return E_POINTER;
    *stream = MakeComObject<CMemoryStream>(bytes).Detach();
    return S_OK;
}

HRESULT GetStreamBytes(IStream* stream, std::string* bytes) {
    if (!stream || !bytes) return E_POINTER;
    uint64_t position = 0;
    // The current position is saved first and restored at the end, even when a read fails.
    HRESULT hr = stream->Seek(0, STREAM_SEEK_CUR, &position);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = stream->Seek(0, STREAM_SEEK_SET, nullptr))) return hr;
    bytes->clear();
    char buffer[65536];
    for (;;) {
        ULONG n = 0;
        hr = stream->Read(buffer, sizeof(buffer), &n);
        if (FAILED(hr)) break;
        bytes->append(buffer, n);
        // A short read marks the end; a stream whose size is an exact multiple of the buffer ends
        // with one more read of zero bytes.
        if (n < sizeof(buffer)) break;
    }
    const HRESULT back = stream->Seek(static_cast<int64_t>(position), STREAM_SEEK_SET, nullptr);
    // A read failure takes precedence over a failure to restore the position.
    return FAILED(hr) ? hr : FAILED(back) ? back : S_OK;
}

HRESULT OpenFileStream(const std::string& path, DWORD mode, IStream** stream, std::string* error) {
    if (!stream) return E_POINTER;
    *stream = nullptr;
    const bool writable = (mode & (STGM_WRITE | STGM_READWRITE)) != 0;
    // Writing with STGM_CREATE does not touch the file now: the stream starts empty and the file
    // is replaced only on Commit. Writing without STGM_CREATE starts from the file's current
    // bytes.
    if (writable && (mode & STGM_CREATE)) {
        *stream = MakeComObject<CFileStream>(path, std::string(), true).Detach();
        return S_OK;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "\"" + path + "\": " + std::strerror(errno);
        // ENOENT maps to STG_E_FILENOTFOUND; any other cause is reported as access denied.
        return errno == ENOENT ? STG_E_FILENOTFOUND : STG_E_ACCESSDENIED;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        if (error) *error = "\"" + path + "\" could not be read";
        return STG_E_READFAULT;
    }
    *stream = MakeComObject<CFileStream>(path, bytes.str(), writable).Detach();
    return S_OK;
}

// ---- The property bag ----

HRESULT CPropertyBag::QueryInterface(REFIID riid, void** ppv) {
    return QueryOneInterface<IPropertyBag>(this, IID_IPropertyBag, riid, ppv);
}

HRESULT CPropertyBag::Read(const OLECHAR* name, VARIANT* var, IErrorLog*) {
    if (!name || !var) return E_POINTER;
    const VARIANT* value = Find(WideToUtf8(name));
    if (!value) return E_INVALIDARG;
    // VT_EMPTY on entry asks for the stored type as it is. Otherwise the value is first converted
    // into a temporary, so var is overwritten only when the conversion succeeds.
    if (var->vt == VT_EMPTY) return VariantCopy(var, value);
    CComVariant converted;
    HRESULT hr = VariantChangeType(&converted, value, 0, var->vt);
    if (FAILED(hr)) return hr;
    return VariantCopy(var, &converted);
}

HRESULT CPropertyBag::Write(const OLECHAR* name, VARIANT* var) {
    if (!name || !var) return E_POINTER;
    const std::string key = WideToUtf8(name);
    for (auto& entry : m_values)
        if (entry.first == key) return VariantCopy(&entry.second, var);
    m_values.emplace_back(key, CComVariant(*var));
    return S_OK;
}

std::vector<std::string> CPropertyBag::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : m_values) names.push_back(entry.first);
    return names;
}

// Linear search with an exact, case-sensitive comparison of the UTF-8 names.
const VARIANT* CPropertyBag::Find(const std::string& name) const {
    for (const auto& entry : m_values)
        if (entry.first == name) return &entry.second;
    return nullptr;
}
