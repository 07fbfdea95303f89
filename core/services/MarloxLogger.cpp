#include "core/services/MarloxLogger.h"

#include <QCalendar>
#include <cmath>
#include <utility>

#include "core/runtime/services/BaseLogManager.h"
#include "core/services/StaticLocalizeManager.h"

using MXCore::LogMessage;
using MXCore::Severity;

namespace {

constexpr int kMessageValues = 12;
constexpr int kProblemValues = 21;
constexpr int kServerValues = kMessageValues + 2 + kProblemValues;
constexpr int kExecutorValues = 8 + 2 + kProblemValues;

const QString kTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz");

// The task description's members in transfer order.
constexpr QString TaskDescription::*kTaskTexts[] = {&TaskDescription::module, &TaskDescription::ticket,
                                                    &TaskDescription::flow,   &TaskDescription::element,
                                                    &TaskDescription::folder, &TaskDescription::file};

// The members of a message that the task description fills in.
struct JobMember {
    QString MXCore::LogTexts::*message;
    QString TaskDescription::*description;
};
constexpr JobMember kJobMembers[] = {
    {&MXCore::LogTexts::module, &TaskDescription::module},
    {&MXCore::LogTexts::ticket, &TaskDescription::ticket},
    {&MXCore::LogTexts::flow, &TaskDescription::flow},
    {&MXCore::LogTexts::element, &TaskDescription::element},
    {&MXCore::LogTexts::folder, &TaskDescription::folder},
    {&MXCore::LogTexts::file, &TaskDescription::file},
};

void PutDigits(QChar*& out, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    out += digits;
}

// The moment as "dd.MM.yyyy hh:mm:ss.zzz"; written by hand for the years
// 1 to 9999, which is what QDateTime::toString gives for them.
void AppendTime(QString& text, const QDateTime& moment) {
    if (!moment.isValid()) return;
    const QDate date = moment.date();
    const QTime time = moment.time();
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 1 || year > 9999) {
        text += moment.toString(kTimeFormat, QCalendar(QCalendar::System::Gregorian));
        return;
    }
    const qsizetype start = text.size();
    text.resize(start + 23);
    QChar* out = text.data() + start;
    PutDigits(out, day, 2);
    *out++ = u'.';
    PutDigits(out, month, 2);
    *out++ = u'.';
    PutDigits(out, year, 4);
    *out++ = u' ';
    PutDigits(out, time.hour(), 2);
    *out++ = u':';
    PutDigits(out, time.minute(), 2);
    *out++ = u':';
    PutDigits(out, time.second(), 2);
    *out++ = u'.';
    PutDigits(out, time.msec(), 3);
}

QString TimeText(const QDateTime& moment) {
    QString text;
    AppendTime(text, moment);
    return text;
}

void AppendLine(QString& text, QStringView label, const QString& value) {
    if (value.isEmpty()) return;
    text += label;
    text += value;
    text += QLatin1Char('\n');
}

// A job id that is exactly an unsigned 64-bit number: a negative or
// fractional value, or any other kind of value, reads as none.
bool ReadJobId(const QVariant& value, unsigned long long& id) {
    switch (value.typeId()) {
        case QMetaType::ULongLong:
        case QMetaType::ULong:
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar:
            id = value.toULongLong();
            return true;
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::SChar:
        case QMetaType::Char: {
            const qlonglong number = value.toLongLong();
            if (number < 0) return false;
            id = static_cast<unsigned long long>(number);
            return true;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            if (!(number >= 0 && number < 18446744073709551616.0) || std::floor(number) != number)
                return false;
            id = static_cast<unsigned long long>(number);
            return true;
        }
        case QMetaType::QString: {
            bool ok = false;
            id = value.toString().toULongLong(&ok, 10);
            return ok;
        }
        default:
            return false;
    }
}

}  // namespace

MarloxLogger::MarloxLogger(MXCore::BaseLogManager* logManager)
    : MarloxLogger(0, QString(), TaskDescription(), nullptr, false, logManager) {}

MarloxLogger::MarloxLogger(const QString& module, MXCore::BaseLogManager* logManager)
    : MarloxLogger(0, module, TaskDescription(), nullptr, false, logManager) {}

MarloxLogger::MarloxLogger(unsigned long long jobId, const TaskDescription& description,
                           ProblemJobInfo* problem, MXCore::BaseLogManager* logManager)
    : MarloxLogger(jobId, QString(), description, problem, false, logManager) {}

