// One contract, every input stream kind: each row builds a stream whose whole
// output is known, and the same checks run over all of them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/io/GBin2TextStream.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GDecryptInStream.h"
#include "base/io/GEncryptOutStream.h"
#include "base/io/GFileInStream.h"
#include "base/io/GHexDecode.h"
#include "base/io/GHexEncode.h"
#include "base/io/GInStreamConnector.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GPaddedInStream.h"
#include "base/io/GPartialInStream.h"
#include "support/EncodingTestSupport.h"
#include "support/FileTestSupport.h"

using namespace streamtest;

namespace {

// History of the memory streams: a put-back is then limited only by the number of bytes already
// read.
constexpr int32_t kUnbounded = INT32_MAX;

// One stream ready to read, with the answers the tests expect from it. Members are destroyed in
// reverse order, so the stream goes before the bytes in keep that it may still point to.
struct Fixture {
    std::shared_ptr<void> keep;  // what a borrowing stream reads
    std::unique_ptr<GInStream> stream;
    std::string expected;
    // When false, Clone must return null.
    bool cloneable = true;
    // When false, Reset must leave the position where it is.
    bool resets = true;
    // For buffered streams: how far back a put-back is always honoured.
    int32_t history = 0;
};

// Holds a factory instead of a stream, because reading uses a stream up and the tests need a fresh
// one for each size or position.
struct Kind {
    const char* name;
    std::function<Fixture()> make;
};

// Upper-case hex text for the decoder rows. With spaced set, white space goes between the two
// digits of a byte, not between bytes: a newline at index 3, a blank and a tab at index 10, and so
// on every 7 bytes.
std::string HexOf(const std::string& bytes, bool spaced) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Where char is signed, 0xAB would be negative and the shift below would give a negative
        // index into digits.
        auto b = static_cast<uint8_t>(bytes[i]);
        text += digits[b >> 4];
        if (spaced && i % 7 == 3) {
            text += (i % 2) ? "\n" : " \t";
        }
        text += digits[b & 15];
    }
    return text;
}

std::string LowerHex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (char c : bytes) {
        text += digits[static_cast<uint8_t>(c) >> 4];
        text += digits[static_cast<uint8_t>(c) & 15];
    }
    return text;
}

// The stream borrows the buffer, so keep has to hold it for as long as the stream is read.
Fixture MemoryOver(const std::string& bytes) {
    auto buffer = std::make_shared<GBuffer>(Bytes(bytes));
    Fixture f;
    f.stream = std::make_unique<GMemoryInStream>(*buffer);
    f.keep = buffer;
    return f;
}

std::unique_ptr<GInStream> AdoptedMemory(const std::string& bytes) {
    return std::make_unique<GMemoryInStream>(new GBuffer(Bytes(bytes)));
}

// 3000 bytes make two full chunks of 1024 and a last one of 952, so the buffered rows meet both
// inner borders and a short final chunk.
const std::string kData = Pattern(3000);

// A file holding bytes, in a temporary folder that the fixture keeps.
Fixture FileOver(const std::string& bytes) {
    auto folder = std::make_shared<filetest::TempFolder>();
    filetest::WriteFile(folder->Native("data"), bytes);
    Fixture f;
    f.stream = std::make_unique<GFileInStream>(folder->Path("data"));
    f.keep = folder;
    return f;
}

