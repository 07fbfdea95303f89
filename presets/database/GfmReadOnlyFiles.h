#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GSubjectT.h"
#include "base/io/GPathName.h"

// The process-wide set of paths the preset layer treats as read-only: a
// registered folder makes everything inside it read-only. Paths compare as
// GfmPaths compares them. Observers hear kChanged with the path of every
// registration and removal. Not guarded: filled by the thread that runs the
// database.
class GfmReadOnlyFiles : public GSubjectT<GPathName> {
public:
    static constexpr int32_t kChanged = 10;

    static GfmReadOnlyFiles& Get();

    // True when path is a registered path or lies inside one.
    bool IsReadOnly(const GPathName& path) const;
    // Registers (readOnly) or removes the path; nothing, and no
    // notification, when that changes nothing.
    void SetReadOnly(const GPathName& path, bool readOnly);

    int32_t GetCount() const { return paths.GetCount(); }

private:
    GfmReadOnlyFiles() = default;
    int32_t IndexOf(const GPathName& path) const;

    GArray<GPathName> paths;
};
