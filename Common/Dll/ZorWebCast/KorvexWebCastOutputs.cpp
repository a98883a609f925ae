// The outputs of the cast: the stylesheets compiled into the library, the
// two web pages, the game XML (uploaded or broadcast) and the output stage
// the cast loop and the final upload call.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Common/Dll/ZorWebCast/KorvexWebCast.h"
#include "Common/Dll/ZorWebCast/WebCastDatagram.h"
#include "Common/Dll/ZorWebCast/WebCastResources.h"
#include "Common/Dll/ZorWebCast/WebCastText.h"
#include "Platform/Ascii.h"

using namespace ZorWebCast;

namespace {

// Whether the web output has somewhere to go: the URL its getter gives
// (which, under Auto File Name, names a file even for an empty URL).
bool HasWebAddress(CKorvexWebCast& engine) {
    CComBSTR url;
    return SUCCEEDED(engine.get_UploadURL(&url)) && !url.Utf8().empty();
}

// Produces each output with the engine's own operations.
class CEngineOutputs final : public IWebCastOutputStep {
public:
    bool Produce(CKorvexWebCast& engine, EWebCastOutput what, IXMLDOMDocument2* doc, bool final) override {
        bool delivered = false;
        // Local Webcast is on until it is unticked: a crew that set up only
        // another output would have the pages tried, and failed, at every
        // pass and at the final upload. Without a URL they are not due.
        const bool web =
            what == EWebCastOutput::StartUploads || what == EWebCastOutput::Xml || what == EWebCastOutput::Html;
        if (web && !HasWebAddress(engine)) return true;
        switch (what) {
            case EWebCastOutput::StartUploads: {
                long index = 0;
                engine.get_UploadWebIndex(&index);
                const bool images = engine.UploadImages();
                return (!index || engine.UploadIndexPage()) && images;
            }
            case EWebCastOutput::GameFeed:
                engine.OutputXML(doc, 32, &delivered);
                return delivered;
            case EWebCastOutput::Cstv:
                engine.OutputXML(doc, 4, &delivered);
                return delivered;
            case EWebCastOutput::Xml:
                engine.OutputXML(doc, 2, &delivered);
                return delivered;
            case EWebCastOutput::Html:
                engine.OutputHtml(doc, &delivered);
                return delivered;
            case EWebCastOutput::Sync:
                return engine.PostMsg(doc, final);
            case EWebCastOutput::LiveScore:
                return engine.UploadLiveScoreToTTServer(doc) != 0;
        }
        return false;
    }
};

// Empties a stylesheet document, so its kind has none.
void Empty(IXMLDOMDocument2* doc) {
    CComPtr<IXMLDOMNode> child;
    while (doc->get_firstChild(&child) == S_OK) {
        doc->removeChild(child, nullptr);
        child.Release();
    }
}

}  // namespace

std::shared_ptr<IWebCastOutputStep> MakeEngineOutputs() { return std::make_shared<CEngineOutputs>(); }

bool CKorvexWebCast::HostIsPlix() const {
    CVnCriticalSectionLock lock(m_lock);
    return m_hostPath.find("PLIX") != std::string::npos;
}

int CKorvexWebCast::GetXSLT_ID(int kind) const {
    if (kind == 6) return 277;
    if (!HostIsPlix()) return 0;
    switch (kind) {
        case 0:
            return 261;
        case 1:
            return 218;
        case 3:
            return 279;
        case 4:
            return 276;
        default:
            return 0;
    }
}

bool CKorvexWebCast::LoadXSLT() {
    CVnCriticalSectionLock lock(m_lock);
    if (!m_styleCookies[0] || !m_styleCookies[1]) return false;
    bool loaded = false;
    for (int kind : {0, 1, 2, 3, 4, 6}) {
        CComPtr<IXMLDOMDocument2> sheet;
        if (!m_styleCookies[kind] ||
            !Git().Get(m_styleCookies[kind], IID_IXMLDOMDocument2, reinterpret_cast<void**>(&sheet)))
            return false;
        Empty(sheet);
        const SWebCastResource* resource = FindWebCastResource("XSLT", GetXSLT_ID(kind));
        // The files are ISO-8859-1 text.
        loaded = resource && SetStylesheet(kind, WithGameXmlGroups(CodePageToUtf8(std::string(
                                                     reinterpret_cast<const char*>(resource->data), resource->size))));
    }
    return loaded;
}

