/*
 * Exercises the operator engine from its message texts and id lookup up to the evaluation of whole
 * graphs. A typical test links operators into a GvOperatorGraph and evaluates it; the engine
 * starts at the root, operators ask for their children through GvArguments, and a memo holds
 * results so that a shared child runs once. Errors are told apart by the code in the exception.
 * Helper operators and environments count their calls through pointers into the test or throw on
 * purpose, which shows how often something ran and not just what came out. The last test uses no
 * fixture, as it starts and stops the library itself.
 */
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <string>

#include "../../../fuzz/OperatorGraphFuzzEntries.h"
#include "GvTestSupport.h"
#include "base/io/GStringFileManager.h"
#include "variables/engine/GvErrorCodes.h"
#include "variables/engine/GvOperatorBuiltIn.h"

using gvtest::Int;
using gvtest::kRegisteredOperators;
using gvtest::Leaf;
using gvtest::Text;
using gvtest::Utf8;

namespace {

class GvOperatorEngineTest : public gvtest::EngineTest {
protected:
    // Evaluates the graph for its error alone: the value is dropped and 0 stands for success,
    // which collides with no code of the message table because those begin at 4380000.
    int32_t ApplyGraphCode(const GvOperatorGraph& graph) {
        try {
            GvOperatorEngine::EvaluateGraph(environments, graph);
        } catch (const GException& e) {
            return e.GetCode();
        }
        return 0;
    }
};

TEST_F(GvOperatorEngineTest, MessageTableHasItsFiftyTexts) {
    const int32_t codes[] = {4380000, 4380001, 4380002, 4380003, 4380004, 4380005, 4380010, 4380011, 4380012,
                             4380100, 4380101, 4380102, 4380103, 4380104, 4380105, 4380106, 4380107, 4380108,
                             4380109, 4380110, 4380111, 4380112, 4380113, 4380114, 4380115, 4380116, 4380117,
                             4380118, 4380119, 4380120, 4380121, 4380122, 4380123, 4380130, 4380131, 4380132,
                             4380133, 4380150, 4380151, 4380152, 4380153, 4380154, 4380155, 4380156, 4380157,
                             4380158, 4380159, 4380200, 4380201, 4380300};
    // Ties the list to the table at compile time. Both have 50 entries, so a text added to the
    // table stops the build until its code is listed here.
    static_assert(sizeof(codes) / sizeof(codes[0]) == GvMessage::kTableCount);
    for (int32_t code : codes) {
        GString text;
        EXPECT_TRUE(GStringFileManager::TryGetString(code, text)) << code;
        EXPECT_FALSE(text.IsEmpty()) << code;
    }
    // A sample compared letter for letter. The %1 stays in the text because GetString receives
    // only the code and has nothing to put in its place.
    struct Case {
        int32_t code;
        const char* text;
    } cases[] = {
        {4380005, "This variable uses the unknown variable type \"%1\" and cannot be edited."},
        {4380109, "Operator graph has more than one root."},
        {4380110, "Operator graph has cycli."},
        {4380116, "Error while evaluating variable: invalid regular expression."},
        {4380150, "XML environment has invald parameter count."},
        {4380153, "The XPath doesn't refer to a value."},
        {4380201, "copy"},
        {4380300,
         "This variable has settings not supported by this version of the software. These may be "
         "removed when saving."},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8(GStringFileManager::GetString(c.code)), c.text) << c.code;
    // Line breaks become the platform's single CR.
    EXPECT_EQ(Utf8(GStringFileManager::GetString(4380103)),
              "This variable is not fully supported by this version of the software.\rThe operator '%1' is "
              "unknown.");
}

// The arguments after the code fill %1 and %2 in order, whether they come as strings or as a
// GName.
TEST_F(GvOperatorEngineTest, ExceptionMessagesCarryTheirArguments) {
    GvException two(4380101, GString("Set"), GString("width"));
    EXPECT_EQ(two.GetCode(), 4380101);
    EXPECT_EQ(Utf8(two.GetMessageText()),
              "The Variable Set 'Set' does not contain a variable named 'width'.");
    GvException named(4380112, GName("com.orvanta.operator.x"));
    EXPECT_EQ(Utf8(named.GetMessageText()), "Error while saving operator named 'com.orvanta.operator.x'.");
    // A localized argument is itself looked up by code: 4380120 yields "Add", which then goes into
    // the text of 4380114.
    GvException nested(4380114, GLocalizedString(4380120));
    EXPECT_EQ(Utf8(nested.GetMessageText()), "Unsupported parameters while evaluating 'Add'.");
    // An exception built from another one's message must carry over the arguments as well as the
    // code, or the text would lose its 'Add'.
    GvException copied(nested.GetMessage());
    EXPECT_EQ(copied.GetCode(), 4380114);
    EXPECT_EQ(Utf8(copied.GetMessageText()), Utf8(nested.GetMessageText()));
}

TEST_F(GvOperatorEngineTest, EveryIdAndLegacyIdCreatesItsOperator) {
    // The texts below are compared with this array position by position, so both must keep the
    // same order.
    const GName* current = vandrelfuzz::BuiltInOperatorIds();
    const char* texts[] = {
        "com.orvanta.operator.beginswith",
        "com.orvanta.operator.contains",
        "com.orvanta.operator.endswith",
        "com.orvanta.operator.equals",
        "com.orvanta.operator.greaterthan",
        "com.orvanta.operator.lessthan",
        "com.orvanta.operator.matchregexp",
        "com.orvanta.operator.multipleof",
        "com.orvanta.operator.and",
        "com.orvanta.operator.or",
        "com.orvanta.operator.not",
        "com.orvanta.operator.if",
        "com.orvanta.operator.first",
        "com.orvanta.operator.tolowercase",
        "com.orvanta.operator.touppercase",
        "com.orvanta.operator.whitespace.trimleading",
        "com.orvanta.operator.whitespace.trimtrailing",
        "com.orvanta.operator.whitespace.trim",
        "com.orvanta.operator.whitespace.simplify",
        "com.orvanta.operator.whitespace.normalize",
        "com.orvanta.operator.substring",
        "com.orvanta.operator.substring.after",
        "com.orvanta.operator.substring.before",
        "com.orvanta.operator.searchregexp",
        "com.orvanta.operator.multiply",
        "com.orvanta.operator.add",
        "com.orvanta.operator.subtract",
        "com.orvanta.operator.divide",
        "com.orvanta.operator.modulo",
    };
    // The loop below runs to a bare 29 over both arrays; this keeps that bound right for each of
    // them.
    static_assert(vandrelfuzz::kBuiltInOperatorIdCount == 29 && sizeof(texts) / sizeof(texts[0]) == 29);
    GvOperatorEngine* registry = GvOperatorEngine::GetInstance();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->GetPrototypeCount(), kRegisteredOperators);
    for (int i = 0; i < 29; ++i) {
        // Spelling the ids out, instead of using the constants on both sides, makes a changed
        // constant fail here.
        EXPECT_EQ(current[i], GName(texts[i]));
        std::unique_ptr<GvOperator> op = GvOperatorEngine::CreateOperator(registry, GName(texts[i]));
        EXPECT_EQ(op->GetID(), current[i]) << texts[i];
        // A placeholder for an unknown id reports the requested id too, so the check above would
        // pass for it. Only the type shows that a real operator was found.
        EXPECT_EQ(dynamic_cast<GvOperatorUnknown*>(op.get()), nullptr) << texts[i];
        EXPECT_EQ(op->GetEnvironmentID(), GvIds::kEnvironmentDefault);
        EXPECT_EQ(op->Clone()->GetID(), current[i]);
    }
    // An operator made from an old id reports the current one, so the old spelling disappears once
    // the operator exists. The lookup is exact: AND, OR, NOT, IF and SearchRegExp have capitals
    // here, and the two substring ids have no "operator" part.
    struct Legacy {
        const char* id;
        GName current;
    } legacy[] = {
        {"com.orvanta.operator.javascript.beginswith", GvOperatorBuiltIn::kBeginsWith},
        {"com.orvanta.operator.javascript.contains", GvOperatorBuiltIn::kContains},
        {"com.orvanta.operator.javascript.endswith", GvOperatorBuiltIn::kEndsWith},
        {"com.orvanta.operator.javascript.equals", GvOperatorBuiltIn::kEquals},
        {"com.orvanta.operator.javascript.greaterthan", GvOperatorBuiltIn::kGreaterThan},
        {"com.orvanta.operator.javascript.lessthan", GvOperatorBuiltIn::kLessThan},
        {"com.orvanta.operator.javascript.matchregexp", GvOperatorBuiltIn::kMatchRegExp},
        {"com.orvanta.operator.javascript.multipleof", GvOperatorBuiltIn::kMultipleOf},
        {"com.orvanta.operator.javascript.AND", GvOperatorBuiltIn::kAnd},
        {"com.orvanta.operator.javascript.OR", GvOperatorBuiltIn::kOr},
        {"com.orvanta.operator.javascript.NOT", GvOperatorBuiltIn::kNot},
        {"com.orvanta.operator.javascript.IF", GvOperatorBuiltIn::kIf},
        {"com.orvanta.operator.javascript.first", GvOperatorBuiltIn::kFirst},
        {"com.orvanta.operator.javascript.tolowercase", GvOperatorBuiltIn::kToLowerCase},
        {"com.orvanta.operator.javascript.touppercase", GvOperatorBuiltIn::kToUpperCase},
        {"com.orvanta.javascript.substring.after", GvOperatorBuiltIn::kSubstringAfter},
        {"com.orvanta.javascript.substring.before", GvOperatorBuiltIn::kSubstringBefore},
        {"com.orvanta.operator.javascript.SearchRegExp", GvOperatorBuiltIn::kSearchRegExp},
    };
    static_assert(sizeof(legacy) / sizeof(legacy[0]) == 18);
    for (const Legacy& l : legacy) {
        std::unique_ptr<GvOperator> op = GvOperatorEngine::CreateOperator(registry, GName(l.id));
        EXPECT_EQ(op->GetID(), l.current) << l.id;
    }
    // Spelled otherwise, a legacy id is unknown.
    EXPECT_NE(
        dynamic_cast<GvOperatorUnknown*>(
            GvOperatorEngine::CreateOperator(registry, GName("com.orvanta.operator.javascript.if")).get()),
        nullptr);
    // The shortcut functions must arrive at the same ids as a lookup by name.
    EXPECT_EQ(GvOperatorEngine::CreateIf()->GetID(), GvOperatorBuiltIn::kIf);
    EXPECT_EQ(GvOperatorEngine::CreateModulo()->GetID(), GvOperatorBuiltIn::kModulo);
}

