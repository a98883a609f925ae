/*
 * Keeps the class table as a map from each key's folded path to its first-written spelling and an
 * ordered list of named values, and converts that map to and from sectioned text. Load reads a
 * file and Parse rebuilds the map row by row, stopping with a line number at the first malformed
 * row; Text and Save write it back with one section per key. Registration scripts are trees of
 * keys applied recursively, with %MODULE% replaced by the library's path. UpdateComClassTable
 * wraps reading, editing and writing the user's table under its update lock.
 */
#include "Platform/Com/ComClassTable.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/Ascii.h"
#include "Platform/AtomicFile.h"
#include "Platform/ConfigFolder.h"

namespace fs = std::filesystem;

namespace {

// Only backslash, quote and newline are escaped, the three escapes Unquote accepts, so Unquote
// gives back exactly what Quote wrote. For example, a"b becomes "a\"b".
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += {'\\', c};
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

// Reads a quoted text at text[i] (i at the opening quote); false when it
// is not one. i ends after the closing quote.
bool Unquote(const std::string& text, size_t& i, std::string& out) {
    if (i >= text.size() || text[i] != '"') return false;
    out.clear();
    for (++i; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            ++i;
            return true;
        }
        if (c == '\\') {
            // A backslash as the last character leaves the escape unfinished, so the text is
            // rejected.
            if (++i >= text.size()) return false;
            c = text[i];
            if (c == 'n')
                out += '\n';
            else if (c == '\\' || c == '"')
                out += c;
            else
                return false;
        } else {
            out += c;
        }
    }
    // Reaching the end of the row without a closing quote is a failure.
    return false;
}

