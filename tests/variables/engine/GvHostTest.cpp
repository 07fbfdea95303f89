#include <gtest/gtest.h>
#include <sys/time.h>
#include <utime.h>

#include <QDateTime>
#include <QSize>
#include <QTime>
#include <memory>
#include <string>
#include <vector>

#include "GvTestSupport.h"
#include "base/io/GStringFileManager.h"
#include "presets/database/GfmDatabaseRegistry.h"
#include "presets/database/GfmFileBaseFactory.h"
#include "presets/database/GfmFileDatabase.h"
#include "support/FileTestSupport.h"
#include "variables/engine/GvAppliedVariableSet.h"
#include "variables/engine/GvOperatorConstant.h"
#include "variables/engine/GvVariableChecker.h"
#include "variables/engine/GvVariableEngine.h"
#include "variables/engine/GvVariableSet.h"
#include "variables/engine/GvmEnvironment.h"
#include "variables/engine/GvmLib.h"
#include "variables/engine/IEvaluator.h"

using namespace gvtest;

namespace {

GString U(const char* text) { return GString::FromUTF8(text); }

std::vector<std::string>& Steps() {
    static std::vector<std::string> steps;
    return steps;
}

void Record(const char* step) { Steps().push_back(step); }

// Answers what it was told to, and keeps what it was asked.
class FakeEvaluator : public IEvaluator {
public:
    QVariant EvaluateTextWithVariables(const QString& text, void* context) override {
        calls.push_back("text:" + text.toStdString());
        lastContext = context;
        return answer.isValid() ? answer : QVariant("[" + text + "]");
    }
    QVariant EvaluateScriptExpression(const QString& expression, void* context) override {
        calls.push_back("script:" + expression.toStdString());
        lastContext = context;
        return answer.isValid() ? answer : QVariant(static_cast<int>(expression.size()));
    }
    QVariant answer;
    std::vector<std::string> calls;
    void* lastContext = nullptr;
};

const GName kTextType("com.orvanta.variabletype.marlox.textwithvariables");
const GName kScriptType("com.orvanta.variabletype.marlox.scriptexpression");

}  // namespace

TEST(GvLibStartStop, FourteenStepsInOrderAndCountedStops) {
    ASSERT_EQ(GvLib::GetStartCount(), 0);
    const std::vector<std::string> start = {"count start",
                                            "start base library",
                                            "start AES module",
                                            "start file-manager tools",
                                            "start XML presets",
                                            "start environment registry",
                                            "start operator registry",
                                            "register built-in operators",
                                            "make applied variable set",
                                            "register variable-set file kind",
                                            "add default environment",
                                            "add operator prototypes",
                                            "register operator data checker",
                                            "register messages"};
    const std::vector<std::string> stop = {"count stop",
                                           "destroy applied variable set",
                                           "stop operator registry",
                                           "stop environment registry",
                                           "stop XML presets",
                                           "stop file-manager tools",
                                           "stop AES module",
                                           "stop base library"};
    const int32_t checkers = GvVariableChecker::GetGlobalCount();
    GvLib::SetStepTrace(&Record);
    Steps().clear();
    GvLib::Initialize();
    EXPECT_EQ(Steps(), start);
    Steps().clear();
    GvLib::Initialize();
    EXPECT_EQ(Steps(), std::vector<std::string>{"count start"});
    Steps().clear();
    GvLib::Terminate();
    EXPECT_EQ(Steps(), std::vector<std::string>{"count stop"});
    // Still running after two starts and one stop.
    EXPECT_EQ(GvLib::GetStartCount(), 1);
    ASSERT_NE(GvOperatorEngine::GetInstance(), nullptr);
    EXPECT_NE(GvAppliedVariableSet::GetInstance(), nullptr);
    EXPECT_EQ(Utf8(GStringFileManager::GetString(4380117)),
              "Error while evaluating variable: divide by zero.");
    auto constant =
        GvOperatorEngine::CreateOperator(GvOperatorEngine::GetInstance(), GvOperatorConstant::kID);
    ASSERT_NE(dynamic_cast<GvOperatorConstant*>(constant.get()), nullptr);
    EXPECT_NE(GvEnvironmentRegistry::GetInstance()->Create(GvIds::kEnvironmentDefault), nullptr);
    const int32_t clients = GfmFileBaseFactory::GetClientCount();
    EXPECT_NE(GfmFileBaseFactory::FindClient(GetVariableSetFileType()), nullptr);
    EXPECT_EQ(GvVariableChecker::GetGlobalCount(), checkers + 1);

    Steps().clear();
    GvLib::Terminate();
    EXPECT_EQ(Steps(), stop);
    EXPECT_EQ(GvLib::GetStartCount(), 0);
    EXPECT_EQ(GvOperatorEngine::GetInstance(), nullptr);
    EXPECT_EQ(GvAppliedVariableSet::GetInstance(), nullptr);
    // An unmatched stop is ignored: the next start does all the work.
    GvLib::Terminate();
    EXPECT_EQ(GvLib::GetStartCount(), 0);
    Steps().clear();
    GvLib::Initialize();
    EXPECT_EQ(Steps(), start);
    // The file kind is replaced, not added; the checker is added again.
    EXPECT_EQ(GfmFileBaseFactory::GetClientCount(), clients);
    EXPECT_EQ(GvVariableChecker::GetGlobalCount(), checkers + 2);
    GvLib::Terminate();
    GvLib::SetStepTrace(nullptr);
    EXPECT_EQ(GvLib::GetStartCount(), 0);
}

