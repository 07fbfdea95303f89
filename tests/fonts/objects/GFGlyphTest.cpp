#include <ft2build.h>

#include "fonts/objects/GFGlyph.h"
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/objects/GFException.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFFontImp.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"

namespace {

// The records of a path as text: "M x y", "L x y", "C x1 y1 x2 y2 x y", "Z".
std::string Records(const GPathBuffer& path) {
    std::ostringstream out;
    GPathIterator it(path);
    while (it.Next()) {
        switch (it.GetOp()) {
            case GPathBuffer::kMove:
                out << "M " << it.GetPoint().x << " " << it.GetPoint().y << ";";
                break;
            case GPathBuffer::kLine:
                out << "L " << it.GetPoint().x << " " << it.GetPoint().y << ";";
                break;
            case GPathBuffer::kCurve: {
                GPoint a, b, c;
                it.GetCurvePoints(a, b, c);
                out << "C " << a.x << " " << a.y << " " << b.x << " " << b.y << " " << c.x << " " << c.y
                    << ";";
                break;
            }
            case GPathBuffer::kClose:
                out << "Z;";
                break;
            default:
                out << "?;";
        }
    }
    return out.str();
}

// A glyph slot of a face of units per em over an outline of points (x, y,
// on-curve 1, conic 0, cubic 2) and contour ends.
struct Slot {
    FT_FaceRec face{};
    FT_GlyphSlotRec slot{};
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;

