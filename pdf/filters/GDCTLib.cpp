#include "pdf/filters/GDCTLib.h"

#include "base/startup/GBaseLib.h"
#include "base/startup/GStartCount.h"

namespace {

GStartCount& Starts() {
    static GStartCount starts;
    return starts;
}

bool Start() { return GBaseLib::Initialize(); }

void Stop() { GBaseLib::Terminate(); }

}  // namespace

bool GDCTLib::Initialize() { return Starts().Start(Start); }

void GDCTLib::Terminate() { Starts().Stop(Stop); }

int32_t GDCTLib::GetStartCount() { return Starts().Count(); }