TEST(GvmLibStartStop, FirstEvaluatorIsKeptAndOneStopLeavesItRunning) {
    ASSERT_EQ(GvLib::GetStartCount(), 0);
    auto first = std::make_shared<FakeEvaluator>();
    auto second = std::make_shared<FakeEvaluator>();
    GvmLib::Initialize(first);
    GvmLib::Initialize(second);
    EXPECT_EQ(GvmLib::GetEvaluator(), first);
    EXPECT_EQ(GvLib::GetStartCount(), 1);
    GvmLib::Terminate();
    EXPECT_EQ(GvLib::GetStartCount(), 1);

    GvVariableSet set;
    GString name = U("Job");
    set.AddVariable(name, kTextType, GvVariableTypes::kString);
    auto graph = std::make_shared<GvOperatorGraph>();
    GvmLib::SetHostExpression(*graph, "TextWithVariables", "[Job.Name]");
    set.SetGraph(name, graph);
    GvVariableEngine engine(&set);
    int context = 0;
    GvmLib::SetEvaluationContext(engine, &context);
    EXPECT_EQ(Utf8(engine.Evaluate(name).ToString()), "[[Job.Name]]");
    EXPECT_EQ(first->lastContext, &context);
    EXPECT_TRUE(second->calls.empty());

    GvmLib::Terminate();
    EXPECT_EQ(GvLib::GetStartCount(), 0);
    EXPECT_EQ(GvmLib::GetEvaluator(), nullptr);
    GvmLib::Terminate();
    EXPECT_EQ(GvmLib::GetRegistrationCount(), 0);
    // Without the glue, the host environment is unknown.
    GvLib::Initialize();
    GvVariableEngine bare(&set);
    try {
        GvmLib::SetEvaluationContext(bare, &context);
        ADD_FAILURE() << "no exception";
    } catch (const GvException& e) {
        EXPECT_EQ(e.GetCode(), 4380102);
    }
    GvLib::Terminate();
}

namespace {

class HostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        evaluator = std::make_shared<FakeEvaluator>();
        GvmLib::Initialize(evaluator);
    }
    static void TearDownTestSuite() {
        GvmLib::Terminate();
        evaluator.reset();
    }
    void SetUp() override {
        evaluator->answer = QVariant();
        evaluator->calls.clear();
    }

    // A variable of the type over the host operator with the arguments.
    GString HostVariable(const GName& type, std::initializer_list<const char*> arguments) {
        GString name = U("V");
        set.AddVariable(name, type, GvVariableTypes::kVariant);
        auto graph = std::make_shared<GvOperatorGraph>();
        auto root = std::make_shared<GvmOperator>();
        graph->AddOperator(root);
        for (const char* argument : arguments) {
            GvVariant v;
            v.SetString(U(argument));
            graph->AppendChild(
                root, std::make_shared<GvOperatorConstant>(v, true, false, GArray<GvPredefinedValue>()));
        }
        set.SetGraph(name, graph);
        return name;
    }

    static std::shared_ptr<FakeEvaluator> evaluator;
    GvVariableSet set;
};

