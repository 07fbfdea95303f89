#include "pdf/file/GAXRefOriginal.h"

#include <algorithm>

#include "base/io/GInStream.h"
#include "pdf/file/GAFileErrors.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/file/PdfObjectParser.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"

static_assert(GAXRefOriginal::kMaxObjectNumber == PdfObjectParser::kMaxObjectNumber,
              "references read as null exactly where the table ends");

GAXRefOriginal::GAXRefOriginal(GAPDFFile* pdfFile, int64_t end) : file(pdfFile), endOffset(end) {
    if (file) {
        headerOffset = file->GetHeaderOffset();
        if (endOffset == -1) endOffset = file->GetSize();
    }
    revisionEnds.Append(endOffset);
}

GAXRefOriginal::~GAXRefOriginal() = default;

GAXRef::~GAXRef() = default;

std::unique_ptr<GOutStream> GAXRefOriginal::CreateObjectOutput(const GAObjectID&) {
    throw GAExLowLevel(GAExceptionCode::kReadOnlyCreate);
}

std::unique_ptr<GOutStream> GAXRefOriginal::CreateKeyPatch(const GAObjectID&, const GBuffer&) {
    throw GAExLowLevel(GAExceptionCode::kReadOnlyCreate);
}

GAXRefOriginal::Entry GAXRefOriginal::Find(const GAObjectID& id) const {
    const uint32_t number = id.GetNumber();
    if (number < slots.size()) {
        const NumberSlot& slot = slots[number];
        if ((slot.flags & NumberSlot::kHasEntry) && slot.generation == id.generation)
            return Entry{slot.entryFlags, slot.generation, slot.value};
        if (!(slot.flags & NumberSlot::kMoreGenerations)) return Entry{};
    }
    // Never beside a first enumeration on another thread.
    MapAll();
    const Entry* entry = entries.Find(id);
    return entry ? *entry : Entry{};
}

const int32_t* GAXRefOriginal::FindState(uint32_t number) const {
    if (number < slots.size()) {
        const NumberSlot& slot = slots[number];
        return (slot.flags & NumberSlot::kHasState) ? &slot.state : nullptr;
    }
    return numberState.Find(number);
}

// The flat index grows with the entries, or to what the file's size can
// hold, never to what a crafted number asks for.
size_t GAXRefOriginal::SlotLimit() const {
    return std::max(2 * static_cast<size_t>(entryCount) + 65536,
                    static_cast<size_t>(std::max<int64_t>(endOffset, 0) / 8));
}

// Grows the flat index to hold the number when it is below the limit, and
// copies into the new slots what the hash maps already hold for them.
void GAXRefOriginal::CoverNumber(uint32_t number, size_t limit) {
    const size_t oldSize = slots.size();
    if (number < oldSize || number >= limit) return;
    const size_t newSize =
        std::min(limit, std::max({static_cast<size_t>(number) + 1, oldSize + oldSize / 2, size_t{1024}}));
    slots.resize(newSize);
    auto inRange = [&](uint32_t n) { return n >= oldSize && n < newSize; };
    entries.ForEach([&](const GAObjectID& id, const Entry& entry) {
        if (!inRange(id.GetNumber())) return;
        NumberSlot& slot = slots[id.GetNumber()];
        if (slot.flags & NumberSlot::kHasEntry) {
            slot.flags |= NumberSlot::kMoreGenerations;
        } else {
            slot.flags |= NumberSlot::kHasEntry;
            slot.entryFlags = entry.flags;
            slot.generation = id.generation;
            slot.value = entry.value;
        }
    });
    numberState.ForEach([&](const uint32_t& n, const int32_t& state) {
        if (!inRange(n)) return;
        slots[n].flags |= NumberSlot::kHasState;
        slots[n].state = state;
    });
}

