#pragma once

// The linearised save: the objects placed into the parts of a linearised
// file (document-level objects, first page, other pages, shared objects,
// the rest), the hint tables that locate them, and the file assembled from
// a temporary file of the placed objects and the pieces in front of them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "pdf/file/GADocumentSaver.h"

class GOutStream;

// The records the object streams of a linearised save hold, by the record
// that stands for each stream; those records come one after another, in the
// order the streams are made.
class LinearizedPacks {
public:
    bool IsEmpty() const { return starts.empty(); }
    size_t StreamCount() const { return starts.size(); }
    // A new stream, for the record unit (the one after the last stream's).
    void Open(size_t unit);
    // Adds a record to the newest stream.
    void Add(size_t member) { members.push_back(member); }
    // How many records the newest stream holds.
    size_t NewestCount() const { return starts.empty() ? 0 : members.size() - starts.back(); }
    // The records of the stream unit stands for; none for any other record.
    std::span<const size_t> Of(size_t unit) const;

private:
    size_t first = 0;  // the record of the first stream
    std::vector<size_t> members;
    std::vector<size_t> starts;  // where each stream's records start in members
};

// What a group of a linearised file's part, or the whole part, holds:
// objects written at top level (object streams among them), objects stored
// in object streams, and the object streams they take.
struct LinearizedCounts {
    uint32_t uncompressed = 0;
    uint32_t compressed = 0;
    uint32_t objectStreams = 0;

    LinearizedCounts& operator+=(const LinearizedCounts& other);
};

// One part of a linearised file: its objects (indices of save records) in
// groups, one group per page where the part holds pages.
class LinearizedSection {
public:
    explicit LinearizedSection(int32_t number) : number(number) {}

    int32_t GetNumber() const { return number; }
    // Appends the object (its record's index) to the current group, a
    // pending new group opened first, and notes its place in its record;
    // counted as stored in an object stream when the record is compressed.
    void AddObject(size_t identity, GASaveRecord& record);
    // The next object added opens a new group.
    void StartNewGroup() { pending = true; }
    // Opens the pending group now, so that it exists even when empty; the
    // group closed gets its count of object streams, 100 objects a stream.
    void CloseGroup();
    size_t GroupCount() const { return groups.size(); }
    const std::vector<size_t>& Group(size_t g) const { return groups[g]; }
    // The last group's object streams are reckoned from its count so far.
    LinearizedCounts GroupCounts(size_t g) const;
    // The sums over every group.
    LinearizedCounts Totals() const;
    size_t ObjectCount() const { return count; }
    // Index in the whole section of the object at position in group.
    size_t GlobalIndex(size_t group, size_t position) const;
    size_t ObjectAt(size_t index) const;
    // Every object in section order.
    std::vector<size_t> Objects() const;
    // Replaces the groups (the objects keep their order); TakeGroups hands
    // them out to be changed and given back, the section empty meanwhile.
    void SetGroups(std::vector<std::vector<size_t>> replaced);
    // Counts the objects as packs has them: each at top level, a stream
    // record's members inside it.
    void Recount(const LinearizedPacks& packs);
    std::vector<std::vector<size_t>> TakeGroups();
    // Output numbers from next on, generation 0, in section order; then
    // (NumberPacked) those of the objects packed into its object streams.
    void NumberObjects(std::vector<GASaveRecord>& records, uint32_t& next) const;
    void NumberPacked(std::vector<GASaveRecord>& records, uint32_t& next, const LinearizedPacks& packs) const;
    // Prints the objects to out, the first at offset; each record's offset
    // becomes its print's start plus 1. Returns the offset after the last.
    int64_t WriteObjects(GOutStream& out, int64_t offset, GASaveSource& source, GASaveInfo& info,
                         const LinearizedPacks* packs = nullptr) const;

private:
    int32_t number;
    bool pending = true;
    std::vector<std::vector<size_t>> groups;
    std::vector<LinearizedCounts> counts;  // by group
    size_t count = 0;
};

// Notes in record where the plan puts it: part section (1 to 11), group
// and position there.
void PlaceRecord(GASaveRecord& record, int32_t section, size_t group, size_t position);

// The placement of one linearised save.
struct LinearizationPlan {
    struct HintGroup {
        std::string key;     // "O", "A", ... for generic and extended groups
        int64_t first = -1;  // record index of the first object added
        uint32_t count = 0;
        std::vector<size_t> shared;  // records in parts 6 or 8 it refers to
    };

    LinearizationPlan(GASaveSource& source, GASaveInfo& info);

    GASaveSource& source;
    GASaveInfo& info;
    std::vector<LinearizedSection> sections;  // 0 to 11
    std::vector<size_t> pages;                // page records in document order
    // What each page uses, while the plan places it (empty afterwards).
    std::vector<std::vector<size_t>> pageObjects;
    std::vector<std::vector<size_t>> pageShared;
    std::vector<std::vector<size_t>> thumbnails;
    std::vector<size_t> sharedThumbnails;
    std::vector<HintGroup> generic;
    std::vector<HintGroup> extended;
    std::vector<HintGroup> embedded;
    std::vector<size_t> boundary;  // records no gathering enters
    bool useOutlines = false;
    // Object streams: records added for them after the source's records,
    // and by record the one whose stream holds it (-1 for none).
    LinearizedPacks packs;
    std::vector<int64_t> unitOf;
    // A record, or the object stream holding it.
    size_t UnitOf(size_t record) const {
        return record < unitOf.size() && unitOf[record] >= 0 ? static_cast<size_t>(unitOf[record]) : record;
    }
};

namespace LinearizedSaver {
// Steps a test can make fail (the hook throws).
enum Step : int32_t { kTemporaryFile = 1, kHintTables = 2, kCopy = 3 };
using FaultHook = void (*)(int32_t step);
void SetFaultHook(FaultHook hook);

// Places every written record of info (merged duplicates excepted) into
// the parts of the file; the page tree's inheritable attributes are moved
// down to the pages. False when the document has no page to show first.
bool PlanObjects(LinearizationPlan& plan, int32_t firstPage);

// Packs the records marked for object streams into streams of at most 100,
// one part (and page) each, so that a stream belongs where each member
// does; the objects of the hint tables' groups and the shared objects of
// later pages stay apart. The streams join the plan as records of their own,
// and every part's counts become what it writes.
void PackObjects(LinearizationPlan& plan);

// Bits of the hint stream for the numbered and placed objects: location
// gives an object's offset as the tables count it, length its byte length
// with what follows it up to the next object.
struct HintInputs {
    std::vector<int64_t> location;  // by record index
    std::vector<int64_t> length;    // by record index
};
void BuildHintStream(const LinearizationPlan& plan, const HintInputs& inputs, GBuffer& data,
                     std::vector<std::pair<std::string, int64_t>>& keys);

// Writes the whole linearised file after the header (headerLength bytes,
// already in out). False, with nothing written, when the document has no
// page (the caller then writes a plain file).
bool Save(GASaveSource& source, GASaveInfo& info, const GADict& trailer, GBuffer& out, int64_t headerLength,
          int32_t firstPage);
}  // namespace LinearizedSaver
