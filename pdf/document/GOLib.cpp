#include "pdf/document/GOLib.h"

#include "base/startup/GBaseLib.h"
#include "base/startup/GStartCount.h"

namespace {

GStartCount& Starts() {
    static GStartCount starts;
    return starts;
}

bool StartLayers() { return GBaseLib::Initialize(); }

void StopLayers() { GBaseLib::Terminate(); }

}  // namespace

bool GOLib::Initialize() { return Starts().Start(StartLayers); }

void GOLib::Terminate() { Starts().Stop(StopLayers); }

int32_t GOLib::GetStartCount() { return Starts().Count(); }
