#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fonts/objects/GFVerticalSubstitutions.h"

namespace {

// A 'GSUB' table put together field by field: offsets are patched once the
// structures they point to are placed.
class GSUB {
public:
    std::string bytes;

    size_t U16(uint32_t v) {
        bytes.push_back(static_cast<char>(v >> 8 & 0xFF));
        bytes.push_back(static_cast<char>(v & 0xFF));
        return bytes.size() - 2;
    }
    void Tag(const char* t) { bytes.append(t, 4); }
    void Patch(size_t at, size_t from) {
        const size_t v = bytes.size() - from;
        bytes[at] = static_cast<char>(v >> 8 & 0xFF);
        bytes[at + 1] = static_cast<char>(v & 0xFF);
    }
};

struct Sub {
    int format;                      // 1 or 2
    int coverageFormat;              // 1 or 2
    std::vector<uint16_t> coverage;  // glyphs, or first, last, index triples
    uint16_t delta;
    std::vector<uint16_t> substitutes;
};

struct Lookup {
    uint16_t type;
    std::vector<Sub> subs;
    uint16_t flag = 0;
};

// Features by tag, each with its lookup indexes, over the lookups given.
std::string Build(const std::vector<std::pair<std::string, std::vector<uint16_t>>>& features,
                  const std::vector<Lookup>& lookups) {
    GSUB t;
    t.U16(1);
    t.U16(0);
    t.U16(0);  // ScriptList
    const size_t featureList = t.U16(0), lookupList = t.U16(0);
    t.Patch(featureList, 0);
    const size_t fl = t.bytes.size();
    t.U16(static_cast<uint32_t>(features.size()));
    std::vector<size_t> offsets;
    for (const auto& f : features) {
        t.Tag(f.first.c_str());
        offsets.push_back(t.U16(0));
    }
    for (size_t i = 0; i < features.size(); ++i) {
        t.Patch(offsets[i], fl);
        t.U16(0);
        t.U16(static_cast<uint32_t>(features[i].second.size()));
        for (uint16_t index : features[i].second) t.U16(index);
    }
    t.Patch(lookupList, 0);
    const size_t ll = t.bytes.size();
    t.U16(static_cast<uint32_t>(lookups.size()));
    std::vector<size_t> slots;
    for (size_t i = 0; i < lookups.size(); ++i) slots.push_back(t.U16(0));
    for (size_t i = 0; i < lookups.size(); ++i) {
        t.Patch(slots[i], ll);
        const size_t lookup = t.bytes.size();
        t.U16(lookups[i].type);
        t.U16(lookups[i].flag);
        t.U16(static_cast<uint32_t>(lookups[i].subs.size()));
        std::vector<size_t> subOffsets;
        for (size_t s = 0; s < lookups[i].subs.size(); ++s) subOffsets.push_back(t.U16(0));
        for (size_t s = 0; s < lookups[i].subs.size(); ++s) {
            const Sub& sub = lookups[i].subs[s];
            t.Patch(subOffsets[s], lookup);
            const size_t at = t.bytes.size();
            t.U16(static_cast<uint32_t>(sub.format));
            const size_t coverage = t.U16(0);
            if (sub.format == 1) {
                t.U16(sub.delta);
            } else {
                t.U16(static_cast<uint32_t>(sub.substitutes.size()));
                for (uint16_t g : sub.substitutes) t.U16(g);
            }
            t.Patch(coverage, at);
            t.U16(static_cast<uint32_t>(sub.coverageFormat));
            t.U16(static_cast<uint32_t>(sub.coverageFormat == 1 ? sub.coverage.size()
                                                                : sub.coverage.size() / 3));
            for (uint16_t g : sub.coverage) t.U16(g);
        }
    }
    return t.bytes;
}

std::map<int32_t, int32_t> Read(const std::string& bytes) {
    GHashMap<int32_t, int32_t> table;
    GFVerticalSubstitutions::Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), table);
    std::map<int32_t, int32_t> pairs;
    table.ForEach([&](const int32_t& g, const int32_t& s) { pairs[g] = s; });
    return pairs;
}

using Pairs = std::map<int32_t, int32_t>;

const Lookup kDeltaDown{1, {{1, 1, {10, 65535}, 0xFFFF, {}}}};
const Lookup kDeltaUp{1, {{1, 1, {65534}, 3, {}}}};
const Lookup kRanges{1, {{2, 2, {20, 22, 5, 30, 29, 0}, 0, {0, 1, 2, 3, 4, 50, 51, 52}}}};
const Lookup kAToB{1, {{2, 1, {65}, 0, {66}}}};
const Lookup kBToC{1, {{2, 1, {66}, 0, {67}}}};
const Lookup kAToD{1, {{1, 1, {65}, 3, {}}}};
const Lookup kLigature{4, {{1, 1, {80}, 1, {}}}};

}  // namespace

