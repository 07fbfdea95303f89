#include "presets/database/GfmReadOnlyFiles.h"

#include "presets/database/GfmPaths.h"

GfmReadOnlyFiles& GfmReadOnlyFiles::Get() {
    static GfmReadOnlyFiles set;
    return set;
}

bool GfmReadOnlyFiles::IsReadOnly(const GPathName& path) const {
    for (const GPathName& registered : paths) {
        if (GfmPaths::IsInside(path, registered)) return true;
    }
    return false;
}

void GfmReadOnlyFiles::SetReadOnly(const GPathName& path, bool readOnly) {
    const int32_t at = IndexOf(path);
    if (readOnly) {
        if (at >= 0) return;
        paths.Append(path);
    } else {
        if (at < 0) return;
        paths.RemoveAt(at);
    }
    Notify(kChanged, path);
}

int32_t GfmReadOnlyFiles::IndexOf(const GPathName& path) const {
    for (int32_t i = 0; i < paths.GetCount(); ++i) {
        if (GfmPaths::IsEqual(paths[i], path)) return i;
    }
    return -1;
}
