#pragma once

#include <cstdint>

#include "base/core/GString.h"

// The identity of an application that takes part in the workflow.
struct GpwApplicationInfo {
    GString longName;
    GString shortName;
    GString identifier;
    // The major number, then a point and the minor number when it is above 0.
    GString version;
    // Free form; may be empty.
    GString versionText;

    // "<major>" or "<major>.<minor>".
    static GString VersionOf(int32_t major, int32_t minor);
    // The long name, a blank, and the version text (or the version).
    GString GetApplicationText() const;
};

// The applications of the process by small integer id. Ids grow and are
// never given again while the process runs, so a record that names an id
// never comes to name another application. Changed only while the workflow
// starts, registers, unregisters and stops, on one thread; only read while
// documents are worked on.
class GpwApplicationRegistry {
public:
    // A new id, one above every id given before.
    static int32_t Register(const GpwApplicationInfo& identity);
    static bool Unregister(int32_t id);
    static bool Contains(int32_t id);
    // Valid until the entry is removed; null for an unknown id.
    static const GpwApplicationInfo* Find(int32_t id);
    static void Clear();
    // The running product, from the flavour texts 2000000 to 2000006.
    static GpwApplicationInfo MakeDefaultIdentity();
};
