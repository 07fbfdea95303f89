#pragma once

#include <memory>

class GString;

// Where the graphics layer's default exception handling reports the full
// message of each exception it handles. One process-wide slot, empty until a
// host installs a reporter; the system has no reporter of its own.
//
// The slot is read by every thread that handles an exception; install a
// reporter before documents are processed, not while they are.
class GOExceptionReporter {
public:
    virtual ~GOExceptionReporter();
    virtual void Report(const GString& text) = 0;

    // The installed reporter, or null.
    static GOExceptionReporter* Get();
    // Installs reporter (or none), deleting the one installed before.
    // Installing the installed reporter again changes nothing: the slot
    // keeps it and takes no second ownership.
    static void Set(std::unique_ptr<GOExceptionReporter> reporter);
};
