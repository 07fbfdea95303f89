#include "pdf/objects/GAObjectFactory.h"

#include "base/core/GArray.h"
#include "base/core/GString.h"
#include "pdf/objects/GAArrayInlineImp.h"
#include "pdf/objects/GADictInlineImp.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObjectInlineImp.h"

GAObjectFactory::GAObjectFactory(GADocImp* doc) : document(doc) {}

GAObjectFactory::~GAObjectFactory() {
    created.ForEach([](GAObjectImp* const& object) { object->Release(); });
}

void GAObjectFactory::Keep(GAObjectImp* object) {
    object->AddRef();
    created.Insert(object);
}

void GAObjectFactory::SweepCreatedObjects() {
    if (creationCount++ < kSweepInterval - 1) return;
    creationCount = 0;
    // Releasing the last objects may release the document, and with it this
    // factory: hold the document until the sweep is done.
    GADoc keep(document);
    GArray<GAObjectImp*> unshared;
    created.ForEach([&](GAObjectImp* const& object) {
        if (object->GetRefCount() == 1) unshared.Append(object);
    });
    for (GAObjectImp* object : unshared) created.Remove(object);
    for (GAObjectImp* object : unshared) object->Release();
}

namespace {

GAObjectImp* DocumentObject(GADocImp* document) { return document->GetObjectImp(); }

}  // namespace

GAArrayImp* GAObjectFactory::CreateInlineArray() {
    SweepCreatedObjects();
    auto* object = new GAArrayInlineImp(DocumentObject(document));
    Keep(object);
    return object;
}

std::unique_ptr<GAArrayIteratorImp> GAObjectFactory::NewInlineArrayIterator(GAArrayImp* array,
                                                                            bool backward) {
    return std::make_unique<GAArrayIteratorInlineImp>(*static_cast<GAArrayInlineImp*>(array), backward);
}

GABoolImp* GAObjectFactory::CreateInlineBool(bool value) {
    SweepCreatedObjects();
    auto* object = new GABoolInlineImp(DocumentObject(document), value);
    Keep(object);
    return object;
}

GADictImp* GAObjectFactory::CreateInlineDict() {
    SweepCreatedObjects();
    auto* object = new GADictInlineImp(DocumentObject(document));
    Keep(object);
    return object;
}

std::unique_ptr<GADictIteratorImp> GAObjectFactory::NewInlineDictIterator(GADictImp* dict) {
    return std::make_unique<GADictIteratorInlineImp>(*static_cast<GADictInlineImp*>(dict));
}

GANameImp* GAObjectFactory::CreateInlineName(const GBuffer& bytes) {
    SweepCreatedObjects();
    auto* object = new GANameInlineImp(DocumentObject(document), bytes);
    Keep(object);
    return object;
}

GANumberImp* GAObjectFactory::CreateInlineNumber(double value) {
    SweepCreatedObjects();
    auto* object = new GANumberInlineImp(DocumentObject(document), value);
    Keep(object);
    return object;
}

GAStringImp* GAObjectFactory::CreateInlineString(const GBuffer& bytes) {
    SweepCreatedObjects();
    auto* object = new GAStringInlineImp(DocumentObject(document), bytes);
    Keep(object);
    return object;
}

GAStringImp* GAObjectFactory::CreateTextString(const GString& text, GAObjectStorage storage) {
    int32_t mode = document->GetSettings().GetTextEncoding();
    if (mode == 2) {
        int32_t major = 1;
        int32_t minor = 0;
        document->GetVersion(major, minor);
        mode = major == 1 ? 0 : 1;
    }
    GBuffer bytes;
    GAEncodeTextString(text, mode == 1 ? 1 : 0, bytes);
    return CreateString(bytes, storage);
}
