#include "certification/workflow/GpwtCore.h"

#include <exception>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/pki/GCryptLib.h"
#include "base/startup/GStartCount.h"
#include "certification/workflow/GpwHostIdentity.h"
#include "certification/workflow/GpwtCertifyWorkflowCoreImp.h"

namespace {

GStartCount& Starts() {
    static GStartCount starts;
    return starts;
}

// The public-key layer signs and checks the audit trail also when no PDF
// engine started it. The workflow runs without it when it cannot start (the
// base library under it did not): signing then fails on its own.
bool keysStarted = false;

void StartKeys() {
    try {
        keysStarted = GCryptLib::Initialize();
    } catch (const GException&) {
        keysStarted = false;
    }
}

void StopKeys() {
    if (keysStarted) GCryptLib::Terminate();
    keysStarted = false;
}

}  // namespace

// The core layer's failures (the XMP toolkit's) reach the start-up as the
// base library's exception, with their text.
void GpwtCore::Initialize() {
    Starts().Start([] {
        GpwHostIdentity::Initialize();
        StartKeys();
        try {
            GpwCertificationStart();
        } catch (const GException&) {
            StopKeys();
            throw;
        } catch (const std::exception& error) {
            StopKeys();
            throw GCustomException(GExceptionCode::kGeneral, GString(error.what()));
        }
        return true;
    });
}

// The last stop deletes the core layer and forgets the host identity; the
// next start asks again.
void GpwtCore::Terminate() {
    Starts().Stop([] {
        GpwCertificationStop();
        StopKeys();
        GpwHostIdentity::Release();
    });
}

int32_t GpwtCore::GetStartCount() { return Starts().Count(); }
