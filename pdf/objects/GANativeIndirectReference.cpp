#include "pdf/objects/GANativeIndirectReference.h"

#include "base/core/GArray.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GATraversalStep.h"

namespace {

// The key word of an indirect object: number and no state bits.
GAObjectID TargetKey(const GAObjectID& target) {
    GAObjectID id;
    id.key = target.GetNumber();
    id.generation = target.generation;
    return id;
}

}  // namespace

GANativeIndirectReference::GANativeIndirectReference(const GAObjectID& target)
    : GAObjectNativeImp(TargetKey(target)) {}

GRef<GAObjectImp> GANativeIndirectReference::Clone(GACloneStrategy&, const GADoc&) {
    auto* copy = new GANativeIndirectReference(GetTarget());
    copy->SetLink(GetLink());
    return GRef<GAObjectImp>(copy);
}

GRef<GAObjectImp> GANativeIndirectReference::ConvertStorage(GAObjectStorage, const GADoc&, GAConversionMap&) {
    return GRef<GAObjectImp>(this);
}

bool GANativeIndirectReference::IsAttached() const {
    return !GetNativeDocument() || GAObjectNativeImp::IsAttached();
}

GADoc GANativeIndirectReference::GetDoc() const {
    if (!GetNativeDocument()) return GADoc();
    return GAObjectNativeImp::GetDoc();
}

bool GANativeIndirectReference::IsEquivalent(const GAObject& other, GAEquivalenceStrategy&) {
    const GAObjectImp* imp = other.GetImp();
    return imp && imp->GetType() == kGAReferenceType &&
           static_cast<const GANativeIndirectReference*>(imp)->GetTarget() == GetTarget();
}

uint32_t GANativeIndirectReference::Hash(GAObjectHasher& hasher) {
    if (!GetNativeDocument()) return GetTarget().Hash();
    GAObjectImp* target = GetNativeFactory().Load(GetTarget());
    return hasher.Hash(GAObject(target));
}

void GANativeIndirectReference::AppendTraversalSteps(GArray<GATraversalStep>&) {}

void GANativeIndirectReference::AccumulateHash(GAHashContext& context) {
    context.pending.Append(GetTarget());
}

int64_t GANativeIndirectReference::WriteValue(GOutStream& out, const GANativeRenumbering* renumbering,
                                              const GANativeCipher*) {
    GAObjectID id = GetTarget();
    if (renumbering) {
        if (const GAObjectID* to = renumbering->Find(id)) id = *to;
    }
    using namespace GANativeTokens;
    int64_t n = Write(out, kSpace);
    n += WriteInteger(out, id.GetNumber());
    n += Write(out, kSpace);
    n += WriteInteger(out, id.generation);
    n += Write(out, kR);
    return n;
}

GRef<GAObjectImp> GANativeIndirectReference::Renumbered(const GANativeRenumbering& numbers) const {
    const GAObjectID* to = numbers.Find(GetTarget());
    if (!to) return GRef<GAObjectImp>(GetSharedNull());
    GRef<GANativeIndirectReference> moved(new GANativeIndirectReference(*to));
    moved->SetLink(GetLink());
    return GRef<GAObjectImp>(moved.Get());
}
