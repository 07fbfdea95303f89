#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "GvTestSupport.h"
#include "variables/engine/GvAppliedVariableSet.h"
#include "variables/engine/GvOperatorBuiltIn.h"
#include "variables/engine/GvOperatorConstant.h"
#include "variables/engine/GvOperatorControl.h"
#include "variables/engine/GvVariableEngine.h"
#include "variables/engine/GvVariableSet.h"

using namespace gvtest;

namespace {

GString U(const char* text) { return GString::FromUTF8(text); }

GvOperatorPtr Const(const GvValue& value) {
    return std::make_shared<GvOperatorConstant>(value.GetVariant(), true, false, GArray<GvPredefinedValue>());
}

// An operator of the id over the given children.
GvOperatorPtr Node(GvOperatorGraph& graph, const GName& id, std::initializer_list<GvOperatorPtr> children) {
    GvOperatorPtr op = GvOperatorEngine::CreateSharedOperator(id);
    graph.AddOperator(op);
    for (const GvOperatorPtr& child : children) graph.AppendChild(op, child);
    return op;
}

GvOperatorPtr Ref(GvOperatorGraph& graph, const char* name) {
    return Node(graph, GvOperatorVariable::kID, {Const(Text(name))});
}

class VariableEngineTest : public EngineTest {
protected:
    // A variable whose graph the builder makes.
    template <class F>
    void Define(const char* name, F build, GvVariableTypes::Result type = GvVariableTypes::kVariant) {
        GString n = U(name);
        set.AddVariable(n, GvVariableTypeIds::kInline, type);
        auto graph = std::make_shared<GvOperatorGraph>();
        build(*graph);
        set.SetGraph(n, graph);
    }

    // A variable that counts its evaluations in runs[name].
    void DefineCounted(const char* name, int* runs) {
        Define(name, [runs](GvOperatorGraph& g) { g.AddOperator(std::make_shared<Counter>(runs)); });
    }

    int32_t CodeOf(GvVariableEngine& engine, const char* name, std::string* text = nullptr) {
        try {
            engine.Evaluate(U(name));
        } catch (const GException& e) {
            if (text) *text = Utf8(e.GetFullMessage().GetText());
            return e.GetCode();
        }
        return 0;
    }

    std::string ErrorOf(GvVariableEngine& engine, const char* name) {
        const GLocalizedString* error = engine.GetState().errors.Find(U(name));
        return error ? Utf8(error->GetText()) : std::string("<none>");
    }

    GvVariableSet set;
};

}  // namespace

TEST_F(VariableEngineTest, ReferencedVariablesAreComputedOnce) {
    int runsB = 0;
    DefineCounted("B", &runsB);
    Define("C", [](GvOperatorGraph& g) { Ref(g, "B"); });
    Define("A", [](GvOperatorGraph& g) {
        GvOperatorPtr add = Node(g, GvOperatorBuiltIn::kAdd, {});
        g.AppendChild(add, Ref(g, "B"));
        g.AppendChild(add, Ref(g, "B"));
        g.AppendChild(add, Ref(g, "C"));
    });
    GvVariableEngine engine(&set);
    EXPECT_EQ(engine.Evaluate(U("A")).ToInt(), 3);
    EXPECT_EQ(runsB, 1);
    EXPECT_EQ(engine.GetState().values.GetCount(), 3);
    engine.Evaluate(U("A"));
    EXPECT_EQ(runsB, 1);
    engine.RemoveValue(U("B"));
    engine.Evaluate(U("B"));
    EXPECT_EQ(runsB, 2);
    engine.ClearState();
    engine.Evaluate(U("C"));
    EXPECT_EQ(runsB, 3);
}

TEST_F(VariableEngineTest, ReferenceCyclesNameTheFirstVariable) {
    Define("A", [](GvOperatorGraph& g) { Ref(g, "B"); });
    Define("B", [](GvOperatorGraph& g) { Ref(g, "A"); });
    Define("Self", [](GvOperatorGraph& g) { Ref(g, "Self"); });
    GvVariableEngine engine(&set);
    std::string text;
    EXPECT_EQ(CodeOf(engine, "A", &text), 4380111);
    EXPECT_EQ(text, "Infinite recursion while evaluating 'A'.");
    EXPECT_EQ(ErrorOf(engine, "A"), text);
    EXPECT_EQ(ErrorOf(engine, "B"), text);
    EXPECT_EQ(CodeOf(engine, "Self", &text), 4380111);
    EXPECT_EQ(text, "Infinite recursion while evaluating 'Self'.");
    // The in-progress names are gone again.
    EXPECT_EQ(CodeOf(engine, "A"), 4380111);
}

