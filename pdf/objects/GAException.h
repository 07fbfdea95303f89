#pragma once

#include <cstdint>

#include "base/core/GException.h"

// Root of the PDF object layer's exceptions; the code names a text of the
// layer's message table (GARegisterMessages), the names of the codes are in
// GAErrorCodes.h.
class GAException : public GException {
public:
    // The layer's general code.
    GAException();
    explicit GAException(int32_t code) : GException(code) {}
};

// What every typed conversion of the layer throws: the object is of another kind.
class GAExWrongObjectType : public GAException {
public:
    GAExWrongObjectType();
};

class GAExLowLevel : public GAException {
public:
    explicit GAExLowLevel(int32_t code) : GAException(code) {}
};

// Raised by the file-backed implementations.
class GAExLowLevelNative : public GAExLowLevel {
public:
    explicit GAExLowLevelNative(int32_t code) : GAExLowLevel(code) {}
};

class GASimpleException : public GAException {
public:
    explicit GASimpleException(int32_t code) : GAException(code) {}
};

// Sorts a caught exception of the layer by class. A handler whose On
// operation returns has handled the exception.
class GAExceptionHandler {
public:
    virtual ~GAExceptionHandler();

    // Only inside a catch block: rethrows the current exception and hands it
    // to the matching On operation; anything that is not a GAException
    // leaves unchanged.
    virtual void Handle();

    virtual void OnException(GAException& exception) = 0;
    virtual void OnWrongObjectType(GAExWrongObjectType& exception) = 0;
    virtual void OnLowLevel(GAExLowLevel& exception) = 0;
    virtual void OnSimpleException(GASimpleException& exception) = 0;
};

// Registers the layer's English message table under "enUS"; once per start
// of the layer.
void GARegisterMessages();
