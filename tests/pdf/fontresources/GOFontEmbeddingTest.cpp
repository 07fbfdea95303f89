/*
 * Drives font resources of a PDF document through whole, subset and OpenType embedding and back,
 * then checks the reported state, the font dictionary and, for saved files, what command line PDF
 * tools see. Each test first calls InstallFixtures, which gathers known font files in one folder
 * and points the font lookup at it. The factory turns a font dictionary into a resource, and edits
 * of that resource show up in the same dictionary. Tests therefore keep the dictionary and save
 * it, or compare its description before and after an edit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FontResourceTestSupport.h"
#include "base/core/GRef.h"
#include "base/core/GSet.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/encodings/GFFontSubset.h"
#include "fonts/encodings/GFSubsetEncodingAdapter.h"
#include "fonts/objects/GFFileManager.h"
#include "fonts/objects/GFFont.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/fontresources/GOFontFileManager.h"
#include "pdf/fontresources/GOTrueTypeFontResource.h"
#include "pdf/fontresources/GOType1FontResource.h"
#include "pdf/objects/GADoc.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ExceptionTestSupport.h"

namespace {

using namespace fontrestest;

class GOFontEmbeddingTest : public PdfDocumentTest {
protected:
    GOFontEmbeddingTest() : PdfDocumentTest("vandrel-fontembed") {}

    // The encoding is fixed to WinAnsiEncoding. The call has to be qualified: this member hides
    // the namespace function of the same name, and an unqualified call would be matched against
    // these two parameters and not compile.
    GADict FontDict(const char* subtype, const char* baseFont) {
        return fontrestest::FontDict(Doc(), subtype, baseFont, "WinAnsiEncoding");
    }
    // The installed fonts: copies of DejaVuSans (also renamed ArialMT by
    // fontTools) and of the OpenType NimbusSans; false without fontTools.
    bool InstallFixtures() {
        // Checked before the folder is made, since copy_file throws when its source does not
        // exist.
        if (!fonttest::HaveFont(fonttest::kDejaVuSans) || !fonttest::HaveFont(kNimbusOtf)) return false;
        const std::string fixtures = folder.Native("fixtures");
        filetest::MakeFolder(fixtures);
        // Without options copy_file also throws when the target exists, so this helper can run
        // only once for a given folder.
        std::filesystem::copy_file(fonttest::kDejaVuSans, fixtures + "/DejaVuSans.ttf");
        std::filesystem::copy_file(kNimbusOtf, fixtures + "/NimbusSans-Regular.otf");
        // One loaded font is saved twice under different names. Name IDs 1 and 4 are the family
        // and full name, 6 is the PostScript name. The fsType value 2, which marks a font as not
        // to be embedded, is set only after Arial.ttf is saved. Moved further up, it would lock
        // that copy as well.
        const char* script = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
for rec in f['name'].names:
    if rec.nameID in (1, 4): rec.string = 'Arial'
    if rec.nameID == 6: rec.string = 'ArialMT'
f.save(sys.argv[2] + '/Arial.ttf')
f['OS/2'].fsType = 2
for rec in f['name'].names:
    if rec.nameID in (1, 4): rec.string = 'Locked Sans'
    if rec.nameID == 6: rec.string = 'LockedSans'
f.save(sys.argv[2] + '/LockedSans.ttf')
print('ok')
)";
        std::string out;
        if (!fonttest::RunFontTools(folder.Native(""), script,
                                    "'" + fonttest::kDejaVuSans + "' '" + fixtures + "'", out))
            return false;
        // Comes last, so a failed script run returns before the lookup is pointed at a half-filled
        // folder.
        installed.Only(fixtures);
        return true;
    }
    // A dictionary that names and describes an installed program without
    // carrying it.
    GADict Described(const std::string& path) {
        // The program is opened here straight from its path, only to fill in the name and
        // descriptor. The resource later has to find it again by name, which is why such a font
        // starts out with the source kSourceInstalled.
        return SimpleFontDict(Doc(), GFFont(filetest::P(path)), GOFontDictBuilder::kDescriptorOnly);
    }
    // Takes the path a caller would: load the program the resource resolves to, collect the glyphs
    // of the text, embed the result. The first step that fails ends it with false, before the font
    // is edited.
    bool Subset(GOFontResource& font, const char* text) {
        GFFont program;
        if (!font.GetFont(program)) return false;
        GFFontSubset subset(program, &usedTags);
        GRef<GFEncoding> encoding = font.GetTextEncoding();
        // The bytes of the text are read through the font's own encoding, so the glyphs collected
        // are those the same bytes select when shown with this font.
        if (!subset.AddGlyphs(GBuffer(text), GFSubsetEncodingAdapter(*encoding))) return false;
        return font.EmbedSubset(subset);
    }
    static const FontRow* Row(const std::vector<FontRow>& rows, const std::string& name) {
        for (const FontRow& row : rows) {
            const std::string untagged =
                row.name.size() > 7 && row.name[6] == '+' ? row.name.substr(7) : row.name;
            if (untagged == name) return &row;
        }
        return nullptr;
    }

    // Handed to each subset that Subset makes, so subsets of one test share it. Googletest builds
    // a new fixture for each test, so it starts empty.
    GSet<GString> usedTags;
    InstalledFontsScope installed;
};

// Each case is checked twice: on the live resource right after its edit, and in the saved file
// through pdffonts. All cases share one page, so the file mixes every kind of embedding.
TEST_F(GOFontEmbeddingTest, StatesAndSourcesInASavedFile) {
    if (!InstallFixtures()) TOOLTEST_ORACLE_UNAVAILABLE("fixtures need fontTools and the Debian fonts");
    // sourceBefore is expected before the edit, state and source after it. The last four fields
    // are the name, type, emb and sub columns of pdffonts, with the name given without a subset
    // tag.
    struct Case {
        const char* key;
        std::function<GADict()> dict;
        std::function<bool(GOFontResource&)> edit;  // null: left as it is
        int32_t sourceBefore, state, source;
        const char* pdffontsName;
        const char* type;
        const char* emb;
        const char* sub;
    };
    // Having a source does not mean being embedded: F1 resolves to a substitute and F2 to an
    // installed copy, yet both stay kNotEmbedded. For F4 the source goes from kSourceInstalled to
    // kSourceSubset and the state becomes kEmbeddedSubset, which pdffonts shows as yes and yes. F5
    // and F6 start from the same font and end with different types, "Type 1C (OT)" and "Type 1C".
    const std::vector<Case> cases = {
        {"F0", [&] { return FontDict("TrueType", "NoSuchFont-Qx"); }, nullptr, GOFontResource::kNoProgram,
         GOFontResource::kNotEmbedded, GOFontResource::kNoProgram, "NoSuchFont-Qx", "TrueType", "no", "no"},
        {"F1", [&] { return FontDict("TrueType", "Helvetica"); }, nullptr, GOFontResource::kSourceSubstitute,
         GOFontResource::kNotEmbedded, GOFontResource::kSourceSubstitute, "Helvetica", "TrueType", "no",
         "no"},
        {"F2", [&] { return Described(fonttest::kDejaVuSans); }, nullptr, GOFontResource::kSourceInstalled,
         GOFontResource::kNotEmbedded, GOFontResource::kSourceInstalled, "DejaVuSans", "TrueType", "no",
         "no"},
        {"F3", [&] { return Described(fonttest::kDejaVuSans); },
         [](GOFontResource& f) { return f.EmbedFont(); }, GOFontResource::kSourceInstalled,
         GOFontResource::kEmbeddedWhole, GOFontResource::kSourceEmbedded, "DejaVuSans", "TrueType", "yes",
         "no"},
        {"F4", [&] { return Described(fonttest::kDejaVuSans); },
         [&](GOFontResource& f) { return Subset(f, "Subset DejaVu"); }, GOFontResource::kSourceInstalled,
         GOFontResource::kEmbeddedSubset, GOFontResource::kSourceSubset, "DejaVuSans", "TrueType", "yes",
         "yes"},
        {"F5", [&] { return Described(kNimbusOtf); },
         [](GOFontResource& f) { return f.EmbedFontKeepingFormat(); }, GOFontResource::kSourceInstalled,
         GOFontResource::kEmbeddedOpenType, GOFontResource::kSourceEmbedded, "NimbusSans-Regular",
         "Type 1C (OT)", "yes", "no"},
        // The OpenType program gives way to the bare CFF one.
        {"F6", [&] { return Described(kNimbusOtf); },
         [](GOFontResource& f) { return f.EmbedFontKeepingFormat() && f.EmbedFont(); },
         GOFontResource::kSourceInstalled, GOFontResource::kEmbeddedWhole, GOFontResource::kSourceEmbedded,
         "NimbusSans-Regular", "Type 1C", "yes", "no"},
    };
    // The two lists are joined by the case key: a line of text is set in the font stored under the
    // same key.
    std::vector<std::pair<std::string, GADict>> fonts;
    std::vector<std::pair<std::string, std::string>> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const GADict dict = c.dict();
        // This reference ends with the loop pass while the dictionary is kept, so what gets saved
        // is what the edit wrote into the dictionary.
        GRef<GOFontResource> font = Factory().GetFontResource(dict);
        EXPECT_EQ(font->GetFontSource(), c.sourceBefore);
        if (c.edit) {
            EXPECT_TRUE(c.edit(*font));
        }
        EXPECT_EQ(font->GetEmbeddingState(), c.state);
        EXPECT_EQ(font->GetFontSource(), c.source);
        // Only F4 may count as a subset; the fonts embedded whole or as OpenType must not.
        EXPECT_EQ(font->IsSubset(), c.state == GOFontResource::kEmbeddedSubset);
        fonts.emplace_back(c.key, dict);
        lines.emplace_back(c.key, std::string("Subset DejaVu ") + c.key);
    }
    // Nothing to do for a font embedded whole; no copy for an unknown one.
    GRef<GOFontResource> whole = Factory().GetFontResource(fonts[3].second);
    EXPECT_FALSE(whole->EmbedFont());
    GRef<GOFontResource> unknown = Factory().GetFontResource(fonts[0].second);
    EXPECT_FALSE(unknown->EmbedFont());
    int32_t reason = 0;
    EXPECT_FALSE(unknown->CanEmbed(reason));
    EXPECT_EQ(reason, GOFontResource::kNoInstalledCopy);

    const std::string saved = folder.Native("states.pdf");
    SavePage(*document, fonts, lines, saved);
    // The checks on the live resources have already run by now; only those that read the saved
    // file need the tools.
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("pdffonts")) return;
    std::string out;
    // The error stream is merged into the output so that the text searched below, and any failure
    // message, holds everything qpdf reported.
    EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + saved + "' 2>&1", out)) << out;
    EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;
    const std::vector<FontRow> rows = Pdffonts(saved);
    ASSERT_FALSE(rows.empty());
    int seen = 0;
    for (const Case& c : cases) {
        // Fonts of one name are told apart by their type and embedding.
        bool found = false;
        // The name alone is not enough: F2, F3 and F4 are all DejaVuSans and differ as no/no,
        // yes/no and yes/yes. F5 and F6 agree even there, both being yes/no, and differ only in
        // type.
        for (const FontRow& row : rows) {
            // A subset tag is six characters and a plus sign, so "ABCDEF+DejaVuSans" has the plus
            // at index 6 and the name starts at index 7. The size test keeps index 6 in range and
            // leaves at least one character of name.
            const std::string untagged =
                row.name.size() > 7 && row.name[6] == '+' ? row.name.substr(7) : row.name;
            if (untagged == c.pdffontsName && row.type == c.type && row.emb == c.emb && row.sub == c.sub) {
                found = true;
                // The tag was cut off for the match, so its presence is checked here: it has to be
                // there exactly when the font is a subset.
                EXPECT_EQ(row.name.size() > 7 && row.name[6] == '+', std::string(c.sub) == "yes") << row.name;
            }
        }
        EXPECT_TRUE(found) << c.key << " " << c.pdffontsName << " " << c.type << " " << c.emb << " " << c.sub;
        seen += found;
    }
    EXPECT_EQ(seen, int(cases.size()));
}

// Unembed has to undo everything an embedding wrote, which is checked by comparing descriptions of
// the whole dictionary and not single entries.
TEST_F(GOFontEmbeddingTest, EmbeddingAndUnembeddingReturnToTheSourceDictionary) {
    if (!InstallFixtures()) TOOLTEST_ORACLE_UNAVAILABLE("fixtures need fontTools and the Debian fonts");
    // renamed says whether embedding puts a subset tag before the font name. Only the subset case
    // does, and there Unembed must take the tag off again.
    struct Case {
        const char* label;
        std::string path;
        std::function<bool(GOFontResource&)> embed;
        bool renamed;
    };
    const std::vector<Case> cases = {
        {"TrueType", fonttest::kDejaVuSans, [](GOFontResource& f) { return f.EmbedFont(); }, false},
        {"OpenType", kNimbusOtf, [](GOFontResource& f) { return f.EmbedFontKeepingFormat(); }, false},
        {"bare CFF", kNimbusOtf, [](GOFontResource& f) { return f.EmbedFont(); }, false},
        {"subset", fonttest::kDejaVuSans, [&](GOFontResource& f) { return Subset(f, "abc"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const GADict dict = Described(c.path);
        // Taken before the resource exists, so a change made by merely opening the font would also
        // break the comparison at the end.
        const std::string before = Describe(dict);
        GRef<GOFontResource> font = Factory().GetFontResource(dict);
        ASSERT_TRUE(c.embed(*font));
        EXPECT_TRUE(font->IsEmbedded());
        // Without this, an embedding that wrote nothing would pass the comparison after Unembed.
        EXPECT_NE(Describe(dict), before);
        GString name;
        font->GetFontName(name, false);
        EXPECT_EQ(U(name).size() > 7 && U(name)[6] == '+', c.renamed);
        ASSERT_TRUE(font->Unembed());
        EXPECT_EQ(Describe(dict), before);
        EXPECT_FALSE(font->IsEmbedded());
        // Nothing left to unembed.
        EXPECT_FALSE(font->Unembed());
    }
    // A Type 3 font is never unembedded.
    GADict type3 = FontDict("Type3", "T3");
    EXPECT_FALSE(Factory().GetFontResource(type3)->Unembed());
}

// Prints the same text twice, once with the font left out so that the renderer has to find
// DejaVuSans itself, and once with the subset inside the file. Equal images mean the subset kept
// the needed outlines, widths and codes.
TEST_F(GOFontEmbeddingTest, ASubsetRendersLikeTheInstalledFont) {
    if (!InstallFixtures()) TOOLTEST_ORACLE_UNAVAILABLE("fixtures need fontTools and the Debian fonts");
    if (!tooltest::RequireTool("pdftoppm") || !tooltest::RequireTool("pdffonts")) return;
    const char* text = "Quick brown fox 0123";
    const std::string plain = folder.Native("plain.pdf");
    {
        // The plain page gets a document and a dictionary of its own, so the subset embedded later
        // cannot reach it.
        GODocument first;
        const GADict unembedded = SimpleFontDict(first.GetGADoc(), GFFont(filetest::P(fonttest::kDejaVuSans)),
                                                 GOFontDictBuilder::kDescriptorOnly);
        SavePage(first, {{"F1", unembedded}}, {{"F1", text}}, plain);
        first.ClearCachedState(true);
    }
    const GADict dict = Described(fonttest::kDejaVuSans);
    GRef<GOFontResource> font = Factory().GetFontResource(dict);
    ASSERT_TRUE(Subset(*font, text));
    EXPECT_EQ(font->GetEmbeddingState(), GOFontResource::kEmbeddedSubset);
    const std::string subset = folder.Native("subset.pdf");
    SavePage(*document, {{"F1", dict}}, {{"F1", text}}, subset);
    const std::vector<FontRow> rows = Pdffonts(subset);
    // The page uses one font, so there must be exactly one row. Being an assertion, it also guards
    // the access to rows[0].
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].emb, "yes");
    EXPECT_EQ(rows[0].sub, "yes");
    // Without an output name pdftoppm writes the image to standard output. Its messages are
    // dropped so that they don't mix with the image bytes. A failed run gives an empty string.
    auto render = [](const std::string& file) {
        std::string out;
        if (!tooltest::RunTool("pdftoppm -gray -r 72 '" + file + "' 2>/dev/null", out)) return std::string();
        return out;
    };
    const std::string before = render(plain);
    const std::string after = render(subset);
    // Two failed runs would give two equal empty strings, so the first image must exist before the
    // comparison means anything.
    ASSERT_FALSE(before.empty());
    // Compared inside EXPECT_TRUE so that a mismatch prints the message and not the bytes of both
    // images.
    EXPECT_TRUE(before == after) << "the subset renders differently";
}

// LockedSans is the fixture saved with fsType 2. The font is found, so the reason is the licence
// and not kNoInstalledCopy, and both ways of embedding the installed copy must refuse it.
TEST_F(GOFontEmbeddingTest, ALicenceThatForbidsEmbeddingGivesReasonTwo) {
    if (!InstallFixtures()) TOOLTEST_ORACLE_UNAVAILABLE("fixtures need fontTools and the Debian fonts");
    const GADict dict = FontDict("TrueType", "LockedSans");
    GRef<GOFontResource> font = Factory().GetFontResource(dict);
    int32_t reason = 0;
    EXPECT_FALSE(font->CanEmbed(reason));
    EXPECT_EQ(reason, GOFontResource::kLicenceForbids);
    EXPECT_FALSE(font->IsEmbeddingAllowed(1));
    EXPECT_TRUE(font->IsEmbeddingAllowed(0));
    EXPECT_FALSE(font->EmbedFont());
    EXPECT_FALSE(font->EmbedFontKeepingFormat());
    EXPECT_FALSE(font->IsEmbedded());
    // The caller who embeds a given program decides on its licence.
    GFFont program;
    // The licence blocks embedding, not loading: the same resource still hands out the program.
    ASSERT_TRUE(font->GetFont(program));
    EXPECT_TRUE(font->EmbedFontProgram(program));
    EXPECT_TRUE(font->IsEmbedded());
    // The next load takes the given program without parsing the stream.
    GFFont loaded;
    ASSERT_TRUE(font->GetFont(loaded));
    EXPECT_TRUE(loaded == program);
}

// Makes a file that may not be modified, tries each edit on its fonts, and expects an exception
// every time with the dictionaries and the modified mark left as they were.
TEST_F(GOFontEmbeddingTest, ALockedDocumentRefusesEveryEditAndStaysTheSame) {
    if (!InstallFixtures()) TOOLTEST_ORACLE_UNAVAILABLE("fixtures need fontTools and the Debian fonts");
    GADict trueType = Described(fonttest::kDejaVuSans);
    GADict type1 = Described(kNimbusOtf);
    // Gives RemoveCharSet something to remove, so HasCharSet at the end can show that the refused
    // call left it in place.
    type1.GetDict(GName("FontDescriptor")).Put(GName("CharSet"), GAString(Doc(), GBuffer("/A/B"), kGADirect));
    const std::string open = folder.Native("open.pdf");
    SavePage(*document, {{"F1", trueType}, {"F2", type1}}, {{"F1", "locked"}, {"F2", "locked"}}, open);
    if (!tooltest::RequireTool("qpdf")) return;
    const std::string locked = folder.Native("locked.pdf");
    std::string out;
    // --modify=none withdraws the permission to change the document, which is what the edits below
    // must run into. The 256 is the key length in bits.
    ASSERT_TRUE(tooltest::RunTool(
        "qpdf --encrypt '' owner 256 --modify=none -- '" + open + "' '" + locked + "' 2>&1", out))
        << out;

    GODocument doc{filetest::P(locked)};
    const GADict fontRes = doc.GetPage(0)->GetDict().GetDict(GName("Resources")).GetDict(GName("Font"));
    GRef<GOFontResource> f1 = Factory().GetFontResource(fontRes.GetDict(GName("F1")));
    GRef<GOFontResource> f2 = Factory().GetFontResource(fontRes.GetDict(GName("F2")));
    // Neither cast is checked at run time. They hold because F1 was described from a TrueType file
    // and F2 from an OpenType file with CFF outlines, and the saved page keeps them under these
    // keys.
    auto* type1Font = static_cast<GOType1FontResource*>(f2.Get());
    auto* simple = static_cast<GOSimpleFontResource*>(f1.Get());
    const std::string before = Describe(fontRes);
    GFFont program;
    // Loading the program and building the subset are not edits and must work in a locked
    // document. They are done here so that each function below holds just the call that has to be
    // refused.
    ASSERT_TRUE(f1->GetFont(program));
    GFFontSubset subset(program, nullptr);
    ASSERT_TRUE(subset.AddGlyphs(GBuffer("abc"), GFSubsetEncodingAdapter(*f1->GetTextEncoding())));
    GRef<GFEncodingSimple> other(new GFEncodingSimple);
    other->SetBaseEncodingName(GBuffer("MacRomanEncoding"));
    // One byte that is no font program: the call must fail on the permission before the content
    // matters.
    const GAStream stream(doc.GetGADoc(), GADict(doc.GetGADoc(), kGADirect), GBuffer("x"), GArray<GAFilter>(),
                          false);
    // Results are ignored since each call is expected to throw. The name tells in a failure
    // message which edit got through.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"EmbedFont", [&] { f1->EmbedFont(); }},
        {"EmbedFontKeepingFormat", [&] { f1->EmbedFontKeepingFormat(); }},
        {"EmbedFontProgram", [&] { f1->EmbedFontProgram(program); }},
        {"EmbedFontFileStream", [&] { f1->EmbedFontFileStream(stream); }},
        {"EmbedSubset", [&] { f1->EmbedSubset(subset); }},
        {"Unembed", [&] { f1->Unembed(); }},
        {"SetEncoding", [&] { simple->SetEncoding(other.Get(), true); }},
        {"SetFontName", [&] { f1->SetFontName(GString("Renamed")); }},
        {"SetFontFlags", [&] { f1->SetFontFlags(4); }},
        {"RemoveCharSet", [&] { type1Font->RemoveCharSet(); }},
        {"UpdateGlyphSet", [&] { type1Font->UpdateGlyphSet(subset); }},
    };
    // Reading and the set-up above may mark the document; the edits may not.
    doc.GetGADoc().SetModified(false);
    // The edits run one after another on the same two fonts, so the single comparison after the
    // loop covers them all.
    for (const auto& [name, edit] : edits)
        EXPECT_EQ(testsupport::CodeOf(edit), GOExceptionCode::kNoModifyPermission) << name;
    EXPECT_EQ(Describe(fontRes), before);
    EXPECT_FALSE(doc.GetGADoc().IsModified());
    EXPECT_FALSE(f1->IsEmbedded());
    EXPECT_TRUE(type1Font->HasCharSet());
    // The questions still answer.
    EXPECT_EQ(f1->GetFontSource(), GOFontResource::kSourceInstalled);
    doc.ClearCachedState(true);
}

}  // namespace