    Slot(int unitsPerEm, std::vector<std::array<long, 3>> pts, std::vector<short> ends, long advance = 500) {
        face.units_per_EM = static_cast<FT_UShort>(unitsPerEm);
        for (const auto& p : pts) {
            points.push_back({p[0], p[1]});
            tags.push_back(static_cast<char>(p[2] == 1   ? FT_CURVE_TAG_ON
                                             : p[2] == 2 ? FT_CURVE_TAG_CUBIC
                                                         : 0));
        }
        contours = std::move(ends);
        slot.face = &face;
        slot.format = FT_GLYPH_FORMAT_OUTLINE;
        slot.outline.n_points = static_cast<short>(points.size());
        slot.outline.n_contours = static_cast<short>(contours.size());
        slot.outline.points = points.data();
        slot.outline.tags = tags.data();
        slot.outline.contours = contours.data();
        slot.advance.x = advance;
        slot.metrics.horiAdvance = advance;
    }
};

TEST(GFGlyphTest, OutlinesFromSlots) {
    struct Case {
        const char* name;
        std::vector<std::array<long, 3>> points;
        std::vector<short> ends;
        const char* records;
    } cases[] = {
        {"conic raised to cubic", {{0, 0, 1}, {3, 3, 0}, {6, 0, 1}}, {2}, "M 0 0;C 2 2 4 2 6 0;L 0 0;Z;"},
        {"zero-length lines dropped",
         {{10, 10, 1}, {10, 10, 1}, {20, 10, 1}, {20, 10, 1}, {20, 20, 1}},
         {4},
         "M 10 10;L 20 10;L 20 20;L 10 10;Z;"},
        {"one point", {{5, 5, 1}}, {0}, ""},
        {"two contours, one of one point",
         {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {50, 50, 1}},
         {2, 3},
         "M 0 0;L 10 0;L 10 10;L 0 0;Z;"},
        {"cubic", {{0, 0, 1}, {1, 2, 2}, {3, 4, 2}, {5, 0, 1}}, {3}, "M 0 0;C 1 2 3 4 5 0;L 0 0;Z;"},
    };
    for (const Case& c : cases) {
        Slot s(1000, c.points, c.ends);
        GFGlyphImp glyph(&s.slot, false);
        EXPECT_EQ(Records(glyph.GetOutline()), c.records) << c.name;
        EXPECT_EQ(glyph.GetWidth(), 500) << c.name;
        // No vertical metrics: the defaults, with the origin at half width.
        EXPECT_EQ(glyph.GetVerticalAdvance(), -1000);
        EXPECT_EQ(glyph.GetVerticalOriginX(), 250);
        EXPECT_EQ(glyph.GetVerticalOriginY(), 880);
        EXPECT_EQ(glyph.GetLoadError(), 0);
    }
    // 2048 units per em: everything scaled by 1000 / 2048, bounds included.
    Slot big(2048, {{0, 0, 1}, {2048, 0, 1}, {2048, 1024, 1}}, {2}, 1024);
    GFGlyphImp scaled(&big.slot, false);
    EXPECT_EQ(Records(scaled.GetOutline()), "M 0 0;L 1000 0;L 1000 500;L 0 0;Z;");
    EXPECT_EQ(scaled.GetWidth(), 500);
    EXPECT_EQ(scaled.GetBounds(), (GRect{0, 0, 1000, 500}));
    // A slot that is no outline keeps the defaults; the empty and error
    // glyphs have no vertical metrics at all.
    Slot bitmap(1000, {}, {});
    bitmap.slot.format = FT_GLYPH_FORMAT_BITMAP;
    GFGlyphImp none(&bitmap.slot, false);
    EXPECT_EQ(none.GetWidth(), 0);
    EXPECT_EQ(none.GetVerticalAdvance(), -1000);
    EXPECT_TRUE(none.GetOutline().IsEmpty());
    for (const GFGlyphImp& g : {GFGlyphImp(), GFGlyphImp(FT_Err_Invalid_Glyph_Index)}) {
        EXPECT_EQ(g.GetVerticalAdvance(), 0);
        EXPECT_EQ(g.GetVerticalOriginX(), 0);
        EXPECT_EQ(g.GetVerticalOriginY(), 0);
        EXPECT_TRUE(g.GetBounds().IsEmpty());
    }
    // The bounds of the origin alone are the square of 1.5999999999999998e-8.
    GRect origin;
    origin.AddPoint(0, 0);
    EXPECT_EQ(origin.x1, 1.5999999999999998e-8);
    EXPECT_EQ(origin.x0, -1.5999999999999998e-8);
}

TEST(GFGlyphTest, Handles) {
    GFGlyph empty;
    EXPECT_FALSE(empty.IsValid());
    for (auto call : std::vector<std::function<void()>>{
             [&] { empty.GetWidth(); }, [&] { empty.GetVerticalAdvance(); },
             [&] { empty.GetVerticalOriginX(); }, [&] { empty.GetVerticalOriginY(); },
             [&] { empty.GetOutline(); }, [&] { empty.GetBounds(); }, [&] { empty.IsLoaded(); },
             [&] { empty.GetImp(); }}) {
        try {
            call();
            ADD_FAILURE() << "no throw";
        } catch (const GFException& e) {
            EXPECT_EQ(e.GetCode(), 700010);
        }
    }
    GFGlyph a(new GFGlyphImp()), b(new GFGlyphImp());
    GFGlyph c = a;
    const GFGlyph& same = c;
    c = same;
    EXPECT_TRUE(c == a);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(c.IsLoaded());
    EXPECT_FALSE(GFGlyph(new GFGlyphImp(3)).IsLoaded());
}

// Unscaled glyphs of DejaVu Sans give fontTools' hmtx advances times
// 1000/2048 exactly, and the bounds of their curves as fontTools' bounds pen
// finds them (FreeType's box is whole font units of its own rounding, so
// within one and a half); the glyf box holds the control points too and can
// be wider. The scaled glyphs that the font hands out stay within 2 units,
// but for one that the hinting moves further.
TEST(GFGlyphTest, DejaVuMetricsEqualFontTools) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    filetest::TempFolder folder("/tmp", "glyphs");
    std::string out;
    if (!fonttest::RunFontTools(folder.Native(),
                                "import sys\nfrom fontTools.ttLib import TTFont\n"
                                "from fontTools.pens.boundsPen import BoundsPen\n"
                                "f = TTFont(sys.argv[1])\nglyphs = f.getGlyphSet()\n"
                                "for name in f.getGlyphOrder():\n"
                                "    pen = BoundsPen(glyphs)\n"
                                "    glyphs[name].draw(pen)\n"
                                "    print(f['hmtx'][name][0], *(pen.bounds or (0, 0, 0, 0)))\n",
                                "'" + fonttest::kDejaVuSans + "'", out))
        TOOLTEST_ORACLE_UNAVAILABLE("fontTools");
    GFFont font{GPathName(fonttest::kDejaVuSans.c_str())};
    FT_Face face = font.GetFontImp().GetFace();
    std::istringstream lines(out);
    const double s = 1000.0 / 2048;
    int32_t glyph = 0, widths = 0, bounds = 0, far = 0, farther = 0;
    auto near = [](const GRect& a, const GRect& b, double tolerance) {
        return std::fabs(a.x0 - b.x0) <= tolerance && std::fabs(a.y0 - b.y0) <= tolerance &&
               std::fabs(a.x1 - b.x1) <= tolerance && std::fabs(a.y1 - b.y1) <= tolerance;
    };
    for (double advance, x0, y0, x1, y1; lines >> advance >> x0 >> y0 >> x1 >> y1; ++glyph) {
        ASSERT_EQ(FT_Load_Glyph(face, static_cast<FT_UInt>(glyph), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP), 0);
        GFGlyphImp unscaled(face->glyph, false);
        const GRect expected{x0 * s, y0 * s, x1 * s, y1 * s};
        if (unscaled.GetWidth() != advance * s) ++widths;
        if (!near(unscaled.GetBounds(), expected, 1.5 * s)) ++bounds;
        const GFGlyph handed = font.GetGlyph(glyph);
        if (std::fabs(handed.GetWidth() - advance * s) > 2 || !near(handed.GetBounds(), expected, 2)) ++far;
        if (!near(handed.GetBounds(), expected, 4)) ++farther;
    }
    EXPECT_EQ(glyph, font.GetGlyphCount());
    EXPECT_EQ(widths, 0);
    EXPECT_EQ(bounds, 0);
    // The hinting at 1000 pixels per em moves one top (glyph 1581) by 3.8.
    EXPECT_LE(far, 1);
    EXPECT_EQ(farther, 0);
    EXPECT_TRUE(font.GetFontImp().LoadsScaled());
}

