/*
 * Makes the resource objects that stand for PDF objects and keeps them per document, so that one
 * object and kind gives the same resource each time. A getter looks in the document's Kept entry,
 * found by the document's serial, and on a miss builds the resource and stores it. One mutex
 * guards the tables, and it is not recursive, so code that runs under it must not call back into a
 * method that locks. Release is therefore arranged to happen after unlocking. Objects without a
 * document are built anew at each call. When a document is about to close, CloseWatch drops what
 * was kept for it.
 */
#include "pdf/resources/GOObjectFactory.h"

#include <initializer_list>
#include <iterator>
#include <vector>

#include "base/core/GName.h"
#include "base/core/GRefCount.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "fonts/encodings/GFParsedStreamManager.h"
#include "fonts/objects/GFFileManager.h"
#include "fonts/objects/GFFont.h"
#include "pdf/color/GOCalibratedColorSpace.h"
#include "pdf/color/GODeviceNSpace.h"
#include "pdf/color/GOFunction.h"
#include "pdf/color/GOICCSpace.h"
#include "pdf/color/GOIndexedSpace.h"
#include "pdf/color/GOPatternColorSpace.h"
#include "pdf/color/GOSeparationSpace.h"
#include "pdf/color/GOShadingResource.h"
#include "pdf/color/GOTilingPattern.h"
#include "pdf/content/GOExtGStateResource.h"
#include "pdf/content/GOHalftone.h"
#include "pdf/content/GOReleasable.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOOutputIntent.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/document/GOXMPMetadata.h"
#include "pdf/fontresources/GOFontFileManager.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/fontresources/GOMMFontResource.h"
#include "pdf/fontresources/GOStandardFontMetrics.h"
#include "pdf/fontresources/GOTrueTypeFontResource.h"
#include "pdf/fontresources/GOType0FontResource.h"
#include "pdf/fontresources/GOType1FontResource.h"
#include "pdf/fontresources/GOType3FontResource.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAScratchDoc.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOFontStreamCache.h"
#include "pdf/resources/GOFormResource.h"
#include "pdf/resources/GOImageResource.h"
#include "pdf/resources/GORecentFontList.h"
#include "pdf/resources/GOResource.h"
#include "pdf/resources/GOXObjectResource.h"

