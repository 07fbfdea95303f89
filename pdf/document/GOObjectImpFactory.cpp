/*
 * Supplies the objects that do the storage-dependent work behind documents, pages, metadata,
 * optional content and signature fields. A process-wide slot holds the factory: GetInstance makes
 * the native one when the slot is empty, SetInstance replaces or empties it, and slotLock guards
 * each access. The native factory's own makers return a new object per call, while its signature
 * support is a single object it owns. HasSignatures stands apart from the factory and searches the
 * catalog and the page tree directly.
 */
#include "pdf/document/GOObjectImpFactory.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "base/core/GArray.h"
#include "pdf/document/GOBookmarkImp.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GONativeDigitalSignatureSupportImp.h"
#include "pdf/document/GONativeDocumentImp.h"
#include "pdf/document/GONativeOCImps.h"
#include "pdf/document/GOPageImp.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/document/GOXMPMetadata.h"
#include "pdf/interactive/GOInteractiveFormField.h"
#include "pdf/interactive/GOOCProperties.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAStream.h"

GOBookmarkImp::~GOBookmarkImp() = default;

namespace {

const GName kMetadata("Metadata");
const GName kType("Type");
const GName kSubtype("Subtype");
const GName kPerms("Perms");
const GName kAnnots("Annots");
const GName kFT("FT");

// Covers the slot only, not the factory in it: callers use the pointer from GetInstance after the
// lock is released, so an owned factory must not be replaced while they still work with it.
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
        // Without a filter the packet is stored as plain bytes, so it can be read without decoding
        // the stream.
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

class GONativeSignatureFieldImp : public GOSignatureFieldImp {
public:
    explicit GONativeSignatureFieldImp(GOInteractiveFormField* field) : field(field) {}

    bool Verify(GOSignatureCheck* details, const GTrustStore* trust) override {
        // Filled locally because details may be null; when it is given, it receives the findings
        // of a failed check as well.
        GOSignatureCheck check;
        const GADict& dict = field->GetDict();
        const bool valid = GOVerifySignatureField(dict.GetDoc(), dict, check, trust);
        if (details) *details = check;
        return valid;
    }

private:
    GOInteractiveFormField* field;
};

bool IsNamed(const GAObject& value, const char* name) {
    return value.IsValid() && value.GetType() == kGANameType && GAName(value).GetBytes() == GBuffer(name);
}

// A widget annotation of a signature field among the page's annotations.
bool HasSignatureWidget(const GADict& page) {
    const GAObject annots = page.Get(kAnnots);
    if (!annots.IsValid() || annots.GetType() != kGAArrayType) return false;
    const GAArray list(annots);
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        // Caught per annotation, so one unreadable entry costs only itself; an exception from
        // reading Annots above leaves the function and ends the walk in HasSignatures.
        try {
            const GAObject annot = list.Get(i);
            if (annot.GetType() != kGADictType) continue;
            const GADict dict(annot);
            if (IsNamed(dict.Get(kSubtype), "Widget") && IsNamed(dict.Get(kFT), "Sig")) return true;
        } catch (const GAException&) {
            // An annotation that cannot be read signs nothing.
        }
    }
    return false;
}

}  // namespace

GODocumentImp::~GODocumentImp() = default;
GOXMPMetadataImp::~GOXMPMetadataImp() = default;
GODigitalSignatureSupportImp::~GODigitalSignatureSupportImp() = default;

bool GODigitalSignatureSupportImp::HasSignatures(GODocument& document) {
    const GADoc& doc = document.GetGADoc();
    try {
        // The catalog is asked first: a Perms dictionary with an entry answers without reading a
        // page, while an empty one decides nothing.
        const GAObject perms = doc.GetRoot().Get(kPerms);
        if (perms.IsValid() && perms.GetType() == kGADictType && GADict(perms).GetCount() > 0) return true;
        const GAObject pages = doc.GetRoot().Get(GODocumentKey::kPages);
        if (!pages.IsValid() || pages.GetType() != kGADictType) return false;
        // Every node once, however the tree's Counts read.
        std::vector<std::pair<GADict, int32_t>> open{{GADict(pages), 0}};
        GOPageTree::VisitedSet seen;
        while (!open.empty()) {
            // Copied out, because pop_back destroys the element a reference would point to.
            const auto [node, depth] = open.back();
            open.pop_back();
            // A node that is refused is skipped with its Kids, so a tree whose Kids lead back to
            // an ancestor still ends.
            if (!seen.TryEnter(node, depth)) continue;
            if (!GOPageTree::IsInnerNode(node)) {
                if (HasSignatureWidget(node)) return true;
                continue;
            }
            const GAObject kids = node.Get(GODocumentKey::kKids);
            if (!kids.IsValid() || kids.GetType() != kGAArrayType) continue;
            const GAArray list(kids);
            for (int32_t i = 0; i < list.GetCount(); ++i) {
                const GAObject kid = list.Get(i);
                if (kid.GetType() == kGADictType) open.emplace_back(GADict(kid), depth + 1);
            }
        }
    } catch (const GAException&) {
        // A tree that cannot be walked shows no signature.
    }
    return false;
}
GOObjectImpFactory::~GOObjectImpFactory() = default;

