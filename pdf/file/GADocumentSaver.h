#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/core/GBuffer.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObjectID.h"

class GADocSaveParams;
class GInStream;
class GOutStream;
class GASaveSecurity;
class GAPDFFile;
class GAStdSecurityHandler;
class GAXRefOriginal;
class GPathName;
struct GASignaturePlaceholder;

// One entry of the cross-reference list, indexed by output object number.
struct GAXRefEntry {
    enum : uint8_t { kInUse = 1, kPresent = 2, kCompressed = 4 };
    uint8_t flags = 0;
    uint16_t generation = 65535;  // index inside the object stream when compressed
    int64_t offset = 0;           // container number when compressed, next free when free
};

// One object known to a save (a full save holds one for every object it
// writes: the fields are ordered to leave no padding).
struct GASaveRecord {
    GAObjectID id;
    GAObjectID out;           // the number and generation written
    int64_t offset = 0;       // position of the object number + 1; 0 when not written
    uint32_t container = 0;   // output number of the object stream holding it
    uint32_t index = 0;       // its index there
    int64_t mergedInto = -1;  // index of the record that replaces it
    // A value kept in file syntax while gathering (see GASaveInfo::bodies):
    // where it starts there, or -1 when it is read again to be written.
    int64_t body = -1;
    // A stream kept so: where its stored bytes lie in the file, and how many.
    int64_t dataOffset = -1;
    int64_t dataLength = 0;
    uint32_t bodyLength = 0;
    uint32_t firstMark = 0;  // its references in GASaveInfo::marks
    uint32_t markCount = 0;
    uint32_t hash = 0;  // content hash, references folded in by merging (GASaveInfo::pending)
    // Where a linearised save puts it: the group of its part and its
    // position in the group (the part is section, 0 for none).
    uint32_t group = 0;
    uint32_t position = 0;
    bool excluded = false;
    bool keepNumber = false;
    bool compressed = false;  // to be packed into an object stream
    bool keep = false;        // never merged away
    bool stream = false;      // the object is a stream
    bool numberBody = false;  // the value is a number
    bool absent = false;      // names no object: written as an indirect null
    uint8_t section = 0;
};

// An object stream the save made: its number, offsets and contents.
struct GAPackedStream {
    GAObjectID out;
    int64_t offset = 0;
    int32_t count = 0;
    GBuffer header;
    GBuffer data;
};

// Values by object identity: in a flat array indexed by object number for
// numbers up to a bound that grows with the table (one generation each),
// others in a hash map.
template <class T>
class GASaveIdTable {
public:
    T* Find(const GAObjectID& id) {
        const uint32_t n = id.GetNumber();
        if (n < flat.size() && flat[n].used && flat[n].generation == id.generation) return &flat[n].value;
        if (others.empty()) return nullptr;
        auto it = others.find(Key(id));
        return it == others.end() ? nullptr : &it->second;
    }
    const T* Find(const GAObjectID& id) const { return const_cast<GASaveIdTable*>(this)->Find(id); }
    // The value of id, made from made when new; added tells which.
    T& Insert(const GAObjectID& id, const T& made, bool& added) {
        if (T* found = Find(id)) {
            added = false;
            return *found;
        }
        added = true;
        ++count;
        const uint32_t n = id.GetNumber();
        const size_t bound = std::max<size_t>(size_t{1} << 16, 8 * count);
        if (n < bound && (n >= flat.size() || !flat[n].used)) {
            if (n >= flat.size()) flat.resize(std::min(bound, std::max<size_t>(n + 1, 2 * flat.size())));
            flat[n] = Slot{made, id.generation, true};
            return flat[n].value;
        }
        return others.emplace(Key(id), made).first->second;
    }
    T& operator[](const GAObjectID& id) {
        bool added = false;
        return Insert(id, T(), added);
    }

private:
    struct Slot {
        T value{};
        uint16_t generation = 0;
        bool used = false;
    };
    static uint64_t Key(const GAObjectID& id) { return (uint64_t{id.GetNumber()} << 16) | id.generation; }
    std::vector<Slot> flat;
    std::unordered_map<uint64_t, T> others;
    size_t count = 0;
};

