#pragma once
// An INI file read and written the way the Windows profile calls treat one:
// section and key names compare without case, values are trimmed (and lose
// one pair of surrounding quotes), a missing file or key gives the caller's
// default. The settings file, "Rules.ini", a season's "Season.ini", format
// definition files and branding files all go through this class.
//
// A rewrite keeps every line it does not change (other sections, unknown
// keys, comments). It is written whole through WriteFileAtomic, mode 0600: a
// crash leaves either the old file or the new one, never half of it, and
// passwords kept in a settings file are readable by their owner only.
// Anything but a regular file (a folder, a named pipe) is neither read nor
// replaced.
//
// An object is used by one thread at a time. The static helpers may be
// called from any thread; writes through them hold the file's update lock,
// which other threads and other programs writing the same file respect.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CKorvexIniFile {
public:
    // What identifies one version of a file on disk. Every rewrite renames a
    // new file into place, so its inode changes even when the clock does not.
    struct SStamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        int64_t mtimeNs = 0;
        int64_t ctimeNs = 0;
        bool operator==(const SStamp&) const = default;
    };

    CKorvexIniFile() = default;
    explicit CKorvexIniFile(std::string path) : m_path(std::move(path)) {}

    // Reads the file named at construction (or `path`). A missing file reads
    // as an empty one and gives 1; a file that exists but cannot be read gives
    // 0 and leaves the object empty.
    int Load();
    int Load(const std::string& path);
    // Writes the lines back (see above). 0 on failure, with GetLastError.
    // A file without any write permission is left alone, as Windows leaves a
    // read-only file.
    int Save();

    const std::string& GetPath() const { return m_path; }
    const std::string& GetLastError() const { return m_lastError; }
    // The stamp of the file as it was when loaded (exists false when missing).
    const SStamp& GetStamp() const { return m_stamp; }

    // The trimmed value without its quotes; false when the key is absent.
    bool GetValue(const std::string& section, const std::string& key, std::string& value) const;
    std::string GetString(const std::string& section, const std::string& key, const std::string& def) const;
    // The leading decimal number of the value, as GetPrivateProfileInt reads
    // it: the default when the key is absent or empty, 0 for text.
    int GetInt(const std::string& section, const std::string& key, int def) const;
    // Names in file order, as spelt in the file; each name once.
    std::vector<std::string> GetSectionNames() const;
    std::vector<std::string> GetKeyNames(const std::string& section) const;
    // A section's keys (as spelt in the file) with their values, in file
    // order; each key once, with the value GetValue gives. For callers that
    // read most keys of a section.
    std::vector<std::pair<std::string, std::string>> GetSectionValues(const std::string& section) const;

    // Change the lines in memory; Save writes them. A name or value that the
    // file cannot hold (a line break, '=' or a leading '[' or ';' in a key, ']'
    // in a section name, an empty name) is refused with 0 and changes nothing.
    int SetString(const std::string& section, const std::string& key, const std::string& value);
    int SetInt(const std::string& section, const std::string& key, int value);
    int DeleteKey(const std::string& section, const std::string& key);
    int DeleteSection(const std::string& section);

    // One-shot profile calls on a path.
    static std::string ReadString(const std::string& path, const std::string& section, const std::string& key,
                                  const std::string& def);
    static int ReadInt(const std::string& path, const std::string& section, const std::string& key, int def);
    static int WriteString(const std::string& path, const std::string& section, const std::string& key,
                           const std::string& value);
    static int WriteInt(const std::string& path, const std::string& section, const std::string& key, int value);

    // Loads the file, applies `change` and saves it, holding the file's
    // update lock (CFileUpdateLock) across all three so that two writers, in
    // this program or another, cannot lose each other's keys. Makes the
    // folder when it is missing. `change` returns false to abandon the
    // write. On failure `error` (when given) says why.
    static int Update(const std::string& path, const std::function<bool(CKorvexIniFile&)>& change,
                      std::string* error = nullptr);

    // The file's contents from the read cache, read again only when its stamp
    // has changed; a missing file gives an empty one. Null when it cannot be
    // read (`error` says why). A file rewritten in place within its clock's
    // granularity keeps its stamp: while its times are that close to when it
    // was read, its bytes are compared too. The same object comes back for
    // as long as the contents are the same.
    static std::shared_ptr<const CKorvexIniFile> LoadShared(const std::string& path, std::string* error = nullptr);
    static SStamp StampOf(const std::string& path);

    // While one lives on a thread, LoadShared on that thread looks at a file
    // on disk once and then gives what it gave the first time: the work of
    // one report reads its settings as they stood when it began, with one
    // look at the file where it made a dozen. A file this process saves is
    // looked at again. Scopes nest; the outermost ends the snapshot.
    class CReadOnceScope {
    public:
        CReadOnceScope();
        ~CReadOnceScope();
        CReadOnceScope(const CReadOnceScope&) = delete;
        CReadOnceScope& operator=(const CReadOnceScope&) = delete;
    };
    // How many times any file was read from disk in this process.
    static unsigned long GetDiskReadCount();

    // Boolean text as the settings and rules store it: TRUE/FALSE in any case,
    // or a whole number (nonzero is true). False when it is neither.
    static bool ParseBool(const std::string& text, int& value);
    // A whole decimal number, nothing else but blanks around it.
    static bool ParseWholeInt(const std::string& text, long long& value);

private:
    // LoadShared without the read-once scopes.
    static std::shared_ptr<const CKorvexIniFile> LoadFromCache(const std::string& path, std::string* error);

    enum class ELine { Blank, Comment, Section, Key, Other };
    struct SLine {
        ELine kind = ELine::Other;
        std::string name;   // section or key name, trimmed
        std::string value;  // key value, trimmed, quotes removed
        std::string raw;    // the text as read or written, without line end
    };

    // The bytes and stamp of a file; a missing file gives 1 with no bytes.
    static int ReadFile(const std::string& path, std::string& text, SStamp& stamp, std::string& error);
    // Becomes the file read as `text`.
    void Take(std::string text, const SStamp& stamp);
    void Parse(const std::string& text);
    // Index of the section header, or npos.
    size_t FindSection(const std::string& section) const;
    // End of a section's lines: index of the next header, or the line count.
    size_t SectionEnd(size_t header) const;
    size_t FindKey(const std::string& section, const std::string& key) const;
    // Rebuilds m_sections from the lines; every change that inserts or
    // removes lines calls it, so lookups on a shared, const file never write.
    void IndexSections();

    std::string m_path;
    std::string m_text;  // the bytes Load read
    std::vector<SLine> m_lines;
    // Folded section name -> index of its first header. A definition file is
    // asked for thousands of keys over hundreds of sections; scanning every
    // line for each made reading one quadratic.
    std::unordered_map<std::string, size_t> m_sections;
    std::string m_lastError;
    SStamp m_stamp;
    bool m_crlf = false;
    bool m_bom = false;
};
