#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "ImageFilterTestSupport.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GDCTDecode.h"
#include "support/ExceptionTestSupport.h"

namespace {

using filtertest::Bytes;
using filtertest::Drain;
using filtertest::ScratchDir;

// Smooth samples JPEG keeps close: a gradient per component.
std::string Samples(int width, int height, int components) {
    std::string s;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c) {
                const int span = width * (3 + c) + height * (5 - c) + 1;
                s += static_cast<char>(30 + (x * (3 + c) + y * (5 - c)) * 190 / span);
            }
    return s;
}

// Largest difference of two sample strings (256 when sizes differ).
int MaxDifference(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(uint8_t(a[i]) - uint8_t(b[i])));
    return worst;
}

std::string Decode(const std::string& jpeg, int32_t transform, int32_t chunk = 65536,
                   bool* complete = nullptr) {
    GBuffer bytes = Bytes(jpeg);
    GMemoryInStream source(bytes);
    GDCTDecode decoder(source, transform);
    const std::string out = Drain(decoder, chunk);
    if (complete) *complete = decoder.IsSourceComplete();
    return out;
}

std::string Encode(const std::string& raw, int w, int h, int n, int32_t transform, int32_t quality) {
    GBuffer bytes = Bytes(raw);
    GMemoryInStream source(bytes);
    GDCTEncode encoder(source, w, h, n, transform, quality, false);
    return Drain(encoder);
}

// cjpeg's coding of a PNM, with extra options.
bool Cjpeg(const std::string& pnm, const std::string& options, std::string& jpeg) {
    ScratchDir dir;
    imagetest::WriteFile(dir.File("in.pnm"), pnm);
    return tooltest::RunTool("cjpeg " + options + " " + dir.File("in.pnm") + " 2>/dev/null", jpeg) &&
           !jpeg.empty();
}

// djpeg's decoding into a PNM (no colour conversion for 4 components).
bool Djpeg(const std::string& jpeg, std::string& raster) {
    ScratchDir dir;
    imagetest::WriteFile(dir.File("in.jpg"), jpeg);
    std::string pnm;
    if (!tooltest::RunTool("djpeg -pnm " + dir.File("in.jpg") + " 2>/dev/null", pnm)) return false;
    imagetest::Pnm image;
    if (!imagetest::ParsePnm(pnm, image)) return false;
    raster = image.raster;
    return true;
}

// The segments of a JPEG up to the start of scan, as marker bytes.
std::string Markers(const std::string& jpeg) {
    std::string found;
    for (size_t at = 2; at + 4 <= jpeg.size() && uint8_t(jpeg[at]) == 0xFF;) {
        const uint8_t marker = uint8_t(jpeg[at + 1]);
        found += static_cast<char>(marker);
        if (marker == 0xDA) break;
        at += 2 + (uint8_t(jpeg[at + 2]) << 8 | uint8_t(jpeg[at + 3]));
    }
    return found;
}

// The JPEG without its APP14 (Adobe) segment, or another marker's.
std::string WithoutAdobe(const std::string& jpeg, uint8_t marker = 0xEE) {
    for (size_t at = 2; at + 4 <= jpeg.size() && uint8_t(jpeg[at]) == 0xFF;) {
        const size_t length = 2 + (uint8_t(jpeg[at + 2]) << 8 | uint8_t(jpeg[at + 3]));
        if (uint8_t(jpeg[at + 1]) == marker) return jpeg.substr(0, at) + jpeg.substr(at + length);
        at += length;
    }
    return jpeg;
}

// YCbCr of RGB samples, as the JPEG standard defines it.
std::string ToYCbCr(const std::string& rgb) {
    std::string out;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const double r = uint8_t(rgb[i]), g = uint8_t(rgb[i + 1]), b = uint8_t(rgb[i + 2]);
        auto clamp = [](double v) { return static_cast<char>(std::max(0.0, std::min(255.0, v + 0.5))); };
        out += clamp(0.299 * r + 0.587 * g + 0.114 * b);
        out += clamp(-0.168736 * r - 0.331264 * g + 0.5 * b + 128);
        out += clamp(0.5 * r - 0.418688 * g - 0.081312 * b + 128);
    }
    return out;
}

