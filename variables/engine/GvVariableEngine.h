#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GHashMap.h"
#include "base/core/GString.h"
#include "base/io/GLocalizedString.h"
#include "variables/engine/GvOperator.h"
#include "variables/engine/GvValue.h"

class GvVariableSet;

// Evaluates the variables of one set by name. Values computed or set stay
// for the engine's life, so a variable used several times is computed once;
// the full message of each variable's last failure is kept beside them.
class GvVariableEngine {
public:
    struct State {
        GHashMap<GString, GvValue> values;
        GHashMap<GString, GLocalizedString> errors;
    };

    // The set must outlive the engine.
    explicit GvVariableEngine(GvVariableSet* set);
    // Without a set; with the flag, the applied set stands in.
    explicit GvVariableEngine(bool useAppliedSet);
    GvVariableEngine(const GvVariableEngine&) = delete;
    GvVariableEngine& operator=(const GvVariableEngine&) = delete;
    virtual ~GvVariableEngine();

    // Throws GvException 4380100 when there is none.
    GvVariableSet& GetVariableSet() const;
    bool HasVariableSet() const;
    // Empties the state.
    void SetVariableSet(GvVariableSet* set);
    void ClearState();
    State& GetState() { return state; }

    // The value converted to the variable's result type when the set has
    // that variable; its error goes.
    void SetValue(const GString& name, const GvValue& value);
    void RemoveValue(const GString& name);

    // Made on first use, with this engine's variable environment in it.
    GvEnvironmentMap& GetEnvironments();
    // Throws GvException 4380102 for an id nobody knows.
    GvEnvironment& GetEnvironment(const GName& id);

    // The variable's value without its dimension. Throws GvException 4380100,
    // 4380101 for an unknown name, 4380111 for a variable needed during its
    // own evaluation, and whatever its graph raises.
    GvVariant Evaluate(const GString& name);

private:
    GvVariableSet* FindSet() const;

    GvVariableSet* set = nullptr;
    bool useAppliedSet = false;
    std::unique_ptr<GvEnvironmentMap> environments;
    State state;
};

// Resolves references between the variables of one engine's set: cached
// values, recursion detection, and an error per failed variable.
class GvEnvironmentVariable : public GvEnvironment {
public:
    GvEnvironmentVariable(GvVariableEngine* engine, GvEnvironmentMap* environments,
                          GvVariableEngine::State* state);

    GName GetID() const override;
    std::unique_ptr<GvEnvironment> Clone() const override;

    // Empty when none is being evaluated.
    const GString& GetCurrentVariableName() const { return currentVariableName; }
    // The cached value, or the variable's graph evaluated, converted to its
    // result type and cached. A failure is recorded as the name's error and
    // raised again.
    GvValue GetVariableValue(const GString& name);
    // The same for a reference inside an evaluation: a failure is recorded
    // by the request it belongs to.
    GvValue GetReferencedValue(const GString& name);

private:
    GvVariableEngine* engine;
    GvEnvironmentMap* environments;
    GvVariableEngine::State* state;
    GString currentVariableName;
    GSet<GString> inProgress;
    // Names left by the failure on its way out, innermost first.
    GArray<GString> failing;
    // Requests under way.
    int32_t recording = 0;
};
