#pragma once

class GException;
class GMemoryException;
class GSimpleException;

// Sorts the exception being handled into its kinds for code that must decide
// whether processing goes on. A handler that returns from an On operation lets
// processing go on; one that throws stops it.
class GExceptionHandler {
public:
    virtual ~GExceptionHandler();

    // Only inside a catch block: rethrows the current exception and hands it
    // to the matching On operation. A GAbortException, and anything that is
    // not a GException, passes on unhandled.
    virtual void Handle();

    virtual void OnException(GException& exception) = 0;
    virtual void OnMemoryException(GMemoryException& exception) = 0;
    virtual void OnSimpleException(GSimpleException& exception) = 0;
};