namespace {

// The factory in use, owned through this plain pointer: SetInstance deletes it when another takes
// its place.
GOObjectFactory* instance = nullptr;

const GName kType("Type");
const GName kSubtype("Subtype");
const GBuffer kExtGState("ExtGState");
const GBuffer kForm("Form");
const GBuffer kImage("Image");

// The kinds the cache keeps, most particular first.
constexpr int32_t kKeptKinds[] = {
    GOObjectKind::kExtGStateResource, GOObjectKind::kFormResource,          GOObjectKind::kImageResource,
    GOObjectKind::kXObjectResource,   GOObjectKind::kColorSpaceResource,    GOObjectKind::kPropertiesResource,
    GOObjectKind::kFontResource,      GOObjectKind::kTilingPatternResource, GOObjectKind::kShadingResource};

// The first match wins, so the order of kKeptKinds decides. An image resource that also counts as
// an XObject is filed as an image, because that kind stands earlier. A resource of none of the
// kinds is filed as a plain one.
int32_t KeptKind(const GOResource& resource) {
    const GOObjectKindSet& kinds = resource.GetKindSet();
    for (int32_t kind : kKeptKinds) {
        if (kinds.Contains(kind)) return kind;
    }
    return GOObjectKind::kResource;
}

// These codes travel in GOSimpleException and tell the caller which part of the object was wrong.
constexpr int32_t kUnknownColorSpace = 1112030;
constexpr int32_t kWrongColorSpaceType = 1112031;
constexpr int32_t kWrongPatternType = 1111008;
constexpr int32_t kSetIndexedHival = GOExceptionCode::kSetIndexedHival;

const GName kPatternType("PatternType");

// One row per family name of an array's first element; the array's
// element count is given for the rows that care.
struct ArrayRow {
    const char* name;
    GRef<GOColorSpaceResource> (*make)(const GAArray& array);
};

// A lone Pattern name gives the empty pattern space, and a second element is taken as the base
// space of uncoloured tilings. Arrays of three or more elements are refused.
GRef<GOColorSpaceResource> MakePatternArray(const GAArray& array) {
    if (array.GetCount() == 1) return GMakeRef<GOEmptyPatternColorSpace>(array);
    if (array.GetCount() != 2) throw GOSimpleException(kUnknownColorSpace);
    return GMakeRef<GOTilingBaseSpace>(array);
}

// Gives the constructors of the different classes one function type, so that they fit the same
// table column.
template <class Space>
GRef<GOColorSpaceResource> MakeArray(const GAArray& array) {
    return GMakeRef<Space>(array);
}

// NewColorSpace and IsColorSpaceName both read this table, so a row added here is also recognised
// by GetResource. A null maker marks a device name.
const ArrayRow kArrayRows[] = {
    {"CalGray", MakeArray<GOCalibratedGraySpace>},
    {"CalRGB", MakeArray<GOCalibratedRGBSpace>},
    {"Lab", MakeArray<GOLabSpace>},
    {"ICCBased", MakeArray<GOICCSpace>},
    {"Indexed", MakeArray<GOIndexedSpace>},
    {"Separation", MakeArray<GOSeparationSpace>},
    {"DeviceN", MakeArray<GODeviceNSpace>},
    {"Pattern", MakePatternArray},
    {"ColoredPattern", MakeArray<GOColoredTilingColorSpace>},
    {"UncoloredPattern", MakeArray<GOUncoloredTilingColorSpace>},
    // An array of a device name alone names the device space.
    {"DeviceGray", nullptr},
    {"DeviceRGB", nullptr},
    {"DeviceCMYK", nullptr},
};

bool IsColorSpaceName(const GBuffer& name) {
    for (const ArrayRow& row : kArrayRows) {
        if (name == GBuffer(row.name)) return true;
    }
    return false;
}

// A new space for object by its family; throws the factory's codes.
GRef<GOColorSpaceResource> NewColorSpace(const GAObject& object) {
    switch (object.GetType()) {
        case kGANameType: {
            // An empty reference means that the name is no device name, and the pattern name is
            // tried next.
            if (GRef<GODeviceColorSpace> device = GODeviceColorSpace::Make(object)) return device;
            if (GAName(object).GetBytes() == GBuffer("Pattern"))
                return GMakeRef<GOEmptyPatternColorSpace>(object);
            throw GOSimpleException(kUnknownColorSpace);
        }
        case kGAArrayType: {
            const GAArray array(object);
            // Checked before the first element is fetched, so an empty array ends with the same
            // code as an unknown family.
            if (array.GetCount() == 0) throw GOSimpleException(kUnknownColorSpace);
            const GAObject first = array.Get(0);
            if (first.GetType() != kGANameType) throw GOSimpleException(kUnknownColorSpace);
            const GBuffer name = GAName(first).GetBytes();
            for (const ArrayRow& row : kArrayRows) {
                if (name != GBuffer(row.name)) continue;
                if (row.make != nullptr) return row.make(array);
                // An array holding just DeviceRGB is read as the name itself, while DeviceRGB
                // followed by anything is refused.
                if (array.GetCount() != 1) throw GOSimpleException(kUnknownColorSpace);
                return GODeviceColorSpace::Make(first);
            }
            throw GOSimpleException(kUnknownColorSpace);
        }
        case kGADictType:
        case kGAStreamType: {
            const GADict dict =
                object.GetType() == kGAStreamType ? GAStream(object).GetDict() : GADict(object);
            // Both a dictionary and a stream's dictionary are judged by PatternType. Type 2 is a
            // shading pattern and may be either; type 1 must be a stream, so a plain dictionary
            // with type 1 falls through to the throw.
            const GAObject type = dict.Get(kPatternType);
            if (type.GetType() == kGANumberType) {
                const double value = GANumber(type).GetValue();
                if (value == 2) return GMakeRef<GOShadingColorSpace>(object);
                // A tiling pattern over its private array.
                if (value == 1 && object.GetType() == kGAStreamType)
                    return GMakeRef<GOColoredTilingColorSpace>(GOColoredTilingColorSpace::MakeArray(object));
            }
            throw GOSimpleException(kWrongPatternType);
        }
        default:
            throw GOSimpleException(kWrongColorSpaceType);
    }
}

// The key of a document in the factory's tables, its serial; 0 for none (an
// empty document handle, as a reference to a missing object answers).
uint64_t KeyOf(const GADoc& doc) { return doc.IsValid() ? doc.GetDocImp()->GetSerial() : 0; }

// The structural hash of an object with its resource kind.
uint64_t ContentsKey(const GOResource& resource, int32_t kind) {
    // The kind goes in the upper half, so equal contents of two kinds get different keys: kind 5
    // with hash 0x12 gives 0x500000012. The cast to unsigned keeps a negative kind from spreading
    // its sign bits. Different objects may still share a key, so a match is a candidate and not
    // yet an answer.
    GAObjectHasher hasher;
    return (uint64_t(uint32_t(kind)) << 32) | resource.GetObject().Hash(hasher);
}

// A missing key or a value that is not a name counts as a mismatch and does not throw.
bool NameIs(const GADict& dict, const GName& key, const GBuffer& name) {
    const GAObject value = dict.Get(key);
    return value.IsValid() && value.GetType() == kGANameType && GAName(value).GetBytes() == name;
}

const GBuffer kFontType("Font");
const GName kCharProcs("CharProcs");
const GName kDescendantFonts("DescendantFonts");
const GName kFontDescriptor("FontDescriptor");
const GName kFontFile2("FontFile2");

template <class Font>
GRef<GOFontResource> MakeFont(const GADict& dict) {
    return GMakeRef<Font>(dict);
}

// The font classes by Subtype.
struct FontRow {
    const char* subtype;
    GRef<GOFontResource> (*make)(const GADict& dict);
};
const FontRow kFontRows[] = {
    {"Type1", MakeFont<GOType1FontResource>},       {"MMType1", MakeFont<GOMMFontResource>},
    {"TrueType", MakeFont<GOTrueTypeFontResource>}, {"Type3", MakeFont<GOType3FontResource>},
    {"Type0", MakeFont<GOType0FontResource>},
};

// The row of a dictionary's Subtype, else of what the dictionary holds.
GRef<GOFontResource> NewFontResource(const GADict& dict) {
    const GAObject subtype = dict.Get(kSubtype);
    // A Subtype that is missing, not a name or in no row is not an error; the guesses below take
    // over.
    if (subtype.GetType() == kGANameType) {
        const GBuffer name = GAName(subtype).GetBytes();
        for (const FontRow& row : kFontRows) {
            if (name == GBuffer(row.subtype)) return row.make(dict);
        }
    }
    // The names asked for below are all in the table, so the empty reference is not reached by
    // them.
    auto byName = [&](const char* wanted) {
        for (const FontRow& row : kFontRows) {
            if (GBuffer(row.subtype) == GBuffer(wanted)) return row.make(dict);
        }
        return GRef<GOFontResource>();
    };
    // The order goes from the entries that settle the kind to the weaker hints. A FontFile2 in the
    // descriptor points to TrueType, and a dictionary without any of these is taken as Type1.
    if (dict.Has(kCharProcs)) return byName("Type3");
    if (dict.Has(kDescendantFonts)) return byName("Type0");
    const GAObject descriptor = dict.Get(kFontDescriptor);
    if (descriptor.GetType() == kGADictType && GADict(descriptor).Has(kFontFile2)) return byName("TrueType");
    return byName("Type1");
}

struct KeyHash {
    size_t operator()(const GAObjectKey& key) const { return key.Hash(); }
};

// The slot of a kind of GOKeptKind in Kept::others.
size_t KindSlot(GOKeptKind kind) { return static_cast<size_t>(kind); }
// The array size rests on kDPartNode being the last enumerator. A kind added after it would index
// past the end of others.
constexpr size_t kOtherKinds = static_cast<size_t>(GOKeptKind::kDPartNode) + 1;

// The slot of a kept kind in kKeptKinds.
size_t KindSlot(int32_t kind) {
    // A kind that is not in the list gets the index one past it, which is the slot of the plain
    // resources. With nine kinds listed, an image goes to slot 2 and a plain resource to slot 9.
    for (size_t i = 0; i < std::size(kKeptKinds); ++i) {
        if (kKeptKinds[i] == kind) return i;
    }
    return std::size(kKeptKinds);
}

}  // namespace

