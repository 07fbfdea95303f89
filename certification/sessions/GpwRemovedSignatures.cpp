#include "certification/sessions/GpwRemovedSignatures.h"

#include "base/core/GBuffer.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAStream.h"

namespace {

const GName kStampChanges("StampChanges");
const GName kType("Type");
const GName kSigRef("SigRef");
const char kRemovedDigSig[] = "RemovedDigSig";

bool IsKind(const GAObject& object, GAObjectType type) {
    return object.IsValid() && object.GetType() == type;
}

}  // namespace

void GpwRemovedSignatures::Receive(int32_t id, const GADoc& from, const GADict& field,
                                   const GAObject& signature) {
    if (id != kRemovedField && id != kRemovedSignature) return;
    if (!from.IsValid() || !doc.IsValid() || from.GetDocImp() != doc.GetDocImp()) return;
    GAObject candidate = signature;
    if (field.IsValid()) candidate = field.Get(GName("V"));
    if (IsKind(candidate, kGADictType)) removed.push_back(GADict(candidate));
}

void GpwRemovedSignatures::Write(GADict streamDict) {
    if (removed.empty()) return;
    const GADoc target = streamDict.GetDoc();
    GAObject existing = streamDict.Get(kStampChanges);
    GAArray changes;
    if (IsKind(existing, kGAArrayType)) {
        changes = GAArray(existing);
    } else {
        changes = GAArray(target, kGAIndirect);
        streamDict.Put(kStampChanges, changes);
    }
    const GBuffer type(kRemovedDigSig);
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        GADict record(target, kGADirect);
        record.Put(kType, GAName(target, type, kGADirect));
        record.Put(kSigRef, *it);
        changes.Append(record);
    }
    removed.clear();
}

void GpwRemovedSignatures::Read(const GAObject& sessionStream) {
    if (!IsKind(sessionStream, kGAStreamType)) return;
    const GADict dict = GAStream(sessionStream).GetDict();
    const GAObject value = dict.Get(kStampChanges);
    if (!IsKind(value, kGAArrayType)) return;
    const GAArray changes(value);
    const GBuffer type(kRemovedDigSig);
    for (int32_t i = changes.GetCount() - 1; i >= 0; --i) {
        const GAObject entry = changes.Get(i);
        if (!IsKind(entry, kGADictType)) continue;
        const GADict record(entry);
        const GAObject kind = record.Get(kType);
        if (!IsKind(kind, kGANameType) || GAName(kind).GetBytes() != type) continue;
        const GAObject ref = record.Get(kSigRef);
        if (IsKind(ref, kGADictType)) removed.push_back(GADict(ref));
    }
}
