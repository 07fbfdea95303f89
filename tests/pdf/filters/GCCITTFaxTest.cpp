#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ImageFilterTestSupport.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GCCITTFax.h"
#include "support/ExceptionTestSupport.h"

namespace {

using filtertest::Bytes;
using filtertest::Drain;
using filtertest::ScratchDir;

// A bilevel test page, 1 for black as in PBM: bars, diagonals and blank
// rows, so runs of every length and both coding modes appear.
std::string Page(int width, int height) {
    const int rowBytes = (width + 7) / 8;
    std::string rows(static_cast<size_t>(rowBytes) * height, '\0');
    for (int y = 0; y < height; ++y) {
        if (y % 11 == 5) continue;
        for (int x = 0; x < width; ++x) {
            const bool black = (y % 17 == 3) || ((x + y * 3) / 29 % 3 == 0 && x % (y % 7 + 2) != 0) ||
                               (x > width / 2 && (x - y) % 97 < 40) || x == width - 1;
            if (black) rows[size_t(y) * rowBytes + x / 8] |= static_cast<char>(0x80 >> (x & 7));
        }
    }
    return rows;
}

// What the decoder must give for page rows (1 for black): inverted unless
// BlackIs1, the fill bits of each row set.
std::string Expected(const std::string& page, int width, bool blackIs1) {
    const int rowBytes = (width + 7) / 8;
    std::string out = page;
    for (size_t i = 0; i < out.size(); ++i) {
        if (!blackIs1) out[i] = static_cast<char>(~out[i]);
        if (width % 8 && i % rowBytes == size_t(rowBytes - 1))
            out[i] |= static_cast<char>(0xFF >> (width % 8));
    }
    return out;
}

// Empty when the rows agree, else where they first differ.
std::string Difference(const std::string& got, const std::string& want, int width) {
    const size_t rowBytes = (width + 7) / 8;
    if (got == want) return "";
    std::string why = "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
        if (got[i] != want[i]) {
            why += ", first difference in row " + std::to_string(i / rowBytes) + " byte " +
                   std::to_string(i % rowBytes);
            break;
        }
    }
    return why;
}

// Rows with their fill bits cleared.
std::string Masked(std::string rows, int width) {
    const size_t rowBytes = (width + 7) / 8;
    if (width % 8 == 0) return rows;
    for (size_t i = rowBytes - 1; i < rows.size(); i += rowBytes)
        rows[i] &= static_cast<char>(0xFF << (8 - width % 8));
    return rows;
}

std::string Decode(const std::string& data, const GCCITTParams& p, int32_t chunk = 4096) {
    GBuffer bytes = Bytes(data);
    GMemoryInStream source(bytes);
    GCCITTDecode decoder(source, p);
    return Drain(decoder, chunk);
}

std::string Encode(const std::string& rows, const GCCITTParams& p) {
    GBuffer bytes = Bytes(rows);
    GMemoryInStream source(bytes);
    GCCITTEncode encoder(source, p);
    return Drain(encoder);
}

// libtiff's coding of page: the strip of tiffcp -c mode.
bool LibTiffEncode(const std::string& page, int width, int height, const std::string& mode,
                   std::string& strip) {
    ScratchDir dir;
    imagetest::WriteFile(dir.File("in.pbm"), imagetest::PbmFile(width, height, page));
    std::string log;
    if (!tooltest::RunTool("ppm2tiff " + dir.File("in.pbm") + " " + dir.File("plain.tif") +
                               " 2>&1 && tiffcp -r " + std::to_string(height) + " -c " + mode + " " +
                               dir.File("plain.tif") + " " + dir.File("fax.tif") + " 2>&1",
                           log))
        return false;
    strip = imagetest::TiffStrip(imagetest::ReadFile(dir.File("fax.tif")));
    return !strip.empty();
}

// libtiff's decoding of fax data: the rows as PBM bits (1 for black).
bool LibTiffDecode(const std::string& data, int width, int height, int compression, uint32_t options,
                   std::string& rows) {
    ScratchDir dir;
    imagetest::WriteFile(dir.File("fax.tif"),
                         imagetest::FaxTiff(data, width, height, compression, options, false));
    std::string log;
    if (!tooltest::RunTool("tiffcp -c none " + dir.File("fax.tif") + " " + dir.File("plain.tif") + " 2>&1",
                           log))
        return false;
    rows = imagetest::TiffStrip(imagetest::ReadFile(dir.File("plain.tif")));
    return !rows.empty();
}

