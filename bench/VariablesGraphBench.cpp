// The variables engine's evaluation of a generated graph of 100,000
// operators (arithmetic, comparisons, logic and text operators; every
// operator the child of about two others), beside the same computation
// written as plain C++: a table of nodes in dependency order with values in
// std::variant and std::string. Cold is a first evaluation (every operator
// runs once); Memoised asks every operator again with the memo of that run.
//
//   bench_VariablesGraphBench --benchmark_out=vars.json
//   bench/ratios.py --base Engine vars.json

#include <benchmark/benchmark.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/startup/GBaseLib.h"
#include "variables/engine/GvLib.h"
#include "variables/engine/GvOperatorBuiltIn.h"
#include "variables/engine/GvOperatorEngine.h"
#include "variables/engine/GvOperatorGraph.h"

namespace {

// Counts the final joining node too: 99,999 nodes are generated in layers and one root is added.
constexpr int kOperators = 100000;
constexpr int kLayers = 100;

// The last entry is used for the root alone. A new kind needs a case in MakeOperator and in
// PlainEvaluate, or the two sides no longer compute the same.
enum class Kind {
    kNumberLeaf,
    kTextLeaf,
    kAdd,
    kSubtract,
    kMultiply,
    kGreater,
    kEquals,
    kContains,
    kAnd,
    kNot,
    kIf,
    kLower,
    kUpper,
    kJoinAll
};
// The values index byType in MakeNodes, which has three entries, so they must stay 0 to 2.
enum class Type { kNumber, kBool, kText };

struct Node {
    Kind kind;
    Type type;
    // Indexes into the node table, always lower than the node's own. A -1 stands for a literal
    // operand whose value is in number.
    std::vector<int> children;
    double number = 0;
    std::string text;
};

// Gives the engine a fixed value as an operator. It ignores environment and arguments, so its cost
// is that of a call and a copy of the value.
class Leaf : public GvOperator {
public:
    explicit Leaf(const GvValue& value) : value(value) {}
    GName GetID() const override { return GName("bench.operator.leaf"); }
    GvValue Evaluate(GvEnvironment&, GvArguments&) override { return value; }
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<Leaf>(*this); }

private:
    GvValue value;
};