// The JPEG with an Adobe APP14 segment of the given transform flag in place
// of any it had, right after the start of image.
std::string WithAdobe(const std::string& jpeg, int transform) {
    const std::string bare = WithoutAdobe(jpeg);
    // Marker, length 14, "Adobe", version 100, both flag words 0.
    std::string app14 = "\xFF\xEE";
    app14 += std::string("\x00\x0E", 2) + "Adobe" + std::string("\x00\x64\x00\x00\x00\x00", 6);
    app14 += static_cast<char>(transform);
    return bare.substr(0, 2) + app14 + bare.substr(2);
}

// Makes JPEGs from raw samples and decodes them with Pillow. "make MODE W H
// RAW OUT" codes at quality 95 without subsampling; "decode IN FORM OUT"
// writes the samples: FORM "stored" hands out the values as coded (YCbCr
// kept for three components, CMYK without Pillow's inversion), "plain"
// Pillow's own conversion.
const char* const kPillowScript = R"(import sys
from PIL import Image
if sys.argv[1] == "make":
    mode, w, h, raw, out = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], sys.argv[6]
    Image.frombytes(mode, (w, h), open(raw, "rb").read()).save(out, "JPEG", quality=95, subsampling=0)
else:
    im = Image.open(sys.argv[2])
    if sys.argv[3] == "stored" and im.mode == "RGB":
        im.draft("YCbCr", im.size)
    im.load()
    data = im.tobytes("raw", "CMYK;I") if im.mode == "CMYK" else im.tobytes()
    open(sys.argv[4], "wb").write(data)
)";

// Pillow through a python3 that has it: the one on the path, else Debian's,
// which the install script gives the module.
class Pillow {
public:
    Pillow() {
        imagetest::WriteFile(dir.File("pillow.py"), kPillowScript);
        std::string out;
        for (const char* python : {"python3", "/usr/bin/python3"}) {
            if (tooltest::RunTool(std::string(python) + " -c 'import PIL' 2>/dev/null", out)) {
                command = std::string(python) + " " + dir.File("pillow.py");
                return;
            }
        }
    }
    bool Available() const { return !command.empty(); }

    bool Make(const char* mode, int w, int h, const std::string& raw, std::string& jpeg) const {
        imagetest::WriteFile(dir.File("raw"), raw);
        if (!tooltest::RunTool(command + " make " + mode + " " + std::to_string(w) + " " + std::to_string(h) +
                                   " " + dir.File("raw") + " " + dir.File("made.jpg") + " 2>&1",
                               log))
            return false;
        jpeg = imagetest::ReadFile(dir.File("made.jpg"));
        return !jpeg.empty();
    }

    bool Decode(const std::string& jpeg, const char* form, std::string& samples) const {
        imagetest::WriteFile(dir.File("in.jpg"), jpeg);
        if (!tooltest::RunTool(
                command + " decode " + dir.File("in.jpg") + " " + form + " " + dir.File("out.raw") + " 2>&1",
                log))
            return false;
        samples = imagetest::ReadFile(dir.File("out.raw"));
        return true;
    }

    // The output of the last run.
    mutable std::string log;

private:
    ScratchDir dir;
    std::string command;
};

TEST(GDCTDecode, ColourTransformWithoutAdobeMarker) {
    if (!tooltest::RequireTool("cjpeg") || !tooltest::RequireTool("djpeg")) GTEST_SKIP();
    const int w = 45, h = 31;
    const std::string rgb = Samples(w, h, 3);
    std::string jpeg, rows;
    if (!Cjpeg(imagetest::PnmFile(w, h, 3, rgb), "-quality 95", jpeg) || !Djpeg(jpeg, rows))
        TOOLTEST_ORACLE_UNAVAILABLE("cjpeg/djpeg failed");
    ASSERT_EQ(Markers(jpeg).find('\xEE'), std::string::npos);
    // Absent and 1 convert to RGB, as djpeg does; 0 leaves YCbCr.
    EXPECT_LE(MaxDifference(Decode(jpeg, -1), rows), 1);
    EXPECT_LE(MaxDifference(Decode(jpeg, 1), rows), 1);
    EXPECT_LE(MaxDifference(Decode(jpeg, 0), ToYCbCr(rows)), 3);
    // Grey stays grey whatever the parameter.
    const std::string grey = Samples(w, h, 1);
    ASSERT_TRUE(Cjpeg(imagetest::PnmFile(w, h, 1, grey), "-quality 95", jpeg));
    ASSERT_TRUE(Djpeg(jpeg, rows));
    for (int32_t t : {-1, 0, 1}) EXPECT_LE(MaxDifference(Decode(jpeg, t), rows), 1) << t;
}

