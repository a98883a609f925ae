#pragma once
// The interfaces of the webcast server engine, as its clients call them:
// IKorvexWebCast (settings of every output, the cast's life, options) and
// IKorvexWebCastPbp (the play-by-play). Every method returns an HRESULT:
// E_POINTER for a missing out pointer, E_INVALIDARG for bad input, E_FAIL
// otherwise. Strings cross as BSTR: the caller frees what it passes and
// what it receives. XML nodes cross as referenced interfaces.

#include "Common/Lib/PbpEditor.h"
#include "Common/Lib/XmlDom.h"
#include "Platform/Com/Variant.h"

// {3C0B6A41-6A3E-4D5B-9E39-2C8D1E5A7F01}
constexpr IID IID_IKorvexWebCast = {0x3C0B6A41, 0x6A3E, 0x4D5B, {0x9E, 0x39, 0x2C, 0x8D, 0x1E, 0x5A, 0x7F, 0x01}};
// {3C0B6A42-6A3E-4D5B-9E39-2C8D1E5A7F01}
constexpr IID IID_IKorvexWebCastPbp = {0x3C0B6A42, 0x6A3E, 0x4D5B, {0x9E, 0x39, 0x2C, 0x8D, 0x1E, 0x5A, 0x7F, 0x01}};
// {3C0B6A43-6A3E-4D5B-9E39-2C8D1E5A7F01}
constexpr CLSID CLSID_KorvexWebCast = {0x3C0B6A43, 0x6A3E, 0x4D5B, {0x9E, 0x39, 0x2C, 0x8D, 0x1E, 0x5A, 0x7F, 0x01}};

#define ZOR_STRING_PROPERTY(Name)               \
    virtual HRESULT get_##Name(BSTR* pVal) = 0; \
    virtual HRESULT put_##Name(BSTR newVal) = 0;
#define ZOR_LONG_PROPERTY(Name)                 \
    virtual HRESULT get_##Name(long* pVal) = 0; \
    virtual HRESULT put_##Name(long newVal) = 0;

class IKorvexWebCast : public IUnknown {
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
    virtual HRESULT get_PlayByPlay(IUnknown** ppVal) = 0;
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
};

#undef ZOR_STRING_PROPERTY
#undef ZOR_LONG_PROPERTY

// Each method also sets its success flag to 1 or 0.
class IKorvexWebCastPbp : public IUnknown {
public:
    virtual HRESULT Add(long lIDParent, long lChildIndex, long lID, long lTeamID, BSTR bstrString, BSTR bstrShot,
                        long* bSuccess) = 0;
    virtual HRESULT Delete(long lID, long* pbSuccess) = 0;
    virtual HRESULT GetXML(VARIANT* pvarXML, long* pbSuccess) = 0;
    virtual HRESULT SetXML(BSTR bstrXML, long* pbSuccess) = 0;
    virtual HRESULT PbpAddXml(BSTR bstrRoot, long lParent, long lSibling, IXMLDOMNode* pNode, long* bSus) = 0;
    virtual HRESULT DeleteCstvPbpNodes(long lID, BSTR bstrRootName, long* pbSuccess) = 0;
};

// The one export of the library until its class factory: a new engine with
// one reference held by the caller.
extern "C" HRESULT ZorWebCastCreateEngine(IKorvexWebCast** engine);
