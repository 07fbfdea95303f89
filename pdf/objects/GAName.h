#pragma once

#include "pdf/objects/GAObject.h"

class GADoc;
class GBuffer;

class GANameImp {
public:
    virtual ~GANameImp();
    // The name's bytes, without the slash.
    virtual void GetBytes(GBuffer& out) const = 0;
    virtual bool IsEqual(const GBuffer& bytes) const = 0;
    virtual GAObjectImp* GetObject() = 0;
};

// The handle of a PDF name.
class GAName : public GAObject {
public:
    GAName() noexcept = default;
    GAName(const GADoc& doc, const GBuffer& bytes, GAObjectStorage storage);
    explicit GAName(GANameImp* imp);
    // GAExWrongObjectType when the object is not a name.
    GAName(const GAObject& other);

    void GetBytes(GBuffer& out) const { object->AsName()->GetBytes(out); }
    GBuffer GetBytes() const;
    // Byte for byte.
    bool IsEqual(const GBuffer& bytes) const { return object->AsName()->IsEqual(bytes); }
    bool IsNotEqual(const GBuffer& bytes) const { return !IsEqual(bytes); }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }
};
