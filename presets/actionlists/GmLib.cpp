#include "presets/actionlists/GmLib.h"

#include "base/core/GSecretBuffer.h"
#include "base/startup/GStartCount.h"
#include "pdf/engine/GOLib.h"
#include "presets/actionlists/GmMessages.h"
#include "presets/database/GfmModule.h"

namespace {

GStartCount& Count() {
    static GStartCount count;
    return count;
}

GSecretBuffer& LockKey() {
    static GSecretBuffer key;
    return key;
}

bool gWrapPasswords = false;

}  // namespace

bool GmLib::Initialize() {
    return Count().Start([] {
        if (!GOLib::Initialize()) return false;
        GfmLibInitialize();
        GmMessages::Register();
        return true;
    });
}

void GmLib::Terminate() {
    Count().Stop([] {
        GfmLibTerminate();
        GOLib::Terminate();
    });
}

int32_t GmLib::GetStartCount() { return Count().Count(); }

void GmLib::GetCurrentVersion(int32_t& major, int32_t& minor) {
    major = 3;
    minor = 0;
}

void GmLib::SetLockKey(const GBuffer& key) { LockKey() = key; }

void GmLib::ClearLockKey() { LockKey().Wipe(); }

const GBuffer& GmLib::GetLockKey() { return LockKey().bytes; }

void GmLib::SetWrapPasswords(bool wrap) { gWrapPasswords = wrap; }

bool GmLib::GetWrapPasswords() { return gWrapPasswords; }
