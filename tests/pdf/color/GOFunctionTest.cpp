/*
 * Checks PDF functions built from their text form: their values, counts, ranges, cloning and
 * errors. Function turns a text into a function through the object factory's rules, Eval runs it
 * on a vector of inputs, and most tests walk a table of texts with expected results. An unknown
 * type fails while the function is made, but a known type with bad entries is made without
 * complaint and throws when it is first evaluated or asked for its range. The tests at the end
 * cover stitching functions that contain themselves or nest too deeply.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FunctionTestSupport.h"
#include "base/core/GName.h"
#include "pdf/color/GOFunction.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"
#include "support/ExceptionTestSupport.h"

namespace {

// Both subfunctions are straight lines with separate output ranges, so a result tells which one
// ran: kUp gives x, from 0 to 1, and kTen gives 10 + 10x, from 10 to 20.
const std::string kUp = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";
const std::string kTen = "<< /FunctionType 2 /Domain [0 1] /C0 [10] /C1 [20] /N 1 >>";

// Builds a stitching function with kUp first and kTen second. Two subfunctions need one number in
// bounds and four in encode; the malformed cases pass other counts on purpose. Further entries go
// in through more, which ends up just before the closing brackets.
std::string Stitch(const std::string& bounds, const std::string& encode, const std::string& more = "") {
    return "<< /FunctionType 3 /Domain [0 1] /Bounds [" + bounds + "] /Encode [" + encode + "] /Functions [" +
           kUp + " " + kTen + "] " + more + ">>";
}

using FunctionTypesTest = FunctionTest;

TEST_F(FunctionTypesTest, EvaluateAsTheirTypesSay) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> in;
        std::vector<double> out;
    };
    // A stitched value is found in three steps: choose the interval, map the input through that
    // interval's Encode pair, run the subfunction. With reversed Encode, 0.75 lies halfway through
    // 0.5 to 1, maps to 0.5 between 1 and 0, and kTen gives 15. Where a bound equals a Domain end,
    // one interval has no width and the mapping cannot divide by it; the first number of the
    // Encode pair is used, so 0.25 at x = 0 and 0.5, hence 15, at x = 1.
    const std::vector<Case> cases = {
        {"type 2 without C0 and C1 is the identity",
         "<< /FunctionType 2 /Domain [0 1] /N 1 >>",
         {0.3},
         {0.3}},
        {"type 2 squares with N 2", "<< /FunctionType 2 /Domain [0 1] /N 2 >>", {0.5}, {0.25}},
        {"type 2 over three outputs",
         "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 1] /C1 [1 0.5 0] /N 1 >>",
         {0.5},
         {0.5, 0.25, 0.5}},
        {"type 2 clips the input before the power", "<< /FunctionType 2 /Domain [0 1] /N 2 >>", {-3}, {0}},
        {"type 2 clips each output to its pair",
         "<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1 1] /N 1 /Range [0 0.4 0.6 1] >>",
         {0.5},
         {0.4, 0.6}},
        {"type 2 with two inputs gives nothing", kUp, {0.5, 0.5}, {}},
        {"type 3 at a bound takes the interval above", Stitch("0.5", "0 1 0 1"), {0.5}, {10}},
        {"type 3 at the Domain end", Stitch("0.5", "0 1 0 1"), {1}, {20}},
        {"type 3 inside the first interval", Stitch("0.5", "0 1 0 1"), {0.25}, {0.5}},
        {"type 3 with reversed Encode", Stitch("0.5", "1 0 1 0"), {0.75}, {15}},
        {"type 3 clips the input", Stitch("0.5", "0 1 0 1"), {7}, {20}},
        {"type 3, Bounds at the Domain minimum: x = 0 takes the first",
         Stitch("0", "0.25 1 0 1"),
         {0},
         {0.25}},
        {"type 3, Bounds at the Domain minimum: above takes the second",
         Stitch("0", "0.25 1 0 1"),
         {0.0001},
         {10.001}},
        {"type 3, Bounds at the Domain maximum: x = 1 takes Encode 2i", Stitch("1", "0 1 0.5 1"), {1}, {15}},
        {"type 3 clips to its declared Range", Stitch("0.5", "0 1 0 1", "/Range [0 12]"), {1}, {12}},
        {"type 3 with an empty input", Stitch("0.5", "0 1 0 1"), {}, {}},
        {"identity copies any count", "/Identity", {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRef<GOFunction> f = Function(c.text);
        // Fatal, because the next line dereferences f.
        ASSERT_TRUE(f);
        // A wrong number of inputs is no error for types 2 and 3: the expected output is then an
        // empty vector.
        EXPECT_VALUES_NEAR(Eval(*f, c.in), c.out, 1e-12);
    }
}

// C0 is 1 and C1 is 3, so the power is scaled and shifted: N 0.5 at 0.25 gives 1 + 2 * 0.5 = 2.
// The exponents include a negative one, whose Domain of 1 to 2 keeps away from zero, and a
// fractional one whose Domain reaches below zero while the input stays positive.
TEST_F(FunctionTypesTest, ExponentialPowersOfEveryForm) {
    struct Case {
        const char* exponent;
        const char* domain;
        double x;
        double tolerance;
    };
    // Integer and half exponents are exact; every other one holds to double
    // precision, fractional ones over [0, 1] too (single precision is some
    // 1e-8 off there).
    const Case cases[] = {
        {"3", "0 1", 0.5, 0},         {"0.5", "0 1", 0.25, 0},       {"1.7", "0 1", 0.3, 1e-15},
        {"1.7", "0 1", 1, 0},         {"1.7", "0 1", 0, 0},          {"0.2", "0 1", 1e-30, 1e-15},
        {"-1", "1 2", 2, 1e-15},      {"2.5", "0 4", 4, 1e-12},      {"1.7", "-1 1", 0.5, 1e-15},
        {"2.2", "0 1", 0.7, 1e-15},   {"0.45", "0 1", 0.123, 1e-15}, {"1.3", "0 1", 0.999, 1e-15},
        {"63.5", "0 1", 0.98, 1e-15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "N " << c.exponent << " at " << c.x);
        GRef<GOFunction> f = Function(std::string("<< /FunctionType 2 /Domain [") + c.domain +
                                      "] /C0 [1] /C1 [3] /N " + c.exponent + " >>");
        const double expected = 1 + 2 * std::pow(c.x, std::stod(c.exponent));
        // An error in the power is doubled by C1 - C0 = 2, so the tolerance is doubled too. A
        // tolerance of 0 stays 0 and asks for the exact value.
        EXPECT_VALUES_NEAR(Eval(*f, {c.x}), std::vector<double>{expected}, c.tolerance * 2);
    }
}

// The range size is two numbers for each output, also where no Range is written: three outputs of
// type 2 give 6. The identity takes as many inputs as it is given, so its counts are reported as
// 0.
TEST_F(FunctionTypesTest, TypeCodesAndCounts) {
    struct Case {
        std::string text;
        int32_t type;
        int32_t inputs;
        int32_t outputs;
        int32_t rangeSize;
    };
    const std::vector<Case> cases = {
        {"/Identity", kGOFunctionIdentity, 0, 0, 0},
        {"<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >>", kGOFunctionExponential, 1, 3, 6},
        {Stitch("0.5", "0 1 0 1"), kGOFunctionStitching, 1, 1, 2},
        {"<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1] /Size [2 2] /BitsPerSample 8 >>stream\n",
         kGOFunctionSampled, 2, 2, 4},
        {"<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>stream\n{ }", kGOFunctionCalculator, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GRef<GOFunction> f = Function(c.text);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->GetFunctionType(), c.type);
        EXPECT_EQ(f->GetInputCount(), c.inputs);
        EXPECT_EQ(f->GetOutputCount(), c.outputs);
        EXPECT_EQ(f->GetRangeSize(), c.rangeSize);
        EXPECT_EQ(f->GetDomainSize(), 2 * c.inputs);
    }
    // The name Default yields a null function and no exception, unlike the other names and texts
    // below.
    EXPECT_FALSE(Function("/Default"));
    const int32_t wrongType = GAExWrongObjectType().GetCode();
    for (const char* text : {"/Foo", "<< /FunctionType 7 /Domain [0 1] >>", "<< /FunctionType 2.5 >>", "12",
                             "<< /Domain [0 1] >>"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(testsupport::CodeOf([&] { (void)Function(text); }), wrongType);
    }
    // Type 4 needs a stream for its program. A plain dictionary is refused while the function is
    // made, with a code of its own and not the wrong type code.
    EXPECT_EQ(
        testsupport::CodeOf([&] { (void)Function("<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>"); }),
        1122000);
}

TEST_F(FunctionTypesTest, TheFactoryKeepsOneFunctionPerObject) {
    const GAObject object = Object(kUp);
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    // Both temporary references live until the comparison is done, so equal addresses mean one
    // shared function, and the unequal ones for the identity mean two objects alive at once.
    EXPECT_EQ(factory->GetFunction(object).Get(), factory->GetFunction(object).Get());
    const GAObject identity = Object("/Identity");
    EXPECT_NE(factory->GetFunction(identity).Get(), factory->GetFunction(identity).Get());
}

TEST_F(FunctionTypesTest, ACloneIsTheFactorysFunctionOfTheCopy) {
    GRef<GOFunction> f = Function(Stitch("0.5", "0 1 0 1"));
    // Without a strategy there is nothing to copy into, and the function itself comes back.
    EXPECT_EQ(f->Clone(nullptr).Get(), f.Get());
    GADoc other;
    other.Open();
    {
        // The inner block ends the lives of deep and copy before the document they refer to is
        // released and closed.
        GOCloneStrategyDeepRes deep(other);
        GRef<GOFunction> copy = f->Clone(&deep);
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.Get(), f.Get());
        EXPECT_EQ(copy->GetFunctionType(), kGOFunctionStitching);
        EXPECT_TRUE(copy->GetObject().GetDoc().GetDocImp() == other.GetDocImp());
        // Zero tolerance: the copy has to compute exactly what its source does.
        EXPECT_VALUES_NEAR(Eval(*copy, {0.75}), Eval(*f, {0.75}), 0);
        EXPECT_EQ(copy.Get(), GOObjectFactory::GetInstance()->GetFunction(copy->GetObject()).Get());
    }
    // The factory still keeps the function made for the copied object, as the check above shows,
    // so it has to drop it before the document closes.
    GOObjectFactory::GetInstance()->ReleaseDocument(other);
    other.Close();
}

TEST_F(FunctionTypesTest, ComputedRanges) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> range;
    };
    // With no Range written, type 2 takes the smaller and larger of C0 and C1 for each output.
    // Type 3 takes the lowest minimum and the highest maximum of its subfunctions, so (0.2, 0.8)
    // and (0.3, 0.9) give (0.2, 0.9). A written Range is returned as it stands, even when it is
    // wider than the values reached, as (0, 3) is.
    const std::vector<Case> cases = {
        {"type 2 pairs ordered, also when C1 < C0",
         "<< /FunctionType 2 /Domain [0 1] /C0 [0 1 0.5] /C1 [1 0 0.5] /N 1 >>",
         {0, 1, 0, 1, 0.5, 0.5}},
        {"type 2 declared Range wins", "<< /FunctionType 2 /Domain [0 1] /N 1 /Range [0 0.5] >>", {0, 0.5}},
        {"type 3 over (0, 0.5) and (0.2, 1)",
         "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
         "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0.5] /N 1 >> "
         "<< /FunctionType 2 /Domain [0 1] /C0 [0.2] /C1 [1] /N 1 >>] >>",
         {0, 1}},
        // The subfunctions' ranges are not truncated to integers.
        {"type 3 over (0.2, 0.8) and (0.3, 0.9)",
         "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
         "<< /FunctionType 2 /Domain [0 1] /C0 [0.2] /C1 [0.8] /N 1 >> "
         "<< /FunctionType 2 /Domain [0 1] /C0 [0.3] /C1 [0.9] /N 1 >>] >>",
         {0.2, 0.9}},
        {"type 3 declared Range wins", Stitch("0.5", "0 1 0 1", "/Range [0 3]"), {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRef<GOFunction> f = Function(c.text);
        EXPECT_VALUES_NEAR(f->GetRange(), c.range, 1e-12);
    }
}

TEST_F(FunctionTypesTest, OutputCountsChangeByPaddingWithZeros) {
    const GAObject object = Object("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >>");
    GRef<GOFunction> f = GOObjectFactory::GetInstance()->GetFunction(object);
    // Zero outputs are refused, and the failed call leaves the count at 3.
    EXPECT_FALSE(f->CanSetOutputCount(0));
    EXPECT_FALSE(f->SetOutputCount(0));
    EXPECT_EQ(f->GetOutputCount(), 3);
    ASSERT_TRUE(f->SetOutputCount(5));
    EXPECT_EQ(f->GetOutputCount(), 5);
    std::vector<double> c0;
    std::vector<double> c1;
    // Reads the object the function was made from, to show that the new count was written into C0
    // and C1 and not just held in the function.
    const GADict dict(object);
    for (int32_t i = 0; i < dict.GetArray(GName("C0")).GetCount(); ++i)
        c0.push_back(dict.GetArray(GName("C0")).GetNumber(i).GetValue());
    for (int32_t i = 0; i < dict.GetArray(GName("C1")).GetCount(); ++i)
        c1.push_back(dict.GetArray(GName("C1")).GetNumber(i).GetValue());
    EXPECT_EQ(c0, (std::vector<double>{0, 0, 0, 0, 0}));
    EXPECT_EQ(c1, (std::vector<double>{1, 1, 1, 0, 0}));
    // The two added outputs run from 0 to 0, so they stay 0 at every input.
    EXPECT_VALUES_NEAR(Eval(*f, {0.5}), (std::vector<double>{0.5, 0.5, 0.5, 0, 0}), 1e-12);

    GRef<GOFunction> stitched = Function(Stitch("0.5", "0 1 0 1"));
    ASSERT_TRUE(stitched->SetOutputCount(2));
    EXPECT_EQ(stitched->GetOutputCount(), 2);
    // At 1 the second subfunction gives 20, and the output added to it gives 0.
    EXPECT_VALUES_NEAR(Eval(*stitched, {1}), (std::vector<double>{20, 0}), 1e-12);
    // The identity and calculator functions keep their counts.
    EXPECT_FALSE(Function("/Identity")->SetOutputCount(2));
}

TEST_F(FunctionTypesTest, MalformedFunctionsFailBeforeAnyEvaluation) {
    const int32_t wrongType = GAExWrongObjectType().GetCode();
    struct Case {
        const char* name;
        std::string text;
        int32_t code;
    };
    // Faults in a function's own entries give the wrong type code. 1122001 stands for subfunctions
    // that cannot be used together or at all, such as Default or one with two outputs beside one
    // with a single output. A subfunction with an unknown name still gives the wrong type code.
    const std::vector<Case> cases = {
        {"type 2 without N", "<< /FunctionType 2 /Domain [0 1] >>", wrongType},
        {"type 2 with N a name", "<< /FunctionType 2 /Domain [0 1] /N /One >>", wrongType},
        {"type 2 without Domain", "<< /FunctionType 2 /N 1 >>", wrongType},
        {"type 2 with one Domain value", "<< /FunctionType 2 /Domain [0] /N 1 >>", wrongType},
        {"type 2 with four Domain values", "<< /FunctionType 2 /Domain [0 1 0 1] /N 1 >>", wrongType},
        {"type 2 with C0 shorter than C1", "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1 1] /N 1 >>",
         wrongType},
        {"type 2 with C0 longer than C1", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1] /N 1 >>",
         wrongType},
        {"type 2 with a short Range",
         "<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1 1] /N 1 /Range [0 1] >>", wrongType},
        {"type 2 with a Range of a name", "<< /FunctionType 2 /Domain [0 1] /N 1 /Range /R >>", wrongType},
        {"type 2 with a non-number in C1", "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [/x] /N 1 >>",
         wrongType},
        {"type 3 without subfunctions",
         "<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [] /Functions [] >>", wrongType},
        {"type 3 without Bounds",
         "<< /FunctionType 3 /Domain [0 1] /Encode [0 1] /Functions [" + kUp + "] >>", wrongType},
        {"type 3 without Functions", "<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] >>",
         wrongType},
        {"type 3 with too many Bounds", Stitch("0.3 0.6", "0 1 0 1"), wrongType},
        {"type 3 with too few Bounds", Stitch("", "0 1 0 1"), wrongType},
        {"type 3 with a short Encode", Stitch("0.5", "0 1 0"), wrongType},
        {"type 3 without Encode", "<< /FunctionType 3 /Domain [0 1] /Bounds [] /Functions [" + kUp + "] >>",
         wrongType},
        {"type 3 with a Domain of one value",
         "<< /FunctionType 3 /Domain [0] /Bounds [] /Encode [0 1] /Functions [" + kUp + "] >>", wrongType},
        {"type 3 with a short Range", Stitch("0.5", "0 1 0 1", "/Range []"), wrongType},
        {"type 3 with a Default subfunction",
         "<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [/Default] >>", 1122001},
        {"type 3 with another name",
         "<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [/F] >>", wrongType},
        {"type 3 with subfunctions of unequal outputs",
         "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions [" + kUp +
             " << /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1 1] /N 1 >>] >>",
         1122001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRef<GOFunction> f = Function(c.text);
        // The function exists in spite of its bad entries; the error comes with first use.
        ASSERT_TRUE(f);
        EXPECT_EQ(testsupport::CodeOf([&] { (void)Eval(*f, {0.5}); }), c.code);
        // A failed load is tried again, and fails again.
        EXPECT_EQ(testsupport::CodeOf([&] { (void)f->GetRange(); }), c.code);
    }
}

TEST_F(FunctionTypesTest, AStitchingFunctionThatContainsItselfFails) {
    // Indirect, so that the dictionary can be listed inside itself by reference.
    GADict self(doc, kGAIndirect);
    self.Put(GName("FunctionType"), GANumber(doc, kGADirect, 3));
    self.Put(GName("Domain"), Object("[0 1]"));
    self.Put(GName("Bounds"), Object("[0.5]"));
    self.Put(GName("Encode"), Object("[0 1 0 1]"));
    GAArray functions(doc, kGADirect);
    functions.Append(Object(kUp));
    functions.Append(self);
    self.Put(GName("Functions"), functions);
    GRef<GOFunction> f = GOObjectFactory::GetInstance()->GetFunction(self);
    // 0.7 falls in the second interval, whose subfunction is self. The second call shows that the
    // first failure leaves nothing behind that would let a later load recurse without end or
    // succeed.
    EXPECT_EQ(testsupport::CodeOf([&] { (void)Eval(*f, {0.7}); }), 1122001);
    EXPECT_EQ(testsupport::CodeOf([&] { (void)Eval(*f, {0.7}); }), 1122001);
    // Through a second function, too.
    GADict other(doc, kGAIndirect);
    other.Put(GName("FunctionType"), GANumber(doc, kGADirect, 3));
    other.Put(GName("Domain"), Object("[0 1]"));
    other.Put(GName("Bounds"), Object("[]"));
    other.Put(GName("Encode"), Object("[0 1]"));
    GAArray list(doc, kGADirect);
    list.Append(self);
    other.Put(GName("Functions"), list);
    // Closes the longer loop: other lists self, and the array made for self now names other at
    // index 0.
    functions.Put(0, other);
    GRef<GOFunction> g = GOObjectFactory::GetInstance()->GetFunction(other);
    EXPECT_EQ(testsupport::CodeOf([&] { (void)Eval(*g, {0.7}); }), 1122001);
}

// Wraps kUp in levels of stitching with one subfunction each. Empty Bounds and Encode 0 1 hand the
// input on unchanged, so 0.25 comes out as 0.25 at a permitted depth. The limit counts the
// stitching levels and not the type 2 function at the core: kMaxDepth of them work and one more
// fails.
TEST_F(FunctionTypesTest, StitchingNestsBoundedly) {
    auto nested = [&](int levels) {
        std::string text = kUp;
        for (int i = 0; i < levels; ++i)
            text = "<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [" + text + "] >>";
        return Function(text);
    };
    GRef<GOFunction> fine = nested(GOFunctionType3::kMaxDepth);
    EXPECT_VALUES_NEAR(Eval(*fine, {0.25}), std::vector<double>{0.25}, 1e-12);
    GRef<GOFunction> deep = nested(GOFunctionType3::kMaxDepth + 1);
    EXPECT_EQ(testsupport::CodeOf([&] { (void)Eval(*deep, {0.25}); }), 1122001);
}

}  // namespace
