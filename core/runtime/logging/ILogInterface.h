#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "core/runtime/VandrelExport.h"
#include "core/runtime/logging/LogMessage.h"

struct ProblemJobInfo;

namespace MXCore {

// A logger of the workflow core (a job's logger, or a log manager's default
// one). Not the file handler framework's Orvanta::ILogInterface. The flag of
// each log form asks the logger to bring its problem-job record up to date.
// A form with an argument text unpacks it for the message text
// (GetArgumentAsList); a form with a message merges it into that message.
class VANDREL_EXPORT ILogInterface {
public:
    ILogInterface() = default;
    virtual ~ILogInterface();
    ILogInterface(const ILogInterface&) = delete;
    ILogInterface& operator=(const ILogInterface&) = delete;

    virtual void log(const LogMessage& message, bool updateProblemJob) = 0;
    virtual void log(Severity severity, const QString& message, const QString& argument,
                     const LogMessage& defaults, bool updateProblemJob) = 0;
    virtual void log(Severity severity, const QString& message, const QList<QString>& arguments,
                     const LogMessage& defaults, bool updateProblemJob) = 0;
    virtual void log(Severity severity, const QString& message, const LogMessage& defaults,
                     bool updateProblemJob) = 0;
    virtual void log(Severity severity, const QString& message, const QString& argument,
                     bool updateProblemJob) = 0;
    virtual void log(Severity severity, const QString& message, const QList<QString>& arguments,
                     bool updateProblemJob) = 0;
    virtual void log(Severity severity, const QString& message, bool updateProblemJob) = 0;
    virtual QString getModule() const = 0;
    virtual QString getJob() const = 0;
    virtual LogMessage& getLastMessage() = 0;
    // Never null where a logger keeps a record.
    virtual ProblemJobInfo* getProblemJobInfo() = 0;
    virtual void markJobAsProblem() = 0;
    virtual bool jobMarkedAsProblem() const = 0;
    virtual QList<QVariant> serialize(bool withLastMessage) const = 0;
    virtual bool deserializeForServer(QList<QVariant>& values) = 0;
};

}  // namespace MXCore
