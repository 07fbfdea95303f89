// The model's subpaths beside the paths mutool trace reads from the same
// content: moves, lines, curves and closes, the paint and the matrix.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GMatrix.h"
#include "base/core/GPathBuffer.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOSubPath.h"
#include "support/ClassicPdf.h"
#include "support/ToolTestSupport.h"

namespace {

constexpr double kPageHeight = 800;

// One device call: "moveto x y", "lineto x y", "curveto x1 y1 x2 y2 x3 y3",
// "closepath"; or the paint and matrix of a path.
using Calls = std::vector<std::string>;

double Coordinate(std::mt19937& rng) { return double(int(rng() % 60000)) / 100; }

GPoint Point(std::mt19937& rng) { return {Coordinate(rng), Coordinate(rng)}; }

std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

struct Fixture {
    GPathBuffer records;
    GMatrix m;
    int paint = 0;  // 0 S, 1 f, 2 f*, 3 B, 4 B*
    std::string content;
};

Fixture Make(std::mt19937& rng) {
    Fixture f;
    std::string& c = f.content;
    auto put = [&](std::initializer_list<double> values, const char* op) {
        for (double v : values) c += Num(v) + " ";
        c += op;
        c += "\n";
    };
    const int pieces = 1 + int(rng() % 6);
    for (int i = 0; i < pieces; ++i) {
        if (rng() % 5 == 0) {
            const GPoint o = Point(rng);
            const GPoint s = {double(int(rng() % 15000) - 7500) / 100,
                              double(int(rng() % 15000) - 7500) / 100};
            f.records.AppendRect(o, s);
            put({o.x, o.y, s.x, s.y}, "re");
        } else {
            const GPoint start = Point(rng);
            f.records.MoveTo(start);
            put({start.x, start.y}, "m");
        }
        const int segments = int(rng() % 5);
        for (int k = 0; k < segments; ++k) {
            const GPoint a = Point(rng), b = Point(rng), e = Point(rng);
            switch (rng() % 5) {
                case 0:
                    f.records.CurveTo(a, b, e);
                    put({a.x, a.y, b.x, b.y, e.x, e.y}, "c");
                    break;
                case 1:
                    f.records.CurveToV(b, e);
                    put({b.x, b.y, e.x, e.y}, "v");
                    break;
                case 2:
                    f.records.CurveToY(a, e);
                    put({a.x, a.y, e.x, e.y}, "y");
                    break;
                case 3:
                    f.records.ClosePath();
                    c += "h\n";
                    break;
                default:
                    f.records.LineTo(e);
                    put({e.x, e.y}, "l");
            }
        }
    }
    const double angle = (rng() % 360) * M_PI / 180;
    f.m = {std::round(100 * std::cos(angle)) / 100,
           std::round(100 * std::sin(angle)) / 100,
           -std::round(100 * std::sin(angle)) / 100,
           std::round(100 * std::cos(angle)) / 100,
           double(rng() % 400),
           double(rng() % 400)};
    f.paint = int(rng() % 5);
    static const char* const ops[] = {"S", "f", "f*", "B", "B*"};
    c = "q " + Num(f.m.a) + " " + Num(f.m.b) + " " + Num(f.m.c) + " " + Num(f.m.d) + " " + Num(f.m.e) + " " +
        Num(f.m.f) + " cm\n" + c + ops[f.paint] + "\nQ\n";
    return f;
}

// A path matrix as mupdf reports it: onto its top-down device space.
std::string Transform(const GMatrix& m, bool toDevice = true) {
    const GMatrix t = toDevice ? m.Then({1, 0, 0, -1, 0, kPageHeight}) : m;
    char text[200];
    std::snprintf(text, sizeof text, "transform %.4f %.4f %.4f %.4f %.4f %.4f", t.a, t.b, t.c, t.d, t.e, t.f);
    return text;
}

// mupdf keeps only the last of consecutive moves: a lone move paints
// nothing, and the model keeps it as a subpath of its own so that it is
// written back.
void DropLoneMoves(Calls& calls) {
    Calls kept;
    for (size_t i = 0; i < calls.size(); ++i) {
        const bool move = calls[i].rfind("moveto", 0) == 0;
        const bool nextIsMove = i + 1 < calls.size() && calls[i + 1].rfind("moveto", 0) == 0;
        if (move && nextIsMove) continue;
        kept.push_back(calls[i]);
    }
    calls.swap(kept);
}

// The calls the model's subpaths stand for.
void ModelCalls(const GOPath& path, Calls& out) {
    for (const GOSubPath* subpath : path.GetSubPaths()) {
        GPoint current;
        GPathIterator it(subpath->GetRecords());
        while (it.Next()) {
            GPoint a, b, e;
            char text[200];
            switch (it.GetOp()) {
                case GPathBuffer::kMove:
                case GPathBuffer::kLine:
                    current = it.GetPoint();
                    std::snprintf(text, sizeof text, "%s %.4f %.4f", it.GetOp() == 1 ? "moveto" : "lineto",
                                  current.x, current.y);
                    out.push_back(text);
                    break;
                case GPathBuffer::kRect: {
                    const GRect r = it.GetRect();
                    for (const GPoint& p :
                         {GPoint{r.x0, r.y0}, GPoint{r.x1, r.y0}, GPoint{r.x1, r.y1}, GPoint{r.x0, r.y1}}) {
                        std::snprintf(text, sizeof text, "%s %.4f %.4f",
                                      out.empty() || p.x != r.x0 || p.y != r.y0 ? "lineto" : "moveto", p.x,
                                      p.y);
                        out.push_back(text);
                    }
                    out[out.size() - 4].replace(0, 6, "moveto");
                    out.push_back("closepath");
                    current = {r.x0, r.y0};
                    break;
                }
                case GPathBuffer::kCurve:
                case GPathBuffer::kCurveV:
                case GPathBuffer::kCurveY:
                    if (it.GetOp() == GPathBuffer::kCurve) {
                        it.GetCurvePoints(a, b, e);
                    } else if (it.GetOp() == GPathBuffer::kCurveV) {
                        it.GetTwoPoints(b, e);
                        a = current;
                    } else {
                        it.GetTwoPoints(a, e);
                        b = e;
                    }
                    std::snprintf(text, sizeof text, "curveto %.4f %.4f %.4f %.4f %.4f %.4f", a.x, a.y, b.x,
                                  b.y, e.x, e.y);
                    out.push_back(text);
                    current = e;
                    break;
                case GPathBuffer::kClose:
                    out.push_back("closepath");
                    break;
            }
        }
    }
}

// The calls of every path element of the trace; a segment right after a
// close starts where the closed subpath started, which the model makes a
// move of its own.
std::vector<Calls> TraceCalls(const std::string& trace) {
    std::vector<Calls> paths;
    std::istringstream in(trace);
    std::string line;
    const std::regex attribute(R"(([a-z0-9]+)=\"([^\"]*)\")");
    std::string start;
    bool closed = false;
    while (std::getline(in, line)) {
        std::vector<std::pair<std::string, std::string>> attributes;
        for (std::sregex_iterator it(line.begin(), line.end(), attribute), end; it != end; ++it)
            attributes.emplace_back((*it)[1], (*it)[2]);
        auto value = [&](const char* name) {
            for (const auto& [k, v] : attributes)
                if (k == name) return v;
            return std::string();
        };
        auto point = [&](const char* x, const char* y) {
            char text[64];
            std::snprintf(text, sizeof text, " %.4f %.4f", std::stod(value(x)), std::stod(value(y)));
            return std::string(text);
        };
        if (line.find("<fill_path") != std::string::npos || line.find("<stroke_path") != std::string::npos) {
            paths.emplace_back();
            const bool fill = line.find("<fill_path") != std::string::npos;
            paths.back().push_back(fill ? "fill " + value("winding") : "stroke");
            double t[6] = {0, 0, 0, 0, 0, 0};
            std::istringstream numbers(value("transform"));
            for (double& v : t) numbers >> v;
            paths.back().push_back(Transform({t[0], t[1], t[2], t[3], t[4], t[5]}, false));
            closed = false;
        } else if (line.find("<moveto") != std::string::npos) {
            start = "moveto" + point("x", "y");
            paths.back().push_back(start);
            closed = false;
        } else if (line.find("<lineto") != std::string::npos || line.find("<curveto") != std::string::npos) {
            if (closed) paths.back().push_back(start);
            closed = false;
            if (line.find("<lineto") != std::string::npos)
                paths.back().push_back("lineto" + point("x", "y"));
            else
                paths.back().push_back("curveto" + point("x1", "y1") + point("x2", "y2") + point("x3", "y3"));
        } else if (line.find("<closepath") != std::string::npos) {
            paths.back().push_back("closepath");
            closed = true;
        }
    }
    return paths;
}

// The same calls, numbers to 1e-4 (mupdf computes in single precision,
// which adds its rounding at large coordinates).
bool SameCalls(const Calls& a, const Calls& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        std::istringstream x(a[i]), y(b[i]);
        std::string u, v;
        while (true) {
            const bool more = bool(x >> u);
            if (more != bool(y >> v)) return false;
            if (!more) break;
            if (u == v) continue;
            char* end = nullptr;
            const double du = std::strtod(u.c_str(), &end);
            if (*end != 0) return false;
            const double dv = std::strtod(v.c_str(), &end);
            if (*end != 0 || std::fabs(du - dv) > 1e-4 + 1e-6 * std::fabs(dv)) return false;
        }
    }
    return true;
}

