#pragma once

struct GMatrix;

// A rectangle by its lower-left (x0, y0) and upper-right (x1, y1) corners.
// Infinite coordinates stand for unbounded sides; all four zero is the empty
// rectangle.
struct GRect {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;

    bool operator==(const GRect&) const = default;

    bool IsEmpty() const { return x0 == 0 && y0 == 0 && x1 == 0 && y1 == 0; }
    // Any side unbounded.
    bool IsUnbounded() const;
    // Grows to hold (x, y). The empty rectangle becomes the single point, or,
    // for the origin, a tiny square about it, so that it is not empty again.
    void AddPoint(double x, double y);
    // Becomes the bounding box of its four corners mapped by m; infinite
    // coordinates stay infinite.
    GRect& Transform(const GMatrix& m);

    // Half the side of the square that stands for the origin alone: the double
    // just below the one nearest to 1.6e-8.
    static constexpr double kOriginEpsilon = 1.5999999999999998e-8;
};