GCCITTParams Params(int32_t k, int32_t columns, bool endOfLine = false, bool byteAlign = false) {
    GCCITTParams p;
    p.k = k;
    p.columns = columns;
    p.endOfLine = endOfLine;
    p.encodedByteAlign = byteAlign;
    return p;
}

struct LibTiffCase {
    const char* mode;  // tiffcp's -c argument
    int32_t k;
    int width;
};

const LibTiffCase kLibTiffCases[] = {
    {"g3:1d", 0, 1728},      {"g3:2d", 4, 1728}, {"g4", -1, 1728}, {"g3:1d:fill", 0, 1725},
    {"g3:2d:fill", 4, 1725}, {"g4", -1, 1725},   {"g4", -1, 3},    {"g3:2d", 4, 5000},
};

TEST(GCCITTDecode, DecodesWhatLibTiffEncodes) {
    if (!tooltest::RequireTool("tiffcp") || !tooltest::RequireTool("ppm2tiff")) GTEST_SKIP();
    const int height = 60;
    for (const LibTiffCase& c : kLibTiffCases) {
        SCOPED_TRACE(std::string(c.mode) + " width " + std::to_string(c.width));
        const std::string page = Page(c.width, height);
        std::string strip;
        if (!LibTiffEncode(page, c.width, height, c.mode, strip))
            TOOLTEST_ORACLE_UNAVAILABLE("tiffcp failed");
        for (bool blackIs1 : {false, true}) {
            GCCITTParams p = Params(c.k, c.width);
            p.blackIs1 = blackIs1;
            EXPECT_EQ(Difference(Decode(strip, p), Expected(page, c.width, blackIs1), c.width), "");
        }
        // Small reads give the same rows.
        EXPECT_EQ(Difference(Decode(strip, Params(c.k, c.width), 7), Expected(page, c.width, false), c.width),
                  "");
    }
}

struct EncodeCase {
    int32_t k;
    bool endOfLine, byteAlign, endOfBlock;
    int width;
};

TEST(GCCITTEncode, LibTiffDecodesWhatItEncodes) {
    if (!tooltest::RequireTool("tiffcp")) GTEST_SKIP();
    // libtiff wants an end-of-line code before every Group 3 row.
    const EncodeCase cases[] = {{0, true, false, true, 1728},   {0, true, true, false, 1725},
                                {3, true, false, true, 1728},   {8, true, true, true, 999},
                                {-1, false, false, true, 1728}, {-1, false, false, false, 1725},
                                {-1, false, false, true, 9000}};
    const int height = 45;
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE("K " + std::to_string(c.k) + " width " + std::to_string(c.width));
        const std::string page = Page(c.width, height);
        GCCITTParams p = Params(c.k, c.width, c.endOfLine, c.byteAlign);
        p.endOfBlock = c.endOfBlock;
        p.blackIs1 = true;
        const std::string coded = Encode(page, p);
        const uint32_t options = c.k < 0 ? 0 : (c.k > 0 ? 1 : 0) | (c.byteAlign ? 4 : 0);
        std::string rows;
        if (!LibTiffDecode(coded, c.width, height, c.k < 0 ? 4 : 3, options, rows))
            TOOLTEST_ORACLE_UNAVAILABLE("tiffcp failed");
        EXPECT_EQ(Difference(rows, page, c.width), "");
        // And our own decoder agrees, with the parameters inverted twice.
        p.blackIs1 = false;
        EXPECT_EQ(Difference(Decode(Encode(Expected(page, c.width, false), p), p),
                             Expected(page, c.width, false), c.width),
                  "");
    }
}

TEST(GCCITTFax, PdfImagesAgreesBothWays) {
    if (!tooltest::RequireTool("pdfimages") || !tooltest::RequireTool("tiffcp")) GTEST_SKIP();
    const int width = 1725, height = 50;
    const std::string page = Page(width, height);
    const std::string entries = "/Width " + std::to_string(width) + " /Height " + std::to_string(height) +
                                " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode "
                                "/DecodeParms << /K -1 /Columns " +
                                std::to_string(width) + " /Rows " + std::to_string(height) + " >>";
    // Our coding read by poppler.
    imagetest::Pnm image;
    if (!imagetest::PdfImagesExtract(
            imagetest::PDFWithImage(entries, Encode(Expected(page, width, false), Params(-1, width))), image))
        TOOLTEST_ORACLE_UNAVAILABLE("pdfimages failed");
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(Difference(Masked(image.raster, width), page, width), "");
    // libtiff's coding read by poppler and by us.
    std::string strip;
    if (!LibTiffEncode(page, width, height, "g4", strip)) TOOLTEST_ORACLE_UNAVAILABLE("tiffcp failed");
    ASSERT_TRUE(imagetest::PdfImagesExtract(imagetest::PDFWithImage(entries, strip), image));
    EXPECT_EQ(Difference(Decode(strip, Params(-1, width)), Expected(image.raster, width, false), width), "");
}

