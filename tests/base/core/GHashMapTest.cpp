#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GHashMap.h"
#include "base/core/GHashTableSize.h"
#include "base/core/GSet.h"
#include "support/CopyOnly.h"

namespace {

// Hashes to its value and counts comparisons, so probes can be followed.
struct ProbeKey {
    static int compares;
    int v;
    uint32_t Hash() const noexcept { return static_cast<uint32_t>(v); }
    bool operator==(const ProbeKey& o) const {
        ++compares;
        return v == o.v;
    }
};
int ProbeKey::compares = 0;

// A hash that can be made to fail.
struct FragileKey {
    static int hashesUntilThrow;  // < 0: never
    int v;
    uint32_t Hash() const {
        if (hashesUntilThrow == 0) throw std::runtime_error("hash");
        if (hashesUntilThrow > 0) --hashesUntilThrow;
        return static_cast<uint32_t>(v);
    }
    bool operator==(const FragileKey& o) const { return v == o.v; }
};
int FragileKey::hashesUntilThrow = -1;

using testsupport::CopyOnly;

template <class K, class V>
std::vector<K> KeysInSlotOrder(const GHashMap<K, V>& m) {
    std::vector<K> keys;
    m.ForEach([&](const K& k, const V&) { keys.push_back(k); });
    return keys;
}

enum class Color : int16_t { kRed = -2, kBlue = 9 };

}  // namespace