MarloxLogger::MarloxLogger(unsigned long long jobId, const QString& module,
                           const TaskDescription& description, ProblemJobInfo* problem, bool markedAsProblem,
                           MXCore::BaseLogManager* logManager)
    : jobId(jobId),
      module(module),
      taskDescription(description),
      problemJobInfo(problem),
      markedAsProblem(markedAsProblem),
      logManager(logManager) {}

MarloxLogger::~MarloxLogger() {
    if (jobId != 0) logManager->releaseJob(jobId);
}

MarloxLogger* MarloxLogger::createLogger(unsigned long long jobId, const QString& module,
                                         MXCore::BaseLogManager* logManager) {
    return new MarloxLogger(jobId, module, TaskDescription(), nullptr, false, logManager);
}

MarloxLogger* MarloxLogger::clone(const TaskDescription& description) const {
    ProblemJobInfo* problem = problemJobInfo ? new ProblemJobInfo(*problemJobInfo) : nullptr;
    return new MarloxLogger(jobId, module, description, problem, markedAsProblem, logManager);
}

MarloxLogger* MarloxLogger::clone() const { return clone(taskDescription); }

void MarloxLogger::deliver(LogMessage&& completed, bool updateProblemJob) {
    LogMessage copy;
    {
        QMutexLocker lock(&mutex);
        lastMessage = std::move(completed);
        if (updateProblemJob && problemJobInfo) updateProblemLocked();
        copy = lastMessage;
    }
    logManager->logMessage(jobId, copy);
}

void MarloxLogger::log(const LogMessage& message, bool updateProblemJob) {
    deliver(mergeData(message), updateProblemJob);
}

void MarloxLogger::log(Severity severity, const QString& message, const QString& argument,
                       const LogMessage& defaults, bool updateProblemJob) {
    log(severity, message, MXCore::GetArgumentAsList(argument, message), defaults, updateProblemJob);
}

void MarloxLogger::log(Severity severity, const QString& message, const QList<QString>& arguments,
                       const LogMessage& defaults, bool updateProblemJob) {
    LogMessage completed = mergeData(defaults);
    completed.severity = severity;
    completed.operation = message;
    completed.arguments = arguments;
    deliver(std::move(completed), updateProblemJob);
}

void MarloxLogger::log(Severity severity, const QString& message, const LogMessage& defaults,
                       bool updateProblemJob) {
    LogMessage completed = mergeData(defaults);
    completed.severity = severity;
    completed.operation = message;
    deliver(std::move(completed), updateProblemJob);
}

void MarloxLogger::log(Severity severity, const QString& message, const QString& argument,
                       bool updateProblemJob) {
    log(severity, message, MXCore::GetArgumentAsList(argument, message), LogMessage(), updateProblemJob);
}

void MarloxLogger::log(Severity severity, const QString& message, const QList<QString>& arguments,
                       bool updateProblemJob) {
    log(severity, message, arguments, LogMessage(), updateProblemJob);
}

void MarloxLogger::log(Severity severity, const QString& message, bool updateProblemJob) {
    log(severity, message, LogMessage(), updateProblemJob);
}

void MarloxLogger::log(bool updateProblemJob) {
    LogMessage copy;
    {
        QMutexLocker lock(&mutex);
        if (updateProblemJob && problemJobInfo) updateProblemLocked();
        copy = lastMessage;
    }
    logManager->logMessage(jobId, copy);
}

QString MarloxLogger::getModule() const { return jobId != 0 ? taskDescription.module : module; }

QString MarloxLogger::getJob() const { return jobId != 0 ? taskDescription.file : QString(); }

LogMessage& MarloxLogger::getLastMessage() { return lastMessage; }

ProblemJobInfo* MarloxLogger::getProblemJobInfo() { return problemJobInfo.get(); }

void MarloxLogger::markJobAsProblem() { markedAsProblem = true; }

bool MarloxLogger::jobMarkedAsProblem() const { return markedAsProblem; }

LogMessage MarloxLogger::mergeData(const LogMessage& message) const {
    LogMessage completed = message;
    if (jobId == 0) {
        completed.module = module;
        return completed;
    }
    for (const JobMember& member : kJobMembers) {
        QString& own = completed.*member.message;
        if (own.isEmpty()) own = taskDescription.*member.description;
    }
    return completed;
}

void MarloxLogger::updateProblemJobInfo() {
    QMutexLocker lock(&mutex);
    if (problemJobInfo) updateProblemLocked();
}

