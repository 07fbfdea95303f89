#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

#include "core/runtime/logging/ILogInterface.h"
#include "core/runtime/logging/LogMessage.h"
#include "core/runtime/logging/ProblemJobInfo.h"
#include "core/runtime/services/BaseFlowStaticManager.h"
#include "core/runtime/services/BaseInstancesFactory.h"
#include "core/runtime/services/BaseJobFamiliesHandler.h"
#include "core/runtime/services/BaseLogManager.h"
#include "core/runtime/services/BaseProblemProcessManager.h"
#include "core/runtime/services/BaseScriptExpressionEvaluator.h"
#include "core/runtime/services/BaseVariableEvaluator.h"
#include "core/runtime/services/Context.h"

// A test host's log service: its default logger keeps every message it is
// given, as the log message types carry it.
namespace testhost {

class RecordingLogger : public MXCore::ILogInterface {
public:
    using Severity = MXCore::Severity;
    using LogMessage = MXCore::LogMessage;

    void log(const LogMessage& message, bool) override { keep(message); }
    void log(Severity severity, const QString& text, const QString& argument, const LogMessage& defaults,
             bool) override {
        keep(make(severity, text, MXCore::GetArgumentAsList(argument, text), defaults));
    }
    void log(Severity severity, const QString& text, const QList<QString>& arguments,
             const LogMessage& defaults, bool) override {
        keep(make(severity, text, arguments, defaults));
    }
    void log(Severity severity, const QString& text, const LogMessage& defaults, bool) override {
        keep(make(severity, text, {}, defaults));
    }
    void log(Severity severity, const QString& text, const QString& argument, bool) override {
        keep(make(severity, text, MXCore::GetArgumentAsList(argument, text), {}));
    }
    void log(Severity severity, const QString& text, const QList<QString>& arguments, bool) override {
        keep(make(severity, text, arguments, {}));
    }
    void log(Severity severity, const QString& text, bool) override { keep(make(severity, text, {}, {})); }
    QString getModule() const override { return "Host"; }
    QString getJob() const override { return {}; }
    LogMessage& getLastMessage() override { return last; }
    ProblemJobInfo* getProblemJobInfo() override { return &problem; }
    void markJobAsProblem() override {}
    bool jobMarkedAsProblem() const override { return false; }
    QList<QVariant> serialize(bool) const override { return {}; }
    bool deserializeForServer(QList<QVariant>&) override { return true; }

    std::vector<LogMessage> take() {
        QMutexLocker hold(&lock);
        return std::exchange(messages, {});
    }

private:
    static LogMessage make(Severity severity, const QString& text, const QList<QString>& arguments,
                           LogMessage defaults) {
        defaults.severity = severity;
        defaults.operation = text;
        defaults.arguments = arguments;
        return defaults;
    }
    void keep(const LogMessage& message) {
        QMutexLocker hold(&lock);
        messages.push_back(message);
        last = message;
    }

    QMutex lock;
    std::vector<LogMessage> messages;
    LogMessage last;
    ProblemJobInfo problem;
};

class RecordingLogManager : public MXCore::BaseLogManager {
public:
    void logMessage(unsigned long long, const MXCore::LogMessage& message) override {
        logger.log(message, false);
    }
    void releaseJob(unsigned long long) override {}
    MXCore::ILogInterface* defaultLogger() override { return &logger; }
    MXCore::ILogInterface* createLogger(const QString&) override { return new RecordingLogger; }
    MXCore::ILogInterface* createLogger(unsigned long long, const QString&) override {
        return new RecordingLogger;
    }

