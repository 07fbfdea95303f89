#pragma once

// The tiling patterns' fuzz entry. FuzzTilingPattern: fuzzed bytes, a
// pattern dictionary followed by "stream" and the cell's content, made into
// a pattern stream (PatternType 1 put in) of a document. The coloured space
// the factory makes of it and an uncoloured one over DeviceRGB record a
// graphic state, parse the cell, move under a matrix, and write the cell
// again after a change, whose stream is parsed once more. The engine must
// run.

#include <cstddef>
#include <cstdint>

#include "FactoryDocFuzzEntries.h"
#include "FunctionFuzzEntries.h"
#include "base/core/GMatrix.h"
#include "base/core/GName.h"
#include "base/core/GRect.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOTilingPattern.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOObjectFactory.h"

namespace vandrelfuzz {

// The checks on one tiling space; false for an answer no space may give.
inline bool ProbeTilingSpace(GOTilingColorSpace& space) {
    bool ok = true;
    FunctionAnswer([&] {
        const GRect box = space.GetBBox();
        if (!(box.x0 <= box.x1 && box.y0 <= box.y1)) ok = false;
    });
    FunctionAnswer([&] { (void)space.GetMatrix(); });
    FunctionAnswer([&] { (void)space.CreateDefaultValue(); });
    GOGraphicState state;
    state.SetLineWidth(2);
    state.SetMatrix(GMatrix{2, 0, 0, 2, 1, 1});
    space.SetPatternGraphicState(state);
    if (!(space.GetPatternGraphicState().GetMatrix() == GMatrix())) ok = false;
    GOContent* cell = nullptr;
    FunctionAnswer([&] { cell = space.GetContent(); });
    if (cell == nullptr) return ok;
    if (cell->GetContainer() != static_cast<GOContainer*>(&space)) ok = false;
    FunctionAnswer([&] {
        GOColorState colours;
        colours.SetFillColor(GOColor(&space));
        (void)TransformPatternColorState(colours, GMatrix{0, 1, -1, 0, 3, 4});
    });
    cell->SetModified();
    FunctionAnswer([&] {
        GRef<GOTilingColorSpace> made = space.Regenerate(nullptr);
        if (!made) return;
        // The cell moved to the new space, which parses nothing again.
        if (made->GetContent() != cell || space.GetContent() == cell) ok = false;
        GOTilingPatternResource* written = made->GetPatternResource();
        if (written == nullptr) {
            ok = false;
            return;
        }
        GRef<GOTilingColorSpace> back(
            GMakeRef<GOColoredTilingColorSpace>(GOColoredTilingColorSpace::MakeArray(written->GetStream())));
        (void)back->GetContent();
    });
    FunctionAnswer([&] { space.ClearCachedState(); });
    return ok;
}

inline bool FuzzTilingPattern(const uint8_t* data, size_t size) {
    FactoryDoc scratch;
    GADoc& doc = scratch.doc;
    GAObject object = FunctionObject(doc, data, size);
    if (!object.IsValid() || object.GetType() != kGAStreamType) return true;
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return false;
    bool ok = true;
    FunctionAnswer([&] {
        object.SetStorage(kGAIndirect, doc);
        const GAStream stream(object);
        stream.GetDict().Put(GName("PatternType"), GANumber(doc, kGADirect, 1));
        GRef<GOColorSpaceResource> space = factory->GetColorSpace(stream);
        if (!space->GetKindSet().Contains(GOObjectKind::kColoredTilingColorSpace)) {
            ok = false;
            return;
        }
        ok = ProbeTilingSpace(*static_cast<GOTilingColorSpace*>(space.Get())) && ok;
        GAArray base(doc, kGADirect);
        base.Append(GAName(doc, GBuffer("Pattern"), kGADirect));
        base.Append(GAName(doc, GBuffer("DeviceRGB"), kGADirect));
        GRef<GOUncoloredTilingColorSpace> uncolored =
            GMakeRef<GOUncoloredTilingColorSpace>(GOUncoloredTilingColorSpace::MakeArray(stream, base));
        ok = ProbeTilingSpace(*uncolored) && ok;
    });
    return ok;
}

}  // namespace vandrelfuzz
