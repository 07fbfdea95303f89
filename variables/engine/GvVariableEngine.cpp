#include "variables/engine/GvVariableEngine.h"

#include <exception>

#include "base/core/GException.h"
#include "variables/engine/GvAppliedVariableSet.h"
#include "variables/engine/GvErrorCodes.h"
#include "variables/engine/GvException.h"
#include "variables/engine/GvOperatorEngine.h"
#include "variables/engine/GvVariableSet.h"

GvVariableEngine::GvVariableEngine(GvVariableSet* set) : set(set) {}

GvVariableEngine::GvVariableEngine(bool useAppliedSet) : useAppliedSet(useAppliedSet) {}

GvVariableEngine::~GvVariableEngine() = default;

GvVariableSet* GvVariableEngine::FindSet() const {
    if (set) return set;
    if (!useAppliedSet) return nullptr;
    GvAppliedVariableSet* applied = GvAppliedVariableSet::GetInstance();
    return applied ? applied->GetVariableSet() : nullptr;
}

GvVariableSet& GvVariableEngine::GetVariableSet() const {
    GvVariableSet* found = FindSet();
    if (!found) throw GvException(GvMessage::kNoVariableSet);
    return *found;
}

bool GvVariableEngine::HasVariableSet() const { return FindSet() != nullptr; }

void GvVariableEngine::SetVariableSet(GvVariableSet* newSet) {
    set = newSet;
    ClearState();
}

void GvVariableEngine::ClearState() {
    state.values.RemoveAll();
    state.errors.RemoveAll();
}

void GvVariableEngine::SetValue(const GString& name, const GvValue& value) {
    GvValue v(value);
    GvVariableSet* found = FindSet();
    if (found) {
        GvVariablePtr variable = found->FindVariable(name);
        if (variable) v = GvVariableTypes::ConvertToResult(v, variable->GetResultType());
    }
    state.values.Set(name, v);
    state.errors.Remove(name);
}

void GvVariableEngine::RemoveValue(const GString& name) {
    state.values.Remove(name);
    state.errors.Remove(name);
}

GvEnvironmentMap& GvVariableEngine::GetEnvironments() {
    if (!environments) {
        auto map = std::make_unique<GvEnvironmentMap>();
        map->AddEnvironment(std::make_unique<GvEnvironmentVariable>(this, map.get(), &state));
        environments = std::move(map);
    }
    return *environments;
}

GvEnvironment& GvVariableEngine::GetEnvironment(const GName& id) {
    return GetEnvironments().GetEnvironment(id);
}

GvVariant GvVariableEngine::Evaluate(const GString& name) {
    auto& environment = static_cast<GvEnvironmentVariable&>(GetEnvironment(GvIds::kEnvironmentVariable));
    return environment.GetVariableValue(name).GetVariant();
}

GvEnvironmentVariable::GvEnvironmentVariable(GvVariableEngine* engine, GvEnvironmentMap* environments,
                                             GvVariableEngine::State* state)
    : engine(engine), environments(environments), state(state) {}

GName GvEnvironmentVariable::GetID() const { return GvIds::kEnvironmentVariable; }

std::unique_ptr<GvEnvironment> GvEnvironmentVariable::Clone() const {
    return std::make_unique<GvEnvironmentVariable>(engine, environments, state);
}

namespace {

// Takes the name into the in-progress set and makes it current; both are
// put back however the evaluation ends.
class EvaluationScope {
public:
    EvaluationScope(GSet<GString>& inProgress, GString& current, const GString& name)
        : inProgress(inProgress), current(current), saved(current), name(name) {
        inProgress.Insert(name);
        current = name;
    }
    ~EvaluationScope() {
        inProgress.Remove(name);
        current = saved;
    }
    EvaluationScope(const EvaluationScope&) = delete;
    EvaluationScope& operator=(const EvaluationScope&) = delete;

private:
    GSet<GString>& inProgress;
    GString& current;
    GString saved;
    const GString& name;
};

// Puts the name on the failing list when an exception leaves its
// evaluation, except a std::exception that is no GException: an operator
// above turns that into one, and only the names from there up get its
// message.
class FailingScope {
public:
    FailingScope(GArray<GString>& failing, const GString& name)
        : failing(failing), name(name), exceptions(std::uncaught_exceptions()) {}
    ~FailingScope() {
        if (skip || std::uncaught_exceptions() <= exceptions) return;
        try {
            failing.Append(name);
        } catch (...) {
        }
    }
    FailingScope(const FailingScope&) = delete;
    FailingScope& operator=(const FailingScope&) = delete;

    bool skip = false;

private:
    GArray<GString>& failing;
    const GString& name;
    int exceptions;
};

}  // namespace

GvValue GvEnvironmentVariable::GetReferencedValue(const GString& name) {
    if (recording == 0) return GetVariableValue(name);
    if (const GvValue* cached = state->values.Find(name)) return *cached;
    FailingScope failed(failing, name);
    try {
        if (!engine) throw GvException(GvMessage::kNoVariableSet);
        GvVariableSet& set = engine->GetVariableSet();
        GvVariablePtr variable = set.FindVariable(name);
        if (!variable) {
            GString setName;
            set.GetName(setName);
            throw GvException(GvMessage::kUnknownVariable, setName, name);
        }
        if (inProgress.Find(name)) throw GvException(GvMessage::kInfiniteRecursion, name);
        GvValue value;
        {
            EvaluationScope scope(inProgress, currentVariableName, name);
            // The graph stays alive while it runs, even if the set replaces it.
            std::shared_ptr<GvOperatorGraph> graph = variable->GetGraphHandle();
            if (graph) value = GvOperatorEngine::EvaluateGraph(*environments, *graph);
            value = GvVariableTypes::ConvertToResult(value, variable->GetResultType(),
                                                     variable->GetDefaultUnit());
        }
        state->values.Set(name, value);
        state->errors.Remove(name);
        return value;
    } catch (const std::exception& e) {
        // Not reached by a GvException, which is no std::exception.
        if (!dynamic_cast<const GException*>(&e)) failed.skip = true;
        throw;
    }
}

// Only a request catches, not each reference in it: every name a failure
// leaves on its way out waits in the failing list and gets the one message
// here, so that a failure deep in a chain of references is not thrown again
// at every level. No operator swallows a failure of its arguments.
GvValue GvEnvironmentVariable::GetVariableValue(const GString& name) {
    if (const GvValue* cached = state->values.Find(name)) return *cached;
    const int32_t mark = failing.GetCount();
    ++recording;
    try {
        GvValue value = GetReferencedValue(name);
        --recording;
        return value;
    } catch (const GException& e) {
        --recording;
        const GLocalizedString message = e.GetFullMessage();
        for (int32_t i = mark; i < failing.GetCount(); ++i) state->errors.Set(failing[i], message);
        failing.SetSize(mark);
        throw;
    } catch (...) {
        --recording;
        failing.SetSize(mark);
        throw;
    }
}
