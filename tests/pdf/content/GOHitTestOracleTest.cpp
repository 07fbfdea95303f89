// The path hit tests beside cairo's cairo_in_fill and cairo_in_stroke on
// random paths and line attributes.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/core/GMatrix.h"
#include "base/core/GPathBuffer.h"
#include "pdf/content/GOHitTestPath.h"
#include "pdf/content/GOLineState.h"
#include "pdf/content/GOSubPath.h"
#include "pdf/content/GQuad.h"
#include "support/CairoPathSupport.h"

namespace {

// Both sides flatten this finely, so that only the edges themselves are
// in doubt.
constexpr double kTolerance = 1e-3;
// The quad's half side, and how far from an edge the answers may differ.
constexpr double kHalf = 0.005;
constexpr double kEdge = 1e-3;
// cairo works in fixed point of 1/256 of its device unit; its device space
// is this much finer than the model's, so that its rounding stays below
// the margin at the edges (dash ends drift by the rounding of every piece
// before them).
constexpr double kCairoScale = 64;

struct Case {
    std::vector<GPathBuffer> subpaths;
    GMatrix m;
    int rule = 2;
    GOLineState line;
};

double Uniform(std::mt19937& rng, double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

GPoint Point(std::mt19937& rng) { return {Uniform(rng, 0, 100), Uniform(rng, 0, 100)}; }

Case MakeCase(std::mt19937& rng) {
    Case c;
    const int subpaths = 1 + int(rng() % 3);
    for (int s = 0; s < subpaths; ++s) {
        GPathBuffer records;
        if (rng() % 5 == 0) {
            const GPoint o = Point(rng);
            records.AppendRect(o, {Uniform(rng, -40, 40), Uniform(rng, -40, 40)});
        } else {
            records.MoveTo(Point(rng));
            const int segments = 1 + int(rng() % 5);
            for (int i = 0; i < segments; ++i) {
                if (rng() % 3 == 0)
                    records.CurveTo(Point(rng), Point(rng), Point(rng));
                else
                    records.LineTo(Point(rng));
            }
            if (rng() % 2 == 0) records.ClosePath();
        }
        c.subpaths.push_back(records);
    }
    const double angle = Uniform(rng, 0, 2 * M_PI);
    const double scale = Uniform(rng, 0.5, 2);
    c.m = {scale * std::cos(angle), scale * std::sin(angle), -scale * std::sin(angle),
           scale * std::cos(angle), Uniform(rng, -50, 50),   Uniform(rng, -50, 50)};
    c.rule = 1 + int(rng() % 2);
    c.line.SetLineWidth(Uniform(rng, 0.5, 12));
    c.line.SetLineCap(int(rng() % 3));
    c.line.SetLineJoin(int(rng() % 3));
    c.line.SetMiterLimit(Uniform(rng, 1, 6));
    if (rng() % 3 == 0) {
        GArray<double> dash;
        const int n = 1 + int(rng() % 4);
        for (int i = 0; i < n; ++i) dash.Append(Uniform(rng, 1, 15));
        c.line.SetDash(dash, Uniform(rng, 0, 30));
    }
    c.line.SetStroked(true);
    return c;
}

void CairoPath(cairo_t* cr, const Case& c) {
    cairo_new_path(cr);
    for (const GPathBuffer& records : c.subpaths) cairotest::AppendRecords(cr, records);
}

void CairoMatrix(cairo_t* cr, const GMatrix& m) {
    const GMatrix device = m.Then({kCairoScale, 0, 0, kCairoScale, 0, 0});
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, device.a, device.b, device.c, device.d, device.e, device.f);
    cairo_set_matrix(cr, &cm);
}

void CairoState(cairo_t* cr, const Case& c) {
    CairoMatrix(cr, c.m);
    cairo_set_tolerance(cr, kTolerance * kCairoScale);
    cairo_set_fill_rule(cr, c.rule == 1 ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_set_line_width(cr, c.line.GetLineWidth());
    const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
    const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};
    cairo_set_line_cap(cr, caps[c.line.GetLineCap()]);
    cairo_set_line_join(cr, joins[c.line.GetLineJoin()]);
    cairo_set_miter_limit(cr, c.line.GetMiterLimit());
    const GArray<double>& dash = c.line.GetDashArray();
    cairo_set_dash(cr, dash.GetData(), dash.GetCount(), c.line.GetDashPhase());
}

std::string Describe(const Case& c) {
    std::string out;
    char t[400];
    for (const GPathBuffer& r : c.subpaths) {
        GPathIterator it(r);
        while (it.Next()) {
            GPoint a, b, e;
            if (it.GetOp() == 4) {
                it.GetCurvePoints(a, b, e);
                std::snprintf(t, sizeof t, " c(%g %g %g %g %g %g)", a.x, a.y, b.x, b.y, e.x, e.y);
            } else if (it.GetOp() == 2) {
                std::snprintf(t, sizeof t, " re(%g %g %g %g)", it.GetPoint().x, it.GetPoint().y,
                              it.GetRectSize().x, it.GetRectSize().y);
            } else if (it.GetOp() == 7) {
                std::snprintf(t, sizeof t, " h");
            } else {
                std::snprintf(t, sizeof t, " %d(%.17g %.17g)", it.GetOp(), it.GetPoint().x, it.GetPoint().y);
            }
            out += t;
        }
        out += " |";
    }
    std::snprintf(t, sizeof t, " w %.17g ml %g phase %.17g m %.17g %.17g %.17g %.17g %.17g %.17g dash",
                  c.line.GetLineWidth(), c.line.GetMiterLimit(), c.line.GetDashPhase(), c.m.a, c.m.b, c.m.c,
                  c.m.d, c.m.e, c.m.f);
    out += t;
    for (double d : c.line.GetDashArray()) {
        std::snprintf(t, sizeof t, " %.17g", d);
        out += t;
    }
    return out;
}

// cairo_in_stroke of the user point under another matrix. Dashes, joins
// and caps are laid out in user space, so a sound answer does not change;
// cairo's sometimes does (it misses points inside long dashes of paths
// that cross themselves, under one matrix and not under another).
bool CairoUnderOtherMatrix(const Case& c, const GPoint& user) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    Case other = c;
    other.m = {1.7, 0, 0, 1.7, 3, 5};
    CairoState(cr, other);
    CairoPath(cr, other);
    const bool in = cairo_in_stroke(cr, user.x, user.y) != 0;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return in;
}

