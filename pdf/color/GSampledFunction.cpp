#include "pdf/color/GSampledFunction.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "base/core/GNumericHelpers.h"

namespace {

int32_t Slots(int32_t order) { return order == 3 ? 6 : 2; }

// Cubic interpolation beyond this many inputs would visit 6^m grid points
// per evaluation: more inputs interpolate linearly.
constexpr int32_t kMaxCubicInputs = 4;

// Two inputs of at most this many outputs interpolate without recursion.
constexpr int32_t kMaxBilinearOutputs = 16;

// The six neighbours of a cubic segment, from its floor.
constexpr int32_t kCubicOffsets[6] = {0, 1, -1, 2, -2, 3};

// An index mirrored at both ends of a row of size samples, then kept inside.
int32_t Mirror(int32_t index, int32_t size) {
    if (index < 0) index = -index;
    if (index > size - 1) index = 2 * size - index - 2;
    return std::clamp(index, 0, size - 1);
}

}  // namespace

GSampledFunction::~GSampledFunction() = default;

GSampledFunction::GSampledFunction(GFunction& function, int32_t points) {
    Sample({&function}, std::vector<int32_t>(static_cast<size_t>(function.GetInputCount()), points));
}

GSampledFunction::GSampledFunction(GFunction& function, const std::vector<int32_t>& points) {
    Sample({&function}, points);
}

GSampledFunction::GSampledFunction(const std::vector<GFunction*>& functions,
                                   const std::vector<int32_t>& points) {
    Sample(functions, points);
}

void GSampledFunction::Sample(const std::vector<GFunction*>& functions, std::vector<int32_t> points) {
    if (functions.empty()) return;
    domain = functions.front()->GetDomain();
    range = functions.back()->GetRange();
    order = 1;
    Prepare();
    points.resize(static_cast<size_t>(m), 1);
    size_t total = 1;
    for (int32_t& p : points) {
        p = std::max(p, 1);
        total *= static_cast<size_t>(p);
    }
    sizes = points;
    sampleRanges = range;
    samples.clear();
    samples.reserve(total * static_cast<size_t>(n));
    std::vector<int32_t> at(static_cast<size_t>(m), 0);
    std::vector<double> in(static_cast<size_t>(m));
    std::vector<double> out;
    std::vector<double> next;
    for (size_t point = 0; point < total; ++point) {
        for (int32_t i = 0; i < m; ++i) {
            const double d0 = domain[2 * i];
            const double d1 = domain[2 * i + 1];
            const int32_t p = points[i];
            in[i] = p == 1 ? d0 : at[i] == p - 1 ? d1 : d0 + at[i] * (d1 - d0) / (p - 1);
        }
        next = in;
        for (GFunction* function : functions) {
            function->Evaluate(next, out);
            next.swap(out);
        }
        next.resize(static_cast<size_t>(n), 0.0);
        samples.insert(samples.end(), next.begin(), next.end());
        for (int32_t i = 0; i < m && ++at[i] == points[i]; ++i) at[i] = 0;
    }
}

void GSampledFunction::SetOrder(int32_t value) {
    order = value;
    Prepare();
}

void GSampledFunction::SetDomain(const std::vector<double>& values) {
    domain = values;
    Prepare();
}

void GSampledFunction::SetRange(const std::vector<double>& values) {
    range = values;
    Prepare();
}

void GSampledFunction::SetSamples(const std::vector<double>& values, const std::vector<int32_t>& size,
                                  const std::vector<double>& sampleRange) {
    ready = false;
    samples = values;
    sizes = size;
    sampleRanges = sampleRange;
}

void GSampledFunction::SetSamples(std::vector<double>&& values, const std::vector<int32_t>& size,
                                  const std::vector<double>& sampleRange) {
    ready = false;
    samples = std::move(values);
    sizes = size;
    sampleRanges = sampleRange;
}

const std::vector<double>& GSampledFunction::GetEncode() {
    if (!encode) {
        std::vector<double> made;
        for (int32_t i = 0; i < m; ++i) {
            made.push_back(0);
            made.push_back(i < static_cast<int32_t>(sizes.size()) ? sizes[i] - 1 : 0);
        }
        encode = std::move(made);
    }
    return *encode;
}

const std::vector<double>& GSampledFunction::GetDecode() {
    if (!decode) decode = range;
    return *decode;
}