std::vector<Kind> Kinds() {
    return {
        {"MemoryBorrowed",
         [] {
             Fixture f = MemoryOver(kData);
             f.expected = kData;
             f.history = kUnbounded;
             return f;
         }},
        {"MemoryAdopted",
         [] {
             Fixture f;
             f.stream = AdoptedMemory(kData);
             f.expected = kData;
             f.history = kUnbounded;
             return f;
         }},
        {"Window",
         [] {
             std::string source = Pattern(4000, 7);
             Fixture f;
             // The window covers 500 to 3499 of 4000 bytes, so there are bytes on both sides that
             // must not show up in the output.
             f.stream = std::make_unique<GPartialInStream>(AdoptedMemory(source), 500, 3000);
             f.expected = source.substr(500, 3000);
             return f;
         }},
        {"WindowToEnd",
         [] {
             std::string source = Pattern(2500, 8);
             Fixture f = MemoryOver(source);
             // The borrowing form reads a clone; the original may go.
             auto window = std::make_unique<GPartialInStream>(*f.stream, 11, -1);
             // This assignment destroys the memory stream the window was made from; keep still
             // holds the buffer.
             f.stream = std::move(window);
             f.expected = source.substr(11);
             return f;
         }},
        {"Padded",
         [] {
             std::string source = Pattern(2999, 9);
             Fixture f;
             // 2999 is one short of 375 times 8, so exactly one padding byte is due.
             f.stream = std::make_unique<GPaddedInStream>(AdoptedMemory(source), 8, 0xEE);
             f.expected = source + std::string(1, '\xEE');
             return f;
         }},
        {"Connector",
         [] {
             std::vector<std::unique_ptr<GInStream>> parts;
             // The parts hold 1000, 0, 1 and 1999 bytes. A read of 1000 ends exactly on a join,
             // while a read of 1024 has to draw on all four parts.
             parts.emplace_back(AdoptedMemory(kData.substr(0, 1000)));
             parts.emplace_back(AdoptedMemory(""));
             parts.emplace_back(AdoptedMemory(kData.substr(1000, 1)));
             parts.emplace_back(AdoptedMemory(kData.substr(1001)));
             Fixture f;
             f.stream = std::make_unique<GInStreamConnector>(parts);
             f.expected = kData;
             return f;
         }},
        {"Decorator1024",
         [] {
             Fixture f;
             f.stream = std::make_unique<GBufferedInStreamDecorator>(AdoptedMemory(kData), 1024);
             f.expected = kData;
             f.history = 1024;
             return f;
         }},
        {"Decorator7OverHexDecode",
         [] {
             Fixture f;
             auto hex = std::make_unique<GHexDecode>(AdoptedMemory(HexOf(kData, true) + ">"));
             // A chunk of 7 puts borders close together and gives the shortest history of the
             // buffered rows, which is what limits the put-back distances used below.
             f.stream = std::make_unique<GBufferedInStreamDecorator>(std::move(hex), 7);
             f.expected = kData;
             f.history = 7;
             return f;
         }},
        {"HexDecode",
         [] {
             Fixture f;
             f.stream = std::make_unique<GHexDecode>(AdoptedMemory(HexOf(kData, true)));
             f.expected = kData;
             return f;
         }},
        {"HexDecodeOddWithTrailer",
         [] {
             Fixture f;
             // The lone digit A counts as the high half of a last byte, 0xA0. The word after the
             // ">" contains the hex digits e and d, so a decoder that read on would deliver too
             // much.
             f.stream = std::make_unique<GHexDecode>(AdoptedMemory(HexOf(kData, false) + "A>  ignored"));
             f.expected = kData + "\xA0";
             return f;
         }},
        {"HexEncode",
         [] {
             Fixture f;
             f.stream = std::make_unique<GHexEncode>(AdoptedMemory(kData), false);
             f.expected = LowerHex(kData);
             return f;
         }},
        {"HexEncodeTrailer",
         [] {
             Fixture f;
             // 1001 bytes give 2002 digits plus the trailer. This is the shortest output of all
             // rows, 2003 bytes, so fixed positions in the tests for every kind have to stay below
             // that.
             f.stream = std::make_unique<GHexEncode>(AdoptedMemory(kData.substr(0, 1001)), true);
             f.expected = LowerHex(kData.substr(0, 1001)) + ">";
             return f;
         }},
        {"Decrypt",
         [] {
             std::string scrambled = kData;
             for (char& c : scrambled) {
                 // Scrambling the input here means that the decrypting stream should give back
                 // kData.
                 c = static_cast<char>(GScramble::Scramble(static_cast<uint8_t>(c)));
             }
             Fixture f;
             f.stream = std::make_unique<GDecryptInStream>(AdoptedMemory(scrambled));
             f.expected = kData;
             f.cloneable = false;
             f.resets = false;
             return f;
         }},
        {"File",
         [] {
             Fixture f = FileOver(kData);
             f.expected = kData;
             return f;
         }},
        {"Decorator1024OverFile",
         [] {
             Fixture f = FileOver(kData);
             // The decorator takes over the file stream before the result is stored in the same
             // pointer; keep still holds the folder.
             f.stream = std::make_unique<GBufferedInStreamDecorator>(std::move(f.stream), 1024);
             f.expected = kData;
             f.history = 1024;
             return f;
         }},
        {"TextStream",
         [] {
             Fixture f;
             auto buffered = std::make_unique<GBufferedInStreamDecorator>(AdoptedMemory(kData), 1024);
             f.stream =
                 std::make_unique<GBin2TextStream>(std::move(buffered), GPlatformEncoding::GetDefault());
             // In the default encoding the bytes are expected to pass through unchanged. History
             // stays 0 although the source is buffered, since the outer stream itself offers no
             // put-back.
             f.expected = kData;
             f.cloneable = false;
             f.resets = false;
             return f;
         }},
    };
}

