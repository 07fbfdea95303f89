#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/color/GOFunction.h"
#include "pdf/color/GSampledFunction.h"

class GADoc;

// A sampled function (FunctionType 0): its stream's table read once into a
// GSampledFunction, which does every evaluation.
class GOFunctionType0 : public GOFunction {
public:
    explicit GOFunctionType0(const GAObject& stream) : GOFunction(stream) {}
    // Writes a new function stream of the evaluator's table into doc: 8-bit
    // samples quantised against each output's sample range, Flate-encoded;
    // the stream becomes the function's object.
    GOFunctionType0(const GADoc& doc, const GSampledFunction& function);
    ~GOFunctionType0() override;

    // The most inputs and outputs, and the most samples of a table.
    static constexpr int32_t kMaxInputs = 32;
    static constexpr int32_t kMaxOutputs = 32;
    static constexpr int64_t kMaxSamples = int64_t{1} << 26;

    int32_t GetFunctionType() const override { return kGOFunctionSampled; }
    // The evaluator, read from the stream on first use. GAExWrongObjectType
    // for a missing BitsPerSample or one other than 1, 2, 4, 8, 12, 16, 24
    // or 32, a Size entry below 1 or of fewer values than inputs, more
    // samples than kMaxSamples, more inputs or outputs than allowed, or an
    // Encode or Decode shorter than two values per input or output. An
    // Order other than 3 counts as 1.
    GSampledFunction& GetSampler();
    int32_t GetOrder() { return GetSampler().GetOrder(); }
    const std::vector<int32_t>& GetSize() { return GetSampler().GetSize(); }
    const std::vector<double>& GetEncode() { return GetSampler().GetEncode(); }
    const std::vector<double>& GetDecode() { return GetSampler().GetDecode(); }
    const std::vector<double>& GetSamples() { return GetSampler().GetSamples(); }
    void EvaluateSample(const std::vector<double>& coordinates, std::vector<double>& out) {
        GetSampler().EvaluateSample(coordinates, out);
    }

    void Evaluate(const std::vector<double>& in, std::vector<double>& out) override {
        GetSampler().Evaluate(in, out);
    }

    // The quantised 8-bit value of s over the sample range (s0, s1): rounded
    // half away from zero, kept within 0..255; 0 when s1 equals s0.
    static uint32_t Quantise(double s, double s0, double s1);

private:
    std::unique_ptr<GSampledFunction> sampler;
};
