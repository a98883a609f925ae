#pragma once
// The classes that the program's libraries serve, found by class id or by
// program id: a per-user table ("ComClasses.ini" in the settings folder) in
// place of the system's class registry. It holds keys under the class root
// ("Korvex.WebCast\CLSID", "CLSID\{...}\InprocServer32"), compared ignoring
// ASCII case, each with named string values (the default value has the
// empty name). A library registers itself by writing its registration
// scripts into it and unregisters by removing them again.
//
// The file, as written (and read back strictly, so a damaged file is found):
//   [CLSID\{96DD7DC0-645A-4568-846C-5F3F755E2FA4}\InprocServer32]
//   @="/opt/plix/lib/libZorWebCast.so"
//   "ThreadingModel"="Both"
// Every key is a section, also one without values; a value's text is in
// quotes with \\, \" and \n escaped; ';' starts a comment line.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Com/ComBase.h"

class CComClassTable {
public:
    static constexpr const char* kFileName = "ComClasses.ini";
    // The table of the user: kFileName in the settings folder.
    static std::string DefaultPath();

    // Reads a table. A missing file gives an empty table; a damaged one
    // false, with `error` naming the file, the line and what is wrong.
    bool Load(const std::string& path, std::string* error);
    // Writes the table whole (temporary file, sync, rename).
    bool Save(const std::string& path, std::string* error) const;
    bool Parse(const std::string& text, std::string* error);
    std::string Text() const;

    bool HasKey(const std::string& key) const;
    // A value of a key ("" for the default value), or nullptr.
    const std::string* GetValue(const std::string& key, const std::string& name = "") const;
    // Creates a key and the keys above it.
    void CreateKey(const std::string& key);
    void SetValue(const std::string& key, const std::string& name, const std::string& value);
    // Removes a key with every key below it.
    void DeleteKey(const std::string& key);
    // Every key, in order; the keys right below one.
    std::vector<std::string> Keys() const;
    std::vector<std::string> SubKeys(const std::string& key) const;
    // The values of a key in the order first set.
    std::vector<std::pair<std::string, std::string>> Values(const std::string& key) const;

private:
    struct SKey {
        std::string name;  // as first written
        std::vector<std::pair<std::string, std::string>> values;
    };
    static std::string Fold(const std::string& key);
    std::map<std::string, SKey> m_keys;  // by folded path
};

// One key of a registration script, with its values ("" names the default
// value; "%MODULE%" in a value stands for the library's full path) and the
// keys below it. kNoRemove: unregistering leaves the key itself (it is
// shared, like "CLSID"); kForceRemove: registering removes it whole first.
struct SComRegistryKey {
    enum EFlag { kNormal, kNoRemove, kForceRemove };
    std::string name;
    EFlag flag = kNormal;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<SComRegistryKey> subkeys;
};
using ComRegistryScript = std::vector<SComRegistryKey>;

// The keys of a class's versioned program id ("<progId>.1") and of its
// version-independent one, each with the description and the class id,
// the latter with "CurVer" naming the former.
ComRegistryScript ComProgIdScript(const std::string& progId, const std::string& description, const std::string& clsid);

void ComRegisterScript(CComClassTable& table, const ComRegistryScript& script, const std::string& module);
// Removes the keys of a script (with everything below them), except the
// kNoRemove ones, whose own script keys are removed instead.
void ComUnregisterScript(CComClassTable& table, const ComRegistryScript& script);

// Changes the user's table: reads it under its update lock (other writers
// wait), lets `change` edit it, writes it back. S_OK; REGDB_E_READREGDB
// when it cannot be read, REGDB_E_WRITEREGDB when it cannot be written,
// with `error` saying why.
HRESULT UpdateComClassTable(const std::function<void(CComClassTable&)>& change, std::string* error);