// The save set: records in the order they are numbered and written.
class GASaveInfo {
public:
    GASaveRecord* Find(const GAObjectID& id);
    const GASaveRecord* Find(const GAObjectID& id) const;
    // The record of id, made when new; added tells which.
    GASaveRecord& Add(const GAObjectID& id, bool& added);
    std::vector<GASaveRecord>& Records() { return records; }
    const std::vector<GASaveRecord>& Records() const { return records; }
    // Merging: by record index, the references whose hashes are not yet
    // folded into the record's hash.
    std::vector<std::vector<GAObjectID>> pending;
    // Numbers new objects must not take, sorted once numbering starts.
    std::vector<uint32_t> keptNumbers;
    uint32_t counter = 0;
    std::vector<GAPackedStream> packed;
    // Write references as a bare mark (content comparison while merging).
    bool refsAsMarks = false;
    // Enciphers the objects written; null writes them as they are.
    const GASaveSecurity* security = nullptr;
    // Where the bytes go as they are made (see Drain); null keeps them all
    // in the caller's buffer.
    GOutStream* sink = nullptr;
    // An update keeps a reference to an object outside the save set as it
    // stands (the file still holds what it names); a full save writes null
    // (in an array, see absentInArrays).
    // An update's save set holds only changed and new objects.
    bool keepOutsideRefs = false;
    // A full save gives a reference in an array to no object a null object
    // of its own: readers that want a dictionary there (a page tree's
    // Kids) take a reference to null as the source's, but fail on a bare
    // null.
    bool absentInArrays = false;
    // The signature dictionary whose placement is noted, and what to add to
    // an offset the save states to make it a position in the file.
    GASignaturePlaceholder* placeholder = nullptr;
    int64_t fileBase = 0;
    int64_t IndexOf(const GAObjectID& id) const;
    // A full save keeps, while gathering, the value of every object but a
    // stream in file syntax without its references, which marks place (at
    // an offset into the value, naming the object referred to); those
    // objects are then written without being read again.
    struct Mark {
        uint32_t at;
        GAObjectID id;
    };
    bool keepBodies = false;
    GBuffer bodies;
    std::vector<Mark> marks;
    // The kept value of record as written, its references left out (the
    // marks say where); empty for a record without one.
    std::string_view KeptBody(const GASaveRecord& record) const;

private:
    std::vector<GASaveRecord> records;
    GASaveIdTable<uint32_t> index;
};

// An object as the save writes it: its value and, for a stream (whose value
// is its dictionary), the stored (encoded) data.
struct GASaveObject {
    GAObject value;
    bool isStream = false;
    GBuffer data;
    // Instead of data, a large stream's stored bytes to be copied through in
    // pieces: piecesLength of them.
    std::shared_ptr<GInStream> pieces;
    int64_t piecesLength = 0;
};

// What a save reads: the trailer, objects by identity, and for incremental
// saves the file's table and which objects changed since it was read.
class GASaveSource {
public:
    virtual ~GASaveSource();
    virtual GADict GetTrailer() = 0;
    // An empty value when the identity names no object; a stream's data is
    // read only when withData is set.
    virtual GASaveObject Load(const GAObjectID& id, bool withData) = 0;
    // An object to be written; with inPieces a large stream may come with
    // its data to be read in pieces. By default the data is loaded whole.
    virtual GASaveObject LoadToWrite(const GAObjectID& id, bool inPieces);
    virtual void GetVersion(int32_t& major, int32_t& minor) = 0;
    // The file's table; null for a document that has no file.
    virtual const GAXRefOriginal* GetXRef() = 0;
    virtual bool IsModified(const GAObjectID& id) = 0;
    // Appends every identity IsModified answers true for, in no order.
    virtual void GetModifiedIds(std::vector<GAObjectID>& out) = 0;
    // Offset of the file's newest cross-reference section (for Prev).
    virtual int64_t GetLastXRefOffset() = 0;
    // The length of the file as read, and its bytes copied in pieces, for
    // an incremental save (to another target).
    virtual int64_t GetFileSize() = 0;
    virtual void CopyFile(GOutStream& out) = 0;
    virtual const GPathName& GetPathName() = 0;
    // The file lost its table and was rebuilt: only full saves.
    virtual bool IsRebuilt() { return false; }
    // Where the stored bytes of the stream id lie in the file, when they
    // are to be written just as they lie there (the stream unchanged, in
    // the file itself, not deciphered when read); false otherwise.
    virtual bool GetStoredData(const GAObjectID& id, int64_t& offset, int64_t& length);
    // Replaces out with count bytes of the file from offset; fewer only at
    // its end.
    virtual int32_t ReadFileBytes(int64_t offset, int32_t count, GBuffer& out);
    // The handler the file was opened with (then Load gives strings and
    // stream data deciphered); null for a file without encryption, or one
    // whose objects come as stored.
    virtual const GAStdSecurityHandler* GetSecurityHandler() { return nullptr; }
    // A full save numbers the objects anew: once they are written, the
    // source sees their records (id as read, out as written). By default
    // nothing is kept.
    virtual void NoteWrittenRecords(const GASaveInfo& info) {}
};