// Nodes in dependency order; each picks its children among the two layers
// before its own, preferring those nobody uses yet. The last node joins the
// texts of all nodes still unused, so the graph has one root.
std::vector<Node> MakeNodes() {
    // The fixed seed gives the same graph in every run, since the standard prescribes the sequence
    // of mt19937. Adding, removing or reordering a draw changes all nodes after it.
    std::mt19937 rng(7);
    const int perLayer = kOperators / kLayers;
    std::vector<Node> nodes;
    std::vector<int> uses;
    std::vector<std::vector<int>> byType[3];
    for (auto& t : byType) t.resize(kLayers);
    const char* words[] = {"Report", "invoice", "PROOF", "Cover", "page", "Final"};
    auto pick = [&](int layer, Type type) {
        // Tries the layer just before, then the one before that. A pool with entries always yields
        // a child: up to three draws are turned down if already used, and the fourth is taken
        // regardless.
        for (int back = 1; back <= 2; ++back) {
            int from = layer - back;
            if (from < 0) break;
            auto& pool = byType[static_cast<int>(type)][from];
            if (pool.empty()) continue;
            for (int tries = 0; tries < 4; ++tries) {
                int candidate = pool[rng() % pool.size()];
                if (uses[candidate] == 0 || tries == 3) return candidate;
            }
        }
        // Reached only when both near layers lack the type; then the nearest earlier layer that
        // has it serves, used or not.
        for (int from = layer - 1; from >= 0; --from) {
            auto& pool = byType[static_cast<int>(type)][from];
            if (!pool.empty()) return pool[rng() % pool.size()];
        }
        // No earlier node has this type. The caller must replace the node, as -1 would otherwise
        // be read as a literal operand.
        return -1;
    };
    for (int i = 0; i < kOperators - 1; ++i) {
        // With 1,000 nodes a layer, node 2,345 is in layer 2. The highest index here is 99,998, so
        // the layer stays below kLayers.
        const int layer = i / perLayer;
        Node node;
        const unsigned roll = rng() % 100;
        if (layer == 0) {
            if (roll < 60) {
                // Eighths from 0 to 124.875, which a double holds exactly.
                node = {Kind::kNumberLeaf, Type::kNumber, {}, static_cast<double>(rng() % 1000) / 8, {}};
            } else {
                node = {Kind::kTextLeaf,
                        Type::kText,
                        {},
                        0,
                        std::string(words[rng() % 6]) + "-" + std::to_string(i)};
            }
        } else {
            static const Kind kinds[] = {Kind::kAdd,     Kind::kAdd,    Kind::kSubtract, Kind::kMultiply,
                                         Kind::kGreater, Kind::kEquals, Kind::kContains, Kind::kAnd,
                                         Kind::kNot,     Kind::kIf,     Kind::kLower,    Kind::kUpper};
            // Of the 100 rolls, 100 = 8 * 12 + 4, so the first four entries come up nine times and
            // the others eight. Add stands twice and gets 18 in 100.
            node.kind = kinds[roll % 12];
            switch (node.kind) {
                case Kind::kAdd:
                case Kind::kSubtract:
                case Kind::kMultiply:
                    node.type = Type::kNumber;
                    // Operands in braces are evaluated left to right, so the order of the random
                    // draws is fixed. As plain function arguments they could be drawn in another
                    // order and give another graph.
                    node.children = {pick(layer, Type::kNumber), pick(layer, Type::kNumber)};
                    break;
                case Kind::kGreater:
                case Kind::kEquals:
                    node.type = Type::kBool;
                    node.children = {pick(layer, Type::kNumber), pick(layer, Type::kNumber)};
                    break;
                case Kind::kContains:
                    node.type = Type::kBool;
                    node.children = {pick(layer, Type::kText), pick(layer, Type::kText)};
                    break;
                case Kind::kAnd:
                    node.type = Type::kBool;
                    node.children = {pick(layer, Type::kBool), pick(layer, Type::kBool)};
                    break;
                case Kind::kNot:
                    node.type = Type::kBool;
                    node.children = {pick(layer, Type::kBool)};
                    break;
                case Kind::kIf:
                    node.type = Type::kText;
                    node.children = {pick(layer, Type::kBool), pick(layer, Type::kText),
                                     pick(layer, Type::kText)};
                    break;
                default:
                    node.type = Type::kText;
                    node.children = {pick(layer, Type::kText)};
                    break;
            }
            bool ok = true;
            for (int c : node.children) ok = ok && c >= 0;
            // Happens in layer 1, for instance: layer 0 has only numbers and texts, so And, Not
            // and If find no boolean there and become the number 1.5.
            if (!ok) node = {Kind::kNumberLeaf, Type::kNumber, {}, 1.5, {}};
        }
        // Multiplication stays near 1 so that the numbers do not overflow.
        if (node.kind == Kind::kMultiply) {
            // The second operand becomes a literal between 1.000 and 1.004. This comes before the
            // uses are counted, so the child picked for that place is not marked as used and may
            // still be picked or joined at the end.
            node.children[1] = -1;
            node.number = 1.0 + static_cast<double>(rng() % 5) / 1000;
        }
        uses.push_back(0);
        for (int c : node.children) {
            if (c >= 0) ++uses[c];
        }
        // Filed after the picks, and picks look at earlier layers only, so a node can never become
        // its own ancestor.
        byType[static_cast<int>(node.type)][layer].push_back(i);
        nodes.push_back(std::move(node));
    }
    Node root{Kind::kJoinAll, Type::kText, {}, 0, {}};
    // Every node is thus a child of a later node or of the root, and evaluating the root reaches
    // the whole table. The ascending order also fixes the order of the joined text.
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
        if (uses[i] == 0) root.children.push_back(i);
    }
    nodes.push_back(std::move(root));
    return nodes;
}

// Both contenders work from this one table, which is built at the first call.
const std::vector<Node>& Nodes() {
    static const std::vector<Node> nodes = MakeNodes();
    return nodes;
}

// ---- the engine ----

struct EngineGraph {
    GvOperatorGraph graph;
    // Parallel to the node table: ops[i] is the operator of node i, and the last one is the root.
    // The literal factors of the multiplications are in the graph but not in this list.
    std::vector<GvOperatorPtr> ops;
};

