#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FontResourceTestSupport.h"
#include "base/core/GRef.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/encodings/GFFontSubset.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/encodings/GFSubsetEncodingAdapter.h"
#include "fonts/objects/GFFileManager.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFFontImp.h"
#include "pdf/fontresources/GOFontFileManager.h"
#include "pdf/fontresources/GOTrueTypeFontResource.h"
#include "pdf/fontresources/GOType1FontResource.h"
#include "pdf/objects/GADoc.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ExceptionTestSupport.h"

namespace {

using namespace fontrestest;

class GOFontProgramLookupTest : public PdfDocumentTest {
protected:
    GOFontProgramLookupTest() : PdfDocumentTest("vandrel-fontlookup") {}

    // The call is qualified because this member hides the namespace function of the same name;
    // unqualified, it would find only the two-argument member and not compile.
    GADict FontDict(const char* subtype, const char* baseFont) {
        return fontrestest::FontDict(Doc(), subtype, baseFont);
    }
    // The data is one byte and no real font. That is enough here, since the test asks which stream
    // is found and never has it parsed. A null subtype leaves the Subtype key out altogether.
    GAStream Program(const char* subtype) {
        GADict dict(Doc(), kGADirect);
        if (subtype != nullptr) dict.Put(GName("Subtype"), Name(Doc(), subtype));
        return GAStream(Doc(), dict, GBuffer("x"), GArray<GAFilter>(), false);
    }
    // The installed fonts become those of the folder alone.
    void InstallOnly(const std::string& path) { installed.Only(path); }