// GoogleTest finds this function through the namespace of Kind, so the two must stay together.
// Failures then show the row's name instead of a dump of the struct.
void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

class InStreamContract : public testing::TestWithParam<Kind> {};

TEST_P(InStreamContract, DeliversEverythingWithAnyReadSizeAndEndsWithMinusOneTwice) {
    // The small sizes split digit pairs and chunks of 7, 1000 and 1024 meet the larger borders,
    // and the last size takes everything in one call.
    for (int32_t max : {1, 2, 3, 7, 1000, 1024, 1 << 20}) {
        Fixture f = GetParam().make();
        std::string all;
        GBuffer out;
        for (;;) {
            int32_t got = f.stream->Read(out, max);
            if (got < 0) {
                break;
            }
            // Inside the loop a result of 0 is a failure too: the end is reported only by a
            // negative value, and a stream returning 0 forever would never leave this loop.
            ASSERT_GE(got, 1) << "max " << max;
            ASSERT_LE(got, max);
            // Read replaces the contents of out; if it appended, the length would grow past got on
            // the second pass.
            ASSERT_EQ(got, out.GetLength());
            all += Str(out);
            if (got < max) {
                // A short read means the data ended within that call.
                ASSERT_EQ(all.size(), f.expected.size()) << "short read before the end, max " << max;
            }
        }
        ASSERT_EQ(all, f.expected) << "max " << max;
        // Filling the buffer first proves that a read at the end empties it, so a caller cannot
        // mistake old bytes for new ones.
        out = Bytes("left over");
        EXPECT_EQ(f.stream->Read(out, max), -1);
        EXPECT_EQ(out.GetLength(), 0);
        out = Bytes("again");
        EXPECT_EQ(f.stream->Read(out, max), -1);
        EXPECT_EQ(out.GetLength(), 0);
    }
}

TEST_P(InStreamContract, ReadOfLessThanOneDeliversAndConsumesNothing) {
    Fixture f = GetParam().make();
    // Five characters leave the hex encoder in the middle of a byte, so the calls below also show
    // that a pending digit survives.
    EXPECT_EQ(ReadN(*f.stream, 5), f.expected.substr(0, 5));
    for (int32_t max : {0, -1, INT32_MIN}) {
        GBuffer out = Bytes("stale bytes");
        // Both 0 and -1 are accepted here; what counts is that out is emptied and the position
        // stays.
        EXPECT_LT(f.stream->Read(out, max), 1);
        EXPECT_EQ(out.GetLength(), 0);
    }
    EXPECT_EQ(Drain(*f.stream, 333), f.expected.substr(5));
}

TEST_P(InStreamContract, SkipPassesOverExactlyWhatItReports) {
    Fixture f = GetParam().make();
    EXPECT_EQ(f.stream->Skip(0), 0);
    // 1030 lies just past a chunk of 1024, so the skip has to cross a border and stop inside the
    // next chunk.
    EXPECT_EQ(f.stream->Skip(1030), 1030);
    EXPECT_EQ(ReadN(*f.stream, 10), f.expected.substr(1030, 10));
    int64_t left = static_cast<int64_t>(f.expected.size()) - 1040;
    // The request is far beyond the int32_t range and the data. The result must be the real
    // remainder, for example 1960 of 3000 bytes after the 1040 already passed.
    EXPECT_EQ(f.stream->Skip(int64_t{1} << 40), left);
    GBuffer out;
    EXPECT_EQ(f.stream->Read(out, 10), -1);
    // Unlike Read, Skip reports the end as 0 and not as -1.
    EXPECT_EQ(f.stream->Skip(5), 0);
}

