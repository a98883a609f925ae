/*
 * Reads and writes the webcast settings XML. Loading checks the file (kind, size, version) before
 * parsing, puts every value through the setters that clamp it, and on any problem returns a
 * configuration with no outputs, with the reason in `damaged`. Saving builds the document from the
 * same element and attribute names, with version "1.0" so it passes that check on reading. It then
 * writes the file through WriteFileAtomic with mode 0600, first creating a missing folder with
 * owner-only permissions.
 */
#include "Common/Dll/KorvexWebCast/WebCastConfig.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "Common/Dll/KorvexWebCast/MqXml.h"
#include "Platform/Ascii.h"
#include "Platform/AtomicFile.h"
#include "Platform/ConfigFolder.h"

namespace KorvexWebCast2 {

namespace {

// A settings file is a few hundred bytes; anything this large is not one.
constexpr size_t kMaxConfigBytes = 1 << 20;

// The file's text up to the end of its root element. False when there is
// no file, or (with `why` said) when what is there cannot be read or is
// too large to be a configuration.
bool ReadConfigText(const std::string& path, std::string& text, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // Tested before ec, so a missing file counts as no file rather than as an error, and `why`
    // stays empty.
    if (status.type() == fs::file_type::not_found) return false;
    if (ec) {
        why = ec.message();
        return false;
    }
    if (!fs::is_regular_file(status)) {
        why = "it is not a file";
        return false;
    }
    const auto size = fs::file_size(path, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    if (size > kMaxConfigBytes) {
        why = "it is too large to be settings (" + std::to_string(size) + " bytes)";
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::error_code(errno, std::generic_category()).message();
        return false;
    }
    text.clear();
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        // An interrupted read is retried; any other negative result records the error, and 0 marks
        // the end of the file.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = std::error_code(errno, std::generic_category()).message();
        if (n <= 0) break;
        // The size is checked again while reading, because the file may have grown since
        // file_size.
        if (text.size() + static_cast<size_t>(n) > kMaxConfigBytes) {
            why = "it is too large to be settings";
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // A read error or a file that grew too large leaves `why` set, and then no text is returned.
    if (!why.empty()) return false;
    // Whatever follows the root element is left out.
    static const std::string kEnd = "</Config>";
    const size_t end = text.find(kEnd);
    // Text after "</Config>" is dropped; with no such tag, at most the first 9 characters are
    // kept.
    text.resize(end == std::string::npos ? std::min<size_t>(text.size(), 9) : end + kEnd.size());
    return true;
}

}  // namespace

int CWebCastConfig::ClampInterval(long long seconds) {
    // Clamped while still long long, so no value is cut to int first: -1 gives 0, and 90000 gives
    // 86400.
    return static_cast<int>(seconds < 0 ? 0 : seconds > kMaxInterval ? kMaxInterval : seconds);
}

std::string CastTypeToString(WebcastType type) {
    switch (type) {
        case WEBCAST_HTML:
            return "HTML";
        case WEBCAST_XML:
            return "XML";
        case WEBCAST_TIDELINK:
            return "TIDELINK";
        case WEBCAST_PLAYWIRE:
            return "PLAYWIRE";
        default:
            // WEBCAST_NONE and any value outside the enum give an empty word, which
            // StringToCastType reads back as NONE.
            return std::string();
    }
}

WebcastType StringToCastType(const std::string& word) {
    // Case is ignored, so "Html" and "HTML" both give WEBCAST_HTML.
    const std::string lower = ToLowerAscii(word);
    if (lower == "html") return WEBCAST_HTML;
    if (lower == "xml") return WEBCAST_XML;
    if (lower == "tidelink") return WEBCAST_TIDELINK;
    if (lower == "playwire") return WEBCAST_PLAYWIRE;
    return WEBCAST_NONE;
}

std::shared_ptr<CWebCastConfig> LoadWebcastConfig(const std::string& path, std::string* damaged) {
    auto config = std::make_shared<CWebCastConfig>();
    if (damaged) damaged->clear();
    std::string text, why;
    if (!ReadConfigText(path, text, why)) {
        if (damaged) *damaged = why;
        // Every early return gives a configuration with default intervals and no outputs, never
        // null.
        return config;
    }
    MqXml::CXml xml;
    if (!xml.LoadXml(text)) {
        if (damaged) *damaged = "it is not a complete settings document";
        return config;
    }
    std::unique_ptr<MqXml::CXmlNode> root = xml.GetRoot();
    // A document with no root gives an empty configuration, and `damaged` stays empty.
    if (root->IsNull()) return config;
    // The fallback is 1.0, so a root with no version attribute is read as version 1.0.
    if (root->GetAttributeDouble("version", 1.0) != 1.0) {
        // Another version's settings (a later program's, say) are not taken
        // for none: saved over, its outputs and their accounts would be lost.
        if (damaged)
            *damaged = "its settings version is \"" + root->GetAttribute("version", "").substr(0, 16) +
                       "\", which this program does not read";
        return config;
    }

    // The setters clamp, so a stored 100000 is read as 86400.
    config->SetHtmlTimeout(root->GetChild("HtmlTimeout")->GetValueInt());
    config->SetXmlTimeout(root->GetChild("XmlTimeout")->GetValueInt());
    config->SetWebcastTimeout(root->GetChild("WebcastTimeout")->GetValueInt());
    std::unique_ptr<MqXml::CXmlNodes> outputs = root->GetChild("Outputs")->GetChildren();
    for (long i = 0; i < outputs->GetLength(); ++i) {
        std::unique_ptr<MqXml::CXmlNode> node = outputs->GetItem(i);
        // An unknown type word still adds the output, with WEBCAST_NONE as its type.
        auto output = std::make_shared<CZorWebCastBase>(StringToCastType(node->GetAttribute("type", nullptr)));
        output->SetEnabled(node->GetAttributeInt("enabled", 0));
        // Only the low 16 bits are kept: a stored 65537 becomes port 1.
        output->SetPort(static_cast<uint16_t>(node->GetAttributeInt("port", 0) & 0xFFFF));
        output->SetAnonymous(node->GetAttributeInt("anonymous", 0));
        output->SetUrl(node->GetAttribute("url", nullptr));
        output->SetUserName(node->GetAttribute("username", nullptr));
        output->SetPassword(node->GetAttribute("password", nullptr));
        config->Outputs().push_back(output);
    }
    return config;
}

bool SaveWebcastConfig(const std::string& path, const std::shared_ptr<CWebCastConfig>& config, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!config) return fail("no settings to save");
    MqXml::CXml xml;
    if (!xml.Create("Config")) return fail("cannot make the settings document");
    std::unique_ptr<MqXml::CXmlNode> root = xml.GetRoot();
    // The same version the loader requires, so a saved file reads back.
    root->SetAttribute("version", "1.0");
    const std::pair<const char*, int> intervals[] = {{"HtmlTimeout", config->GetHtmlTimeout()},
                                                     {"XmlTimeout", config->GetXmlTimeout()},
                                                     {"WebcastTimeout", config->GetWebcastTimeout()}};
    for (const auto& [name, seconds] : intervals) {
        std::unique_ptr<MqXml::CXmlNode> node = xml.CreateNode(name);
        node->SetValue(std::to_string(seconds));
        root->AppendChild(*node);
    }
    std::unique_ptr<MqXml::CXmlNode> outputs = xml.CreateNode("Outputs");
    for (const auto& output : config->Outputs()) {
        // Null entries are not written, so the saved file can list fewer outputs than the list
        // holds.
        if (!output) continue;
        std::unique_ptr<MqXml::CXmlNode> node = xml.CreateNode("Output");
        node->SetAttribute("type", CastTypeToString(output->GetType()));
        // Any nonzero enabled value is written as "1".
        node->SetAttribute("enabled", output->GetEnabled() ? "1" : "0");
        node->SetAttribute("url", output->GetUrl());
        node->SetAttributeInt("port", output->GetPort());
        node->SetAttributeInt("anonymous", output->GetAnonymous());
        node->SetAttribute("username", output->GetUserName());
        node->SetAttribute("password", output->GetPassword());
        outputs->AppendChild(*node);
    }
    root->AppendChild(*outputs);
    std::string text;
    // FAILED tests the HRESULT-style result of get_xml.
    if (FAILED(xml.GetRawDoc()->get_xml(&text))) return fail("cannot write the settings document");

    namespace fs = std::filesystem;
    const fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        if (!fs::create_directories(folder, ec)) return fail("cannot make the folder " + folder.string());
        // Only a folder created here gets owner-only permissions; a failure there is ignored,
        // because ec is not checked.
        fs::permissions(folder, fs::perms::owner_all, ec);
    }
    std::string why;
    // 0600 keeps the file, which holds the passwords, readable by its owner alone.
    if (!WriteFileAtomic(path, text, &why, 0600)) return fail(why);
    return true;
}

std::string GetAppDir() {
    char buf[4096];
    // readlink adds no terminator; n is the byte count, and one byte of buf is kept spare.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return std::string();
    const std::string exe(buf, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    // For example, "/opt/app/bin/prog" gives "/opt/app/bin/".
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

std::string UserWebcastConfigPath() {
    return (std::filesystem::path(GetPlixConfigFolder()) / kWebcastConfigFile).string();
}

}  // namespace KorvexWebCast2
