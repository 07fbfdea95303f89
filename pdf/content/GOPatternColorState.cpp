#include <memory>

#include "base/core/GMatrix.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOPatternColorSpace.h"
#include "pdf/color/GOTilingPattern.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAObject.h"
#include "pdf/processing/GOInvertMatrix.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

GOPatternColorSpace* PatternOf(const GOColor& color) {
    GOColorSpaceResource* space = color.GetSpace();
    if (space == nullptr || !space->GetKindSet().Contains(GOObjectKind::kPatternColorSpace)) return nullptr;
    return static_cast<GOPatternColorSpace*>(space);
}

// A shallow copy of object in its document.
GAObject CopyOf(const GAObject& object) {
    GAObject copy = object;
    GAShallowCloneStrategy shallow;
    copy.Clone(shallow, copy.GetDoc());
    return copy;
}

// A copy of a shading pattern space over a copy of its dictionary, with
// matrix under Matrix.
GRef<GOColorSpaceResource> MovedShading(GOShadingColorSpace& space, const GMatrix& matrix) {
    const GAObject dict = CopyOf(space.GetObject());
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    GRef<GOColorSpaceResource> made;
    if (factory != nullptr)
        made = factory->GetColorSpace(dict);
    else
        made = GMakeRef<GOShadingColorSpace>(dict);
    static_cast<GOShadingColorSpace*>(made.Get())->SetMatrix(matrix);
    return made;
}

// A copy of a tiling space over a copy of its array, whose pattern is a copy
// of the pattern stream with matrix under Matrix; the recorded state kept.
GRef<GOColorSpaceResource> MovedTiling(GOTilingColorSpace& space, const GMatrix& matrix) {
    GOTilingPatternResource* pattern = space.GetPatternResource();
    if (pattern == nullptr) return nullptr;
    const GAStream stream(CopyOf(pattern->GetObject()));
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    GRef<GOTilingPatternResource> moved;
    if (factory != nullptr)
        moved = factory->GetTilingPattern(stream);
    else
        moved = GMakeRef<GOTilingPatternResource>(stream);
    moved->SetMatrix(matrix);
    const GAObject array = CopyOf(space.GetObject());
    GRef<GOTilingColorSpace> made;
    if (space.IsColored())
        made = GMakeRef<GOColoredTilingColorSpace>(array);
    else
        made = GMakeRef<GOUncoloredTilingColorSpace>(array);
    made->SetPatternResource(moved.Get());
    made->SetPatternGraphicState(space.GetPatternGraphicState());
    return GRef<GOColorSpaceResource>(made.Get());
}

// The pattern space under a new matrix; null for a space without one (the
// empty pattern).
GRef<GOColorSpaceResource> Moved(GOPatternColorSpace& space, const GMatrix& matrix) {
    const GOObjectKindSet& kinds = space.GetKindSet();
    if (kinds.Contains(GOObjectKind::kShadingColorSpace))
        return MovedShading(static_cast<GOShadingColorSpace&>(space), matrix);
    if (kinds.Contains(GOObjectKind::kTilingColorSpace))
        return MovedTiling(static_cast<GOTilingColorSpace&>(space), matrix);
    return nullptr;
}

// The colour with its pattern space replaced by the space's copy whose
// matrix is followed by inverse; the value kept.
void Transform(GOColor& color, const GMatrix& inverse) {
    GOPatternColorSpace* pattern = PatternOf(color);
    if (pattern == nullptr) return;
    GRef<GOColorSpaceResource> moved = Moved(*pattern, pattern->GetMatrix().Then(inverse));
    if (!moved) return;
    const GOColorValue* value = color.GetColorValue();
    color = GOColor(moved.Get(), value != nullptr ? value->Clone() : nullptr);
}

}  // namespace

GRef<GOColorState> TransformPatternColorState(const GOColorState& state, const GMatrix& n) {
    if (n == GMatrix()) return nullptr;
    if (PatternOf(state.GetFillColor()) == nullptr && PatternOf(state.GetStrokeColor()) == nullptr)
        return nullptr;
    const GMatrix inverse = GOInvertMatrix(n);
    GRef<GOColorState> copy(state.Clone(nullptr));
    Transform(copy->GetFillColor(), inverse);
    Transform(copy->GetStrokeColor(), inverse);
    return copy;
}
