// The evaluation of set files through the variables engine, with a host
// evaluator of the test's: evaluated copies, their refusals and messages,
// one variable of a loaded set, and an engine started without its host side.
#include <gtest/gtest.h>

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../runtime/services/TestHostServices.h"
#include "VariableSetFiles.h"
#include "base/filehandler/GQt.h"
#include "core/variables/EngineSetLocks.h"
#include "core/variables/VariableSetManager.h"
#include "support/FileTestSupport.h"
#include "variables/engine/GvErrorCodes.h"
#include "variables/engine/GvException.h"
#include "variables/engine/GvVariableEngine.h"
#include "variables/engine/IEvaluator.h"

// The host's context: the library only passes its address on.
struct EvaluationEnvironment {
    int job = 0;
};

using filetest::TempFolder;
using MXCore::VariableSetManager;
using setfiles::Var;
using setfiles::WriteSet;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }
std::string S(const GString& text) { return S(GQt::ToQString(text)); }

// Texts come back in brackets, expressions as their length; the text
// "fail" throws the engine's divide-by-zero. Every context is kept.
class HostEvaluator : public IEvaluator {
public:
    QVariant EvaluateTextWithVariables(const QString& text, void* context) override {
        keep(context);
        if (text == "fail") throw GvException(GvMessage::kDivideByZero);
        return "[" + text + "]";
    }
    QVariant EvaluateScriptExpression(const QString& expression, void* context) override {
        keep(context);
        return static_cast<int>(expression.size());
    }
    std::vector<void*> take() {
        QMutexLocker hold(&lock);
        return std::exchange(contexts, {});
    }

private:
    void keep(void* context) {
        QMutexLocker hold(&lock);
        contexts.push_back(context);
    }
    QMutex lock;
    std::vector<void*> contexts;
};

std::shared_ptr<HostEvaluator>& Host() {
    static std::shared_ptr<HostEvaluator> host;
    return host;
}

class VariableSetEvaluationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Host() = std::make_shared<HostEvaluator>();
        GvmLib::Initialize(Host());
    }
    static void TearDownTestSuite() {
        GvmLib::Terminate();
        Host().reset();
    }
    void SetUp() override {
        ASSERT_TRUE(folder.IsValid());
        testhost::TakeHostMessages();
        Host()->take();
    }
    std::string At(const std::string& relative) const { return folder.Native(relative); }

    // A set "Prepress" of every kind of variable.
    std::string WritePrepress() {
        const std::string path = At("sets/Prepress.ovs");
        WriteSet(path, "Prepress",
                 {{"Title", GvVariableTypes::kString, setfiles::kTextKind, "Job.Name"},
                  {"Count", GvVariableTypes::kNumber, setfiles::kScriptKind, "1 + 2"},
                  {"Broken", GvVariableTypes::kString, setfiles::kTextKind, "fail"},
                  {"Fixed", GvVariableTypes::kString, GvVariableTypeIds::kInline, "kept"}});
        return path;
    }

    TempFolder folder{"/tmp", "varevaluation"};
    EvaluationEnvironment environment;
};

TEST_F(VariableSetEvaluationTest, ADepotVariableHasNoSetToBeEvaluatedIn) {
    VariableSetManager manager({});
    const auto name = manager.GetVariable("Job.Name");
    ASSERT_TRUE(name);
    testhost::TakeHostMessages();
    EXPECT_TRUE(manager.GetEvaluatedVariable("job.name", environment).IsEmpty());
    const auto messages = testhost::TakeHostMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].severity, MXCore::Severity::Error);
    EXPECT_EQ(S(messages[0].operation), "Cannot evaluate variable '%11': variable set '%12' is not loaded");
    EXPECT_EQ(messages[0].arguments, (QList<QString>{"Job.Name", name->GetVariableDefinition().Script}));
}

