/*
 * Gives an object's map identity: document, number and generation when indirect, its
 * implementation when direct; a null implementation compares equal to the empty key.
 */
#include "pdf/objects/GAObjectKey.h"

#include "pdf/objects/GADoc.h"

GAObjectKey::GAObjectKey(const GAObject& o) {
    GAObjectImp* imp = o.GetImp();
    if (imp && imp->IsIndirect()) {
        doc = imp->GetDoc().GetDocImp();
        number = static_cast<uint32_t>(imp->GetObjectNumber()) & kNumberMask;
        generation = static_cast<uint16_t>(imp->GetGenerationNumber());
    } else {
        object = imp;
        number = kDirectBit;
    }
}
