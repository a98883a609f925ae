#pragma once
// The output stage the cast loop and the final upload call: one step per
// output, given a copy of the webcast document taken under the engine lock
// (so no transfer runs under it). The engine's own stage produces each
// output with its operations (pages, XML, CSTV, game feed, sync post,
// results); tests may put a recorder in its place.

#include <memory>

#include "Common/Lib/XmlDom.h"

namespace ZorWebCast {
class CKorvexWebCast;
}

enum class EWebCastOutput {
    StartUploads,  // the logo and index page, on the first pass after Start
    GameFeed,      // 0x20
    Cstv,          // 0x04
    Xml,           // 0x02
    Html,          // 0x01
    Sync,          // 0x08
    LiveScore,     // 0x10, final upload only
};

class IWebCastOutputStep {
public:
    virtual ~IWebCastOutputStep() = default;
    // Produces one output from the snapshot; false when it failed (the step
    // logs why). `final` is set during FinalUpload. Runs on the cast loop's
    // thread or on FinalUpload's caller, never under the engine lock.
    virtual bool Produce(ZorWebCast::CKorvexWebCast& engine, EWebCastOutput what, IXMLDOMDocument2* snapshot,
                         bool final) = 0;
};

// The engine's own stage.
std::shared_ptr<IWebCastOutputStep> MakeEngineOutputs();