TEST_P(InStreamContract, CloneReadsOnIndependently) {
    Fixture f = GetParam().make();
    EXPECT_EQ(ReadN(*f.stream, 10), f.expected.substr(0, 10));
    std::unique_ptr<GInStream> clone(f.stream->Clone());
    if (!GetParam().make().cloneable) {
        EXPECT_EQ(clone, nullptr);
        return;
    }
    ASSERT_NE(clone, nullptr);
    // Interleave: neither stream moves the other.
    EXPECT_EQ(ReadN(*clone, 1500), f.expected.substr(10, 1500));
    // The clone now stands at 1510, yet this stream must go on from 10. It ends at 30, which is
    // where the drain below picks up.
    EXPECT_EQ(ReadN(*f.stream, 20), f.expected.substr(10, 20));
    std::unique_ptr<GInStream> second(clone->Clone());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Drain(*clone, 100), f.expected.substr(1510));
    EXPECT_EQ(Drain(*f.stream, 777), f.expected.substr(30));
    EXPECT_EQ(Drain(*second, 64), f.expected.substr(1510));
    // A clone of an ended stream is ended too.
    std::unique_ptr<GInStream> ended(f.stream->Clone());
    GBuffer out;
    EXPECT_EQ(ended->Read(out, 10), -1);
}

TEST_P(InStreamContract, CloneOutlivesTheStreamItCameFrom) {
    Fixture f = GetParam().make();
    if (!f.cloneable) {
        return;  // CloneReadsOnIndependently checks the null clone
    }
    EXPECT_EQ(ReadN(*f.stream, 1111), f.expected.substr(0, 1111));
    std::unique_ptr<GInStream> clone(f.stream->Clone());
    // The stream goes first because it may borrow from keep. After both are gone, the clone must
    // still deliver everything from 1111 on.
    f.stream.reset();
    f.keep.reset();
    EXPECT_EQ(Drain(*clone, 500), f.expected.substr(1111));
}

TEST_P(InStreamContract, ResetStartsOver) {
    Fixture f = GetParam().make();
    EXPECT_EQ(ReadN(*f.stream, 1500), f.expected.substr(0, 1500));
    f.stream->Reset();
    if (f.resets) {
        EXPECT_EQ(Drain(*f.stream, 999), f.expected);
        // This second reset starts from a stream that has reached its end, not from the middle as
        // the first one did.
        f.stream->Reset();
        EXPECT_EQ(Drain(*f.stream, 4096), f.expected);
    } else {
        EXPECT_EQ(Drain(*f.stream, 999), f.expected.substr(1500));
    }
}

// Put-back and marks, at positions on both sides of chunk borders.
TEST_P(InStreamContract, PutBackAndMarksCrossChunkBorders) {
    Fixture probe = GetParam().make();
    // Ties the history value to the real type. A buffered row added without a history fails here
    // instead of silently skipping the put-back tests, and the static_casts below rely on it.
    ASSERT_EQ(probe.history != 0, dynamic_cast<GBufferedInStream*>(probe.stream.get()) != nullptr);
    if (probe.history == 0) {
        return;  // not a buffered stream
    }
    const int32_t size = static_cast<int32_t>(probe.expected.size());
    // The positions lie on, before and after the borders of the 7 and 1024 byte chunks, and at the
    // very end of the data.
    for (int32_t pos : {1, 6, 7, 8, 1023, 1024, 1025, 2047, 2049, size - 1, size}) {
        for (int32_t back : {1, 2, 7, 8, 100, 1024, 1025, 2048, 5000}) {
            Fixture f = GetParam().make();
            auto& stream = static_cast<GBufferedInStream&>(*f.stream);
            ASSERT_EQ(ReadN(stream, pos), f.expected.substr(0, pos));
            int32_t stepped = stream.PutBack(back);
            ASSERT_GE(stepped, 0);
            ASSERT_LE(stepped, std::min(back, pos));
            // A full step is promised only within both the bytes read and the history. At position
            // 1025 the 1024 decorator must go back 1024, but for 1025 it may stop short.
            if (back <= std::min(pos, f.history)) {
                ASSERT_EQ(stepped, back) << "pos " << pos;
            }
            // However far the step went, the reported distance must match the real position: 1024
            // back from 1025 continues at offset 1.
            ASSERT_EQ(ReadN(stream, 50), f.expected.substr(pos - stepped, 50))
                << "pos " << pos << " back " << back;
        }
    }
    for (int32_t markAt : {0, 5, 1020, 1030}) {
        for (int32_t distance : {0, 3, 7, 10, 1000, 1024, 1500}) {
            Fixture f = GetParam().make();
            auto& stream = static_cast<GBufferedInStream&>(*f.stream);
            EXPECT_EQ(stream.GotoMark(), -1);
            ASSERT_EQ(ReadN(stream, markAt), f.expected.substr(0, markAt));
            stream.SetMark();
            ASSERT_EQ(ReadN(stream, distance), f.expected.substr(markAt, distance));
            int32_t stepped = stream.GotoMark();
            if (distance <= f.history) {
                ASSERT_EQ(stepped, distance) << "mark " << markAt;
            }
            ASSERT_GE(stepped, 0);
            ASSERT_LE(stepped, distance);
            // The mark may lie beyond the history. If 10 bytes were read after a mark at 1020 and
            // only 7 could be stepped back, reading goes on at 1023.
            int32_t at = markAt + distance - stepped;
            ASSERT_EQ(ReadN(stream, 20), f.expected.substr(at, 20));
            EXPECT_EQ(stream.GotoMark(), -1) << "the mark is cleared";
        }
    }
}

