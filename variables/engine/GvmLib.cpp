#include "variables/engine/GvmLib.h"

#include <libxml/xmlwriter.h>

#include <QDateTime>
#include <QTime>
#include <mutex>

#include "base/filehandler/GQt.h"
#include "base/io/GPathName.h"
#include "presets/database/GxfXml.h"
#include "variables/engine/GvErrorCodes.h"
#include "variables/engine/GvException.h"
#include "variables/engine/GvLib.h"
#include "variables/engine/GvOperatorConstant.h"
#include "variables/engine/GvOperatorEngine.h"
#include "variables/engine/GvOperatorGraph.h"
#include "variables/engine/GvVariableEngine.h"
#include "variables/engine/GvVariableSet.h"
#include "variables/engine/GvmEnvironment.h"
#include "variables/engine/IEvaluator.h"

const GName GvmEnvironment::kID("com.orvanta.enviroment.marlox");
const GName GvmOperator::kID("com.orvanta.operator.marlox");

namespace {

const GName kTextWithVariablesType("com.orvanta.variabletype.marlox.textwithvariables");
const GName kScriptExpressionType("com.orvanta.variabletype.marlox.scriptexpression");
const char* const kTextWithVariables = "TextWithVariables";
const char* const kScriptExpression = "ScriptExpression";

GString ToG(const QString& text) { return GQt::ToGString(text, false); }

struct Registration {
    std::mutex lock;
    int32_t count = 0;
    std::shared_ptr<IEvaluator> evaluator;
};

Registration& Registered() {
    static Registration registration;
    return registration;
}

[[noreturn]] void ThrowMessage(const QString& text) { throw GvException(GvMessage::kMessage, ToG(text)); }

}  // namespace

IEvaluator::~IEvaluator() = default;
GvmExpressionChecker::~GvmExpressionChecker() = default;

// --- Environment and operator ----------------------------------------------------

std::unique_ptr<GvEnvironment> GvmEnvironment::Clone() const {
    return std::make_unique<GvmEnvironment>(evaluator);
}

GvValue GvmEnvironment::Evaluate(GvArguments& arguments) {
    const int32_t count = arguments.GetCount();
    if (count != 2)
        ThrowMessage(
            QString("Marlox variables Environment has invalid parameter count '%1'. Expected number of "
                    "arguments '%2' ")
                .arg(count)
                .arg(2));
    const QString kind = GQt::ToQString(arguments.GetValue(0).ToString());
    const bool text = kind == kTextWithVariables;
    if (!text && kind != kScriptExpression)
        ThrowMessage(QString("Unknown variable source type %1. Supported types are %2 and %3")
                         .arg(kind, kTextWithVariables, kScriptExpression));
    const QString expression = GQt::ToQString(arguments.GetValue(1).ToString());
    if (!evaluator) throw GvException(GvMessage::kUnknownEnvironment, kID);
    const QVariant result = text ? evaluator->EvaluateTextWithVariables(expression, context)
                                 : evaluator->EvaluateScriptExpression(expression, context);
    return GvValue(GvmLib::FromQVariant(result), 0);
}

GvValue GvmOperator::Evaluate(GvEnvironment& environment, GvArguments& arguments) {
    auto* host = dynamic_cast<GvmEnvironment*>(&environment);
    if (!host) throw GvException(GvMessage::kUnknownEnvironment, GvmEnvironment::kID);
    return host->Evaluate(arguments);
}

std::unique_ptr<GvOperator> GvmOperator::Clone() const { return std::make_unique<GvmOperator>(); }

// --- Editor tool -------------------------------------------------------------------

namespace {

// The root's two constants when the graph is the host expression graph.
bool HostConstants(const GvOperatorGraph& graph, const GvOperatorPtr& root, GvOperatorConstant*& kind,
                   GvOperatorConstant*& text) {
    if (!root || root->GetID() != GvmOperator::kID) return false;
    const GvOperatorList& children = graph.GetChildren(root);
    if (children.GetCount() != 2) return false;
    kind = dynamic_cast<GvOperatorConstant*>(children[0].get());
    text = dynamic_cast<GvOperatorConstant*>(children[1].get());
    return text != nullptr;
}

}  // namespace

