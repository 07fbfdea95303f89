#include "base/io/GAnchor.h"

#include <cmath>
#include <limits>

#include "base/core/GArray.h"
#include "base/core/GNumericHelpers.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kDegrees = 0.017453292519943295;

constexpr int32_t kRotated[3][9] = {
    {0, 3, 1, 4, 2, 8, 5, 6, 7},  // 90
    {0, 4, 3, 2, 1, 7, 8, 5, 6},  // 180
    {0, 2, 4, 1, 3, 6, 7, 8, 5},  // 270
};

constexpr int32_t kHorizontal[9] = {2, 1, 1, 3, 3, 1, 2, 3, 2};
constexpr int32_t kVertical[9] = {2, 5, 4, 5, 4, 2, 4, 2, 5};

GPoint PointOf(const GRect& r, int32_t anchor) {
    double cx = (r.x0 + r.x1) / 2;
    double cy = (r.y0 + r.y1) / 2;
    switch (anchor) {
        case 0:
            return {cx, cy};
        case 1:
            return {r.x0, r.y0};
        case 2:
            return {r.x0, r.y1};
        case 3:
            return {r.x1, r.y0};
        case 4:
            return {r.x1, r.y1};
        case 5:
            return {r.x0, cy};
        case 6:
            return {cx, r.y1};
        case 7:
            return {r.x1, cy};
        case 8:
            return {cx, r.y0};
        default:
            return {0, 0};
    }
}

GRect Image(GRect r, const GMatrix& m) { return r.Transform(m); }

// left 1 / centre 2 / right 3 from three gaps; the first within 0.001 of the
// smallest wins.
int32_t Nearest(double low, double centre, double high, int32_t lowCode, int32_t centreCode,
                int32_t highCode) {
    double smallest = std::fmin(low, std::fmin(centre, high));
    if (low - smallest <= 0.001) return lowCode;
    if (centre - smallest <= 0.001) return centreCode;
    if (high - smallest <= 0.001) return highCode;
    return lowCode;
}

}  // namespace

GMatrix GAnchor::RotationMatrix(double angle) {
    double r = std::fmod(angle, 360.0);
    double c;
    double s;
    if (r == 0) {
        c = 1, s = 0;
    } else if (r == 90 || r == -270) {
        c = 0, s = 1;
    } else if (r == 180 || r == -180) {
        c = -1, s = 0;
    } else if (r == 270 || r == -90) {
        c = 0, s = -1;
    } else {
        c = std::cos(angle * kDegrees);
        s = std::sin(angle * kDegrees);
    }
    return {c, s, -s, c, 0, 0};
}

int32_t GAnchor::Rotate(int32_t angle, int32_t anchor) {
    int32_t r = angle % 360;
    int32_t row;
    if (r == 0) return anchor;
    if (r == 90 || r == -270) {
        row = 0;
    } else if (r == 180 || r == -180) {
        row = 1;
    } else if (r == 270 || r == -90) {
        row = 2;
    } else {
        return -1;
    }
    if (anchor < 0 || anchor > 8) return -1;
    return kRotated[row][anchor];
}

GPoint GAnchor::GetPoint(const GRect& rect, int32_t anchor, int32_t angle) {
    return PointOf(rect, Rotate(angle, anchor));
}

GMatrix GAnchor::AlignMatrix(const GMatrix& m, const GRect& rect, int32_t anchor) {
    GPoint here = GetPoint(rect, anchor, 0);
    GPoint there = GetPoint(Image(rect, m), anchor, 0);
    GMatrix out = m;
    out.e += here.x - there.x;
    out.f += here.y - there.y;
    return out;
}

GPoint GAnchor::TurnPoint(const GPoint& point, const GRect& rect, int32_t angle) {
    GPoint turned = RotationMatrix(angle).Apply(point);
    GPoint base = GetPoint(rect, 1, angle);
    return {turned.x + base.x, turned.y + base.y};
}

GRect GAnchor::RotateRect(const GRect& rect, const GRect& reference, int32_t angle) {
    GPoint a = TurnPoint({rect.x0, rect.y0}, reference, angle);
    GPoint b = TurnPoint({rect.x1, rect.y1}, reference, angle);
    GRect out;
    out.AddPoint(a.x, a.y);
    out.AddPoint(b.x, b.y);
    return out;
}

GMatrix GAnchor::PlaceRotated(const GRect& content, int32_t contentAnchor, const GRect& page,
                              int32_t pageAnchor, int32_t pageRotation, double contentRotation,
                              double offsetX, double offsetY) {
    GMatrix m = RotationMatrix(contentRotation + pageRotation);
    GPoint from = PointOf(Image(content, m), Rotate(pageRotation, contentAnchor));
    GPoint to = GetPoint(page, pageAnchor, pageRotation);
    GPoint offset = RotationMatrix(pageRotation).Apply({offsetX, offsetY});
    m.e = to.x + offset.x - from.x;
    m.f = to.y + offset.y - from.y;
    return m;
}