void GSampledFunction::Ready() {
    const std::vector<double>& enc = GetEncode();
    const std::vector<double>& dec = GetDecode();
    Strides();
    inputMaps.resize(static_cast<size_t>(m));
    for (int32_t i = 0; i < m; ++i) {
        const double d0 = domain[2 * i];
        const double d1 = domain[2 * i + 1];
        const int32_t size = extent[i];
        const bool has = 2 * static_cast<size_t>(i) + 1 < enc.size();
        const double e0 = has ? enc[2 * i] : 0.0;
        const double e1 = has ? enc[2 * i + 1] : size - 1;
        inputMaps[i] = {d0, d1, e0, d1 != d0 ? (e1 - e0) / (d1 - d0) : 0.0, static_cast<double>(size - 1)};
    }
    outputMaps.resize(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) {
        OutputMap& o = outputMaps[j];
        o.r0 = range[2 * j];
        o.r1 = range[2 * j + 1];
        o.mapped = 2 * static_cast<size_t>(j) + 1 < dec.size() &&
                   2 * static_cast<size_t>(j) + 1 < sampleRanges.size();
        if (!o.mapped) continue;
        const double s0 = sampleRanges[2 * j];
        const double s1 = sampleRanges[2 * j + 1];
        o.s0 = s0;
        o.dec0 = dec[2 * j];
        o.scale = s1 != s0 ? (dec[2 * j + 1] - dec[2 * j]) / (s1 - s0) : 0.0;
    }
    ready = true;
}

void GSampledFunction::Prepare() {
    ready = false;
    m = static_cast<int32_t>(domain.size() / 2);
    n = static_cast<int32_t>(range.size() / 2);
    coordinates.assign(static_cast<size_t>(m), 0.0);
    parameters.assign(static_cast<size_t>(m), 0.0);
    grid.assign(static_cast<size_t>(m), 0);
    extent.assign(static_cast<size_t>(m), 1);
    strides.assign(static_cast<size_t>(m), 0);
    neighbours.assign(static_cast<size_t>(m) * Slots(order) * static_cast<size_t>(n), 0.0);
}

void GSampledFunction::Evaluate(const std::vector<double>& in, std::vector<double>& out) {
    if (!ready) Ready();
    out.resize(static_cast<size_t>(n));
    const bool cubic = order == 3 && m <= kMaxCubicInputs;
    for (int32_t i = 0; i < m; ++i) {
        const InputMap& p = inputMaps[i];
        double x = static_cast<size_t>(i) < in.size() ? in[i] : 0.0;
        x = std::min(std::max(x, p.d0), p.d1);
        double e = p.e0 + (x - p.d0) * p.k;
        // Also catches a NaN.
        if (!(e > 0)) e = 0;
        if (e > p.top) e = p.top;
        coordinates[i] = e;
        if (cubic) parameters[i] = KnownParameter(e - std::floor(e));
    }
    if (n > 0) {
        if (m == 2 && n <= kMaxBilinearOutputs && !cubic)
            Bilinear(out.data());
        else if (m == 2 && n <= kMaxBilinearOutputs && cubic)
            Bicubic(out.data());
        else
            Interpolate(m - 1, 0, out.data());
    }
    Decode(out);
}

void GSampledFunction::Bilinear(double* out) const {
    // The recursion's steps for two inputs, unrolled: the same arithmetic
    // in the same order.
    uint64_t at[2];
    double u[2];
    bool two[2];
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t size = extent[i];
        const double e = coordinates[i];
        // e lies within 0..size - 1, so truncation is its floor.
        int32_t f = static_cast<int32_t>(e);
        if (f > 0 && f == size - 1) --f;
        at[i] = static_cast<uint64_t>(size == 1 ? 0 : f) * strides[i];
        two[i] = !(size == 1 || e == f);
        u[i] = e - f;
    }
    double scratch[4][kMaxBilinearOutputs];
    double lines[2][kMaxBilinearOutputs];
    const int32_t rowsUsed = two[1] ? 2 : 1;
    for (int32_t y = 0; y < rowsUsed; ++y) {
        const uint64_t base = at[1] + (y == 0 ? 0 : strides[1]) + at[0];
        double* line = two[1] ? lines[y] : out;
        const double* lower = Row(base, scratch[2 * y]);
        if (!two[0]) {
            for (int32_t j = 0; j < n; ++j) line[j] = lower[j];
            continue;
        }
        const double* upper = Row(base + strides[0], scratch[2 * y + 1]);
        for (int32_t j = 0; j < n; ++j) line[j] = lower[j] + (upper[j] - lower[j]) * u[0];
    }
    if (two[1])
        for (int32_t j = 0; j < n; ++j) out[j] = lines[0][j] + (lines[1][j] - lines[0][j]) * u[1];
}

void GSampledFunction::Strides() {
    // Indexes past the table read as 0; the strides saturate so that no
    // index wraps.
    constexpr uint64_t kFar = uint64_t{1} << 40;
    uint64_t stride = 1;
    for (int32_t i = 0; i < m; ++i) {
        const int32_t size = i < static_cast<int32_t>(sizes.size()) ? std::max(sizes[i], 1) : 1;
        extent[i] = size;
        strides[i] = stride;
        stride = std::min(stride * static_cast<uint64_t>(size), kFar);
    }
}

