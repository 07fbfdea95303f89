#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileTypeSniffer.h"
#include "base/io/GMemoryInStream.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

using S = GFileTypeSniffer;

std::string BE32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string LE32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string BE16(uint32_t v) { return {char(v >> 8), char(v)}; }

std::string Pad(std::string s, size_t n, char c = ' ') {
    s.resize(std::max(n, s.size()), c);
    return s;
}

// An sfnt font file: the flavour, the table directory and 16 bytes of data
// per table; every table lies inside the file unless outside is set.
std::string Sfnt(const std::string& flavour, const std::vector<std::string>& tags, bool outside = false) {
    const uint32_t n = uint32_t(tags.size());
    std::string file = flavour + BE16(n) + BE16(0) + BE16(0) + BE16(0);
    const uint32_t data = 12 + 16 * n;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t offset = outside ? 1000000 : data + 16 * i;
        file += tags[i] + BE32(0) + BE32(offset) + BE32(16);
    }
    return Pad(file, data + 16 * n, '\0');
}

const std::vector<std::string> kCFF = {"CFF ", "cmap", "head", "hhea", "hmtx", "maxp", "post", "name"};
const std::vector<std::string> kTT = {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "post"};

GBuffer Bytes(const std::string& s) { return GBuffer(s.data(), int(s.size())); }

int32_t Identify(const std::string& s) {
    GBuffer bytes = Bytes(s);
    GMemoryInStream stream(bytes);
    return S::IdentifyStream(stream);
}

bool Sniff(const std::string& s, int32_t kind) {
    GBuffer bytes = Bytes(s);
    GMemoryInStream stream(bytes);
    return S::SniffStream(stream, kind);
}

std::string DosEPS(const std::string& postscript) {
    const uint32_t offset = 30;
    return Pad("\xC5\xD0\xD3\xC6" + LE32(offset) + LE32(uint32_t(postscript.size())), offset, '\0') +
           postscript;
}

struct Case {
    const char* name;
    std::string file;
    int32_t kind;
};

