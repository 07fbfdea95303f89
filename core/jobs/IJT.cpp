/*
 * Keeps one job's ticket as an XML document in memory and moves it between that document and a
 * file in the tickets folder. Loading and saving share one process-wide mutex, and a successful
 * load drops the cached values and can then tell the job families handler. Most accessors go
 * through the Master section, which they look up anew on each call and never create themselves.
 * The file a ticket saves to is derived from its active file name, so that name must be set before
 * save() can work. The folder root is static and has to be set with setDir before a name can be
 * resolved to its proper place.
 */
#include "core/jobs/IJT.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <new>

#include "core/jobs/TicketTime.h"
#include "core/runtime/jobfiles/JobNameTemplates.h"
#include "core/runtime/jobfiles/StaticFileManager.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"
#include "core/runtime/logging/ProblemJobInfo.h"
#include "core/runtime/platform/BoundedFileRead.h"
#include "core/runtime/services/BaseFileHandler.h"
#include "core/runtime/services/BaseJobFamiliesHandler.h"
#include "core/vocabulary/XMLKey.h"
#include "core/vocabulary/XMLValues.h"
#include "core/xml/SDocument.h"

namespace MXCore {

QString IJT::m_sDirTickets;
QMutex IJT::mLoadSaveMutex;

namespace {

// Serialises the creation of subfolders only; it is separate from mLoadSaveMutex, so resolving a
// path never waits for a load or save in progress.
QMutex subdirMutex;

QString Now() { return TicketNow(); }

// Read once per process, at the first state change.
bool TicketLogging() {
    static const bool on = QSettings().value(QStringLiteral("TicketLogging"), false).toBool();
    return on;
}

// A job code alone or "<code>.ijt"; any other name resolves to nothing, so
// that a name never reaches outside its tickets subfolder.
QString TicketName(const QString& name) {
    static const QString extension = QStringLiteral(".ijt");
    if (JobCodeExpression().match(name).hasMatch()) return name + extension;
    if (name.endsWith(extension) &&
        JobCodeExpression().match(QStringView(name).chopped(extension.size())).hasMatch())
        return name;
    return {};
}

// The first check spares the lock in the usual case where the folder exists. The second one, under
// the lock, catches a folder that another thread made while this one waited. The result is checked
// on disk once more, so true means that a folder really stands at the path.
bool MakeSubdir(const QString& path) {
    if (QFileInfo(path).isDir()) return true;
    QMutexLocker lock(&subdirMutex);
    if (QFileInfo(path).isDir()) return true;
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

void LogDefault(Severity severity, const QString& message, const QString& argument) {
    if (ILogInterface* logger = DefaultCoreLogger())
        logger->log(severity, message, argument, LogMessage(), false);
}

// True when value is path or lies below it.
bool AtOrBelow(const QString& value, const QString& path) {
    // Without the test for an empty path every value would pass startsWith, and each absolute path
    // would count as lying below it.
    if (path.isEmpty() || !value.startsWith(path)) return false;
    // The character after the prefix must be a slash: with "/jobs/in", the value "/jobs/in/a.pdf"
    // matches and "/jobs/inbox/a.pdf" does not. The size comparison comes first because an equal
    // value has no character at that position. The path is expected without a trailing slash, as
    // "/jobs/in/" would not match "/jobs/in/a.pdf".
    return value.size() == path.size() || value.at(path.size()) == QLatin1Char('/');
}

}  // namespace

IJT::IJT() : mDocument(std::make_unique<SDocument>()) {
    SElement root = mDocument->createElement(XMLKey::IJT, nullptr);
    mDocument->setDocumentElement(root);
}

IJT::~IJT() = default;

void IJT::setData() {
    mPriorityCached = false;
    mArrivalStampCached = false;
}

// The caller owns the ticket. The Master section must be made here, because the setters add
// missing elements inside it but not the section itself. The state is written last so that
// getState finds an attribute to read.
IJT* IJT::createEmptyIJT() {
    auto* ticket = new IJT;
    SElement root = ticket->mDocument->documentElement();
    root.setAttribute(XMLKey::IJTVERSION, QStringLiteral("4"));
    for (const QString& name :
         {XMLKey::MASTER, XMLKey::ACTIONLIST, XMLKey::AUDITPOOL, XMLKey::OCCURRENCELIST}) {
        SElement section = ticket->mDocument->createElement(name, nullptr);
        root.appendChild(section);
    }
    ticket->setState(IJTStateUnknown);
    return ticket;
}

void IJT::setState(IJTState state) {
    QString text;
    switch (state) {
        case IJTStateMoved:
            text = XMLValues::MOVED;
            break;
        case IJTStateCopied:
            text = XMLValues::COPIED;
            break;
        case IJTStateProcessing:
            text = XMLValues::PROCESSING;
            break;
        case IJTStateFailed:
            text = XMLValues::FAILED;
            break;
        // Takes IJTStateUnknown as well as any value outside the enumeration, so the attribute
        // always gets one of the five texts.
        default:
            text = XMLValues::UNKNOWN;
            break;
    }
    SElement root = mDocument->documentElement();
    root.setAttribute(XMLKey::IJTSTATE, text);
    if (TicketLogging()) root.setAttribute(QStringLiteral("StateChanged"), Now());
}

IJTState IJT::getState() const {
    const QString text = mDocument->documentElement().attribute(XMLKey::IJTSTATE);
    if (text == XMLValues::MOVED) return IJTStateMoved;
    if (text == XMLValues::COPIED) return IJTStateCopied;
    if (text == XMLValues::PROCESSING) return IJTStateProcessing;
    if (text == XMLValues::FAILED) return IJTStateFailed;
    // Reached by a missing attribute, by a foreign text and by the stored unknown state alike;
    // each is reported and answered with IJTStateUnknown.
    _log_assert(QStringLiteral("Unknown IJT state: ") + text, QStringLiteral("getState"));
    return IJTStateUnknown;
}

void IJT::setDir(const QString& dir) { m_sDirTickets = dir; }

QString IJT::formatFileName(const QString& name, bool isPath) {
    // A path is cut to its last component first, because the job prefix stands at the start of the
    // file name and not of the path.
    const QString code = StaticFileManager::getPrefix(isPath ? QFileInfo(name).fileName() : name);
    return code.isEmpty() ? QString() : code + QStringLiteral(".ijt");
}

// Works out the folder and also creates it, so even a lookup for reading can change the disk. When
// the first attempt fails, the calling thread is blocked for five seconds before the second and
// last one. An empty result means either a name that is no ticket name or a folder that could not
// be made.
QString IJT::getIJTSubdir(const QString& ticketName) {
    const QString name = TicketName(ticketName);
    if (name.isEmpty()) return {};
    // The third character of the code picks the subfolder: "K3Q7P.ijt" goes into "Q". Changing
    // this would leave existing tickets where they can no longer be found.
    const QString path = QDir(m_sDirTickets).absoluteFilePath(name.mid(2, 1));
    if (MakeSubdir(path)) return path;
    LogDefault(Severity::Warning,
               QStringLiteral("Could not create job tickets subfolder: %1. Retrying in 5 seconds."), path);
    QThread::sleep(5);
    if (MakeSubdir(path)) return path;
    LogDefault(
        Severity::Error,
        QStringLiteral("Failed to create job tickets subfolder: %1. Processing cannot continue. Please, "
                       "check your disk for errors."),
        path);
    return {};
}

QString IJT::getIJTPath(const QString& ticketName) {
    const QString name = TicketName(ticketName);
    if (name.isEmpty()) return {};
    // Passes the completed file name on, which getIJTSubdir accepts just like a bare code, so both
    // work from the same text.
    const QString subdir = getIJTSubdir(name);
    return subdir.isEmpty() ? QString() : QDir(subdir).absoluteFilePath(name);
}

QString IJT::getFileName() const {
    // The active file name may be a full path, hence the path flag: an active file
    // "/in/K3Q7P_a.pdf" whose prefix is "K3Q7P" leads to the ticket "K3Q7P.ijt".
    const QString name = formatFileName(getActiveFileName(), true);
    return name.isEmpty() ? QString() : getIJTPath(name);
}

// Passing null for the operation makes a missing section silent; otherwise the name given appears
// in the report. The returned element refers to the ticket's own document, so changes made through
// it change the ticket.
SElement IJT::master(const char* operation) const {
    SElement section = mDocument->documentElement().firstChildElement(XMLKey::MASTER).toElement();
    if (section.isNull() && operation)
        _log_assert(QStringLiteral("Missing master section in IJT"), QString::fromLatin1(operation));
    return section;
}

// With create set, a missing child is added at the end of the section, and the result is null only
// when there is no Master section. Without it, null can also mean that the child is absent.
SElement IJT::masterChild(const QString& name, const char* operation, bool create) {
    SElement section = master(operation);
    if (section.isNull()) return section;
    SElement child = section.firstChildElement(name).toElement();
    if (child.isNull() && create) {
        child = mDocument->createElement(name, nullptr);
        section.appendChild(child);
    }
    return child;
}

void IJT::notifyFamilies() const {
    // Both ids are read from the document at this moment, so callers must write their change
    // before they call this.
    if (BaseJobFamiliesHandler* families = BaseJobFamiliesHandler::instance())
        families->updateJobFamily(getJobId(), getFamilyID());
}

QString IJT::getActiveFileName() const {
    SElement section = master("getActiveFileName");
    return section.isNull() ? QString() : section.firstChildElement(XMLKey::ACTIVEFILENAME).value();
}

void IJT::setActiveFileName(const QString& path) {
    SElement element = masterChild(XMLKey::ACTIVEFILENAME, "setActiveFileName", true);
    if (!element.isNull()) {
        element.setData(path);
        // The time is kept on the element itself and renewed on every call, even when the path
        // stays the same; getActiveFileNameTime reads it back.
        element.setAttribute(XMLKey::TIMESTAMP, Now());
    }
    notifyFamilies();
}

QString IJT::getActiveFileNameTime() const {
    SElement section = master("getActiveFileNameTime");
    if (section.isNull()) return {};
    const QString time = section.firstChildElement(XMLKey::ACTIVEFILENAME).attribute(XMLKey::TIMESTAMP);
    // A missing timestamp gives an empty but non-null string, while a missing Master section gives
    // a null one, so a caller can tell the two apart with isNull().
    return time.isNull() ? QString(QLatin1String("")) : time;
}

QString IJT::getJobId() const {
    const QString active = getActiveFileName();
    if (active.isEmpty()) return {};
    return StaticFileManager::getPrefix(QFileInfo(active).fileName());
}

QString IJT::getFamilyID() const {
    // Asks for the section silently, as a ticket without one simply has no family id here.
    SElement section = master(nullptr);
    return section.isNull() ? QString() : section.firstChildElement(XMLKey::FAMILYID).value();
}

void IJT::setFamilyID(const QString& familyId) {
    SElement element = masterChild(XMLKey::FAMILYID, "setFamilyID", true);
    if (!element.isNull()) element.setData(familyId);
    notifyFamilies();
}

// The steps run from cheap to costly: an empty path, a missing file, a file that cannot be opened,
// a parse error, then a wrong root element. A missing file is only a debug message, while the
// later failures are reported as assertions. Caches and base name are touched only after all
// checks have passed.
bool IJT::load(const QString& path, bool notify) {
    bool loaded = false;
    {
        // The mutex is static, so two different tickets also wait for each other. It is released
        // by the end of this block, on the early returns too.
        QMutexLocker lock(&mLoadSaveMutex);
        if (path.isEmpty()) return false;
        const QString operation = QStringLiteral("load");
        if (!QFileInfo::exists(path)) {
            _log_debug(QStringLiteral("IJT file does not exist: ") + path, operation);
            return false;
        }
        QString error;
        bool parsed = false;
        bool unopened = false;
        try {
            parsed = mDocument->setContentFromFile(path, FileBounds::kTicket, error, &unopened);
        } catch (const std::bad_alloc&) {
            // Leaves parsed false, so running out of memory takes the parse error path below with
            // this text instead of escaping to the caller.
            error = QStringLiteral("out of memory");
        }
        // A FIFO, a device, a folder or a file larger than any ticket is one
        // that cannot be opened.
        if (unopened) {
            // Has to be tested before parsed, which is false in this case too and would report the
            // file as malformed XML.
            _log_assert(QStringLiteral("Failed open file: ") + path, operation);
            return false;
        }
        if (!parsed) {
            _log_assert(QStringLiteral("Parse error: ") + error + QStringLiteral(". File: ") + path,
                        operation);
            return false;
        }
        if (mDocument->documentElement().localName() != XMLKey::IJT) {
            _log_assert(QStringLiteral("The file is not an IJT file: ") + path, operation);
            return false;
        }
        // Priority and arrival stamp cached from the earlier content would otherwise be returned
        // for the new one.
        setData();
        // Keeps what stands before the first dot: "K3Q7P.ijt" gives "K3Q7P".
        mFileBaseName = QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
        loaded = true;
    }
    // Told after the lock is released, so that the handler may load or save
    // tickets itself.
    if (loaded && notify) notifyFamilies();
    return loaded;
}

// A full path is taken as it is, without the check for a job code that getIJTPath makes. The
// caller owns the ticket returned; on failure the half-made one is freed here and null comes back.
IJT* IJT::open(const QString& name, bool isFullPath, bool notify) {
    const QString path = isFullPath ? name : getIJTPath(name);
    if (path.isEmpty()) return nullptr;
    auto ticket = std::make_unique<IJT>();
    if (!ticket->load(path, notify)) return nullptr;
    return ticket.release();
}

IJT* IJT::open(const QString& name, QString& resolvedPath) {
    // Filled in before loading, so the caller learns the expected place even when the ticket
    // cannot be read. This variant does not notify the families handler.
    resolvedPath = getIJTPath(name);
    return resolvedPath.isEmpty() ? nullptr : open(resolvedPath, true, false);
}

bool IJT::saveToFile(const QString& path) {
    QMutexLocker lock(&mLoadSaveMutex);
    const QString operation = QStringLiteral("saveToFile");
    if (path.isEmpty()) {
        _log_assert(QStringLiteral("Empty IJT file name"), operation);
        return false;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    SavableXmlDocument* savable = mDocument.get();
    return BaseFileHandler::SaveOrLog(savable, absolute, XmlDocCoreDocument, operation);
}

// Without a usable active file name the path is empty, which saveToFile logs and answers with
// false.
bool IJT::save() { return saveToFile(getFileName()); }

IJT* IJT::duplicate() const {
    auto* copy = new IJT;
    copy->mFileBaseName = mFileBaseName;
    copy->mDocument = std::make_unique<SDocument>();
    SElement root = mDocument->documentElement();
    copy->mDocument->appendChild(root);
    return copy;
}

void IJT::updatePath(const QString& oldPath, const QString& newPath) {
    for (SNode& node : mDocument->childNodes()) updatePathRecursively(node, oldPath, newPath);
}

// Text nodes are leaves and end the descent; elements have their attributes rewritten before their
// children are visited. The whole value must begin with the old path, so a path in the middle of a
// longer text stays as it is.
void IJT::updatePathRecursively(SNode& node, const QString& oldPath, const QString& newPath) {
    if (node.isNull()) return;
    if (node.isText()) {
        const QString text = node.value();
        // The rest keeps its leading slash: from "/in" to "/out", "/in/a.pdf" leaves "/a.pdf" and
        // becomes "/out/a.pdf". The new path should therefore have no trailing slash.
        if (AtOrBelow(text, oldPath)) node.setData(newPath + text.mid(oldPath.size()));
        return;
    }
    if (node.isElement()) {
        for (SAttribute& attribute : node.toElement().attributes()) {
            const QString value = attribute.value();
            if (AtOrBelow(value, oldPath)) attribute.setValue(newPath + value.mid(oldPath.size()));
        }
    }
    for (SNode& child : node.childNodes()) updatePathRecursively(child, oldPath, newPath);
}

bool IJT::setProblemJobDetails(const ProblemJobDetails& details) {
    SElement section = master("setProblemJobDetails");
    if (section.isNull()) return false;
    SNode old = section.firstChildElement(QStringLiteral("ProblemJobDetails"));
    section.removeAndDeleteChild(old);
    SElement element = mDocument->createElement(QStringLiteral("ProblemJobDetails"), nullptr);
    section.appendChild(element);
    // These names form the stored format and must agree with those read in getProblemJobDetails.
    // They are written even when empty, unlike the attributes of the LogMessage child.
    const std::pair<const char*, const QString*> attributes[] = {
        {"ProblemActionId", &details.problemActionId},
        {"ProblemElementId", &details.problemElementId},
        {"ProblemFlowId", &details.problemFlowId},
        {"RetryFolderId", &details.retryFolderId},
        {"RetryJobPath", &details.retryJobPath},
        {"ProblemMessage", &details.problemMessage},
        {"ProblemModule", &details.problemModule},
        {"ProblemTime", &details.problemTime},
        {"PathInProblemJobFolder", &details.pathInProblemJobFolder},
    };
    for (const auto& [name, value] : attributes) element.setAttribute(QString::fromLatin1(name), *value);
    SElement message = mDocument->createElement(QStringLiteral("LogMessage"), nullptr);
    element.appendChild(message);
    const LogMessage& log = details.logMessage;
    const auto put = [&message](const char* name, const QString& value) {
        if (!value.isEmpty()) message.setAttribute(QString::fromLatin1(name), value);
    };
    // The message time is derived from problemTime rather than from the log message, and is left
    // out when that text gives no valid time.
    const QDateTime time = TicketTimeOf(details.problemTime);
    if (time.isValid()) put("time", time.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")));
    put("type", SeverityToString(log.severity));
    const auto& fields = LogTextFields();
    // The first two text fields go before the argument and the rest after it, which fixes the
    // order in which the attributes are set. The table must hold at least two entries.
    put(fields[0].name, log.*fields[0].field);
    put(fields[1].name, log.*fields[1].field);
    put("argument", log.GetArgumentAsString());
    for (size_t i = 2; i < fields.size(); ++i) put(fields[i].name, log.*fields[i].field);
    return true;
}

bool IJT::getProblemJobDetails(ProblemJobDetails& details) const {
    SElement section = master("getProblemJobDetails");
    SElement element = section.firstChildElement(QStringLiteral("ProblemJobDetails")).toElement();
    if (element.isNull()) return false;
    const auto text = [&element](const char* name) { return element.attribute(QString::fromLatin1(name)); };
    details.problemActionId = text("ProblemActionId");
    details.problemElementId = text("ProblemElementId");
    details.problemFlowId = text("ProblemFlowId");
    details.retryFolderId = text("RetryFolderId");
    details.retryJobPath = text("RetryJobPath");
    details.problemMessage = text("ProblemMessage");
    details.problemModule = text("ProblemModule");
    details.problemTime = text("ProblemTime");
    details.pathInProblemJobFolder = text("PathInProblemJobFolder");
    SElement message = element.firstChildElement(QStringLiteral("LogMessage")).toElement();
    LogMessage& log = details.logMessage;
    log.severity = StringToSeverity(message.attribute(QStringLiteral("type")));
    // Attributes that were skipped as empty when written come back as empty strings, so every
    // listed field of the caller's record is overwritten.
    for (const LogTextField& field : LogTextFields())
        log.*field.field = message.attribute(QString::fromLatin1(field.name));
    // Follows the loop so that log.operation already has its final value when it is passed along.
    log.SetArgumentString(message.attribute(QStringLiteral("argument")), log.operation);
    return true;
}

}  // namespace MXCore
