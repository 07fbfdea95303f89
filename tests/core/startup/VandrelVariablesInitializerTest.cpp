/*
 * Checks that nested starts and stops of the variable libraries are counted, and that the engine
 * reaches the evaluators created by an installed host factory. The fake evaluators record the
 * context they receive and give predictable answers, which the first test reads back through the
 * base classes' instances. The counters, factory and evaluator are process-wide, so order matters
 * there: the factory goes in before the first start, and stops match the starts at the end. The
 * second test stands apart and lets threads race for one shared mutex.
 */
#include <gtest/gtest.h>

#include <QRecursiveMutex>
#include <atomic>
#include <thread>
#include <vector>

#include "base/io/GEncoding.h"
#include "core/runtime/platform/PDFLayerSynchronizer.h"
#include "core/runtime/services/BaseInstancesFactory.h"
#include "core/runtime/services/BaseScriptExpressionEvaluator.h"
#include "core/runtime/services/BaseVariableEvaluator.h"
#include "core/startup/VandrelVariablesInitializer.h"
#include "variables/engine/GvLib.h"
#include "variables/engine/GvOperatorGraph.h"
#include "variables/engine/GvVariableEngine.h"
#include "variables/engine/GvVariableSet.h"
#include "variables/engine/GvmLib.h"
#include "variables/engine/IEvaluator.h"

namespace {

// Adds one more pair of brackets, so the result shows that the text came through here once:
// "[Job.Name]" becomes "[[Job.Name]]".
class Variables : public MXCore::SimpleVariableEvaluator {
public:
    QString evaluateTextWithVariables(const QString& text, void* context, bool flag) override {
        lastContext = context;
        lastFlag = flag;
        return "[" + text + "]";
    }
    void* lastContext = nullptr;
    // Starts as true, so reading false later proves that a call passed false.
    bool lastFlag = true;
};

class Scripts : public MXCore::SimpleScriptExpressionEvaluator {
public:
    using SimpleScriptExpressionEvaluator::evaluate;
    // The length stands in for a result: "1 + 2" gives 5, which real arithmetic would not.
    QVariant evaluate(const QString& expression, void* context) override {
        lastContext = context;
        return expression.size();
    }
    void* lastContext = nullptr;
};

class Factory : public MXCore::SimpleInstancesFactory {
public:
    MXCore::BaseVariableEvaluator* createVariableEvaluator() override { return new Variables; }
    MXCore::BaseScriptExpressionEvaluator* createScriptExpressionEvaluator() override { return new Scripts; }
};

TEST(VandrelVariablesInitializer, CountedStartsAndTheHostEvaluators) {
    delete MXCore::BaseInstancesFactory::mInstance;
    // Must precede the first start and the first use of the evaluators, so that they are made by
    // this factory.
    MXCore::BaseInstancesFactory::mInstance = new Factory;
    // The counts below are absolute, so nothing in this process may have started the library
    // before.
    ASSERT_EQ(GvLib::GetStartCount(), 0);

    VandrelVariablesInitializer::Initialize();
    // Its own start and the one of the first registration.
    EXPECT_EQ(GvLib::GetStartCount(), 2);
    EXPECT_EQ(GvmLib::GetRegistrationCount(), 1);
    std::shared_ptr<IEvaluator> first = GvmLib::GetEvaluator();
    ASSERT_NE(first, nullptr);

    VandrelVariablesInitializer::Initialize();
    // A repeated start adds one, not two: the registration already exists and is only counted
    // again.
    EXPECT_EQ(GvLib::GetStartCount(), 3);
    EXPECT_EQ(GvmLib::GetRegistrationCount(), 2);
    EXPECT_EQ(GvmLib::GetEvaluator(), first);

    int context = 0;
    EXPECT_EQ(first->EvaluateTextWithVariables("[Job.Name]", &context).toString(), "[[Job.Name]]");
    // The cast gives null unless the instance is the one made by the factory above.
    auto* variables = dynamic_cast<Variables*>(MXCore::BaseVariableEvaluator::instance());
    ASSERT_NE(variables, nullptr);
    EXPECT_EQ(variables->lastContext, &context);
    EXPECT_FALSE(variables->lastFlag);
    EXPECT_EQ(first->EvaluateScriptExpression("1 + 2", &context).toInt(), 5);
    auto* scripts = dynamic_cast<Scripts*>(MXCore::BaseScriptExpressionEvaluator::instance());
    ASSERT_NE(scripts, nullptr);
    EXPECT_EQ(scripts->lastContext, &context);

    // A host variable of a set evaluates through the engine and the host's
    // evaluators.
    GvVariableSet set;
    GString name = GString::FromUTF8("Job");
    set.AddVariable(name, GName("com.orvanta.variabletype.marlox.textwithvariables"),
                    GvVariableTypes::kString);
    auto graph = std::make_shared<GvOperatorGraph>();
    GvmLib::SetHostExpression(*graph, "TextWithVariables", "[Job.Name]");
    set.SetGraph(name, graph);
    {
        // The engine works on a pointer to the set; the block ends its life before the set's and
        // before the stops below.
        GvVariableEngine engine(&set);
        GvmLib::SetEvaluationContext(engine, &context);
        GBuffer value = engine.Evaluate(name).ToString().ToBuffer(GEncoding::GetUTF8());
        EXPECT_STREQ(value.GetCString(), "[[Job.Name]]");
        EXPECT_EQ(variables->lastContext, &context);
    }

    VandrelVariablesInitializer::Finalize();
    // The first stop takes back one start and one registration, 3 to 2 and 2 to 1. The second
    // removes the last registration together with the start that came with it, so the count falls
    // from 2 to 0.
    EXPECT_EQ(GvLib::GetStartCount(), 2);
    EXPECT_EQ(GvmLib::GetRegistrationCount(), 1);
    VandrelVariablesInitializer::Finalize();
    EXPECT_EQ(GvLib::GetStartCount(), 0);
    EXPECT_EQ(GvmLib::GetRegistrationCount(), 0);
    EXPECT_EQ(GvmLib::GetEvaluator(), nullptr);
    // A stop too many changes nothing.
    VandrelVariablesInitializer::Finalize();
    EXPECT_EQ(GvLib::GetStartCount(), 0);
}

TEST(PDFLayerSynchronizer, OneRecursiveMutexUnderConcurrentFirstCalls) {
    // Sized before the threads run, so each one writes its own slot and no element moves.
    std::vector<QRecursiveMutex*> seen(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { seen[i] = &MXCore::PDFLayerSynchronizer::mutex(); });
    for (std::thread& thread : threads) thread.join();
    for (QRecursiveMutex* m : seen) EXPECT_EQ(m, seen[0]);
    QRecursiveMutex& lock = MXCore::PDFLayerSynchronizer::mutex();
    lock.lock();
    // A second lock by the same thread succeeds only on a recursive mutex, and each of the two
    // needs its own unlock.
    EXPECT_TRUE(lock.tryLock());
    lock.unlock();
    lock.unlock();
}

}  // namespace
