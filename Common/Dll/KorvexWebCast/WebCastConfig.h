#pragma once
// The library engine's settings: three update intervals and the configured
// outputs (upload destinations with their credentials), kept in
// "WebcastConfig.xml". The file lives in the user's settings folder, readable
// by the user alone (it holds passwords); a file beside the program is still
// read when the user has none.
//
// Threads: a configuration may be shared between the engine and an open
// dialog, on the user-interface thread; nothing in it is locked.

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "Common/Dll/KorvexWebCast/KorvexWebCastTypes.h"

namespace KorvexWebCast2 {

// The kind of an output.
enum WebcastType : int32_t {
    WEBCAST_NONE = 0,
    WEBCAST_HTML = 1,
    WEBCAST_XML = 2,
    WEBCAST_TIDELINK = 3,
    WEBCAST_PLAYWIRE = 4,
};

inline constexpr char kWebcastConfigFile[] = "WebcastConfig.xml";

// One configured output.
class KWC_EXPORT CZorWebCastBase {
public:
    CZorWebCastBase() = default;
    explicit CZorWebCastBase(WebcastType type) : m_type(type) {}
    virtual ~CZorWebCastBase() = default;

    WebcastType GetType() const { return m_type; }
    void SetType(WebcastType type) { m_type = type; }
    int GetEnabled() const { return m_enabled; }
    void SetEnabled(int enabled) { m_enabled = enabled; }
    uint16_t GetPort() const { return m_port; }
    void SetPort(uint16_t port) { m_port = port; }
    const std::string& GetUrl() const { return m_url; }
    void SetUrl(const std::string& url) { m_url = url; }
    int GetAnonymous() const { return m_anonymous; }
    void SetAnonymous(int anonymous) { m_anonymous = anonymous; }
    const std::string& GetUserName() const { return m_userName; }
    void SetUserName(const std::string& name) { m_userName = name; }
    const std::string& GetPassword() const { return m_password; }
    void SetPassword(const std::string& password) { m_password = password; }

private:
    WebcastType m_type = WEBCAST_NONE;
    int m_enabled = 0;
    uint16_t m_port = 0;
    std::string m_url;
    int m_anonymous = 0;
    std::string m_userName;
    std::string m_password;
};

using WebCastOutputList = std::list<std::shared_ptr<CZorWebCastBase>>;

class KWC_EXPORT CWebCastConfig {
public:
    // Intervals are seconds, kept within 0..kMaxInterval (a day).
    static constexpr int kMaxInterval = 86400;
    static int ClampInterval(long long seconds);

    virtual ~CWebCastConfig() = default;

    WebCastOutputList& Outputs() { return m_outputs; }
    const WebCastOutputList& Outputs() const { return m_outputs; }
    int GetHtmlTimeout() const { return m_htmlTimeout; }
    void SetHtmlTimeout(long long seconds) { m_htmlTimeout = ClampInterval(seconds); }
    int GetXmlTimeout() const { return m_xmlTimeout; }
    void SetXmlTimeout(long long seconds) { m_xmlTimeout = ClampInterval(seconds); }
    int GetWebcastTimeout() const { return m_webcastTimeout; }
    void SetWebcastTimeout(long long seconds) { m_webcastTimeout = ClampInterval(seconds); }

private:
    WebCastOutputList m_outputs;
    int m_htmlTimeout = 0, m_xmlTimeout = 0, m_webcastTimeout = 0;
};

// Reads a configuration file. Never null and never throws: a missing,
// unreadable, unparsable or oversized file, or one of another version,
// gives a configuration without outputs. `damaged` (when given) says why
// what is at the path is no settings document this program reads (cannot
// be read, too large, not XML, cut short, another version), and is left
// empty otherwise: no file is no damage.
KWC_EXPORT std::shared_ptr<CWebCastConfig> LoadWebcastConfig(const std::string& path, std::string* damaged = nullptr);
// Writes it whole (a temporary file renamed over the target), readable by
// the user alone, making the folder when needed. False with the reason.
KWC_EXPORT bool SaveWebcastConfig(const std::string& path, const std::shared_ptr<CWebCastConfig>& config,
                                  std::string* error = nullptr);

// The type words of the file: "HTML", "XML", "TIDELINK", "PLAYWIRE"; empty
// for any other value. Reading ignores ASCII case; other words give NONE.
KWC_EXPORT std::string CastTypeToString(WebcastType type);
KWC_EXPORT WebcastType StringToCastType(const std::string& word);

// The program's folder with its closing "/"; empty when it cannot be had.
KWC_EXPORT std::string GetAppDir();
// The user's configuration file (in the settings folder).
KWC_EXPORT std::string UserWebcastConfigPath();

}  // namespace KorvexWebCast2