TEST_F(VariableSetEvaluationTest, EvaluatedCopyHoldsHostValuesAsInlineConstantsInPoints) {
    const std::string path = WritePrepress();
    const std::string before = filetest::ReadFile(path);
    const std::string result = At("out/Result.ovs");
    std::filesystem::create_directories(At("out"));
    ASSERT_TRUE(VariableSetManager::GetEvaluatedVariableSet(Q(path), environment, Q(result)));
    EXPECT_EQ(filetest::ReadFile(path), before) << "the set file is never changed";
    for (void* context : Host()->take()) EXPECT_EQ(context, &environment);

    std::unique_ptr<GvVariableSet> copy = GvmLib::LoadVariableSet(Q(result));
    ASSERT_TRUE(copy && copy->IsValid());
    struct Expected {
        const char* name;
        GName kind;
        const char* unit;
        const char* value;
    };
    GvVariableEngine engine(copy.get());
    GvmLib::SetEvaluationContext(engine, &environment);
    for (const Expected& e : {Expected{"Title", GvVariableTypeIds::kInline, "pt", "[Job.Name]"},
                              Expected{"Count", GvVariableTypeIds::kInline, "pt", "5"},
                              Expected{"Fixed", GvVariableTypeIds::kInline, "mm", "kept"}}) {
        const GvVariable& variable = copy->GetVariable(setfiles::U(e.name));
        EXPECT_EQ(variable.GetSourceType(), e.kind) << e.name;
        EXPECT_EQ(S(variable.GetDefaultUnit()), e.unit) << e.name;
        EXPECT_EQ(S(engine.Evaluate(setfiles::U(e.name)).ToString()), e.value) << e.name;
    }
    EXPECT_TRUE(Host()->take().empty()) << "the copy needs the host no more";
    const GvVariable& broken = copy->GetVariable(setfiles::U("Broken"));
    EXPECT_EQ(broken.GetSourceType(), setfiles::kTextKind) << "a failed variable keeps its kind";
    EXPECT_EQ(S(GvmLib::GetHostExpression(*broken.GetGraph())), "fail");

    const auto messages = testhost::TakeHostMessages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].severity, MXCore::Severity::Debug);
    EXPECT_EQ(S(messages[0].operation), "Evaluated variable '%11' from variable set '%12': %13");
    EXPECT_EQ(messages[0].arguments, (QList<QString>{"Title", "Prepress", "[Job.Name]"}));
    EXPECT_EQ(messages[1].arguments, (QList<QString>{"Count", "Prepress", "5"}));
    EXPECT_EQ(messages[2].severity, MXCore::Severity::Warning);
    EXPECT_EQ(S(messages[2].operation), "Cannot evaluate variable '%11' from variable set '%12': %13");
    ASSERT_EQ(messages[2].arguments.size(), 3);
    EXPECT_EQ(S(messages[2].arguments[0] + "|" + messages[2].arguments[1]), "Broken|Prepress");
    EXPECT_FALSE(messages[2].arguments[2].isEmpty());
}

TEST_F(VariableSetEvaluationTest, EvaluatedCopyRefusesBadPathsWithItsMessages) {
    const std::string path = WritePrepress();
    WriteSet(At("Plain.ovs"), "Plain",
             {{"Width", GvVariableTypes::kNumber, GvVariableTypeIds::kInline, "3"}});
    filetest::WriteFile(At("taken.ovs"), "");
    std::filesystem::create_directories(At("folder"));
    std::filesystem::create_symlink(At("gone"), At("dangling"));
    filetest::WriteFile(At("notaset.ovs"), "<?xml version=\"1.0\"?><Other Version=\"1\"/>");
    filetest::WriteFile(At("file"), "x");

    struct Case {
        std::string set;
        std::string result;
        const char* message;
        std::string argument;
    };
    const std::string invalidSet = "Cannot evaluate variable set: variable set path '%1' is invalid";
    const std::string exists = "Cannot evaluate variable set: result path '%1' already exists";
    for (const Case& c : {
             Case{"", At("r1.ovs"), invalidSet.c_str(), ""},
             Case{At("missing.ovs"), At("r1.ovs"), invalidSet.c_str(), At("missing.ovs")},
             Case{path, "", "Cannot evaluate variable set '%1': result path is empty", path},
             Case{path, At("taken.ovs"), exists.c_str(), At("taken.ovs")},
             Case{path, At("folder"), exists.c_str(), At("folder")},
             Case{path, At("dangling"), exists.c_str(), At("dangling")},
             Case{At("notaset.ovs"), At("r1.ovs"),
                  "Cannot evaluate variable set '%1': the variable set is not "
                  "valid",
                  At("notaset.ovs")},
             Case{At("Plain.ovs"), At("file/r.ovs"),
                  "Cannot evaluate variable set '%11': the result could not be "
                  "written to '%12'",
                  At("Plain.ovs")},
         }) {
        SCOPED_TRACE(c.set + " -> " + c.result);
        EXPECT_FALSE(VariableSetManager::GetEvaluatedVariableSet(Q(c.set), environment, Q(c.result)));
        const auto messages = testhost::TakeHostMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].severity, MXCore::Severity::Warning);
        EXPECT_EQ(S(messages[0].operation), c.message);
        ASSERT_FALSE(messages[0].arguments.isEmpty());
        EXPECT_EQ(S(messages[0].arguments[0]), c.argument);
    }
    EXPECT_FALSE(std::filesystem::exists(At("r1.ovs")));
    EXPECT_EQ(filetest::ReadFile(At("taken.ovs")), "");
    EXPECT_TRUE(std::filesystem::is_symlink(At("dangling")) && !std::filesystem::exists(At("gone")));

    // A set without host variables is saved as read.
    ASSERT_TRUE(
        VariableSetManager::GetEvaluatedVariableSet(Q(At("Plain.ovs")), environment, Q(At("r2.ovs"))));
    EXPECT_TRUE(testhost::TakeHostMessages().empty());
    std::unique_ptr<GvVariableSet> copy = GvmLib::LoadVariableSet(Q(At("r2.ovs")));
    ASSERT_TRUE(copy && copy->IsValid());
    EXPECT_EQ(S(copy->GetVariable(setfiles::U("Width")).GetDefaultUnit()), "mm");
}

