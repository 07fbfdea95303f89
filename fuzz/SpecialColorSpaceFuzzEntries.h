#pragma once

// The Separation and DeviceN spaces' fuzz entry: fuzzed bytes made into an
// object of a document (as the functions' entry makes them), read through
// the object factory, then asked for their names, colorant spaces,
// attributes, equivalence, resolved colours and a visit, then renamed,
// merged and converted. The engine must run.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ColorSpaceFuzzEntries.h"
#include "FunctionFuzzEntries.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GODeviceNSpace.h"
#include "pdf/color/GOSeparationSpace.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVisitor.h"

namespace vandrelfuzz {

// Visits what a colour space offers, with the full bookkeeping strategy.
class SpecialSpaceVisitor : public GOVisitor {
public:
    void Visit(GOColorSpaceResource&) override { ++visits; }
    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GExceptionHandler* GetExceptionHandler() override { return nullptr; }

    GOProcessingStrategyDefault strategy;
    int32_t visits = 0;
};

inline bool FuzzSpecialColorSpace(const uint8_t* data, size_t size) {
    FactoryDoc scratch;
    GADoc& doc = scratch.doc;
    const GAObject object = FunctionObject(doc, data, size);
    if (!object.IsValid()) return true;
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return false;
    GRef<GOColorSpaceResource> made = ColorSpaceOf(object);
    GRef<GOSpecialColorSpace> space(dynamic_cast<GOSpecialColorSpace*>(made.Get()));
    if (!space) return true;
    auto* deviceN = dynamic_cast<GODeviceNSpace*>(space.Get());
    bool ok = true;

    GArray<GBuffer> names;
    FunctionAnswer([&] { space->GetColorantNames(names); });
    for (int32_t i = 0; i < names.GetCount(); ++i) {
        FunctionAnswer([&] {
            GRef<GOSeparationSpace> colorant = space->GetColorantSpace(names[i]);
            if (colorant && colorant->GetFamily() != GOColorSpaceResource::kSeparation) ok = false;
        });
    }
    if (deviceN != nullptr) {
        (void)deviceN->IsNChannel();
        (void)deviceN->HasNonStandardProcess();
        (void)deviceN->GetMixingHints();
        GArray<GBuffer> components;
        (void)deviceN->GetProcessComponents(components);
    }

    // Against itself and against a space over a copy of its object.
    FunctionAnswer([&] {
        if (!space->IsEquivalent(*space) || !space->IsEqual(*space)) ok = false;
    });
    GAObject copy = object;
    FunctionAnswer([&] {
        GADeepCloneStrategy deep;
        copy.Clone(deep, doc);
        GRef<GOColorSpaceResource> other = factory->GetColorSpace(copy);
        (void)space->IsEqual(*other);
        (void)space->IsEquivalent(*other);
        (void)other->IsEquivalent(*space);
    });

    if (!AskColorSpace(*space)) ok = false;
    FunctionAnswer([&] { (void)space->GetResolvedSpace(); });
    FunctionAnswer([&] {
        SpecialSpaceVisitor visitor;
        space->Accept(&visitor);
        if (visitor.visits < 1) ok = false;
    });

    // Each name renamed, the first two swapped.
    GRef<GOResource> prepared;
    FunctionAnswer([&] { prepared = space->PrepareObjectForChange(); });
    auto* editable = dynamic_cast<GOSpecialColorSpace*>(prepared.Get());
    if (editable == nullptr) return ok;
    GOColorantRenameMap map;
    for (int32_t i = 0; i < names.GetCount(); ++i) {
        GBuffer renamed(names[i]);
        renamed += "x";
        map.Set(names[i], renamed);
    }
    if (names.GetCount() >= 2 && names[0] != names[1]) {
        map.Set(names[0], names[1]);
        map.Set(names[1], names[0]);
    }
    FunctionAnswer([&] { (void)editable->RenameColorants(map); });
    if (auto* editableN = dynamic_cast<GODeviceNSpace*>(editable)) {
        FunctionAnswer([&] { (void)editableN->MergeCMYKProcess(); });
        FunctionAnswer([&] { (void)editableN->ConvertToDeviceN(); });
        FunctionAnswer([&] {
            if (auto* separation = dynamic_cast<GOSeparationSpace*>(factory->GetColorSpace(copy).Get()))
                editableN->AddColorantSpace(separation);
        });
        FunctionAnswer([&] { editableN->SetSubtypeDeviceN(); });
    }
    FunctionAnswer([&] {
        GArray<GBuffer> after;
        editable->GetColorantNames(after);
    });
    return ok;
}

}  // namespace vandrelfuzz
