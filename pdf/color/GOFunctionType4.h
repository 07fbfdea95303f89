#pragma once

#include <vector>

#include "pdf/color/GOCalculatorProgram.h"
#include "pdf/color/GOFunction.h"

// A PostScript calculator function (FunctionType 4): its stream's program
// compiled on the first evaluation and kept. Every failure of compiling and
// running is GOSimpleException 1122000; a failed compilation is tried again
// by the next evaluation.
class GOFunctionType4 : public GOFunction {
public:
    // 1122000 when the object is not a stream.
    explicit GOFunctionType4(const GAObject& stream);
    ~GOFunctionType4() override;

    int32_t GetFunctionType() const override { return kGOFunctionCalculator; }
    void Compile();
    const GOCalculatorProgram& GetProgram() const { return program; }

    // The inputs, clipped to the Domain (which holds two values per input),
    // then the program; the top n entries, clipped to the Range.
    void Evaluate(const std::vector<double>& in, std::vector<double>& out) override;

private:
    GOCalculatorProgram program;
    std::vector<double> clipped;
};