std::shared_ptr<FakeEvaluator> HostTest::evaluator;

}  // namespace

TEST_F(HostTest, IdsKindsAndExpressionGraphs) {
    EXPECT_EQ(Utf8(GString::FromUTF8(GvmEnvironment::kID.GetText().GetCString())),
              "com.orvanta.enviroment.marlox");
    EXPECT_EQ(GvmEnvironment::kID, GvIds::kEnvironmentHost);
    EXPECT_EQ(Utf8(GString::FromUTF8(GvmOperator::kID.GetText().GetCString())),
              "com.orvanta.operator.marlox");
    GvmOperator op;
    EXPECT_EQ(op.GetEnvironmentID(), GvmEnvironment::kID);

    struct Case {
        GName type;
        int32_t kind;
        const char* name;
    } cases[] = {{kTextType, 1, "TextWithVariables"},
                 {kScriptType, 2, "ScriptExpression"},
                 {GvVariableTypeIds::kInline, 0, ""}};
    for (const Case& c : cases) {
        GvVariableSet local;
        GString name = U("X");
        local.AddVariable(name, c.type, GvVariableTypes::kString);
        EXPECT_EQ(GvmLib::GetHostSourceKind(local.GetVariable(name)), c.kind);
        EXPECT_EQ(GvmLib::GetHostSourceTypeName(local.GetVariable(name)).toStdString(), c.name);
    }

    GvOperatorGraph graph;
    GvmLib::SetHostExpression(graph, "ScriptExpression", "1 +\r\n2");
    // Back through the Qt conversion: CR LF becomes LF.
    EXPECT_EQ(GvmLib::GetHostExpression(graph).toStdString(), "1 +\n2");
    GvOperatorGraph other;
    other.AddOperator(Leaf(Int(1)));
    EXPECT_TRUE(GvmLib::GetHostExpression(other).isEmpty());
}

