#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GRef.h"
#include "base/core/GSignal.h"
#include "pdf/file/GANativeStreamData.h"
#include "pdf/native/GANativeHousekeeper.h"
#include "pdf/native/GANativeLoadedObjects.h"
#include "pdf/native/GANativeObjectSecurity.h"
#include "pdf/native/GANativeRevisionTables.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GANativeInterfaces.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GAObjectFactory.h"
#include "pdf/objects/GAObjectID.h"
#include "pdf/objects/GAReadLog.h"

class GACloneStrategy;
class GADocNativeImp;
class GANativeRecoveryScanner;
class GAObjectNativeImp;
class GAStdSecurityHandler;
class GAXRef;
class GAXRefOriginal;
class GInStream;

// The object factory of a file-backed document. It keeps the loaded-object
// table (one reference to every indirect object in memory), loads objects
// through the document's cross-reference table (the file's, or the update
// table of a writable document, whose temporary store holds new and changed
// objects) and keeps memory bounded: new objects nobody refers to are
// deleted, unchanged ones nobody holds are dropped (they read again from
// the file), changed ones nobody holds are written to the temporary store
// and read back from there. The loaded-object table, the housekeeping, the
// security handler and the earlier revisions' tables are parts of their own
// that the factory holds; its operations delegate to them.
class GANativeObjectFactory final : public GAObjectFactory,
                                    public GANativeObjectStore,
                                    public GReceiver<GEmptyMessage>,
                                    public GReceiver<GADoc> {
public:
    // Neither the table nor the scanner is owned; the scanner may be null.
    // An encrypted file's security handler is opened with the password (its
    // errors, 1000123 for a wrong password, pass on).
    GANativeObjectFactory(GADocNativeImp* document, GAXRef& table, GANativeRecoveryScanner* scanner,
                          bool writable, const GBuffer& password);
    ~GANativeObjectFactory() override;

    // Process-wide housekeeping intervals (1,000 and 1,000 at start).
    static int32_t GetCollectInterval() { return GANativeHousekeeper::GetCollectInterval(); }
    static void SetCollectInterval(int32_t value) { GANativeHousekeeper::SetCollectInterval(value); }
    static int32_t GetDiscardInterval() { return GANativeHousekeeper::GetDiscardInterval(); }
    static void SetDiscardInterval(int32_t value) { GANativeHousekeeper::SetDiscardInterval(value); }

    GAArrayImp* CreateArray(GAObjectStorage storage) override;
    std::unique_ptr<GAArrayIteratorImp> NewArrayIterator(GAArrayImp* array, bool backward) override;
    GABoolImp* CreateBool(bool value, GAObjectStorage storage) override;
    GADictImp* CreateDict(GAObjectStorage storage) override;
    std::unique_ptr<GADictIteratorImp> NewDictIterator(GADictImp* dict) override;
    GANameImp* CreateName(const GBuffer& bytes, GAObjectStorage storage) override;
    GANullImp* GetNull() override;
    GANumberImp* CreateNumber(GAObjectStorage storage, double value) override;
    GAStringImp* CreateString(const GBuffer& bytes, GAObjectStorage storage) override;
    GAObject FindEquivalentObject(const GAObject& object) override;
    // 1000107 for an object the table does not hold in use.
    int64_t GetByteOffset(int32_t number, int32_t generation) override;
    // Purges the table.
    void Close() override;
    // Reads the object again, dropping the loaded one unless it is changed
    // or new; the null object for an id the file does not hold.
    GAObject GetIndirectObject(int32_t number, int32_t generation) override;
    // The table's object, else Load's.
    GAObject GetLoadedObject(int32_t number, int32_t generation) override;
    // The tables of the file's earlier revisions, oldest first, each read
    // once on first use, then the file's own table.
    void GetRevisionXRefs(GArray<GAXRef*>& out) override;

    // What the objects ask (GANativeObjectStore).
    GAObjectImp* Load(const GAObjectID& id) override;
    bool IsRegistered(const GAObjectID& id) const override;
    void AddContainerRef(const GAObjectID& id) override;
    void DropContainerRef(const GAObjectID& id) override;
    int32_t GetCreationState(const GAObjectImp* object) const override;
    bool IsCompressed(const GAObjectID& id) const override;
    bool IsInXRefStream(const GAObjectID& id) const override;
    void SetCompressed(const GAObjectID& id, bool compressed) override;
    int64_t GetObjectByteOffset(const GAObjectID& id) override;

    // Whether the object was changed or made since the file was opened:
    // marked in memory, or stored in the update table.
    bool IsObjectModified(const GAObjectID& id) const;
    // Appends every id IsObjectModified answers true for, each once.
    void GetModifiedObjectIds(GArray<GAObjectID>& out);
    // Load as a handle.
    GAObject GetObject(const GAObjectID& id);
    GADict GetTrailer() const { return trailer; }
    // Faces on the trailer: Encrypt as a dictionary (wrong type otherwise);
    // the document's catalog (its GetRoot); Info when it is a dictionary,
    // else the shared null; whether Encrypt is there; the ID value.
    GADict GetEncryptDict();
    GADict GetCatalog();
    GAObject GetInfo();
    bool IsEncrypted() const;
    GAObject GetFileID();
    // The file's first object when it is a linearisation dictionary (all of
    // Linearized, L, H, O, E, N and T), else the shared null.
    GAObject GetLinearizationDict();
    // Revisions of the file, 0 the oldest: where each ends, the table of one
    // (the factory's own for the newest; 1000110 beyond), and the offset an
    // object has in one (1000107 when that revision does not list it in use).
    void GetRevisionEnds(GArray<int64_t>& out) const;
    GAXRef* GetRevisionXRef(int32_t revision);
    int64_t GetObjectOffset(const GAObjectID& id, int32_t revision);
    // The table's generation; 0 for a call made inside another.
    uint16_t GetMaxGeneration(uint32_t number);
    // The object a reference names, else the object itself.
    GAObject Resolve(const GAObject& object);
    // Null for a file without encryption.
    const GAStdSecurityHandler* GetSecurityHandler() const { return security.GetHandler(); }
    const GANativeCipher* GetCipher() const { return security.GetCipher(); }
    // Builds the security handler again with another password.
    void SetPassword(const GBuffer& password);
    GAXRef& GetXRef() const { return *table; }
    GADocNativeImp* GetNativeDoc() const { return owner; }
    // Objects in the loaded-object table.
    int32_t GetLoadedCount() const { return objects.GetCount(); }
    // The loaded objects something besides the table holds (the object or
    // one of its direct elements), with their identities.
    void GetHeldObjects(std::vector<std::pair<GAObjectID, GRef<GAObjectImp>>>& out);
    // Gives object, as it stood in the document just written, the key id
    // and makes it the loaded object of id; false when another object of id
    // is loaded and held already (object keeps the key all the same).
    bool AdoptWritten(const GAObjectID& id, const GRef<GAObjectImp>& object);
    // Parses of stored objects so far: one for each object read from the
    // file or an object stream, one for each object stream read whole (an
    // object dropped and loaded again counts again).
    int64_t GetParseCount() const { return parses; }

    // Housekeeping (GANativeHousekeeper): the step every create and load
    // runs first; deleting one new object nothing refers to; writing a
    // changed one to the temporary store and dropping it; dropping
    // everything only the table holds.
    void Tick(bool force) {
        if (lowMemoryPending.load(std::memory_order_relaxed)) ReleaseForLowMemory();
        housekeeper.Tick(force);
    }
    bool DiscardOne() { return housekeeper.DiscardOne(); }
    void SwapOut(GAObjectImp* object) { housekeeper.SwapOut(object); }
    void Purge() { housekeeper.Purge(); }
    // Full collections run so far.
    int64_t GetCollectionCount() const { return housekeeper.GetCollectionCount(); }
    // Low memory (102): the factory gives back what it can at once on the
    // thread that opened its document, and at its next step when another
    // thread's allocation failed, since its document is in use there.
    void Receive(int32_t id, const GEmptyMessage& message) override;

    // Enters a new indirect object (or stream) into the loaded-object table
    // with a container count of 0, and gives it the document.
    void RegisterNew(GAObjectNativeImp* object);
    // Removes an object from every table; the table's reference goes.
    void Unregister(const GAObjectID& id) { objects.Remove(id); }
    // New objects no container refers to: what DiscardOne looks through.
    int32_t GetDiscardCandidateCount() const { return objects.GetCandidateCount(); }

    // ---- Streams. The bodies are in GANativeObjectFactoryStreams.cpp. ----
    //
    // The seam with the loader: after parsing an indirect object that was a
    // stream, Load calls MakeLoadedStream with the parsed dictionary (a
    // GADictNativeImp, keyless and without document yet), the id, and where
    // the data starts: an offset in the file when fromFile, else an offset
    // in the object's stored bytes (OpenObject of the table). It answers the
    // object to enter into the loaded-object table; Load then gives it its
    // key (SetObjectKey), its document (SetDocument) and, when it needs
    // decryption, calls its Decrypt. Object streams are read through
    // OpenStreamObjectData. Until file-backed streams exist a loaded stream
    // is its dictionary and the data offset is kept in streamData.
    GRef<GAObjectImp> MakeLoadedStream(GAObjectNativeImp* dict, const GAObjectID& id, int64_t dataStart,
                                       bool fromFile);
    // The data of a loaded stream object (as Load answered it), decoded or
    // as stored, deciphered. 1000110 when the object is not a stream.
    std::unique_ptr<GInStream> OpenStreamObjectData(GAObjectImp* stream, const GAObjectID& id, bool decoded);
    // The decoded data of the stream object of id.
    std::unique_ptr<GInStream> OpenStream(const GAObjectID& id);
    // Where a compressed object's bytes lie in its object stream's decoded
    // data, as the stream's header places them (the stream is decoded and
    // indexed as a load does it); valid until the next load. False when the
    // object is not compressed, the header does not name it or the stream
    // cannot be read.
    bool FindCompressedBytes(const GAObjectID& id, const char*& data, int32_t& length);
    // Where a loaded stream's data starts in the file, or -1.
    int64_t GetStreamDataOffset(const GAObjectID& id) const;
    // The data length of a stream loaded from the file whose Length is
    // length: up to its "endstream", with a warning, when Length falls short
    // of it (within the bytes before the next object), else length.
    int64_t CheckStreamDataLength(const GAObjectID& id, int64_t length);
    GAStreamImp* CreateStream(const GAObject& dict, GInStream& source, bool alreadyEncoded,
                              const GArray<GAFilter>& filters) override;
    GAStreamImp* CreateExternalStream(const GAObject& dict, const GPathName& file,
                                      const GArray<GAFilter>& filters) override;
    // A stream's data is replaced: clones that borrow it are written out
    // first, in every factory.
    void ReplaceStreamData(GAObjectImp* stream, GInStream& data, bool encoded,
                           const GArray<GAFilter>& filters);
    // A stream of this document reading its data from source until swapped
    // out.
    GRef<GAObjectImp> CloneStream(GAObjectImp* source, GACloneStrategy& strategy);
    // Writes a stream of the in-memory stream set to the temporary store.
    void SwapOutStream(GAObjectImp* stream);
    // Signal 705: another document closes or is saved; clones borrowing
    // from it are written out.
    void Receive(int32_t id, const GADoc& message) override;
    // Overwrites the stored bytes just after the first "/key" of the
    // object's stored version with text. A stored object without the key is
    // an error (GAExLowLevel 1000002), never a stream silently left with a
    // placeholder.
    void PatchStoredKey(const GAObjectID& id, const GBuffer& key, const GBuffer& text);
    // Streams reading their data from another stream object.
    GSet<GAObjectImp*>& GetMemoryStreams() { return objects.GetMemoryStreams(); }
    const GAExternalStreamPolicy& GetExternalStreamPolicy() const { return policy; }

private:
    using Pause = GANativeHousekeeper::Pause;

    void CheckWritable() const;
    void OpenSecurity();
    // The object parsed from input (base is where it starts in the file),
    // entered into the table; the shared null for null. For a failed parse
    // or no definition of this object, null with what stood there in failed
    // (emptied otherwise).
    GAObjectImp* ParseAndRegister(const GAObjectID& id, std::unique_ptr<GInStream> input, int64_t base,
                                  bool fromFile, std::string* failed);
    // The object where the recovery scan found it (scanning the file first
    // when no scan was made); 1000110 when it does not parse there. Not
    // found, it reads as null, with found (where its entry led) in the log.
    GAObjectImp* LoadScanned(const GAObjectID& id, const std::string& found);
    // The shared null for an object the file does not hold, with a warning
    // in the document's log.
    GAObjectImp* ReadAsNull(const GAObjectID& id, const std::string& found);
    void Warn(const GAObjectID& id, GAReadWarning::Kind kind, const std::string& text);
    // The warning for the values a parse of the object skipped, if any.
    void WarnStrays(const GAObjectID& id, int32_t strays);
    // An object of an object stream: parsed alone by the stream's header
    // (kept once read) out of its decoded data (the last few streams' are
    // kept); by position out of the whole stream when the header fails it;
    // null when the stream does not hold it.
    GAObjectImp* LoadFromObjectStream(const GAObjectID& streamId, const GAObjectID& id);
    void LoadObjectStream(const GAObjectID& streamId);
    struct ObjectStreamIndex;
    void ForgetObjectStreams();
    void ForgetDecodedStreams();
    ObjectStreamIndex& IndexObjectStream(const GAObjectID& streamId);
    // The decoded data of an object stream, decoded again when it was let go.
    const GInStream& ObjectStreamBytes(const GAObjectID& streamId);
    // 1 parsed, 0 not named by the header, -1 a failed parse.
    int32_t ParseFromObjectStream(const ObjectStreamIndex& index, const GAObjectID& streamId,
                                  const GAObjectID& id, GAObjectImp*& result);
    // Makes a new direct or indirect object of this document.
    template <class T, class... Args>
    T* Make(GAObjectStorage storage, Args&&... args);
    static void AddToFactoryList(GANativeObjectFactory* factory);
    static void RemoveFromFactoryList(GANativeObjectFactory* factory);
    void ReleaseForLowMemory();

    // Declared first, destroyed last: the parts below refer to the table.
    GANativeLoadedObjects objects;
    GAXRef* table;
    GANativeHousekeeper housekeeper;
    const std::thread::id ownThread = std::this_thread::get_id();
    std::atomic<bool> lowMemoryPending{false};
    GANativeObjectSecurity security;
    GANativeRevisionTables revisions;
    int32_t recursionGuard = 1;
    GADict trailer;
    GADocNativeImp* owner;
    GANativeRecoveryScanner* scanner;
    // The scan made on demand for a file opened through its own table.
    std::unique_ptr<GANativeRecoveryScanner> onDemandScanner;
    bool writable;
    // The headers of the object streams read so far, by stream number, and
    // the decoded data of the last few used, newest last, found by number.
    std::unordered_map<uint32_t, std::unique_ptr<ObjectStreamIndex>> streamIndexes;
    struct DecodedObjectStream {
        uint32_t number = 0;
        int64_t size = 0;
        // A memory stream; parses read clones of it.
        std::unique_ptr<GInStream> data;
        // The bytes data reads, which it owns.
        const GBuffer* bytes = nullptr;
        // How often it was asked for since it was decoded (a load asks
        // about twice).
        uint32_t uses = 0;
    };
    std::list<DecodedObjectStream> streamBytes;
    std::unordered_map<uint32_t, std::list<DecodedObjectStream>::iterator> streamBytesByNumber;
    int64_t streamBytesTotal = 0;
    int64_t parses = 0;
    // How many decoded streams are kept: a few, and one more for every
    // stream decoded again after a short stay (fewer than kShortStay uses),
    // so that loads that go to and fro between more streams decode each
    // about twice (all within the cap of one).
    static constexpr size_t kKeptDecodedStreams = 4;
    static constexpr uint32_t kShortStay = 8;
    size_t keptStreams = kKeptDecodedStreams;
    GAExternalStreamPolicy policy;
};
