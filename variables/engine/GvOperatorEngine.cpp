#include "variables/engine/GvOperatorEngine.h"

#include <exception>
#include <new>

#include "variables/engine/GvErrorCodes.h"
#include "variables/engine/GvException.h"
#include "variables/engine/GvOperatorBuiltIn.h"

namespace {

GvOperatorEngine* gOperatorEngine = nullptr;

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

namespace {

// The depth of the operator being evaluated on this thread, -1 outside an
// evaluation: a graph evaluated inside an operator (a reference to another
// variable) goes on from there, so nested graphs share one depth limit.
thread_local int32_t currentDepth = -1;

class DepthScope {
public:
    explicit DepthScope(int32_t depth) : saved(currentDepth) { currentDepth = depth; }
    ~DepthScope() { currentDepth = saved; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    int32_t saved;
};

}  // namespace

int32_t GvOperatorEngine::Arguments::GetCount() const {
    return number < 0 ? 0 : memo.layout->nodes[number].count;
}

GvValue GvOperatorEngine::Arguments::GetValue(int32_t index) {
    if (index < 0 || index >= GetCount()) throw GvException(GvMessage::kMissingParameters, owner.GetID());
    const int32_t child = memo.layout->children[memo.layout->nodes[number].first + index];
    if (child < 0) return GvValue();
    return EvaluateNumber(environments, memo, child, depth + 1);
}

GvValue GvOperatorEngine::EvaluateGraph(GvEnvironmentMap& environments, const GvOperatorGraph& graph) {
    Memo memo;
    memo.layout = graph.GetLayout();
    if (memo.layout->severalRoots) throw GvException(GvMessage::kSeveralRoots);
    if (memo.layout->root < 0) return GvValue();
    memo.entries.SetSize(memo.layout->ops.GetCount());
    return EvaluateNumber(environments, memo, memo.layout->root, currentDepth + 1);
}

GvValue GvOperatorEngine::EvaluateOperator(GvEnvironmentMap& environments, const GvOperatorGraph& graph,
                                           Memo& memo, const GvOperatorPtr& op, int32_t depth) {
    const std::shared_ptr<const GvOperatorGraph::Layout>& layout = graph.GetLayout();
    if (memo.layout != layout) {
        memo.layout = layout;
        memo.entries.SetSize(0);
        memo.entries.SetSize(layout->ops.GetCount());
        memo.done = 0;
    }
    const int32_t* number = layout->numbers.Find(op.get());
    if (number) return EvaluateNumber(environments, memo, *number, depth);
    // Not in the graph: no children, nothing to remember.
    if (depth >= kMaxDepth) throw GvException(GvMessage::kInfiniteRecursion, op->GetID());
    Arguments arguments(environments, memo, -1, *op, depth);
    DepthScope scope(depth);
    return EvaluateInEnvironment(environments, *op, arguments);
}

GvValue GvOperatorEngine::EvaluateNumber(GvEnvironmentMap& environments, Memo& memo, int32_t number,
                                         int32_t depth) {
    MemoEntry& entry = memo.entries[number];
    if (entry.state == 2) return entry.value;
    if (entry.state == 1) throw GvException(GvMessage::kCycle);
    // The layout outlives the graph's next change: the memo holds it.
    const GvOperatorGraph::Layout& layout = *memo.layout;
    const GvOperatorGraph::Layout::Node& node = layout.nodes[number];
    GvOperator& op = *node.op;
    if (depth >= kMaxDepth) throw GvException(GvMessage::kInfiniteRecursion, op.GetID());
    entry.state = 1;
    // The children's operators and values are read next: ask for them early,
    // since operators lie scattered in memory.
    for (int32_t k = 0; k < node.count; ++k) {
        const int32_t child = layout.children[node.first + k];
        if (child < 0) continue;
        __builtin_prefetch(layout.nodes[child].op);
        __builtin_prefetch(&memo.entries[child]);
    }
    Arguments arguments(environments, memo, number, op, depth);
    DepthScope scope(depth);
    // A failure leaves the entry unasked; no catch, so that a failure deep in
    // nested references is not thrown again at every level on its way out.
    struct Unmark {
        Memo& memo;
        int32_t number;
        bool done = false;
        ~Unmark() {
            if (!done) memo.entries[number].state = 0;
        }
    } unmark{memo, number};
    GvValue result = EvaluateInEnvironment(environments, op, arguments);
    MemoEntry& done = memo.entries[number];
    done.value = result;
    done.state = 2;
    ++memo.done;
    unmark.done = true;
    return result;
}

GvValue GvOperatorEngine::EvaluateInEnvironment(GvEnvironmentMap& environments, GvOperator& op,
                                                GvArguments& arguments) {
    GvEnvironment& environment = environments.GetEnvironment(op.GetEnvironmentID());
    EnvironmentScope scope(environment);
    // A GException that is no std::exception passes without being caught.
    try {
        return op.Evaluate(environment, arguments);
    } catch (const std::bad_alloc& e) {
        if (dynamic_cast<const GException*>(&e)) throw;
        throw GMemoryException();
    } catch (const std::exception& e) {
        if (dynamic_cast<const GException*>(&e)) throw;
        throw GvException(GvMessage::kEvaluationError, op.GetID());
    }
}
