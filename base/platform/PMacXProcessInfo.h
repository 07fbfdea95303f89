#pragma once

#include "base/core/GProcessInfo.h"

// The process information of this system, read from /proc on every call.
// Command names are the kernel's, at most 15 characters here.
class PMacXProcessInfo : public GProcessInfo {
public:
    // The longest command name the kernel keeps.
    static constexpr int kCommandNameLength = 15;

    void FindProcessesByName(const GString& name, GArray<int32_t>& ids, bool currentUserOnly) const override;
    void GetProcessNames(GArray<GString>& names, bool currentUserOnly) const override;
    int32_t GetProcessID() const override;
    bool IsProcessRunning(int32_t id) const override;
    GArray<int32_t> GetChildProcesses(int32_t parentID) const override;
    void GetProcessList(GArray<GString>& paths, bool currentUserOnly) const override;
};
