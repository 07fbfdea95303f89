#include "pdf/resources/GOFormResource.h"

#include "base/core/GName.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/processing/GOVisitor.h"

namespace {

const GName kMatrix("Matrix");
const GName kBBox("BBox");
const GName kGroup("Group");

// The array under key when it has count elements.
bool ArrayOf(const GADict& dict, const GName& key, int32_t count, GAArray& out) {
    const GAObject value = dict.Get(key);
    if (!value.IsValid() || value.GetType() != kGAArrayType) return false;
    out = GAArray(value);
    return out.GetCount() == count;
}

}  // namespace

GOFormResource::~GOFormResource() = default;

const GOObjectKindSet& GOFormResource::GetKindSet() const {
    static const GOObjectKindSet kinds = GOResource::GetKindSet() |
                                         GOObjectKindSet(GOObjectKind::kXObjectResource) |
                                         GOObjectKindSet(GOObjectKind::kFormResource);
    return kinds;
}

GOObject* GOFormResource::Clone(GOCloneStrategy* strategy) {
    GAObject stream = GetObject();
    const bool own = MapObject(stream, strategy, false);
    return EnterCopy(new GOFormResource(GAStream(stream)), own);
}

GMatrix GOFormResource::GetMatrix() const {
    GMatrix matrix;
    GAArray array;
    if (!ArrayOf(GetStream().GetDict(), kMatrix, 6, array)) return matrix;
    try {
        GAGetMatrix(array, matrix);
    } catch (const GAException&) {
        return GMatrix();
    }
    return matrix;
}

bool GOFormResource::GetBBox(GRect& box) const {
    GAArray array;
    if (!ArrayOf(GetStream().GetDict(), kBBox, 4, array)) return false;
    try {
        GAGetRectangle(array, box);
    } catch (const GAException&) {
        return false;
    }
    return true;
}

GADict GOFormResource::GetGroupAttributes() const {
    const GAObject group = GetStream().GetDict().Get(kGroup);
    if (!group.IsValid() || group.GetType() != kGADictType) return GADict();
    return GADict(group);
}

void GOFormResource::SetGroupAttributes(const GADict& group) {
    GADict dict = GetStream().GetDict();
    if (group.IsValid())
        dict.Put(kGroup, group);
    else
        dict.Remove(kGroup);
}

void GOFormResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}
