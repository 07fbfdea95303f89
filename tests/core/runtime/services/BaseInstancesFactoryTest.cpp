#include <gtest/gtest.h>

#include <QFileInfo>
#include <QtGlobal>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TestHostServices.h"
#include "core/runtime/services/BaseFileHandler.h"
#include "core/runtime/services/BaseFileManager.h"
#include "core/runtime/services/BaseFlowGetter.h"
#include "core/runtime/services/BaseFlowStaticManager.h"
#include "core/runtime/services/BaseInstancesFactory.h"
#include "core/runtime/services/BaseJobFamiliesHandler.h"
#include "core/runtime/services/BaseLogManager.h"
#include "core/runtime/services/BaseMetadataManager.h"
#include "core/runtime/services/BaseProblemProcessManager.h"
#include "core/runtime/services/BaseScriptEvaluator.h"
#include "core/runtime/services/BaseScriptExpressionEvaluator.h"
#include "core/runtime/services/BaseVariableEvaluator.h"
#include "core/runtime/services/Context.h"
#include "core/runtime/services/SimpleFileHandler.h"

using namespace MXCore;

namespace {

// The accessors keep their services for the life of the process, so each
// case that watches first calls runs in a fresh process of its own.
#define IN_FRESH_PROCESS(body)                              \
    GTEST_FLAG_SET(death_test_style, "threadsafe");         \
    EXPECT_EXIT(                                            \
        {                                                   \
            body;                                           \
            std::fflush(stderr);                            \
            std::exit(testing::Test::HasFailure() ? 1 : 0); \
        },                                                  \
        testing::ExitedWithCode(0), "")

void Uninstall() { delete BaseInstancesFactory::mInstance.exchange(nullptr); }

// The ten accessors in the factory's order.
using Accessor = void* (*)();
const std::array<Accessor, 10> kAccessors = {
    [] { return static_cast<void*>(BaseFileManager::instance()); },
    [] { return static_cast<void*>(BaseFileHandler::GetInstance()); },
    [] { return static_cast<void*>(BaseMetadataManager::instance()); },
    [] { return static_cast<void*>(BaseFlowStaticManager::instance()); },
    [] { return static_cast<void*>(BaseScriptExpressionEvaluator::instance()); },
    [] { return static_cast<void*>(BaseVariableEvaluator::instance()); },
    [] { return static_cast<void*>(BaseProblemProcessManager::instance()); },
    [] { return static_cast<void*>(BaseLogManager::instance()); },
    [] { return static_cast<void*>(BaseJobFamiliesHandler::instance()); },
    [] { return static_cast<void*>(BaseFlowGetter::instance()); },
};

// Notes each create in the order it is asked for, slowly, so that first
// calls on other threads pile up behind it.
class CountingFactory : public SimpleInstancesFactory {
public:
    std::mutex lock;
    std::vector<int> order;

    template <class T>
    T* note(int slot, T* made) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard<std::mutex> hold(lock);
        order.push_back(slot);
        return made;
    }
    BaseFileManager* createFileManager() override {
        return note(0, SimpleInstancesFactory::createFileManager());
    }
    BaseFileHandler* createFileHandler() override {
        return note(1, SimpleInstancesFactory::createFileHandler());
    }
    BaseMetadataManager* createMetadataManager() override {
        return note(2, SimpleInstancesFactory::createMetadataManager());
    }
    BaseFlowStaticManager* createFlowStaticManager() override {
        return note(3, SimpleInstancesFactory::createFlowStaticManager());
    }
    BaseScriptExpressionEvaluator* createScriptExpressionEvaluator() override {
        return note(4, SimpleInstancesFactory::createScriptExpressionEvaluator());
    }
    BaseVariableEvaluator* createVariableEvaluator() override {
        return note(5, SimpleInstancesFactory::createVariableEvaluator());
    }
    BaseProblemProcessManager* createProblemProcessManager() override {
        return note(6, SimpleInstancesFactory::createProblemProcessManager());
    }
    BaseLogManager* createLogManager() override {
        return note(7, SimpleInstancesFactory::createLogManager());
    }
    BaseJobFamiliesHandler* createJobFamiliesHandler() override {
        return note(8, SimpleInstancesFactory::createJobFamiliesHandler());
    }
    BaseFlowGetter* createFlowGetter() override {
        return note(9, SimpleInstancesFactory::createFlowGetter());
    }
};

