#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FilterTestSupport.h"
#include "JPXTestEncoder.h"
#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GJPXDecode.h"
#include "support/ExceptionTestSupport.h"

namespace {

using filtertest::Bytes;

std::string ReadAll(GInStream& in, int32_t chunk) {
    std::string all;
    GBuffer out;
    for (int guard = 0; guard < 10000000; ++guard) {
        int32_t n = in.Read(out, chunk);
        if (n < 0) break;
        EXPECT_EQ(n, out.GetLength());
        all.append(out.GetData(), static_cast<size_t>(n));
    }
    return all;
}

// The rows the decoder must give for an 8-bit image of the spec.
std::string Expected8(const jpxtest::Image& spec) {
    std::string rows;
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x)
            for (int c = 0; c < spec.components; ++c) rows += static_cast<char>(spec.sample(c, x, y) & 255);
    return rows;
}

TEST(GJPXDecode, CodestreamAndJP2DecodeBandByBandToTheSamples) {
    for (bool jp2 : {false, true}) {
        jpxtest::Image spec;
        spec.width = 30;
        spec.height = 21;
        spec.components = 3;
        spec.tileHeight = 8;
        spec.jp2 = jp2;
        std::string coded = jpxtest::Encode(spec);
        ASSERT_FALSE(coded.empty());
        GBuffer data = Bytes(coded);
        GMemoryInStream source(data);
        GJPXDecode decoder(source);
        GJPXImageInfoRef info = decoder.GetImageInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, 30);
        EXPECT_EQ(info->height, 21);
        EXPECT_EQ(info->components, 3);
        EXPECT_EQ(info->bitDepth, 8);
        EXPECT_EQ(info->GetRowBytes(), 90);
        if (jp2) {
            EXPECT_EQ(info->GetColorSpaceCode(), GJPXImageInfo::kSRGB);
        }
        std::string whole = ReadAll(decoder, 1 << 20);
        EXPECT_EQ(whole, Expected8(spec)) << "jp2 " << jp2;
        GBuffer out;
        EXPECT_EQ(decoder.Read(out, 10), -1);
        EXPECT_EQ(out.GetLength(), 0);

        // Byte by byte gives the same, and so does a read after Reset.
        decoder.Reset();
        EXPECT_EQ(ReadAll(decoder, 1), whole);
    }
}

// JP2 files built around one codestream: the description takes its colour
// from the colour specification the boxes rank first, and the samples are
// the codestream's whatever the length form of its box.
TEST(GJPXDecode, ColourSpecificationPrecedenceDescribesTheImage) {
    using jpxtest::Box;
    using jpxtest::Colr;
    jpxtest::Image spec;
    spec.width = 8;
    spec.height = 6;
    spec.components = 3;
    const std::string stream = jpxtest::Encode(spec);
    ASSERT_FALSE(stream.empty());
    const std::string profile = Box("colr", std::string("\x02\x05\x01", 3) + "PROFILE");
    const std::string vendor = Box("colr", std::string("\x04\x03\x01", 3) + "VENDORDATA");
    const struct {
        const char* name;
        std::string colours;
        int32_t code;
        const char* icc;
    } cases[] = {
        {"precedence 2 before 0", Colr(1, 0, 1, 17) + Colr(1, 2, 1, 16), GJPXImageInfo::kSRGB, ""},
        {"approximation 1 before 2", Colr(1, 1, 2, 12) + Colr(1, 1, 1, 14), GJPXImageInfo::kCIELab, ""},
        {"profile first", profile + Colr(1, 0, 1, 16), GJPXImageInfo::kICC, "PROFILE"},
        {"profile ranked below", Colr(1, 6, 1, 12) + profile, GJPXImageInfo::kCMYK, ""},
        {"sYCC", Colr(1, 0, 1, 18), GJPXImageInfo::kUnknown, ""},
        {"vendor method first", vendor + Colr(1, 0, 1, 16), GJPXImageInfo::kUnknown, ""},
        {"no colour box", "", GJPXImageInfo::kUnknown, ""},
    };
    const std::string head = jpxtest::kSignature + jpxtest::kFtyp;
    const std::string codestreamBoxes[] = {
        Box("jp2c", stream),
        jpxtest::U32(0) + "jp2c" + stream,
        jpxtest::U32(1) + "jp2c" + jpxtest::U32(0) + jpxtest::U32(uint32_t(16 + stream.size())) + stream,
    };
    for (const auto& c : cases) {
        for (const std::string& jp2c : codestreamBoxes) {
            GBuffer data = Bytes(head + Box("jp2h", jpxtest::Ihdr(8, 6, 3, 7) + c.colours) + jp2c);
            GMemoryInStream source(data);
            GJPXDecode decoder(source);
            GJPXImageInfoRef info = decoder.GetImageInfo();
            EXPECT_EQ(info->GetColorSpaceCode(), c.code) << c.name;
            EXPECT_EQ(std::string(info->GetICCProfile().GetData(), size_t(info->GetICCProfile().GetLength())),
                      c.icc)
                << c.name;
            EXPECT_EQ(ReadAll(decoder, 1000), Expected8(spec)) << c.name;
        }
    }
    // A bare codestream has no colour specification.
    GBuffer bare = Bytes(stream);
    GMemoryInStream source(bare);
    EXPECT_EQ(GJPXDecode(source).GetImageInfo()->GetColorSpaceCode(), GJPXImageInfo::kUnknown);
}

