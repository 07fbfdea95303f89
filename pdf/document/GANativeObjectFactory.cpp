/*
 * Creates, loads, keeps and drops the objects of a file-backed PDF document. A load looks in the
 * table of loaded objects first, then reads the object from its own place or out of an object
 * stream, and falls back to a scan of the file when the bytes do not parse as the object asked
 * for. New indirect objects take a number from the cross-reference table and count the containers
 * that refer to them, which decides whether they can be discarded. Tick bounds the memory in use,
 * and the Pause scopes keep it from running inside another operation. Methods hand out raw
 * pointers that the loaded table owns, so a caller has to take a reference before the next step
 * that can run Tick.
 */
#include "pdf/document/GANativeObjectFactory.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include "base/core/GAllocator.h"
#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GOutStream.h"
#include "base/io/GPartialInStream.h"
#include "pdf/document/GADocNativeImp.h"
#include "pdf/document/GADocSignals.h"
#include "pdf/file/GAFileErrors.h"
#include "pdf/file/GANativeComprObjStream.h"
#include "pdf/file/GANativeObjectBuilder.h"
#include "pdf/file/GANativeRecoveryScanner.h"
#include "pdf/file/GANativeXRefParser.h"
#include "pdf/file/GAObjectLoader.h"
#include "pdf/file/GAOpenEncryption.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/file/GAXRef.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/filters/GFilterSupport.h"
#include "pdf/objects/GADefaultEquivStrategy.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANativeContainers.h"
#include "pdf/objects/GANativeIndirectReference.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAScalarNativeImp.h"

namespace {

// A full collection every 10,000 steps keeps a walk of a large file near
// the memory of a small one, at no measurable cost in time; the discard
// search looks only through new objects no container refers to.
int32_t collectInterval = 10000;
// Shared by the factories of the process, while the counters compared with these intervals belong
// to each factory.
int32_t discardInterval = 1000;

std::mutex& FactoriesMutex() {
    static std::mutex mutex;
    return mutex;
}

// Made on first use, so it does not depend on the start order of other statics. The list has no
// lock of its own: callers hold FactoriesMutex while they use it.
GArray<GANativeObjectFactory*>& Factories() {
    static GArray<GANativeObjectFactory*> list;
    return list;
}

// Number and generation only: how the tables key objects.
GAObjectID Plain(const GAObjectID& id) { return GAObjectID(id.GetNumber(), id.generation); }

// The key word of an indirect object read from the file.
GAObjectID IndirectKey(const GAObjectID& id) {
    // The key holds the number without the new, modified or direct bits, so an object given this
    // key starts out as unchanged and indirect. A collection may then drop it and read it again.
    GAObjectID key;
    key.key = id.GetNumber();
    key.generation = id.generation;
    return key;
}

GAObjectImp* SharedNull() { return GAObjectNativeImp::GetSharedNull(); }

// The standard security handler as the objects' cipher.
class HandlerCipher final : public GANativeCipher {
public:
    // Holds a reference only, so the handler must outlive the cipher. OpenSecurity therefore
    // resets the cipher before the handler.
    explicit HandlerCipher(const GAStdSecurityHandler& h) : handler(h) {}
    void DecryptString(GBuffer& bytes, int32_t number, int32_t generation) const override {
        handler.DecryptString(bytes, number, generation);
    }
    void EncryptString(GBuffer& bytes, int32_t number, int32_t generation) const override {
        handler.EncryptString(bytes, number, generation);
    }

private:
    const GAStdSecurityHandler& handler;
};

bool IsXRefTyped(GAObjectImp* object) {
    static const GName kType("Type");
    if (!object || object->GetType() != kGADictType) return false;
    GAObject type = GADict(GAObject(object)).Get(kType);
    return type.GetType() == kGANameType && GAName(type) == "XRef";
}

// The header of an object stream as read: numbers[i] and offsets[i] belong together, and offsets
// count from first, not from the start of the data.
struct StreamHeader {
    int32_t first = 0;
    GArray<uint32_t> numbers;
    GArray<int64_t> offsets;
};

}  // namespace

// What is kept of an object stream once its header is read: where each
// object the header names starts and ends in the decoded data, ordered by
// number (the first of equal numbers first); or why the stream cannot be used.
struct GANativeObjectFactory::ObjectStreamIndex {
    struct Entry {
        uint32_t number;
        uint32_t start;
        uint32_t end;
    };
    std::vector<Entry> entries;
    // Every later load out of a stream that failed fails alike.
    std::exception_ptr failure;
    bool parsedWhole = false;
};

int32_t GANativeObjectFactory::GetCollectInterval() { return collectInterval; }
// Values below 1 become 1, which makes every counted step a full collection; 0 does not switch
// collecting off.
void GANativeObjectFactory::SetCollectInterval(int32_t value) { collectInterval = value < 1 ? 1 : value; }
int32_t GANativeObjectFactory::GetDiscardInterval() { return discardInterval; }
void GANativeObjectFactory::SetDiscardInterval(int32_t value) { discardInterval = value < 1 ? 1 : value; }

void GANativeObjectFactory::AddToFactoryList(GANativeObjectFactory* factory) {
    std::lock_guard<std::mutex> lock(FactoriesMutex());
    Factories().Append(factory);
}

void GANativeObjectFactory::RemoveFromFactoryList(GANativeObjectFactory* factory) {
    std::lock_guard<std::mutex> lock(FactoriesMutex());
    GArray<GANativeObjectFactory*>& list = Factories();
    // Removes the first match and stops; a factory that is not in the list changes nothing.
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        if (list[i] == factory) {
            list.RemoveAt(i);
            return;
        }
    }
}

GANativeObjectFactory::GANativeObjectFactory(GADocNativeImp* doc, GAXRef& xref,
                                             GANativeRecoveryScanner* recovery, bool canWrite,
                                             const GBuffer& filePassword)
    : GAObjectFactory(doc),
      table(&xref),
      owner(doc),
      scanner(recovery),
      password(filePassword),
      writable(canWrite) {
    // Runs before the factory is listed or connected. If it throws, the destructor does not run,
    // and no list entry or connection made below is left behind.
    OpenSecurity();
    AddToFactoryList(this);
    GReceiver<GEmptyMessage>::Connect(102);
    GReceiver<GADoc>::Connect(GADocSignal::kReleaseObjects);
}

