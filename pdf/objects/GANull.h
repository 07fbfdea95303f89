#pragma once

#include "pdf/objects/GAObject.h"

class GANullImp {
public:
    virtual ~GANullImp();
    virtual GAObjectImp* GetObject() = 0;
};

// The handle of the PDF null object. There is one null for the process: the
// default constructor and every absent value of the layer hand it out.
class GANull : public GAObject {
public:
    // The shared null.
    GANull();
    explicit GANull(GANullImp* imp);
    // GAExWrongObjectType when the object is not the null object.
    GANull(const GAObject& other);
};

// The shared null's implementation, never null: until the layer's start-up
// installs its own, a built-in null without a document serves.
GANullImp* GAGetSharedNull();
// Installs the process-wide null (null restores the built-in one).
void GASetSharedNull(GANullImp* null);