void GSampledFunction::EvaluateSample(const std::vector<double>& at, std::vector<double>& out) {
    if (!ready) Ready();
    out.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < m; ++i) {
        const int32_t size = i < static_cast<int32_t>(sizes.size()) ? std::max(sizes[i], 1) : 1;
        const double c = static_cast<size_t>(i) < at.size() ? at[i] : 0.0;
        grid[i] = c >= 0 && c < size ? static_cast<int32_t>(c) : c >= size ? size - 1 : 0;
    }
    uint64_t base = 0;
    for (int32_t i = 0; i < m; ++i) base += static_cast<uint64_t>(grid[i]) * strides[i];
    if (n > 0) Interpolate(-1, base, out.data());
    Decode(out);
}

void GSampledFunction::Decode(std::vector<double>& values) {
    for (int32_t j = 0; j < n; ++j) {
        const OutputMap& o = outputMaps[j];
        double y = values[j];
        if (o.mapped) y = o.dec0 + (y - o.s0) * o.scale;
        if (y < o.r0) y = o.r0;
        if (y > o.r1) y = o.r1;
        values[j] = y;
    }
}

const double* GSampledFunction::Row(uint64_t index, double* scratch) const {
    const uint64_t first = std::min(index, uint64_t{1} << 40) * static_cast<uint64_t>(n);
    if (first + static_cast<uint64_t>(n) <= samples.size()) return samples.data() + first;
    for (int32_t j = 0; j < n; ++j)
        scratch[j] = SampleAt(static_cast<size_t>(first) + static_cast<size_t>(j));
    return scratch;
}

void GSampledFunction::Interpolate(int32_t level, uint64_t base, double* out) {
    if (level < 0) {
        const double* row = Row(base, out);
        if (row != out)
            for (int32_t j = 0; j < n; ++j) out[j] = row[j];
        return;
    }
    const int32_t size = extent[level];
    const uint64_t stride = strides[level];
    const double e = coordinates[level];
    int32_t f = static_cast<int32_t>(std::floor(e));
    const bool cubic = order == 3 && m <= kMaxCubicInputs;
    double* slots = neighbours.data() + static_cast<size_t>(level) * Slots(order) * static_cast<size_t>(n);
    // The neighbours of the first input are rows of the table itself.
    const double* rows[6];
    auto neighbour = [&](int32_t s, uint64_t at) {
        double* slot = slots + static_cast<size_t>(s) * n;
        if (level == 0) {
            rows[s] = Row(at, slot);
        } else {
            Interpolate(level - 1, at, slot);
            rows[s] = slot;
        }
    };
    if (!cubic) {
        if (f > 0 && f == size - 1) --f;
        const uint64_t at = base + static_cast<uint64_t>(size == 1 ? 0 : f) * stride;
        if (size == 1 || e == f) {
            Interpolate(level - 1, at, out);
            return;
        }
        neighbour(0, at);
        neighbour(1, at + stride);
        const double u = e - f;
        const double* lower = rows[0];
        const double* upper = rows[1];
        for (int32_t j = 0; j < n; ++j) out[j] = lower[j] + (upper[j] - lower[j]) * u;
        return;
    }
    for (int32_t s = 0; s < 6; ++s)
        neighbour(s, base + static_cast<uint64_t>(Mirror(f + kCubicOffsets[s], size)) * stride);
    const double t = parameters[level];
    double v[6];
    for (int32_t j = 0; j < n; ++j) {
        for (int32_t s = 0; s < 6; ++s) v[s] = rows[s][j];
        out[j] = CubicAt(t, v);
    }
}

void GSampledFunction::Bicubic(double* out) const {
    // The recursion's steps for two inputs, unrolled as in Bilinear.
    switch (n) {
        case 1:
            BicubicOf<1>(out);
            return;
        case 3:
            BicubicOf<3>(out);
            return;
        case 4:
            BicubicOf<4>(out);
            return;
        default:
            BicubicOf<0>(out);
            return;
    }
}

