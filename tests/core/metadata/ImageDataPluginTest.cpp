// The JPEG, PNG and TIFF image data readers and their ICC profile parser,
// over files the tests write, checked against exiftool.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <atomic>
#include <thread>

#include "ImageFixtures.h"
#include "core/metadata/ICCProfile.h"
#include "core/metadata/ImageDataPlugin.h"
#include "core/metadata/JPEGDataPlugin.h"
#include "core/metadata/PNGDataPlugin.h"
#include "core/metadata/TIFFDataPlugin.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

using namespace MXCore;
using namespace imagefixtures;

namespace {

using DataMap = QMap<QString, QVariant>;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The result of extractImageData is dropped on purpose: a failed read leaves the map empty, so
// callers check the map alone. An empty hint names no reader to prefer.
DataMap extract(const std::string& path, const char* hint = "") {
    DataMap data;
    extractImageData(data, Q(path), QString::fromLatin1(hint));
    return data;
}

// The six keys as exiftool reads them from the file: the raw numbers of the
// format (-n), turned into the keys the readers write.
bool exiftoolKeys(const std::string& path, DataMap& keys) {
    // The path stands in single quotes in a shell command, so it must not contain a single quote
    // itself. Errors from exiftool are discarded; a failed run shows as a false return.
    std::string out;
    if (!tooltest::RunTool(
            "exiftool -j -n -ImageWidth -ImageHeight -ColorComponents -SamplesPerPixel -ColorType "
            "-BitDepth -PhotometricInterpretation -ProfileDescription -FileType '" +
                path + "' 2>/dev/null",
            out))
        return false;
    // With -j exiftool prints an array holding one object per file, so the single path given here
    // is its first element. Output that is not JSON gives a null document, which is refused too.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out));
    if (!doc.isArray() || doc.array().isEmpty()) return false;
    const QJsonObject o = doc.array().first().toObject();
    const QString type = o.value("FileType").toString();
    const int width = o.value("ImageWidth").toInt(), height = o.value("ImageHeight").toInt();
    int samples = 0, mode = kNoColorMode;
    if (type == "JPEG") {
        samples = o.value("ColorComponents").toInt();
        // For JPEG the component count alone picks the mode. Two components match no case and stay
        // at kNoColorMode, as two.jpg expects.
        mode = samples == 1 ? 1 : samples == 3 ? 3 : samples == 4 ? 4 : kNoColorMode;
    } else if (type == "PNG") {
        const int colorType = o.value("ColorType").toInt();
        // Channels per PNG colour type: gray 1, RGB 3, palette 1, gray with alpha 2, RGBA 4. Types
        // 1 and 5 do not exist in PNG and only fill the gaps, and the index must stay within 0 to
        // 6.
        const int channels[] = {1, 0, 3, 1, 2, 0, 4};
        samples = channels[colorType];
        // Gray splits on bit depth: 1 bit gives mode 0, deeper gray gives 1. Alpha does not change
        // the mode of RGB, but gray with alpha has none.
        mode = colorType == 0                     ? (o.value("BitDepth").toInt() == 1 ? 0 : 1)
               : colorType == 3                   ? 2
               : colorType == 2 || colorType == 6 ? 3
                                                  : kNoColorMode;
    } else if (type == "TIFF") {
        // The defaults stand in for absent tags: one sample here and photometric 0 below. A file
        // without PhotometricInterpretation thus ends at modes[0], which is mode 0.
        samples = o.value("SamplesPerPixel").toInt(1);
        const int photometric = o.value("PhotometricInterpretation").toInt(0);
        // Indexed by the photometric value: 2 gives mode 3, 5 gives 4, and 8 to 10 give 9. Values
        // beyond the table, such as 32844 in logl.tif, get kNoColorMode from the range check
        // below.
        const int modes[] = {0, 1, 3, 2, kNoColorMode, 4, kNoColorMode, kNoColorMode, 9, 9, 9};
        mode = photometric >= 0 && photometric <= 10 ? modes[photometric] : kNoColorMode;
    } else {
        return false;
    }
    // fillImageData does not touch the mode key when there is no mode, so a stale one would
    // survive without this.
    keys.clear();
    // The expected map goes through fillImageData as well, so the comparison proves the raw
    // numbers and the description. The rule for the colour space is tested on its own, with fixed
    // values, in FillImageDataTest.
    fillImageData(keys, width, height, samples, mode, o.value("ProfileDescription").toString());
    return true;
}

class ImageDataTest : public ::testing::Test {
protected:
    filetest::TempFolder folder{"/tmp", "imagedata"};
    std::string file(const char* name) const { return folder.Native(name); }