GMatrix GAnchor::RotateMatrixAbout(const GMatrix& matrix, double angle, double x, double y) {
    GMatrix linear = matrix;
    linear.e = linear.f = 0;
    GMatrix out = RotationMatrix(-angle).Then(linear).Then(RotationMatrix(angle));
    GPoint image = out.Apply({x, y});
    out.e = x - image.x;
    out.f = y - image.y;
    return out;
}

int32_t GAnchor::Classify(const GRect& inner, const GRect& outer, bool allowCentre) {
    double innerCX = (inner.x0 + inner.x1) / 2;
    double innerCY = (inner.y0 + inner.y1) / 2;
    double outerCX = (outer.x0 + outer.x1) / 2;
    double outerCY = (outer.y0 + outer.y1) / 2;
    int32_t h;
    if (inner.x0 < outer.x0) {
        h = 1;
    } else if (inner.x1 > outer.x1) {
        h = 3;
    } else {
        h = Nearest(std::fabs(inner.x0 - outer.x0), std::fabs(innerCX - outerCX),
                    std::fabs(inner.x1 - outer.x1), 1, 2, 3);
    }
    double bottomGap = std::fabs(inner.y0 - outer.y0);
    double topGap = std::fabs(inner.y1 - outer.y1);
    int32_t v;
    if (inner.y0 < outer.y0) {
        v = 5;
    } else if (inner.y1 > outer.y1) {
        v = 4;
    } else {
        v = Nearest(bottomGap, std::fabs(innerCY - outerCY), topGap, 5, 2, 4);
    }
    if (h == 2 && v == 2 && !allowCentre) return bottomGap > topGap ? 6 : 8;
    return FromAlignment(h, v);
}

int32_t GAnchor::FromAlignment(int32_t horizontal, int32_t vertical) {
    if (horizontal < 1 || horizontal > 3 || vertical < 2 || vertical > 5 || vertical == 3) return 0;
    for (int32_t id = 0; id < 9; ++id) {
        if (kHorizontal[id] == horizontal && kVertical[id] == vertical) return id;
    }
    return 0;
}

int32_t GAnchor::GetHorizontalAlignment(int32_t anchor) {
    return anchor >= 0 && anchor <= 8 ? kHorizontal[anchor] : 2;
}

int32_t GAnchor::GetVerticalAlignment(int32_t anchor) {
    return anchor >= 0 && anchor <= 8 ? kVertical[anchor] : 2;
}

void GAnchor::FindClosest(const GRect& a, const GArray<int32_t>& anchorsA, const GRect& b,
                          const GArray<int32_t>& anchorsB, int32_t& outA, int32_t& outB, GPoint& vector) {
    static const int32_t kAll[9] = {0, 2, 4, 1, 3, 5, 6, 7, 8};
    const int32_t* listA = anchorsA.GetCount() ? &anchorsA[0] : kAll;
    int32_t countA = anchorsA.GetCount() ? anchorsA.GetCount() : 9;
    const int32_t* listB = anchorsB.GetCount() ? &anchorsB[0] : kAll;
    int32_t countB = anchorsB.GetCount() ? anchorsB.GetCount() : 9;
    vector = {a.x1 + b.x1, a.y1 + b.y1};
    outA = listA[0];
    outB = listB[0];
    double best = std::hypot(vector.x, vector.y);
    for (int32_t i = 0; i < countA; ++i) {
        GPoint pa = GetPoint(a, listA[i], 0);
        for (int32_t j = 0; j < countB; ++j) {
            GPoint pb = GetPoint(b, listB[j], 0);
            GPoint v{pa.x - pb.x, pa.y - pb.y};
            double length = std::hypot(v.x, v.y);
            if (length < best) {
                best = length;
                vector = v;
                outA = listA[i];
                outB = listB[j];
            }
        }
    }
}

bool GAnchor::IsPortrait(const GRect& rect, double& width) {
    if (rect.IsUnbounded()) {
        width = kInfinity;
        return true;
    }
    width = rect.x1 - rect.x0;
    return width <= rect.y1 - rect.y0;
}

GRect GAnchor::MakePortrait(const GRect& r) {
    double w = r.x1 - r.x0;
    double h = r.y1 - r.y0;
    if (r.IsUnbounded() || w <= h) return r;
    return {r.x0, r.y0, r.x0 + h, r.y0 + w};
}

GRect GAnchor::MakeLandscape(const GRect& r) {
    double w = r.x1 - r.x0;
    double h = r.y1 - r.y0;
    if (r.IsUnbounded() || w > h) return r;
    return {r.x0, r.y0, r.x0 + h, r.y0 + w};
}

bool GAnchor::IsRectilinear(const GMatrix& m) {
    return (GAlmostEqual(false, m.a, 0) && GAlmostEqual(false, m.d, 0)) ||
           (GAlmostEqual(false, m.b, 0) && GAlmostEqual(false, m.c, 0));
}
