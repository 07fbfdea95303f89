#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ImageFilterTestSupport.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GCCITTFax.h"
#include "pdf/filters/GJBIG2Decode.h"
#include "support/ExceptionTestSupport.h"

namespace {

using filtertest::Bytes;
using filtertest::Drain;
using filtertest::ScratchDir;

std::string U32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// One segment: number, type, page 1 (0 for a global one), no referred-to
// segments.
std::string Segment(uint32_t number, int type, const std::string& data, int page = 1) {
    return U32(number) + static_cast<char>(type) + '\0' + static_cast<char>(page) +
           U32(uint32_t(data.size())) + data;
}

std::string PageInfo(uint32_t width, uint32_t height, bool blackDefault = false) {
    return Segment(0, 48,
                   U32(width) + U32(height) + U32(0) + U32(0) + static_cast<char>(blackDefault ? 4 : 0) +
                       std::string(2, '\0'));
}

// Rows of a bitmap, 1 for black.
std::string Bitmap(int width, int height) {
    const int rowBytes = (width + 7) / 8;
    std::string rows(size_t(rowBytes) * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x / 3 + y / 2) % 4 == 0 || x == y)
                rows[size_t(y) * rowBytes + x / 8] |= static_cast<char>(0x80 >> (x & 7));
    return rows;
}

// An immediate generic region of MMR (Group 4) data at (x, y).
std::string Region(uint32_t number, int width, int height, uint32_t x, uint32_t y) {
    GCCITTParams p;
    p.k = -1;
    p.columns = width;
    p.blackIs1 = true;
    GBuffer rows = Bytes(Bitmap(width, height));
    GMemoryInStream source(rows);
    GCCITTEncode encoder(source, p);
    const std::string mmr = Drain(encoder);
    return Segment(number, 38, U32(width) + U32(height) + U32(x) + U32(y) + '\0' + '\1' + mmr);
}

// A global comment extension: read and ignored.
std::string Globals() { return Segment(7, 62, U32(0x20000000) + std::string("a\0b\0\0", 5), 0); }

std::string Decode(const std::string& page, const std::string* globals = nullptr, bool* complete = nullptr) {
    GBuffer pageBytes = Bytes(page);
    GBuffer globalBytes = Bytes(globals ? *globals : "");
    GMemoryInStream pageSource(pageBytes);
    GMemoryInStream globalSource(globalBytes);
    GJBIG2Decode decoder(pageSource, globals ? &globalSource : nullptr);
    const std::string out = Drain(decoder, 1000);
    if (complete) *complete = decoder.IsComplete();
    return out;
}

// jbig2dec's page, as our stream hands it out (inverted).
bool Jbig2dec(const std::string& page, const std::string* globals, std::string& rows) {
    ScratchDir dir;
    imagetest::WriteFile(dir.File("page.jb2"), page);
    std::string command = "jbig2dec -q -t pbm -o " + dir.File("out.pbm");
    if (globals) {
        imagetest::WriteFile(dir.File("globals.jb2"), *globals);
        command += " " + dir.File("globals.jb2") + " " + dir.File("page.jb2");
    } else {
        command += " -e " + dir.File("page.jb2");
    }
    std::string log;
    tooltest::RunTool(command + " 2>&1", log);
    imagetest::Pnm image;
    if (!imagetest::ParsePnm(imagetest::ReadFile(dir.File("out.pbm")), image)) return false;
    rows = image.raster;
    for (char& c : rows) c = static_cast<char>(~c);
    return true;
}

