#include "certification/workflow/GpwtCore.h"

#include "base/startup/GStartCount.h"

namespace {

GStartCount& Starts() {
    static GStartCount starts;
    return starts;
}

}  // namespace

void GpwtCore::Initialize() { Starts().Start(nullptr); }

void GpwtCore::Terminate() { Starts().Stop(nullptr); }

int32_t GpwtCore::GetStartCount() { return Starts().Count(); }