TEST(GDCTDecode, FourComponentsConvertOnlyWithTransformOne) {
    const int w = 40, h = 24;
    const std::string cmyk = Samples(w, h, 4);
    // Our encoder stores YCCK with an Adobe marker saying so: every
    // transform value decodes to CMYK.
    const std::string adobe = Encode(cmyk, w, h, 4, 1, 95);
    for (int32_t t : {-1, 0, 1}) EXPECT_LE(MaxDifference(Decode(adobe, t), cmyk), 8) << t;
    // Without the marker only 1 converts from YCCK; the others hand out the
    // stored values.
    const std::string bare = WithoutAdobe(adobe);
    ASSERT_EQ(Markers(bare).find('\xEE'), std::string::npos);
    EXPECT_LE(MaxDifference(Decode(bare, 1), cmyk), 8);
    const std::string stored = Decode(bare, -1);
    EXPECT_GT(MaxDifference(stored, cmyk), 40);
    EXPECT_EQ(Decode(bare, 0), stored);
    // The stored values are YCbCr of the inverted CMY, and K.
    std::string cmy, k;
    for (size_t i = 0; i < cmyk.size(); i += 4) {
        for (int c = 0; c < 3; ++c) cmy += static_cast<char>(255 - uint8_t(cmyk[i + c]));
        k += cmyk[i + 3];
    }
    const std::string ycc = ToYCbCr(cmy);
    std::string expected;
    for (size_t i = 0; i < k.size(); ++i) expected += ycc.substr(3 * i, 3) + k[i];
    EXPECT_LE(MaxDifference(stored, expected), 8);
}