// "CLSID\{x}\InprocServer32" gives "CLSID\{x}", and a top-level key gives "", which ends
// CreateKey's walk.
std::string Parent(const std::string& key) {
    const size_t slash = key.rfind('\\');
    return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

// Empty segments are refused, so Parent never yields an empty name partway up a path. Brackets and
// control characters are refused because they would break the section lines when the table is
// written back.
bool ValidKey(const std::string& key) {
    if (key.empty() || key.front() == '\\' || key.back() == '\\' || key.find("\\\\") != std::string::npos) return false;
    for (char c : key)
        if (c == ']' || c == '[' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

}  // namespace

std::string CComClassTable::DefaultPath() { return (fs::path(GetPlixConfigFolder()) / kFileName).string(); }

// Every map access goes through this, so "clsid\X" and "CLSID\x" reach the same entry.
std::string CComClassTable::Fold(const std::string& key) { return ToLowerAscii(key); }

bool CComClassTable::Load(const std::string& path, std::string* error) {
    m_keys.clear();
    std::error_code ec;
    // A file that does not exist gives an empty table and success. If exists itself reports an
    // error, the code goes on to the open and type checks below.
    if (!fs::exists(path, ec) && !ec) return true;
    std::ifstream in(path, std::ios::binary);
    if (!in || !fs::is_regular_file(path, ec)) {
        if (error) *error = "\"" + path + "\" cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    if (!Parse(text.str(), &why)) {
        if (error) *error = "\"" + path + "\" is damaged: " + why;
        // Keys parsed before the bad line are dropped, so a failed load leaves an empty table.
        m_keys.clear();
        return false;
    }
    return true;
}

bool CComClassTable::Parse(const std::string& text, std::string* error) {
    m_keys.clear();
    std::string current;
    size_t start = 0;
    // Lines count from 1 for messages. A last line without a newline is still read, and a trailing
    // newline adds no empty row because start then equals the size.
    for (int line = 1; start < text.size(); ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(start, end - start);
        start = end + 1;
        if (!row.empty() && row.back() == '\r') row.pop_back();
        const auto fail = [&](const char* what) {
            if (error) *error = "line " + std::to_string(line) + ": " + what;
            return false;
        };
        if (row.empty() || row[0] == ';') continue;
        if (row[0] == '[') {
            // A lone "[" fails here and "[]" fails ValidKey, so substr always gets at least two
            // characters.
            if (row.back() != ']') return fail("a key must end with ']'");
            current = row.substr(1, row.size() - 2);
            if (!ValidKey(current)) return fail("not a key name");
            // Recording the section even when no values follow lets keys without values survive a
            // save and reload.
            CreateKey(current);
            continue;
        }
        // current stays empty until the first valid section, so a value always belongs to some
        // key.
        if (current.empty()) return fail("a value before the first key");
        std::string name, value;
        size_t i = 0;
        // @ marks the default value, stored under the empty name. A quoted name must be nonempty
        // so it cannot be taken for @.
        if (row[0] == '@') {
            i = 1;
        } else if (!Unquote(row, i, name) || name.empty()) {
            return fail("a value must start with @ or a name in quotes");
        }
        if (i >= row.size() || row[i] != '=') return fail("'=' expected");
        ++i;
        // Nothing may follow the value's closing quote, so a row like "a"="b" x fails here.
        if (!Unquote(row, i, value) || i != row.size()) return fail("a value must be one text in quotes");
        // A repeated name in one section replaces the earlier value, with case ignored.
        SetValue(current, name, value);
    }
    return true;
}

// Iteration follows the folded paths, so each parent's section is written before its children's.
std::string CComClassTable::Text() const {
    std::string out = "; The program's library classes; written when a library is registered.\n";
    for (const auto& entry : m_keys) {
        out += "[" + entry.second.name + "]\n";
        for (const auto& value : entry.second.values)
            out += (value.first.empty() ? std::string("@") : Quote(value.first)) + "=" + Quote(value.second) + "\n";
    }
    return out;
}

bool CComClassTable::Save(const std::string& path, std::string* error) const {
    return WriteFileAtomic(path, Text(), error, 0644) != 0;
}

bool CComClassTable::HasKey(const std::string& key) const { return m_keys.count(Fold(key)) != 0; }

// Value names are compared ignoring case in insertion order; SetValue keeps such names unique.
const std::string* CComClassTable::GetValue(const std::string& key, const std::string& name) const {
    auto it = m_keys.find(Fold(key));
    if (it == m_keys.end()) return nullptr;
    for (const auto& value : it->second.values)
        if (EqualsNoCase(value.first, name)) return &value.second;
    return nullptr;
}

// Walks up from the key, so "A\B\C" ensures "A\B\C", "A\B" and "A" exist. An entry that already
// exists keeps the spelling it was first given.
void CComClassTable::CreateKey(const std::string& key) {
    for (std::string k = key; !k.empty(); k = Parent(k)) {
        auto& entry = m_keys[Fold(k)];
        if (entry.name.empty()) entry.name = k;
    }
}

void CComClassTable::SetValue(const std::string& key, const std::string& name, const std::string& value) {
    CreateKey(key);
    auto& values = m_keys[Fold(key)].values;
    for (auto& v : values)
        if (EqualsNoCase(v.first, name)) {
            v.second = value;
            return;
        }
    values.emplace_back(name, value);
}

void CComClassTable::DeleteKey(const std::string& key) {
    const std::string folded = Fold(key);
    m_keys.erase(folded);
    const std::string below = folded + "\\";
    // Descendants are the folded paths that begin with the key plus a backslash. Because the map
    // is sorted, they form one run starting at lower_bound. "ab" survives deleting "a" because the
    // prefix includes the backslash.
    for (auto it = m_keys.lower_bound(below); it != m_keys.end() && it->first.compare(0, below.size(), below) == 0;)
        it = m_keys.erase(it);
}

std::vector<std::string> CComClassTable::Keys() const {
    std::vector<std::string> keys;
    for (const auto& entry : m_keys) keys.push_back(entry.second.name);
    return keys;
}

std::vector<std::string> CComClassTable::SubKeys(const std::string& key) const {
    std::vector<std::string> out;
    const std::string folded = Fold(key);
    for (const auto& entry : m_keys)
        if (Parent(entry.first) == folded) out.push_back(entry.second.name.substr(key.size() + 1));
    return out;
}

std::vector<std::pair<std::string, std::string>> CComClassTable::Values(const std::string& key) const {
    auto it = m_keys.find(Fold(key));
    return it == m_keys.end() ? std::vector<std::pair<std::string, std::string>>() : it->second.values;
}

namespace {

std::string Expand(const std::string& value, const std::string& module) {
    std::string out = value;
    // The search resumes after the inserted text, so a path that contains %MODULE% is not expanded
    // again. For example, "%MODULE%,1" with "/x.so" gives "/x.so,1".
    for (size_t at = out.find("%MODULE%"); at != std::string::npos; at = out.find("%MODULE%", at + module.size()))
        out.replace(at, 8, module);
    return out;
}

void RegisterKey(CComClassTable& table, const std::string& parent, const SComRegistryKey& key,
                 const std::string& module) {
    const std::string path = parent.empty() ? key.name : parent + "\\" + key.name;
    // Removing the key first means values left by an earlier registration do not survive. Subkeys
    // are applied after the key's own values, depth first.
    if (key.flag == SComRegistryKey::kForceRemove) table.DeleteKey(path);
    table.CreateKey(path);
    for (const auto& value : key.values) table.SetValue(path, value.first, Expand(value.second, module));
    for (const auto& sub : key.subkeys) RegisterKey(table, path, sub, module);
}

void UnregisterKey(CComClassTable& table, const std::string& parent, const SComRegistryKey& key) {
    const std::string path = parent.empty() ? key.name : parent + "\\" + key.name;
    // kNormal and kForceRemove keys go with everything below them. A kNoRemove key stays, and only
    // its script subkeys are visited, so other entries under a shared key remain.
    if (key.flag != SComRegistryKey::kNoRemove) {
        table.DeleteKey(path);
        return;
    }
    for (const auto& sub : key.subkeys) UnregisterKey(table, path, sub);
}

}  // namespace

// For "A.B" this yields "A.B.1" and "A.B", each with the description and a CLSID subkey, plus
// "A.B\CurVer" holding "A.B.1".
ComRegistryScript ComProgIdScript(const std::string& progId, const std::string& description, const std::string& clsid) {
    using K = SComRegistryKey;
    return {
        {progId + ".1", K::kNormal, {{"", description}}, {{"CLSID", K::kNormal, {{"", clsid}}, {}}}},
        {progId,
         K::kNormal,
         {{"", description}},
         {{"CLSID", K::kNormal, {{"", clsid}}, {}}, {"CurVer", K::kNormal, {{"", progId + ".1"}}, {}}}},
    };
}

void ComRegisterScript(CComClassTable& table, const ComRegistryScript& script, const std::string& module) {
    for (const auto& key : script) RegisterKey(table, std::string(), key, module);
}

void ComUnregisterScript(CComClassTable& table, const ComRegistryScript& script) {
    for (const auto& key : script) UnregisterKey(table, std::string(), key);
}

HRESULT UpdateComClassTable(const std::function<void(CComClassTable&)>& change, std::string* error) {
    const std::string path = CComClassTable::DefaultPath();
    std::error_code ec;
    // The folder is created before locking; the error code from this step is not checked.
    fs::create_directories(fs::path(path).parent_path(), ec);
    CFileUpdateLock lock(path);
    if (!lock.IsHeld()) {
        if (error) *error = lock.GetError();
        return REGDB_E_WRITEREGDB;
    }
    CComClassTable table;
    // Reading stops before change runs, so a table that cannot be read is never edited or written
    // back.
    if (!table.Load(path, error)) return REGDB_E_READREGDB;
    change(table);
    return table.Save(path, error) ? S_OK : REGDB_E_WRITEREGDB;
}
