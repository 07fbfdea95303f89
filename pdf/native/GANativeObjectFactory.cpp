/*
 * Creates a document's objects and loads them on demand from the file, from object streams or from
 * the temporary store. Load is the centre: it answers from the loaded-object table, else follows
 * the cross-reference entry to a parse, and falls back on a scan of the file when the entry leads
 * to the wrong place. A raw pointer it returns is held by the table, so housekeeping ticks before
 * an operation and is paused during it. Object streams have two caches, an index per stream and a
 * few decoded buffers. Apart from the factory list and the low-memory flag, the state belongs to
 * one thread.
 */
#include "pdf/native/GANativeObjectFactory.h"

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
#include "pdf/file/GAFileErrors.h"
#include "pdf/file/GANativeComprObjStream.h"
#include "pdf/file/GANativeObjectBuilder.h"
#include "pdf/file/GANativeRecoveryScanner.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/file/GAXRef.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/filters/GFilterSupport.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/native/GAStreamNativeImp.h"
#include "pdf/objects/GAChangeCount.h"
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

std::mutex& FactoriesMutex() {
    // A local static is built on first use, so factories can register at any point of the
    // program's start. Code that touches the list below takes this mutex first.
    static std::mutex mutex;
    return mutex;
}

GArray<GANativeObjectFactory*>& Factories() {
    static GArray<GANativeObjectFactory*> list;
    return list;
}

GAObjectID Plain(const GAObjectID& id) { return GANativeLoadedObjects::Plain(id); }

// The key word of an indirect object read from the file.
GAObjectID IndirectKey(const GAObjectID& id) {
    GAObjectID key;
    // The key gets the bare number, without the new, modified or direct bit: an object read from
    // the file starts out unchanged.
    key.key = id.GetNumber();
    key.generation = id.generation;
    return key;
}

// The most objects the loaded-object table is sized for at open.
constexpr int32_t kLoadedTableHint = 16384;

GAObjectImp* SharedNull() { return GAObjectNativeImp::GetSharedNull(); }

// The pairs of an object stream's header as two parallel arrays: numbers[i] lies at offsets[i],
// counted from first.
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
    // start is included and end is not; both count from the beginning of the decoded data, so
    // First is already added.
    struct Entry {
        uint32_t number;
        uint32_t start;
        uint32_t end;
    };
    std::vector<Entry> entries;
    // Every later load out of a stream that failed fails alike.
    std::exception_ptr failure;
    // Set before the whole stream is parsed as a fallback, so a stream gets that attempt once even
    // when it throws.
    bool parsedWhole = false;
    // Its decoded data was let go after serving only a few loads.
    bool shortStay = false;

    // The first entry of number; null without one. Writers number a
    // stream's objects one after another: the place the first number
    // gives is tried before the search.
    const Entry* Find(uint32_t number) const {
        if (entries.empty()) return nullptr;
        if (number >= entries.front().number) {
            // With entries 10, 11, 12 a search for 12 tries place 2 and is done. With 5, 7, 7 a
            // search for 7 also tries place 2, but the entry before it has the same number, so the
            // binary search runs and gives place 1, the first of the two.
            const size_t guess = number - entries.front().number;
            if (guess < entries.size() && entries[guess].number == number &&
                (guess == 0 || entries[guess - 1].number != number))
                return &entries[guess];
        }
        auto entry = std::lower_bound(entries.begin(), entries.end(), number,
                                      [](const Entry& e, uint32_t n) { return e.number < n; });
        return entry == entries.end() || entry->number != number ? nullptr : &*entry;
    }
};

void GANativeObjectFactory::AddToFactoryList(GANativeObjectFactory* factory) {
    std::lock_guard<std::mutex> lock(FactoriesMutex());
    Factories().Append(factory);
}

