/*
 * Checks sampled functions: reading packed tables, linear and cubic interpolation over one and two
 * inputs, refusal of bad tables, sampling of other functions, and writing a table to a PDF stream.
 * Expected values come from hand-worked numbers or from a separate cubic in this file, so the
 * library is not compared with itself. Sampled builds the function text with raw table bytes, and
 * the fixture's Function and Eval load and run it. The last test saves a document and reads the
 * stream back with outside command line tools, which have to be installed for it to run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FunctionTestSupport.h"
#include "base/core/GName.h"
#include "pdf/color/GOFunctionType0.h"
#include "pdf/color/GSampledFunction.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "support/ExceptionTestSupport.h"

namespace {

// A sampled function's text with its table as bytes.
std::string Sampled(const std::string& entries, const std::vector<int>& bytes) {
    // The table starts right after the newline. The bytes are appended one at a time as a zero
    // byte is valid data, and values from 128 to 255 keep their bit pattern in the cast to char.
    std::string text = "<< /FunctionType 0 " + entries + " >>stream\n";
    for (int b : bytes) text.push_back(static_cast<char>(b));
    return text;
}

// The cubic's value found without the library's solver: t by bisection on
// the Bezier abscissa, then the Bernstein form of the control values.
double ReferenceCubic(double u, const double v[6]) {
    // The coefficients add up to 1, so x runs from 0 at t = 0 to 1 at t = 1. Its slope is positive
    // all the way between, so each u has a single t and bisection finds it.
    auto x = [](double t) { return -0.3884 * t * t * t + 0.5826 * t * t + 0.8058 * t; };
    double lo = 0;
    double hi = 1;
    // Far more halvings than a double can resolve; the further ones change nothing that matters.
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        (x(mid) < u ? lo : hi) = mid;
    }
    const double t = (lo + hi) / 2;
    // v holds the samples at offsets 0, 1, -1, 2, -2, 3 from the cell's start. The end control
    // values are the samples at 0 and 1, so the curve passes through them. The inner two lean on
    // differences across the neighbours: p1 on those around offset 0, and p2 on the mirror image
    // of the same differences around offset 1.
    const double p0 = v[0];
    const double p1 = v[0] + 0.2677 * (v[1] - v[2]) - 0.0667 * (v[3] - v[4]);
    const double p2 = v[1] - 0.2677 * (v[3] - v[0]) + 0.0667 * (v[5] - v[2]);
    const double p3 = v[1];
    const double s = 1 - t;
    return p0 * s * s * s + 3 * p1 * t * s * s + 3 * p2 * t * t * s + p3 * t * t * t;
}

using SampledFunctionTest = FunctionTest;

TEST_F(SampledFunctionTest, TablesEvaluate) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> in;
        std::vector<double> out;
    };
    const std::string one = "/Domain [0 1] /Range [0 1] ";
    // An input is mapped to a table position, samples are read there and blended, and the result
    // is mapped through Decode. For the packed 4 bit table, 0x0F 0xF0 holds 0, 15, 15, 0, and 1/3
    // maps to position 1, so 15/15 = 1. The sample cut after 0xFF counts as 0xFF00 = 65280. With
    // two outputs of 1 bit, 0x60 starts 01 10, so the second sample is the pair 1, 0. At (0.5,
    // 0.5) the four values 0, 1, 2, 3 average to 1.5.
    const std::vector<Case> cases = {
        {"8 bits, halfway", Sampled(one + "/Size [2] /BitsPerSample 8", {0, 255}), {0.5}, {0.5}},
        {"8 bits, the end", Sampled(one + "/Size [2] /BitsPerSample 8", {0, 255}), {1}, {1}},
        {"16 bits over 0..65535",
         Sampled(one + "/Size [2] /BitsPerSample 16", {0, 0, 0x80, 0}),
         {1},
         {32768.0 / 65535}},
        {"32 bits over 0..4294967295",
         Sampled(one + "/Size [2] /BitsPerSample 32", {0x40, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
         {0},
         {1073741824.0 / 4294967295.0}},
        {"4 bits packed", Sampled(one + "/Size [4] /BitsPerSample 4", {0x0F, 0xF0}), {1.0 / 3}, {1}},
        {"order 1, last sample exactly",
         Sampled(one + "/Size [3] /BitsPerSample 8", {0, 51, 102}),
         {1},
         {0.4}},
        {"short data reads as zeros", Sampled(one + "/Size [4] /BitsPerSample 8", {255, 255}), {1}, {0}},
        {"a cut sample keeps its bits",
         Sampled(one + "/Size [2] /BitsPerSample 16", {0, 0, 0xFF}),
         {1},
         {65280.0 / 65535}},
        {"Size [1]", Sampled(one + "/Size [1] /BitsPerSample 8", {51}), {0.9}, {0.2}},
        {"Encode past the table is clipped",
         Sampled(one + "/Size [2] /BitsPerSample 8 /Encode [0 5]", {0, 255}),
         {0.5},
         {1}},
        {"Decode maps the samples",
         Sampled(one + "/Size [2] /BitsPerSample 8 /Decode [1 0]", {0, 255}),
         {0.25},
         {0.75}},
        {"order 3 with three samples is linear",
         Sampled(one + "/Size [3] /BitsPerSample 8 /Order 3", {0, 255, 0}),
         {0.25},
         {0.5}},
        {"order 3 at a sample is the sample",
         Sampled(one + "/Size [4] /BitsPerSample 8 /Order 3", {0, 255, 51, 102}),
         {2.0 / 3},
         {0.2}},
        {"order 3 at 16 bits at a sample",
         Sampled(one + "/Size [4] /BitsPerSample 16 /Order 3", {0, 0, 0xFF, 0xFF, 0x33, 0x33, 0x66, 0x66}),
         {1.0 / 3},
         {1}},
        {"order 3 at 32 bits at a sample",
         Sampled(one + "/Size [4] /BitsPerSample 32 /Order 3",
                 {0, 0, 0, 0, 0x55, 0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF}),
         {1.0 / 3},
         {1.0 / 3}},
        {"order 5 counts as 1",
         Sampled(one + "/Size [4] /BitsPerSample 8 /Order 5", {0, 255, 0, 255}),
         {0.5},
         {0.5}},
        {"two inputs, the first fastest (1, 0)",
         Sampled("/Domain [0 1 0 1] /Range [0 3] /Decode [0 3] /Size [2 2] /BitsPerSample 8",
                 {0, 85, 170, 255}),
         {1, 0},
         {1}},
        {"two inputs (0, 1)",
         Sampled("/Domain [0 1 0 1] /Range [0 3] /Decode [0 3] /Size [2 2] /BitsPerSample 8",
                 {0, 85, 170, 255}),
         {0, 1},
         {2}},
        {"two inputs (0.5, 0.5)",
         Sampled("/Domain [0 1 0 1] /Range [0 3] /Decode [0 3] /Size [2 2] /BitsPerSample 8",
                 {0, 85, 170, 255}),
         {0.5, 0.5},
         {1.5}},
        {"two outputs, 1 bit",
         Sampled("/Domain [0 1] /Range [0 1 0 1] /Size [2] /BitsPerSample 1", {0x60}),
         {1},
         {1, 0}},
        {"a NaN input reads the first sample",
         Sampled(one + "/Size [2] /BitsPerSample 8", {51, 255}),
         {NAN},
         {0.2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRef<GOFunction> f = Function(c.text);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->GetFunctionType(), kGOFunctionSampled);
        EXPECT_VALUES_NEAR(Eval(*f, c.in), c.out, 1e-9);
    }
}

TEST_F(SampledFunctionTest, CubicSegmentsUseTheirConstants) {
    // Uneven values with no symmetry, so that two neighbours swapped in the solver would change
    // the result.
    const double v[6] = {0.2, 0.9, 0.1, 0.4, 0.7, 0.3};
    for (double u : {0.1, 0.25, 0.5, 0.8, 0.99}) {
        SCOPED_TRACE(u);
        // The whole part 3 must not matter: the fraction alone places the point between v[0] and
        // v[1].
        EXPECT_NEAR(GSampledFunction::InterpolateCubic(3 + u, v), ReferenceCubic(u, v), 1e-9);
    }
    // Through a table: samples f-2 .. f+3 around f = 2.
    GRef<GOFunction> f = Function(Sampled("/Domain [0 6] /Range [0 1] /Size [7] /BitsPerSample 8 /Order 3",
                                          {0, 178, 51, 255, 102, 77, 0}));
    // Domain 0 to 6 over seven samples makes the input the table position. The order is that of v:
    // samples 2, 3, 1, 4, 0, 5.
    const double around[6] = {51.0 / 255, 1, 178.0 / 255, 102.0 / 255, 0, 77.0 / 255};
    EXPECT_NEAR(Eval(*f, {2.3})[0], ReferenceCubic(0.3, around), 1e-9);
}

TEST_F(SampledFunctionTest, TwoInputsInterpolateAlongEachInputInTurn) {
    // A 5 x 5 table, the first input fastest; the expected values run the
    // one-input interpolation along the first input, then along the second.
    constexpr int kSize = 5;
    // The x * y term keeps the table from being a sum of one part for x and one for y, so mixing
    // up the two inputs would show.
    std::vector<int> bytes;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) bytes.push_back((x * 37 + y * 91 + x * y * 13) % 256);
    auto at = [&](int x, int y) { return bytes[static_cast<size_t>(y * kSize + x)] / 255.0; };
    // Reflects a position off the table's ends without repeating the end sample: -1 becomes 1, and
    // with five samples 5 becomes 3 and 7 becomes 1.
    auto mirror = [](int i) {
        if (i < 0) i = -i;
        if (i > kSize - 1) i = 2 * kSize - i - 2;
        return std::min(std::max(i, 0), kSize - 1);
    };
    // The neighbour order that ReferenceCubic expects in v.
    const int offsets[6] = {0, 1, -1, 2, -2, 3};
    const std::string entries = "/Domain [0 4 0 4] /Range [0 1] /Size [5 5] /BitsPerSample 8 /Order ";
    GRef<GOFunction> linear = Function(Sampled(entries + "1", bytes));
    GRef<GOFunction> cubic = Function(Sampled(entries + "3", bytes));
    const double points[][2] = {{1.3, 2.6}, {0.2, 3.9}, {3.7, 0.4}, {2, 1.5}, {4, 4}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1]);
        // The cell stops one short of the last sample, so that at 4 it is cell 3 with fraction 1
        // and fx + 1 stays inside the table.
        const int fx = std::min(static_cast<int>(p[0]), kSize - 2);
        const int fy = std::min(static_cast<int>(p[1]), kSize - 2);
        const double ux = p[0] - fx;
        const double uy = p[1] - fy;
        auto line = [&](int y) { return at(fx, y) + (at(fx + 1, y) - at(fx, y)) * ux; };
        EXPECT_NEAR(Eval(*linear, {p[0], p[1]})[0], line(fy) + (line(fy + 1) - line(fy)) * uy, 1e-9);

        // No such limit here: at 4 the cell is 4 with fraction 0, and mirror supplies the
        // neighbours beyond the end.
        const int cx = static_cast<int>(std::floor(p[0]));
        const int cy = static_cast<int>(std::floor(p[1]));
        double column[6];
        // Six rows are each reduced along the first input, and the six results are then the
        // neighbours for one cubic along the second.
        for (int s = 0; s < 6; ++s) {
            double row[6];
            for (int r = 0; r < 6; ++r) row[r] = at(mirror(cx + offsets[r]), mirror(cy + offsets[s]));
            column[s] = ReferenceCubic(p[0] - cx, row);
        }
        EXPECT_NEAR(Eval(*cubic, {p[0], p[1]})[0], ReferenceCubic(p[1] - cy, column), 1e-9);
    }
    // Samples past a short table read as 0 here too.
    GRef<GOFunction> shortTable =
        Function(Sampled("/Domain [0 1 0 1] /Range [0 1] /Size [2 2] /BitsPerSample 8", {255, 51}));
    // The samples are 1, 0.2 and two missing ones, so the mean is 0.3.
    EXPECT_NEAR(Eval(*shortTable, {0.5, 0.5})[0], (1.0 + 0.2) / 4, 1e-9);
}

TEST_F(SampledFunctionTest, OrderThreeOverTwoInputsHoldsAtEveryPointInAnyOrder) {
    // A 16 x 16 table of three outputs, read over a fine grid of points
    // (rows along either input, so that one input stays put while the other
    // moves), then again in a scattered order: each value is the cubic along
    // the first input, then along the second, and a point gives the same
    // bits whatever was evaluated before it.
    constexpr int kSize = 16;
    constexpr int kOutputs = 3;
    std::vector<int> bytes;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (int j = 0; j < kOutputs; ++j) bytes.push_back((x * 37 + y * 91 + x * y * 13 + j * 71) % 256);
    // Outputs lie closest together in the table, then the first input, then the second.
    auto at = [&](int x, int y, int j) {
        return bytes[static_cast<size_t>((y * kSize + x) * kOutputs + j)] / 255.0;
    };
    auto mirror = [](int i) {
        if (i < 0) i = -i;
        if (i > kSize - 1) i = 2 * kSize - i - 2;
        return std::min(std::max(i, 0), kSize - 1);
    };
    const int offsets[6] = {0, 1, -1, 2, -2, 3};
    GRef<GOFunction> cubic = Function(
        Sampled("/Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [16 16] /BitsPerSample 8 /Order 3", bytes));
    // 73 steps across 15 cells: 73 is prime, so apart from the two ends no step falls on a sample.
    constexpr int kSteps = 74;
    std::vector<std::vector<double>> first;
    for (int pass = 0; pass < 2; ++pass) {
        for (int a = 0; a < kSteps; ++a) {
            for (int b = 0; b < kSteps; ++b) {
                // The first pass holds x while y moves, and the second holds y while x moves. Both
                // use the index i * kSteps + k, so a value is compared with the one for the same
                // point.
                const int i = pass == 0 ? a : b;
                const int k = pass == 0 ? b : a;
                const double x = i / (kSteps - 1.0);
                const double y = k / (kSteps - 1.0);
                const std::vector<double> got = Eval(*cubic, {x, y});
                ASSERT_EQ(got.size(), static_cast<size_t>(kOutputs));
                if (pass == 0)
                    first.push_back(got);
                else
                    ASSERT_EQ(got, first[static_cast<size_t>(i * kSteps + k)]) << x << ", " << y;
            }
        }
    }
    for (int step = 0; step < kSteps * kSteps; ++step) {
        // 1777 shares no factor with 74 * 74 = 5476, so the steps visit each index once, in jumps
        // that change both inputs.
        const int index = (step * 1777) % (kSteps * kSteps);
        const double x = (index / kSteps) / (kSteps - 1.0);
        const double y = (index % kSteps) / (kSteps - 1.0);
        ASSERT_EQ(Eval(*cubic, {x, y}), first[static_cast<size_t>(index)]) << x << ", " << y;
    }
    // Points off the grid, each fraction met once or twice.
    for (int step = 0; step < 3000; ++step) {
        // The fractional parts of multiples of two irrational numbers scatter over the square
        // without settling into rows.
        const double x = std::fmod(step * 0.6180339887498949, 1.0);
        const double y = std::fmod(step * 0.4142135623730951, 1.0);
        const std::vector<double> got = Eval(*cubic, {x, y});
        const double ex = x * (kSize - 1);
        const double ey = y * (kSize - 1);
        // x stays below 1, so the cell is at most 14 and its furthest neighbour is 17, which
        // mirror turns into 13.
        const int cx = static_cast<int>(std::floor(ex));
        const int cy = static_cast<int>(std::floor(ey));
        for (int j = 0; j < kOutputs; ++j) {
            double column[6];
            for (int s = 0; s < 6; ++s) {
                double row[6];
                for (int r = 0; r < 6; ++r) row[r] = at(mirror(cx + offsets[r]), mirror(cy + offsets[s]), j);
                column[s] = ReferenceCubic(ex - cx, row);
            }
            // A cubic can overshoot the samples it runs between, and the function clips its
            // outputs to Range 0 to 1, so the reference has to be clipped as well.
            const double expected = std::min(std::max(ReferenceCubic(ey - cy, column), 0.0), 1.0);
            ASSERT_NEAR(got[static_cast<size_t>(j)], expected, 1e-9) << x << ", " << y << " output " << j;
        }
    }
}

TEST_F(SampledFunctionTest, MalformedTablesFail) {
    const int32_t wrongType = GAExWrongObjectType().GetCode();
    const std::string one = "/Domain [0 1] /Range [0 1] ";
    std::string domain33;
    for (int i = 0; i < 33; ++i) domain33 += "0 1 ";
    // The two limit cases sit just past 2^26 = 67108864 values: 8192 * 8193 is 8192 over, and
    // 33554433 samples of two outputs are 2 over. The product counts outputs as well as grid
    // points.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"Size 0", one + "/Size [0] /BitsPerSample 8"},
        {"Size -1", one + "/Size [-1] /BitsPerSample 8"},
        {"no Size", one + "/BitsPerSample 8"},
        {"fewer sizes than inputs", "/Domain [0 1 0 1] /Range [0 1] /Size [2] /BitsPerSample 8"},
        {"a size beyond 32 bits", one + "/Size [1000000000000] /BitsPerSample 8"},
        {"more than 2^26 samples", "/Domain [0 1 0 1] /Range [0 1] /Size [8192 8193] /BitsPerSample 8"},
        {"2^26 samples in outputs", "/Domain [0 1] /Range [0 1 0 1] /Size [33554433] /BitsPerSample 8"},
        {"BitsPerSample 3", one + "/Size [2] /BitsPerSample 3"},
        {"BitsPerSample 0", one + "/Size [2] /BitsPerSample 0"},
        {"BitsPerSample 64", one + "/Size [2] /BitsPerSample 64"},
        {"no BitsPerSample", one + "/Size [2]"},
        {"a short Decode", "/Domain [0 1] /Range [0 1 0 1] /Size [2] /BitsPerSample 8 /Decode [0 1]"},
        {"a short Encode", "/Domain [0 1 0 1] /Range [0 1] /Size [2 2] /BitsPerSample 8 /Encode [0 1]"},
        {"Decode a name", one + "/Size [2] /BitsPerSample 8 /Decode /D"},
        {"no Range", "/Domain [0 1] /Size [2] /BitsPerSample 8"},
        {"no Domain", "/Range [0 1] /Size [2] /BitsPerSample 8"},
        {"33 inputs", "/Domain [" + domain33 + "] /Range [0 1] /Size [2] /BitsPerSample 8"},
    };
    for (const auto& [name, entries] : cases) {
        SCOPED_TRACE(name);
        // The data is the same two bytes throughout. Short data is no error, so a failure has to
        // come from the entries.
        GRef<GOFunction> f = Function(Sampled(entries, {0, 255}));
        ASSERT_TRUE(f);
        EXPECT_EQ(testsupport::CodeOf([&] { (void)Eval(*f, {0.5}); }), wrongType);
    }
    // A table kept to the bytes there are: a huge grid over two bytes.
    GRef<GOFunctionType0> big(static_cast<GOFunctionType0*>(
        Function(Sampled("/Domain [0 1 0 1] /Range [0 1] /Size [8192 8192] /BitsPerSample 8", {7, 9}))
            .Get()));
    // 8192 * 8192 is exactly 2^26 and still allowed. The table holds the two samples present and
    // not 67108864, and positions past them read as 0.
    EXPECT_EQ(big->GetSamples().size(), 2u);
    EXPECT_NEAR(Eval(*big, {1, 1})[0], 0, 1e-12);
}

TEST_F(SampledFunctionTest, EvaluateSampleReadsOneGridPoint) {
    // The cast relies on the text being type 0. The temporary that Function returns lives until
    // the end of this declaration, so the raw pointer is valid while f takes it over.
    GRef<GOFunctionType0> f(static_cast<GOFunctionType0*>(
        Function(Sampled("/Domain [0 1 0 1] /Range [0 3] /Decode [0 3] /Size [2 2] /BitsPerSample 8",
                         {0, 85, 170, 255}))
            .Get()));
    std::vector<double> out;
    // Returns a sample without blending: (1.9, 1.2) gives the one at (1, 1), and 255 decodes to 3.
    // At (0, 1) it is the third sample, and 170 / 255 * 3 = 2.
    f->EvaluateSample({1.9, 1.2}, out);
    EXPECT_VALUES_NEAR(out, std::vector<double>{3}, 1e-12);
    f->EvaluateSample({0, 1}, out);
    EXPECT_VALUES_NEAR(out, std::vector<double>{2}, 1e-12);
    EXPECT_EQ(f->GetSize(), (std::vector<int32_t>{2, 2}));
    // No Encode is written, so each input gets 0 to Size - 1.
    EXPECT_EQ(f->GetEncode(), (std::vector<double>{0, 1, 0, 1}));
    EXPECT_EQ(f->GetDecode(), (std::vector<double>{0, 3}));
}

TEST_F(SampledFunctionTest, SamplingAnotherFunction) {
    GRef<GOFunction> square = Function("<< /FunctionType 2 /Domain [0 1] /N 2 >>");
    // Five samples over 0 to 1 are the squares of 0, 0.25, 0.5, 0.75 and 1.
    GSampledFunction sampled(*square, 5);
    EXPECT_EQ(sampled.GetSize(), std::vector<int32_t>{5});
    EXPECT_VALUES_NEAR(sampled.GetSamples(), (std::vector<double>{0, 0.0625, 0.25, 0.5625, 1}), 1e-12);
    std::vector<double> out;
    sampled.Evaluate({0.5}, out);
    EXPECT_VALUES_NEAR(out, std::vector<double>{0.25}, 1e-12);
    sampled.Evaluate({0.375}, out);
    // Between samples the table is linear: 0.375 gives 0.15625, although its true square is
    // 0.140625.
    EXPECT_VALUES_NEAR(out, std::vector<double>{(0.0625 + 0.25) / 2}, 1e-12);
    // One after another: the square's output into a halving.
    GRef<GOFunction> half = Function("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0.5] /N 1 >>");
    // Functions run in list order. The middle sample is 0.5 squared, then halved, which is 0.125.
    GSampledFunction chained({square.Get(), half.Get()}, {3});
    EXPECT_VALUES_NEAR(chained.GetSamples(), (std::vector<double>{0, 0.125, 0.5}), 1e-12);
}

TEST_F(SampledFunctionTest, QuantisingRoundsAwayFromZeroAndClamps) {
    // 0.5 * 255 = 127.5 goes up to 128. Values outside the range end at 0 or 255.
    EXPECT_EQ(GOFunctionType0::Quantise(0.5, 0, 1), 128u);
    EXPECT_EQ(GOFunctionType0::Quantise(1.5, 0, 1), 255u);
    EXPECT_EQ(GOFunctionType0::Quantise(-0.2, 0, 1), 0u);
    // A range without width would mean dividing by zero; the result is defined as 0.
    EXPECT_EQ(GOFunctionType0::Quantise(0.7, 0.7, 0.7), 0u);
    EXPECT_EQ(GOFunctionType0::Quantise(2, 0, 4), 128u);
    // Converting a NaN to an integer is undefined in C++, so it needs an answer of its own, here
    // 0.
    EXPECT_EQ(GOFunctionType0::Quantise(NAN, 0, 1), 0u);
}

class SampledWriterTest : public PdfDocTest {
protected:
    SampledWriterTest() : PdfDocTest("vandrel-sampledwriter") {}
};

TEST_F(SampledWriterTest, TheWrittenStreamPassesQpdfAndHoldsTheQuantisedTable) {
    auto document = std::make_unique<GODocument>();
    GADoc doc = document->GetGADoc();
    document->InsertNewPage(0, GRect{0, 0, 10, 10});
    // A table filled by hand and not sampled from a function, so that the written bytes can be
    // known in advance.
    GSampledFunction table;
    table.SetDomain({0, 1});
    table.SetRange({0, 1});
    // Not the default 0..Size-1: the writer keeps the evaluator's own.
    table.SetEncode({0, 2});
    // Over 0 to 1 these quantise to 80, 00, ff and 00 in hex: the first is rounded, and the last
    // two are clamped.
    table.SetSamples({0.5, 0, 1.5, -0.25}, {4}, {0, 1});
    {
        auto written = GMakeRef<GOFunctionType0>(doc, table);
        const GAStream stream(written->GetObject());
        const GADict dict = stream.GetDict();
        EXPECT_EQ(dict.GetNumber(GName("BitsPerSample")).GetInt(), 8);
        EXPECT_EQ(dict.GetNumber(GName("FunctionType")).GetInt(), 0);
        EXPECT_EQ(dict.GetArray(GName("Encode")).GetNumber(1).GetValue(), 2);
        GRef<GOPage> page = document->GetPage(0);
        GADict pageDict = page->GetDict();
        // Hangs the stream on the page, so that it is reachable in the saved file and can be found
        // there by its key.
        pageDict.Put(GName("VandrelTestFunction"), stream);
        const std::string path = folder.Native("sampled.pdf");
        doc.Save(GADocSaveParams(0, filetest::P(path), 0, 0));
        if (!tooltest::RequireTool("qpdf")) TOOLTEST_ORACLE_UNAVAILABLE("qpdf missing");
        // The tool's own output is thrown away, and the shell prints its exit status, which is
        // what RunCommand hands back.
        EXPECT_EQ(tooltest::RunCommand("qpdf --check '" + path + "' >/dev/null 2>&1; echo $?"), "0");
        // The saved file's number of the stream, as the page names it (mutool counts
        // array elements from 1).
        if (!tooltest::RequireTool("mutool")) TOOLTEST_ORACLE_UNAVAILABLE("mutool missing");
        const std::string shown =
            tooltest::RunCommand("mutool show '" + path + "' trailer/Root/Pages/Kids/1");
        const size_t key = shown.find("/VandrelTestFunction ");
        ASSERT_NE(key, std::string::npos) << shown;
        // 21 is the length of the key with its slash and trailing space, so the number read is the
        // object number of the reference. atoi stops at the space after it and gives 0 if there is
        // no number, which the next line catches.
        const int number = std::atoi(shown.c_str() + key + 21);
        ASSERT_GT(number, 0);
        const std::string bytes =
            tooltest::RunCommand("qpdf --show-object=" + std::to_string(number) +
                                 " --filtered-stream-data '" + path + "' | od -An -tx1");
        // The stream data has been decompressed here, and od prints it as hex bytes separated by
        // spaces.
        EXPECT_NE(bytes.find("80 00 ff 00"), std::string::npos) << bytes;
        // Without the option for stream data the dictionary is shown, which tells that the stream
        // was saved compressed and with the table's own Encode.
        const std::string raw =
            tooltest::RunCommand("qpdf --show-object=" + std::to_string(number) + " '" + path + "'");
        EXPECT_NE(raw.find("/FlateDecode"), std::string::npos) << raw;
        EXPECT_NE(raw.find("/Encode [ 0 2 ]"), std::string::npos) << raw;
    }
    // The handle to the file's document is dropped before the object it came from is destroyed.
    doc.Reset();
    document.reset();
}

}  // namespace
