#include <gtest/gtest.h>

#include <string>

#include "ImageFilterTestSupport.h"
#include "JPXTestEncoder.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GJPXBoxes.h"
#include "pdf/filters/GJPXEncode.h"
#include "support/ExceptionTestSupport.h"

namespace {

using filtertest::Bytes;

using jpxtest::Box;
using jpxtest::Colr;
using jpxtest::Ihdr;
using jpxtest::kFtyp;
using jpxtest::kSignature;
using jpxtest::U32;

struct Parsed {
    bool ok;
    GJPXImageInfo header;
    bool hasCodestream;
    std::string codestream;
};

Parsed Parse(const std::string& file) {
    GBuffer bytes = Bytes(file);
    GMemoryInStream source(bytes);
    GJPXParser parser(source);
    return {parser.IsOk(), parser.GetImage(), parser.HasCodestream(),
            std::string(parser.GetCodestream().GetData(), size_t(parser.GetCodestream().GetLength()))};
}

TEST(GJPXParser, CodestreamBoxesOfLengthZeroAndExtendedLength) {
    const std::string stream = "\xFF\x4F\xFF\x51 codestream";
    const std::string header = Box("jp2h", Ihdr(9, 5, 3, 7) + Colr(1, 0, 1, 16));
    // LBox 0: to the end of the data, and no box after it.
    Parsed p = Parse(kSignature + kFtyp + header + U32(0) + "jp2c" + stream + Box("jp2h", Ihdr(1, 1, 1, 7)));
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.codestream, stream + Box("jp2h", Ihdr(1, 1, 1, 7)));
    EXPECT_EQ(p.header.width, 9);
    EXPECT_EQ(p.header.height, 5);
    EXPECT_EQ(p.header.components, 3);
    EXPECT_EQ(p.header.bitDepth, 8);
    // LBox 1 with an XLBox.
    std::string xl = U32(1) + "jp2c" + U32(0) + U32(uint32_t(16 + stream.size())) + stream;
    p = Parse(kSignature + kFtyp + header + xl);
    EXPECT_TRUE(p.hasCodestream);
    EXPECT_EQ(p.codestream, stream);
    // Not a JP2 file.
    EXPECT_FALSE(Parse(stream).ok);
    EXPECT_FALSE(Parse("").ok);
}

TEST(GJPXParser, ColourSpecificationsAndBitDepths) {
    auto header = [](const std::string& boxes) {
        return Parse(kSignature + kFtyp + Box("jp2h", boxes)).header;
    };
    // Precedence 2 before 0; at equal precedence approximation 1 before 2.
    GJPXImageInfo h = header(Ihdr(1, 1, 1, 7) + Colr(1, 0, 1, 17) + Colr(1, 2, 1, 16));
    ASSERT_EQ(h.colorSpecs->specs.size(), 2u);
    EXPECT_EQ(h.colorSpecs->specs[0].enumerated, 16u);
    EXPECT_EQ(h.GetColorSpaceCode(), 16);
    h = header(Ihdr(1, 1, 1, 7) + Colr(1, 1, 2, 12) + Colr(1, 1, 1, 14));
    EXPECT_EQ(h.GetColorSpaceCode(), 14);
    // A profile first: 0 and its bytes; sYCC and no list: -1.
    h = header(Ihdr(1, 1, 1, 7) + Box("colr", std::string("\x02\x05\x01", 3) + "PROFILE") +
               Colr(1, 0, 1, 16));
    EXPECT_EQ(h.GetColorSpaceCode(), 0);
    EXPECT_EQ(std::string(h.GetICCProfile().GetData(), size_t(h.GetICCProfile().GetLength())), "PROFILE");
    EXPECT_EQ(header(Ihdr(1, 1, 1, 7) + Colr(1, 0, 1, 18)).GetColorSpaceCode(), -1);
    EXPECT_EQ(header(Ihdr(1, 1, 1, 7)).GetColorSpaceCode(), -1);
    // BPC 0x07 and 0x87 give 8, 0xFF gives 0.
    EXPECT_EQ(header(Ihdr(1, 1, 1, 0x07)).bitDepth, 8);
    EXPECT_EQ(header(Ihdr(1, 1, 1, 0x87)).bitDepth, 8);
    EXPECT_EQ(header(Ihdr(1, 1, 1, 0xFF)).bitDepth, 0);
    // bpcc stops the walk: the codestream after the header is not read.
    const Parsed p =
        Parse(kSignature + kFtyp + Box("jp2h", Ihdr(1, 1, 1, 7) + Box("bpcc", "\x07")) + Box("jp2c", "data"));
    EXPECT_TRUE(p.ok);
    EXPECT_FALSE(p.hasCodestream);
}

