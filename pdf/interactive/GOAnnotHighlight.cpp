#include "pdf/interactive/GOAnnotHighlight.h"

#include "base/core/GName.h"
#include "pdf/interactive/GOAnnotation.h"
#include "pdf/objects/GAName.h"

namespace {

const GName kH("H");

}  // namespace

namespace GOAnnotHighlight {

bool Get(const GOAnnotation& annotation, GBuffer& mode) {
    mode = GBuffer("I");
    const GAObject value = annotation.GetDict().Get(kH);
    if (value.GetType() == kGANullType) return false;
    mode = GAName(value).GetBytes();
    return true;
}

void Set(GOAnnotation& annotation, const GBuffer& mode) {
    GOAnnotChangeScope scope(annotation, kH);
    GADict dict = annotation.GetDict();
    dict.Put(kH, GAName(dict.GetDoc(), mode, kGADirect));
}

}  // namespace GOAnnotHighlight
