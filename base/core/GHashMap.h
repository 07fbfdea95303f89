#pragma once

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "base/core/GBoundsCheck.h"
#include "base/core/GHashTableSize.h"
#include "base/core/GRelocate.h"

namespace GHashDetail {

template <class K>
constexpr bool HashNothrow() {
    if constexpr (std::is_scalar_v<K>) {
        return true;
    } else if constexpr (requires(const K& k) { k.Hash(); }) {
        return noexcept(std::declval<const K&>().Hash());
    } else {
        return false;
    }
}

}  // namespace GHashDetail

// How a key type hashes and compares. Integral, enum and pointer keys hash to
// their value's low 32 bits; a class key hashes with its Hash() method
// (GBuffer, GString, GName, GCharCode, GPathName, ...). Every key compares with
// ==. Specialise for a key type that needs anything else.
template <class K>
struct GHashTraits {
    static uint32_t Hash(const K& key) noexcept(GHashDetail::HashNothrow<K>()) {
        if constexpr (std::is_enum_v<K>) {
            return static_cast<uint32_t>(static_cast<std::underlying_type_t<K>>(key));
        } else if constexpr (std::is_integral_v<K>) {
            return static_cast<uint32_t>(key);
        } else if constexpr (std::is_pointer_v<K>) {
            return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
        } else {
            static_assert(
                requires { key.Hash(); }, "key type needs a Hash() method or a GHashTraits specialisation");
            return static_cast<uint32_t>(key.Hash());
        }
    }
    static bool Equal(const K& a, const K& b) { return a == b; }
};

class GBuffer;
class GString;
class GCharCode;

// Keys whose hash is computed from their contents keep it in their slot: a
// probe then compares hashes (a few bits of them in the slot word first)
// before keys, and growth hashes nothing. Keys that hash to their own value
// keep none.
template <class K>
struct GHashStoresHash : std::false_type {};
template <>
struct GHashStoresHash<GBuffer> : std::true_type {};
template <>
struct GHashStoresHash<GString> : std::true_type {};
template <>
struct GHashStoresHash<GCharCode> : std::true_type {};

namespace GHashDetail {

// The word of each slot, kept in a compact array of its own beside the
// entries so that most lookups read nothing else. Keys that keep their hash
// have 16 bits: bit 15 = occupied; bits 11-14 = how many occupied slots have
// this slot as their home, whoever occupies this one (kManyHomed: that many
// or more); while occupied, bits 6-10 = how far the entry sits past its home
// (kFar: that far or farther) and bits 0-5 = a tag taken from the hash.
template <class T, T occupied, int countShift, uint32_t manyHomed, int distanceShift, uint32_t far, T tagMask,
          uint32_t longestSkip>
struct WordLayout {
    using Type = T;
    static constexpr T kOccupied = occupied;
    static constexpr int kCountShift = countShift;
    static constexpr T kCountMask = static_cast<T>(manyHomed << countShift);
    static constexpr uint32_t kManyHomed = manyHomed;
    static constexpr int kDistanceShift = distanceShift;
    static constexpr uint32_t kFar = far;
    static constexpr T kTagMask = tagMask;
    // The longest run a skip stands for.
    static constexpr uint32_t kLongestSkip = longestSkip;
};
using WideWord = WordLayout<uint16_t, 0x8000u, 11, 15, 6, 31, 0x3Fu, 0x80000000u>;

// Keys with chained entries (Links) need less: 8 bits, small enough that the
// words of a table of a hundred thousand entries stay in a core's cache.
// Bit 7 = occupied; bit 6 = entries of this home lie past it (the chain);
// bits 0-4 = a summary of the hashes of the entries whose home this slot is
// (one bit each, SummaryBitOf), whoever occupies it; while occupied, bit 5 =
// the entry is past its home. A lookup of an absent key mostly ends on the
// summary, without reading an entry.
using NarrowWord = WordLayout<uint8_t, 0x80u, 6, 1, 5, 1, 0x00u, 0x40000000u>;
constexpr uint8_t kSummaryMask = 0x1Fu;
// One of five bits, from bits of the hash other than those that choose the
// home (h mod a prime): keys of one home differ in them.
inline uint8_t SummaryBitOf(uint32_t hash) {
    return static_cast<uint8_t>(1u << ((uint64_t{hash * 0x9E3779B1u} * 5) >> 32));
}

// Beside the words of such keys, a byte per slot holds a skip: h > 0 says
// that this occupied slot and the 2^(h-1) - 1 after it are all occupied. Keys
// that hash to their own value fill long runs of slots (sequential keys
// beyond the table's size), which the search for a free slot crosses by
// these skips. Zero is always right: it vouches for the slot alone, and a
// free slot has zero, so a slot that is taken starts with it.

inline uint16_t TagOf(uint32_t hash) { return static_cast<uint16_t>((hash * 0x9E3779B1u) >> 26); }
// The skip for a run of n occupied slots.
inline uint16_t SkipFor(uint32_t n) { return static_cast<uint16_t>(32 - __builtin_clz(n)); }

// h mod d with two multiplications instead of a division (Lemire's method);
// exact for every 32-bit h and d >= 2. Probes take the home of each key they
// pass, so this is the hot path of every lookup.
__extension__ typedef unsigned __int128 UInt128;
inline uint64_t ModMagic(uint32_t d) { return UINT64_MAX / d + 1; }
inline uint32_t FastMod(uint32_t h, uint64_t magic, uint32_t d) {
    return static_cast<uint32_t>((static_cast<UInt128>(magic * h) * d) >> 64);
}

// For keys that keep no hash, the entries of a home that do not sit in the
// home slot itself form a chain, one Links in each slot beside its key:
// head is the offset from a home slot to the first of them (meaningful while
// the home's word says there are any), next the offset from such an entry to
// the next one of its home (0 after the last). Offsets run forward, from the
// last slot on to slot 0. A lookup thus reads only the entries of its home,
// however long the run of occupied slots they lie in, and an entry in its
// home slot needs no link at all. The links share the slot's cache line with
// the key, so a lookup that passes from a home to an entry near it mostly
// reads memory it fetched already.
struct Links {
    uint32_t head;
    uint32_t next;
};

// An entry; a key that keeps its hash keeps it beside the key (set while
// occupied), where a probe that compares it reads the key next; a key that
// keeps none has the links of its slot there.
template <class K, class V, class H>
struct Slot {
    alignas(K) unsigned char key[sizeof(K)];
    [[no_unique_address]] H aux;
    alignas(V) unsigned char value[sizeof(V)];
};

template <class K, class H>
struct Slot<K, void, H> {
    alignas(K) unsigned char key[sizeof(K)];
    [[no_unique_address]] H aux;
};

// The open-addressing table behind GHashMap (V = value type) and GSet
// (V = void). Linear probing; each home slot counts the entries that belong to
// it, so a lookup stops after that many same-home entries and removal needs no
// tombstones. Entries never move except when the table grows.
template <class K, class V>
class Table {
public:
    static constexpr bool kHasValue = !std::is_void_v<V>;

