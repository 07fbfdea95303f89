#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/io/GFileInStream.h"
#include "base/io/GMemoryInStream.h"
#include "fonts/encodings/GFFreeTypeException.h"
#include "fonts/encodings/GFStripperASCIIHex.h"
#include "fonts/encodings/GFStripperOTFTable.h"
#include "fonts/encodings/GFStripperPFA.h"
#include "fonts/encodings/GFStripperPFB.h"
#include "fonts/encodings/GFStripperTTC.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFFontImp.h"
#include "fonts/objects/GFFreeTypeFace.h"
#include "fonts/objects/GFParsedStreamFactory.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"

namespace {

std::unique_ptr<GInStream> Memory(const std::string& bytes) {
    return std::make_unique<GMemoryInStream>(new GBuffer(bytes.data(), static_cast<int>(bytes.size())));
}

std::string Drain(GInStream& stream, int32_t piece = 4096) {
    std::string bytes;
    GBuffer out;
    for (int32_t got; (got = stream.Read(out, piece)) > 0;) {
        EXPECT_EQ(got, out.GetLength());
        bytes.append(out.GetData(), got);
    }
    return bytes;
}

std::string Segment(int type, const std::string& data) {
    std::string s = "\x80";
    s += static_cast<char>(type);
    const uint32_t n = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) s += static_cast<char>(n >> (8 * i));
    return s + data;
}

const std::string kNimbusT1 = fonttest::kUrwType1 + "NimbusSans-Regular.t1";

// Records the size of every request made of it.
class RecordingStream : public GMemoryInStream {
public:
    explicit RecordingStream(const std::string& bytes, std::vector<int32_t>& log)
        : GMemoryInStream(new GBuffer(bytes.data(), static_cast<int>(bytes.size()))), requests(log) {}
    int32_t Read(GBuffer& out, int32_t max) override {
        requests.push_back(max);
        return GMemoryInStream::Read(out, max);
    }
    std::vector<int32_t>& requests;
};

TEST(GFStripperASCIIHexTest, DecodesDigitsOnlyWithinBoundedRequests) {
    struct Case {
        const char* hex;
        std::string bytes;
    } cases[] = {
        {"48656c6C6F", "Hello"},
        {"<48 65\n6c>6c 6f>", "Hello"},
        {"4", "\x40"},
        {"486", "H`"},
        {"", ""},
        {"zz", ""},
    };
    for (const Case& c : cases) {
        GFStripperASCIIHex hex(Memory(c.hex));
        EXPECT_EQ(Drain(hex, 1), c.bytes) << c.hex;
        hex.Reset();
        EXPECT_EQ(Drain(hex, 3), c.bytes) << c.hex;
    }
    std::vector<int32_t> requests;
    const std::string big(50000, 'a');
    GFStripperASCIIHex hex(std::make_unique<RecordingStream>("a" + big, requests));
    GBuffer out;
    EXPECT_EQ(hex.Read(out, 1), 1);
    EXPECT_LE(requests.front(), 2);
    while (hex.Read(out, 1 << 20) > 0) {
    }
    for (int32_t request : requests) EXPECT_LE(request, GFStripperASCIIHex::kMaxRequest);
    EXPECT_EQ(hex.Read(out, 0), -1);
}

TEST(GFStripperPFBTest, JoinsSegments) {
    const std::string pfb = Segment(1, "clear text ") + Segment(2, std::string("\x01\x02\x80\x03", 4)) +
                            Segment(2, "") + Segment(1, " trailer") + "\x80\x03";
    EXPECT_TRUE(GFStripperPFB::IsPFB(*Memory(pfb)));
    for (int32_t piece : {1, 3, 7, 1000}) {
        GFStripperPFB stripper(Memory(pfb));
        EXPECT_EQ(Drain(stripper, piece), std::string("clear text \x01\x02\x80\x03 trailer", 23)) << piece;
        GBuffer out;
        EXPECT_EQ(stripper.Read(out, 10), -1);
    }
    // Nothing after the end-of-file segment is delivered.
    GFStripperPFB ended(Memory(Segment(1, "a") + "\x80\x03" + Segment(1, "b")));
    EXPECT_EQ(Drain(ended), "a");
    // A clone goes on from the same place.
    GFStripperPFB first(Memory(pfb));
    GBuffer out;
    ASSERT_EQ(first.Read(out, 5), 5);
    std::unique_ptr<GInStream> clone = first.Clone();
    EXPECT_EQ(Drain(*clone), Drain(first));

    EXPECT_FALSE(GFStripperPFB::IsPFB(*Memory("\x80\x01\x00\x00\x00")));
    EXPECT_FALSE(GFStripperPFB::IsPFB(*Memory("%!PS-AdobeFont")));
}

