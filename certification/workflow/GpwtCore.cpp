#include "certification/workflow/GpwtCore.h"

#include "base/startup/GStartCount.h"
#include "certification/workflow/GpwHostIdentity.h"

namespace {

GStartCount& Starts() {
    static GStartCount starts;
    return starts;
}

}  // namespace

void GpwtCore::Initialize() {
    Starts().Start([] {
        GpwHostIdentity::Initialize();
        return true;
    });
}

// The last stop forgets the host identity; the next start asks again.
void GpwtCore::Terminate() {
    Starts().Stop([] { GpwHostIdentity::Release(); });
}

int32_t GpwtCore::GetStartCount() { return Starts().Count(); }