// An id without a prototype does not stop a graph from being built. A placeholder keeps the id,
// takes data and can be cloned; error 4380103, with the id in its text, comes when a value is
// asked of it.
TEST_F(GvOperatorEngineTest, UnknownIdsFailOnlyWhenEvaluated) {
    GName id("com.orvanta.operator.future");
    GvOperatorPtr op = GvOperatorEngine::CreateSharedOperator(id);
    EXPECT_EQ(op->GetID(), id);
    // Version 7 passes because the placeholder does not judge the version of its data. A known
    // operator such as add refuses even 2.
    EXPECT_TRUE(op->SetData(nullptr, 7));
    EXPECT_EQ(op->Clone()->GetID(), id);
    GvOperatorGraph graph;
    graph.AddOperator(op);
    try {
        GvOperatorEngine::EvaluateGraph(environments, graph);
        // FAIL is fatal and returns from the test, so an evaluation that wrongly succeeds cannot
        // slip past the catch block.
        FAIL();
    } catch (const GvException& e) {
        EXPECT_EQ(e.GetCode(), 4380103);
        EXPECT_EQ(Utf8(e.GetMessageText()),
                  "This variable is not fully supported by this version of the software.\rThe operator "
                  "'com.orvanta.operator.future' is unknown.");
    }
    // Without a registry an operator is still made.
    EXPECT_EQ(GvOperatorEngine::CreateOperator(nullptr, GvOperatorBuiltIn::kAdd)->GetID(),
              GvOperatorBuiltIn::kAdd);
}

