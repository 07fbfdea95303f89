#include "fonts/objects/GFLib.h"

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

bool GFLib::Initialize() { return Starts().Start(Start); }

void GFLib::Terminate() { Starts().Stop(Stop); }

int32_t GFLib::GetStartCount() { return Starts().Count(); }
