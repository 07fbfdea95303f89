#include "pdf/resources/GOObjectFactory.h"

#include "pdf/document/GOOutputIntent.h"
#include "pdf/document/GOXMPMetadata.h"
#include "pdf/objects/GAException.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOResource.h"

namespace {

GOObjectFactory* instance = nullptr;

}  // namespace

GOObjectFactory::GOObjectFactory() = default;

GOObjectFactory::~GOObjectFactory() = default;

void GOObjectFactory::ReleaseDocument(const GADoc& doc) {
    RemoveXMPMetadata(doc);
    std::shared_ptr<void> drop;
    std::unordered_map<GAObjectKey, GRef<GOPropertiesResource>, KeyHash> dropProperties;
    std::unordered_map<GAObjectKey, GRef<GOColorSpaceResource>, KeyHash> dropSpaces;
    std::lock_guard<std::mutex> hold(lock);
    auto spaces = colorSpaces.find(doc.GetDocImp());
    if (spaces != colorSpaces.end()) {
        dropSpaces.swap(spaces->second);
        colorSpaces.erase(spaces);
    }
    auto listed = properties.find(doc.GetDocImp());
    if (listed != properties.end()) {
        dropProperties.swap(listed->second);
        properties.erase(listed);
    }
    auto found = forms.find(doc.GetDocImp());
    if (found == forms.end()) return;
    drop = std::move(found->second);
    forms.erase(found);
}

void* GOObjectFactory::KeepForm(const GADoc& doc, std::shared_ptr<void> (*make)(const GADoc&)) {
    std::lock_guard<std::mutex> hold(lock);
    std::shared_ptr<void>& form = forms[doc.GetDocImp()];
    if (!form) form = make(doc);
    return form.get();
}

GOXMPMetadata* GOObjectFactory::GetXMPMetadata(const GADoc& doc, bool create, bool load) {
    {
        std::lock_guard<std::mutex> hold(lock);
        auto found = xmp.find(doc.GetDocImp());
        if (found != xmp.end()) return found->second.second.get();
    }
    if (!load && !create) return nullptr;
    // Read outside the lock; the stream may be large.
    std::unique_ptr<GOXMPMetadata> made = std::make_unique<GOXMPMetadata>();
    if (!load || !made->ReadFromDocument(doc)) {
        if (!create) return nullptr;
        made = std::make_unique<GOXMPMetadata>();
    }
    std::unique_ptr<GOXMPMetadata> spare;
    std::lock_guard<std::mutex> hold(lock);
    auto& slot = xmp[doc.GetDocImp()];
    if (slot.second) {
        spare = std::move(made);
    } else {
        slot.first = doc;
        slot.second = std::move(made);
    }
    return slot.second.get();
}

void GOObjectFactory::RemoveXMPMetadata(const GADoc& doc) {
    std::pair<GADoc, std::unique_ptr<GOXMPMetadata>> drop;
    {
        std::lock_guard<std::mutex> hold(lock);
        auto found = xmp.find(doc.GetDocImp());
        if (found == xmp.end()) return;
        drop = std::move(found->second);
        xmp.erase(found);
    }
    // Its observers are detached as it goes, outside the lock.
    drop.second.reset();
}

GRef<GOPropertiesResource> GOObjectFactory::GetPropertiesResource(const GADict& dict) {
    const GAObjectKey key(dict);
    std::lock_guard<std::mutex> hold(lock);
    GRef<GOPropertiesResource>& slot = properties[dict.GetDoc().GetDocImp()][key];
    if (!slot) slot = GMakeRef<GOPropertiesResource>(dict);
    return slot;
}

std::unique_ptr<GOOutputIntent> GOObjectFactory::CreateOutputIntent(const GAObject& dict) {
    try {
        return std::make_unique<GOOutputIntent>(GADict(dict));
    } catch (const GAException&) {
        return nullptr;
    }
}

GRef<GOColorSpaceResource> GOObjectFactory::GetColorSpace(const GAObject& object) {
    const GADoc doc = object.GetDoc();
    if (!doc.GetDocImp()) return GMakeRef<GOColorSpaceResource>(object);
    const GAObjectKey key(object);
    std::lock_guard<std::mutex> hold(lock);
    GRef<GOColorSpaceResource>& slot = colorSpaces[doc.GetDocImp()][key];
    if (!slot) slot = GMakeRef<GOColorSpaceResource>(object);
    return slot;
}

GOObjectFactory* GOObjectFactory::GetInstance() { return instance; }

void GOObjectFactory::SetInstance(GOObjectFactory* factory) {
    if (factory == instance) return;
    delete instance;
    instance = factory;
}