    explicit Table(int64_t expected);
    Table(const Table& other);
    Table(Table&& other) noexcept;
    ~Table();
    Table& operator=(const Table& other);
    Table& operator=(Table&& other) noexcept;

    int32_t GetCount() const { return count; }
    int32_t GetCapacity() const { return capacity; }
    bool IsEmpty() const { return count == 0; }

    // The slot holding key, or -1.
    int32_t FindSlot(const K& key) const;
    bool Contains(const K& key) const { return FindSlot(key) >= 0; }
    // True when the key was there.
    bool Remove(const K& key);
    // Destroys every entry; the slots stay allocated.
    void RemoveAll();

    // Slot access for enumeration in slot order (0 to capacity - 1). Debug and
    // sanitizer builds stop on a slot outside the table, and on the key or
    // value of an empty slot.
    bool IsOccupied(int32_t slot) const { return (metas[CheckedSlot(slot)] & kOccupied) != 0; }
    const K& GetKeyAt(int32_t slot) const { return *KeyAt(CheckedEntry(slot)); }

    // Code that walks the slots raises this for the duration of its loop; the
    // table's own operations leave it alone.
    int32_t GetEnumerating() const { return enumerating; }
    bool IsEnumerating() const { return enumerating != 0; }

    class EnumerationScope {
    public:
        explicit EnumerationScope(const Table& t) : table(t) { ++table.enumerating; }
        ~EnumerationScope() { --table.enumerating; }
        EnumerationScope(const EnumerationScope&) = delete;
        EnumerationScope& operator=(const EnumerationScope&) = delete;

    private:
        const Table& table;
    };

protected:
    static constexpr bool kStoresHash = GHashStoresHash<K>::value;
    static constexpr bool kLinked = !kStoresHash;
    using SlotType = Slot<K, V, std::conditional_t<kStoresHash, uint32_t, Links>>;
    using Word = std::conditional_t<kLinked, NarrowWord, WideWord>;
    using MetaType = typename Word::Type;
    static constexpr MetaType kOccupied = Word::kOccupied;
    static constexpr int kCountShift = Word::kCountShift;
    static constexpr MetaType kCountMask = Word::kCountMask;
    static constexpr uint32_t kManyHomed = Word::kManyHomed;
    static constexpr int kDistanceShift = Word::kDistanceShift;
    static constexpr uint32_t kFar = Word::kFar;
    static constexpr MetaType kTagMask = Word::kTagMask;
    // The bits of a word that belong to the slot as a home, kept whoever
    // occupies it.
    static constexpr MetaType kHomeBits = kLinked ? MetaType(kCountMask | kSummaryMask) : kCountMask;

    static uint32_t HomeCountOf(uint32_t w) { return (w & kCountMask) >> kCountShift; }
    static uint32_t DistanceOf(uint32_t w) { return (w >> kDistanceShift) & kFar; }
    // The occupied slots a skip vouches for.
    static uint32_t SkipLength(uint8_t h) { return h ? uint32_t{1} << (h - 1) : 1; }
    // The skips of a table of cap slots (keys without a stored hash) lie just
    // after its words.
    static uint8_t* SkipsOf(MetaType* m, uint32_t cap) { return reinterpret_cast<uint8_t*>(m + cap); }

    int32_t CheckedSlot(int32_t slot) const {
        G_CHECK_INDEX("GHashMap slot", slot, capacity);
        return slot;
    }
    int32_t CheckedEntry(int32_t slot) const {
#ifdef VANDREL_CHECK_BOUNDS
        if (!IsOccupied(slot)) GIndexOutOfRange("GHashMap entry (the slot is empty)", slot, capacity);
#endif
        return slot;
    }
    using Traits = GHashTraits<K>;

    // Growth hashes only keys that keep no hash.
    static constexpr bool kHashNothrow = kStoresHash || noexcept(Traits::Hash(std::declval<const K&>()));
    static constexpr bool kEntryNothrow = GRelocate::kNothrow<K> && (!kHasValue || GRelocate::kNothrow<V>);