TEST(GHashTableSizeTest, SeriesAndLimits) {
    const struct {
        int64_t n;
        int32_t size;
    } cases[] = {
        {-5, 7},
        {0, 7},
        {5, 7},
        {6, 13},
        {9, 13},
        {10, 23},
        {17, 23},
        {18, 41},
        {30, 41},
        {31, 67},
        {14, 23},
        {46, 67},
        {134, 263},
        {526, 751},
        {4650, 8219},
        {4209912, 5613217},
        {4209913, 11226434},
        {8419825, 11226434},
        {8419826, 22452868},
    };
    for (const auto& c : cases) EXPECT_EQ(GHashTableSize(c.n), c.size) << c.n;

    // Each size holds three quarters of itself, and the next one takes over
    // exactly where 4n/3 reaches it.
    const int32_t series[] = {7,     13,    23,    41,    67,     89,     127,    173,     263,     307,
                              389,   467,   587,   751,   937,    1091,   1367,   1709,    2131,    2663,
                              3329,  4177,  5471,  8219,  10949,  13691,  16433,  19181,   21911,   27407,
                              32887, 38371, 43853, 87701, 175433, 350843, 701653, 1403309, 2806597, 5613217};
    for (size_t i = 1; i + 1 < std::size(series); ++i) {
        int64_t last = (3 * static_cast<int64_t>(series[i]) + 2) / 4;  // largest n with 4n/3 < series[i]
        while ((4 * last) / 3 >= series[i]) --last;
        while ((4 * (last + 1)) / 3 < series[i]) ++last;
        if (last >= 6) {
            EXPECT_EQ(GHashTableSize(last), series[i]) << last;
        }
        EXPECT_EQ(GHashTableSize(last + 1), series[i + 1]) << last + 1;
    }
    // Homes are taken without a division; they must equal h mod size exactly.
    std::mt19937 rng(5);
    std::vector<uint32_t> divisors(std::begin(series), std::end(series));
    for (uint32_t d : {11226434u, 22452868u, 1436983552u, 2u, 3u}) divisors.push_back(d);
    for (uint32_t d : divisors) {
        uint64_t magic = GHashDetail::ModMagic(d);
        for (uint32_t h : {0u, 1u, d - 1, d, d + 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
            ASSERT_EQ(GHashDetail::FastMod(h, magic, d), h % d) << h << " " << d;
        }
        for (int i = 0; i < 2000; ++i) {
            uint32_t h = rng();
            ASSERT_EQ(GHashDetail::FastMod(h, magic, d), h % d) << h << " " << d;
        }
    }
    EXPECT_THROW(GHashTableSize(INT32_MAX), GMemoryException);
    EXPECT_THROW(GHashTableSize(INT64_MAX), GMemoryException);
}

TEST(GHashMapTest, KeysHashToTheirValueOrTheirHashMethod) {
    EXPECT_EQ(GHashTraits<int>::Hash(-1), 0xFFFFFFFFu);
    EXPECT_EQ(GHashTraits<int64_t>::Hash(0x1234567800000005LL), 5u);
    EXPECT_EQ(GHashTraits<unsigned short>::Hash(65535), 65535u);
    EXPECT_EQ(GHashTraits<char>::Hash('A'), 65u);
    EXPECT_EQ(GHashTraits<Color>::Hash(Color::kBlue), 9u);
    EXPECT_EQ(GHashTraits<Color>::Hash(Color::kRed), 0xFFFFFFFEu);
    EXPECT_EQ(GHashTraits<const void*>::Hash(reinterpret_cast<const void*>(uintptr_t{0x1122334455667788})),
              0x55667788u);
    GBuffer b("name");
    EXPECT_EQ(GHashTraits<GBuffer>::Hash(b), b.Hash());

    GHashMap<GBuffer, int> m;
    m.Set(GBuffer("Type"), 1);
    EXPECT_EQ(m.FindSlot(GBuffer("Type")), static_cast<int32_t>(GBuffer("Type").Hash() % 7u));
}

TEST(GHashMapTest, GrowsAtThreeQuartersThroughTheSeries) {
    GHashMap<int, int> m;
    EXPECT_EQ(m.GetCapacity(), 7);
    const std::vector<std::pair<int, int>> capacityAfter = {{4, 7},   {5, 23},  {16, 23},
                                                            {17, 67}, {49, 67}, {50, 263}};
    int stored = 0;
    for (auto [n, capacity] : capacityAfter) {
        while (stored < n) {
            m.Set(stored * 3, stored);
            ++stored;
        }
        EXPECT_EQ(m.GetCapacity(), capacity) << n;
        EXPECT_EQ(m.GetCount(), n);
    }
    for (int i = 0; i < stored; ++i) ASSERT_NE(m.Find(i * 3), nullptr);
    EXPECT_EQ(*m.Find(3 * 20), 20);
    m.Set(60, -1);  // replacing changes no count
    EXPECT_EQ(m.GetCount(), stored);
    EXPECT_EQ(*m.Find(60), -1);
    EXPECT_EQ((GHashMap<int, int>(4650).GetCapacity()), 8219);
}

TEST(GHashMapTest, GrowthMovesEntriesInSlotOrder) {
    GHashMap<int, int> m;  // 7 slots, then 23
    m.Set(24, 0);          // home 3
    m.Set(1, 0);           // home 1
    m.Set(2, 0);
    m.Set(5, 0);
    ASSERT_EQ(m.GetCapacity(), 7);
    EXPECT_EQ(KeysInSlotOrder(m), (std::vector<int>{1, 2, 24, 5}));
    m.Set(6, 0);
    ASSERT_EQ(m.GetCapacity(), 23);
    // 1 and 24 share home 1 in 23 slots; 1 comes first in the old slot order.
    EXPECT_EQ(m.FindSlot(1), 1);
    EXPECT_EQ(m.FindSlot(2), 2);
    EXPECT_EQ(m.FindSlot(24), 3);
    EXPECT_EQ(KeysInSlotOrder(m), (std::vector<int>{1, 2, 24, 5, 6}));
}

TEST(GHashMapTest, HomeCountsStopProbesAndLetFreedSlotsBeReused) {
    GHashMap<ProbeKey, int> m(100);
    ASSERT_EQ(m.GetCapacity(), 173);
    m.Set({0}, 0);
    m.Set({173}, 0);  // same home, next slot
    for (int k = 2; k <= 20; ++k) m.Set({k}, k);
    EXPECT_EQ(m.FindSlot({0}), 0);
    EXPECT_EQ(m.FindSlot({173}), 1);

    // A miss of home 0 stops after its two entries, not at the first empty
    // slot (or before them, on the summary of their hashes).
    ProbeKey::compares = 0;
    EXPECT_EQ(m.FindSlot({346}), -1);
    EXPECT_LE(ProbeKey::compares, 2);

    EXPECT_TRUE(m.Remove({173}));
    EXPECT_FALSE(m.Remove({173}));
    ProbeKey::compares = 0;
    EXPECT_EQ(m.FindSlot({173}), -1);
    EXPECT_LE(ProbeKey::compares, 1);
    m.Set({519}, 0);  // home 0 again: takes the freed slot
    EXPECT_EQ(m.FindSlot({519}), 1);

    // Home 2 is inside the run: the new entry goes to the first free slot.
    m.Set({175}, 0);
    EXPECT_EQ(m.FindSlot({175}), 21);
    // With its home emptied, the probe still walks on to it.
    EXPECT_TRUE(m.Remove({2}));
    EXPECT_EQ(m.FindSlot({175}), 21);
    m.Set({348}, 0);  // home 2, free now
    EXPECT_EQ(m.FindSlot({348}), 2);
    EXPECT_EQ(m.FindSlot({175}), 21);
    EXPECT_EQ(m.GetCount(), 22);
}

TEST(GHashMapTest, MatchesStdUnorderedMapUnderRandomEdits) {
    std::mt19937 rng(20240611);
    GHashMap<int64_t, std::string> m;
    std::unordered_map<int64_t, std::string> oracle;
    auto randomKey = [&] {
        // Keys equal in their low 32 bits hash alike: collisions of distinct keys.
        int64_t low = static_cast<int64_t>(rng() % 3000);
        int64_t high = static_cast<int64_t>(rng() % 3);
        return low | (high << 32);
    };
    auto verify = [&] {
        ASSERT_EQ(m.GetCount(), static_cast<int32_t>(oracle.size()));
        for (const auto& [k, v] : oracle) {
            const std::string* found = m.Find(k);
            ASSERT_NE(found, nullptr) << k;
            ASSERT_EQ(*found, v);
        }
        int32_t seen = 0;
        m.ForEach([&](const int64_t& k, const std::string& v) {
            ++seen;
            auto it = oracle.find(k);
            ASSERT_NE(it, oracle.end());
            ASSERT_EQ(it->second, v);
        });
        ASSERT_EQ(seen, m.GetCount());
    };
    for (int op = 0; op < 200000; ++op) {
        int64_t key = randomKey();
        switch (rng() % 8) {
            case 0:
            case 1:
            case 2: {
                std::string value = std::to_string(op) + std::string(op % 23, 'v');
                m.Set(key, value);
                oracle[key] = value;
                break;
            }
            case 3:
            case 4:
            case 5:
                ASSERT_EQ(m.Remove(key), oracle.erase(key) == 1) << op;
                break;
            default: {
                auto it = oracle.find(key);
                const std::string* found = m.Find(key);
                ASSERT_EQ(found != nullptr, it != oracle.end()) << op;
                if (found) {
                    ASSERT_EQ(*found, it->second);
                }
            }
        }
        if (op % 20000 == 0) verify();
        if (op == 120000) {
            int32_t capacity = m.GetCapacity();
            m.RemoveAll();
            oracle.clear();
            EXPECT_EQ(m.GetCapacity(), capacity);
        }
    }
    verify();
}

TEST(GHashMapTest, RemoveAllKeepsSlotsAndResetsHomes) {
    GHashMap<ProbeKey, std::string> m;
    for (int k : {0, 7, 14, 1}) m.Set({k}, std::string(30, 'x'));
    m.RemoveAll();
    EXPECT_EQ(m.GetCount(), 0);
    EXPECT_EQ(m.GetCapacity(), 7);
    EXPECT_EQ(m.Find({7}), nullptr);
    m.Set({7}, "a");
    m.Set({0}, "b");
    EXPECT_EQ(m.FindSlot({7}), 0);
    EXPECT_EQ(m.FindSlot({0}), 1);
    m.Set({3}, "c");
    // Home 0 counts two entries again, not five: a miss stops before slot 3.
    ProbeKey::compares = 0;
    EXPECT_EQ(m.FindSlot({21}), -1);
    EXPECT_LE(ProbeKey::compares, 2);
}

TEST(GHashMapTest, EnumerationIsBracketedAndToleratesRemoval) {
    GHashMap<int, int> m;
    for (int k = 0; k < 10; ++k) m.Set(k * 5, k);
    EXPECT_FALSE(m.IsEnumerating());
    int visited = 0;
    m.ForEach([&](const int& k, int& v) {
        EXPECT_TRUE(m.IsEnumerating());
        ++visited;
        v += 100;
        if (k % 2 == 0) m.Remove(k);  // the current entry: nothing moves
    });
    EXPECT_EQ(visited, 10);
    EXPECT_EQ(m.GetCount(), 5);
    EXPECT_FALSE(m.IsEnumerating());
    EXPECT_EQ(*m.Find(5), 101);

    EXPECT_THROW(m.ForEach([&](const int&, int&) { throw std::runtime_error("stop"); }), std::runtime_error);
    EXPECT_EQ(m.GetEnumerating(), 0);

    visited = 0;
    m.ForEach([&](const int&, int&) { return ++visited < 2; });
    EXPECT_EQ(visited, 2);

    {
        GHashMap<int, int>::EnumerationScope outer(m);
        GHashMap<int, int>::EnumerationScope inner(m);
        EXPECT_EQ(m.GetEnumerating(), 2);
        for (int i = 0; i < m.GetCapacity(); ++i) {
            if (m.IsOccupied(i)) {
                EXPECT_EQ(m.GetValueAt(i) - 100, m.GetKeyAt(i) / 5);
            }
        }
    }
    EXPECT_EQ(m.GetEnumerating(), 0);
}

TEST(GHashMapTest, CopiesKeepTheLayoutAndMovesLeaveAUsableTable) {
    GHashMap<GBuffer, std::string> m;
    for (int i = 0; i < 40; ++i) m.Set(GBuffer(i), std::string(i, 'z'));
    GHashMap<GBuffer, std::string> copy(m);
    EXPECT_EQ(copy.GetCapacity(), m.GetCapacity());
    EXPECT_EQ(KeysInSlotOrder(copy), KeysInSlotOrder(m));
    copy.Set(GBuffer(3), "changed");
    EXPECT_EQ(*m.Find(GBuffer(3)), "zzz");

    GHashMap<GBuffer, std::string> assigned;
    assigned = m;
    const GHashMap<GBuffer, std::string>& same = assigned;
    assigned = same;
    EXPECT_EQ(assigned.GetCount(), 40);
    EXPECT_EQ(*assigned.Find(GBuffer(39)), std::string(39, 'z'));

    GHashMap<GBuffer, std::string> moved(std::move(m));
    EXPECT_EQ(moved.GetCount(), 40);
    EXPECT_EQ(m.GetCount(), 0);
    EXPECT_EQ(m.Find(GBuffer(1)), nullptr);
    EXPECT_FALSE(m.Remove(GBuffer(1)));
    m.Set(GBuffer("again"), "yes");
    EXPECT_EQ(m.GetCapacity(), 7);
    EXPECT_EQ(*m.Find(GBuffer("again")), "yes");
    std::string out;
    EXPECT_TRUE(m.Find(GBuffer("again"), out));
    EXPECT_EQ(out, "yes");
    EXPECT_FALSE(m.Find(GBuffer("other"), out));

    // A key taken from the table itself may be used to remove its entry.
    for (int i = 0; i < moved.GetCapacity(); ++i) {
        if (moved.IsOccupied(i)) {
            EXPECT_TRUE(moved.Remove(moved.GetKeyAt(i)));
        }
    }
    EXPECT_TRUE(moved.IsEmpty());
}

TEST(GHashMapTest, NestedTablesRelocate) {
    GHashMap<GBuffer, GHashMap<GBuffer, std::string>> groups;
    for (int g = 0; g < 60; ++g) {
        GHashMap<GBuffer, std::string>& group = groups.Set(GBuffer(g), GHashMap<GBuffer, std::string>());
        for (int k = 0; k < 12; ++k) group.Set(GBuffer(k * g), std::to_string(k));
    }
    ASSERT_EQ(groups.GetCount(), 60);
    const GHashMap<GBuffer, std::string>* group = groups.Find(GBuffer(59));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetCount(), 12);
    EXPECT_EQ(*group->Find(GBuffer(59 * 11)), "11");
    EXPECT_EQ(groups.Find(GBuffer(0))->GetCount(), 1);
}