    // The keys read from the file agree with exiftool's.
    void expectExiftoolAgrees(const std::string& path, const DataMap& ours) {
        // This return, like the ASSERT below, leaves only the helper. The calling test goes on
        // with its next case, and its own fixed expectations do not depend on exiftool.
        if (!tooltest::RequireTool("exiftool")) return;
        DataMap theirs;
        ASSERT_TRUE(exiftoolKeys(path, theirs)) << path;
        // Whole maps are compared, so a key too many or too few fails as well as a wrong value.
        EXPECT_EQ(ours, theirs) << path;
    }
};

TEST(ICCProfileTest, ReadsTextAndFirstUnicodeRecord) {
    QString text;
    Bytes desc = iccProfile("sRGB IEC61966-2.1");
    EXPECT_TRUE(readICCProfileDescription(text, desc.data(), desc.size()));
    EXPECT_EQ(text, "sRGB IEC61966-2.1");
    // The description comes first and the two other languages follow as further records; the
    // reader must take the first.
    Bytes mluc = iccProfile("Display P3", true, "RGB ", {"Anzeige", "Affichage"});
    EXPECT_TRUE(readICCProfileDescription(text, mluc.data(), mluc.size()));
    EXPECT_EQ(text, "Display P3");
    // An mluc record of length 0 or an offset inside the header: true, empty.
    for (size_t at : {size_t(20), size_t(24)}) {
        Bytes empty = mluc;
        // The tag starts at byte 144. Within an mluc tag the first record has its text length at
        // 20 and its text offset at 24. Offset 27 is one short of 28, where that first record ends
        // (16 + 12).
        putBig32(empty, 144 + at, at == 20 ? 0 : 27);
        text = "x";
        EXPECT_TRUE(readICCProfileDescription(text, empty.data(), empty.size()));
        EXPECT_TRUE(text.isEmpty());
    }
}

TEST(ICCProfileTest, RefusesTruncatedAndMalformedProfiles) {
    const Bytes desc = iccProfile("sRGB IEC61966-2.1");
    const Bytes mluc = iccProfile("Display P3", true);
    QString text;
    // Every truncation of either profile is refused with an empty text.
    for (const Bytes* p : {&desc, &mluc})
        for (size_t n = 0; n < p->size() - (p == &desc ? 80 : 0); ++n) {
            // The old text shows that a refusal clears it. The desc profile has 252 bytes (144 +
            // 12 + 18 of text + 78 of zeros), so its cuts stop at 171, still inside the text that
            // ends at 174. The mluc profile ends with its text, so there each cut loses needed
            // bytes.
            text = "x";
            // The desc body's tail after the ASCII text is padding the reader
            // does not need, but the tag size still covers it.
            EXPECT_FALSE(readICCProfileDescription(text, p->data(), n)) << n;
            EXPECT_TRUE(text.isEmpty()) << n;
        }
    // Each case overwrites one big-endian number at byte offset `at`. The large values would wrap
    // in 32 bits: 0x15555556 tags of 12 bytes come to 8, and offset 0xFFFFFFF0 plus the tag size
    // 108 comes to 92, so a bounds check done in 32 bits would let them through.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {{"no signature", 36, 0x61637370 + 1}, {"no tags", 128, 0},
                 {"huge tag count", 128, 0x15555556},  {"no desc tag", 132, 0x64657363 + 1},
                 {"tag past end", 136, 0xFFFFFFF0},    {"tag size past end", 140, 0xFFFFFFFF},
                 {"unknown type", 144, 0x74657874},    {"ASCII count past tag", 152, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damage to one field, so a refusal can be put down
        // to that field.
        Bytes p = desc;
        putBig32(p, c.at, c.value);
        text = "x";
        EXPECT_FALSE(readICCProfileDescription(text, p.data(), p.size())) << c.what;
        EXPECT_TRUE(text.isEmpty()) << c.what;
    }
    Bytes p = mluc;
    // A record length past the end is refused, whereas the length 0 in the test above counts as a
    // successful read of an empty text.
    putBig32(p, 144 + 20, 0x7FFFFFFF);
    EXPECT_FALSE(readICCProfileDescription(text, p.data(), p.size()));
}

TEST_F(ImageDataTest, JPEGKeysAgreeWithExiftool) {
    const Bytes srgb = iccProfile("sRGB IEC61966-2.1");
    const Bytes gray = iccProfile("Dot Gain 20%", false, "GRAY");
    // A chunk of 0 puts the whole profile into one APP2 segment, and an empty order writes the
    // chunks from 1 upwards. The order {2, 1, 3} makes the reader join them by sequence number
    // instead of by place in the file.
    struct Case {
        const char* name;
        int components;
        const Bytes* profile;
        size_t chunk;
        std::vector<int> order;
        int mode;
        const char* description;
        int space;
    } cases[] = {
        {"rgb.jpg", 3, &srgb, 0, {}, 3, "sRGB IEC61966-2.1", 1},
        {"rgb-chunks.jpg", 3, &srgb, 100, {2, 1, 3}, 3, "sRGB IEC61966-2.1", 1},
        {"rgb-gap.jpg", 3, &srgb, 100, {1, 3}, 3, "", 65535},
        {"rgb-twice.jpg", 3, &srgb, 100, {1, 2, 2, 3}, 3, "", 65535},
        {"rgb-plain.jpg", 3, nullptr, 0, {}, 3, "", 65535},
        {"gray.jpg", 1, &gray, 0, {}, 1, "Dot Gain 20%", 65535},
        {"cmyk.jpg", 4, nullptr, 0, {}, 4, "", 65535},
        {"two.jpg", 2, nullptr, 0, {}, kNoColorMode, "", 65535},
    };
    // The orders in the table count on three chunks: 252 bytes split by 100 give 100, 100 and 52.
    // A fixture of another length would turn the gap and doubled cases into something else.
    ASSERT_EQ(srgb.size() / 100 + 1, 3u);
    for (const Case& c : cases) {
        const std::string path = file(c.name);
        ASSERT_TRUE(writeJPEG(path, 17, 9, c.components, c.profile ? *c.profile : Bytes{}, c.chunk, c.order));
        const DataMap data = extract(path);
        EXPECT_EQ(data.value("exif:PixelXDimension"), QVariant(17)) << c.name;
        EXPECT_EQ(data.value("exif:PixelYDimension"), QVariant(9)) << c.name;
        EXPECT_EQ(data.value("tiff:SamplesPerPixel"), QVariant(c.components)) << c.name;
        // The default matters for two.jpg: a missing key would otherwise read as 0, which is a
        // mode of its own.
        EXPECT_EQ(data.value("photoshop:ColorMode", kNoColorMode).toInt(), c.mode) << c.name;
        EXPECT_EQ(data.value("photoshop:ICCProfile").toString(), c.description) << c.name;
        // value() reads an absent key as an empty string too, so this checks apart that no key is
        // written when there is no description.
        EXPECT_EQ(data.contains("photoshop:ICCProfile"), *c.description != 0) << c.name;
        EXPECT_EQ(data.value("exif:ColorSpace"), QVariant(c.space)) << c.name;
        // exiftool gives up a profile with a missing chunk, but takes one
        // with a doubled chunk, which the reader refuses.
        if (std::string(c.name) != "rgb-twice.jpg") expectExiftoolAgrees(path, data);
    }
}

TEST_F(ImageDataTest, PNGKeysAgreeWithExiftool) {
    const Bytes srgb = iccProfile("sRGB IEC61966-2.1");
    const Bytes wide = iccProfile("Wide Gamut", true);
    const Bytes gray = iccProfile("Gray Gamma 2.2 D50", false, "GRAY");
    // An intent of -1 writes no sRGB chunk. The rgb-srgb-chunk.png case has that chunk but no
    // profile and still expects 65535: the chunk alone does not make the colour space sRGB.
    struct Case {
        const char* name;
        int colorType, bitDepth;
        const Bytes* profile;
        int intent;
        int samples, mode, space;
    } cases[] = {
        {"rgb.png", PNG_COLOR_TYPE_RGB, 8, &srgb, -1, 3, 3, 1},
        {"rgba.png", PNG_COLOR_TYPE_RGB_ALPHA, 8, &wide, -1, 4, 3, 65535},
        {"rgb-srgb-chunk.png", PNG_COLOR_TYPE_RGB, 8, nullptr, 0, 3, 3, 65535},
        {"bitmap.png", PNG_COLOR_TYPE_GRAY, 1, nullptr, -1, 1, 0, 65535},
        {"gray.png", PNG_COLOR_TYPE_GRAY, 8, &gray, -1, 1, 1, 65535},
        {"gray-alpha.png", PNG_COLOR_TYPE_GRAY_ALPHA, 8, nullptr, -1, 2, kNoColorMode, 65535},
        {"palette.png", PNG_COLOR_TYPE_PALETTE, 8, nullptr, -1, 1, 2, 65535},
    };
    for (const Case& c : cases) {
        const std::string path = file(c.name);
        ASSERT_TRUE(writePNG(path, 5, 3, c.colorType, c.bitDepth, c.profile ? *c.profile : Bytes{}, c.intent))
            << c.name;
        const DataMap data = extract(path);
        EXPECT_EQ(data.value("tiff:SamplesPerPixel"), QVariant(c.samples)) << c.name;
        EXPECT_EQ(data.value("photoshop:ColorMode", kNoColorMode).toInt(), c.mode) << c.name;
        EXPECT_EQ(data.value("exif:ColorSpace"), QVariant(c.space)) << c.name;
        expectExiftoolAgrees(path, data);
    }
    PNGDataPlugin plugin;
    DataMap data;
    ASSERT_TRUE(plugin.open(Q(file("rgb-srgb-chunk.png")), data, true));
    EXPECT_EQ(plugin.renderingIntent(), 0);
    // The same reader opens a second file, now without an sRGB chunk. The 4 lies outside PNG's
    // intents 0 to 3 and shows that the 0 from the first file is not carried over.
    ASSERT_TRUE(plugin.open(Q(file("rgb.png")), data, true));
    EXPECT_EQ(plugin.renderingIntent(), 4);
}

TEST_F(ImageDataTest, TIFFKeysAgreeWithExiftool) {
    const Bytes srgb = iccProfile("sRGB IEC61966-2.1");
    const Bytes lab = iccProfile("Lab", true);
    // Zero samples or a photometric of -1 leaves that tag out of the file, which tests the
    // reader's defaults. In cmyk.tif an sRGB profile still gives 65535, because the mode is not
    // RGB.
    struct Case {
        const char* name;
        int samples, photometric;
        const Bytes* profile;
        int mode, space;
    } cases[] = {
        {"rgb.tif", 3, 2, &srgb, 3, 1},
        {"rgb-plain.tif", 3, 2, nullptr, 3, 65535},
        {"cmyk.tif", 4, 5, &srgb, 4, 65535},
        {"lab.tif", 3, 8, &lab, 9, 65535},
        {"gray.tif", 1, 1, nullptr, 1, 65535},
        {"no-photometric.tif", 1, -1, nullptr, 0, 65535},
        {"no-samples.tif", 0, 1, nullptr, 1, 65535},
        {"logl.tif", 1, 32844, nullptr, kNoColorMode, 65535},
    };
    for (const Case& c : cases) {
        auto tags = tiffTags(6, 4, c.samples, c.photometric);
        // Tag 34675 holds the ICC profile, written as UNDEFINED bytes. It has to be in the map
        // before tiffBytes, which lays out the directory from the tags it is given.
        if (c.profile) tags[34675] = tiffBytesTag(7, *c.profile);
        const std::string path = file(c.name);
        ASSERT_TRUE(writeBytes(path, tiffBytes(tags, tiffStripBytes(6, 4, c.samples))));
        const DataMap data = extract(path, "TIFF");
        EXPECT_EQ(data.value("exif:PixelXDimension"), QVariant(6)) << c.name;
        EXPECT_EQ(data.value("tiff:SamplesPerPixel"), QVariant(c.samples ? c.samples : 1)) << c.name;
        EXPECT_EQ(data.value("photoshop:ColorMode", kNoColorMode).toInt(), c.mode) << c.name;
        EXPECT_EQ(data.value("exif:ColorSpace"), QVariant(c.space)) << c.name;
        expectExiftoolAgrees(path, data);
    }
}

TEST_F(ImageDataTest, TIFFRecordsPagesCellsBlocksAndInks) {
    auto tags = tiffTags(6, 4, 4, 5);
    // PageNumber holds the page and then the total, so the count expected below is 7, not 2.
    tags[297] = tiffShort({2, 7});
    // The cell width 0xFFFF is expected back as -1, its value as a signed 16-bit number.
    tags[264] = tiffShort({0xFFFF});
    tags[265] = tiffShort({3});
    tags[332] = tiffShort({1});
    // The ink names form one ASCII value with a NUL after each name; the reader must split it into
    // four strings.
    tags[333] = tiffBytesTag(2, Bytes{'C', 'y', 'a', 'n', 0,   'M', 'a', 'g', 'e', 'n', 't', 'a', 0,
                                      'Y', 'e', 'l', 'l', 'o', 'w', 0,   'B', 'l', 'a', 'c', 'k', 0});
    tags[334] = tiffShort({4});
    ASSERT_TRUE(writeBytes(file("inks.tif"), tiffBytes(tags, tiffStripBytes(6, 4, 4))));
    TIFFDataPlugin plugin;
    DataMap data;
    ASSERT_TRUE(plugin.open(Q(file("inks.tif")), data, true));
    TIFFDataPlugin::Record r = plugin.lastRecord();
    EXPECT_EQ(r.pageCount, 7);
    EXPECT_EQ(r.cellWidth, -1);
    EXPECT_EQ(r.cellLength, 3);
    EXPECT_EQ(r.blockWidth, 6);
    EXPECT_EQ(r.blockHeight, 4);
    EXPECT_EQ(r.inkNames, QStringList({"Cyan", "Magenta", "Yellow", "Black"}));

    ASSERT_TRUE(writeBytes(file("plain.tif"), tiffBytes(tiffTags(6, 4, 1, 1), tiffStripBytes(6, 4, 1))));
    data.clear();
    // With false as the last argument the map stays empty while the record is still filled. Using
    // the same reader again also shows that the 7 pages, the inks and the cell width of the first
    // file are gone.
    ASSERT_TRUE(plugin.open(Q(file("plain.tif")), data, false));
    EXPECT_TRUE(data.isEmpty());
    r = plugin.lastRecord();
    EXPECT_EQ(r.pageCount, 1);
    EXPECT_TRUE(r.inkNames.isEmpty());
    EXPECT_EQ(r.cellWidth, 0);
}

TEST_F(ImageDataTest, HintsOrderAndFailures) {
    ASSERT_TRUE(writeJPEG(file("a.jpg"), 4, 4, 3));
    // A wrong hint, or one in other letter case, still finds the JPEG.
    for (const char* hint : {"", "TIFF", "PNG", "tiff", "jpeg"})
        EXPECT_EQ(extract(file("a.jpg"), hint).value("exif:PixelXDimension"), QVariant(4)) << hint;

    // The old key shows that a failing extractImageData empties the map. The readers' own open,
    // tested further down, leaves the map as it was when it returns false.
    DataMap data{{"keep", 1}};
    EXPECT_FALSE(extractImageData(data, Q(file("missing.jpg")), QString()));
    EXPECT_TRUE(data.isEmpty());
    JPEGDataPlugin jpeg;
    PNGDataPlugin png;
    TIFFDataPlugin tiff;
    // A file that cannot be opened is reported in two ways: the JPEG and PNG readers throw, the
    // TIFF reader returns false. extractImageData has to turn both into false.
    EXPECT_THROW(jpeg.open(Q(file("missing")), data, true), JPEGDataPlugin::JPEGDataPluginException);
    EXPECT_THROW(png.open(Q(file("missing")), data, true), IImageDataPlugin::ImageDataPluginException);
    EXPECT_FALSE(tiff.open(Q(file("missing")), data, true));
    // The TIFF reader tried first answers false; the JPEG reader then throws.
    EXPECT_FALSE(extractImageData(data, Q(file("missing")), "TIFF"));

    // Short and foreign files: false, nothing written, no exception.
    filetest::WriteFile(file("short"), std::string("\x89PNG\r\n", 6));
    data = {{"keep", 1}};
    EXPECT_FALSE(png.open(Q(file("short")), data, true));
    EXPECT_FALSE(jpeg.open(Q(file("short")), data, true));
    EXPECT_FALSE(tiff.open(Q(file("short")), data, true));
    EXPECT_EQ(data, DataMap({{"keep", 1}}));
}

TEST_F(ImageDataTest, TruncatedFilesFailWithoutData) {
    // Chunks of 50 bytes split the 240-byte profile into five APP2 segments. The first takes bytes
    // 20 to 87, so the cuts below 120 fall in the file header, in the first segment and in the
    // second.
    ASSERT_TRUE(writeJPEG(file("a.jpg"), 4, 4, 3, iccProfile("sRGB"), 50));
    ASSERT_TRUE(writePNG(file("a.png"), 4, 4, PNG_COLOR_TYPE_RGB, 8, iccProfile("sRGB")));
    ASSERT_TRUE(writeBytes(file("a.tif"), tiffBytes(tiffTags(4, 4, 3, 2), 48)));
    for (const char* name : {"a.jpg", "a.png", "a.tif"}) {
        const std::string whole = filetest::ReadFile(file(name));
        // Cut within the header: nothing is read, and nothing crashes.
        for (size_t n = 0; n < 120; n += 3) {
            filetest::WriteFile(file("cut"), whole.substr(0, n));
            // No hint is given and the name has no extension, so only the content can tell the
            // format. The check below accepts an empty map or one with the width, but not a partly
            // filled one.
            const DataMap data = extract(file("cut"));
            EXPECT_TRUE(data.isEmpty() || data.contains("exif:PixelXDimension")) << name << " " << n;
        }
    }
    // A JPEG cut before its first scan has no image.
    const std::string jpeg = filetest::ReadFile(file("a.jpg"));
    // FF C0 starts the baseline frame header, which carries the size. The cut keeps the profile
    // segments before it, and those alone must not produce any keys.
    filetest::WriteFile(file("cut.jpg"), jpeg.substr(0, jpeg.find("\xFF\xC0")));
    EXPECT_TRUE(extract(file("cut.jpg")).isEmpty());
    // A PNG cut inside its header chunks throws the PNG reader's exception.
    const std::string png = filetest::ReadFile(file("a.png"));
    // The signature and IHDR take 8 + 25 = 33 bytes, so 40 ends seven bytes into the next chunk.
    // Unlike the six-byte file in the test above, which returns false, this one is a recognised
    // PNG that breaks off.
    filetest::WriteFile(file("cut.png"), png.substr(0, 40));
    PNGDataPlugin reader;
    DataMap data;
    EXPECT_THROW(reader.open(Q(file("cut.png")), data, true), PNGDataPlugin::PNGDataPluginException);
}

TEST(FillImageDataTest, ColorSpaceIsSRGBOnlyForRGBWithAnSRGBProfile) {
    // The name "my srgb v4" shows that sRGB is found anywhere in the description and in either
    // letter case. The last three cases show that the name does not count outside mode 3.
    const struct {
        int mode;
        const char* profile;
        int space;
    } cases[] = {
        {3, "sRGB IEC61966-2.1", 1}, {3, "my srgb v4", 1}, {3, "", 65535},     {3, "Adobe RGB (1998)", 65535},
        {4, "sRGB", 65535},          {1, "sRGB", 65535},   {9, "sRGB", 65535}, {kNoColorMode, "sRGB", 65535}};
    for (const auto& c : cases) {
        DataMap data{{"other", 7}, {"photoshop:ColorMode", 99}};
        fillImageData(data, 1, 2, 3, c.mode, c.profile);
        EXPECT_EQ(data.value("exif:ColorSpace"), QVariant(c.space)) << c.mode << " " << c.profile;
        EXPECT_EQ(data.value("other"), QVariant(7));
        // The mode key is replaced, or left as it was for no mode.
        EXPECT_EQ(data.value("photoshop:ColorMode").toInt(), c.mode == kNoColorMode ? 99 : c.mode);
        EXPECT_EQ(data.contains("photoshop:ICCProfile"), *c.profile != 0);
    }
}

TEST(ImageDataNamespaceTest, KnownPrefixesOnly) {
    EXPECT_EQ(imageDataNamespace("exif:ColorSpace"), "http://ns.adobe.com/exif/1.0/");
    EXPECT_EQ(imageDataNamespace("exifEX:Gamma"), "http://cipa.jp/exif/1.0/");
    EXPECT_EQ(imageDataNamespace("photoshop:ICCProfile"), "http://ns.adobe.com/photoshop/1.0/");
    // A bare prefix without a colon is accepted as well.
    EXPECT_EQ(imageDataNamespace("tiff"), "http://ns.adobe.com/tiff/1.0/");
    for (const char* key : {"Exif:ColorSpace", "xmp:CreateDate", "", ":x"})
        EXPECT_TRUE(imageDataNamespace(key).isEmpty()) << key;
    // ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(imageDataPlugins().size(), 3);
    EXPECT_EQ(imageDataPlugins()[0]->typeHint(), "JPEG");
    EXPECT_EQ(imageDataPlugins()[1]->typeHint(), "PNG");
    EXPECT_EQ(imageDataPlugins()[2]->typeHint(), "TIFF");
}

TEST_F(ImageDataTest, ConcurrentReadsOfTheSharedReaders) {
    // The widths 4, 5 and 6 follow the order of the names array, so each width tells which file
    // was read.
    ASSERT_TRUE(writeJPEG(file("a.jpg"), 4, 3, 3, iccProfile("sRGB")));
    ASSERT_TRUE(writePNG(file("a.png"), 5, 3, PNG_COLOR_TYPE_RGB, 8));
    ASSERT_TRUE(writeBytes(file("a.tif"), tiffBytes(tiffTags(6, 3, 1, 1), 18)));
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            const char* names[] = {"a.jpg", "a.png", "a.tif"};
            for (int i = 0; i < 30; ++i) {
                // The threads start at different files and so mix the formats at any moment. For t
                // = 1 and i = 4 the index is 5 % 3 = 2: a.tif, with width 4 + 2 = 6. A failed read
                // gives width 0 and counts as wrong.
                const DataMap data = extract(file(names[(t + i) % 3]));
                if (data.value("exif:PixelXDimension").toInt() != 4 + (t + i) % 3) ++wrong;
            }
        });
    // The threads hold references to locals of this test, so they must end before it does; the
    // count is final only after the joins.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
