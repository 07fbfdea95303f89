/*
 * Checks images written to PDF files against outside tools: pdfimages and Pillow for samples,
 * pdftoppm for rendering, qpdf for the objects in the file. Four of the tests build images from
 * sample bytes, place them on a page, save the document and compare what a tool reports with what
 * went in; the inverted-decode test stays in memory. Placed images reach the page's streams
 * through UpdateContent and the generator the fixture installs, so that call has to come before a
 * save. Tests that read a file back let go of the page first, then of the document.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GStreamUtils.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentElements.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "pdf/processing/GOContentGenerator.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOImage.h"
#include "pdf/resources/GOImageFilterSink.h"
#include "pdf/resources/GOImageFilterSource.h"
#include "pdf/resources/GOImageResource.h"
#include "support/ContentModelSupport.h"
#include "support/PdfDocumentTestSupport.h"

namespace {

using contenttest::Name;

std::string ReadAll(GInStream& in) {
    GBuffer all;
    GStreamUtils::ReadAll(in, all);
    return std::string(all.GetData(), size_t(all.GetLength()));
}

// Two lower-case digits per byte, high half first, so 0xb0 0x41 gives "b041", the form Python's
// hex() prints. The loop takes unsigned char so that a byte above 0x7f cannot give a negative
// index into digits.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Prints, for each file named, Pillow's mode, size and samples in hex.
const char* const kDumpScript = R"(import sys
from PIL import Image
for f in sys.argv[1:]:
    im = Image.open(f)
    im.load()
    data = im.tobytes("raw", "CMYK;I") if im.mode == "CMYK" and f.endswith(".jpg") else im.tobytes()
    print(im.mode, im.size[0], im.size[1], data.hex())
)";

void Generate(GOContent& content, GOResourceManager& resources, GArray<GBuffer>& streams) {
    GOContentGenerator generator(&resources);
    content.Accept(&generator);
    generator.TakeStreams(streams);
}

// Swaps the page content generator for the length of a test and holds the page under test. Place
// makes that page when needed, Save needs one that has been made or loaded, and List and Extract
// take the path Save returned.
class GOImageOracleTest : public PdfDocumentTest {
protected:
    GOImageOracleTest() : PdfDocumentTest("vandrel-imageoracle") {}
    void SetUp() override {
        PdfDocumentTest::SetUp();
        // The generator is static state of GOPage, so the earlier one is kept here and put back in
        // TearDown. Without that, later tests in the same process would still run with Generate.
        previous = GOPage::GetContentGenerator();
        GOPage::SetContentGenerator(Generate);
    }
    void TearDown() override {
        page.Reset();
        GOPage::SetContentGenerator(previous);
        PdfDocumentTest::TearDown();
    }
    GOPage::ContentGenerator previous = nullptr;

    // A python3 with Pillow, or empty.
    std::string Python() {
        // A candidate counts when it can import PIL, so a python3 on the PATH without Pillow is
        // passed over for the system one. The answer is not kept: Oracles and Extract both run
        // this search again.
        std::string out;
        for (const char* python : {"python3", "/usr/bin/python3"})
            if (tooltest::RunTool(std::string(python) + " -c 'import PIL' 2>/dev/null", out)) return python;
        return "";
    }
    bool Oracles() {
        return tooltest::RequireTool("pdfimages") && tooltest::RequireTool("qpdf") && !Python().empty();
    }

    // Made on first use and inserted at index 0. After page.Reset() another call would insert a
    // further page, so tests that reload a file assign page themselves or use a local reference.
    GOPage& Page() {
        if (!page) {
            document->InsertNewPage(0, GRect(0, 0, 600, 100));
            page = document->GetPage(0);
        }
        return *page;
    }
    // Places image in a 10 x 10 square at x on the page.
    GOImage& Place(std::unique_ptr<GOImage> image, double x) {
        GOImage& placed = *image;
        // An image fills the unit square, so the matrix scales it to 10 x 10 and shifts it right:
        // with x = 12 it covers 12 to 22 across.
        placed.SetMatrix(GMatrix{10, 0, 0, 10, x, 0});
        Page().GetContent()->Append(std::move(image));
        return placed;
    }
    // Uses page directly, not Page(), so a page must already exist. UpdateContent comes first
    // because it turns the placed objects into the content streams that are saved.
    std::string Save(const char* name) {
        page->UpdateContent();
        const std::string path = folder.Native(name);
        Doc().Save(GADocSaveParams(0, filetest::P(path), 0, 0));
        return path;
    }
    // pdfimages -list rows without their header: "color comp bpc enc width height".
    std::vector<std::string> List(const std::string& path) {
        std::istringstream lines(tooltest::RunCommand("pdfimages -list '" + path + "' 2>&1"));
        std::vector<std::string> rows;
        std::string line;
        int skip = 2;
        while (std::getline(lines, line)) {
            if (skip-- > 0) continue;
            std::istringstream f(line);
            std::string pageNo, num, type, width, height, color, comp, bpc, enc;
            // Reading with >> splits on runs of blanks, so column widths do not matter. A row that
            // begins 1 0 image 8 2 gray 1 1 image becomes "gray 1 1 image 8x2"; later columns are
            // left unread.
            f >> pageNo >> num >> type >> width >> height >> color >> comp >> bpc >> enc;
            rows.push_back(color + " " + comp + " " + bpc + " " + enc + " " + width + "x" + height);
        }
        return rows;
    }
    // What pdfimages -all writes, as Pillow reads it: "mode w h hex" each.
    std::vector<std::string> Extract(const std::string& path) {
        const std::string out = folder.Native("out");
        filetest::MakeFolder(out);
        tooltest::RunCommand("pdfimages -all '" + path + "' '" + out + "/img'");
        filetest::WriteFile(folder.Native("dump.py"), kDumpScript);
        // Runs inside the output folder so that the glob gives bare names. Sorting puts img-000
        // before img-001, which keeps the rows in the order in which pdfimages met the images.
        std::istringstream lines(tooltest::RunCommand("cd '" + out + "' && " + Python() + " '" +
                                                      folder.Native("dump.py") + "' $(ls img-* | sort)"));
        // Removed so that a later call does not pick up these pictures. The script's output is
        // already held in lines.
        tooltest::RunCommand("rm -rf '" + out + "'");
        std::vector<std::string> rows;
        std::string line;
        while (std::getline(lines, line)) rows.push_back(line);
        return rows;
    }
    GRef<GOColorSpaceResource> Space(const char* family) {
        return Factory().GetColorSpace(Name(Doc(), family));
    }

    GRef<GOPage> page;
};

// Images we write and read back agree with pdfimages: space, depth,
// filter, size and samples.
TEST_F(GOImageOracleTest, WrittenImagesMatchPdfimages) {
    if (!Oracles()) TOOLTEST_ORACLE_UNAVAILABLE("pdfimages, qpdf or python3-pil missing");
    // A palette of three entries: the highest index is 2 and the nine bytes are red, green and
    // blue. Their length is passed because they contain zeros.
    GAArray indexed(Doc(), kGAIndirect);
    indexed.Append(Name(Doc(), "Indexed"));
    indexed.Append(Name(Doc(), "DeviceRGB"));
    indexed.Append(GANumber(Doc(), kGADirect, 2));
    indexed.Append(GAString(Doc(), GBuffer("\xff\x00\x00\x00\xff\x00\x00\x00\xff", 9), kGADirect));
    GRef<GOColorSpaceResource> palette = Factory().GetColorSpace(indexed);
    struct Case {
        GRef<GOColorSpaceResource> space;
        int32_t width, height, bits;
        std::string samples;
        std::string list;
        // What Pillow reads from pdfimages' file.
        std::string pillow;
    };
    // Rows of samples are padded to whole bytes. For 3 x 2 at 4 bits, 1f 80 holds the samples 1,
    // f, 8 and a padding digit; scaled by 17 they are 11 ff 88, as Pillow shows them. With the
    // palette, the indices 2 0 1 come out as blue, red and green. The strings get explicit lengths
    // because a zero byte would otherwise cut them short.
    std::vector<Case> cases = {
        {Space("DeviceGray"), 8, 2, 1, std::string("\xb0\x41", 2), "gray 1 1 image 8x2", "1 8 2 b041"},
        {Space("DeviceGray"), 3, 2, 4, std::string("\x1f\x80\xa5\x00", 4), "gray 1 4 image 3x2",
         "L 3 2 11ff88aa5500"},
        {Space("DeviceGray"), 2, 2, 8, std::string("\x00\x40\x80\xff", 4), "gray 1 8 image 2x2",
         "L 2 2 004080ff"},
        // pdfimages keeps the high byte of 16-bit samples.
        {Space("DeviceGray"), 2, 1, 16, std::string("\x80\x01\xff\xfe", 4), "gray 1 16 image 2x1",
         "L 2 1 80ff"},
        {Space("DeviceRGB"), 2, 1, 8, std::string("\x0a\x14\x1e\x28\x32\x3c", 6), "rgb 3 8 image 2x1",
         "RGB 2 1 0a141e28323c"},
        {Space("DeviceCMYK"), 1, 2, 8, std::string("\x01\x02\x03\x04\xf0\xe0\xd0\xc0", 8),
         "cmyk 4 8 image 1x2", "CMYK 1 2 01020304f0e0d0c0"},
        {palette, 3, 1, 8, std::string("\x02\x00\x01", 3), "index 1 8 image 3x1",
         "RGB 3 1 0000ffff000000ff00"},
        {Space("DeviceRGB"), 1, 2, 16, std::string("\x12\x34\x56\x78\x9a\xbc\xde\xf0\x01\x02\x03\x04", 12),
         "rgb 3 16 image 1x2", "RGB 1 2 12569ade0103"},
        {palette, 3, 1, 4, std::string("\x21\x00", 2), "index 1 4 image 3x1", "RGB 3 1 0000ff00ff00ff0000"},
    };
    std::vector<GOImage*> placed;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const GBuffer bytes(c.samples.data(), static_cast<int>(c.samples.size()));
        GMemoryInStream data(bytes);
        GArray<GAFilter> flate;
        flate.Append(GAFilters::MakeFlate(1, 1, 1, 8));
        // Squares of 10 units start 12 apart, so no image covers another; the ninth starts at 96,
        // well inside the page.
        placed.push_back(&Place(std::make_unique<GOImage>(document.get(), c.width, c.height, c.bits, data,
                                                          c.space.Get(), flate, true),
                                12.0 * static_cast<double>(i)));
        EXPECT_EQ(Hex(ReadAll(*placed.back()->GetDataStream(true))), Hex(c.samples)) << i;
    }
    // One file serves both tools. Results are matched to cases by position, so the order of
    // placing has to be the order in which pdfimages lists the images.
    const std::string path = Save("written.pdf");
    const std::vector<std::string> rows = List(path);
    const std::vector<std::string> pixels = Extract(path);
    ASSERT_EQ(rows.size(), cases.size()) << tooltest::RunCommand("pdfimages -list '" + path + "'");
    ASSERT_EQ(pixels.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rows[i], cases[i].list) << i;
        EXPECT_EQ(pixels[i], cases[i].pillow) << i;
    }
    // No private key reaches the file.
    EXPECT_EQ(tooltest::RunCommand("qpdf --json '" + path + "' | grep -c VQTR"), "0");

    // Read back from the saved file: the same samples.
    page.Reset();
    // Closed before the file is opened again, so the samples below come from the file and not from
    // objects still in memory.
    document.reset();
    GODocument saved(filetest::P(path));
    GRef<GOPage> back = saved.GetPage(0);
    GOContent* content = back->GetContent();
    size_t images = 0;
    for (int32_t i = 0; i < content->GetCount(); ++i) {
        auto* image = dynamic_cast<GOImage*>(content->GetObject(i));
        if (image == nullptr) continue;
        ASSERT_LT(images, cases.size());
        EXPECT_EQ(Hex(ReadAll(*image->GetDataStream(true))), Hex(cases[images].samples)) << images;
        int32_t w = 0, h = 0;
        image->GetSize(w, h);
        EXPECT_EQ(w, cases[images].width);
        EXPECT_EQ(image->GetBitsPerComponent(), cases[images].bits);
        ++images;
    }
    EXPECT_EQ(images, cases.size());
    back.Reset();
}

// DCT images: written through a DCT filter, decoded by us and by pdfimages'
// file within a tolerance.
TEST_F(GOImageOracleTest, DCTImagesDecodeAlikeWithinATolerance) {
    if (!Oracles()) TOOLTEST_ORACLE_UNAVAILABLE("pdfimages, qpdf or python3-pil missing");
    const int32_t w = 32, h = 16;
    // A smooth gradient: red climbs by 8 per column to 248, green by 16 per row to 240, and blue
    // stays at 128. Smooth data keeps the JPEG loss small, which the limits at the end rely on.
    std::string samples;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            samples += static_cast<char>(x * 8);
            samples += static_cast<char>(y * 16);
            samples += static_cast<char>(128);
        }
    const GBuffer bytes(samples.data(), static_cast<int>(samples.size()));
    GMemoryInStream data(bytes);
    GArray<GAFilter> dct;
    dct.Append(GAFilters::MakeDCT(-1, 1, 1, 3, 95));
    GOImage& image = Place(
        std::make_unique<GOImage>(document.get(), w, h, 8, data, Space("DeviceRGB").Get(), dct, true), 0);
    const std::string ours = ReadAll(*image.GetDataStream(true));
    ASSERT_EQ(ours.size(), samples.size());
    const std::string path = Save("dct.pdf");
    const std::vector<std::string> rows = List(path);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], "rgb 3 8 jpeg 32x16");
    const std::vector<std::string> pixels = Extract(path);
    ASSERT_EQ(pixels.size(), 1u);
    const std::string prefix = "RGB 32 16 ";
    ASSERT_EQ(pixels[0].compare(0, prefix.size(), prefix), 0) << pixels[0];
    const std::string theirs = pixels[0].substr(prefix.size());
    ASSERT_EQ(theirs.size(), ours.size() * 2);
    int worst = 0;
    int worstSource = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        // Sample i is the pair of digits at 2i, so f8 reads as 248. The casts below are needed
        // because a plain char above 127 may be negative and would give a false gap.
        const int t = std::stoi(theirs.substr(2 * i, 2), nullptr, 16);
        worst = std::max(worst, std::abs(t - static_cast<unsigned char>(ours[i])));
        worstSource = std::max(worstSource, std::abs(t - static_cast<unsigned char>(samples[i])));
    }
    // Two JPEG decoders may round differently, hence the allowance of 2 between them. The limit
    // against the source is wider because it also takes in the loss from coding.
    EXPECT_LE(worst, 2);
    EXPECT_LE(worstSource, 12);
}

// Decode [1 0 1 0 1 0] inverts 8-bit RGB samples exactly through a source
// and a sink.
TEST_F(GOImageOracleTest, InvertedDecodeGivesTheComplement) {
    std::string samples;
    // 768 bytes fill 16 x 16 RGB pixels. Steps of 7 wrapping at 256 give each channel all 256
    // values once, so the inversion is tested over the full range.
    for (int i = 0; i < 3 * 256; ++i) samples += static_cast<char>(i * 7 % 256);
    const GBuffer bytes(samples.data(), static_cast<int>(samples.size()));
    GMemoryInStream data(bytes);
    GOImage image(document.get(), 16, 16, 8, data, Space("DeviceRGB").Get(), GArray<GAFilter>(), true);
    GArray<double> decode;
    // One pair per channel. Decoding from 1 to 0 sends sample 0 to 1.0 and sample 255 to 0.0, so a
    // 7 comes out as 248.
    for (int i = 0; i < 3; ++i) {
        decode.Append(1.0);
        decode.Append(0.0);
    }
    image.SetDecode(decode);
    GOImageFilterSink sink(std::make_unique<GOImageFilterSource>(image, true));
    const std::string out = ReadAll(sink);
    ASSERT_EQ(out.size(), samples.size());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(static_cast<unsigned char>(out[i]), 255 - static_cast<unsigned char>(samples[i])) << i;
}

// A colour-key mask leaves holes: the red under the image shows through
// where the samples fall in the key's range.
TEST_F(GOImageOracleTest, ColorKeyMasksRenderAsHoles) {
    if (!tooltest::RequireTool("pdftoppm")) TOOLTEST_ORACLE_UNAVAILABLE("pdftoppm missing");
    // Two pixels: 0x10 (in the key 0..0x20, a hole) and 0x80 (painted).
    const GBuffer bytes("\x10\x80", 2);
    GMemoryInStream data(bytes);
    auto made = std::make_unique<GOImage>(document.get(), 2, 1, 8, data, Space("DeviceGray").Get(),
                                          GArray<GAFilter>(), true);
    GArray<int32_t> key;
    key.Append(0);
    key.Append(0x20);
    made->SetColorKeyMask(key);
    Page();
    GOImage& image = Place(std::move(made), 0);
    image.SetMatrix(GMatrix{600, 0, 0, 100, 0, 0});
    // The red under the image.
    const std::string red = "1 0 0 rg 0 0 600 100 re f\n";
    page->UpdateContent(false);
    GArray<GAStream> streams;
    page->GetContentStreams(streams);
    ASSERT_EQ(streams.GetCount(), 1);
    GBuffer existing;
    streams[0].GetData(existing);
    GArray<GBuffer> parts;
    // Later operators paint over earlier ones, so the red has to come first. Its text ends in a
    // newline, which keeps it apart from the first operator of the next part.
    parts.Append(GBuffer(red.c_str()));
    parts.Append(existing);
    page->WriteContentStreams(parts, false);
    const std::string path = folder.Native("key.pdf");
    page.Reset();
    Doc().Save(GADocSaveParams(0, filetest::P(path), 0, 0));
    const std::string ppm = folder.Native("key");
    // With 72 units to the inch, 7.2 dots per inch make a unit a tenth of a pixel, so the page
    // becomes 60 x 10 pixels. pdftoppm adds -1.ppm to the name it is given.
    tooltest::RunCommand("pdftoppm -r 7.2 '" + path + "' '" + ppm + "'");
    const std::string image1 = filetest::ReadFile(ppm + "-1.ppm");
    // 60 x 10 pixels: the left half red, the right half grey 0x80.
    ASSERT_GT(image1.size(), 60u * 10 * 3) << image1.size();
    // The length of a PPM header varies, so the 1800 sample bytes are taken from the end. Pixel
    // (10, 5) then starts at (5 * 60 + 10) * 3 = 930.
    const std::string pixels = image1.substr(image1.size() - 60 * 10 * 3);
    const auto at = [&](int x, int y) { return Hex(pixels.substr(size_t((y * 60 + x) * 3), 3)); };
    // Both probes lie well away from x = 30, where the two halves meet and a renderer might blend
    // them.
    EXPECT_EQ(at(10, 5), "ff0000");
    EXPECT_EQ(at(50, 5), "808080");
}

// Two placements of one image in a saved file: parsed back as images over
// one resource; an edit of one gives it an image of its own, and the other
// keeps the stream it had.
TEST_F(GOImageOracleTest, AnEditOfOnePlacementLeavesTheOther) {
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3"))
        TOOLTEST_ORACLE_UNAVAILABLE("qpdf or python3 missing");
    const GBuffer bytes("\x01\x02\x03\x04", 4);
    GMemoryInStream data(bytes);
    GOImage& first = Place(std::make_unique<GOImage>(document.get(), 2, 2, 8, data, Space("DeviceGray").Get(),
                                                     GArray<GAFilter>(), true),
                           0);
    Place(std::make_unique<GOImage>(first.GetResource()), 20);
    const std::string shared = Save("shared.pdf");
    page.Reset();
    document.reset();

    document = std::make_unique<GODocument>(filetest::P(shared));
    page = document->GetPage(0);
    GOContent* content = page->GetContent();
    std::vector<GOImage*> images;
    for (int32_t i = 0; i < content->GetCount(); ++i)
        if (auto* image = dynamic_cast<GOImage*>(content->GetObject(i))) images.push_back(image);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_TRUE(images[0]->GetKindSet().Contains(GOObjectKind::kImageInterface));
    ASSERT_EQ(images[0]->GetResource(), images[1]->GetResource());
    const int32_t original = images[1]->GetResource()->GetObject().GetObjectNumber();
    // Called on the placement, not on the resource. The image must move to a copy before the entry
    // is written, or the other placement would change with it.
    images[0]->SetInterpolate(true);
    EXPECT_NE(images[0]->GetResource(), images[1]->GetResource());
    EXPECT_EQ(images[1]->GetResource()->GetObject().GetObjectNumber(), original);
    const std::string edited = Save("edited.pdf");

    // In qpdf's JSON the second element of the qpdf array maps keys such as obj:5 0 R to objects.
    // The script follows references from the trailer to the first page and prints its XObjects
    // with their Interpolate entry, False when there is none.
    filetest::WriteFile(
        folder.Native("xobjects.py"),
        "import json, sys\n"
        "objs = json.load(sys.stdin)['qpdf'][1]\n"
        "get = lambda v: objs['obj:' + v]['value'] if isinstance(v, str) and v.endswith(' R') else v\n"
        "page = get(get(get(objs['trailer']['value']['/Root'])['/Pages'])['/Kids'][0])\n"
        "xo = get(get(page['/Resources'])['/XObject'])\n"
        "for name in sorted(xo):\n"
        "    d = objs['obj:' + xo[name]]['stream']['dict']\n"
        "    print(xo[name], d.get('/Interpolate', False))\n");
    const std::string listing =
        tooltest::RunCommand("qpdf --json --json-key=qpdf '" + edited + "' | python3 '" +
                             folder.Native("xobjects.py") + "' 2>&1 | sort -u");
    // Two images, one interpolated.
    EXPECT_NE(listing.find("True"), std::string::npos) << listing;
    // Both words must appear: an edit that reached the shared stream would leave no False, and an
    // edit that was lost would leave no True.
    EXPECT_NE(listing.find("False"), std::string::npos) << listing;
    for (const std::string& path : {shared, edited})
        EXPECT_EQ(tooltest::RunCommand("qpdf --json '" + path + "' | grep -c VQTR"), "0") << path;
}

}  // namespace