// Bit positions where end-of-line codes start.
std::vector<size_t> EndOfLines(const std::string& data) {
    std::vector<size_t> found;
    int zeros = 0;
    for (size_t bit = 0; bit < data.size() * 8; ++bit) {
        const bool one = (uint8_t(data[bit / 8]) >> (7 - bit % 8)) & 1;
        if (one && zeros >= 11) found.push_back(bit - 11);
        zeros = one ? 0 : zeros + 1;
    }
    return found;
}

TEST(GCCITTDecode, DamagedRowRepeatsTheLastGoodRow) {
    if (!tooltest::RequireTool("tiffcp") || !tooltest::RequireTool("ppm2tiff")) GTEST_SKIP();
    const int width = 1000, height = 30;
    const std::string page = Page(width, height);
    std::string strip;
    if (!LibTiffEncode(page, width, height, "g3:1d", strip)) TOOLTEST_ORACLE_UNAVAILABLE("tiffcp failed");
    const std::vector<size_t> eols = EndOfLines(strip);
    ASSERT_GE(eols.size(), size_t(height));
    // Row 10 becomes a white run of 960 + 41 pixels, one past the width,
    // and 1 bits to its end-of-line code.
    const std::string damage = "01101010000101010";
    for (size_t bit = eols[10] + 12, i = 0; bit < eols[11]; ++bit, ++i) {
        const char mask = static_cast<char>(0x80 >> (bit % 8));
        if (i >= damage.size() || damage[i] == '1') {
            strip[bit / 8] |= mask;
        } else {
            strip[bit / 8] &= static_cast<char>(~mask);
        }
    }
    GBuffer bytes = Bytes(strip);
    GMemoryInStream source(bytes);
    GCCITTDecode decoder(source, Params(0, width));
    const std::string rows = Drain(decoder);
    std::string expected = Expected(page, width, false);
    const size_t rowBytes = (width + 7) / 8;
    expected.replace(10 * rowBytes, rowBytes, expected.substr(9 * rowBytes, rowBytes));
    EXPECT_EQ(Difference(rows, expected, width), "");
    EXPECT_FALSE(decoder.IsComplete());
}

// Data as a text of 0 and 1 bits, and back (the last byte filled with 0).
std::string ToBits(const std::string& data) {
    std::string bits;
    for (size_t bit = 0; bit < data.size() * 8; ++bit)
        bits += (uint8_t(data[bit / 8]) >> (7 - bit % 8)) & 1 ? '1' : '0';
    return bits;
}

std::string FromBits(const std::string& bits) {
    std::string data((bits.size() + 7) / 8, '\0');
    for (size_t bit = 0; bit < bits.size(); ++bit)
        if (bits[bit] == '1') data[bit / 8] |= static_cast<char>(0x80 >> (bit % 8));
    return data;
}