void ConcurrentFirstCalls() {
    Uninstall();
    auto* factory = new CountingFactory;
    BaseInstancesFactory::mInstance = factory;
    constexpr int kThreads = 8;
    std::vector<std::array<void*, 10>> seen(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < kThreads) std::this_thread::yield();
            for (size_t a = 0; a < kAccessors.size(); ++a) seen[t][a] = kAccessors[a]();
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(factory->order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (int t = 0; t < kThreads; ++t) {
        for (size_t a = 0; a < kAccessors.size(); ++a) {
            EXPECT_NE(seen[t][a], nullptr);
            EXPECT_EQ(seen[t][a], seen[0][a]) << "thread " << t << " accessor " << a;
        }
    }
}

TEST(BaseInstancesFactoryThreadTest, ConcurrentFirstCallsCreateEachServiceOnceInTheFactorysOrder) {
    IN_FRESH_PROCESS(ConcurrentFirstCalls());
}

std::atomic<int> warnings{0};

void CountWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg && text.contains("before any service factory was installed")) ++warnings;
}

void FallbackWithoutFactory() {
    Uninstall();
    EXPECT_EQ(BaseInstancesFactory::instance(), nullptr);
    qInstallMessageHandler(&CountWarnings);
    BaseLogManager* manager = BaseLogManager::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(dynamic_cast<SimpleLogManager*>(manager), nullptr);
    EXPECT_NE(dynamic_cast<SimpleInstancesFactory*>(BaseInstancesFactory::instance()), nullptr);
    EXPECT_NE(dynamic_cast<SimpleFileHandler*>(BaseFileHandler::GetInstance()), nullptr);
    EXPECT_EQ(warnings.load(), 1);  // the fallback is installed once, and said once
    qInstallMessageHandler(nullptr);
}

TEST(BaseInstancesFactoryTest, FirstUseWithoutAFactoryFallsBackToTheDefaultsWithAWarning) {
    IN_FRESH_PROCESS(FallbackWithoutFactory());
}

void ConcurrentFallback() {
    Uninstall();
    qInstallMessageHandler(&CountWarnings);
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (size_t t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < 8) std::this_thread::yield();
            EXPECT_NE(kAccessors[t](), nullptr);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(warnings.load(), 1);
    qInstallMessageHandler(nullptr);
}

TEST(BaseInstancesFactoryThreadTest, ConcurrentFirstUsesWithoutAFactoryInstallOneDefault) {
    IN_FRESH_PROCESS(ConcurrentFallback());
}

void LaterFactoriesChangeNoMadeService() {
    SimpleInstancesFactory::initialize();
    BaseInstancesFactory* first = BaseInstancesFactory::instance();
    BaseFlowGetter* getter = BaseFlowGetter::instance();
    SimpleInstancesFactory::initialize();  // deletes the first (ASan would see a use)
    EXPECT_NE(BaseInstancesFactory::instance(), first);
    delete BaseInstancesFactory::mInstance.exchange(new testhost::HostFactory);
    EXPECT_EQ(BaseFlowGetter::instance(), getter);
    EXPECT_EQ(BaseFlowGetter::instance()->getFlowState("x"), QString());
    // A service first used now comes from the factory installed now.
    EXPECT_NE(dynamic_cast<testhost::RecordingLogManager*>(BaseLogManager::instance()), nullptr);
}

TEST(BaseInstancesFactoryTest, ServicesStayWhenTheFactoryIsReplaced) {
    IN_FRESH_PROCESS({
        BaseInstancesFactory* host = BaseInstancesFactory::mInstance.exchange(nullptr);
        LaterFactoriesChangeNoMadeService();
        delete host;
    });
}