void MarloxLogger::updateProblemLocked() {
    const QDateTime now = QDateTime::currentDateTime();
    problemJobInfo->formattedMessage = formatMessage(now, lastMessage);
    problemJobInfo->problemMessage.clear();
    problemJobInfo->logMessage = lastMessage;
    problemJobInfo->problemTime = TimeText(now);
}

void MarloxLogger::mergeTaskDescription(const TaskDescription& description) {
    for (QString TaskDescription::*member : kTaskTexts) {
        if ((taskDescription.*member).isEmpty()) taskDescription.*member = description.*member;
    }
}

TaskDescription MarloxLogger::getTaskDescription() const { return taskDescription; }

QString MarloxLogger::formatMessage(const QDateTime& moment, const LogMessage& message) {
    QString text;
    // Room for every line but a message that its arguments make longer.
    qsizetype room = 160 + message.module.size() + 2 * message.operation.size();
    for (const QString* member : {&message.flow, &message.element, &message.ticket, &message.file,
                                  &message.folder, &message.outfile, &message.outfolder, &message.user})
        room += 2 * member->size();
    for (const QString& argument : message.arguments) room += argument.size();
    text.reserve(room);
    AppendTime(text, moment);
    text += QLatin1Char(' ');
    text += QLatin1String(MXCore::SeverityText(message.severity));
    text += QLatin1Char(' ');
    text += message.module;
    text += QLatin1Char('\n');
    if (!message.operation.isEmpty())
        AppendLine(text, u"    Message: ", MXCore::StaticLocalizeManager::GetLogMessage(message));
    AppendLine(text, u"    Flow: ", message.flow);
    AppendLine(text, u"    Element: ", message.element);
    AppendLine(text, u"    Ticket: ", message.ticket);
    AppendLine(text, u"    File: ", message.file);
    AppendLine(text, u"    Folder: ", message.folder);
    AppendLine(text, u"    Outfile: ", message.outfile);
    AppendLine(text, u"    Outfolder: ", message.outfolder);
    AppendLine(text, u"    User: ", message.user);
    return text;
}

bool MarloxLogger::shouldBeLogged(const LogMessage& message, bool debugLogging) {
    switch (message.severity) {
        case Severity::Info:
        case Severity::Warning:
        case Severity::Error:
            return true;
        case Severity::Assert:
        case Severity::Debug:
            return debugLogging;
        default:
            return false;
    }
}

QList<QVariant> MarloxLogger::serialize(bool forServer) const {
    QList<QVariant> values;
    values.reserve(forServer ? kServerValues : kExecutorValues);
    if (forServer) {
        values << MXCore::LogMessageToVariants(lastMessage);
    } else {
        values << QVariant::fromValue<qulonglong>(jobId) << module;
        for (QString TaskDescription::*member : kTaskTexts) values << taskDescription.*member;
    }
    values << markedAsProblem << bool(problemJobInfo);
    values << (problemJobInfo ? problemJobInfo->serialize() : ProblemJobInfo().serialize());
    return values;
}

bool MarloxLogger::deserializeForServer(QList<QVariant>& values) {
    if (values.size() < kServerValues) return false;
    lastMessage = MXCore::LogMessageFromVariants(values.mid(0, kMessageValues));
    markedAsProblem = values.at(kMessageValues).toBool();
    const bool hasRecord = values.at(kMessageValues + 1).toBool();
    values.erase(values.begin(), values.begin() + kMessageValues + 2);
    if (hasRecord && problemJobInfo) problemJobInfo->deserialize(values);
    return true;
}

MarloxLogger* MarloxLogger::deserializeForScriptExecutor(QList<QVariant>& values,
                                                         MXCore::BaseLogManager* logManager) {
    if (values.size() < kExecutorValues) return nullptr;
    unsigned long long id = 0;
    if (!ReadJobId(values.at(0), id)) return nullptr;
    const QString ownModule = values.at(1).toString();
    TaskDescription description;
    int index = 2;
    for (QString TaskDescription::*member : kTaskTexts) description.*member = values.at(index++).toString();
    const bool marked = values.at(8).toBool();
    const bool hasRecord = values.at(9).toBool();
    values.erase(values.begin(), values.begin() + 10);
    std::unique_ptr<ProblemJobInfo> problem;
    if (hasRecord) {
        problem = std::make_unique<ProblemJobInfo>();
        problem->deserialize(values);
    }
    return new MarloxLogger(id, ownModule, description, problem.release(), marked, logManager);
}
