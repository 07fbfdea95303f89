// Multiple-master font resources: instance names read as design vectors,
// the instance of an installed master (here a master found by a double over
// a small multiple-master font), and the Subtype rewrite once a program is
// embedded.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/core/GString.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFFontType1.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/fontresources/GOMMFontResource.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectKey.h"
#include "pdf/objects/GAStream.h"
#include "support/FontTestSupport.h"
#include "support/MultipleMasterFont.h"
#include "support/PdfDocTestSupport.h"

namespace {

// Built from the length, so a zero byte inside the buffer does not cut the text short.
std::string S(const GBuffer& b) { return std::string(b.GetData(), static_cast<size_t>(b.GetLength())); }

// Copies the vector into a sorted map, so that comparisons do not depend on the order ForEach
// visits the axes in, and a surplus axis shows up as well as a missing one.
std::map<std::string, int> Vector(const GOMMFontResource::DesignVector& vector) {
    std::map<std::string, int> out;
    vector.ForEach([&](const GBuffer& axis, const int32_t& value) { out[S(axis)] = value; });
    return out;
}

TEST(GOMMFontResourceNames, InstanceNamesReadAsDesignVectors) {
    struct Case {
        const char* name;
        const char* family;
        std::map<std::string, int> vector;
    };
    // Coordinates go to Weight, Width, Optical-Size and Style in that order. An empty piece counts
    // as 0 only when another underscore closes it: "FooMM__300" gives Weight 0 and Width 300,
    // while the empty end of "Foo_" or "FamilyMM_366_465_11_" adds no axis.
    const Case cases[] = {
        {"FamilyMM_366_465_11_", "FamilyMM", {{"Weight", 366}, {"Width", 465}, {"Optical-Size", 11}}},
        {"FamilyMM_367_400_12_", "FamilyMM", {{"Weight", 367}, {"Width", 400}, {"Optical-Size", 12}}},
        {"NoUnderscores", "NoUnderscores", {}},
        // A fifth coordinate is ignored.
        {"FooMM_1_2_3_4_5", "FooMM", {{"Weight", 1}, {"Width", 2}, {"Optical-Size", 3}, {"Style", 4}}},
        {"FooMM__300", "FooMM", {{"Weight", 0}, {"Width", 300}}},
        // Read as atol reads: digits up to the first other byte.
        {"FooMM_12.5_x", "FooMM", {{"Weight", 12}, {"Width", 0}}},
        {"FooMM_ -7_+8_", "FooMM", {{"Weight", -7}, {"Width", 8}}},
        // Beyond 32 bits: saturated, never wrapped.
        {"FooMM_99999999999_-99999999999", "FooMM", {{"Weight", 2147483647}, {"Width", -2147483647 - 1}}},
        // The family is what stands before the first underscore that has
        // something before it; only underscores give the whole name.
        {"_300", "_300", {{"Weight", 300}}},
        {"__", "_", {{"Weight", 0}}},
        {"Foo_", "Foo", {}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both outputs start with leftovers, so the test also shows that parsing replaces them.
        // This matters most for names without coordinates, where the vector has to come back
        // empty.
        GBuffer family("stale");
        GOMMFontResource::DesignVector vector;
        vector.Set(GBuffer("Stale"), 1);
        GOMMFontResource::ParseInstanceName(GBuffer(c.name), family, vector);
        EXPECT_EQ(S(family), c.family);
        EXPECT_EQ(Vector(vector), c.vector);
    }
}

// Finds the small multiple-master font as the master of family TestMM.
class MasterDouble : public GOMMFontResource {
public:
    // An empty master path makes FindMaster refuse every family.
    MasterDouble(const GADict& dict, std::string master)
        : GOMMFontResource(dict), master(std::move(master)) {}
    // The family last asked for, as UTF-8. It is mutable because FindMaster is const.
    mutable std::string asked;

protected:
    // Records the family before deciding, so a refused one can be checked too. On refusal the font
    // is left as it was passed in.
    bool FindMaster(const GString& family, GFFont& font) const override {
        GBuffer bytes;
        family.ConvertTo(bytes, GEncoding::GetUTF8());
        asked = S(bytes);
        if (asked != "TestMM" || master.empty()) return false;
        font = GFFontType1(filetest::P(master));
        return true;
    }

private:
    std::string master;
};

// Fixture with an open document and the path of a small multiple-master font written into the test
// folder. Tests that need this master skip when the path is empty.
class GOMMFontResourceTest : public PdfDocTest {
protected:
    GOMMFontResourceTest() : PdfDocTest("vandrel-mm") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        doc.Open();
        master = fonttest::WriteMultipleMasterFont(folder.Native());
    }
    void TearDown() override {
        // The document is a member and would outlive TearDown, so it is closed and released here,
        // before the base fixture cleans up.
        doc.Close();
        doc.Reset();
        PdfDocTest::TearDown();
    }

    // Builds an MMType1 font dictionary whose descriptor holds no font program. The dictionary is
    // an indirect object, so a test can hand it to a resource and later read the resource's
    // changes through its own handle.
    GADict Dict(const char* baseFont) {
        GADict dict(doc, kGAIndirect);
        dict.Put(GName("Type"), Name("Font"));
        dict.Put(GName("Subtype"), Name("MMType1"));
        dict.Put(GName("BaseFont"), Name(baseFont));
        GADict descriptor(doc, kGAIndirect);
        descriptor.Put(GName("Type"), Name("FontDescriptor"));
        descriptor.Put(GName("FontName"), Name(baseFont));
        // 32 is the Nonsymbolic bit of the PDF font flags.
        descriptor.Put(GName("Flags"), GANumber(doc, kGADirect, 32));
        dict.Put(GName("FontDescriptor"), descriptor);
        return dict;
    }
    GAName Name(const char* text) { return GAName(doc, GBuffer(text), kGADirect); }
    static std::string Subtype(const GADict& dict) {
        return S(GAName(dict.Get(GName("Subtype"))).GetBytes());
    }

    GADoc doc;
    std::string master;
};

TEST_F(GOMMFontResourceTest, TheFamilyIsTheNameComparedWithInstalledFonts) {
    GRef<GOMMFontResource> font = GMakeRef<GOMMFontResource>(Dict("ABCDEF+FamilyMM_367_400_12_"));
    GString name;
    font->GetStrippedFontName(name);
    EXPECT_EQ(name, GString("FamilyMM"));
    GBuffer family;
    GOMMFontResource::DesignVector vector;
    // This overload takes no name and reads the one in the resource's dictionary. The subset tag
    // "ABCDEF+" must not end up in the family.
    font->ParseInstanceName(family, vector);
    EXPECT_EQ(S(family), "FamilyMM");
    EXPECT_EQ(Vector(vector),
              (std::map<std::string, int>{{"Weight", 367}, {"Width", 400}, {"Optical-Size", 12}}));
    EXPECT_EQ(font->GetFontType(), 4);
    EXPECT_TRUE(font->GetKindSet().Contains(GOObjectKind::kMMFontResource));
    EXPECT_TRUE(font->GetKindSet().Contains(GOObjectKind::kSimpleFontResource));
}

TEST_F(GOMMFontResourceTest, TheInstalledMasterGivesTheInstanceOfTheName) {
    if (master.empty()) GTEST_SKIP() << "t1utils missing";
    struct Case {
        const char* baseFont;
        bool found;
        int64_t weight;
    };
    // The master's weight axis has its default at 500 and ends at 900, so 300 and 850 are taken as
    // they stand, while 2000 is brought back to 900.
    const Case cases[] = {
        {"TestMM_300_", true, 300},
        {"TestMM_850", true, 850},
        // No coordinate: the master's default.
        {"TestMM", true, 500},
        // Outside the axis: its end.
        {"TestMM_2000_", true, 900},
        {"OtherMM_300_", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseFont);
        GRef<MasterDouble> font = GMakeRef<MasterDouble>(Dict(c.baseFont), master);
        GFFont instance;
        ASSERT_EQ(font->FindInstalledFont(instance), c.found);
        // The lookup must ask for the family, not the instance name: "TestMM_300_" asks for
        // "TestMM". For "TestMM" find gives npos and substr keeps the whole name.
        EXPECT_EQ(font->asked, std::string(c.baseFont).substr(0, std::string(c.baseFont).find('_')));
        if (!c.found) {
            EXPECT_TRUE(instance.IsEmpty());
            continue;
        }
        GArray<GBuffer> names;
        GArray<int64_t> minima, maxima, coordinates;
        // The arrays run in parallel, one element per axis. Weight is the first axis, so
        // coordinates[0] is the weight the instance was set to.
        ASSERT_TRUE(GFFontType1(instance).GetMMAxes(names, minima, maxima, coordinates));
        EXPECT_EQ(coordinates[0], c.weight);
    }
}

TEST_F(GOMMFontResourceTest, SubtypeBecomesType1OnlyOnceAProgramIsEmbedded) {
    if (master.empty()) GTEST_SKIP() << "t1utils missing";
    // No installed master: nothing embedded, still a multiple-master font.
    GADict missing = Dict("OtherMM_300_");
    // The resource is a temporary, gone at the end of the statement; what it did or left alone is
    // read from the dictionary.
    EXPECT_FALSE(GMakeRef<MasterDouble>(missing, master)->EmbedFont());
    EXPECT_EQ(Subtype(missing), "MMType1");

    // The instance embedded: a Type 1 font with its program.
    GADict found = Dict("TestMM_300_");
    GRef<MasterDouble> font = GMakeRef<MasterDouble>(found, master);
    EXPECT_TRUE(font->EmbedFont());
    EXPECT_EQ(Subtype(found), "Type1");
    GAStream program;
    EXPECT_TRUE(font->GetFontFileStream(program));

    // A program the descriptor holds under no Type 1 key (a TrueType one
    // goes to FontFile2) leaves it a multiple-master font.
    GADict trueType = Dict("TestMM_400_");
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    // The program is passed in here instead of being looked up through FindMaster, which makes it
    // possible to embed a font of another kind.
    GMakeRef<MasterDouble>(trueType, master)->EmbedFontProgram(GFFont(filetest::P(fonttest::kDejaVuSans)));
    EXPECT_TRUE(trueType.GetDict(GName("FontDescriptor")).Has(GName("FontFile2")));
    EXPECT_EQ(Subtype(trueType), "MMType1");

    // A program stream attached: Type 1.
    GADict attached = Dict("TestMM_500_");
    GADict streamDict(doc, kGADirect);
    streamDict.Put(GName("Subtype"), Name("Type1C"));
    // These bytes are no font, so the Subtype rewrite cannot depend on parsing the program.
    GAStream stream(doc, streamDict, GBuffer("not a real program"), GArray<GAFilter>(), false);
    GMakeRef<MasterDouble>(attached, master)->EmbedFontFileStream(stream);
    EXPECT_EQ(Subtype(attached), "Type1");
}

TEST_F(GOMMFontResourceTest, FontFile3ComesBeforeFontFile) {
    GADict dict = Dict("TestMM_300_");
    GADict descriptor = dict.GetDict(GName("FontDescriptor"));
    // Two separate streams, told apart below by object key and not by content.
    const GAStream first(doc, GADict(doc, kGADirect), GBuffer("3"), GArray<GAFilter>(), false);
    const GAStream second(doc, GADict(doc, kGADirect), GBuffer("1"), GArray<GAFilter>(), false);
    descriptor.Put(GName("FontFile"), second);
    GRef<GOMMFontResource> font = GMakeRef<GOMMFontResource>(dict);
    GAStream found;
    ASSERT_TRUE(font->GetFontFileStream(found));
    EXPECT_EQ(GAObjectKey(found), GAObjectKey(second));
    // The same resource is asked again after its descriptor changed, so the answer has to follow
    // the descriptor as it is now. FontFile is still present and must lose to FontFile3.
    descriptor.Put(GName("FontFile3"), first);
    ASSERT_TRUE(font->GetFontFileStream(found));
    EXPECT_EQ(GAObjectKey(found), GAObjectKey(first));
    // A FontFile2 is no program of this font.
    descriptor.Remove(GName("FontFile3"));
    // Both accepted keys have to go, or one of them would still supply a program.
    descriptor.Remove(GName("FontFile"));
    descriptor.Put(GName("FontFile2"), first);
    // The stream variable still holds the earlier result, so the return value is what counts.
    EXPECT_FALSE(font->GetFontFileStream(found));
}

}  // namespace