// With EndOfLine, a Group 3 row whose end-of-line code is missing is no row:
// libtiff passes over its bits up to the next code, and so do we. The rows
// cut are followed by one-dimensional rows, which decode alike whatever
// row stands above them.
TEST(GCCITTDecode, RowsWithoutEndOfLineArePassedOverAsLibTiffDoes) {
    if (!tooltest::RequireTool("tiffcp")) GTEST_SKIP();
    const std::string eol = "000000000001";
    // One two-dimensional row of 16 pixels (white 4, black 4, white 8), the
    // same row again without its end-of-line code, then (when given) a white
    // one-dimensional row and the end of the block.
    const std::string good = eol + "0" +
                             "001"
                             "1011"
                             "011"
                             "1";
    const std::string bare = "0" + std::string("111");
    const std::string white = eol + "1" + "101010";
    std::string block;
    for (int i = 0; i < 6; ++i) block += eol + "1";
    struct Case {
        std::string name;
        std::string data;
        int32_t k;
        int width;
        int rows;  // what is decoded
    };
    std::vector<Case> cases = {
        {"two-dimensional row, then one without its code", FromBits(good + bare + block), 2, 16, 1},
        {"and a row after it", FromBits(good + bare + white + block), 2, 16, 2},
        {"first row without its code", FromBits(bare + good + block), 2, 16, 1},
    };
    // Pages of 40 rows of our coding, the codes in front of some rows taken
    // out (from the last, so that the positions found stay).
    const int height = 40;
    const struct {
        int32_t k;
        int width;
        std::vector<size_t> cut;
    } pages[] = {
        {0, 1728, {7}}, {0, 1725, {0, 12, 13}}, {4, 1728, {3}}, {4, 1725, {7, 11, 39}}, {2, 300, {1, 39}}};
    for (const auto& page : pages) {
        GCCITTParams p = Params(page.k, page.width, true);
        p.blackIs1 = true;
        std::string bits = ToBits(Encode(Page(page.width, height), p));
        const std::vector<size_t> eols = EndOfLines(FromBits(bits));
        ASSERT_GE(eols.size(), size_t(height));
        for (auto it = page.cut.rbegin(); it != page.cut.rend(); ++it) bits.erase(eols[*it], 12);
        cases.push_back({"K " + std::to_string(page.k) + " width " + std::to_string(page.width),
                         FromBits(bits), page.k, page.width, height - int(page.cut.size())});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GCCITTParams p = Params(c.k, c.width, true);
        p.blackIs1 = true;
        GBuffer bytes = Bytes(c.data);
        GMemoryInStream source(bytes);
        GCCITTDecode decoder(source, p);
        const std::string rows = Drain(decoder);
        const size_t rowBytes = (c.width + 7) / 8;
        EXPECT_EQ(rows.size(), size_t(c.rows) * rowBytes);
        EXPECT_FALSE(decoder.IsComplete());
        std::string tiff;
        if (!LibTiffDecode(c.data, c.width, c.rows, 3, c.k > 0 ? 1 : 0, tiff))
            TOOLTEST_ORACLE_UNAVAILABLE("tiffcp failed");
        EXPECT_EQ(Difference(Masked(rows, c.width), Masked(tiff, c.width), c.width), "");
    }
}

// A page of long white runs, 1 for black: every sixth row is blank, the
// others hold one short black run at places spread over the row. So rows
// start with make-up codes from 1,792 and end at every bit of a byte.
std::string LongWhitePage(int width, int height) {
    const int rowBytes = (width + 7) / 8;
    std::string rows(static_cast<size_t>(rowBytes) * height, '\0');
    for (int y = 0; y < height; ++y) {
        if (y % 6 == 5) continue;
        const int from = (y * 389) % (width - 8);
        for (int x = from; x < from + 1 + y % 5; ++x)
            rows[size_t(y) * rowBytes + x / 8] |= static_cast<char>(0x80 >> (x & 7));
    }
    return rows;
}

// With EncodedByteAlign and no EndOfLine every row starts on a byte
// boundary: its fill bits are passed over, not read as the start of an
// end-of-line code, which a make-up code from 1,792 after four fill bits or
// more looks like. libtiff reads such data as modified Huffman coding. Data
// with end-of-line codes whose fill ends them on a byte boundary, as
// libtiff writes them, reads the same with or without EndOfLine.
TEST(GCCITTDecode, ByteAlignedRowsWithoutEndOfLine) {
    const int height = 64;
    for (int width : {1792, 1800, 2000, 2561, 5000}) {
        const std::string page = LongWhitePage(width, height);
        for (int32_t k : {0, 2, -1}) {
            for (bool endOfBlock : {true, false}) {
                SCOPED_TRACE("K " + std::to_string(k) + " width " + std::to_string(width) +
                             (endOfBlock ? " with" : " without") + " end of block");
                GCCITTParams p = Params(k, width, false, true);
                p.endOfBlock = endOfBlock;
                p.blackIs1 = true;
                EXPECT_EQ(Difference(Decode(Encode(page, p), p), Expected(page, width, true), width), "");
                p.blackIs1 = false;
                const std::string rows = Expected(page, width, false);
                EXPECT_EQ(Difference(Decode(Encode(rows, p), p, 5), rows, width), "");
            }
        }
        if (!tooltest::RequireTool("tiffcp") || !tooltest::RequireTool("ppm2tiff")) continue;
        SCOPED_TRACE("libtiff, width " + std::to_string(width));
        GCCITTParams p = Params(0, width, false, true);
        p.endOfBlock = false;
        p.blackIs1 = true;
        const std::string coded = Encode(page, p);
        std::string tiff;
        if (!LibTiffDecode(coded, width, height, 2, 0, tiff)) TOOLTEST_ORACLE_UNAVAILABLE("tiffcp failed");
        EXPECT_EQ(Difference(Masked(tiff, width), page, width), "");
        EXPECT_EQ(Difference(Masked(Decode(coded, p), width), Masked(tiff, width), width), "");
        for (const LibTiffCase& c :
             {LibTiffCase{"g3:1d:fill", 0, width}, LibTiffCase{"g3:2d:fill", 4, width}}) {
            SCOPED_TRACE(c.mode);
            std::string strip;
            if (!LibTiffEncode(page, width, height, c.mode, strip))
                TOOLTEST_ORACLE_UNAVAILABLE("tiffcp failed");
            for (bool endOfLine : {false, true}) {
                GCCITTParams q = Params(c.k, width, endOfLine, true);
                q.blackIs1 = true;
                EXPECT_EQ(Difference(Masked(Decode(strip, q), width), page, width), "");
            }
        }
    }
}