GANativeObjectFactory::~GANativeObjectFactory() {
    // The signals are cut and the list entry removed first, so that neither leads to a factory
    // whose tables are being taken down.
    GReceiver<GADoc>::Disconnect(GADocSignal::kReleaseObjects);
    GReceiver<GEmptyMessage>::Disconnect(102);
    RemoveFromFactoryList(this);
    // The trailer is emptied before Purge, because an object it still holds would have more than
    // one reference and would stay.
    trailer = GADict();
    Purge();
    {
        // Purge leaves the objects held from outside. Their table references are released here,
        // after the other tables are emptied and with housekeeping paused: gone is destroyed
        // before pause, being declared after it, so destructors that call back find nothing to
        // count or discard.
        Pause pause(*this);
        GHashMap<GAObjectID, GRef<GAObjectImp>> gone;
        std::swap(gone, loaded);
        containerRefs.RemoveAll();
        candidates.SetSize(0);
        candidateSlots.RemoveAll();
        memoryStreams.RemoveAll();
    }
    // The loader refers to the handler.
    plainLoader.reset();
}

void GANativeObjectFactory::OpenSecurity() {
    // Torn down from user to used: the loader and the cipher go before the handler they refer to.
    // The method can run again, as SetPassword does, so nothing of the earlier security state may
    // remain.
    plainLoader.reset();
    cipher.reset();
    security.reset();
    encryptId = GAObjectID();
    plainLoader = std::make_unique<GAObjectLoader>(table->GetOriginal(), scanner);
    trailer = table->GetTrailer();
    // Without a valid trailer there is no encryption entry to read: the factory goes on with no
    // handler and no cipher, and loads skip decryption.
    if (!trailer.IsValid()) return;
    static const GName kEncrypt("Encrypt");
    // The target is remembered only when the entry is a reference. NeedsDecryption uses it to
    // leave the encryption dictionary alone, since that dictionary must be readable before there
    // is a key.
    GAObject encrypt = trailer.Get(kEncrypt);
    if (encrypt.GetType() == kGAReferenceType)
        encryptId = static_cast<GANativeIndirectReference*>(encrypt.GetImp())->GetTarget();
    security = GAOpenEncryption(trailer, *plainLoader, password.bytes);
    if (security) cipher = std::make_unique<HandlerCipher>(*security);
}

void GANativeObjectFactory::SetPassword(const GBuffer& value) {
    password = value;
    // Objects and stream data read under the old password are dropped before the new handler is
    // opened, or later loads would find them in the tables. An object held from outside survives
    // Purge and keeps the contents it has.
    Purge();
    ForgetObjectStreams();
    OpenSecurity();
}

void GANativeObjectFactory::CheckWritable() const {
    if (!writable) throw GAExLowLevelNative(GAExceptionCode::kReadOnlyCreate);
}

// Creation.
void GANativeObjectFactory::RegisterNew(GAObjectNativeImp* object) {
    {
        // A new object starts with 0 container references and is therefore a candidate at once.
        // Until a container refers to it or a caller holds it, the table's reference is the only
        // one and DiscardOne may take it.
        Pause pause(*this);
        const GAObjectID id = Plain(object->GetObjectID());
        loaded.Set(id, GRef<GAObjectImp>(object));
        containerRefs.Set(object, 0);
        AddCandidate(object);
    }
    object->SetDocument(owner);
}

template <class T, class... Args>
T* GANativeObjectFactory::Make(GAObjectStorage storage, Args&&... args) {
    // Runs before the object exists, so a step caused by this creation cannot discard the object
    // being made.
    Tick(false);
    if (storage == kGAIndirect) {
        // Checked before a number is taken, so a read-only document fails without using one up.
        // Direct objects skip the check.
        CheckWritable();
        GAObjectID id = table->TakeFreeObjectId();
        // The state bits share the key word with the number. The modified bit keeps the object
        // from being dropped as unchanged, since there is no copy in the file to read again.
        id.key = id.GetNumber() | GAObjectNativeImp::kNewBit | GAObjectNativeImp::kModifiedBit;
        auto* object = new T(id, std::forward<Args>(args)...);
        RegisterNew(object);
        return object;
    }
    // A direct object has no number and enters no table. Its life rests on the references of
    // whoever holds it, and housekeeping does not see it.
    GAObjectID id;
    id.key = GAObjectNativeImp::kDirectBit | GAObjectNativeImp::kNewBit | GAObjectNativeImp::kModifiedBit;
    auto* object = new T(id, std::forward<Args>(args)...);
    object->SetDocument(owner);
    return object;
}

GAArrayImp* GANativeObjectFactory::CreateArray(GAObjectStorage storage) {
    // Inline storage does not go through Make: no Tick runs here and no object number is taken.
    // The other Create methods split in the same way.
    if (storage == kGAInline) return CreateInlineArray();
    return Make<GAArrayNativeImp>(storage);
}

GAArrayIteratorImp* GANativeObjectFactory::NewArrayIterator(GAArrayImp* array, bool backward) {
    // An array made inline is not a GAArrayNativeImp, so the iterator is chosen by the real type
    // of the array and not by the factory that is asked.
    if (auto* native = dynamic_cast<GAArrayNativeImp*>(array))
        return new GAArrayIteratorNativeImp(*native, backward);
    return NewInlineArrayIterator(array, backward);
}

GABoolImp* GANativeObjectFactory::CreateBool(bool value, GAObjectStorage storage) {
    if (storage == kGAInline) return CreateInlineBool(value);
    return Make<GABoolNativeImp>(storage, value);
}

GADictImp* GANativeObjectFactory::CreateDict(GAObjectStorage storage) {
    if (storage == kGAInline) return CreateInlineDict();
    return Make<GADictNativeImp>(storage);
}