GOObjectImpFactory* GOObjectImpFactory::GetInstance() {
    // Held across the test and the making, so that two threads cannot each install a factory. The
    // native factory's constructor runs under this lock, which is not recursive, so it must not
    // call GetInstance.
    std::lock_guard<std::mutex> hold(slotLock);
    GMaybeOwned<GOObjectImpFactory>& slot = Slot();
    if (!slot) slot = GMaybeOwned<GOObjectImpFactory>(std::make_unique<GONativeObjectImpFactory>());
    return slot.Get();
}

void GOObjectImpFactory::SetInstance(GMaybeOwned<GOObjectImpFactory> factory) {
    // Declared outside the locked block, so an owned previous factory is destroyed after the lock
    // is released and its destructor may use the slot functions.
    GMaybeOwned<GOObjectImpFactory> drop;
    {
        std::lock_guard<std::mutex> hold(slotLock);
        GMaybeOwned<GOObjectImpFactory>& slot = Slot();
        // Old and new handle name the same object: the old one gives up ownership first, or drop
        // would delete the factory just installed.
        if (slot.Get() == factory.Get()) slot.Disown();
        drop = std::exchange(slot, std::move(factory));
    }
}

// Leaves an empty slot empty, so asking does not bring a factory into being as GetInstance would.
bool GOObjectImpFactory::HasInstance() {
    std::lock_guard<std::mutex> hold(slotLock);
    return static_cast<bool>(Slot());
}

// The support is made here and not on demand, so GetDigitalSignatureSupport needs no lock and
// returns the same pointer until the factory is destroyed.
GONativeObjectImpFactory::GONativeObjectImpFactory()
    : support(std::make_unique<GONativeDigitalSignatureSupportImp>()) {}

GONativeObjectImpFactory::~GONativeObjectImpFactory() = default;

std::unique_ptr<GOPageImp> GONativeObjectImpFactory::CreatePageImp(GOPage* page) {
    return std::make_unique<GONativePageImp>(page);
}

std::unique_ptr<GODocumentImp> GONativeObjectImpFactory::CreateDocumentImp(GODocument* document) {
    return std::make_unique<GONativeDocumentImp>(document);
}

// Callers must expect null; a factory with a separate bookmark implementation overrides this.
std::unique_ptr<GOBookmarkImp> GOObjectImpFactory::CreateBookmarkImp(GOBookmark*) { return nullptr; }

// The metadata argument goes unused, as the implementation keeps no state and is handed the
// document with each call.
std::unique_ptr<GOXMPMetadataImp> GONativeObjectImpFactory::CreateXMPMetadataImp(GOXMPMetadata*) {
    return std::make_unique<GONativeXMPMetadataImp>();
}

std::unique_ptr<GOOCPropertiesImp> GONativeObjectImpFactory::CreateOCPropertiesImp(
    GOOCProperties* properties) {
    return std::make_unique<GONativeOCPropertiesImp>(properties);
}

std::unique_ptr<GOOCGroupImp> GONativeObjectImpFactory::CreateOCGroupImp() {
    return std::make_unique<GONativeOCGroupImp>();
}

std::unique_ptr<GOOCConfigDictImp> GONativeObjectImpFactory::CreateOCConfigDictImp(GOOCConfigDict* config) {
    return std::make_unique<GONativeOCConfigDictImp>(config);
}

std::unique_ptr<GOSignatureFieldImp> GONativeObjectImpFactory::CreateSignatureFieldImp(
    GOInteractiveFormField* field) {
    return std::make_unique<GONativeSignatureFieldImp>(field);
}

GODigitalSignatureSupportImp* GONativeObjectImpFactory::GetDigitalSignatureSupport() { return support.get(); }