    // A member and not a local, so that the chosen folder stays in force through the whole test
    // body. GoogleTest builds a new fixture object for each test.
    InstalledFontsScope installed;
};

// The choice depends on the Subtype of the font and, for FontFile3, on the Subtype of the stream
// too. A key that doesn't suit the font is passed over as if it were missing.
TEST_F(GOFontProgramLookupTest, FontFileKeysInTheirOrder) {
    struct Case {
        const char* subtype;
        std::vector<std::pair<const char*, const char*>> files;  // key, stream Subtype
        const char* found;                                       // key, or null
    };
    // Where both keys are usable, FontFile3 wins: the first row offers FontFile2 and an OpenType
    // FontFile3 to a TrueType font and expects the latter. The same key holding Type1C is refused
    // for TrueType in the third row but taken for Type1 in the fifth.
    const std::vector<Case> cases = {
        {"TrueType", {{"FontFile2", nullptr}, {"FontFile3", "OpenType"}}, "FontFile3"},
        {"TrueType", {{"FontFile2", nullptr}}, "FontFile2"},
        {"TrueType", {{"FontFile3", "Type1C"}}, nullptr},
        {"TrueType", {{"FontFile", nullptr}}, nullptr},
        {"Type1", {{"FontFile", nullptr}, {"FontFile3", "Type1C"}}, "FontFile3"},
        {"Type1", {{"FontFile", nullptr}}, "FontFile"},
        {"Type1", {{"FontFile2", nullptr}}, nullptr},
    };
    for (const Case& c : cases) {
        GADict dict = FontDict(c.subtype, "NoSuchFontAnywhere-Qx");
        GADict descriptor(Doc(), kGAIndirect);
        GAStream wanted;
        for (const auto& [key, subtype] : c.files) {
            const GAStream stream = Program(subtype);
            descriptor.Put(GName(key), stream);
            // The conversion to std::string makes this a comparison of text; two plain char
            // pointers would be compared by address.
            if (c.found != nullptr && std::string(key) == c.found) wanted = stream;
        }
        dict.Put(GName("FontDescriptor"), descriptor);
        GRef<GOFontResource> font = Factory().GetFontResource(dict);
        GAStream stream;
        const bool embedded = font->GetFontFileStream(stream);
        EXPECT_EQ(embedded, c.found != nullptr) << c.subtype << " " << c.files.size();
        EXPECT_EQ(font->IsEmbedded(), c.found != nullptr);
        if (embedded) {
            // The streams hold the same byte, so their contents could not show which one came
            // back; the object keys can.
            EXPECT_TRUE(GAObjectKey(stream) == GAObjectKey(wanted)) << c.found;
        }
    }
    // No descriptor dictionary: nothing.
    GADict none = FontDict("Type1", "X");
    // The key is present but has the wrong type, which must count as having no descriptor and must
    // not raise.
    none.Put(GName("FontDescriptor"), Number(Doc(), 1));
    GAStream stream;
    EXPECT_FALSE(Factory().GetFontResource(none)->GetFontFileStream(stream));
}

// Helvetica is served by an installed Arial: the fixtures are DejaVuSans
// and NimbusSans-Bold renamed by fontTools to ArialMT and Arial-BoldMT.
TEST_F(GOFontProgramLookupTest, StandardNamesFindTheirStandIns) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const std::string bold = fonttest::kUrwOpenType + "NimbusSans-Bold.otf";
    FONTTEST_REQUIRE_FONT(bold);
    const std::string fixtures = folder.Native("fixtures");
    filetest::MakeFolder(fixtures);
    // Name records 1 and 4 hold the family and full names, record 6 the PostScript name. A CFF
    // table carries a font name of its own, so that is changed as well for the .otf file.
    const char* script = R"(
import sys
from fontTools.ttLib import TTFont
def rename(src, dst, family, ps):
    f = TTFont(src)
    for rec in f['name'].names:
        if rec.nameID in (1, 4): rec.string = family
        if rec.nameID == 6: rec.string = ps
    if 'CFF ' in f: f['CFF '].cff.fontNames = [ps]
    f.save(dst)
rename(sys.argv[1], sys.argv[3] + '/Arial.ttf', 'Arial', 'ArialMT')
rename(sys.argv[2], sys.argv[3] + '/ArialBold.otf', 'Arial Bold', 'Arial-BoldMT')
print('ok')
)";
    std::string out;
    // The three quoted paths become sys.argv[1] to sys.argv[3] in this order; the quotes keep a
    // path with spaces in one piece.
    if (!fonttest::RunFontTools(folder.Native(""), script,
                                "'" + fonttest::kDejaVuSans + "' '" + bold + "' '" + fixtures + "'", out)) {
        TOOLTEST_ORACLE_UNAVAILABLE("fontTools could not rename the fixtures: " + out);
    }
    InstallOnly(fixtures);

    struct Case {
        const char* subtype;
        const char* baseFont;
        const char* program;  // PostScript name of the program found, or ""
        int32_t source;
    };
    const std::vector<Case> cases = {
        {"TrueType", "Helvetica", "ArialMT", GOFontResource::kSourceSubstitute},
        {"TrueType", "ABCDEF+Helvetica", "ArialMT", GOFontResource::kSourceSubstitute},
        {"TrueType", "Arial", "", GOFontResource::kNoProgram},
        {"TrueType", "ArialMT", "ArialMT", GOFontResource::kSourceInstalled},
        // An OpenType CFF font serves a Type 1 font; a TrueType one does not.
        {"Type1", "Helvetica-Bold", "Arial-BoldMT", GOFontResource::kSourceSubstitute},
        {"Type1", "Helvetica", "", GOFontResource::kNoProgram},
        // Stand-ins are listed for the standard names only.
        {"Type1", "Arial,Bold", "", GOFontResource::kNoProgram},
        {"TrueType", "Helvetica-Bold", "", GOFontResource::kNoProgram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.subtype) + " " + c.baseFont);
        GRef<GOFontResource> font = Factory().GetFontResource(FontDict(c.subtype, c.baseFont));
        GFFont program;
        // The first character of an empty string is its terminating zero, so this reads as "a
        // program is expected".
        EXPECT_EQ(font->FindInstalledFont(program), *c.program != 0);
        EXPECT_EQ(U(program.IsEmpty() ? GString() : program.GetPostScriptName()), c.program);
        EXPECT_EQ(font->IsInstalledFontAvailable(), *c.program != 0);
        GString name("unchanged");
        EXPECT_EQ(font->GetFontSource(name), c.source);
        EXPECT_EQ(U(name), c.source == GOFontResource::kNoProgram ? "" : c.baseFont);
        // Kept: a second call leaves the name alone.
        GString again("unchanged");
        EXPECT_EQ(font->GetFontSource(again), c.source);
        EXPECT_EQ(U(again), "unchanged");
        int32_t reason = 0;
        // The reason is looked at only after a refusal.
        EXPECT_EQ(font->CanEmbed(reason), *c.program != 0);
        if (*c.program == 0) {
            EXPECT_EQ(reason, GOFontResource::kNoInstalledCopy);
        }
    }
}

