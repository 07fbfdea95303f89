#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "pdf/file/GAXRef.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObjectID.h"

class GAPDFFile;
class GInStream;
class GOutStream;
class GPathName;

// The cross-reference table read from an opened PDF file (or from the file as
// it was at the end of an earlier revision): per object id whether it exists
// and is in use, where it lies (an offset, or the object stream holding it),
// the reusable numbers, the trailers and where each revision ends. Filled by
// one reader, then read only, apart from the free list.
class GAXRefOriginal : public GAXRef {
public:
    // Object numbers above this are refused at read time: the writers size
    // their tables by the highest number, which a crafted file could push to
    // half a billion.
    static constexpr uint32_t kMaxObjectNumber = 8388607;

    // The file is not owned; endOffset -1 is the file's size.
    explicit GAXRefOriginal(GAPDFFile* file, int64_t endOffset = -1);
    ~GAXRefOriginal() override;
    GAXRefOriginal(const GAXRefOriginal&) = delete;
    GAXRefOriginal& operator=(const GAXRefOriginal&) = delete;

    uint16_t GetMaxGeneration(uint32_t number) const override;
    // Header offset + the entry's value; 0 without entry.
    int64_t GetOffset(const GAObjectID& id) const override;
    GAObjectID GetFirstObject() const override;
    // A stream at the object's offset; null when the id is not in use.
    std::unique_ptr<GInStream> OpenObject(const GAObjectID& id, bool& fromFile) const override;
    // A stream just past the "trailer" behind the newest section; null
    // without a file.
    std::unique_ptr<GInStream> OpenTrailer() const;
    GAObjectID TakeFreeObjectId() override;
    bool ReleaseObjectId(const GAObjectID& id) override;
    uint32_t GetMaxObjectNumber() const { return maxObjectNumber; }
    uint32_t GetOriginalMaxObjectNumber() const { return maxObjectNumber; }
    bool IsInUse(const GAObjectID& id) const override;
    // The least file offset after offset at which the table places an object
    // (not one of an object stream); -1 when there is none. Asked rarely (a
    // stream whose Length is not followed by endstream), so the first asks
    // walk the table; a file that asks often gets the offsets sorted once.
    int64_t GetNextObjectOffset(int64_t offset) const;
    void GetFreeObjectIds(GArray<GAObjectID>& out) const;
    bool IsListedInUse(const GAObjectID& id) const;
    bool IsModified(const GAObjectID&) const override { return false; }
    void GetModifiedIds(GArray<GAObjectID>&) const override {}
    bool IsCompressed(const GAObjectID& id) const override;
    bool IsInXRefStream(const GAObjectID& id) const override;
    GAObjectID GetObjectStreamId(const GAObjectID& id) const override;
    void GetObjectStreamIds(GArray<GAObjectID>& out) const;
    void GetXRefStreamIds(GArray<GAObjectID>& out) const override { out = xrefStreamIds; }
    bool HasXRefTable() const { return hasXRefTable; }
    const GArray<int64_t>& GetRevisionEnds() const override { return revisionEnds; }
    const GADict& GetTrailer() const override { return trailer; }
    const GADict& GetSecondTrailer() const { return secondTrailer; }
    const GPathName& GetPathName() const;
    // A file's own table stores nothing: 1000104 for both.
    std::unique_ptr<GOutStream> CreateObjectOutput(const GAObjectID& id) override;
    std::unique_ptr<GOutStream> CreateKeyPatch(const GAObjectID& id, const GBuffer& key) override;
    GAXRefOriginal& GetOriginal() override { return *this; }
    // Appends every in-use id, compressed ones included, in table order.
    void GetInUseObjectIds(GArray<GAObjectID>& out) const;

