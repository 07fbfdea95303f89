#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/core/GArray.h"
#include "base/core/GUUIDGenerator.h"
#include "support/ToolTestSupport.h"

namespace {

// A generator whose clock the test sets.
class FixedClockGenerator : public GUUIDGenerator {
public:
    using GUUIDGenerator::GUUIDGenerator;
    uint64_t now = GUUIDGenerator::kEpochOffset + 1234567890123ull;

protected:
    uint64_t Now() const override { return now; }
};

GArray<GBuffer> Addresses(const char* first) {
    GArray<GBuffer> list;
    if (first) list.Append(GBuffer(first, static_cast<int>(std::char_traits<char>::length(first))));
    return list;
}

std::string Bytes(const GBuffer& b) { return std::string(b.GetData(), static_cast<size_t>(b.GetLength())); }

}  // namespace

TEST(GUUIDGenerator, LayoutOfTheIdentifier) {
    GArray<GBuffer> addresses;
    addresses.Append(GBuffer("\x00\x11\x22\x33\x44\x55", 6));
    FixedClockGenerator gen(addresses);
    gen.now = 0x01D2A3B4C5D6E7F8ull;
    GBuffer id;
    gen.Generate(id);
    ASSERT_EQ(id.GetLength(), 16);
    const auto* b = reinterpret_cast<const uint8_t*>(id.GetData());
    EXPECT_EQ(b[0], 0xC5);
    EXPECT_EQ(b[1], 0xD6);
    EXPECT_EQ(b[2], 0xE7);
    EXPECT_EQ(b[3], 0xF8);
    EXPECT_EQ(b[4], 0xA3);
    EXPECT_EQ(b[5], 0xB4);
    EXPECT_EQ(b[6], 0x11);  // version 1 over the top bits of the time
    EXPECT_EQ(b[7], 0xD2);
    EXPECT_EQ(b[8] & 0xC0, 0x80);
    EXPECT_EQ(Bytes(id).substr(10), std::string("\x80\x11\x22\x33\x44\x55", 6));
}

TEST(GUUIDGenerator, ClockSequenceMovesWhenTheClockDoesNot) {
    FixedClockGenerator gen(Addresses(nullptr));
    GBuffer a, b, c, d;
    gen.Generate(a);
    gen.Generate(b);  // same instant
    gen.now -= 10;    // the clock stepped back
    gen.Generate(c);
    gen.now += 100;
    gen.Generate(d);
    EXPECT_EQ(Bytes(a).substr(0, 8), Bytes(b).substr(0, 8));
    EXPECT_EQ(Bytes(a).substr(10), Bytes(b).substr(10));
    EXPECT_NE(Bytes(a).substr(8, 2), Bytes(b).substr(8, 2));
    EXPECT_NE(Bytes(b).substr(8, 2), Bytes(c).substr(8, 2));
    EXPECT_EQ(Bytes(c).substr(8, 2), Bytes(d).substr(8, 2));  // the clock moved on
    std::set<std::string> all = {Bytes(a), Bytes(b), Bytes(c), Bytes(d)};
    EXPECT_EQ(all.size(), 4u);
}

TEST(GUUIDGenerator, RandomNodesAndSequencesDifferBetweenGenerators) {
    std::set<std::string> nodes;
    std::set<uint16_t> sequences;
    for (const char* first : {static_cast<const char*>(nullptr), "short", "\x01\x02\x03\x04\x05\x06\x07"}) {
        for (int i = 0; i < 4; ++i) {
            GUUIDGenerator gen(Addresses(first));
            ASSERT_EQ(gen.GetNode().GetLength(), 6);
            EXPECT_EQ(static_cast<uint8_t>(gen.GetNode().GetData()[0]) & 0x80, 0x80);
            nodes.insert(Bytes(gen.GetNode()));
            sequences.insert(gen.GetClockSequence());
        }
    }
    EXPECT_GE(nodes.size(), 11u);
    EXPECT_GE(sequences.size(), 10u);
}

TEST(GUUIDGenerator, PythonReadsVersionOneIdentifiers) {
    if (!tooltest::HavePython()) TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");
    GUUIDGenerator gen;
    std::string list;
    for (int i = 0; i < 5; ++i) {
        GBuffer hex;
        gen.GenerateHex(hex);
        ASSERT_EQ(hex.GetLength(), 32);
        EXPECT_EQ(Bytes(hex).find_first_not_of("0123456789abcdef"), std::string::npos);
        list += Bytes(hex) + " ";
    }
    // Python rebuilds the time from the fields; it must be within a day of now.
    std::string script =
        "import uuid,sys,time\n"
        "for h in sys.argv[1:]:\n"
        "  u=uuid.UUID(hex=h)\n"
        "  assert u.variant==uuid.RFC_4122 and u.version==1, h\n"
        "  secs=(u.time-0x01B21DD213814000)/1e7\n"
        "  assert abs(secs-time.time())<86400, secs\n"
        "print('ok')\n";
    std::string out = tooltest::RunCommand("python3 -c \"" + script + "\" " + list + " 2>&1");
    EXPECT_EQ(out, "ok");
}
