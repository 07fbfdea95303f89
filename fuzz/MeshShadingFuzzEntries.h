#pragma once

// The mesh shadings' fuzz entry and the packer that writes mesh data for
// the tests, the seeds and the benchmark. FuzzMeshShading: fuzzed bytes, a
// shading stream's dictionary, "stream" and its data (FunctionObject), made
// into a shading resource by the object factory, then bounded and asked for
// colours at points of its box, with and without extend. The engine must
// run.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FactoryDocFuzzEntries.h"
#include "FunctionFuzzEntries.h"
#include "base/core/GException.h"
#include "base/core/GPoint.h"
#include "base/core/GRect.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOMeshScan.h"
#include "pdf/color/GOShadingResource.h"
#include "pdf/resources/GOObjectFactory.h"

namespace vandrelfuzz {

// Bit fields packed most significant bit first, as mesh records are.
class MeshBits {
public:
    void Put(uint32_t value, int bits) {
        for (int k = bits - 1; k >= 0; --k) {
            if (used == 0) bytes.push_back('\0');
            if ((value >> k) & 1) bytes.back() = static_cast<char>(bytes.back() | (0x80 >> used));
            used = (used + 1) % 8;
        }
    }
    // value of [low, high] as the nearest of the 2^bits - 1 steps.
    void PutValue(double value, int bits, double low, double high) {
        const double top = bits >= 32 ? 4294967295.0 : static_cast<double>((uint64_t{1} << bits) - 1);
        double r = std::round((value - low) / (high - low) * top);
        r = r > 0 ? (r > top ? top : r) : 0;
        Put(static_cast<uint32_t>(r), bits);
    }
    // The next field starts a new byte.
    void Align() { used = 0; }

    std::string bytes;

private:
    int used = 0;
};

// A vertex record: the flag (types 4, 6 and 7), x, y and the values.
inline void PutVertex(MeshBits& bits, const GOMeshLayout& layout, uint32_t flag, double x, double y,
                      const std::vector<double>& values) {
    const std::vector<double>& d = layout.decode;
    if (layout.shadingType != 5) bits.Put(flag, layout.bitsPerFlag);
    bits.PutValue(x, layout.bitsPerCoordinate, d[0], d[1]);
    bits.PutValue(y, layout.bitsPerCoordinate, d[2], d[3]);
    for (size_t k = 0; k < values.size(); ++k)
        bits.PutValue(values[k], layout.bitsPerComponent, d[4 + 2 * k], d[5 + 2 * k]);
    bits.Align();
}

// A patch record: the flag, the points in the order of the data and the
// corner colours it reads (4 after flag 0, else 2).
inline void PutPatch(MeshBits& bits, const GOMeshLayout& layout, uint32_t flag,
                     const std::vector<std::pair<double, double>>& points,
                     const std::vector<std::vector<double>>& colors) {
    const std::vector<double>& d = layout.decode;
    bits.Put(flag, layout.bitsPerFlag);
    for (const auto& [x, y] : points) {
        bits.PutValue(x, layout.bitsPerCoordinate, d[0], d[1]);
        bits.PutValue(y, layout.bitsPerCoordinate, d[2], d[3]);
    }
    for (const std::vector<double>& color : colors) {
        for (size_t k = 0; k < color.size(); ++k)
            bits.PutValue(color[k], layout.bitsPerComponent, d[4 + 2 * k], d[5 + 2 * k]);
    }
    bits.Align();
}

// The 12 boundary points of the patch over the rectangle (x0, y0) to
// (x1, y1) with straight edges, in the order of the data: u runs from y0 to
// y1, v from x0 to x1. Type 7 adds the inner points at the thirds.
inline std::vector<std::pair<double, double>> RectanglePatch(double x0, double y0, double x1, double y1,
                                                             bool tensor) {
    static const int kOrder[16][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 2},
                                      {3, 1}, {3, 0}, {2, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}};
    std::vector<std::pair<double, double>> points;
    for (int k = 0; k < (tensor ? 16 : 12); ++k)
        points.emplace_back(x0 + (x1 - x0) * kOrder[k][1] / 3.0, y0 + (y1 - y0) * kOrder[k][0] / 3.0);
    return points;
}

inline bool FuzzMeshShading(const uint8_t* data, size_t size) {
    FactoryDoc scratch;
    const GAObject object = FunctionObject(scratch.doc, data, size);
    if (!object.IsValid()) return true;
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return false;
    GRef<GOShadingResource> shading;
    FunctionAnswer([&] { shading = factory->GetShading(object); });
    if (!shading) return true;
    FunctionAnswer([&] { shading->GetShadingType(); });
    GRect box{0, 0, 0, 0};
    FunctionAnswer([&] { box = shading->GetBBox(); });
    // Three points of the box (its middle and two corners, clamped to a
    // finite range) and one far outside.
    auto finite = [](double v) { return std::isfinite(v) ? v : (v > 0 ? 1e6 : -1e6); };
    const double x0 = finite(box.x0);
    const double y0 = finite(box.y0);
    const double x1 = finite(box.x1);
    const double y1 = finite(box.y1);
    const GPoint points[] = {{(x0 + x1) / 2, (y0 + y1) / 2}, {x0 + (x1 - x0) / 3, y1}, {x1, y0}, {-1e7, 3e7}};
    for (const GPoint& p : points) {
        for (const bool extend : {false, true}) {
            FunctionAnswer([&] {
                GOColorNValue color;
                if (shading->GetColorAt(p, color, extend)) {
                    for (double c : color.GetArray()) (void)c;
                }
            });
        }
    }
    FunctionAnswer([&] {
        GOColorNValue first;
        GOColorNValue last;
        shading->GetEndColors(first, last);
    });
    return true;
}

}  // namespace vandrelfuzz
