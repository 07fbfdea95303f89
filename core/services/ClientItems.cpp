#include "core/services/ClientItems.h"

#include <string.h>

#include "core/services/UserDBManager.h"

namespace MXCore {

namespace {

constexpr qsizetype kCommonValues = 9;
constexpr qsizetype kUserValues = 4;
constexpr qsizetype kPointValues = 4;

// Overwrites the text's characters when this is their only holder, then
// empties it.
void WipeText(QString& text) {
    if (!text.isEmpty() && text.isDetached())
        explicit_bzero(text.data(), sizeof(QChar) * size_t(text.size()));
    text.clear();
}

// A copy of its own, so that the wipe of one holder reaches all of its bytes.
QString OwnCopy(const QString& text) { return QString(text.constData(), text.size()); }

}  // namespace

BaseClientItem::BaseClientItem(UserDBManager* manager, qint32 id) : m_id(id), m_manager(manager) {}

BaseClientItem::~BaseClientItem() = default;

void BaseClientItem::SetName(const QString& name) {
    m_name = name;
    Submit();
}

void BaseClientItem::SetLdapFlag(bool ldap) {
    m_ldap = ldap;
    Submit();
}

void BaseClientItem::SetViewMessages(bool value) {
    m_viewMessages = value;
    SubmitPermissions();
}

void BaseClientItem::SetRushJobs(bool value) {
    m_rushJobs = value;
    SubmitPermissions();
}

void BaseClientItem::SetViewAllJobs(bool value) {
    m_viewAllJobs = value;
    SubmitPermissions();
}

void BaseClientItem::SetRDAccess(qint32 access) {
    m_rdAccess = access;
    SubmitPermissions();
}

void BaseClientItem::SetJobClientAccess(bool value) {
    m_jobClientAccess = value;
    SubmitPermissions();
}

void BaseClientItem::SetDashboardAccess(qint32 access) {
    m_dashboardAccess = access;
    SubmitPermissions();
}

bool BaseClientItem::IsHiddenItem() const { return false; }

QList<QVariant> BaseClientItem::Serialize() const {
    return {QVariant(m_id),       QVariant(m_name), QVariant(m_viewMessages),    QVariant(m_viewAllJobs),
            QVariant(m_rdAccess), QVariant(m_ldap), QVariant(m_jobClientAccess), QVariant(m_dashboardAccess),
            QVariant(m_rushJobs)};
}

void BaseClientItem::Deserialize(QList<QVariant>& values) { DeserializeCommon(values); }

bool BaseClientItem::DeserializeCommon(QList<QVariant>& values) {
    if (values.size() < kCommonValues) return false;
    m_id = values.takeFirst().toInt();
    m_name = values.takeFirst().toString();
    m_viewMessages = values.takeFirst().toBool();
    m_viewAllJobs = values.takeFirst().toBool();
    m_rdAccess = values.takeFirst().toInt();
    m_ldap = values.takeFirst().toBool();
    m_jobClientAccess = values.takeFirst().toBool();
    m_dashboardAccess = values.takeFirst().toInt();
    m_rushJobs = values.takeFirst().toBool();
    return true;
}

ClientUser::ClientUser(UserDBManager* manager, qint32 id) : BaseClientItem(manager, id) {}

ClientUser::ClientUser(const ClientUser& other)
    : BaseClientItem(other),
      m_fullName(other.m_fullName),
      m_email(other.m_email),
      m_password(OwnCopy(other.m_password)),
      m_hidden(other.m_hidden) {}

ClientUser& ClientUser::operator=(const ClientUser& other) {
    if (this == &other) return *this;
    BaseClientItem::operator=(other);
    m_fullName = other.m_fullName;
    m_email = other.m_email;
    WipeText(m_password);
    m_password = OwnCopy(other.m_password);
    m_hidden = other.m_hidden;
    return *this;
}

ClientUser::~ClientUser() { WipeText(m_password); }

void ClientUser::SetUserFullName(const QString& fullName) {
    m_fullName = fullName;
    Submit();
}

void ClientUser::SetUserEmail(const QString& email) {
    m_email = email;
    Submit();
}

void ClientUser::SetUserPassword(const QString& password) {
    WipeText(m_password);
    m_password = OwnCopy(password);
    Submit();
}

void ClientUser::SetHiddenFlag(bool hidden) {
    m_hidden = hidden;
    Submit();
}

bool ClientUser::IsHiddenItem() const { return m_hidden; }

bool ClientUser::Submit() { return GetManager() && GetManager()->SubmitUser(*this); }

bool ClientUser::SubmitPermissions() { return GetManager() && GetManager()->SubmitPermissions(*this, false); }

QList<QVariant> ClientUser::Serialize() const {
    QList<QVariant> values = BaseClientItem::Serialize();
    values << QVariant(m_fullName) << QVariant(m_email) << QVariant(m_password) << QVariant(m_hidden);
    return values;
}

void ClientUser::Deserialize(QList<QVariant>& values) {
    if (!DeserializeCommon(values) || values.size() < kUserValues) return;
    m_fullName = values.takeFirst().toString();
    m_email = values.takeFirst().toString();
    WipeText(m_password);
    m_password = OwnCopy(values.takeFirst().toString());
    m_hidden = values.takeFirst().toBool();
}

ClientGroup::ClientGroup(UserDBManager* manager, qint32 id, bool builtIn)
    : BaseClientItem(manager, id), m_builtIn(builtIn) {}

ClientGroup::~ClientGroup() = default;

bool ClientGroup::Submit() { return GetManager() && GetManager()->SubmitGroup(*this); }

bool ClientGroup::SubmitPermissions() { return GetManager() && GetManager()->SubmitPermissions(*this, true); }

QList<QVariant> ClientGroup::Serialize() const {
    QList<QVariant> values = BaseClientItem::Serialize();
    values << QVariant(m_builtIn);
    return values;
}

void ClientGroup::Deserialize(QList<QVariant>& values) {
    if (!DeserializeCommon(values) || values.isEmpty()) return;
    m_builtIn = values.takeFirst().toBool();
}

ClientPoint::ClientPoint(QString flowId, QString elementId, QString type)
    : ClientPoint(-1, std::move(flowId), std::move(elementId), std::move(type)) {}

ClientPoint::ClientPoint(qint32 pointId, QString flowId, QString elementId, QString type)
    : m_pointId(pointId),
      m_flowId(std::move(flowId)),
      m_elementId(std::move(elementId)),
      m_type(std::move(type)) {}

ClientPoint::~ClientPoint() = default;

QList<QVariant> ClientPoint::Serialize() const {
    return {QVariant(m_pointId), QVariant(m_flowId), QVariant(m_elementId), QVariant(m_type)};
}

void ClientPoint::Deserialize(QList<QVariant>& values) {
    if (values.size() < kPointValues) return;
    m_pointId = values.takeFirst().toInt();
    m_flowId = values.takeFirst().toString();
    m_elementId = values.takeFirst().toString();
    m_type = values.takeFirst().toString();
}

bool ClientPoint::operator==(const ClientPoint& other) const {
    return m_flowId == other.m_flowId && m_elementId == other.m_elementId && m_type == other.m_type;
}

}  // namespace MXCore
