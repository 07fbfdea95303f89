#include "pdf/objects/GANumber.h"

#include <charconv>
#include <cmath>

#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObjectFactory.h"

GANumberImp::~GANumberImp() = default;

GANumber::GANumber(const GADoc& doc, GAObjectStorage storage, double value)
    : GANumber(doc.GetObjectFactory().CreateNumber(storage, value)) {}

GANumber::GANumber(GANumberImp* imp) : GAObject(imp ? imp->GetObject() : nullptr) {}

GANumber::GANumber(const GAObject& other) : GAObject(other) {
    if (object && !object->AsNumber()) ThrowWrongType();
}

void GANumberText(const GANumberImp& number, GBuffer& out) {
    if (number.IsInteger()) {
        out = GBuffer(static_cast<long long>(number.GetInt64()));
        return;
    }
    const double value = number.GetValue();
    if (value > -0.1 && value < 0.1) {
        out.FormatReal(false, value);
        return;
    }
    // The shortest text that reads back as the same double, in the C locale
    // whatever the process's.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    out.Assign(text, static_cast<int>(result.ptr - text));
}