TEST(GCCITTDecode, RowsAndEndOfBlock) {
    const int width = 64, height = 20;
    const std::string page = Expected(Page(width, height), width, false);
    const size_t rowBytes = width / 8;
    GCCITTParams p = Params(-1, width);
    const std::string coded = Encode(page, p);  // ends with EOFB
    // EndOfBlock: Rows does not cut the image.
    p.rows = 5;
    EXPECT_EQ(Difference(Decode(coded, p), page, width), "");
    // Without EndOfBlock exactly Rows rows come.
    p.endOfBlock = false;
    EXPECT_EQ(Difference(Decode(coded, p), page.substr(0, 5 * rowBytes), width), "");
    // An empty source decodes to nothing.
    EXPECT_EQ(Decode("", Params(0, width)), "");
    // Group 4 data cut short: the rows before the cut, the last good one
    // repeated for a row the cut damaged, and the damage reported.
    const std::string cut = coded.substr(0, coded.size() / 2);
    GBuffer bytes = Bytes(cut);
    GMemoryInStream source(bytes);
    p.rows = height;
    GCCITTDecode decoder(source, p);
    const std::string rows = Drain(decoder);
    ASSERT_GE(rows.size(), 2 * rowBytes);
    ASSERT_EQ(rows.size() % rowBytes, 0u);
    EXPECT_EQ(rows.substr(0, rows.size() - rowBytes), page.substr(0, rows.size() - rowBytes));
    EXPECT_FALSE(decoder.IsComplete());
}

TEST(GCCITTFax, ParametersOutOfRangeFailBeforeAnyRow) {
    struct Case {
        int32_t columns, rows;
    } cases[] = {{0, 0}, {-8, 0}, {65537, 0}, {INT32_MAX, 0}, {1728, -1}};
    GBuffer empty;
    for (const Case& c : cases) {
        GCCITTParams p = Params(0, c.columns);
        p.rows = c.rows;
        GMemoryInStream source(empty);
        EXPECT_EQ(testsupport::CodeOf([&] { GCCITTDecode d(source, p); }), 2452);
        EXPECT_EQ(testsupport::CodeOf([&] { GCCITTEncode e(source, p); }), 2462);
    }
    GMemoryInStream source(empty);
    EXPECT_NO_THROW(GCCITTDecode(source, Params(-1, 65536)));
}

TEST(GCCITTEncode, RowsShortLastRowResetAndClone) {
    const int width = 40, height = 12;
    const std::string page = Expected(Page(width, height), width, false);
    GCCITTParams p = Params(2, width, true);
    const std::string whole = Encode(page, p);
    // Rows 0 drops a partial last row.
    EXPECT_EQ(Encode(page + "abc", p), whole);
    // Rows given: a short source throws 2453.
    p.rows = height + 1;
    EXPECT_EQ(testsupport::CodeOf([&] { Encode(page, p); }), 2453);
    p.rows = 0;
    GBuffer bytes = Bytes(page);
    GMemoryInStream source(bytes);
    GCCITTEncode encoder(source, p);
    GBuffer out;
    ASSERT_EQ(encoder.Read(out, 3), 3);
    std::unique_ptr<GInStream> clone(encoder.Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(std::string(out.GetData(), 3) + Drain(*clone, 5), whole);
    encoder.Reset();
    EXPECT_EQ(Drain(encoder, 1), whole);
    EXPECT_EQ(Difference(Decode(whole, p), page, width), "");
}

TEST(GCCITTDecode, CloneAndReset) {
    const int width = 300, height = 25;
    const std::string page = Expected(Page(width, height), width, false);
    const std::string coded = Encode(page, Params(-1, width));
    GBuffer bytes = Bytes(coded);
    GMemoryInStream source(bytes);
    GCCITTDecode decoder(source, Params(-1, width));
    GBuffer out;
    ASSERT_EQ(decoder.Read(out, 100), 100);
    std::unique_ptr<GInStream> clone(decoder.Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(Drain(*clone) == page.substr(100), true);
    decoder.Reset();
    EXPECT_EQ(Difference(Drain(decoder, 33), page, width), "");
}

}  // namespace