    RecordingLogger logger;
};

// A job-families handler that keeps the job and family ids it is told, and
// runs a test's hook on each.
class RecordingFamilies : public MXCore::BaseJobFamiliesHandler {
public:
    void updateJobFamily(const QString& jobId, const QString& familyId) override {
        {
            QMutexLocker hold(&lock);
            updates.emplace_back(jobId, familyId);
        }
        if (hook) hook();
    }
    std::vector<std::pair<QString, QString>> take() {
        QMutexLocker hold(&lock);
        return std::exchange(updates, {});
    }
    void (*hook)() = nullptr;

private:
    QMutex lock;
    std::vector<std::pair<QString, QString>> updates;
};

// A flow static manager that hands out the default objects of the manager a
// test puts in target, and none while target is null.
class DelegatingFlowDefaults : public MXCore::BaseFlowStaticManager {
public:
    MXCore::FlowObject* getDefaultFlowObject(const QString& type) override {
        return target ? target->getDefaultFlowObject(type) : nullptr;
    }
    MXCore::FlowObject* getDefaultFlowObject(const QString& sourceType, const QString& type) override {
        return target ? target->getDefaultFlowObject(sourceType, type) : nullptr;
    }
    MXCore::BaseFlowStaticManager* target = nullptr;
};

// A problem-process manager that asks a test's function (none: no element
// has a problem process).
class DelegatingProblemProcesses : public MXCore::BaseProblemProcessManager {
public:
    bool hasProblemProcess(const QString& flow, const QString& elementId) override {
        return target && target(flow, elementId);
    }
    std::function<bool(const QString&, const QString&)> target;
};

// A script-expression evaluator that answers a test's function (none: not
// available).
class DelegatingScriptEvaluator : public MXCore::BaseScriptExpressionEvaluator {
public:
    bool isAvailable() override { return bool(target); }
    QVariant evaluate(const QString& expression, MXCore::Flow*, const QString&, MXCore::IJT* ticket, QString*,
                      MXCore::ILogInterface*, const MXCore::Context&) override {
        return target ? target(expression, ticket) : QVariant();
    }
    QVariant evaluate(const QString&, void*) override { return {}; }
    std::function<QVariant(const QString&, const MXCore::IJT*)> target;
};

// A variable evaluator whose texts a test's function evaluates (none: the
// simple evaluator's answers).
class DelegatingVariableEvaluator : public MXCore::SimpleVariableEvaluator {
public:
    QString evaluateText(const QString& text, const QString& localizedName, MXCore::Flow* flow,
                         const QString& objectId, MXCore::IJT* ticket, MXCore::ILogInterface* logger,
                         const MXCore::Context& context, DataEscaper* escaper) override {
        if (textTarget) return textTarget(text, localizedName, flow, objectId, ticket, context);
        return SimpleVariableEvaluator::evaluateText(text, localizedName, flow, objectId, ticket, logger,
                                                     context, escaper);
    }
    std::function<QString(const QString&, const QString&, MXCore::Flow*, const QString&, MXCore::IJT*,
                          const MXCore::Context&)>
        textTarget;
};

// The default services, with the recording log manager and families handler.
class HostFactory : public MXCore::SimpleInstancesFactory {
public:
    MXCore::BaseProblemProcessManager* createProblemProcessManager() override {
        return new DelegatingProblemProcesses;
    }
    MXCore::BaseScriptExpressionEvaluator* createScriptExpressionEvaluator() override {
        return new DelegatingScriptEvaluator;
    }
    MXCore::BaseFlowStaticManager* createFlowStaticManager() override { return new DelegatingFlowDefaults; }
    MXCore::BaseVariableEvaluator* createVariableEvaluator() override {
        return new DelegatingVariableEvaluator;
    }
    MXCore::BaseLogManager* createLogManager() override { return new RecordingLogManager; }
    MXCore::BaseJobFamiliesHandler* createJobFamiliesHandler() override { return new RecordingFamilies; }
};

// The handler the library tells of job families.
RecordingFamilies& HostFamilies();

// The manager whose default objects the host hands out (null: none).
void SetHostFlowDefaults(MXCore::BaseFlowStaticManager* defaults);

// The host's problem processes and script evaluator, for a test to set.
DelegatingProblemProcesses& HostProblemProcesses();
DelegatingScriptEvaluator& HostScriptEvaluator();
DelegatingVariableEvaluator& HostVariableEvaluator();

// The messages the host's default logger has received since the last call.
std::vector<MXCore::LogMessage> TakeHostMessages();

}  // namespace testhost