// Header boxes the description cannot hold end the walk before the
// codestream box; the file, tried as a bare codestream, then fails.
TEST(GJPXDecode, UnsupportedHeaderBoxesFail) {
    using jpxtest::Box;
    const std::string stream = jpxtest::Encode(jpxtest::Image{});
    const std::string head = jpxtest::kSignature + jpxtest::kFtyp;
    const std::string ihdr = jpxtest::Ihdr(4, 4, 1, 7);
    const std::string headers[] = {
        Box("jp2h", ihdr + Box("bpcc", "\x07")),
        Box("jp2h", jpxtest::Box("ihdr", jpxtest::U32(4) + jpxtest::U32(4) + std::string("\0\1\7\1\0\0", 6))),
    };
    for (const std::string& h : headers) {
        GBuffer data = Bytes(head + h + Box("jp2c", stream));
        EXPECT_EQ(testsupport::CodeOf([&] {
                      GMemoryInStream source(data);
                      GJPXDecode decoder(source);
                  }),
                  2452)
            << filtertest::ToHex(h);
    }
    // The same file without them decodes.
    GBuffer good = Bytes(head + Box("jp2h", ihdr) + Box("jp2c", stream));
    GMemoryInStream source(good);
    GJPXDecode decoder(source);
    EXPECT_EQ(ReadAll(decoder, 100), Expected8(jpxtest::Image{}));
}

TEST(GJPXDecode, SamplesArePackedAtTheBitDepth) {
    jpxtest::Image one;
    one.width = 10;
    one.height = 3;
    one.precision = 1;
    one.sample = [](int, int x, int y) { return (x + y) & 1; };
    GBuffer data = Bytes(jpxtest::Encode(one));
    GMemoryInStream source(data);
    GJPXDecode decoder(source);
    std::string rows = ReadAll(decoder, 100);
    ASSERT_EQ(rows.size(), 6u);
    // 0101010101 then six zero fill bits; the next row starts with 1.
    EXPECT_EQ(static_cast<unsigned char>(rows[0]), 0x55);
    EXPECT_EQ(static_cast<unsigned char>(rows[1]), 0x40);
    EXPECT_EQ(static_cast<unsigned char>(rows[2]), 0xAA);
    EXPECT_EQ(static_cast<unsigned char>(rows[3]), 0x80);

    jpxtest::Image wide;
    wide.width = 2;
    wide.height = 1;
    wide.precision = 16;
    wide.sample = [](int, int x, int) { return x == 0 ? 0x1234 : 0xBEEF; };
    GBuffer data16 = Bytes(jpxtest::Encode(wide));
    GMemoryInStream source16(data16);
    GJPXDecode decoder16(source16);
    EXPECT_EQ(ReadAll(decoder16, 100), std::string("\x12\x34\xBE\xEF", 4));

    jpxtest::Image twelve;
    twelve.width = 2;
    twelve.height = 1;
    twelve.precision = 12;
    twelve.sample = [](int, int x, int) { return x == 0 ? 0xABC : 0x123; };
    GBuffer data12 = Bytes(jpxtest::Encode(twelve));
    GMemoryInStream source12(data12);
    GJPXDecode decoder12(source12);
    EXPECT_EQ(ReadAll(decoder12, 100), std::string("\xAB\xC1\x23", 3));
}

TEST(GJPXDecode, CloneContinuesAtTheSamePlace) {
    jpxtest::Image spec;
    spec.width = 16;
    spec.height = 40;
    spec.tileHeight = 16;
    GBuffer data = Bytes(jpxtest::Encode(spec));
    GMemoryInStream source(data);
    GJPXDecode decoder(source);
    std::string all = Expected8(spec);
    GBuffer out;
    ASSERT_EQ(decoder.Read(out, 16 * 20), 16 * 20);
    std::unique_ptr<GInStream> clone(decoder.Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(ReadAll(*clone, 7), all.substr(16 * 20));
    EXPECT_EQ(ReadAll(decoder, 1000), all.substr(16 * 20));
}

TEST(GJPXDecode, UnsupportedOrDamagedDataFails) {
    jpxtest::Image sub;
    sub.width = 8;
    sub.height = 8;
    sub.components = 3;
    sub.subsampleSecond = 2;
    std::string coded = jpxtest::Encode(sub);
    ASSERT_FALSE(coded.empty());
    std::string garbage = "not a jpeg 2000 file at all";
    std::string cut = jpxtest::Encode(jpxtest::Image{}).substr(0, 20);
    for (const std::string& bytes : {coded, garbage, cut, std::string()}) {
        GBuffer data = Bytes(bytes);
        EXPECT_EQ(testsupport::CodeOf([&] {
                      GMemoryInStream source(data);
                      GJPXDecode decoder(source);
                      ReadAll(decoder, 1000);
                  }),
                  2452);
    }
    // The owning form deletes its source also when the header fails.
    GBuffer data = Bytes(garbage);
    EXPECT_EQ(testsupport::CodeOf([&] { GJPXDecode decoder(std::make_unique<GMemoryInStream>(data)); }),
              2452);
}

}  // namespace