// What one document has kept. The tables are used under the factory's lock, and the methods here
// take no lock themselves, so the caller must hold it.
struct GOObjectFactory::Kept {
    // A resource is kept under its object and its kind: one object may stand
    // for resources of two kinds. The last slot holds the plain resources.
    struct Kinds {
        // One slot more than the listed kinds, for the resources of none of them.
        static constexpr size_t kCount = std::size(kKeptKinds) + 1;
        GRef<GOResource> slots[kCount];
        // The contents key each slot is indexed under, for its removal.
        uint64_t contents[kCount] = {};
        bool indexed[kCount] = {};
    };
    // The references here own the resources, while byContents holds bare pointers to them. An
    // index entry must therefore go before its slot is overwritten.
    std::unordered_map<GAObjectKey, Kinds, KeyHash> resources;
    // The resources by kind and structural hash, for the equality search;
    // built by the first search, so documents only read from never hash.
    std::unordered_multimap<uint64_t, GOResource*> byContents;
    // While this is false nothing is hashed and pending stays empty.
    bool indexed = false;
    // Slots kept since the index was built, not hashed yet.
    std::vector<std::pair<GAObjectKey, size_t>> pending;
    std::unordered_map<GAObjectKey, GRef<GOHalftone>, KeyHash> halftones;
    std::unordered_map<GAObjectKey, GRef<GOFunction>, KeyHash> functions;
    // The objects kept for classes above the factory, by kind.
    std::unordered_map<GAObjectKey, GRef<GOKeptObject>, KeyHash> others[kOtherKinds];
    // DeviceGray, DeviceRGB and DeviceCMYK of the document.
    GRef<GODeviceColorSpace> devices[3];
    // Parsed font programs and CMaps, and the fonts loaded last; used
    // outside the lock by the document's one thread.
    GOFontStreamCache fontPrograms;
    // Kept apart from the font programs, so a stream parsed as one is not answered for the other.
    GOFontStreamCache cmaps;
    GORecentFontList recentFonts;

    // A tiling cell's objects may hold the cell's own space: the cells go
    // unwritten before the spaces, so that no count cycle outlives them.
    void ReleaseCells() {
        const size_t slot = KindSlot(GOObjectKind::kColorSpaceResource);
        for (auto& entry : resources) {
            GOResource* space = entry.second.slots[slot].Get();
            // The kind set is asked before the cast, because the slot also holds colour spaces
            // that have no cell.
            if (space != nullptr && space->GetKindSet().Contains(GOObjectKind::kTilingColorSpace))
                static_cast<GOTilingColorSpace*>(space)->ReleaseCell();
        }
    }

    // The resource kept for key and kind, or null.
    GOResource* Find(const GAObjectKey& key, int32_t kind) const {
        auto found = resources.find(key);
        return found == resources.end() ? nullptr : found->second.slots[KindSlot(kind)].Get();
    }

    // The first resource kept for key in the order of kKeptKinds, or null.
    GOResource* FindAny(const GAObjectKey& key) const {
        auto found = resources.find(key);
        if (found == resources.end()) return nullptr;
        // The loop stops before the last slot, so a plain resource is not answered here. An object
        // with both a form and a colour space gives the form, which stands earlier in the list.
        for (size_t i = 0; i < std::size(kKeptKinds); ++i) {
            if (GOResource* kept = found->second.slots[i].Get()) return kept;
        }
        return nullptr;
    }

    static int32_t KindOfSlot(size_t slot) {
        return slot < std::size(kKeptKinds) ? kKeptKinds[slot] : GOObjectKind::kResource;
    }

    void Index(Kinds& kinds, size_t slot) {
        try {
            // The key is stored with the slot because Unindex needs the very number used here,
            // even if the object has changed since.
            kinds.contents[slot] = ContentsKey(*kinds.slots[slot], KindOfSlot(slot));
            byContents.emplace(kinds.contents[slot], kinds.slots[slot].Get());
            // Set last, so a slot whose hashing threw still counts as not indexed and Unindex
            // leaves it alone.
            kinds.indexed[slot] = true;
        } catch (const GAException&) {
            // An object that cannot be read is kept but found by no search.
        }
    }

    void Unindex(Kinds& kinds, size_t slot) {
        if (!kinds.indexed[slot]) return;
        kinds.indexed[slot] = false;
        // Several resources may share one key, so the pointer picks out the entry to erase.
        auto range = byContents.equal_range(kinds.contents[slot]);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == kinds.slots[slot].Get()) {
                byContents.erase(it);
                return;
            }
        }
    }

    void Put(const GAObjectKey& key, int32_t kind, const GRef<GOResource>& resource) {
        Kinds& kinds = resources[key];
        const size_t slot = KindSlot(kind);
        // Must come before the assignment below: Unindex finds the entry through the pointer still
        // in the slot.
        Unindex(kinds, slot);
        kinds.slots[slot] = resource;
        // Hashed by the next search unless IndexAs comes first.
        if (indexed) pending.emplace_back(key, slot);
    }

    void IndexAs(const GAObjectKey& key, int32_t kind, GOResource* resource, uint64_t contents) {
        auto found = resources.find(key);
        if (found == resources.end()) return;
        Kinds& kinds = found->second;
        const size_t slot = KindSlot(kind);
        // Nothing is done when the slot meanwhile holds another resource, or when a search has
        // already indexed it. A second entry would be left behind by Unindex, which erases one.
        if (kinds.slots[slot].Get() != resource || kinds.indexed[slot]) return;
        kinds.contents[slot] = contents;
        byContents.emplace(contents, resource);
        // The slot may still be listed in pending; this flag makes EnsureIndexed pass over it.
        kinds.indexed[slot] = true;
    }

    // Indexes every kept resource by contents on the first search, and
    // those kept since on later ones.
    void EnsureIndexed() {
        // The caller holds the lock during the hashing. The first search pays for everything kept
        // so far, and later ones for what was added in between.
        if (!indexed) {
            indexed = true;
            for (auto& entry : resources) {
                for (size_t slot = 0; slot < Kinds::kCount; ++slot) {
                    if (entry.second.slots[slot]) Index(entry.second, slot);
                }
            }
            // The loop above has already covered these slots.
            pending.clear();
            return;
        }
        for (const auto& [key, slot] : pending) {
            auto found = resources.find(key);
            // A slot can be listed twice, or have been indexed by IndexAs since, so its state is
            // tested again before hashing.
            if (found != resources.end() && found->second.slots[slot] && !found->second.indexed[slot])
                Index(found->second, slot);
        }
        pending.clear();
    }
};

// The caller must hold the lock. A missing entry is created, so code that merely asks about a
// document uses kept.find instead. The entry sits behind a pointer, so its address stays the same
// when the table grows; GetFontStream and others use it after unlocking.
GOObjectFactory::Kept& GOObjectFactory::KeptOf(uint64_t doc) {
    std::unique_ptr<Kept>& entries = kept[doc];
    if (!entries) entries = std::make_unique<Kept>();
    return *entries;
}

// Drops what is kept for a document when it is about to close, whoever
// closes it: a document without a GODocument has nobody else to drop it.
class GOObjectFactory::CloseWatch : public GReceiver<GADoc> {
public:
    // Connected for as long as the watch lives, and the destructor undoes it, so no signal reaches
    // a factory that is gone.
    explicit CloseWatch(GOObjectFactory& factory) : factory(factory) { Connect(GADocSignal::kWillClose); }
    ~CloseWatch() override { Disconnect(GADocSignal::kWillClose); }
    void Receive(int32_t id, const GADoc& doc) override {
        if (id != GADocSignal::kWillClose || !doc.IsValid()) return;
        // The form goes first, while the document's tables are still there for whatever its
        // release asks of the factory.
        factory.DropForm(doc);
        factory.ReleaseDocument(doc);
    }

private:
    GOObjectFactory& factory;
};

