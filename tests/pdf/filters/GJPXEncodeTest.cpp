#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ImageFilterTestSupport.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GJPXBoxes.h"
#include "pdf/filters/GJPXDecode.h"
#include "pdf/filters/GJPXEncode.h"
#include "support/ExceptionTestSupport.h"

namespace {

using filtertest::Bytes;
using filtertest::Drain;
using filtertest::ScratchDir;

GJPXImageInfoRef Info(int w, int h, int n, int depth, int32_t colorSpace) {
    GJPXImageInfoRef info = GMakeRef<GJPXImageInfo>();
    info->width = w;
    info->height = h;
    info->components = n;
    info->bitDepth = depth;
    info->SetColorSpace(colorSpace, GBuffer());
    return info;
}

// Samples of depth bits (big-endian 2 bytes above 8; packed rows below 8).
std::string Samples(int w, int h, int n, int depth) {
    std::string s;
    if (depth < 8) {
        const int rowBits = w * n * depth;
        for (int y = 0; y < h; ++y) {
            std::string row(size_t((rowBits + 7) / 8), '\0');
            for (int i = 0; i < w * n; ++i) {
                const int v = (i * 3 + y) % (1 << depth);
                for (int b = 0; b < depth; ++b)
                    if ((v >> (depth - 1 - b)) & 1)
                        row[size_t((i * depth + b) / 8)] |= static_cast<char>(0x80 >> ((i * depth + b) % 8));
            }
            s += row;
        }
        return s;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < n; ++c) {
                const int v = (x * (c + 2) + y * 3 + (x ^ y) % 7) % (1 << depth);
                if (depth > 8) s += static_cast<char>(v >> 8);
                s += static_cast<char>(v & 255);
            }
    return s;
}

std::string Encode(const std::string& raw, GJPXImageInfoRef info, int32_t lossy = 0, double quality = 1.0,
                   int32_t chunk = 65536) {
    GBuffer bytes = Bytes(raw);
    GMemoryInStream source(bytes);
    GJPXEncodeParams p;
    p.lossy = lossy;
    p.quality = quality;
    GJPXEncode encoder(source, std::move(info), p);
    return Drain(encoder, chunk);
}

std::string DecodeOurs(const std::string& jp2) {
    GBuffer bytes = Bytes(jp2);
    GMemoryInStream source(bytes);
    GJPXDecode decoder(source);
    return Drain(decoder);
}

bool OpjDump(const std::string& jp2, std::string& dump) {
    ScratchDir dir;
    imagetest::WriteFile(dir.File("a.jp2"), jp2);
    return tooltest::RunTool("opj_dump -i " + dir.File("a.jp2") + " 2>&1", dump);
}

TEST(GJPXEncode, LosslessFilesPassOpjDumpAndDecodeToTheSamples) {
    if (!tooltest::RequireTool("opj_dump") || !tooltest::RequireTool("opj_decompress")) GTEST_SKIP();
    const struct {
        int w, h, n, depth;
        int32_t space;
        const char* tiles;
    } cases[] = {{600, 300, 3, 8, GJPXImageInfo::kSRGB, "tw=3, th=2"},
                 {100, 40, 1, 8, GJPXImageInfo::kGray, "tw=1, th=1"},
                 {300, 260, 4, 8, GJPXImageInfo::kCMYK, "tw=2, th=2"},
                 {70, 33, 1, 16, -1, "tw=1, th=1"},
                 {20, 9, 2, 8, -1, "tw=1, th=1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " x " + std::to_string(c.n));
        const std::string raw = Samples(c.w, c.h, c.n, c.depth);
        const std::string jp2 = Encode(raw, Info(c.w, c.h, c.n, c.depth, c.space));
        std::string dump;
        if (!OpjDump(jp2, dump)) TOOLTEST_ORACLE_UNAVAILABLE("opj_dump failed: " + dump);
        EXPECT_NE(dump.find(c.tiles), std::string::npos) << dump;
        EXPECT_NE(dump.find("numcomps=" + std::to_string(c.n)), std::string::npos);
        EXPECT_TRUE(DecodeOurs(jp2) == raw);
        // OpenJPEG's own decoder gives the same samples (8-bit cases as PNM).
        if (c.depth == 8 && (c.n == 1 || c.n == 3)) {
            ScratchDir dir;
            imagetest::WriteFile(dir.File("a.jp2"), jp2);
            const std::string out = dir.File(c.n == 1 ? "a.pgm" : "a.ppm");
            std::string log;
            ASSERT_TRUE(
                tooltest::RunTool("opj_decompress -i " + dir.File("a.jp2") + " -o " + out + " 2>&1", log))
                << log;
            imagetest::Pnm image;
            ASSERT_TRUE(imagetest::ParsePnm(imagetest::ReadFile(out), image));
            EXPECT_TRUE(image.raster == raw);
        }
    }
}

TEST(GJPXEncode, HeaderBoxes) {
    // Signature 12, ftyp 28, rreq 30, jp2h of ihdr 22 and colr 15, then the
    // codestream box of length 0.
    const GBuffer grey = GJPXEncode::HeaderBoxes(*Info(5, 7, 1, 8, GJPXImageInfo::kGray));
    const std::string h(grey.GetData(), size_t(grey.GetLength()));
    ASSERT_EQ(h.size(), size_t(12 + 28 + 30 + 8 + 22 + 15 + 8));
    EXPECT_EQ(h.substr(0, 12), filtertest::Hex("0000000c6a5020200d0a870a"));
    EXPECT_EQ(h.substr(12, 28), std::string("\0\0\0\x1c"
                                            "ftypjp2 \0\0\0\0jp2 jpxbjpx ",
                                            28));
    EXPECT_EQ(filtertest::ToHex(h.substr(40, 30)),
              "0000001e7272657101f8f8000500018000054000"
              "0c2000121000"
              "2c080000");
    EXPECT_EQ(filtertest::ToHex(h.substr(78, 22)), "00000016696864720000000700000005000107070000");
    EXPECT_EQ(filtertest::ToHex(h.substr(100, 15)), "0000000f636f6c7201000100000011");
    EXPECT_EQ(filtertest::ToHex(h.substr(115)), "000000006a703263");
    // Two components without a colour space: the vendor colr of 31 bytes.
    const GBuffer two = GJPXEncode::HeaderBoxes(*Info(5, 7, 2, 8, -1));
    EXPECT_EQ(two.GetLength(), 12 + 28 + 30 + 8 + 22 + 31 + 8);
    // A 1-bit image: BPC 0.
    const GBuffer bits = GJPXEncode::HeaderBoxes(*Info(5, 7, 1, 1, GJPXImageInfo::kGray));
    EXPECT_EQ(bits.GetData()[78 + 8 + 10], 0);
}

// The jp2h box of a description, as our parser reads it back.
GJPXImageInfo ReadBack(const GJPXImageInfo& info, std::string& boxes) {
    GBuffer written = GJPXEncode::HeaderBoxes(info);
    boxes.assign(written.GetData(), size_t(written.GetLength()));
    GMemoryInStream source(written);
    GJPXParser parser(source);
    EXPECT_TRUE(parser.IsOk());
    return parser.GetImage();
}

TEST(GJPXEncode, ColourSpecificationsAreWrittenAsTheListHoldsThem) {
    GJPXImageInfoRef info = Info(5, 7, 3, 8, -1);
    std::string boxes;
    // A fresh description holds an empty list: no colr box at all.
    info->colorSpecs = GMakeRef<GJPXColorSpecList>();
    GJPXImageInfo back = ReadBack(*info, boxes);
    EXPECT_EQ(boxes.size(), size_t(12 + 28 + 30 + 8 + 22 + 8));
    EXPECT_EQ(boxes.find("colr"), std::string::npos);
    ASSERT_TRUE(back.colorSpecs);
    EXPECT_TRUE(back.colorSpecs->specs.empty());
    // A dropped list: the usual one of three components.
    info->SetColorSpace(-1, GBuffer());
    back = ReadBack(*info, boxes);
    EXPECT_EQ(filtertest::ToHex(boxes.substr(100, 15)), "0000000f636f6c7201000100000010");
    EXPECT_EQ(back.GetColorSpaceCode(), GJPXImageInfo::kSRGB);
    // Every entry in list order, with its precedence; a profile in full.
    info->SetColorSpace(GJPXImageInfo::kICC, Bytes("PROFILE"));
    info->colorSpecs->specs.front().precedence = 3;
    GJPXColorSpec second;
    second.method = 1;
    second.approximation = 2;
    second.enumerated = 18;
    info->colorSpecs->specs.push_back(second);
    back = ReadBack(*info, boxes);
    EXPECT_EQ(filtertest::ToHex(boxes.substr(100, 18)),
              "00000012636f6c72030301" + filtertest::ToHex("PROFILE"));
    EXPECT_EQ(filtertest::ToHex(boxes.substr(118, 15)), "0000000f636f6c7201000200000012");
    ASSERT_EQ(back.colorSpecs->specs.size(), 2u);
    EXPECT_EQ(back.GetColorSpaceCode(), GJPXImageInfo::kICC);
    EXPECT_EQ(filtertest::Str(back.GetICCProfile()), "PROFILE");
    // CIELab at a depth of at most 2 carries its range and illuminant.
    GJPXImageInfoRef lab = Info(5, 7, 3, 2, GJPXImageInfo::kCIELab);
    back = ReadBack(*lab, boxes);
    EXPECT_EQ(filtertest::ToHex(boxes.substr(100, 43)),
              "0000002b636f6c72010001"
              "0000000e"
              "00000064000000000000"
              "00aa00000001000000c8"
              "0000000100443530");
    EXPECT_EQ(back.GetColorSpaceCode(), GJPXImageInfo::kCIELab);
}

TEST(GJPXEncode, PaletteMappingsAndChannelsReadBackAsWritten) {
    GJPXImageInfoRef info = Info(4, 4, 1, 8, GJPXImageInfo::kSRGB);
    info->paletteEntries = 2;
    info->paletteColumns = 3;
    info->palette = Bytes(std::string("\x00\x10\x20\xff\xee\xdd", 6));
    info->componentMappings = {0 | 1 << 16 | 0 << 24, 0 | 1 << 16 | 1 << 24, 0 | 1 << 16 | 2 << 24};
    info->channels = {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}};
    std::string boxes;
    const GJPXImageInfo back = ReadBack(*info, boxes);
    EXPECT_EQ(back.paletteEntries, 2);
    EXPECT_EQ(back.paletteColumns, 3);
    EXPECT_EQ(filtertest::Str(back.palette), filtertest::Str(info->palette));
    EXPECT_EQ(back.componentMappings, info->componentMappings);
    EXPECT_EQ(back.channels, info->channels);
    // pclr 8 + 3 + 3 + 6, cmap 8 + 12, cdef 10 + 18.
    EXPECT_EQ(boxes.size(), size_t(12 + 28 + 30 + 8 + 22 + 15 + 20 + 20 + 28 + 8));
}

TEST(GJPXEncode, OneBitImagesGoThroughTheExpander) {
    const int w = 37, h = 11;
    const std::string packed = Samples(w, h, 1, 1);
    const std::string jp2 = Encode(packed, Info(w, h, 1, 1, GJPXImageInfo::kGray));
    // Our decoder packs the samples again.
    EXPECT_TRUE(DecodeOurs(jp2) == packed);
}

TEST(GJPXEncode, LossyQualityAndReadPatterns) {
    const int w = 300, h = 280;
    const std::string raw = Samples(w, h, 3, 8);
    const std::string lossless = Encode(raw, Info(w, h, 3, 8, GJPXImageInfo::kSRGB));
    const std::string lossy = Encode(raw, Info(w, h, 3, 8, GJPXImageInfo::kSRGB), 1, 1.0);
    // Quality 1 is rate 5: a fifth of the samples' bytes.
    EXPECT_LT(lossy.size(), lossless.size());
    EXPECT_LE(lossy.size(), raw.size() / 5 + 2048);
    EXPECT_EQ(DecodeOurs(lossy).size(), raw.size());
    // Small reads give the same file; Reset and a clone midway too.
    EXPECT_TRUE(Encode(raw, Info(w, h, 3, 8, GJPXImageInfo::kSRGB), 0, 1.0, 777) == lossless);
    GBuffer bytes = Bytes(raw);
    GMemoryInStream source(bytes);
    GJPXEncode encoder(source, Info(w, h, 3, 8, GJPXImageInfo::kSRGB), GJPXEncodeParams());
    GBuffer out;
    ASSERT_EQ(encoder.Read(out, 5000), 5000);
    const std::string head(out.GetData(), 5000);
    std::unique_ptr<GInStream> clone(encoder.Clone());
    ASSERT_TRUE(clone);
    EXPECT_TRUE(head + Drain(*clone) == lossless);
    encoder.Reset();
    EXPECT_TRUE(Drain(encoder) == lossless);
    EXPECT_EQ(encoder.Read(out, 10), -1);
}

TEST(GJPXEncode, BadDescriptionsAndShortSourcesThrow2462) {
    const std::string raw = Samples(20, 20, 1, 8);
    EXPECT_EQ(testsupport::CodeOf([&] { Encode(raw, Info(0, 20, 1, 8, -1)); }), 2462);
    EXPECT_EQ(testsupport::CodeOf([&] { Encode(raw, Info(20, 20, 1, 17, -1)); }), 2462);
    EXPECT_EQ(testsupport::CodeOf([&] { Encode(raw, Info(INT32_MAX, 20, 3, 16, -1)); }), 2462);
    EXPECT_EQ(testsupport::CodeOf([&] { Encode(raw.substr(0, 399), Info(20, 20, 1, 8, -1)); }), 2462);
}

}  // namespace