// A Type 1 font takes an installed OpenType CFF program before a Type 1
// program of the same name; a TrueType font takes neither.
TEST_F(GOFontProgramLookupTest, OpenTypeCFFComesBeforeType1) {
    FONTTEST_REQUIRE_FONT(kNimbusT1);
    FONTTEST_REQUIRE_FONT(kNimbusOtf);
    const std::string fixtures = folder.Native("both");
    filetest::MakeFolder(fixtures);
    // This overload of copy_file throws if the target exists, so the folder must not already hold
    // the file.
    std::filesystem::copy_file(kNimbusT1, fixtures + "/NimbusSans-Regular.t1");
    InstallOnly(fixtures);
    GFFont program;
    // With the Type 1 file alone in the folder the search succeeds. That shows the file is
    // acceptable in itself, so the other kind found below is due to the added OpenType file.
    ASSERT_TRUE(
        Factory().GetFontResource(FontDict("Type1", "NimbusSans-Regular"))->FindInstalledFont(program));
    EXPECT_TRUE(program.GetFontImp().IsKindOf(GFStreamKind::FontType1()));
    std::filesystem::copy_file(kNimbusOtf, fixtures + "/NimbusSans-Regular.otf");
    InstallOnly(fixtures);
    // A new dictionary gives a new resource, so no answer kept by the first one can be reused. The
    // tag also shows that the installed name is matched without it.
    ASSERT_TRUE(Factory()
                    .GetFontResource(FontDict("Type1", "ABCDEF+NimbusSans-Regular"))
                    ->FindInstalledFont(program));
    EXPECT_TRUE(program.GetFontImp().IsKindOf(GFStreamKind::FontOTFCFF()));
    EXPECT_FALSE(
        Factory().GetFontResource(FontDict("TrueType", "NimbusSans-Regular"))->FindInstalledFont(program));
    // The variable still held the CFF font of the step before, so this also proves that a failed
    // search empties its output.
    EXPECT_TRUE(program.IsEmpty());
}