// The three shared spaces are named in the scratch document, so they do not depend on a document
// that may close.
GOObjectFactory::GOObjectFactory() : closeWatch(std::make_unique<CloseWatch>(*this)) {
    const GADoc scratch = GAGetScratchDoc();
    deviceGray = GODeviceColorSpace::Make(GAName(scratch, GBuffer("DeviceGray"), kGADirect));
    deviceRGB = GODeviceColorSpace::Make(GAName(scratch, GBuffer("DeviceRGB"), kGADirect));
    deviceCMYK = GODeviceColorSpace::Make(GAName(scratch, GBuffer("DeviceCMYK"), kGADirect));
    // Every new colour state on every thread holds the grey one.
    for (GODeviceColorSpace* space : {deviceGray.Get(), deviceRGB.Get(), deviceCMYK.Get()})
        space->ShareAcrossThreads();
}

// These three answer plain pointers that the factory owns; a caller who may outlive the factory
// needs a reference of its own.
GODeviceColorSpace* GOObjectFactory::GetDeviceGraySpace() { return deviceGray.Get(); }
GODeviceColorSpace* GOObjectFactory::GetDeviceRGBSpace() { return deviceRGB.Get(); }
GODeviceColorSpace* GOObjectFactory::GetDeviceCMYKSpace() { return deviceCMYK.Get(); }

// Defined here because Kept and CloseWatch are complete types only in this file, and destroying a
// unique_ptr needs the complete type.
GOObjectFactory::~GOObjectFactory() = default;

void GOObjectFactory::ReleaseDocument(const GADoc& doc) {
    // Called before the lock is taken, since it takes the same lock itself.
    RemoveXMPMetadata(doc);
    // Released outside the lock: the last release may reach the document.
    std::unique_ptr<Kept> dropKept;
    {
        std::lock_guard<std::mutex> hold(lock);
        auto listed = kept.find(KeyOf(doc));
        if (listed != kept.end()) {
            // Moving the entry out hides it from later lookups. A lookup for this document during
            // the release below would start a new, empty entry.
            dropKept = std::move(listed->second);
            kept.erase(listed);
        }
    }
    // A document that kept nothing ends here; its metadata have been removed already.
    if (!dropKept) return;
    // The document's fonts leave the recent list with their data.
    dropKept->recentFonts.PurgeDocument(doc);
    // Runs while the resources are still held, as it walks their table to reach the cells.
    dropKept->ReleaseCells();
    // A holder's kept object learns that it is no longer the document's.
    for (auto& objects : dropKept->others)
        for (auto& entry : objects)
            if (entry.second->GetRefCount() > 1) entry.second->OnReleasedByFactory();
}

void GOObjectFactory::DropForm(const GADoc& doc) {
    // Released outside the lock: the manager's fields may reach the factory.
    std::shared_ptr<void> drop;
    // Locals go in reverse order, so the lock is freed before drop lets the form go. Declaring
    // drop after this line would run the form's destructor under the lock.
    std::lock_guard<std::mutex> hold(lock);
    auto found = forms.find(KeyOf(doc));
    if (found == forms.end()) return;
    drop = std::move(found->second);
    forms.erase(found);
}

void* GOObjectFactory::KeepForm(const GADoc& doc, std::shared_ptr<void> (*make)(const GADoc&)) {
    std::lock_guard<std::mutex> hold(lock);
    std::shared_ptr<void>& form = forms[KeyOf(doc)];
    // The maker runs with the lock held, so it must not call a factory method that locks. An empty
    // result is not remembered as a failure: the next call tries again.
    if (!form) form = make(doc);
    // The factory keeps the ownership, so the pointer is good until DropForm runs for the
    // document.
    return form.get();
}

// Metadata already kept are answered whatever the flags say. Otherwise load tries to read them
// from the document, and create asks for empty ones when that fails or was not wanted. With load
// alone, a failed read gives null and keeps nothing.
GOXMPMetadata* GOObjectFactory::GetXMPMetadata(const GADoc& doc, bool create, bool load) {
    {
        std::lock_guard<std::mutex> hold(lock);
        auto found = xmp.find(KeyOf(doc));
        if (found != xmp.end()) return found->second.second.Get();
    }
    if (!load && !create) return nullptr;
    // Read outside the lock; the stream may be large.
    GRef<GOXMPMetadata> made = GMakeRef<GOXMPMetadata>();
    if (!load || !made->ReadFromDocument(doc)) {
        if (!create) return nullptr;
        // A failed read may have filled part of the object, so a new one takes its place.
        made = GMakeRef<GOXMPMetadata>();
    }
    // Declared before the lock so that a surplus object is released after unlocking.
    GRef<GOXMPMetadata> spare;
    std::lock_guard<std::mutex> hold(lock);
    auto& slot = xmp[KeyOf(doc)];
    // Another thread may have stored metadata while this one was reading. The first stored stays,
    // so that callers share one object.
    if (slot.second) {
        spare = std::move(made);
    } else {
        // The document handle is stored along with the metadata and leaves the table together with
        // them.
        slot.first = doc;
        slot.second = std::move(made);
    }
    return slot.second.Get();
}

void GOObjectFactory::RemoveXMPMetadata(const GADoc& doc) {
    std::pair<GADoc, GRef<GOXMPMetadata>> drop;
    {
        std::lock_guard<std::mutex> hold(lock);
        auto found = xmp.find(KeyOf(doc));
        if (found == xmp.end()) return;
        // Moved out under the lock and let go after it, since detaching observers runs code of
        // theirs.
        drop = std::move(found->second);
        xmp.erase(found);
    }
    // Its observers are detached as it goes, outside the lock; a host that
    // still holds it finds it released.
    GOLetGo(drop.second);
}

// Looks up and makes in one locked step, so two threads cannot both make a resource for the same
// object and kind. The price is that make must not come back to a locking method of the factory.
template <class R, class Make>
GRef<R> GOObjectFactory::Keep(const GAObject& object, int32_t kind, Make&& make) {
    const GADoc doc = object.GetDoc();
    // With no document there is no table to drop the resource from later, so it is handed out
    // without being kept.
    if (KeyOf(doc) == 0) return make();
    const GAObjectKey key(object);
    std::lock_guard<std::mutex> hold(lock);
    Kept& entries = KeptOf(KeyOf(doc));
    // The cast rests on the kind: a slot must hold resources of the class that its getters ask
    // for.
    if (GOResource* found = entries.Find(key, kind)) return GRef<R>(static_cast<R*>(found));
    GRef<R> made = make();
    // Stored after make has returned, so a maker that throws leaves no empty slot behind.
    entries.Put(key, kind, GRef<GOResource>(made.Get()));
    return made;
}

