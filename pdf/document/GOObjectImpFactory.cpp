#include "pdf/document/GOObjectImpFactory.h"

#include <mutex>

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
GOObjectImpFactory* instance = nullptr;
bool instanceOwned = false;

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
    if (instance == nullptr) {
        instance = new GONativeObjectImpFactory;
        instanceOwned = true;
    }
    return instance;
}

void GOObjectImpFactory::SetInstance(GOObjectImpFactory* factory, bool owned) {
    GOObjectImpFactory* drop = nullptr;
    {
        std::lock_guard<std::mutex> hold(slotLock);
        if (instanceOwned && instance != factory) drop = instance;
        instance = factory;
        instanceOwned = owned;
    }
    delete drop;
}

bool GOObjectImpFactory::HasInstance() {
    std::lock_guard<std::mutex> hold(slotLock);
    return instance != nullptr;
}

GONativeObjectImpFactory::GONativeObjectImpFactory() : support(new GONativeDigitalSignatureSupportImp) {}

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
