#include "pdf/objects/GANumber.h"

#include <cmath>

#include "base/core/GBuffer.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObjectFactory.h"
#include "pdf/objects/GAScalarValues.h"

GANumberImp::~GANumberImp() = default;

GANumber::GANumber(const GADoc& doc, GAObjectStorage storage, double value)
    : GANumber(doc.GetObjectFactory().CreateNumber(storage, value)) {}

GANumber::GANumber(GANumberImp* imp) : GAObject(imp ? imp->GetObject() : nullptr) {}

GANumber::GANumber(const GAObject& other) : GAObject(other) {
    if (object && !object->AsNumber()) ThrowWrongType();
}

bool GAIsIntegralNumber(double value) {
    // [-2^63, 2^63): the range GetInt64 answers without saturating.
    return std::isfinite(value) && value == std::trunc(value) && value >= -9223372036854775808.0 &&
           value < 9223372036854775808.0;
}

void GANumberText(const GANumberImp& number, GBuffer& out) {
    GAScalarValues::NumberText(number.GetValue(), out);
}
