#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "pdf/objects/GAObject.h"

class GADoc;
class GBuffer;

class GANumberImp {
public:
    virtual ~GANumberImp();
    virtual double GetValue() const = 0;
    // Truncated toward zero.
    virtual int32_t GetInt() const = 0;
    virtual int64_t GetInt64() const = 0;
    // Whether the value counts as an integer; by kind: in memory, exactly a
    // 32-bit integer (GetInt answers it); file-backed, within 1e-10 of its
    // truncation to 64 bits (GetInt64 answers it). The writer's own test is
    // GAIsIntegralNumber.
    virtual bool IsInteger() const = 0;
    virtual GAObjectImp* GetObject() = 0;
};

// The handle of a PDF number (a double).
class GANumber : public GAObject {
public:
    GANumber() noexcept = default;
    GANumber(const GADoc& doc, GAObjectStorage storage, double value);
    explicit GANumber(GANumberImp* imp);
    // GAExWrongObjectType when the object is not a number.
    GANumber(const GAObject& other);

    double GetValue() const { return object->AsNumber()->GetValue(); }
    int32_t GetInt() const { return object->AsNumber()->GetInt(); }
    int64_t GetInt64() const { return object->AsNumber()->GetInt64(); }
    bool IsInteger() const { return object->AsNumber()->IsInteger(); }
};

// Whether a value is written as an integer, whatever the number's kind:
// finite, integral and within the 64-bit range, so that GetInt64 answers it
// exactly.
bool GAIsIntegralNumber(double value);

// The text of a number that its hash is taken of: an integral value as a
// 64-bit decimal, a value strictly between -0.1 and 0.1 in the PDF real form,
// others as the shortest decimal text. Independent of the locale. (Objects
// are written by GAObjectWriter, which keeps every digit.)
void GANumberText(const GANumberImp& number, GBuffer& out);

// Truncation toward zero that stays defined for values out of range (and
// NaN): they saturate, as the conversion instruction of the machine does not
// promise.
template <class I>
I GATruncateNumber(double value) {
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    if (t <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    if (t >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    return static_cast<I>(t);
}