class OddFactory : public SimpleInstancesFactory {
public:
    int metadataCalls = 0;
    int familyCalls = 0;
    BaseMetadataManager* createMetadataManager() override {
        ++metadataCalls;
        return nullptr;
    }
    BaseJobFamiliesHandler* createJobFamiliesHandler() override {
        if (++familyCalls == 1) throw std::runtime_error("not yet");
        return SimpleInstancesFactory::createJobFamiliesHandler();
    }
};

void NullAndThrowingCreates() {
    Uninstall();
    auto* factory = new OddFactory;
    BaseInstancesFactory::mInstance = factory;
    EXPECT_EQ(BaseMetadataManager::instance(), nullptr);
    EXPECT_EQ(BaseMetadataManager::instance(), nullptr);
    EXPECT_EQ(factory->metadataCalls, 1);  // a null result is kept
    EXPECT_THROW(BaseJobFamiliesHandler::instance(), std::runtime_error);
    BaseJobFamiliesHandler* handler = BaseJobFamiliesHandler::instance();  // tried again
    EXPECT_NE(handler, nullptr);
    EXPECT_EQ(BaseJobFamiliesHandler::instance(), handler);
    EXPECT_EQ(factory->familyCalls, 2);
}

TEST(BaseInstancesFactoryTest, NullResultsStayAndThrownCreatesAreRetried) {
    IN_FRESH_PROCESS(NullAndThrowingCreates());
}

// Says at destruction what it was.
template <class Base>
class Announced : public Base {
public:
    explicit Announced(const char* name) : name(name) {}
    ~Announced() override { std::fprintf(stderr, "deleted %s\n", name); }
    const char* name;
};

class AnnouncingFactory : public SimpleInstancesFactory {
public:
    ~AnnouncingFactory() override { std::fprintf(stderr, "deleted factory\n"); }
    BaseFlowGetter* createFlowGetter() override { return new Announced<SimpleFlowGetter>("flow getter"); }
    BaseFileManager* createFileManager() override { return new Announced<SimpleFileManager>("file manager"); }
};

TEST(BaseInstancesFactoryTest, ExitDeletesServicesLatestFirstThenTheFactory) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Uninstall();
            BaseInstancesFactory::mInstance = new AnnouncingFactory;
            BaseFileManager::instance();
            BaseFlowGetter::instance();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "deleted flow getter\ndeleted file manager\n(.*\n)*deleted factory\n");
}

TEST(BaseInstancesFactoryTest, InstanceIsTheInstalledFactory) {
    EXPECT_NE(dynamic_cast<testhost::HostFactory*>(BaseInstancesFactory::instance()), nullptr);
}