TEST_F(VariableEngineTest, MissingVariablesAndSets) {
    set.SetName(U("Jobs"));
    Define("A", [](GvOperatorGraph& g) { Ref(g, "X"); });
    Define("Empty", [](GvOperatorGraph& g) { Node(g, GvOperatorVariable::kID, {}); });
    GvVariableEngine engine(&set);
    std::string text;
    EXPECT_EQ(CodeOf(engine, "A", &text), 4380101);
    EXPECT_EQ(text, "The Variable Set 'Jobs' does not contain a variable named 'X'.");
    EXPECT_EQ(ErrorOf(engine, "X"), text);
    EXPECT_EQ(CodeOf(engine, "Empty", &text), 4380101);
    EXPECT_EQ(text, "The Variable Set 'Jobs' does not contain a variable named ''.");

    GvVariableEngine none(false);
    EXPECT_FALSE(none.HasVariableSet());
    EXPECT_EQ(CodeOf(none, "A", &text), 4380100);
    EXPECT_EQ(text, "There is no applied Variable Set.");
}

TEST_F(VariableEngineTest, AppliedSetStandsInForAMissingSet) {
    Define("A", [](GvOperatorGraph& g) { g.AddOperator(Const(Int(4))); });
    GvVariableEngine engine(true);
    GvAppliedVariableSet* applied = GvAppliedVariableSet::GetInstance();
    ASSERT_NE(applied, nullptr);
    EXPECT_FALSE(engine.HasVariableSet());
    applied->SetVariableSet(GMaybeOwned<GvVariableSet>(set));
    EXPECT_EQ(engine.Evaluate(U("A")).ToInt(), 4);
    applied->Clear();
    EXPECT_FALSE(engine.HasVariableSet());
}

TEST_F(VariableEngineTest, FailuresAreRecordedAndTriedAgain) {
    int tries = 0;
    Define("B", [&tries](GvOperatorGraph& g) { g.AddOperator(std::make_shared<Failing>(&tries)); });
    Define("A", [](GvOperatorGraph& g) { Ref(g, "B"); });
    GvVariableEngine engine(&set);
    EXPECT_EQ(CodeOf(engine, "A"), 4380117);
    EXPECT_NE(ErrorOf(engine, "A"), "<none>");
    EXPECT_NE(ErrorOf(engine, "B"), "<none>");
    EXPECT_EQ(CodeOf(engine, "B"), 4380117);
    EXPECT_EQ(tries, 2);
    set.SetValue(U("B"), Int(1).GetVariant());
    engine.RemoveValue(U("A"));
    EXPECT_EQ(engine.Evaluate(U("A")).ToInt(), 1);
    EXPECT_EQ(ErrorOf(engine, "B"), "<none>");
    EXPECT_EQ(ErrorOf(engine, "A"), "<none>");
}

namespace {

// A leaf that fails with a std::exception.
class Throwing : public GvOperator {
public:
    GName GetID() const override { return kTestFailing; }
    GvValue Evaluate(GvEnvironment&, GvArguments&) override { throw std::runtime_error("no"); }
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<Throwing>(*this); }
};

// Asks the variable environment for a variable and swallows its failure.
class Swallowing : public GvOperator {
public:
    GName GetID() const override { return kTestFailing; }
    GName GetEnvironmentID() const override { return GvIds::kEnvironmentVariable; }
    GvValue Evaluate(GvEnvironment& environment, GvArguments&) override {
        try {
            static_cast<GvEnvironmentVariable&>(environment).GetVariableValue(U("Bad"));
        } catch (const GException&) {
        }
        return Int(1);
    }
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<Swallowing>(*this); }
};

}  // namespace

// A request made inside another one records its own failure, even when the
// asker goes on.
TEST_F(VariableEngineTest, FailureOfANestedRequestIsRecordedThere) {
    Define("Bad", [](GvOperatorGraph& g) { Ref(g, "Missing"); });
    Define("Outer", [](GvOperatorGraph& g) { g.AddOperator(std::make_shared<Swallowing>()); });
    GvVariableEngine engine(&set);
    EXPECT_EQ(engine.Evaluate(U("Outer")).ToInt(), 1);
    EXPECT_EQ(ErrorOf(engine, "Outer"), "<none>");
    EXPECT_EQ(ErrorOf(engine, "Bad"), ErrorOf(engine, "Missing"));
    EXPECT_NE(ErrorOf(engine, "Bad"), "<none>");
    EXPECT_EQ(engine.GetState().errors.GetCount(), 2);
}

