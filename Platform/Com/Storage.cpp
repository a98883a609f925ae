// A structured storage on a folder: sub-storages are folders, streams are
// files written whole when committed.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Platform/Com/Persist.h"

namespace fs = std::filesystem;

namespace {

// A name must be a single path component: nonempty, at most 255 bytes, with no slash or NUL, and
// neither "." nor "..", so every element lies directly inside the storage's folder.
bool ValidElementName(const std::string& name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// A storage over one folder. It keeps each stream and sub-storage it hands out for writing, so
// Commit can still reach them after the caller releases its own references.
class CFolderStorage final : public IStorage {
public:
    CFolderStorage(fs::path folder, bool writable) : m_folder(std::move(folder)), m_writable(writable) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QueryOneInterface<IStorage>(this, IID_IStorage, riid, ppv);
    }
    ULONG AddRef() override { return m_refs.AddRefImpl(); }
    ULONG Release() override { return m_refs.ReleaseImpl(this); }

    HRESULT CreateStream(const OLECHAR* name, DWORD mode, IStream** stream) override {
        fs::path path;
        HRESULT hr = Element(name, stream, path);
        if (FAILED(hr)) return hr;
        // The name is checked before access, so a bad name gives STG_E_INVALIDNAME even on a
        // read-only storage.
        if (!m_writable) return STG_E_ACCESSDENIED;
        std::error_code ec;
        // Without STGM_CREATE an existing file is refused. With it, the new stream starts empty
        // and replaces the file only on Commit. The mode's access bits are not consulted: the
        // stream is always opened for writing.
        if (!(mode & STGM_CREATE) && fs::exists(path, ec)) return STG_E_FILEALREADYEXISTS;
        hr = OpenFileStream(path.string(), STGM_READWRITE | STGM_CREATE, stream);
        // Kept so that this storage's Commit writes it; the caller still holds its own reference.
        if (SUCCEEDED(hr)) m_streams.emplace_back(*stream);
        return hr;
    }
    HRESULT OpenStream(const OLECHAR* name, DWORD mode, IStream** stream) override {
        fs::path path;
        HRESULT hr = Element(name, stream, path);
        if (FAILED(hr)) return hr;
        const bool write = (mode & (STGM_WRITE | STGM_READWRITE)) != 0;
        if (write && !m_writable) return STG_E_ACCESSDENIED;
        std::error_code ec;
        // Anything other than a regular file, a folder included, counts as missing.
        if (!fs::is_regular_file(path, ec)) return STG_E_FILENOTFOUND;
        hr = OpenFileStream(path.string(), write ? STGM_READWRITE : STGM_READ, stream);
        if (SUCCEEDED(hr) && write) m_streams.emplace_back(*stream);
        return hr;
    }
    HRESULT CreateStorage(const OLECHAR* name, DWORD mode, IStorage** storage) override {
        fs::path path;
        HRESULT hr = Element(name, storage, path);
        if (FAILED(hr)) return hr;
        if (!m_writable) return STG_E_ACCESSDENIED;
        std::error_code ec;
        if (fs::exists(path, ec)) {
            // An existing one is taken over: its streams are replaced as
            // they are created again.
            if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
            // A name already taken by a file cannot become a storage.
            if (!fs::is_directory(path, ec)) return STG_E_ACCESSDENIED;
        } else if (::mkdir(path.c_str(), 0700) != 0) {
            // The folder is made for the user alone; any mkdir failure other than EACCES, such as
            // a missing parent, is reported as a write fault.
            return errno == EACCES ? STG_E_ACCESSDENIED : STG_E_WRITEFAULT;
        }
        auto sub = MakeComObject<CFolderStorage>(path, true);
        m_storages.push_back(sub);
        *storage = sub.Detach();
        return S_OK;
    }
    HRESULT OpenStorage(const OLECHAR* name, DWORD mode, IStorage** storage) override {
        fs::path path;
        HRESULT hr = Element(name, storage, path);
        if (FAILED(hr)) return hr;
        const bool write = (mode & (STGM_WRITE | STGM_READWRITE)) != 0;
        if (write && !m_writable) return STG_E_ACCESSDENIED;
        std::error_code ec;
        if (!fs::is_directory(path, ec)) return STG_E_FILENOTFOUND;
        auto sub = MakeComObject<CFolderStorage>(path, write);
        // Only sub-storages opened for writing take part in Commit; a read-only one is not kept.
        if (write) m_storages.push_back(sub);
        *storage = sub.Detach();
        return S_OK;
    }
    // Streams are committed before sub-storages, and a failure does not stop the rest. Example: a
    // stream fails with STG_E_WRITEFAULT and a sub-storage succeeds, so the result is
    // STG_E_WRITEFAULT.
    HRESULT Commit(DWORD flags) override {
        HRESULT result = S_OK;
        for (auto& stream : m_streams) {
            HRESULT hr = stream->Commit(flags);
            if (FAILED(hr) && SUCCEEDED(result)) result = hr;
        }
        for (auto& storage : m_storages) {
            HRESULT hr = storage->Commit(flags);
            if (FAILED(hr) && SUCCEEDED(result)) result = hr;
        }
        return result;
    }

private:
    template <class T>
    HRESULT Element(const OLECHAR* name, T** out, fs::path& path) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!name) return STG_E_INVALIDNAME;
        const std::string text = WideToUtf8(name);
        if (!ValidElementName(text)) return STG_E_INVALIDNAME;
        path = m_folder / text;
        return S_OK;
    }

    CComRefCount m_refs;
    fs::path m_folder;
    bool m_writable;
    std::vector<CComPtr<IStream>> m_streams;
    std::vector<CComPtr<CFolderStorage>> m_storages;
};

}  // namespace

HRESULT OpenFolderStorage(const std::string& folder, DWORD mode, IStorage** storage, std::string* error) {
    if (!storage) return E_POINTER;
    *storage = nullptr;
    const bool write = (mode & (STGM_WRITE | STGM_READWRITE)) != 0;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        // A missing folder is made only when STGM_CREATE and a write mode are both given; mkdir
        // makes one level, so the parent must already exist.
        if (!(mode & STGM_CREATE) || !write) {
            if (error) *error = "\"" + folder + "\" is not a folder";
            return STG_E_FILENOTFOUND;
        }
        if (::mkdir(folder.c_str(), 0700) != 0) {
            if (error) *error = "\"" + folder + "\": " + std::strerror(errno);
            return STG_E_WRITEFAULT;
        }
    }
    *storage = MakeComObject<CFolderStorage>(fs::path(folder), write).Detach();
    return S_OK;
}
