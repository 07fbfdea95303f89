#include "pdf/filters/GJPXLib.h"

#include "base/startup/GBaseLibStart.h"

using Starts = GBaseLibStart<GJPXLib>;

bool GJPXLib::Initialize() { return Starts::Initialize(); }

void GJPXLib::Terminate() { Starts::Terminate(); }

int32_t GJPXLib::GetStartCount() { return Starts::GetStartCount(); }
