#pragma once
// The interfaces of the webcast server engine, as its clients call them:
// IKorvexWebCast (settings of every output, the cast's life, options) and
// IKorvexWebCastPbp (the play-by-play). Both are dual: callable directly or
// late-bound through IDispatch by the dispids of KorvexWebCastMembers.h.
// Every method returns an HRESULT: E_POINTER for a missing out pointer,
// E_INVALIDARG for bad input, E_FAIL otherwise. Strings cross as BSTR: the
// caller frees what it passes and what it receives. XML nodes cross as
// referenced interfaces.
//
// The library ZorWebCast serves the engine as the class "Korvex.WebCast"
// (CLSID_KorvexWebCast): create it with CoCreateInstance after its library
// has registered itself in the user's class table (Platform/Com).

#include "Common/Lib/PbpEditor.h"
#include "Common/Lib/XmlDom.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Com/Variant.h"

// {69C6956A-B4B2-4E3C-B450-7B72CE51AEAD}
constexpr IID IID_IKorvexWebCast = {0x69C6956A, 0xB4B2, 0x4E3C, {0xB4, 0x50, 0x7B, 0x72, 0xCE, 0x51, 0xAE, 0xAD}};
// {CFCB0B24-B53F-4743-BD0C-FD4F7F531739}
constexpr IID IID_IKorvexWebCastPbp = {0xCFCB0B24, 0xB53F, 0x4743, {0xBD, 0x0C, 0xFD, 0x4F, 0x7F, 0x53, 0x17, 0x39}};
// {5B38FDE5-795C-4132-A5A7-4266B6EBAF1E}: the event interface (never raised).
constexpr IID DIID__IKorvexWebCastEvents = {
    0x5B38FDE5, 0x795C, 0x4132, {0xA5, 0xA7, 0x42, 0x66, 0xB6, 0xEB, 0xAF, 0x1E}};
// {96DD7DC0-645A-4568-846C-5F3F755E2FA4}
constexpr CLSID CLSID_KorvexWebCast = {0x96DD7DC0, 0x645A, 0x4568, {0x84, 0x6C, 0x5F, 0x3F, 0x75, 0x5E, 0x2F, 0xA4}};
// {926F2478-69E4-4185-A4A6-E326DE8A1789}: the library's description of
// its interfaces, version 1.0.
constexpr GUID LIBID_ZORWEBCASTLib = {0x926F2478, 0x69E4, 0x4185, {0xA4, 0xA6, 0xE3, 0x26, 0xDE, 0x8A, 0x17, 0x89}};
// The engine's settings pages.
constexpr CLSID CLSID_PPKorvexWebCast = {0x214D969F, 0x427C, 0x43EE, {0xAD, 0x37, 0x2D, 0x20, 0x07, 0x40, 0x82, 0xF4}};
constexpr CLSID CLSID_PPWebCastCSTV = {0x233CB5CE, 0xE613, 0x4EED, {0xB5, 0x33, 0x4E, 0xF7, 0xCD, 0x57, 0x80, 0x56}};
constexpr CLSID CLSID_PPKorvexTidelink = {0xFA45AE44, 0x7C84, 0x4EA5, {0x87, 0xFC, 0x65, 0x8E, 0xA2, 0x10, 0x81, 0xFC}};
constexpr CLSID CLSID_PPPlaywire = {0xF654B6EA, 0x46E3, 0x4A91, {0xAA, 0x54, 0x3F, 0xBB, 0x57, 0xE6, 0x01, 0xDF}};

constexpr const char* kKorvexWebCastProgID = "Korvex.WebCast";

#define ZOR_STRING_PROPERTY(Name)               \
    virtual HRESULT get_##Name(BSTR* pVal) = 0; \
    virtual HRESULT put_##Name(BSTR newVal) = 0;
#define ZOR_LONG_PROPERTY(Name)                 \
    virtual HRESULT get_##Name(long* pVal) = 0; \
    virtual HRESULT put_##Name(long newVal) = 0;