// A bad marker ends the stream after the bytes read before it, which the
// read that meets it still delivers.
TEST(GFStripperPFBTest, BadMarkerKeepsWhatWasRead) {
    GFStripperPFB stripper(Memory(Segment(1, "abc") + "X\x02\x01\x00\x00\x00z"));
    GBuffer out;
    ASSERT_EQ(stripper.Read(out, 100), 3);
    EXPECT_EQ(std::string(out.GetData(), 3), "abc");
    EXPECT_EQ(stripper.Read(out, 100), -1);
    // A source that ends inside a segment delivers what it has.
    GFStripperPFB cut(Memory(Segment(2, "abcdef").substr(0, 9)));
    EXPECT_EQ(Drain(cut), "abc");
}

TEST(GFStripperPFATest, SectionsOfSyntheticPrograms) {
    const std::string zeros8x64 = [] {
        std::string s;
        for (int i = 0; i < 8; ++i) s += std::string(64, '0') + "\n";
        return s;
    }();
    struct Case {
        const char* name;
        std::string program;
        bool found;
        int64_t l1, l2, l3;
        bool hex;
    } cases[] = {
        {"hex", "%!FontType1 currentfile eexec\r\nA1B2C3D4\nE5F6\n" + zeros8x64 + "cleartomark\n", true, 31,
         14, 532, true},
        {"binary", std::string("/x eexec \x01\x02\x03\x04 rest", 18) + zeros8x64 + "cleartomark", true, 9, 9,
         531, false},
        {"399 zeros", "a eexec\nABCD\n" + std::string(399, '0') + "\ncleartomark", true, 8, 416, 0, true},
        {"interrupted zeros", "a eexec\nABCD\n" + std::string(300, '0') + " " + std::string(300, '0') + "\nx",
         true, 8, 608, 0, true},
        {"no keyword", "a eexecx b xeexec", false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        GFStripperPFA::Sections s;
        ASSERT_EQ(GFStripperPFA::GetSectionLengths(*Memory(c.program), s), c.found) << c.name;
        if (!c.found) continue;
        EXPECT_EQ(s.length1, c.l1) << c.name;
        EXPECT_EQ(s.length2, c.l2) << c.name;
        EXPECT_EQ(s.length3, c.l3) << c.name;
        EXPECT_EQ(s.hex, c.hex) << c.name;
        EXPECT_EQ(s.length1 + s.length2 + s.length3, static_cast<int64_t>(c.program.size())) << c.name;
    }
    // A hexadecimal section becomes binary behind one line feed; every other
    // program passes unchanged.
    GFStripperPFA hex(Memory(cases[0].program));
    EXPECT_EQ(Drain(hex, 5),
              "%!FontType1 currentfile eexec\n\xA1\xB2\xC3\xD4\xE5\xF6" + zeros8x64 + "cleartomark\n");
    GFStripperPFA binary(Memory(cases[1].program));
    EXPECT_EQ(Drain(binary), cases[1].program);
    GFStripperPFA none(Memory(cases[4].program));
    EXPECT_EQ(Drain(none), cases[4].program);
}

// NimbusSans-Regular: the sections fontTools finds, a PFB built from them
// that gives the program back, and a hexadecimal PFA from t1ascii that gives
// the same program with one line feed behind "eexec".
TEST(GFStripperPFATest, NimbusSansMatchesFontToolsAndT1ascii) {
    FONTTEST_REQUIRE_FONT(kNimbusT1);
    const std::string d = fonttest::ReadBytes(kNimbusT1);
    GFStripperPFA::Sections s;
    ASSERT_TRUE(GFStripperPFA::GetSectionLengths(*Memory(d), s));
    EXPECT_EQ(s.length1, 896);
    EXPECT_EQ(s.length2, 102573);
    EXPECT_EQ(s.length3, 532);
    EXPECT_FALSE(s.hex);
    EXPECT_EQ(s.eexecOffset, 890);

    filetest::TempFolder folder("/tmp", "pfa");
    std::string out;
    if (fonttest::RunFontTools(folder.Native(),
                               "import sys\nfrom fontTools.t1Lib import findEncryptedChunks\n"
                               "d = open(sys.argv[1], 'rb').read()\n"
                               "print(' '.join(str(len(c)) for e, c in findEncryptedChunks(d)))\n",
                               "'" + kNimbusT1 + "'", out)) {
        EXPECT_EQ(out, "896 102573 532\n");
    }

    const std::string pfb = Segment(1, d.substr(0, 896)) + Segment(2, d.substr(896, 102573)) +
                            Segment(1, d.substr(896 + 102573)) + "\x80\x03";
    EXPECT_TRUE(GFStripperPFB::IsPFB(*Memory(pfb)));
    GFStripperPFB joined(Memory(pfb));
    EXPECT_TRUE(Drain(joined, 1000) == d);
    // Type 1 fonts are joined and then converted: a binary program passes.
    GFStripperPFA both(std::make_unique<GFStripperPFB>(Memory(pfb)));
    EXPECT_TRUE(Drain(both) == d);

    if (!tooltest::RequireTool("t1ascii")) return;
    fonttest::WriteBytes(folder.Native("n.pfb"), pfb);
    ASSERT_TRUE(
        tooltest::RunTool("t1ascii '" + folder.Native("n.pfb") + "' '" + folder.Native("n.pfa") + "'", out));
    const std::string pfa = fonttest::ReadBytes(folder.Native("n.pfa"));
    GFStripperPFA::Sections hs;
    ASSERT_TRUE(GFStripperPFA::GetSectionLengths(*Memory(pfa), hs));
    EXPECT_TRUE(hs.hex);
    EXPECT_EQ(hs.length3, 532);
    // t1ascii writes its own line ends; the encrypted section is the same.
    auto unixLines = [](std::string text) {
        std::replace(text.begin(), text.end(), '\r', '\n');
        return text;
    };
    EXPECT_TRUE(pfa.substr(0, 895) == d.substr(0, 895));
    GFStripperPFA stripped(Memory(pfa));
    const std::string program = Drain(stripped, 777);
    EXPECT_TRUE(program ==
                pfa.substr(0, 895) + "\n" + d.substr(896, 102573) + pfa.substr(hs.length1 + hs.length2));
    EXPECT_TRUE(unixLines(program) == unixLines(d.substr(0, 895) + "\n" + d.substr(896)));
}

uint32_t WholeSum(const std::string& bytes) {
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t word = 0;
        for (size_t j = 0; j < 4; ++j)
            word = word << 8 | (i + j < bytes.size() ? static_cast<uint8_t>(bytes[i + j]) : 0);
        sum += word;
    }
    return sum;
}

