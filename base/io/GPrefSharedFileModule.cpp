#include "base/io/GPrefSharedFileModule.h"

#include "base/core/GException.h"
#include "base/io/GFileSystem.h"
#include "base/io/GLockFile.h"
#include "base/io/GSafeSave.h"

GPrefSharedFileModule::GPrefSharedFileModule(const GPathName& p, GEncoding* e) : GPrefModule(e), path(p) {
    try {
        Load();
    } catch (const GException&) {
        groups.RemoveAll();
    }
}

GPathName GPrefSharedFileModule::LockPathOf(const GPathName& p) {
    GPathName lock(p);
    GString extension = p.GetExtension();
    extension += GString("lock");
    lock.SetExtension(extension);
    return lock;
}

void GPrefSharedFileModule::Load() {
    dirty = false;
    groups.RemoveAll();
    if (!GFileSystem::FileExistsNoThrow(path)) return;
    GLockFile lock(LockPathOf(path), GLockFileImp::kShared, true);
    ReadGroups(path, nullptr);
}

void GPrefSharedFileModule::Save() {
    if (!dirty) return;
    GBuffer bytes = WriteToBuffer(GetEncoding());
    GLockFile lock(LockPathOf(path), GLockFileImp::kExclusive, true);
    // The first save of a preference file makes its folder.
    GSafeSave::WriteFile(path, bytes, GSafeSave::kMakeFolders);
    dirty = false;
}
