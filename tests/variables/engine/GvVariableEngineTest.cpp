#include <gtest/gtest.h>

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
    applied->SetVariableSet(&set, false);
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