TEST(GHashMapTest, FailedGrowthKeepsEveryEntry) {
    // A copy that throws while the entries move.
    for (int failAt = 1; failAt < 6; ++failAt) {
        SCOPED_TRACE(failAt);
        {
            GHashMap<int, CopyOnly> m;
            for (int k = 0; k < 4; ++k) m.Set(k, CopyOnly(std::to_string(k)));
            CopyOnly::copiesUntilThrow = failAt;  // the new value's copy succeeds
            EXPECT_THROW(m.Set(4, CopyOnly("4")), std::runtime_error);
            CopyOnly::copiesUntilThrow = -1;
            EXPECT_EQ(m.GetCapacity(), 7);
            EXPECT_EQ(m.GetCount(), 5);
            for (int k = 0; k < 5; ++k) {
                ASSERT_NE(m.Find(k), nullptr);
                EXPECT_EQ(m.Find(k)->text, std::to_string(k));
            }
            m.Set(5, CopyOnly("5"));
            EXPECT_EQ(m.GetCapacity(), 23);
            EXPECT_EQ(m.Find(2)->text, "2");
        }
        EXPECT_EQ(CopyOnly::live, 0);
    }
    // A hash that throws anywhere in an insertion that grows.
    for (int failAt = 0; failAt < 30; ++failAt) {
        GHashMap<FragileKey, std::string> m;
        for (int k = 0; k < 4; ++k) m.Set({k * 7}, std::string(20, 'k'));
        FragileKey::hashesUntilThrow = failAt;
        bool threw = false;
        try {
            m.Set({99}, "new");
        } catch (const std::runtime_error&) {
            threw = true;
        }
        FragileKey::hashesUntilThrow = -1;
        // Either nothing was stored, or the entry was stored and the growth undone.
        EXPECT_EQ(m.GetCapacity(), threw ? 7 : 23) << failAt;
        for (int k = 0; k < 4; ++k) EXPECT_NE(m.Find({k * 7}), nullptr) << failAt;
        EXPECT_EQ(m.Find({99}) != nullptr, m.GetCount() == 5);
        if (!threw) break;
    }
}

