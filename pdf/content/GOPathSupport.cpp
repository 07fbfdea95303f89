#include "pdf/content/GOPathSupport.h"

#include <cmath>

#include "base/core/GMatrix.h"
#include "base/core/GNumericHelpers.h"
#include "base/core/GPathBuffer.h"
#include "base/core/GRect.h"
#include "pdf/content/GOHitPolygon.h"
#include "pdf/content/GOPath.h"

namespace {

GOPathSupport* pathSupport = nullptr;

template <bool exact>
void RecordsBounds(GRect& out, const GPathBuffer& records, const GMatrix& m) {
    out = GRect();
    GPoint current, start;
    GPathIterator it(records);
    while (it.Next()) {
        const uint8_t op = it.GetOp();
        switch (op) {
            case GPathBuffer::kMove:
            case GPathBuffer::kLine:
                current = m.Apply(it.GetPoint());
                if (op == GPathBuffer::kMove) start = current;
                GOHitAddPoint(out, current);
                break;
            case GPathBuffer::kRect: {
                const GRect r = it.GetRect();
                for (const GPoint& p :
                     {GPoint{r.x0, r.y0}, GPoint{r.x0, r.y1}, GPoint{r.x1, r.y0}, GPoint{r.x1, r.y1}}) {
                    GOHitAddPoint(out, m.Apply(p));
                }
                current = start = m.Apply(it.GetPoint());
                break;
            }
            case GPathBuffer::kCurve:
            case GPathBuffer::kCurveV:
            case GPathBuffer::kCurveY: {
                GPoint c1, c2, end;
                if (op == GPathBuffer::kCurve) {
                    it.GetCurvePoints(c1, c2, end);
                    c1 = m.Apply(c1);
                    c2 = m.Apply(c2);
                } else if (op == GPathBuffer::kCurveV) {
                    it.GetTwoPoints(c2, end);
                    c1 = current;
                    c2 = m.Apply(c2);
                } else {
                    it.GetTwoPoints(c1, end);
                    c1 = m.Apply(c1);
                }
                end = m.Apply(end);
                if (op == GPathBuffer::kCurveY) c2 = end;
                GRect box;
                if constexpr (exact) {
                    GBezierBounds(box.x0, box.y0, box.x1, box.y1, current.x, current.y, c1.x, c1.y, c2.x,
                                  c2.y, end.x, end.y);
                } else {
                    for (const GPoint& p : {current, c1, c2, end}) GOHitAddPoint(box, p);
                }
                GOPathSupport::Unite(out, box);
                current = end;
                break;
            }
            case GPathBuffer::kClose:
                current = start;
                break;
            default:
                break;
        }
    }
}

}  // namespace

GOPathSupport::~GOPathSupport() = default;

GOPathSupport* GOPathSupport::GetInstance() { return pathSupport; }

void GOPathSupport::SetInstance(GOPathSupport* support) {
    if (support == pathSupport) return;
    delete pathSupport;
    pathSupport = support;
}

void GOPathSupport::GetRecordsBounds(GRect& out, const GPathBuffer& records, const GMatrix& m) {
    RecordsBounds<true>(out, records, m);
}

void GOPathSupport::GetControlBounds(GRect& out, const GPathBuffer& records, const GMatrix& m) {
    RecordsBounds<false>(out, records, m);
}

void GOPathSupport::Unite(GRect& box, const GRect& other) { GOHitUnite(box, other); }

void GOPathSupport::PadForStroke(GRect& box, double width, const GMatrix& m) {
    const double h = std::fabs(width) * 0.5;
    const double px = h * std::hypot(m.a, m.c);
    const double py = h * std::hypot(m.b, m.d);
    box = {box.x0 - px, box.y0 - py, box.x1 + px, box.y1 + py};
}

void GOPathSupport::GetBounds(GRect& out, const GOPath& path) const {
    out = GRect();
    const GMatrix m = path.GetMatrix();
    for (const GOSubPath* subpath : path.GetSubPaths()) {
        GRect b;
        GetRecordsBounds(b, subpath->GetRecords(), m);
        Unite(out, b);
    }
    if (path.IsStroked()) PadForStroke(out, path.GetLineWidth(), m);
}