TEST_F(GvOperatorEngineTest, RegistryKeepsTheLaterPrototype) {
    // A registry of its own keeps the test id out of the shared one, whose prototype count other
    // tests compare with a fixed number.
    GvOperatorEngine registry;
    GName id("test.operator.twice");
    GvOperatorEngine::AddAlias(&registry, id, std::make_unique<gvtest::Constant>(Int(1)));
    // The second prototype takes the place of the first under the same id. The count therefore
    // stays at 1, and the evaluation below gives 2 and not 1.
    GvOperatorEngine::AddAlias(&registry, id, std::make_unique<gvtest::Constant>(Int(2)));
    EXPECT_EQ(registry.GetPrototypeCount(), 1);
    GvOperatorGraph graph;
    graph.AddOperator(GvOperatorPtr(GvOperatorEngine::CreateOperator(&registry, id)));
    EXPECT_EQ(GvOperatorEngine::EvaluateGraph(environments, graph).ToInt(), 2);
}

// A graph without a root is no error, in contrast to one with several roots.
TEST_F(GvOperatorEngineTest, EmptyGraphGivesAnEmptyValue) {
    GvOperatorGraph graph;
    GvValue v = GvOperatorEngine::EvaluateGraph(environments, graph);
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(v.GetDimension(), 0);
}

