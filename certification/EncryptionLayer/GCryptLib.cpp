#include "certification/EncryptionLayer/GCryptLib.h"

#include "base/startup/GBaseLibStart.h"

using Starts = GBaseLibStart<GCryptLib>;

bool GCryptLib::Initialize() { return Starts::Initialize(); }

void GCryptLib::Terminate() { Starts::Terminate(); }

int32_t GCryptLib::GetStartCount() { return Starts::GetStartCount(); }