GADictIteratorImp* GANativeObjectFactory::NewDictIterator(GADictImp* dict) {
    if (auto* native = dynamic_cast<GADictNativeImp*>(dict)) return new GADictIteratorNativeImp(*native);
    return NewInlineDictIterator(dict);
}

GANameImp* GANativeObjectFactory::CreateName(const GBuffer& bytes, GAObjectStorage storage) {
    if (storage == kGAInline) return CreateInlineName(bytes);
    return Make<GANameNativeImp>(storage, bytes);
}

GANullImp* GANativeObjectFactory::GetNull() { return GAGetSharedNull(); }

GANumberImp* GANativeObjectFactory::CreateNumber(GAObjectStorage storage, double value) {
    if (storage == kGAInline) return CreateInlineNumber(value);
    return Make<GANumberNativeImp>(storage, value);
}

GAStringImp* GANativeObjectFactory::CreateString(const GBuffer& bytes, GAObjectStorage storage) {
    if (storage == kGAInline) return CreateInlineString(bytes);
    return Make<GAStringNativeImp>(storage, bytes);
}

GAObject GANativeObjectFactory::FindEquivalentObject(const GAObject& object) {
    if (!object.IsValid()) return GAObject();
    // Only new objects have a count. One that two or more containers refer to is not matched,
    // while an object read from the file has no count and goes on to the search.
    const int32_t* count = containerRefs.Find(object.GetImp());
    if (count && *count > 1) return GAObject();
    Pause pause(*this);
    // The search runs over a copy of the table, because comparing objects may load others and
    // change the table during the walk. The copied references also keep the candidates alive until
    // the search ends.
    GArray<GRef<GAObjectImp>> candidates;
    loaded.ForEach([&](const GAObjectID&, GRef<GAObjectImp>& value) { candidates.Append(value); });
    GADefaultEquivStrategy strategy;
    for (const GRef<GAObjectImp>& candidate : candidates) {
        if (candidate.Get() == object.GetImp() || !candidate->IsIndirect()) continue;
        if (candidate->GetType() != object.GetType()) continue;
        if (object.GetImp()->IsEquivalent(GAObject(candidate), strategy)) return GAObject(candidate);
    }
    return GAObject();
}

int64_t GANativeObjectFactory::GetByteOffset(int32_t number, int32_t generation) {
    // The number is masked to the bits a number may use, so a larger or negative argument cannot
    // spill into the state bits of the key.
    const GAObjectID id(static_cast<uint32_t>(number) & GAObjectID::kNumberMask,
                        static_cast<uint16_t>(generation));
    GAXRefOriginal& original = table->GetOriginal();
    // Only an object that stands by itself in the file has an offset to give. A new or free one
    // has none, and a compressed one has a place inside its object stream instead; these end in
    // kNoOffsetForNew.
    if (!table->IsInUse(id) || !original.IsInUse(id) || original.IsCompressed(id) ||
        table->GetOffset(id) <= 0)
        throw GAExLowLevelNative(GAExceptionCode::kNoOffsetForNew);
    return table->GetOffset(id);
}

int64_t GANativeObjectFactory::GetObjectByteOffset(const GAObjectID& id) {
    return GetByteOffset(static_cast<int32_t>(id.GetNumber()), id.generation);
}

void GANativeObjectFactory::Close() {
    Purge();
    ForgetObjectStreams();
    while (!revisionTables.empty()) revisionTables.pop_back();
}

GAObject GANativeObjectFactory::GetIndirectObject(int32_t number, int32_t generation) {
    const GAObjectID id(static_cast<uint32_t>(number) & GAObjectID::kNumberMask,
                        static_cast<uint16_t>(generation));
    // Changed and new objects stay: reading them again would lose the changes.
    if (const GRef<GAObjectImp>* done = loaded.Find(id)) {
        const GAObjectNativeImp* native = GAObjectNativeImp::From(done->Get());
        if (native && native->IsModifiedMarked()) return GAObject(done->Get());
        // An unchanged copy is taken out of the table so that Load reads the object afresh. A
        // caller that still holds the old copy keeps it, but it is a separate object from then on.
        Unregister(id);
    }
    return GAObject(Load(id));
}

void GANativeObjectFactory::GetRevisionXRefs(GArray<GAXRef*>& out) {
    GAXRefOriginal& original = table->GetOriginal();
    const GArray<int64_t>& ends = original.GetRevisionEnds();
    if (original.GetFile()) {
        // The last end belongs to the original table itself, so tables are built only for the ends
        // before it. With 3 ends, tables are made for ends[0] and ends[1], and out gets those two
        // followed by the original.
        for (int32_t i = static_cast<int32_t>(revisionTables.size()); i + 1 < ends.GetCount(); ++i) {
            auto older = std::make_unique<GAXRefOriginal>(original.GetFile(), ends[i]);
            GANativeXRefParser(*older).Read();
            // Kept only after Read has succeeded. The loop starts at the number already kept, so a
            // later call goes on from the revision that failed. The pointers handed out belong to
            // the factory and end with Close.
            revisionTables.push_back(std::move(older));
        }
    }
    out.SetSize(0);
    for (const std::unique_ptr<GAXRefOriginal>& older : revisionTables) out.Append(older.get());
    out.Append(&original);
}

GAObject GANativeObjectFactory::GetObject(const GAObjectID& id) { return GAObject(Load(id)); }

uint16_t GANativeObjectFactory::GetMaxGeneration(uint32_t number) {
    // The counter limits how deep calls may nest. Once it is used up the answer is 0 and the table
    // is not asked.
    if (recursionGuard <= 0) return 0;
    --recursionGuard;
    const uint16_t generation = table->GetMaxGeneration(number);
    ++recursionGuard;
    return generation;
}

GAObject GANativeObjectFactory::Resolve(const GAObject& object) {
    if (!object.IsValid() || object.GetType() != kGAReferenceType) return object;
    return GAObject(Load(static_cast<GANativeIndirectReference*>(object.GetImp())->GetTarget()));
}