// The counter hangs in three places, twice under add and once under a multiply that is itself a
// child of add, but one evaluation may run it once only. The second half shows the reverse: a
// child that nobody asks for does not run at all.
TEST_F(GvOperatorEngineTest, SharedChildRunsOnceAndUnusedFailureStaysSilent) {
    int runs = 0;
    int failures = 0;
    GvOperatorGraph graph;
    GvOperatorPtr add = GvOperatorEngine::CreateAdd();
    GvOperatorPtr counter = std::make_shared<gvtest::Counter>(&runs);
    graph.AppendChild(add, counter);
    graph.AppendChild(add, counter);
    GvOperatorPtr inner = GvOperatorEngine::CreateMultiply();
    graph.AppendChild(inner, counter);
    graph.AppendChild(add, inner);
    // The counter's value is its run number, so a single run gives 1 + 1 + 1 = 3. Running it anew
    // for each place would give 1 + 2 + 3 = 6.
    EXPECT_EQ(GvOperatorEngine::EvaluateGraph(environments, graph).ToNumber(), 3);
    EXPECT_EQ(runs, 1);
    // A second evaluation has a memo of its own.
    EXPECT_EQ(GvOperatorEngine::EvaluateGraph(environments, graph).ToNumber(), 6);
    EXPECT_EQ(runs, 2);

    GvOperatorGraph lazy;
    GvOperatorPtr orOp = GvOperatorEngine::CreateOr();
    // The or has its answer after the first true child and never asks for the failing one, whose
    // count stays 0.
    lazy.AppendChild(orOp, Leaf(gvtest::Bool(true)));
    lazy.AppendChild(orOp, std::make_shared<gvtest::Failing>(&failures));
    EXPECT_TRUE(GvOperatorEngine::EvaluateGraph(environments, lazy).ToBool());
    EXPECT_EQ(failures, 0);
}

// Every edit shows in the next evaluation, also edits inside a bracket and
// on a copy of the graph.
TEST_F(GvOperatorEngineTest, EditsShowInTheNextEvaluation) {
    // The steps build on each other, so each expected number depends on the edits before it: 2 + 3
    // = 5, and then 2 + 10 = 12 once slot 1 is replaced.
    GvOperatorGraph graph;
    GvOperatorPtr add = GvOperatorEngine::CreateAdd();
    GvOperatorPtr two = Leaf(Int(2));
    graph.AppendChild(add, two);
    graph.AppendChild(add, Leaf(Int(3)));
    EXPECT_EQ(GvOperatorEngine::EvaluateGraph(environments, graph).ToNumber(), 5);
    graph.SetChild(add, 1, Leaf(Int(10)));
    EXPECT_EQ(GvOperatorEngine::EvaluateGraph(environments, graph).ToNumber(), 12);
    // The evaluation runs while the bracket is still open and must see the replacement already:
    // -10 + 10 = 0.
    graph.BeginChanges();
    graph.ReplaceOperator(two, Leaf(Int(-10)));
    EXPECT_EQ(GvOperatorEngine::EvaluateGraph(environments, graph).ToNumber(), 0);
    graph.EndChanges();
    // A new multiply goes in above the sum and becomes the root. The graph now computes (-10 + 10)
    // * 4, which is 0 again.
    GvOperatorPtr top = GvOperatorEngine::CreateMultiply();
    graph.InsertOperator({top, 0}, nullptr);
    graph.AppendChild(top, add);
    graph.AppendChild(top, Leaf(Int(4)));
    EXPECT_EQ(graph.GetRoot(), top);
    EXPECT_EQ(GvOperatorEngine::EvaluateGraph(environments, graph).ToNumber(), 0);
    GvOperatorGraph copy(graph);
    // Taking the -10 out of the copy leaves 10 * 4 = 40 there. The original still gives 0,
    // although both graphs hold the same add operator.
    copy.RemoveChild(add, 0);
    EXPECT_EQ(GvOperatorEngine::EvaluateGraph(environments, copy).ToNumber(), 40);
    // The copy shares the operators, not the child lists.
    EXPECT_EQ(GvOperatorEngine::EvaluateGraph(environments, graph).ToNumber(), 0);
    // An operator without a parent is a second root beside the multiply, which makes the graph
    // invalid until it is cleared.
    graph.AddOperator(Leaf(Int(1)));
    EXPECT_EQ(ApplyGraphCode(graph), 4380109);
    graph.Clear();
    EXPECT_TRUE(GvOperatorEngine::EvaluateGraph(environments, graph).IsEmpty());
    // A memo follows its graph to the layout after a change.
    GvOperatorEngine::Memo memo;
    // The child lists belong to the graph and not to the operators, so after Clear the same add
    // starts without children and the sum is 1.
    graph.AppendChild(add, Leaf(Int(1)));
    EXPECT_EQ(GvOperatorEngine::EvaluateOperator(environments, graph, memo, add).ToNumber(), 1);
    graph.AppendChild(add, Leaf(Int(1)));
    // The memo already holds 1 for this operator. Returning it would miss the child just added, so
    // the changed graph has to make the old entry void.
    EXPECT_EQ(GvOperatorEngine::EvaluateOperator(environments, graph, memo, add).ToNumber(), 2);
}

