#include "base/io/GSafeSave.h"

#include "base/core/GBuffer.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "base/platform/PUNIXSafeSave.h"

void GSafeSave::WriteFile(const GPathName& target, const GBuffer& bytes) {
    GFileSystem::CheckAbsolute(target);
    PUNIXSafeSave::WriteFile(target.GetNativeBytes(), bytes);
}
