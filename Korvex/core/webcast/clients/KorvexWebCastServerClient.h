#pragma once
// The client of the webcast server engine, the class "Korvex.WebCast" of the
// ZorWebCast library: made through the user's class table (the library is
// loaded then and unloaded when nothing of it is left), its settings kept
// in "WebCastSettings.dat" in the settings folder (the engine's stream
// form; the file holds the upload passwords, so it is the user's alone).
// User-interface thread.

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Common/Dll/ZorWebCast/IKorvexWebCast.h"
#include "Korvex/core/webcast/clients/KorvexWebCastEngineClient.h"

class CKorvexWebCastServerClient final : public CKorvexWebCastEngineClient {
public:
    static constexpr const char* kSettingsFile = "WebCastSettings.dat";
    // The outputs the settings pages let the user switch on, granted to
    // the engine whenever it is made or loaded: 0x01 the web output and
    // the sync post, 0x02 the web output's XML form and the CSTV upload.
    static constexpr long kPermissions = 0x01 | 0x02;
    // The settings folder's kSettingsFile.
    static std::string SettingsPath();

    // Shows the engine's settings pages (their class ids, in order) for the
    // engine; returns 1 when the user confirmed them. The program's windows
    // install it; without one the settings cannot be edited.
    using SettingsEditor = std::function<int(IUnknown* engine, const std::vector<CLSID>& pages)>;
    static void SetSettingsEditor(SettingsEditor editor);

    // The libraries of the engine and of its settings pages, as the
    // program's library folder holds them.
    static constexpr const char* kEngineLibrary = "libZorWebCast.so";
    static constexpr const char* kPagesLibrary = "libZorWebCastPages.so";
    // Makes the user's class table name the engine and pages libraries of
    // `folder` (the program's library folder when empty), registering each
    // whose classes are missing from the table or served from another file
    // (a file of the same bytes in another folder, another installed copy
    // of the program on the same settings, is left registered).
    // Returns what went wrong, naming each file and why ("" when all is
    // well); the program's start calls it, and the text is kept for the
    // message of a webcast that cannot open (InstallProblem).
    static std::string RegisterInstalledEngine(const std::string& folder = std::string());
    static const std::string& InstallProblem();

    CKorvexWebCastServerClient() = default;
    ~CKorvexWebCastServerClient() override;

    // The engine while open (else null): for the settings pages and tests.
    IKorvexWebCast* Engine() const { return m_engine; }
    // Saves the engine's settings now (also done by Close and after the
    // settings were edited). 1 on success; 0 after a message.
    int SaveSettings();
    int EditSettings() override;

protected:
    bool EngineLoad(std::string& why) override;
    bool EngineRelease(std::string& why) override;
    bool EngineSetMatch(const std::string& seasonFile, unsigned long compId) override;
    bool EngineStart(std::string& why) override;
    bool EngineStop() override;
    bool EngineHasOutput() override;
    void EngineBeginHandOver() override;
    void EngineEndHandOver() override;
    bool EngineUploadStatus(std::string& lastUpload, std::string& lastErrorTime, std::string& lastError) override;
    bool EngineRunning() override;
    bool EngineFinalUpload() override;
    void EngineCancelFinalUpload() override;
    void EngineCancelDone() override;
    bool EngineSetOption(const std::string& name, const std::string& value) override;
    bool EngineSetOption(const std::string& name, long value) override;
    bool EngineAdd(long parentId, long childIndex, long id, long teamId, const std::string& text) override;
    bool EngineDelete(long id) override;
    bool EnginePbpAddXml(const std::string& root, long parentId, long siblingId, const CKorvexXmlNode& node) override;
    bool EngineDeleteCstvPbpNodes(long id, const std::string& root) override;

private:
    bool Save(std::string& why);
    bool SetVariantOption(const std::string& name, const VARIANT& value);

    CComPtr<IKorvexWebCast> m_engine;
    // Stops the engine for a Cancel: Stop returns once the upload ended.
    std::thread m_cancel;
    CComPtr<IKorvexWebCastPbp> m_pbp;
};