GRef<GOPropertiesResource> GOObjectFactory::GetPropertiesResource(const GADict& dict) {
    return Keep<GOPropertiesResource>(dict, GOObjectKind::kPropertiesResource,
                                      [&] { return GMakeRef<GOPropertiesResource>(dict); });
}

GRef<GOExtGStateResource> GOObjectFactory::GetExtGState(const GADict& dict) {
    return Keep<GOExtGStateResource>(dict, GOObjectKind::kExtGStateResource,
                                     [&] { return GMakeRef<GOExtGStateResource>(dict); });
}

GRef<GOFontResource> GOObjectFactory::GetFontResource(const GADict& dict) {
    // Answers null for a wrong object, where GetShading throws.
    if (!dict.IsValid() || dict.GetType() != kGADictType) return nullptr;
    const GADoc doc = dict.GetDoc();
    if (KeyOf(doc) == 0) return NewFontResource(dict);
    const GAObjectKey key(dict);
    {
        std::lock_guard<std::mutex> hold(lock);
        if (GOResource* found = KeptOf(KeyOf(doc)).Find(key, GOObjectKind::kFontResource))
            return GRef<GOFontResource>(static_cast<GOFontResource*>(found));
    }
    // Made outside the lock: the rows read the dictionary.
    GRef<GOFontResource> made = NewFontResource(dict);
    // The lock was free while the font was made, so the table is searched again. If another thread
    // was faster, its font is answered and the one made here goes.
    std::lock_guard<std::mutex> hold(lock);
    Kept& entries = KeptOf(KeyOf(doc));
    if (GOResource* found = entries.Find(key, GOObjectKind::kFontResource))
        return GRef<GOFontResource>(static_cast<GOFontResource*>(found));
    entries.Put(key, GOObjectKind::kFontResource, GRef<GOResource>(made.Get()));
    return made;
}

// Subtype is not looked at, so the caller must know that the stream is a form. GetXObject is the
// way in for a stream of unknown kind.
GRef<GOFormResource> GOObjectFactory::GetFormResource(const GAStream& stream) {
    return Keep<GOFormResource>(stream, GOObjectKind::kFormResource,
                                [&] { return GMakeRef<GOFormResource>(stream); });
}

// Sorts by Subtype, so that a form or image reached this way is the same resource its own getter
// gives. A stream with another Subtype, or none, is kept as a plain XObject.
GRef<GOXObjectResource> GOObjectFactory::GetXObject(const GAStream& stream) {
    const GADict dict = stream.GetDict();
    if (NameIs(dict, kSubtype, kForm)) return GetFormResource(stream);
    if (NameIs(dict, kSubtype, kImage)) return GetImageResource(stream);
    return Keep<GOXObjectResource>(stream, GOObjectKind::kXObjectResource,
                                   [&] { return GMakeRef<GOXObjectResource>(stream); });
}

GRef<GOImageResource> GOObjectFactory::GetImageResource(const GAStream& stream) {
    return Keep<GOImageResource>(stream, GOObjectKind::kImageResource,
                                 [&] { return GMakeRef<GOImageResource>(stream); });
}

GRef<GOShadingResource> GOObjectFactory::GetShading(const GAObject& object) {
    if (!object.IsValid() || (object.GetType() != kGADictType && object.GetType() != kGAStreamType))
        throw GAExWrongObjectType();
    return Keep<GOShadingResource>(object, GOObjectKind::kShadingResource,
                                   [&] { return GMakeRef<GOShadingResource>(object); });
}

GRef<GOHalftone> GOObjectFactory::GetHalftone(const GAObject& object) {
    // A halftone may also be given by a name, for which there is no object to wrap, so the answer
    // is null and not an exception.
    if (!object.IsValid() || (object.GetType() != kGADictType && object.GetType() != kGAStreamType))
        return nullptr;
    const GADoc doc = object.GetDoc();
    if (KeyOf(doc) == 0) return GMakeRef<GOHalftone>(object);
    std::lock_guard<std::mutex> hold(lock);
    // Indexing creates the slot before the halftone is made. If the constructor throws, the empty
    // slot stays and the next call fills it.
    GRef<GOHalftone>& slot = KeptOf(KeyOf(doc)).halftones[GAObjectKey(object)];
    if (!slot) slot = GMakeRef<GOHalftone>(object);
    return slot;
}

GRef<GOFunction> GOObjectFactory::GetFunction(const GAObject& object) {
    if (!object.IsValid()) throw GAExWrongObjectType();
    const GAObjectType type = object.GetType();
    const GADoc doc = object.GetDoc();
    // Other types, such as a name, are passed straight on and not kept.
    if (type != kGADictType && type != kGAStreamType) return GOFunction::Create(object);
    if (KeyOf(doc) == 0) return GOFunction::Create(object);
    {
        std::lock_guard<std::mutex> hold(lock);
        Kept& entries = KeptOf(KeyOf(doc));
        auto found = entries.functions.find(GAObjectKey(object));
        if (found != entries.functions.end()) return found->second;
    }
    // Made outside the lock: making reads the object.
    GRef<GOFunction> made = GOFunction::Create(object);
    std::lock_guard<std::mutex> hold(lock);
    GRef<GOFunction>& slot = KeptOf(KeyOf(doc)).functions[GAObjectKey(object)];
    // If two threads made the function at the same time, the first one stored is answered to both.
    if (!slot) slot = made;
    return slot;
}

// Answers what is already kept for the object, of whatever listed kind, and otherwise makes a
// resource from what the object says of itself. Null means that its kind could not be told.
GRef<GOResource> GOObjectFactory::GetResource(const GAObject& object) {
    if (!object.IsValid()) return nullptr;
    const GADoc doc = object.GetDoc();
    if (KeyOf(doc) != 0) {
        std::lock_guard<std::mutex> hold(lock);
        // Searched without KeptOf, so that asking does not create an entry. The lock ends with
        // this block, because the getters below take it again.
        auto entries = kept.find(KeyOf(doc));
        if (entries != kept.end()) {
            if (GOResource* found = entries->second->FindAny(GAObjectKey(object)))
                return GRef<GOResource>(found);
        }
    }
    switch (object.GetType()) {
        case kGADictType:
            if (NameIs(GADict(object), kType, kExtGState)) return GetExtGState(GADict(object));
            if (NameIs(GADict(object), kType, kFontType)) return GetFontResource(GADict(object));
            // A dictionary needs its Type here. A shading or property list, for instance, has to
            // be asked for by its own getter.
            return nullptr;
        case kGAStreamType:
            // Streams not kept yet are taken as XObjects, whether or not they have a Subtype.
            return GetXObject(GAStream(object));
        case kGANameType:
        case kGAArrayType: {
            // The family name is the object itself or the first element of the array; it is tested
            // before a space is made, so other names and arrays give null cheaply.
            GAObject name = object;
            if (object.GetType() == kGAArrayType) {
                const GAArray array(object);
                if (array.GetCount() == 0) return nullptr;
                name = array.Get(0);
                if (name.GetType() != kGANameType) return nullptr;
            }
            const GBuffer bytes = GAName(name).GetBytes();
            if (!IsColorSpaceName(bytes) && bytes != GBuffer("Pattern")) return nullptr;
            try {
                return GetColorSpace(object);
            } catch (const GOSimpleException&) {
                return nullptr;
            }
        }
        default:
            return nullptr;
    }
}

