#pragma once

// The shadings' fuzz entry. FuzzShading: fuzzed bytes, a shading
// dictionary optionally followed by "stream" and the stream's decoded data,
// made into an object of a document and read through the object factory;
// then its type, bounds, Background, colour space, end colours, used
// components and colours at points across its box, the axial and radial
// exchange and a colour-space change. The engine must run.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FactoryDocFuzzEntries.h"
#include "FunctionFuzzEntries.h"
#include "base/core/GException.h"
#include "base/core/GPoint.h"
#include "base/core/GRect.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOShadingResource.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"

namespace vandrelfuzz {

// The points looked up: a grid over the box where it is finite, else over
// a fixed square, and a few points far out.
inline std::vector<GPoint> ShadingProbes(const GRect& box) {
    GRect area = box;
    if (box.IsUnbounded() || box.IsEmpty()) area = GRect{-100, -100, 200, 200};
    std::vector<GPoint> points;
    constexpr int kSteps = 6;
    for (int i = 0; i <= kSteps; ++i) {
        for (int j = 0; j <= kSteps; ++j) {
            points.push_back(
                {area.x0 + (area.x1 - area.x0) * i / kSteps, area.y0 + (area.y1 - area.y0) * j / kSteps});
        }
    }
    points.push_back({1e300, -1e300});
    points.push_back({NAN, 0});
    return points;
}

// The checks on one resource; false for an answer no shading may give.
inline bool ProbeShading(GOShadingResource& shading) {
    bool ok = true;
    FunctionAnswer([&] {
        const int32_t type = shading.GetShadingType();
        if (type < 0 || type > 7) ok = false;
    });
    GRect box;
    FunctionAnswer([&] {
        box = shading.GetBBox();
        // A box is ordered or all zero, never NaN.
        if (!(box.x0 <= box.x1 && box.y0 <= box.y1)) ok = false;
    });
    FunctionAnswer([&] { (void)shading.GetBackground(); });
    FunctionAnswer([&] { (void)shading.GetColorSpace(); });
    FunctionAnswer([&] {
        GOColorNValue first;
        GOColorNValue last;
        shading.GetEndColors(first, last);
    });
    FunctionAnswer([&] {
        if (GOShadingImp* imp = shading.GetImp()) {
            std::vector<uint8_t> flags;
            imp->GetUsedComponents(flags, true);
            for (uint8_t flag : flags) {
                if (flag > 1) ok = false;
            }
            std::vector<double> domain;
            imp->GetDomain(domain);
        }
    });
    GOColorNValue colour;
    for (const GPoint& p : ShadingProbes(box)) {
        for (bool extend : {false, true})
            FunctionAnswer([&] { (void)shading.GetColorAt(p, colour, extend); });
    }
    return ok;
}

inline bool FuzzShading(const uint8_t* data, size_t size) {
    FactoryDoc scratch;
    GADoc& doc = scratch.doc;
    const GAObject object = FunctionObject(doc, data, size);
    if (!object.IsValid()) return true;
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return false;
    GRef<GOShadingResource> shading;
    FunctionAnswer([&] { shading = factory->GetShading(object); });
    if (!shading) return true;
    bool ok = ProbeShading(*shading);
    // The exchange rewrites the dictionary and makes a new implementation.
    FunctionAnswer([&] {
        if (shading->ChangeShadingType(shading->GetShadingType() == 2 ? 3 : 2))
            ok = ProbeShading(*shading) && ok;
    });
    FunctionAnswer([&] {
        if (shading->SetColorSpace(factory->GetDeviceCMYKSpace())) ok = ProbeShading(*shading) && ok;
    });
    return ok;
}

}  // namespace vandrelfuzz
