#pragma once

#include <cstdint>

#include "base/core/GArray.h"

// The sample points of a grid over an m-dimensional domain, as sampled PDF
// functions lay them out: dimension 0 varies fastest, and the last sample of
// every dimension lies exactly on the domain's upper end.
class GSampleGrid {
public:
    // m is half the domain's count (an odd last value is ignored); the domain
    // holds low and high of each dimension in turn. Every dimension gets
    // samples samples.
    GSampleGrid(const GArray<double>& domain, int samples);
    // One count per dimension; fewer counts than dimensions throws
    // GSimpleException 40017.
    GSampleGrid(const GArray<double>& domain, const GArray<int>& sizes);

    // The next point into point (m values); false after the last. A grid of
    // no dimensions, or with a dimension of no samples, has no points.
    bool Next(GArray<double>& point);

    int GetDimensions() const { return dimensions; }

private:
    void Setup(const GArray<double>& domain, const GArray<int>& counts);

    int dimensions = 0;
    GArray<unsigned> sizes;
    GArray<double> low;
    GArray<double> high;
    GArray<double> step;
    GArray<unsigned> position;
    bool exhausted = false;
};