    // Filling, by the readers.
    GAPDFFile* GetFile() const { return file; }
    int64_t GetEndOffset() const { return endOffset; }
    int64_t GetHeaderOffset() const { return headerOffset; }
    // The first definition of an id wins. GASimpleException 1000114 for a
    // number above kMaxObjectNumber.
    void AddEntry(uint32_t number, uint16_t generation, int64_t value, bool inUse, bool compressed,
                  bool inXRefStream);
    // A subsection of count numbers from first follows: room for them is
    // made at once, within a bound of the file's size.
    void ExpectNumbers(int64_t first, int64_t count);
    void BuildFreeList();
    void SetTrailer(const GADict& dict) { trailer = dict; }
    void SetSecondTrailer(const GADict& dict) { secondTrailer = dict; }
    // The trailer when none is set yet, else the second when that is free.
    void KeepTrailer(const GADict& dict);
    void SetHasXRefTable(bool value) { hasXRefTable = value; }
    void AddRevisionEnd(int64_t offset);
    void AddXRefStreamId(const GAObjectID& id);
    // Every in-use entry with a positive value takes the offset the map
    // holds for its id; 1000114 when the map has none. Compressed entries
    // hold an object stream's number, not an offset: they are passed over
    // unless compressedToo.
    void RelocateOffsets(const GHashMap<GAObjectID, int64_t>& offsets, bool compressedToo = true);
    void SetReconstructed(bool value) { reconstructed = value; }
    bool IsReconstructed() const { return reconstructed; }
    int32_t GetEntryCount() const { return entryCount; }

private:
    struct Entry {
        enum : uint8_t { kInUse = 1, kDefined = 2, kCompressed = 4, kFromStream = 8 };
        uint8_t flags = 0;
        uint16_t generation = 65535;
        int64_t value = 0;
    };

    // Per object number below the flat index's size: a copy of the entry
    // when the number has one generation only (the hash map keeps every
    // entry, in table order), and the number's state, which the state map
    // then no longer holds. Numbers are dense in real files, so lookups in
    // number order touch neighbouring slots instead of scattered buckets.
    // Numbers beyond the index, and numbers of several generations, are
    // looked up in the hash maps.
    struct NumberSlot {
        enum : uint8_t { kHasEntry = 1, kHasState = 2, kMoreGenerations = 4 };
        uint8_t flags = 0;
        uint8_t entryFlags = 0;
        uint16_t generation = 0;
        int32_t state = 0;
        int64_t value = 0;
    };

    // Subsections longer than this size the entries ahead.
    static constexpr int64_t kPresizeAbove = 64;

    // The entry of the id; flags 0 without one.
    Entry Find(const GAObjectID& id) const;
    const int32_t* FindState(uint32_t number) const;
    void CoverNumber(uint32_t number, size_t limit);
    // Enters the ids held in their slots alone into the hash map.
    void MapAll() const;
    // Records what a new entry means for the number's state.
    void NoteState(NumberSlot* numberSlot, uint32_t number, uint16_t generation, bool inUse);
    size_t SlotLimit() const;
    void SortFreeList();
    void ForgetObjectOffsets();
    // Calls visit with the file offset of every in-use object outside an
    // object stream, mapping nothing.
    template <class Visit>
    void ForEachObjectOffset(Visit&& visit) const;

    GAPDFFile* file;
    GADict trailer;
    GADict secondTrailer;
    bool hasXRefTable = false;
    bool reconstructed = false;
    int64_t headerOffset = 0;
    int64_t endOffset;
    uint32_t maxObjectNumber = 0;
    // Every entry, in slot order, but for those still in unmapped.
    mutable GHashMap<GAObjectID, Entry> entries;
    int32_t entryCount = 0;
    // The ids of numbers with one generation, entered in their slots alone,
    // in the order they came. Most tables are only looked up by number; the
    // hash map takes them, in the same order (so it enumerates alike), when
    // it is first enumerated or a number gains a second generation.
    mutable std::vector<GAObjectID> unmapped;
    mutable std::atomic<bool> allMapped{true};
    mutable std::mutex mapMutex;
    GHashMap<uint32_t, int32_t> numberState;
    GArray<GAObjectID> freeList;
    GArray<GAObjectID> xrefStreamIds;
    GHashMap<uint32_t, uint16_t> highestGeneration;
    std::vector<NumberSlot> slots;
    GArray<int64_t> revisionEnds;
    // Walks of the table GetNextObjectOffset makes before it sorts.
    static constexpr int32_t kWalksBeforeSort = 16;

    // The offsets of the objects in the file, sorted, made once walks no
    // longer pay; empty again when entries change.
    mutable std::vector<int64_t> objectOffsets;
    mutable bool offsetsSorted = false;
    mutable int32_t offsetWalks = 0;
    mutable std::mutex offsetsMutex;
};
