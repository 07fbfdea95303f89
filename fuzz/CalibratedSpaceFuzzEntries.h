#pragma once

// The calibrated, ICC-based and Indexed spaces' fuzz entry: fuzzed bytes, a
// colour-space array optionally followed by "stream" and data, which turns
// the dictionary at element 1 (an ICC profile stream) or 3 (an Indexed
// lookup) into a stream of that data. The space the object factory makes
// is asked every getter, comparison, conversion and utility. The engine
// must run, ranges come in pairs, tables stay within 256 entries.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ColorSpaceFuzzEntries.h"
#include "FactoryDocFuzzEntries.h"
#include "FunctionFuzzEntries.h"
#include "base/core/GString.h"
#include "base/io/GInStream.h"
#include "pdf/color/GOCalibratedColorSpace.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOICCSpace.h"
#include "pdf/color/GOIndexedSpace.h"
#include "pdf/resources/GOColorSpaceResource.h"

namespace vandrelfuzz {

// The array of text, with element 1 or 3 made a stream of the data after
// "stream" when it is a dictionary; invalid when the text does not parse.
inline GAObject CalibratedSpaceObject(const GADoc& doc, const uint8_t* data, size_t size) {
    static const char kKeyword[] = "stream";
    const uint8_t* end = data + size;
    const uint8_t* at = std::search(data, end, kKeyword, kKeyword + 6);
    GAObject object = FunctionObject(doc, data, static_cast<size_t>(at - data));
    if (!object.IsValid() || at == end || object.GetType() != kGAArrayType) return object;
    try {
        GAArray array(object);
        const uint8_t* body = at + 6;
        if (body != end && *body == '\n') ++body;
        const GBuffer bytes(body, static_cast<int>(end - body));
        for (int32_t index : {1, 3}) {
            if (array.Get(index).GetType() != kGADictType) continue;
            array.Put(index, GAStream(doc, GADict(array.Get(index)), bytes, GArray<GAFilter>(), false));
            break;
        }
    } catch (const GException&) {
    }
    return object;
}

inline bool FuzzCalibratedSpace(const uint8_t* data, size_t size) {
    FactoryDoc scratch;
    const GAObject object = CalibratedSpaceObject(scratch.doc, data, size);
    if (!object.IsValid()) return true;
    if (GOObjectFactory::GetInstance() == nullptr) return false;
    GRef<GOColorSpaceResource> space = ColorSpaceOf(object);
    if (!space) return true;
    bool ok = AskColorSpace(*space);
    double x = 0, y = 0, z = 0;
    GArray<double> numbers;
    if (auto* cie = dynamic_cast<GOWhitePointSpace*>(space.Get())) {
        FunctionAnswer([&] { cie->GetWhitePoint(x, y, z); });
        FunctionAnswer([&] { cie->GetBlackPoint(x, y, z); });
    }
    if (auto* gray = dynamic_cast<GOCalibratedGraySpace*>(space.Get())) {
        FunctionAnswer([&] { (void)gray->GetGamma(); });
    }
    if (auto* rgb = dynamic_cast<GOCalibratedRGBSpace*>(space.Get())) {
        FunctionAnswer([&] { rgb->GetGamma(x, y, z); });
        FunctionAnswer([&] {
            rgb->GetMatrix(numbers);
            if (numbers.GetCount() != 9) ok = false;
        });
    }
    if (auto* icc = dynamic_cast<GOICCSpace*>(space.Get())) {
        FunctionAnswer([&] {
            const int32_t n = icc->GetComponentCount();
            if (n < 1 || n > GOICCSpace::kMaxComponents) ok = false;
        });
        FunctionAnswer([&] { (void)icc->GetAlternateSpace(); });
        FunctionAnswer([&] {
            std::unique_ptr<GInStream> profile = icc->GetProfileStream();
            GBuffer chunk;
            for (int32_t reads = 0; reads < 64 && profile->Read(chunk, 4096) > 0; ++reads) {
            }
        });
    }
    if (auto* indexed = dynamic_cast<GOIndexedSpace*>(space.Get())) {
        FunctionAnswer([&] {
            if (indexed->GetHival() > GOIndexedSpace::kMaxHival) ok = false;
        });
        for (int32_t index : {-1, 0, 7, 300}) {
            FunctionAnswer([&] {
                const GOColorNValue* entry = indexed->GetLookupColor(index);
                auto* base = dynamic_cast<GOUniformColorSpace*>(indexed->GetBaseSpace());
                if (entry != nullptr && base != nullptr &&
                    entry->GetComponentCount() != base->GetComponentCount())
                    ok = false;
            });
        }
    }
    FunctionAnswer([&] { (void)space->CreateDefaultValue(); });
    FunctionAnswer([&] {
        GRef<GOResource> copy(static_cast<GOResource*>(space->Clone(nullptr)));
        auto* other = static_cast<GOColorSpaceResource*>(copy.Get());
        if (!space->IsEqual(*other)) ok = false;
        (void)space->IsEquivalent(*other);
    });
    FunctionAnswer([&] { (void)GOColorSpaceResource::IsGrayColorSpace(*space); });
    FunctionAnswer([&] { (void)GOColorSpaceResource::IsAdditiveSpace(*space); });
    FunctionAnswer([&] { (void)GOColorSpaceResource::GetUnderlyingSpace(*space); });
    FunctionAnswer([&] { (void)GOColorSpaceResource::CreatePaperWhiteValue(*space); });
    FunctionAnswer([&] {
        GOColor color(space.Get());
        color.SetSpace(space.Get());
        (void)GOColorSpaceResource::CreateUnderlyingColor(color);
    });
    FunctionAnswer([&] {
        GString text;
        GOColorSpaceResource::GetDescription(space.Get(), text, true);
    });
    return ok;
}

}  // namespace vandrelfuzz