TEST(GJBIG2Decode, PagesEqualJbig2decInverted) {
    if (!tooltest::RequireTool("jbig2dec")) GTEST_SKIP();
    const std::string globals = Globals();
    const struct {
        int pageWidth, pageHeight, width, height, x, y;
        bool endOfPage;
    } cases[] = {
        {10, 2, 10, 2, 0, 0, true}, {300, 40, 300, 40, 0, 0, false}, {333, 50, 100, 20, 17, 9, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pageWidth) + " x " + std::to_string(c.pageHeight));
        std::string page = PageInfo(c.pageWidth, c.pageHeight) + Region(1, c.width, c.height, c.x, c.y);
        if (c.endOfPage) page += Segment(2, 49, "");
        std::string expected;
        if (!Jbig2dec(page, nullptr, expected)) TOOLTEST_ORACLE_UNAVAILABLE("jbig2dec failed");
        bool complete = false;
        const std::string rows = Decode(page, nullptr, &complete);
        EXPECT_EQ(rows.size(), size_t((c.pageWidth + 7) / 8 * c.pageHeight));
        EXPECT_TRUE(rows == expected);
        EXPECT_TRUE(complete);
        // With global segments, and with empty ones, the same page.
        std::string withGlobals;
        ASSERT_TRUE(Jbig2dec(page, &globals, withGlobals));
        EXPECT_TRUE(withGlobals == expected);
        EXPECT_TRUE(Decode(page, &globals) == rows);
        const std::string none;
        EXPECT_TRUE(Decode(page, &none) == rows);
    }
    // A page of 10 x 2 pixels is 4 bytes.
    EXPECT_EQ(Decode(PageInfo(10, 2) + Region(1, 10, 2, 0, 0)).size(), 4u);
}

TEST(GJBIG2Decode, EmptyPagesAndTruncation) {
    // Only the page information: the default pixel everywhere.
    EXPECT_EQ(Decode(PageInfo(20, 3)), std::string(9, '\xFF'));
    EXPECT_EQ(Decode(PageInfo(16, 2, true)), std::string(4, '\0'));
    // No page information: no page, so nothing to deliver; the first Read
    // answers -1, also after a Reset.
    const std::string globals = Globals();
    for (const std::string& data : {std::string(), globals, Region(1, 8, 8, 0, 0), std::string("\0\0\0")}) {
        SCOPED_TRACE(filtertest::ToHex(data));
        for (const std::string* with : {static_cast<const std::string*>(nullptr), &globals}) {
            GBuffer pageBytes = Bytes(data);
            GBuffer globalBytes = Bytes(globals);
            GMemoryInStream pageSource(pageBytes);
            GMemoryInStream globalSource(globalBytes);
            GJBIG2Decode decoder(pageSource, with ? &globalSource : nullptr);
            GBuffer out("stale");
            EXPECT_EQ(decoder.Read(out, 100), -1);
            EXPECT_EQ(out.GetLength(), 0);
            EXPECT_EQ(decoder.GetWidth(), 0);
            EXPECT_EQ(decoder.GetHeight(), 0);
            decoder.Reset();
            EXPECT_EQ(decoder.Read(out, 100), -1);
        }
    }
    // Region data cut short: a page of full size, reported incomplete.
    const std::string page = PageInfo(64, 30) + Region(1, 64, 30, 0, 0);
    bool complete = true;
    EXPECT_EQ(Decode(page.substr(0, page.size() - 20), nullptr, &complete).size(), size_t(8 * 30));
    EXPECT_FALSE(complete);
    EXPECT_EQ(Decode(page.substr(0, 35), nullptr, &complete).size(), size_t(8 * 30));
    EXPECT_FALSE(complete);
}

TEST(GJBIG2Decode, HugePagesFailWithOutOfMemory) {
    for (const auto& size :
         {std::pair<uint32_t, uint32_t>{100000, 100000}, {0xFFFFFFFFu, 0xFFFFFFF0u}, {65536, 32769}}) {
        const std::string page = PageInfo(size.first, size.second);
        EXPECT_EQ(testsupport::CodeOf([&] { Decode(page); }), 2451) << size.first << " x " << size.second;
    }
}

TEST(GJBIG2Decode, ReadContractResetAndClone) {
    const std::string page = PageInfo(40, 10) + Region(1, 40, 10, 0, 0);
    const std::string whole = Decode(page);
    ASSERT_EQ(whole.size(), 50u);
    GBuffer bytes = Bytes(page);
    GMemoryInStream source(bytes);
    GJBIG2Decode decoder(source);
    GBuffer out;
    EXPECT_EQ(decoder.Read(out, 0), 0);
    ASSERT_EQ(decoder.Read(out, 7), 7);
    std::unique_ptr<GInStream> clone(decoder.Clone());
    ASSERT_TRUE(clone);
    EXPECT_TRUE(Drain(*clone) == whole.substr(7));
    EXPECT_TRUE(Drain(decoder) == whole.substr(7));
    EXPECT_EQ(decoder.Read(out, 10), -1);
    decoder.Reset();
    EXPECT_TRUE(Drain(decoder, 3) == whole);
}

}  // namespace