// The tables.
bool GANativeObjectFactory::IsRegistered(const GAObjectID& id) const {
    // Number 0 counts as registered although it has no entry; Load answers it with the shared
    // null.
    return id.GetNumber() == 0 || loaded.Find(Plain(id));
}

bool GANativeObjectFactory::IsObjectModified(const GAObjectID& id) const {
    // The table is asked first, because a changed object need not be in memory: after SwapOut it
    // has left the loaded table.
    if (table->IsModified(id)) return true;
    const GRef<GAObjectImp>* object = loaded.Find(Plain(id));
    const auto* native = object ? dynamic_cast<const GAObjectNativeImp*>(object->Get()) : nullptr;
    return native && native->IsModifiedMarked();
}

void GANativeObjectFactory::AddContainerRef(const GAObjectID& id) {
    if ((id.key & GAObjectNativeImp::kDirectBit) != 0) return;
    const GRef<GAObjectImp>* object = loaded.Find(Plain(id));
    if (!object) return;
    if (int32_t* count = containerRefs.Find(object->Get())) {
        // The first reference from a container ends the object's time as a candidate; further ones
        // only raise the count. Direct objects and objects read from the file are not counted.
        if (++*count == 1) RemoveCandidate(object->Get());
    }
}

void GANativeObjectFactory::DropContainerRef(const GAObjectID& id) {
    if ((id.key & GAObjectNativeImp::kDirectBit) != 0) return;
    const GRef<GAObjectImp>* object = loaded.Find(Plain(id));
    if (!object) return;
    if (int32_t* count = containerRefs.Find(object->Get())) {
        // At 0 the object becomes a candidate again, but it is not deleted here. It goes only when
        // a later DiscardOne finds the table as its sole holder.
        if (--*count == 0) AddCandidate(GAObjectNativeImp::From(object->Get()));
    }
}

int32_t GANativeObjectFactory::GetCreationState(const GAObjectImp* object) const {
    const int32_t* count = containerRefs.Find(object);
    // -1 means the object has no count, as with one read from the file or already unregistered; 0
    // or more is the number of container references to a new object.
    return count ? *count : -1;
}

bool GANativeObjectFactory::IsCompressed(const GAObjectID& id) const {
    if (const bool* choice = compression.Find(Plain(id))) return *choice;
    return table->IsCompressed(id);
}

bool GANativeObjectFactory::IsInXRefStream(const GAObjectID& id) const {
    if (const bool* choice = compression.Find(Plain(id))) return *choice;
    return table->IsInXRefStream(id);
}

void GANativeObjectFactory::SetCompressed(const GAObjectID& id, bool value) {
    // One choice answers both IsCompressed and IsInXRefStream and goes before what the table says.
    // It outlives Unregister, so swapping an object out does not lose it; DiscardOne removes it.
    compression.Set(Plain(id), value);
}

void GANativeObjectFactory::Unregister(const GAObjectID& raw) {
    const GAObjectID id = Plain(raw);
    GRef<GAObjectImp>* slot = loaded.Find(id);
    if (!slot) return;
    // The reference is moved to a local, so the object lives until the end of the method. Its
    // destructor can release other objects and call back into these tables, which by then no
    // longer name it.
    GRef<GAObjectImp> object = std::move(*slot);
    loaded.Remove(id);
    streamData.Remove(id);
    containerRefs.Remove(object.Get());
    RemoveCandidate(object.Get());
    memoryStreams.Remove(object.Get());
}

void GANativeObjectFactory::AddCandidate(GAObjectNativeImp* object) {
    if (!object || candidateSlots.Find(object)) return;
    // The slot is the index the object is about to get, so it has to be set before the append. The
    // early return keeps an object from being listed twice.
    candidateSlots.Set(object, candidates.GetCount());
    candidates.Append(object);
}

void GANativeObjectFactory::RemoveCandidate(const GAObjectImp* object) {
    const int32_t* found = candidateSlots.Find(object);
    if (!found) return;
    // The last candidate takes the place of the one that leaves.
    const int32_t slot = *found;
    const int32_t last = candidates.GetCount() - 1;
    if (slot != last) {
        // Filling the gap with the last candidate makes a removal cost the same however long the
        // list is. Taking B out of A, B, C, D leaves A, D, C with D at slot 1. The slot number was
        // copied first, since setting an entry may move what found points to.
        candidates[slot] = candidates[last];
        candidateSlots.Set(candidates[slot], slot);
    }
    candidates.SetSize(last);
    candidateSlots.Remove(object);
}

// Loading.
bool GANativeObjectFactory::NeedsDecryption(const GAObjectImp* object, const GAObjectID& id) {
    // The encryption dictionary is stored in plain form, and decrypting it would spoil it.
    if (!encryptId.IsNull() && Plain(id) == encryptId) return false;
    // From version 4 on a document can leave its metadata unencrypted. The object the catalog
    // names as Metadata is then taken as it is; the comparison uses the number alone.
    if (security && security->GetVersion() >= 4 && !security->GetEncryptMetadata()) {
        static const GName kRoot("Root");
        static const GName kMetadata("Metadata");
        // This can load the catalog, which comes back here for the catalog itself. That inner call
        // finds it in the loaded table, where ParseAndRegister puts an object before asking, so
        // the recursion ends.
        GAObject root = Resolve(trailer.Get(kRoot));
        if (root.GetType() == kGADictType) {
            // Read as stored: the catalog's entry names the object.
            const auto* dict = dynamic_cast<const GADictNativeImp*>(root.GetImp());
            const int32_t slot = dict ? dict->GetEntries().FindSlot(kMetadata) : -1;
            if (slot >= 0) {
                const GAObjectImp* raw = dict->GetEntries().GetValueAt(slot).Get();
                if (raw && raw->GetType() == kGAReferenceType &&
                    static_cast<const GANativeIndirectReference*>(raw)->GetTarget().GetNumber() ==
                        id.GetNumber())
                    return false;
            }
        }
    }
    // The list is fetched once, on the first object that gets this far, and reused for later ones.
    // Cross-reference streams are not encrypted, so their ids are excluded.
    if (!xrefStreamIds) {
        xrefStreamIds = std::make_unique<GArray<GAObjectID>>();
        table->GetXRefStreamIds(*xrefStreamIds);
    }
    for (const GAObjectID& x : *xrefStreamIds)
        if (x == Plain(id)) return false;
    return !IsXRefTyped(const_cast<GAObjectImp*>(object));
}

