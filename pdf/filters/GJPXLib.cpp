#include "pdf/filters/GJPXLib.h"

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

bool GJPXLib::Initialize() { return Starts().Start(Start); }

void GJPXLib::Terminate() { Starts().Stop(Stop); }

int32_t GJPXLib::GetStartCount() { return Starts().Count(); }
