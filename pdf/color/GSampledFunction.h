#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pdf/color/GFunction.h"

// A table of samples on a regular grid, interpolated multilinearly (order 1)
// or by cubic Bezier segments through six neighbours per input (order 3).
// The first input varies fastest; at each grid point the n outputs follow
// one another. Samples past the end of the table read as 0.
//
// No locking: evaluation uses scratch of the function's own.
class GSampledFunction : public GFunction {
public:
    GSampledFunction() = default;
    GSampledFunction(const GSampledFunction&) = default;
    GSampledFunction& operator=(const GSampledFunction&) = default;
    ~GSampledFunction() override;

    // Samples function on a grid of points per input (one count for every
    // input, or a count each); the Domain is the function's, the Range its
    // own, the sample ranges the Range. Counts below 1 count as 1.
    GSampledFunction(GFunction& function, int32_t points);
    GSampledFunction(GFunction& function, const std::vector<int32_t>& points);
    // The functions applied one after another (each output the next input):
    // the Domain of the first, the Range of the last.
    GSampledFunction(const std::vector<GFunction*>& functions, const std::vector<int32_t>& points);

    void SetOrder(int32_t value);
    void SetDomain(const std::vector<double>& values);
    void SetRange(const std::vector<double>& values);
    void SetEncode(const std::vector<double>& values) {
        encode = values;
        ready = false;
    }
    void SetDecode(const std::vector<double>& values) {
        decode = values;
        ready = false;
    }
    void SetSize(const std::vector<int32_t>& values) {
        sizes = values;
        ready = false;
    }
    // The sample table may be shorter than the grid; its missing samples
    // read as 0.
    void SetSamples(const std::vector<double>& values, const std::vector<int32_t>& size,
                    const std::vector<double>& sampleRange);
    // The same, keeping the caller's storage.
    void SetSamples(std::vector<double>&& values, const std::vector<int32_t>& size,
                    const std::vector<double>& sampleRange);

    int32_t GetOrder() const { return order; }
    const std::vector<int32_t>& GetSize() const { return sizes; }
    const std::vector<double>& GetSamples() const { return samples; }
    const std::vector<double>& GetSampleRanges() const { return sampleRanges; }
    // The stored arrays; by default 0 and Size_i - 1 for each input, and a
    // copy of the Range, kept once made.
    const std::vector<double>& GetEncode();
    const std::vector<double>& GetDecode();

    // Fewer inputs than m count the missing ones as 0.
    void Evaluate(const std::vector<double>& in, std::vector<double>& out) override;
    // The decoded samples of the grid point at the truncated coordinates.
    void EvaluateSample(const std::vector<double>& coordinates, std::vector<double>& out);
    int32_t GetInputCount() override { return m; }
    int32_t GetOutputCount() override { return n; }
    int32_t GetDomainSize() override { return static_cast<int32_t>(domain.size()); }
    int32_t GetRangeSize() override { return static_cast<int32_t>(range.size()); }
    const std::vector<double>& GetDomain() override { return domain; }
    std::vector<double> GetRange() override { return range; }

    // The cubic through the six neighbours v(f), v(f+1), v(f-1), v(f+2),
    // v(f-2), v(f+3) at e, f = floor(e).
    static double InterpolateCubic(double e, const double* v);
    // The Bezier parameter of the fraction u = e - floor(e), and the cubic at
    // that parameter.
    static double CubicParameter(double u);
    static double CubicAt(double t, const double* v);
    // The factors of the six values in CubicAt at t.
    static void CubicWeights(double t, double* w);

private:
    void Prepare();
    // The mappings of the inputs and outputs, made once per change.
    void Ready();
    void Sample(const std::vector<GFunction*>& functions, std::vector<int32_t> points);
    // Level i of the recursion into out (n values), base the grid point's
    // index from the inputs above it; level -1 copies samples.
    void Interpolate(int32_t level, uint64_t base, double* out);
    // Order 1 over two inputs, as Interpolate would give it.
    void Bilinear(double* out) const;
    // CubicParameter(u), from the fractions met before when u is one.
    double KnownParameter(double u);
    // Order 3 over two inputs, likewise; BicubicOf for kOutputs outputs
    // (0: n of them).
    void Bicubic(double* out) const;
    template <int32_t kOutputs>
    void BicubicOf(double* out) const;
    // The sizes (at least 1) and saturated strides of the inputs.
    void Strides();
    void Decode(std::vector<double>& values);
    // The n samples of a grid point: in the table, or copied into scratch
    // when they lie past its end.
    const double* Row(uint64_t index, double* scratch) const;
    double SampleAt(size_t index) const { return index < samples.size() ? samples[index] : 0.0; }

    int32_t order = 1;
    std::vector<double> domain;
    std::optional<std::vector<double>> encode;
    std::vector<double> range;
    std::optional<std::vector<double>> decode;
    std::vector<double> samples;
    std::vector<int32_t> sizes;
    std::vector<double> sampleRanges;
    std::vector<double> coordinates;
    // Per input, the cubic's parameter at its coordinate.
    std::vector<double> parameters;
    // CubicParameter of fractions met before, by a hash of the fraction.
    struct Known {
        double u, t;
    };
    static constexpr int32_t kKnownBits = 11;
    static constexpr size_t kKnownSlots = size_t{1} << kKnownBits;
    std::vector<Known> known;
    std::vector<int32_t> grid;
    std::vector<int32_t> extent;
    std::vector<uint64_t> strides;
    // Per level: 2 or 6 neighbour arrays of n values, one after another.
    std::vector<double> neighbours;
    int32_t m = 0;
    int32_t n = 0;
    // e = e0 + (x - d0) k, kept within 0..top.
    struct InputMap {
        double d0, d1, e0, k, top;
    };
    // y = dec0 + (s - s0) scale when mapped, kept within r0..r1.
    struct OutputMap {
        double s0, dec0, scale, r0, r1;
        bool mapped;
    };
    std::vector<InputMap> inputMaps;
    std::vector<OutputMap> outputMaps;
    bool ready = false;
};