TEST(GSetTest, InsertFindRemove) {
    GSet<unsigned short> s;
    EXPECT_EQ(s.GetCapacity(), 7);
    for (unsigned short v = 0; v < 2000; v += 3) EXPECT_TRUE(s.Insert(v));
    EXPECT_FALSE(s.Insert(3));
    EXPECT_EQ(s.GetCount(), 667);
    EXPECT_TRUE(s.Find(1998));
    EXPECT_FALSE(s.Find(1999));
    EXPECT_TRUE(s.Remove(1998));
    EXPECT_FALSE(s.Find(1998));
    // Every value is below the capacity and so sits on its own home slot:
    // slot order is value order.
    ASSERT_EQ(s.GetCapacity(), 2131);
    std::vector<unsigned short> values;
    s.ForEach([&](const unsigned short& v) { values.push_back(v); });
    ASSERT_EQ(values.size(), 666u);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));

    GSet<std::string*> pointers;
    std::string a, b;
    pointers.Insert(&a);
    EXPECT_TRUE(pointers.Find(&a));
    EXPECT_FALSE(pointers.Find(&b));
    GSet<std::string*> copy(pointers);
    copy.RemoveAll();
    EXPECT_TRUE(pointers.Contains(&a));
    EXPECT_FALSE(copy.Contains(&a));
}

