// The action list of a ticket and the handle on one action.
#include <QMap>
#include <QSettings>

#include "core/jobs/IJT.h"
#include "core/jobs/TicketTime.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/vocabulary/XMLKey.h"
#include "core/vocabulary/XMLValues.h"
#include "core/xml/SDocument.h"

namespace MXCore {

namespace {

const QString kId = QStringLiteral("Id");
const QString kObjectId = QStringLiteral("ObjectId");
const QString kType = QStringLiteral("Type");
const QString kCreated = QStringLiteral("Created");
const QString kMissingSection = QStringLiteral("Missing actionlist section in IJT");

// Read once per process, at the first new action.
bool ActionLogging() {
    static const bool on = QSettings().value(QStringLiteral("TicketLogging"), false).toBool();
    return on;
}

QList<SNode> Actions(const SElement& section) { return section.childNodes(XMLKey::ACTION); }

}  // namespace

IJTAction::IJTAction() : mNode(std::make_unique<SNode>()) {}
IJTAction::IJTAction(const SNode& node) : mNode(std::make_unique<SNode>(node)) {}
IJTAction::IJTAction(const IJTAction& other) : mNode(std::make_unique<SNode>(*other.mNode)) {}

IJTAction& IJTAction::operator=(const IJTAction& other) {
    if (this != &other) mNode = std::make_unique<SNode>(*other.mNode);
    return *this;
}

IJTAction::~IJTAction() = default;

bool IJTAction::isNull() const { return mNode->isNull(); }

QString IJTAction::getProperty(const QString& name) const {
    return isNull() ? QString() : mNode->attribute(name);
}

void IJTAction::setProperty(const QString& name, const QString& value) {
    if (!isNull()) mNode->setAttribute(name, value);
}

SNode IJTAction::getGroup(const QString& name) { return isNull() ? SNode() : mNode->firstChildElement(name); }

bool IJTAction::haveGroup(const QString& name) { return !getGroup(name).isNull(); }

SNode IJTAction::createGroup(const QString& name) {
    if (isNull()) return SNode();
    SNode group = getGroup(name);
    if (!group.isNull()) return group;
    SElement element = mNode->getOwnerDocument().createElement(name, nullptr);
    mNode->appendChild(element);
    return element;
}

quint64 IJTAction::checkTimeOut(quint64 defaultTimeOut) {
    if (isNull()) return 0;
    bool ok = false;
    const quint64 stored = getProperty(XMLKey::PLUGINTIMEOUT).toULongLong(&ok);
    if (ok && stored != 0) return stored;
    setProperty(XMLKey::PLUGINTIMEOUT, QString::number(defaultTimeOut));
    return defaultTimeOut;
}

SElement IJT::actionList() const {
    return mDocument->documentElement().firstChildElement(XMLKey::ACTIONLIST).toElement();
}

IJTAction IJT::addAction(const QString& sourceObject, const QString& elementId, const QString& sourceFileName,
                         const QString& type, const QString& priority) {
    SElement section = actionList();
    if (section.isNull()) {
        _log_assert(QStringLiteral("Missing actionlist in IJT"), QStringLiteral("addAction"));
        return {};
    }
    SElement action = mDocument->createElement(XMLKey::ACTION, nullptr);
    action.setAttribute(kId, QString::number(Actions(section).size() + 1));
    action.setAttribute(kObjectId, elementId);
    action.setAttribute(XMLKey::SOURCEFILENAME, sourceFileName);
    action.setAttribute(kType, type);
    action.setAttribute(XMLKey::PRIORITY, priority);
    action.setAttribute(XMLKey::SOURCEOBJECT, sourceObject);
    if (ActionLogging()) action.setAttribute(kCreated, TicketNow());
    section.appendChild(action);
    return IJTAction(action);
}

QList<IJTAction> IJT::getActionList() const {
    SElement section = actionList();
    if (section.isNull()) {
        _log_assert(kMissingSection, QStringLiteral("getActionList"));
        return {};
    }
    QMap<int, SNode> byId;
    for (const SNode& action : Actions(section)) {
        bool ok = false;
        const int id = action.attribute(kId).toInt(&ok);
        byId.insert(ok ? id : 0, action);
    }
    QList<IJTAction> list;
    for (const SNode& action : std::as_const(byId)) list.append(IJTAction(action));
    return list;
}

IJTAction IJT::getActiveAction() { return std::as_const(*this).getActiveAction(); }

IJTAction IJT::getActiveAction() const {
    const QString active = getActiveActionId();
    SElement section = actionList();
    if (section.isNull()) {
        _log_assert(kMissingSection, QStringLiteral("getActiveAction"));
        return {};
    }
    for (SNode action = section.lastChildElement(XMLKey::ACTION); !action.isNull();
         action = action.previousSiblingElement(XMLKey::ACTION))
        if (action.attribute(kId) == active) return IJTAction(action);
    return {};
}

bool IJT::isActionListEmpty() const {
    SElement section = actionList();
    if (section.isNull()) {
        _log_assert(kMissingSection, QStringLiteral("isActionListEmpty"));
        return true;
    }
    for (const SNode& child : section.childNodes())
        if (!child.isText() || !child.value().trimmed().isEmpty()) return false;
    return true;
}

QString IJT::getLastActionStatus() const {
    const QString operation = QStringLiteral("getLastActionStatus");
    SElement section = actionList();
    if (section.isNull()) {
        _log_assert(QStringLiteral("Missing actionlist in IJT."), operation);
        return {};
    }
    SNode last = section.lastChildElement(XMLKey::ACTION);
    if (last.isNull()) {
        _log_assert(QStringLiteral("Invalid IJT: The list of actions is empty."), operation);
        return {};
    }
    const QString status = last.attribute(XMLKey::ACTIONSTATUS);
    return status.isNull() ? QString(QLatin1String("")) : status;
}

void IJT::setLastActionStatus(const QString& status) {
    getActiveAction().setProperty(XMLKey::ACTIONSTATUS, status);
}

void IJT::addActionParameters(const QString& name, const QString& value) {
    getActiveAction().setProperty(name, value);
}

void IJT::removeLastActionIfInvalid() {
    if (getLastActionStatus() != XMLValues::INVALID) return;
    SElement section = actionList();
    const QList<SNode> actions = Actions(section);
    if (actions.size() == 1) {
        _log_assert(
            QStringLiteral(
                "The last active action cannot be removed because it is the only action in action list."),
            QStringLiteral("removeLastActionIfInvalid"));
        return;
    }
    SNode last = actions.last();
    section.removeAndDeleteChild(last);
    setActiveActionId(actions.at(actions.size() - 2).attribute(kId));
}

QString IJT::getActiveElementId() const { return getActiveAction().getProperty(kObjectId); }
QString IJT::getActiveActionType() const { return getActiveAction().getProperty(kType); }

int IJT::getActiveActionThreadPriority() const {
    const IJTAction action = getActiveAction();
    if (action.isNull()) return 3;
    const QString priority = action.getProperty(XMLKey::PRIORITY);
    const QString* names[] = {&XMLValues::IDLE,         &XMLValues::LOWEST, &XMLValues::LOW,
                              &XMLValues::NORMAL,       &XMLValues::HIGH,   &XMLValues::HIGHEST,
                              &XMLValues::TIMECRITICAL, &XMLValues::INHERIT};
    for (int i = 0; i < 8; ++i)
        if (priority == *names[i]) return i;
    _log_assert(
        QStringLiteral("Unknown property value ") + XMLKey::PRIORITY + QStringLiteral(" = ") + priority,
        QStringLiteral("getActiveActionThreadPriority"));
    return 3;
}

}  // namespace MXCore