GFFontImp* FontOf(const GRef<GFParsedStreamImp>& imp) { return dynamic_cast<GFFontImp*>(imp.Get()); }

// Each face of a collection becomes a font that fontTools reads with
// checksum checks and no warning, with the collection's table bytes.
TEST(GFStripperTTCTest, CollectionFacesStandAlone) {
    FONTTEST_REQUIRE_FONT(fonttest::kWqyMicroHei);
    filetest::TempFolder folder("/tmp", "ttc");
    const GPathName path(fonttest::kWqyMicroHei.c_str());
    int32_t faces = 0;
    {
        GRef<GFParsedStreamImp> first = GFParsedStreamFactory::ParseCollectionFace(path, 0);
        faces = static_cast<int32_t>(FontOf(first)->GetFace()->num_faces);
    }
    ASSERT_GE(faces, 2);
    std::string files;
    for (int32_t i = 0; i < faces; ++i) {
        GRef<GFParsedStreamImp> imp = GFParsedStreamFactory::ParseCollectionFace(path, i);
        GFStripperTTC stripper(FontOf(imp)->GetFace(), imp);
        const std::string font = Drain(stripper, 100000);
        EXPECT_EQ(WholeSum(font), 0xB1B0AFBAu) << i;
        std::unique_ptr<GInStream> clone = stripper.Clone();
        clone->Reset();
        EXPECT_TRUE(Drain(*clone) == font);
        const std::string file = folder.Native("face" + std::to_string(i) + ".ttf");
        fonttest::WriteBytes(file, font);
        files += " '" + file + "'";
    }
    std::string out;
    const std::string script =
        "import sys, logging\n"
        "from fontTools.ttLib import TTFont, TTCollection\n"
        "class Fail(logging.Handler):\n"
        "    def emit(self, record):\n"
        "        print('LOG', record.getMessage()); sys.exit(1)\n"
        "logging.getLogger('fontTools').addHandler(Fail())\n"
        "collection = TTCollection(sys.argv[1])\n"
        "for i, path in enumerate(sys.argv[2:]):\n"
        "    font = TTFont(path, checkChecksums=2, lazy=False)\n"
        "    source = collection.fonts[i]\n"
        "    assert sorted(font.reader.keys()) == sorted(source.reader.keys()), path\n"
        "    for tag in font.reader.keys():\n"
        "        if tag != 'head':\n"
        "            assert font.reader[tag] == source.reader[tag], tag\n"
        "        font[tag]\n"
        "    assert font['head'].unitsPerEm == source['head'].unitsPerEm\n"
        "print('ok', len(sys.argv) - 2)\n";
    if (fonttest::RunFontTools(folder.Native(), script, "'" + fonttest::kWqyMicroHei + "'" + files, out)) {
        EXPECT_EQ(out, "ok " + std::to_string(faces) + "\n");
    } else if (!fonttest::FontToolsPython().empty()) {
        ADD_FAILURE() << out;
    }
}

