#pragma once

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <memory>

#include "core/runtime/VandrelExport.h"
#include "core/runtime/logging/ILogInterface.h"
#include "core/runtime/logging/LogMessage.h"
#include "core/runtime/logging/ProblemJobInfo.h"
#include "core/services/TaskDescription.h"

namespace MXCore {
class BaseLogManager;
}

// The logger of one job (job id not 0) or of a module without a job (job id
// 0). It completes each message with what it knows of the job, keeps it as
// its last message, copies it into the job's problem record when asked and
// hands it with the job id to the log manager, which must not be null and
// must outlive the logger. The seven log forms may run on several threads at
// once; the other operations must not run while another thread logs.
class VANDREL_EXPORT MarloxLogger : public MXCore::ILogInterface {
public:
    explicit MarloxLogger(MXCore::BaseLogManager* logManager);
    MarloxLogger(const QString& module, MXCore::BaseLogManager* logManager);
    // Takes over the problem record (which may be null).
    MarloxLogger(unsigned long long jobId, const TaskDescription& description, ProblemJobInfo* problem,
                 MXCore::BaseLogManager* logManager);
    MarloxLogger(unsigned long long jobId, const QString& module, const TaskDescription& description,
                 ProblemJobInfo* problem, bool markedAsProblem, MXCore::BaseLogManager* logManager);
    // Tells the log manager that a job's logger goes.
    ~MarloxLogger() override;

    static MarloxLogger* createLogger(unsigned long long jobId, const QString& module,
                                      MXCore::BaseLogManager* logManager);
    // The same job, module, flag and manager, a deep copy of the problem
    // record and an empty last message, in a new logger.
    MarloxLogger* clone(const TaskDescription& description) const;
    MarloxLogger* clone() const;

    void log(const MXCore::LogMessage& message, bool updateProblemJob) override;
    void log(MXCore::Severity severity, const QString& message, const QString& argument,
             const MXCore::LogMessage& defaults, bool updateProblemJob) override;
    void log(MXCore::Severity severity, const QString& message, const QList<QString>& arguments,
             const MXCore::LogMessage& defaults, bool updateProblemJob) override;
    void log(MXCore::Severity severity, const QString& message, const MXCore::LogMessage& defaults,
             bool updateProblemJob) override;
    void log(MXCore::Severity severity, const QString& message, const QString& argument,
             bool updateProblemJob) override;
    void log(MXCore::Severity severity, const QString& message, const QList<QString>& arguments,
             bool updateProblemJob) override;
    void log(MXCore::Severity severity, const QString& message, bool updateProblemJob) override;
    // Sends the last message again, first into the problem record when asked.
    void log(bool updateProblemJob);

    QString getModule() const override;
    QString getJob() const override;
    MXCore::LogMessage& getLastMessage() override;
    ProblemJobInfo* getProblemJobInfo() override;
    void markJobAsProblem() override;
    bool jobMarkedAsProblem() const override;

    // The server form (35 values: the last message, the flag, the record)
    // or the script-executor form (31 values: job id, module, the task
    // description, the flag, the record).
    QList<QVariant> serialize(bool forServer) const override;
    // Takes a server form off the front of the list: the last message and
    // the flag, and the record when both sides have one (otherwise its 21
    // values stay in the list). False, taking nothing, for a shorter list.
    bool deserializeForServer(QList<QVariant>& values) override;
    // A new logger from a script-executor form taken off the front of the
    // list; null, taking nothing, for a shorter list or a job id that is no
    // unsigned 64-bit number.
    static MarloxLogger* deserializeForScriptExecutor(QList<QVariant>& values,
                                                      MXCore::BaseLogManager* logManager);

    // The message completed with the logger's module (job id 0) or with the
    // task description's members where it has none.
    MXCore::LogMessage mergeData(const MXCore::LogMessage& message) const;
    // The last message into the problem record, with the time of now.
    void updateProblemJobInfo();
    // Fills the empty members of the task description.
    void mergeTaskDescription(const TaskDescription& description);
    TaskDescription getTaskDescription() const;

    // The text form: a head line of time, type and module, then the filled
    // message and the job's members that are set, each line ending in LF.
    static QString formatMessage(const QDateTime& moment, const MXCore::LogMessage& message);
    // Info, warning and error always; assert and debug with debug logging.
    static bool shouldBeLogged(const MXCore::LogMessage& message, bool debugLogging);

private:
    // Stores the completed message and hands a copy to the log manager with
    // the mutex released, so that the manager may log through this logger.
    void deliver(MXCore::LogMessage&& completed, bool updateProblemJob);
    void updateProblemLocked();

    unsigned long long jobId;
    QString module;
    TaskDescription taskDescription;
    std::unique_ptr<ProblemJobInfo> problemJobInfo;
    MXCore::LogMessage lastMessage;
    bool markedAsProblem;
    QMutex mutex;
    MXCore::BaseLogManager* logManager;
};
