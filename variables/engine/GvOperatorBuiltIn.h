#pragma once

#include "base/core/GName.h"

// The general-purpose operators: text tests, comparisons, logic, case and
// white space, substrings, regular expressions and arithmetic.
class GvOperatorBuiltIn {
public:
    static const GName kBeginsWith;
    static const GName kContains;
    static const GName kEndsWith;
    static const GName kEquals;
    static const GName kGreaterThan;
    static const GName kLessThan;
    static const GName kMatchRegExp;
    static const GName kMultipleOf;
    static const GName kAnd;
    static const GName kOr;
    static const GName kNot;
    static const GName kIf;
    static const GName kFirst;
    static const GName kToLowerCase;
    static const GName kToUpperCase;
    static const GName kTrimLeading;
    static const GName kTrimTrailing;
    static const GName kTrim;
    static const GName kSimplify;
    static const GName kNormalize;
    static const GName kSubstring;
    static const GName kSubstringAfter;
    static const GName kSubstringBefore;
    static const GName kSearchRegExp;
    static const GName kMultiply;
    static const GName kAdd;
    static const GName kSubtract;
    static const GName kDivide;
    static const GName kModulo;

    // The most bytes of text (512 K UTF-16 units) that an operator joins; more
    // fail with GvException 4380104.
    static constexpr int64_t kMaxTextBytes = 1 << 20;

    // The 29 prototypes, then the 18 legacy ids, into the operator registry.
    static void Register();
};