TEST(GOPathTraceTest, SubpathsMatchMutoolTrace) {
    if (!tooltest::RequireTool("mutool")) TOOLTEST_ORACLE_UNAVAILABLE("mutool is not installed");
    std::mt19937 rng(70);
    std::vector<Fixture> fixtures;
    std::string content;
    for (int i = 0; i < 60; ++i) {
        fixtures.push_back(Make(rng));
        content += fixtures.back().content;
    }
    const std::string pdf = ClassicPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 800 800] /Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"});
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vandrel-pathtrace-" + std::to_string(::getpid()) + ".pdf");
    std::ofstream(file, std::ios::binary) << pdf;
    std::string trace;
    const bool ran = tooltest::RunTool("mutool trace '" + file.string() + "' 2>/dev/null", trace);
    std::filesystem::remove(file);
    if (!ran) TOOLTEST_ORACLE_UNAVAILABLE("mutool trace failed");
    const std::vector<Calls> traced = TraceCalls(trace);

    std::vector<Calls> expected;
    for (const Fixture& f : fixtures) {
        GOPath path;
        path.AppendPathBuffer(f.records);
        path.SetMatrix(f.m);
        path.SetFillRule(f.paint == 1 || f.paint == 3 ? 2 : f.paint == 2 || f.paint == 4 ? 1 : 0);
        path.SetStroked(f.paint == 0 || f.paint >= 3);
        Calls geometry;
        ModelCalls(path, geometry);
        DropLoneMoves(geometry);
        if (path.IsFilled()) {
            expected.push_back(
                {path.GetFillRule() == 1 ? "fill eofill" : "fill nonzero", Transform(path.GetMatrix())});
            expected.back().insert(expected.back().end(), geometry.begin(), geometry.end());
        }
        if (path.IsStroked()) {
            expected.push_back({"stroke", Transform(path.GetMatrix())});
            expected.back().insert(expected.back().end(), geometry.begin(), geometry.end());
        }
    }
    ASSERT_EQ(traced.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(SameCalls(traced[i], expected[i])) << "path " << i << "\n"
                                                       << ::testing::PrintToString(traced[i]) << "\n"
                                                       << ::testing::PrintToString(expected[i]);
}

}  // namespace
