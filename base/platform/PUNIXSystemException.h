#pragma once

#include <string>

#include "base/core/GException.h"

// A failed system call: code 40074 ("A UNIX System Error has occurred"), the
// system's text for the error number as its message, and the number itself.
class PUNIXSystemException : public GCustomException {
public:
    explicit PUNIXSystemException(int errorNumber);
    // The message names the call that failed before the system's text
    // ("write: No space left on device"), for failures whose reader needs to
    // know which step of an operation it was.
    PUNIXSystemException(int errorNumber, const char* operation);

    int GetErrorNumber() const { return errorNumber; }

private:
    int errorNumber;
};

// Throws PUNIXSystemException with errno when ok is false; a failure that left
// errno at 0 is not reported.
void CheckErrno(bool ok);

// The system's text for an error number in UTF-8 ("No space left on
// device"); empty when the system has none. Safe on any thread.
std::string SystemErrorText(int errorNumber);