// Type 1 widths are the AFM's WX.
TEST(GFGlyphTest, Type1WidthsEqualTheAfm) {
    const std::string pfb = fonttest::kUrwPfb + "NimbusSans-Regular.pfb";
    const std::string afm = fonttest::kUrwType1 + "NimbusSans-Regular.afm";
    FONTTEST_REQUIRE_FONT(pfb);
    FONTTEST_REQUIRE_FONT(afm);
    GFFont font{GPathName(pfb.c_str())};
    std::istringstream lines(fonttest::ReadBytes(afm));
    int32_t checked = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("C ", 0) != 0) continue;
        const size_t wx = line.find("WX "), n = line.find("N ");
        ASSERT_NE(wx, std::string::npos);
        const double width = std::stod(line.substr(wx + 3));
        std::string name = line.substr(n + 2);
        name = name.substr(0, name.find(' '));
        const int32_t glyph = font.GetGlyphIndexFromName(GBuffer(name.c_str()), 0);
        ASSERT_GE(glyph, 0) << name;
        EXPECT_EQ(font.GetGlyph(glyph).GetWidth(), width) << name;
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

// IPAex Gothic's vertical metrics come from its vmtx: the advance, and the
// origin half the width across and the top side bearing above the top.
TEST(GFGlyphTest, VerticalMetricsFromVmtx) {
    FONTTEST_REQUIRE_FONT(fonttest::kIpaexGothic);
    filetest::TempFolder folder("/tmp", "vmtx");
    std::string out;
    if (!fonttest::RunFontTools(folder.Native(),
                                "import sys\nfrom fontTools.ttLib import TTFont\n"
                                "f = TTFont(sys.argv[1])\nglyf = f['glyf']\n"
                                "for gid, name in enumerate(f.getGlyphOrder()[:3000]):\n"
                                "    g = glyf[name]\n"
                                "    if not g.numberOfContours: continue\n"
                                "    ah, tsb = f['vmtx'][name]\n"
                                "    print(gid, f['hmtx'][name][0], ah, tsb, g.yMax)\n",
                                "'" + fonttest::kIpaexGothic + "'", out))
        TOOLTEST_ORACLE_UNAVAILABLE("fontTools");
    GFFont font{GPathName(fonttest::kIpaexGothic.c_str())};
    FT_Face face = font.GetFontImp().GetFace();
    const double s = 1000.0 / 2048;
    std::istringstream lines(out);
    int32_t checked = 0;
    for (long gid, advance, ah, tsb, yMax; lines >> gid >> advance >> ah >> tsb >> yMax; ++checked) {
        ASSERT_EQ(FT_Load_Glyph(face, static_cast<FT_UInt>(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP), 0);
        GFGlyphImp glyph(face->glyph, false);
        EXPECT_EQ(glyph.GetVerticalAdvance(), -ah * s) << gid;
        EXPECT_EQ(glyph.GetVerticalOriginY(), (tsb + yMax) * s) << gid;
        EXPECT_NEAR(glyph.GetVerticalOriginX(), advance * s / 2, s) << gid;
        const GFGlyph handed = font.GetGlyph(static_cast<int32_t>(gid));
        EXPECT_NEAR(handed.GetVerticalAdvance(), -ah * s, 2) << gid;
    }
    EXPECT_GT(checked, 2000);
}

}  // namespace
