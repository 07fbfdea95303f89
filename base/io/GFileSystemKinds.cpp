#include "base/io/GFileInStream.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileTypeSniffer.h"
#include "base/io/GPathName.h"

bool GFileSystem::IsFileOfKind(const GPathName& path, int32_t kind) {
    if (!FileExistsNoThrow(path)) return false;
    GFileInStream file(path);
    return GFileTypeSniffer::SniffStream(file, kind);
}

int32_t GFileSystem::GetFileKind(const GPathName& path) {
    if (!FileExistsNoThrow(path)) return 0;
    GFileInStream file(path);
    return GFileTypeSniffer::IdentifyStream(file);
}