// The page stylesheets write ISO-8859-1 themselves (characters beyond it
// as references, and the page says so), so their text goes out as it is.
HRESULT CKorvexWebCast::OutputHtml(IXMLDOMNode* doc, bool* delivered) {
    if (delivered) *delivered = false;
    try {
        std::string page, pbp;
        if (!doc || !TransformToText(0, doc, &page) || !TransformToText(1, doc, &pbp)) {
            Log("CKorvexWebCsat(OutputHtml): translation failed!");
            return E_FAIL;
        }
        CVnInetFile inet = NewInetFile();
        const bool pageSent = UploadWebcast(0, page, inet);
        const bool pbpSent = UploadWebcast(1, pbp, inet);
        if (delivered) *delivered = pageSent && pbpSent;
        return S_OK;
    } catch (...) {
        Log("CKorvexWebCsat(OutputHtml): Exception!");
        return E_FAIL;
    }
}

HRESULT CKorvexWebCast::OutputXML(IXMLDOMNode* doc, long kind, bool* delivered) {
    if (delivered) *delivered = false;
    try {
        if (!doc) return E_FAIL;
        std::string xml;
        if (HostIsPlix()) {
            if (!GameXmlText(doc, xml)) {
                Log("CKorvexWebCsat(OutputXML): translation failed!");
                return E_FAIL;
            }
        } else {
            doc->get_xml(&xml);
        }
        if (xml.empty()) {
            Log("CKorvexWebCsat(OutputXML): get xml string failed!");
            return E_FAIL;
        }
        if (kind == 32) {
            // The feed carries no declaration, so readers take it as UTF-8:
            // it is sent as ASCII, every other character a reference.
            const std::string feed = MarkupToLatin1(xml, true);
            long network = 0;
            get_NetworkEnabled(&network);
            bool sent = false;
            if (network) {
                Log("CKorvexWebCsat(OutputXML): start outputing udp package!");
                sent = SUCCEEDED(UdpOutput(feed));
            } else {
                CVnInetFile inet = NewInetFile();
                sent = UploadPlaywire(feed, inet);
            }
            if (delivered) *delivered = sent;
            return S_OK;
        }
        CComBSTR urlB;
        get_UploadURL(&urlB);
        const std::string url = ToUpperAscii(urlB.Utf8());
        if (url.empty()) {
            // Nothing is sent without it, the CSTV upload neither: said, or
            // an output the user switched on would fail without a word.
            LogOnce(kind == 4 ? "CKorvexWebCsat(OutputXML): the CSTV upload was not sent: it is sent only when the "
                                "Local Webcast page has a URL, and it has none!"
                              : "CKorvexWebCsat(OutputXML): the XML was not sent: the Local Webcast page has no URL!");
            return S_OK;
        }
        const std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n" + MarkupToLatin1(xml);
        bool sent = false;
        if (url.find("UDP") != std::string::npos) {
            Log("CKorvexWebCsat(OutputXML): start outputing udp package!");
            sent = SUCCEEDED(UdpOutput(text));
        } else {
            CVnInetFile inet = NewInetFile();
            if (kind == 2)
                sent = UploadWebcast(0, text, inet);
            else if (kind == 4)
                sent = UploadCstv(text, inet);
            else
                return E_FAIL;
        }
        if (delivered) *delivered = sent;
        return S_OK;
    } catch (...) {
        Log("CKorvexWebCsat(OutputXML): Exception!");
        return E_FAIL;
    }
}

HRESULT CKorvexWebCast::UdpOutput(const std::string& text) {
    unsigned long outType = 0;
    long port = 0;
    std::string address;
    {
        CVnCriticalSectionLock lock(m_lock);
        outType = OutTypeLocked();
        port = outType & kOutGameFeed ? m_udpPort : m_port;
        address = m_udpAddress;
    }
    std::vector<std::string> datagrams;
    if (!BuildWebCastDatagrams(text, datagrams)) {
        Log("CKorvexWebCsat(UdpOutput): the text needs more than 999 datagrams, nothing sent!");
        return E_FAIL;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Log("CKorvexWebCsat(UdpOutput): creating dgram socket failed!");
        return E_FAIL;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    const int on = 1;
    if (::inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1 ||
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        ::close(fd);
        Log("CKorvexWebCsat(UdpOutput): creating dgram socket failed!");
        return E_FAIL;
    }
    HRESULT hr = S_OK;
    for (const std::string& d : datagrams) {
        if (WaitForStop(80)) {
            hr = E_ABORT;
            break;
        }
        Log(d);
        if (::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) !=
            static_cast<ssize_t>(d.size()))
            Log("CKorvexWebCsat(UdpOutput): Sending udp package failed!");
    }
    ::close(fd);
    return hr;
}

void CKorvexWebCast::SetUdpAddress(const std::string& ipv4) {
    CVnCriticalSectionLock lock(m_lock);
    m_udpAddress = ipv4;
}

void CKorvexWebCast::SetSettings(const SWebCastSettings& settings) {
    CVnCriticalSectionLock lock(m_lock);
    m_settings = settings;
}
