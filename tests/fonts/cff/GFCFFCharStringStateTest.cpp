// The operand state: stack, texts of invalid operands, arithmetic, storage
// and the T1 stack.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fonts/cff/GFCFFCharStringState.h"

namespace {

std::string Text(const GFCFFCharStringState& s, int32_t i) {
    return std::string(s.GetText(i).GetData(), s.GetText(i).GetLength());
}

// The stack as text: numbers, invalid operands as "!" and their text.
std::string Dump(const GFCFFCharStringState& s) {
    std::string out;
    for (int32_t i = 0; i < s.GetCount(); ++i) {
        if (i) out += ' ';
        if (!s.IsValid(i)) {
            out += "!" + Text(s, i);
            continue;
        }
        const double v = s.GetValue(i);
        out += v == std::trunc(v) ? std::to_string(static_cast<long long>(v)) : std::to_string(v);
    }
    return out;
}

TEST(GFCFFCharStringStateTest, PushPopAndInvalidOperands) {
    GFCFFCharStringState s;
    s.Push(3);
    s.PushInvalid(GBuffer());
    s.PushInvalid(GBuffer("why"));
    EXPECT_EQ(Dump(s), "3 !operand is not a number !why");
    EXPECT_EQ(s.GetValue(1), GFCFFCharStringState::kInvalidValue);
    EXPECT_FALSE(s.IsInteger(1));
    EXPECT_TRUE(s.IsInteger(0));
    EXPECT_EQ(s.Pop(), GFCFFCharStringState::kInvalidValue);
    s.RemoveFirst();
    EXPECT_EQ(Dump(s), "!operand is not a number");
    s.Clear();
    EXPECT_EQ(s.GetCount(), 0);
    s.Push(std::nan(""));
    EXPECT_FALSE(s.IsInteger(0));
}

TEST(GFCFFCharStringStateTest, OperatorsOverTheStack) {
    using Op = void (GFCFFCharStringState::*)();
    struct Case {
        std::vector<double> operands;
        Op op;
        std::string expected;
    } cases[] = {
        {{1, 0}, &GFCFFCharStringState::OpAnd, "0"},
        {{1, 2}, &GFCFFCharStringState::OpAnd, "1"},
        {{0, 0}, &GFCFFCharStringState::OpOr, "0"},
        {{0, 0.5}, &GFCFFCharStringState::OpOr, "1"},
        {{0}, &GFCFFCharStringState::OpNot, "1"},
        {{7}, &GFCFFCharStringState::OpNot, "0"},
        {{-4}, &GFCFFCharStringState::OpAbs, "4"},
        {{2, 3}, &GFCFFCharStringState::OpAdd, "5"},
        {{2, 3}, &GFCFFCharStringState::OpSub, "-1"},
        {{6, 4}, &GFCFFCharStringState::OpDiv, "1.500000"},
        {{5}, &GFCFFCharStringState::OpNeg, "-5"},
        {{1.00001, 1.0}, &GFCFFCharStringState::OpEq, "1"},
        {{1.1, 1.0}, &GFCFFCharStringState::OpEq, "0"},
        {{6, 7}, &GFCFFCharStringState::OpMul, "42"},
        {{9}, &GFCFFCharStringState::OpSqrt, "3"},
        {{10, 20, 1, 2}, &GFCFFCharStringState::OpIfElse, "10"},
        {{10, 20, 2, 1}, &GFCFFCharStringState::OpIfElse, "20"},
        {{10, 20, 1, 1}, &GFCFFCharStringState::OpIfElse, "10"},
        {{1, 2}, &GFCFFCharStringState::OpExch, "2 1"},
        {{1, 2, 3, 0}, &GFCFFCharStringState::OpIndex, "1 2 3 3"},
        {{1, 2, 3, 2}, &GFCFFCharStringState::OpIndex, "1 2 3 1"},
        {{1, 2, 3, -1}, &GFCFFCharStringState::OpIndex, "1 2 3 3"},
        {{1, 2, 3, 3, 1}, &GFCFFCharStringState::OpRoll, "3 1 2"},
        {{1, 2, 3, 3, -1}, &GFCFFCharStringState::OpRoll, "2 3 1"},
        {{1, 2, 3, 3, 4}, &GFCFFCharStringState::OpRoll, "3 1 2"},
        {{1, 2, 3, 1, 5}, &GFCFFCharStringState::OpRoll, "1 2 3"},
        {{1, 2, 3, 0, 5}, &GFCFFCharStringState::OpRoll, "1 2 3"},
        {{9, 1, 2, 3, 3, 1}, &GFCFFCharStringState::OpRoll, "9 3 1 2"},
    };
    for (const Case& c : cases) {
        GFCFFCharStringState s;
        for (double v : c.operands) s.Push(v);
        (s.*c.op)();
        EXPECT_EQ(Dump(s), c.expected) << c.expected;
    }
    GFCFFCharStringState s;
    s.Push(1);
    s.Push(0);
    s.OpDiv();
    EXPECT_TRUE(std::isinf(s.GetValue(0)) && s.GetValue(0) > 0 && s.IsValid(0));
    s.Clear();
    s.Push(-4);
    s.OpSqrt();
    EXPECT_TRUE(std::isnan(s.GetValue(0)) && s.IsValid(0));
}

TEST(GFCFFCharStringStateTest, InvalidOperandsPassTheirTextOn) {
    GFCFFCharStringState s;
    s.OpPop();
    EXPECT_EQ(Dump(s), "!missing operands on T1 stack");
    s.Push(2);
    s.OpAdd();
    EXPECT_EQ(Dump(s), "!missing operands on T1 stack");
    s.Clear();
    // ifelse: a condition's text wins, all four go.
    s.Push(10);
    s.Push(20);
    s.PushInvalid(GBuffer("c1"));
    s.Push(2);
    s.OpIfElse();
    EXPECT_EQ(Dump(s), "!c1");
    s.Clear();
    // The surviving value keeps its own text.
    s.PushInvalid(GBuffer("s1"));
    s.Push(20);
    s.Push(1);
    s.Push(2);
    s.OpIfElse();
    EXPECT_EQ(Dump(s), "!s1");
    s.Clear();
    // roll and exch carry texts with values.
    s.PushInvalid(GBuffer("a"));
    s.Push(2);
    s.OpExch();
    EXPECT_EQ(Dump(s), "2 !a");
}

TEST(GFCFFCharStringStateTest, TransientArray) {
    GFCFFCharStringState s;
    s.Push(5);
    s.OpGet();
    EXPECT_EQ(Dump(s), "!storage 5 not initialized");
    s.Clear();
    s.Push(2);
    s.Push(5);
    s.OpPut();
    EXPECT_EQ(s.GetCount(), 0);
    s.Push(5);
    s.OpGet();
    EXPECT_EQ(Dump(s), "2");
    s.Clear();
    s.PushInvalid(GBuffer("random operator not supported"));
    s.Push(5);
    s.OpPut();
    s.Push(5);
    s.OpGet();
    EXPECT_EQ(Dump(s), "!random operator not supported");
    EXPECT_EQ(s.GetTransientCount(), 1);
    s.Reset();
    EXPECT_EQ(s.GetTransientCount(), 0);
    EXPECT_FALSE(s.HasTransient(5));
}

TEST(GFCFFCharStringStateTest, T1Stack) {
    GFCFFCharStringState s;
    s.Push(1);
    s.Push(2);
    s.MoveOperandToT1Stack();
    s.MoveOperandToT1Stack();
    s.MoveOperandToT1Stack();
    ASSERT_EQ(s.GetT1Count(), 3);
    EXPECT_EQ(s.GetT1Value(0), 2);
    EXPECT_EQ(std::string(s.GetT1Text(2).GetData()), "missing operands on T1 stack");
    s.OpPop();
    s.OpPop();
    s.OpPop();
    EXPECT_EQ(Dump(s), "!missing operands on T1 stack 1 2");
}

}  // namespace
