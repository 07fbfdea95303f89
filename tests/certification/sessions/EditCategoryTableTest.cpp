#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "certification/sessions/EditCategoryTable.h"

namespace {

using Paths = std::set<std::string>;

Paths FromBits(uint32_t bits) {
    Paths paths;
    EditCategoryTable::PathsFromBits(bits, paths);
    return paths;
}

// Each bit and the path that owns it.
const std::pair<uint32_t, const char*> kOwners[] = {
    {0x00000001, "/All/PDF/DigitalSignatures"},
    {0x00000002, "/All/PDF/DocumentEncoding"},
    {0x00000004, "/All/PDF/DocumentComposition"},
    {0x00000008, "/All"},
    {0x00000010, "/All"},
    {0x00000020, "/All/PDF/PageProperties/PageBoxes"},
    {0x00000040, "/All/PDF/PageProperties/ScalingFactor"},
    {0x00000080, "/All/PDF/PageProperties/PageContent/NonRenderingContent"},
    {0x00000100, "/All/PDF/PageProperties"},
    {0x00000200, "/All/PDF/PageProperties"},
    {0x00000400, "/All/PDF/PageProperties/Annotations/AnnotationBoundingBoxes"},
    {0x00000800, "/All/PDF/PageProperties/Annotations"},
    {0x00001000, "/All/PDF/PageProperties/PageContent/RenderingContent/Color"},
    {0x00002000, "/All/PDF/PageProperties/PageContent/RenderingContent/Font"},
    {0x00004000, "/All/PDF/PageProperties/PageContent/RenderingContent/Geometry"},
    {0x00008000, "/All/PDF/PageProperties/PageContent/RenderingContent"},
    {0x00010000, "/All/PDF/PageProperties/PageContent/RenderingContent"},
    {0x00020000, "/All/PDF/Metadata/XMP"},
    {0x00040000, "/All/PDF/Metadata/ProvenatePDF"},
    {0x00080000, "/All/PDF/Metadata/Security"},
    {0x00100000, "/All/PDF/Metadata/DocumentInfo"},
    {0x00200000, "/All/PDF/Metadata/PieceInfo"},
    {0x00400000, "/All/PDF/Metadata/Thumbnails"},
    {0x00800000, "/All/PDF/Metadata/Bookmarks"},
    {0x01000000, "/All/PDF/Metadata/Threads"},
    {0x02000000, "/All/PDF/Metadata/LabelsAndTrees"},
    {0x04000000, "/All/PDF/PageProperties/PageContent"},
    {0x08000000, "/All/PDF/PageProperties/PageContent"},
    {0x10000000, "/All/PDF/OptionalContentConfiguration"},
    {0x20000000, "/All/PDF/Metadata"},
    {0x40000000, "/All/PDF/Metadata"},
    {0x80000000, "/All/PDF/Metadata"},
};

const std::pair<const char*, uint32_t> kComposites[] = {
    {"/All", 0xFFFFFFFF},
    {"/All/PDF/PageProperties", 0x0C01FFE0},
    {"/All/PDF/Metadata", 0xE3FE0000},
    {"/All/PDF/PageProperties/PageContent", 0x0C01F080},
    {"/All/PDF/PageProperties/PageContent/RenderingContent", 0x0001F000},
    {"/All/PDF/PageProperties/Annotations", 0x00000C00},
};

TEST(EditCategoryTableTest, TheTableBothWays) {
    EXPECT_EQ(EditCategoryTable::GetPathCount(), 26);
    EXPECT_EQ(EditCategoryTable::GetMaskCount(), 38);
    Paths all;
    uint32_t covered = 0;
    for (const auto& [bit, path] : kOwners) {
        EXPECT_EQ(FromBits(bit), Paths{path}) << std::hex << bit;
        all.insert(path);
        covered |= bit;
    }
    EXPECT_EQ(covered, 0xFFFFFFFFu);
    for (const auto& [path, mask] : kComposites) {
        EXPECT_EQ(FromBits(mask), Paths{path}) << path;
        EXPECT_EQ(EditCategoryTable::BitsFromPaths({path}), mask) << path;
        all.insert(path);
    }
    EXPECT_EQ(all.size(), 26u);
    // A leaf path gives its own bit back.
    for (const auto& [bit, path] : kOwners) {
        bool composite = false;
        for (const auto& c : kComposites) composite = composite || std::string(c.first) == path;
        if (!composite) {
            EXPECT_EQ(EditCategoryTable::BitsFromPaths({path}), bit) << path;
        }
    }
}

TEST(EditCategoryTableTest, GreedyNamesAndWidening) {
    struct Case {
        uint32_t bits;
        Paths paths;
        uint32_t back;
    };
    const Case cases[] = {
        {0, {}, 0},
        {0x0C01FFE0 | 0x1, {"/All/PDF/DigitalSignatures", "/All/PDF/PageProperties"}, 0x0C01FFE1},
        // The nine metadata leaves without its own bits: the leaves.
        {0x03FE0000,
         {"/All/PDF/Metadata/XMP", "/All/PDF/Metadata/ProvenatePDF", "/All/PDF/Metadata/Security",
          "/All/PDF/Metadata/DocumentInfo", "/All/PDF/Metadata/PieceInfo", "/All/PDF/Metadata/Thumbnails",
          "/All/PDF/Metadata/Bookmarks", "/All/PDF/Metadata/Threads", "/All/PDF/Metadata/LabelsAndTrees"},
         0x03FE0000},
        {0x0C01F080 | 0x20,
         {"/All/PDF/PageProperties/PageContent", "/All/PDF/PageProperties/PageBoxes"},
         0x0C01F0A0},
        // An own bit widens to the whole composite.
        {0x100, {"/All/PDF/PageProperties"}, 0x0C01FFE0},
        {0x8, {"/All"}, 0xFFFFFFFF},
        {0x00008000, {"/All/PDF/PageProperties/PageContent/RenderingContent"}, 0x0001F000},
        {0xC00 | 0x1000,
         {"/All/PDF/PageProperties/Annotations",
          "/All/PDF/PageProperties/PageContent/RenderingContent/Color"},
         0xC00 | 0x1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromBits(c.bits), c.paths) << std::hex << c.bits;
        EXPECT_EQ(EditCategoryTable::BitsFromPaths(c.paths), c.back) << std::hex << c.bits;
    }
    EXPECT_EQ(EditCategoryTable::BitsFromPaths({"/All/PDF/Metadata/XMP", "/All/PDF/DigitalSignatures"}),
              0x00020001u);
    for (const char* unknown : {"/All/PDF", "/All/PDF/Metadata/", "/all", "", "/All/PDF/Metadata/XMPX"})
        EXPECT_EQ(EditCategoryTable::BitsFromPaths({"/All/PDF/Metadata/XMP", unknown}), 0xFFFFFFFFu)
            << unknown;
    // Any set comes back as a superset of itself.
    for (uint32_t bits : {0x12345678u, 0xDEADBEEFu, 0x00000FFFu, 0x80000001u}) {
        EXPECT_EQ(EditCategoryTable::BitsFromPaths(FromBits(bits)) & bits, bits);
    }
}

// The table is built on first use from whichever threads come first.
TEST(EditCategoryTableTest, ConcurrentFirstUse) {
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<Paths> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            EditCategoryTable::PathsFromBits(0x0C01FFE1, seen[static_cast<size_t>(i)]);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const Paths& paths : seen) EXPECT_EQ(paths, FromBits(0x0C01FFE1));
}

}  // namespace