GAObjectImp* GANativeObjectFactory::ParseAndRegister(const GAObjectID& id, std::unique_ptr<GInStream> stream,
                                                     int64_t base, bool fromFile, bool& failed) {
    // Reports bytes that are not the wanted object through failed, so that the caller can try
    // another place. Other errors are thrown, because a second place would not cure them.
    failed = false;
    GANativeObjectBuilder builder;
    GAObject parsed;
    try {
        parsed = builder.Parse(stream.get());
    } catch (const GASimpleException& e) {
        if (e.GetCode() != GAExceptionCode::kParserError) throw;
        failed = true;
        return nullptr;
    }
    // The parts a parse makes count towards the next full collection, so large objects bring it
    // sooner than small ones.
    collectCounter += builder.GetCreatedCount();
    // A null is answered with the shared object and is not entered in the table, so a later load
    // of the same id reads it again.
    if (parsed.GetType() == kGANullType) return SharedNull();
    GAObjectNativeImp* native = GAObjectNativeImp::From(parsed.GetImp());
    // The number and generation in front of the object must match the request. If the table sends
    // object 12 to a place that holds 15, that is a failure and not a result.
    if (!native || !builder.HasIdentity() || builder.GetNumber() != id.GetNumber() ||
        builder.GetGeneration() != id.generation) {
        failed = true;
        return nullptr;
    }
    GRef<GAObjectImp> object(parsed.GetImp());
    if (builder.IsStream()) {
        // The stream's start was counted from the start of the input, so for the file the place of
        // the object is added: an object at 1,000 whose data starts 45 bytes in gives 1,045.
        // Otherwise the start stands alone.
        object = MakeLoadedStream(native, id, (fromFile ? base : 0) + builder.GetStreamStart(), fromFile);
        native = GAObjectNativeImp::From(object.Get());
    }
    native->SetObjectKey(IndirectKey(id));
    const GAObjectID key = Plain(id);
    // Entered before decryption, because NeedsDecryption may load the catalog, and that load may
    // ask for this very object. If a later step throws, the entry is removed again, so no
    // half-prepared object stays behind.
    loaded.Set(key, object);
    try {
        native->SetDocument(owner);
        if (cipher && fromFile && NeedsDecryption(object.Get(), id)) native->Decrypt(*cipher);
    } catch (...) {
        Unregister(key);
        throw;
    }
    return object.Get();
}

GAObjectImp* GANativeObjectFactory::Load(const GAObjectID& raw) {
    const GAObjectID id = Plain(raw);
    if (id.GetNumber() == 0) return SharedNull();
    // An object already loaded is returned before Tick, so finding it costs no step and cannot
    // cause a collection that takes it away.
    if (const GRef<GAObjectImp>* done = loaded.Find(id)) return done->Get();
    // Must come before the Pause, which would make it do nothing. From there on no housekeeping
    // runs until the result is returned, so objects only the table holds survive nested loads.
    Tick(false);
    Pause pause(*this);
    if (table->IsCompressed(id) && table->IsInUse(id)) {
        const GAObjectID streamId = table->GetObjectStreamId(id);
        // An object stream listed inside itself is found by the scan alone.
        if (streamId == id) return LoadScanned(id);
        GAObjectImp* single = LoadFromObjectStream(streamId, id);
        // An object stream can hold a null or a bare reference for the id; that arrives as a null
        // pointer and is turned into the shared null. A failure throws instead.
        return single ? single : SharedNull();
    }
    bool fromFile = true;
    std::unique_ptr<GInStream> input = table->OpenObject(id, fromFile);
    if (!input) return SharedNull();
    bool failed = false;
    // Only a failed parse leads to the scan. An object the table cannot open has already been
    // answered with null above.
    GAObjectImp* result = ParseAndRegister(id, std::move(input), table->GetOffset(id), fromFile, failed);
    if (!failed) return result;
    return LoadScanned(id);
}

GAObjectImp* GANativeObjectFactory::LoadScanned(const GAObjectID& id) {
    // The file is scanned once, on the first object not where its table
    // says, when the open did not scan it already.
    GAPDFFile* file = table->GetOriginal().GetFile();
    if (!scanner && file && !onDemandScanner) {
        try {
            // A file that cannot be scanned is reported as a parser error, the same error a load
            // gives when the scan does not know the object. The scanner is kept only when it was
            // built, so a later load may try again.
            onDemandScanner = std::make_unique<GANativeRecoveryScanner>(*file);
        } catch (const GException&) {
            GAThrowFileError(GAExceptionCode::kParserError);
        }
    }
    GANativeRecoveryScanner* scan = scanner ? scanner : onDemandScanner.get();
    // Where the scan found the object, when it did; an object that cannot
    // be read is an error of the load that asked for it.
    if (!scan || scan->GetObjectOffset(id) <= 0) GAThrowFileError(GAExceptionCode::kParserError);
    // The scan counts from the file header, so what stands before the header is added: with the
    // header at 10 and a scanned offset of 200 the object is at 210.
    const int64_t at = table->GetOriginal().GetHeaderOffset() + scan->GetObjectOffset(id);
    bool failed = false;
    GAObjectImp* result = ParseAndRegister(id, scan->OpenObjectAt(id), at, true, failed);
    // The scan is the last resort, so a second failure is an error and does not lead to another
    // attempt.
    if (failed) GAThrowFileError(GAExceptionCode::kParserError);
    return result;
}

