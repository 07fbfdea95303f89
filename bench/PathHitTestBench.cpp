// The path hit tests and stroked bounds beside cairo in-process.
//
// HitTest/*: 100,000 small quads over a generated 10,000-path map page
// (filled, stroked and dashed paths), each tested against the paths whose
// stroked box meets it; cairo answers the same pairs with cairo_in_fill and
// cairo_in_stroke at the quad's centre, its path appended for each pair as
// cairo keeps none of its own.
// StrokeBounds/*: every path's stroked box, beside cairo_stroke_extents.
//
// Ratios: bench/ratios.py --base Ours.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "base/core/GPathBuffer.h"
#include "base/core/GRect.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOPathSupport.h"
#include "pdf/content/GQuad.h"
#include "support/CairoPathSupport.h"

namespace {

constexpr int kPaths = 10000;
constexpr int kQuads = 100000;
constexpr double kPage = 1000;
constexpr double kQuadSide = 2;

struct Page {
    std::vector<std::unique_ptr<GOPath>> paths;
    std::vector<cairo_path_t*> cairoPaths;
    std::vector<GQuad> quads;
    // Each quad with each path whose stroked box meets it.
    std::vector<std::pair<int, int>> pairs;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;

    Page() {
        surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cr = cairo_create(surface);
        std::mt19937 rng(10000);
        auto uniform = [&](double lo, double hi) {
            return std::uniform_real_distribution<double>(lo, hi)(rng);
        };
        for (int i = 0; i < kPaths; ++i) {
            // A map feature: a few points about a place of the page.
            const GPoint centre{uniform(0, kPage), uniform(0, kPage)};
            GPathBuffer records;
            records.MoveTo(centre);
            const int points = 3 + int(rng() % 6);
            for (int k = 0; k < points; ++k) {
                const GPoint p{centre.x + uniform(-30, 30), centre.y + uniform(-30, 30)};
                if (rng() % 4 == 0)
                    records.CurveTo({p.x + uniform(-10, 10), p.y + uniform(-10, 10)},
                                    {p.x + uniform(-10, 10), p.y + uniform(-10, 10)}, p);
                else
                    records.LineTo(p);
            }
            auto path = std::make_unique<GOPath>();
            path->AppendPathBuffer(records);
            const int kind = i % 3;
            if (kind == 0) {
                records.ClosePath();
                path = std::make_unique<GOPath>();
                path->AppendPathBuffer(records);
                path->SetFillRule(2);
            } else {
                path->SetStroked(true);
                path->SetLineWidth(uniform(0.5, 4));
                path->SetLineJoin(int(rng() % 3));
                path->SetLineCap(int(rng() % 3));
                if (kind == 2) {
                    GArray<double> dash;
                    dash.Append(uniform(1, 6));
                    dash.Append(uniform(1, 6));
                    path->SetDash(dash, 0);
                }
            }
            cairoPaths.push_back(CairoPath(records));
            paths.push_back(std::move(path));
        }
        std::vector<GRect> boxes(paths.size());
        for (size_t i = 0; i < paths.size(); ++i) paths[i]->GetBounds(boxes[i], 0);
        // A grid of the boxes finds the pairs.
        constexpr int kCells = 50;
        std::vector<std::vector<int>> cells(kCells * kCells);
        auto cell = [&](double v) { return std::min(kCells - 1, std::max(0, int(v / kPage * kCells))); };
        for (size_t i = 0; i < boxes.size(); ++i)
            for (int x = cell(boxes[i].x0); x <= cell(boxes[i].x1); ++x)
                for (int y = cell(boxes[i].y0); y <= cell(boxes[i].y1); ++y)
                    cells[x * kCells + y].push_back(int(i));
        for (int q = 0; q < kQuads; ++q) {
            const double x = uniform(0, kPage - kQuadSide);
            const double y = uniform(0, kPage - kQuadSide);
            const GRect r{x, y, x + kQuadSide, y + kQuadSide};
            quads.emplace_back(r);
            for (int p : cells[cell(x + kQuadSide / 2) * kCells + cell(y + kQuadSide / 2)]) {
                const GRect& b = boxes[size_t(p)];
                if (b.x0 <= r.x1 && r.x0 <= b.x1 && b.y0 <= r.y1 && r.y0 <= b.y1) pairs.emplace_back(q, p);
            }
        }
    }
    ~Page() {
        for (cairo_path_t* p : cairoPaths) cairo_path_destroy(p);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    cairo_path_t* CairoPath(const GPathBuffer& records) {
        cairo_new_path(cr);
        cairotest::AppendRecords(cr, records);
        return cairo_copy_path(cr);
    }

    // The path and its line attributes into the context.
    void Prepare(size_t i) {
        const GOPath& path = *paths[i];
        cairo_new_path(cr);
        cairo_append_path(cr, cairoPaths[i]);
        if (!path.IsStroked()) return;
        static const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND,
                                                CAIRO_LINE_CAP_SQUARE};
        static const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND,
                                                  CAIRO_LINE_JOIN_BEVEL};
        cairo_set_line_width(cr, path.GetLineWidth());
        cairo_set_line_cap(cr, caps[path.GetLineCap()]);
        cairo_set_line_join(cr, joins[path.GetLineJoin()]);
        cairo_set_miter_limit(cr, path.GetMiterLimit());
        const GArray<double>& dash = path.GetDashArray();
        cairo_set_dash(cr, dash.GetData(), dash.GetCount(), path.GetDashPhase());
    }
};

