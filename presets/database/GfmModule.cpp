#include "presets/database/GfmModule.h"

#include "base/startup/GBaseLib.h"

namespace {

int32_t gStarts = 0;

}  // namespace

bool GfmModuleInit() { return GBaseLib::Initialize(); }

void GfmModuleTerm() { GBaseLib::Terminate(); }

void GfmLibInitialize() { ++gStarts; }

void GfmLibTerminate() {
    if (gStarts > 0) --gStarts;
}

int32_t GfmLibGetStartCount() { return gStarts; }
