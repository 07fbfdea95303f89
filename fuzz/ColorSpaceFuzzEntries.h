#pragma once

// The colour spaces' fuzz entry: fuzzed bytes made into an object of a
// document (as the functions' entry makes them), read through the object
// factory as a colour space, then asked for family, components, ranges, a
// converted value and the resolved colour. The engine must run.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FunctionFuzzEntries.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/resources/GOColorSpaceResource.h"

namespace vandrelfuzz {

// The factory's space of object; null when it makes none (a GException is
// an answer) or the engine is stopped.
inline GRef<GOColorSpaceResource> ColorSpaceOf(const GAObject& object) {
    GRef<GOColorSpaceResource> space;
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory != nullptr) FunctionAnswer([&] { space = factory->GetColorSpace(object); });
    return space;
}

// Family, components, ranges, a converted and resolved value of space;
// false when the ranges do not come in pairs.
inline bool AskColorSpace(GOColorSpaceResource& space) {
    bool ok = true;
    FunctionAnswer([&] {
        GBuffer name;
        space.GetFamilyName(name);
    });
    (void)space.GetFamily();
    (void)space.IsUniform();
    auto* uniform = dynamic_cast<GOUniformColorSpace*>(&space);
    int32_t count = 1;
    if (uniform != nullptr) {
        FunctionAnswer([&] {
            count = uniform->GetComponentCount();
            GArray<double> ranges;
            if (uniform->GetComponentRanges(ranges) * 2 != ranges.GetCount()) ok = false;
        });
    }
    if (count < 0 || count > 64) count = 1;
    FunctionAnswer([&] {
        GArray<double> components;
        for (int32_t i = 0; i < count; ++i) components.Append(0.25 * i);
        std::unique_ptr<GOColorValue> value = space.ConvertValue(std::make_unique<GOColorNValue>(components));
        if (!value || uniform == nullptr) return;
        space.NormalizeValue(*value);
        std::unique_ptr<GOColor> resolved = uniform->CreateResolvedColor(*value);
        if (resolved) (void)resolved->GetComponents();
    });
    FunctionAnswer([&] {
        GOColor color(&space);
        color.SetSpace(&space);
        (void)color.CreateResolvedColor();
    });
    return ok;
}

inline bool FuzzColorSpace(const uint8_t* data, size_t size) {
    FactoryDoc scratch;
    const GAObject object = FunctionObject(scratch.doc, data, size);
    if (!object.IsValid()) return true;
    if (GOObjectFactory::GetInstance() == nullptr) return false;
    GRef<GOColorSpaceResource> space = ColorSpaceOf(object);
    return !space || AskColorSpace(*space);
}

}  // namespace vandrelfuzz