void GOObjectFactory::RegisterResource(GOResource* resource) {
    if (resource == nullptr) return;
    const GAObject& object = resource->GetObject();
    const GADoc doc = object.GetDoc();
    if (KeyOf(doc) == 0) return;
    const GRef<GOResource> held(resource);
    std::lock_guard<std::mutex> hold(lock);
    // Replaces what was kept for the same object and kind, unlike the getters, where the first one
    // stays. The kind comes from the resource's own kind set.
    KeptOf(KeyOf(doc)).Put(GAObjectKey(object), KeptKind(*resource), held);
}

// Looks in doc for a kept resource whose object equals that of a resource from another document,
// so that a copy need not be made twice. The answer is a plain pointer that the document's table
// owns.
GOResource* GOObjectFactory::FindEquivalentResource(GOResource* resource, const GADoc& doc,
                                                    std::optional<uint64_t>* contentsOut) {
    if (resource == nullptr) return nullptr;
    try {
        const GAObject& object = resource->GetObject();
        // A resource of the same document is its own equivalent; contentsOut is not written then.
        if (object.GetDoc().GetDocImp() == doc.GetDocImp()) return resource;
        const int32_t kind = KeptKind(*resource);
        // Hashed before the lock is taken, because walking a large object would hold up other
        // threads.
        const uint64_t contents = ContentsKey(*resource, kind);
        // Handed out even when the search finds nothing, so a caller who then makes a copy can
        // give the number to IndexAs and spare hashing the copy.
        if (contentsOut != nullptr) *contentsOut = contents;
        std::lock_guard<std::mutex> hold(lock);
        auto entries = kept.find(KeyOf(doc));
        if (entries == kept.end()) return nullptr;
        entries->second->EnsureIndexed();
        auto range = entries->second->byContents.equal_range(contents);
        for (auto it = range.first; it != range.second; ++it) {
            // The key has narrowed the search by kind and hash; IsEqual decides, since different
            // objects can share a hash.
            if (it->second->GetObject().IsEqual(object)) return it->second;
        }
    } catch (const GAException&) {
        // The search found nothing it could trust.
    }
    return nullptr;
}

void GOObjectFactory::IndexAs(GOResource* resource, uint64_t contents) {
    if (resource == nullptr) return;
    const GAObject& object = resource->GetObject();
    const GADoc doc = object.GetDoc();
    if (KeyOf(doc) == 0) return;
    std::lock_guard<std::mutex> hold(lock);
    auto entries = kept.find(KeyOf(doc));
    // Before the first search there is no index to add to, and that search will hash this resource
    // with the others.
    if (entries == kept.end() || !entries->second->indexed) return;
    entries->second->IndexAs(GAObjectKey(object), KeptKind(*resource), resource, contents);
}

GFParsedStream GOObjectFactory::GetFontStream(FontStreamKind kind, const GAStream& stream) {
    const GADoc doc = stream.GetDoc();
    // Without a document there is no cache, so the stream is parsed at each call.
    if (KeyOf(doc) == 0) return GFParsedStream(*stream.GetInStream(true));
    Kept* entries = nullptr;
    {
        std::lock_guard<std::mutex> hold(lock);
        // The lock covers the table and not the parsing. The pointer stays good until the document
        // is released.
        entries = &KeptOf(KeyOf(doc));
    }
    GOFontStreamCache& cache = kind == FontStreamKind::kCMap ? entries->cmaps : entries->fontPrograms;
    GFParsedStream parsed;
    if (cache.Find(stream, parsed)) return parsed;
    parsed = GFParsedStream(*stream.GetInStream(true));
    // The result is passed on even when nothing could be made of the stream, so users test
    // IsEmpty, as LoadEmbeddedFont does.
    cache.Add(stream, parsed);
    return parsed;
}

// Notes a font as just used in its document's recent list. ReleaseDocument purges that list before
// the data go.
void GOObjectFactory::TouchLoadedFont(GOFontResource& font) {
    const GADoc doc = font.GetObject().GetDoc();
    if (KeyOf(doc) == 0) return;
    Kept* entries = nullptr;
    {
        std::lock_guard<std::mutex> hold(lock);
        entries = &KeptOf(KeyOf(doc));
    }
    entries->recentFonts.Add(&font);
}

GOKeptObject* GOObjectFactory::FindKept(GOKeptKind kind, const GAObject& dict) {
    // Only dictionaries are looked up, and a miss gives null.
    if (!dict.IsValid() || dict.GetType() != kGADictType) return nullptr;
    const GADoc doc = dict.GetDoc();
    if (KeyOf(doc) == 0) return nullptr;
    std::lock_guard<std::mutex> hold(lock);
    auto& objects = KeptOf(KeyOf(doc)).others[KindSlot(kind)];
    auto found = objects.find(GAObjectKey(dict));
    // The pointer does not hold the object: ReleaseUnusedKept may drop it unless the caller takes
    // a reference.
    return found == objects.end() ? nullptr : found->second.Get();
}

// The first object kept for a dictionary stays. The answer may thus be another object than the one
// passed in, and the caller must go on with the answer.
GOKeptObject* GOObjectFactory::Keep(GOKeptKind kind, const GAObject& dict, GOKeptObject* object) {
    if (object == nullptr || !dict.IsValid()) return nullptr;
    const GADoc doc = dict.GetDoc();
    if (KeyOf(doc) == 0) return nullptr;
    // Taken before the lock, so if the slot is filled already this reference is let go after
    // unlocking. An object nobody else holds is then destroyed there.
    GRef<GOKeptObject> held(object);
    std::lock_guard<std::mutex> hold(lock);
    GRef<GOKeptObject>& slot = KeptOf(KeyOf(doc)).others[KindSlot(kind)][GAObjectKey(dict)];
    if (!slot) slot = std::move(held);
    return slot.Get();
}

