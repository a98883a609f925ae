#include "Korvex/core/settings/KorvexRules.h"

#include <climits>
#include <filesystem>
#include <mutex>

#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/KorvexIniFile.h"

namespace {

std::map<std::string, std::string> RulesOf(const CKorvexIniFile& ini) {
    std::map<std::string, std::string> values;
    for (const std::string& key : ini.GetKeyNames(CKorvexRules::kSection))
        values[ToUpperAscii(key)] = ini.GetString(CKorvexRules::kSection, key, "");
    return values;
}

// The rules of a file as the read cache holds it, read out of it once: every
// report of a print run loads its season's rules, and the same file object
// again means the same rules. Any thread.
std::shared_ptr<const std::map<std::string, std::string>> SharedRulesOf(
    const std::shared_ptr<const CKorvexIniFile>& ini) {
    struct SRead {
        std::weak_ptr<const CKorvexIniFile> file;
        std::shared_ptr<const std::map<std::string, std::string>> values;
    };
    static std::mutex mutex;
    static std::map<std::string, SRead> read;  // by the file's path
    std::lock_guard<std::mutex> lock(mutex);
    SRead& last = read[ini->GetPath()];
    if (last.values && last.file.lock() == ini) return last.values;
    last.file = ini;
    last.values = std::make_shared<const std::map<std::string, std::string>>(RulesOf(*ini));
    return last.values;
}

}  // namespace

std::string CKorvexRules::GetRulesFilePath(const std::string& season) {
    std::string folder = GKorvexNameGenerator::GetSeasonPath(season);
    return folder.empty() ? folder : (std::filesystem::path(folder) / kFileName).string();
}

int CKorvexRules::LoadRulesCollection(const std::string& path, int flags) {
    (void)flags;
    m_lastError.clear();
    auto forget = [this](const std::string& kept) {
        m_values = std::make_shared<const std::map<std::string, std::string>>();
        m_initialized = false;
        m_path = kept;
        m_source.reset();
    };
    // A leading '\' means the season folder in front of it was empty.
    if (path.empty() || path[0] == '\\') {
        forget(std::string());
        m_lastError = "No rules file was given.";
        return 0;
    }
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    auto ini = CKorvexIniFile::LoadShared(p, &m_lastError);
    if (!ini) {
        forget(p);
        return 0;
    }
    // A report loads its season's rules when it is made and again when it
    // runs: the same file unchanged gives the rules already held.
    if (!m_initialized || ini != m_source || m_path != p) m_values = SharedRulesOf(ini);
    m_path = p;
    m_source = std::move(ini);
    m_initialized = true;
    return 1;
}

int CKorvexRules::LoadRules(const std::string& season) {
    std::string path = GetRulesFilePath(season);
    if (path.empty()) {
        LoadRulesCollection("", 0);
        m_lastError = Format("\"%s\" is not a season name.", season.c_str());
        return 0;
    }
    return LoadRulesCollection(path, 0);
}

const std::string* CKorvexRules::Find(const std::string& key) const {
    auto it = m_values->find(ToUpperAscii(Trim(key)));
    return it == m_values->end() ? nullptr : &it->second;
}

int CKorvexRules::GetIntRule(const std::string& key, int def) const {
    const std::string* v = Find(key);
    long long n = 0;
    if (!v || !CKorvexIniFile::ParseWholeInt(*v, n) || n < INT_MIN || n > INT_MAX) return def;
    return static_cast<int>(n);
}

int CKorvexRules::GetBoolRule(const std::string& key, int def) const {
    const std::string* v = Find(key);
    int b = 0;
    return v && CKorvexIniFile::ParseBool(*v, b) ? b : def;
}

std::string CKorvexRules::IntRuleText(int value) { return Format("%d", value); }

std::string CKorvexRules::BoolRuleText(int value) { return value ? "TRUE" : "FALSE"; }

int CKorvexRules::SetIntRule(const std::string& key, int value) { return SetRule(key, IntRuleText(value)); }

int CKorvexRules::SetBoolRule(const std::string& key, int value) { return SetRule(key, BoolRuleText(value)); }

int CKorvexRules::SetRules(const std::vector<std::pair<std::string, std::string>>& rules) {
    m_lastError.clear();
    if (m_path.empty()) {
        m_lastError = "No rules file is loaded.";
        return 0;
    }
    std::map<std::string, std::string> written;
    std::string refused;
    int ok = CKorvexIniFile::Update(
        m_path,
        [&](CKorvexIniFile& ini) {
            for (const auto& [key, value] : rules)
                if (!ini.SetString(kSection, key, value)) {
                    refused = Format("The rule \"%s\" cannot be written.", key.c_str());
                    return false;
                }
            written = RulesOf(ini);
            return true;
        },
        &m_lastError);
    if (!ok) {
        if (!refused.empty()) m_lastError = refused;
        return 0;
    }
    // The file as now written, with any change another holder made before.
    m_values = std::make_shared<const std::map<std::string, std::string>>(std::move(written));
    m_source.reset();
    m_initialized = true;
    return 1;
}

namespace {

std::string& OpenSeason() {
    static std::string season;
    return season;
}

}  // namespace

CKorvexRules& GKorvexRulesClient::GetRules() {
    static CKorvexRules rules;
    // Cheap when nothing changed: the file is read again only when its stamp did.
    rules.LoadRules(OpenSeason());
    return rules;
}

void GKorvexRulesClient::SetOpenSeason(const std::string& season) { OpenSeason() = season; }

const std::string& GKorvexRulesClient::GetOpenSeason() { return OpenSeason(); }
