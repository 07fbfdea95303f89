#pragma once

#include "pdf/objects/GAObject.h"

class GADoc;

class GABoolImp {
public:
    virtual ~GABoolImp();
    virtual bool GetValue() const = 0;
    virtual GAObjectImp* GetObject() = 0;
};

// The handle of a PDF boolean.
class GABool : public GAObject {
public:
    GABool() noexcept = default;
    // A new boolean made by the document's object factory.
    GABool(const GADoc& doc, bool value, GAObjectStorage storage);
    explicit GABool(GABoolImp* imp);
    // GAExWrongObjectType when the object is not a boolean.
    GABool(const GAObject& other);

    bool GetValue() const { return object->AsBool()->GetValue(); }
};