GvOperatorPtr MakeOperator(const Node& node) {
    switch (node.kind) {
        case Kind::kNumberLeaf: {
            GvValue v;
            v.SetNumber(node.number);
            return std::make_shared<Leaf>(v);
        }
        case Kind::kTextLeaf:
            return std::make_shared<Leaf>(GvValue::Text(GString(node.text.c_str())));
        case Kind::kAdd:
            return GvOperatorEngine::CreateAdd();
        case Kind::kSubtract:
            return GvOperatorEngine::CreateSubtract();
        case Kind::kMultiply:
            return GvOperatorEngine::CreateMultiply();
        case Kind::kGreater:
            return GvOperatorEngine::CreateGreaterThan();
        case Kind::kEquals:
            return GvOperatorEngine::CreateEquals();
        case Kind::kContains:
            return GvOperatorEngine::CreateContains();
        case Kind::kAnd:
            return GvOperatorEngine::CreateAnd();
        case Kind::kNot:
            return GvOperatorEngine::CreateNot();
        case Kind::kIf:
            return GvOperatorEngine::CreateIf();
        case Kind::kLower:
            return GvOperatorEngine::CreateToLowerCase();
        case Kind::kUpper:
            return GvOperatorEngine::CreateToUpperCase();
        case Kind::kJoinAll:
            // The root is a lower-case operator with many children. The plain side matches it by
            // joining the children's texts with spaces and lowering the result, and Agree checks
            // that both give the same text.
            return GvOperatorEngine::CreateToLowerCase();
    }
    return nullptr;
}

EngineGraph& Engine() {
    // Built once and held by a pointer that is never deleted, so no graph is torn down at exit.
    // The library is initialised before the first operator is made.
    static EngineGraph* built = [] {
        GvLib::Initialize();
        auto* g = new EngineGraph;
        const std::vector<Node>& nodes = Nodes();
        g->graph.BeginChanges();
        for (const Node& node : nodes) g->ops.push_back(MakeOperator(node));
        // Linking is a second pass over finished operators. Children are appended in table order,
        // which decides the operand order of Subtract, Greater, Contains and If and the text order
        // of the root.
        for (size_t i = 0; i < nodes.size(); ++i) {
            for (int c : nodes[i].children) {
                if (c >= 0) {
                    g->graph.AppendChild(g->ops[i], g->ops[c]);
                } else {
                    // Each literal operand gets a leaf of its own, always as the second child,
                    // since MakeNodes puts -1 there only.
                    GvValue factor;
                    factor.SetDouble(nodes[i].number);
                    g->graph.AppendChild(g->ops[i], std::make_shared<Leaf>(factor));
                }
            }
        }
        g->graph.EndChanges();
        return g;
    }();
    return *built;
}

// ---- plain C++ ----

using Value = std::variant<double, bool, std::string>;

std::string NumberText(double v) {
    // Large enough for any finite double: up to 309 digits before the point, a sign, the point and
    // six decimals. Should the conversion fail, the text is empty.
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    std::string s(buffer, error == std::errc() ? end : buffer);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        // Trailing zeros go first and then a bare point: 2.5 is written as 2.500000 and becomes
        // 2.5, while 3 goes from 3.000000 over "3." to 3.
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

std::string TextOf(const Value& v) {
    if (auto* d = std::get_if<double>(&v)) return NumberText(*d);
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    return std::get<std::string>(v);
}

std::string Lowered(std::string s) {
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void PlainEvaluate(const std::vector<Node>& nodes, std::vector<Value>& values) {
    // Resets all values but keeps the vector's storage between runs. The strings of the last run
    // are released here, so each run allocates its long texts again.
    values.assign(nodes.size(), Value());
    // One forward pass is enough because children stand before their parents. It also means that
    // both branches of an If are computed, whichever is chosen.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        auto num = [&](int k) {
            // A negative index stands for the node's own literal. std::get throws if the child
            // holds another type, which the typed picks in MakeNodes rule out.
            return n.children[k] < 0 ? n.number : std::get<double>(values[n.children[k]]);
        };
        auto flag = [&](int k) { return std::get<bool>(values[n.children[k]]); };
        // The reference stays valid because values is not resized during the pass, and a node
        // never reads its own slot.
        auto text = [&](int k) -> const std::string& { return std::get<std::string>(values[n.children[k]]); };
        switch (n.kind) {
            case Kind::kNumberLeaf:
                values[i] = n.number;
                break;
            case Kind::kTextLeaf:
                values[i] = n.text;
                break;
            case Kind::kAdd:
                values[i] = num(0) + num(1);
                break;
            case Kind::kSubtract:
                values[i] = num(0) - num(1);
                break;
            case Kind::kMultiply:
                values[i] = num(0) * num(1);
                break;
            case Kind::kGreater: {
                double r = num(0), x = num(1);
                // True only if the first operand is larger by more than 0.001: 5 against 4.5 is
                // true, 5 against 4.9995 is not.
                values[i] = !(x > r || std::fabs(r - x) <= 0.001);
                break;
            }
            case Kind::kEquals:
                // The same tolerance as above, so 2 and 2.0005 count as equal and neither is
                // greater.
                values[i] = std::fabs(num(1) - num(0)) <= 0.001;
                break;
            case Kind::kContains:
                // Case is ignored by lowering copies of both texts: "Report-12" contains
                // "REPORT-1".
                values[i] = Lowered(text(0)).find(Lowered(text(1))) != std::string::npos;
                break;
            case Kind::kAnd:
                values[i] = flag(0) && flag(1);
                break;
            case Kind::kNot:
                values[i] = !flag(0);
                break;
            case Kind::kIf:
                values[i] = flag(0) ? text(1) : text(2);
                break;
            case Kind::kLower:
                values[i] = Lowered(text(0));
                break;
            case Kind::kUpper: {
                std::string s = text(0);
                for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                values[i] = std::move(s);
                break;
            }
            case Kind::kJoinAll: {
                std::string s;
                for (size_t k = 0; k < n.children.size(); ++k) {
                    if (k) s += ' ';
                    // Children of any type are joined, so PROOF-3, 2.5 and true give "proof-3 2.5
                    // true" after lowering.
                    s += TextOf(values[n.children[k]]);
                }
                values[i] = Lowered(std::move(s));
                break;
            }
        }
    }
}

