#include "variables/engine/GvOperatorEngine.h"

#include <exception>
#include <new>

#include "variables/engine/GvException.h"
#include "variables/engine/GvOperatorBuiltIn.h"

namespace {

GvOperatorEngine* gOperatorEngine = nullptr;

const GvOperatorList kNoChildren;

// Leave runs however Evaluate ends; its own exceptions are dropped.
class EnvironmentScope {
public:
    explicit EnvironmentScope(GvEnvironment& environment) : environment(environment) { environment.Enter(); }
    ~EnvironmentScope() {
        try {
            environment.Leave();
        } catch (...) {
        }
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    GvEnvironment& environment;
};

}  // namespace

void GvOperatorEngine::CreateInstance() {
    if (!gOperatorEngine) gOperatorEngine = new GvOperatorEngine;
}

void GvOperatorEngine::DestroyInstance() {
    delete gOperatorEngine;
    gOperatorEngine = nullptr;
}

GvOperatorEngine* GvOperatorEngine::GetInstance() { return gOperatorEngine; }

void GvOperatorEngine::Add(GvOperatorEngine* registry, std::unique_ptr<GvOperator> prototype) {
    if (!registry || !prototype) return;
    GName id = prototype->GetID();
    registry->prototypes.Set(id, std::move(prototype));
}

void GvOperatorEngine::AddAlias(GvOperatorEngine* registry, const GName& id,
                                std::unique_ptr<GvOperator> prototype) {
    if (!registry || !prototype) return;
    registry->prototypes.Set(id, std::move(prototype));
}

std::unique_ptr<GvOperator> GvOperatorEngine::CreateOperator(const GvOperatorEngine* registry,
                                                             const GName& id) {
    if (registry) {
        const std::unique_ptr<GvOperator>* prototype = registry->prototypes.Find(id);
        if (prototype && *prototype) return (*prototype)->Clone();
    }
    return std::make_unique<GvOperatorUnknown>(id);
}

GvOperatorPtr GvOperatorEngine::CreateSharedOperator(const GName& id) {
    return GvOperatorPtr(CreateOperator(GetInstance(), id));
}

#define GV_CREATE(name, id) \
    GvOperatorPtr GvOperatorEngine::Create##name() { return CreateSharedOperator(GvOperatorBuiltIn::id); }
GV_CREATE(BeginsWith, kBeginsWith)
GV_CREATE(Contains, kContains)
GV_CREATE(EndsWith, kEndsWith)
GV_CREATE(Equals, kEquals)
GV_CREATE(GreaterThan, kGreaterThan)
GV_CREATE(LessThan, kLessThan)
GV_CREATE(MatchRegExp, kMatchRegExp)
GV_CREATE(MultipleOf, kMultipleOf)
GV_CREATE(And, kAnd)
GV_CREATE(Or, kOr)
GV_CREATE(Not, kNot)
GV_CREATE(If, kIf)
GV_CREATE(First, kFirst)
GV_CREATE(ToLowerCase, kToLowerCase)
GV_CREATE(ToUpperCase, kToUpperCase)
GV_CREATE(TrimLeading, kTrimLeading)
GV_CREATE(TrimTrailing, kTrimTrailing)
GV_CREATE(Trim, kTrim)
GV_CREATE(Simplify, kSimplify)
GV_CREATE(Normalize, kNormalize)
GV_CREATE(Substring, kSubstring)
GV_CREATE(SubstringAfter, kSubstringAfter)
GV_CREATE(SubstringBefore, kSubstringBefore)
GV_CREATE(SearchRegExp, kSearchRegExp)
GV_CREATE(Multiply, kMultiply)
GV_CREATE(Add, kAdd)
GV_CREATE(Subtract, kSubtract)
GV_CREATE(Divide, kDivide)
GV_CREATE(Modulo, kModulo)
#undef GV_CREATE

GvValue GvOperatorEngine::Arguments::GetValue(int32_t index) {
    if (index < 0 || index >= children.GetCount())
        throw GvException(GvMessage::kMissingParameters, owner.GetID());
    const GvOperatorPtr& child = children[index];
    if (!child) return GvValue();
    return EvaluateOperator(environments, graph, memo, child, depth + 1);
}

GvValue GvOperatorEngine::EvaluateGraph(GvEnvironmentMap& environments, const GvOperatorGraph& graph) {
    GvOperatorPtr root = graph.GetRoot();
    if (!root) return GvValue();
    Memo memo(64);
    return EvaluateOperator(environments, graph, memo, root, 0);
}

GvValue GvOperatorEngine::EvaluateOperator(GvEnvironmentMap& environments, const GvOperatorGraph& graph,
                                           Memo& memo, const GvOperatorPtr& op, int32_t depth) {
    const GvOperator* key = op.get();
    if (const MemoEntry* entry = memo.Find(key)) {
        if (!entry->done) throw GvException(GvMessage::kCycle);
        return entry->value;
    }
    if (depth >= kMaxDepth) throw GvException(GvMessage::kInfiniteRecursion, op->GetID());
    memo.Set(key, MemoEntry());
    const GvOperatorList* children = graph.FindChildren(op);
    Arguments arguments(environments, graph, memo, children ? *children : kNoChildren, *op, depth);
    GvValue result;
    try {
        result = EvaluateInEnvironment(environments, *op, arguments);
    } catch (...) {
        memo.Remove(key);
        throw;
    }
    MemoEntry* entry = memo.Find(key);
    entry->value = result;
    entry->done = true;
    return result;
}

GvValue GvOperatorEngine::EvaluateInEnvironment(GvEnvironmentMap& environments, GvOperator& op,
                                                GvArguments& arguments) {
    GvEnvironment& environment = environments.GetEnvironment(op.GetEnvironmentID());
    EnvironmentScope scope(environment);
    try {
        return op.Evaluate(environment, arguments);
    } catch (const GException&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw GMemoryException();
    } catch (const std::exception&) {
        throw GvException(GvMessage::kEvaluationError, op.GetID());
    }
}
