#pragma once

#include <cstdint>
#include <vector>

#include "pdf/color/GFunction.h"

// The functions of a shading as one: each evaluated on the same input, their
// outputs one after another in list order. The adapter borrows the
// functions; its maker keeps them alive while the adapter lives.
class GShadingFunctionAdapter : public GFunction {
public:
    explicit GShadingFunctionAdapter(const std::vector<GFunction*>& functions);
    ~GShadingFunctionAdapter() override;

    void Evaluate(const std::vector<double>& in, std::vector<double>& out) override;
    // The first function's; 0 for an empty list.
    int32_t GetInputCount() override;
    // The outputs of all functions together.
    int32_t GetOutputCount() override { return outputs; }
    int32_t GetDomainSize() override { return 2 * GetInputCount(); }
    int32_t GetRangeSize() override { return 2 * outputs; }
    // Copied at construction: the first function's Domain; the Ranges of all
    // functions, two values per output.
    const std::vector<double>& GetDomain() override { return domain; }
    std::vector<double> GetRange() override { return range; }
    // Only the last function changes: it gives the outputs the others do
    // not. The copied Domain and Range stay.
    bool CanSetOutputCount(int32_t n) override;
    bool SetOutputCount(int32_t n) override;

private:
    // The outputs the last function is asked for when the total is n; 0 or
    // less when the others give n already.
    int32_t LastCount(int32_t n) const;

    std::vector<GFunction*> functions;
    std::vector<double> domain;
    std::vector<double> range;
    int32_t outputs = 0;
    std::vector<double> scratch;
};