namespace {

// A key whose hash is worked out from its text, as GBuffer's is; it counts
// the hashes and comparisons made of it.
struct CountedTextKey {
    static inline int hashes = 0;
    static inline int compares = 0;
    std::string text;
    uint32_t Hash() const {
        ++hashes;
        uint32_t h = 2166136261u;
        for (char c : text) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
        return h;
    }
    bool operator==(const CountedTextKey& o) const {
        ++compares;
        return text == o.text;
    }
};

}  // namespace

template <>
struct GHashStoresHash<CountedTextKey> : std::true_type {};

// The slot order of a table of text keys, through two growths, removals and a
// reuse: enumeration order (and all that depends on it) is part of the table.
TEST(GHashMapTest, TextKeysEnumerateInAFixedOrder) {
    const char* names[] = {"Type",      "Subtype",          "Length",     "Filter",  "Width",
                           "Height",    "BitsPerComponent", "ColorSpace", "Decode",  "Font",
                           "Resources", "Contents",         "MediaBox",   "Parent",  "Kids",
                           "Count",     "Annots",           "Rotate",     "CropBox", "XObject"};
    GHashMap<GBuffer, int> m;
    int i = 0;
    for (const char* n : names) m.Set(GBuffer(n), i++);
    EXPECT_TRUE(m.Remove(GBuffer("Font")));
    EXPECT_TRUE(m.Remove(GBuffer("Kids")));
    m.Set(GBuffer("Outlines"), 99);
    EXPECT_EQ(m.GetCapacity(), 67);
    std::vector<std::string> order;
    m.ForEach([&](const GBuffer& k, const int&) { order.emplace_back(k.GetData(), k.GetLength()); });
    const std::vector<std::string> expected = {
        "XObject",  "Annots",    "Type",   "Subtype",          "ColorSpace", "Outlines", "Count",
        "Parent",   "Resources", "Rotate", "Decode",           "Filter",     "CropBox",  "Length",
        "Contents", "MediaBox",  "Height", "BitsPerComponent", "Width"};
    EXPECT_EQ(order, expected);
    // A copy keeps the order; every key is still found where it stands.
    GHashMap<GBuffer, int> copy(m);
    std::vector<std::string> copied;
    copy.ForEach([&](const GBuffer& k, const int&) { copied.emplace_back(k.GetData(), k.GetLength()); });
    EXPECT_EQ(copied, expected);
    for (const std::string& k : expected)
        EXPECT_NE(copy.Find(GBuffer(k.data(), static_cast<int>(k.size()))), nullptr);
}

