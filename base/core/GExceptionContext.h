#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GAllocator.h"

class GLocalizedString;
class GString;
class GPathName;
template <class T>
class GArray;

// A record that describes what the calling thread is doing (the text being
// parsed, the file being opened). Records sit on a stack of their own thread;
// an exception built meanwhile keeps the message of the top record only.
//
// Records point at the caller's objects, so a record must not outlive the
// scope that pushed it: push and pop through the scope classes below.
class GExceptionContext : public GFastAllocatable {
public:
    virtual ~GExceptionContext();
    virtual GLocalizedString GetMessage() const = 0;

    // Each allocates a record and puts it on top of the calling thread's
    // stack, making the stack on the thread's first push.
    static void PushString(const GString& text);
    static void PushStringID(int32_t stringID);
    // The path records; defined with GPathName (base/io/GExceptionContextPathName).
    static void PushPathName(const GPathName& path);
    static void PushStringID2PathNames(int32_t stringID, const GPathName& first, const GPathName& second);

    // Deletes the top record of the calling thread, if it has one.
    static void Pop();

    // Puts a record of any kind on top of the calling thread's stack, until
    // Pop; a record that cannot be put there goes at once.
    static void PushRecord(std::unique_ptr<GExceptionContext> record);

    // The calling thread's stack, made when it has none.
    static GArray<GExceptionContext*>& GetThreadStack();
    // The calling thread's stack or null; never makes one.
    static GArray<GExceptionContext*>* FindThreadStack();

    // out becomes the message of the calling thread's top record; false
    // (out untouched) when the thread has no record.
    static bool CaptureMessage(GLocalizedString& out);
};

// The literal text of a string (not owned).
class GExceptionContextString : public GExceptionContext {
public:
    explicit GExceptionContextString(const GString* text) : text(text) {}
    GLocalizedString GetMessage() const override;

private:
    const GString* text;
};

// The registered text of a string id.
class GExceptionContextStringID : public GExceptionContext {
public:
    explicit GExceptionContextStringID(int32_t stringID) : stringID(stringID) {}
    GLocalizedString GetMessage() const override;

private:
    int32_t stringID;
};

// Scope objects: the constructor pushes, the destructor pops.
class GExceptionContextStringScope {
public:
    explicit GExceptionContextStringScope(const GString& text) { GExceptionContext::PushString(text); }
    ~GExceptionContextStringScope() { GExceptionContext::Pop(); }
    GExceptionContextStringScope(const GExceptionContextStringScope&) = delete;
    GExceptionContextStringScope& operator=(const GExceptionContextStringScope&) = delete;
};

class GExceptionContextStringIDScope {
public:
    explicit GExceptionContextStringIDScope(int32_t stringID) { GExceptionContext::PushStringID(stringID); }
    ~GExceptionContextStringIDScope() { GExceptionContext::Pop(); }
    GExceptionContextStringIDScope(const GExceptionContextStringIDScope&) = delete;
    GExceptionContextStringIDScope& operator=(const GExceptionContextStringIDScope&) = delete;
};
