// Every URW CFF table and the CID-keyed Noto subset read and written again:
// fontTools decompiles the same font from both, and FreeType draws the same
// glyphs from both.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFFTestSupport.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFReader.h"
#include "fonts/cff/GFCFFToCFF.h"
#include "fonts/encodings/GFMemoryInStream.h"
#include "support/FileTestSupport.h"

using namespace cfftest;

namespace {

std::vector<std::pair<std::string, std::string>> Tables() {
    std::vector<std::pair<std::string, std::string>> tables = fonttest::UrwCFFTables();
    const std::string noto = fonttest::SfntTable(fonttest::ReadBytes(fonttest::NotoSubset()), "CFF ");
    if (!noto.empty()) tables.emplace_back("NotoSansCJKjp-Subset", noto);
    return tables;
}

std::string RoundTrip(const std::string& cff, std::vector<std::string>& errors) {
    GFReport report;
    GFCFFReader reader(U(cff), U(cff) + cff.size(), false, -1);
    std::unique_ptr<GFCFFFontData> font = reader.ReadFont(&report);
    errors = Errors(report);
    if (!font) return std::string();
    GFCFFToCFF writer(font.get());
    std::unique_ptr<GFMemoryInStream> out;
    if (!writer.Write(out, &report)) return std::string();
    errors = Errors(report);
    return std::string(out->GetData(), out->GetLength());
}

// The glyph's advance, contours, points and tags, unscaled.
std::string Glyph(FT_Face face, FT_UInt gid) {
    if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING)) return "error";
    const FT_Outline& o = face->glyph->outline;
    std::string s = std::to_string(face->glyph->advance.x) + ":" + std::to_string(o.n_contours) + ":";
    for (int i = 0; i < o.n_points; ++i)
        s += std::to_string(o.points[i].x) + "," + std::to_string(o.points[i].y) + "," +
             std::to_string(o.tags[i]) + " ";
    for (int i = 0; i < o.n_contours; ++i) s += std::to_string(o.contours[i]) + " ";
    return s;
}

TEST(GFCFFRoundTripTest, FontToolsAndFreeTypeSeeTheSameFont) {
    const auto tables = Tables();
    if (tables.size() != 36) {
        if (tooltest::OraclesRequired()) FAIL() << "fonts missing";
        GTEST_SKIP() << "fonts missing";
    }
    filetest::TempFolder folder("/tmp", "cffround");
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    std::string pairs;
    for (const auto& [name, cff] : tables) {
        SCOPED_TRACE(name);
        std::vector<std::string> errors;
        const std::string written = RoundTrip(cff, errors);
        ASSERT_FALSE(written.empty()) << (errors.empty() ? "" : errors[0]);
        EXPECT_TRUE(errors.empty());
        FT_Face source, ours;
        ASSERT_EQ(FT_New_Memory_Face(library, U(cff), static_cast<FT_Long>(cff.size()), 0, &source), 0);
        ASSERT_EQ(FT_New_Memory_Face(library, U(written), static_cast<FT_Long>(written.size()), 0, &ours), 0);
        ASSERT_EQ(ours->num_glyphs, source->num_glyphs);
        int32_t differing = 0;
        for (FT_Long g = 0; g < source->num_glyphs; ++g) {
            if (Glyph(source, static_cast<FT_UInt>(g)) != Glyph(ours, static_cast<FT_UInt>(g))) ++differing;
        }
        EXPECT_EQ(differing, 0);
        FT_Done_Face(source);
        FT_Done_Face(ours);
        const std::string a = folder.Native(name + ".source.cff"), b = folder.Native(name + ".ours.cff");
        fonttest::WriteBytes(a, cff);
        fonttest::WriteBytes(b, written);
        pairs += " '" + a + "' '" + b + "'";
    }
    FT_Done_FreeType(library);
    const std::string script = R"(
import sys
from fontTools.cffLib import CFFFontSet
OFFSETS = {'CharStrings', 'Private', 'charset', 'Encoding', 'FDArray', 'FDSelect', 'Subrs'}
def load(path):
    cff = CFFFontSet()
    cff.decompile(open(path, 'rb'), None)
    return cff
def raw(d):
    return {k: v for k, v in d.rawDict.items() if k not in OFFSETS}
def private(a, b, where):
    assert raw(a) == raw(b), where
    sa, sb = getattr(a, 'Subrs', None), getattr(b, 'Subrs', None)
    assert (sa is None) == (sb is None), where
    if sa is not None:
        assert [s.bytecode for s in sa] == [s.bytecode for s in sb], where
checked = 0
for source, ours in zip(sys.argv[1::2], sys.argv[2::2]):
    a, b = load(source), load(ours)
    assert a.fontNames == b.fontNames, source
    assert a.strings.strings == b.strings.strings, source
    assert [s.bytecode for s in a.GlobalSubrs] == [s.bytecode for s in b.GlobalSubrs], source
    for name in a.fontNames:
        ta, tb = a[name], b[name]
        assert raw(ta) == raw(tb), source
        assert ta.charset == tb.charset, source
        assert getattr(ta, 'Encoding', None) == getattr(tb, 'Encoding', None), source
        ca, cb = ta.CharStrings.charStringsIndex, tb.CharStrings.charStringsIndex
        assert [ca[i].bytecode for i in range(len(ca))] == [cb[i].bytecode for i in range(len(cb))], source
        if hasattr(ta, 'FDArray'):
            assert ta.FDSelect.gidArray == tb.FDSelect.gidArray, source
            assert len(ta.FDArray) == len(tb.FDArray), source
            for fa, fb in zip(ta.FDArray, tb.FDArray):
                assert raw(fa) == raw(fb), source
                private(fa.Private, fb.Private, source)
        else:
            private(ta.Private, tb.Private, source)
        checked += 1
print('checked', checked)
)";
    std::string out;
    if (fonttest::RunFontTools(folder.Native(), script, pairs, out)) {
        EXPECT_EQ(out, "checked 36\n");
    } else if (!fonttest::FontToolsPython().empty()) {
        ADD_FAILURE() << out;
    }
}

}  // namespace