// Pillow's JPEGs (JFIF for grey and RGB, an Adobe marker with transform 0
// for CMYK), with the marker taken out or put in: the colour-transform table
// applies only without the marker. Each case names the file Pillow decodes
// to the expected samples.
TEST(GDCTDecode, PillowFilesFollowTheColourTransformTable) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3 is missing");
    const Pillow pillow;
    if (!pillow.Available()) TOOLTEST_ORACLE_UNAVAILABLE("python3-pil is missing");
    const int w = 37, h = 22;
    std::string rgb, cmyk, grey;
    if (!pillow.Make("RGB", w, h, Samples(w, h, 3), rgb) ||
        !pillow.Make("CMYK", w, h, Samples(w, h, 4), cmyk) || !pillow.Make("L", w, h, Samples(w, h, 1), grey))
        TOOLTEST_ORACLE_UNAVAILABLE("Pillow could not write JPEGs: " + pillow.log);
    ASSERT_EQ(Markers(rgb).find('\xEE'), std::string::npos);
    ASSERT_NE(Markers(rgb).find('\xE0'), std::string::npos);
    ASSERT_NE(Markers(cmyk).find('\xEE'), std::string::npos);
    const std::string bareCmyk = WithoutAdobe(cmyk);
    // A JFIF segment outweighs an Adobe one in the library: the marker-0
    // cases go without it.
    const std::string rgbAdobe0 = WithAdobe(WithoutAdobe(rgb, 0xE0), 0);
    const struct {
        const char* name;
        std::string jpeg;
        int32_t transform;
        std::string oracle;  // the file Pillow decodes for the expectation
        const char* form;
    } cases[] = {
        {"RGB, no marker, absent", rgb, -1, rgb, "plain"},
        {"RGB, no marker, 1", rgb, 1, rgb, "plain"},
        {"RGB, no marker, 0", rgb, 0, rgb, "stored"},
        {"RGB, marker 1, 0", WithAdobe(rgb, 1), 0, rgb, "plain"},
        {"RGB, marker 1, absent", WithAdobe(rgb, 1), -1, rgb, "plain"},
        {"RGB, marker 0, absent", rgbAdobe0, -1, rgb, "stored"},
        {"RGB, marker 0, 1", rgbAdobe0, 1, rgb, "stored"},
        {"RGB, JFIF and marker 0, 0", WithAdobe(rgb, 0), 0, rgb, "plain"},
        {"CMYK, marker 0, absent", cmyk, -1, cmyk, "stored"},
        {"CMYK, marker 0, 1", cmyk, 1, cmyk, "stored"},
        {"CMYK, marker 0, 0", cmyk, 0, cmyk, "stored"},
        {"CMYK, no marker, absent", bareCmyk, -1, cmyk, "stored"},
        {"CMYK, no marker, 0", bareCmyk, 0, cmyk, "stored"},
        {"CMYK, no marker, 1", bareCmyk, 1, WithAdobe(bareCmyk, 2), "stored"},
        {"CMYK, marker 2, 0", WithAdobe(bareCmyk, 2), 0, WithAdobe(bareCmyk, 2), "stored"},
        {"grey, absent", grey, -1, grey, "plain"},
        {"grey, 0", grey, 0, grey, "plain"},
        {"grey, 1", grey, 1, grey, "plain"},
    };
    std::map<std::pair<std::string, std::string>, std::string> decoded;
    for (const auto& c : cases) {
        const auto key = std::make_pair(c.oracle, std::string(c.form));
        if (!decoded.count(key) && !pillow.Decode(c.oracle, c.form, decoded[key]))
            TOOLTEST_ORACLE_UNAVAILABLE("Pillow could not decode: " + pillow.log);
        std::string ours;
        EXPECT_EQ(testsupport::CodeOf([&] { ours = Decode(c.jpeg, c.transform); }), 0) << c.name;
        EXPECT_LE(MaxDifference(ours, decoded[key]), 1) << c.name;
    }
    // The table is not idle: converted and stored samples differ widely.
    std::string stored, converted;
    ASSERT_TRUE(pillow.Decode(rgb, "stored", stored) && pillow.Decode(rgb, "plain", converted));
    EXPECT_GT(MaxDifference(stored, converted), 40);
    ASSERT_TRUE(pillow.Decode(cmyk, "stored", stored) &&
                pillow.Decode(WithAdobe(bareCmyk, 2), "stored", converted));
    EXPECT_GT(MaxDifference(stored, converted), 40);
    // Pillow's CMYK is coded inverted, Adobe's way; the stored values are
    // the inverted input.
    std::string inverted = Samples(w, h, 4);
    for (char& v : inverted) v = static_cast<char>(255 - uint8_t(v));
    EXPECT_LE(MaxDifference(Decode(cmyk, -1), inverted), 8);
}

TEST(GDCTDecode, AdobeMarkerOverridesTheParameter) {
    if (!tooltest::RequireTool("djpeg")) GTEST_SKIP();
    const int w = 33, h = 17;
    const std::string rgb = Samples(w, h, 3);
    const struct {
        int32_t encodeTransform;
        bool converts;  // the Adobe transform flag written
    } cases[] = {{1, true}, {0, false}};
    for (const auto& c : cases) {
        const std::string jpeg = Encode(rgb, w, h, 3, c.encodeTransform, 95);
        std::string rows;
        if (!Djpeg(jpeg, rows)) TOOLTEST_ORACLE_UNAVAILABLE("djpeg failed");
        EXPECT_LE(MaxDifference(rows, rgb), 8) << c.encodeTransform;
        for (int32_t t : {-1, 0, 1}) EXPECT_LE(MaxDifference(Decode(jpeg, t), rows), 1) << t;
    }
}

TEST(GDCTDecode, TruncatedDataStillYieldsEveryRow) {
    if (!tooltest::RequireTool("cjpeg")) GTEST_SKIP();
    const int w = 64, h = 48;
    std::string jpeg;
    for (const char* options : {"-quality 90", "-quality 90 -progressive"}) {
        if (!Cjpeg(imagetest::PnmFile(w, h, 3, Samples(w, h, 3)), options, jpeg))
            TOOLTEST_ORACLE_UNAVAILABLE("cjpeg failed");
        bool complete = false;
        EXPECT_EQ(Decode(jpeg, -1, 65536, &complete).size(), size_t(w * h * 3));
        EXPECT_TRUE(complete);
        // Cut in the middle of the last scan's coded data (a cut inside a
        // marker segment is corrupt data, not a short image).
        const size_t scan = jpeg.rfind("\xFF\xDA");
        ASSERT_NE(scan, std::string::npos);
        const std::string cut = jpeg.substr(0, scan + (jpeg.size() - scan) / 2);
        size_t size = 0;
        EXPECT_EQ(testsupport::CodeOf([&] { size = Decode(cut, -1, 65536, &complete).size(); }), 0)
            << options;
        EXPECT_EQ(size, size_t(w * h * 3)) << options;
        EXPECT_FALSE(complete) << options;
    }
}

