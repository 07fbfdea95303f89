#include "pdf/document/GOLib.h"

#include "base/startup/GBaseLib.h"
#include "base/startup/GStartCount.h"
#include "pdf/document/GALib.h"

namespace {

GStartCount& Starts() {
    static GStartCount starts;
    return starts;
}

bool StartLayers() {
    if (!GBaseLib::Initialize()) return false;
    if (GALib::Initialize()) return true;
    GBaseLib::Terminate();
    return false;
}

void StopLayers() {
    GALib::Terminate();
    GBaseLib::Terminate();
}

}  // namespace

bool GOLib::Initialize() { return Starts().Start(StartLayers); }

void GOLib::Terminate() { Starts().Stop(StopLayers); }

int32_t GOLib::GetStartCount() { return Starts().Count(); }
