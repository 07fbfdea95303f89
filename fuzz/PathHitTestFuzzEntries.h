#pragma once

// The paths' fuzz entry: fuzzed bytes give line attributes, a dash pattern,
// a matrix, a quad and path records; the path goes through its bounds, the
// hit tests of the path and of its subpaths, and the editing operations of
// editable subpaths. The work counters must stay within their caps, and the
// nodes and records of an edited subpath must describe the same geometry.
// Needs no running engine.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GMatrix.h"
#include "base/core/GPathBuffer.h"
#include "base/core/GRect.h"
#include "pdf/content/GOHitPolygon.h"
#include "pdf/content/GOHitTestPolygons.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOSubPath.h"
#include "pdf/content/GOSubPathEditable.h"
#include "pdf/content/GQuad.h"

namespace vandrelfuzz {

// Numbers from the front of the input: a tag byte below 128 gives a small
// value (the next byte, signed, over 4), any other tag the raw double of
// the next eight bytes. Past the end every number is 0.
class PathFuzzReader {
public:
    PathFuzzReader(const uint8_t* data, size_t size) : data(data), size(size) {}

    uint8_t Byte() { return at < size ? data[at++] : 0; }
    double Number() {
        const uint8_t tag = Byte();
        if (tag < 128) return double(int8_t(Byte())) / 4;
        double value = 0;
        if (size - at >= sizeof value) {
            std::memcpy(&value, data + at, sizeof value);
            at += sizeof value;
        } else {
            at = size;
        }
        return value;
    }
    GPoint Point() {
        const double x = Number();
        return {x, Number()};
    }
    const uint8_t* Rest() const { return data + at; }
    size_t RestSize() const { return size - at; }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

inline bool WithinCaps() {
    const GOHitTestWork& work = GOGetHitTestWork();
    return work.dashPieces <= kGOMaxDashPieces && work.largestCurveSteps <= kGOMaxCurveSteps;
}

// The records the nodes make are the records the subpath holds.
inline bool NodesAndRecordsAgree(const GOSubPathEditable& subpath) {
    GOSubPathEditable copy(subpath);
    copy.RebuildRecords();
    const GBuffer& a = copy.GetRecords().GetData();
    GOSubPathEditable again(subpath);
    again.SyncRecords();
    const GBuffer& b = again.GetRecords().GetData();
    return a.GetLength() == b.GetLength() &&
           std::memcmp(a.GetData(), b.GetData(), size_t(a.GetLength())) == 0;
}

inline bool FuzzEditing(const GOSubPath& source, PathFuzzReader& in, const GQuad& quad) {
    GOSubPathEditable subpath(source);
    // The node edits shift the node list, so a few indices each keep the
    // work linear in the input.
    constexpr int kIndices = 8;
    auto indices = [&] {
        GArray<uint32_t> list;
        const int n = in.Byte() % (kIndices + 1);
        for (int i = 0; i < n; ++i) list.Append(uint32_t(in.Byte()) % uint32_t(subpath.GetNodeCount() + 2));
        return list;
    };
    bool ok = true;
    for (int step = 0; step < 12 && ok; ++step) {
        switch (in.Byte() % 9) {
            case 0:
                subpath.Reverse();
                break;
            case 1:
                subpath.ToLines(indices());
                break;
            case 2:
                subpath.ToCurves(indices());
                break;
            case 3:
                subpath.Smooth(indices());
                break;
            case 4:
                subpath.DeleteNodes(indices());
                break;
            case 5:
                if (subpath.GetNodeCount() > 0)
                    subpath.InsertNode(int32_t(in.Byte() % subpath.GetNodeCount()), in.Number());
                break;
            case 6: {
                GArray<uint32_t> found;
                subpath.FindNodesInQuad(quad, found);
                for (uint32_t i : found) ok = ok && i < uint32_t(subpath.GetNodeCount());
                break;
            }
            case 7:
                subpath.TransformNodes(indices(), GMatrix{in.Number(), in.Number(), in.Number(), in.Number(),
                                                          in.Number(), in.Number()});
                break;
            default:
                subpath.Open();
                break;
        }
        ok = ok && NodesAndRecordsAgree(subpath);
    }
    // Reversing twice gives the nodes back, bit for bit (NaN coordinates
    // included).
    GOSubPathEditable twice(subpath);
    twice.Reverse();
    twice.Reverse();
    if (twice.GetNodeCount() != subpath.GetNodeCount()) return false;
    for (int32_t i = 0; i < subpath.GetNodeCount(); ++i)
        if (std::memcmp(&twice.GetNode(i).GetPoint(), &subpath.GetNode(i).GetPoint(), sizeof(GPoint)) != 0 ||
            twice.GetNode(i).GetKindAndFlags() != subpath.GetNode(i).GetKindAndFlags())
            ok = false;
    return ok;
}

inline bool FuzzPathHitTest(const uint8_t* data, size_t size) {
    PathFuzzReader in(data, size);
    auto path = std::make_unique<GOPath>();
    path->SetLineWidth(in.Number());
    path->SetLineCap(int8_t(in.Byte()));
    path->SetLineJoin(int8_t(in.Byte()));
    path->SetMiterLimit(in.Number());
    GArray<double> dash;
    const int dashes = in.Byte() % 8;
    for (int i = 0; i < dashes; ++i) dash.Append(in.Number());
    path->SetDash(dash, in.Number());
    const uint8_t paint = in.Byte();
    path->SetStroked((paint & 1) != 0);
    path->SetFillRule((paint >> 1) % 3);
    path->SetMatrix({in.Number(), in.Number(), in.Number(), in.Number(), in.Number(), in.Number()});
    GQuad quad;
    for (GPoint& p : quad.points) p = in.Point();
    const uint8_t edits = in.Byte();
    // The rest is records as the content parser writes them, whatever they
    // hold.
    GPathBuffer records;
    const size_t rest = in.RestSize() / 2;
    if (rest > 0) std::memcpy(records.AppendSpace(int32_t(rest)), in.Rest(), rest);
    PathFuzzReader tail(in.Rest() + rest, in.RestSize() - rest);
    path->AppendPathBuffer(records);

    bool ok = true;
    GRect box;
    path->GetBounds(box, 0);
    // Each test may take its whole budget of dash pieces: a few tests per
    // input keep the runs fast.
    GOGetHitTestWork() = GOHitTestWork();
    (void)path->HitTest(quad);
    ok = ok && WithinCaps();
    (void)path->IntersectsRect(GRect{quad.points[0].x, quad.points[0].y, quad.points[2].x, quad.points[2].y},
                               0);
    for (int32_t i = 0; i < path->GetSubPathCount() && i < 4; ++i) path->GetSubPath(i)->GetBounds(box, 0);
    if (const GOSubPath* subpath = path->GetSubPath(int32_t(edits >> 1) % 4)) {
        (void)subpath->HitTest(quad, (edits & 2) != 0);
        ok = ok && WithinCaps();
    }
    // The unpainted path is tested as a hairline and stays unpainted.
    const double width = path->GetLineWidth();
    path->SetStroked(false);
    path->SetFillRule(0);
    (void)path->HitTest(quad);
    ok = ok && WithinCaps() && !path->IsStroked() && (path->GetLineWidth() == width || std::isnan(width));
    for (int32_t i = 0; i < path->GetSubPathCount() && i < 2 && (edits & 1); ++i)
        ok = ok && FuzzEditing(*path->GetSubPath(i), tail, quad);
    return ok;
}

}  // namespace vandrelfuzz
