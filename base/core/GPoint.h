#pragma once

// A point or a vector of the plane.
struct GPoint {
    double x = 0;
    double y = 0;

    bool operator==(const GPoint&) const = default;
};