TEST_F(HostTest, EvaluationThroughTheHostEvaluator) {
    GvVariableEngine engine(&set);
    const GString name = HostVariable(kScriptType, {"ScriptExpression", "1 + 2"});
    int context = 0;
    GvmLib::SetEvaluationContext(engine, &context);
    EXPECT_EQ(GvmLib::GetEvaluationContext(engine), &context);
    EXPECT_EQ(engine.Evaluate(name).ToInt(), 5);
    EXPECT_EQ(evaluator->calls, std::vector<std::string>{"script:1 + 2"});
    EXPECT_EQ(evaluator->lastContext, &context);

    // What comes back, by the QVariant's type.
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    struct Case {
        QVariant answer;
        GvVariant::Kind kind;
        const char* text;
    } cases[] = {
        {QVariant(5u), GvVariant::kText, "5"},
        {QVariant(when), GvVariant::kText, "2026-03-04T05:06:07Z"},
        {QVariant(QTime(1, 2, 3)), GvVariant::kText, "01:02:03"},
        {QVariant(true), GvVariant::kBool, "true"},
        {QVariant(static_cast<qlonglong>(1) << 40), GvVariant::kInt64, "1099511627776"},
        {QVariant(2.5), GvVariant::kDouble, "2.5"},
        {QVariant(QString("t\xC3\xA4xt")), GvVariant::kText, "t\xC3\xA4xt"},
        {QVariant(QSize(1, 2)), GvVariant::kEmpty, ""},
    };
    for (const Case& c : cases) {
        const GvVariant v = GvmLib::FromQVariant(c.answer);
        EXPECT_EQ(v.GetKind(), c.kind) << c.text;
        if (c.kind != GvVariant::kEmpty && c.kind != GvVariant::kBool) {
            EXPECT_EQ(Utf8(v.ToString()), c.text);
        }
    }
    EXPECT_EQ(GvmLib::FromQVariant(QVariant()).GetKind(), GvVariant::kEmpty);
    // An invalid answer is an empty value.
    evaluator->answer = QVariant(QMetaType::fromType<QString>());
    GvVariableEngine again(&set);
    EXPECT_EQ(again.Evaluate(name).GetKind(), GvVariant::kText);

    GvVariant big;
    big.SetInt64(int64_t(1) << 40);
    EXPECT_EQ(GvmLib::ToQVariant(big).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(GvmLib::ToQVariant(big).toLongLong(), int64_t(1) << 40);
    GvVariant text;
    text.SetString(U("a\rb"));
    EXPECT_EQ(GvmLib::ToQVariant(text).toString().toStdString(), "a\nb");
    EXPECT_FALSE(GvmLib::ToQVariant(GvVariant()).isValid());
}

TEST_F(HostTest, HostOperatorFailures) {
    struct Case {
        std::initializer_list<const char*> arguments;
        const char* message;
    } cases[] = {
        {{"TextWithVariables", "a", "b"},
         "Marlox variables Environment has invalid parameter count '3'. Expected number of arguments '2' "},
        {{"textwithvariables", "a"},
         "Unknown variable source type textwithvariables. Supported types are TextWithVariables and "
         "ScriptExpression"},
    };
    for (const Case& c : cases) {
        GvVariableSet local;
        set.RemoveVariable(U("V"));
        const GString name = HostVariable(kTextType, c.arguments);
        GvVariableEngine engine(&set);
        try {
            engine.Evaluate(name);
            ADD_FAILURE() << c.message;
        } catch (const GvException& e) {
            EXPECT_EQ(e.GetCode(), 4380108);
            EXPECT_EQ(Utf8(e.GetMessageText()), c.message);
        }
    }
    EXPECT_TRUE(evaluator->calls.empty());
}

TEST_F(HostTest, EditorToolChecksTheExpressionGraph) {
    struct Checker : GvmExpressionChecker {
        bool CheckExpression(const QString& expression, const QString& name, QString& message) override {
            if (expression != "bad") return true;
            message = "refused " + name;
            return false;
        }
    };
    GString name = U("V");
    set.AddVariable(name, kTextType, GvVariableTypes::kString);
    auto graph = std::make_shared<GvOperatorGraph>();
    set.SetGraph(name, graph);
    GvmEditorTool plain;
    GString message = U("untouched");
    // No root: no problem, the message stays.
    EXPECT_FALSE(plain.Check(nullptr, set.GetVariable(name), message));
    EXPECT_EQ(Utf8(message), "untouched");
    GvmLib::SetHostExpression(*graph, "TextWithVariables", "fine");
    EXPECT_FALSE(plain.Check(nullptr, set.GetVariable(name), message));

    GvmEditorTool checked(std::make_shared<Checker>());
    GvmLib::SetHostExpression(*graph, "TextWithVariables", "bad");
    EXPECT_TRUE(checked.Check(nullptr, set.GetVariable(name), message));
    EXPECT_EQ(Utf8(message), "refused V");

    // The kind constant must name the variable's kind.
    GvmLib::SetHostExpression(*graph, "ScriptExpression", "fine");
    EXPECT_TRUE(plain.Check(nullptr, set.GetVariable(name), message));
    EXPECT_EQ(Utf8(message), "Corrupt internal data.");
    GString inline_ = U("I");
    set.AddVariable(inline_, GvVariableTypeIds::kInline, GvVariableTypes::kString);
    message = GString();
    EXPECT_TRUE(plain.Check(nullptr, set.GetVariable(inline_), message));
    EXPECT_EQ(Utf8(message), "Corrupt internal data.");
}

TEST_F(HostTest, CopiesAndXmlForms) {
    GString name = U("Job");
    set.AddVariable(name, kTextType, GvVariableTypes::kString);
    auto graph = std::make_shared<GvOperatorGraph>();
    GvmLib::SetHostExpression(*graph, "TextWithVariables", "[Job.Name]");
    set.SetGraph(name, graph);
    GString width = U("Width");
    set.AddVariable(width, GvVariableTypeIds::kInline, GvVariableTypes::kNumber);
    set.SetValue(width, Dbl(3).GetVariant());

    std::unique_ptr<GvVariableSet> copy = GvmLib::CopyVariableSet(set);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->IsValid());
    EXPECT_EQ(copy->GetVariableCount(), 2);
    EXPECT_NE(copy->GetVariable(name).GetGraph(), set.GetVariable(name).GetGraph());
    EXPECT_EQ(GvmLib::GetHostExpression(*copy->GetVariable(name).GetGraph()).toStdString(), "[Job.Name]");
    // Changing the copy leaves the source alone.
    copy->SetValue(width, Dbl(9).GetVariant());
    GString extra = U("Extra");
    copy->AddVariable(extra, GvVariableTypeIds::kInline, GvVariableTypes::kNumber);
    GvVariableEngine source(&set);
    EXPECT_DOUBLE_EQ(source.Evaluate(width).ToNumber(), 3);
    EXPECT_FALSE(set.HasVariable(extra));
    GvVariableEngine copied(copy.get());
    EXPECT_DOUBLE_EQ(copied.Evaluate(width).ToNumber(), 9);
    EXPECT_EQ(Utf8(copied.Evaluate(name).ToString()), "[[Job.Name]]");

    std::unique_ptr<GvVariableSet> empty = GvmLib::VariableSetFromXml(QByteArray());
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->IsValid());
    EXPECT_TRUE(GvmLib::VariableSetToXml(set).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));

    filetest::TempFolder folder("/tmp", "gvm");
    ASSERT_TRUE(folder.IsValid());
    const QString path = QString::fromStdString(folder.Native("Set.xml"));
    EXPECT_TRUE(GvmLib::SaveVariableSet(path, set));
    std::unique_ptr<GvVariableSet> loaded = GvmLib::LoadVariableSet(path);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsValid());
    EXPECT_EQ(loaded->GetVariableCount(), 2);
    std::unique_ptr<GvVariableSet> missing = GvmLib::LoadVariableSet(path + ".none");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->IsValid());
    // Under a file, not a folder.
    EXPECT_FALSE(GvmLib::SaveVariableSet(QString::fromStdString(folder.Native("Set.xml/Inner.xml")), set));
}

