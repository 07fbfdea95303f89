#pragma once

#include <cstdint>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"

// The working state of the charstring interpreter for one glyph: the
// operand stack, the transient array of put and get, the stems declared so
// far and the T1 stack through which callothersubr and pop hand values on.
// It also carries out the arithmetic, storage and stack operators.
//
// An operand is a number or an invalid operand carrying the text of what
// went wrong (an uninitialised transient entry, random, a value the T1
// stack does not have). No operator here fails: one that consumes an
// invalid operand passes its text on to the result, and the interpreter
// finds out only where it needs a real number. Invalid operands hold the
// value kInvalidValue, so code that reads values alone must ask IsValid.
//
// Operand positions count from the bottom (0) to the top (GetCount() - 1).
// The counts each operator needs are the caller's to check. One thread at a
// time.
class GFCFFCharStringState {
public:
    static constexpr double kInvalidValue = 1234.56789;

    GFCFFCharStringState();
    ~GFCFFCharStringState();

    // Back to a new state: everything released.
    void Reset();

    int32_t GetCount() const { return static_cast<int32_t>(values.size()); }
    double GetValue(int32_t i) const { return values[i]; }
    // Empty for a valid number.
    const GBuffer& GetText(int32_t i) const { return TextOf(texts[i]); }
    // The value at i, to change in place (its text stays).
    double& ValueAt(int32_t i) { return values[i]; }
    bool IsValid(int32_t i) const { return texts[i] == 0; }
    // Valid, and a value that is its own truncation to a 32-bit int (a NaN
    // or a value beyond the int range is not).
    bool IsInteger(int32_t i) const;
    // The operand truncated toward zero, clamped to the int range.
    int32_t GetInteger(int32_t i) const { return Truncate(values[i]); }

    void Push(double value) { PushId(value, 0); }
    // An empty text becomes "operand is not a number".
    void PushInvalid(const GBuffer& text);
    void PushOperand(double value, const GBuffer& text);
    // A copy of the top operand, value and text.
    void Dup();
    // Inserts a valid number at position i (i = GetCount() appends).
    void Insert(int32_t i, double value);
    double Pop();
    void RemoveFirst();
    void RemoveAt(int32_t i);
    void Clear() {
        values.clear();
        texts.clear();
    }

    int32_t GetStemCount() const { return stemCount; }
    void AddStems(int32_t count) { stemCount += count; }

    // The T1 stack, bottom first.
    int32_t GetT1Count() const { return t1Values.GetCount(); }
    double GetT1Value(int32_t i) const { return t1Values[i]; }
    const GBuffer& GetT1Text(int32_t i) const { return TextOf(t1Texts[i]); }
    // The top operand onto the T1 stack; on an empty operand stack an
    // invalid entry ("missing operands on T1 stack") instead.
    void MoveOperandToT1Stack();
    void PushT1(double value);
    // An invalid entry on the T1 stack (an empty text as PushInvalid).
    void PushT1Invalid(const GBuffer& text);

    // Entries of the transient array, numbers and invalid ones.
    int32_t GetTransientCount() const { return transientValues.GetCount() + transientTexts.GetCount(); }
    bool HasTransient(int32_t index) const {
        return transientValues.Contains(index) || transientTexts.Contains(index);
    }

    // The operators, over the operands on the stack.
    void OpAnd();
    void OpOr();
    void OpNot();
    void OpAbs();
    void OpAdd();
    void OpSub();
    void OpDiv();
    void OpNeg();
    void OpEq();
    void OpMul();
    void OpSqrt();
    void OpIfElse();
    void OpExch();
    void OpIndex();
    void OpRoll();
    void OpPut();
    void OpGet();
    // The Type 1 pop: the top of the T1 stack onto the operand stack.
    void OpPop();

    // The truncation of a value to int, clamped; 0 for a NaN.
    static int32_t Truncate(double value);

private:
    // Texts are held once in a pool for the glyph; operands carry 0 for a
    // number, else their text's place in the pool plus one, so that moving
    // and copying operands copies no text.
    const GBuffer& TextOf(int32_t id) const;
    int32_t AddText(const GBuffer& text);
    void PushId(double value, int32_t id) {
        values.push_back(value);
        texts.push_back(id);
    }
    // The text an operator over the top count operands inherits, or 0.
    int32_t InvalidText(int32_t count) const;
    // Pops count operands and pushes one invalid operand with text when
    // one of the tested operands is invalid; true when it did.
    bool PassInvalid(int32_t consumed, int32_t tested);
    void Unary(double (*op)(double));
    void Binary(double (*op)(double, double));

    // The operand stack is pushed and popped for every number of every
    // charstring: plain vectors, whose appends cost least.
    std::vector<double> values;
    std::vector<int32_t> texts;
    GHashMap<int32_t, double> transientValues;
    GHashMap<int32_t, GBuffer> transientTexts;
    int32_t stemCount;
    GArray<double> t1Values;
    GArray<int32_t> t1Texts;
    GArray<GBuffer> textPool;
};
