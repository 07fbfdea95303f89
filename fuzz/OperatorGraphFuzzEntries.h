#pragma once

// The body of the operator graph's fuzz target, shared with the test that
// replays its seeds. It answers false when an invariant breaks.
//
// The bytes describe a graph: a count of operators, each an id from the
// registry (current, legacy or unknown) or a leaf value, then (parent,
// child) pairs, 0xFF standing for an empty slot. Cycles, shared children and
// several roots are all allowed. The graph is evaluated, turned into a tree,
// evaluated again and edited, on a thread with a 512 KB stack.

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "SmallStack.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "variables/engine/GvException.h"
#include "variables/engine/GvLib.h"
#include "variables/engine/GvOperatorBuiltIn.h"
#include "variables/engine/GvOperatorEngine.h"
#include "variables/engine/GvOperatorGraph.h"

namespace vandrelfuzz {

class FuzzLeaf : public GvOperator {
public:
    explicit FuzzLeaf(const GvValue& value) : value(value) {}
    GName GetID() const override { return GName("fuzz.operator.leaf"); }
    GvValue Evaluate(GvEnvironment&, GvArguments&) override { return value; }
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<FuzzLeaf>(*this); }

private:
    GvValue value;
};

class FuzzReader {
public:
    FuzzReader(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool AtEnd() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    GString Text() {
        size_t length = Byte() % 48;
        if (length > size - at) length = size - at;
        GString text = GString::FromUTF8(data + at, static_cast<int>(length));
        at += length;
        return text;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// The registry's current operator ids, in the order GvOperatorBuiltIn
// declares them; the engine's test checks each against its text.
constexpr int kBuiltInOperatorIdCount = 29;
inline const GName* BuiltInOperatorIds() {
    static const GName ids[kBuiltInOperatorIdCount] = {
        GvOperatorBuiltIn::kBeginsWith,
        GvOperatorBuiltIn::kContains,
        GvOperatorBuiltIn::kEndsWith,
        GvOperatorBuiltIn::kEquals,
        GvOperatorBuiltIn::kGreaterThan,
        GvOperatorBuiltIn::kLessThan,
        GvOperatorBuiltIn::kMatchRegExp,
        GvOperatorBuiltIn::kMultipleOf,
        GvOperatorBuiltIn::kAnd,
        GvOperatorBuiltIn::kOr,
        GvOperatorBuiltIn::kNot,
        GvOperatorBuiltIn::kIf,
        GvOperatorBuiltIn::kFirst,
        GvOperatorBuiltIn::kToLowerCase,
        GvOperatorBuiltIn::kToUpperCase,
        GvOperatorBuiltIn::kTrimLeading,
        GvOperatorBuiltIn::kTrimTrailing,
        GvOperatorBuiltIn::kTrim,
        GvOperatorBuiltIn::kSimplify,
        GvOperatorBuiltIn::kNormalize,
        GvOperatorBuiltIn::kSubstring,
        GvOperatorBuiltIn::kSubstringAfter,
        GvOperatorBuiltIn::kSubstringBefore,
        GvOperatorBuiltIn::kSearchRegExp,
        GvOperatorBuiltIn::kMultiply,
        GvOperatorBuiltIn::kAdd,
        GvOperatorBuiltIn::kSubtract,
        GvOperatorBuiltIn::kDivide,
        GvOperatorBuiltIn::kModulo,
    };
    return ids;
}

// The current ids, then legacy ids and one that no operator has.
constexpr int kFuzzOperatorIdCount = kBuiltInOperatorIdCount + 4;
inline const GName* FuzzOperatorIds() {
    static const std::vector<GName> ids = [] {
        std::vector<GName> all(BuiltInOperatorIds(), BuiltInOperatorIds() + kBuiltInOperatorIdCount);
        all.push_back(GName("com.orvanta.operator.javascript.IF"));
        all.push_back(GName("com.orvanta.javascript.substring.before"));
        all.push_back(GName("com.orvanta.operator.javascript.SearchRegExp"));
        all.push_back(GName("com.orvanta.operator.unknown.fuzz"));
        return all;
    }();
    return ids.data();
}

inline GvValue FuzzLeafValue(FuzzReader& in) {
    GvValue value;
    const uint8_t kind = in.Byte();
    switch (kind % 6) {
        case 0:
            value.SetString(in.Text());
            break;
        case 1:
            value.SetInt(static_cast<int8_t>(in.Byte()));
            break;
        case 2:
            value.SetDouble(static_cast<int8_t>(in.Byte()) / 4.0);
            break;
        case 3:
            value.SetBool(in.Byte() & 1);
            break;
        case 4:
            break;
        default:
            value.SetDouble(static_cast<int8_t>(in.Byte()) / 8.0);
            break;
    }
    value.SetDimension(static_cast<int32_t>(kind / 6 % 4) - 1);
    return value;
}

// The outcome of one evaluation: the code thrown, or the value's text form,
// type and dimension.
struct FuzzOutcome {
    int32_t code = 0;
    GString text;
    int32_t type = -1;
    int32_t dimension = 0;
    bool operator==(const FuzzOutcome& other) const {
        return code == other.code && type == other.type && dimension == other.dimension && text == other.text;
    }
};

// Only GException may leave; anything else breaks the target.
inline bool FuzzEvaluate(GvEnvironmentMap& environments, const GvOperatorGraph& graph, FuzzOutcome& out) {
    try {
        GvValue value = GvOperatorEngine::EvaluateGraph(environments, graph);
        out.text = value.ToString();
        out.type = value.GetType();
        out.dimension = value.GetDimension();
    } catch (const GException& e) {
        out.code = e.GetCode();
    } catch (...) {
        return false;
    }
    return true;
}

inline bool FuzzOperatorGraphBody(const uint8_t* data, size_t size) {
    FuzzReader in(data, size);
    const int count = 1 + in.Byte() % 255;
    std::vector<GvOperatorPtr> ops;
    GvOperatorGraph graph;
    for (int i = 0; i < count && !in.AtEnd(); ++i) {
        const uint8_t pick = in.Byte();
        if (pick % 48 < kFuzzOperatorIdCount)
            ops.push_back(GvOperatorEngine::CreateSharedOperator(FuzzOperatorIds()[pick % 48]));
        else
            ops.push_back(std::make_shared<FuzzLeaf>(FuzzLeafValue(in)));
    }
    if (ops.empty()) return true;
    const int n = static_cast<int>(ops.size());
    graph.AddOperator(ops[0]);
    int edges = 0;
    while (!in.AtEnd() && edges < 512) {
        const GvOperatorPtr& parent = ops[in.Byte() % n];
        const uint8_t child = in.Byte();
        graph.AppendChild(parent, child == 0xFF ? nullptr : ops[child % n]);
        ++edges;
    }

    GvEnvironmentMap environments;
    FuzzOutcome first;
    if (!FuzzEvaluate(environments, graph, first)) return false;
    // The same graph gives the same outcome again.
    FuzzOutcome again;
    if (!FuzzEvaluate(environments, graph, again) || !(again == first)) return false;

    // A tree of small graphs evaluates as the graph did (MakeTree may clone
    // exponentially many operators, so only small ones are turned).
    if (edges <= 24) {
        GvOperatorGraph tree(graph);
        bool turned = false;
        try {
            tree.MakeTree();
            turned = true;
        } catch (const GvException& e) {
            if (e.GetCode() != 4380110 && e.GetCode() != 4380109) return false;
        }
        if (turned) {
            FuzzOutcome fromTree;
            if (!FuzzEvaluate(environments, tree, fromTree)) return false;
            if (first.code != 4380110 && !(fromTree == first)) return false;
            // A tree stays one.
            GvOperatorGraph twice(tree);
            twice.MakeTree();
            if (twice.GetEntryCount() != tree.GetEntryCount()) return false;
        }
    }

    // Edits end in a graph that still evaluates or fails cleanly.
    try {
        GvOperatorPtr copy = graph.CopySubtree(ops[0]);
        graph.MergeAt(graph.GetPosition(ops[n / 2]), copy);
        graph.InsertOperator({ops[n - 1], 1}, GvOperatorEngine::CreateFirst());
        graph.ReplaceOperator(ops[n / 3], ops[n / 4]);
        graph.RemoveOperator(ops[n / 5]);
        graph.SetChild(ops[0], n % 7, ops[n - 1]);
        graph.RemoveChild(ops[0], 0);
    } catch (const GException&) {
    } catch (...) {
        return false;
    }
    FuzzOutcome edited;
    return FuzzEvaluate(environments, graph, edited);
}

struct FuzzRun {
    const uint8_t* data;
    size_t size;
    bool result;
};

inline void* FuzzRunThread(void* argument) {
    FuzzRun* run = static_cast<FuzzRun*>(argument);
    run->result = FuzzOperatorGraphBody(run->data, run->size);
    return nullptr;
}

// Runs the body on a thread with the small stack.
inline bool FuzzOperatorGraph(const uint8_t* data, size_t size) {
    static const bool started = [] {
        GvLib::Initialize();
        return true;
    }();
    (void)started;
    FuzzRun run{data, size, false};
    return RunOnSmallStack(FuzzRunThread, &run) && run.result;
}

}  // namespace vandrelfuzz
