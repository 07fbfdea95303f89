#include <gtest/gtest.h>

#include <vector>

#include "FunctionTestSupport.h"
#include "pdf/color/GShadingFunctionAdapter.h"

namespace {

using ShadingFunctionAdapterTest = FunctionTest;

TEST_F(ShadingFunctionAdapterTest, OutputsFollowOneAnotherAndCountTogether) {
    GRef<GOFunction> a = Function("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>");
    GRef<GOFunction> b = Function("<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 /Range [0 1] >>");
    GRef<GOFunction> c = Function("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [2] /N 2 >>");
    GRef<GOFunction> rgb = Function("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0.5 0.25] /N 1 >>");
    GRef<GOFunction> pair1 = Function("<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1 1] /N 1 >>");
    GRef<GOFunction> pair2 = Function("<< /FunctionType 2 /Domain [0 1] /C0 [1 1] /C1 [0 0] /N 1 >>");
    struct Case {
        const char* name;
        std::vector<GFunction*> functions;
        int32_t outputs;
        std::vector<double> range;
        std::vector<double> at;
    };
    const std::vector<Case> cases = {
        {"three one-output functions", {a.Get(), b.Get(), c.Get()}, 3, {0, 1, 0, 1, 0, 2}, {0.5, 0.5, 0.5}},
        {"one three-output function", {rgb.Get()}, 3, {0, 1, 0, 0.5, 0, 0.25}, {0.5, 0.25, 0.125}},
        // The real total, two values of Range per output.
        {"two two-output functions",
         {pair1.Get(), pair2.Get()},
         4,
         {0, 1, 0, 1, 0, 1, 0, 1},
         {0.5, 0.5, 0.5, 0.5}},
        {"none", {}, 0, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GShadingFunctionAdapter adapter(k.functions);
        EXPECT_EQ(adapter.GetOutputCount(), k.outputs);
        EXPECT_EQ(adapter.GetRangeSize(), 2 * k.outputs);
        EXPECT_EQ(adapter.GetRange(), k.range);
        EXPECT_EQ(adapter.GetInputCount(), k.functions.empty() ? 0 : 1);
        EXPECT_EQ(adapter.GetDomainSize(), k.functions.empty() ? 0 : 2);
        std::vector<double> out = {9};
        adapter.Evaluate({0.5}, out);
        EXPECT_VALUES_NEAR(out, k.at, 1e-12);
    }
    GShadingFunctionAdapter empty({});
    EXPECT_FALSE(empty.CanSetOutputCount(1));
}

TEST_F(ShadingFunctionAdapterTest, OnlyTheLastFunctionChangesItsOutputs) {
    GRef<GOFunction> a = Function("<< /FunctionType 2 /Domain [0 1] /N 1 >>");
    GRef<GOFunction> b = Function("<< /FunctionType 2 /Domain [0 1] /N 1 >>");
    GRef<GOFunction> c = Function("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0.5] /N 1 >>");
    GShadingFunctionAdapter adapter({a.Get(), b.Get(), c.Get()});
    EXPECT_FALSE(adapter.CanSetOutputCount(2));
    ASSERT_TRUE(adapter.SetOutputCount(4));
    EXPECT_EQ(a->GetOutputCount(), 1);
    EXPECT_EQ(b->GetOutputCount(), 1);
    EXPECT_EQ(c->GetOutputCount(), 2);
    std::vector<double> out;
    adapter.Evaluate({1}, out);
    EXPECT_VALUES_NEAR(out, (std::vector<double>{1, 1, 0.5, 0}), 1e-12);
    // A calculator function cannot change, so neither can the adapter.
    GRef<GOFunction> calc = Function("<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>stream\n{ }");
    GShadingFunctionAdapter fixed({a.Get(), calc.Get()});
    EXPECT_FALSE(fixed.CanSetOutputCount(3));
    EXPECT_FALSE(fixed.SetOutputCount(3));
}

}  // namespace