    K* KeyAt(int32_t slot) const {
        return std::launder(reinterpret_cast<K*>(const_cast<unsigned char*>(slots[slot].key)));
    }
    V* ValueAt(int32_t slot) const {
        return std::launder(reinterpret_cast<V*>(const_cast<unsigned char*>(slots[slot].value)));
    }
    uint32_t HomeOfHash(uint32_t hash) const {
        return FastMod(hash, modMagic, static_cast<uint32_t>(capacity));
    }
    // The hash of the key in an occupied slot.
    uint32_t HashAt(int32_t slot) const {
        if constexpr (kStoresHash) {
            return slots[slot].aux;
        } else {
            return Traits::Hash(*KeyAt(slot));
        }
    }
    // The occupied slot i, whose word is w, belongs to home, steps slots on
    // from it.
    bool HomedAt(uint32_t i, uint16_t w, uint32_t home, uint32_t steps) const {
        const uint32_t d = DistanceOf(w);
        if (steps < kFar) return d == steps;
        return d == kFar && HomeOfHash(HashAt(static_cast<int32_t>(i))) == home;
    }
    // The key in an occupied slot, whose word is w, is key, whose hash is hash
    // and tag is tag.
    bool Holds(int32_t slot, uint16_t w, const K& key, uint32_t hash, uint16_t tag) const {
        if constexpr (kStoresHash) {
            if ((w & kTagMask) != tag || slots[slot].aux != hash) return false;
        }
        return Traits::Equal(*KeyAt(slot), key);
    }
    static uint16_t TagFor(uint32_t hash) {
        if constexpr (kStoresHash) {
            return TagOf(hash);
        } else {
            return 0;
        }
    }
    // The home count of a slot, kManyHomed when it is that many or more.
    uint32_t HomeCount(uint32_t home) const { return HomeCountOf(metas[home]); }
    static void AddHomed(MetaType* m, uint32_t home) {
        m[home] = static_cast<MetaType>(m[home] + ((HomeCountOf(m[home]) < kManyHomed) << kCountShift));
    }
    // Marks slot at occupied by an entry of home (whose hash is hash).
    static void Occupy(MetaType* m, uint32_t cap, uint32_t at, uint32_t home, uint32_t hash,
                       int32_t* farthest) {
        const uint32_t d = at >= home ? at - home : at + cap - home;
        if (static_cast<int32_t>(d) > *farthest) *farthest = static_cast<int32_t>(d);
        m[at] = static_cast<MetaType>((m[at] & kHomeBits) | kOccupied |
                                      ((d < kFar ? d : kFar) << kDistanceShift) | TagFor(hash));
        if constexpr (kLinked) {
            m[home] = static_cast<MetaType>(m[home] | SummaryBitOf(hash));
        } else {
            AddHomed(m, home);
        }
    }

    // Slot arithmetic on the ring of cap slots.
    static uint32_t Forward(uint32_t from, uint32_t off, uint32_t cap) {
        const uint32_t j = from + off;
        return j >= cap ? j - cap : j;
    }
    static uint32_t Offset(uint32_t from, uint32_t to, uint32_t cap) {
        return to >= from ? to - from : to + cap - from;
    }
    // The links of slot i of s (keys that keep no hash).
    static Links& LinksAt(SlotType* s, uint32_t i) { return s[i].aux; }
    const Links& LinksAt(uint32_t i) const { return slots[i].aux; }
    // The word w of slot i says it holds an entry of its own home.
    static bool OwnAt(uint32_t w) { return (w & kOccupied) && DistanceOf(w) == 0; }
    // Puts a new entry at slot at, past its home, first in the chain of home.
    static void Link(SlotType* s, MetaType* m, uint32_t cap, uint32_t at, uint32_t home) {
        if (at == home) return;
        LinksAt(s, at).next =
            (m[home] & kCountMask) ? Offset(at, Forward(home, LinksAt(s, home).head, cap), cap) : 0;
        LinksAt(s, home).head = Offset(home, at, cap);
        m[home] = static_cast<MetaType>(m[home] | kCountMask);
    }
    // The slot holding key, whose hash is hash and home is home, whose word
    // is w, or -1. *before is the entry ahead of it in its home's chain: -1
    // for the first, -2 for the entry in the home slot.
    int32_t FindLinked(const K& key, uint32_t hash, uint32_t home, uint32_t w, int32_t* before) const {
        if (!(w & SummaryBitOf(hash))) return -1;
        if (OwnAt(w) && Traits::Equal(*KeyAt(static_cast<int32_t>(home)), key)) {
            if (before) *before = -2;
            return static_cast<int32_t>(home);
        }
        if (!(w & kCountMask)) return -1;
        const uint32_t cap = static_cast<uint32_t>(capacity);
        int32_t prev = -1;
        uint32_t i = Forward(home, LinksAt(home).head, cap);
        for (;;) {
            if (Traits::Equal(*KeyAt(static_cast<int32_t>(i)), key)) {
                if (before) *before = prev;
                return static_cast<int32_t>(i);
            }
            const uint32_t off = LinksAt(i).next;
            if (off == 0) return -1;
            prev = static_cast<int32_t>(i);
            i = Forward(i, off, cap);
        }
    }

