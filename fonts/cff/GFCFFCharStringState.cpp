#include "fonts/cff/GFCFFCharStringState.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/core/GNumericHelpers.h"

namespace {

const char kNotANumber[] = "operand is not a number";
const char kMissingOnT1Stack[] = "missing operands on T1 stack";

bool IsZero(double value) { return GAlmostEqual(false, value, 0.0); }

}  // namespace

GFCFFCharStringState::GFCFFCharStringState() : stemCount(0) {}

GFCFFCharStringState::~GFCFFCharStringState() = default;

void GFCFFCharStringState::Reset() {
    values.SetSize(0);
    texts.SetSize(0);
    // A table that grew goes back to the size of a new one.
    if (transientValues.GetCount() > 0 || transientValues.GetCapacity() > 7)
        transientValues = GHashMap<int32_t, double>();
    if (transientTexts.GetCount() > 0 || transientTexts.GetCapacity() > 7)
        transientTexts = GHashMap<int32_t, GBuffer>();
    stemCount = 0;
    t1Values.SetSize(0);
    t1Texts.SetSize(0);
}

int32_t GFCFFCharStringState::Truncate(double value) {
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int32_t>(value);
}

bool GFCFFCharStringState::IsInteger(int32_t i) const {
    if (!IsValid(i)) return false;
    const double v = values[i];
    return v >= static_cast<double>(INT_MIN) && v <= static_cast<double>(INT_MAX) && v == std::trunc(v);
}

void GFCFFCharStringState::Push(double value) {
    values.Append(value);
    texts.Append(GBuffer());
}

void GFCFFCharStringState::PushInvalid(const GBuffer& text) {
    values.Append(kInvalidValue);
    texts.Append(text.GetLength() ? text : GBuffer(kNotANumber));
}

void GFCFFCharStringState::PushOperand(double value, const GBuffer& text) {
    values.Append(value);
    texts.Append(text);
}

void GFCFFCharStringState::Insert(int32_t i, double value) {
    values.InsertAt(i, value);
    texts.InsertAt(i, GBuffer());
}

double GFCFFCharStringState::Pop() {
    const double value = values[values.GetCount() - 1];
    values.RemoveLast();
    texts.RemoveLast();
    return value;
}

void GFCFFCharStringState::RemoveFirst() { RemoveAt(0); }

void GFCFFCharStringState::RemoveAt(int32_t i) {
    values.RemoveAt(i);
    texts.RemoveAt(i);
}

void GFCFFCharStringState::Clear() {
    values.SetSize(0);
    texts.SetSize(0);
}

void GFCFFCharStringState::MoveOperandToT1Stack() {
    if (values.IsEmpty()) {
        t1Values.Append(kInvalidValue);
        t1Texts.Append(GBuffer(kMissingOnT1Stack));
        return;
    }
    const int32_t top = values.GetCount() - 1;
    t1Values.Append(values[top]);
    t1Texts.Append(texts[top]);
    values.RemoveLast();
    texts.RemoveLast();
}

void GFCFFCharStringState::PushT1(double value) {
    t1Values.Append(value);
    t1Texts.Append(GBuffer());
}

void GFCFFCharStringState::PushT1Invalid(const GBuffer& text) {
    t1Values.Append(kInvalidValue);
    t1Texts.Append(text.GetLength() ? text : GBuffer(kNotANumber));
}

const GBuffer* GFCFFCharStringState::InvalidText(int32_t count) const {
    const int32_t top = values.GetCount() - 1;
    if (texts[top].GetLength()) return &texts[top];
    if (count > 1 && texts[top - 1].GetLength()) return &texts[top - 1];
    return nullptr;
}

bool GFCFFCharStringState::PassInvalid(int32_t consumed, int32_t tested) {
    const GBuffer* found = InvalidText(tested);
    if (!found) return false;
    const GBuffer text = *found;
    for (int32_t i = 0; i < consumed; ++i) Pop();
    PushInvalid(text);
    return true;
}

void GFCFFCharStringState::Unary(double (*op)(double)) {
    if (PassInvalid(1, 1)) return;
    const double a = Pop();
    Push(op(a));
}

