#include "presets/database/GfmModule.h"

#include "base/startup/GBaseLib.h"

bool GfmModuleInit() { return GBaseLib::Initialize(); }

void GfmModuleTerm() { GBaseLib::Terminate(); }
