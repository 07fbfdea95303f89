#include "certification/EncryptionLayer/GCryptLib.h"

#include "certification/EncryptionLayer/GEncryptionLayer.h"

bool GCryptLib::Initialize() { return GEncryptionLayer::Initialize(); }

void GCryptLib::Terminate() { GEncryptionLayer::Terminate(); }

int32_t GCryptLib::GetStartCount() { return GEncryptionLayer::GetStartCount(); }