namespace DocumentSaver {
// Decimal digits of value; with digits, zeros in front up to that many.
void AppendDecimal(GBuffer& out, int64_t value);
void AppendPadded(GBuffer& out, int64_t value, size_t digits);
// Flate at level 6, whole.
GBuffer Deflate(const GBuffer& raw);
// A stored reference, or an indirect object a file-backed container hands
// out itself: either names an object of the file.
bool NamesObject(const GAObject& value);
// The entries of a dictionary, of a document or loose.
std::unique_ptr<GADictIteratorImp> IterateDict(const GADict& dict);
// "%PDF-major.minor" CR and the 33-byte binary comment.
int64_t WriteHeader(GBuffer& out, int32_t major, int32_t minor);
void CollectXRefEntries(const GAXRefOriginal* xref, const GASaveInfo& info, std::vector<GAXRefEntry>& entries,
                        bool incremental, bool noChain);
int64_t WriteXRefTable(GBuffer& out, const GAXRefOriginal* xref, const GASaveInfo& info, bool incremental,
                       bool noChain, int32_t& count);
int64_t WriteTrailer(GBuffer& out, GADict trailer, const GASaveInfo& info, int64_t previousOffset,
                     int64_t xrefOffset, int64_t size);
// A value in file syntax, references written with the save set's output
// identities (a reference outside the save set is written as null).
void WriteValue(GBuffer& out, const GAObject& value, const GASaveInfo& info);

// Walks the trailer and records every indirect object reached (for an
// update, every changed object and the new objects reached from the trailer
// and from them, the unchanged ones passed by). Compression
// 3 marks what lies under the catalog for object streams except the
// catalog, page-tree nodes, pages and number trees; 0 keeps the file's
// choices; 1 and 2 keep everything reached at top level. The catalog, the
// information dictionary and what lies only under it stay out.
void GatherSaveSet(GASaveSource& source, GASaveInfo& info, int32_t compression = 0, bool merge = false);
// Gives every object whose content and referenced objects equal those of an
// earlier one that object's number; cycles and kept objects never merge away,
// nor do the objects the process's merge-candidate strategy refuses.
void MergeIdenticalObjects(GASaveSource& source, GASaveInfo& info);
// Packs the marked objects into object streams of at most 100 objects.
void BuildObjectStreams(GASaveSource& source, GASaveInfo& info, bool incremental);
int32_t ObjectStreamCount(int32_t count);
// Appends record to stream: its number and place to the header, its value
// to the data; the record learns its container and index.
void PackObject(GAPackedStream& stream, GASaveRecord& record, GASaveSource& source, const GASaveInfo& info);
// The object stream as an indirect object ("\r", number, " obj" ... "\rendobj").
int64_t WritePackedStream(GBuffer& out, const GAPackedStream& stream, const GASaveInfo& info);
// The cross-reference stream at ownOffset under ownNumber, with the end of file.
int64_t WriteXRefStream(GBuffer& out, const GAXRefOriginal* xref, GADict trailer, int64_t ownOffset,
                        const GAObjectID& ownNumber, const GASaveInfo& info, bool incremental,
                        int64_t previousOffset);
// Which entries a cross-reference stream lists and what it says besides.
struct XRefStreamPart {
    size_t first = 0;  // entries [first, end)
    size_t end = static_cast<size_t>(-1);
    int64_t size = 0;
    int64_t previousOffset = 0;  // Prev when positive
    int64_t startxref = -1;      // the end of file naming this offset when not negative
    bool trailerKeys = true;     // Root, Info and Encrypt (ID is always written)
};
// A cross-reference stream of the given entries.
int64_t WriteXRefStreamPart(GBuffer& out, const std::vector<GAXRefEntry>& entries, GADict trailer,
                            const GAObjectID& ownNumber, const GASaveInfo& info, const XRefStreamPart& part);
void MarkUnchangedObjects(GASaveSource& source, GASaveInfo& info);
// A full save numbers from 1 with generation 0; an incremental one keeps
// the file's numbers, gives new objects numbers the file does not use (free
// ones, or ones it never listed) and asks its table for the generations of
// reused ones.
void AssignObjectNumbers(GASaveSource& source, GASaveInfo& info, bool incremental);
GAObjectID NextObjectNumber(GASaveSource& source, GASaveInfo& info, bool incremental);
// The bytes of a file from its start, read and written in 1 MiB pieces; a
// file that ends early throws.
void CopyFileBytes(GAPDFFile& file, GOutStream& out);
// Hands what out holds to the save's sink once it holds a good part (all of
// it with all set); without a sink out keeps everything.
void Drain(GBuffer& out, const GASaveInfo& info, bool all = false);
// Tests: the offsets a full save states count from base bytes before its
// header, as if that much came first.
void SetOffsetBase(int64_t base);
int64_t GetOffsetBase();
// One indirect object as the save prints it ("\r", number, " obj", body,
// "\rendobj"); returns the bytes written. With direct, what out holds and a
// large stream's data are written to direct on the way (out keeps the rest).
int64_t WriteIndirectObject(GBuffer& out, const GASaveRecord& record, const GASaveObject& object,
                            const GASaveInfo& info, GOutStream* direct = nullptr);
// One record as an indirect object: from its kept value (and the stored
// bytes of a kept stream) when it has one, else read again; returns the
// bytes written. With direct, as WriteIndirectObject.
int64_t WriteRecord(GBuffer& out, const GASaveRecord& record, GASaveSource& source, const GASaveInfo& info,
                    GOutStream* direct = nullptr);
// Writes the body after offset (bytes already in out) and returns where the
// cross-reference section starts.
int64_t WriteBody(GBuffer& out, int64_t offset, GASaveSource& source, GASaveInfo& info);

// The whole save. A full save writes the target through a temporary file in
// its folder renamed over it. An incremental one into the own file makes
// the update whole in a private file beside it (or in the temporary folder)
// and then appends that, synced, so that the own file sees only the final
// copy (cut back to its old length when it fails); to another target it
// writes the old bytes and the update as a full save does. An own file that
// is no plain writable file refuses the update (kSaveReadOnly); the other
// failures are the writer's own (a full disk: the system's error). A save
// that changes or removes the encryption, or of a rebuilt file, is always
// full. The security of the save is prepared into security when given (the
// document keeps its handler and password afterwards).
void Save(GASaveSource& source, const GADocSaveParams& params, GASaveSecurity* security = nullptr);
// The bytes a save writes (the whole file, or only the update). Without a
// prepared security the file keeps the encryption it has.
void SaveToBuffer(GASaveSource& source, bool incremental, GBuffer& out, int32_t compression = 0,
                  bool merge = false, const GASaveSecurity* security = nullptr, bool linearize = false);
// The same bytes written to sink as the objects are serialised, each
// object's bytes released once written.
void SaveToStream(GASaveSource& source, bool incremental, GOutStream& sink, int32_t compression = 0,
                  bool merge = false, const GASaveSecurity* security = nullptr, bool linearize = false,
                  GASignaturePlaceholder* placeholder = nullptr);
}  // namespace DocumentSaver
