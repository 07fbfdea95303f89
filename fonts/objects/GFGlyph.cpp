#include "fonts/objects/GFGlyph.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include "base/core/GMatrix.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFMessages.h"

namespace {

// One outline conversion: the path, the current point and whether the
// contour has a pending move (1) or draws (2).
struct GlyphOutlineBuilder {
    GPathBuffer* path;
    GPoint current;
    int state = 0;
};

GPoint P(const FT_Vector* v) { return {static_cast<double>(v->x), static_cast<double>(v->y)}; }

GlyphOutlineBuilder& B(void* user) { return *static_cast<GlyphOutlineBuilder*>(user); }

void Draw(GlyphOutlineBuilder& b) {
    if (b.state == 1) {
        b.path->MoveTo(b.current);
        b.state = 2;
    }
}

int GlyphOutlineMoveTo(const FT_Vector* to, void* user) {
    GlyphOutlineBuilder& b = B(user);
    if (b.state == 2) b.path->ClosePath();
    b.state = 1;
    b.current = P(to);
    return 0;
}

int GlyphOutlineLineTo(const FT_Vector* to, void* user) {
    GlyphOutlineBuilder& b = B(user);
    const GPoint p = P(to);
    // Zero-length lines are dropped; a pending move stays pending.
    if (p == b.current) return 0;
    Draw(b);
    b.current = p;
    b.path->LineTo(p);
    return 0;
}

int GlyphOutlineConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    GlyphOutlineBuilder& b = B(user);
    Draw(b);
    const GPoint c = P(control), e = P(to);
    const GPoint c1{(b.current.x + 2 * c.x) / 3, (b.current.y + 2 * c.y) / 3};
    const GPoint c2{(2 * c.x + e.x) / 3, (2 * c.y + e.y) / 3};
    b.current = e;
    b.path->CurveTo(c1, c2, e);
    return 0;
}

int GlyphOutlineCubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to,
                        void* user) {
    GlyphOutlineBuilder& b = B(user);
    Draw(b);
    b.current = P(to);
    b.path->CurveTo(P(control1), P(control2), b.current);
    return 0;
}

// The low 32 bits of a 16.16 value, as a signed number.
double Fixed(FT_Fixed value) { return static_cast<int32_t>(static_cast<uint32_t>(value)) / 65536.0; }

}  // namespace

GFGlyphImp::GFGlyphImp() = default;

GFGlyphImp::GFGlyphImp(int32_t error) : loadError(error) {}

GFGlyphImp::~GFGlyphImp() = default;

GFGlyphImp::GFGlyphImp(const FT_GlyphSlotRec_* slot, bool scaled)
    : verticalAdvance(-1000), verticalOriginY(880) {
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
    FT_Outline_Funcs callbacks{
        GlyphOutlineMoveTo, GlyphOutlineLineTo, GlyphOutlineConicTo, GlyphOutlineCubicTo, 0, 0};
    GlyphOutlineBuilder builder{&outline, {0, 0}, 0};
    FT_Outline* source = const_cast<FT_Outline*>(&slot->outline);
    if (FT_Outline_Decompose(source, &callbacks, &builder)) {
        outline.Clear();
    } else if (builder.state == 2) {
        outline.ClosePath();
    }
    FT_BBox box;
    if (FT_Outline_Get_BBox(source, &box) == 0) {
        bounds = {static_cast<double>(box.xMin), static_cast<double>(box.yMin), static_cast<double>(box.xMax),
                  static_cast<double>(box.yMax)};
    } else {
        // Every point the converted outline records, control points too.
        GPathIterator it(outline);
        while (it.Next()) {
            switch (it.GetOp()) {
                case GPathBuffer::kMove:
                case GPathBuffer::kLine:
                    bounds.AddPoint(it.GetPoint().x, it.GetPoint().y);
                    break;
                case GPathBuffer::kCurve: {
                    GPoint c1, c2, e;
                    it.GetCurvePoints(c1, c2, e);
                    for (const GPoint& p : {c1, c2, e}) bounds.AddPoint(p.x, p.y);
                    break;
                }
                default:
                    break;
            }
        }
    }
    const FT_Face face = slot->face;
    const FT_Size size = face ? face->size : nullptr;
    double s = 1;
    if (scaled && size) {
        const double c = Fixed(size->metrics.x_scale);
        if (c != 1) s = 1 / c;
    }
    const int units = face ? face->units_per_EM : 1000;
    if (units != 1000 && units > 0) s *= 1000.0 / units;
    const FT_Glyph_Metrics& m = slot->metrics;
    if (scaled && size && size->metrics.x_ppem) {
        width = Fixed(slot->linearHoriAdvance) * 1000 / size->metrics.x_ppem;
    } else {
        width = static_cast<double>(slot->advance.x) * s;
    }
    verticalOriginX = width * 0.5;
    if (face && FT_HAS_VERTICAL(face)) {
        if (scaled && size && size->metrics.y_ppem) {
            verticalAdvance = -Fixed(slot->linearVertAdvance) * 1000 / size->metrics.y_ppem;
        } else {
            verticalAdvance = -static_cast<double>(m.vertAdvance) * s;
        }
        verticalOriginX = static_cast<double>(m.horiBearingX - m.vertBearingX) * s;
        verticalOriginY = static_cast<double>(m.vertBearingY + m.horiBearingY) * s;
    }
    if (s != 1) {
        outline.Transform(GMatrix{s, 0, 0, s, 0, 0});
        if (!bounds.IsEmpty()) bounds.Transform(GMatrix{s, 0, 0, s, 0, 0});
    }
    outline.Compact();
}

namespace {

const GFGlyphImp& Checked(const GRef<const GFGlyphImp>& imp) {
    if (!imp) throw GFException(GFMessage::kNoData);
    return *imp;
}

}  // namespace

double GFGlyph::GetWidth() const { return Checked(imp).GetWidth(); }
double GFGlyph::GetVerticalAdvance() const { return Checked(imp).GetVerticalAdvance(); }
double GFGlyph::GetVerticalOriginX() const { return Checked(imp).GetVerticalOriginX(); }
double GFGlyph::GetVerticalOriginY() const { return Checked(imp).GetVerticalOriginY(); }
const GPathBuffer& GFGlyph::GetOutline() const { return Checked(imp).GetOutline(); }
const GRect& GFGlyph::GetBounds() const { return Checked(imp).GetBounds(); }
bool GFGlyph::IsLoaded() const { return Checked(imp).GetLoadError() == 0; }
const GFGlyphImp& GFGlyph::GetImp() const { return Checked(imp); }