// A failure at the end of a chain is recorded for every variable on the way,
// with the message the caller gets; nothing stays behind for later requests.
TEST_F(VariableEngineTest, FailuresDeepInAChainAreRecordedAtEveryLevel) {
    struct Case {
        bool standard;
        int32_t code;
    };
    Define("Fine", [](GvOperatorGraph& g) { g.AddOperator(Const(Int(2))); });
    for (const Case& c : {Case{false, 4380117}, Case{true, 4380104}}) {
        // A -> B -> C -> End, with the case's number after each name.
        auto named = [&c](const char* base) { return base + std::to_string(c.code); };
        Define(named("End").c_str(), [&c](GvOperatorGraph& g) {
            if (c.standard)
                g.AddOperator(std::make_shared<Throwing>());
            else
                g.AddOperator(std::make_shared<Failing>());
        });
        Define(named("C").c_str(), [&](GvOperatorGraph& g) { Ref(g, named("End").c_str()); });
        Define(named("B").c_str(), [&](GvOperatorGraph& g) { Ref(g, named("C").c_str()); });
        Define(named("A").c_str(), [&](GvOperatorGraph& g) { Ref(g, named("B").c_str()); });
        GvVariableEngine engine(&set);
        std::string text;
        EXPECT_EQ(CodeOf(engine, named("A").c_str(), &text), c.code);
        for (const char* name : {"A", "B", "C", "End"})
            EXPECT_EQ(ErrorOf(engine, named(name).c_str()), text) << name;
        EXPECT_EQ(engine.Evaluate(U("Fine")).ToInt(), 2);
        EXPECT_EQ(engine.GetState().errors.GetCount(), 4);
        EXPECT_EQ(ErrorOf(engine, "Fine"), "<none>");
    }
}

TEST_F(VariableEngineTest, SetValueConvertsToTheResultType) {
    Define(
        "L", [](GvOperatorGraph&) {}, GvVariableTypes::kLength);
    Define(
        "N", [](GvOperatorGraph&) {}, GvVariableTypes::kNumber);
    Define("Uses", [](GvOperatorGraph& g) { Ref(g, "L"); });
    GvVariableEngine engine(&set);
    engine.SetValue(U("L"), Text("12 mm"));
    const GvValue* l = engine.GetState().values.Find(U("L"));
    ASSERT_NE(l, nullptr);
    EXPECT_NEAR(l->ToNumber(), 34.01574803149607, 1e-9);
    EXPECT_EQ(l->GetDimension(), 1);
    EXPECT_NEAR(engine.Evaluate(U("Uses")).ToNumber(), 34.01574803149607, 1e-9);
    engine.SetValue(U("N"), Text("12 mm"));
    EXPECT_EQ(engine.Evaluate(U("N")).ToInt(), 12);
    engine.SetValue(U("Other"), Text("12 mm"));
    EXPECT_EQ(Utf8(engine.Evaluate(U("Other")).ToString()), "12 mm");
}

TEST_F(VariableEngineTest, ResultsAreConvertedAndDimensionsDropped) {
    Define(
        "S", [](GvOperatorGraph& g) { g.AddOperator(Const(Int(7))); }, GvVariableTypes::kString);
    Define(
        "Empty", [](GvOperatorGraph&) {}, GvVariableTypes::kVariant);
    GvVariableEngine engine(&set);
    GvVariant s = engine.Evaluate(U("S"));
    EXPECT_EQ(s.GetKind(), GvVariant::kText);
    EXPECT_EQ(Utf8(s.ToString()), "7");
    EXPECT_TRUE(engine.Evaluate(U("Empty")).IsEmpty());
}

TEST_F(VariableEngineTest, LongReferenceChainsStopAtTheDepthLimit) {
    // Each variable refers to the next: the nesting passes the operator
    // limit long before the stack ends.
    const int kCount = 2000;
    for (int i = 0; i < kCount; ++i) {
        std::string next = "V" + std::to_string(i + 1);
        std::string name = "V" + std::to_string(i);
        if (i + 1 == kCount)
            Define(name.c_str(), [](GvOperatorGraph& g) { g.AddOperator(Const(Int(1))); });
        else
            Define(name.c_str(), [&next](GvOperatorGraph& g) { Ref(g, next.c_str()); });
    }
    GvVariableEngine engine(&set);
    EXPECT_EQ(CodeOf(engine, "V0"), 4380111);
    EXPECT_EQ(engine.Evaluate(U("V1990")).ToInt(), 1);
}