void GAXRefOriginal::MapAll() const {
    if (allMapped.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(mapMutex);
    if (allMapped.load(std::memory_order_relaxed)) return;
    for (const GAObjectID& id : unmapped) {
        const NumberSlot& slot = slots[id.GetNumber()];
        entries.Set(id, Entry{slot.entryFlags, slot.generation, slot.value});
    }
    unmapped.clear();
    unmapped.shrink_to_fit();
    allMapped.store(true, std::memory_order_release);
}

void GAXRefOriginal::ExpectNumbers(int64_t first, int64_t count) {
    // Compared without a sum, which a subsection's count could overflow.
    if (first < 0 || count <= 0 || first > kMaxObjectNumber || count - 1 > kMaxObjectNumber - first) return;
    // The first subsection sizes the entries at once instead of growing
    // them step by step, within what the file can hold: a table entry takes
    // 20 bytes.
    if (entryCount == 0 && count > kPresizeAbove) {
        const int64_t room = std::min<int64_t>(count, std::max<int64_t>(endOffset, 0) / 20);
        if (room > kPresizeAbove) {
            entries = GHashMap<GAObjectID, Entry>(static_cast<int32_t>(room));
            unmapped.reserve(static_cast<size_t>(room));
        }
    }
    CoverNumber(static_cast<uint32_t>(first + count - 1), SlotLimit());
}

uint16_t GAXRefOriginal::GetMaxGeneration(uint32_t number) const {
    if (number < slots.size()) {
        const NumberSlot& slot = slots[number];
        if (!(slot.flags & NumberSlot::kMoreGenerations))
            return (slot.flags & NumberSlot::kHasEntry) ? slot.generation : 0;
    }
    const uint16_t* generation = highestGeneration.Find(number);
    return generation ? *generation : 0;
}

int64_t GAXRefOriginal::GetOffset(const GAObjectID& id) const {
    const Entry entry = Find(id);
    return entry.flags ? headerOffset + entry.value : 0;
}

template <class Visit>
void GAXRefOriginal::ForEachObjectOffset(Visit&& visit) const {
    auto inFile = [](uint8_t flags, int64_t value) {
        return (flags & Entry::kInUse) && !(flags & Entry::kCompressed) && value > 0;
    };
    for (const NumberSlot& slot : slots) {
        if ((slot.flags & NumberSlot::kHasEntry) && !(slot.flags & NumberSlot::kMoreGenerations) &&
            inFile(slot.entryFlags, slot.value))
            visit(headerOffset + slot.value);
    }
    // The map holds the rest: numbers beyond the slots and numbers of
    // several generations. Held against a first mapping on another thread.
    std::lock_guard<std::mutex> lock(mapMutex);
    entries.ForEach([&](const GAObjectID& id, const Entry& entry) {
        const uint32_t number = id.GetNumber();
        if (number < slots.size() && !(slots[number].flags & NumberSlot::kMoreGenerations)) return;
        if (inFile(entry.flags, entry.value)) visit(headerOffset + entry.value);
    });
}

int64_t GAXRefOriginal::GetNextObjectOffset(int64_t offset) const {
    std::lock_guard<std::mutex> lock(offsetsMutex);
    if (!offsetsSorted && offsetWalks < kWalksBeforeSort) {
        ++offsetWalks;
        int64_t next = -1;
        ForEachObjectOffset([&](int64_t at) {
            if (at > offset && (next < 0 || at < next)) next = at;
        });
        return next;
    }
    if (!offsetsSorted) {
        objectOffsets.clear();
        ForEachObjectOffset([&](int64_t at) { objectOffsets.push_back(at); });
        std::sort(objectOffsets.begin(), objectOffsets.end());
        offsetsSorted = true;
    }
    const auto next = std::upper_bound(objectOffsets.begin(), objectOffsets.end(), offset);
    return next == objectOffsets.end() ? -1 : *next;
}

void GAXRefOriginal::ForgetObjectOffsets() {
    std::lock_guard<std::mutex> lock(offsetsMutex);
    objectOffsets.clear();
    objectOffsets.shrink_to_fit();
    offsetsSorted = false;
    offsetWalks = 0;
}

GAObjectID GAXRefOriginal::GetFirstObject() const {
    GAObjectID first;
    int64_t lowest = 0;
    MapAll();
    // One walk at a time: a walk of the offsets may run on another thread.
    std::lock_guard<std::mutex> lock(mapMutex);
    entries.ForEach([&](const GAObjectID& id, const Entry& entry) {
        if ((entry.flags & Entry::kInUse) && !(entry.flags & Entry::kCompressed) && entry.value > 0 &&
            (first.IsNull() || entry.value < lowest)) {
            first = id;
            lowest = entry.value;
        }
    });
    return first;
}

std::unique_ptr<GInStream> GAXRefOriginal::OpenObject(const GAObjectID& id, bool& fromFile) const {
    fromFile = true;
    if (!IsInUse(id) || !file) return nullptr;
    return file->OpenInStream(GetOffset(id));
}

std::unique_ptr<GInStream> GAXRefOriginal::OpenTrailer() const {
    if (!file) return nullptr;
    return file->OpenInStream(file->FindTrailer(endOffset));
}

GAObjectID GAXRefOriginal::TakeFreeObjectId() {
    if (freeList.IsEmpty()) return GAObjectID();
    GAObjectID id = freeList[freeList.GetCount() - 1];
    freeList.RemoveLast();
    return id;
}

bool GAXRefOriginal::ReleaseObjectId(const GAObjectID& id) {
    const int32_t* state = FindState(id.GetNumber());
    if (!state || *state != id.generation) return false;
    freeList.Append(GAObjectID(id.GetNumber(), id.generation));
    SortFreeList();
    return true;
}

bool GAXRefOriginal::IsInUse(const GAObjectID& id) const {
    const int32_t* state = FindState(id.GetNumber());
    if (state && *state != -1) return false;
    return IsListedInUse(id);
}

void GAXRefOriginal::GetFreeObjectIds(GArray<GAObjectID>& out) const { out = freeList; }

bool GAXRefOriginal::IsListedInUse(const GAObjectID& id) const {
    return (Find(id).flags & Entry::kInUse) != 0;
}

bool GAXRefOriginal::IsCompressed(const GAObjectID& id) const {
    return (Find(id).flags & Entry::kCompressed) != 0;
}

bool GAXRefOriginal::IsInXRefStream(const GAObjectID& id) const {
    return (Find(id).flags & Entry::kFromStream) != 0;
}

GAObjectID GAXRefOriginal::GetObjectStreamId(const GAObjectID& id) const {
    const Entry entry = Find(id);
    if (!entry.flags) return GAObjectID();
    return GAObjectID(static_cast<uint32_t>(entry.value), 0);
}

void GAXRefOriginal::GetObjectStreamIds(GArray<GAObjectID>& out) const {
    out.SetSize(0);
    GSet<GAObjectID> seen;
    MapAll();
    // One walk at a time: a walk of the offsets may run on another thread.
    std::lock_guard<std::mutex> lock(mapMutex);
    entries.ForEach([&](const GAObjectID&, const Entry& entry) {
        const GAObjectID stream(static_cast<uint32_t>(entry.value), 0);
        if ((entry.flags & Entry::kCompressed) && seen.Insert(stream)) out.Append(stream);
    });
}

const GPathName& GAXRefOriginal::GetPathName() const { return file->GetPathName(); }

void GAXRefOriginal::GetInUseObjectIds(GArray<GAObjectID>& out) const {
    MapAll();
    // One walk at a time: a walk of the offsets may run on another thread.
    std::lock_guard<std::mutex> lock(mapMutex);
    entries.ForEach([&](const GAObjectID& id, const Entry& entry) {
        if (entry.flags & Entry::kInUse) out.Append(id);
    });
}

void GAXRefOriginal::AddEntry(uint32_t number, uint16_t generation, int64_t value, bool inUse,
                              bool compressed, bool inXRefStream) {
    if (number > kMaxObjectNumber) GAThrowFileError(GAExceptionCode::kCorruptXRef);
    // Entries come in before anything is looked up: this is for a table
    // filled again.
    if (offsetsSorted) ForgetObjectOffsets();
    maxObjectNumber = std::max(maxObjectNumber, number);
    if (number >= slots.size()) CoverNumber(number, SlotLimit());
    // A covered number keeps its state and, while it has one generation, its
    // highest generation in its slot alone; the hash maps hold them for the
    // others.
    NumberSlot* const numberSlot = number < slots.size() ? &slots[number] : nullptr;
    NumberSlot* slot = numberSlot;
    GAObjectID id(number, generation);
    if (numberSlot && (numberSlot->flags & NumberSlot::kHasEntry) && numberSlot->generation == generation)
        return;  // Defined already: the first definition wins.
    if (numberSlot && !(numberSlot->flags & NumberSlot::kHasEntry)) {
        // The number's first generation: its slot alone holds it for now.
        unmapped.push_back(id);
        allMapped.store(false, std::memory_order_relaxed);
        ++entryCount;
        numberSlot->flags |= NumberSlot::kHasEntry;
        numberSlot->entryFlags = static_cast<uint8_t>((inUse ? Entry::kInUse : 0) | Entry::kDefined |
                                                      (compressed ? Entry::kCompressed : 0) |
                                                      (inXRefStream ? Entry::kFromStream : 0));
        numberSlot->generation = generation;
        numberSlot->value = value;
        NoteState(numberSlot, number, generation, inUse);
        return;
    }
    MapAll();
    Entry* entry = entries.Find(id);
    if (!numberSlot) {
        uint16_t* highest = highestGeneration.Find(number);
        if (!highest) highest = &highestGeneration.Set(number, generation);
        *highest = std::max(*highest, generation);
    }
    if (!entry) {
        ++entryCount;
        entry = &entries.Set(id, Entry());
        if (slot && (slot->flags & NumberSlot::kHasEntry)) {
            uint16_t* highest = highestGeneration.Find(number);
            if (!highest) highest = &highestGeneration.Set(number, slot->generation);
            *highest = std::max({*highest, slot->generation, generation});
            slot->flags |= NumberSlot::kMoreGenerations;
            slot = nullptr;
        }
    } else if (slot && !((slot->flags & NumberSlot::kHasEntry) && slot->generation == generation)) {
        slot = nullptr;
    }
    if (entry->flags & Entry::kDefined) return;
    entry->flags =
        static_cast<uint8_t>((inUse ? Entry::kInUse : 0) | Entry::kDefined |
                             (compressed ? Entry::kCompressed : 0) | (inXRefStream ? Entry::kFromStream : 0));
    entry->generation = generation;
    entry->value = value;
    if (slot) {
        slot->flags |= NumberSlot::kHasEntry;
        slot->entryFlags = entry->flags;
        slot->generation = generation;
        slot->value = value;
    }
    NoteState(numberSlot, number, generation, inUse);
}

void GAXRefOriginal::NoteState(NumberSlot* numberSlot, uint32_t number, uint16_t generation, bool inUse) {
    if (generation == 65535 || number == 0) return;
    int32_t* state = const_cast<int32_t*>(FindState(number));
    if (!state) {
        if (numberSlot) {
            numberSlot->flags |= NumberSlot::kHasState;
            numberSlot->state = inUse ? -1 : generation;
        } else {
            numberState.Set(number, inUse ? -1 : generation);
        }
    } else if (*state != -1) {
        int32_t candidate = inUse ? static_cast<uint16_t>(generation + 1) : generation;
        if (candidate > *state) *state = candidate;
    }
}

void GAXRefOriginal::SortFreeList() {
    std::sort(freeList.begin(), freeList.end(), [](const GAObjectID& a, const GAObjectID& b) {
        return a.GetNumber() != b.GetNumber() ? a.GetNumber() > b.GetNumber() : a.generation > b.generation;
    });
}

void GAXRefOriginal::BuildFreeList() {
    freeList.SetSize(0);
    for (size_t number = 0; number < slots.size(); ++number) {
        const NumberSlot& slot = slots[number];
        if ((slot.flags & NumberSlot::kHasState) && slot.state != -1)
            freeList.Append(GAObjectID(static_cast<uint32_t>(number), static_cast<uint16_t>(slot.state)));
    }
    // What the map holds for covered numbers was copied into their slots.
    numberState.ForEach([&](const uint32_t& number, const int32_t& state) {
        if (number >= slots.size() && state != -1)
            freeList.Append(GAObjectID(number, static_cast<uint16_t>(state)));
    });
    SortFreeList();
}

void GAXRefOriginal::KeepTrailer(const GADict& dict) {
    if (!trailer.IsValid()) {
        trailer = dict;
    } else if (!secondTrailer.IsValid()) {
        secondTrailer = dict;
    }
}

void GAXRefOriginal::AddRevisionEnd(int64_t offset) {
    if (revisionEnds.Contains(offset)) return;
    revisionEnds.Append(offset);
    std::sort(revisionEnds.begin(), revisionEnds.end());
}

void GAXRefOriginal::AddXRefStreamId(const GAObjectID& id) { xrefStreamIds.AddUnique(id); }

void GAXRefOriginal::RelocateOffsets(const GHashMap<GAObjectID, int64_t>& offsets, bool compressedToo) {
    bool missing = false;
    MapAll();
    entries.ForEach([&](const GAObjectID& id, Entry& entry) {
        if (missing || !(entry.flags & Entry::kInUse) || entry.value <= 0) return;
        if (!compressedToo && (entry.flags & Entry::kCompressed)) return;
        const int64_t* found = offsets.Find(id);
        if (!found) {
            missing = true;
            return;
        }
        entry.value = *found;
        if (id.GetNumber() < slots.size()) {
            NumberSlot& slot = slots[id.GetNumber()];
            if ((slot.flags & NumberSlot::kHasEntry) && slot.generation == id.generation) slot.value = *found;
        }
    });
    ForgetObjectOffsets();
    if (missing) GAThrowFileError(GAExceptionCode::kCorruptXRef);
}
