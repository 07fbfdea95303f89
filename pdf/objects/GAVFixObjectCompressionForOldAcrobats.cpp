#include "pdf/objects/GAVFixObjectCompressionForOldAcrobats.h"

#include "base/core/GBuffer.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GAStream.h"

namespace {

const GName kType("Type");
const GName kNums("Nums");
const GName kLength("Length");
const GName kRoot("Root");
const GName kInfo("Info");

}  // namespace

GAVFixObjectCompressionForOldAcrobats::GAVFixObjectCompressionForOldAcrobats(int32_t m, bool c, int32_t s)
    : mode(m), compress(c), scope(s) {}

GAVFixObjectCompressionForOldAcrobats::~GAVFixObjectCompressionForOldAcrobats() = default;

bool GAVFixObjectCompressionForOldAcrobats::IsIndirect(const GAObject& object) { return object.IsIndirect(); }

bool GAVFixObjectCompressionForOldAcrobats::IsCompressed(const GAObject& object) {
    return object.GetImp()->IsCompressed();
}

void GAVFixObjectCompressionForOldAcrobats::SetCompressed(const GAObject& object, bool compressed) {
    object.GetImp()->SetCompressed(compressed);
}

GAObjectType GAVFixObjectCompressionForOldAcrobats::GetKind(const GAObject& object) {
    return object.GetType();
}

GAObject GAVFixObjectCompressionForOldAcrobats::GetEntry(const GAObject& object, const GName& key) {
    GADict dict = object.GetType() == kGAStreamType ? GAStream(object).GetDict() : GADict(object);
    return dict.Has(key) ? dict.Get(key) : GAObject();
}

void GAVFixObjectCompressionForOldAcrobats::BeginDict(const GADict& dict) {
    keys.Append(GName());
    VisitObject(dict);
}

void GAVFixObjectCompressionForOldAcrobats::VisitKey(const GName& key) {
    if (keys.GetCount() > 0) keys[keys.GetCount() - 1] = key;
}

void GAVFixObjectCompressionForOldAcrobats::EndDict(const GADict&) {
    if (keys.GetCount() > 0) keys.SetSize(keys.GetCount() - 1);
}

bool GAVFixObjectCompressionForOldAcrobats::IsProtected(const GAObject& dict) {
    if (GetEntry(dict, kNums).IsValid()) return true;
    const GAObject type = GetEntry(dict, kType);
    if (!type.IsValid() || type.GetType() != kGANameType) return false;
    const GBuffer bytes = GAName(type).GetBytes();
    return bytes == GBuffer("Catalog") || bytes == GBuffer("Pages") || bytes == GBuffer("Page");
}

void GAVFixObjectCompressionForOldAcrobats::VisitObject(const GAObject& object) {
    // The root of the walk (the trailer) lies outside every scope.
    if (keys.GetCount() == 0 || !object.IsValid()) return;
    const GName& outer = keys[0];
    const bool inScope = (scope == 0 && outer == kInfo) || (scope == 1 && outer == kRoot) ||
                         (scope == 2 && (outer == kInfo || outer == kRoot));
    if (!inScope || !IsIndirect(object)) return;
    const GAObjectType kind = GetKind(object);
    // Clearing reaches a stream's indirect Length whatever the stream's own
    // state (a stream is never packed itself).
    if (!compress && kind == kGAStreamType && (mode == 1 || mode == 2)) {
        const GAObject length = GetEntry(object, kLength);
        if (length.IsValid() && IsIndirect(length)) SetCompressed(length, false);
    }
    const bool current = kind == kGANullType ? false : IsCompressed(object);
    if (current == compress) return;
    switch (mode) {
        case 0:
            SetCompressed(object, compress);
            return;
        case 1:
            if (kind == kGADictType && IsProtected(object)) SetCompressed(object, compress);
            return;
        case 2:
            if (kind != kGADictType || !IsProtected(object)) SetCompressed(object, compress);
            return;
        default:
            return;
    }
}
