#pragma once

// The optional-content fuzz entry: fuzzed bytes opened as a graphics
// document, its optional-content properties bound, every group and
// membership dictionary among the first objects looked up, evaluated under
// every configuration's states and described; then the first groups are
// switched, one is removed, the orders written back, and everything is
// evaluated again. The engine must run; the walk runs on a small stack.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentCatalog.h"
#include "pdf/interactive/GOOCConfigDict.h"
#include "pdf/interactive/GOOCMemberDict.h"
#include "pdf/interactive/GOOCProperties.h"

namespace vandrelfuzz {

// The most object numbers looked at and groups switched per input.
constexpr int32_t kMaxOCObjects = 512;
constexpr int32_t kMaxSwitchedGroups = 8;

template <class F>
void OCTolerant(F&& f) {
    try {
        f();
    } catch (const GException&) {
    }
}

inline void EvaluateAll(GOOCProperties& properties, GADoc& doc) {
    GArray<GOOCConfigDict*> configs;
    OCTolerant([&] { properties.GetAllConfigs(configs); });
    GArray<GOOCGroupStates> states;
    for (GOOCConfigDict* config : configs) {
        GOOCGroupStates table;
        OCTolerant([&] { config->GetGroupStates(table); });
        states.Append(table);
        OCTolerant([&] {
            GArray<GOOCGroup*> groups;
            properties.GetAllGroups(groups);
            for (GOOCGroup* group : groups)
                if (group != nullptr) (void)config->IsGroupOn(group);
        });
    }
    for (int32_t number = 1; number <= kMaxOCObjects; ++number) {
        OCTolerant([&] {
            GOOCGroupBase* base = properties.GetGroupBase(doc.GetObject(number));
            if (base == nullptr) return;
            GString text;
            base->Describe(text);
            for (const GOOCGroupStates& table : states) (void)base->IsVisible(table);
            GArray<GOOCGroup*> used;
            base->CollectGroups(used);
        });
    }
}

inline void FuzzOCDocument(GODocument& doc) {
    GOOCProperties* properties = nullptr;
    OCTolerant([&] { properties = doc.Catalog().GetOCProperties(false); });
    if (properties == nullptr) return;
    GADoc& ga = doc.GetGADoc();
    EvaluateAll(*properties, ga);
    OCTolerant([&] {
        GArray<GOOCGroup*> found;
        properties->FindGroups(found, GString("^l.*[0-9]$"), true, true, false, true);
    });
    GArray<GOOCGroup*> groups;
    OCTolerant([&] { properties->GetAllGroups(groups); });
    GOOCConfigDict* defaults = nullptr;
    OCTolerant([&] { defaults = properties->GetDefaultConfig(); });
    for (int32_t i = 0; i < groups.GetCount() && i < kMaxSwitchedGroups; ++i) {
        GOOCGroup* group = groups[i];
        if (group == nullptr || defaults == nullptr) continue;
        OCTolerant([&] { defaults->SetGroupState(group, i % 2 == 0); });
        OCTolerant([&] { (void)defaults->SetPrintUsageState(group, kGOOCStateOn); });
        OCTolerant([&] { (void)group->SetPrintState(kGOOCStateOff); });
    }
    if (groups.GetCount() > 0 && groups[0] != nullptr)
        OCTolerant([&] { properties->RemoveGroup(groups[0]); });
    OCTolerant([&] {
        GArray<GOOCConfigDict*> configs;
        properties->GetAllConfigs(configs);
        for (GOOCConfigDict* config : configs) config->WriteOrder();
    });
    OCTolerant([&] { properties->CreateGroup(GString("fuzz"), true); });
    EvaluateAll(*properties, ga);
}

struct OCRun {
    std::string path;
};

inline void* RunOCProperties(void* argument) {
    const auto* run = static_cast<const OCRun*>(argument);
    try {
        GODocument doc{GPathName(run->path.c_str())};
        FuzzOCDocument(doc);
    } catch (const GException&) {
    }
    return nullptr;
}

inline bool FuzzOCProperties(const uint8_t* data, size_t size) {
    const FuzzInputFile input("goocfuzz", data, size);
    if (input.Path().empty()) return true;
    OCRun run{input.Path()};
    return RunOnSmallStack(RunOCProperties, &run);
}

}  // namespace vandrelfuzz