TEST(GHashMapTest, StoredHashesSpareHashingAndComparing) {
    GHashMap<CountedTextKey, int> m;
    CountedTextKey::hashes = 0;
    for (int k = 0; k < 200; ++k) m.Set({"key" + std::to_string(k)}, k);
    // One hash per insertion: growing the table hashes nothing again.
    EXPECT_EQ(CountedTextKey::hashes, 200);
    EXPECT_GT(m.GetCapacity(), 263);

    struct Case {
        std::string key;
        bool present;
    };
    const Case cases[] = {
        {"key7", true}, {"key199", true}, {"absent", false}, {"key200", false}, {"", false}};
    for (const Case& c : cases) {
        CountedTextKey::hashes = 0;
        CountedTextKey::compares = 0;
        EXPECT_EQ(m.Find({c.key}) != nullptr, c.present) << c.key;
        EXPECT_EQ(CountedTextKey::hashes, 1) << c.key;
        // Only the entry with the same hash is compared (no collisions among these).
        EXPECT_EQ(CountedTextKey::compares, c.present ? 1 : 0) << c.key;
    }
    CountedTextKey::compares = 0;
    EXPECT_TRUE(m.Remove({"key42"}));
    EXPECT_EQ(CountedTextKey::compares, 1);
    EXPECT_EQ(m.Find({"key42"}), nullptr);
    EXPECT_EQ(*m.Find({"key43"}), 43);
}

// Keys without a stored hash keep a summary of the hashes of each home's
// entries in its slot word: most misses of a home end there, without a
// compare, and removals take their hashes out of it.
TEST(GHashMapTest, MissesOfAHomeMostlyEndOnItsSummary) {
    GHashMap<ProbeKey, int> m(100);
    ASSERT_EQ(m.GetCapacity(), 173);
    m.Set({0}, 0);
    m.Set({173}, 1);
    auto missesWithoutCompare = [&] {
        const int entries = m.GetCount();
        int quiet = 0;
        for (int k = 2; k < 66; ++k) {
            ProbeKey::compares = 0;
            EXPECT_EQ(m.FindSlot({k * 173}), -1) << k;
            EXPECT_LE(ProbeKey::compares, entries) << k;
            quiet += ProbeKey::compares == 0;
        }
        return quiet;
    };
    // Two entries set at most two of the five bits: about three misses in
    // five compare nothing; once one entry is gone, about four in five.
    EXPECT_GE(missesWithoutCompare(), 32);
    EXPECT_TRUE(m.Remove({173}));
    EXPECT_GE(missesWithoutCompare(), 44);
    EXPECT_EQ(m.FindSlot({0}), 0);
    ProbeKey::compares = 0;
    EXPECT_EQ(m.FindSlot({173}), -1);
    EXPECT_LE(ProbeKey::compares, 1);
}

