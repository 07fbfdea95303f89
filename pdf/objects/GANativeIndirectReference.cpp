#include "pdf/objects/GANativeIndirectReference.h"

#include "base/core/GArray.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GATraversalStep.h"

GRef<GAObjectImp> GANativeIndirectReference::Clone(GACloneStrategy&, const GADoc&) {
    return GRef<GAObjectImp>(new GANativeIndirectReference(id));
}

GRef<GAObjectImp> GANativeIndirectReference::ConvertStorage(GAObjectStorage, const GADoc&, GAConversionMap&) {
    return GRef<GAObjectImp>(this);
}

GADoc GANativeIndirectReference::GetDoc() const { return GADoc(); }

bool GANativeIndirectReference::IsEquivalent(const GAObject& other, GAEquivalenceStrategy&) {
    const GAObjectImp* imp = other.GetImp();
    return imp && imp->GetType() == kGAReferenceType &&
           static_cast<const GANativeIndirectReference*>(imp)->id == id;
}

uint32_t GANativeIndirectReference::Hash(GAObjectHasher&) { return id.Hash(); }

void GANativeIndirectReference::AppendTraversalSteps(GArray<GATraversalStep>&) {}
