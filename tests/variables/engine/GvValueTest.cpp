#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GvTestSupport.h"
#include "base/core/GArray.h"
#include "support/ExceptionTestSupport.h"
#include "support/ToolTestSupport.h"
#include "variables/engine/GvValue.h"

using gvtest::Bool;
using gvtest::Dbl;
using gvtest::Int;
using gvtest::Text;
using gvtest::Utf8;

namespace {

GvValue Int64(int64_t v) {
    GvValue value;
    value.SetInt64(v);
    return value;
}

GvValue WithDimension(GvValue v, int32_t dimension) {
    v.SetDimension(dimension);
    return v;
}

class GvValueTest : public gvtest::EngineTest {};

TEST_F(GvValueTest, TypeCodesOfEveryKind) {
    EXPECT_EQ(GvValue().GetType(), 5);
    EXPECT_EQ(Bool(true).GetType(), 3);
    EXPECT_EQ(Int(1).GetType(), 1);
    EXPECT_EQ(Int64(1).GetType(), 4);
    EXPECT_EQ(Dbl(1).GetType(), 0);
    EXPECT_EQ(Text("a").GetType(), 2);
    GvValue v = Text("a");
    v.Clear();
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(v.GetDimension(), 0);
}

TEST_F(GvValueTest, SetNumberStoresTheNarrowestForm) {
    struct Case {
        double in;
        int32_t type;
    } cases[] = {{3.0, 1}, {-2147483648.0, 1}, {2147483648.0, 4}, {5e9, 4},
                 {2.5, 0}, {NAN, 0},           {1e300, 0},        {-0.0, 1}};
    for (const Case& c : cases) {
        GvVariant v;
        v.SetNumber(c.in);
        EXPECT_EQ(v.GetType(), c.type) << c.in;
    }
}

TEST_F(GvValueTest, SettersKeepTheDimension) {
    GvValue v = Dbl(2, 1);
    v.SetString("x");
    EXPECT_EQ(v.GetDimension(), 1);
}

TEST_F(GvValueTest, ToBoolTable) {
    struct Case {
        GvValue v;
        bool expected;
    } cases[] = {
        {GvValue(), false}, {Text("FALSE"), false}, {Text("False"), false}, {Text("0"), false},
        {Text(""), false},  {Text(" false"), true}, {Text("0.0"), true},    {Text("no"), true},
        {Dbl(0.4), false},  {Dbl(0.5), true},       {Dbl(-0.5), false},     {Dbl(-0.6), true},
        {Int(0), false},    {Int(-3), true},        {Int64(0), false},      {Bool(true), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.v.ToBool(), c.expected) << Utf8(c.v.ToString());
}

TEST_F(GvValueTest, ToIntTable) {
    struct Case {
        GvValue v;
        int32_t expected;
        bool ok;
    } cases[] = {
        {Text(" 5 "), 5, true},  {Text("05"), 0, false}, {Text("+5"), 0, false},
        {Text("5.0"), 0, false}, {Text(""), 0, false},   {Text("-12"), -12, true},
        {Dbl(2.5), 3, true},     {Dbl(-2.5), -2, true},  {Dbl(-2.6), -3, true},
        {GvValue(), 0, false},   {Bool(true), 1, true},  {Int64(0x100000005LL), 5, true},
        {Dbl(NAN), 0, true},     {Dbl(1e300), -1, true},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(c.v.ToInt(&ok), c.expected) << Utf8(c.v.ToString());
        EXPECT_EQ(ok, c.ok) << Utf8(c.v.ToString());
    }
    bool ok = false;
    EXPECT_EQ(Text("9000000000").ToInt64(&ok), 9000000000LL);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Text("9000000000").ToInt(&ok), 0);
    EXPECT_FALSE(ok);
}

TEST_F(GvValueTest, ToNumberTable) {
    struct Case {
        const char* text;
        double expected;
        bool ok;
    } cases[] = {
        {" 2.5e3 ", 2500, true}, {".5", 0.5, true},  {"5.", 5, true},  {"1e5", 1e5, true}, {"-7", -7, true},
        {"1,5", 0, false},       {"0x10", 0, false}, {"e5", 0, false}, {"", 0, false},     {"5 mm", 0, false},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_DOUBLE_EQ(Text(c.text).ToNumber(&ok), c.expected) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    // A NUL byte inside a text is not number syntax.
    GvVariant withNul;
    withNul.SetString(
        GString(GBuffer("5\0"
                        "7",
                        3)));
    bool ok = true;
    EXPECT_EQ(withNul.ToNumber(&ok), 0);
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_EQ(GvValue().ToNumber(&ok), 0);
    EXPECT_FALSE(ok);
}

TEST_F(GvValueTest, ToStringOfDoubles) {
    struct Case {
        double in;
        const char* text;
    } cases[] = {{2.5, "2.5"},  {3.0, "3"},         {1e20, "100000000000000000000"}, {1e-7, "0"},
                 {-1e-7, "-0"}, {-0.0000001, "-0"}, {0.1234567, "0.123457"},         {-12.5, "-12.5"}};
    for (const Case& c : cases) EXPECT_EQ(Utf8(Dbl(c.in).ToString()), c.text) << c.in;
    EXPECT_EQ(Utf8(Bool(true).ToString()), "true");
    EXPECT_EQ(Utf8(Bool(false).ToString()), "false");
    EXPECT_EQ(Utf8(Int64(-9000000000LL).ToString()), "-9000000000");
    EXPECT_EQ(Utf8(Text(" x ").ToString()), " x ");
}

// Python's "%f" is the C library's; the trimmed text must agree with it.
TEST_F(GvValueTest, DoubleTextAgreesWithPythonPercentF) {
    if (!tooltest::RequireTool("python3")) GTEST_SKIP() << "python3 missing";
    const double values[] = {0.5, 123456.789, -0.000001, 1e15, 2.0000005, 1.5e-6, 98765.4321e3, -3.25};
    std::string script =
        "python3 -c \"import sys\nfor v in sys.argv[1:]:\n s='%f' % float(v)\n s=s.rstrip('0').rstrip('.') "
        "if '.' in s else s\n print(s)\"";
    std::string expected;
    std::string ours;
    for (double v : values) {
        char arg[64];
        std::snprintf(arg, sizeof arg, " %.17g", v);
        script += arg;
        ours += Utf8(Dbl(v).ToString()) + "\n";
    }
    ASSERT_TRUE(tooltest::RunTool(script, expected));
    EXPECT_EQ(ours, expected);
}

TEST_F(GvValueTest, EqualityIsAskedFromTheLeft) {
    EXPECT_TRUE(Dbl(1.0).Equals(Text("1.0")));
    EXPECT_FALSE(Text("1.0").Equals(Dbl(1.0)));
    EXPECT_FALSE(Int(1).Equals(Text("1.0")));
    EXPECT_TRUE(Int(1).Equals(Text("1")));
    EXPECT_TRUE(Text("1").Equals(Int(1)));
    EXPECT_TRUE(GvValue().Equals(GvValue()));
    EXPECT_FALSE(GvValue().Equals(Text("")));
    EXPECT_TRUE(Text("").Equals(GvValue()));
    EXPECT_TRUE(Dbl(1.0).Equals(Dbl(1.00001)));
    EXPECT_FALSE(Dbl(1.0).Equals(Dbl(1.0001)));
    EXPECT_TRUE(Bool(true).Equals(Text("yes")));
    EXPECT_TRUE(Int64(5).Equals(Text(" 5")));
    EXPECT_TRUE(Int(2).NotEquals(Int(3)));
    GvPredefinedValue a(Int(1), GString("one"));
    GvPredefinedValue b(Text("1"), GString("one"));
    EXPECT_TRUE(a.Equals(b));
    b.SetLabel(GString("One"));
    EXPECT_FALSE(a.Equals(b));
}

TEST_F(GvValueTest, ResultTypes) {
    EXPECT_EQ(Utf8(GvVariableTypes::ResultToString(0)), "Number");
    EXPECT_EQ(Utf8(GvVariableTypes::ResultToString(1)), "Length");
    EXPECT_EQ(Utf8(GvVariableTypes::ResultToString(2)), "String");
    EXPECT_EQ(Utf8(GvVariableTypes::ResultToString(3)), "Boolean");
    EXPECT_EQ(Utf8(GvVariableTypes::ResultToString(4)), "Variant");
    EXPECT_TRUE(GvVariableTypes::ResultToString(7).IsEmpty());
    EXPECT_TRUE(GvVariableTypes::ResultToString(-1).IsEmpty());
    EXPECT_EQ(GvVariableTypes::ResultFromString(GBuffer("Boolean")), 3);
    EXPECT_EQ(GvVariableTypes::ResultFromString(GBuffer("number")), -1);
    const GArray<GvVariableTypes::Result>& types = GvVariableTypes::GetResultTypes();
    ASSERT_EQ(types.GetCount(), 4);
    EXPECT_EQ(types[3], GvVariableTypes::kBoolean);
}

TEST_F(GvValueTest, ConvertToNumber) {
    GvValue n = GvVariableTypes::ConvertToNumber(Dbl(2.5, 1));
    EXPECT_EQ(n.GetDimension(), 1);
    n = GvVariableTypes::ConvertToNumber(WithDimension(Text("12abc"), 1));
    EXPECT_EQ(n.GetType(), 1);
    EXPECT_EQ(n.ToInt(), 12);
    EXPECT_EQ(n.GetDimension(), 0);
    EXPECT_EQ(GvVariableTypes::ConvertToNumber(Bool(true)).ToInt(), 1);
    EXPECT_EQ(GvVariableTypes::ConvertToNumber(GvValue()).GetType(), 1);
}

TEST_F(GvValueTest, UnitTableOfTheBaseLibrary) {
    struct Case {
        const char* unit;
        double points;
    } cases[] = {{"pt", 1},
                 {"p", 12},
                 {"in", 72},
                 {"cm", 28.346456692913385},
                 {"mm", 2.834645669291339},
                 {"m", 2834.645669291339},
                 {"ft", 864}};
    for (const Case& c : cases) {
        GvValue v = GvVariableTypes::ConvertToLength(Int(1), GString(c.unit));
        EXPECT_DOUBLE_EQ(v.ToNumber(), c.points) << c.unit;
        EXPECT_EQ(v.GetDimension(), 1);
        EXPECT_EQ(v.GetType(), 0);
    }
}

TEST_F(GvValueTest, ConvertToLengthTable) {
    struct Case {
        GvValue v;
        const char* unit;
        double expected;
    } cases[] = {
        {Text("10 mm"), "", 28.34645669291339},
        {Text("2in"), "", 144},
        {Text("12"), "cm", 340.1574803149606},
        {Int(3), "", 3},
        {Text("10 MM"), "", 28.34645669291339},
        {Text("1,5 cm"), "", 1},
        {Text("abc"), "", 0},
        {Text("  3 p  "), "in", 36},
        {Text("2 in"), "mm", 144},
        {Dbl(2, 1), "", 2},
    };
    for (const Case& c : cases) {
        GvValue v = GvVariableTypes::ConvertToLength(c.v, GString(c.unit));
        EXPECT_NEAR(v.ToNumber(), c.expected, 1e-9) << Utf8(c.v.ToString()) << " " << c.unit;
        EXPECT_EQ(v.GetDimension(), 1);
        EXPECT_EQ(v.GetType(), 0);
    }
    EXPECT_DOUBLE_EQ(GvVariableTypes::ConvertToLength(Text("10 mm"), GString()).ToNumber(),
                     28.34645669291339);
}

TEST_F(GvValueTest, ConvertToLengthErrors) {
    auto code = [](const GvValue& v, const char* unit) {
        return testsupport::CodeOf([&] { GvVariableTypes::ConvertToLength(v, GString(unit)); });
    };
    EXPECT_EQ(code(Text("10"), "MM"), 4380115);
    EXPECT_EQ(code(Text("10 xyz"), ""), 4380115);
    EXPECT_EQ(code(WithDimension(Dbl(2), 2), ""), 4380130);
    EXPECT_EQ(code(WithDimension(Dbl(2), -1), ""), 4380130);
    try {
        GvVariableTypes::ConvertToLength(Text("10 XYZ"), GString());
        FAIL();
    } catch (const GvException& e) {
        EXPECT_EQ(Utf8(e.GetMessageText()), "Unsupported unit type: xyz.");
    }
    try {
        GvVariableTypes::ConvertToLength(Text("10"), GString("MM"));
        FAIL();
    } catch (const GvException& e) {
        EXPECT_EQ(Utf8(e.GetMessageText()), "Unsupported unit type: MM.");
    }
}

TEST_F(GvValueTest, ConvertToResult) {
    GvValue v = GvVariableTypes::ConvertToResult(Dbl(2.5, 1), GvVariableTypes::kString);
    EXPECT_EQ(Utf8(v.ToString()), "2.5");
    EXPECT_EQ(v.GetDimension(), 0);
    v = GvVariableTypes::ConvertToResult(Text("0"), GvVariableTypes::kBoolean);
    EXPECT_EQ(v.GetType(), 3);
    EXPECT_FALSE(v.ToBool());
    v = GvVariableTypes::ConvertToResult(Text("1 in"), GvVariableTypes::kLength, GString("mm"));
    EXPECT_DOUBLE_EQ(v.ToNumber(), 72);
    v = GvVariableTypes::ConvertToResult(Dbl(2, 2), GvVariableTypes::kVariant);
    EXPECT_EQ(v.GetDimension(), 2);
    v = GvVariableTypes::ConvertToResult(Text("3x"), GvVariableTypes::kNumber);
    EXPECT_EQ(v.ToInt(), 3);
    v = GvVariableTypes::ConvertToResult(Dbl(2, 2), 9);
    EXPECT_EQ(v.GetDimension(), 2);
}

TEST_F(GvValueTest, HasNumberWithUnit) {
    EXPECT_TRUE(GvVariableTypes::HasNumberWithUnit(Text("10 mm")));
    EXPECT_TRUE(GvVariableTypes::HasNumberWithUnit(Text(" 2.5e1XYZ ")));
    EXPECT_FALSE(GvVariableTypes::HasNumberWithUnit(Text("10")));
    EXPECT_FALSE(GvVariableTypes::HasNumberWithUnit(Text("1,5 cm")));
    EXPECT_FALSE(GvVariableTypes::HasNumberWithUnit(Text("mm")));
    EXPECT_FALSE(GvVariableTypes::HasNumberWithUnit(Dbl(10)));
}

}  // namespace