TEST_F(HostTest, CheckersReportUnknownTypesVersionsAndUnreadData) {
    const GName future("test.variabletype.future");
    const GName dummy("test.variabletype.dummy");
    GvVariableChecker::RegisterDummy(dummy);
    EXPECT_EQ(GvVariableChecker::GetSupportedVersion(GName("test.variabletype.none")), -1);
    EXPECT_EQ(GvVariableChecker::GetSupportedVersion(dummy), 1);
    struct Versioned : GvVariableCheckerDummy {
        int32_t GetVersion() const override { return 3; }
    };
    const GName mixed("test.variabletype.mixed");
    GvVariableChecker::Register(mixed, std::make_shared<Versioned>());
    GvVariableChecker::RegisterDummy(mixed);
    EXPECT_EQ(GvVariableChecker::GetSupportedVersion(mixed), 1);

    EXPECT_EQ(GvVariableTypes::GetDisplayNameID(GName("com.orvanta.variabletype.externalxml")), 4380010);
    EXPECT_EQ(GvVariableTypes::GetDisplayNameID(kTextType), 4380011);
    EXPECT_EQ(GvVariableTypes::GetDisplayNameID(kScriptType), 4380012);
    EXPECT_EQ(GvVariableTypes::GetDisplayNameID(future), 0);

    const std::string notSupported =
        "This variable has settings not supported by this version of the software. These may be removed when "
        "saving.";
    struct Case {
        GName type;
        int32_t version;
        bool unreadData;
        std::string message;
    } cases[] = {
        {future, 1, false,
         "This variable uses the unknown variable type \"test.variabletype.future\" and cannot be edited."},
        {GName("com.orvanta.variabletype.externalxml"), 1, false,
         "This variable uses the unknown variable type \"Job Ticket\" and cannot be edited."},
        {dummy, 1, false, ""},
        {dummy, 2, false, notSupported},
        {dummy, 1, true, notSupported},
    };
    for (const Case& c : cases) {
        GvVariableSet local;
        GString name = U("X");
        local.AddVariable(name, c.type, GvVariableTypes::kString);
        local.SetSourceVersion(name, c.version);
        auto graph = std::make_shared<GvOperatorGraph>();
        auto root = GvOperatorEngine::CreateSharedOperator(GName("com.orvanta.operator.not"));
        graph->AddOperator(root);
        auto leaf = std::make_shared<GvOperatorConstant>();
        // Data of a version the constant does not read.
        if (c.unreadData) leaf->SetData(nullptr, 9);
        graph->AppendChild(root, leaf);
        local.SetGraph(name, graph);
        EXPECT_EQ(Utf8(GvVariableChecker::CheckVariable(nullptr, local.GetVariable(name))), c.message)
            << c.version << c.unreadData;
    }
}