TEST_F(GvOperatorEngineTest, FailedChildIsNotMemoised) {
    // A failure leaves no memo entry, so a later demand tries again.
    int failures = 0;
    GvOperatorGraph graph;
    GvOperatorPtr failing = std::make_shared<gvtest::Failing>(&failures);
    GvOperatorPtr root = GvOperatorEngine::CreateFirst();
    graph.AppendChild(root, failing);
    // Calling EvaluateOperator with a memo of the test's own lets the same memo serve two
    // evaluations and be inspected between them; EvaluateGraph takes none.
    GvOperatorEngine::Memo memo;
    EXPECT_THROW(GvOperatorEngine::EvaluateOperator(environments, graph, memo, root), GvException);
    // Neither the failing child nor the root that asked for it has left an entry.
    EXPECT_EQ(memo.GetCount(), 0);
    EXPECT_THROW(GvOperatorEngine::EvaluateOperator(environments, graph, memo, root), GvException);
    // Both calls reached the failing operator. A remembered failure would have left this at 1.
    EXPECT_EQ(failures, 2);
}

TEST_F(GvOperatorEngineTest, EmptySlotsAnswerEmptyAndIndexesAreChecked) {
    GvOperatorGraph graph;
    GvOperatorPtr root = GvOperatorEngine::CreateFirst();
    // Setting slot 2 of an operator without children fills slots 0 and 1 with empty ones, hence
    // the count of 3. The first operator answers with the empty slot 0 and does not search on to
    // the 5.
    graph.SetChild(root, 2, Leaf(Int(5)));
    ASSERT_EQ(graph.GetChildren(root).GetCount(), 3);
    EXPECT_TRUE(GvOperatorEngine::EvaluateGraph(environments, graph).IsEmpty());

    // add of an empty value is an unsupported parameter, not a crash.
    GvOperatorGraph sum;
    GvOperatorPtr add = GvOperatorEngine::CreateAdd();
    sum.SetChild(add, 1, Leaf(Int(5)));
    try {
        GvOperatorEngine::EvaluateGraph(environments, sum);
        FAIL();
    } catch (const GvException& e) {
        EXPECT_EQ(e.GetCode(), 4380114);
    }

    // Asks for the child at an index chosen by the test, whether or not there is one, which the
    // built-in operators used here give no direct way to do.
    class Reader : public GvOperator {
    public:
        explicit Reader(int32_t index) : index(index) {}
        GName GetID() const override { return GName("test.operator.reader"); }
        GvValue Evaluate(GvEnvironment&, GvArguments& args) override { return args.GetValue(index); }
        std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<Reader>(*this); }
        int32_t index;
    };
    // With one child, 0 is the valid index. These values lie just below it, just past the end and
    // far past the end; each must raise 4380113, whereas an empty slot inside the range answers
    // with an empty value.
    for (int32_t index : {-1, 1, 1000}) {
        GvOperatorGraph reading;
        GvOperatorPtr reader = std::make_shared<Reader>(index);
        reading.AppendChild(reader, Leaf(Int(1)));
        try {
            GvOperatorEngine::EvaluateGraph(environments, reading);
            FAIL() << index;
        } catch (const GvException& e) {
            EXPECT_EQ(e.GetCode(), 4380113) << index;
        }
    }
}

// The roots are counted before anything runs, so an invalid graph has no side effects.
TEST_F(GvOperatorEngineTest, SeveralRootsFailBeforeAnyEvaluation) {
    int runs = 0;
    GvOperatorGraph graph;
    // The counter sits below one of the two roots. Had the engine begun with that root before
    // noticing the other, runs would no longer be 0.
    graph.AppendChild(GvOperatorEngine::CreateFirst(), std::make_shared<gvtest::Counter>(&runs));
    graph.AddOperator(GvOperatorEngine::CreateAnd());
    try {
        GvOperatorEngine::EvaluateGraph(environments, graph);
        FAIL();
    } catch (const GvException& e) {
        EXPECT_EQ(e.GetCode(), 4380109);
    }
    EXPECT_EQ(runs, 0);
}

