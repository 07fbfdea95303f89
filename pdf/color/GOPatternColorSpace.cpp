#include "pdf/color/GOPatternColorSpace.h"

#include <utility>

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "pdf/color/GOColorSpaceAccess.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOShadingResource.h"
#include "pdf/content/GOExtGStateResource.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const GName kShading("Shading");
const GName kMatrix("Matrix");
const GName kExtGState("ExtGState");

}  // namespace

GOPatternColorSpace::~GOPatternColorSpace() = default;

const GOObjectKindSet& GOPatternColorSpace::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOColorSpaceResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kPatternColorSpace);
    return kinds;
}

bool GOPatternColorSpace::IsEquivalent(const GOColorSpaceResource& other) const {
    return &other == this || IsEqual(other);
}

GOEmptyPatternColorSpace::~GOEmptyPatternColorSpace() = default;

const GOObjectKindSet& GOEmptyPatternColorSpace::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOPatternColorSpace::GetKindSet() | GOObjectKindSet(GOObjectKind::kEmptyPatternColorSpace);
    return kinds;
}

GOObject* GOEmptyPatternColorSpace::Clone(GOCloneStrategy* strategy) {
    GAObject object = GetObject();
    const bool own = MapObject(object, strategy, true);
    return EnterCopy(new GOEmptyPatternColorSpace(object), own);
}

void GOEmptyPatternColorSpace::GetFamilyName(GBuffer& name) const { name = GBuffer("EmptyPattern"); }

std::unique_ptr<GOColorValue> GOEmptyPatternColorSpace::ConvertValue(std::unique_ptr<GOColorValue>) const {
    return nullptr;
}

bool GOEmptyPatternColorSpace::IsEqual(const GOColorSpaceResource& other) const {
    return other.GetFamily() == kPatternFamily;
}

bool GOEmptyPatternColorSpace::IsEquivalent(const GOColorSpaceResource& other) const {
    return other.GetFamily() == kPatternFamily;
}

GOColorSpaceResource* GOEmptyPatternColorSpace::GetBaseSpace() {
    throw GOSimpleException(GOExceptionCode::kEmptyPatternBase);
}

GOShadingColorSpace::GOShadingColorSpace(const GAObject& dict) : GOPatternColorSpace(dict) {}

GOShadingColorSpace::~GOShadingColorSpace() {
    extGState.Reset();
    shading.Reset();
}

const GOObjectKindSet& GOShadingColorSpace::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOPatternColorSpace::GetKindSet() | GOObjectKindSet(GOObjectKind::kShadingColorSpace);
    return kinds;
}

GOObject* GOShadingColorSpace::Clone(GOCloneStrategy* strategy) {
    GAObject object = GetObject();
    const bool own = MapObject(object, strategy, true);
    return EnterCopy(new GOShadingColorSpace(object), own);
}

void GOShadingColorSpace::Accept(GOVisitor* visitor) {
    GOColorSpaceResource::Accept(visitor);
    GOProcessBelow(*this, visitor, [&] { return GetShading(); });
}

void GOShadingColorSpace::ClearCachedState() {
    extGState.Reset();
    shading.Reset();
}

void GOShadingColorSpace::GetFamilyName(GBuffer& name) const { name = GBuffer("ShadingPattern"); }

std::unique_ptr<GOColorValue> GOShadingColorSpace::ConvertValue(std::unique_ptr<GOColorValue>) const {
    return nullptr;
}

GOColorSpaceResource* GOShadingColorSpace::GetBaseSpace() { return GetShading()->GetColorSpace(); }

GOColorSpaceResource* GOShadingColorSpace::GetResolvedSpace() {
    GOColorSpaceResource* base = GetBaseSpace();
    return base != nullptr ? base->GetResolvedSpace() : nullptr;
}

GRect GOShadingColorSpace::GetBBox() { return GetShading()->GetBBox(); }

GMatrix GOShadingColorSpace::GetMatrix() {
    GMatrix matrix;
    const GAObject value = GADict(GetObject()).Get(kMatrix);
    if (value.IsValid() && value.GetType() == kGAArrayType) GAGetMatrix(GAArray(value), matrix);
    return matrix;
}

GOShadingResource* GOShadingColorSpace::GetShading() {
    if (shading) return shading.Get();
    const GAObject entry = GADict(GetObject()).Get(kShading);
    if (GOObjectFactory* factory = GOObjectFactory::GetInstance())
        shading = factory->GetShading(entry);
    else
        shading = GMakeRef<GOShadingResource>(entry);
    return shading.Get();
}

GOExtGStateResource* GOShadingColorSpace::GetExtGState() {
    if (extGState) return extGState.Get();
    const GAObject value = GADict(GetObject()).Get(kExtGState);
    if (!value.IsValid() || value.GetType() == kGANullType) return nullptr;
    const GADict dict(value);
    if (GOObjectFactory* factory = GOObjectFactory::GetInstance())
        extGState = factory->GetExtGState(dict);
    else
        extGState = GMakeRef<GOExtGStateResource>(dict);
    return extGState.Get();
}

void GOShadingColorSpace::SetMatrix(const GMatrix& matrix) {
    GADict dict(GetObject());
    GAArray array(dict.GetDoc(), kGADirect);
    GASetMatrix(matrix, array);
    dict.Put(kMatrix, array);
}
