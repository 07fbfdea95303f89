#include "pdf/document/GANativeObjectFactory.h"

#include "base/core/GArray.h"
#include "pdf/document/GADocNativeImp.h"
#include "pdf/file/GAObjectLoader.h"
#include "pdf/file/GAOpenEncryption.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/file/GAXRef.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANativeIndirectReference.h"
#include "pdf/objects/GANull.h"

GANativeObjectFactory::GANativeObjectFactory(GADocNativeImp* doc, GAXRef& xref,
                                             GANativeRecoveryScanner* recovery, bool canWrite,
                                             const GBuffer& filePassword)
    : GAObjectFactory(doc),
      table(&xref),
      owner(doc),
      scanner(recovery),
      password(filePassword),
      writable(canWrite) {
    OpenSecurity();
}

GANativeObjectFactory::~GANativeObjectFactory() {
    // The loader refers to the handler.
    plainLoader.reset();
}

void GANativeObjectFactory::OpenSecurity() {
    plainLoader.reset();
    security.reset();
    plainLoader = std::make_unique<GAObjectLoader>(table->GetOriginal(), scanner);
    trailer = table->GetTrailer();
    if (trailer.IsValid()) security = GAOpenEncryption(trailer, *plainLoader, password);
}

void GANativeObjectFactory::SetPassword(const GBuffer& value) {
    password = value;
    OpenSecurity();
}

void GANativeObjectFactory::CheckWritable() const {
    if (!writable) throw GAExLowLevelNative(GAExceptionCode::kReadOnlyCreate);
}

GAArrayImp* GANativeObjectFactory::CreateArray(GAObjectStorage) { return CreateInlineArray(); }

GAArrayIteratorImp* GANativeObjectFactory::NewArrayIterator(GAArrayImp* array, bool backward) {
    return NewInlineArrayIterator(array, backward);
}

GABoolImp* GANativeObjectFactory::CreateBool(bool value, GAObjectStorage) { return CreateInlineBool(value); }

GADictImp* GANativeObjectFactory::CreateDict(GAObjectStorage) { return CreateInlineDict(); }

GADictIteratorImp* GANativeObjectFactory::NewDictIterator(GADictImp* dict) {
    return NewInlineDictIterator(dict);
}

GANameImp* GANativeObjectFactory::CreateName(const GBuffer& bytes, GAObjectStorage) {
    return CreateInlineName(bytes);
}

GANullImp* GANativeObjectFactory::GetNull() { return GAGetSharedNull(); }

GANumberImp* GANativeObjectFactory::CreateNumber(GAObjectStorage, double value) {
    return CreateInlineNumber(value);
}

GAStringImp* GANativeObjectFactory::CreateString(const GBuffer& bytes, GAObjectStorage) {
    return CreateInlineString(bytes);
}

GAObject GANativeObjectFactory::FindEquivalentObject(const GAObject&) { return GAObject(); }

int64_t GANativeObjectFactory::GetByteOffset(int32_t number, int32_t generation) {
    const GAObjectID id(static_cast<uint32_t>(number) & 0x1FFFFFFF, static_cast<uint16_t>(generation));
    if (!table->IsInUse(id) || table->IsCompressed(id))
        throw GAExLowLevelNative(GAExceptionCode::kNoOffsetForNew);
    return table->GetOffset(id);
}

void GANativeObjectFactory::Close() { OpenSecurity(); }

GAObject GANativeObjectFactory::GetIndirectObject(int32_t number, int32_t generation) {
    const GAObjectID id(static_cast<uint32_t>(number) & 0x1FFFFFFF, static_cast<uint16_t>(generation));
    GAObject object = plainLoader->Load(id);
    if (!object.IsValid()) return GANull();
    const int64_t data = plainLoader->GetStreamDataOffset(id);
    if (data >= 0) streamData.Set(id, data);
    return object;
}

void GANativeObjectFactory::GetRevisionXRefs(GArray<GAXRef*>& out) { out.SetSize(0); }

GAObject GANativeObjectFactory::Resolve(const GAObject& object) {
    GAObject current = object;
    // A chain of references to references ends after a bounded number of steps.
    for (int32_t step = 0; step < 32 && current.IsValid() && current.GetType() == kGAReferenceType; ++step) {
        const auto* ref = static_cast<const GANativeIndirectReference*>(current.GetImp());
        const GAObjectID& id = ref->GetTarget();
        current = GetIndirectObject(static_cast<int32_t>(id.GetNumber()), id.generation);
    }
    if (current.IsValid() && current.GetType() == kGAReferenceType) return GANull();
    return current;
}

GAObjectImp* GANativeObjectFactory::Load(const GAObjectID& id) {
    GAObject object = GetIndirectObject(static_cast<int32_t>(id.GetNumber()), id.generation);
    GRef<GAObjectImp> keep(object.GetImp());
    loaded.Set(GAObjectID(id.GetNumber(), id.generation), keep);
    return keep.Get();
}

bool GANativeObjectFactory::IsRegistered(const GAObjectID& id) const {
    return id.GetNumber() == 0 || loaded.Find(GAObjectID(id.GetNumber(), id.generation));
}

void GANativeObjectFactory::AddContainerRef(const GAObjectID&) {}
void GANativeObjectFactory::DropContainerRef(const GAObjectID&) {}
int32_t GANativeObjectFactory::GetCreationState(const GAObjectImp*) const { return -1; }
bool GANativeObjectFactory::IsCompressed(const GAObjectID& id) const { return table->IsCompressed(id); }
bool GANativeObjectFactory::IsInXRefStream(const GAObjectID& id) const { return table->IsInXRefStream(id); }
void GANativeObjectFactory::SetCompressed(const GAObjectID& id, bool value) { compression.Set(id, value); }

int64_t GANativeObjectFactory::GetObjectByteOffset(const GAObjectID& id) {
    return GetByteOffset(static_cast<int32_t>(id.GetNumber()), id.generation);
}

bool GANativeObjectFactory::NeedsDecryption(const GAObjectImp*, const GAObjectID& id) {
    if (id == encryptId) return false;
    GArray<GAObjectID> ids;
    table->GetXRefStreamIds(ids);
    for (const GAObjectID& x : ids)
        if (x == id) return false;
    return true;
}

void GANativeObjectFactory::Receive(int32_t, const GEmptyMessage&) {}
