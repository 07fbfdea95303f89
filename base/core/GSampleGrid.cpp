#include "base/core/GSampleGrid.h"

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"

GSampleGrid::GSampleGrid(const GArray<double>& domain, int samples) {
    GArray<int> counts;
    for (int i = 0; i < domain.GetCount() / 2; ++i) counts.Append(samples);
    Setup(domain, counts);
}

GSampleGrid::GSampleGrid(const GArray<double>& domain, const GArray<int>& counts) { Setup(domain, counts); }

void GSampleGrid::Setup(const GArray<double>& domain, const GArray<int>& counts) {
    const int m = domain.GetCount() / 2;
    if (counts.GetCount() < m) throw GSimpleException(GExceptionCode::kInvalidParameter);
    dimensions = m;
    for (int i = 0; i < m; ++i) {
        const int count = counts[i];
        const double lo = domain[2 * i];
        const double hi = domain[2 * i + 1];
        sizes.Append(count > 0 ? static_cast<unsigned>(count) : 0u);
        low.Append(lo);
        high.Append(hi);
        // One sample has no usable step: its only point is high.
        step.Append(count > 1 ? (hi - lo) / (count - 1) : 0.0);
        if (count <= 0) exhausted = true;
    }
    if (m == 0) exhausted = true;
}

bool GSampleGrid::Next(GArray<double>& point) {
    if (exhausted) return false;
    if (position.IsEmpty()) {
        position.SetSize(dimensions);
    } else {
        int i = 0;
        for (; i < dimensions; ++i) {
            if (++position[i] < sizes[i]) break;
            position[i] = 0;
        }
        if (i == dimensions) {
            exhausted = true;
            return false;
        }
    }
    point.SetSize(dimensions);
    for (int i = 0; i < dimensions; ++i)
        point[i] = position[i] + 1 < sizes[i] ? position[i] * step[i] + low[i] : high[i];
    return true;
}
