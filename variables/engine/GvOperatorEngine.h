#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GHashMap.h"
#include "base/core/GName.h"
#include "variables/engine/GvOperator.h"
#include "variables/engine/GvOperatorGraph.h"

// The process-wide registry of operator kinds, and the evaluation of
// operator graphs.
class GvOperatorEngine {
public:
    // Deeper nesting of operators than this fails with GvException 4380111;
    // a graph evaluated inside an operator counts on from its depth.
    static constexpr int32_t kMaxDepth = 200;

    struct MemoEntry {
        GvValue value;
        // 0 not asked, 1 being evaluated, 2 done.
        uint8_t state = 0;
    };
    // The values of one evaluation of one graph, by the operators' numbers in
    // the graph's layout.
    class Memo {
    public:
        Memo() = default;
        // Operators that have a value.
        int32_t GetCount() const { return done; }

    private:
        friend class GvOperatorEngine;
        std::shared_ptr<const GvOperatorGraph::Layout> layout;
        GArray<MemoEntry> entries;
        int32_t done = 0;
    };

    // The arguments of one operator: its children, evaluated on first demand
    // and once per evaluation.
    class Arguments : public GvArguments {
    public:
        Arguments(GvEnvironmentMap& environments, Memo& memo, int32_t number, const GvOperator& owner,
                  int32_t depth)
            : environments(environments), memo(memo), number(number), owner(owner), depth(depth) {}

        int32_t GetCount() const override;
        // An empty slot gives an empty value; an index outside the list
        // throws GvException 4380113.
        GvValue GetValue(int32_t index) override;

    private:
        GvEnvironmentMap& environments;
        Memo& memo;
        // The operator's number in the layout, -1 for one outside the graph.
        int32_t number;
        const GvOperator& owner;
        int32_t depth;
    };

    static void CreateInstance();
    static void DestroyInstance();
    // Null outside the engine's start.
    static GvOperatorEngine* GetInstance();

    static void Add(GvOperatorEngine* registry, std::unique_ptr<GvOperator> prototype);
    static void AddAlias(GvOperatorEngine* registry, const GName& id, std::unique_ptr<GvOperator> prototype);
    // A clone of the prototype of the id, or a GvOperatorUnknown for it (also
    // when the registry is absent); never null.
    static std::unique_ptr<GvOperator> CreateOperator(const GvOperatorEngine* registry, const GName& id);
    static GvOperatorPtr CreateSharedOperator(const GName& id);

    static GvOperatorPtr CreateBeginsWith();
    static GvOperatorPtr CreateContains();
    static GvOperatorPtr CreateEndsWith();
    static GvOperatorPtr CreateEquals();
    static GvOperatorPtr CreateGreaterThan();
    static GvOperatorPtr CreateLessThan();
    static GvOperatorPtr CreateMatchRegExp();
    static GvOperatorPtr CreateMultipleOf();
    static GvOperatorPtr CreateAnd();
    static GvOperatorPtr CreateOr();
    static GvOperatorPtr CreateNot();
    static GvOperatorPtr CreateIf();
    static GvOperatorPtr CreateFirst();
    static GvOperatorPtr CreateToLowerCase();
    static GvOperatorPtr CreateToUpperCase();
    static GvOperatorPtr CreateTrimLeading();
    static GvOperatorPtr CreateTrimTrailing();
    static GvOperatorPtr CreateTrim();
    static GvOperatorPtr CreateSimplify();
    static GvOperatorPtr CreateNormalize();
    static GvOperatorPtr CreateSubstring();
    static GvOperatorPtr CreateSubstringAfter();
    static GvOperatorPtr CreateSubstringBefore();
    static GvOperatorPtr CreateSearchRegExp();
    static GvOperatorPtr CreateMultiply();
    static GvOperatorPtr CreateAdd();
    static GvOperatorPtr CreateSubtract();
    static GvOperatorPtr CreateDivide();
    static GvOperatorPtr CreateModulo();

    // The value of the graph's root; empty for an empty graph. Throws
    // GvException 4380109 for several roots, 4380110 for a cycle.
    static GvValue EvaluateGraph(GvEnvironmentMap& environments, const GvOperatorGraph& graph);
    static GvValue EvaluateOperator(GvEnvironmentMap& environments, const GvOperatorGraph& graph, Memo& memo,
                                    const GvOperatorPtr& op, int32_t depth = 0);
    // Enter, Evaluate and Leave in the operator's environment; an exception
    // that is not a GException leaves as GvException 4380104.
    static GvValue EvaluateInEnvironment(GvEnvironmentMap& environments, GvOperator& op,
                                         GvArguments& arguments);

    int32_t GetPrototypeCount() const { return prototypes.GetCount(); }

private:
    static GvValue EvaluateNumber(GvEnvironmentMap& environments, Memo& memo, int32_t number, int32_t depth);

    GHashMap<GName, std::unique_ptr<GvOperator>> prototypes;
};