TEST(GDCTDecode, SmallReadsCloneAndReset) {
    const int w = 50, h = 20;
    const std::string jpeg = Encode(Samples(w, h, 3), w, h, 3, 1, 80);
    const std::string whole = Decode(jpeg, -1);
    ASSERT_EQ(whole.size(), size_t(w * h * 3));
    EXPECT_EQ(Decode(jpeg, -1, 7), whole);
    GBuffer bytes = Bytes(jpeg);
    GMemoryInStream source(bytes);
    GDCTDecode decoder(source, -1);
    GBuffer out;
    ASSERT_EQ(decoder.Read(out, 200), 200);
    std::unique_ptr<GInStream> clone(decoder.Clone());
    ASSERT_TRUE(clone);
    EXPECT_TRUE(Drain(*clone) == whole.substr(200));
    decoder.Reset();
    EXPECT_TRUE(Drain(decoder, 333) == whole);
}

TEST(GDCTDecode, CorruptDataThrows2456) {
    for (const std::string& junk :
         {std::string("not a jpeg"), std::string("\xFF\xD8\xFF\xC0\x00\x02", 6), std::string()}) {
        EXPECT_EQ(testsupport::CodeOf([&] { Decode(junk, -1); }), 2456);
    }
}

TEST(GDCTEncode, AdobeMarkerNoJfifAndDjpegReadsIt) {
    if (!tooltest::RequireTool("djpeg")) GTEST_SKIP();
    const int w = 70, h = 35;
    // djpeg writes no CMYK PNM: grey and RGB.
    for (int n : {1, 3}) {
        const std::string raw = Samples(w, h, n);
        const std::string jpeg = Encode(raw, w, h, n, -1, 95);
        const std::string markers = Markers(jpeg);
        EXPECT_NE(markers.find('\xEE'), std::string::npos) << n;
        EXPECT_EQ(markers.find('\xE0'), std::string::npos) << n;
        std::string rows;
        if (!Djpeg(jpeg, rows)) TOOLTEST_ORACLE_UNAVAILABLE("djpeg failed");
        EXPECT_LE(MaxDifference(rows, raw), 8) << n;
    }
}

TEST(GDCTEncode, QualityClampsAndShortSourceThrows) {
    const int w = 16, h = 16;
    const std::string raw = Samples(w, h, 3);
    EXPECT_EQ(Encode(raw, w, h, 3, -1, 120), Encode(raw, w, h, 3, -1, 95));
    EXPECT_EQ(Encode(raw, w, h, 3, -1, -3), Encode(raw, w, h, 3, -1, 0));
    EXPECT_NE(Encode(raw, w, h, 3, -1, 50), Encode(raw, w, h, 3, -1, 95));
    EXPECT_EQ(testsupport::CodeOf([&] { Encode(raw.substr(0, raw.size() - 1), w, h, 3, -1, 80); }), 2453);
}

TEST(GDCTEncode, CloneAndResetRestartFromTheSource) {
    const int w = 40, h = 40;
    const std::string raw = Samples(w, h, 3);
    const std::string whole = Encode(raw, w, h, 3, -1, 75);
    GBuffer bytes = Bytes(raw);
    GMemoryInStream source(bytes);
    GDCTEncode encoder(source, w, h, 3, -1, 75, false);
    GBuffer out;
    ASSERT_EQ(encoder.Read(out, 300), 300);
    std::unique_ptr<GInStream> clone(encoder.Clone());
    ASSERT_TRUE(clone);
    EXPECT_TRUE(std::string(out.GetData(), 300) + Drain(*clone, 17) == whole);
    encoder.Reset();
    EXPECT_TRUE(Drain(encoder, 100) == whole);
}

}  // namespace
