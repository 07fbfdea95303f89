#include "pdf/document/GANativeObjectFactory.h"

#include "base/core/GArray.h"
#include "pdf/file/GAObjectLoader.h"
#include "pdf/file/GAOpenEncryption.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANativeIndirectReference.h"
#include "pdf/objects/GANull.h"

GANativeObjectFactory::GANativeObjectFactory(GADocImp* doc, GAXRefOriginal& table,
                                             GANativeRecoveryScanner* recovery, bool canWrite,
                                             const GBuffer& filePassword)
    : GAObjectFactory(doc), xref(table), scanner(recovery), password(filePassword), writable(canWrite) {
    NewLoader();
}

GANativeObjectFactory::~GANativeObjectFactory() {
    // The loader refers to the handler.
    loader.reset();
}

void GANativeObjectFactory::NewLoader() {
    loader.reset();
    security.reset();
    loader = std::make_unique<GAObjectLoader>(xref, scanner);
    const GADict& trailer = xref.GetTrailer();
    if (trailer.IsValid()) security = GAOpenEncryption(trailer, *loader, password);
}

void GANativeObjectFactory::SetPassword(const GBuffer& value) {
    password = value;
    NewLoader();
}

GInStream* GANativeObjectFactory::OpenStream(const GAObjectID& id) {
    loader->Load(id);
    return loader->OpenStream(id, true);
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

GAStreamImp* GANativeObjectFactory::CreateStream(const GAObject&, GInStream&, bool, const GArray<GAFilter>&) {
    CheckWritable();
    throw GAExLowLevelNative(GAExceptionCode::kReadOnlyCreate);
}

GAStreamImp* GANativeObjectFactory::CreateExternalStream(const GAObject&, const GPathName&,
                                                         const GArray<GAFilter>&) {
    throw GAExLowLevelNative(GAExceptionCode::kExternalFileOpen);
}

GAObject GANativeObjectFactory::FindEquivalentObject(const GAObject&) { return GAObject(); }

int64_t GANativeObjectFactory::GetByteOffset(int32_t number, int32_t generation) {
    const GAObjectID id(static_cast<uint32_t>(number) & 0x1FFFFFFF, static_cast<uint16_t>(generation));
    if (!xref.IsInUse(id) || xref.IsCompressed(id))
        throw GAExLowLevelNative(GAExceptionCode::kNoOffsetForNew);
    return xref.GetOffset(id);
}

void GANativeObjectFactory::Close() { NewLoader(); }

GAObject GANativeObjectFactory::GetIndirectObject(int32_t number, int32_t generation) {
    const GAObjectID id(static_cast<uint32_t>(number) & 0x1FFFFFFF, static_cast<uint16_t>(generation));
    GAObject object = loader->Load(id);
    if (!object.IsValid()) return GANull();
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

int64_t GANativeObjectFactory::GetStreamDataOffset(const GAObjectID& id) const {
    return loader->GetStreamDataOffset(id);
}

int32_t GANativeObjectFactory::GetLoadedCount() const { return loader->GetLoadedCount(); }
