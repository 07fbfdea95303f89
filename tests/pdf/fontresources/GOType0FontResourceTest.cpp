/*
 * Builds Type 0 font dictionaries, either by hand or through GOFontDictBuilder, wraps each in a
 * GOType0FontResource and checks what the resource reads from them and writes into them. The
 * fixture's Type0 makes a small font with one descendant, and the tests then replace entries in
 * that dictionary to reach a special case. Because a resource keeps some of what it has read,
 * several tests make a second resource over the same dictionary to see a changed entry. The later
 * tests save a document, open it again and let qpdf, pdffonts and pdftotext judge the file. Tests
 * that need a font file or a tool check for it before anything else.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GRect.h"
#include "base/core/GSet.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFCIDToGIDMap.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/encodings/GFFontSubset.h"
#include "fonts/encodings/GFPredefinedCMaps.h"
#include "fonts/encodings/GFReport.h"
#include "fonts/encodings/GFSubsetEncodingAdapter.h"
#include "fonts/encodings/GFSubsetterBase.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFParsedStreamFactory.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/fontresources/GOFontDictBuilder.h"
#include "pdf/fontresources/GOFontFileManager.h"
#include "pdf/fontresources/GOType0FontResource.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"
#include "support/PdfDocumentTestSupport.h"
#include "support/PdfObjectText.h"
#include "support/ToolTestSupport.h"

namespace {

namespace B = GOFontDictBuilder;
using testsupport::CodeOf;

// Tests that use this path name it in FONTTEST_REQUIRE_FONT first, before a GFFont is made from
// it.
const std::string kDroid = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// The length is passed along, so zero bytes inside the buffer stay in the string and comparisons
// of binary data cover every byte.
std::string S(const GBuffer& b) { return std::string(b.GetData(), size_t(b.GetLength())); }

// c_str() hands over no length, so this suits text without a zero byte inside.
GString Utf8(const std::string& text) { return GString(text.c_str(), GEncoding::GetUTF8(), false); }

// An endless stream of zeros that counts what it gives.
class EndlessZeros : public GInStream {
public:
    // The guard is tested before the count grows. With reads of 4096 bytes the stream therefore
    // ends after 67,108,864 + 4096 bytes, and a reader without a limit fails the test instead of
    // hanging it.
    int32_t Read(GBuffer& out, int32_t max) override {
        // A guard against a reader that never stops.
        if (given > (int64_t(1) << 26)) return 0;
        // A caller that asks for 65,536 bytes gets 4096, so a reader has to loop and must not take
        // a short read for the end.
        const int32_t n = std::min(max, 4096);
        out.SetLength(n);
        std::fill(out.GetWritableData(), out.GetWritableData() + n, 0);
        given += n;
        return n;
    }
    // The count starts over too: a reader that rewinds the stream when it is done would hide how
    // much it took.
    void Reset() override { given = 0; }
    // The clone counts for itself from 0. Bytes read through a clone don't show in the stream it
    // came from.
    std::unique_ptr<GInStream> Clone() const override { return std::make_unique<EndlessZeros>(); }
    // Bytes handed out since construction or the last Reset. The tests compare it with the
    // reader's limit.
    int64_t given = 0;
};

// Supplies the pieces of a font dictionary. The document they belong to and the folder for saved
// files come from the base class.
class GOType0FontResourceTest : public PdfDocumentTest {
protected:
    GOType0FontResourceTest() : PdfDocumentTest("vandrel-type0") {}

    GANumber Num(double v) { return GANumber(Doc(), kGADirect, v); }
    GAName Nm(const char* v) { return GAName(Doc(), GBuffer(v), kGADirect); }

    // An array of numbers, names and nested arrays of its PDF text.
    GAArray Parse(const std::string& text) { return pdftext::ArrayOf(Doc(), text); }

    // A Type 0 font over Identity-H with a descendant of the subtype and
    // the entries given as PDF text (an empty text leaves the entry out).
    GADict Type0(const char* subtype, const std::vector<std::pair<const char*, std::string>>& entries) {
        // The font and its descendant are objects of their own, while CIDSystemInfo and the
        // DescendantFonts array are written in place. The handle returned here stays usable for
        // changes: the tests go through it to the descendant and put or replace entries.
        GADict font(Doc(), kGAIndirect);
        font.Put(GName("Type"), Nm("Font"));
        font.Put(GName("Subtype"), Nm("Type0"));
        font.Put(GName("BaseFont"), Nm("Test"));
        font.Put(GName("Encoding"), Nm("Identity-H"));
        GADict cid(Doc(), kGAIndirect);
        cid.Put(GName("Type"), Nm("Font"));
        cid.Put(GName("Subtype"), Nm(subtype));
        cid.Put(GName("BaseFont"), Nm("Test"));
        GADict info(Doc(), kGADirect);
        info.Put(GName("Registry"), GAString(Doc(), GBuffer("Adobe"), kGADirect));
        info.Put(GName("Ordering"), GAString(Doc(), GBuffer("Identity"), kGADirect));
        info.Put(GName("Supplement"), Num(0));
        cid.Put(GName("CIDSystemInfo"), info);
        for (const auto& [key, value] : entries) {
            // Lets a table of cases pass all four keys in each row. An empty text that got past
            // this line would reach std::stod, which throws on it.
            if (value.empty()) continue;
            // The outer brackets are cut off because Parse takes the elements alone: "[1 [500
            // 600]]" is parsed as "1 [500 600]".
            if (value[0] == '[') {
                cid.Put(GName(key), Parse(value.substr(1, value.size() - 2)));
            } else if (value[0] == '/') {
                cid.Put(GName(key), Nm(value.c_str() + 1));
            } else {
                // Whatever starts with neither a bracket nor a slash has to be a number, such as
                // "800" for DW; std::stod throws on other text.
                cid.Put(GName(key), Num(std::stod(value)));
            }
        }
        GAArray descendants(Doc(), kGADirect);
        // The one descendant, which the tests reach again with GetDict(0).
        descendants.Append(cid);
        font.Put(GName("DescendantFonts"), descendants);
        return font;
    }

    GFParsedStreamManager& Manager() { return *GOFontFileManager::Get()->GetParsedStreamManager(); }
};

// Each row becomes a font of its own, and each listed CID is asked for its width and its vertical
// metrics. Where W2 gives no origin, vx is half the CID's width, so a width of 500 gives 250.
TEST_F(GOType0FontResourceTest, WidthsAndVerticalMetricsOfTheDescendant) {
    struct Case {
        // The four entries as PDF text, where an empty one is left out of the dictionary. In the
        // first row "1 [500 600]" sets CIDs 1 and 2 one by one, "10 12 700" sets 10 to 12
        // together, and CID 3, which neither names, gets 1000.
        std::string w, dw, w2, dw2;
        // (CID, w0, w1y, vx, vy)
        std::vector<std::vector<double>> expected;
    };
    // The range "5 3 100" runs backwards and covers nothing, so CID 4 keeps the DW of 800. A DW
    // that is a name counts as absent and gives 1000. The one-element DW2 [900] moves the origin
    // to 900 and leaves the advance at -1000. "5 5 -1100 400 950" covers CID 5 alone, so CID 6
    // takes -900 and 870 from DW2 and 150, half of 300, for vx.
    const std::vector<Case> cases = {
        {"[1 [500 600] 10 12 700]",
         "",
         "",
         "",
         {{1, 500, -1000, 250, 880},
          {2, 600, -1000, 300, 880},
          {3, 1000, -1000, 500, 880},
          {12, 700, -1000, 350, 880}}},
        {"[5 3 100 7 [200]]", "800", "", "", {{4, 800, -1000, 400, 880}, {7, 200, -1000, 100, 880}}},
        {"", "/x", "", "", {{1, 1000, -1000, 500, 880}}},
        {"", "", "[5 [-1100 400 950]]", "[900]", {{5, 1000, -1100, 400, 950}, {6, 1000, -1000, 500, 900}}},
        {"[6 [300]]", "", "[5 5 -1100 400 950]", "[870 -900]", {{6, 300, -900, 150, 870}}},
        {"[0 2147483647 500]", "", "", "", {{0, 500, -1000, 250, 880}, {65535, 500, -1000, 250, 880}}},
    };
    for (const Case& c : cases) {
        const GADict dict = Type0("CIDFontType2", {{"W", c.w}, {"DW", c.dw}, {"W2", c.w2}, {"DW2", c.dw2}});
        const GRef<GOType0FontResource> font(new GOType0FontResource(dict));
        for (const auto& e : c.expected) {
            const int32_t cid = static_cast<int32_t>(e[0]);
            EXPECT_EQ(font->GetCIDWidth(cid), e[1]) << c.w << " CID " << cid;
            // No row expects 0 for these three, so an output that the call left alone would be
            // noticed.
            double w1y = 0, vx = 0, vy = 0;
            font->GetVerticalMetrics(cid, w1y, vx, vy);
            EXPECT_EQ(w1y, e[2]) << c.w2 << " CID " << cid;
            EXPECT_EQ(vx, e[3]) << c.w2 << " CID " << cid;
            EXPECT_EQ(vy, e[4]) << c.w2 << " CID " << cid;
        }
    }
    // The whole range is one range.
    const GRef<GOType0FontResource> wide(
        new GOType0FontResource(Type0("CIDFontType2", {{"W", "[0 2147483647 500]"}})));
    // A range up to 2147483647 must not be unrolled into one entry per CID. The defaults after it
    // are those of a font without DW and DW2.
    EXPECT_EQ(wide->GetWidthTable().GetSegments().size(), 1u);
    EXPECT_EQ(wide->GetDefaultWidth(), 1000);
    EXPECT_EQ(wide->GetDefaultVerticalAdvance(), -1000);
    EXPECT_EQ(wide->GetDefaultVerticalOriginY(), 880);
}

// The writing mode comes from the CMap alone: for the Identity CMaps the
// library holds, no program is looked for and no file opened; it agrees
// with the encoding built whole.
TEST_F(GOType0FontResourceTest, TheWritingModeNeedsNoProgram) {
    // heldByTheLibrary marks the CMaps for which the count of opened files must stand still. The
    // other one has to be present on disk.
    struct Case {
        const char* cmap;
        bool vertical;
        bool heldByTheLibrary;
    };
    for (const Case& c : std::vector<Case>{
             {"Identity-H", false, true}, {"Identity-V", true, true}, {"UniJIS-UTF16-V", true, false}}) {
        SCOPED_TRACE(c.cmap);
        // Where the CMap file isn't installed, the row is passed over and the rest of the test
        // still counts.
        if (!c.heldByTheLibrary &&
            !filetest::Exists(std::string("/usr/share/poppler/cMap/Adobe-Japan1/") + c.cmap))
            continue;
        GADict dict = Type0("CIDFontType2", {});
        dict.Put(GName("BaseFont"), Nm("Arial"));
        dict.Put(GName("Encoding"), Nm(c.cmap));
        const GRef<GOType0FontResource> font(new GOType0FontResource(dict));
        // Taken after the resource is made and right before the first question, so the difference
        // is what IsVertical itself opens. The comparison has to come before the second resource
        // below builds its whole encoding, which may open files.
        const int64_t opened = GFParsedStreamFactory::GetOpenCount();
        EXPECT_EQ(font->IsVertical(), c.vertical);
        if (c.heldByTheLibrary) {
            EXPECT_EQ(GFParsedStreamFactory::GetOpenCount(), opened);
        }
        EXPECT_EQ(font->IsVertical(), c.vertical);
        // A separate resource builds the full encoding, so the answers of the first one were given
        // without it.
        const GRef<GOType0FontResource> whole(new GOType0FontResource(dict));
        EXPECT_EQ(whole->GetCompositeEncoding().GetCMap().GetWMode() != 0, c.vertical);
        EXPECT_EQ(whole->IsVertical(), c.vertical);
    }
}

// W has a name among its widths and W2 a name where numbers belong. Three attempts show that a
// failed read leaves nothing behind that a later call would take for a finished table.
TEST_F(GOType0FontResourceTest, AWrongElementRaisesOnEveryCall) {
    GADict dict = Type0("CIDFontType2", {{"W", "[1 [500 /x] 3 3 300]"}, {"W2", "[1 /y]"}});
    const GRef<GOType0FontResource> font(new GOType0FontResource(dict));
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_THROW(font->GetCIDWidth(1), GAExWrongObjectType) << attempt;
        // CID 3 has a sound entry of its own, "3 3 300", yet the bad element before it fails the
        // array as a whole.
        EXPECT_THROW(font->GetCIDWidth(3), GAExWrongObjectType) << "no partial table answers " << attempt;
        EXPECT_THROW(font->GetVerticalAdvance(1), GAExWrongObjectType) << attempt;
    }
    // Mended, the array is read again.
    GAArray(dict.Get(GName("DescendantFonts"))).GetDict(0).Put(GName("W"), Parse("1 [500 600] 3 3 300"));
    // This is the resource that raised above. It sees the mended W without being cleared or made
    // anew.
    EXPECT_EQ(font->GetCIDWidth(2), 600);
    EXPECT_EQ(font->GetCIDWidth(3), 300);
    // A font without a descendant raises too, and its encoding is the
    // fallback's.
    GADict bare(Doc(), kGAIndirect);
    // The font gets a name where the DescendantFonts array belongs, so no descendant can be found.
    bare.Put(GName("Subtype"), Nm("Type0"));
    bare.Put(GName("Encoding"), Nm("Identity-H"));
    bare.Put(GName("DescendantFonts"), Nm("Broken"));
    const GRef<GOType0FontResource> broken(new GOType0FontResource(bare));
    EXPECT_THROW(broken->GetCIDWidth(1), GAExWrongObjectType);
    EXPECT_EQ(broken->GetDescendantKind(), GOType0FontResource::kOtherDescendant);
    // Questions about the kind and the descriptor don't raise, unlike the width: they answer with
    // kOtherDescendant and a null object.
    EXPECT_EQ(broken->GetFontDescriptor().GetType(), kGANullType);
    // The encoding is built in stages. Identity-H could be read from the font itself, but the
    // collection stands in the descendant, so the encoding ends as the empty fallback while its
    // CMap is not the fallback's.
    const GFEncodingComposite& encoding = broken->GetCompositeEncoding();
    EXPECT_TRUE(encoding.IsEmptyFallback()) << "the collection stage failed alone";
    EXPECT_FALSE(encoding.UsesEmptyFallbackCMap()) << "the CMap stage came first";
}

// First the subtype of the descendant decides the kind, then the CIDToGIDMap entry is tried as a
// short stream, as an oversized one and as a source without an end.
TEST_F(GOType0FontResourceTest, DescendantKindsAndTheCIDToGIDMap) {
    // Type1 is not a subtype that the PDF format allows for a descendant. It yields
    // kOtherDescendant and still gets an identity map.
    const std::vector<std::pair<const char*, int32_t>> kinds = {
        {"CIDFontType0", GOType0FontResource::kCIDFontType0},
        {"CIDFontType2", GOType0FontResource::kCIDFontType2},
        {"Type1", GOType0FontResource::kOtherDescendant}};
    for (const auto& [subtype, kind] : kinds) {
        const GRef<GOType0FontResource> font(new GOType0FontResource(Type0(subtype, {})));
        EXPECT_EQ(font->GetDescendantKind(), kind) << subtype;
        EXPECT_EQ(font->GetFontType(), GOFontResource::kType0);
        // Identity-H: an identity map whatever the kind.
        const GFCIDToGIDMap* map = font->GetCompositeEncoding().GetCIDToGIDMap();
        ASSERT_NE(map, nullptr) << subtype;
        EXPECT_TRUE(map->IsIdentity()) << subtype;
        EXPECT_EQ(S(font->GetCompositeEncoding().GetRegistry()), "Adobe");
    }
    // A map of 2n bytes maps CIDs 0 to n - 1.
    GADict dict = Type0("CIDFontType2", {});
    // The length is given because the bytes contain zeros, where a plain C string would end. Two
    // bytes each, high byte first, they map CID 0 to glyph 5, CID 1 to 7 and CID 2 to 9.
    const GBuffer bytes("\x00\x05\x00\x07\x00\x09", 6);
    GArray<GAFilter> flate;
    flate.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    GAArray(dict.Get(GName("DescendantFonts")))
        .GetDict(0)
        .Put(GName("CIDToGIDMap"), GAStream(Doc(), GADict(Doc(), kGADirect), bytes, flate, false));
    const GRef<GOType0FontResource> mapped(new GOType0FontResource(dict));
    const GFCIDToGIDMap* map = mapped->GetCompositeEncoding().GetCIDToGIDMap();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->IsIdentity());
    int32_t gid = -1;
    EXPECT_TRUE(map->GetGID(2, gid));
    EXPECT_EQ(gid, 9);
    // CID 3 would need bytes 6 and 7 of a map that ends at byte 5. The answer is false, not glyph
    // 0.
    EXPECT_FALSE(map->GetGID(3, gid));

    // A Flate bomb: 16 MB of zeros give a map of its 131,072 bytes.
    GBuffer zeros;
    // 16 << 20 is 16,777,216 bytes, 128 times the 131,072 that a map of 65,536 CIDs at two bytes
    // each can use. Zeros deflate to very little, so the size shows itself while decoding.
    zeros.SetLength(16 << 20);
    std::fill(zeros.GetWritableData(), zeros.GetWritableData() + zeros.GetLength(), 0);
    GAArray(dict.Get(GName("DescendantFonts")))
        .GetDict(0)
        .Put(GName("CIDToGIDMap"), GAStream(Doc(), GADict(Doc(), kGADirect), zeros, flate, false));
    // A new resource is needed, since the one above has already built its encoding from the
    // six-byte map.
    const GRef<GOType0FontResource> bomb(new GOType0FontResource(dict));
    ASSERT_NE(bomb->GetCompositeEncoding().GetCIDToGIDMap(), nullptr);
    EXPECT_EQ(bomb->GetCompositeEncoding().GetCIDToGIDMap()->GetBytes().GetLength(),
              GFCIDToGIDMap::kMaxBytes);
    // Whatever the source would still give, only so much is read.
    EndlessZeros endless;
    EXPECT_EQ(GOType0FontResource::ReadCIDToGIDMap(endless)->GetBytes().GetLength(),
              GFCIDToGIDMap::kMaxBytes);
    // The reader may run past its limit by up to 65,536 bytes, room for one buffer read ahead.
    // What it keeps is still exactly the limit.
    EXPECT_LE(endless.given, GFCIDToGIDMap::kMaxBytes + 65536);
    EndlessZeros cidSetData;
    EXPECT_TRUE(GOType0FontResource::ReadCIDSet(cidSetData)->empty());
    // No such margin here: the set's reader must not take one byte more than its limit.
    EXPECT_LE(cidSetData.given, GOType0FontResource::kMaxCIDSetBytes);
}

// Covers the bytes of a set in both directions, then the set inside a font descriptor, where the
// resource and the dictionary have to agree after a removal.
TEST_F(GOType0FontResourceTest, CIDSetsWriteAndReadBack) {
    const GOType0FontResource::CIDSet one9 = {1, 9};
    // Each CID is a bit, counted from the highest bit of the first byte. CID 1 is 0x80 >> 1 = 0x40
    // in byte 0, and CID 9 is bit 1 of byte 1, again 0x40.
    EXPECT_EQ(S(GOType0FontResource::MakeCIDSetBytes(one9)), std::string("\x40\x40", 2));
    EXPECT_EQ(S(GOType0FontResource::MakeCIDSetBytes({0})), std::string("\x80", 1));
    EXPECT_EQ(S(GOType0FontResource::MakeCIDSetBytes({})), "");
    // CID 65535 lies in byte 8191, which makes 8192 bytes. CID 70000 would need 8751, so it has
    // been left out.
    EXPECT_EQ(GOType0FontResource::MakeCIDSetBytes({65535, 70000}).GetLength(), 8192);
    const GBuffer bytes = GOType0FontResource::MakeCIDSetBytes(one9);
    GMemoryInStream in(bytes);
    EXPECT_EQ(*GOType0FontResource::ReadCIDSet(in), one9);

    // In a descriptor: read once, dropped by RemoveCIDSet.
    GADict dict = Type0("CIDFontType2", {});
    // An indirect object, so this handle and the descendant's entry are the same dictionary, and
    // the test can see here what RemoveCIDSet takes out.
    GADict descriptor(Doc(), kGAIndirect);
    GArray<GAFilter> flate;
    flate.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    descriptor.Put(GName("CIDSet"), GAStream(Doc(), GADict(Doc(), kGADirect), bytes, flate, false));
    GAArray(dict.Get(GName("DescendantFonts"))).GetDict(0).Put(GName("FontDescriptor"), descriptor);
    const GRef<GOType0FontResource> font(new GOType0FontResource(dict));
    EXPECT_TRUE(font->HasCIDSet());
    EXPECT_TRUE(font->IsCIDInCIDSet(1));
    EXPECT_TRUE(font->IsCIDInCIDSet(9));
    EXPECT_FALSE(font->IsCIDInCIDSet(2));
    font->RemoveCIDSet();
    EXPECT_FALSE(descriptor.Has(GName("CIDSet")));
    EXPECT_FALSE(font->HasCIDSet());
    // CID 1 was in the set a moment ago. A copy kept by the resource would still say yes.
    EXPECT_FALSE(font->IsCIDInCIDSet(1));
    // A CIDSet that is no stream is none.
    descriptor.Put(GName("CIDSet"), Num(3));
    const GRef<GOType0FontResource> other(new GOType0FontResource(dict));
    EXPECT_FALSE(other->HasCIDSet());
}

// The CIDs of a real subset: the glyphs of "A" and "B" of DejaVu Sans under
// Identity-H (CID = glyph).
TEST_F(GOType0FontResourceTest, ASubsetWritesItsCIDSet) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GFFont font(GPathName(fonttest::kDejaVuSans.c_str()));
    const GString text("AB");
    GADict dict = B::CreateFontDictForFont(font, Doc(), true, B::kEmbedProgram, text, GString(), true, 0);
    ASSERT_TRUE(dict.IsValid());
    const GRef<GOType0FontResource> resource(new GOType0FontResource(dict));
    const GFEncodingComposite& encoding = resource->GetCompositeEncoding();
    GBuffer codes;
    // ConvertTo wants an encoding it may change, while the resource gives out a const one, hence
    // the cast.
    ASSERT_EQ(text.ConvertTo(codes, const_cast<GFEncodingComposite*>(&encoding)), GEncoding::kConverted);
    const GFSubsetEncodingAdapter subsetEncoding(encoding);
    GSet<GString> tags;
    // The subset is given the address of tags, which is declared first and so outlives it.
    GFFontSubset subset(resource->GetFont(), GBuffer(), 0, &tags);
    GFReport report;
    // The result is kept so that the loop can list the reported errors before the assertion ends
    // the test.
    const bool added = subset.AddGlyphs(codes, subsetEncoding, report);
    for (int32_t i = 0; i < report.GetErrors().GetCount(); ++i)
        ADD_FAILURE() << report.GetErrors()[i].GetStringID();
    ASSERT_TRUE(added);
    // Has to follow AddGlyphs, since the CIDs written into the font are those of the glyphs the
    // subset holds by then.
    resource->UpdateGlyphSet(subset);
    int32_t a = -1, b = -1;
    ASSERT_TRUE(font.GetGlyphIndexFromUnicode('A', 0, a));
    ASSERT_TRUE(font.GetGlyphIndexFromUnicode('B', 0, b));
    ASSERT_TRUE(resource->HasCIDSet());
    const auto cids = resource->GetCIDSet();
    // The expected CIDs are asked from the font file, not written down, so they follow the
    // installed font. The comparison is for equality: any further CID in the set would fail it.
    EXPECT_EQ(*cids, (GOType0FontResource::CIDSet{a, b}));
}

TEST_F(GOType0FontResourceTest, ReachabilityOfCFFDescendants) {
    const GFFont noto(GPathName(fonttest::NotoSubset().c_str()));
    struct Case {
        const char* cmap;
        bool fully;
    };
    // Japan1 CIDs the subset's font has no glyph for are not reached.
    const Case cases[] = {{"Identity-H", true}, {"UniJIS-UTF16-H", false}};
    for (const Case& c : cases) {
        GRef<GFEncodingComposite> encoding(new GFEncodingComposite);
        // Fills the empty encoding in place from the named CMap and the font, and
        // CreateType0FontDict then turns it into dictionaries. Both rows use the same font, so a
        // different answer can come from the CMap alone.
        SetUpCompositeEncodingForCMapName(Manager(), noto, true, GBuffer(c.cmap), *encoding);
        GADict dict = B::CreateType0FontDict(GString("Noto"), *encoding, B::kEmbedProgram, Doc());
        ASSERT_TRUE(dict.IsValid());
        const GRef<GOType0FontResource> font(new GOType0FontResource(dict));
        EXPECT_EQ(font->GetDescendantKind(), GOType0FontResource::kCIDFontType0);
        EXPECT_EQ(font->IsFullyEncoded(), c.fully) << c.cmap;
    }
}

// Rewriting a font over DroidSansFallbackFull: re-encoding keeps what the
// new encoding still says, the writing mode turns and turns back.
TEST_F(GOType0FontResourceTest, RewritingTheDictionaries) {
    // All steps work on one font, and each starts from the dictionaries the step before left.
    // Their order is therefore part of the test.
    FONTTEST_REQUIRE_FONT(kDroid);
    const GFFont droid(GPathName(kDroid.c_str()));
    const GString text = Utf8("\xE6\xBC\xA2\xE5\xAD\x97");  // 漢字
    GADict dict = B::CreateFontDictForFont(droid, Doc(), true, B::kEmbedProgram, text, GString(), true, 0);
    ASSERT_TRUE(dict.IsValid());
    const GRef<GOType0FontResource> font(new GOType0FontResource(dict));
    ASSERT_TRUE(font->IsEmbedded());
    // Refers to the encoding that the resource holds now. The first ReplaceEncoding below puts
    // another in its place, so the copy is made before that and this reference isn't used
    // afterwards.
    const GFEncodingComposite& current = font->GetCompositeEncoding();
    ASSERT_TRUE(current.HasUnicodeMap());

    // The same text map: ToUnicode stays.
    GRef<GFEncodingComposite> same(new GFEncodingComposite(current));
    font->ReplaceEncoding(same.Get(), true);
    EXPECT_TRUE(dict.Has(GName("ToUnicode")));
    // Addresses are compared: the resource holds the very object it was given, not a copy.
    EXPECT_EQ(&font->GetCompositeEncoding(), same.Get());

    // Another collection: W rewritten, and answered at once.
    const double before = font->GetCIDWidth(1);
    GRef<GFEncodingComposite> japan1(new GFEncodingComposite);
    SetUpCompositeEncodingForCMapName(Manager(), droid, true, GBuffer("UniJIS-UTF16-H"), *japan1);
    font->ReplaceEncoding(japan1.Get(), false);
    // Fetched once and used to the end of the test. Later changes to the descendant, such as its
    // new name, are seen through this handle.
    const GADict descendant = font->GetDescendantFont();
    EXPECT_EQ(S(GAString(descendant.GetDict(GName("CIDSystemInfo")).Get(GName("Ordering"))).GetBytes()),
              "Japan1");
    // CIDs now follow the collection's numbering and no longer equal the font's glyph numbers, so
    // an identity map won't do and a stream has to translate them.
    EXPECT_EQ(descendant.Get(GName("CIDToGIDMap")).GetType(), kGAStreamType);
    // The W just written is parsed again and its first range compared with the resource's own
    // answer. Widths remembered from the former encoding would differ from the file.
    const GOCIDWidthTable written = GOCIDWidthTable::Read(GAArray(descendant.Get(GName("W"))));
    ASSERT_FALSE(written.IsEmpty());
    const auto& first = written.GetSegments().front();
    EXPECT_EQ(font->GetCIDWidth(first.first), first.value);
    (void)before;
    EXPECT_EQ(S(GAStream(dict.Get(GName("Encoding"))).GetDict().GetName(GName("CMapName")).GetBytes()),
              "UniJIS-UTF16-H")
        << "an embedded font gets its CMap embedded";

    // Down the page and back.
    font->SetWritingMode(1);
    EXPECT_TRUE(font->IsVertical());
    // Either entry is enough: when all glyphs share the default vertical metrics, W2 has nothing
    // to add.
    EXPECT_TRUE(descendant.Has(GName("W2")) || descendant.Has(GName("DW2")));
    font->SetWritingMode(0);
    EXPECT_FALSE(font->IsVertical());
    // The writing mode is 0 or 1, and 2 raises instead of being rounded to one of them. A null
    // encoding is turned away in the same manner on the next line.
    EXPECT_EQ(CodeOf([&] { font->SetWritingMode(2); }), 1114017);
    EXPECT_EQ(CodeOf([&] { font->SetTextEncoding(nullptr, false); }), 2450);

    // Renaming reaches the descendant and its descriptor.
    font->SetFontName(GString("Renamed"));
    EXPECT_EQ(S(GAName(dict.Get(GName("BaseFont"))).GetBytes()), "Renamed");
    EXPECT_EQ(S(GAName(descendant.Get(GName("BaseFont"))).GetBytes()), "Renamed");
    EXPECT_EQ(S(GAName(descendant.GetDict(GName("FontDescriptor")).Get(GName("FontName"))).GetBytes()),
              "Renamed");
}

// Embedding writes the map and the CMap, unembedding turns both back; the
// page's text reads the same throughout.
TEST_F(GOType0FontResourceTest, EmbedAndUnembed) {
    // Three files are made in turn, without the program, with it and without it again, each from
    // the saved file before. The outside tools must accept each one and read the same text.
    FONTTEST_REQUIRE_FONT(kDroid);
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("pdffonts") ||
        !tooltest::RequireTool("pdftotext"))
        return;
    const GFFont droid(GPathName(kDroid.c_str()));
    const std::string utf8 = "\xE6\xBC\xA2\xE5\xAD\x97";  // 漢字
    const GString text = Utf8(utf8);
    GADict dict = B::CreateFontDictForFont(droid, Doc(), true, B::kDescriptorOnly, text, GString(), true, 0);
    ASSERT_TRUE(dict.IsValid());
    // Remembered for the last step, which must bring back exactly this name. It must not be
    // Identity-H, whose codes would be glyph numbers and mean nothing once the program is gone.
    const std::string cmapName = S(GAName(dict.Get(GName("Encoding"))).GetBytes());
    ASSERT_NE(cmapName, "Identity-H") << "a predefined CMap of a collection";
    const GRef<GOType0FontResource> font(new GOType0FontResource(dict));
    GBuffer codes;
    ASSERT_EQ(text.ConvertTo(codes, const_cast<GFEncodingComposite*>(&font->GetCompositeEncoding())),
              GEncoding::kConverted);
    document->InsertNewPage(0, GRect{0, 0, 612, 792});
    GADict pageDict = document->GetPage(0)->GetDict();
    GADict resources(Doc(), kGADirect), fonts(Doc(), kGADirect);
    // The name F1 appears again in the content stream and in the lookup of step, and all three
    // have to agree.
    fonts.Put(GName("F1"), dict);
    resources.Put(GName("Font"), fonts);
    pageDict.Put(GName("Resources"), resources);
    std::string hex;
    for (int32_t i = 0; i < codes.GetLength(); ++i) {
        char two[3];
        // Without the cast a byte of 0x80 or more would be sign-extended where char is signed:
        // 0x97 would print as FFFFFF97 and be cut to "FF". Three chars hold two digits and the
        // closing zero.
        std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(codes.GetData()[i]));
        hex += two;
    }
    // A hexadecimal string takes any code bytes as they are, where parentheses or backslashes in a
    // literal string would need escaping.
    const std::string content = "BT /F1 24 Tf 72 700 Td <" + hex + "> Tj ET";
    pageDict.Put(GName("Contents"), GAStream(Doc(), GADict(Doc(), kGADirect), GBuffer(content.c_str()),
                                             GArray<GAFilter>(), false));
    // Each step opens the file of the one before and saves its own.
    auto check = [&](const std::string& saved, const char* emb) {
        // out is reused by each tool. The first check goes on after a failure, while pdffonts and
        // pdftotext must have run for their output to be worth searching.
        std::string out;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + saved + "' 2>&1", out)) << out;
        ASSERT_TRUE(tooltest::RunTool("pdffonts '" + saved + "' 2>&1", out));
        EXPECT_NE(out.find("CID TrueType"), std::string::npos) << out;
        EXPECT_NE(out.find(std::string(" ") + emb + " "), std::string::npos) << saved << out;
        ASSERT_TRUE(tooltest::RunTool("pdftotext -raw '" + saved + "' - 2>&1", out));
        // Compares the beginning alone, as pdftotext adds line and page ends after the text.
        EXPECT_EQ(out.substr(0, utf8.size()), utf8) << saved;
    };
    auto step = [&](const std::string& from, const std::string& to, auto&& change) {
        // Everything is looked up afresh in the opened file, so what a step tests is what the one
        // before really saved and not objects still in memory.
        GODocument opened{filetest::P(from)};
        const GADict page = opened.GetPage(0)->GetDict();
        const GADict fontDict = page.GetDict(GName("Resources")).GetDict(GName("Font")).GetDict(GName("F1"));
        const GRef<GOType0FontResource> resource(new GOType0FontResource(fontDict));
        change(*resource, fontDict);
        opened.Save(GADocSaveParams(0, filetest::P(to), 0, 0));
    };
    const std::string plain = folder.Native("plain.pdf");
    document->Save(GADocSaveParams(0, filetest::P(plain), 0, 0));
    check(plain, "no");
    const std::string embedded = folder.Native("embedded.pdf");
    step(plain, embedded, [&](GOType0FontResource& resource, const GADict& fontDict) {
        EXPECT_TRUE(resource.EmbedFontProgram(droid));
        EXPECT_EQ(fontDict.Get(GName("Encoding")).GetType(), kGAStreamType);
        const GADict descendant = resource.GetDescendantFont();
        ASSERT_EQ(descendant.Get(GName("CIDToGIDMap")).GetType(), kGAStreamType);
        std::unique_ptr<GInStream> map = GAStream(descendant.Get(GName("CIDToGIDMap"))).GetInStream(true);
        // The map is counted piece by piece until Read gives nothing more. It comes to the full
        // 131,072 bytes, not just the part up to the last CID in use.
        int64_t mapBytes = 0;
        GBuffer piece;
        for (int32_t n; (n = map->Read(piece, 65536)) > 0;) mapBytes += n;
        EXPECT_EQ(mapBytes, GFCIDToGIDMap::kMaxBytes);
    });
    check(embedded, "yes");
    const std::string unembedded = folder.Native("unembedded.pdf");
    step(embedded, unembedded, [&](GOType0FontResource& resource, const GADict& fontDict) {
        EXPECT_TRUE(resource.Unembed());
        // With the program go the things that depended on it: the embedded CMap becomes a name
        // again, and both the map and FontFile2 disappear.
        EXPECT_EQ(S(GAName(fontDict.Get(GName("Encoding"))).GetBytes()), cmapName);
        const GADict descendant = resource.GetDescendantFont();
        EXPECT_FALSE(descendant.Has(GName("CIDToGIDMap")));
        EXPECT_FALSE(descendant.GetDict(GName("FontDescriptor")).Has(GName("FontFile2")));
    });
    check(unembedded, "no");
}

// Each method that rewrites the font is tried on a file whose permissions forbid changes. Each
// must raise before it has touched a dictionary.
TEST_F(GOType0FontResourceTest, ALockedDocumentStaysAsItWas) {
    FONTTEST_REQUIRE_FONT(kDroid);
    if (!tooltest::RequireTool("qpdf")) return;
    const GFFont droid(GPathName(kDroid.c_str()));
    const GString text = Utf8("\xE6\xBC\xA2\xE5\xAD\x97");
    GADict dict = B::CreateFontDictForFont(droid, Doc(), true, B::kDescriptorOnly, text, GString(), true, 0);
    ASSERT_TRUE(dict.IsValid());
    document->InsertNewPage(0, GRect{0, 0, 612, 792});
    GADict pageDict = document->GetPage(0)->GetDict();
    GADict resources(Doc(), kGADirect), fonts(Doc(), kGADirect);
    fonts.Put(GName("F1"), dict);
    resources.Put(GName("Font"), fonts);
    pageDict.Put(GName("Resources"), resources);
    const std::string plain = folder.Native("plain.pdf");
    document->Save(GADocSaveParams(0, filetest::P(plain), 0, 0));
    const std::string locked = folder.Native("locked.pdf");
    std::string out;
    // The empty user password lets the file be opened without asking, while --modify=none
    // withholds the right to change it.
    ASSERT_TRUE(tooltest::RunTool(
        "qpdf --encrypt \"\" owner 256 --modify=none -- '" + plain + "' '" + locked + "' 2>&1", out))
        << out;
    // Read before the document is opened, as the state to compare with after it has been closed.
    const std::string bytes = filetest::ReadFile(locked);
    {
        GODocument opened{filetest::P(locked)};
        const GADict page = opened.GetPage(0)->GetDict();
        const GADict font = page.GetDict(GName("Resources")).GetDict(GName("Font")).GetDict(GName("F1"));
        const GRef<GOType0FontResource> resource(new GOType0FontResource(font));
        EXPECT_EQ(CodeOf([&] { resource->SetWritingMode(1); }), 1122100);
        EXPECT_EQ(CodeOf([&] { resource->SetFontName(GString("Other")); }), 1122100);
        EXPECT_EQ(CodeOf([&] { resource->RemoveCIDSet(); }), 1122100);
        // Copying the encoding reads the font and changes nothing, so it has to work here; putting
        // the copy into the font is what raises.
        GRef<GFEncodingComposite> copy(new GFEncodingComposite(resource->GetCompositeEncoding()));
        EXPECT_EQ(CodeOf([&] { resource->ReplaceEncoding(copy.Get(), true); }), 1122100);
        EXPECT_EQ(S(GAName(font.Get(GName("Encoding"))).GetBytes()).substr(0, 3), "Uni");
        // SetWritingMode(1) would have left vertical metrics behind had it begun to write before
        // asking for the right to.
        EXPECT_FALSE(resource->GetDescendantFont().Has(GName("W2")));
    }
    // The document was closed at the end of the block, so anything written on closing would show
    // as well.
    EXPECT_EQ(filetest::ReadFile(locked), bytes);
}

}  // namespace