// Put-back after a mark: within the distance the mark stays and going to it
// steps back the rest; behind the mark it is dropped, never a step forward.
TEST_P(InStreamContract, PutBackBehindTheMarkDropsIt) {
    // gotoResult is what GotoMark returns after the put-back, with -1 for no mark, and nextAt is
    // where reading then continues. In the third row, 4 and 5 bytes read give position 9, putting
    // back 2 gives 7, and the mark is 3 further back at 4. No row steps back more than 7 bytes, so
    // even the smallest chunk must honour it.
    const struct {
        int32_t markAt;
        int32_t read;
        int32_t back;
        int32_t gotoResult;
        int32_t nextAt;
    } cases[] = {
        {4, 0, 3, -1, 1},                    // read 4, mark, put back 3: the mark is gone
        {4, 2, 3, -1, 3},                    // one byte behind the mark
        {4, 5, 2, 3, 4},                     // still ahead of the mark
        {4, 5, 5, 0, 4},                     // exactly at the mark
        {10, 0, 1, -1, 9}, {0, 6, 7, 0, 0},  // put back stops at the start, which is the mark
    };
    for (const auto& c : cases) {
        Fixture f = GetParam().make();
        if (f.history == 0) {
            return;  // not a buffered stream
        }
        SCOPED_TRACE(testing::Message() << "mark " << c.markAt << " read " << c.read << " back " << c.back);
        auto& stream = static_cast<GBufferedInStream&>(*f.stream);
        ASSERT_EQ(ReadN(stream, c.markAt), f.expected.substr(0, c.markAt));
        stream.SetMark();
        ASSERT_EQ(ReadN(stream, c.read), f.expected.substr(c.markAt, c.read));
        int32_t stepped = stream.PutBack(c.back);
        // The start of the data limits the step: in the last row 7 are asked for, but only 6 have
        // been read.
        ASSERT_EQ(stepped, std::min(c.back, c.markAt + c.read));
        EXPECT_EQ(stream.GotoMark(), c.gotoResult);
        EXPECT_EQ(ReadN(stream, 6), f.expected.substr(c.nextAt, 6));
        EXPECT_EQ(stream.GotoMark(), -1);
    }
}

// A clone taken while the reader stands in stepped-back history.
TEST_P(InStreamContract, CloneAfterPutBackDeliversTheSameBytes) {
    Fixture f = GetParam().make();
    if (f.history == 0) {
        return;  // not a buffered stream
    }
    auto& stream = static_cast<GBufferedInStream&>(*f.stream);
    ASSERT_EQ(ReadN(stream, 1030), f.expected.substr(0, 1030));
    // From 1030 a step of 9 lands at 1021, behind the 1024 border; the row with a history of 7
    // goes to 1023. The clone must therefore copy the older chunk and the position in it, not just
    // the source.
    int32_t stepped = stream.PutBack(std::min(f.history, 9));
    std::unique_ptr<GInStream> clone(stream.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Drain(*clone, 5), f.expected.substr(1030 - stepped));
    EXPECT_EQ(Drain(stream, 3), f.expected.substr(1030 - stepped));
}

// The names become part of the test names, so each must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(AllKinds, InStreamContract, testing::ValuesIn(Kinds()),
                         [](const testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
