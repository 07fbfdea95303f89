#pragma once

#include <cstdint>

class GString;
template <class T>
class GArray;

// What the base library asks the platform about running processes. The
// platform start installs the process-wide instance.
class GProcessInfo {
public:
    virtual ~GProcessInfo();

    // Empties ids and appends, in table order, the id of every process whose
    // command name equals name (on the command name's length; longer names
    // match on their first characters), optionally only the current user's.
    virtual void FindProcessesByName(const GString& name, GArray<int32_t>& ids,
                                     bool currentUserOnly) const = 0;
    // Empties names and appends one name per process: the last component of
    // its executable, or its command name when that cannot be read.
    virtual void GetProcessNames(GArray<GString>& names, bool currentUserOnly) const = 0;
    virtual int32_t GetProcessID() const = 0;
    // False for ids below 1.
    virtual bool IsProcessRunning(int32_t id) const = 0;
    // The current user's processes whose parent is parentID.
    virtual GArray<int32_t> GetChildProcesses(int32_t parentID) const = 0;
    // Empties paths and appends the executable path of every process the
    // caller can see (its command name when the path cannot be read),
    // optionally only the current user's.
    virtual void GetProcessList(GArray<GString>& paths, bool currentUserOnly) const = 0;

    // Installs the process-wide instance and deletes the one installed
    // before; installing the installed one again changes nothing; null is
    // allowed.
    static void SetInstance(GProcessInfo* info);
    // Null before the platform start.
    static GProcessInfo* GetInstance();
};