void GOObjectFactory::ReleaseUnusedKept(GOKeptKind kind, const GADoc& doc) {
    std::vector<GRef<GOKeptObject>> drop;
    {
        std::lock_guard<std::mutex> hold(lock);
        auto listed = kept.find(KeyOf(doc));
        if (listed == kept.end()) return;
        auto& objects = listed->second->others[KindSlot(kind)];
        for (auto it = objects.begin(); it != objects.end();) {
            // A count of 1 means that the table is the sole holder.
            if (it->second->GetRefCount() == 1) {
                // The reference moves to drop before the entry is erased, which puts off the
                // destructor until the lock is free.
                drop.push_back(std::move(it->second));
                it = objects.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The objects go outside the lock.
}

bool GOObjectFactory::LoadEmbeddedFont(const GAStream& stream, GFFont& out, const GString& fontName) {
    // Emptied first, so a caller that overlooks a false result does not go on with an old font.
    out = GFFont();
    const GFParsedStream parsed = GetFontStream(FontStreamKind::kFontProgram, stream);
    if (parsed.IsEmpty()) return false;
    // The stream may parse to something other than a font, and Assign is reached only for the
    // right kind.
    if (parsed.GetImplementation()->IsKindOf(GFFont::GetKindName())) {
        out.Assign(parsed);
        return true;
    }
    return false;
}

// Stores a font that is already parsed under its stream, so a later GetFontStream can find it
// without reading the stream.
void GOObjectFactory::CacheFontStream(const GAStream& stream, const GFFont& font) {
    const GADoc doc = stream.GetDoc();
    if (KeyOf(doc) == 0 || font.IsEmpty()) return;
    Kept* entries = nullptr;
    {
        std::lock_guard<std::mutex> hold(lock);
        entries = &KeptOf(KeyOf(doc));
    }
    entries->fontPrograms.Add(stream, font);
}

// Tries the name itself, then, if alternatives are allowed, its other names, and last a metric
// compatible font for one of the standard fonts. The first program that exists and may be embedded
// for the given use wins. Out is empty when false is returned.
bool GOObjectFactory::FindInstalledFontProgram(const GString& name, int32_t kind, GFFont& out, int32_t use,
                                               bool alternatives) {
    out = GFFont();
    GOFontFileManager* files = GOFontFileManager::Get();
    if (files == nullptr) return false;
    const std::shared_ptr<GFParsedStreamManager> manager = files->GetParsedStreamManager();
    if (!manager) return false;
    static const GName kOTFCFF("FontOTFCFF");
    static const GName kType1("FontType1");
    static const GName kTrueType("FontTrueType");
    static const GName kCFF("FontCFF");
    // Looks for one name among the program types that suit kind, and writes out only on success.
    auto find = [&](const GString& candidate, bool type1First = false) {
        GBuffer bytes;
        candidate.ConvertTo(bytes, GEncoding::GetUTF8());
        GFParsedStream found;
        switch (kind) {
            case kInstalledType1:
                // The break leaves the switch with the Type 1 program in found; if there is none,
                // the usual order below still applies.
                if (type1First && manager->Find(bytes, kType1, found, false)) break;
                if (!manager->Find(bytes, kOTFCFF, found, false) &&
                    !manager->Find(bytes, kType1, found, false))
                    return false;
                break;
            case kInstalledMultipleMaster:
                if (!manager->Find(bytes, kType1, found, false)) return false;
                break;
            case kInstalledCFF:
                if (!manager->Find(bytes, kCFF, found, false)) return false;
                break;
            default:
                if (!manager->Find(bytes, kTrueType, found, false)) return false;
                break;
        }
        try {
            GFFont font;
            font.Assign(found);
            // A font that may not be embedded counts as not found, so the search goes on with the
            // next name.
            if (!font.IsEmbeddingAllowed(use)) return false;
            out = font;
            // An exception while the program is opened has the same effect as a missing font: the
            // next candidate gets its turn.
            return true;
        } catch (const GException&) {
            return false;
        }
    };
    if (find(name)) return true;
    if (!alternatives) return false;
    GArray<GString> others;
    GOFontResource::GetAlternativeFontNames(name, others);
    for (int32_t i = 0; i < others.GetCount(); ++i)
        if (find(others[i])) return true;
    // The standard font's index is used directly on metricSubstitutes, so the two counts must
    // agree.
    static_assert(GOStandardFontMetrics::kFontCount == std::tuple_size_v<decltype(metricSubstitutes)>);
    const int32_t standard = GOFontResource::GetStandardFontIndex(name);
    if (standard >= 0) {
        GBuffer substitute;
        bool asked = false;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (metricSubstitutes[standard]) {
                // An empty name may be stored too; it records that the search found nothing, and
                // asked keeps that search from being run again.
                substitute = *metricSubstitutes[standard];
                asked = true;
            }
        }
        if (!asked) {
            const GOStandardFontMetrics::Font& font = GOStandardFontMetrics::GetFont(standard);
            GFFileManager::FindMetricCompatibleFont(font.family, font.bold, font.italic, substitute);
            // The search ran without the lock, so two threads may both have made it; each then
            // stores its own result for the same font.
            std::lock_guard<std::mutex> hold(lock);
            metricSubstitutes[standard] = substitute;
        }
        // The Type 1 form first: its built-in encoding is the standard
        // font's, where an OpenType form may carry another (the symbol
        // fonts' CFF encodings leave their codes empty).
        if (substitute.GetLength() > 0) {
            if (find(GString(substitute), true)) return true;
        }
    }
    out = GFFont();
    return false;
}

// Made anew at each call and owned by the caller, not kept with the document. An object that
// cannot be read as an output intent gives null.
std::unique_ptr<GOOutputIntent> GOObjectFactory::CreateOutputIntent(const GAObject& dict) {
    try {
        return std::make_unique<GOOutputIntent>(GADict(dict));
    } catch (const GAException&) {
        return nullptr;
    }
}

// Each document has its own three spaces, made at first use, whose names belong to that document.
// Families other than grey, RGB and CMYK give null.
GRef<GODeviceColorSpace> GOObjectFactory::GetDeviceSpace(const GADoc& doc, int32_t family) {
    const char* name = GOColorSpaceResource::FixedFamilyName(family);
    int32_t slot = 0;
    switch (family) {
        case GOColorSpaceResource::kDeviceGray:
            slot = 0;
            break;
        case GOColorSpaceResource::kDeviceRGB:
            slot = 1;
            break;
        case GOColorSpaceResource::kDeviceCMYK:
            slot = 2;
            break;
        default:
            // Leaves before name is used, so it does not matter what FixedFamilyName answered for
            // such a family.
            return nullptr;
    }
    // Without a valid document the name is made in the scratch document, and the space is new each
    // time.
    if (KeyOf(doc) == 0) return GODeviceColorSpace::Make(GAName(GAGetScratchDoc(), GBuffer(name), kGADirect));
    std::lock_guard<std::mutex> hold(lock);
    GRef<GODeviceColorSpace>& kept = KeptOf(KeyOf(doc)).devices[slot];
    if (!kept) kept = GODeviceColorSpace::Make(GAName(doc, GBuffer(name), kGADirect));
    return kept;
}

GRef<GOColorSpaceResource> GOObjectFactory::GetColorSpace(const GAObject& object) {
    // A direct device name gives its document's device space.
    if (object.GetType() == kGANameType && !object.IsIndirect()) {
        const int32_t family = GOColorSpaceResource::FamilyOfName(GAName(object).GetBytes());
        // Other names, such as Pattern, give no device space and go on to the table. An indirect
        // name goes there directly and is kept under its own object.
        if (GRef<GODeviceColorSpace> device = GetDeviceSpace(object.GetDoc(), family)) return device;
    }
    return Keep<GOColorSpaceResource>(object, GOObjectKind::kColorSpaceResource,
                                      [&] { return NewColorSpace(object); });
}

// PatternType is checked at each call, before the table is searched, so a stream that is no tiling
// pattern throws and is not kept as one.
GRef<GOTilingPatternResource> GOObjectFactory::GetTilingPattern(const GAStream& stream) {
    const GAObject type = stream.GetDict().Get(kPatternType);
    if (!type.IsValid() || type.GetType() != kGANumberType || GANumber(type).GetValue() != 1)
        throw GOSimpleException(kWrongPatternType);
    return Keep<GOTilingPatternResource>(stream, GOObjectKind::kTilingPatternResource,
                                         [&] { return GMakeRef<GOTilingPatternResource>(stream); });
}

GRef<GOLabSpace> GOObjectFactory::CreateLabSpace(const GADoc& doc, bool forJPX) {
    GAArray array(doc, kGADirect);
    array.Append(GAName(doc, GBuffer("Lab"), kGADirect));
    // The dictionary starts empty; the points are written into it through the space below.
    array.Append(GADict(doc, kGADirect));
    // The cast holds because the Lab row of kArrayRows makes this class. The new reference is
    // taken before the temporary one from GetColorSpace ends with the statement.
    GRef<GOLabSpace> space(static_cast<GOLabSpace*>(GetColorSpace(array).Get()));
    // Has to come before the setters, which change the object behind the space.
    space->PrepareObjectForChange();
    // Without the flag no white point is set here, and the caller has to supply it.
    if (forJPX) {
        space->SetWhitePoint(0.95, 1.0, 1.089);
        space->SetBlackPoint(0, 0, 0);
    }
    return space;
}

// Built in the same way as CreateLabSpace, through the CalGray row. No gamma is written, and under
// the PDF rules a missing Gamma means 1, so the space is linear, as the JPEG 2000 grey filters
// expect.
GRef<GOColorSpaceResource> GOObjectFactory::CreateJPXGraySpace(const GADoc& doc) {
    GAArray array(doc, kGADirect);
    array.Append(GAName(doc, GBuffer("CalGray"), kGADirect));
    array.Append(GADict(doc, kGADirect));
    GRef<GOCalibratedGraySpace> space(static_cast<GOCalibratedGraySpace*>(GetColorSpace(array).Get()));
    space->PrepareObjectForChange();
    space->SetWhitePoint(0.9505, 1.0, 1.089);
    return space;
}

GRef<GOColorSpaceResource> GOObjectFactory::CreateICCBasedSpace(const GADoc& doc, const GBuffer& profile,
                                                                int32_t count, const GArray<double>* ranges) {
    // The array is an indirect object, so several users in the document can refer to the one
    // space.
    GAArray array(doc, kGAIndirect);
    array.Append(GAName(doc, GBuffer("ICCBased"), kGADirect));
    array.Append(GOICCSpace::CreateProfileStream(doc, profile, count, ranges));
    return GetColorSpace(array);
}

GRef<GOColorSpaceResource> GOObjectFactory::CreateIndexedSpace(const GADoc& doc, GOColorSpaceResource& base,
                                                               int32_t hival, const GBuffer& lookup) {
    // Hival is the highest index and not the number of entries. The lookup string is stored as
    // given, so the caller must match it: a hival of 3 over an RGB base takes 4 entries of 3
    // bytes, 12 in all.
    if (hival < 0 || hival > GOIndexedSpace::kMaxHival) throw GOSimpleException(kSetIndexedHival);
    GAObject below = base.GetObject();
    // The base may belong to another document, and the new array must refer to an object of this
    // one. Below is a handle of its own, passed on in place of the base's.
    GAImportInto(below, doc, false);
    GAArray array(doc, kGAIndirect);
    array.Append(GAName(doc, GBuffer("Indexed"), kGADirect));
    array.Append(below);
    array.Append(GANumber(doc, kGADirect, hival));
    array.Append(GAString(doc, lookup, kGADirect));
    return GetColorSpace(array);
}

// Each pair is one output of the function, its first number the value at 0 and its second the
// value at 1. With the exponent N of 1 the outputs run in a straight line: the pair (0.2, 0.8)
// gives 0.5 at the input 0.5.
GRef<GOFunction> GOObjectFactory::CreateType2Function(const GADoc& doc,
                                                      const std::vector<std::pair<double, double>>& pairs) {
    GAArray c0(doc, kGADirect);
    GAArray c1(doc, kGADirect);
    // C0 and C1 grow together, so they have the same length, as the function type requires.
    for (const auto& [first, second] : pairs) {
        c0.Append(GANumber(doc, kGADirect, first));
        c1.Append(GANumber(doc, kGADirect, second));
    }
    GAArray domain(doc, kGADirect);
    domain.Append(GANumber(doc, kGADirect, 0));
    domain.Append(GANumber(doc, kGADirect, 1));
    GADict dict(doc, kGADirect);
    dict.Put(GName("FunctionType"), GANumber(doc, kGADirect, 2));
    dict.Put(GName("Domain"), domain);
    dict.Put(GName("C0"), c0);
    dict.Put(GName("C1"), c1);
    dict.Put(GName("N"), GANumber(doc, kGADirect, 1));
    // Goes through GetFunction, so the result is kept for the document like a function read from
    // it.
    return GetFunction(dict);
}

GOObjectFactory* GOObjectFactory::GetInstance() { return instance; }

void GOObjectFactory::SetInstance(GOObjectFactory* factory) {
    // Without this test, setting the current factory again would delete it and leave the pointer
    // dangling.
    if (factory == instance) return;
    // Takes over the ownership of the new factory. During the delete GetInstance still answers the
    // old one; a null argument leaves no factory. No lock is taken, so the caller must see to it
    // that no other thread uses the factory now.
    delete instance;
    instance = factory;
}
