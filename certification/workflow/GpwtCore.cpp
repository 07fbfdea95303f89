#include "certification/workflow/GpwtCore.h"

#include <exception>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/startup/GStartCount.h"
#include "certification/EncryptionLayer/GCryptLib.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "certification/workflow/GpwHostIdentity.h"

namespace {

GStartCount& Starts() {
    static GStartCount starts;
    return starts;
}

}  // namespace

// The core layer's failures (the XMP toolkit's) reach the start-up as the
// base library's exception, with their text.
void GpwtCore::Initialize() {
    Starts().Start([] {
        GpwHostIdentity::Initialize();
        // The public-key layer signs and checks the audit trail also when
        // no PDF engine started it.
        if (!GCryptLib::Initialize()) return false;
        try {
            GpwCoreLayer::Start();
        } catch (const GException&) {
            GCryptLib::Terminate();
            throw;
        } catch (const std::exception& error) {
            GCryptLib::Terminate();
            throw GCustomException(GExceptionCode::kGeneral, GString(error.what()));
        }
        return true;
    });
}

// The last stop deletes the core layer and forgets the host identity; the
// next start asks again.
void GpwtCore::Terminate() {
    Starts().Stop([] {
        GpwCoreLayer::Stop();
        GCryptLib::Terminate();
        GpwHostIdentity::Release();
    });
}

int32_t GpwtCore::GetStartCount() { return Starts().Count(); }