TEST(GFStripperTTCTest, SingleFontsPassAndOtherFormatsAreRefused) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    GRef<GFParsedStreamImp> imp = GFParsedStreamFactory::Parse(GPathName(fonttest::kDejaVuSans.c_str()));
    GFStripperTTC stripper(FontOf(imp)->GetFace(), imp);
    EXPECT_TRUE(Drain(stripper) == fonttest::ReadBytes(fonttest::kDejaVuSans));
    FONTTEST_REQUIRE_FONT(fonttest::kUrwPfb + "NimbusSans-Regular.pfb");
    GRef<GFParsedStreamImp> type1 =
        GFParsedStreamFactory::Parse(GPathName((fonttest::kUrwPfb + "NimbusSans-Regular.pfb").c_str()));
    try {
        GFStripperTTC refused(FontOf(type1)->GetFace(), type1);
        FAIL() << "stripped";
    } catch (const GFException& e) {
        EXPECT_EQ(e.GetCode(), 700025);
    }
    try {
        GFStripperOTFTable refused(FontOf(type1)->GetFace(), GFStripperOTFTable::kCFFTag);
        FAIL() << "stripped";
    } catch (const GFException& e) {
        EXPECT_EQ(e.GetCode(), 700030);
    }
    try {
        GFStripperOTFTable missing(FontOf(imp)->GetFace(), GFStripperOTFTable::kCFFTag);
        FAIL() << "stripped";
    } catch (const GFFreeTypeException& e) {
        EXPECT_EQ(e.GetErrorCode(), FT_Err_Table_Missing);
    }
}

TEST(GFStripperOTFTableTest, CFFTableEqualsFontTools) {
    const std::string otf = fonttest::kUrwOpenType + "NimbusSans-Regular.otf";
    FONTTEST_REQUIRE_FONT(otf);
    GFParsedStreamFactory::FontMaker saved = GFParsedStreamFactory::GetFontMaker("CFF");
    GFParsedStreamFactory::SetFontMaker("CFF", [](std::unique_ptr<GFFreeTypeFace> face) {
        return GRef<GFParsedStreamImp>(new GFFontImp(std::move(face)));
    });
    GRef<GFParsedStreamImp> imp = GFParsedStreamFactory::Parse(GPathName(otf.c_str()));
    GFParsedStreamFactory::SetFontMaker("CFF", saved);
    ASSERT_TRUE(imp);
    GFStripperOTFTable table(FontOf(imp)->GetFace(), GFStripperOTFTable::kCFFTag);
    const std::string cff = Drain(table);
    EXPECT_EQ(cff.substr(0, 4), std::string("\x01\x00\x04", 3) + cff[3]);
    filetest::TempFolder folder("/tmp", "otftable");
    std::string out;
    if (fonttest::RunFontTools(folder.Native(),
                               "import sys\nfrom fontTools.ttLib import TTFont\n"
                               "open(sys.argv[2], 'wb').write(TTFont(sys.argv[1]).reader['CFF '])\n",
                               "'" + otf + "' '" + folder.Native("cff.bin") + "'", out)) {
        EXPECT_TRUE(cff == fonttest::ReadBytes(folder.Native("cff.bin")));
    }
}

}  // namespace
