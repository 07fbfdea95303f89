#include "pdf/objects/GAName.h"

#include <cstring>

#include "base/core/GBuffer.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObjectFactory.h"

GANameImp::~GANameImp() = default;

GAName::GAName(const GADoc& doc, const GBuffer& bytes, GAObjectStorage storage)
    : GAName(doc.GetObjectFactory().CreateName(bytes, storage)) {}

GBuffer GAName::GetBytes() const {
    GBuffer out;
    GetBytes(out);
    return out;
}

GAName::GAName(GANameImp* imp) : GAObject(imp ? imp->GetObject() : nullptr) {}

GAName::GAName(const GAObject& other) : GAObject(other) {
    if (object && !object->AsName()) ThrowWrongType();
}

bool GAName::operator==(const char* text) const {
    GBuffer bytes;
    bytes.AttachCString(text ? text : "");
    return IsEqual(bytes);
}
