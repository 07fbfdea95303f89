/*
 * Forwards start, stop and count to the encryption layer, keeping no state itself.
 */
#include "base/pki/GCryptLib.h"

#include "base/pki/GEncryptionLayer.h"

bool GCryptLib::Initialize() { return GEncryptionLayer::Initialize(); }

void GCryptLib::Terminate() { GEncryptionLayer::Terminate(); }

int32_t GCryptLib::GetStartCount() { return GEncryptionLayer::GetStartCount(); }
