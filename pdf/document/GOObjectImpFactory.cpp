#include "pdf/document/GOObjectImpFactory.h"

#include <memory>
#include <mutex>
#include <utility>

#include "base/core/GArray.h"
#include "pdf/document/GONativeDocumentImp.h"
#include "pdf/document/GOPageImp.h"
#include "pdf/interactive/GOOCProperties.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAStream.h"

namespace {

const GName kMetadata("Metadata");
const GName kType("Type");
const GName kSubtype("Subtype");

std::mutex slotLock;

// Never destroyed: the engine's stop empties it, and nothing runs it down
// at process exit.
GMaybeOwned<GOObjectImpFactory>& Slot() {
    static auto* slot = new GMaybeOwned<GOObjectImpFactory>();
    return *slot;
}

class GONativeXMPMetadataImp : public GOXMPMetadataImp {
public:
    void WriteDocumentXMP(GADoc& doc, const GBuffer& packet) override {
        GADict dict(doc, kGADirect);
        dict.Put(kType, GAName(doc, GBuffer("Metadata"), kGADirect));
        dict.Put(kSubtype, GAName(doc, GBuffer("XML"), kGADirect));
        const GArray<GAFilter> none;
        GAStream stream(doc, dict, packet, none, false);
        GADict root = doc.GetRoot();
        root.Put(kMetadata, stream);
    }

    bool ReadDocumentXMP(const GADoc& doc, GBuffer& packet) override {
        const GAObject value = doc.GetRoot().Get(kMetadata);
        if (value.GetType() != kGAStreamType) {
            packet = GBuffer();
            return false;
        }
        GAStream(value).GetData(packet);
        return true;
    }
};

class GONativeOCPropertiesImp : public GOOCPropertiesImp {
public:
    using GOOCPropertiesImp::GOOCPropertiesImp;
};

class GONativeDigitalSignatureSupportImp : public GODigitalSignatureSupportImp {};

}  // namespace

GODocumentImp::~GODocumentImp() = default;
GOXMPMetadataImp::~GOXMPMetadataImp() = default;
GODigitalSignatureSupportImp::~GODigitalSignatureSupportImp() = default;
GOObjectImpFactory::~GOObjectImpFactory() = default;

GOObjectImpFactory* GOObjectImpFactory::GetInstance() {
    std::lock_guard<std::mutex> hold(slotLock);
    GMaybeOwned<GOObjectImpFactory>& slot = Slot();
    if (!slot) slot = GMaybeOwned<GOObjectImpFactory>(std::make_unique<GONativeObjectImpFactory>());
    return slot.Get();
}

void GOObjectImpFactory::SetInstance(GMaybeOwned<GOObjectImpFactory> factory) {
    GMaybeOwned<GOObjectImpFactory> drop;
    {
        std::lock_guard<std::mutex> hold(slotLock);
        GMaybeOwned<GOObjectImpFactory>& slot = Slot();
        if (slot.Get() == factory.Get()) slot.Disown();
        drop = std::exchange(slot, std::move(factory));
    }
}

bool GOObjectImpFactory::HasInstance() {
    std::lock_guard<std::mutex> hold(slotLock);
    return static_cast<bool>(Slot());
}

GONativeObjectImpFactory::GONativeObjectImpFactory()
    : support(std::make_unique<GONativeDigitalSignatureSupportImp>()) {}

GONativeObjectImpFactory::~GONativeObjectImpFactory() = default;

std::unique_ptr<GOPageImp> GONativeObjectImpFactory::CreatePageImp(GOPage* page) {
    return std::make_unique<GONativePageImp>(page);
}

std::unique_ptr<GODocumentImp> GONativeObjectImpFactory::CreateDocumentImp(GODocument* document) {
    return std::make_unique<GONativeDocumentImp>(document);
}

std::unique_ptr<GOXMPMetadataImp> GONativeObjectImpFactory::CreateXMPMetadataImp(GOXMPMetadata*) {
    return std::make_unique<GONativeXMPMetadataImp>();
}

std::unique_ptr<GOOCPropertiesImp> GONativeObjectImpFactory::CreateOCPropertiesImp(
    GOOCProperties* properties) {
    return std::make_unique<GONativeOCPropertiesImp>(properties);
}

GODigitalSignatureSupportImp* GONativeObjectImpFactory::GetDigitalSignatureSupport() { return support.get(); }
