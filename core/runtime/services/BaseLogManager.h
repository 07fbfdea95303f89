#pragma once

#include <QString>
#include <memory>

#include "core/runtime/VandrelExport.h"
#include "core/runtime/logging/ILogInterface.h"
#include "core/runtime/logging/ProblemJobInfo.h"

namespace MXCore {

// The host's log service. Job loggers hand it every stored message with
// their job id and release the job when they go; code without a logger of
// its own logs through defaultLogger, which is never null.
class VANDREL_EXPORT BaseLogManager {
public:
    BaseLogManager() = default;
    virtual ~BaseLogManager();
    BaseLogManager(const BaseLogManager&) = delete;
    BaseLogManager& operator=(const BaseLogManager&) = delete;

    virtual void logMessage(unsigned long long jobId, const LogMessage& message) = 0;
    virtual void releaseJob(unsigned long long jobId) = 0;
    virtual ILogInterface* defaultLogger() = 0;
    // A new logger.
    virtual ILogInterface* createLogger(const QString& module) = 0;
    virtual ILogInterface* createLogger(unsigned long long jobId, const QString& module) = 0;

    static BaseLogManager* instance();
};

// Drops every message.
class VANDREL_EXPORT SimpleLogger : public ILogInterface {
public:
    void log(const LogMessage& message, bool updateProblemJob) override;
    void log(Severity severity, const QString& message, const QString& argument, const LogMessage& defaults,
             bool updateProblemJob) override;
    void log(Severity severity, const QString& message, const QList<QString>& arguments,
             const LogMessage& defaults, bool updateProblemJob) override;
    void log(Severity severity, const QString& message, const LogMessage& defaults,
             bool updateProblemJob) override;
    void log(Severity severity, const QString& message, const QString& argument,
             bool updateProblemJob) override;
    void log(Severity severity, const QString& message, const QList<QString>& arguments,
             bool updateProblemJob) override;
    void log(Severity severity, const QString& message, bool updateProblemJob) override;
    QString getModule() const override;
    QString getJob() const override;
    // Its own empty message and record; they never change.
    LogMessage& getLastMessage() override;
    ProblemJobInfo* getProblemJobInfo() override;
    void markJobAsProblem() override;
    bool jobMarkedAsProblem() const override;
    QList<QVariant> serialize(bool withLastMessage) const override;
    bool deserializeForServer(QList<QVariant>& values) override;

private:
    ProblemJobInfo problem;
    LogMessage last;
};

// Owns one SimpleLogger as its default logger; hands out new ones.
class VANDREL_EXPORT SimpleLogManager : public BaseLogManager {
public:
    SimpleLogManager();
    ~SimpleLogManager() override;

    void logMessage(unsigned long long jobId, const LogMessage& message) override;
    void releaseJob(unsigned long long jobId) override;
    ILogInterface* defaultLogger() override;
    ILogInterface* createLogger(const QString& module) override;
    ILogInterface* createLogger(unsigned long long jobId, const QString& module) override;

private:
    std::unique_ptr<SimpleLogger> logger;
};

}  // namespace MXCore
