#pragma once

// Path records appended to a cairo context, for the tests and benchmarks
// that use cairo as the oracle and the peer of the path hit tests.

#include <cairo.h>

#include "base/core/GPathBuffer.h"

namespace cairotest {

inline void AppendRecords(cairo_t* cr, const GPathBuffer& records) {
    GPathIterator it(records);
    GPoint current;
    while (it.Next()) {
        GPoint a, b, e;
        switch (it.GetOp()) {
            case GPathBuffer::kMove:
                current = it.GetPoint();
                cairo_move_to(cr, current.x, current.y);
                break;
            case GPathBuffer::kLine:
                current = it.GetPoint();
                cairo_line_to(cr, current.x, current.y);
                break;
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
                cairo_curve_to(cr, a.x, a.y, b.x, b.y, e.x, e.y);
                current = e;
                break;
            case GPathBuffer::kRect:
                current = it.GetPoint();
                cairo_rectangle(cr, current.x, current.y, it.GetRectSize().x, it.GetRectSize().y);
                break;
            case GPathBuffer::kClose:
                cairo_close_path(cr);
                break;
        }
    }
}

}  // namespace cairotest