void GFCFFCharStringState::Binary(double (*op)(double, double)) {
    if (PassInvalid(2, 2)) return;
    const double b = Pop();
    const double a = Pop();
    Push(op(a, b));
}

void GFCFFCharStringState::OpAnd() {
    Binary([](double a, double b) { return IsZero(a) || IsZero(b) ? 0.0 : 1.0; });
}

void GFCFFCharStringState::OpOr() {
    Binary([](double a, double b) { return IsZero(a) && IsZero(b) ? 0.0 : 1.0; });
}

void GFCFFCharStringState::OpNot() {
    Unary([](double a) { return IsZero(a) ? 1.0 : 0.0; });
}

void GFCFFCharStringState::OpAbs() {
    Unary([](double a) { return std::copysign(a, 1.0); });
}

void GFCFFCharStringState::OpAdd() {
    Binary([](double a, double b) { return a + b; });
}

void GFCFFCharStringState::OpSub() {
    Binary([](double a, double b) { return a - b; });
}

void GFCFFCharStringState::OpDiv() {
    Binary([](double a, double b) { return a / b; });
}

void GFCFFCharStringState::OpNeg() {
    Unary([](double a) { return -a; });
}

void GFCFFCharStringState::OpEq() {
    Binary([](double a, double b) { return GAlmostEqual(false, a, b) ? 1.0 : 0.0; });
}

void GFCFFCharStringState::OpMul() {
    Binary([](double a, double b) { return a * b; });
}

void GFCFFCharStringState::OpSqrt() {
    Unary([](double a) { return std::sqrt(a); });
}

void GFCFFCharStringState::OpIfElse() {
    if (PassInvalid(4, 2)) return;
    const double c2 = Pop();
    const double c1 = Pop();
    // s1 stays for c1 <= c2, s2 otherwise, each with its own text.
    RemoveAt(values.GetCount() - (c1 <= c2 ? 1 : 2));
}

void GFCFFCharStringState::OpExch() {
    Push(2);
    Push(1);
    OpRoll();
}

void GFCFFCharStringState::OpIndex() {
    int32_t i = Truncate(Pop());
    if (i < 0) i = 0;
    const int32_t at = values.GetCount() - 1 - i;
    const double value = values[at];
    const GBuffer text = texts[at];
    PushOperand(value, text);
}

void GFCFFCharStringState::OpRoll() {
    const int64_t j = Truncate(Pop());
    const int64_t n = Truncate(Pop());
    if (n <= 1) return;
    const int64_t shift = ((j % n) + n) % n;
    if (shift == 0) return;
    // Each step moves the top operand to the bottom of the n: a rotation of
    // the n toward the top by shift places.
    const int32_t count = values.GetCount();
    double* v = values.GetData() + (count - n);
    GBuffer* t = texts.GetData() + (count - n);
    std::rotate(v, v + (n - shift), v + n);
    std::rotate(t, t + (n - shift), t + n);
}

void GFCFFCharStringState::OpPut() {
    const int32_t i = Truncate(Pop());
    const int32_t top = values.GetCount() - 1;
    if (texts[top].GetLength()) {
        transientTexts.Set(i, texts[top]);
        transientValues.Remove(i);
    } else {
        transientTexts.Remove(i);
        transientValues.Set(i, values[top]);
    }
    Pop();
}

void GFCFFCharStringState::OpGet() {
    const int32_t i = Truncate(Pop());
    if (const GBuffer* text = transientTexts.Find(i)) {
        const GBuffer copy = *text;
        PushInvalid(copy);
        return;
    }
    if (const double* value = transientValues.Find(i)) {
        Push(*value);
        return;
    }
    GBuffer text("storage ");
    text += GBuffer(static_cast<int>(i));
    text += " not initialized";
    PushInvalid(text);
}

void GFCFFCharStringState::OpPop() {
    if (t1Values.IsEmpty()) {
        PushInvalid(GBuffer(kMissingOnT1Stack));
        return;
    }
    const int32_t top = t1Values.GetCount() - 1;
    PushOperand(t1Values[top], t1Texts[top]);
    t1Values.RemoveLast();
    t1Texts.RemoveLast();
}
