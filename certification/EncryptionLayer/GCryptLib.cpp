#include "certification/EncryptionLayer/GCryptLib.h"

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

bool GCryptLib::Initialize() { return Starts().Start(Start); }

void GCryptLib::Terminate() { Starts().Stop(Stop); }

int32_t GCryptLib::GetStartCount() { return Starts().Count(); }