void GANativeObjectFactory::RemoveFromFactoryList(GANativeObjectFactory* factory) {
    // The list and the entry are touched under the mutex alone, since documents on other threads
    // add and remove their factories too. A factory that is not listed is ignored.
    std::lock_guard<std::mutex> lock(FactoriesMutex());
    GArray<GANativeObjectFactory*>& list = Factories();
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
      housekeeper(objects, xref, canWrite),
      security(xref, recovery, filePassword),
      owner(doc),
      scanner(recovery),
      writable(canWrite) {
    // The table is sized for the objects the cross-reference table names,
    // up to a bound: a large file of which little is read keeps a small one.
    objects.Reserve(std::min(xref.GetOriginal().GetEntryCount(), kLoadedTableHint));
    // May throw, and then the destructor does not run. The factory therefore enters the
    // process-wide list, from which the destructor takes it, only after this has succeeded.
    OpenSecurity();
    AddToFactoryList(this);
    GReceiver<GEmptyMessage>::Connect(102);
    GReceiver<GADoc>::Connect(GADocSignal::kReleaseObjects);
}

GANativeObjectFactory::~GANativeObjectFactory() {
    // Signals and the list go first, so that nothing from outside reaches a factory that is being
    // taken apart.
    GReceiver<GADoc>::Disconnect(GADocSignal::kReleaseObjects);
    GReceiver<GEmptyMessage>::Disconnect(102);
    RemoveFromFactoryList(this);
    // The trailer can hold references to loaded objects; letting go of it first allows Purge to
    // free them.
    trailer = GADict();
    Purge();
    {
        // Objects that die in Clear may call back into the factory, and no housekeeping may start
        // from there.
        Pause pause(housekeeper);
        objects.Clear();
    }
}

void GANativeObjectFactory::OpenSecurity() {
    // The trailer is fetched anew each time, then security is opened with it. Loads pass the same
    // trailer to NeedsDecryption.
    trailer = table->GetTrailer();
    security.Open(trailer);
}

void GANativeObjectFactory::SetPassword(const GBuffer& value) {
    // The objects read again may read otherwise.
    GAChangeCount::Note();
    security.SetPassword(value);
    // Whatever was read under the old password goes before security opens again. That includes the
    // object stream indexes, whose stored failures would otherwise be thrown again under the new
    // password.
    Purge();
    ForgetObjectStreams();
    OpenSecurity();
}

void GANativeObjectFactory::CheckWritable() const {
    if (!writable) throw GAExLowLevelNative(GAExceptionCode::kReadOnlyCreate);
}

// Creation.
void GANativeObjectFactory::RegisterNew(GAObjectNativeImp* object) {
    GAChangeCount::NoteOutsideTrees();
    {
        // Paused while the object enters: it is a discard candidate at once, and so far the table
        // is its only holder.
        Pause pause(housekeeper);
        objects.EnterNew(Plain(object->GetObjectID()), object);
    }
    object->SetDocument(owner);
}

template <class T, class... Args>
T* GANativeObjectFactory::Make(GAObjectStorage storage, Args&&... args) {
    // The tick must come before the object exists. After RegisterNew it could pick the new object
    // itself for discarding, before the caller has taken a reference.
    Tick(false);
    if (storage == kGAIndirect) {
        // Checked before an id is taken, so a refused creation uses up no object number.
        CheckWritable();
        GAObjectID id = table->TakeFreeObjectId();
        // Keeps the number and adds the new and modified bits. The modified bit stops a collection
        // from dropping the object as one that the file can supply again.
        id.key = id.GetNumber() | GAObjectNativeImp::kNewBit | GAObjectNativeImp::kModifiedBit;
        auto* object = new T(id, std::forward<Args>(args)...);
        RegisterNew(object);
        return object;
    }
    // A direct object has no number of its own and is not entered in the table, so its lifetime
    // rests on the references of its users.
    GAObjectID id;
    id.key = GAObjectNativeImp::kDirectBit | GAObjectNativeImp::kNewBit | GAObjectNativeImp::kModifiedBit;
    auto* object = new T(id, std::forward<Args>(args)...);
    object->SetDocument(owner);
    return object;
}

GAArrayImp* GANativeObjectFactory::CreateArray(GAObjectStorage storage) {
    // Make tells only indirect storage from the rest, so the inline case is taken out before it;
    // inside Make it would become a direct object.
    if (storage == kGAInline) return CreateInlineArray();
    return Make<GAArrayNativeImp>(storage);
}

std::unique_ptr<GAArrayIteratorImp> GANativeObjectFactory::NewArrayIterator(GAArrayImp* array,
                                                                            bool backward) {
    // The class of the object decides, not a storage flag: an array from CreateInlineArray may be
    // of another class, which the native iterator cannot walk.
    if (auto* native = dynamic_cast<GAArrayNativeImp*>(array))
        return std::make_unique<GAArrayIteratorNativeImp>(*native, backward);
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

std::unique_ptr<GADictIteratorImp> GANativeObjectFactory::NewDictIterator(GADictImp* dict) {
    if (auto* native = dynamic_cast<GADictNativeImp*>(dict))
        return std::make_unique<GADictIteratorNativeImp>(*native);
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
    // An object that two or more containers refer to is not matched. Objects read from the file
    // give -1 here and go on to the comparison.
    if (objects.GetCreationState(object.GetImp()) > 1) return GAObject();
    Pause pause(housekeeper);
    // The comparison runs over a copy of the references, so the table may change meanwhile and the
    // candidates stay alive. The first match in table order is returned.
    GArray<GRef<GAObjectImp>> candidates;
    objects.ForEach([&](const GAObjectID&, GRef<GAObjectImp>& value) { candidates.Append(value); });
    GADefaultEquivStrategy strategy;
    for (const GRef<GAObjectImp>& candidate : candidates) {
        if (candidate.Get() == object.GetImp() || !candidate->IsIndirect()) continue;
        if (candidate->GetType() != object.GetType()) continue;
        if (object.GetImp()->IsEquivalent(GAObject(candidate), strategy)) return GAObject(candidate);
    }
    return GAObject();
}

int64_t GANativeObjectFactory::GetByteOffset(int32_t number, int32_t generation) {
    const GAObjectID id(static_cast<uint32_t>(number) & GAObjectID::kNumberMask,
                        static_cast<uint16_t>(generation));
    GAXRefOriginal& original = table->GetOriginal();
    // An offset exists only for an object that lies on its own in the original file: new, freed
    // and compressed objects are refused, and so is an offset of 0 or less.
    if (!table->IsInUse(id) || !original.IsInUse(id) || original.IsCompressed(id) ||
        table->GetOffset(id) <= 0)
        throw GAExLowLevelNative(GAExceptionCode::kNoOffsetForNew);
    return table->GetOffset(id);
}

int64_t GANativeObjectFactory::GetObjectByteOffset(const GAObjectID& id) {
    return GetByteOffset(static_cast<int32_t>(id.GetNumber()), id.generation);
}

void GANativeObjectFactory::Close() {
    // Purge comes first because releasing objects may still use the object stream and revision
    // data dropped after it.
    Purge();
    ForgetObjectStreams();
    revisions.Clear();
}

GAObject GANativeObjectFactory::GetIndirectObject(int32_t number, int32_t generation) {
    const GAObjectID id(static_cast<uint32_t>(number) & GAObjectID::kNumberMask,
                        static_cast<uint16_t>(generation));
    // Changed and new objects stay: reading them again would lose the changes.
    if (const GRef<GAObjectImp>* done = objects.Find(id)) {
        // An unchanged object is taken out and parsed afresh. Whoever still holds the old one
        // keeps a separate copy, so this differs from GetLoadedObject, which returns the object
        // already in the table.
        const GAObjectNativeImp* native = GAObjectNativeImp::From(done->Get());
        if (native && native->IsModifiedMarked()) return GAObject(done->Get());
        Unregister(id);
    }
    return GAObject(Load(id));
}

void GANativeObjectFactory::GetHeldObjects(std::vector<std::pair<GAObjectID, GRef<GAObjectImp>>>& out) {
    // The references copied into out keep the objects alive after the pause ends. Direct and
    // unreferenced objects are left out.
    Pause pause(housekeeper);
    objects.ForEach([&](const GAObjectID& id, auto& value) {
        const GAObjectNativeImp* native = GAObjectNativeImp::From(value.Get());
        if (native && native->IsIndirect() && !native->IsUnreferenced()) out.emplace_back(id, value);
    });
}

bool GANativeObjectFactory::AdoptWritten(const GAObjectID& id, const GRef<GAObjectImp>& object) {
    GAObjectNativeImp* native = GAObjectNativeImp::From(object.Get());
    if (!native) return false;
    // The bare key clears the new and modified bits: after the save the object equals what the
    // file holds.
    native->SetObjectKey(IndirectKey(id));
    Pause pause(housekeeper);
    // A stream's data is read from the new file from now on.
    if (object->GetType() == kGAStreamType && !objects.Find(Plain(id))) {
        // A failed read is ignored here. The object kept in memory then goes on with the data it
        // has.
        try {
            Load(Plain(id));
        } catch (const GException&) {
        }
    }
    // One read while the file opened gives way unless it is held too.
    const GRef<GAObjectImp>* loaded = objects.Find(Plain(id));
    auto* kept = dynamic_cast<GAStreamNativeImp*>(object.Get());
    auto* read = loaded ? dynamic_cast<GAStreamNativeImp*>(loaded->Get()) : nullptr;
    // Done before the test below, so a held stream takes over the new data source even when the
    // method returns false.
    if (kept && read && kept != read) kept->TakeDataOf(*read);
    // Someone besides the table holds the object that was read, and replacing it would leave two
    // live objects for one id. False tells the caller that the kept object is not in the table.
    if (loaded && (*loaded)->GetRefCount() > 1) return false;
    objects.Enter(Plain(id), object);
    return true;
}

GAObject GANativeObjectFactory::GetLoadedObject(int32_t number, int32_t generation) {
    return GetObject(GAObjectID(static_cast<uint32_t>(number) & GAObjectID::kNumberMask,
                                static_cast<uint16_t>(generation)));
}

void GANativeObjectFactory::GetRevisionXRefs(GArray<GAXRef*>& out) {
    revisions.GetAll(table->GetOriginal(), out);
}

GAObject GANativeObjectFactory::GetObject(const GAObjectID& id) { return GAObject(Load(id)); }

uint16_t GANativeObjectFactory::GetMaxGeneration(uint32_t number) {
    // The table's answer may lead back into this method. Once the guard is used up, the nested
    // call gets 0 instead of going deeper.
    if (recursionGuard <= 0) return 0;
    --recursionGuard;
    const uint16_t generation = table->GetMaxGeneration(number);
    ++recursionGuard;
    return generation;
}

GAObject GANativeObjectFactory::Resolve(const GAObject& object) {
    // Anything but a reference passes through unchanged, an invalid object included. A reference
    // is followed one step.
    if (!object.IsValid() || object.GetType() != kGAReferenceType) return object;
    return GAObject(Load(static_cast<GANativeIndirectReference*>(object.GetImp())->GetTarget()));
}

// The tables.
bool GANativeObjectFactory::IsRegistered(const GAObjectID& id) const {
    // Number 0 names no indirect object and counts as registered, in line with Load, which answers
    // it with the shared null.
    return id.GetNumber() == 0 || objects.Find(Plain(id));
}

bool GANativeObjectFactory::IsObjectModified(const GAObjectID& id) const {
    // Changes live in two places: in the table for versions already written out, and in the
    // modified mark of an object still in memory.
    if (table->IsModified(id)) return true;
    const GRef<GAObjectImp>* object = objects.Find(Plain(id));
    const GAObjectNativeImp* native = object ? GAObjectNativeImp::From(object->Get()) : nullptr;
    return native && native->IsModifiedMarked();
}

void GANativeObjectFactory::GetModifiedObjectIds(GArray<GAObjectID>& out) {
    table->GetModifiedIds(out);
    objects.ForEach([&](const GAObjectID& id, const GRef<GAObjectImp>& object) {
        const GAObjectNativeImp* native = GAObjectNativeImp::From(object.Get());
        // An object written out, read again and changed again is in both places; the test against
        // the table keeps its id from being listed twice.
        if (native && native->IsModifiedMarked() && !table->IsModified(id)) out.Append(id);
    });
}

void GANativeObjectFactory::AddContainerRef(const GAObjectID& id) { objects.AddContainerRef(id); }

void GANativeObjectFactory::DropContainerRef(const GAObjectID& id) { objects.DropContainerRef(id); }

int32_t GANativeObjectFactory::GetCreationState(const GAObjectImp* object) const {
    return objects.GetCreationState(object);
}

bool GANativeObjectFactory::IsCompressed(const GAObjectID& id) const {
    // An explicit choice wins over what the cross-reference entry says. IsInXRefStream reads the
    // same choice, so one SetCompressed call settles both answers.
    if (const bool* choice = objects.FindCompression(Plain(id))) return *choice;
    return table->IsCompressed(id);
}

bool GANativeObjectFactory::IsInXRefStream(const GAObjectID& id) const {
    if (const bool* choice = objects.FindCompression(Plain(id))) return *choice;
    return table->IsInXRefStream(id);
}

void GANativeObjectFactory::SetCompressed(const GAObjectID& id, bool value) {
    objects.SetCompression(Plain(id), value);
}

// Loading.
void GANativeObjectFactory::Warn(const GAObjectID& id, GAReadWarning::Kind kind, const std::string& text) {
    owner->GetWritableReadLog().Add(kind, static_cast<int32_t>(id.GetNumber()), id.generation,
                                    GBuffer(text.c_str()));
}

GAObjectImp* GANativeObjectFactory::ReadAsNull(const GAObjectID& id, const std::string& found) {
    // The null is not entered in the table under this id, so a later load goes through the whole
    // lookup again.
    Warn(id, GAReadWarning::kMissingObject, found + ", and the file holds no definition of it: read as null");
    return SharedNull();
}

void GANativeObjectFactory::WarnStrays(const GAObjectID& id, int32_t strays) {
    if (strays > 0)
        Warn(id, GAReadWarning::kStrayValue,
             std::to_string(strays) + (strays == 1 ? " value" : " values") +
                 " where a dictionary key is due, skipped");
}

GAObjectImp* GANativeObjectFactory::ParseAndRegister(const GAObjectID& id, std::unique_ptr<GInStream> stream,
                                                     int64_t base, bool fromFile, std::string* failed) {
    // The caller reads the outcome from this text: empty means the returned object is valid, which
    // may be the shared null; otherwise the result is null and the text says what stood there.
    failed->clear();
    GANativeObjectBuilder builder;
    // The builder binds contents to the document and id while it parses, which is why containers
    // need no second pass below.
    builder.BindTo(owner, IndirectKey(id));
    GAObject parsed;
    try {
        parsed = builder.Parse(stream.get());
    } catch (const GASimpleException& e) {
        // Only a parser error means that the place is wrong and a scan may help. Other errors,
        // such as a failed read, go up to the caller.
        if (e.GetCode() != GAExceptionCode::kParserError) throw;
        *failed = "bytes that are no object";
        return nullptr;
    }
    // One parse can make many objects. Counting them brings the next full collection nearer in
    // step with the memory used.
    housekeeper.CountCreated(builder.GetCreatedCount());
    ++parses;
    auto another = [&] {
        *failed = "the header of object " + std::to_string(builder.GetNumber()) + " " +
                  std::to_string(builder.GetGeneration());
        return nullptr;
    };
    // Both number and generation must match: a header of 12 1 found for object 12 0 is another
    // object, and the caller then tries the scan.
    const bool ours = builder.GetNumber() == id.GetNumber() && builder.GetGeneration() == id.generation;
    if (parsed.GetType() == kGANullType) {
        // A null that stands under another object's header says nothing about this one, so it
        // counts as a wrong place too.
        if (builder.HasNullIdentity() && !ours) return another();
        if (builder.IsEmptyObject())
            Warn(id, GAReadWarning::kEmptyObject,
                 "an empty object" + (fromFile ? " at offset " + std::to_string(base) : std::string()) +
                     ": read as null");
        return SharedNull();
    }
    GAObjectNativeImp* native = GAObjectNativeImp::From(parsed.GetImp());
    if (!native || !builder.HasIdentity()) {
        *failed = "no object header";
        return nullptr;
    }
    if (!ours) return another();
    WarnStrays(id, builder.GetStrayCount());
    GRef<GAObjectImp> object(parsed.GetImp());
    // The parse bound the contents already; a stream's data object is new.
    const bool isStream = builder.IsStream();
    if (isStream) {
        // The position of the stream data is turned into a file offset: a base of 1000 and a start
        // of 45 give 1045. For a stored version the start counts from that version alone.
        object = MakeLoadedStream(native, id, (fromFile ? base : 0) + builder.GetStreamStart(), fromFile);
        native = GAObjectNativeImp::From(object.Get());
    }
    const GAObjectType type = object->GetType();
    if (type == kGADictType || type == kGAArrayType) {
        // Naming the base class passes over a container's own SetObjectKey, since the builder has
        // already bound the contents.
        native->GAObjectNativeImp::SetObjectKey(IndirectKey(id));
    } else {
        native->SetObjectKey(IndirectKey(id));
    }
    const GAObjectID key = Plain(id);
    // Entered before the steps that may load through this factory: a load of the same id then
    // finds this object instead of parsing it a second time.
    objects.Enter(key, object);
    try {
        if (isStream) native->SetDocument(owner);
        const GANativeCipher* cipher = security.GetCipher();
        // Only bytes from the file are decrypted; a version from the temporary store is taken as
        // it is.
        if (cipher && fromFile && security.NeedsDecryption(object.Get(), id, trailer, *this))
            native->Decrypt(*cipher);
    } catch (...) {
        // A half-prepared object must not stay behind, or the next load would return it as if it
        // were complete.
        Unregister(key);
        throw;
    }
    return object.Get();
}

GAObjectImp* GANativeObjectFactory::Load(const GAObjectID& raw) {
    const GAObjectID id = Plain(raw);
    if (id.GetNumber() == 0) return SharedNull();
    // A hit returns before the tick, so looking up loaded objects costs no housekeeping step.
    if (const GRef<GAObjectImp>* done = objects.Find(id)) return done->Get();
    // The tick has to stand before the pause, which would suppress it. From then on the result,
    // which may be held by the table alone, cannot be swept during nested loads.
    Tick(false);
    Pause pause(housekeeper);
    if (table->IsCompressed(id) && table->IsInUse(id)) {
        const GAObjectID streamId = table->GetObjectStreamId(id);
        // An object stream listed inside itself is found by the scan alone.
        if (streamId == id) return LoadScanned(id, "its entry places it inside itself");
        // Nothing is in an object stream that is not there, or lies in
        // another one.
        const std::string stream = "its object stream " + std::to_string(streamId.GetNumber()) + " " +
                                   std::to_string(streamId.generation);
        // Refusing a stream inside another stream also bounds the recursion: the Load below can go
        // only one level down.
        if (table->IsCompressed(streamId) && table->GetObjectStreamId(streamId) != streamId)
            return ReadAsNull(id, stream + " lies in another object stream");
        // Loading the stream first gives a missing or wrongly typed one its own warning, before
        // the index is built from it.
        if (Load(streamId)->GetType() != kGAStreamType) return ReadAsNull(id, stream + " is no stream");
        GAObjectImp* single = LoadFromObjectStream(streamId, id);
        return single ? single : ReadAsNull(id, stream + " does not hold it");
    }
    bool fromFile = true;
    std::unique_ptr<GInStream> input = table->OpenObject(id, fromFile);
    // The table has nothing to open for this id, and it reads as null without a warning.
    if (!input) return SharedNull();
    std::string failed;
    // Taken before the parse, for the stream data offset and for the message texts below.
    const int64_t offset = table->GetOffset(id);
    GAObjectImp* result = ParseAndRegister(id, std::move(input), offset, fromFile, &failed);
    if (failed.empty()) return result;
    if (!fromFile) return LoadScanned(id, "its stored version holds " + failed);
    GAXRefOriginal& original = table->GetOriginal();
    const int64_t size = original.GetFile() ? original.GetFile()->GetSize() : 0;
    // Offsets here include what precedes the file header: with a header at 20, an offset of 20
    // means that the entry itself says 0.
    if (offset - original.GetHeaderOffset() == 0) return LoadScanned(id, "its offset is 0");
    if (offset >= size)
        return LoadScanned(id, "its offset " + std::to_string(offset) + " is beyond the end of the file (" +
                                   std::to_string(size) + " bytes)");
    return LoadScanned(id, "its offset " + std::to_string(offset) + " holds " + failed);
}

GAObjectImp* GANativeObjectFactory::LoadScanned(const GAObjectID& id, const std::string& found) {
    // The file is scanned once, on the first object not where its table
    // says, when the open did not scan it already.
    GAPDFFile* file = table->GetOriginal().GetFile();
    // A scanner from the open is preferred. The one made here is kept in the factory, so later
    // misses reuse it.
    if (!scanner && file && !onDemandScanner) {
        try {
            onDemandScanner = std::make_unique<GANativeRecoveryScanner>(*file);
        } catch (const GException&) {
            GAThrowFileError(GAExceptionCode::kParserError);
        }
    }
    GANativeRecoveryScanner* scan = scanner ? scanner : onDemandScanner.get();
    // Where the scan found the object, when it did: an object that is there
    // but cannot be read is an error of the load that asked for it, one
    // that is nowhere is null.
    if (!scan || scan->GetObjectOffset(id) <= 0) return ReadAsNull(id, found);
    // The scan counts from the file header, while the parse wants a position in the file: a header
    // at 20 and a scanned offset of 500 give 520.
    const int64_t at = table->GetOriginal().GetHeaderOffset() + scan->GetObjectOffset(id);
    std::string failed;
    GAObjectImp* result = ParseAndRegister(id, scan->OpenObjectAt(id), at, true, &failed);
    // The scan is the last resort, so a second failure is thrown and not tried again.
    if (!failed.empty()) GAThrowFileError(GAExceptionCode::kParserError);
    return result;
}

namespace {

// The loaded object stream of streamId, with its header read. An object
// stream never lies in another one: no chains, no cycles. One whose entry
// lists it inside itself loads from where the scan finds it.
GRef<GAObjectImp> OpenObjectStream(GANativeObjectFactory& factory, const GAXRef& table,
                                   const GAObjectID& streamId, StreamHeader& header) {
    if (table.IsCompressed(streamId) && table.GetObjectStreamId(streamId) != streamId)
        GAThrowFileError(GAExceptionCode::kParserError);
    // The reference keeps the stream alive through the loads that its dictionary and data may
    // cause.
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
    if (auto found = streamBytesByNumber.find(number); found != streamBytesByNumber.end()) {
        // Moves the entry to the back, which marks it as last used. Splicing keeps list iterators
        // valid, so the map needs no change. Callers rely on the stream they asked for being
        // streamBytes.back() after this call.
        streamBytes.splice(streamBytes.end(), streamBytes, found->second);
        ++streamBytes.back().uses;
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
        // The decoded size is bounded, so a small stream that expands enormously cannot use up the
        // memory.
        GFilterSupport::DecodeAll(*data, *bytes, GANativeComprObjStream::kMaxDecodedBytes, true);
    }
    const int64_t size = bytes->GetLength();
    // Loads that go to and fro between more streams than are kept decode
    // the same ones over and over, each for a load or two: a stream decoded
    // again after so short a stay keeps one stream more, its bytes then in
    // a buffer of their size.
    if (auto index = streamIndexes.find(number); index != streamIndexes.end() && index->second)
        if (index->second->shortStay) ++keptStreams;
    // Copied only when much room is spare: 100,000 bytes are copied into a fitting buffer when the
    // capacity exceeds 129,096.
    if (keptStreams > kKeptDecodedStreams && bytes->GetCapacity() - size > size / 4 + 4096)
        bytes = std::make_unique<GBuffer>(bytes->GetData(), static_cast<int>(size));
    // Makes room for one more from the front, the longest unused. A single stream over the byte
    // limit empties the list and then stands in it alone.
    while (!streamBytes.empty() && (streamBytes.size() >= keptStreams ||
                                    streamBytesTotal + size > GANativeComprObjStream::kMaxDecodedBytes)) {
        const DecodedObjectStream& oldest = streamBytes.front();
        // The verdict on the stay is stored in the index, which outlives the decoded data. A
        // stream without an index leaves none.
        if (auto index = streamIndexes.find(oldest.number); index != streamIndexes.end() && index->second)
            index->second->shortStay = oldest.uses < kShortStay;
        streamBytesTotal -= oldest.size;
        streamBytesByNumber.erase(oldest.number);
        streamBytes.pop_front();
    }
    // Taken before release, which empties the pointer; it gives later callers direct access to the
    // bytes behind the stream.
    const GBuffer* kept = bytes.get();
    streamBytes.push_back({number, size, std::make_unique<GMemoryInStream>(bytes.release()), kept, 1});
    streamBytesByNumber[number] = std::prev(streamBytes.end());
    streamBytesTotal += size;
    return *streamBytes.back().data;
}

GANativeObjectFactory::ObjectStreamIndex& GANativeObjectFactory::IndexObjectStream(
    const GAObjectID& streamId) {
    std::unique_ptr<ObjectStreamIndex>& slot = streamIndexes[streamId.GetNumber()];
    if (slot) {
        // The failure is thrown again as it was, without decoding the broken stream once more for
        // each object in it.
        if (slot->failure) std::rethrow_exception(slot->failure);
        return *slot;
    }
    slot = std::make_unique<ObjectStreamIndex>();
    ObjectStreamIndex& index = *slot;
    try {
        ObjectStreamBytes(streamId);
        // ObjectStreamBytes has just put this stream at the back, so the last entry is the right
        // one.
        const GBuffer& bytes = *streamBytes.back().bytes;
        const int64_t size = streamBytes.back().size;
        GADict dict(GAObject(Load(streamId)));
        const int32_t count = dict.GetNumber("N").GetInt();
        const int64_t first = dict.GetNumber("First").GetInt();
        if (count < 0 || first < 0) GAThrowFileError(GAExceptionCode::kParserError);
        // The pairs stand before First: a short header never reads the objects.
        GArray<uint32_t> numbers;
        GArray<int64_t> offsets;
        if (!GAReadObjectStreamHeader(bytes, first, count, numbers, offsets))
            GAThrowFileError(GAExceptionCode::kParserError);
        for (int32_t i = 0; i < numbers.GetCount(); ++i) {
            // An offset outside the data names nothing.
            if (offsets[i] < 0 || offsets[i] >= size - first) continue;
            // Header offsets count from First: with First 50 an offset of 120 gives start 170. The
            // end is set to the end of the data for now and lowered below where another object
            // follows.
            const auto start = static_cast<uint32_t>(first + offsets[i]);
            index.entries.push_back({numbers[i], start, static_cast<uint32_t>(size)});
        }
        // Each object ends where the next one in the data starts. Writers
        // list the objects by rising offset and number: such a header needs
        // no sorting.
        std::vector<ObjectStreamIndex::Entry>& entries = index.entries;
        const auto byStart = [](const ObjectStreamIndex::Entry& a, const ObjectStreamIndex::Entry& b) {
            return a.start < b.start;
        };
        const auto byNumber = [](const ObjectStreamIndex::Entry& a, const ObjectStreamIndex::Entry& b) {
            return a.number < b.number;
        };
        if (std::is_sorted(entries.begin(), entries.end(), byStart)) {
            // From the back: equal starts end where the next larger one starts.
            bool larger = false;
            uint32_t next = 0;
            // For starts 50, 50, 80 in 100 bytes: the last keeps end 100, the middle one gets 80,
            // and the first, whose neighbour starts at the same place, gets 80 as well.
            for (size_t i = entries.size(); i-- > 0;) {
                if (i + 1 < entries.size() && entries[i + 1].start != entries[i].start) {
                    next = entries[i + 1].start;
                    larger = true;
                }
                if (larger) entries[i].end = next;
            }
        } else {
            std::vector<uint32_t> starts;
            starts.reserve(entries.size());
            for (const ObjectStreamIndex::Entry& entry : entries) starts.push_back(entry.start);
            std::sort(starts.begin(), starts.end());
            for (ObjectStreamIndex::Entry& entry : entries) {
                // Finds the first start strictly larger, so objects sharing a start share an end.
                // Starts 80 and 50 give the object at 50 the end 80, while the one at 80 keeps the
                // end of the data.
                auto next = std::upper_bound(starts.begin(), starts.end(), entry.start);
                if (next != starts.end()) entry.end = *next;
            }
        }
        // A stable sort keeps the header's order among equal numbers, and Find can then return the
        // one listed first.
        if (!std::is_sorted(entries.begin(), entries.end(), byNumber))
            std::stable_sort(entries.begin(), entries.end(), byNumber);
        index.entries.shrink_to_fit();
    } catch (const GMemoryException&) {
        // Lack of memory may pass, so it is not remembered: the entry goes and a later load starts
        // anew. The slot and index references are dead from here on.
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
    // The return value tells three cases apart: 0 when the header does not name the object, -1
    // when its bytes are unusable, 1 when it was read. With 1 the result stays null for a null or
    // a reference.
    result = nullptr;
    const ObjectStreamIndex::Entry* entry = index.Find(id.GetNumber());
    if (!entry) return 0;
    // Called even though the index exists: the decoded bytes may have been evicted since, and the
    // call puts them at the back for the next lines.
    ObjectStreamBytes(streamId);
    // The object's bytes in place: nothing evicts the decoded data while the
    // parse runs, since housekeeping waits for the end of this operation.
    GBuffer range;
    // Attached, not copied: the buffer points into the cached data and must not outlive its entry.
    range.Attach(streamBytes.back().bytes->GetData() + entry->start,
                 static_cast<int>(entry->end - entry->start));
    GMemoryInStream data(range);
    // Objects in an object stream have generation 0 by the PDF format.
    const GAObjectID key(id.GetNumber(), 0);
    GANativeObjectBuilder builder;
    builder.BindTo(owner, IndirectKey(key));
    GAObject object;
    try {
        object = builder.Parse(&data);
    } catch (const GASimpleException& e) {
        if (e.GetCode() != GAExceptionCode::kParserError) throw;
        return -1;
    }
    housekeeper.CountCreated(builder.GetCreatedCount());
    ++parses;
    // An object header has no place inside an object stream, so finding one means that the offset
    // is wrong.
    if (!object.IsValid() || builder.HasIdentity()) return -1;
    GAObjectNativeImp* native = GAObjectNativeImp::From(object.GetImp());
    if (!native || object.GetType() == kGANullType || object.GetType() == kGAReferenceType) return 1;
    WarnStrays(key, builder.GetStrayCount());
    native->GAObjectNativeImp::SetObjectKey(IndirectKey(key));
    // Not followed by decryption: in PDF the object stream is encrypted as a whole, not the
    // strings within it.
    objects.Enter(key, GRef<GAObjectImp>(object.GetImp()));
    result = object.GetImp();
    return 1;
}

bool GANativeObjectFactory::FindCompressedBytes(const GAObjectID& raw, const char*& data, int32_t& length) {
    const GAObjectID id = Plain(raw);
    if (!table->IsCompressed(id) || !table->IsInUse(id)) return false;
    const GAObjectID streamId = table->GetObjectStreamId(id);
    // A stream listed inside itself needs the scan, which is left to Load.
    if (streamId == id) return false;
    try {
        const ObjectStreamIndex& index = IndexObjectStream(streamId);
        const ObjectStreamIndex::Entry* entry = index.Find(id.GetNumber());
        if (!entry) return false;
        ObjectStreamBytes(streamId);
        const GBuffer* bytes = streamBytes.back().bytes;
        if (!bytes || entry->end > static_cast<uint32_t>(bytes->GetLength())) return false;
        // The pointer leads into the decoded cache and holds until that entry is evicted or
        // forgotten, so the caller has to use the bytes before the next load.
        data = bytes->GetData() + entry->start;
        length = static_cast<int32_t>(entry->end - entry->start);
        return true;
    } catch (const GException&) {
        // The load that needs the object meets the failure again.
        return false;
    }
}

GAObjectImp* GANativeObjectFactory::LoadFromObjectStream(const GAObjectID& streamId, const GAObjectID& id) {
    ObjectStreamIndex& index = IndexObjectStream(streamId);
    GAObjectImp* result = nullptr;
    // Null, or a reference, in the stream reads as null.
    if (ParseFromObjectStream(index, streamId, id, result) > 0) return result ? result : SharedNull();
    // A header that does not name the object, or names a wrong place: the
    // objects matched by position, once for the stream.
    if (!index.parsedWhole) {
        // Set before the call: when the whole parse throws, the next load of an object from this
        // stream does not repeat it.
        index.parsedWhole = true;
        LoadObjectStream(streamId);
    }
    // The whole parse enters objects in the table instead of returning one. Null from here lets
    // Load report the object as missing from its stream.
    if (const GRef<GAObjectImp>* done = objects.Find(Plain(id))) return done->Get();
    return nullptr;
}

void GANativeObjectFactory::ForgetObjectStreams() {
    streamIndexes.clear();
    ForgetDecodedStreams();
}

void GANativeObjectFactory::ForgetDecodedStreams() {
    // The map holds iterators into this list, so both are cleared together. The indexes stay: a
    // later load has to decode again but not to read the header again. The number of streams kept
    // falls back to its starting value.
    streamBytes.clear();
    streamBytesByNumber.clear();
    streamBytesTotal = 0;
    keptStreams = kKeptDecodedStreams;
}

void GANativeObjectFactory::LoadObjectStream(const GAObjectID& streamId) {
    StreamHeader header;
    GRef<GAObjectImp> stream(OpenObjectStream(*this, *table, streamId, header));
    // The data from First on is wrapped so that the parser delivers all objects of the stream as
    // the elements of one array.
    auto wrapped = std::make_unique<GANativeComprObjStream>(std::make_unique<GPartialInStream>(
        OpenStreamObjectData(stream.Get(), streamId, true), header.first, -1));
    GANativeObjectBuilder builder;
    GAObject parsed = builder.Parse(wrapped.get());
    if (parsed.GetType() != kGAArrayType || builder.HasIdentity())
        GAThrowFileError(GAExceptionCode::kParserError);
    housekeeper.CountCreated(builder.GetCreatedCount());
    ++parses;
    WarnStrays(streamId, builder.GetStrayCount());
    auto* array = static_cast<GAArrayNativeImp*>(parsed.GetImp());
    // Matched by position, not by the header's offsets; what a newer
    // revision redefined is dropped.
    for (int32_t i = 0; i < header.numbers.GetCount() && i < array->GetCount(); ++i) {
        GAObjectImp* element = array->GetRaw(i);
        GAObjectNativeImp* native = GAObjectNativeImp::From(element);
        if (!native || element->GetType() == kGANullType || element->GetType() == kGAReferenceType) continue;
        const GAObjectID id(header.numbers[i], 0);
        // An object is taken only if its entry still points to this stream and nothing is loaded
        // under its id; an object changed in memory is thus not overwritten.
        if (!table->IsCompressed(id) || table->GetObjectStreamId(id) != streamId || !table->IsInUse(id) ||
            objects.Find(id))
            continue;
        // This builder was not bound to a document or id, so the object's own SetObjectKey and
        // SetDocument run here, unlike in ParseFromObjectStream.
        native->SetObjectKey(IndirectKey(id));
        // The table's reference keeps the element alive when the parsed array goes at the end of
        // the function.
        objects.Enter(id, GRef<GAObjectImp>(element));
        native->SetDocument(owner);
    }
}

void GANativeObjectFactory::PatchStoredKey(const GAObjectID& id, const GBuffer& key, const GBuffer& text) {
    // Noted before the write, so a write that fails halfway still counts as a change.
    GAChangeCount::Note();
    std::unique_ptr<GOutStream> patch(table->CreateKeyPatch(Plain(id), key));
    if (!patch) throw GAExLowLevel(GAExceptionCode::kLowLevel);
    patch->Write(text);
    patch->Flush();
}

void GANativeObjectFactory::Receive(int32_t, const GEmptyMessage&) {
    // The tables have no lock for this, so another thread leaves a flag and touches nothing else.
    // On the factory's own thread the release can start at once.
    if (std::this_thread::get_id() != ownThread) {
        lowMemoryPending.store(true, std::memory_order_relaxed);
        return;
    }
    ReleaseForLowMemory();
}

void GANativeObjectFactory::ReleaseForLowMemory() {
    // A low-memory message that arrives inside one of our own operations
    // waits for the next step.
    if (!housekeeper.IsEnabled()) return;
    lowMemoryPending.store(false, std::memory_order_relaxed);
    // Objects are counted, not bytes: dropping decoded streams alone does not report memory as
    // released at the end.
    const int32_t before = GetCreatedCount() + objects.GetCount();
    GArray<GAObjectImp*> streams;
    // Copied to a list first, because swapping a stream out may change the set during the walk.
    objects.GetMemoryStreams().ForEach([&](GAObjectImp* const& stream) { streams.Append(stream); });
    for (GAObjectImp* stream : streams) SwapOutStream(stream);
    ForgetDecodedStreams();
    housekeeper.Collect();
    // Puts the counter past the sweep interval, so the sweep that follows does not wait for
    // further creations.
    creationCount = kSweepInterval + 1;
    SweepCreatedObjects();
    if (GetCreatedCount() + objects.GetCount() < before) GAllocator::GetInstance().SetMemoryReleased(true);
}
