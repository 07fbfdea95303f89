#pragma once

// Action-list files from fuzzed bytes: opened, validated, read through every
// getter, edited and saved (over the input's own file).

#include <cstddef>
#include <cstdint>
#include <functional>

#include "FuzzInputFile.h"
#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "presets/actionlists/GmActionListFile.h"
#include "presets/actionlists/TypedDictAccessors.h"

namespace vandrelfuzz {

// Exceptions of the engine are what a damaged list may give; anything else
// ends the run.
inline void ListTolerant(const std::function<void()>& step) {
    try {
        step();
    } catch (const GException&) {
    }
}

inline void FuzzActionListGetters(GmActionList& list) {
    GString text;
    list.GetName(text);
    list.GetAuthor(text);
    list.GetCompany(text);
    list.GetDescription(text);
    GDateValue date;
    list.GetModificationDate(date);
    GfmInfoDict extra;
    list.GetExtraInfo(extra);
    (void)list.GetLockMode();
    (void)list.HasLockData();
    (void)list.LastChanged3Differs();
    ListTolerant([&] {
        int32_t major = 0;
        int32_t minor = 0;
        list.GetVersion(major, minor);
        (void)list.IsVersionSupported();
    });
    ListTolerant([&] { (void)list.GetGlobalChangeInfo(false); });
    ListTolerant([&] {
        TypedDictAccessors action(false, false);
        for (int32_t i = 0; i < list.GetActionCount() && i < 64; ++i) {
            list.GetAction(i, action);
            GAObject value;
            GString entry;
            GRect rect;
            GArray<int32_t> ints;
            for (int32_t key : {1, 2, 100008, 100009}) {
                action.GetObject(key, value);
                action.Get(key, entry);
                action.Get(key, rect);
                action.Get(key, ints);
            }
        }
    });
    ListTolerant([&] {
        TypedDictAccessors cosmetic(false, false);
        for (int32_t i = 0; i < list.GetCosmeticCount() && i < 64; ++i) list.GetCosmetic(i, cosmetic);
    });
}

inline bool FuzzActionListFile(const uint8_t* data, size_t size) {
    const FuzzInputFile input("actionlistfuzz", data, size);
    if (input.Path().empty()) return true;
    ListTolerant([&] {
        GmActionListFile file(GPathName(input.Path().c_str()), false);
        (void)file.IsValid();
        GmActionList* list = file.GetActionList();
        if (!list) {
            (void)file.Save();
            return;
        }
        FuzzActionListGetters(*list);
        list->SetName(GString("fuzzed"));
        ListTolerant([&] { list->UpdateVersion(); });
        (void)file.Save();
        if (GmActionList* again = file.GetActionList()) FuzzActionListGetters(*again);
    });
    return true;
}

}  // namespace vandrelfuzz