    // The summary bits of the entries whose home is home.
    MetaType SummaryOf(uint32_t home) const {
        const uint32_t w = metas[home];
        uint32_t bits = 0;
        if (OwnAt(w)) bits |= SummaryBitOf(HashAt(static_cast<int32_t>(home)));
        if (w & kCountMask) {
            const uint32_t cap = static_cast<uint32_t>(capacity);
            uint32_t i = Forward(home, LinksAt(home).head, cap);
            for (;;) {
                bits |= SummaryBitOf(HashAt(static_cast<int32_t>(i)));
                const uint32_t off = LinksAt(i).next;
                if (off == 0) break;
                i = Forward(i, off, cap);
            }
        }
        return static_cast<MetaType>(bits);
    }

    // Finds key, whose hash is hash and home is home. When it is absent and
    // insertAt is given, *insertAt is the first unoccupied slot at or after
    // home.
    int32_t Probe(const K& key, uint32_t hash, uint32_t home, int32_t* insertAt) const;
    // How many entries other than the one in slot except have home as theirs.
    uint32_t CountHomed(uint32_t home, int32_t except) const;
    // Stores a new entry at slot at and grows the table when it is three
    // quarters full; returns the entry's final slot.
    template <class... A>
    int32_t Insert(int32_t at, uint32_t hash, uint32_t home, const K& key, A&&... value);
    void EnsureSlots();
    void DestroyEntry(int32_t slot) noexcept;
    // Destroys the entries of a table whose slots go back next.
    void DestroyAll() noexcept;

    SlotType* slots;
    MetaType* metas;
    int32_t capacity;
    int32_t count;
    mutable int32_t enumerating;
    // No entry sits farther than this past its home: the bound of a probe
    // whose home counts too many to keep.
    int32_t farthest;
    uint64_t modMagic;  // ModMagic(capacity)

private:
    void Grow(int32_t* follow);
    // The first unoccupied slot from home on. For keys without a stored hash
    // the search follows the skips and leaves longer ones behind it, so a
    // later search over the same run takes few steps.
    static int32_t FirstFree(MetaType* m, int32_t cap, uint32_t home) noexcept;
    // A slot that became free ends the runs of the slots before it: their
    // skips must not reach past it.
    void ForgetSkipsBefore(uint32_t freed) noexcept;
    // Slot words for n slots, every one zero.
    static MetaType* NewMetas(int32_t n);
    static void FreeMetas(MetaType* m, int32_t n) noexcept;
};

}  // namespace GHashDetail

// A hash table of keys to values with prime sizes (GHashTableSize). Keys and
// values are copied in; the table grows to GHashTableSize(2 x capacity) when
// the count reaches three quarters of the capacity and never shrinks.
template <class K, class V>
class GHashMap : public GHashDetail::Table<K, V> {
    using Base = GHashDetail::Table<K, V>;

public:
    // Room for expected entries without growing (5 in most uses: 7 slots).
    GHashMap() : Base(5) {}
    explicit GHashMap(int32_t expected) : Base(expected) {}

    V* Find(const K& key) {
        int32_t slot = this->FindSlot(key);
        return slot < 0 ? nullptr : this->ValueAt(slot);
    }
    const V* Find(const K& key) const {
        int32_t slot = this->FindSlot(key);
        return slot < 0 ? nullptr : this->ValueAt(slot);
    }
    // Copies the value into out when the key is there.
    bool Find(const K& key, V& out) const {
        int32_t slot = this->FindSlot(key);
        if (slot < 0) return false;
        out = *this->ValueAt(slot);
        return true;
    }

    // Inserts, or replaces the value of an existing key; returns the stored value.
    V& Set(const K& key, const V& value) { return SetImp(key, value); }
    V& Set(const K& key, V&& value) { return SetImp(key, std::move(value)); }

    V& GetValueAt(int32_t slot) { return *this->ValueAt(this->CheckedEntry(slot)); }
    const V& GetValueAt(int32_t slot) const { return *this->ValueAt(this->CheckedEntry(slot)); }

    // Calls f(key, value) for every entry in slot order with enumerating
    // raised; f may return false to stop. Entries may be removed meanwhile.
    template <class F>
    void ForEach(F&& f) {
        typename Base::EnumerationScope scope(*this);
        for (int32_t i = 0; i < this->capacity; ++i) {
            if (!this->IsOccupied(i)) continue;
            if constexpr (std::is_same_v<std::invoke_result_t<F&, const K&, V&>, bool>) {
                if (!f(*this->KeyAt(i), *this->ValueAt(i))) return;
            } else {
                f(*this->KeyAt(i), *this->ValueAt(i));
            }
        }
    }
    template <class F>
    void ForEach(F&& f) const {
        typename Base::EnumerationScope scope(*this);
        for (int32_t i = 0; i < this->capacity; ++i) {
            if (!this->IsOccupied(i)) continue;
            if constexpr (std::is_same_v<std::invoke_result_t<F&, const K&, const V&>, bool>) {
                if (!f(*this->KeyAt(i), std::as_const(*this->ValueAt(i)))) return;
            } else {
                f(*this->KeyAt(i), std::as_const(*this->ValueAt(i)));
            }
        }
    }

private:
    template <class A>
    V& SetImp(const K& key, A&& value) {
        this->EnsureSlots();
        const uint32_t hash = Base::Traits::Hash(key);
        const uint32_t home = this->HomeOfHash(hash);
        int32_t at = -1;
        int32_t found = this->Probe(key, hash, home, &at);
        if (found >= 0) {
            *this->ValueAt(found) = std::forward<A>(value);
            return *this->ValueAt(found);
        }
        return *this->ValueAt(this->Insert(at, hash, home, key, std::forward<A>(value)));
    }
};

