// The sections of a linearised file: groups, their counts for the hint
// tables and the object streams, and the indices across groups.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pdf/file/GALinearizedSave.h"

namespace {

void ExpectCounts(const LinearizedCounts& counts, uint32_t uncompressed, uint32_t compressed,
                  uint32_t streams) {
    EXPECT_EQ(counts.uncompressed, uncompressed);
    EXPECT_EQ(counts.compressed, compressed);
    EXPECT_EQ(counts.objectStreams, streams);
}

TEST(LinearizedSection, TotalsCountTheObjectsAndTheirStreams) {
    LinearizedSection section(9);
    for (size_t r = 0; r < 153; ++r) section.AddObject(r, r >= 3);
    ASSERT_EQ(section.GroupCount(), 1u);
    // The last group's streams are reckoned as it stands.
    ExpectCounts(section.GroupCounts(0), 3, 150, 2);
    ExpectCounts(section.Totals(), 3, 150, 2);
    EXPECT_EQ(section.ObjectCount(), 153u);
    // A second group: the first one's streams are fixed when it closes.
    section.StartNewGroup();
    for (size_t r = 153; r < 255; ++r) section.AddObject(r, true);
    section.AddObject(255, false);
    ASSERT_EQ(section.GroupCount(), 2u);
    ExpectCounts(section.GroupCounts(0), 3, 150, 2);
    ExpectCounts(section.GroupCounts(1), 1, 102, 2);
    ExpectCounts(section.Totals(), 4, 252, 4);
    // An empty group opened by CloseGroup counts nothing.
    section.StartNewGroup();
    section.CloseGroup();
    ASSERT_EQ(section.GroupCount(), 3u);
    ExpectCounts(section.GroupCounts(2), 0, 0, 0);
    ExpectCounts(section.Totals(), 4, 252, 4);
    LinearizedCounts sum;
    sum += section.GroupCounts(0);
    sum += section.GroupCounts(1);
    ExpectCounts(sum, 4, 252, 4);
}

TEST(LinearizedSection, GroupsOpenOnTheFirstObjectAndAfterStartNewGroup) {
    LinearizedSection section(7);
    EXPECT_EQ(section.GroupCount(), 0u);
    section.AddObject(40);
    section.AddObject(41);
    EXPECT_EQ(section.GroupCount(), 1u);
    section.StartNewGroup();
    EXPECT_EQ(section.GroupCount(), 1u) << "the group opens with its first object";
    section.AddObject(42);
    section.StartNewGroup();
    section.AddObject(43);
    section.AddObject(44);
    ASSERT_EQ(section.GroupCount(), 3u);
    EXPECT_EQ(section.Group(1), std::vector<size_t>{42});
    EXPECT_EQ(section.Objects(), (std::vector<size_t>{40, 41, 42, 43, 44}));
    // GlobalIndex and ObjectAt are inverse.
    size_t index = 0;
    for (size_t g = 0; g < section.GroupCount(); ++g) {
        for (size_t k = 0; k < section.Group(g).size(); ++k, ++index) {
            EXPECT_EQ(section.GlobalIndex(g, k), index);
            EXPECT_EQ(section.ObjectAt(section.GlobalIndex(g, k)), section.Group(g)[k]);
        }
    }
}

TEST(LinearizedSection, RecountTakesTheStreamsAsPacked) {
    LinearizedSection section(4);
    // Record 9 stands for a stream of 120 records; 7 was marked for one but
    // stays at top level.
    section.AddObject(7, true);
    section.AddObject(9);
    section.StartNewGroup();
    section.AddObject(8);
    LinearizedPacks packs;
    packs.Open(9);
    for (size_t r = 100; r < 220; ++r) packs.Add(r);
    section.Recount(packs);
    ExpectCounts(section.GroupCounts(0), 2, 120, 1);
    ExpectCounts(section.GroupCounts(1), 1, 0, 0);
    ExpectCounts(section.Totals(), 3, 120, 1);
    EXPECT_EQ(section.ObjectCount(), 3u);
}

}  // namespace