Page& ThePage() {
    static Page page;
    return page;
}

void HitTest_Ours(benchmark::State& state) {
    Page& page = ThePage();
    for (auto _ : state) {
        int hits = 0;
        for (const auto& [q, p] : page.pairs)
            hits += page.paths[size_t(p)]->HitTest(page.quads[size_t(q)]) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
        state.counters["hits"] = hits;
    }
    state.counters["pairs"] = double(page.pairs.size());
}

void HitTest_Cairo(benchmark::State& state) {
    Page& page = ThePage();
    for (auto _ : state) {
        int hits = 0;
        for (const auto& [q, p] : page.pairs) {
            page.Prepare(size_t(p));
            const GRect r = page.quads[size_t(q)].GetBounds();
            const double x = (r.x0 + r.x1) / 2;
            const double y = (r.y0 + r.y1) / 2;
            const bool hit = page.paths[size_t(p)]->IsStroked() ? cairo_in_stroke(page.cr, x, y) != 0
                                                                : cairo_in_fill(page.cr, x, y) != 0;
            hits += hit ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
        state.counters["hits"] = hits;
    }
    state.counters["pairs"] = double(page.pairs.size());
}

void StrokeBounds_Ours(benchmark::State& state) {
    Page& page = ThePage();
    const GOPathSupport support;
    for (auto _ : state) {
        double sum = 0;
        for (const auto& path : page.paths) {
            GRect box;
            support.GetBounds(box, *path);
            sum += box.x1 - box.x0;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void StrokeBounds_Cairo(benchmark::State& state) {
    Page& page = ThePage();
    for (auto _ : state) {
        double sum = 0;
        for (size_t i = 0; i < page.paths.size(); ++i) {
            page.Prepare(i);
            double x0, y0, x1, y1;
            if (page.paths[i]->IsStroked())
                cairo_stroke_extents(page.cr, &x0, &y0, &x1, &y1);
            else
                cairo_path_extents(page.cr, &x0, &y0, &x1, &y1);
            sum += x1 - x0;
        }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(HitTest_Ours)->Name("HitTest/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(HitTest_Cairo)->Name("HitTest/cairo")->Unit(benchmark::kMillisecond);
BENCHMARK(StrokeBounds_Ours)->Name("StrokeBounds/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(StrokeBounds_Cairo)->Name("StrokeBounds/cairo")->Unit(benchmark::kMillisecond);