// A GHashMap without values.
template <class K>
class GSet : public GHashDetail::Table<K, void> {
    using Base = GHashDetail::Table<K, void>;

public:
    GSet() : Base(5) {}
    explicit GSet(int32_t expected) : Base(expected) {}

    // True when the key was not there before.
    bool Insert(const K& key) {
        this->EnsureSlots();
        const uint32_t hash = Base::Traits::Hash(key);
        const uint32_t home = this->HomeOfHash(hash);
        int32_t at = -1;
        if (this->Probe(key, hash, home, &at) >= 0) return false;
        Base::Insert(at, hash, home, key);
        return true;
    }
    bool Find(const K& key) const { return this->FindSlot(key) >= 0; }

    // Calls f(key) for every key in slot order with enumerating raised; f may
    // return false to stop.
    template <class F>
    void ForEach(F&& f) const {
        typename Base::EnumerationScope scope(*this);
        for (int32_t i = 0; i < this->capacity; ++i) {
            if (!this->IsOccupied(i)) continue;
            if constexpr (std::is_same_v<std::invoke_result_t<F&, const K&>, bool>) {
                if (!f(*this->KeyAt(i))) return;
            } else {
                f(*this->KeyAt(i));
            }
        }
    }
};

// ---------------------------------------------------------------------------

