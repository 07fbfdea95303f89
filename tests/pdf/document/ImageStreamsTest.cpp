// A document holding one image of each image filter (DCT, CCITT fax, JBIG2
// with global segments, JPX): every image stream decodes through the
// document's filter chains to what qpdf or poppler's pdfimages gives.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../filters/ImageFilterTestSupport.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAStream.h"
#include "support/PdfDocTestSupport.h"

namespace {

using imagetest::ReadFile;
using imagetest::WriteFile;

class ImageStreamsTest : public PdfDocTest {
protected:
    ImageStreamsTest() : PdfDocTest("images") {}
};

std::string U32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string Segment(uint32_t number, int type, const std::string& data, int page) {
    return U32(number) + static_cast<char>(type) + '\0' + static_cast<char>(page) +
           U32(uint32_t(data.size())) + data;
}

std::string ReadAll(std::unique_ptr<GInStream> in) {
    std::string all;
    GBuffer chunk;
    while (in->Read(chunk, 5000) > 0) all.append(chunk.GetData(), size_t(chunk.GetLength()));
    return all;
}

// Every image poppler extracts, in drawing order.
std::vector<imagetest::Pnm> PdfImages(const std::string& pdf) {
    filtertest::ScratchDir dir;
    std::string log;
    std::vector<imagetest::Pnm> images;
    if (!tooltest::RunTool("cd " + dir.File("") + " && pdfimages '" + pdf + "' img 2>&1", log)) return images;
    for (int i = 0;; ++i) {
        char stem[32];
        std::snprintf(stem, sizeof stem, "img-%03d", i);
        std::string file;
        for (const char* ext : {".pbm", ".pgm", ".ppm"}) {
            file = ReadFile(dir.File(std::string(stem) + ext));
            if (!file.empty()) break;
        }
        if (file.empty()) break;
        images.emplace_back();
        imagetest::ParsePnm(file, images.back());
    }
    return images;
}

TEST_F(ImageStreamsTest, EveryImageFilterDecodesAsTheToolsDo) {
    for (const char* tool : {"qpdf", "pdfimages", "cjpeg", "ppm2tiff", "tiffcp", "opj_compress"})
        if (!tooltest::RequireTool(tool)) GTEST_SKIP() << tool;
    filtertest::ScratchDir dir;
    const int w = 48, h = 32;
    // Grey samples, and a bilevel page (1 for black).
    std::string grey, bits((w / 8) * h, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            grey += static_cast<char>(20 + x * 3 + y * 2);
            if ((x / 4 + y / 3) % 3 == 0)
                bits[size_t(y) * (w / 8) + x / 8] |= static_cast<char>(0x80 >> (x & 7));
        }
    WriteFile(dir.File("g.pgm"), imagetest::PnmFile(w, h, 1, grey));
    WriteFile(dir.File("b.pbm"), imagetest::PbmFile(w, h, bits));
    std::string log;
    ASSERT_TRUE(tooltest::RunTool("cjpeg -quality 90 " + dir.File("g.pgm") + " > " + dir.File("g.jpg") +
                                      " && ppm2tiff " + dir.File("b.pbm") + " " + dir.File("b.tif") +
                                      " && tiffcp -r " + std::to_string(h) + " -c g4 " + dir.File("b.tif") +
                                      " " + dir.File("g4.tif") + " && opj_compress -i " + dir.File("g.pgm") +
                                      " -o " + dir.File("g.jp2") + " 2>&1",
                                  log))
        << log;
    const std::string jpeg = ReadFile(dir.File("g.jpg"));
    const std::string g4 = imagetest::TiffStrip(ReadFile(dir.File("g4.tif")));
    const std::string jp2 = ReadFile(dir.File("g.jp2"));
    ASSERT_FALSE(jpeg.empty() || g4.empty() || jp2.empty());
    // JBIG2: a comment in the globals; the page information and the region
    // (MMR data) in the page stream.
    const std::string globals = Segment(1, 62, U32(0x20000000) + std::string("k\0v\0\0", 5), 0);
    const std::string jbig2 =
        Segment(2, 48, U32(w) + U32(h) + U32(0) + U32(0) + '\0' + std::string(2, '\0'), 1) +
        Segment(3, 38, U32(w) + U32(h) + U32(0) + U32(0) + '\0' + '\1' + g4, 1);

    const std::string common = "/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " +
                               std::to_string(h) + " /ColorSpace /DeviceGray ";
    struct Image {
        std::string entries, data;
    };
    const std::vector<Image> images = {
        {common + "/BitsPerComponent 8 /Filter /DCTDecode", jpeg},
        {common + "/BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns " +
             std::to_string(w) + " /Rows " + std::to_string(h) + " >>",
         g4},
        {common + "/BitsPerComponent 1 /Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 9 0 R >>", jbig2},
        {"/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
             " /Filter /JPXDecode",
         jp2},
    };
    std::string content, xobjects, objects;
    for (size_t i = 0; i < images.size(); ++i) {
        const int number = 5 + int(i);
        content += "q 10 0 0 10 " + std::to_string(10 * i) + " 0 cm /Im" + std::to_string(i) + " Do Q\n";
        xobjects += "/Im" + std::to_string(i) + " " + std::to_string(number) + " 0 R ";
        objects += std::to_string(number) + " 0 obj\n<< /Length " + std::to_string(images[i].data.size()) +
                   " " + images[i].entries + " >>\nstream\n" + images[i].data + "\nendstream\nendobj\n";
    }
    objects += "9 0 obj\n<< /Length " + std::to_string(globals.size()) + " >>\nstream\n" + globals +
               "\nendstream\nendobj\n";
    const std::string raw =
        "%PDF-1.5\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type "
        "/Pages /Kids [3 0 R] /Count 1 >>\nendobj\n3 0 obj\n<< /Type /Page /Parent 2 0 R "
        "/MediaBox [0 0 50 20] /Resources << /XObject << " +
        xobjects + ">> >> /Contents 4 0 R >>\nendobj\n4 0 obj\n<< /Length " + std::to_string(content.size()) +
        " >>\nstream\n" + content + "\nendstream\nendobj\n" + objects +
        "trailer\n<< /Root 1 0 R /Size 10 >>\n%%EOF\n";
    const std::string path = QpdfFixture("images.pdf", raw, "");
    ASSERT_FALSE(path.empty());
    const std::vector<imagetest::Pnm> poppler = PdfImages(path);
    ASSERT_EQ(poppler.size(), 4u);

    GADoc doc(filetest::P(path), GBuffer(), false);
    std::vector<std::string> decoded;
    for (int n = 5; n <= 8; ++n) decoded.push_back(ReadAll(GAStream(doc.GetObject(n)).GetInStream(true)));
    // DCT as qpdf decodes it (the same library).
    std::string qpdf;
    ASSERT_TRUE(tooltest::RunTool(
        "qpdf --show-object=5 --filtered-stream-data --decode-level=all '" + path + "'", qpdf));
    EXPECT_TRUE(decoded[0] == qpdf);
    EXPECT_EQ(decoded[0].size(), size_t(w * h));
    // CCITT and JBIG2: poppler's PBM has 1 for black, the samples 0.
    for (int i : {1, 2}) {
        std::string inverted = poppler[size_t(i)].raster;
        for (char& c : inverted) c = static_cast<char>(~c);
        EXPECT_TRUE(decoded[size_t(i)] == inverted) << i;
        std::string original = bits;
        for (char& c : original) c = static_cast<char>(~c);
        EXPECT_TRUE(decoded[size_t(i)] == original) << i;
    }
    // JPX: lossless, the grey samples themselves; poppler may hand them out
    // as RGB.
    std::string popplerGrey = poppler[3].raster;
    if (poppler[3].components == 3) {
        popplerGrey.clear();
        for (size_t i = 0; i < poppler[3].raster.size(); i += 3) popplerGrey += poppler[3].raster[i];
    }
    EXPECT_TRUE(decoded[3] == popplerGrey);
    EXPECT_TRUE(decoded[3] == grey);
    doc.Close();
}

}  // namespace
