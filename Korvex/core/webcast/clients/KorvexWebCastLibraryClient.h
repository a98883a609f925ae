#pragma once
// The client of the library webcast engine, KorvexWebCast2::CKorvexWebCast
// of the KorvexWebCast library: made and destroyed through the library's C
// factory, its outputs configured in its own dialog and kept in its own
// settings file ("WebcastConfig.xml"). The engine rebuilds its webcast
// document from the season but sends nothing itself, so a final upload has
// nothing to deliver. User-interface thread.

#include <string>

#include "Korvex/core/webcast/clients/KorvexWebCastEngineClient.h"

namespace KorvexWebCast2 {
class CKorvexWebCast;
}

class CKorvexWebCastLibraryClient final : public CKorvexWebCastEngineClient {
public:
    CKorvexWebCastLibraryClient() = default;
    ~CKorvexWebCastLibraryClient() override;

    // The engine while open (else null).
    KorvexWebCast2::CKorvexWebCast* Engine() const { return m_engine; }
    // Runs the engine's configuration dialog; 1 when confirmed (the engine
    // saved the settings itself).
    int EditSettings() override;

protected:
    bool EngineLoad(std::string& why) override;
    bool EngineRelease(std::string& why) override;
    bool EngineSetMatch(const std::string& seasonFile, unsigned long compId) override;
    bool EngineStart(std::string& why) override;
    bool EngineStop() override;
    bool EngineRunning() override;
    bool EngineFinalUpload() override;
    bool EngineSetOption(const std::string& name, const std::string& value) override;
    bool EngineSetOption(const std::string& name, long value) override;
    bool EngineAdd(long parentId, long childIndex, long id, long teamId, const std::string& text) override;
    bool EngineDelete(long id) override;
    bool EnginePbpAddXml(const std::string& root, long parentId, long siblingId, const CKorvexXmlNode& node) override;
    bool EngineDeleteCstvPbpNodes(long id, const std::string& root) override;

private:
    KorvexWebCast2::CKorvexWebCast* m_engine = nullptr;
};