TEST(GHashMapTest, CrowdedHomesStillStopAndCountAfterRemovals) {
    GHashMap<ProbeKey, int> m(100);
    ASSERT_EQ(m.GetCapacity(), 173);
    // Forty entries of home 0, the last ones far past it.
    for (int k = 0; k < 40; ++k) m.Set({k * 173}, k);
    m.Set({45}, 45);
    for (int k = 0; k < 40; ++k) ASSERT_EQ(m.FindSlot({k * 173}), k) << k;
    EXPECT_EQ(m.FindSlot({45}), 45);
    ProbeKey::compares = 0;
    EXPECT_EQ(m.FindSlot({40 * 173}), -1);
    EXPECT_EQ(ProbeKey::compares, 40);

    for (int k = 0; k < 37; ++k) ASSERT_TRUE(m.Remove({k * 173})) << k;
    EXPECT_FALSE(m.Remove({5 * 173}));
    // Three entries of home 0 are left: a miss compares those and no more.
    ProbeKey::compares = 0;
    EXPECT_EQ(m.FindSlot({40 * 173}), -1);
    EXPECT_LE(ProbeKey::compares, 3);
    EXPECT_EQ(m.FindSlot({39 * 173}), 39);
    m.Set({40 * 173}, 40);
    EXPECT_EQ(m.FindSlot({40 * 173}), 0);
    EXPECT_EQ(m.GetCount(), 5);
}

namespace {

// A key whose hash is set by its number: the first numbers share a few
// hashes, so their homes hold long runs of entries.
template <bool Stored>
struct CrowdKey {
    int id;
    uint32_t Hash() const noexcept { return id < 200 ? static_cast<uint32_t>(id % 6) : id * 2654435761u; }
    bool operator==(const CrowdKey& o) const { return id == o.id; }
};

template <class K>
void CheckAgainstOracleUnderCrowding() {
    std::mt19937 rng(77);
    GHashMap<K, int> m;
    std::unordered_map<int, int> oracle;
    auto matches = [](const GHashMap<K, int>& t, const std::unordered_map<int, int>& o) {
        ASSERT_EQ(t.GetCount(), static_cast<int32_t>(o.size()));
        for (int id = 0; id < 600; ++id) {
            auto it = o.find(id);
            const int* found = t.Find(K{id});
            ASSERT_EQ(found != nullptr, it != o.end()) << id;
            if (found) {
                ASSERT_EQ(*found, it->second) << id;
            }
        }
    };
    auto verify = [&] { matches(m, oracle); };
    for (int op = 0; op < 30000; ++op) {
        const int id = static_cast<int>(rng() % 600);
        if (rng() % 5 < 3) {
            m.Set(K{id}, op);
            oracle[id] = op;
        } else {
            ASSERT_EQ(m.Remove(K{id}), oracle.erase(id) == 1) << op;
        }
        if (op % 3000 == 0) verify();
        if (op == 20000) {
            // Copies keep the runs, and edits of a copy leave the original alone.
            GHashMap<K, int> copy(m);
            for (const auto& [id2, v] : oracle) ASSERT_EQ(*copy.Find(K{id2}), v);
            std::unordered_map<int, int> copied = oracle;
            for (int id2 = 0; id2 < 600; id2 += 3) {
                ASSERT_EQ(copy.Remove(K{id2}), copied.erase(id2) == 1) << id2;
                if (id2 % 2 == 0) {
                    copy.Set(K{id2 + 1}, -id2);
                    copied[id2 + 1] = -id2;
                }
            }
            matches(copy, copied);
            verify();
        }
    }
    verify();
}

}  // namespace

template <>
struct GHashStoresHash<CrowdKey<true>> : std::true_type {};

TEST(GHashMapTest, CrowdedHomesMatchAnOracle) {
    CheckAgainstOracleUnderCrowding<CrowdKey<false>>();
    CheckAgainstOracleUnderCrowding<CrowdKey<true>>();
}

