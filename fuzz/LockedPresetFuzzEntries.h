#pragma once

// Profile files and locked action lists from fuzzed bytes: opened as either
// kind (a locked one unlocks on the way), read, unlocked with a fixed
// password, edited and saved again (locked again when it was).

#include <cstddef>
#include <cstdint>

#include "ActionListFileFuzzEntries.h"
#include "presets/actionlists/GmProfileFile.h"

namespace vandrelfuzz {

// The password of the seeds' locked files.
inline const GBuffer& FuzzPassword() {
    static const GBuffer password("fuzz");
    return password;
}

inline void FuzzMutator(GmMutator& m) {
    GString text;
    m.GetName(text);
    m.GetDescription(text);
    GDateValue date;
    m.GetModificationDate(date);
    ListTolerant([&] {
        int32_t major = 0;
        int32_t minor = 0;
        m.GetVersion(major, minor);
    });
    if (m.CheckPassword(FuzzPassword())) m.SetPassword(FuzzPassword());
    m.SetName(GString("fuzzed"));
}

inline bool FuzzLockedPreset(const uint8_t* data, size_t size) {
    const FuzzInputFile input("lockedfuzz", data, size);
    if (input.Path().empty()) return true;
    const GPathName path(input.Path().c_str());
    ListTolerant([&] {
        GmProfileFile file(path, false);
        (void)file.IsValid();
        if (GmProfile* profile = file.GetProfile()) {
            FuzzMutator(*profile);
            GBuffer fingerprint;
            ListTolerant([&] { profile->GetFingerprint(fingerprint); });
            (void)profile->GetDataCount();
        }
        (void)file.Save();
    });
    ListTolerant([&] {
        GmActionListFile file(path, false);
        (void)file.IsValid();
        if (GmActionList* list = file.GetActionList()) {
            FuzzMutator(*list);
            FuzzActionListGetters(*list);
        }
        (void)file.Save();
    });
    return true;
}

}  // namespace vandrelfuzz