TEST(GFileTypeSniffer, IdentifiesKindsByTheirFirstBytes) {
    std::vector<std::string> ttAndCFF = kTT;
    ttAndCFF.push_back("CFF ");
    std::vector<std::string> cffAndTT = kCFF;
    cffAndTT.push_back("glyf");
    cffAndTT.push_back("loca");
    const std::vector<std::string> trueMac = {"cmap", "glyf", "head", "hhea", "hmtx",
                                              "loca", "maxp", "name", "post"};
    const std::string bmp = "BM" + LE32(64) + std::string(58, '\0');
    const Case cases[] = {
        {"empty", "", S::kEmpty},
        {"nothing known", "hello world", S::kNotImplemented},
        {"PDF", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", S::kPDF},
        {"PDF at 1019", std::string(1019, ' ') + "%PDF-1.4\n", S::kPDF},
        {"PDF at 1020 is not", std::string(1020, ' ') + "%PDF-1.4\n", S::kNotImplemented},
        {"PDF with PostScript", "%!PS-Adobe-3.0\n%PDF-1.4\n", S::kPDF},
        {"PostScript", "%!PS-Adobe-3.0\n%%Pages: 1\n", S::kPostScript},
        {"EPS", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 1 1\n", S::kEPS},
        {"EPS mark on a later line", "%!PS-Adobe-3.0\r%EPSF\r", S::kPostScript},
        {"DOS EPS", DosEPS("%!PS-Adobe-3.0 EPSF-3.0\n"), S::kEPS},
        {"JPG", "\xFF\xD8\xFF\xE0\x00\x10JFIF", S::kJPG},
        {"Exif JPG is not",
         "\xFF\xD8\xFF\xE1\x00\x10"
         "Exif",
         S::kNotImplemented},
        {"GIF87a", "GIF87a\x01\x00", S::kGIF},
        {"GIF89a", "GIF89a\x01\x00", S::kGIF},
        {"TIFF big-endian", std::string("MM\0*\0\0\0\x08", 8), S::kTIFF},
        {"TIFF little-endian", std::string("II*\0\x08\0\0\0", 8), S::kTIFF},
        {"Bitmap", bmp, S::kBitmap},
        {"Bitmap of another length", bmp + "x", S::kNotImplemented},
        {"CMap", "%!PS-Adobe-3.0 Resource-CMap\n%%DocumentNeededResources: ProcSet (CIDInit)\n", S::kCMap},
        {"CMap mark on a later line", "%!PS-Adobe-3.0\n%%BeginResource: Resource-CMap\n", S::kCMap},
        {"multiple master", "\x80\x01....%!PS-AdobeFont-1.0: MM\n/BlendDesignPositions [[0][1]]\n",
         S::kMMType1},
        {"Windows Type 1", "\x80\x01\x10\x01\x01\x01%!PS-AdobeFont-1.0: Win\n", S::kWinType1},
        {"PS Type 1", "%!PS-AdobeFont-1.0: Times\n", S::kPSType1},
        {"PS Type 1 by FontType1", "%!FontType1-1.0: Times\n", S::kPSType1},
        {"registry placeholder",
         "%!PS-AdobeFont-1.0: P\n%This file serves as a place holder in the Windows font registry\n",
         S::kPostScript},
        {"OpenType CFF", Sfnt("OTTO", kCFF), S::kOpenTypeCFF},
        {"OpenType CFF with seven tables",
         Sfnt("OTTO", {"CFF ", "cmap", "head", "hhea", "hmtx", "maxp", "post"}), S::kNotImplemented},
        {"OpenType tables past the end", Sfnt("OTTO", kCFF, true), S::kNotImplemented},
        {"TrueType", Sfnt(std::string("\0\1\0\0", 4), kTT), S::kTrueType},
        {"TrueType without loca",
         Sfnt(std::string("\0\1\0\0", 4), {"cmap", "glyf", "head", "hhea", "hmtx", "name", "maxp", "post"}),
         S::kNotImplemented},
        {"CFF and TrueType", Sfnt(std::string("\0\1\0\0", 4), ttAndCFF), S::kOpenTypeCFFTrueType},
        {"OTTO with glyf and loca", Sfnt("OTTO", cffAndTT), S::kOpenTypeCFFTrueType},
        {"TrueType collection", Pad("ttcf" + BE32(0x00010000) + BE32(1) + BE32(16), 32, '\0'),
         S::kTrueTypeCollection},
        {"Type 1 Mac sfnt", Pad("typ1" + BE16(1), 32, '\0'), S::kType1MacSFNT},
        {"TrueType Mac", Sfnt("true", trueMac), S::kTrueTypeMac},
        {"ICC 127 bytes", Pad(BE32(127) + "appl", 127, '\0'), S::kICCProfile},
        {"ICC 126 bytes is not", Pad(BE32(126) + "appl", 126, '\0'), S::kNotImplemented},
        {"font metrics", "StartFontMetrics 4.1\nFontName Times\n", S::kFontMetrics},
        {"XML", "<?xml version=\"1.0\"?><a/>", S::kXML},
        {"XML with a tab is not", "<?xml\tversion=\"1.0\"?><a/>", S::kNotImplemented},
        {"XML after a mark is not", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>", S::kNotImplemented},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Identify(c.file), c.kind) << c.name;
        // A kind that identification gives, the kind test gives too (the
        // font-table kinds by their own result).
        if (c.kind >= S::kPDF) {
            EXPECT_TRUE(Sniff(c.file, c.kind)) << c.name;
        }
    }
}

TEST(GFileTypeSniffer, KindTestsRunOneRuleAlone) {
    struct KindCase {
        const char* name;
        std::string file;
        int32_t kind;
        bool expected;
    };
    const KindCase cases[] = {
        {"empty is no kind", "", S::kEmpty, false},
        {"kind 0", "x", S::kNotImplemented, false},
        {"out of range", "%PDF-1.4", 22, false},
        {"negative", "%PDF-1.4", -1, false},
        {"a CMap is PostScript too", "%!PS-Adobe-3.0 Resource-CMap\n", S::kPostScript, true},
        {"an EPS is PostScript too", "%!PS-Adobe-3.0 EPSF-3.0\n", S::kPostScript, true},
        {"a PDF is no PostScript", "%PDF-1.4\n", S::kPostScript, false},
        {"DOS EPS without a line end", DosEPS("%!PS-Adobe-3.0 EPSF-3.0" + std::string(5000, ' ')), S::kEPS,
         false},
        {"placeholder is not Windows Type 1",
         "\x80\x01%!PS-AdobeFont-1.0\n%This file serves as a place holder in "
         "the Windows font registry\n",
         S::kWinType1, false},
        {"placeholder can be multiple master",
         "%!PS-AdobeFont-1.0 BlendDesignPositions\n%This file serves as a place "
         "holder in the Windows font registry\n",
         S::kMMType1, true},
        {"TrueType is no OpenType CFF", Sfnt(std::string("\0\1\0\0", 4), kTT), S::kOpenTypeCFF, false},
    };
    for (const KindCase& c : cases) EXPECT_EQ(Sniff(c.file, c.kind), c.expected) << c.name;
}

TEST(GFileTypeSniffer, TheCallersStreamKeepsItsPosition) {
    GBuffer bytes = Bytes("%PDF-1.4\nrest");
    GMemoryInStream stream(bytes);
    GBuffer out;
    ASSERT_EQ(stream.Read(out, 3), 3);
    EXPECT_EQ(S::IdentifyStream(stream), S::kPDF);
    EXPECT_TRUE(S::SniffStream(stream, S::kPDF));
    ASSERT_EQ(stream.Read(out, 2), 2);
    EXPECT_EQ(std::string(out.GetData(), 2), "F-");
}

TEST(GFileTypeSniffer, ReadHeaderOnlyGrows) {
    GBuffer bytes = Bytes("0123456789");
    GMemoryInStream stream(bytes);
    GBuffer header;
    S::ReadHeader(stream, header, 4);
    EXPECT_EQ(std::string(header.GetData(), size_t(header.GetLength())), "0123");
    S::ReadHeader(stream, header, 2);
    EXPECT_EQ(header.GetLength(), 4);
    S::ReadHeader(stream, header, 100);
    EXPECT_EQ(std::string(header.GetData(), size_t(header.GetLength())), "0123456789");
}

TEST(GFileTypeSniffer, KindNamesComeFromTheStringTables) {
    GBuffer name = S::GetKindName(S::kPDF).ToBuffer(GEncoding::GetUTF8());
    EXPECT_EQ(std::string(name.GetData(), size_t(name.GetLength())), "Portable Document Format (PDF)");
}

TEST(GFileTypeSniffer, FilesOnDiskThroughTheFileSystem) {
    filetest::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    filetest::WriteFile(folder.Native("doc.txt"), "%PDF-1.5\n");
    filetest::WriteFile(folder.Native("empty"), "");
    EXPECT_TRUE(GFileSystem::IsFileOfKind(folder.Path("doc.txt"), S::kPDF));
    EXPECT_FALSE(GFileSystem::IsFileOfKind(folder.Path("doc.txt"), S::kXML));
    EXPECT_EQ(GFileSystem::GetFileKind(folder.Path("doc.txt")), S::kPDF);
    EXPECT_EQ(GFileSystem::GetFileKind(folder.Path("empty")), S::kEmpty);
    // Folders, missing files and relative paths have no kind.
    EXPECT_FALSE(GFileSystem::IsFileOfKind(folder.Path(), S::kPDF));
    EXPECT_EQ(GFileSystem::GetFileKind(folder.Path()), 0);
    EXPECT_EQ(GFileSystem::GetFileKind(folder.Path("missing")), 0);
    EXPECT_FALSE(GFileSystem::IsFileOfKind(GPathName("doc.txt"), S::kPDF));

    // Files other tools made.
    if (tooltest::RequireTool("qpdf")) {
        ASSERT_TRUE(tooltest::RunCommand("qpdf --empty " + folder.Native("empty.pdf") + " && echo ok") ==
                    "ok");
        EXPECT_EQ(GFileSystem::GetFileKind(folder.Path("empty.pdf")), S::kPDF);
    }
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (filetest::Exists(font)) {
        EXPECT_EQ(GFileSystem::GetFileKind(GPathName(font)), S::kTrueType);
    }
}

}  // namespace
