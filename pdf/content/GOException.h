#pragma once

#include <cstdint>

#include "base/core/GExceptionHandler.h"
#include "pdf/objects/GAException.h"

class GOSimpleException;

// The graphics model's exception, with a message code of the model's table.
// GOSimpleException, which nearly every failure of the model throws,
// derives from it; font resources throw it with their own codes.
class GOException : public GAException {
public:
    explicit GOException(int32_t code) : GAException(code) {}
};

// Sorts the graphics model's exceptions.
class GOExceptionHandler {
public:
    virtual ~GOExceptionHandler();

    // Only inside a catch block: rethrows the current exception and hands a
    // GOSimpleException to OnGOSimpleException, any other GOException to
    // OnGOException; anything else passes on.
    virtual void Handle();

    virtual void OnGOException(GOException& exception) = 0;
    virtual void OnGOSimpleException(GOSimpleException& exception) = 0;
};

// The handler of the ordinary visitors: it drops the graphics model's, the
// object layer's and the base library's exceptions, so that a walk goes on
// past an object that fails, and lets memory exhaustion, aborts and what is
// no GException end the walk. It counts what it drops, so that the walk's
// caller can tell that the walk was partial.
//
// Each kind reaches OnException(GException&) in the end; a handler that
// replaces it changes the handling of every kind.
class GODefaultExHandler : public GOExceptionHandler, public GAExceptionHandler, public GExceptionHandler {
public:
    GODefaultExHandler() = default;
    ~GODefaultExHandler() override;

    // One body for the three bases: the graphics model's sorting, then the
    // object layer's, then the base library's, each trying what the one
    // before let pass.
    void Handle() override;

    void OnGOException(GOException& exception) override;
    void OnGOSimpleException(GOSimpleException& exception) override;

    // The object layer's kinds.
    void OnException(GAException& exception) override;
    void OnWrongObjectType(GAExWrongObjectType& exception) override;
    void OnLowLevel(GAExLowLevel& exception) override;
    void OnSimpleException(GASimpleException& exception) override;

    // The base library's kinds. OnException drops the exception and counts
    // it, passing its full message to the installed GOExceptionReporter;
    // OnMemoryException passes it to OnException, uncounted, and rethrows
    // it.
    void OnException(GException& exception) override;
    void OnMemoryException(GMemoryException& exception) override;
    void OnSimpleException(GSimpleException& exception) override;

    // The exceptions dropped since construction or the last reset.
    int32_t GetDroppedCount() const { return dropped; }
    void ResetDroppedCount() { dropped = 0; }

private:
    int32_t dropped = 0;
};

// The content generator's handler: a failure while content is written ends
// the generation with one message, 1121015 "Could not generate content",
// while memory exhaustion stays a memory error and an abort an abort.
class GOGeneratorExHandler : public GODefaultExHandler {
public:
    GOGeneratorExHandler() = default;
    ~GOGeneratorExHandler() override;

    // Rethrows the current exception: GMemoryException, GAbortException and
    // what is no GException pass unchanged; any other GException becomes
    // GOSimpleException 1121015.
    void Handle() override;
};