namespace GHashDetail {

template <class K, class V>
Table<K, V>::Table(int64_t expected)
    : slots(nullptr), metas(nullptr), capacity(0), count(0), enumerating(0), farthest(0), modMagic(0) {
    int32_t size = GHashTableSize(expected);
    metas = NewMetas(size);
    try {
        slots = GRelocate::Allocate<SlotType>(size);
    } catch (...) {
        FreeMetas(metas, size);
        throw;
    }
    capacity = size;
    modMagic = ModMagic(static_cast<uint32_t>(size));
}

template <class K, class V>
Table<K, V>::Table(const Table& other)
    : slots(nullptr), metas(nullptr), capacity(0), count(0), enumerating(0), farthest(0), modMagic(0) {
    if (other.capacity == 0) return;
    MetaType* freshMetas = NewMetas(other.capacity);
    SlotType* fresh;
    try {
        fresh = GRelocate::Allocate<SlotType>(other.capacity);
    } catch (...) {
        FreeMetas(freshMetas, other.capacity);
        throw;
    }
    // The copy keeps the slot layout, so it enumerates in the same order.
    for (int32_t i = 0; i < other.capacity; ++i) {
        const MetaType w = other.metas[i];
        freshMetas[i] = static_cast<MetaType>(w & ~kOccupied);
        if constexpr (kLinked) {
            const auto at = static_cast<uint32_t>(i);
            if (w & kCountMask) LinksAt(fresh, at).head = other.LinksAt(at).head;
            if ((w & kOccupied) && !OwnAt(w)) LinksAt(fresh, at).next = other.LinksAt(at).next;
        }
    }
    slots = fresh;
    metas = freshMetas;
    capacity = other.capacity;
    farthest = other.farthest;
    modMagic = other.modMagic;
    try {
        for (int32_t i = 0; i < other.capacity; ++i) {
            if (!other.IsOccupied(i)) continue;
            ::new (static_cast<void*>(KeyAt(i))) K(*other.KeyAt(i));
            if constexpr (kStoresHash) slots[i].aux = other.slots[i].aux;
            if constexpr (kHasValue) {
                try {
                    ::new (static_cast<void*>(ValueAt(i))) V(std::as_const(*other.ValueAt(i)));
                } catch (...) {
                    KeyAt(i)->~K();
                    throw;
                }
            }
            metas[i] |= kOccupied;
            ++count;
        }
    } catch (...) {
        DestroyAll();
        GRelocate::Free(slots, capacity);
        FreeMetas(metas, capacity);
        throw;
    }
}

template <class K, class V>
Table<K, V>::Table(Table&& other) noexcept
    : slots(other.slots),
      metas(other.metas),
      capacity(other.capacity),
      count(other.count),
      enumerating(0),
      farthest(other.farthest),
      modMagic(other.modMagic) {
    other.slots = nullptr;
    other.metas = nullptr;
    other.capacity = 0;
    other.count = 0;
    other.farthest = 0;
    other.modMagic = 0;
}

template <class K, class V>
Table<K, V>::~Table() {
    DestroyAll();
    GRelocate::Free(slots, capacity);
    FreeMetas(metas, capacity);
}

template <class K, class V>
Table<K, V>& Table<K, V>::operator=(const Table& other) {
    if (this != &other) {
        Table copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// The enumerating counter belongs to the object, not to its contents.
template <class K, class V>
Table<K, V>& Table<K, V>::operator=(Table&& other) noexcept {
    if (this != &other) {
        DestroyAll();
        GRelocate::Free(slots, capacity);
        FreeMetas(metas, capacity);
        slots = other.slots;
        metas = other.metas;
        capacity = other.capacity;
        count = other.count;
        farthest = other.farthest;
        modMagic = other.modMagic;
        other.slots = nullptr;
        other.metas = nullptr;
        other.capacity = 0;
        other.count = 0;
        other.farthest = 0;
        other.modMagic = 0;
    }
    return *this;
}

// A moved-from table has no slots; it gets the smallest size on first insertion.
template <class K, class V>
void Table<K, V>::EnsureSlots() {
    if (capacity > 0) return;
    Table fresh(0);
    *this = std::move(fresh);
}

template <class K, class V>
void Table<K, V>::DestroyEntry(int32_t slot) noexcept {
    KeyAt(slot)->~K();
    if constexpr (kHasValue) ValueAt(slot)->~V();
}

template <class K, class V>
void Table<K, V>::DestroyAll() noexcept {
    // Every caller returns the slots next: entries with nothing to destroy
    // need no walk over them.
    if constexpr (std::is_trivially_destructible_v<K> &&
                  (!kHasValue || std::is_trivially_destructible_v<V>)) {
        count = 0;
        return;
    }
    for (int32_t i = 0; i < capacity; ++i) {
        if (metas[i] & kOccupied) {
            DestroyEntry(i);
            metas[i] &= static_cast<MetaType>(~kOccupied);
        }
    }
    count = 0;
}

// A home that counts too many entries to keep the number has them all within
// farthest slots of it.
template <class K, class V>
int32_t Table<K, V>::Probe(const K& key, uint32_t hash, uint32_t home, int32_t* insertAt) const {
    if constexpr (kLinked) {
        // A new entry mostly goes to its home slot or one near it.
        __builtin_prefetch(&slots[home]);
        const uint32_t w = metas[home];
        const int32_t found = FindLinked(key, hash, home, w, nullptr);
        if (found >= 0) return found;
        if (insertAt)
            *insertAt = (w & kOccupied) ? FirstFree(metas, capacity, home) : static_cast<int32_t>(home);
        return -1;
    }
    const uint32_t cap = static_cast<uint32_t>(capacity);
    const MetaType* m = metas;
    const uint16_t tag = TagFor(hash);
    int32_t firstFree = -1;
    const uint32_t wanted = HomeCount(home);
    const bool counted = wanted < kManyHomed;
    const uint32_t reach = counted ? cap : static_cast<uint32_t>(farthest) + 1;
    uint32_t seen = 0;
    uint32_t i = home;
    for (uint32_t steps = 0; (!counted || seen < wanted) && steps < reach; ++steps) {
        const uint16_t w = m[i];
        if (w & kOccupied) {
            if (HomedAt(i, w, home, steps)) {
                const auto at = static_cast<int32_t>(i);
                if (Holds(at, w, key, hash, tag)) return at;
                ++seen;
            }
        } else if (firstFree < 0) {
            firstFree = static_cast<int32_t>(i);
        }
        i = i + 1 == cap ? 0 : i + 1;
    }
    if (insertAt) {
        // Only insertions ask for a free slot, and they may shorten the way.
        if (firstFree < 0) firstFree = FirstFree(const_cast<MetaType*>(m), capacity, i);
        *insertAt = firstFree;
    }
    return -1;
}

template <class K, class V>
uint32_t Table<K, V>::CountHomed(uint32_t home, int32_t except) const {
    const uint32_t cap = static_cast<uint32_t>(capacity);
    const uint32_t reach = static_cast<uint32_t>(farthest) + 1;
    uint32_t n = 0;
    uint32_t i = home;
    for (uint32_t steps = 0; steps < reach && steps < cap; ++steps) {
        const uint16_t w = metas[i];
        if ((w & kOccupied) && static_cast<int32_t>(i) != except && HomedAt(i, w, home, steps)) ++n;
        i = i + 1 == cap ? 0 : i + 1;
    }
    return n;
}

// The table is never full (it grows at three quarters), so this ends.
template <class K, class V>
int32_t Table<K, V>::FirstFree(MetaType* m, int32_t cap, uint32_t from) noexcept {
    const uint32_t n = static_cast<uint32_t>(cap);
    if constexpr (kStoresHash) {
        uint32_t i = from;
        while (m[i] & kOccupied) i = i + 1 == n ? 0 : i + 1;
        return static_cast<int32_t>(i);
    } else {
        uint32_t i = from;
        if (!(m[i] & kOccupied)) return static_cast<int32_t>(i);
        // A short run: eight slot words at a time (bit 7 of each is its
        // occupied bit).
        for (int words = 0; words < 8 && i + 8 <= n; ++words, i += 8) {
            uint64_t x;
            __builtin_memcpy(&x, m + i, 8);
            if (const uint64_t freeBits = ~x & 0x8080808080808080ull)
                return static_cast<int32_t>(i + (__builtin_ctzll(freeBits) >> 3));
        }
        // A long one: by its skips, from where the words ended (the run may
        // have reached the last slot).
        if (i == n) i = 0;
        uint8_t* skips = SkipsOf(m, n);
        const uint32_t start = i;
        uint32_t jumps = 0;
        while (m[i] & kOccupied) {
            i += SkipLength(skips[i]);
            if (i >= n) i -= n;
            ++jumps;
        }
        // The same way again, each slot on it now vouching for the run up
        // to the free one.
        if (jumps > 1) {
            uint32_t j = start;
            while (j != i) {
                const uint32_t step = SkipLength(skips[j]);
                const uint32_t left = i >= j ? i - j : i + n - j;
                skips[j] =
                    static_cast<uint8_t>(SkipFor(left < Word::kLongestSkip ? left : Word::kLongestSkip));
                j += step;
                if (j >= n) j -= n;
            }
        }
        return static_cast<int32_t>(i);
    }
}

template <class K, class V>
void Table<K, V>::ForgetSkipsBefore(uint32_t freed) noexcept {
    if constexpr (!kStoresHash) {
        const uint32_t n = static_cast<uint32_t>(capacity);
        uint8_t* skips = SkipsOf(metas, n);
        uint32_t j = freed;
        for (uint32_t steps = 1; steps < n; ++steps) {
            j = j == 0 ? n - 1 : j - 1;
            if (!(metas[j] & kOccupied)) break;
            skips[j] = 0;
        }
    }
}

template <class K, class V>
typename Table<K, V>::MetaType* Table<K, V>::NewMetas(int32_t n) {
    // Keys without a stored hash: the words, then the skips.
    const int64_t bytes = kLinked ? int64_t{2} * n : n;
    MetaType* m = GRelocate::Allocate<MetaType>(bytes);
    for (int64_t i = 0; i < bytes; ++i) m[i] = 0;
    return m;
}

template <class K, class V>
void Table<K, V>::FreeMetas(MetaType* m, int32_t n) noexcept {
    GRelocate::Free(m, kLinked ? int64_t{2} * n : n);
}

template <class K, class V>
inline int32_t Table<K, V>::FindSlot(const K& key) const {
    if (capacity == 0) return -1;
    const uint32_t hash = Traits::Hash(key);
    const uint32_t home = HomeOfHash(hash);
    // Most misses end on the word, whose summary has not their bit; a hit
    // mostly sits in its home slot.
    if constexpr (kLinked) {
        return FindLinked(key, hash, home, metas[home], nullptr);
    }
    uint32_t wanted = HomeCount(home);
    if (wanted == 0) return -1;
    if (wanted == kManyHomed) return Probe(key, hash, home, nullptr);
    const uint32_t cap = static_cast<uint32_t>(capacity);
    const MetaType* m = metas;
    const uint16_t tag = TagFor(hash);
    uint32_t i = home;
    for (uint32_t steps = 0; steps < cap; ++steps) {
        const uint16_t w = m[i];
        if ((w & kOccupied) && HomedAt(i, w, home, steps)) {
            const auto at = static_cast<int32_t>(i);
            if (Holds(at, w, key, hash, tag)) return at;
            if (--wanted == 0) break;
        }
        i = i + 1 == cap ? 0 : i + 1;
    }
    return -1;
}

template <class K, class V>
template <class... A>
inline int32_t Table<K, V>::Insert(int32_t at, uint32_t hash, uint32_t home, const K& key, A&&... value) {
    ::new (static_cast<void*>(KeyAt(at))) K(key);
    if constexpr (kStoresHash) slots[at].aux = hash;
    if constexpr (kHasValue) {
        try {
            ::new (static_cast<void*>(ValueAt(at))) V(std::forward<A>(value)...);
        } catch (...) {
            KeyAt(at)->~K();
            throw;
        }
    }
    if constexpr (kLinked)
        Link(slots, metas, static_cast<uint32_t>(capacity), static_cast<uint32_t>(at), home);
    Occupy(metas, static_cast<uint32_t>(capacity), static_cast<uint32_t>(at), home, hash, &farthest);
    ++count;
    if (static_cast<int64_t>(count) >= static_cast<int64_t>(capacity) * 3 / 4) Grow(&at);
    return at;
}

template <class K, class V>
bool Table<K, V>::Remove(const K& key) {
    if (capacity == 0) return false;
    // The home is taken before the entry, which key may be, is destroyed.
    const uint32_t hash = Traits::Hash(key);
    const uint32_t home = HomeOfHash(hash);
    if constexpr (kLinked) {
        int32_t prev = -1;
        const int32_t slot = FindLinked(key, hash, home, metas[home], &prev);
        if (slot < 0) return false;
        if (prev != -2) {
            // Out of its home's chain; the last one out clears the home's mark.
            const uint32_t cap = static_cast<uint32_t>(capacity);
            const uint32_t next = LinksAt(slots, static_cast<uint32_t>(slot)).next;
            const uint32_t after = Forward(static_cast<uint32_t>(slot), next, cap);
            if (prev >= 0)
                LinksAt(slots, static_cast<uint32_t>(prev)).next =
                    next ? Offset(static_cast<uint32_t>(prev), after, cap) : 0;
            else if (next)
                LinksAt(slots, home).head = Offset(home, after, cap);
            else
                metas[home] = static_cast<MetaType>(metas[home] & ~kCountMask);
        }
        DestroyEntry(slot);
        metas[slot] &= kHomeBits;
        SkipsOf(metas, static_cast<uint32_t>(capacity))[slot] = 0;
        // A summary with bits to spare only costs compares: where hashing the
        // remaining keys may throw, the old one stays.
        if constexpr (kHashNothrow)
            metas[home] = static_cast<MetaType>((metas[home] & ~kSummaryMask) | SummaryOf(home));
        ForgetSkipsBefore(static_cast<uint32_t>(slot));
        --count;
        return true;
    }
    const int32_t slot = Probe(key, hash, home, nullptr);
    if (slot < 0) return false;
    // A count too large to keep is taken again from the entries that remain.
    uint32_t homed = HomeCount(home);
    homed = homed < kManyHomed ? homed - 1 : CountHomed(home, slot);
    if (homed > kManyHomed) homed = kManyHomed;
    DestroyEntry(slot);
    metas[slot] &= kCountMask;
    metas[home] = static_cast<MetaType>((metas[home] & ~kCountMask) | (homed << kCountShift));
    ForgetSkipsBefore(static_cast<uint32_t>(slot));
    --count;
    return true;
}

template <class K, class V>
void Table<K, V>::RemoveAll() {
    for (int32_t i = 0; i < capacity; ++i) {
        if (metas[i] & kOccupied) {
            DestroyEntry(i);
            --count;
        }
        metas[i] = 0;
        if constexpr (kLinked) SkipsOf(metas, static_cast<uint32_t>(capacity))[i] = 0;
    }
    farthest = 0;
}

// Moves every entry, in slot order, to the first free slot from its home in a
// table of GHashTableSize(2 x capacity). Nothing changes when allocation, a
// hash or a copy throws. follow is the index of one entry to track.
template <class K, class V>
void Table<K, V>::Grow(int32_t* follow) {
    const int32_t grown = GHashTableSize(static_cast<int64_t>(capacity) * 2);
    MetaType* freshMetas = NewMetas(grown);
    SlotType* fresh;
    try {
        fresh = GRelocate::Allocate<SlotType>(grown);
    } catch (...) {
        FreeMetas(freshMetas, grown);
        throw;
    }
    const uint32_t n = static_cast<uint32_t>(grown);
    const uint64_t magic = ModMagic(n);
    int32_t followed = -1;
    int32_t freshFarthest = 0;

    // Takes the fresh slot of old slot i: its word, and its stored hash.
    auto place = [&](int32_t i) {
        const uint32_t hash = HashAt(i);
        uint32_t home = FastMod(hash, magic, n);
        int32_t j =
            (freshMetas[home] & kOccupied) ? FirstFree(freshMetas, grown, home) : static_cast<int32_t>(home);
        if constexpr (kLinked) Link(fresh, freshMetas, n, static_cast<uint32_t>(j), home);
        Occupy(freshMetas, n, static_cast<uint32_t>(j), home, hash, &freshFarthest);
        if constexpr (kStoresHash) fresh[j].aux = hash;
        return j;
    };

    if constexpr (kHashNothrow && kEntryNothrow) {
        // Homes in the new table lie anywhere: where the hash costs little,
        // those of the entries a little ahead are fetched meanwhile.
        constexpr int32_t kAhead = 16;
        constexpr bool kPrefetch = kStoresHash || std::is_scalar_v<K>;
        for (int32_t i = 0; i < capacity; ++i) {
            if constexpr (kPrefetch) {
                const int32_t a = i + kAhead;
                if (a < capacity && (metas[a] & kOccupied)) {
                    const uint32_t ahead = FastMod(HashAt(a), magic, n);
                    __builtin_prefetch(&freshMetas[ahead], 1);
                    __builtin_prefetch(&fresh[ahead], 1);
                }
            }
            if (!(metas[i] & kOccupied)) continue;
            int32_t j = place(i);
            GRelocate::RelocateOne(reinterpret_cast<K*>(fresh[j].key), KeyAt(i));
            if constexpr (kHasValue) GRelocate::RelocateOne(reinterpret_cast<V*>(fresh[j].value), ValueAt(i));
            if (i == *follow) followed = j;
        }
    } else {
        // Place every entry first: a hash that throws then leaves the old table whole.
        int32_t* where = nullptr;
        try {
            where = GRelocate::Allocate<int32_t>(count);
            int32_t e = 0;
            for (int32_t i = 0; i < capacity; ++i) {
                if (!(metas[i] & kOccupied)) continue;
                where[e++] = place(i);
            }
        } catch (...) {
            GRelocate::Free(where, count);
            GRelocate::Free(fresh, grown);
            FreeMetas(freshMetas, grown);
            throw;
        }
        int32_t e = 0;
        if constexpr (kEntryNothrow) {
            for (int32_t i = 0; i < capacity; ++i) {
                if (!(metas[i] & kOccupied)) continue;
                int32_t j = where[e++];
                GRelocate::RelocateOne(reinterpret_cast<K*>(fresh[j].key), KeyAt(i));
                if constexpr (kHasValue)
                    GRelocate::RelocateOne(reinterpret_cast<V*>(fresh[j].value), ValueAt(i));
                if (i == *follow) followed = j;
            }
        } else {
            // Copies, then the originals go: a copy that throws leaves them intact.
            int32_t built = 0;
            bool keyOnly = false;
            try {
                for (int32_t i = 0; i < capacity; ++i) {
                    if (!(metas[i] & kOccupied)) continue;
                    int32_t j = where[e];
                    keyOnly = false;
                    ::new (static_cast<void*>(fresh[j].key)) K(std::as_const(*KeyAt(i)));
                    if constexpr (kHasValue) {
                        keyOnly = true;
                        ::new (static_cast<void*>(fresh[j].value)) V(std::as_const(*ValueAt(i)));
                    }
                    ++built;
                    ++e;
                    if (i == *follow) followed = j;
                }
            } catch (...) {
                // where[built] has a key (and no value) when the value copy threw.
                if (keyOnly) std::launder(reinterpret_cast<K*>(fresh[where[built]].key))->~K();
                for (int32_t b = 0; b < built; ++b) {
                    std::launder(reinterpret_cast<K*>(fresh[where[b]].key))->~K();
                    if constexpr (kHasValue) std::launder(reinterpret_cast<V*>(fresh[where[b]].value))->~V();
                }
                GRelocate::Free(where, count);
                GRelocate::Free(fresh, grown);
                FreeMetas(freshMetas, grown);
                throw;
            }
            for (int32_t i = 0; i < capacity; ++i) {
                if (metas[i] & kOccupied) DestroyEntry(i);
            }
        }
        GRelocate::Free(where, count);
    }

    GRelocate::Free(slots, capacity);
    FreeMetas(metas, capacity);
    slots = fresh;
    metas = freshMetas;
    capacity = grown;
    farthest = freshFarthest;
    modMagic = magic;
    *follow = followed;
}

}  // namespace GHashDetail