namespace {

// A leaf that answers a fixed text and counts its evaluations.
class CountedText : public GvOperator {
public:
    CountedText(const GvValue& value, int64_t* runs) : value(value), runs(runs) {}
    GName GetID() const override { return kTestConstant; }
    GvValue Evaluate(GvEnvironment&, GvArguments&) override {
        ++*runs;
        return value;
    }
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<CountedText>(*this); }

private:
    GvValue value;
    int64_t* runs;
};

}  // namespace

// Every variable of a set asked for in turn costs a bounded number of
// operator evaluations: successes are kept; a request cut by the depth limit
// walks at most that far, since such a failure depends on the depth the
// variable is reached at and cannot be kept.
TEST_F(VariableEngineTest, EvaluatingEveryVariableGrowsLinearly) {
    struct Run {
        int64_t operators = 0;
        int32_t failed = 0;
        int64_t root = 0;
        int32_t errors = 0;
        int32_t values = 0;
        GString firstError;
    };
    auto evaluate = [](GvVariableSet& target, const GArray<GString>& names, Run& run) {
        GvVariableEngine engine(&target);
        for (const GString& name : names) {
            try {
                GvVariant value = engine.Evaluate(name);
                if (run.root == 0) run.root = value.ToInt();
            } catch (const GException&) {
                ++run.failed;
            }
        }
        run.errors = engine.GetState().errors.GetCount();
        run.values = engine.GetState().values.GetCount();
        if (const GLocalizedString* error = engine.GetState().errors.Find(names[0]))
            run.firstError = error->GetText();
    };
    auto reference = [](GvOperatorGraph& graph, const char* name, int64_t* runs) {
        GvOperatorPtr ref = GvOperatorEngine::CreateSharedOperator(GvOperatorVariable::kID);
        graph.AddOperator(ref);
        graph.AppendChild(ref, std::make_shared<CountedText>(Text(name), runs));
        return ref;
    };
    auto name = [](const char* prefix, int i) { return std::string(prefix) + std::to_string(i); };
    // V0 refers to V1, ..., the last is a number; asked first to last, or
    // last to first.
    auto chain = [&](int count, bool backwards) {
        GvVariableSet chained;
        Run run;
        GArray<GString> names;
        for (int i = 0; i < count; ++i) {
            GString n = U(name("V", i).c_str());
            chained.AddVariable(n, GvVariableTypeIds::kInline, GvVariableTypes::kVariant);
            auto graph = std::make_shared<GvOperatorGraph>();
            if (i + 1 == count)
                graph->AddOperator(std::make_shared<CountedText>(Int(1), &run.operators));
            else
                reference(*graph, name("V", i + 1).c_str(), &run.operators);
            chained.SetGraph(n, graph);
        }
        chained.GetVariableNames(names);
        if (backwards) {
            GArray<GString> reversed;
            for (int32_t i = names.GetCount(); i-- > 0;) reversed.Append(names[i]);
            names = reversed;
        }
        evaluate(chained, names, run);
        return run;
    };
    // Root adds W0 ... Wn-1, each of which refers to Hub.
    auto fanIn = [&](int count) {
        GvVariableSet wide;
        Run run;
        GString rootName = U("Root");
        GString hubName = U("Hub");
        wide.AddVariable(rootName, GvVariableTypeIds::kInline, GvVariableTypes::kVariant);
        auto root = std::make_shared<GvOperatorGraph>();
        GvOperatorPtr add = Node(*root, GvOperatorBuiltIn::kAdd, {});
        for (int i = 0; i < count; ++i) {
            GString n = U(name("W", i).c_str());
            root->AppendChild(add, reference(*root, name("W", i).c_str(), &run.operators));
            wide.AddVariable(n, GvVariableTypeIds::kInline, GvVariableTypes::kVariant);
            auto graph = std::make_shared<GvOperatorGraph>();
            reference(*graph, "Hub", &run.operators);
            wide.SetGraph(n, graph);
        }
        wide.SetGraph(rootName, root);
        wide.AddVariable(hubName, GvVariableTypeIds::kInline, GvVariableTypes::kVariant);
        auto hub = std::make_shared<GvOperatorGraph>();
        hub->AddOperator(std::make_shared<CountedText>(Int(1), &run.operators));
        wide.SetGraph(hubName, hub);
        GArray<GString> names;
        wide.GetVariableNames(names);
        evaluate(wide, names, run);
        return run;
    };
    const int32_t limit = GvOperatorEngine::kMaxDepth;
    // The last limit variables answer; each earlier one walks until the
    // limit cuts it, never further.
    const Run forwards = chain(2000, false);
    EXPECT_EQ(forwards.failed, 2000 - limit);
    EXPECT_LE(forwards.operators, int64_t{2000} * limit);
    EXPECT_EQ(forwards.errors, 2000 - limit);
    EXPECT_EQ(forwards.values, limit);
    EXPECT_EQ(Utf8(forwards.firstError), "Infinite recursion while evaluating 'test.operator.constant'.");
    for (int count : {2000, 4000}) {
        const Run backwards = chain(count, true);
        EXPECT_EQ(backwards.failed, 0) << count;
        EXPECT_EQ(backwards.operators, count) << count;
        const Run wide = fanIn(count);
        EXPECT_EQ(wide.failed, 0) << count;
        EXPECT_EQ(wide.root, count) << count;
        EXPECT_EQ(wide.operators, 2 * int64_t{count} + 1) << count;
    }
}