// Keys that hash to themselves and run past the table's size fill long runs
// of slots. Every entry still sits where the first free slot from its home
// puts it, removals included: the same slots as a plain model of the table.
TEST(GHashMapTest, LongRunsOfSequentialKeysKeepTheFirstFreeSlotLayout) {
    struct Model {
        std::vector<int64_t> keys;
        std::vector<bool> used;
        std::unordered_map<int64_t, int32_t> where;
        int32_t count = 0;
        explicit Model(int32_t capacity) : keys(capacity), used(capacity) {}
        int32_t Home(int64_t k) const {
            return static_cast<int32_t>(static_cast<uint32_t>(k) % static_cast<uint32_t>(keys.size()));
        }
        int32_t Place(int64_t k) {
            int32_t i = Home(k);
            while (used[i]) i = (i + 1) % static_cast<int32_t>(keys.size());
            keys[i] = k;
            used[i] = true;
            where[k] = i;
            return i;
        }
        void Insert(int64_t k) {
            Place(k);
            ++count;
            if (int64_t{count} < int64_t{static_cast<int32_t>(keys.size())} * 3 / 4) return;
            Model grown(GHashTableSize(static_cast<int64_t>(keys.size()) * 2));
            for (size_t i = 0; i < keys.size(); ++i)
                if (used[i]) grown.Place(keys[i]);
            grown.count = count;
            *this = std::move(grown);
        }
        void Remove(int64_t k) {
            used[where.at(k)] = false;
            where.erase(k);
            --count;
        }
    };
    std::vector<int64_t> order(40000);
    for (int64_t i = 0; i < 40000; ++i) order[i] = i;
    std::mt19937_64 rng(5);
    std::shuffle(order.begin(), order.end(), rng);

    GHashMap<int64_t, int64_t> m;
    Model model(m.GetCapacity());
    std::vector<int64_t> present;
    auto check = [&] {
        ASSERT_EQ(m.GetCapacity(), static_cast<int32_t>(model.keys.size()));
        ASSERT_EQ(m.GetCount(), model.count);
        for (int32_t i = 0; i < m.GetCapacity(); ++i) {
            ASSERT_EQ(m.IsOccupied(i), static_cast<bool>(model.used[i])) << i;
            if (model.used[i]) {
                ASSERT_EQ(m.GetKeyAt(i), model.keys[i]) << i;
            }
        }
    };
    for (size_t n = 0; n < order.size(); ++n) {
        const int64_t k = order[n];
        m.Set(k, k);
        model.Insert(k);
        present.push_back(k);
        // Now and then a key goes, and a run gets a free slot in its middle.
        if (n % 5 == 4 && n > 10000 && n < 30000) {
            const size_t at = rng() % present.size();
            ASSERT_TRUE(m.Remove(present[at]));
            model.Remove(present[at]);
            present[at] = present.back();
            present.pop_back();
        }
        if (n % 4000 == 3999) check();
    }
    check();
    for (int64_t k : present) ASSERT_NE(m.Find(k), nullptr) << k;
}

// The search for a free slot leaves skips along the long runs it crosses;
// after RemoveAll, new runs with free slots where the old ones had none are
// searched slot by slot again.
TEST(GHashMapTest, RemoveAllForgetsTheSkipsOfItsRuns) {
    GSet<int64_t> s(1000);
    const int64_t cap = s.GetCapacity();
    ASSERT_GT(cap, 1000);
    // A run of 300 slots from slot 0, crossed by the keys homed at 0 to 5.
    for (int64_t k = 0; k < 300; ++k) ASSERT_TRUE(s.Insert(k));
    for (int64_t k = cap; k < cap + 6; ++k) ASSERT_TRUE(s.Insert(k));
    EXPECT_TRUE(s.IsOccupied(305));
    s.RemoveAll();
    // Slots 0 to 99 but 80: a key homed at 0 takes slot 80.
    for (int64_t k = 0; k < 100; ++k) {
        if (k == 80) continue;
        ASSERT_TRUE(s.Insert(k));
    }
    ASSERT_TRUE(s.Insert(cap));
    ASSERT_TRUE(s.IsOccupied(80));
    EXPECT_EQ(s.GetKeyAt(80), cap);
    EXPECT_FALSE(s.IsOccupied(100));
    EXPECT_TRUE(s.Find(cap));
}

// A run of occupied slots that ends at the last slot: the search for a free
// slot wraps to the first one, for every run length around the eight-word
// steps of the search.
TEST(GHashMapTest, RunsEndingAtTheLastSlotWrapToTheFirst) {
    for (uint32_t run = 1; run <= 80; ++run) {
        GSet<uint32_t> s(200);
        const uint32_t cap = static_cast<uint32_t>(s.GetCapacity());
        ASSERT_GT(cap * 3 / 4, run + 2);
        for (uint32_t k = cap - run; k < cap; ++k) ASSERT_TRUE(s.Insert(k));
        // Homed at the run's first slot, so it lands past the end.
        ASSERT_TRUE(s.Insert(2 * cap - run)) << run;
        ASSERT_EQ(s.GetCapacity(), static_cast<int32_t>(cap));
        EXPECT_TRUE(s.IsOccupied(0)) << run;
        for (uint32_t k = cap - run; k < cap; ++k) EXPECT_TRUE(s.Find(k)) << run;
        EXPECT_TRUE(s.Find(2 * cap - run)) << run;
        EXPECT_EQ(s.GetCount(), static_cast<int32_t>(run + 1));
    }
}
