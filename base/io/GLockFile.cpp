#include "base/io/GLockFile.h"

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacLockFileImp.h"
#include "base/platform/PMacXSystemInfo.h"

GLockFile::GLockFile(const GPathName& path, int32_t mode, bool wait)
    : locked(false), implementation(std::make_unique<PMacLockFileImp>(path)) {
    if (implementation->IsLocked(mode) ||
        (mode == GLockFileImp::kShared && implementation->IsLocked(GLockFileImp::kExclusive))) {
        locked = true;
        return;
    }
    locked = implementation->Lock(mode);
    while (!locked && wait) {
        PMacXSystemInfo::SleepMilliseconds(kPollMilliseconds);
        locked = implementation->Lock(mode);
    }
}

GLockFile::~GLockFile() {
    try {
        Unlock();
    } catch (...) {
    }
}

void GLockFile::Unlock() {
    if (!locked) return;
    locked = false;
    implementation->Unlock();
}

void GLockFile::RemoveLockFile() {
    if (implementation->IsLocked(GLockFileImp::kShared) ||
        implementation->IsLocked(GLockFileImp::kExclusive)) {
        throw GSimpleException(GExceptionCode::kLockFileInUse);
    }
    try {
        GFileSystem::Delete(implementation->GetPath());
    } catch (const GException&) {
    }
}