std::string Utf8(const GString& text) {
    GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

// The two computations agree before anything is timed.
bool Agree() {
    // Checked once and remembered, so only the first caller pays. It also builds the table and the
    // engine's graph ahead of the timed loops. Comparing the root's text is enough to bring in
    // every node, as each one leads to the root.
    static const bool agree = [] {
        EngineGraph& g = Engine();
        GvEnvironmentMap environments;
        std::string engine = Utf8(GvOperatorEngine::EvaluateGraph(environments, g.graph).ToString());
        std::vector<Value> values;
        PlainEvaluate(Nodes(), values);
        return engine == std::get<std::string>(values.back());
    }();
    return agree;
}

void Graph_Cold_Engine(benchmark::State& state) {
    if (!Agree()) return state.SkipWithError("the engine and the plain code disagree");
    EngineGraph& g = Engine();
    GvEnvironmentMap environments;
    // No memo is handed in, so one round's results are not there for the next.
    for (auto _ : state) benchmark::DoNotOptimize(GvOperatorEngine::EvaluateGraph(environments, g.graph));
    state.SetItemsProcessed(state.iterations() * kOperators);
}

void Graph_Cold_Plain(benchmark::State& state) {
    if (!Agree()) return state.SkipWithError("the engine and the plain code disagree");
    // Declared outside the loop so that the vector's storage is allocated once and not timed in
    // every round.
    std::vector<Value> values;
    for (auto _ : state) {
        PlainEvaluate(Nodes(), values);
        benchmark::DoNotOptimize(values.back());
    }
    state.SetItemsProcessed(state.iterations() * kOperators);
}

void Graph_Memoised_Engine(benchmark::State& state) {
    EngineGraph& g = Engine();
    GvEnvironmentMap environments;
    GvOperatorEngine::Memo memo;
    // Evaluating the root fills the memo before the timing starts. The loop must pass this same
    // memo, as a new one would measure a cold run.
    GvOperatorEngine::EvaluateOperator(environments, g.graph, memo, g.ops.back());
    for (auto _ : state) {
        for (const GvOperatorPtr& op : g.ops)
            benchmark::DoNotOptimize(GvOperatorEngine::EvaluateOperator(environments, g.graph, memo, op));
    }
    state.SetItemsProcessed(state.iterations() * kOperators);
}

void Graph_Memoised_Plain(benchmark::State& state) {
    std::vector<Value> values;
    PlainEvaluate(Nodes(), values);
    for (auto _ : state) {
        for (const Value& v : values) {
            // Copying a finished value is the plain counterpart of asking the memo: a number costs
            // next to nothing, a long text an allocation.
            Value copy = v;
            benchmark::DoNotOptimize(copy);
        }
    }
    state.SetItemsProcessed(state.iterations() * kOperators);
}

// Named with the contender last, for bench/ratios.py.
const bool kRegistered = [] {
    // Registration happens while kRegistered is initialised, before main runs; the bool only gives
    // the lambda a variable to initialise.
    benchmark::RegisterBenchmark("Graph/Cold/Engine", Graph_Cold_Engine)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Graph/Cold/Plain", Graph_Cold_Plain)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Graph/Memoised/Engine", Graph_Memoised_Engine)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Graph/Memoised/Plain", Graph_Memoised_Plain)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