namespace {

// Decoded object streams kept at once; together within the cap of one.
constexpr size_t kKeptDecodedStreams = 4;

// The loaded object stream of streamId, with its header read. An object
// stream never lies in another one: no chains, no cycles. One whose entry
// lists it inside itself loads from where the scan finds it.
GRef<GAObjectImp> OpenObjectStream(GANativeObjectFactory& factory, const GAXRef& table,
                                   const GAObjectID& streamId, StreamHeader& header) {
    // Checked before the load, since following a stream that lies in another stream could go round
    // in a circle.
    if (table.IsCompressed(streamId) && table.GetObjectStreamId(streamId) != streamId)
        GAThrowFileError(GAExceptionCode::kParserError);
    GRef<GAObjectImp> stream(factory.Load(streamId));
    if (stream->GetType() == kGANullType) GAThrowFileError(GAExceptionCode::kParserError);
    GADict dict(GAObject(stream.Get()));
    const int32_t count = dict.GetNumber("N").GetInt();
    header.first = dict.GetNumber("First").GetInt();
    if (count < 0 || header.first < 0) GAThrowFileError(GAExceptionCode::kParserError);
    // The pairs stand before First: a short header never scans the objects.
    if (!GAReadObjectStreamHeader(
            std::make_unique<GPartialInStream>(factory.OpenStreamObjectData(stream.Get(), streamId, true), 0,
                                               header.first),
            count, header.numbers, header.offsets))
        GAThrowFileError(GAExceptionCode::kParserError);
    return stream;
}

}  // namespace

const GInStream& GANativeObjectFactory::ObjectStreamBytes(const GAObjectID& streamId) {
    const uint32_t number = streamId.GetNumber();
    for (size_t i = 0; i < streamBytes.size(); ++i) {
        if (streamBytes[i].number != number) continue;
        // The list is ordered by last use, the newest at the back. Asking for 9 in 7, 9, 12, 15
        // gives 7, 12, 15, 9. Readers clone the returned stream, because it belongs to the list
        // and a later call may evict it.
        std::rotate(streamBytes.begin() + static_cast<std::ptrdiff_t>(i),
                    streamBytes.begin() + static_cast<std::ptrdiff_t>(i) + 1, streamBytes.end());
        return *streamBytes.back().data;
    }
    // An object stream never lies in another one; one listed inside itself
    // loads from where the scan finds it.
    if (table->IsCompressed(streamId) && table->GetObjectStreamId(streamId) != streamId)
        GAThrowFileError(GAExceptionCode::kParserError);
    GRef<GAObjectImp> stream(Load(streamId));
    if (stream->GetType() == kGANullType) GAThrowFileError(GAExceptionCode::kParserError);
    auto bytes = std::make_unique<GBuffer>();
    {
        std::unique_ptr<GInStream> data(OpenStreamObjectData(stream.Get(), streamId, true));
        // Decoded in full before room is made, so a stream that fails to decode pushes nothing out
        // of the list.
        GFilterSupport::DecodeAll(*data, *bytes, GANativeComprObjStream::kMaxDecodedBytes);
    }
    const int64_t size = bytes->GetLength();
    // The least recently used streams leave from the front until both limits hold: fewer than
    // kKeptDecodedStreams before the new one is added, and a total within the cap with it. A
    // single large stream can therefore empty the list.
    while (!streamBytes.empty() && (streamBytes.size() >= kKeptDecodedStreams ||
                                    streamBytesTotal + size > GANativeComprObjStream::kMaxDecodedBytes)) {
        streamBytesTotal -= streamBytes.front().size;
        streamBytes.erase(streamBytes.begin());
    }
    streamBytes.push_back({number, size, std::make_unique<GMemoryInStream>(bytes.release())});
    streamBytesTotal += size;
    return *streamBytes.back().data;
}

GANativeObjectFactory::ObjectStreamIndex& GANativeObjectFactory::IndexObjectStream(
    const GAObjectID& streamId) {
    std::unique_ptr<ObjectStreamIndex>& slot = streamIndexes[streamId.GetNumber()];
    if (slot) {
        // A stream that failed once is not decoded again; each later load out of it gets the kept
        // exception.
        if (slot->failure) std::rethrow_exception(slot->failure);
        return *slot;
    }
    slot = std::make_unique<ObjectStreamIndex>();
    ObjectStreamIndex& index = *slot;
    try {
        const GInStream& bytes = ObjectStreamBytes(streamId);
        // ObjectStreamBytes leaves the stream it returns at the back of the list, so this is that
        // stream's size. It has to be read before another call can change the order.
        const int64_t size = streamBytes.back().size;
        GADict dict(GAObject(Load(streamId)));
        const int32_t count = dict.GetNumber("N").GetInt();
        const int64_t first = dict.GetNumber("First").GetInt();
        if (count < 0 || first < 0) GAThrowFileError(GAExceptionCode::kParserError);
        // The pairs stand before First: a short header never reads the objects.
        GArray<uint32_t> numbers;
        GArray<int64_t> offsets;
        if (!GAReadObjectStreamHeader(std::make_unique<GPartialInStream>(bytes.Clone(), 0, first), count,
                                      numbers, offsets))
            GAThrowFileError(GAExceptionCode::kParserError);
        for (int32_t i = 0; i < numbers.GetCount(); ++i) {
            // An offset outside the data names nothing.
            if (offsets[i] < 0 || offsets[i] >= size - first) continue;
            const auto start = static_cast<uint32_t>(first + offsets[i]);
            // The end is set to the end of the data for now, which stays right for the object that
            // starts last.
            index.entries.push_back({numbers[i], start, static_cast<uint32_t>(size)});
        }
        // Each object ends where the next one in the data starts.
        std::vector<uint32_t> starts;
        starts.reserve(index.entries.size());
        for (const ObjectStreamIndex::Entry& entry : index.entries) starts.push_back(entry.start);
        std::sort(starts.begin(), starts.end());
        for (ObjectStreamIndex::Entry& entry : index.entries) {
            // Looks for the first start that is greater and not merely the next entry, since the
            // header need not list offsets in order and two entries may share one. With size 500,
            // First 20 and offsets 100, 0, 100 the starts are 120, 20, 120: the second object ends
            // at 120, the other two at 500.
            auto next = std::upper_bound(starts.begin(), starts.end(), entry.start);
            if (next != starts.end()) entry.end = *next;
        }
        // Must be stable: ParseFromObjectStream takes the first entry of a number, which is then
        // the one the header named first.
        std::stable_sort(index.entries.begin(), index.entries.end(),
                         [](const ObjectStreamIndex::Entry& a, const ObjectStreamIndex::Entry& b) {
                             return a.number < b.number;
                         });
        index.entries.shrink_to_fit();
    } catch (const GMemoryException&) {
        // Lack of memory says nothing about the stream, so the entry is removed and a later load
        // starts over. Other errors are kept in the index and repeated.
        streamIndexes.erase(streamId.GetNumber());
        throw;
    } catch (const GException&) {
        index.failure = std::current_exception();
        throw;
    }
    return index;
}

