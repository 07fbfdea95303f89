#pragma once

#include <cstdint>
#include <vector>

// An evaluator of m inputs and n outputs. Domain and Range hold one
// (minimum, maximum) pair per input and per output.
//
// No locking: an evaluator keeps scratch and lazily read state, so one
// evaluation runs at a time.
class GFunction {
public:
    GFunction() = default;
    GFunction(const GFunction&) = default;
    GFunction& operator=(const GFunction&) = default;
    virtual ~GFunction();

    // Empties out (keeping its storage) and fills it.
    virtual void Evaluate(const std::vector<double>& in, std::vector<double>& out) = 0;
    virtual int32_t GetInputCount() = 0;
    virtual int32_t GetOutputCount() = 0;
    virtual int32_t GetDomainSize() = 0;
    virtual int32_t GetRangeSize() = 0;
    virtual const std::vector<double>& GetDomain() = 0;
    virtual std::vector<double> GetRange() = 0;
    // Whether the function can be made to give n outputs; false here.
    virtual bool CanSetOutputCount(int32_t n);
    // False here, changing nothing.
    virtual bool SetOutputCount(int32_t n);
};
