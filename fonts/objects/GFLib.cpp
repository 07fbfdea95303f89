#include "fonts/objects/GFLib.h"

#include "base/startup/GBaseLibStart.h"

using Starts = GBaseLibStart<GFLib>;

bool GFLib::Initialize() { return Starts::Initialize(); }

void GFLib::Terminate() { Starts::Terminate(); }

int32_t GFLib::GetStartCount() { return Starts::GetStartCount(); }