TEST_F(HostTest, AppliedSetByPathFollowsTheFile) {
    GvAppliedVariableSet* applied = GvAppliedVariableSet::GetInstance();
    ASSERT_NE(applied, nullptr);
    applied->Clear();
    EXPECT_FALSE(applied->HasVariableSet());
    EXPECT_EQ(applied->GetVariableSet(), nullptr);
    EXPECT_EQ(applied->GetAcquiredFile(), nullptr);

    filetest::TempFolder folder("/tmp", "applied");
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.Native("Applied.xml");
    GString width = U("Width");
    set.AddVariable(width, GvVariableTypeIds::kInline, GvVariableTypes::kNumber);
    set.SetValue(width, Dbl(1).GetVariant());
    set.SaveToFile(filetest::P(path));
    applied->SetPath(filetest::P(path));
    EXPECT_TRUE(applied->HasVariableSet());
    GvVariableEngine engine(true);
    EXPECT_DOUBLE_EQ(engine.Evaluate(width).ToNumber(), 1);

    set.SetValue(width, Dbl(2).GetVariant());
    set.SaveToFile(filetest::P(path));
    // A modification date of another second.
    struct utimbuf times {};
    times.actime = times.modtime = 1700000000;
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
    GvVariableEngine later(true);
    EXPECT_DOUBLE_EQ(later.Evaluate(width).ToNumber(), 2);

    // A set in memory: the empty applied file stands for it.
    auto owned = std::make_unique<GvVariableSet>();
    GvVariableSet* memory = owned.get();
    applied->SetVariableSet(GMaybeOwned<GvVariableSet>(std::move(owned)));
    EXPECT_EQ(applied->GetVariableSet(), memory);
    EXPECT_NE(applied->GetAcquiredFile(), nullptr);
    EXPECT_TRUE(applied->GetPath().IsEmpty());
    applied->Clear();
    EXPECT_FALSE(applied->HasVariableSet());
}

TEST_F(HostTest, AppliedSetInsideADatabaseFollowsItsChangesAndOutlivesIt) {
    GvAppliedVariableSet* applied = GvAppliedVariableSet::GetInstance();
    ASSERT_NE(applied, nullptr);
    filetest::TempFolder folder("/tmp", "applieddb");
    ASSERT_TRUE(folder.IsValid());
    filetest::MakeFolder(folder.Native("root"));
    const std::string path = folder.Native("root/Applied.xml");
    GString width = U("Width");
    set.AddVariable(width, GvVariableTypeIds::kInline, GvVariableTypes::kNumber);
    auto save = [&](double value, time_t when) {
        set.SetValue(width, Dbl(value).GetVariant());
        set.SaveToFile(filetest::P(path));
        struct utimbuf times {};
        times.actime = times.modtime = when;
        ASSERT_EQ(::utime(path.c_str(), &times), 0);
    };
    save(1, 1700000000);
    auto database = std::make_unique<GfmFileDatabase>();
    database->AddRootFolder(folder.Path("root"), GetVariableSetFileType(), GPathName(), false);
    GfmDatabaseRegistry::Register(GetVariableSetFileType(), database.get());
    applied->SetPath(filetest::P(path));
    auto value = [&] {
        GvVariableEngine engine(true);
        return engine.Evaluate(width).ToNumber();
    };
    EXPECT_DOUBLE_EQ(value(), 1);

    // Observed, the applied set waits for the database to report the change.
    save(2, 1700000100);
    EXPECT_DOUBLE_EQ(value(), 1);
    database->Rescan(true);
    EXPECT_DOUBLE_EQ(value(), 2);

    // The database goes: the applied set opens the file again and follows
    // its date from then on.
    database.reset();
    EXPECT_EQ(GfmDatabaseRegistry::Find(GetVariableSetFileType()), nullptr);
    save(3, 1700000200);
    EXPECT_DOUBLE_EQ(value(), 3);
    save(4, 1700000300);
    EXPECT_DOUBLE_EQ(value(), 4);
    applied->Clear();
}