TEST_F(GvOperatorEngineTest, CyclesAndDeepNestingFailCleanly) {
    // a -> b -> c -> b: the root is a, the cycle lies below it.
    GvOperatorGraph graph;
    GvOperatorPtr a = GvOperatorEngine::CreateFirst();
    GvOperatorPtr b = GvOperatorEngine::CreateFirst();
    GvOperatorPtr c = GvOperatorEngine::CreateFirst();
    graph.AppendChild(a, b);
    graph.AppendChild(b, c);
    graph.AppendChild(c, b);
    GvOperatorEngine::Memo memo;
    try {
        // a asks for b, b for c, and c for b again while b is still waiting for its own result.
        // That second request is what raises 4380110, before the depth limit comes into play.
        GvOperatorEngine::EvaluateOperator(environments, graph, memo, a);
        FAIL();
    } catch (const GvException& e) {
        EXPECT_EQ(e.GetCode(), 4380110);
    }
    // None of the three operators finished, so none may have left a result behind.
    EXPECT_EQ(memo.GetCount(), 0);

    // A chain deeper than the cap fails with 4380111; one within it answers.
    for (int32_t depth : {GvOperatorEngine::kMaxDepth - 1, GvOperatorEngine::kMaxDepth + 50}) {
        GvOperatorGraph chain;
        GvOperatorPtr top = GvOperatorEngine::CreateFirst();
        GvOperatorPtr at = top;
        // top counts as the first link, so the loop brings the chain to depth operators, and the
        // leaf below makes it one more. With kMaxDepth - 1 that is exactly kMaxDepth nested
        // operators, which must still give the 9 from the bottom.
        for (int32_t i = 1; i < depth; ++i) {
            GvOperatorPtr next = GvOperatorEngine::CreateFirst();
            chain.AppendChild(at, next);
            at = next;
        }
        chain.AppendChild(at, Leaf(Int(9)));
        int32_t code = 0;
        try {
            EXPECT_EQ(GvOperatorEngine::EvaluateGraph(environments, chain).ToInt(), 9);
        } catch (const GvException& e) {
            code = e.GetCode();
        }
        // code stays 0 unless an exception arrives, so a single line covers both the chain that
        // answers and the one that is cut off.
        EXPECT_EQ(code, depth < GvOperatorEngine::kMaxDepth ? 0 : 4380111) << depth;
    }
}

// Counts entries and exits in integers owned by the test, which must outlive it. A clone copies
// the pointers and so adds to the same totals, whichever instance the engine works with.
class CountingEnvironment : public GvEnvironment {
public:
    CountingEnvironment(int* enters, int* leaves, bool throwOnLeave)
        : enters(enters), leaves(leaves), throwOnLeave(throwOnLeave) {}
    GName GetID() const override { return GName("test.environment.counting"); }
    std::unique_ptr<GvEnvironment> Clone() const override {
        return std::make_unique<CountingEnvironment>(*this);
    }
    void Enter() override { ++*enters; }
    void Leave() override {
        // Counted before the throw, so an exit that fails is still seen as an exit.
        ++*leaves;
        if (throwOnLeave) throw GvException(4380108, GString("leave"));
    }

private:
    int* enters;
    int* leaves;
    bool throwOnLeave;
};

// Asks to be run in the environment given by its id, which makes the engine find and enter that
// one first. It then either throws like its base class or returns 4.
class InEnvironment : public gvtest::Failing {
public:
    InEnvironment(const GName& environment, bool fail) : environment(environment), fail(fail) {}
    GName GetEnvironmentID() const override { return environment; }
    GvValue Evaluate(GvEnvironment& env, GvArguments& args) override {
        if (fail) return gvtest::Failing::Evaluate(env, args);
        return Int(4);
    }
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<InEnvironment>(*this); }

private:
    GName environment;
    bool fail;
};