// CharSet of a subset of glyphs named b, a, B and ab (a font made by
// fontTools), read back and removed.
TEST_F(GOFontProgramLookupTest, CharSetsOfSubsets) {
    const std::string fixture = folder.Native("names.otf");
    // The glyph order is not alphabetical, so the sorted CharSet expected below cannot simply
    // follow it. The character map is empty, which leaves the glyph names as the way to reach the
    // glyphs.
    const char* script = R"(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
names = ['.notdef', 'b', 'a', 'B', 'ab']
fb = FontBuilder(1000, isTTF=False)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({})
strings = {}
for i, n in enumerate(names):
    p = T2CharStringPen(500, None)
    p.moveTo((0, 0)); p.lineTo((100 + 50 * i, 0)); p.lineTo((100, 700)); p.closePath()
    strings[n] = p.getCharString()
fb.setupCFF('NamesTest', {'FullName': 'NamesTest'}, strings, {})
fb.setupHorizontalMetrics({n: (500, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({'familyName': 'NamesTest', 'styleName': 'Regular', 'psName': 'NamesTest'})
fb.setupOS2(); fb.setupPost(); fb.save(sys.argv[1])
print('ok')
)";
    std::string out;
    if (!fonttest::RunFontTools(folder.Native(""), script, "'" + fixture + "'", out))
        TOOLTEST_ORACLE_UNAVAILABLE("fontTools could not build the fixture: " + out);
    const GFFont program(filetest::P(fixture));
    // The four named glyphs and .notdef.
    ASSERT_EQ(program.GetGlyphCount(), 5);

    GADict dict = FontDict("Type1", "NamesTest");
    GADict descriptor(Doc(), kGAIndirect);
    descriptor.Put(GName("Flags"), Number(Doc(), 4));
    dict.Put(GName("FontDescriptor"), descriptor);
    GRef<GOFontResource> made = Factory().GetFontResource(dict);
    ASSERT_TRUE(made->GetKindSet().Contains(GOObjectKind::kType1FontResource));
    // The cast is valid because the kind was asserted just before. The pointer is borrowed: made
    // must outlive it.
    auto* font = static_cast<GOType1FontResource*>(made.Get());
    EXPECT_FALSE(font->HasCharSet());
    // Without a CharSet not even .notdef is a member; once there is one, .notdef belongs to it
    // although it is never listed.
    EXPECT_FALSE(font->IsGlyphInCharSet(GBuffer(".notdef")));

    // Codes 1 to 4 get the four glyph names, which is how the subset below turns codes into
    // glyphs.
    GRef<GFEncodingSimple> encoding(new GFEncodingSimple);
    encoding->SetBaseEncodingName(GBuffer("StandardEncoding"));
    encoding->SetDifference(1, GBuffer("b"));
    encoding->SetDifference(2, GBuffer("a"));
    encoding->SetDifference(3, GBuffer("B"));
    encoding->SetDifference(4, GBuffer("ab"));
    encoding->SetFont(program);
    GFFontSubset subset(program, nullptr);
    // These bytes are character codes, not glyph numbers. Code 1 comes twice, yet its glyph b must
    // appear only once in the CharSet.
    ASSERT_TRUE(subset.AddGlyphs(GBuffer("\x01\x02\x03\x04\x01"), GFSubsetEncodingAdapter(*encoding)));
    font->UpdateGlyphSet(subset);
    // Names are sorted by byte value, so B (0x42) precedes a (0x61), and a precedes the longer ab.
    // The slash stands before each name, and .notdef is left out.
    EXPECT_EQ(S(descriptor.GetString(GName("CharSet")).GetBytes()), "/B/a/ab/b");
    EXPECT_TRUE(font->HasCharSet());
    for (const char* name : {"B", "a", "ab", "b", ".notdef"})
        EXPECT_TRUE(font->IsGlyphInCharSet(GBuffer(name)));
    // Case counts, the empty name is never a member, and the slash is a separator and not part of
    // a name.
    for (const char* name : {"A", "c", "", "/a"}) EXPECT_FALSE(font->IsGlyphInCharSet(GBuffer(name)));
    EXPECT_EQ(font->GetCharSet()->GetCount(), 4);

    // Strings as written by others: empty pieces drop out.
    struct Stored {
        const char* text;
        int count;
    };
    // "A//B/" splits into A, nothing, B and nothing, which leaves two names. An empty string is
    // still a CharSet, with no names, and a repeated name counts once.
    for (const Stored& s : {Stored{"A//B/", 2}, Stored{"", 0}, Stored{"/A/A", 1}}) {
        descriptor.Put(GName("CharSet"), GAString(Doc(), GBuffer(s.text), kGADirect));
        // The parsed set is kept, so without this release the font would go on answering from the
        // previous string.
        font->ReleaseFont();
        ASSERT_TRUE(font->HasCharSet()) << s.text;
        EXPECT_EQ(font->GetCharSet()->GetCount(), s.count) << s.text;
        EXPECT_TRUE(font->IsGlyphInCharSet(GBuffer(".notdef")));
    }
    // A name is no CharSet.
    descriptor.Put(GName("CharSet"), Name(Doc(), "A"));
    font->ReleaseFont();
    EXPECT_FALSE(font->HasCharSet());
    // A copy reads nothing again.
    descriptor.Put(GName("CharSet"), GAString(Doc(), GBuffer("/Q"), kGADirect));
    font->ReleaseFont();
    // Asking makes the font read the set now, before the copy is taken.
    ASSERT_TRUE(font->HasCharSet());
    GRef<GOType1FontResource> copy(static_cast<GOType1FontResource*>(font->Clone(nullptr)));
    // With the key gone, the copy can know Q only from the set it took over.
    descriptor.Remove(GName("CharSet"));
    EXPECT_TRUE(copy->IsGlyphInCharSet(GBuffer("Q")));

    font->RemoveCharSet();
    EXPECT_FALSE(descriptor.Has(GName("CharSet")));
    // A font that read the descriptor again would find this entry and answer true below.
    descriptor.Put(GName("CharSet"), GAString(Doc(), GBuffer("/R"), kGADirect));
    // Known to be gone without reading the descriptor again.
    EXPECT_FALSE(font->HasCharSet());
    // NamesTest is no standard name, while Helvetica is one even behind a subset tag.
    EXPECT_FALSE(font->IsStandardFont());
    EXPECT_TRUE(static_cast<GOType1FontResource*>(
                    Factory().GetFontResource(FontDict("Type1", "ABCDEF+Helvetica")).Get())
                    ->IsStandardFont());
}

}  // namespace