// What the library's defaults answer, made straight from the default
// factory.
TEST(SimpleInstancesFactoryTest, DefaultServicesAnswerNothing) {
    SimpleInstancesFactory factory;
    const Context context;
    std::unique_ptr<BaseFileManager> files(factory.createFileManager());
    EXPECT_TRUE(files->getNonIgnoredItems("/tmp").isEmpty());
    EXPECT_TRUE(files->getExistingRegisteredJobs("a", "b").isEmpty());
    std::unique_ptr<BaseMetadataManager> metadata(factory.createMetadataManager());
    metadata->setDatasetFolder("/tmp/ds");
    EXPECT_TRUE(metadata->getDatasetFolder().isNull());
    EXPECT_TRUE(metadata->getDatasetFilenameForOpen("x").isNull());
    EXPECT_TRUE(metadata->getDatasetFilenameForCreate("x", MetadataType::JSON, "a", "b").isNull());
    std::unique_ptr<BaseFlowStaticManager> defaults(factory.createFlowStaticManager());
    EXPECT_EQ(defaults->getDefaultFlowObject("Folder"), nullptr);
    EXPECT_EQ(defaults->getDefaultFlowObject("Folder", "Move"), nullptr);
    std::unique_ptr<BaseScriptExpressionEvaluator> scripts(factory.createScriptExpressionEvaluator());
    EXPECT_FALSE(scripts->isAvailable());
    QString text;
    EXPECT_FALSE(scripts->evaluate("1+1", nullptr, "1", nullptr, &text, nullptr, context).isValid());
    EXPECT_FALSE(scripts->evaluate("1+1", nullptr).isValid());
    std::unique_ptr<BaseVariableEvaluator> variables(factory.createVariableEvaluator());
    EXPECT_TRUE(
        variables->evaluateText("[Job.Name]", "Name", nullptr, "1", nullptr, nullptr, context, nullptr)
            .isNull());
    EXPECT_FALSE(variables->evaluateValue("v", nullptr, "1", nullptr, nullptr, "Name", context).isValid());
    EXPECT_TRUE(variables->evaluateCondition("c", "Name", nullptr, "1", nullptr, nullptr, context).isNull());
    QList<QString> rows{"kept"};
    QString detail;
    EXPECT_FALSE(variables->runDatabaseRequest("SELECT 1", nullptr, nullptr, {}, context, rows, detail));
    EXPECT_TRUE(variables->evaluateTextWithVariables("[Job.Name]", nullptr, false).isNull());
    std::unique_ptr<BaseProblemProcessManager> problems(factory.createProblemProcessManager());
    EXPECT_FALSE(problems->hasProblemProcess("flow", "3"));
    std::unique_ptr<BaseJobFamiliesHandler> families(factory.createJobFamiliesHandler());
    families->updateJobFamily("J", "F");
    std::unique_ptr<BaseFlowGetter> flows(factory.createFlowGetter());
    EXPECT_EQ(flows->getFlowByName("a", "b"), nullptr);
    EXPECT_TRUE(flows->getFlowState("a").isNull());
    flows->init(nullptr);
    std::unique_ptr<BaseScriptEvaluator> evaluator(factory.createScriptEvaluator());
    EXPECT_NE(dynamic_cast<SimpleScriptEvaluator*>(evaluator.get()), nullptr);
    std::unique_ptr<BaseFileHandler> handler(factory.createFileHandler());
    EXPECT_EQ(handler->hostPath(QFileInfo("rel/x.pdf")), QFileInfo("rel/x.pdf").absoluteFilePath());
    EXPECT_FALSE(handler->hostQuery("/tmp"));
}

TEST(SimpleInstancesFactoryTest, DefaultLoggerDropsEverything) {
    SimpleInstancesFactory factory;
    std::unique_ptr<BaseLogManager> manager(factory.createLogManager());
    ILogInterface* logger = manager->defaultLogger();
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(manager->defaultLogger(), logger);
    LogMessage message;
    message.operation = "text";
    message.severity = Severity::Error;
    logger->log(message, true);
    logger->log(Severity::Error, "t", "a", message, true);
    logger->log(Severity::Error, "t", QList<QString>{"a"}, message, true);
    logger->log(Severity::Error, "t", message, true);
    logger->log(Severity::Error, "t", "a", false);
    logger->log(Severity::Error, "t", QList<QString>{"a"}, false);
    logger->log(Severity::Error, "t", false);
    logger->markJobAsProblem();
    manager->logMessage(7, message);
    manager->releaseJob(7);
    EXPECT_TRUE(logger->getLastMessage().operation.isNull());
    EXPECT_EQ(static_cast<int>(logger->getLastMessage().severity), 0);
    ASSERT_NE(logger->getProblemJobInfo(), nullptr);
    EXPECT_TRUE(logger->getProblemJobInfo()->jobPath.isNull());
    EXPECT_FALSE(logger->jobMarkedAsProblem());
    EXPECT_TRUE(logger->getModule().isNull());
    EXPECT_TRUE(logger->getJob().isNull());
    EXPECT_TRUE(logger->serialize(true).isEmpty());
    QList<QVariant> values{1, "two"};
    EXPECT_TRUE(logger->deserializeForServer(values));
    EXPECT_EQ(values.size(), 2);
    std::unique_ptr<ILogInterface> one(manager->createLogger("m"));
    std::unique_ptr<ILogInterface> two(manager->createLogger(5, "m"));
    EXPECT_NE(one.get(), two.get());
    EXPECT_NE(one.get(), logger);
}

}  // namespace
