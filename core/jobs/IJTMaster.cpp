// Master data of a ticket: typed elements, root attributes, the element
// start time, the active action's flags and the making of a new ticket.
#include <QFileInfo>

#include "core/flow/Flow.h"
#include "core/jobs/IJT.h"
#include "core/jobs/TicketTime.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ProblemJobInfo.h"
#include "core/vocabulary/XMLKey.h"
#include "core/xml/SDocument.h"

namespace MXCore {

namespace {

const QString kActiveElement = QStringLiteral("ActiveElement");
const QString kElementId = QStringLiteral("ElementId");
const QString kStarted = QStringLiteral("Started");
const QString kName = QStringLiteral("Name");
const QString kTrue = QStringLiteral("true");

}  // namespace

QString IJT::masterText(const QString& name, const char* operation) const {
    SElement section = master(operation);
    return section.isNull() ? QString() : section.firstChildElement(name).value();
}

bool IJT::setMasterText(const QString& name, const QString& text, const char* operation) {
    SElement element = masterChild(name, operation, true);
    if (element.isNull()) return false;
    element.setData(text);
    return true;
}

QString IJT::getOriginalFileName() const {
    return masterText(XMLKey::ORIGINALFILENAME, "getOriginalFileName");
}
void IJT::setOriginalFileName(const QString& name) {
    setMasterText(XMLKey::ORIGINALFILENAME, name, "setOriginalFileName");
}
QString IJT::getOriginalPath() const { return masterText(XMLKey::ORIGINALPATH, "getOriginalPath"); }
void IJT::setOriginalPath(const QString& path) {
    setMasterText(XMLKey::ORIGINALPATH, path, "setOriginalPath");
}

unsigned long long IJT::getArrivalStamp() {
    if (mArrivalStampCached) return mArrivalStamp;
    SElement section = master("getArrivalStamp");
    if (section.isNull()) return 0;
    bool ok = false;
    const qulonglong value = section.firstChildElement(XMLKey::ARRIVALSTAMP).value().toULongLong(&ok);
    mArrivalStamp = ok ? value : 0;
    mArrivalStampCached = true;
    return mArrivalStamp;
}

void IJT::setArrivalStamp(unsigned long long stamp) {
    if (!setMasterText(XMLKey::ARRIVALSTAMP, QString::number(stamp), "setArrivalStamp")) return;
    mArrivalStamp = stamp;
    mArrivalStampCached = true;
}

long long IJT::getPriority() const {
    if (mPriorityCached) return mPriority;
    SElement section = master("getPriority");
    if (section.isNull()) return 0;
    bool ok = false;
    const qlonglong value = section.firstChildElement(XMLKey::JOBPRIORITY).value().toLongLong(&ok);
    mPriority = ok ? value : 0;
    mPriorityCached = true;
    return mPriority;
}

void IJT::setPriority(long long priority) {
    if (!setMasterText(XMLKey::JOBPRIORITY, QString::number(priority), "setPriority")) return;
    mPriority = priority;
    mPriorityCached = true;
}

int IJT::getOutputFileCount() const {
    bool ok = false;
    const int count = masterText(XMLKey::OUTPUTFILECOUNT, "getOutputFileCount").toInt(&ok);
    return ok ? count : 0;
}
void IJT::setOutputFileCount(int count) {
    setMasterText(XMLKey::OUTPUTFILECOUNT, QString::number(count), "setOutputFileCount");
}

QString IJT::getActiveActionId() const { return masterText(XMLKey::ACTIVEACTIONID, "getActiveActionId"); }
void IJT::setActiveActionId(const QString& id) {
    setMasterText(XMLKey::ACTIVEACTIONID, id, "setActiveActionId");
}

QString IJT::getCheckpointEnterTime() const {
    return masterText(XMLKey::CHECKPOINTENTERTIME, "getCheckpointEnterTime");
}
void IJT::setCheckpointEnterTime() {
    setMasterText(XMLKey::CHECKPOINTENTERTIME, TicketNow(), "setCheckpointEnterTime");
}

QString IJT::getTimeStamp(QString& name) const {
    SElement section = master("getTimeStamp");
    if (section.isNull()) return {};
    SElement element = section.firstChildElement(XMLKey::TIMESTAMP).toElement();
    name = element.attribute(kName);
    return element.value();
}

void IJT::setTimeStamp(const QString& text, const QString& name) {
    SElement element = masterChild(XMLKey::TIMESTAMP, "setTimeStamp", true);
    if (element.isNull()) return;
    element.setData(text);
    element.setAttribute(kName, name);
}

QString IJT::getFlowId() const { return mDocument->documentElement().attribute(XMLKey::FLOWID); }
void IJT::setFlowId(const QString& id) { mDocument->documentElement().setAttribute(XMLKey::FLOWID, id); }
QString IJT::getFlowName() const { return mDocument->documentElement().attribute(XMLKey::FLOWNAME); }
void IJT::setFlowName(const QString& name) {
    mDocument->documentElement().setAttribute(XMLKey::FLOWNAME, name);
}
void IJT::setFlowInfo(const QString& id, const QString& name) {
    setFlowId(id);
    setFlowName(name);
}
QString IJT::getCopiedForConnection() const {
    return mDocument->documentElement().attribute(XMLKey::COPIEDFORCONNECTION);
}
void IJT::setCopiedForConnection(const QString& value) {
    mDocument->documentElement().setAttribute(XMLKey::COPIEDFORCONNECTION, value);
}
QString IJT::getCheckTime() const {
    return mDocument->documentElement().attribute(XMLKey::DELETIONCHECKTIME);
}
void IJT::setCheckTime(const QString& time) {
    mDocument->documentElement().setAttribute(XMLKey::DELETIONCHECKTIME, time);
}
void IJT::clearCheckTime() { mDocument->documentElement().removeAttribute(XMLKey::DELETIONCHECKTIME); }

void IJT::setElementTime(const QString& elementId) {
    if (master(nullptr).isNull()) return;
    SElement element = masterChild(kActiveElement, nullptr, true);
    element.setAttribute(kElementId, elementId);
    element.setAttribute(kStarted, TicketNow());
}

QDateTime IJT::getElementTime(const QString& elementId) const {
    SElement section = master(nullptr);
    if (section.isNull()) return {};
    SElement element = section.firstChildElement(kActiveElement).toElement();
    if (element.attribute(kElementId) == elementId) return TicketTimeOf(element.attribute(kStarted));
    _log_assert(QStringLiteral("Could not find the start time for the element '%1'").arg(elementId),
                QStringLiteral("getElementTime"));
    return {};
}

bool IJT::failedOnce() const { return getActiveAction().getProperty(XMLKey::FAILEDONCE) == kTrue; }
bool IJT::putOnHold() const { return getActiveAction().getProperty(XMLKey::PUTONHOLD) == kTrue; }

void IJT::setFailedOnce(bool failed) {
    IJTAction action = getActiveAction();
    if (action.isNull()) return;
    action.setProperty(XMLKey::FAILEDONCE, failed ? kTrue : QStringLiteral("false"));
    save();
}

void IJT::setPutOnHold() {
    IJTAction action = getActiveAction();
    if (action.isNull()) return;
    action.setProperty(XMLKey::PUTONHOLD, kTrue);
    save();
}

IJT* IJT::createIJT(const QString& originalFileName, const Flow* flow, unsigned long long arrivalStamp) {
    const QString id = flow ? flow->getId() : QString();
    const QString name = flow ? flow->getFlowName() : QString();
    return createIJT(originalFileName, id, name, arrivalStamp);
}

IJT* IJT::createIJT(const QString& originalFileName, const QString& flowId, const QString& flowName,
                    unsigned long long arrivalStamp) {
    IJT* ticket = createEmptyIJT();
    ticket->setOriginalFileName(originalFileName);
    if (!flowId.isEmpty()) ticket->setFlowId(flowId);
    if (!flowName.isEmpty()) ticket->setFlowName(flowName);
    ticket->setArrivalStamp(arrivalStamp);
    ticket->setPriority(0);
    ticket->setFamilyID(QString());
    return ticket;
}

QString IJT::getActualFileName() const {
    const QString active = getActiveFileName();
    if (!active.isEmpty() && QFileInfo::exists(active)) return active;
    ProblemJobDetails details;
    if (getProblemJobDetails(details) && !details.pathInProblemJobFolder.isEmpty() &&
        QFileInfo::exists(details.pathInProblemJobFolder))
        return details.pathInProblemJobFolder;
    return active;
}

}  // namespace MXCore