TEST_F(VariableSetEvaluationTest, EvaluatesOneVariableOfALoadedSet) {
    WritePrepress();
    VariableSetManager manager({Q(At("sets"))});
    testhost::TakeHostMessages();
    EXPECT_EQ(S(manager.GetEvaluatedVariable("prepress.title", environment).ToString()), "[Job.Name]");
    EXPECT_EQ(manager.GetEvaluatedVariable("Prepress.COUNT", environment).ToInt(), 5);
    EXPECT_EQ(S(manager.GetEvaluatedVariable("Prepress.Fixed", environment).ToString()), "kept");
    EXPECT_EQ(Host()->take(), (std::vector<void*>{&environment, &environment}));
    for (const char* none : {"Prepress", "Prepress.Nothing", "Nothing.Title", ""})
        EXPECT_TRUE(manager.GetEvaluatedVariable(none, environment).IsEmpty()) << none;
    EXPECT_TRUE(testhost::TakeHostMessages().empty());

    EXPECT_TRUE(manager.GetEvaluatedVariable("PREPRESS.broken", environment).IsEmpty());
    const auto messages = testhost::TakeHostMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].severity, MXCore::Severity::Error);
    EXPECT_EQ(S(messages[0].operation), "Cannot evaluate variable '%11' from variable set '%12': %13");
    ASSERT_EQ(messages[0].arguments.size(), 3);
    EXPECT_EQ(S(messages[0].arguments[0] + "|" + messages[0].arguments[1]), "Broken|Prepress");
}

TEST_F(VariableSetEvaluationTest, ConcurrentEvaluationsOfOneStoredSet) {
    WritePrepress();
    VariableSetManager manager({Q(At("sets"))});
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            EvaluationEnvironment own;
            for (int i = 0; i < 25; ++i)
                if (S(manager.GetEvaluatedVariable("Prepress.Title", own).ToString()) != "[Job.Name]")
                    ++wrong[t];
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    // The storage's set carries the lock those evaluations take.
    const auto title = manager.GetVariable("Prepress.Title");
    ASSERT_TRUE(title);
    EXPECT_NE(MXCore::EngineSetLock(title->GetVariableDefinition().VariableSet.data()), nullptr);
    GvVariableSet own;
    EXPECT_EQ(MXCore::EngineSetLock(&own), nullptr);
}

// The variables engine started without its host side.
class VariableSetEvaluationWithoutHostTest : public setfiles::EngineSuite {};

TEST_F(VariableSetEvaluationWithoutHostTest, AnEngineNotStartedForTheHostFailsWith4380102) {
    ASSERT_EQ(GvmLib::GetRegistrationCount(), 0);
    TempFolder folder("/tmp", "varevaluation");
    const std::string path = folder.Native("sets/Host.ovs");
    WriteSet(path, "Host", {{"Title", GvVariableTypes::kString, setfiles::kTextKind, "x"}});
    testhost::TakeHostMessages();
    EvaluationEnvironment environment;

    std::unique_ptr<GvVariableSet> set = GvmLib::LoadVariableSet(Q(path));
    ASSERT_TRUE(set && set->IsValid());
    QMap<QString, GvVariant> values;
    values.insert("stale", GvVariant());
    int code = 0;
    try {
        VariableSetManager::GetEvaluatedVariables(*set, environment, values);
    } catch (const GvException& e) {
        code = e.GetCode();
    }
    EXPECT_EQ(code, GvMessage::kUnknownEnvironment);
    EXPECT_TRUE(values.isEmpty());

    EXPECT_FALSE(
        VariableSetManager::GetEvaluatedVariableSet(Q(path), environment, Q(folder.Native("r.ovs"))));
    auto messages = testhost::TakeHostMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(S(messages[0].operation), "Cannot evaluate variable set '%11': %12");
    ASSERT_EQ(messages[0].arguments.size(), 2);
    EXPECT_EQ(S(messages[0].arguments[0]), path);
    EXPECT_NE(S(messages[0].arguments[1]).find("com.orvanta.enviroment.marlox"), std::string::npos)
        << S(messages[0].arguments[1]);
    EXPECT_FALSE(std::filesystem::exists(folder.Native("r.ovs")));

    VariableSetManager manager({Q(folder.Native("sets"))});
    testhost::TakeHostMessages();
    EXPECT_TRUE(manager.GetEvaluatedVariable("Host.Title", environment).IsEmpty());
    messages = testhost::TakeHostMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].severity, MXCore::Severity::Error);
    ASSERT_EQ(messages[0].arguments.size(), 3);
    EXPECT_EQ(S(messages[0].arguments[0] + "|" + messages[0].arguments[1]), "Host.Title|" + path);
}

}  // namespace
