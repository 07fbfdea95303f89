#pragma once

#include <memory>

#include "base/core/GName.h"
#include "variables/engine/GvOperator.h"

// Ends an evaluation with the author's message: the first argument's text,
// whose "%1" to "%9" stand for the further arguments; without arguments,
// that none of the conditions are met. Always raises GvException 4380108.
class GvOperatorFail : public GvOperator {
public:
    static const GName kID;
    GName GetID() const override { return kID; }
    GName GetEnvironmentID() const override;
    GvValue Evaluate(GvEnvironment& environment, GvArguments& arguments) override;
    std::unique_ptr<GvOperator> Clone() const override;
};

// Whether the first argument's number lies in one of the ranges "[a,b]" of
// the further arguments, both ends included.
class GvOperatorInRange : public GvOperator {
public:
    static const GName kID;
    GName GetID() const override { return kID; }
    GvValue Evaluate(GvEnvironment& environment, GvArguments& arguments) override;
    std::unique_ptr<GvOperator> Clone() const override;

    // Blanks removed, "[" number "," number "]"; low is the smaller.
    static bool ParseRange(const GvVariant& value, double& low, double& high);
    // "[" low "," high "]", the smaller first.
    static GvVariant MakeRangeText(double a, double b);
};

// The value of the variable named by the first argument, from the
// evaluating engine.
class GvOperatorVariable : public GvOperator {
public:
    static const GName kID;
    GName GetID() const override { return kID; }
    GName GetEnvironmentID() const override;
    GvValue Evaluate(GvEnvironment& environment, GvArguments& arguments) override;
    std::unique_ptr<GvOperator> Clone() const override;
};

// Marks a variable whose expression has a syntax error; always raises
// GvException 4380108.
class GvOperatorSaveImpossible : public GvOperator {
public:
    static const GName kID;
    GName GetID() const override { return kID; }
    GName GetEnvironmentID() const override;
    GvValue Evaluate(GvEnvironment& environment, GvArguments& arguments) override;
    std::unique_ptr<GvOperator> Clone() const override;
};
