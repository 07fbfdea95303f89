#pragma once

// The graphic-state parts' fuzz entry: fuzzed bytes parsed by the object
// parser into a dictionary of a document, read as a soft mask (its getters,
// the setters read back, a copy), as an ExtGState whose entries go through
// the transparency part's setters, as an ExtGState resource applied to a
// default state, and as a halftone whose getters all run, with the parts'
// invariants checked. The engine must run.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FactoryDocFuzzEntries.h"
#include "PdfFuzzEntries.h"
#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "pdf/color/GOFunction.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOExtGStateResource.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOHalftone.h"
#include "pdf/content/GOLineState.h"
#include "pdf/content/GOSoftMaskDict.h"
#include "pdf/content/GOTransparencyState.h"
#include "pdf/file/GAInlineObjectBuilder.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/resources/GOObjectFactory.h"

namespace vandrelfuzz {

// Runs f; a GException it throws is an answer, not a fault.
template <class F>
void Answer(F&& f) {
    try {
        f();
    } catch (const GException&) {
    }
}

// The soft mask's getters answer or raise the layer's errors; what the
// setters write reads back.
inline bool FuzzSoftMask(const GADict& dict) {
    auto mask = GMakeRef<GOSoftMaskDict>(dict);
    Answer([&] { (void)mask->IsAlpha(); });
    std::vector<double> backdrop;
    bool ok = true;
    Answer([&] {
        mask->GetBackdrop(backdrop);
        const GAObject bc = dict.Get(GName("BC"));
        if (bc.GetType() == kGAArrayType && int64_t(backdrop.size()) != GAArray(bc).GetCount()) ok = false;
    });
    Answer([&] { (void)mask->GetTransferFunction(); });
    Answer([&] { (void)mask->GetGroupAttributes(); });
    Answer([&] {
        GOContent* content = mask->GetContent();
        if (content->IsModified() || content != mask->GetContent()) ok = false;
    });
    GOCloneStrategyShallow shallow;
    if (mask->Clone(&shallow) != mask.Get()) ok = false;
    Answer([&] {
        mask->SetAlpha(false);
        if (mask->IsAlpha()) ok = false;
        mask->SetBackdrop({0.5, 0.25});
        std::vector<double> read;
        mask->GetBackdrop(read);
        if (read != std::vector<double>{0.5, 0.25}) ok = false;
        mask->SetBackdrop({});
        if (dict.Has(GName("BC"))) ok = false;
    });
    return ok;
}

// The number under key, or nothing.
inline bool NumberOf(const GADict& dict, const char* key, double& out) {
    const GAObject value = dict.Get(GName(key));
    if (value.GetType() != kGANumberType) return false;
    out = GANumber(value).GetValue();
    return true;
}

inline bool NameOf(const GAObject& value, GBuffer& out) {
    if (value.GetType() != kGANameType) return false;
    out = GAName(value).GetBytes();
    return true;
}

// The ExtGState entries through the transparency setters of an element's
// state, then the invariants of the part and of its copies.
inline bool FuzzExtGState(const GADict& dict, const GADoc& doc) {
    GOGraphicState state;
    GOTransparencyState& part = state.MakeTransparencyUnshared();
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    double number = 0;
    GBuffer name;
    Answer([&] {
        if (dict.Get(GName("OP")).GetType() == kGABoolType)
            part.SetStrokeOverprint(GABool(dict.Get(GName("OP"))).GetValue());
        if (dict.Get(GName("op")).GetType() == kGABoolType)
            part.SetFillOverprint(GABool(dict.Get(GName("op"))).GetValue());
    });
    if (NumberOf(dict, "OPM", number)) part.SetOverprintMode(std::isfinite(number) && number != 0 ? 1 : 0);
    if (NameOf(dict.Get(GName("RI")), name)) {
        part.SetRenderingIntent(name);
        if (!(part.GetRenderingIntent() == name) && name.GetLength() > 0) return false;
    }
    const GAObject bm = dict.Get(GName("BM"));
    Answer([&] {
        GArray<GBuffer> modes;
        if (bm.GetType() == kGAArrayType) {
            const GAArray array(bm);
            for (int32_t i = 0; i < array.GetCount() && i < 64; ++i)
                modes.Append(array.GetName(i).GetBytes());
            part.SetBlendModes(modes);
        } else if (NameOf(bm, name)) {
            part.SetBlendMode(name);
        }
    });
    if (NumberOf(dict, "ca", number)) part.SetFillAlpha(number);
    if (NumberOf(dict, "CA", number)) part.SetStrokeAlpha(number);
    if (NumberOf(dict, "SM", number)) part.SetSmoothness(number);
    Answer([&] {
        if (dict.Get(GName("AIS")).GetType() == kGABoolType)
            part.SetAlphaIsShape(GABool(dict.Get(GName("AIS"))).GetValue());
        if (dict.Get(GName("TK")).GetType() == kGABoolType)
            part.SetTextKnockout(GABool(dict.Get(GName("TK"))).GetValue());
    });
    if (NameOf(dict.Get(GName("UseBlackPtComp")), name))
        part.SetBlackPointCompensation(name == GBuffer("ON") ? 2 : name == GBuffer("OFF") ? 0 : 1);
    Answer([&] {
        const GAObject phase = dict.Get(GName("HTP"));
        if (phase.GetType() == kGAArrayType && GAArray(phase).GetCount() == 2)
            part.SetHalftonePhase(int16_t(GAArray(phase).GetNumber(0).GetInt()),
                                  int16_t(GAArray(phase).GetNumber(1).GetInt()));
        const GAObject origin = dict.Get(GName("HTO"));
        if (origin.GetType() == kGAArrayType && GAArray(origin).GetCount() == 2)
            part.SetHalftoneOrigin(GAArray(origin).GetNumber(0).GetValue(),
                                   GAArray(origin).GetNumber(1).GetValue());
    });
    part.SetHalftone(dict.Get(GName("HT")));
    Answer([&] { (void)part.GetHalftone(); });
    Answer([&] {
        const GAObject tr = dict.Get(GName("TR"));
        if (tr.GetType() == kGAArrayType) {
            std::vector<GRef<GOFunction>> held;
            std::vector<GOFunction*> functions;
            const GAArray array(tr);
            for (int32_t i = 0; i < array.GetCount() && i < 8; ++i) {
                held.push_back(factory->GetFunction(array.Get(i)));
                functions.push_back(held.back().Get());
            }
            part.SetTransferFunctions(functions);
        } else if (tr.GetType() != kGANullType) {
            GRef<GOFunction> function = factory->GetFunction(tr);
            part.SetTransferFunction(function.Get());
        }
    });
    Answer([&] {
        const GAObject smask = dict.Get(GName("SMask"));
        if (smask.GetType() == kGADictType) state.SetSoftMask(GMakeRef<GOSoftMaskDict>(GADict(smask)).Get());
    });
    const GOTransparencyState& read = *state.GetTransparencyState();
    if (read.GetOverprintMode() != 0 && read.GetOverprintMode() != 1) return false;
    const int32_t bpc = read.GetBlackPointCompensation();
    if (bpc < 0 || bpc > 2) return false;
    std::vector<GOFunction*> transfer;
    read.GetTransferFunctions(transfer);
    if (transfer.size() != 0 && transfer.size() != 1 && transfer.size() != 4) return false;
    GArray<GBuffer> modes;
    read.GetBlendModes(modes);
    if (modes.IsEmpty()) return false;
    auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    // A state shared with a copy changes only through a copy of its own.
    const double before = read.GetFillAlpha();
    GOGraphicState copy(state);
    copy.SetFillAlpha(0.125);
    if (!same(state.GetTransparencyState()->GetFillAlpha(), before)) return false;
    if (copy.GetTransparencyState() == state.GetTransparencyState()) return false;
    // A deep copy into the same document keeps the values.
    bool ok = true;
    Answer([&] {
        GOCloneStrategyDeepRes deep(doc);
        GRef<GOTransparencyState> cloned(state.GetTransparencyState()->Clone(&deep));
        ok = same(cloned->GetFillAlpha(), before) && cloned->GetBlendMode() == read.GetBlendMode();
    });
    return ok;
}

// Every getter of a halftone view answers or raises the layer's errors.
inline void FuzzHalftone(GOHalftone& halftone, int depth) {
    Answer([&] { (void)halftone.GetHalftoneType(); });
    Answer([&] {
        GString name;
        halftone.GetHalftoneName(name);
    });
    Answer([&] { (void)halftone.GetFrequency(); });
    Answer([&] { (void)halftone.GetAngle(); });
    Answer([&] { (void)halftone.GetAccurateScreens(); });
    Answer([&] { (void)halftone.IsSpotFunctionObject(); });
    Answer([&] { (void)halftone.GetSpotFunctionName(); });
    Answer([&] { (void)halftone.GetSpotFunction(); });
    Answer([&] {
        int32_t w = 0, h = 0;
        halftone.GetSize(w, h);
    });
    Answer([&] { (void)halftone.HasSize2(); });
    Answer([&] {
        int32_t w = 0, h = 0;
        halftone.GetSize2(w, h);
    });
    Answer([&] { (void)halftone.GetXsquare(); });
    Answer([&] { (void)halftone.GetYsquare(); });
    Answer([&] { (void)halftone.GetTransferFunction(); });
    Answer([&] {
        GArray<GBuffer> names;
        halftone.GetColorantNames(names);
        // One level of colorants: a type 5 halftone holds no type 5 ones.
        for (int32_t i = 0; depth == 0 && i < names.GetCount() && i < 16; ++i) {
            GRef<GOHalftone> colorant;
            Answer([&] { colorant = halftone.GetColorantHalftone(names[i]); });
            if (colorant) FuzzHalftone(*colorant, depth + 1);
        }
    });
}

// The dictionary as an ExtGState resource applied to a default state: the
// changed bits name parameters only, a state shared before the change
// keeps its values, and what gs set reads back.
inline bool FuzzAppliedExtGState(const GADict& dict) {
    GRef<GOExtGStateResource> resource = GMakeRef<GOExtGStateResource>(dict);
    GOGraphicState state;
    const GOGraphicState shared(state);
    GOParameterSet changed = 0;
    Answer([&] { resource->ApplyTo(state, changed); });
    if ((changed & ~GOGraphicsStateParameters::kAll) != 0) return false;
    const GOGraphicState plain;
    if (!shared.IsEqual(plain, GOGraphicsStateParameters::kAll & ~GOGraphicsStateParameters::SoftMask))
        return false;
    // A bit that was not set names a parameter still at its default.
    const GOParameterSet untouched = GOGraphicsStateParameters::kAll & ~changed &
                                     ~GOGraphicsStateParameters::SoftMask &
                                     ~GOGraphicsStateParameters::HalftoneOrigin;
    if (!state.IsEqual(plain, untouched)) return false;
    const int32_t lineCap = state.GetLineCap();
    if (lineCap < 0 || lineCap > 2) return false;
    const int32_t lineJoin = state.GetLineJoin();
    if (lineJoin < 0 || lineJoin > 2) return false;
    GOGraphicState copy;
    state.CopyParameters(changed & ~GOGraphicsStateParameters::HalftoneOrigin, copy);
    (void)copy.IsEqual(state, changed);
    if (GOHalftone* halftone = state.GetHalftone()) FuzzHalftone(*halftone, 0);
    return true;
}

inline bool FuzzGraphicState(const uint8_t* data, size_t size) {
    FactoryDoc scratch;
    GADoc& doc = scratch.doc;
    GAObject object;
    try {
        ChunkedStream stream(data, size, 4096);
        GAInlineObjectBuilder builder;
        object = GAParseInlineObject(&stream, builder);
        GAImportInto(object, doc, false);
    } catch (const GException&) {
        return true;
    }
    if (!object.IsValid() || object.GetType() != kGADictType) return true;
    const GADict dict(object);
    if (!FuzzSoftMask(dict) || !FuzzExtGState(dict, doc) || !FuzzAppliedExtGState(dict)) return false;
    GRef<GOHalftone> halftone = GMakeRef<GOHalftone>(dict);
    FuzzHalftone(*halftone, 0);
    return true;
}

}  // namespace vandrelfuzz