template <int32_t kOutputs>
void GSampledFunction::BicubicOf(double* out) const {
    // kOutputs 0: n outputs, known only now; the sums run in the same order.
    const int32_t count = kOutputs > 0 ? kOutputs : n;
    uint64_t at[2][6];
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t f = static_cast<int32_t>(std::floor(coordinates[i]));
        for (int32_t s = 0; s < 6; ++s)
            at[i][s] = static_cast<uint64_t>(Mirror(f + kCubicOffsets[s], extent[i])) * strides[i];
    }
    double w[2][6];
    CubicWeights(parameters[0], w[0]);
    CubicWeights(parameters[1], w[1]);
    double scratch[6][kMaxBilinearOutputs];
    double lines[6][kMaxBilinearOutputs];
    const double* rows[6];
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t s = 0; s < 6; ++s) rows[s] = Row(at[1][y] + at[0][s], scratch[s]);
        for (int32_t j = 0; j < count; ++j) {
            double sum = 0;
            for (int32_t s = 0; s < 6; ++s) sum += w[0][s] * rows[s][j];
            lines[y][j] = sum;
        }
    }
    for (int32_t j = 0; j < count; ++j) {
        double sum = 0;
        for (int32_t y = 0; y < 6; ++y) sum += w[1][y] * lines[y][j];
        out[j] = sum;
    }
}

void GSampledFunction::CubicWeights(double t, double* w) {
    // CubicAt is linear in the six values: these are its factors.
    constexpr double k1 = 0.2677;
    constexpr double k2 = 0.0667;
    const double s = 1 - t;
    const double b0 = s * s * s;
    const double b1 = 3 * t * s * s;
    const double b2 = 3 * t * t * s;
    const double b3 = t * t * t;
    w[0] = b0 + b1 + k1 * b2;
    w[1] = k1 * b1 + b2 + b3;
    w[2] = -k1 * b1 - k2 * b2;
    w[3] = -k2 * b1 - k1 * b2;
    w[4] = k2 * b1;
    w[5] = k2 * b2;
}

double GSampledFunction::InterpolateCubic(double e, const double* v) {
    return CubicAt(CubicParameter(e - std::floor(e)), v);
}

namespace {

constexpr double kCubicA = -0.3884;
constexpr double kCubicB = 0.5826;
constexpr double kCubicC = 0.8058;

// A Newton step towards x(t) = u.
double NewtonStep(double t, double u) {
    const double x = ((kCubicA * t + kCubicB) * t + kCubicC) * t - u;
    const double slope = (3 * kCubicA * t + 2 * kCubicB) * t + kCubicC;
    return t - x / slope;
}

// The parameters at u = i / kCubicSteps, for a first guess.
constexpr int32_t kCubicSteps = 256;

}  // namespace

double GSampledFunction::KnownParameter(double u) {
    // A scan over a grid meets the same fractions row after row: the
    // parameters met are kept, the last at each slot.
    if (known.empty()) known.assign(kKnownSlots, {std::numeric_limits<double>::quiet_NaN(), 0.0});
    uint64_t bits = std::bit_cast<uint64_t>(u);
    bits ^= bits >> 31;
    bits *= 0x9E3779B97F4A7C15ULL;
    Known& slot = known[static_cast<size_t>(bits >> (64 - kKnownBits))];
    if (slot.u != u) {
        slot.u = u;
        slot.t = CubicParameter(u);
    }
    return slot.t;
}

double GSampledFunction::CubicParameter(double u) {
    // The root in [0, 1] of x(t) = u for the segment's x(t), which rises
    // there (x' >= 0.8058) from x(0) = 0 to x(1) = 1. From the table's
    // guess (within 2e-6) two Newton steps meet it to the last bits.
    static const std::vector<double> table = [] {
        std::vector<double> made(kCubicSteps + 1);
        for (int32_t i = 0; i <= kCubicSteps; ++i) {
            const double at = static_cast<double>(i) / kCubicSteps;
            double t = at;
            for (int32_t step = 0; step < 40; ++step) t = NewtonStep(t, at);
            made[static_cast<size_t>(i)] = t;
        }
        return made;
    }();
    if (!(u >= 0 && u <= 1)) return u;
    const double f = u * kCubicSteps;
    const int32_t i = std::min(static_cast<int32_t>(f), kCubicSteps - 1);
    double t = table[static_cast<size_t>(i)] +
               (table[static_cast<size_t>(i) + 1] - table[static_cast<size_t>(i)]) * (f - i);
    t = NewtonStep(NewtonStep(t, u), u);
    t = std::clamp(t, 0.0, 1.0);
    // GAlmostEqual against 0 and 1, without its call.
    if (std::fabs(t) <= kGAlmostEqualTolerance) t = 0;
    if (std::fabs(t - 1.0) <= kGAlmostEqualTolerance) t = 1;
    return t;
}

double GSampledFunction::CubicAt(double t, const double* v) {
    const double p0 = v[0];
    const double p1 = v[0] + 0.2677 * (v[1] - v[2]) - 0.0667 * (v[3] - v[4]);
    const double p2 = v[1] - 0.2677 * (v[3] - v[0]) + 0.0667 * (v[5] - v[2]);
    const double p3 = v[1];
    const double s = 1 - t;
    return p0 * s * s * s + 3 * p1 * t * s * s + 3 * p2 * t * t * s + p3 * t * t * t;
}