bool GvmEditorTool::Check(const void* context, const GvVariable& variable, GString& message) {
    (void)context;
    static const GString kCorrupt("Corrupt internal data.");
    const QString kindName = GvmLib::GetHostSourceTypeName(variable);
    if (kindName.isEmpty()) {
        message = kCorrupt;
        return true;
    }
    const GvOperatorGraph* graph = variable.GetGraph();
    const GvOperatorPtr root = graph ? graph->GetRoot() : GvOperatorPtr();
    if (!root) return false;
    GvOperatorConstant* kind = nullptr;
    GvOperatorConstant* text = nullptr;
    if (!HostConstants(*graph, root, kind, text) || !kind ||
        GQt::ToQString(kind->GetValue().ToString()) != kindName) {
        message = kCorrupt;
        return true;
    }
    if (checker) {
        QString refusal;
        if (!checker->CheckExpression(GQt::ToQString(text->GetValue().ToString()),
                                      GQt::ToQString(variable.GetName()), refusal)) {
            message = ToG(refusal);
            return true;
        }
    }
    return false;
}

// --- Start and stop ----------------------------------------------------------------

void GvmLib::Initialize(std::shared_ptr<IEvaluator> evaluator) {
    Registration& r = Registered();
    std::lock_guard<std::mutex> hold(r.lock);
    if (r.count++ > 0) return;
    bool started = false;
    try {
        GvLib::Initialize();
        started = true;
        GvEnvironmentRegistry::GetInstance()->Add(std::make_unique<GvmEnvironment>(evaluator));
        GvOperatorEngine::Add(GvOperatorEngine::GetInstance(), std::make_unique<GvmOperator>());
    } catch (...) {
        r.count = 0;
        if (started) GvLib::Terminate();
        throw;
    }
    r.evaluator = std::move(evaluator);
}

void GvmLib::Terminate() {
    std::shared_ptr<IEvaluator> released;
    Registration& r = Registered();
    std::lock_guard<std::mutex> hold(r.lock);
    if (r.count == 0 || --r.count > 0) return;
    released = std::move(r.evaluator);
    GvLib::Terminate();
}

int32_t GvmLib::GetRegistrationCount() {
    Registration& r = Registered();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.count;
}

std::shared_ptr<IEvaluator> GvmLib::GetEvaluator() {
    Registration& r = Registered();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.evaluator;
}

// --- Evaluation context and host kinds ------------------------------------------------

namespace {

GvmEnvironment& HostEnvironment(GvVariableEngine& engine) {
    GvEnvironment& environment = engine.GetEnvironment(GvmEnvironment::kID);
    auto* host = dynamic_cast<GvmEnvironment*>(&environment);
    if (!host) throw GvException(GvMessage::kUnknownEnvironment, GvmEnvironment::kID);
    return *host;
}

}  // namespace

void GvmLib::SetEvaluationContext(GvVariableEngine& engine, void* context) {
    HostEnvironment(engine).SetContext(context);
}

void* GvmLib::GetEvaluationContext(GvVariableEngine& engine) { return HostEnvironment(engine).GetContext(); }

int32_t GvmLib::GetHostSourceKind(const GvVariable& variable) {
    const GName& type = variable.GetSourceType();
    if (type == kTextWithVariablesType) return kTextWithVariables;
    if (type == kScriptExpressionType) return kScriptExpression;
    return kNotHost;
}

QString GvmLib::GetHostSourceTypeName(const GvVariable& variable) {
    switch (GetHostSourceKind(variable)) {
        case kTextWithVariables:
            return ::kTextWithVariables;
        case kScriptExpression:
            return ::kScriptExpression;
        default:
            return QString();
    }
}