int32_t GANativeObjectFactory::ParseFromObjectStream(const ObjectStreamIndex& index,
                                                     const GAObjectID& streamId, const GAObjectID& id,
                                                     GAObjectImp*& result) {
    // Returns 1 when the entry was read, 0 when the header does not name the object, and -1 when
    // the bytes there are not a usable object. With 1 the result can still be null, for a stored
    // null or a bare reference.
    result = nullptr;
    auto entry = std::lower_bound(
        index.entries.begin(), index.entries.end(), id.GetNumber(),
        [](const ObjectStreamIndex::Entry& e, uint32_t number) { return e.number < number; });
    if (entry == index.entries.end() || entry->number != id.GetNumber()) return 0;
    // The parser sees only the bytes from this start to the next, so a damaged object cannot run
    // on into its neighbour.
    auto data = std::make_unique<GPartialInStream>(ObjectStreamBytes(streamId).Clone(), entry->start,
                                                   entry->end - entry->start);
    GANativeObjectBuilder builder;
    GAObject object;
    try {
        object = builder.Parse(data.get());
    } catch (const GASimpleException& e) {
        if (e.GetCode() != GAExceptionCode::kParserError) throw;
        return -1;
    }
    collectCounter += builder.GetCreatedCount();
    // Objects in an object stream stand without a number and generation in front. Finding them
    // means the offset leads to something else.
    if (!object.IsValid() || builder.HasIdentity()) return -1;
    GAObjectNativeImp* native = GAObjectNativeImp::From(object.GetImp());
    if (!native || object.GetType() == kGANullType || object.GetType() == kGAReferenceType) return 1;
    // The format gives objects in object streams generation 0. Their strings are not encrypted one
    // by one, only the stream as a whole, so no Decrypt follows here as it does in
    // ParseAndRegister.
    const GAObjectID key(id.GetNumber(), 0);
    native->SetObjectKey(IndirectKey(key));
    loaded.Set(key, GRef<GAObjectImp>(object.GetImp()));
    native->SetDocument(owner);
    result = object.GetImp();
    return 1;
}

GAObjectImp* GANativeObjectFactory::LoadFromObjectStream(const GAObjectID& streamId, const GAObjectID& id) {
    ObjectStreamIndex& index = IndexObjectStream(streamId);
    GAObjectImp* result = nullptr;
    if (ParseFromObjectStream(index, streamId, id, result) > 0) return result;
    // A header that does not name the object, or names a wrong place: the
    // objects matched by position, once for the stream.
    if (!index.parsedWhole) {
        // Set before the pass, so a pass that throws is not repeated for each object of the
        // stream; later loads go straight to the table lookup.
        index.parsedWhole = true;
        LoadObjectStream(streamId);
    }
    // The pass returns nothing itself: it fills the loaded table, and the object is looked up
    // there. If it is still missing, the load fails.
    if (const GRef<GAObjectImp>* done = loaded.Find(Plain(id))) return done->Get();
    GAThrowFileError(GAExceptionCode::kParserError);
}

void GANativeObjectFactory::ForgetObjectStreams() {
    streamIndexes.clear();
    streamBytes.clear();
    streamBytesTotal = 0;
}

void GANativeObjectFactory::LoadObjectStream(const GAObjectID& streamId) {
    StreamHeader header;
    GRef<GAObjectImp> stream(OpenObjectStream(*this, *table, streamId, header));
    // Wraps the data from First onward so that one parse yields the objects as the elements of a
    // single array. Anything but an array means the contents could not be read that way.
    auto wrapped = std::make_unique<GANativeComprObjStream>(std::make_unique<GPartialInStream>(
        OpenStreamObjectData(stream.Get(), streamId, true), header.first, -1));
    GANativeObjectBuilder builder;
    GAObject parsed = builder.Parse(wrapped.get());
    if (parsed.GetType() != kGAArrayType || builder.HasIdentity())
        GAThrowFileError(GAExceptionCode::kParserError);
    collectCounter += builder.GetCreatedCount();
    auto* array = static_cast<GAArrayNativeImp*>(parsed.GetImp());
    // Matched by position, not by the header's offsets; what a newer
    // revision redefined is dropped.
    for (int32_t i = 0; i < header.numbers.GetCount() && i < array->GetCount(); ++i) {
        GAObjectImp* element = array->GetRaw(i);
        GAObjectNativeImp* native = GAObjectNativeImp::From(element);
        if (!native || element->GetType() == kGANullType || element->GetType() == kGAReferenceType) continue;
        const GAObjectID id(header.numbers[i], 0);
        // An element is taken only if the table still places its number in this stream. An object
        // already loaded stays, since its copy in memory may carry changes that this one would
        // overwrite.
        if (!table->IsCompressed(id) || table->GetObjectStreamId(id) != streamId || !table->IsInUse(id) ||
            loaded.Find(id))
            continue;
        native->SetObjectKey(IndirectKey(id));
        loaded.Set(id, GRef<GAObjectImp>(element));
        native->SetDocument(owner);
    }
}

