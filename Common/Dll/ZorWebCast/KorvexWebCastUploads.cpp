// Where the outputs go: the web folder of UploadURL (pages, XML, index page,
// logo), the CSTV server, the game file, the sports-results service and the
// synchronisation service. Each operation logs why it sent nothing.
#include "Common/Dll/ZorWebCast/ClientUrl.h"
#include "Common/Dll/ZorWebCast/EngineFormat.h"
#include "Common/Dll/ZorWebCast/KorvexWebCast.h"
#include "Common/Dll/ZorWebCast/WebCastResources.h"
#include "Common/Dll/ZorWebCast/WebCastStatus.h"
#include "Common/Dll/ZorWebCast/WebCastText.h"
#include "Platform/Ascii.h"
#include "Platform/Format.h"

using namespace ZorWebCast;

namespace {

// Where the file name of a URL starts: after its last "/" (0 without one).
size_t FileNameStart(const std::string& url) {
    // "a/b.htm" gives 2 and a URL without a slash gives 0.
    const size_t slash = url.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// The last "." of the URL's file name; npos when the name has none (a dot
// of the host name never counts).
size_t LastDotOfFileName(const std::string& url) {
    const size_t dot = url.rfind('.');
    // "a.b/c" gives npos because its dot lies before the file name; "a/c.d.htm" gives the dot
    // before "htm".
    return dot == std::string::npos || dot < FileNameStart(url) ? std::string::npos : dot;
}

std::string Selected(IXMLDOMNode* node, const std::string& xpath, bool* found) {
    // found tells whether the path matched; the text is empty when it did not. node must not be
    // null.
    CComPtr<IXMLDOMNode> n;
    std::string text;
    *found = node->selectSingleNode(xpath, &n) == S_OK;
    if (*found) n->get_text(&text);
    return text;
}

}  // namespace

CVnInetFile CKorvexWebCast::NewInetFile() {
    // Each call makes a new transfer object with the timeouts copied under m_lock; the stop flag
    // pointer lets a stop cut its transfers short.
    CVnInetFile inet("Korvex Webcast", 4);
    CVnInetFile::STimeouts t;
    {
        CVnCriticalSectionLock lock(m_lock);
        t.connectS = m_settings.connectTimeoutS;
        t.totalS = m_settings.totalTimeoutS;
        t.lowSpeedTimeS = m_settings.lowSpeedTimeS;
        t.lowSpeedLimit = m_settings.lowSpeedLimit;
    }
    inet.SetTimeouts(t);
    inet.SetStopFlag(&m_stopFlag);
    return inet;
}

bool CKorvexWebCast::Send(const char* prefix, CVnInetFile& inet, const std::string& url, const std::string& data) {
    uint32_t length = static_cast<uint32_t>(data.size());
    // Success is reported through NoteStatus(true); a failure is only logged, with the address and
    // the reason.
    if (inet.UploadBuffer(url, data.data(), length)) {
        NoteStatus(true);
        return true;
    }
    Log(Format("%supload to %s failed (%s)!", prefix, url.c_str(), PlainTransferReason(inet).c_str()));
    return false;
}

std::string CKorvexWebCast::WebTarget(CVnInetFile& inet) {
    // Also sets the web account and port on inet, so each upload to the web folder must get its
    // address through this method; the URL is read before m_lock is taken.
    CComBSTR url;
    get_UploadURL(&url);
    CVnCriticalSectionLock lock(m_lock);
    inet.SetUserName(m_userName);
    inet.SetPassword(m_password);
    inet.SetPort(static_cast<uint16_t>(m_port));
    // The address and the account keep their letters (UTF-8, as the
    // servers read them): in the 8-bit code page a Turkish letter was a
    // "?", which cut the address short and spoilt the login.
    return url.Utf8();
}

// pbp 0 writes the page the URL names and 1 inserts "_pbp" before its extension, so ".../live.htm"
// gives ".../live_pbp.htm"; any other value sends nothing and logs nothing.
bool CKorvexWebCast::UploadWebcast(int pbp, const std::string& text, CVnInetFile& inet) {
    std::string url = WebTarget(inet);
    if (url.empty()) {
        Log("CKorvexWebCsat(UploadWebcast): get uploadurl failed!");
        return false;
    }
    if (text.empty()) {
        Log("CKorvexWebCsat(UploadWebcast): invalid html string!");
        return false;
    }
    // A folder without Auto File Name names no page to write.
    if (url.back() == '/') {
        Log(Format("CKorvexWebCsat(UploadWebcast): upload to %s failed (%s)!", url.c_str(),
                   FolderAddressReason(true).c_str()));
        return false;
    }
    if (pbp == 1) {
        const size_t dot = LastDotOfFileName(url);
        // A file name without a dot has nowhere to take the suffix.
        if (dot == std::string::npos) {
            Log("CKorvexWebCsat(UploadWebcast): invalid file name!");
            return false;
        }
        url.insert(dot, "_pbp");
    } else if (pbp != 0) {
        return false;
    }
    return Send("CKorvexWebCsat(UploadWebcast): ", inet, url, text);
}

bool CKorvexWebCast::Upload(const std::string& fileName, const std::string& text) {
    // fileName replaces the URL's file name in the same folder, path-encoded, so URL
    // "a/b/page.htm" and name "x y.htm" give "a/b/" followed by the encoded name.
    if (fileName.empty()) return false;
    CVnInetFile inet = NewInetFile();
    const std::string url = WebTarget(inet);
    if (url.empty()) {
        Log("CKorvexWebCsat(Upload): get uploadurl failed!");
        return false;
    }
    if (text.empty()) {
        Log("CKorvexWebCsat(Upload): invalid html string!");
        return false;
    }
    const std::string target = url.substr(0, FileNameStart(url)) + UrlEncodePath(fileName);
    return Send("CKorvexWebCsat(Upload): ", inet, target, text);
}

bool CKorvexWebCast::UploadIndexPage() {
    std::string path, page;
    {
        CVnCriticalSectionLock lock(m_lock);
        // Nothing is sent unless index upload is switched on; the page text is copied under the
        // lock.
        if (!m_uploadWebIndex) return false;
        path = m_seasonDBPath;
        page = m_indexPage;
    }
    // The season file's name, from after its last "/" or "\" to its first ".".
    const size_t slash = path.find_last_of("/\\");
    // "C:\seasons\team.v2.db" gives "team", which is uploaded as "team.htm".
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    if (name.empty()) {
        Log("CKorvexWebCsat(UploadIndexPage): invalid file name!");
        return false;
    }
    return Upload(name + ".htm", Utf8ToCodePage(page));
}

bool CKorvexWebCast::UploadImages() { return UploadImage(286, "weblogo.gif"); }

bool CKorvexWebCast::UploadImage(int id, const std::string& fileName) {
    const SWebCastResource* image = FindWebCastResource("IMAGES", id);
    // A missing resource gives false without any log.
    if (!image) return false;
    CVnInetFile inet = NewInetFile();
    const std::string url = WebTarget(inet);
    if (url.empty()) return false;
    // The resource's bytes are sent exactly as stored.
    return Send("CKorvexWebCsat(UploadImage): ", inet, GetDirectoryPart(url) + UrlEncodePath(fileName),
                std::string(reinterpret_cast<const char*>(image->data), image->size));
}

bool CKorvexWebCast::UploadCstv(const std::string& text, CVnInetFile& inet) {
    // Sets the CSTV account and port on the caller's inet, then sends the page and, after it, the
    // ".zzz" marker.
    CComBSTR pathB;
    if (FAILED(get_CstvUrlPath(&pathB)) || pathB.Utf8().empty()) {
        Log("CKorvexWebCsat(UploadCstv): geting server directory for uploading failed!");
        return false;
    }
    const std::string path = pathB.Utf8();
    {
        CVnCriticalSectionLock lock(m_lock);
        inet.SetUserName(m_cstvUsn);
        inet.SetPassword(m_cstvPsw);
        inet.SetPort(static_cast<uint16_t>(m_cstvPort));
    }
    if (text.empty()) {
        Log("CKorvexWebCsat(UploadCstv): invalid html string!");
        return false;
    }
    // A folder names no file to write (the CSTV page has no automatic name).
    if (path.back() == '/') {
        Log(Format("CKorvexWebCsat(UploadCstv): upload to %s failed (%s)!", path.c_str(),
                   FolderAddressReason(false).c_str()));
        return false;
    }
    // The marker is sent only after the page was sent.
    if (!Send("CKorvexWebCsat(UploadCstv): ", inet, path, text)) return false;
    // Then an empty file of the same name ending ".zzz", which tells the
    // server the upload is whole.
    const size_t dot = LastDotOfFileName(path);
    // Without a dot in the file name no marker can be named; false is returned although the page
    // was already sent.
    if (dot == std::string::npos) {
        Log("CKorvexWebCsat(UploadCstv): invalid file name!");
        return false;
    }
    // "dir/live.xml" gives "dir/live.zzz".
    return Send("CKorvexWebCsat(UploadCstv): ", inet, path.substr(0, dot) + ".zzz", std::string());
}

bool CKorvexWebCast::UploadPlaywire(const std::string& text, CVnInetFile& inet) {
    std::string name;
    {
        CVnCriticalSectionLock lock(m_lock);
        name = m_gameFile;
    }
    if (name.empty()) {
        Log("CKorvexWebCast(UploadPlaywire): getting game file for uploading failed!");
        return false;
    }
    // lower is taken before backslashes become slashes; the scheme and ".xml" tests ignore case,
    // and ".xml" may appear anywhere in the name.
    const std::string lower = ToLowerAscii(name);
    for (char& c : name)
        if (c == '\\') c = '/';
    const bool url = lower.rfind("file:", 0) == 0 || lower.rfind("ftp:", 0) == 0 || lower.rfind("http:", 0) == 0 ||
                     lower.rfind("https:", 0) == 0;
    // A local game file is an absolute path; a relative one would land
    // wherever the program happens to run.
    if (lower.find(".xml") == std::string::npos || (!url && name[0] != '/')) {
        Log("CKorvexWebCast(UploadPlaywire): invalid directory or file!");
        return false;
    }
    // A local path such as "/srv/game.xml" becomes a file URL after path encoding; a URL is used
    // as given, except that backslashes are now slashes.
    const std::string target = url ? name : "file://" + UrlEncodePath(name);
    if (text.empty()) {
        Log("CKorvexWebCast(UploadPlaywire): invalid html string!");
        return false;
    }
    return Send("CKorvexWebCast(UploadPlaywire): ", inet, target, text);
}

int CKorvexWebCast::UploadLiveScoreToTTServer(IXMLDOMNode* doc) {
    // Transforms the document to query text and posts it as a form; gives 1 when the post succeeds
    // and 0 on any failure, including an exception.
    if (!doc) return 0;
    try {
        std::string query;
        if (!TransformToText(6, doc, &query)) {
            Log("CKorvexWebCsat(UploadLiveScoreToTTServer): translation failed!");
            return 0;
        }
        const std::string url = EffectiveSettings().ResultsUrl();
        std::string mac;
        {
            CVnCriticalSectionLock lock(m_lock);
            mac = m_mac;
        }
        if (url.empty()) {
            Log("CKorvexWebCsat(UploadLiveScoreToTTServer): no sports-results host is set!");
            return 0;
        }
        // The listed fields of the query are followed by S_ID holding the MAC text and by SP=VB;
        // all texts are converted to the code page before encoding.
        const std::string body = FormEncodeFields(Utf8ToCodePage(query), {"SRC", "G_ID", "CLK", "H_SC", "G_SC", "PD"}) +
                                 "&S_ID=" + FormEncode(Utf8ToCodePage(mac)) + "&SP=VB";
        CVnInetFile inet = NewInetFile();
        if (!inet.PostForm(url, body)) {
            Log(Format("CKorvexWebCsat(UploadLiveScoreToTTServer): post to %s failed (%s)!", url.c_str(),
                       PlainTransferReason(inet).c_str()));
            return 0;
        }
        return 1;
    } catch (...) {
        Log("CKorvexWebCsat(UploadLiveScoreToTTServer): Exception!");
        return 0;
    }
}

int CKorvexWebCast::GetClientUrl(const std::string& code, std::string& url) {
    // With no lookup file configured, 1 is returned and url stays empty; otherwise the result of
    // LookupClientUrl is returned.
    url.clear();
    const std::string file = EffectiveSettings().ClientUrlFile();
    if (file.empty()) return 1;  // only the configured host is asked
    CVnInetFile inet = NewInetFile();
    return LookupClientUrl(inet, file, code, url);
}

bool CKorvexWebCast::PostMsg(IXMLDOMNode* doc, bool final) {
    // The summary transform supplies the scores; they are posted with the Webcast XML to the sync
    // target, and the scores alone are posted to the client's address.
    if (!doc) return false;
    try {
        CComPtr<IXMLDOMNode> summary;
        if (!TransformToNode(4, doc, &summary) || !summary) {
            Log("CKorvexWebCsat(PostMsg): translation failed!");
            return false;
        }
        std::string clientUrl;
        // The result is ignored; an empty client address falls back to the default sync URL below.
        GetClientUrl("KVWEBCAST", clientUrl);
        long whiteBrand = 0, port = 0;
        CComBSTR targetB;
        get_IsWhiteBrand(&whiteBrand);
        if (whiteBrand) {
            get_WhiteBrandUrl(&targetB);
            get_WhiteBrandPort(&port);
        } else {
            get_TidelinkURL(&targetB);
            get_SyncPort(&port);
        }
        {
            CVnCriticalSectionLock lock(m_lock);
            if (clientUrl.empty()) clientUrl = m_settings.DefaultSyncUrl();
        }
        const std::string target = targetB.Utf8();
        if (target.empty()) {
            Log("CKorvexWebCsat(UploadWebcast): get uploadurl failed!");
            return false;
        }
        // A match whose summary lacks a value, or has no league id, is not
        // posted: nothing is due.
        bool found = false;
        const std::string per = Selected(summary, "//Param/PER", &found);
        // A missing parameter posts nothing and counts as success, not failure.
        if (!found) return true;
        const std::string comp = Selected(summary, "//Param/COMP", &found);
        if (!found || comp.empty()) return true;
        // A final post sends "Final" in place of the clock.
        std::string time = "Final";
        if (!final) {
            time = Selected(summary, "//Param/TIME", &found);
            if (!found) return true;
        }
        const std::string hsc = Selected(summary, "//Param/HSC", &found);
        if (!found) return true;
        const std::string vsc = Selected(summary, "//Param/VSC", &found);
        if (!found) return true;
        const auto value = [](const std::string& utf8) { return FormEncode(Utf8ToCodePage(utf8)); };
        // PER is sent as a period name made from the leading integer of its text.
        const std::string scores = "SPORTCODE=VB&PER=" + value(FormatPeriodName(ParseLeadingInt(per), false)) +
                                   "&COMP=" + value(comp) + "&TIME=" + value(time) + "&HSC=" + value(hsc) +
                                   "&VSC=" + value(vsc);
        std::string webcast;
        CComPtr<IXMLDOMNode> node;
        if (summary->selectSingleNode("//Webcast", &node) != S_OK) return true;
        node->get_xml(&webcast);
        // MSGXML carries the Webcast element's XML converted to Latin-1, then form-encoded.
        const std::string form = scores + "&MSGXML=" + FormEncode(MarkupToLatin1(webcast));

        CVnInetFile inet = NewInetFile();
        inet.SetPort(static_cast<uint16_t>(port));
        bool ok = inet.PostForm(target, form);
        // ok reflects this post; a failed client post below also clears it.
        if (!ok)
            Log(Format("CKorvexWebCsat(PostMsg): post to %s failed (%s)!", target.c_str(),
                       PlainTransferReason(inet).c_str()));
        // The scores alone to the client's own service, on its own port.
        if (!clientUrl.empty() && target != clientUrl && target.find("KorvexSync.dll?WebCast") == std::string::npos) {
            // Only when the client address differs from the target and the target is not the sync
            // service itself; this post uses a new transfer object with no port set and no MSGXML.
            CVnInetFile client = NewInetFile();
            if (!client.PostForm(clientUrl, scores)) {
                Log(Format("CKorvexWebCsat(PostMsg): post to %s failed (%s)!", clientUrl.c_str(),
                           PlainTransferReason(client).c_str()));
                ok = false;
            }
        }
        return ok;
    } catch (...) {
        Log("CKorvexWebCsat(PostMsg): Exception!");
        return false;
    }
}
