/*
 * Builds Type 0 font dictionaries with GOFontDictBuilder and checks them both in memory and
 * through outside PDF tools. SavePage puts a font on a page as F1 and saves the file; qpdf,
 * pdffonts, mutool and pdftotext then read it back. Entries and the Python script behind
 * QpdfEntries print the same keys in the same form, so one string comparison covers the whole
 * font. The remaining tests look at the dictionaries alone: which width entries are kept, which
 * font type is chosen, and that refused requests leave the document unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "FontResourceTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GRect.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/encodings/GFParsedStreamManager.h"
#include "fonts/encodings/GFPredefinedCMaps.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFFileManager.h"
#include "fonts/objects/GFFont.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/fontresources/GOFontDictBuilder.h"
#include "pdf/fontresources/GOFontFileManager.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"
#include "support/PdfDocumentTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

namespace B = GOFontDictBuilder;

const std::string kDroid = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
// The unnamed namespace keeps these constants and S apart from those of the same names in
// fontrestest, from which only Hex is taken over.
const std::string kNimbusT1 = fonttest::kUrwType1 + "NimbusSans-Regular.t1";
const std::string kNimbusOtf = fonttest::kUrwOpenType + "NimbusSans-Regular.otf";

GString Utf8(const std::string& text) { return GString(text.c_str(), GEncoding::GetUTF8(), false); }

// The length is passed along, so zero bytes inside the buffer are kept.
std::string S(const GBuffer& b) { return std::string(b.GetData(), size_t(b.GetLength())); }

using fontrestest::Hex;

// A value as the oracle's script prints it: numbers %g, names with their
// slash, arrays in brackets, "stream" and "dict" for those.
std::string Flat(const GAObject& value) {
    // Any change of format here needs the same change in flat() of kQpdfScript. Streams and
    // dictionaries are reduced to one word, so their contents are not compared, and numbers agree
    // to the six significant digits of %g.
    switch (value.GetType()) {
        case kGANumberType: {
            char text[40];
            std::snprintf(text, sizeof text, "%g", GANumber(value).GetValue());
            return text;
        }
        case kGANameType:
            return "/" + S(GAName(value).GetBytes());
        // No parentheses, because the script likewise prints a string bare once its "u:" mark is
        // removed.
        case kGAStringType:
            return S(GAString(value).GetBytes());
        case kGAArrayType: {
            const GAArray array(value);
            std::string out = "[";
            for (int32_t i = 0; i < array.GetCount(); ++i) out += (i ? " " : "") + Flat(array.Get(i));
            return out + "]";
        }
        case kGAStreamType:
            return "stream";
        case kGADictType:
            return "dict";
        // Absent keys end here too, and match what the script prints for None. That way an entry
        // missing on one side only shows up as a difference.
        default:
            return "none";
    }
}

// The entries qpdf reads of font F1 of the first page, one "key value" line
// each, in the order of the names below; the same from our dictionaries.
const char* const kFontKeys[] = {"Subtype", "BaseFont", "Encoding"};
// The script repeats these lists and the "CIDFont." and "Info." prefixes. A key added or moved
// here must be added or moved there, or the texts differ for every font.
const char* const kCIDFontKeys[] = {"Subtype", "DW", "W", "DW2", "W2", "CIDToGIDMap"};
const char* const kInfoKeys[] = {"Registry", "Ordering", "Supplement"};

std::string Entries(const GADict& font) {
    std::string out;
    for (const char* key : kFontKeys) out += std::string(key) + " " + Flat(font.Get(GName(key))) + "\n";
    // A Type 0 font has exactly one descendant, so index 0 is the whole array.
    const GADict cidFont = GAArray(font.Get(GName("DescendantFonts"))).GetDict(0);
    for (const char* key : kCIDFontKeys)
        out += std::string("CIDFont.") + key + " " + Flat(cidFont.Get(GName(key))) + "\n";
    const GADict info = cidFont.GetDict(GName("CIDSystemInfo"));
    for (const char* key : kInfoKeys)
        out += std::string("Info.") + key + " " + Flat(info.Get(GName(key))) + "\n";
    return out;
}

// In qpdf's JSON the objects stand under keys such as "obj:5 0 R", streams with a "stream" member
// and other objects with a "value". get() follows one reference, and flat() calls it again for
// each array element. Booleans are tested before numbers because a Python bool is also an int. The
// raw string literal keeps the backslashes of the regular expression.
const char* kQpdfScript = R"(
import json, re, sys
objs = json.load(sys.stdin)['qpdf'][1]
def get(v):
    if isinstance(v, str) and re.fullmatch(r'\d+ \d+ R', v):
        o = objs['obj:' + v]
        return 'stream' if 'stream' in o else o['value']
    return v
def flat(v):
    v = get(v)
    if v is None: return 'none'
    if isinstance(v, bool): return str(v).lower()
    if isinstance(v, (int, float)): return '%g' % v
    if isinstance(v, list): return '[' + ' '.join(flat(x) for x in v) + ']'
    if isinstance(v, dict): return 'dict'
    if v.startswith('u:'): return v[2:]
    return v
root = get(objs['trailer']['value']['/Root'])
page = get(get(root['/Pages'])['/Kids'][0])
font = get(get(get(page['/Resources'])['/Font'])['/F1'])
for k in ['Subtype', 'BaseFont', 'Encoding']: print(k, flat(font.get('/' + k)))
cid = get(get(font['/DescendantFonts'])[0])
for k in ['Subtype', 'DW', 'W', 'DW2', 'W2', 'CIDToGIDMap']: print('CIDFont.' + k, flat(cid.get('/' + k)))
info = get(cid['/CIDSystemInfo'])
for k in ['Registry', 'Ordering', 'Supplement']: print('Info.' + k, flat(info.get('/' + k)))
)";

// Each test starts with a document of its own. A test that saves several fonts has to replace it
// between them, since SavePage inserts a page with every call.
class GOCompositeFontDictTest : public PdfDocumentTest {
protected:
    GOCompositeFontDictTest() : PdfDocumentTest("vandrel-compositedict") {}

    GFParsedStreamManager& Manager() { return *GOFontFileManager::Get()->GetParsedStreamManager(); }

    // A page showing the code bytes of each line in font F1; the file saved.
    std::string SavePage(const GADict& font, const std::vector<GBuffer>& lines, bool vertical,
                         const std::string& name) {
        // Inserted at index 0, so that the new page is the one GetPage(0) returns and the one the
        // script and the mutool paths look at.
        document->InsertNewPage(0, GRect{0, 0, 612, 792});
        GADict pageDict = document->GetPage(0)->GetDict();
        GADict resources(Doc(), kGADirect);
        GADict fonts(Doc(), kGADirect);
        fonts.Put(GName("F1"), font);
        resources.Put(GName("Font"), fonts);
        pageDict.Put(GName("Resources"), resources);
        std::string content;
        // The coordinate that changes from line to line: x for vertical text, whose columns start
        // at the top and move left from 500 to 460, and y for horizontal text, whose lines move
        // down from 700 to 660.
        int at = vertical ? 500 : 700;
        for (const GBuffer& line : lines) {
            // The codes are written as a hexadecimal string because they can contain zero bytes,
            // parentheses or backslashes. A zero byte in the content would also end it early at
            // c_str() below.
            content += vertical ? "BT /F1 18 Tf " + std::to_string(at) + " 740 Td <" + Hex(line) + "> Tj ET\n"
                                : "BT /F1 18 Tf 72 " + std::to_string(at) + " Td <" + Hex(line) + "> Tj ET\n";
            at -= 40;
        }
        const GAStream stream(Doc(), GADict(Doc(), kGADirect), GBuffer(content.c_str()), GArray<GAFilter>(),
                              false);
        pageDict.Put(GName("Contents"), stream);
        const std::string saved = folder.Native(name);
        document->Save(GADocSaveParams(0, filetest::P(saved), 0, 0));
        return saved;
    }

    std::string QpdfEntries(const std::string& saved) {
        const std::string script = folder.Native("entries.py");
        filetest::WriteFile(script, kQpdfScript);
        // The redirection belongs to python3, so an error in the script lands in the returned text
        // and shows up in the failed comparison.
        return tooltest::RunCommand("qpdf --json --json-key=qpdf '" + saved + "' | python3 '" + script +
                                    "' 2>&1");
    }

    // Error output is merged into out, which lets the callers look for warnings there and print
    // the tool's complaint when a check fails.
    static bool Tool(const std::string& command, std::string& out) {
        return tooltest::RunTool(command + " 2>&1", out);
    }
};

// Composite fonts over a TrueType font and a CID-keyed CFF font, across and
// down the page, embedded and not, checked by qpdf, pdffonts and pdftotext.
TEST_F(GOCompositeFontDictTest, Type0FontsOfTrueTypeAndCFFFonts) {
    FONTTEST_REQUIRE_FONT(kDroid);
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("pdffonts") ||
        !tooltest::RequireTool("pdftotext") || !tooltest::RequireTool("python3"))
        return;
    // An empty cidToGID means that the CIDFont must have no such entry. The three columns emb, sub
    // and uni are those of pdffonts; sub is the same for all cases and is written into the check
    // itself.
    struct Case {
        std::string font;
        int32_t mode;
        int32_t writingMode;
        std::string text;
        std::string pdffontsType;
        std::string emb;
        std::string cidToGID;  // the expected kind of CIDToGIDMap
        std::string uni;
    };
    // DroidSansFallbackFull has no Latin letters.
    const std::string droidText =
        "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\x8B\xE3\x81\xAA \xE6\x97\xA5\xE6\x9C\xAC";  // 漢字かな 日本
    const std::string notoText = "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\x8B\xE3\x81\xAA ABC";  // 漢字かな ABC
    const std::vector<Case> cases = {
        // Identity-H or -V over the glyphs, with ToUnicode.
        {kDroid, B::kEmbedProgram, 0, droidText, "CID TrueType", "yes", "/Identity", "yes"},
        {kDroid, B::kEmbedProgram, 1, droidText, "CID TrueType", "yes", "/Identity", "yes"},
        // A predefined CMap of a collection, whose text the reader knows.
        {kDroid, B::kDescriptorOnly, 0, droidText, "CID TrueType", "no", "", "no"},
        // CFF CIDs need no map.
        {fonttest::NotoSubset(), B::kEmbedProgram, 0, notoText, "CID Type 0C", "yes", "", "yes"},
        {fonttest::NotoSubset(), B::kEmbedProgram, 1, notoText, "CID Type 0C", "yes", "", "yes"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.font + " mode " + std::to_string(c.mode) + " writing mode " +
                     std::to_string(c.writingMode));
        // A new document for each case: pdffonts lists all fonts of a file, and the search for the
        // type could otherwise hit the font of an earlier case.
        document = std::make_unique<GODocument>();
        const GFFont font(GPathName(c.font.c_str()));
        const GString text = Utf8(c.text);
        GADict dict =
            B::CreateFontDictForFont(font, Doc(), true, c.mode, text, GString(), true, c.writingMode);
        ASSERT_TRUE(dict.IsValid());
        const GADict cidFont = GAArray(dict.Get(GName("DescendantFonts"))).GetDict(0);
        // The writer's own view of what it wrote.
        const std::string cidToGID = Flat(cidFont.Get(GName("CIDToGIDMap")));
        if (c.cidToGID.empty())
            EXPECT_EQ(cidToGID, "none");
        else
            EXPECT_EQ(cidToGID, c.cidToGID);
        // Nothing is claimed for vertical text here, because W2 and DW2 then depend on the font's
        // own vertical metrics. WidthEntriesFollowTheWritingMode covers that side.
        if (c.writingMode == 0) {
            EXPECT_FALSE(cidFont.Has(GName("W2")));
            EXPECT_FALSE(cidFont.Has(GName("DW2")));
        }
        // Taken from the dictionary in memory, so the comparison below also covers the way through
        // saving and qpdf's parser.
        std::string expected = Entries(dict);
        // Drops the last newline, which the text returned by QpdfEntries does not have.
        expected.pop_back();
        // The text in the font's codes.
        GRef<GFEncodingComposite> encoding(new GFEncodingComposite);
        // The set-up must get the same font, text, writing mode and embedding choice as the
        // dictionary above. Embedded fonts use Identity codes, the others those of a predefined
        // CMap; with a different choice the page would hold codes that the font's Encoding reads
        // as other characters.
        SetUpCompositeEncodingForFont(Manager(), font, c.mode != B::kDescriptorOnly, text, c.writingMode,
                                      *encoding);
        GBuffer codes;
        // Only a complete conversion will do, as a partial one would put less text on the page
        // than the comparison at the end expects.
        ASSERT_EQ(text.ConvertTo(codes, encoding.Get()), GEncoding::kConverted);
        const std::string saved =
            SavePage(dict, {codes}, c.writingMode == 1, "case" + std::to_string(i) + ".pdf");
        std::string out;
        EXPECT_TRUE(Tool("qpdf --check '" + saved + "'", out)) << out;
        EXPECT_EQ(QpdfEntries(saved), expected);
        ASSERT_TRUE(Tool("pdffonts '" + saved + "'", out)) << out;
        EXPECT_NE(out.find(c.pdffontsType), std::string::npos) << out;
        // name, type, encoding, emb, sub, uni: emb and uni are the last but
        // two columns before the object number.
        const size_t line = out.find(c.pdffontsType);
        // The row is cut from the type onwards, so the font name in front of it does not matter.
        // The type itself is two or three words long, which is why the columns are counted from
        // the end.
        std::istringstream row(out.substr(line, out.find('\n', line) - line));
        std::vector<std::string> columns;
        for (std::string column; row >> column;) columns.push_back(column);
        // The indexes below subtract up to 5 from an unsigned size, which would wrap round for a
        // shorter row.
        ASSERT_GE(columns.size(), 5u);
        // emb, sub and uni stand before the object's number and generation.
        const size_t n = columns.size();
        // For "CID TrueType Identity-H yes no yes 8 0" n is 8, and columns 3, 4 and 5 are "yes no
        // yes". The fixed "no" means that the font name carries no subset prefix.
        EXPECT_EQ(columns[n - 5] + " " + columns[n - 4] + " " + columns[n - 3], c.emb + " no " + c.uni)
            << out;
        EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
        // The reader takes the program for the font type it is written as.
        const std::string textFile = saved + ".txt";
        // With -raw the text comes in the order of the content stream. The text goes to a file, so
        // anything left in out is a message from the tool, and there must be none.
        ASSERT_TRUE(Tool("pdftotext -raw '" + saved + "' '" + textFile + "'", out)) << out;
        EXPECT_EQ(out, "");
        out = filetest::ReadFile(textFile);
        std::string plain = c.text;
        if (c.writingMode == 1) {
            // Down the page each character is a line of its own.
            std::string got;
            for (char ch : out)
                if (ch != '\n' && ch != ' ' && ch != '\f') got += ch;
            // The spaces are removed from both sides, as a blank in a column does not come back
            // reliably as a character of its own.
            plain.erase(std::remove(plain.begin(), plain.end(), ' '), plain.end());
            EXPECT_EQ(got, plain) << out;
        } else {
            // Only the beginning is compared, because pdftotext adds a line end and a form feed
            // after the page's text.
            EXPECT_EQ(out.substr(0, plain.size()), plain) << out;
        }
    }
}

// A CMap that uses another is embedded as two streams, each read by mutool;
// Identity CMaps stay names even when embedding.
TEST_F(GOCompositeFontDictTest, EmbeddedCMapsCarryTheirParents) {
    FONTTEST_REQUIRE_FONT(kDroid);
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("mutool") ||
        !tooltest::RequireTool("pdftotext"))
        return;
    const GFFont font(GPathName(kDroid.c_str()));
    GRef<GFEncodingComposite> encoding(new GFEncodingComposite);
    // The false asks for the set-up of a font that is not embedded, although the program is
    // embedded below. The codes are then UTF-16 and the CIDs those of the Japan1 collection, not
    // glyph numbers.
    SetUpCompositeEncodingForCMapName(Manager(), font, false, GBuffer("UniJIS-UTF16-V"), *encoding);
    // This set-up makes no map by itself. An embedded TrueType program needs one here, since a
    // Japan1 CID says nothing about the glyph's place in the file.
    encoding->CreateCIDToGIDMap(true);
    GADict dict = B::CreateType0FontDict(GString("DroidSansFallback"), *encoding, B::kEmbedProgram, Doc());
    ASSERT_TRUE(dict.IsValid());
    // With kEmbedProgram the Encoding is a stream, where the other modes and the Identity CMaps
    // give a name. The vertical CMap holds only its differences and refers to the horizontal one
    // through UseCMap.
    const GAStream cmap = GAStream(dict.Get(GName("Encoding")));
    EXPECT_EQ(S(GAName(cmap.GetDict().Get(GName("CMapName"))).GetBytes()), "UniJIS-UTF16-V");
    EXPECT_EQ(GANumber(cmap.GetDict().Get(GName("WMode"))).GetValue(), 1);
    const GAStream parent = GAStream(cmap.GetDict().Get(GName("UseCMap")));
    EXPECT_EQ(S(GAName(parent.GetDict().Get(GName("CMapName"))).GetBytes()), "UniJIS-UTF16-H");
    EXPECT_EQ(GANumber(parent.GetDict().Get(GName("WMode"))).GetValue(), 0);
    // The chain ends here: the horizontal CMap stands on its own, so two streams are all that is
    // needed.
    EXPECT_FALSE(parent.GetDict().Has(GName("UseCMap")));
    const GADict cidFont = GAArray(dict.Get(GName("DescendantFonts"))).GetDict(0);
    EXPECT_EQ(Flat(cidFont.GetDict(GName("CIDSystemInfo")).Get(GName("Ordering"))), "Japan1");

    const std::string text = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本
    GBuffer codes;
    ASSERT_EQ(Utf8(text).ConvertTo(codes, encoding.Get()), GEncoding::kConverted);
    const std::string saved = SavePage(dict, {codes}, true, "usecmap.pdf");
    std::string out;
    EXPECT_TRUE(Tool("qpdf --check '" + saved + "'", out)) << out;
    // mutool reads both streams: the child names its parent's object.
    ASSERT_TRUE(
        Tool("mutool show -b '" + saved + "' trailer/Root/Pages/Kids/1/Resources/Font/F1/Encoding", out));
    // With -b mutool prints the decoded stream without its dictionary, so these names are found in
    // the CMap program itself. Both places have to name the parent: UseCMap in the dictionary and
    // the usecmap operator in the program.
    EXPECT_NE(out.find("/CMapName /UniJIS-UTF16-V"), std::string::npos) << out;
    EXPECT_NE(out.find("/UniJIS-UTF16-H usecmap"), std::string::npos) << out;
    // The path follows UseCMap from the child to its parent. mutool counts array elements from 1,
    // so Kids/1 is the first page.
    ASSERT_TRUE(Tool(
        "mutool show -b '" + saved + "' trailer/Root/Pages/Kids/1/Resources/Font/F1/Encoding/UseCMap", out));
    EXPECT_NE(out.find("/CMapName /UniJIS-UTF16-H"), std::string::npos) << out;
    // The ranges must be in the parent, as the child relies on it for all codes it does not
    // change.
    EXPECT_NE(out.find("begincidrange"), std::string::npos) << out.substr(0, 400);
    ASSERT_TRUE(Tool("pdftotext -raw '" + saved + "' -", out)) << out;
    std::string got;
    for (char ch : out)
        if (ch != '\n' && ch != ' ' && ch != '\f') got += ch;
    EXPECT_EQ(got, text);

    // Identity-V stays a name when embedding, and so does any CMap without.
    GRef<GFEncodingComposite> identity(new GFEncodingComposite);
    SetUpCompositeEncodingForCMapName(Manager(), font, true, GBuffer("Identity-V"), *identity);
    const GADict identityDict = B::CreateType0FontDict(GString("D"), *identity, B::kEmbedProgram, Doc());
    EXPECT_EQ(Flat(identityDict.Get(GName("Encoding"))), "/Identity-V");
    // The same encoding that was embedded above, now with another mode: the mode alone decides
    // between stream and name.
    const GADict named = B::CreateType0FontDict(GString("D"), *encoding, B::kDescriptorOnly, Doc());
    EXPECT_EQ(Flat(named.Get(GName("Encoding"))), "/UniJIS-UTF16-V");
}

// The width entries follow the encoding's CMap: a horizontal one removes
// W2 and DW2; CIDToGIDMap only when the encoding has a map.
TEST_F(GOCompositeFontDictTest, WidthEntriesFollowTheWritingMode) {
    FONTTEST_REQUIRE_FONT(kDroid);
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GFFont droid(GPathName(kDroid.c_str()));
    GRef<GFEncodingComposite> vertical(new GFEncodingComposite);
    SetUpCompositeEncodingForCMapName(Manager(), droid, true, GBuffer("Identity-V"), *vertical);
    // One dictionary goes through all three SetCompositeWidths calls below. Each call therefore
    // has to replace or remove what the one before it wrote, as happens when the font of an
    // existing dictionary changes.
    GADict cidFont(Doc(), kGADirect);
    cidFont.Put(GName("CIDSystemInfo"), GADict(Doc(), kGADirect));
    B::SetCompositeWidths(cidFont, *vertical);
    EXPECT_TRUE(cidFont.Has(GName("W2"))) << "DroidSansFallbackFull has vertical metrics";
    GRef<GFEncodingComposite> horizontal(new GFEncodingComposite);
    SetUpCompositeEncodingForCMapName(Manager(), droid, true, GBuffer("Identity-H"), *horizontal);
    // W2 is known to be present at this point, so its absence afterwards proves that the call
    // removed it and did not merely leave it out.
    B::SetCompositeWidths(cidFont, *horizontal);
    EXPECT_FALSE(cidFont.Has(GName("W2")));
    EXPECT_FALSE(cidFont.Has(GName("DW2")));
    EXPECT_TRUE(cidFont.Has(GName("W")));

    // DejaVu Sans has no vertical metrics: no W2 and no DW2 down the page.
    const GFFont dejavu(GPathName(fonttest::kDejaVuSans.c_str()));
    GRef<GFEncodingComposite> noMetrics(new GFEncodingComposite);
    SetUpCompositeEncodingForCMapName(Manager(), dejavu, true, GBuffer("Identity-V"), *noMetrics);
    // The horizontal call has already cleared W2, so this one shows that a vertical CMap alone
    // does not bring it back. The DW below shows that the values of the earlier font were
    // replaced.
    B::SetCompositeWidths(cidFont, *noMetrics);
    EXPECT_FALSE(cidFont.Has(GName("W2")));
    EXPECT_FALSE(cidFont.Has(GName("DW2")));
    // Glyph 0 of DejaVu Sans is 600 wide.
    EXPECT_EQ(Flat(cidFont.Get(GName("DW"))), "600");

    // No map record, no CIDToGIDMap; a missing CIDSystemInfo raises.
    GRef<GFEncodingComposite> unmapped(new GFEncodingComposite);
    // The same kind of set-up as for the embedded CMaps above, but without the call to
    // CreateCIDToGIDMap.
    SetUpCompositeEncodingForCMapName(Manager(), droid, false, GBuffer("UniJIS-UTF16-H"), *unmapped);
    // A precondition of the check below: with a map present, a CIDToGIDMap entry would be right.
    ASSERT_EQ(unmapped->GetCIDToGIDMap(), nullptr);
    const GADict made = B::CreateCIDFontDict(GString("D"), GBuffer("CIDFontType2"), *unmapped, 1, Doc());
    EXPECT_FALSE(made.Has(GName("CIDToGIDMap")));
    GADict bare(Doc(), kGADirect);
    EXPECT_THROW(B::SetCIDSystemInfo(bare, *unmapped), GAExWrongObjectType);
}

// Writing vertically makes any font composite. Otherwise an embedded TrueType font is composite,
// and one that is not embedded is simple while its text fits WinAnsi or Mac Roman. A CID-keyed CFF
// font is always composite, a name-keyed one only when embedded with 256 glyphs or more. A Type 1
// font stays simple whatever its text.
TEST_F(GOCompositeFontDictTest, FontTypesByTheRules) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    FONTTEST_REQUIRE_FONT(kNimbusT1);
    FONTTEST_REQUIRE_FONT(kNimbusOtf);
    const GFFont dejavu(GPathName(fonttest::kDejaVuSans.c_str()));
    const GFFont nimbusT1(GPathName(kNimbusT1.c_str()));
    const GFFont nimbusOtf(GPathName(kNimbusOtf.c_str()));
    const GFFont noto(GPathName(fonttest::NotoSubset().c_str()));
    // The embedded case of this font expects a composite one, which holds only from 256 glyphs on.
    // A smaller build of the font should stop here and not look like a wrong choice.
    ASSERT_GE(nimbusOtf.GetGlyphCount(), 300);
    const GString ascii("Hello");
    const GString cyrillic = Utf8("\xD0\x96");     // Ж: neither WinAnsi nor Mac Roman
    const GString macOnly = Utf8("\xE2\x88\x9A");  // √: Mac Roman only
    struct Case {
        const char* what;
        const GFFont* font;
        bool embed;
        GString text;
        bool vertical;
        int32_t type;
    };
    // The two special texts separate the encodings: the root sign fails WinAnsi but passes Mac
    // Roman and so stays simple, while the Cyrillic letter fails both.
    const std::vector<Case> cases = {
        {"TrueType, ASCII", &dejavu, false, ascii, false, B::kSimpleTrueTypeFont},
        {"TrueType, ASCII, embedded", &dejavu, true, ascii, false, B::kCompositeTrueTypeFont},
        {"TrueType, outside WinAnsi and Mac Roman", &dejavu, false, cyrillic, false,
         B::kCompositeTrueTypeFont},
        {"TrueType, in Mac Roman only", &dejavu, false, macOnly, false, B::kSimpleTrueTypeFont},
        {"TrueType, vertical", &dejavu, false, ascii, true, B::kCompositeTrueTypeFont},
        {"name-keyed CFF", &nimbusOtf, false, ascii, false, B::kSimpleFont},
        {"name-keyed CFF, embedded", &nimbusOtf, true, ascii, false, B::kCompositeFont},
        {"CID-keyed CFF", &noto, false, ascii, false, B::kCompositeFont},
        {"CID-keyed CFF, embedded", &noto, true, ascii, false, B::kCompositeFont},
        {"Type 1", &nimbusT1, true, cyrillic, false, B::kSimpleFont},
        {"Type 1, vertical", &nimbusT1, false, ascii, true, B::kCompositeFont},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(B::ChooseFontType(*c.font, c.embed, c.text, c.vertical), c.type) << c.what;
        // Relies on the order of the constants: both composite types must be numbered from
        // kCompositeFont upwards and both simple ones below it. A new type has to keep to that
        // order.
        EXPECT_EQ(B::NeedsCompositeFont(*c.font, c.embed, c.text, c.vertical), c.type >= B::kCompositeFont)
            << c.what;
    }
    // The record form: the glyph-count boundary of embedded CFF fonts.
    struct Record {
        const char* type;
        bool cid;
        int32_t glyphs;
        bool embed;
        int32_t fontType;
    };
    // 255 and 256 glyphs stand on either side of the limit, and the limit counts only when
    // embedding: 256 glyphs without it stay simple. A CID-keyed font is composite even with 10
    // glyphs, whereas for FontType1 neither the CID flag nor 1000 glyphs change anything.
    const std::vector<Record> records = {
        {"FontCFF", false, 255, true, B::kSimpleFont},
        {"FontCFF", false, 256, true, B::kCompositeFont},
        {"FontOTFCFF", false, 256, false, B::kSimpleFont},
        {"FontOTFCFF", true, 10, false, B::kCompositeFont},
        {"FontTrueType", false, 10, true, B::kCompositeTrueTypeFont},
        {"FontTrueType", false, 10, false, B::kSimpleTrueTypeFont},
        {"FontType1", true, 1000, true, B::kSimpleFont},
    };
    for (const Record& r : records) {
        // The path leads to no font, so the choice has to come from the record's type, CID flag
        // and glyph count without opening a file.
        const GRef<GFFileInfo> info(
            new GFFileInfo(GPathName("/nowhere"), -1, GName(r.type), r.cid, r.glyphs));
        EXPECT_EQ(B::ChooseFontType(*info, r.embed, ascii, false), r.fontType) << r.type << " " << r.glyphs;
    }
}

TEST_F(GOCompositeFontDictTest, EntryPointsMakeNothingTheyCannotFinish) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GFFont dejavu(GPathName(fonttest::kDejaVuSans.c_str()));
    const GString ascii("Hello");
    // Simple and composite fonts over their encodings.
    const GADict simple =
        B::CreateFontDictForFont(dejavu, Doc(), false, B::kDescriptorOnly, ascii, GString(), true, 0);
    ASSERT_TRUE(simple.IsValid());
    EXPECT_EQ(Flat(simple.Get(GName("Subtype"))), "/TrueType");
    EXPECT_EQ(Flat(simple.Get(GName("BaseFont"))), "/DejaVuSans");
    // The given name replaces the PostScript name in BaseFont, and the last argument, writing mode
    // 1, selects Identity-V.
    const GADict renamed =
        B::CreateFontDictForFont(dejavu, Doc(), true, B::kEmbedProgram, ascii, GString("Other"), true, 1);
    ASSERT_TRUE(renamed.IsValid());
    EXPECT_EQ(Flat(renamed.Get(GName("Subtype"))), "/Type0");
    EXPECT_EQ(Flat(renamed.Get(GName("BaseFont"))), "/Other");
    EXPECT_EQ(Flat(renamed.Get(GName("Encoding"))), "/Identity-V");

    GRef<GFEncodingSimple> simpleEncoding(new GFEncodingSimple);
    simpleEncoding->SetBaseEncodingName(GBuffer("WinAnsiEncoding"));
    simpleEncoding->SetFont(dejavu);
    // No flag for simple or composite is passed here: the class of the encoding decides, giving
    // /TrueType for this one and /Type0 for the composite one below.
    const GADict fromSimple = B::CreateFontDictForEncoding(*simpleEncoding, Doc(), 1, GString());
    ASSERT_TRUE(fromSimple.IsValid());
    EXPECT_EQ(Flat(fromSimple.Get(GName("Subtype"))), "/TrueType");
    EXPECT_EQ(Flat(fromSimple.Get(GName("Encoding"))), "/WinAnsiEncoding");
    GRef<GFEncodingComposite> composite(new GFEncodingComposite);
    SetUpCompositeEncodingForCMapName(Manager(), dejavu, true, GBuffer("Identity-H"), *composite);
    const GADict fromComposite = B::CreateFontDictForEncoding(*composite, Doc(), 1, GString("Named"));
    ASSERT_TRUE(fromComposite.IsValid());
    EXPECT_EQ(Flat(fromComposite.Get(GName("Subtype"))), "/Type0");
    EXPECT_EQ(Flat(fromComposite.Get(GName("BaseFont"))), "/Named");

    // Null, with nothing written into the document: a vertical simple font,
    // a writing mode of 2, a text the check finds unconvertible.
    document->InsertNewPage(0, GRect{0, 0, 612, 792});
    // The state before the refused calls, saved to a file because objects added by a call that
    // gave up halfway would show in the written bytes.
    const std::string before = folder.Native("before.pdf");
    document->Save(GADocSaveParams(0, filetest::P(before), 0, 0));
    const std::string bytes = filetest::ReadFile(before);
    const GString han = Utf8("\xE6\xBC\xA2");  // 漢: no glyph in DejaVu Sans
    // The text check is off in this call and the next, so that the writing mode alone is the
    // reason for the refusal. The third call has a valid writing mode and turns the check on.
    EXPECT_FALSE(B::CreateFontDictForFont(dejavu, Doc(), false, 1, ascii, GString(), false, 1).IsValid());
    EXPECT_FALSE(B::CreateFontDictForFont(dejavu, Doc(), true, 2, ascii, GString(), false, 2).IsValid());
    EXPECT_FALSE(B::CreateFontDictForFont(dejavu, Doc(), false, 1, han, GString(), true, 0).IsValid());
    const std::string after = folder.Native("after.pdf");
    document->Save(GADocSaveParams(0, filetest::P(after), 0, 0));
    // The same objects; only the second file identifier changes.
    const std::string again = filetest::ReadFile(after);
    // The part before the trailer holds the objects and the cross-reference table with their
    // offsets, so a single extra object would change it.
    EXPECT_EQ(again.substr(0, again.find("trailer")), bytes.substr(0, bytes.find("trailer")));
}

}  // namespace