// Goes through the four combinations of a failing operator and a failing Leave. In each of them
// the environment is entered once and left once, so an exception from the operator does not skip
// the exit.
TEST_F(GvOperatorEngineTest, EnvironmentsAreEnteredAndLeft) {
    int enters = 0;
    int leaves = 0;
    GName id("test.environment.counting");
    for (bool throwOnLeave : {false, true}) {
        for (bool fail : {false, true}) {
            // The counters belong to the whole test and would otherwise add up over the four
            // rounds.
            enters = leaves = 0;
            GvEnvironmentMap map;
            map.AddEnvironment(std::make_unique<CountingEnvironment>(&enters, &leaves, throwOnLeave));
            GvOperatorGraph graph;
            graph.AddOperator(std::make_shared<InEnvironment>(id, fail));
            int32_t code = 0;
            try {
                GvOperatorEngine::EvaluateGraph(map, graph);
            } catch (const GvException& e) {
                code = e.GetCode();
            }
            // An exception from Leave never reaches the caller. With a sound operator the code is
            // 0 although Leave threw 4380108, and with a failing one the operator's own 4380117
            // comes through and is not replaced.
            EXPECT_EQ(code, fail ? 4380117 : 0);
            EXPECT_EQ(enters, 1);
            EXPECT_EQ(leaves, 1);
        }
    }
    // Unknown to the map and the registry.
    GvOperatorGraph graph;
    graph.AddOperator(std::make_shared<InEnvironment>(GName("com.orvanta.environment.none"), false));
    try {
        GvOperatorEngine::EvaluateGraph(environments, graph);
        FAIL();
    } catch (const GvException& e) {
        EXPECT_EQ(e.GetCode(), 4380102);
        EXPECT_NE(Utf8(e.GetMessageText()).find("The environment 'com.orvanta.environment.none' is unknown."),
                  std::string::npos);
    }
    // The registry makes the default environment on first use.
    EXPECT_NE(GvEnvironmentRegistry::GetInstance()->Create(GvIds::kEnvironmentDefault), nullptr);
    // The registry answers an unknown id with null; it is the evaluation above that turns a
    // missing environment into error 4380102.
    EXPECT_EQ(GvEnvironmentRegistry::GetInstance()->Create(GName("com.orvanta.environment.none")), nullptr);
    EXPECT_EQ(environments.GetEnvironment(GvIds::kEnvironmentDefault).GetID(), GvIds::kEnvironmentDefault);
}

// An operator may throw something the engine does not know, here a std::out_of_range. It reaches
// the caller as a GvException with code 4380104, so catching the engine's own type is enough for
// this case too.
TEST_F(GvOperatorEngineTest, ForeignExceptionsLeaveAsEngineExceptions) {
    class Thrower : public gvtest::Failing {
    public:
        GvValue Evaluate(GvEnvironment&, GvArguments&) override { throw std::out_of_range("index"); }
        std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<Thrower>(*this); }
    };
    GvOperatorGraph graph;
    graph.AddOperator(std::make_shared<Thrower>());
    try {
        GvOperatorEngine::EvaluateGraph(environments, graph);
        FAIL();
    } catch (const GvException& e) {
        EXPECT_EQ(e.GetCode(), 4380104);
    }
}

// Kept operator data: the element read is written back as it was, until
// the data change.
std::string WriteOperator(GvOperator& op, int32_t& version) {
    // Both libxml2 objects sit in smart pointers because WriteDataOrCopy can throw, as it does for
    // the processing instruction in the next test, and they must be released then as well.
    std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> buffer(xmlBufferCreate(), xmlBufferFree);
    std::unique_ptr<xmlTextWriter, void (*)(xmlTextWriterPtr)> writer(xmlNewTextWriterMemory(buffer.get(), 0),
                                                                      xmlFreeTextWriter);
    xmlTextWriterStartElement(writer.get(), BAD_CAST "Operator");
    op.WriteDataOrCopy(writer.get(), version);
    xmlTextWriterEndElement(writer.get());
    // Ends the writer early so that its pending output is in the buffer before the content is
    // read.
    writer.reset();
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())));
}

