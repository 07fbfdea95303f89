#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GName.h"
#include "base/core/GString.h"

class GvVariable;

// Tells whether this version of the software fully supports a variable
// before it is shown or edited. A checker is registered for one variable
// type or for all; a variable whose type has no registered checkers cannot
// be edited. The registry lives for the whole process and is filled at
// start: nothing guards it, and nothing removes a checker.
class GvVariableChecker {
public:
    GvVariableChecker() = default;
    GvVariableChecker(const GvVariableChecker&) = delete;
    GvVariableChecker& operator=(const GvVariableChecker&) = delete;
    virtual ~GvVariableChecker();

    // Puts a message into message when it finds a problem; whether it did.
    // The context is the caller's, passed through unread.
    virtual bool Check(const void* context, const GvVariable& variable, GString& message) = 0;
    // The highest source version of variables it understands.
    virtual int32_t GetVersion() const = 0;

    // An empty type: the checker runs for every type.
    static void Register(const GName& type, const std::shared_ptr<GvVariableChecker>& checker);
    static void RegisterGlobal(const std::shared_ptr<GvVariableChecker>& checker);
    // The type becomes known, with nothing to report, up to version 1.
    static void RegisterDummy(const GName& type);
    // Empty when the variable is fully supported; else 4380005 for a type
    // without checkers, 4380300 for settings this version does not know, or
    // a checker's own message.
    static GString CheckVariable(const void* context, const GvVariable& variable);
    // -1 for a type without checkers; else the least version of its own
    // checkers (the global ones do not count).
    static int32_t GetSupportedVersion(const GName& type);
    // The global checkers registered so far.
    static int32_t GetGlobalCount();
};

// Reports a variable some of whose operators could not read their data.
class GvOperatorDataChecker : public GvVariableChecker {
public:
    bool Check(const void* context, const GvVariable& variable, GString& message) override;
    int32_t GetVersion() const override { return 1; }
};

class GvVariableCheckerDummy : public GvVariableChecker {
public:
    bool Check(const void* context, const GvVariable& variable, GString& message) override;
    int32_t GetVersion() const override { return 1; }
};
