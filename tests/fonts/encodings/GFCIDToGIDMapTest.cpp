#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "fonts/encodings/GFCIDToGIDMap.h"

namespace {

GBuffer Bytes(std::initializer_list<uint8_t> bytes) {
    return GBuffer(std::data(bytes), static_cast<int>(bytes.size()));
}

}  // namespace

TEST(GFCIDToGIDMapTest, LooksUpBothWays) {
    const GFCIDToGIDMap identity;
    int32_t value = -1;
    EXPECT_TRUE(identity.IsIdentity());
    EXPECT_EQ(identity.MakeStream(), nullptr);
    EXPECT_TRUE(identity.GetGID(70000, value));
    EXPECT_EQ(value, 70000);
    EXPECT_TRUE(identity.GetCID(12, value));
    EXPECT_EQ(value, 12);

    // CIDs 0 to 2 of six bytes; CID 3 lies past the end; GID 5 at CIDs 1
    // and 2 answers the lower.
    const GFCIDToGIDMap six(Bytes({0x00, 0x00, 0x00, 0x05, 0x00, 0x05}));
    const GFCIDToGIDMap odd(Bytes({0x00, 0x00, 0x01, 0x02, 0x00}));
    struct Case {
        const GFCIDToGIDMap* map;
        int32_t cid;
        bool mapped;
        int32_t gid;
    } cases[] = {{&six, 0, true, 0},   {&six, 1, true, 5},   {&six, 2, true, 5}, {&six, 3, false, 0},
                 {&six, -1, false, 0}, {&odd, 1, true, 258}, {&odd, 2, false, 0}};
    for (const Case& c : cases) {
        int32_t gid = -1;
        EXPECT_EQ(c.map->GetGID(c.cid, gid), c.mapped) << c.cid;
        if (c.mapped) {
            EXPECT_EQ(gid, c.gid) << c.cid;
        }
    }
    EXPECT_TRUE(six.GetCID(5, value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(six.GetCID(7, value));
    EXPECT_FALSE(six.GetCID(-1, value));
}

TEST(GFCIDToGIDMapTest, SourcesAndCopies) {
    const std::string text("\x00\x03\x00\x04", 4);
    const GFCIDToGIDMap fromString(&text);
    const GFCIDToGIDMap fromNull(static_cast<const std::string*>(nullptr));
    EXPECT_FALSE(fromString.IsIdentity());
    EXPECT_EQ(fromString.GetBytes(), GBuffer(text.data(), 4));
    EXPECT_FALSE(fromNull.IsIdentity());
    EXPECT_EQ(fromNull.GetBytes().GetLength(), 0);

    // A stream is read from its start, whatever was read of it before.
    GBuffer source(text.data(), 4);
    GMemoryInStream stream(source);
    GBuffer skipped;
    stream.Read(skipped, 3);
    const GFCIDToGIDMap fromStream(stream);
    EXPECT_EQ(fromStream.GetBytes(), source);

    GFCIDToGIDMap copy(fromStream);
    EXPECT_EQ(copy.GetBytes(), source);
    copy = GFCIDToGIDMap();
    EXPECT_TRUE(copy.IsIdentity());
    EXPECT_EQ(fromStream.GetBytes(), source);

    std::unique_ptr<GInStream> out = fromString.MakeStream();
    ASSERT_NE(out, nullptr);
    GBuffer read;
    out->Read(read, 100);
    EXPECT_EQ(read, source);
}

// A map stream holds at most 65,536 entries, however long the stream.
TEST(GFCIDToGIDMapTest, AStreamIsCutAtTheLastCID) {
    GBuffer big;
    big.SetLength(3 * GFCIDToGIDMap::kMaxBytes);
    std::memset(big.GetWritableData(), 1, static_cast<size_t>(big.GetLength()));
    GMemoryInStream stream(big);
    const GFCIDToGIDMap map(stream);
    EXPECT_EQ(map.GetBytes().GetLength(), GFCIDToGIDMap::kMaxBytes);
    int32_t gid = -1;
    EXPECT_TRUE(map.GetGID(65535, gid));
    EXPECT_EQ(gid, 0x0101);
    EXPECT_FALSE(map.GetGID(65536, gid));
    EXPECT_EQ(GFCIDToGIDMap(big).GetBytes().GetLength(), GFCIDToGIDMap::kMaxBytes);
}