class IKorvexWebCast : public IDispatch {
public:
    ZOR_STRING_PROPERTY(SeasonDBPath)
    ZOR_STRING_PROPERTY(UploadURL)
    ZOR_STRING_PROPERTY(UserName)
    ZOR_STRING_PROPERTY(Password)
    ZOR_LONG_PROPERTY(Port)
    // Milliseconds between web outputs; a value of 0 or less is refused.
    ZOR_LONG_PROPERTY(RefreshTime)
    ZOR_LONG_PROPERTY(Enable)
    virtual HRESULT Start() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Restart() = 0;
    virtual HRESULT GetStatus(IXMLDOMNode** ppNode) = 0;
    ZOR_LONG_PROPERTY(CompID)
    virtual HRESULT get_Running(long* pVal) = 0;
    // The engine's own IKorvexWebCastPbp.
    virtual HRESULT get_PlayByPlay(IDispatch** ppVal) = 0;
    virtual HRESULT get_version(BSTR* pVal) = 0;
    virtual HRESULT SetOption(BSTR bstrName, VARIANT varValue) = 0;
    virtual HRESULT GetOption(BSTR bstrName, VARIANT* pvarValue) = 0;
    ZOR_LONG_PROPERTY(AutoGenFileName)
    ZOR_LONG_PROPERTY(OutputXML)
    ZOR_LONG_PROPERTY(LiveScore)
    ZOR_LONG_PROPERTY(Log)
    ZOR_LONG_PROPERTY(UploadWebIndex)
    ZOR_STRING_PROPERTY(IndexPage)
    ZOR_LONG_PROPERTY(WebCastEnabled)
    ZOR_STRING_PROPERTY(CstvUsn)
    ZOR_STRING_PROPERTY(CstvPsw)
    ZOR_LONG_PROPERTY(CstvRefreshTime)
    ZOR_LONG_PROPERTY(CstvPort)
    ZOR_LONG_PROPERTY(CstvEnabled)
    ZOR_STRING_PROPERTY(CstvUrl)
    ZOR_LONG_PROPERTY(DefaultPort)
    ZOR_LONG_PROPERTY(CstvDefaultPort)
    virtual HRESULT get_OutType(unsigned long* pVal) = 0;
    // The CSTV URL with its tokens replaced; put does nothing.
    ZOR_STRING_PROPERTY(CstvUrlPath)
    // A game XML document made on demand (the caller owns it).
    virtual HRESULT get_XmlDoc(IXMLDOMDocument2** ppVal) = 0;
    virtual HRESULT FinalUpload(long* pVal) = 0;
    ZOR_STRING_PROPERTY(TidelinkURL)
    ZOR_LONG_PROPERTY(SyncPort)
    ZOR_LONG_PROPERTY(TidelinkEnabled)
    ZOR_LONG_PROPERTY(SyncDefaultPort)
    ZOR_STRING_PROPERTY(MAC)
    ZOR_LONG_PROPERTY(UdpPort)
    ZOR_STRING_PROPERTY(GameFile)
    ZOR_STRING_PROPERTY(HomeFile)
    ZOR_STRING_PROPERTY(VsrFile)
    ZOR_LONG_PROPERTY(PlaywireEnabled)
    ZOR_LONG_PROPERTY(NetworkEnabled)
    ZOR_LONG_PROPERTY(FileEnabled)
    ZOR_LONG_PROPERTY(DefaultUdp)
    ZOR_LONG_PROPERTY(IsWhiteBrand)
    ZOR_STRING_PROPERTY(WhiteBrandUrl)
    ZOR_LONG_PROPERTY(WhiteBrandPort)
    ZOR_STRING_PROPERTY(WhiteBrandDefaultUrl)
    ZOR_STRING_PROPERTY(WhiteBrandLocalUrl)
    // The hosts of the sports-results service and of the configuration file
    // that names the sync client's URL: a host name with an optional port
    // (anything else is refused with E_INVALIDARG). Empty: the host of
    // "WebCast.ini", when it names one. Added after the others, so callers
    // built against the interface without them keep working.
    ZOR_STRING_PROPERTY(ResultsHost)
    ZOR_STRING_PROPERTY(ConfigHost)
    // A client that hands the engine a match in many calls (its nodes and
    // options, after Start has emptied both trees) brackets them with these:
    // meanwhile no output reads the webcast document, so nothing sent
    // carries part of the match; an output due waits for EndHandOver (or
    // Stop). Brackets nest; each Begin is ended once. Added after the
    // others, as the hosts were.
    virtual HRESULT BeginHandOver() = 0;
    virtual HRESULT EndHandOver() = 0;
};

#undef ZOR_STRING_PROPERTY
#undef ZOR_LONG_PROPERTY

// Each method also sets its success flag to 1 or 0.
class IKorvexWebCastPbp : public IDispatch {
public:
    virtual HRESULT Add(long lIDParent, long lChildIndex, long lID, long lTeamID, BSTR bstrString, BSTR bstrShot,
                        long* bSuccess) = 0;
    virtual HRESULT Delete(long lID, long* pbSuccess) = 0;
    virtual HRESULT GetXML(VARIANT* pvarXML, long* pbSuccess) = 0;
    virtual HRESULT SetXML(BSTR bstrXML, long* pbSuccess) = 0;
    virtual HRESULT PbpAddXml(BSTR bstrRoot, long lParent, long lSibling, IXMLDOMNode* pNode, long* bSus) = 0;
    virtual HRESULT DeleteCstvPbpNodes(long lID, BSTR bstrRootName, long* pbSuccess) = 0;
};
