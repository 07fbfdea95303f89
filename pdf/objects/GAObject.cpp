#include "pdf/objects/GAObject.h"

#include "pdf/objects/GAConversionMap.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAObjectFactory.h"

GADoc GAObject::GetDoc() const { return object->GetDoc(); }

void GAObject::Clone(GACloneStrategy& strategy, const GADoc& target) {
    object = object->Clone(strategy, target);
}

void GAObject::SetStorage(GAObjectStorage storage, const GADoc& target) {
    const bool wantInline = storage == kGAInline;
    if (object->IsInline() == wantInline) return;
    GAConversionMap converted;
    object = object->ConvertStorage(storage, target, converted);
}

void GAObject::CloneShared(GACloneStrategy& strategy, const GADoc& target) {
    const bool indirect = object->IsIndirect();
    if (indirect) {
        GAObject found = target.GetObjectFactory().FindEquivalentObject(*this);
        if (found.IsValid()) {
            object = found.object;
            return;
        }
    }
    object = object->Clone(strategy, target);
    if (indirect) ShareEquivalent();
}

void GAObject::ShareEquivalent() {
    const int32_t shareable = kGAStreamType | kGAArrayType | kGADictType | kGAStringType;
    if (!object->IsIndirect() && (object->GetType() & shareable) == 0) return;
    GAObject found = GetDoc().GetObjectFactory().FindEquivalentObject(*this);
    if (found.IsValid()) object = found.object;
}

void GAObject::Refresh() {
    const int32_t number = object->GetObjectNumber() & 0x1FFFFFFF;
    const int32_t generation = object->GetGenerationNumber() & 0xFFFF;
    GAObject fresh = GetDoc().GetObjectFactory().GetIndirectObject(number, generation);
    object = fresh.object;
}

void GAObject::ThrowWrongType() { throw GAExWrongObjectType(); }