TEST_F(VariableEngineTest, FailOperatorMessages) {
    Define("Size", [](GvOperatorGraph& g) { Node(g, GvOperatorFail::kID, {}); });
    Define("Big", [](GvOperatorGraph& g) {
        Node(g, GvOperatorFail::kID,
             {Const(Text("Value %1 is too large (%2)")), Const(Int(250)), Const(Dbl(2.5))});
    });
    Define("Bad", [](GvOperatorGraph& g) { Node(g, GvOperatorSaveImpossible::kID, {}); });
    GvVariableEngine engine(&set);
    std::string text;
    EXPECT_EQ(CodeOf(engine, "Size", &text), 4380108);
    EXPECT_EQ(text, "None of the conditions are met for variable 'Size'.");
    EXPECT_EQ(CodeOf(engine, "Big", &text), 4380108);
    EXPECT_EQ(text, "Value 250 is too large (2.5)");
    EXPECT_EQ(CodeOf(engine, "Bad", &text), 4380108);
    EXPECT_EQ(text, "Expression has syntax error for variable 'Bad'.");
}

TEST_F(VariableEngineTest, FailFillsEveryPlaceholder) {
    Define("Nine", [](GvOperatorGraph& g) {
        GvOperatorPtr fail = Node(g, GvOperatorFail::kID, {Const(Text("%1%2%3%4%5%6%7%8%9"))});
        for (int i = 1; i <= 9; ++i) g.AppendChild(fail, Const(Int(i)));
    });
    GvVariableEngine engine(&set);
    std::string text;
    EXPECT_EQ(CodeOf(engine, "Nine", &text), 4380108);
    EXPECT_EQ(text, "123456789");
}

TEST_F(VariableEngineTest, InRange) {
    struct Case {
        std::initializer_list<GvValue> args;
        bool expected;
    };
    const Case cases[] = {
        {{Int(3), Text("[1,5]")}, true},
        {{Int(5), Text("[1,5]")}, true},
        {{Int(3), Text("[ 5 , 1 ]")}, true},
        {{Int(3), Text("[1;5]"), Text("(1,5)"), Text("abc")}, false},
        {{Int(0), Text("x")}, false},
        {{Text("[-1,1]"), Int(7)}, false},
        {{Int(2), Text("[1,1e1]")}, true},
        {{Int(2), Text("[1,,5]")}, false},
        {{Int(2), Text("[,5]")}, false},
        {{Int(9), Text("[1,2]"), Text("[8,9]")}, true},
        {{Int(3)}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Apply(GvOperatorInRange::kID, c.args).ToBool(), c.expected);
    double low = 0;
    double high = 0;
    EXPECT_TRUE(GvOperatorInRange::ParseRange(GvOperatorInRange::MakeRangeText(5, 1.5), low, high));
    EXPECT_EQ(low, 1.5);
    EXPECT_EQ(high, 5);
    EXPECT_EQ(Utf8(GvOperatorInRange::MakeRangeText(5, 1.5).ToString()), "[1.5,5]");
}
