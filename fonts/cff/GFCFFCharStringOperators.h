#pragma once

#include <cstdint>

class GBuffer;

// Charstring operators of both formats share one 16-bit numbering with the
// DICT operators: a one-byte operator b is b, an escape 12 n is 3072 + n.
namespace GFCFFOp {
constexpr uint16_t kHStem = 1;
constexpr uint16_t kVStem = 3;
constexpr uint16_t kVMoveTo = 4;
constexpr uint16_t kRLineTo = 5;
constexpr uint16_t kHLineTo = 6;
constexpr uint16_t kVLineTo = 7;
constexpr uint16_t kRRCurveTo = 8;
constexpr uint16_t kClosePath = 9;
constexpr uint16_t kCallSubr = 10;
constexpr uint16_t kReturn = 11;
constexpr uint16_t kEscape = 12;
constexpr uint16_t kHSBW = 13;
constexpr uint16_t kEndChar = 14;
constexpr uint16_t kObsolete15 = 15;
constexpr uint16_t kHStemHM = 18;
constexpr uint16_t kHintMask = 19;
constexpr uint16_t kCntrMask = 20;
constexpr uint16_t kRMoveTo = 21;
constexpr uint16_t kHMoveTo = 22;
constexpr uint16_t kVStemHM = 23;
constexpr uint16_t kRCurveLine = 24;
constexpr uint16_t kRLineCurve = 25;
constexpr uint16_t kVVCurveTo = 26;
constexpr uint16_t kHHCurveTo = 27;
constexpr uint16_t kShortInt = 28;
constexpr uint16_t kCallGSubr = 29;
constexpr uint16_t kVHCurveTo = 30;
constexpr uint16_t kHVCurveTo = 31;

constexpr uint16_t kEscaped = 3072;
constexpr uint16_t kDotSection = 3072;
constexpr uint16_t kVStem3 = 3073;
constexpr uint16_t kHStem3 = 3074;
constexpr uint16_t kAnd = 3075;
constexpr uint16_t kOr = 3076;
constexpr uint16_t kNot = 3077;
constexpr uint16_t kSeac = 3078;
constexpr uint16_t kSBW = 3079;
constexpr uint16_t kAbs = 3081;
constexpr uint16_t kAdd = 3082;
constexpr uint16_t kSub = 3083;
constexpr uint16_t kDiv = 3084;
constexpr uint16_t kNeg = 3086;
constexpr uint16_t kEq = 3087;
constexpr uint16_t kCallOtherSubr = 3088;
constexpr uint16_t kPop = 3089;
constexpr uint16_t kDrop = 3090;
constexpr uint16_t kPut = 3092;
constexpr uint16_t kGet = 3093;
constexpr uint16_t kIfElse = 3094;
constexpr uint16_t kRandom = 3095;
constexpr uint16_t kMul = 3096;
constexpr uint16_t kSqrt = 3098;
constexpr uint16_t kDup = 3099;
constexpr uint16_t kExch = 3100;
constexpr uint16_t kIndex = 3101;
constexpr uint16_t kRoll = 3102;
constexpr uint16_t kSetCurrentPoint = 3105;
constexpr uint16_t kHFlex = 3106;
constexpr uint16_t kFlex = 3107;
constexpr uint16_t kHFlex1 = 3108;
constexpr uint16_t kFlex1 = 3109;
}  // namespace GFCFFOp

// The line and curve operators of Type 2 charstrings, flex aside.
bool GFCFFIsLineOrCurveOperator(int32_t code);
// The Type 2 arithmetic, storage and stack operators (not the Type 1 pop):
// they leave only numbers behind.
bool GFCFFIsStackOperator(int32_t code);

// The name of a charstring operator (one of the 57 of both formats), or
// "operator" and the code in decimal for a code without one. Any thread.
void GFCFFGetOperatorName(uint16_t code, GBuffer& name);
// The code of a name GFCFFGetOperatorName gives; false for any other name
// (code then unchanged, except for "operator" and digits that are no
// 16-bit code's text). The table of names is filled once, on first use.
bool GFCFFGetOperatorCode(const GBuffer& name, uint16_t& code);
