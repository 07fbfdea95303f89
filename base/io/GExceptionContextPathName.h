#pragma once

#include <cstdint>

#include "base/core/GExceptionContext.h"

class GPathName;

// A record that names a path: its message is the path's native text.
class GExceptionContextPathName : public GExceptionContext {
public:
    explicit GExceptionContextPathName(const GPathName* path) : path(path) {}
    GLocalizedString GetMessage() const override;

private:
    const GPathName* path;
};

// The text of a string id with the native texts of two paths filling "%1"
// and "%2" ("Moving %1 to %2").
class GExceptionContextStringID2PathNames : public GExceptionContext {
public:
    GExceptionContextStringID2PathNames(int32_t stringID, const GPathName* first, const GPathName* second)
        : stringID(stringID), first(first), second(second) {}
    GLocalizedString GetMessage() const override;

private:
    int32_t stringID;
    const GPathName* first;
    const GPathName* second;
};

// Scope objects: the constructor pushes, the destructor pops. The paths must
// outlive the scope.
class GExceptionContextPathNameScope {
public:
    explicit GExceptionContextPathNameScope(const GPathName& path) { GExceptionContext::PushPathName(path); }
    ~GExceptionContextPathNameScope() { GExceptionContext::Pop(); }
    GExceptionContextPathNameScope(const GExceptionContextPathNameScope&) = delete;
    GExceptionContextPathNameScope& operator=(const GExceptionContextPathNameScope&) = delete;
};

class GExceptionContextStringID2PathNamesScope {
public:
    GExceptionContextStringID2PathNamesScope(int32_t stringID, const GPathName& first,
                                             const GPathName& second) {
        GExceptionContext::PushStringID2PathNames(stringID, first, second);
    }
    ~GExceptionContextStringID2PathNamesScope() { GExceptionContext::Pop(); }
    GExceptionContextStringID2PathNamesScope(const GExceptionContextStringID2PathNamesScope&) = delete;
    GExceptionContextStringID2PathNamesScope& operator=(const GExceptionContextStringID2PathNamesScope&) =
        delete;
};