void GANativeObjectFactory::PatchStoredKey(const GAObjectID& id, const GBuffer& key, const GBuffer& text) {
    std::unique_ptr<GOutStream> patch(table->CreateKeyPatch(Plain(id), key));
    if (!patch) throw GAExLowLevel(GAExceptionCode::kLowLevel);
    patch->Write(text);
    patch->Flush();
}

// Housekeeping.
void GANativeObjectFactory::Tick(bool force) {
    if (enabled <= 0) return;
    // Releasing and writing objects below can call back into the factory; with housekeeping
    // paused, such a call does not start a second collection.
    Pause pause(*this);
    if (++discardCounter >= discardInterval) DiscardOne();
    // A forced call goes on whatever the count. With the starting intervals, a discard is tried
    // every 1,000 steps and a full collection runs after 10,000, or sooner when parses have raised
    // the counter.
    if (!force && ++collectCounter < collectInterval) return;
    collectCounter = 0;
    // Repeated until nothing is found, because dropping the contents of one object can take the
    // last container reference from another and make it a candidate.
    while (DiscardOne()) {
    }
    // The walk only collects. Unregister removes entries from the loaded table, which must not
    // change while ForEach goes through it.
    GArray<GAObjectID> drop;
    GArray<GRef<GAObjectImp>> swap;
    loaded.ForEach([&](const GAObjectID& id, GRef<GAObjectImp>& value) {
        GAObjectNativeImp* native = GAObjectNativeImp::From(value.Get());
        if (!native || !native->IsUnreferenced()) return;
        if (!native->IsModifiedMarked()) {
            // Streams are left out and stay in memory here; the low-memory message writes out the
            // ones listed in memoryStreams through SwapOutStream.
            drop.Append(id);
        } else if (writable && native->IsSwappable() && value->GetType() != kGAStreamType) {
            // A read-only document has nowhere to put changes: they stay.
            swap.Append(value);
        }
    });
    for (const GAObjectID& id : drop) Unregister(id);
    for (GRef<GAObjectImp>& object : swap) {
        GAObjectImp* raw = object.Get();
        // The list's own reference is given up first, leaving the object to the table, so that
        // Unregister at the end of SwapOut can free it. The raw pointer is good only as long as
        // the table holds the object.
        object = GRef<GAObjectImp>();
        SwapOut(raw);
    }
}

bool GANativeObjectFactory::DiscardOne() {
    discardCounter = 0;
    // Only a candidate can go, and only when nothing but the table holds it.
    // Each search starts where the last one stopped.
    GAObjectNativeImp* found = nullptr;
    // One search looks at each candidate at most once and wraps at the end: with 5 candidates and
    // the cursor at 3 the order is 3, 4, 0, 1, 2. The cursor stays on the slot that was found, and
    // after the removal the candidate moved into that slot is looked at next.
    for (int32_t seen = 0; seen < candidates.GetCount(); ++seen, ++discardCursor) {
        if (discardCursor >= candidates.GetCount()) discardCursor = 0;
        if (candidates[discardCursor]->GetRefCount() == 1) {
            found = candidates[discardCursor];
            break;
        }
    }
    if (!found) return false;
    const GAObjectID foundId = Plain(found->GetObjectID());
    // Taken after the test for a single reference, which it would spoil. It keeps the object alive
    // while its contents, its number and its table entries are removed.
    GRef<GAObjectImp> keep(found);
    found->DropContents();
    table->ReleaseObjectId(foundId);
    Unregister(foundId);
    // The number has gone back to the table, and a choice left here would apply to a later object
    // with the same id.
    compression.Remove(foundId);
    return true;
}

void GANativeObjectFactory::SwapOut(GAObjectImp* object) {
    GAObjectNativeImp* native = GAObjectNativeImp::From(object);
    if (!native) return;
    const GAObjectID id = Plain(native->GetObjectID());
    {
        std::unique_ptr<GOutStream> out(table->CreateObjectOutput(id));
        // Written and flushed before the object leaves the table. If writing throws, the object is
        // still loaded and its changes are not lost. The id was copied earlier because the object
        // may be gone after Unregister.
        native->WriteObject(*out, nullptr, nullptr);
        out->Flush();
    }
    Unregister(id);
}

void GANativeObjectFactory::Purge() {
    Pause pause(*this);
    // Works in rounds, since dropping one object can leave another with the table as its only
    // holder; it ends when a round finds nothing. Changed objects are dropped too, without being
    // written out, unlike in Tick.
    for (;;) {
        GArray<GAObjectID> drop;
        loaded.ForEach([&](const GAObjectID& id, GRef<GAObjectImp>& value) {
            if (value->GetRefCount() == 1) drop.Append(id);
        });
        if (drop.IsEmpty()) return;
        for (const GAObjectID& id : drop) Unregister(id);
    }
}

void GANativeObjectFactory::Receive(int32_t, const GEmptyMessage&) {
    // A low-memory message that arrives inside one of our own operations
    // waits for the next step.
    if (enabled <= 0) return;
    const int32_t before = GetCreatedCount() + loaded.GetCount();
    GArray<GAObjectImp*> streams;
    // The streams are copied to a list first, because swapping one out may change memoryStreams
    // during the walk.
    memoryStreams.ForEach([&](GAObjectImp* const& stream) { streams.Append(stream); });
    for (GAObjectImp* stream : streams) SwapOutStream(stream);
    // Only the decoded bytes go. The indexes stay, so the next load out of such a stream decodes
    // it again but need not read its header.
    streamBytes.clear();
    streamBytesTotal = 0;
    collectCounter = collectInterval + 1;
    Tick(true);
    creationCount = kSweepInterval + 1;
    SweepCreatedObjects();
    // Memory is reported as released only when fewer objects remain than before: 300 created and
    // 5,000 loaded falling to 300 and 1,200 counts, while freeing only decoded bytes does not.
    if (GetCreatedCount() + loaded.GetCount() < before) GAllocator::GetInstance().SetMemoryReleased(true);
}