TEST(GJPXParser, FileTypes) {
    const std::string rest = Box("jp2c", "data");
    EXPECT_TRUE(Parse(kSignature + Box("ftyp", "jpx " + U32(0) + "jpxb") + rest).hasCodestream);
    EXPECT_FALSE(Parse(kSignature + Box("ftyp", "jpx " + U32(0) + "abcd") + rest).hasCodestream);
    EXPECT_FALSE(Parse(kSignature + Box("ftyp", "mjp2" + U32(0) + "jp2 ") + rest).hasCodestream);
}

TEST(GJPXParser, InvalidLengthsThrow2453) {
    const std::string head = kSignature + kFtyp;
    const std::string cases[] = {
        head + U32(3) + "jp2c",                                      // LBox 2 to 7
        head + U32(1) + "jp2c" + U32(0) + U32(8),                    // XLBox below 16
        head + U32(1) + "jp2c" + U32(0xFFFFFFFF) + U32(0xFFFFFFFF),  // far more than the data
        head + U32(100) + "jp2c" + "short",                          // cut short
        head + Box("jp2h", U32(1) + "colr" + U32(0) + U32(0)),       // sub-box XLBox 0
        head + Box("jp2h", U32(50) + "colr" + "abc"),                // sub-box past its box
        head + Box("jp2h", Box("cdef", std::string("\xFF\xFF", 2))),
    };
    for (const std::string& file : cases) {
        EXPECT_EQ(testsupport::CodeOf([&] { Parse(file); }), 2453)
            << filtertest::ToHex(file.substr(head.size()));
    }
}

TEST(GJPXParser, ReadsOpjCompressAndOurEncoderFiles) {
    const int w = 40, h = 30;
    std::string grey;
    for (int i = 0; i < w * h; ++i) grey += static_cast<char>(i % 251);
    GJPXImageInfoRef info = GMakeRef<GJPXImageInfo>();
    info->width = w;
    info->height = h;
    info->components = 1;
    info->bitDepth = 8;
    info->SetColorSpace(GJPXImageInfo::kGray, GBuffer());
    GBuffer raw = Bytes(grey);
    GMemoryInStream source(raw);
    GJPXEncode encoder(source, info, GJPXEncodeParams());
    Parsed p = Parse(filtertest::Drain(encoder));
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.header.width, w);
    EXPECT_EQ(p.header.GetColorSpaceCode(), 17);
    EXPECT_EQ(p.codestream.substr(0, 2), "\xFF\x4F");
    if (!tooltest::RequireTool("opj_compress")) return;
    filtertest::ScratchDir dir;
    imagetest::WriteFile(dir.File("g.pgm"), imagetest::PnmFile(w, h, 1, grey));
    std::string log;
    if (!tooltest::RunTool("opj_compress -n 3 -i " + dir.File("g.pgm") + " -o " + dir.File("g.jp2") + " 2>&1",
                           log))
        TOOLTEST_ORACLE_UNAVAILABLE("opj_compress failed: " + log);
    p = Parse(imagetest::ReadFile(dir.File("g.jp2")));
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.header.width, w);
    EXPECT_EQ(p.header.height, h);
    EXPECT_EQ(p.header.components, 1);
    EXPECT_EQ(p.header.bitDepth, 8);
    EXPECT_EQ(p.header.GetColorSpaceCode(), 17);
    EXPECT_EQ(p.codestream.substr(0, 2), "\xFF\x4F");
}

}  // namespace
