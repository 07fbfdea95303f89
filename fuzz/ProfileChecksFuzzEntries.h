#pragma once

// Profile files from fuzzed bytes: every check entry read, the embedded
// action lists of every group listed and each opened once, the data
// converted to the version-3 layout, and the file saved.

#include <cstddef>
#include <cstdint>

#include "ActionListFileFuzzEntries.h"
#include "presets/actionlists/GmProfileFile.h"
#include "presets/database/GfmInfoRecord.h"

namespace vandrelfuzz {

inline void FuzzChecks(GmProfile& p) {
    if (!p.IsValid()) {
        (void)p.IsCheckOn(1);
        return;
    }
    GADictIterator it(p.GetDataDict());
    GName key;
    while (it.NextKey(key)) {
        const int32_t id = GfmInfoRecord::LeadingInteger(GString(key.GetText()));
        (void)p.IsCheckOn(id);
        (void)p.GetCheckItems(id, false);
        ListTolerant([&] {
            GArray<int32_t> ids;
            p.GetRestrictionIDs(id, ids);
            for (int32_t r : ids) {
                (void)p.IsRestrictionEnabled(id, r);
                (void)p.GetRestrictionValue(id, r, GName("ID"));
            }
        });
    }
}

inline void FuzzEmbeddedLists(GmProfile& p) {
    for (int32_t group = 0; group < 3; ++group) {
        ListTolerant([&] {
            GArray<GString> names;
            p.GetActionListNames(group, names);
            GArray<bool> flags;
            p.GetActionListEnabledFlags(group, flags);
            const int32_t count = p.GetActionListCount(group);
            for (int32_t i = 0; i < count; ++i) {
                (void)p.GetActionListRestrictionID(group, i);
                if (GmActionList* list = p.GetActionList(group, i)) FuzzActionListGetters(*list);
            }
            if (count > 1) p.SwapActionLists(group, 0, count - 1);
            if (count > 0) p.RemoveActionList(group, 0);
        });
    }
}

inline bool FuzzProfileChecks(const uint8_t* data, size_t size) {
    const FuzzInputFile input("checksfuzz", data, size);
    if (input.Path().empty()) return true;
    ListTolerant([&] {
        GmProfileFile file(GPathName(input.Path().c_str()), false);
        GmProfile* profile = file.GetProfile();
        if (!profile) return;
        FuzzChecks(*profile);
        FuzzEmbeddedLists(*profile);
        ListTolerant([&] { profile->ConvertToVersion3(); });
        FuzzChecks(*profile);
        ListTolerant([&] { profile->SetCheckOn(1, false); });
        ListTolerant([&] { profile->AddRestriction(1, 2); });
        ListTolerant([&] { profile->RemoveRestriction(1, 2); });
        (void)file.Save();
    });
    return true;
}

}  // namespace vandrelfuzz