void GvmLib::SetHostExpression(GvOperatorGraph& graph, const QString& kindName, const QString& text) {
    auto constant = [](const QString& value) {
        GvVariant variant;
        variant.SetString(ToG(value));
        return std::make_shared<GvOperatorConstant>(variant, true, false, GArray<GvPredefinedValue>());
    };
    graph.BeginChanges();
    try {
        graph.Clear();
        auto root = std::make_shared<GvmOperator>();
        graph.AddOperator(root);
        graph.AppendChild(root, constant(kindName));
        graph.AppendChild(root, constant(text));
    } catch (...) {
        graph.EndChanges();
        throw;
    }
    graph.EndChanges();
}

QString GvmLib::GetHostExpression(const GvOperatorGraph& graph) {
    GvOperatorConstant* kind = nullptr;
    GvOperatorConstant* text = nullptr;
    if (!HostConstants(graph, graph.GetRoot(), kind, text)) return QString();
    return GQt::ToQString(text->GetValue().ToString());
}

// --- Value conversions -------------------------------------------------------------

GvVariant GvmLib::FromQVariant(const QVariant& value) {
    GvVariant out;
    if (!value.isValid()) return out;
    switch (value.metaType().id()) {
        case QMetaType::Bool:
            out.SetBool(value.toBool());
            return out;
        case QMetaType::Int:
            out.SetInt(value.toInt());
            return out;
        case QMetaType::LongLong:
            out.SetInt64(value.toLongLong());
            return out;
        case QMetaType::Double:
            out.SetDouble(value.toDouble());
            return out;
        case QMetaType::QString:
            out.SetString(ToG(value.toString()));
            return out;
        case QMetaType::QTime:
            out.SetString(ToG(value.toTime().toString(Qt::ISODate)));
            return out;
        case QMetaType::QDateTime:
            out.SetString(ToG(value.toDateTime().toString(Qt::ISODate)));
            return out;
        default:
            break;
    }
    if (value.canConvert<QString>()) out.SetString(ToG(value.toString()));
    return out;
}

QVariant GvmLib::ToQVariant(const GvVariant& value) {
    switch (value.GetType()) {
        case GvVariant::kTypeDouble:
            return QVariant(value.ToNumber());
        case GvVariant::kTypeInt:
            return QVariant(value.ToInt());
        case GvVariant::kTypeInt64:
            return QVariant(static_cast<qlonglong>(value.ToInt64()));
        case GvVariant::kTypeText:
            return QVariant(GQt::ToQString(value.ToString()));
        case GvVariant::kTypeBool:
            return QVariant(value.ToBool());
        default:
            return QVariant();
    }
}

// --- Variable sets -----------------------------------------------------------------

std::unique_ptr<GvVariableSet> GvmLib::LoadVariableSet(const QString& path) {
    auto set = std::make_unique<GvVariableSet>();
    try {
        set->LoadFromFile(GQt::ToGPathName(path, false));
    } catch (const GException&) {
        return nullptr;
    }
    return set;
}

bool GvmLib::SaveVariableSet(const QString& path, GvVariableSet& set) {
    try {
        set.SaveToFile(GQt::ToGPathName(path, false));
    } catch (const GException&) {
        return false;
    }
    return true;
}

QByteArray GvmLib::VariableSetToXml(GvVariableSet& set) {
    try {
        const GBuffer bytes = set.SaveToBuffer();
        return QByteArray(bytes.GetData(), bytes.GetLength());
    } catch (const GException&) {
        return QByteArray();
    }
}

std::unique_ptr<GvVariableSet> GvmLib::VariableSetFromXml(const QByteArray& bytes) {
    auto set = std::make_unique<GvVariableSet>();
    try {
        GxfXmlDocument document =
            GxfXmlReadMemory(GBuffer(bytes.constData(), static_cast<int>(bytes.size())));
        set->ReadFromXml(document.get());
    } catch (const GException&) {
        return nullptr;
    }
    return set;
}

std::unique_ptr<GvVariableSet> GvmLib::CopyVariableSet(GvVariableSet& set) {
    const QByteArray bytes = VariableSetToXml(set);
    if (bytes.isEmpty()) return nullptr;
    return VariableSetFromXml(bytes);
}