// cairo's answers take points in device space; the model's quads too.
GPoint UserOf(const GMatrix& m, const GPoint& device) {
    const double det = m.a * m.d - m.b * m.c;
    const double x = device.x - m.e;
    const double y = device.y - m.f;
    return {(m.d * x - m.c * y) / det, (-m.b * x + m.a * y) / det};
}

TEST(GOHitTestOracleTest, AgreesWithCairoAwayFromEdges) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    std::mt19937 rng(20261229);
    int compared = 0;
    int skipped = 0;
    int differences = 0;
    int unsure = 0;
    const int kCases = 200;
    const int kPoints = 50;
    for (int k = 0; k < kCases; ++k) {
        const Case c = MakeCase(rng);
        std::vector<GOSubPath> owned;
        for (const GPathBuffer& records : c.subpaths) owned.emplace_back(records);
        std::vector<const GOSubPath*> subpaths;
        for (const GOSubPath& s : owned) subpaths.push_back(&s);
        CairoState(cr, c);
        CairoPath(cr, c);
        GRect box;
        for (int p = 0; p < kPoints; ++p) {
            // Device points near the path: the box of the path's points, widened.
            const GPoint user = {Uniform(rng, -15, 115), Uniform(rng, -15, 115)};
            const GPoint device = c.m.Apply(user);
            for (int which = 0; which < 2; ++which) {
                auto cairoAt = [&](const GPoint& d) {
                    const GPoint u = UserOf(c.m, d);
                    return which == 0 ? cairo_in_fill(cr, u.x, u.y) != 0 : cairo_in_stroke(cr, u.x, u.y) != 0;
                };
                const bool centre = cairoAt(device);
                bool clear = true;
                const double ring = kHalf * std::sqrt(2.0) + kEdge;
                for (int i = 0; i < 16 && clear; ++i) {
                    const double a = i * M_PI / 8;
                    clear =
                        cairoAt({device.x + ring * std::cos(a), device.y + ring * std::sin(a)}) == centre &&
                        cairoAt({device.x + kHalf * std::cos(a), device.y + kHalf * std::sin(a)}) == centre;
                }
                if (!clear) {
                    ++skipped;
                    continue;
                }
                const GQuad quad(
                    GRect{device.x - kHalf, device.y - kHalf, device.x + kHalf, device.y + kHalf});
                const bool ours = which == 0
                                      ? GOHitTestSubPaths(quad, subpaths.data(), int32_t(subpaths.size()),
                                                          c.m, c.rule, nullptr, kTolerance)
                                      : GOHitTestSubPaths(quad, subpaths.data(), int32_t(subpaths.size()),
                                                          c.m, 0, &c.line, kTolerance);
                ++compared;
                if (ours != centre && which == 1 && CairoUnderOtherMatrix(c, UserOf(c.m, device)) == ours) {
                    // cairo contradicts itself here.
                    ++unsure;
                    continue;
                }
                if (ours != centre) {
                    ++differences;
                    if (differences <= 10)
                        ADD_FAILURE()
                            << (which == 0 ? "fill" : "stroke") << " case " << k << " at user (" << user.x
                            << ", " << user.y << "): ours " << ours << ", cairo " << centre << "; cap "
                            << c.line.GetLineCap() << " join " << c.line.GetLineJoin() << " dash "
                            << c.line.GetDashArray().GetCount() << Describe(c);
                }
            }
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    RecordProperty("compared", compared);
    RecordProperty("near_edges", skipped);
    RecordProperty("cairo_inconsistent", unsure);
    EXPECT_EQ(differences, 0);
    EXPECT_LE(unsure, compared / 1000) << "points where cairo contradicts itself";
    EXPECT_GE(compared, 2 * kCases * kPoints * 9 / 10) << "skipped " << skipped;
}

}  // namespace
