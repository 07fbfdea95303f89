#include "pdf/filters/GDCTLib.h"

#include "base/startup/GBaseLibStart.h"

using Starts = GBaseLibStart<GDCTLib>;

bool GDCTLib::Initialize() { return Starts::Initialize(); }

void GDCTLib::Terminate() { Starts::Terminate(); }

int32_t GDCTLib::GetStartCount() { return Starts::GetStartCount(); }
