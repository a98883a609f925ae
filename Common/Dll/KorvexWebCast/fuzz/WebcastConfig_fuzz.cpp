// Any bytes as the webcast settings file: reading never fails outward, and
// what was read saves and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Common/Dll/KorvexWebCast/WebCastConfig.h"
#include "Platform/TempFolder.h"
#include "Platform/testkit/FileText.h"

using namespace KorvexWebCast2;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the temporary folder and both paths are made once per process and reused for
    // every input.
    static TempFolder dir(TempFolder::MemoryBase());
    static const std::string path = dir.File("WebcastConfig.xml"), again = dir.File("again.xml");
    // The raw bytes become the settings file as they are, whether or not they are XML.
    WriteFileText(path, std::string(reinterpret_cast<const char*>(data), size));
    const std::shared_ptr<CWebCastConfig> config = LoadWebcastConfig(path);
    // An abort is what the fuzzer counts as a finding.
    if (!config) std::abort();
    // Whatever was loaded, however damaged the input, must save.
    if (!SaveWebcastConfig(again, config)) std::abort();
    const std::shared_ptr<CWebCastConfig> back = LoadWebcastConfig(again);
    if (back->GetHtmlTimeout() != config->GetHtmlTimeout() || back->GetXmlTimeout() != config->GetXmlTimeout() ||
        back->GetWebcastTimeout() != config->GetWebcastTimeout() || back->Outputs().size() != config->Outputs().size())
        std::abort();
    // The sizes were already found equal, so b stays within back's list.
    auto b = back->Outputs().begin();
    for (const auto& o : config->Outputs()) {
        const auto& r = *b++;
        // Enabled is compared as true or false only, since saving writes any nonzero value as "1".
        if (r->GetType() != o->GetType() || (r->GetEnabled() != 0) != (o->GetEnabled() != 0) ||
            r->GetPort() != o->GetPort() || r->GetAnonymous() != o->GetAnonymous() || r->GetUrl() != o->GetUrl() ||
            r->GetUserName() != o->GetUserName() || r->GetPassword() != o->GetPassword())
            std::abort();
    }
    return 0;
}
