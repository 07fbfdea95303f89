#include "pdf/resources/GOContentResources.h"

#include "pdf/content/GOVisitGuard.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/processing/GOVisitor.h"

namespace {

const GName kPatternType("PatternType");
const GName kPaintType("PaintType");
const GName kExtGState("ExtGState");

GADict DictOf(const GAObject& object) {
    if (object.GetType() == kGAStreamType) return GAStream(object).GetDict();
    if (object.GetType() == kGADictType) return GADict(object);
    return GADict();
}

// Whether the entry is the number 2.
bool IsTwo(const GADict& dict, const GName& key) {
    if (!dict.IsValid()) return false;
    const GAObject value = dict.Get(key);
    return value.GetType() == kGANumberType && GANumber(value).GetValue() == 2.0;
}

}  // namespace

GOShadingResource::~GOShadingResource() = default;

const GOObjectKindSet& GOShadingResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kShadingResource);
    return kinds;
}

GOObject* GOShadingResource::Clone(GOCloneStrategy* strategy) {
    GAObject object = GetObject();
    const bool own = MapObject(object, strategy, false);
    return EnterCopy(new GOShadingResource(object), own);
}

void GOShadingResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

GOPatternColorSpace::~GOPatternColorSpace() = default;

const GOObjectKindSet& GOPatternColorSpace::GetKindSet() const {
    static const GOObjectKindSet base =
        GOColorSpaceResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kPatternColorSpace);
    static const GOObjectKindSet shading = base | GOObjectKindSet(GOObjectKind::kShadingColorSpace);
    static const GOObjectKindSet colored = base | GOObjectKindSet(GOObjectKind::kTilingColorSpace) |
                                           GOObjectKindSet(GOObjectKind::kColoredTilingColorSpace);
    static const GOObjectKindSet uncolored = base | GOObjectKindSet(GOObjectKind::kTilingColorSpace) |
                                             GOObjectKindSet(GOObjectKind::kUncoloredTilingColorSpace);
    switch (GetFamily()) {
        case kShadingPattern:
            return shading;
        case kUncoloredTilingPattern:
            return uncolored;
        default:
            return colored;
    }
}

int32_t GOPatternColorSpace::GetFamily() const {
    try {
        const GADict dict = GetPatternDict();
        if (IsTwo(dict, kPatternType)) return kShadingPattern;
        return IsTwo(dict, kPaintType) ? kUncoloredTilingPattern : kColoredTilingPattern;
    } catch (const GAException&) {
        return kColoredTilingPattern;
    }
}

GOObject* GOPatternColorSpace::Clone(GOCloneStrategy* strategy) {
    GAObject object = GetObject();
    const bool own = MapObject(object, strategy, false);
    return EnterCopy(new GOPatternColorSpace(object), own);
}

GADict GOPatternColorSpace::GetPatternDict() const { return DictOf(GetObject()); }

GADict GOPatternColorSpace::GetExtGStateDict() const {
    try {
        const GADict dict = GetPatternDict();
        if (!dict.IsValid()) return GADict();
        const GAObject value = dict.Get(kExtGState);
        return value.GetType() == kGADictType ? GADict(value) : GADict();
    } catch (const GAException&) {
        return GADict();
    }
}
