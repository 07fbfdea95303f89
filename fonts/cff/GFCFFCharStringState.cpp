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

GFCFFCharStringState::GFCFFCharStringState() : stemCount(0) {
    values.reserve(48);
    texts.reserve(48);
}

GFCFFCharStringState::~GFCFFCharStringState() = default;

void GFCFFCharStringState::Reset() {
    values.clear();
    texts.clear();
    // A table that grew goes back to the size of a new one.
    if (transientValues.GetCount() > 0 || transientValues.GetCapacity() > 7)
        transientValues = GHashMap<int32_t, double>();
    if (transientTexts.GetCount() > 0 || transientTexts.GetCapacity() > 7)
        transientTexts = GHashMap<int32_t, GBuffer>();
    stemCount = 0;
    t1Values.SetSize(0);
    t1Texts.SetSize(0);
    textPool.SetSize(0);
}

const GBuffer& GFCFFCharStringState::TextOf(int32_t id) const {
    static const GBuffer kEmpty;
    return id == 0 ? kEmpty : textPool[id - 1];
}

int32_t GFCFFCharStringState::AddText(const GBuffer& text) {
    textPool.Append(text.GetLength() ? text : GBuffer(kNotANumber));
    return textPool.GetCount();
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

void GFCFFCharStringState::PushInvalid(const GBuffer& text) { PushId(kInvalidValue, AddText(text)); }

void GFCFFCharStringState::PushOperand(double value, const GBuffer& text) {
    PushId(value, text.GetLength() ? AddText(text) : 0);
}

void GFCFFCharStringState::Dup() {
    const int32_t top = static_cast<int32_t>(values.size()) - 1;
    PushId(values[top], texts[top]);
}

void GFCFFCharStringState::Insert(int32_t i, double value) {
    values.insert(values.begin() + i, value);
    texts.insert(texts.begin() + i, 0);
}

double GFCFFCharStringState::Pop() {
    const double value = values[static_cast<int32_t>(values.size()) - 1];
    values.pop_back();
    texts.pop_back();
    return value;
}

void GFCFFCharStringState::RemoveFirst() { RemoveAt(0); }

void GFCFFCharStringState::RemoveAt(int32_t i) {
    values.erase(values.begin() + i);
    texts.erase(texts.begin() + i);
}

void GFCFFCharStringState::MoveOperandToT1Stack() {
    if (values.empty()) {
        t1Values.Append(kInvalidValue);
        t1Texts.Append(AddText(GBuffer(kMissingOnT1Stack)));
        return;
    }
    const int32_t top = static_cast<int32_t>(values.size()) - 1;
    t1Values.Append(values[top]);
    t1Texts.Append(texts[top]);
    values.pop_back();
    texts.pop_back();
}

void GFCFFCharStringState::PushT1(double value) {
    t1Values.Append(value);
    t1Texts.Append(0);
}

void GFCFFCharStringState::PushT1Invalid(const GBuffer& text) {
    t1Values.Append(kInvalidValue);
    t1Texts.Append(AddText(text));
}

int32_t GFCFFCharStringState::InvalidText(int32_t count) const {
    const int32_t top = static_cast<int32_t>(values.size()) - 1;
    if (texts[top]) return texts[top];
    if (count > 1 && texts[top - 1]) return texts[top - 1];
    return 0;
}

bool GFCFFCharStringState::PassInvalid(int32_t consumed, int32_t tested) {
    const int32_t id = InvalidText(tested);
    if (!id) return false;
    for (int32_t i = 0; i < consumed; ++i) Pop();
    PushId(kInvalidValue, id);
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
    RemoveAt(static_cast<int32_t>(values.size()) - (c1 <= c2 ? 1 : 2));
}

void GFCFFCharStringState::OpExch() {
    Push(2);
    Push(1);
    OpRoll();
}

void GFCFFCharStringState::OpIndex() {
    int32_t i = Truncate(Pop());
    if (i < 0) i = 0;
    const int32_t at = static_cast<int32_t>(values.size()) - 1 - i;
    PushId(values[at], texts[at]);
}

void GFCFFCharStringState::OpRoll() {
    const int64_t j = Truncate(Pop());
    const int64_t n = Truncate(Pop());
    if (n <= 1) return;
    const int64_t shift = ((j % n) + n) % n;
    if (shift == 0) return;
    // Each step moves the top operand to the bottom of the n: a rotation of
    // the n toward the top by shift places.
    const int32_t count = static_cast<int32_t>(values.size());
    double* v = values.data() + (count - n);
    int32_t* t = texts.data() + (count - n);
    std::rotate(v, v + (n - shift), v + n);
    std::rotate(t, t + (n - shift), t + n);
}

void GFCFFCharStringState::OpPut() {
    const int32_t i = Truncate(Pop());
    const int32_t top = static_cast<int32_t>(values.size()) - 1;
    if (texts[top]) {
        transientTexts.Set(i, TextOf(texts[top]));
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
    PushId(t1Values[top], t1Texts[top]);
    t1Values.RemoveLast();
    t1Texts.RemoveLast();
}
