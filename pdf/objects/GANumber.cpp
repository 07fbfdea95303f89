#include "pdf/objects/GANumber.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObjectFactory.h"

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
    if (number.IsInteger()) {
        out = GBuffer(static_cast<long long>(number.GetInt64()));
        return;
    }
    const double value = number.GetValue();
    if (!std::isfinite(value)) {
        // PDF has no text for these; a reader takes 0 for them as well.
        out = GBuffer("0");
        return;
    }
    if (value > -0.1 && value < 0.1) {
        out.FormatReal(false, value);
        return;
    }
    // The shortest fixed-point text that reads back as the same double, in the
    // C locale whatever the process's; PDF has no exponent form. A point keeps
    // a large integral value a real (no reader takes it as a 64-bit integer).
    char text[400];
    const auto result = std::to_chars(text, text + sizeof(text) - 2, value, std::chars_format::fixed);
    int n = static_cast<int>(result.ptr - text);
    if (!std::memchr(text, '.', static_cast<size_t>(n))) {
        text[n++] = '.';
        text[n++] = '0';
    }
    out.Assign(text, n);
}
