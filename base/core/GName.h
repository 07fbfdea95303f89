#pragma once

#include <cstdint>

class GBuffer;

// What a name reads inline of its interned entry. Entries, with their text,
// are made once per distinct byte sequence (GName.cpp), never change and
// live until the process ends.
struct GNameEntryHead {
    uint32_t hash;
};

// An interned name: the value of PDF name objects and dictionary keys. Every
// distinct byte sequence is stored once per process, so a name is one pointer:
// equality compares pointers and the hash is read from the entry. Copying a
// name copies the pointer; a name owns nothing.
//
// The process-wide table copies the text of every new entry into storage of
// its own, so a name may be made from any buffer, borrowed or not. Names stay
// valid for every static object made after the first name.
class GName {
public:
    // The null name: no entry, hash 0, distinct from the empty name.
    constexpr GName() : entry(nullptr) {}
    // Interns a zero-terminated text (most often a literal). Looking up an
    // existing name copies no bytes.
    GName(const char* text);

    // Makes this name refer to the entry of text. Re-assigning the text the
    // name already has takes no lock.
    void Assign(const GBuffer& text);

    bool operator==(const GName& other) const { return entry == other.entry; }
    bool operator!=(const GName& other) const { return entry != other.entry; }

    uint32_t Hash() const noexcept { return entry ? entry->hash : 0; }
    // The name's bytes, without the solidus of the PDF syntax; empty for the
    // null name.
    const GBuffer& GetText() const;
    bool IsNull() const { return entry == nullptr; }

    // The table's entry count and slot count, for tests of its growth.
    static int32_t GetTableCount();
    static int32_t GetTableCapacity();

private:
    const GNameEntryHead* entry;
};