TEST(GFVerticalSubstitutionsTest, FeaturesAndRules) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::vector<uint16_t>>> features;
        std::vector<Lookup> lookups;
        Pairs expected;
    } cases[] = {
        {"format 1, delta 0xFFFF and a delta that wraps",
         {{"vert", {0, 1}}},
         {kDeltaDown, kDeltaUp},
         {{10, 9}, {65535, 65534}, {65534, 1}}},
        {"format 2 over a range coverage; a reversed range covers nothing",
         {{"vert", {0}}},
         {kRanges},
         {{20, 50}, {21, 51}, {22, 52}}},
        {"vrt2 before vert, whatever their order",
         {{"vert", {0}}, {"vrt2", {1}}},
         {kAToB, kBToC},
         {{66, 67}}},
        {"only the first record of a tag", {{"vert", {0}}, {"vert", {1}}}, {kAToB, kBToC}, {{65, 66}}},
        {"the last rule wins; no chaining",
         {{"vert", {0, 1, 2}}},
         {kAToB, kBToC, kAToD},
         {{65, 68}, {66, 67}}},
        {"a lookup named twice", {{"vert", {0, 0}}}, {kAToB}, {{65, 66}}},
        {"a ligature lookup adds nothing",
         {{"vert", {0, 1, 2}}},
         {kAToB, kLigature, kBToC},
         {{65, 66}, {66, 67}}},
        {"no vertical feature", {{"liga", {0}}}, {kAToB}, {}},
        // Damage keeps what the lookups before it gave, and nothing of the
        // damaged lookup: not its first rules, not its earlier subtables,
        // not what it would have replaced.
        {"a lookup index past the count", {{"vert", {0, 5, 1}}}, {kAToB, kBToC}, {{65, 66}}},
        {"a substitute array shorter than its coverage",
         {{"vert", {0, 1, 2}}},
         {kAToB, {1, {{2, 1, {70, 71}, 0, {72}}}}, kBToC},
         {{65, 66}}},
        {"a short array in the second subtable of a lookup",
         {{"vert", {0, 1}}},
         {kAToB, {1, {{1, 1, {80}, 1, {}}, {2, 2, {90, 92, 0}, 0, {93, 94}}}}},
         {{65, 66}}},
        {"a short array in a lookup that replaces an earlier rule",
         {{"vert", {0, 1}}},
         {kAToB, {1, {{2, 1, {65, 70}, 0, {99}}}}},
         {{65, 66}}},
        {"damage in the first lookup ends the reading before the others",
         {{"vert", {1, 0, 1}}},
         {kAToB, {1, {{2, 1, {70, 71}, 0, {72}}}}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(Build(c.features, c.lookups)), c.expected);
    }
}

TEST(GFVerticalSubstitutionsTest, TruncatedTables) {
    const std::string whole = Build({{"vert", {0, 1}}}, {kAToB, kBToC});
    ASSERT_EQ(Read(whole), (Pairs{{65, 66}, {66, 67}}));
    // Every cut keeps at most what the whole gives, and a cut inside the
    // second lookup keeps the first.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        const Pairs pairs = Read(whole.substr(0, cut));
        for (const auto& p : pairs) EXPECT_EQ(Read(whole).at(p.first), p.second) << cut;
    }
    EXPECT_EQ(Read(whole.substr(0, whole.size() - 1)), (Pairs{{65, 66}}));
    EXPECT_TRUE(Read(whole.substr(0, 9)).empty());
    // A FeatureList offset at the last byte.
    std::string last = whole;
    last[6] = 0;
    last[7] = static_cast<char>(last.size() - 1);
    EXPECT_TRUE(Read(last).empty());
    // A lookup that ends the table right after its subtable offsets reads
    // without its mark filtering set, and not with the flag that asks for it.
    EXPECT_EQ(Read(Build({{"vert", {1, 0}}}, {kAToB, Lookup{1, {}, 0}})), (Pairs{{65, 66}}));
    EXPECT_TRUE(Read(Build({{"vert", {1, 0}}}, {kAToB, Lookup{1, {}, 0x0010}})).empty());
}

TEST(GFVerticalSubstitutionsTest, WorkIsBounded) {
    // 200 subtables that share one coverage of 30,000 ranges of 65,536
    // glyphs: the budget ends the reading long before the ranges do.
    GSUB t;
    t.U16(1), t.U16(0), t.U16(0);
    const size_t fl = t.U16(0), ll = t.U16(0);
    t.Patch(fl, 0);
    t.U16(1), t.Tag("vert"), t.U16(8), t.U16(0), t.U16(1), t.U16(0);
    t.Patch(ll, 0);
    const size_t list = t.bytes.size();
    t.U16(1), t.U16(4);
    const size_t lookup = t.bytes.size();
    (void)list;
    t.U16(1), t.U16(0), t.U16(200);
    const size_t subtables = t.bytes.size();
    for (int i = 0; i < 200; ++i) t.U16(static_cast<uint32_t>(6 + 400));
    const size_t sub = t.bytes.size();
    ASSERT_EQ(sub - lookup, 406u);
    (void)subtables;
    t.U16(1), t.U16(6), t.U16(1);
    t.U16(2), t.U16(30000);
    for (int i = 0; i < 30000; ++i) t.U16(0), t.U16(65535), t.U16(0);
    GHashMap<int32_t, int32_t> table;
    GFVerticalSubstitutions::Read(reinterpret_cast<const uint8_t*>(t.bytes.data()), t.bytes.size(), table);
    EXPECT_LE(table.GetCount(), 65536);
}
