#pragma once

#include "base/core/GException.h"

// A failed system call: code 40074 ("A UNIX System Error has occurred"), the
// system's text for the error number as its message, and the number itself.
class PUNIXSystemException : public GCustomException {
public:
    explicit PUNIXSystemException(int errorNumber);

    int GetErrorNumber() const { return errorNumber; }

private:
    int errorNumber;
};

// Throws PUNIXSystemException with errno when ok is false; a failure that left
// errno at 0 is not reported.
void CheckErrno(bool ok);