// An operator the engine does not know has to carry its data through unchanged, so the element it
// was given is kept and copied out again. This lasts until the data are marked as changed, after
// which nothing of it is written.
TEST_F(GvOperatorEngineTest, KeptDataAreWrittenBackVerbatim) {
    // Holds the kinds of content the copy must manage: attributes, an escaped ampersand, text, a
    // nested element, a CDATA section and a comment.
    const char xml[] =
        "<Data a=\"1\" b=\"x&amp;y\">text<Inner c=\"2\">deep</Inner><![CDATA[<raw>]]><!--note--></Data>";
    xmlDocPtr doc = xmlReadMemory(xml, sizeof(xml) - 1, nullptr, nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    GvOperatorPtr unknown = GvOperatorEngine::CreateSharedOperator(GName("com.orvanta.operator.newer"));
    EXPECT_TRUE(unknown->SetData(xmlDocGetRootElement(doc), 3));
    // The document goes before anything is written, so the operator must have made a copy of its
    // own rather than remember the node.
    xmlFreeDoc(doc);
    EXPECT_TRUE(unknown->HasKeptData());
    EXPECT_TRUE(unknown->HasDataToWrite());
    int32_t version = 0;
    // The name Data is not repeated. Its attributes and content move into the Operator element
    // that the caller has opened.
    EXPECT_EQ(WriteOperator(*unknown, version),
              "<Operator a=\"1\" b=\"x&amp;y\">text<Inner "
              "c=\"2\">deep</Inner><![CDATA[<raw>]]><!--note--></Operator>\n");
    // Kept data go out under the version they came in with, here 3, since their content has not
    // been converted.
    EXPECT_EQ(version, 3);
    // A clone (MakeTree makes them) writes the same data.
    std::unique_ptr<GvOperator> clone = unknown->Clone();
    int32_t cloneVersion = 0;
    EXPECT_EQ(WriteOperator(*clone, cloneVersion), WriteOperator(*unknown, version));
    EXPECT_EQ(cloneVersion, 3);
    // (The line end is the writer's: indentation is on again, as the caller had it.)
    unknown->SetDataChanged();
    // With the copy dropped the placeholder has no data of its own: the element is empty and the
    // version falls from 3 to 1.
    EXPECT_FALSE(unknown->HasKeptData());
    EXPECT_EQ(WriteOperator(*unknown, version), "<Operator/>");
    EXPECT_EQ(version, 1);

    // The base accepts version 1 only.
    GvOperatorPtr add = GvOperatorEngine::CreateAdd();
    EXPECT_FALSE(add->SetData(nullptr, 2));
    // A refused version leaves the operator as if no data had been offered to it.
    EXPECT_FALSE(add->IsDataRead());
    // Null data in the accepted version count as read, yet they leave the operator with nothing to
    // write.
    EXPECT_TRUE(add->SetData(nullptr, 1));
    EXPECT_FALSE(add->HasDataToWrite());

    // A processing instruction cannot be written back.
    const char withPI[] = "<Data><?pi x?></Data>";
    doc = xmlReadMemory(withPI, sizeof(withPI) - 1, nullptr, nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    // SetData takes the element with the instruction in it; the error comes only when the kept
    // copy is to be written.
    unknown->SetData(xmlDocGetRootElement(doc), 1);
    xmlFreeDoc(doc);
    try {
        WriteOperator(*unknown, version);
        FAIL();
    } catch (const GvException& e) {
        // Writing stops with an exception instead of leaving the instruction out, so the loss of
        // data does not go unnoticed.
        EXPECT_EQ(e.GetCode(), 4380112);
    }
}

}  // namespace

namespace {

// The registries live between the first start and the last stop; a stop
// without a start changes nothing.
TEST(GvLibStartStop, RegistriesLiveBetweenStartAndStop) {
    // The library may already be running when this test starts. The checks are made relative to
    // this count, and those that need a stopped library run only if it was 0.
    const int32_t before = GvLib::GetStartCount();
    GvLib::Initialize();
    GvLib::Initialize();
    EXPECT_NE(GvOperatorEngine::GetInstance(), nullptr);
    EXPECT_NE(GvEnvironmentRegistry::GetInstance(), nullptr);
    // Two starts need two stops. After this first one the count is still above its initial value,
    // so the registries must remain.
    GvLib::Terminate();
    EXPECT_NE(GvOperatorEngine::GetInstance(), nullptr);
    GvLib::Terminate();
    EXPECT_EQ(GvLib::GetStartCount(), before);
    if (before == 0) {
        EXPECT_EQ(GvOperatorEngine::GetInstance(), nullptr);
        EXPECT_EQ(GvEnvironmentRegistry::GetInstance(), nullptr);
        // Without the registry an operator is a placeholder for its id.
        GvOperatorPtr op = GvOperatorEngine::CreateAdd();
        EXPECT_EQ(op->GetID(), GvOperatorBuiltIn::kAdd);
        EXPECT_NE(dynamic_cast<GvOperatorUnknown*>(op.get()), nullptr);
        // A surplus stop has to leave the count at 0. If it fell to -1, the next start would bring
        // it to 0 and not count as the first.
        GvLib::Terminate();
        EXPECT_EQ(GvLib::GetStartCount(), 0);
        GvLib::Initialize();
        // Starting again after a full stop must rebuild the registry completely, with the same
        // number of prototypes as before.
        EXPECT_EQ(GvOperatorEngine::GetInstance()->GetPrototypeCount(), kRegisteredOperators);
        // Balances the restart, so the count ends where the test found it.
        GvLib::Terminate();
    }
}

}  // namespace
