#include "pdf/objects/GABool.h"

#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObjectFactory.h"

GABoolImp::~GABoolImp() = default;

GABool::GABool(const GADoc& doc, bool value, GAObjectStorage storage)
    : GABool(doc.GetObjectFactory().CreateBool(value, storage)) {}

GABool::GABool(GABoolImp* imp) : GAObject(imp ? imp->GetObject() : nullptr) {}

GABool::GABool(const GAObject& other) : GAObject(other) {
    if (object && !object->AsBool()) ThrowWrongType();
}
